// The built program on a generated library of 20 songs, driven from outside: the
// "halvora-automation" command searches, reads the first result's name and file, and plays
// the results; the zone plays the first file (the log's play line) and a second connection,
// advised on its own root, receives the track-change event.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "automation/client/AutomationClient.h"
#include "automation/client/AutomationPaths.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 20;

// Runs the command with the arguments; its exit code, standard output in strOutput.
int RunAutomationCommand(const std::vector<std::string>& aArguments, const fs::path& output, std::string& strOutput)
{
    const pid_t nPid = fork();
    if (nPid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(HALVORA_AUTOMATION_COMMAND)};
        for (const auto& str : aArguments)
            argv.push_back(const_cast<char*>(str.c_str()));
        argv.push_back(nullptr);
        execv(HALVORA_AUTOMATION_COMMAND, argv.data());
        _exit(127);
    }
    int nStatus = 0;
    if (nPid < 0 || waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus))
        return -1;
    strOutput = ReadTextFile(output);
    return WEXITSTATUS(nStatus);
}

class AutomationProcessTest : public CHalvoraTest {
protected:
    // Songs of nFrames MPEG frames each (40: about a second).
    fs::path ImportLibrary(int nFrames = 40)
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int nSong = 0; nSong < kSongs; ++nSong) {
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(nSong)) +
                                       Id3v2TextFrame("TPE1", nSong % 2 == 0 ? "A" : "B") +
                                       Id3v2TextFrame("TALB", "Album");
            std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(nFrames);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        EXPECT_GT(nImport, 0);
        EXPECT_EQ(0, ProgramExitCode(nImport));
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        key.WriteString(u"Audio Output", u"fakesink");
        key.Close();
        CloseSettingsRegistry();
        return music;
    }
};

TEST_F(AutomationProcessTest, TheCommandSearchesReadsAndPlaysWhileASecondConnectionHearsTheTrackChange)
{
    ImportLibrary();
    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bListening = WaitForProgramLog("CAutomationServer::Start\tListening at");

    // The second connection, advised on its own root.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> aEvents;
    CAutomationClient listener;
    CComPtr<IDispatch> spRoot;
    uint32_t nCookie = 0;
    const bool bAdvised =
        bListening && listener.Connect(GetAutomationSocketPath()) && SUCCEEDED(listener.GetRoot(spRoot)) &&
        SUCCEEDED(listener.Advise(
            spRoot.Get(),
            [&](DISPID nId, const std::vector<CVariant>& aArgs) {
                std::string strEvent = std::to_string(nId);
                for (const auto& arg : aArgs)
                    strEvent += "|" + (arg.vt == VT_BSTR ? StringFromBstr(arg.bstrVal).ToUtf8() : std::string("?"));
                std::lock_guard lock(mutex);
                aEvents.push_back(strEvent);
                changed.notify_all();
            },
            &nCookie));

    std::string strOutput;
    const int nExit = bAdvised ? RunAutomationCommand({"--no-start", "Search(\"[Artist]=A\").GetNumberFiles()",
                                                       "Search(\"[Artist]=A\").GetFile(0).Name",
                                                       "Search(\"[Artist]=A\").GetFile(0).Filename",
                                                       "Search(\"[Artist]=A\").Play(0)", "GetPlayback().Play()"},
                                                      HomePath() / "command.txt", strOutput)
                               : -1;
    std::istringstream lines(strOutput);
    std::string strCount, strName, strFile;
    std::getline(lines, strCount);
    std::getline(lines, strName);
    std::getline(lines, strFile);
    const bool bPlayed = nExit == 0 && !strFile.empty() &&
                         WaitForProgramLog("Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" + strFile);
    bool bHeard = false;
    {
        std::unique_lock lock(mutex);
        bHeard = changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const auto& strEvent : aEvents)
                if (strEvent.find("|HVC: NOTIFY_TRACK_CHANGE|") != std::string::npos)
                    return true;
            return false;
        });
    }
    spRoot.Reset();
    listener.Close();
    EXPECT_EQ(0, EndProgram(nProgram));

    ASSERT_TRUE(bListening) << "the program did not listen for automation";
    ASSERT_TRUE(bAdvised) << "the second connection got no root or could not advise";
    ASSERT_EQ(0, nExit) << strOutput;
    EXPECT_EQ("10", strCount);
    // The first result in the library's order: an even song, by artist A.
    const std::string strStem = fs::path(strFile).stem().string();
    ASSERT_EQ(0u, strStem.rfind("song", 0)) << strFile;
    EXPECT_EQ(0, std::stoi(strStem.substr(4)) % 2);
    EXPECT_EQ("Song " + strStem.substr(4), strName);
    EXPECT_EQ(HomePath() / "music", fs::path(strFile).parent_path());
    EXPECT_TRUE(bPlayed) << "the zone did not play " << strFile;
    std::lock_guard lock(mutex);
    std::string strHeard;
    for (const auto& strEvent : aEvents)
        strHeard += strEvent + "\n";
    ASSERT_TRUE(bHeard) << "no track change reached the advised connection; it heard:\n" << strHeard;
    bool bTyped = false;
    for (const auto& strEvent : aEvents)
        bTyped = bTyped || strEvent.rfind("1|ZNEvent type: HVCommand|HVC: NOTIFY_TRACK_CHANGE|", 0) == 0;
    EXPECT_TRUE(bTyped) << "the event is ZNEvent (1) with its type text first";
}

