// The built program as a user runs it: headless, in a fresh home folder, ended by SIGTERM as
// the session's end ends it.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/core/UICore.h"
#include "app/frame/FramePlacement.h"
#include "app/startup/AppStartup.h"
#include "app/startup/CommandLinePlay.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/Shutdown.h"
#include "app/startup/SingleInstance.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/SharedMemory.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/ipc/FileCommand.h"
#include "system/ipc/PostString.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class AppStartupProcessTest : public CHalvoraTest {
protected:
    // A value of "Properties" as the program left it on disk.
    static int ReadProperty(const char16_t* pszName, int nDefault)
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key))
            return nDefault;
        return key.ReadInt(pszName, nDefault);
    }
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
    // The log's text of a zone starting to play the file.
    static std::string PlayingLine(const fs::path& path)
    {
        return "Playing: <XMLFN version=\"1.0\"><Item Name=\"Filename\">" + path.string() + "</Item>";
    }
    // How many lines of the log file hold the text.
    static int CountLogLines(const fs::path& path, const std::string& strText)
    {
        std::ifstream file(path);
        int nCount = 0;
        for (std::string strLine; std::getline(file, strLine);)
            nCount += strLine.find(strText) != std::string::npos ? 1 : 0;
        return nCount;
    }
    static uintmax_t FileSize(const fs::path& path)
    {
        std::error_code error;
        const uintmax_t nSize = fs::file_size(path, error);
        return error ? 0 : nSize;
    }
};

// The file opens in the zone's engine beside the library's load, before the main window is made,
// and its Play after them starts it there: every sample is heard once, from the first.
TEST_F(AppStartupProcessTest, PlayWritesTheWholeWavToTheFileSinkAndSigtermEndsTheProgramCleanly)
{
    const fs::path input = HomePath() / "tone.wav";
    const fs::path output = HomePath() / "out.wav";
    WriteTestWav(input);
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));

    const pid_t nProgram = StartProgram({"/Play", input.string()});
    ASSERT_GT(nProgram, 0);
    const uintmax_t nAudioBytes = FileSize(input) - kTestWavHeaderBytes;
    const bool bWritten = WaitUntil([&] { return FileSize(output) >= kTestWavHeaderBytes + nAudioBytes; });
    // While it runs, this start is counted as not yet ended.
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 1);
    // What the start-up steps wrote is on disk once they are done, not only at the end.
    EXPECT_TRUE(WaitUntil([] { return ReadProperty(kRunsTotalSetting, 0) == 1; }));
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);

    ASSERT_TRUE(bWritten) << "the sink wrote " << FileSize(output) << " bytes";
    // The samples of the "data" chunk; the encoder writes more chunks around it.
    const auto samples = [](const std::string& strWav) {
        const size_t nData = strWav.find("data");
        if (nData == std::string::npos || strWav.size() < nData + 8)
            return std::string();
        uint32_t nBytes = 0;
        std::memcpy(&nBytes, strWav.data() + nData + 4, sizeof(nBytes));
        return strWav.substr(nData + 8, nBytes);
    };
    EXPECT_TRUE(samples(ReadTextFile(output)) == samples(ReadTextFile(input)))
        << "the samples written are not the file's";
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const size_t nPreroll = strLog.find("Prerolling '" + input.string() + "'");
    const size_t nWindow = strLog.find("Creating main UI");
    const size_t nPlaying = strLog.find(PlayingLine(input));
    ASSERT_NE(nPreroll, std::string::npos) << strLog;
    EXPECT_LT(nPreroll, nWindow);
    EXPECT_LT(nWindow, nPlaying);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), 0);
    // The library was saved: the played file is one of its records now.
    EXPECT_TRUE(fs::exists(HomePath() / "data" / "Library" / "mediafiles.zrd"));
}

TEST_F(AppStartupProcessTest, SecondStartHandsItsModeToTheRunningProgramWithoutRotatingItsLog)
{
    const pid_t nFirst = StartProgram({});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));

    const pid_t nSecond = StartProgram({"/Mini"});
    ASSERT_GT(nSecond, 0);
    EXPECT_EQ(ProgramExitCode(nSecond), 0);
    EXPECT_FALSE(fs::exists(GetPreviousLogFilePath().ToUtf8())) << "the second start rotated the log";
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 1) << "the second start cleared the running instance's count";

    kill(nFirst, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nFirst), 0);
    // The running program switched to the second start's mode and kept it to the end.
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), 1);
}

