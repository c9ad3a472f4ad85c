// The built program as a user starts it, headless, with a generated VIDEO_TS folder standing
// as a DVD in a drive: the drive's view shows the DVD's one entry with its titles, "Rip Disc"
// and the Rip page's button copy the disc under the File Location DVD rule's folder, and the
// copy is byte-identical to the source under upper-case names. Sent to a folder device that
// converts videos, the DVD's longest title reaches the device as one MPEG file.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "disc/DVDFixtures.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The DVD's row in the drive's view, below the disc header and the list's column header.
constexpr int kDVDListRowY = 167;
// The queued DVD's row in the device's view, below its header and the list's column header.
constexpr int kDeviceListRowY = 167;

class DVDProgramTest : public CHalvoraTest {
protected:
    fs::path Disc() const { return HomePath() / "MYFILM"; }
    fs::path Videos() const { return HomePath() / "Videos"; }

    POINT LoggedPoint(const std::string& strText) const
    {
        const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
        const size_t nAt = strLog.rfind(strText);
        int x = -1, y = -1;
        if (nAt != std::string::npos && std::sscanf(strLog.c_str() + nAt + strText.size(), "%d %d", &x, &y) != 2)
            x = -1;
        return POINT{x, y};
    }
    bool ClickLoggedPoint(const fs::path& input, const std::string& strText)
    {
        POINT pt{-1, -1};
        return WaitUntil([&] { return (pt = LoggedPoint(strText)).x >= 0; }) &&
               WriteProgramInput(input, "click " + std::to_string(pt.x) + ' ' + std::to_string(pt.y) + '\n');
    }
    // Opens Drives & Devices in the tree and clicks its first place, the folder disc's drive.
    bool ClickDriveRow(const fs::path& input, const fs::path& screenshot)
    {
        const RECT rcTree = ReadScreenshotLayout(screenshot)["Main Frame - Tree"];
        return ClickFirstDevicePlace(input, rcTree);
    }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }
    // Opens a menu level with the input and walks down to the item (Home, then Down over the
    // selectable items); false when the level or the enabled item did not come.
    bool GoToMenuItem(const fs::path& input, const std::string& strOpen, const std::string& strItem, int nDepth)
    {
        const size_t nMark = ProgramLogMark();
        if (!WriteProgramInput(input, strOpen) ||
            !WaitForProgramLogAfter(nMark, "Menu shown at depth " + std::to_string(nDepth)))
            return false;
        const std::vector<SLoggedMenuItem> aLevel = WaitForLoggedMenuLevel(nMark);
        std::string strKeys = Key(VK_HOME);
        bool bFirst = true;
        for (const SLoggedMenuItem& item : aLevel) {
            const bool bSelectable = item.IsSelectable();
            const std::string& strText = item.strText;
            if (bSelectable && strText == strItem)
                return WriteProgramInput(input, strKeys);
            if (!bSelectable && bFirst)
                strKeys += Key(VK_DOWN);
            if (bSelectable)
                strKeys += Key(VK_DOWN);
            bFirst = false;
        }
        std::string strItems;
        for (const SLoggedMenuItem& item : aLevel)
            strItems += (item.IsSelectable() ? " [" : " (") + item.strText + (item.IsSelectable() ? "]" : ")");
        ADD_FAILURE() << strItem << " is not an enabled item of menu level " << nDepth << ":" << strItems;
        return false;
    }
    // The library, exported, holds the DVD folder (its VIDEO_TS folder) once: the video entry
    // named after the folder, of the longest title's length, and none of its IFOs.
    void ExpectOneDVDEntry(const fs::path& film)
    {
        const fs::path exported = HomePath() / "library.xml";
        const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
        ASSERT_GT(nExport, 0);
        EXPECT_EQ(ProgramExitCode(nExport), 0);
        const std::string strLibrary = ReadTextFile(exported);
        const std::string strEntry = "<Field Name=\"Filename\">" + (film / "VIDEO_TS").string() +
                                     "/VIDEO_TS.dvd;1</Field><Field Name=\"Name\">" + film.filename().string() +
                                     "</Field>";
        const size_t nAt = strLibrary.find(strEntry);
        ASSERT_NE(nAt, std::string::npos) << strLibrary;
        EXPECT_EQ(strLibrary.find(strEntry, nAt + 1), std::string::npos) << "the DVD was entered twice";
        const std::string strItem = strLibrary.substr(nAt, strLibrary.find("</Item>", nAt) - nAt);
        EXPECT_NE(strItem.find("<Field Name=\"Media Type\">Video</Field>"), std::string::npos) << strItem;
        EXPECT_NE(strItem.find("<Field Name=\"File Type\">dvd</Field>"), std::string::npos) << strItem;
        EXPECT_NE(strItem.find("<Field Name=\"Duration\">120</Field>"), std::string::npos) << strItem;
        EXPECT_EQ(strLibrary.find("VIDEO_TS.IFO"), std::string::npos) << "the IFO stands as a file of its own";
        EXPECT_EQ(strLibrary.find(".VOB"), std::string::npos) << "a VOB stands as a file of its own";
    }
    // A folder standing as the portable device "Pocket", which converts videos.
    static void AddPocketDevice(const fs::path& device)
    {
        fs::create_directories(device);
        const CWString strDevice = u"Portable Devices\\Detected Devices\\{6D2E8B14-3F5A-4C07-9E21-7A4B0C93D8F6}";
        CSettingsKey devices;
        ASSERT_TRUE(devices.Open(u"Portable Devices\\Detected Devices", kSettingsCreate));
        ASSERT_TRUE(devices.WriteInt(u"Version", 1));
        CSettingsKey key;
        ASSERT_TRUE(key.Open(strDevice, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Proxy Device Path", CWString::FromUtf8(device.string())));
        ASSERT_TRUE(key.WriteString(u"Displayable Name", u"Pocket"));
        ASSERT_TRUE(key.WriteInt(u"Conversion - Video Conversion Mode", 1));
        devices.Close();
        key.Close();
        CloseSettingsRegistry();
    }
    // Starts the program headless with a disc of two title sets ({40, 24} and {16} sectors:
    // title 2, of the second set, the longest) standing as a DVD in a drive and Pocket
    // connected, its menus logged; -1 when it could not.
    pid_t StartWithDVDAndPocket(const fs::path& device, const fs::path& input, SProgramStart& start)
    {
        if (!dvdtest::WriteDVDFolder(Disc(), {{40, 24}, {16}}) || mkfifo(input.c_str(), 0600) != 0)
            return -1;
        AddPocketDevice(device);
        start.screenshot = HomePath() / "desktop.png";
        start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                              {"HALVORA_FOLDER_DISC", Disc().string()},
                              {"HALVORA_LOG_MENUS", "1"}};
        return StartProgram({}, start);
    }
    // Shows the drive's view and sends the DVD's entry to Pocket with Send To; false with the
    // step that failed added.
    bool SendDVDToPocket(const fs::path& input, const fs::path& screenshot)
    {
        const bool bListed = WaitForScreenshot(screenshot) && WaitForProgramLog(kShippedTopLevel) &&
                             WaitForProgramLog("CHHManager::NotifyStoreFileInfoFinished\t0 files");
        const bool bDiscShown = bListed && ClickDriveRow(input, screenshot) &&
                                WaitForProgramLog("CCDView::Initialize\t1 tracks on");
        const RECT rcView = bDiscShown ? ReadScreenshotLayout(screenshot)["Main Frame - HV View 1"] : RECT{};
        const std::string strRow = std::to_string(rcView.left + 120) + ' ' + std::to_string(rcView.top + kDVDListRowY) +
                                   '\n';
        const bool bSent = bDiscShown && WriteProgramInput(input, "click " + strRow) &&
                           GoToMenuItem(input, "rclick " + strRow, "Send To", 0) &&
                           GoToMenuItem(input, Key(VK_RIGHT), "Drives & Devices", 1) &&
                           GoToMenuItem(input, Key(VK_RIGHT), "Pocket", 2) &&
                           WriteProgramInput(input, Key(VK_RETURN)) && WaitForProgramLog("1 files sent to device");
        EXPECT_TRUE(bListed) << "the drive or the device was not listed";
        EXPECT_TRUE(bDiscShown) << "the drive's view did not show the DVD's entry";
        EXPECT_TRUE(bSent) << "Send To > Devices > Pocket did not take the DVD";
        return bSent;
    }
    // The files the device holds.
    static std::vector<fs::path> FilesOn(const fs::path& device)
    {
        std::vector<fs::path> aOnDevice;
        for (const auto& entry : fs::recursive_directory_iterator(device))
            if (entry.is_regular_file())
                aOnDevice.push_back(entry.path());
        return aOnDevice;
    }
};

