// The built program as a user runs it, headless: a library of two songs, each in a playlist of
// its own, and two folder devices remembered from an earlier run, "Alpha" synchronising the
// first playlist and "Beta" the second. The user shows the second device in the tree and clicks
// its header's "Sync Now", then does the same on the first: each song lands on its own device
// and on no other. Its header's "Recheck Sync" reads the device's files again and its page
// lists the song copied there meanwhile; so does the menu of its page in the action window,
// whose "Options..." opens the device's options.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace handheld_two_devices {

struct SDevice {
    const char* pszUID;
    const char* pszName;
    const char* pszSong;
};
constexpr SDevice kDevices[] = {
    {"{0A61D3E2-5B7C-4F18-9E20-6C4B7D1A9F01}", "Alpha", "alpha-song.mp3"},
    {"{0A61D3E2-5B7C-4F18-9E20-6C4B7D1A9F02}", "Beta", "beta-song.mp3"},
};
// "Sync Now", the device header's first button, and "Recheck Sync" beside it, from the
// view's top left corner.
constexpr int kSyncNowX = 155;
constexpr int kSyncNowY = 48;
constexpr int kRecheckSyncX = 240;
constexpr auto kSettling = std::chrono::milliseconds(700);

class HandheldTwoDevicesProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "Music"; }
    fs::path DeviceFolder(const SDevice& device) const { return HomePath() / device.pszName; }
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }
    // Each song in a playlist named after its device; the playlists' ids in the devices' order.
    std::vector<int> AddPlaylists() const
    {
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        std::vector<int> anIDs;
        for (const SDevice& device : kDevices) {
            const int nID = library.GetPLDB()->CreatePlaylistByPath(
                CWString::FromUtf8(device.pszName), PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
            EXPECT_GT(nID, 0) << device.pszName;
            CMediaInfoArray listed(&library);
            for (int i = 0; i < files.GetCount(); ++i)
                if (fs::path(files.GetFileAt(i)->GetString(u"Filename").ToUtf8()).filename() == device.pszSong)
                    listed.Append(files.GetKeyAt(i));
            EXPECT_EQ(1, listed.GetCount()) << device.pszSong;
            library.GetPLDB()->SetPlaylistFiles(nID, listed, false);
            anIDs.push_back(nID);
        }
        EXPECT_TRUE(library.Save(false, true));
        return anIDs;
    }
    void RememberDevices(const std::vector<int>& anPlaylists) const
    {
        CSettingsKey devices;
        ASSERT_TRUE(devices.Open(u"Portable Devices\\Detected Devices", kSettingsCreate));
        ASSERT_TRUE(devices.WriteInt(u"Version", 1));
        ASSERT_EQ(std::size(kDevices), anPlaylists.size());
        for (size_t i = 0; i < std::size(kDevices); ++i) {
            CSettingsKey device;
            ASSERT_TRUE(
                device.Open(CWString(u"Portable Devices\\Detected Devices\\") + CWString::FromUtf8(kDevices[i].pszUID),
                            kSettingsCreate));
            ASSERT_TRUE(
                device.WriteString(u"Proxy Device Path", CWString::FromUtf8(DeviceFolder(kDevices[i]).string())));
            ASSERT_TRUE(device.WriteString(u"Displayable Name", CWString::FromUtf8(kDevices[i].pszName)));
            ASSERT_TRUE(device.WriteString(u"Sync Playlists", CWString::FromUtf8(std::to_string(anPlaylists[i]))));
            device.Close();
        }
        devices.Close();
        CloseSettingsRegistry();
    }
    // Imports the songs and remembers both devices, each with its folder.
    void PrepareLibraryAndDevices() const
    {
        fs::create_directories(Music());
        for (const SDevice& device : kDevices) {
            fs::create_directories(DeviceFolder(device));
            std::ofstream(Music() / device.pszSong, std::ios::binary)
                << TaggedMp3Bytes(device.pszName, "Artist", "Album");
        }
        const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
        RememberDevices(AddPlaylists());
    }
    std::set<std::string> FilesOn(const SDevice& device) const
    {
        std::set<std::string> setFiles;
        for (const auto& entry : fs::recursive_directory_iterator(DeviceFolder(device)))
            if (entry.is_regular_file() && entry.path().extension() == ".mp3")
                setFiles.insert(entry.path().filename().string());
        return setFiles;
    }
    static std::string Click(int x, int y, const char* pszVerb = "click")
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
};