// Shared memory outlives the run that made it: the next start removes a block an ended run left.
TEST_F(AppStartupProcessTest, AStartRemovesTheVisualizationBlockOfAnEndedRun)
{
    const pid_t nEnded = fork();
    if (nEnded == 0)
        _exit(0);
    int nStatus = 0;
    waitpid(nEnded, &nStatus, 0);
    const std::string strLeft = GetUserSharedMemoryName(GetVisualizationBlockName(int(nEnded), 0));
    CSharedMemoryMapping block;
    ASSERT_TRUE(block.Map(strLeft, kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate));
    block.Unmap(false);

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bSwept = WaitForProgramLog("Removed the visualization data of 1 ended processes");
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);
    EXPECT_TRUE(bSwept) << ReadTextFile(GetLogFilePath().ToUtf8());
    const bool bLeft = block.Map(strLeft, kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenExisting);
    EXPECT_FALSE(bLeft);
    if (bLeft)
        block.Unmap(true);
}

TEST_F(AppStartupProcessTest, TheProgramDrawsFromTheDefaultSkinBesideIt)
{
    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bLoaded = WaitForProgramLog("Skin loaded: Default");
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);
    EXPECT_TRUE(bLoaded) << ReadTextFile(GetLogFilePath().ToUtf8());
    EXPECT_EQ(ReadTextFile(GetLogFilePath().ToUtf8()).find("not loaded"), std::string::npos);
}

TEST_F(AppStartupProcessTest, AFileCommandFromAnotherProgramPlaysInTheRunningInstance)
{
    const fs::path input = HomePath() / "tone.wav";
    const fs::path output = HomePath() / "out.wav";
    WriteTestWav(input);
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const CWString strChannel = GetFileCommandChannelName();
    ASSERT_TRUE(WaitUntil([&] { return CPostString::IsReceiverRunning(strChannel); }));
    EXPECT_EQ(CPostString::Send(strChannel, CWString::FromUtf8("\"/Play " + input.string() + "\"")),
              CPostString::ESendResult::Taken);
    const uintmax_t nWanted = FileSize(input);
    EXPECT_TRUE(WaitUntil([&] { return FileSize(output) >= nWanted; }));
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);
}

TEST_F(AppStartupProcessTest, ARelativeFileIsFoundInTheFolderTheProgramWasStartedIn)
{
    const fs::path media = HomePath() / "media";
    fs::create_directory(media);
    WriteTestWav(media / "tone.wav");
    const fs::path output = HomePath() / "out.wav";
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));

    const pid_t nProgram = StartProgram({"/Play", "tone.wav"}, {media, {}});
    ASSERT_GT(nProgram, 0);
    const uintmax_t nWanted = FileSize(media / "tone.wav");
    const bool bWritten = WaitUntil([&] { return FileSize(output) >= nWanted; });
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);
    EXPECT_TRUE(bWritten) << "the sink wrote " << FileSize(output) << " bytes";
    EXPECT_NE(ReadTextFile(GetLogFilePath().ToUtf8()).find("Command line: /Play " + (media / "tone.wav").string()),
              std::string::npos);
}

TEST_F(AppStartupProcessTest, ASecondStartHandsItsFilesToTheRunningProgramWhichPlaysThem)
{
    const fs::path media = HomePath() / "media";
    fs::create_directory(media);
    WriteTestWav(media / "a.wav", 2 * kTestWavSampleRate);
    WriteTestWav(media / "b.wav");
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");

    const pid_t nFirst = StartProgram({"/Play", (media / "a.wav").string()});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitForProgramLog(PlayingLine(media / "a.wav")));
    // From another folder, with a relative name: the running program has a folder of its own.
    const pid_t nSecond = StartProgram({"/Play", "b.wav"}, {media, {}});
    ASSERT_GT(nSecond, 0);
    EXPECT_EQ(ProgramExitCode(nSecond), 0);
    // Added while the first plays, and heard after it.
    EXPECT_TRUE(WaitForProgramLog(PlayingLine(media / "b.wav")));
    kill(nFirst, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nFirst), 0);
}