// "/Import" of a folder that holds a DVD folder gives the DVD entry a disc in a drive gives:
// one video entry named after the folder, its longest title's length, and its titles; an
// import of it again adds nothing.
TEST_F(DVDProgramTest, AnImportedDVDFolderBecomesTheDVDEntryWithItsTitles)
{
    const fs::path films = HomePath() / "Films";
    ASSERT_TRUE(dvdtest::WriteDVDFolder(films / "MYFILM", {{40, 24}, {16}}));
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        SProgramStart start;
        start.screenshot = HomePath() / "desktop.png";
        const size_t nMark = ProgramLogMark();
        const pid_t nProgram = StartProgram({"/Import", films.string()}, start);
        ASSERT_GT(nProgram, 0);
        const bool bImported = WaitForProgramLogAfter(nMark, "The import closes its page");
        EXPECT_EQ(EndProgram(nProgram), 0);
        ASSERT_TRUE(bImported) << "the import did not end";
        if (nRun == 0)
            EXPECT_TRUE(WaitForProgramLogAfter(nMark, "MakeDVDRecord\t" + (films / "MYFILM" / "VIDEO_TS").string() +
                                                          "/VIDEO_TS.dvd;1: 2 titles"));
    }
    ExpectOneDVDEntry(films / "MYFILM");
}

