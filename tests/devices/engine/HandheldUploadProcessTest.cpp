// The built program as a user runs it, headless: a library of 30 songs and 3 WAV recordings
// imported earlier and a folder device remembered from an earlier run, set to synchronise its
// audio, playing only MP3 files and already holding 18 of the songs. The upload command, given
// through the command bus, builds the transfer list of the 15 files the device lacks, shows
// "Sync 15 files - ... Available", and the transfer worker copies the songs onto the device and
// converts the recordings to MP3 on the way; its temporary folder is gone afterwards.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "support/WavFixture.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSyncingDeviceUID[] = "{3C1F7A52-90B4-4E1D-8F6A-2B7D9C04E5A1}";
constexpr int kSongCount = 30;
constexpr int kSongsOnDevice = 18;
constexpr int kRecordingCount = 3;
// The upload command for device number 1 with the sync bit, without messages.
constexpr char kUploadCommand[] = "command 23015 65537\n";

class HandheldUploadProcessTest : public CHalvoraTest {
protected:
    fs::path Device() const { return HomePath() / "pocket"; }
    fs::path Music() const { return HomePath() / "Music"; }
    static std::string SongName(int i) { return "song" + std::to_string(100 + i) + ".mp3"; }
    static std::string RecordingName(int i) { return "take" + std::to_string(i); }
    void WriteSongs() const
    {
        fs::create_directories(Music());
        for (int i = 0; i < kRecordingCount; ++i)
            WriteTestWav(Music() / (RecordingName(i) + ".wav"));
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
        ASSERT_TRUE(device.WriteString(u"Forced Setting - Supported File Types", u"mp3"));
        ASSERT_TRUE(device.WriteString(u"Conversion - Encoder (1)", u"MP3 Encoder"));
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

TEST_F(HandheldUploadProcessTest, TheUploadCommandCopiesAndConvertsWhatTheDeviceLacks)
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
                           WaitForProgramLog("CHHUploadHelper::OnUploadComplete\tTransfer ended");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bRetrieved) << "the device's plug-in did not list its songs";
    ASSERT_TRUE(bUploaded) << "the upload never ended";

    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const std::string strStatus = LogLineText(strLog, "CHHUploadHelper::UploadFiles\tSync ");
    EXPECT_EQ(0u, strStatus.find("CHHUploadHelper::UploadFiles\tSync 15 files - ")) << strStatus;
    EXPECT_NE(std::string::npos, strStatus.find(" Available")) << strStatus;
    EXPECT_NE(std::string::npos, strLog.find("CHHUploadHelper::OnUploadComplete\tTransfer ended: finished 1, " +
                                             std::to_string(kSongCount + kRecordingCount) + " device files"))
        << "every file sent is a device file now, and the transfer finished";

    std::map<std::string, fs::path> mapOnDevice;
    for (const auto& entry : fs::recursive_directory_iterator(Device()))
        if (entry.is_regular_file())
            mapOnDevice[entry.path().filename().string()] = entry.path();
    EXPECT_EQ(static_cast<size_t>(kSongCount + kRecordingCount), mapOnDevice.size());
    for (int i = kSongsOnDevice; i < kSongCount; ++i) {
        ASSERT_TRUE(mapOnDevice.contains(SongName(i))) << SongName(i);
        EXPECT_EQ(ReadTextFile((Music() / SongName(i)).string()), ReadTextFile(mapOnDevice[SongName(i)].string()));
    }
    for (int i = 0; i < kRecordingCount; ++i) {
        const std::string strName = RecordingName(i) + ".mp3";
        ASSERT_TRUE(mapOnDevice.contains(strName)) << strName;
        const std::string strBytes = ReadTextFile(mapOnDevice[strName].string());
        ASSERT_GT(strBytes.size(), 2u);
        EXPECT_TRUE(strBytes.rfind("ID3", 0) == 0 || static_cast<unsigned char>(strBytes[0]) == 0xFF)
            << "an MP3 file, not the recording copied";
        EXPECT_TRUE(fs::exists(Music() / (RecordingName(i) + ".wav"))) << "the source stays";
    }
    for (const auto& entry : fs::recursive_directory_iterator(HomePath()))
        EXPECT_NE("HHUpload", entry.path().filename().string()) << "the transfer's temporary folder stays behind";
}

} // namespace