TEST_F(AppStartupProcessTest, TwoStartsAtOnceEndInOneProgramThatPlaysTheFilesOfBoth)
{
    const fs::path media = HomePath() / "media";
    fs::create_directory(media);
    WriteTestWav(media / "a.wav", 2 * kTestWavSampleRate);
    WriteTestWav(media / "b.wav", 2 * kTestWavSampleRate);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");

    // Either may win the start; the other waits for its receivers and hands its file over.
    const pid_t aPrograms[] = {StartProgram({"/Play", (media / "a.wav").string()}),
                               StartProgram({"/Play", (media / "b.wav").string()})};
    ASSERT_GT(aPrograms[0], 0);
    ASSERT_GT(aPrograms[1], 0);
    pid_t nEnded = -1;
    ASSERT_TRUE(WaitUntil([&] {
        for (pid_t nPid : aPrograms) {
            int nStatus = 0;
            if (waitpid(nPid, &nStatus, WNOHANG) == nPid) {
                EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "status " << nStatus;
                nEnded = nPid;
            }
        }
        return nEnded > 0;
    }));
    const pid_t nRunning = nEnded == aPrograms[0] ? aPrograms[1] : aPrograms[0];
    EXPECT_TRUE(WaitForProgramLog(PlayingLine(media / "a.wav")));
    EXPECT_TRUE(WaitForProgramLog(PlayingLine(media / "b.wav")));
    kill(nRunning, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nRunning), 0);
}

TEST_F(AppStartupProcessTest, FilesThatCannotBePlayedAreToldAndTheExitCodeSaysNothingPlayed)
{
    const fs::path media = HomePath() / "media";
    fs::create_directories(media / "empty");
    std::ofstream(media / "broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    const fs::path output = HomePath() / "out.wav";
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));
    const fs::path errors = HomePath() / "errors.txt";

    // Without a display nothing more can come of this start: it ends by itself.
    const fs::path said = HomePath() / "said.txt";
    const pid_t nProgram = StartProgram({"/Play", "missing.wav", "broken.wav", "empty"}, {media, errors, {}, {}, said});
    ASSERT_GT(nProgram, 0);
    EXPECT_EQ(ProgramExitCode(nProgram), 1);
    EXPECT_EQ(ReadTextFile(said).find("is running"), std::string::npos) << "a start that ends said it runs on";
    const std::string aTold[] = {
        (media / "missing.wav").string() + ": there is no such file",
        (media / "broken.wav").string() + ": not a media file that can be played",
        (media / "empty").string() + ": the folder holds no media files",
    };
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const std::string strErrors = ReadTextFile(errors);
    for (const std::string& strTold : aTold) {
        EXPECT_NE(strLog.find(strTold), std::string::npos) << strTold;
        EXPECT_NE(strErrors.find("halvora: " + strTold), std::string::npos) << strErrors;
    }
    EXPECT_FALSE(fs::exists(output)) << "nothing played, so nothing was written";
    // The damaged file did not become a record of the library.
    EXPECT_EQ(ReadTextFile(HomePath() / "data" / "Library" / "mediafiles.zrd").find("broken.wav"), std::string::npos);

    // A second start with nothing to hand over but a missing file says so too, and the running
    // program goes on.
    const fs::path runningSaid = HomePath() / "running-said.txt";
    const pid_t nRunning = StartProgram({}, {{}, {}, {}, {}, runningSaid});
    ASSERT_GT(nRunning, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetFileCommandChannelName()); }));
    const fs::path secondErrors = HomePath() / "second.txt";
    EXPECT_EQ(ProgramExitCode(StartProgram({"/Append", "gone.wav"}, {media, secondErrors})), 1);
    EXPECT_NE(ReadTextFile(secondErrors).find("halvora: " + (media / "gone.wav").string() + ": there is no such file"),
              std::string::npos)
        << ReadTextFile(secondErrors);
    EXPECT_EQ(EndProgram(nRunning), 0);
    EXPECT_NE(ReadTextFile(runningSaid).find("Halvora is running; Ctrl+C or SIGTERM ends it."), std::string::npos);
}

// A switch for a drive that is not there (no disc drive goes by that name) cannot act: the
// start says so and, with nothing else to do and no display, ends with the code that says so.
TEST_F(AppStartupProcessTest, ARipOfADriveThatIsNotThereIsToldAndEndsWithAnError)
{
    const fs::path errors = HomePath() / "errors.txt";
    const pid_t nProgram = StartProgram({"/Rip", "/dev/halvora-no-drive"}, {HomePath(), errors});
    ASSERT_GT(nProgram, 0);
    EXPECT_EQ(ProgramExitCode(nProgram), 1);
    EXPECT_NE(ReadTextFile(errors).find("halvora: /dev/halvora-no-drive: there is no such drive"), std::string::npos)
        << ReadTextFile(errors);
}