TEST_F(HandheldTwoDevicesProcessTest, SyncNowInEachDevicesHeaderSendsItsSongToThatDeviceAlone)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAndDevices());

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The devices are the first places of Drives & Devices.
    const size_t nOpening = ProgramLogMark();
    const bool bOpened = bListed && Input(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                         WaitForProgramLogAfter(nOpening, "Places: Alpha, Beta");
    // The second device first: a device's place in the list is not its number.
    std::vector<std::set<std::string>> aAfter(std::size(kDevices));
    bool bSynced = bOpened;
    for (const int nDevice : {1, 0}) {
        const int nRow = kFirstDeviceRow + nDevice;
        const size_t nMark = ProgramLogMark();
        const bool bShown = bSynced && Input(input, "click " + TreeRowPoint(rcTree, nRow) + '\n') &&
                            WaitForProgramLogAfter(nMark, "CHandheldViewHeaderWnd::InternalUpdateUI");
        const fs::path shot = HomePath() / (std::string(kDevices[nDevice].pszName) + ".png");
        const bool bSnapped = bShown && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                              WaitForScreenshot(shot);
        const RECT rcView = bSnapped ? ReadScreenshotLayout(shot)["Main Frame - HV View 1"] : RECT{};
        const size_t nClicked = ProgramLogMark();
        bSynced = bSnapped && rcView.right > rcView.left &&
                  Input(input, Click(rcView.left + kSyncNowX, rcView.top + kSyncNowY)) &&
                  WaitForProgramLogAfter(nClicked, "CHHUploadHelper::OnUploadComplete\tTransfer ended");
        EXPECT_TRUE(bSynced) << kDevices[nDevice].pszName << ": Sync Now in its header sent nothing";
        if (bSynced)
            aAfter[nDevice] = FilesOn(kDevices[nDevice]);
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bListed) << "the tree did not list both devices";
    for (size_t i = 0; i < std::size(kDevices); ++i)
        EXPECT_EQ(std::set<std::string>{kDevices[i].pszSong}, aAfter[i]) << kDevices[i].pszName;
    EXPECT_EQ(std::set<std::string>{kDevices[0].pszSong}, FilesOn(kDevices[0])) << "the second sync reached Alpha";
    EXPECT_EQ(std::set<std::string>{kDevices[1].pszSong}, FilesOn(kDevices[1]));
}

TEST_F(HandheldTwoDevicesProcessTest, RecheckSyncInTheHeaderReadsTheDeviceAgainAndItsPageListsWhatItFound)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAndDevices());
    // A song already on the device, which the recheck lists.
    std::ofstream(DeviceFolder(kDevices[0]) / "kept.mp3", std::ios::binary)
        << TaggedMp3Bytes("Kept", "Artist", "Album");

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const size_t nOpening = ProgramLogMark();
    const bool bOpened = bListed && Input(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                         WaitForProgramLogAfter(nOpening, "Places: Alpha, Beta");
    const size_t nShowing = ProgramLogMark();
    const bool bShown = bOpened && Input(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n') &&
                        WaitForProgramLogAfter(nShowing, "CHandheldViewHeaderWnd::InternalUpdateUI");
    const fs::path shot = HomePath() / "Alpha.png";
    const bool bSnapped = bShown && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitForScreenshot(shot);
    const RECT rcView = bSnapped ? ReadScreenshotLayout(shot)["Main Frame - HV View 1"] : RECT{};
    // A song copied onto the device behind the program's back, which only a recheck finds.
    std::ofstream(DeviceFolder(kDevices[0]) / "added.mp3", std::ios::binary)
        << TaggedMp3Bytes("Added", "Artist", "Album");
    const size_t nClicked = ProgramLogMark();
    const bool bClicked = bSnapped && rcView.right > rcView.left &&
                          Input(input, Click(rcView.left + kRecheckSyncX, rcView.top + kSyncNowY));
    const bool bRechecked = bClicked && WaitForProgramLogAfter(nClicked, "CHHManager::RecheckSync");
    const bool bRead = bRechecked && WaitForProgramLogAfter(nClicked, "NotifyStoreFileInfoFinished\t2 files on Alpha");
    // The recheck brings the device's page forward, which queues the song it synchronises: the
    // view lists the two songs on the device and the queued one.
    const bool bPageShown = bRead && WaitForProgramLogAfter(nClicked, "CHandheldView::Refresh\t3 files on Alpha");
    const fs::path after = HomePath() / "Alpha-rechecked.png";
    const bool bSnappedAfter = bPageShown && WriteProgramInput(input, "snapshot " + after.string() + '\n') &&
                               WaitForScreenshot(after);
    const RECT rcViewAfter = bSnappedAfter ? ReadScreenshotLayout(after)["Main Frame - HV View 1"] : RECT{};
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOpened) << "the tree did not list both devices";
    ASSERT_TRUE(bRechecked) << "Recheck Sync was not pressed";
    EXPECT_TRUE(bRead) << "the device's files were not read again";
    EXPECT_TRUE(bPageShown) << "the device's page does not list the song found";
    EXPECT_GT(rcViewAfter.right, rcViewAfter.left) << "the device's view left";
}

} // namespace handheld_two_devices