// A DVD folder dropped on the main window from another program and imported from the drop
// menu is the same entry: the VIDEO_TS folder itself, then the folder holding it, give one
// DVD entry and none of its IFOs or VOBs.
TEST_F(DVDProgramTest, ADroppedDVDFolderImportedFromTheDropMenuBecomesTheSameDVDEntry)
{
    const fs::path film = HomePath() / "Films" / "MYFILM";
    ASSERT_TRUE(dvdtest::WriteDVDFolder(film, {{40, 24}, {16}}));
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcPlayer = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Player"] : RECT{};
    const std::string strPoint = std::to_string((rcPlayer.left + rcPlayer.right) / 2) + ' ' +
                                 std::to_string((rcPlayer.top + rcPlayer.bottom) / 2);
    bool bImported = bShown;
    for (const fs::path& dropped : {film / "VIDEO_TS", film}) {
        SCOPED_TRACE(dropped.string());
        const size_t nMark = ProgramLogMark();
        // Import is the menu's third action.
        bImported = bImported && WriteProgramInput(input, "drop " + strPoint + ' ' + dropped.string() + '\n') &&
                    WaitForProgramLogAfter(nMark, "Asking which of 3 actions to take") &&
                    WriteProgramInput(input, Key(VK_DOWN) + Key(VK_DOWN) + Key(VK_DOWN) + Key(VK_RETURN)) &&
                    WaitForProgramLogAfter(nMark, "Imported 1 dropped files");
    }
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bImported) << "a drop was not imported as one entry";
    ExpectOneDVDEntry(film);
}

// "/DVDVideo" with the drive, handed to the running program, plays the disc's VIDEO_TS.IFO.
TEST_F(DVDProgramTest, TheDVDVideoSwitchPlaysTheDiscInTheDrive)
{
    ASSERT_TRUE(dvdtest::WriteDVDFolder(Disc(), {{40}}));
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_FOLDER_DISC", Disc().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForProgramLog(kShippedTopLevel);
    const size_t nMark = ProgramLogMark();
    const pid_t nSecond = bListed ? StartProgram({"/DVDVideo", Disc().string()}, start) : -1;
    const bool bHanded = nSecond > 0 && ProgramExitCode(nSecond) == 0;
    const bool bPlayed = bHanded && WaitForProgramLogAfter(nMark, "VIDEO_TS/VIDEO_TS.IFO</Item>");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bListed) << "the program did not start";
    EXPECT_TRUE(bHanded) << "the second start did not hand /DVDVideo over";
    EXPECT_TRUE(bPlayed) << "the DVD in the drive was not played";
}

