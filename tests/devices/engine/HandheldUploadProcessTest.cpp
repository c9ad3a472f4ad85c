// The built program as a user runs it, headless: a library of 30 songs, 3 WAV recordings and 2
// pictures imported earlier, with 2 playlists, and a folder device remembered from an earlier
// run, set to synchronise its audio, pictures and the 2 playlists, playing only MP3 files, taking
// pictures of 320 x 240 and already holding 18 of the songs. The upload command, given through
// the command bus, builds the transfer list of the 17 files the device lacks, shows "Sync 17
// files - ... Available", and the transfer worker copies the songs onto the device, converts the
// recordings to MP3 and the pictures to JPEG files of the device's size on the way and writes the
// playlists of the device's files; every file sent is a device file afterwards (so the next
// upload finds nothing to send) and the transfer's temporary folder is gone.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devices/engine/DeviceTestPictures.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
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
// The pictures' sizes; the device takes pictures of at most 320 x 240 ("Conversion - Image Conversion
// Mode" 3).
constexpr int kPictureSizes[][2] = {{1600, 1200}, {900, 1200}};
constexpr int kPictureCount = 2;
constexpr int kDeviceImageMode = 3;
constexpr int kSentCount = kSongCount - kSongsOnDevice + kRecordingCount + kPictureCount;
// The upload command for device number 1 with the sync bit, without messages.
constexpr char kUploadCommand[] = "command 23015 65537\n";

class HandheldUploadProcessTest : public CHalvoraTest {
protected:
    fs::path Device() const { return HomePath() / "pocket"; }
    fs::path Music() const { return HomePath() / "Music"; }
    static std::string SongName(int i) { return "song" + std::to_string(100 + i) + ".mp3"; }
    static std::string RecordingName(int i) { return "take" + std::to_string(i); }
    static std::string PictureName(int i) { return "photo" + std::to_string(i); }
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }
    void WriteSongs() const
    {
        fs::create_directories(Music());
        for (int i = 0; i < kRecordingCount; ++i)
            WriteTestWav(Music() / (RecordingName(i) + ".wav"));
        for (int i = 0; i < kPictureCount; ++i)
            WriteBmp(Music() / (PictureName(i) + ".bmp"), kPictureSizes[i][0], kPictureSizes[i][1]);
        fs::create_directories(Device() / "Music");
        for (int i = 0; i < kSongCount; ++i) {
            std::ofstream(Music() / SongName(i), std::ios::binary)
                << TaggedMp3Bytes("Title " + std::to_string(i), "Artist " + std::to_string(i % 4), "Album");
            if (i < kSongsOnDevice)
                fs::copy_file(Music() / SongName(i), Device() / "Music" / SongName(i));
        }
    }
    // "Road Trip": two songs the device has, two it lacks and a recording; "Quiet": a recording
    // and a song it lacks. Their ids, for the device's sync selection.
    std::vector<int> AddPlaylists() const
    {
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        CPlaylistsExDB* pPlaylists = library.GetPLDB();
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        std::map<std::string, int> mapKeys;
        for (int i = 0; i < files.GetCount(); ++i)
            mapKeys[fs::path(files.GetFileAt(i)->GetString(u"Filename").ToUtf8()).filename().string()] = files.GetKeyAt(
                i);
        std::vector<int> anIDs;
        for (const auto& [pszName, aFiles] : kPlaylists) {
            const int nID = pPlaylists->CreatePlaylistByPath(CWString::FromUtf8(pszName), PLAYLIST_KIND_PLAYLIST, 0,
                                                             true, false, {}, 0, false);
            EXPECT_GT(nID, 0) << pszName;
            CMediaInfoArray listed(&library);
            for (const std::string& strFile : aFiles) {
                EXPECT_TRUE(mapKeys.contains(strFile)) << strFile;
                listed.Append(mapKeys[strFile]);
            }
            pPlaylists->SetPlaylistFiles(nID, listed, false);
            anIDs.push_back(nID);
        }
        EXPECT_TRUE(library.Save(false, true));
        return anIDs;
    }
    void RememberSyncingFolderDevice(const std::vector<int>& anPlaylists) const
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
        ASSERT_TRUE(device.WriteString(u"Sync Media Types", u"Audio|Image"));
        ASSERT_EQ(2u, anPlaylists.size());
        ASSERT_TRUE(device.WriteString(u"Sync Playlists", CWString::FromUtf8(std::to_string(anPlaylists[0]) + "|" +
                                                                             std::to_string(anPlaylists[1]))));
        ASSERT_TRUE(device.WriteInt(u"Conversion - Image Conversion Mode", kDeviceImageMode));
        ASSERT_TRUE(device.WriteString(u"Forced Setting - Supported File Types", u"mp3"));
        ASSERT_TRUE(device.WriteString(u"Conversion - Encoder (1)", u"MP3 Encoder"));
        devices.Close();
        device.Close();
        CloseSettingsRegistry();
    }
    static inline const std::vector<std::pair<const char*, std::vector<std::string>>> kPlaylists = {
        {"Road Trip", {"song100.mp3", "song101.mp3", "song120.mp3", "song121.mp3", "take0.wav"}},
        {"Quiet", {"take1.wav", "song125.mp3"}},
    };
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

