// The built program as a user starts it, headless, with a folder device remembered from an
// earlier run: the device engine brings it back, its plug-in ("Portable Drives") lists the
// folder's files, the navigation tree shows the device and its view the files, and a file
// deleted through the view's Delete command (confirmed) is gone from the folder.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDeviceUID[] = "{5E0B9C1A-7D43-4F6B-9A21-0C8E5D3F7A10}";
// The first row of the device's file list, from the view's top left corner (below its header).
constexpr int kListRowX = 100;
constexpr int kListRowY = 167;
constexpr auto kInputSettling = std::chrono::milliseconds(500);

class HandheldEngineProcessTest : public CHalvoraTest {
protected:
    fs::path Device() const { return HomePath() / "pocket"; }
    void WriteSong(const fs::path& path, const std::string& strTitle) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle)) + MpegFrames(4);
    }
    // The device as an earlier run left it: remembered, a folder standing as the device.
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

TEST_F(HandheldEngineProcessTest, ARememberedFolderDeviceListsItsFilesAndDeletesOneFromItsFolder)
{
    WriteSong(Device() / "Music" / "first.mp3", "First");
    WriteSong(Device() / "Music" / "second.mp3", "Second");
    RememberFolderDevice();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bRetrieved = bShown && WaitForProgramLog("CHHManager::NotifyStoreFileInfoFinished\t2 files on Pocket");
    const bool bListed = bRetrieved && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    // The device is the first place of Drives & Devices.
    const bool bViewShown = bListed && ClickFirstDevicePlace(input, rcTree) &&
                            WaitForProgramLog("CHandheldView::Initialize\t2 files on Pocket");
    // The first file is selected and deleted through the list's menu: its last item, "Delete",
    // five items down (Play, Add to Playing Now, Select All, Transfer to PC, Delete); the
    // confirmation takes its default answer, Yes.
    // The list stands right of the device's filter panes, which the view may place after it
    // has logged its files: snapshots are taken until one shows them.
    fs::path panesShot;
    int nPanesShot = 0;
    const bool bPanes = bViewShown && WaitUntil([&] {
                            panesShot = HomePath() / ("panes-" + std::to_string(++nPanesShot) + ".png");
                            return WriteProgramInput(input, "snapshot " + panesShot.string() + '\n') &&
                                   WaitForScreenshot(panesShot) &&
                                   ReadScreenshotLayout(panesShot).count("Category Pane - Artist") != 0;
                        });
    const int xList = bPanes ? ReadScreenshotLayout(panesShot)["Category Pane - Artist"].right : rcView.left;
    const std::string strRow = std::to_string(xList + kListRowX) + ' ' + std::to_string(rcView.top + kListRowY);
    const bool bSelected = bPanes && WriteProgramInput(input, "click " + strRow + '\n');
    std::this_thread::sleep_for(kInputSettling);
    const size_t nMark = ProgramLogMark();
    const bool bMenu = bSelected && WriteProgramInput(input, "rclick " + strRow + '\n') &&
                       WaitForProgramLogAfter(nMark, "Menu item: enabled|Delete");
    std::string strKeys;
    for (int i = 0; i < 5; ++i)
        strKeys += "type " + std::to_string(VK_DOWN) + '\n';
    strKeys += "type " + std::to_string(VK_RETURN) + '\n';
    const bool bConfirmed = bMenu && WriteProgramInput(input, strKeys) &&
                            WaitForProgramLogAfter(nMark, "CHHManager::DeleteFilesFromDevice\t1 of 1 files deleted");
    const bool bGone = bConfirmed && WaitUntil([&] {
                           return !fs::exists(Device() / "Music" / "first.mp3") ||
                                  !fs::exists(Device() / "Music" / "second.mp3");
                       });
    const fs::path shot = HomePath() / "device.png";
    const bool bSnapped = bConfirmed && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bRetrieved) << "the device's plug-in did not list its two files";
    ASSERT_TRUE(bListed) << "the tree did not list the device";
    ASSERT_TRUE(bViewShown) << "the click did not show the device's files";
    ASSERT_TRUE(bPanes) << "the device's view shows no artist pane";
    ASSERT_TRUE(bMenu) << "the device's list offered no Delete";
    ASSERT_TRUE(bConfirmed) << "the delete did not reach the plug-in";
    EXPECT_TRUE(bGone) << "the deleted file is still in the device's folder";
    EXPECT_EQ(1, std::distance(fs::directory_iterator(Device() / "Music"), fs::directory_iterator()))
        << "exactly one file stays";
    EXPECT_TRUE(bSnapped) << "no snapshot of the device's view";
}

} // namespace
