// The built program as a user starts it, headless: a file of the library is selected in the file
// list and its location asked for in the program (a key the user bound to the command); the view
// tab then shows the explorer view of the file's folder, listing every media file there with its
// tags, also one the library did not have. The computer's tree item opens its menu with Play
// and Send To for its files, then the import and the view options; a right click on the home
// folder below it and its Import This Folder bring that folder's song into the library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// The first row of the file list, from the view's top left corner.
constexpr int kListRowX = 100;
constexpr int kListRowY = 30;
// How long the program may take to handle a click before the next input is written.
constexpr auto kInputSettling = std::chrono::milliseconds(500);

// The items of the last menu the log showed past the mark, as "state|text".
std::vector<std::string> LastMenuItems(const fs::path& log, size_t nMark)
{
    const std::string strLog = ReadTextFile(log);
    const size_t nShown = strLog.rfind("Menu shown at depth 0");
    std::vector<std::string> aItems;
    if (nShown == std::string::npos || nShown < nMark)
        return aItems;
    const size_t nNext = strLog.find("Menu shown at depth", nShown + 1);
    for (size_t nAt = strLog.find("Menu item: ", nShown); nAt != std::string::npos && nAt < nNext;
         nAt = strLog.find("Menu item: ", nAt + 1))
        aItems.push_back(strLog.substr(nAt + 11, strLog.find('\n', nAt) - nAt - 11));
    return aItems;
}

class ExplorerProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    void WriteSong(const char* pszFile, const std::string& strTitle, const std::string& strArtist) const
    {
        std::ofstream(Music() / pszFile, std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", strArtist)) + MpegFrames(4);
    }
    // The user's own key for "locate file in the program": Ctrl+L.
    void BindLocateKey() const
    {
        const fs::path folder = HomePath() / "data" / "Data" / "Custom Resources";
        fs::create_directories(folder);
        std::ofstream(folder / "Resource.xml")
            << "<ZNRS Version=\"1.0\"><ACCELERATORS><Entry Key=\"Ctrl;L\" Command=\"26004\" Param=\"-1\" TranslateFlags=\"4\"/>"
               "</ACCELERATORS></ZNRS>\n";
    }
    static std::string Key(int nVirtualKey, const char* pszVerb = "type")
    {
        return std::string(pszVerb) + ' ' + std::to_string(nVirtualKey) + '\n';
    }
};

TEST_F(ExplorerProcessTest, LocatingALibraryFileShowsItsFolderWithEveryMediaFileAndItsTags)
{
    fs::create_directories(Music());
    WriteSong("alpha.mp3", "Alpha Song", "Alpha Band");
    const pid_t nImport = StartProgram({"/SilentImport", (Music() / "alpha.mp3").string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));
    WriteSong("beta.mp3", "Beta Song", "Beta Band");
    BindLocateKey();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    const bool bClicked = bShown && WriteProgramInput(input, "click " + std::to_string(rcView.left + kListRowX) + ' ' +
                                                                 std::to_string(rcView.top + kListRowY) + '\n');
    std::this_thread::sleep_for(kInputSettling);
    const bool bAsked = bClicked &&
                        WriteProgramInput(input, Key(VK_CONTROL, "press") + Key('L') + Key(VK_CONTROL, "release"));
    const bool bLocated = bAsked && WaitForProgramLog("Showing the folder " + Music().string() + "/");
    const bool bListed = bLocated && WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files");
    const fs::path shot = HomePath() / "explorer.png";
    const bool bSnapped = bListed && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bLocated) << "the file's folder was not shown";
    EXPECT_TRUE(bListed) << "the explorer view did not list both files";
    EXPECT_TRUE(bSnapped) << "no snapshot of the explorer view";
}

TEST_F(ExplorerProcessTest, TheComputersTreeMenuOpensWithPlayAndSendToThenImportAndViewOptions)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bTree = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = bTree ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    // Without drives or devices the computer is the first place of Drives & Devices.
    const size_t nPlacesMark = ProgramLogMark();
    const bool bOpened = bTree && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                         WaitForProgramLogAfter(nPlacesMark, "Places: Computer Folders");
    const size_t nMenuMark = ProgramLogMark();
    std::vector<std::string> aItems;
    const bool bMenu =
        bOpened && WriteProgramInput(input, "rclick " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n') &&
        WaitUntil([&] { return (aItems = LastMenuItems(HomePath() / "data" / "Log.txt", nMenuMark)).size() >= 6; });
    (void)WriteProgramInput(input, Key(VK_ESCAPE));
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bTree) << "the tree was not filled";
    ASSERT_TRUE(bOpened) << "Drives & Devices did not list the computer first";
    ASSERT_TRUE(bMenu) << "the computer's item showed no menu";
    // The computer has no folder of its own: nothing to import.
    EXPECT_EQ((std::vector<std::string>{"enabled|Play", "enabled|Add to Playing Now", "submenu|More Play Options",
                                        "separator|", "submenu|Send To", "separator|", "greyed|Import This Folder",
                                        "separator|", "enabled|Customize View..."}),
              aItems);
}

TEST_F(ExplorerProcessTest, ImportThisFolderOnTheHomeFoldersMenuImportsTheClickedFolder)
{
    // The user's home holds one song; the program's own data lies elsewhere.
    const fs::path home = HomePath() / "user";
    fs::create_directories(home / "music");
    std::ofstream(home / "music" / "alpha.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "Alpha Song") + Id3v2TextFrame("TPE1", "Alpha Band")) + MpegFrames(4);
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {
        {"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}, {"HOME", home.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bTree = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = bTree ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    size_t nMark = ProgramLogMark();
    const bool bOpened = bTree && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
                         WaitForProgramLogAfter(nMark, "Places: Computer Folders");
    // The computer opened: "/" first, then the home folder.
    nMark = ProgramLogMark();
    const bool bExpanded = bOpened && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kFirstDeviceRow)) &&
                           WaitForProgramLogAfter(nMark, "Children of Computer Folders: /, user");
    nMark = ProgramLogMark();
    std::vector<std::string> aItems;
    const bool bMenu =
        bExpanded && WriteProgramInput(input, "rclick " + TreeRowPoint(rcTree, kFirstDeviceRow + 2) + '\n') &&
        WaitUntil([&] { return (aItems = LastMenuItems(HomePath() / "data" / "Log.txt", nMark)).size() >= 6; });
    // Its last items: Import This Folder, a separator, Customize View...
    const bool bChosen = bMenu && WriteProgramInput(input, Key(VK_END) + Key(VK_UP) + Key(VK_RETURN)) &&
                         WaitForProgramLogAfter(nMark, "Menu ended: Import This Folder");
    const bool bImported = bChosen &&
                           WaitForProgramLogAfter(nMark, "New File: " + (home / "music" / "alpha.mp3").string()) &&
                           WaitForProgramLogAfter(nMark, "CSynchronizeDatabaseProcess::SaveLibrary\tSaved library (1)");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bOpened) << "Drives & Devices did not list the computer";
    ASSERT_TRUE(bExpanded) << "the computer did not open to / and the home folder";
    ASSERT_TRUE(bMenu) << "the home folder showed no menu";
    ASSERT_TRUE(bChosen) << "Import This Folder was not chosen";
    EXPECT_TRUE(bImported) << "the home folder's song was not imported";
}

} // namespace