TEST_F(HandheldUploadProcessTest, TheUploadCommandCopiesAndConvertsWhatTheDeviceLacksAndWritesItsPlaylists)
{
    WriteSongs();
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    const std::vector<int> anPlaylists = AddPlaylists();
    RememberSyncingFolderDevice(anPlaylists);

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
    const size_t nBeforeUpload = ProgramLogMark();
    const bool bUploaded = bRetrieved && WriteProgramInput(input, kUploadCommand) &&
                           WaitForProgramLogAfter(nBeforeUpload, "CHHUploadHelper::OnUploadComplete\tTransfer ended");
    // The device takes a sync again once its free space after the transfer is known (its Sync
    // stays greyed while its plug-in answers); the next upload then finds every file it would
    // send on the device already.
    const bool bIdle = bUploaded && WaitUntil([&] {
                           const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nBeforeUpload);
                           const size_t nEnded = strLog.find("CHHUploadHelper::OnUploadComplete\tTransfer ended");
                           return strLog.find("CHHManager::UpdateDeviceMemoryInfo\tPDMemCheck", nEnded) !=
                                  std::string::npos;
                       });
    const bool bSynchronized = bIdle && WriteProgramInput(input, kUploadCommand) &&
                               WaitForProgramLogAfter(nBeforeUpload,
                                                      "CHHManager::Upload\tDevice is fully synchronized");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bRetrieved) << "the device's plug-in did not list its songs";
    ASSERT_TRUE(bUploaded) << "the upload never ended";
    ASSERT_TRUE(bIdle) << "the device's free space was not read after the transfer";
    EXPECT_TRUE(bSynchronized) << "a second upload wants to send files again";

    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const std::string strStatus = LogLineText(strLog, "CHHUploadHelper::UploadFiles\tSync ");
    EXPECT_EQ(0u, strStatus.find("CHHUploadHelper::UploadFiles\tSync " + std::to_string(kSentCount) + " files - "))
        << strStatus;
    EXPECT_NE(std::string::npos, strStatus.find(" Available")) << strStatus;
    // Device files are the records flagged 64: those listed at the start and every one sent.
    EXPECT_NE(std::string::npos, strLog.find("CHHUploadHelper::OnUploadComplete\tTransfer ended: finished 1, " +
                                             std::to_string(kSongsOnDevice + kSentCount) + " device files"))
        << LogLineText(strLog, "CHHUploadHelper::OnUploadComplete\t");

    std::map<std::string, fs::path> mapOnDevice;
    for (const auto& entry : fs::recursive_directory_iterator(Device()))
        if (entry.is_regular_file())
            mapOnDevice[entry.path().filename().string()] = entry.path();
    EXPECT_EQ(static_cast<size_t>(kSongCount + kRecordingCount + kPictureCount + kPlaylists.size()),
              mapOnDevice.size());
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
    // The device's picture size, the picture's shape kept.
    const std::pair<int, int> kDeviceSizes[] = {{320, 240}, {180, 240}};
    for (int i = 0; i < kPictureCount; ++i) {
        const std::string strName = PictureName(i) + ".jpg";
        ASSERT_TRUE(mapOnDevice.contains(strName)) << strName;
        EXPECT_EQ("Images", mapOnDevice[strName].parent_path().filename().string());
        EXPECT_EQ(kDeviceSizes[i], JpegSize(ReadTextFile(mapOnDevice[strName].string()))) << strName;
        EXPECT_TRUE(fs::exists(Music() / (PictureName(i) + ".bmp"))) << "the source stays";
    }
    // Each playlist names the device's files, relative to its own folder, in the playlist's order.
    for (const auto& [pszName, aFiles] : kPlaylists) {
        const std::string strName = std::string(pszName) + ".m3u";
        ASSERT_TRUE(mapOnDevice.contains(strName)) << strName;
        const fs::path playlist = mapOnDevice[strName];
        EXPECT_EQ("Playlists", playlist.parent_path().filename().string());
        std::istringstream lines(ReadTextFile(playlist.string()));
        std::string strLine;
        ASSERT_TRUE(std::getline(lines, strLine));
        EXPECT_EQ("#EXTM3U\r", strLine);
        for (const std::string& strFile : aFiles) {
            ASSERT_TRUE(std::getline(lines, strLine)) << strName << " ends before " << strFile;
            ASSERT_FALSE(strLine.empty());
            strLine.pop_back();
            const fs::path entry = playlist.parent_path() / strLine;
            EXPECT_EQ(fs::path(strFile).replace_extension(".mp3").filename(), entry.filename()) << strLine;
            EXPECT_TRUE(fs::exists(entry)) << strLine;
        }
        EXPECT_FALSE(std::getline(lines, strLine)) << strName << " lists more: " << strLine;
    }
    for (const auto& entry : fs::recursive_directory_iterator(HomePath()))
        EXPECT_NE("HHUpload", entry.path().filename().string()) << "the transfer's temporary folder stays behind";
}

} // namespace