namespace handheld_two_devices {

// In the action window below the tree, from its top left corner: the navigation page's
// "Handheld" entry (after "Shopping Cart", "Burner" and "Rip Disc"), which lists the two devices under its heading,
// Alpha first; a right click in the device's page opens its menu there, with "Recheck Sync" and "Options..." below. The
// tree grows with what it lists, and the action window moves down with it.
constexpr POINT kHandheldEntry{32, 81};
constexpr POINT kFirstDeviceEntry{32, 30};
constexpr POINT kDevicePageMenu{54, 567};
constexpr POINT kRecheckSyncItem{107, 597};
constexpr POINT kOptionsItem{95, 624};

// The device's page in the action window, as a user reaches it: its menu's "Recheck Sync" reads
// the device again and brings its page forward; its "Options..." opens Options on the Handheld
// page.
TEST_F(HandheldTwoDevicesProcessTest, TheDevicePagesMenuRechecksSyncAndOpensTheDevicesOptions)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAndDevices());
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    // Alpha's view, which lists what the device holds.
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const size_t nShowing = ProgramLogMark();
    const bool bShown = bListed && Input(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                        WaitForProgramLogAfter(nShowing, "Places: Alpha, Beta") &&
                        Input(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n') &&
                        WaitForProgramLogAfter(nShowing, "CHandheldViewHeaderWnd::InternalUpdateUI");
    // The action window where the tree left it: the tree grows to show what it lists once it has
    // lost the focus, so the window is looked for again after each click that can move it.
    RECT rcActions{};
    int nSnapshot = 0;
    auto findActions = [&] {
        const fs::path shot = HomePath() / ("actions-" + std::to_string(++nSnapshot) + ".png");
        const bool bSnapped = Input(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        rcActions = bSnapped ? ReadScreenshotLayout(shot)["Main Frame - Action Window"] : RECT{};
        return bSnapped;
    };
    auto at = [&](POINT pt, const char* pszVerb = "click") {
        return Click(int(rcActions.left) + pt.x, int(rcActions.top) + pt.y, pszVerb);
    };
    // "Handheld" lists the devices; the first of them opens its page.
    const size_t nOpening = ProgramLogMark();
    const std::string strAlphaPage = std::string("Handheld\\") + kDevices[0].pszUID;
    const bool bPageOpened = bShown && findActions() && Input(input, at(kHandheldEntry)) && findActions() &&
                             Input(input, at(kFirstDeviceEntry)) &&
                             WaitForProgramLogAfter(nOpening, "Expanded '" + strAlphaPage + "'");
    // A song copied onto the device behind the program's back, which only a recheck finds.
    std::ofstream(DeviceFolder(kDevices[0]) / "added.mp3", std::ios::binary)
        << TaggedMp3Bytes("Added", "Artist", "Album");
    const size_t nRechecking = ProgramLogMark();
    const bool bRechecked = bPageOpened && findActions() && Input(input, at(kDevicePageMenu, "rclick")) &&
                            Input(input, at(kRecheckSyncItem)) &&
                            WaitForProgramLogAfter(nRechecking, "CHHManager::RecheckSync");
    const bool bRead = bRechecked &&
                       WaitForProgramLogAfter(nRechecking, "NotifyStoreFileInfoFinished\t1 files on Alpha");
    const bool bPageForward = bRead && WaitForProgramLogAfter(nRechecking,
                                                              "CMainWindowFlavorUI::ShowActionPage\t" + strAlphaPage);
    const size_t nOptions = ProgramLogMark();
    const bool bOptions = bPageForward && findActions() && Input(input, at(kDevicePageMenu, "rclick")) &&
                          Input(input, at(kOptionsItem)) && WaitForProgramLogAfter(nOptions, "Options page: Handheld");
    const bool bClosed = bOptions && Input(input, "type 27\n") &&
                         WaitForProgramLogAfter(nOptions, "OnClose\tCommand: 2");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the tree did not show Alpha's view";
    ASSERT_TRUE(bPageOpened) << "the action window's Handheld entry did not open Alpha's page";
    EXPECT_TRUE(bRechecked) << "the page's Recheck Sync did not run";
    EXPECT_TRUE(bRead) << "the device's files were not read again";
    EXPECT_TRUE(bPageForward) << "Recheck Sync did not bring the device's page forward";
    EXPECT_TRUE(bOptions) << "the page's Options... did not open Options on the Handheld page";
    EXPECT_TRUE(bClosed) << "Escape did not close Options";
}

} // namespace handheld_two_devices