TEST_F(AppStartupProcessTest, ARelativeHomeFolderIsTakenFromTheWorkingFolder)
{
    const fs::path work = HomePath() / "work";
    const fs::path media = work / "media";
    fs::create_directories(media);
    WriteTestWav(media / "tone.wav");
    SProgramStart start;
    start.workingFolder = work;
    start.aEnvironment = {{"HALVORA_HOME", "home"}};
    EXPECT_EQ(ProgramExitCode(StartProgram({"/SilentImport", media.string()}, start)), 0);
    EXPECT_TRUE(fs::exists(work / "home" / "data" / "Library" / "mediafiles.zrd"));
    EXPECT_TRUE(fs::exists(work / "home" / "config"));
    EXPECT_FALSE(fs::exists(HomePath() / "data" / "Library")) << "the home the test set was used instead";
}

TEST_F(AppStartupProcessTest, WhatPlayedAtTheEndOfTheSessionPlaysOnAtTheNextStart)
{
    const fs::path input = HomePath() / "tone.wav";
    WriteTestWav(input, kTestWavSampleRate * 60);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    const fs::path log = GetLogFilePath().ToUtf8();

    const pid_t nFirst = StartProgram({"/Play", input.string()});
    ASSERT_GT(nFirst, 0);
    const bool bPlayed = WaitUntil([&] { return CountLogLines(log, "\tPlay succeeded") > 0; });
    kill(nFirst, SIGTERM);
    ASSERT_EQ(ProgramExitCode(nFirst), 0);
    ASSERT_TRUE(bPlayed);
    // Playing (2), or still opening the file (3) when the signal came so soon.
    const int nState = ReadProperty(u"Player Zone - Shutdown Playback State", -1);
    EXPECT_TRUE(nState == 2 || nState == 3) << nState;
    EXPECT_EQ(ReadProperty(u"Player Zone - Shutdown Playback Mode", -1), 0);
    // A clean first start: a new library's missing files are no error, the tools go once.
    EXPECT_EQ(CountLogLines(log, "Exception"), 0);
    EXPECT_EQ(CountLogLines(log, "failure"), 0);
    EXPECT_EQ(CountLogLines(log, "\tCHVToolsCore::Destroy\tStart"), 1);

    const pid_t nSecond = StartProgram({});
    ASSERT_GT(nSecond, 0);
    const bool bResumed = WaitUntil([&] {
        return CountLogLines(log, "played at shutdown: resuming") > 0 && CountLogLines(log, "\tPlay succeeded") > 0;
    });
    kill(nSecond, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nSecond), 0);
    ASSERT_TRUE(bResumed);
    EXPECT_EQ(CountLogLines(log, "Processing play for '" + input.string() + "'"), 1) << "the same file";
    const int nStateAgain = ReadProperty(u"Player Zone - Shutdown Playback State", -1);
    EXPECT_TRUE(nStateAgain == 2 || nStateAgain == 3) << "and it was playing again: " << nStateAgain;
}

// The media an installation left play once, kept in a playlist of their own.
TEST_F(AppStartupProcessTest, TheInstallationsStartupMediaPlayOnceFromTheirOwnPlaylist)
{
    const fs::path input = HomePath() / "free tone.wav";
    WriteTestWav(input);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    WriteSetting(kPreferencesKeyName, kStartupMediaSetting, CWString::FromUtf8(input.string()));
    const auto ReadStartupMedia = [] {
        CloseSettingsRegistry();
        CSettingsKey key;
        return OpenSettingsKey(kPreferencesKeyName, key) ? key.ReadString(kStartupMediaSetting, u"unset")
                                                         : CWString(u"unset");
    };

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const fs::path log = GetLogFilePath().ToUtf8();
    const bool bPlayed = WaitUntil([&] { return CountLogLines(log, PlayingLine(input)) > 0; });
    kill(nProgram, SIGTERM);
    ASSERT_EQ(ProgramExitCode(nProgram), 0);
    ASSERT_TRUE(bPlayed);
    EXPECT_EQ(ReadStartupMedia(), CWString());

    CHVDBCore core;
    ASSERT_EQ(core.LoadLibrary(u"Default", CWString::FromUtf8((HomePath() / "data" / "Library").string()), false, -1),
              eLibraryLoaded);
    CPlaylistsExDB* pPlaylists = GetHVDB()->GetPLDB();
    const CRefPtr<CPlaylistEx> spFree = pPlaylists->GetPlaylistByPath(u"Free Media!");
    ASSERT_TRUE(spFree);
    CMediaInfoArray files(GetHVDB());
    pPlaylists->GetPlaylistFiles(spFree->GetID(), files);
    ASSERT_EQ(files.GetCount(), 1);
    EXPECT_EQ(files.GetFileAt(0)->GetString(u"Filename"), CWString::FromUtf8(input.string()));
}