TEST_F(DVDProgramTest, RipDiscCopiesTheDVDInTheDriveUnderItsFileLocationFolder)
{
    // Two title sets, the first in two VOBs; a lower-case name on the disc.
    ASSERT_TRUE(dvdtest::WriteDVDFolder(Disc(), {{40, 24}, {16}}));
    fs::rename(Disc() / "VIDEO_TS" / "VTS_02_1.VOB", Disc() / "VIDEO_TS" / "vts_02_1.vob");
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            preferences.WriteString(u"File Location - Video Location", CWString::FromUtf8(Videos().string() + "/")));
        ASSERT_TRUE(preferences.WriteInt(u"Ripping - Eject After Ripping", 0));
        ASSERT_TRUE(preferences.Flush());
        CloseSettingsRegistry();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DISC", Disc().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const bool bDiscShown = bListed && ClickDriveRow(input, start.screenshot) &&
                            WaitForProgramLog("CCDView::Initialize\t1 tracks on");
    const bool bTitles = bDiscShown && WaitForProgramLog("VIDEO_TS.dvd;1: 2 titles") &&
                         WaitForProgramLog("Title 2 (AC3 6-ch English) 2:00");
    const bool bStartPage = bDiscShown && ClickLoggedPoint(input, "Button 'Rip Disc' at ");
    const bool bRipClicked = bStartPage && ClickLoggedPoint(input, "Rip button at ");
    const bool bComplete = bRipClicked && WaitForProgramLog("CDVDCopyThread::Thread\tresult=0") &&
                           WaitForProgramLog("Notification 34030 (0)");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bDiscShown) << "the drive's view did not show the DVD's entry";
    EXPECT_TRUE(bTitles) << "the DVD's titles were not scanned";
    ASSERT_TRUE(bRipClicked) << "no Rip Disc header button or Rip page button to click";
    ASSERT_TRUE(bComplete) << "the DVD rip did not complete";

    const fs::path copy = Videos() / "DVD Movies" / "MYFILM" / "VIDEO_TS";
    int nFiles = 0;
    for (const auto& entry : fs::directory_iterator(Disc() / "VIDEO_TS")) {
        std::string strUpper = entry.path().filename().string();
        for (char& ch : strUpper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(dvdtest::ReadBytes(entry.path()) == dvdtest::ReadBytes(copy / strUpper)) << strUpper;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 10);
    EXPECT_EQ(std::distance(fs::directory_iterator(copy), fs::directory_iterator()), nFiles);
    // The copy entered the library under the DVD's name.
    const fs::path exported = HomePath() / "library.xml";
    const pid_t nExport = StartProgram({"/ExportToXML", exported.string()});
    ASSERT_GT(nExport, 0);
    EXPECT_EQ(ProgramExitCode(nExport), 0);
    const std::string strLibrary = ReadTextFile(exported);
    EXPECT_NE(strLibrary.find("DVD Movies/MYFILM/VIDEO_TS/VIDEO_TS.IFO"), std::string::npos);
}

TEST_F(DVDProgramTest, SendToADeviceTransfersTheDVDsLongestTitle)
{
    // Title 2's 16 sectors are the whole VTS_02_1.VOB.
    const fs::path device = HomePath() / "pocket";
    const fs::path input = HomePath() / "desktop-input";
    SProgramStart start;
    const pid_t nProgram = StartWithDVDAndPocket(device, input, start);
    ASSERT_GT(nProgram, 0);
    const bool bSent = SendDVDToPocket(input, start.screenshot);
    const bool bUploaded = bSent && WriteProgramInput(input, "command 23015 1\n") &&
                           WaitForProgramLog("CHHUploadHelper::OnUploadComplete\tTransfer ended");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSent);
    ASSERT_TRUE(bUploaded) << "the transfer never ended";

    const std::vector<fs::path> aOnDevice = FilesOn(device);
    ASSERT_EQ(aOnDevice.size(), 1u);
    EXPECT_EQ(aOnDevice[0].extension(), ".mpg");
    EXPECT_TRUE(dvdtest::ReadBytes(aOnDevice[0]) == dvdtest::ReadBytes(Disc() / "VIDEO_TS" / "VTS_02_1.VOB"))
        << "the device holds the longest title's sectors";
}