// The library's tree reaches the running player: "Playing Now" lists the zone's files, taking
// the playing file out of them stops the zone, and the node's "Play / Pause" plays again.
TEST_F(AutomationProcessTest, PlayingNowInTheLibraryTreeReachesTheZonesOfTheRunningProgram)
{
    // Songs of about twenty seconds: the zone is still on the first when it is taken out.
    ImportLibrary(800);
    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bListening = WaitForProgramLog("CAutomationServer::Start\tListening at");
    std::string strOutput;
    const auto run = [&](const std::vector<std::string>& aCalls) {
        std::vector<std::string> aArguments{"--no-start"};
        aArguments.insert(aArguments.end(), aCalls.begin(), aCalls.end());
        return RunAutomationCommand(aArguments, HomePath() / "command.txt", strOutput) == 0 ? strOutput
                                                                                            : std::string("failed");
    };
    const std::string strPlayingNowCount = "GetViewItem(\"Playing Now\").GetFiles().GetNumberFiles()";

    const bool bPlaying = bListening && run({"Search(\"[Artist]=A\").Play(0)"}) != "failed" &&
                          WaitForProgramLog("Playing: <XMLFN");
    const std::string strListed = bPlaying ? run({strPlayingNowCount}) : "";
    // The file goes and the state is read in one command: the zone stops as the file goes.
    const std::string strRemoved =
        bPlaying ? run({"GetCurPlaylist().RemoveFile(0)", strPlayingNowCount, "GetPlayback().State"}) : "";
    const std::string strCommand = bPlaying ? run({"GetViewItem(\"Playing Now\\\\Play / Pause\").DoCommand()"}) : "";
    const bool bPlayingAgain = strCommand != "failed" &&
                               WaitUntil([&] { return run({"GetPlayback().State"}) == "2\n"; });
    EXPECT_EQ(0, EndProgram(nProgram));

    ASSERT_TRUE(bListening) << "the program did not listen for automation";
    ASSERT_TRUE(bPlaying) << "the search's files did not play";
    EXPECT_EQ("10\n", strListed) << "Playing Now does not list the zone's files";
    // Removed, 9 left, stopped (state 0; 2 is playing).
    EXPECT_EQ("true\n9\n0\n", strRemoved);
    EXPECT_TRUE(bPlayingAgain) << "Playing Now's Play / Pause did not play";
}

TEST_F(AutomationProcessTest, TheCommandStartsTheRegisteredProgramHiddenAndItEndsWhenTheCommandLetsGo)
{
    const pid_t nRegister = StartProgram({"/Register"});
    ASSERT_GT(nRegister, 0);
    ASSERT_EQ(0, ProgramExitCode(nRegister));
    ASSERT_FALSE(ReadAutomationRecord().empty()) << "/Register wrote no record";

    std::string strOutput;
    const int nExit = RunAutomationCommand({"IVersion", "GetVersion().Major"}, HomePath() / "command.txt", strOutput);
    EXPECT_EQ(0, nExit);
    EXPECT_EQ("2\n0\n", strOutput);
    // The program it started was hidden: with the command's root gone it ends, and its socket with it.
    const std::string strSocket = GetAutomationSocketPath();
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(strSocket); }));

    const pid_t nUnregister = StartProgram({"/Unregister"});
    ASSERT_GT(nUnregister, 0);
    EXPECT_EQ(0, ProgramExitCode(nUnregister));
    EXPECT_TRUE(ReadAutomationRecord().empty());
}

} // namespace