TEST_F(AppStartupProcessTest, ATruncatedPlaylistsFileIsLoggedKeptAsideAndNotWrittenOver)
{
    // A group read whole, then the file ends inside the next item's type name.
    std::string strFile("ZND-0018\0\0\0\0", 12);
    auto putInt = [&strFile](int32_t nValue) {
        for (int i = 0; i < 4; ++i)
            strFile += char((uint32_t(nValue) >> (8 * i)) & 0xFF);
    };
    auto putString = [&](const std::string& strText) {
        putInt(int32_t(strText.size()));
        for (const char ch : strText)
            strFile += std::string{ch, '\0'};
    };
    putInt(-1007);
    putInt(3);
    putString("Standard");
    putString("(6:123456)(5:Party)(1:0)(18:(1:1)(4:Type)(1:1))");
    putInt(8);
    strFile += std::string("S\0t", 3);
    const fs::path library = HomePath() / "data" / "Library";
    fs::create_directories(library);
    std::ofstream(library / "playlistx.zrd", std::ios::binary) << strFile;

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);

    EXPECT_NE(ReadTextFile(GetLogFilePath().ToUtf8()).find("Damaged file: " + (library / "playlistx.zrd").string()),
              std::string::npos);
    EXPECT_EQ(ReadTextFile(library / "playlistx.zrd.damaged"), strFile);
    // Nobody was there to allow it: the library's save left the damaged file as it was.
    EXPECT_EQ(ReadTextFile(library / "playlistx.zrd"), strFile);
    EXPECT_TRUE(fs::exists(library / "mediafiles.zrd"));
}

TEST_F(AppStartupProcessTest, HelpAndUnknownSwitchesEndBeforeStarting)
{
    EXPECT_EQ(ProgramExitCode(StartProgram({"--help"})), 0);
    EXPECT_EQ(ProgramExitCode(StartProgram({"/?"})), 0);
    EXPECT_EQ(ProgramExitCode(StartProgram({"-h"})), 0);
    EXPECT_EQ(ProgramExitCode(StartProgram({"--version"})), 0);
    EXPECT_EQ(ProgramExitCode(StartProgram({"/NoSuchSwitch"})), 2);
    EXPECT_FALSE(fs::exists(GetLogFilePath().ToUtf8()));
}

TEST_F(AppStartupProcessTest, AStartupThatEndsEarlyStillRunsTheShutdown)
{
    // "/Register" ends the start-up after the core exists: there is nothing to register.
    EXPECT_EQ(ProgramExitCode(StartProgram({"/Register"})), 0);
    EXPECT_EQ(ReadProperty(kRunningCounterSetting, -1), 0);
    EXPECT_EQ(ReadProperty(kRunsTotalSetting, -1), 1);
    EXPECT_EQ(ReadProperty(kLastUIModeSetting, -1), kUIModeUnset);
}