TEST_F(DVDProgramTest, DVDRipInfoOfTheDevicesQueueChoosesTheTitleTransferred)
{
    // The longest title, 2, is chosen when sent; the dialog chooses title 1, whose 64 sectors
    // are VTS_01_1.VOB and VTS_01_2.VOB.
    const fs::path device = HomePath() / "pocket";
    const fs::path input = HomePath() / "desktop-input";
    SProgramStart start;
    const pid_t nProgram = StartWithDVDAndPocket(device, input, start);
    ASSERT_GT(nProgram, 0);
    const bool bSent = SendDVDToPocket(input, start.screenshot);
    // The device's view lists the queued DVD; its menu opens the dialog on the chosen title.
    // The device is the place after the drive in the open Drives & Devices.
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const bool bQueueShown = bSent &&
                             WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow + 1) + '\n') &&
                             WaitForProgramLog("CHandheldView::Initialize\t1 files on Pocket");
    const RECT rcView = bQueueShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"] : RECT{};
    // The list stands right of the device's filter panes.
    const fs::path panesShot = HomePath() / "panes.png";
    const bool bPanes = bQueueShown && WriteProgramInput(input, "snapshot " + panesShot.string() + '\n') &&
                        WaitUntil([&] { return ReadScreenshotLayout(panesShot).count("Category Pane - Artist") != 0; });
    const int xList = bPanes ? ReadScreenshotLayout(panesShot)["Category Pane - Artist"].right : rcView.left;
    const std::string strRow = std::to_string(xList + 120) + ' ' + std::to_string(rcView.top + kDeviceListRowY) + '\n';
    const bool bOpened = bPanes && WriteProgramInput(input, "click " + strRow) &&
                         GoToMenuItem(input, "rclick " + strRow, "DVD rip info", 0) &&
                         WriteProgramInput(input, Key(VK_RETURN)) &&
                         WaitForProgramLog("CDVDTitleRipInfoDlg::OnInitDialog\tTitle 2 of 2, audio 1 of 2");
    // Up picks title 1 in the focused title list; Enter is OK.
    const size_t nMark = ProgramLogMark();
    const bool bChosen = bOpened && WriteProgramInput(input, Key(VK_UP) + Key(VK_RETURN)) &&
                         WaitForProgramLogAfter(nMark, "MenuWalk\tWindow destroyed: #32770 \"DVD Title Rip Info\"");
    const bool bUploaded = bChosen && WriteProgramInput(input, "command 23015 1\n") &&
                           WaitForProgramLog("CHHUploadHelper::OnUploadComplete\tTransfer ended");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSent);
    ASSERT_TRUE(bQueueShown) << "the device's view did not list the queued DVD";
    ASSERT_TRUE(bPanes) << "the device's view shows no artist pane";
    ASSERT_TRUE(bOpened) << "DVD rip info did not open the dialog on the longest title";
    ASSERT_TRUE(bChosen) << "the dialog did not close on Enter";
    ASSERT_TRUE(bUploaded) << "the transfer never ended";

    const std::vector<fs::path> aOnDevice = FilesOn(device);
    ASSERT_EQ(aOnDevice.size(), 1u);
    std::vector<uint8_t> title1 = dvdtest::ReadBytes(Disc() / "VIDEO_TS" / "VTS_01_1.VOB");
    const std::vector<uint8_t> second = dvdtest::ReadBytes(Disc() / "VIDEO_TS" / "VTS_01_2.VOB");
    title1.insert(title1.end(), second.begin(), second.end());
    EXPECT_TRUE(dvdtest::ReadBytes(aOnDevice[0]) == title1) << "the device holds the chosen title's sectors";
}

} // namespace
