// The built program as a user runs it, headless: a 30-song library imported earlier and a
// folder device remembered from an earlier run, set to synchronise its audio and already holding
// 18 of the songs. The upload command, given through the command bus, builds the transfer list
// of the 12 songs the device lacks, shows "Sync 12 files - ... Available" and hands exactly those
// songs to the transfer worker.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSyncingDeviceUID[] = "{3C1F7A52-90B4-4E1D-8F6A-2B7D9C04E5A1}";
constexpr int kSongCount = 30;
constexpr int kSongsOnDevice = 18;
// The upload command for device number 1 with the sync bit, without messages.
constexpr char kUploadCommand[] = "command 23015 65537\n";

class HandheldUploadProcessTest : public CHalvoraTest {
protected:
    fs::path Device() const { return HomePath() / "pocket"; }
    fs::path Music() const { return HomePath() / "Music"; }
    static std::string SongName(int i) { return "song" + std::to_string(100 + i) + ".mp3"; }
    void WriteSongs() const
    {
        fs::create_directories(Music());
        fs::create_directories(Device() / "Music");
        for (int i = 0; i < kSongCount; ++i) {
            std::ofstream(Music() / SongName(i), std::ios::binary)
                << TaggedMp3Bytes("Title " + std::to_string(i), "Artist " + std::to_string(i % 4), "Album");
            if (i < kSongsOnDevice)
                fs::copy_file(Music() / SongName(i), Device() / "Music" / SongName(i));
        }
    }
    void RememberSyncingFolderDevice() const
    {
        CSettingsKey devices;
        ASSERT_TRUE(devices.Open(u"Portable Devices\\Detected Devices", kSettingsCreate));
        ASSERT_TRUE(devices.WriteInt(u"Version", 1));
        CSettingsKey device;
        ASSERT_TRUE(
            device.Open(CWString(u"Portable Devices\\Detected Devices\\") + CWString::FromUtf8(kSyncingDeviceUID),
                        kSettingsCreate));
        ASSERT_TRUE(device.WriteString(u"Proxy Device Path", CWString::FromUtf8(Device().string())));
        ASSERT_TRUE(device.WriteString(u"Displayable Name", u"Pocket"));
        ASSERT_TRUE(device.WriteString(u"Sync Media Types", u"Audio"));
        devices.Close();
        device.Close();
        CloseSettingsRegistry();
    }
    // The text after "<scope>\t" on the first log line of that scope that starts so.
    static std::string LogLineText(const std::string& strLog, const std::string& strStart)
    {
        const size_t nAt = strLog.find(strStart);
        if (nAt == std::string::npos)
            return std::string();
        const size_t nEnd = strLog.find_first_of("\r\n", nAt);
        return strLog.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
    }
};

TEST_F(HandheldUploadProcessTest, TheUploadCommandSendsTheSongsTheDeviceLacksToTheWorker)
{
    WriteSongs();
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    RememberSyncingFolderDevice();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bRetrieved = bShown && WaitForProgramLog("CHHManager::NotifyStoreFileInfoFinished\t" +
                                                        std::to_string(kSongsOnDevice) + " files");
    const bool bUploaded = bRetrieved && WriteProgramInput(input, kUploadCommand) &&
                           WaitForProgramLog("CHHUploadWorker::Start\tNo transfer worker");
    const bool bEnded = bUploaded && WaitForProgramLog("CHHManager::Upload");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bRetrieved) << "the device's plug-in did not list its songs";
    ASSERT_TRUE(bUploaded) << "the upload command never reached the worker";
    EXPECT_TRUE(bEnded);

    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const std::string strStatus = LogLineText(strLog, "CHHUploadHelper::UploadFiles\tSync ");
    EXPECT_EQ(0u, strStatus.find("CHHUploadHelper::UploadFiles\tSync 12 files - ")) << strStatus;
    EXPECT_NE(std::string::npos, strStatus.find(" Available")) << strStatus;

    const std::string strWorker = LogLineText(strLog, "CHHUploadWorker::Start\tUpload of ");
    int64_t nBytes = 0;
    for (int i = kSongsOnDevice; i < kSongCount; ++i)
        nBytes += static_cast<int64_t>(fs::file_size(Music() / SongName(i)));
    const std::string strHead = "CHHUploadWorker::Start\tUpload of 12 files (" + std::to_string(nBytes) +
                                " bytes), 0 to delete, 0 playlists: ";
    ASSERT_EQ(0u, strWorker.find(strHead)) << strWorker;
    std::set<std::string> setExpected;
    for (int i = kSongsOnDevice; i < kSongCount; ++i)
        setExpected.insert((Music() / SongName(i)).string());
    std::multiset<std::string> setReceived;
    std::string strList = strWorker.substr(strHead.size()) + " | ";
    for (size_t nAt = 0, nBar = 0; (nBar = strList.find(" | ", nAt)) != std::string::npos; nAt = nBar + 3)
        setReceived.insert(strList.substr(nAt, nBar - nAt));
    EXPECT_EQ(std::multiset<std::string>(setExpected.begin(), setExpected.end()), setReceived)
        << "the worker gets each song the device lacks once, and no other";
}

} // namespace