// Started again after runs that did not end, with no desktop to ask on, the program takes the
// reset dialog's default answer: the interface plug-ins of other makers are switched off and
// the library named "Default" is the one it loads.
TEST_F(AppStartupProcessTest, AfterUncleanRunsTheDefaultAnswerSwitchesOffOtherMakersPluginsAndLoadsTheDefaultLibrary)
{
    const fs::path other = HomePath() / "Other Library";
    fs::create_directories(other);
    {
        CSettingsKey preferences;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, preferences, kSettingsCreate));
        preferences.WriteInt(kRunningCounterSetting, 2);
        preferences.WriteString(u"Library Directory", CWString::FromUtf8(other.string() + "/"));
        CSettingsKey libraries;
        ASSERT_TRUE(OpenSettingsKey(u"Properties\\Libraries", libraries, kSettingsCreate));
        libraries.WriteString(u"Default", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        libraries.WriteString(u"Other", CWString::FromUtf8(other.string() + "/"));
        for (const auto& [pszName, pszCompany] : {std::pair{u"Foreign", u"Another Maker"}, {u"Own", u"Vantrel"}}) {
            CSettingsKey plugin;
            ASSERT_TRUE(OpenSettingsKey(CWString(u"Plugins\\Interface\\") + pszName, plugin, kSettingsCreate));
            plugin.WriteInt(u"IVersion", 1);
            plugin.WriteInt(u"Active", 1);
            plugin.WriteString(u"Company", pszCompany);
        }
    }
    CloseSettingsRegistry();

    const pid_t nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    const bool bAnswered = WaitForProgramLog("no desktop to ask on: the default answer is taken");
    const bool bLoaded = bAnswered &&
                         WaitForProgramLog("Library: Default Folder: " + (HomePath() / "data" / "Library").string());
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bAnswered) << "the unclean runs were not noticed";
    EXPECT_TRUE(bLoaded) << "the default library was not the one loaded";
    CloseSettingsRegistry();
    auto readActive = [](const char16_t* pszName) {
        CSettingsKey plugin;
        return OpenSettingsKey(CWString(u"Plugins\\Interface\\") + pszName, plugin) ? plugin.ReadInt(u"Active", -1)
                                                                                    : -1;
    };
    EXPECT_EQ(readActive(u"Foreign"), 0);
    EXPECT_EQ(readActive(u"Own"), 1);
}

} // namespace

namespace {

// The frame's placement as the program left it on disk; false when it stored none.
bool ReadStoredFramePlacement(WINDOWPLACEMENT& placement)
{
    CloseSettingsRegistry();
    CSettingsKey key;
    placement = WINDOWPLACEMENT{};
    return OpenSettingsKey(kPreferencesKeyName, key) &&
           key.ReadBinary(kStandardPlacementName, &placement, kFramePlacementSize) == kFramePlacementSize;
}

} // namespace

TEST_F(AppStartupProcessTest, ASecondStartLeavesTheRunningWindowAsItIs)
{
    const pid_t nFirst = StartProgram({});
    ASSERT_GT(nFirst, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));
    const pid_t nSecond = StartProgram({});
    ASSERT_GT(nSecond, 0);
    EXPECT_EQ(ProgramExitCode(nSecond), 0);
    EXPECT_EQ(EndProgram(nFirst), 0);

    // The first start opens maximised; the second start only brings it to the front.
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(ReadStoredFramePlacement(placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED)) << "the second start took the window down";
    EXPECT_EQ(placement.rcNormalPosition.left, 192);
    EXPECT_EQ(placement.rcNormalPosition.right, 1728);
}

TEST_F(AppStartupProcessTest, TheFramesPlacementIsStoredAtTheEndAndComesBackAtTheNextStart)
{
    const auto RunUntilShown = [] {
        const pid_t nProgram = StartProgram({});
        ASSERT_GT(nProgram, 0);
        // The file-command receiver comes after the frame is shown.
        EXPECT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetFileCommandChannelName()); }));
        kill(nProgram, SIGTERM);
        EXPECT_EQ(ProgramExitCode(nProgram), 0);
    };

    // The first start opens maximised; its normal rectangle is 80 % of the headless desktop's
    // work area (1920 x 1040), centred.
    RunUntilShown();
    WINDOWPLACEMENT first{};
    ASSERT_TRUE(ReadStoredFramePlacement(first));
    EXPECT_EQ(first.length, 44u);
    EXPECT_EQ(first.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(first.rcNormalPosition.left, 192);
    EXPECT_EQ(first.rcNormalPosition.top, 104);
    EXPECT_EQ(first.rcNormalPosition.right, 1728);
    EXPECT_EQ(first.rcNormalPosition.bottom, 936);

    // A frame the user moved, sized and left normal comes back byte for byte.
    WINDOWPLACEMENT moved{};
    moved.length = kFramePlacementSize;
    moved.showCmd = SW_SHOWNORMAL;
    moved.ptMinPosition = POINT{-1, -1};
    moved.ptMaxPosition = POINT{-1, -1};
    moved.rcNormalPosition = RECT{150, 120, 1050, 820};
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteBinary(kStandardPlacementName, &moved, kFramePlacementSize));
        key.Close();
        CloseSettingsRegistry();
    }
    RunUntilShown();
    WINDOWPLACEMENT again{};
    ASSERT_TRUE(ReadStoredFramePlacement(again));
    EXPECT_EQ(std::memcmp(&again, &moved, sizeof(moved)), 0);
}
