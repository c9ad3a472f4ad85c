// The built program as a user runs it, headless: a library of songs imported earlier and a
// folder device remembered from an earlier run that synchronises nothing yet. Through the
// desktop input the test opens Tools > Options > Handheld, ticks "All Audio" in the device's
// sync tree and confirms; the upload command then sends every song to the device.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace handheld_options_process {

constexpr char kDeviceUID[] = "{6E2B9C41-7A3D-4F0E-9B1C-52D8E4A7F360}";
constexpr int kSongCount = 6;
// The upload command for device number 1 with the sync bit, without messages.
constexpr char kUploadCommand[] = "command 23015 65537\n";
// Places on the 1920 x 1080 headless desktop: the menu bar's "Tools" and its "Options...", the
// Options dialog's "Handheld" page, the check box of "All Audio" in the page's sync tree and
// the dialog's OK.
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kOptionsItemX = 190;
constexpr int kOptionsItemY = 268;
constexpr int kHandheldPageX = 630;
constexpr int kHandheldPageY = 440;
constexpr int kAllAudioX = 1068;
constexpr int kAllAudioY = 360;
constexpr int kOptionsOkX = 1142;
constexpr int kOptionsOkY = 794;
constexpr auto kSettling = std::chrono::milliseconds(700);

class HandheldOptionsProcessTest : public CHalvoraTest {
protected:
    fs::path Device() const { return HomePath() / "pocket"; }
    fs::path Music() const { return HomePath() / "Music"; }
    static std::string SongName(int i) { return "song" + std::to_string(i) + ".mp3"; }
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    bool Snapshot(const fs::path& input, const char* pszName) const
    {
        const fs::path shot = HomePath() / pszName;
        const bool bShot = WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
        return bShot;
    }
    void RememberFolderDevice() const
    {
        CSettingsKey devices;
        ASSERT_TRUE(devices.Open(u"Portable Devices\\Detected Devices", kSettingsCreate));
        ASSERT_TRUE(devices.WriteInt(u"Version", 1));
        CSettingsKey device;
        ASSERT_TRUE(device.Open(CWString(u"Portable Devices\\Detected Devices\\") + CWString::FromUtf8(kDeviceUID),
                                kSettingsCreate));
        ASSERT_TRUE(device.WriteString(u"Proxy Device Path", CWString::FromUtf8(Device().string())));
        ASSERT_TRUE(device.WriteString(u"Displayable Name", u"Pocket"));
        devices.Close();
        device.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(HandheldOptionsProcessTest, AudioTickedInTheHandheldPageIsWhatTheNextUploadSends)
{
    fs::create_directories(Music());
    fs::create_directories(Device());
    for (int i = 0; i < kSongCount; ++i)
        std::ofstream(Music() / SongName(i), std::ios::binary)
            << TaggedMp3Bytes("Title " + std::to_string(i), "Artist", "Album");
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    RememberFolderDevice();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog("CHHManager::NotifyStoreFileInfoFinished\t0 files");
    const bool bPage = bShown && Input(input, Click(kToolsX, kToolsY)) &&
                       Input(input, Click(kOptionsItemX, kOptionsItemY)) && Snapshot(input, "options.png") &&
                       Input(input, Click(kHandheldPageX, kHandheldPageY)) &&
                       WaitForProgramLog("Options page: Handheld") && Snapshot(input, "handheld-page.png");
    const bool bTicked = bPage && Input(input, Click(kAllAudioX, kAllAudioY)) && Snapshot(input, "audio-ticked.png");
    const bool bStored = bTicked && Input(input, Click(kOptionsOkX, kOptionsOkY)) &&
                         WaitForProgramLog("CPropertiesHandheldDlg::SaveDevice\tStored the options of Pocket");
    const bool bUploaded = bStored && WriteProgramInput(input, kUploadCommand) &&
                           WaitForProgramLog("CHHUploadHelper::OnUploadComplete\tTransfer ended");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no main window or did not connect the device";
    EXPECT_TRUE(bPage) << "Tools > Options showed no Handheld page";
    EXPECT_TRUE(bTicked);
    EXPECT_TRUE(bStored) << "OK did not store the device's options";
    ASSERT_TRUE(bUploaded) << "the upload never ended";

    std::set<std::string> setOnDevice;
    for (const auto& entry : fs::recursive_directory_iterator(Device()))
        if (entry.is_regular_file())
            setOnDevice.insert(entry.path().filename().string());
    for (int i = 0; i < kSongCount; ++i)
        EXPECT_TRUE(setOnDevice.contains(SongName(i))) << SongName(i);
}

} // namespace handheld_options_process
