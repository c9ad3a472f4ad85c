// The built program on a small library: a right click on the file list's column header opens
// the column menu, one on a file the file-list menu, and one on a library place of the
// navigation tree a menu with that place's view styles; one on the burner's start page in the
// side panel the burn menu, and one on the side panel's statistics page its styles and copies.
// The View menu's "Skins" lists the skins beside the program; the one chosen is loaded at the
// next start.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderSongs = 3;
// In the side panel: the home list's "Statistics" (its eighth entry) and, in the list it opens,
// "Overview".
constexpr int kStatisticsY = 149;
constexpr int kOverviewY = 30;
constexpr int kEntryX = 31;
constexpr auto kMenuSettling = std::chrono::milliseconds(700);
// On the 1920 x 1080 headless desktop with the default skin: the menu bar's "View", its
// "Skins" and that submenu's third skin, "Orvelle Slate", below "Skin Effects...".
constexpr int kViewX = 82;
constexpr int kViewY = 13;
constexpr int kSkinsX = 94;
constexpr int kSkinsY = 121;
constexpr int kSlateX = 257;
constexpr int kSlateY = 204;

class ContextMenusProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < kHeaderSongs; ++i) {
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(i));
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(2);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
};

TEST_F(ContextMenusProcessTest, ARightClickOnTheColumnHeaderOpensTheColumnMenu)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog(std::to_string(kHeaderSongs) + " files");
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    // The column header is the top line of the view.
    const bool bColumns = bShown &&
                          WriteProgramInput(input, "rclick " + std::to_string(rcView.left + 60) + ' ' +
                                                       std::to_string(rcView.top + 8) + '\n') &&
                          WaitForProgramLog("Column menu with");
    const fs::path menuShot = HomePath() / "columns.png";
    // Moving over the menu lets it paint before the snapshot.
    const bool bShot = bColumns &&
                       WriteProgramInput(input, "move " + std::to_string(rcView.left + 70) + ' ' +
                                                    std::to_string(rcView.top + 40) + "\nsnapshot " +
                                                    menuShot.string() + "\npress 27\n") &&
                       WaitForScreenshot(menuShot);
    // The file-list menu below the header holds the library tools' submenu.
    const bool bFileMenu = bColumns &&
                           WriteProgramInput(input, "rclick " + std::to_string(rcView.left + 120) + ' ' +
                                                        std::to_string(rcView.top + 60) + '\n') &&
                           WaitForProgramLog("File list menu for 1 files");
    // A library place of the navigation tree offers its view styles; "Audio" is its third line,
    // below Start and Playing Now.
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const bool bViewStyle = bFileMenu &&
                            WriteProgramInput(input, "press 27\nrclick " + std::to_string(rcTree.left + 30) + ' ' +
                                                         std::to_string(rcTree.top + 42) + '\n') &&
                            WaitForProgramLog("View style menu for Audio");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no file list of the library";
    EXPECT_TRUE(bColumns) << "a right click on the column header opened no column menu";
    EXPECT_TRUE(bShot);
    EXPECT_TRUE(bFileMenu);
    EXPECT_TRUE(bViewStyle) << "a right click on a library place offered no view styles";
}

TEST_F(ContextMenusProcessTest, ARightClickOnTheBurnersStartPageOpensTheBurnMenu)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_SCRIPTED_JOBS", "writer"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Burner'");
    const RECT rcActions = ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"];
    // The burner's pane is expanded at the top of the side panel.
    const bool bMenu = bShown &&
                       WriteProgramInput(input, "rclick " + std::to_string(rcActions.left + 60) + ' ' +
                                                    std::to_string(rcActions.top + 60) + '\n') &&
                       WaitForProgramLog("Burn menu for /dev/sr0 with");
    const fs::path menuShot = HomePath() / "burn.png";
    const bool bShot = bMenu &&
                       WriteProgramInput(input, "move " + std::to_string(rcActions.left + 70) + ' ' +
                                                    std::to_string(rcActions.top + 80) + "\nsnapshot " +
                                                    menuShot.string() + "\npress 27\n") &&
                       WaitForScreenshot(menuShot);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && bShot)
        fs::copy_file(menuShot, pszKeep, fs::copy_options::overwrite_existing);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the burner's start page was not shown";
    EXPECT_TRUE(bMenu) << "a right click on the burner's start page opened no burn menu";
    EXPECT_TRUE(bShot);
}

TEST_F(ContextMenusProcessTest, ARightClickOnTheStatisticsPageOpensItsMenu)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'");
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"] : RECT{};
    auto click = [&](int x, int y) {
        const bool bWritten = WriteProgramInput(input, "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n');
        std::this_thread::sleep_for(kMenuSettling);
        return bWritten;
    };
    const bool bPage = bShown && click(rc.left + kEntryX, rc.top + kStatisticsY) &&
                       click(rc.left + kEntryX, rc.top + kOverviewY) && WaitForProgramLog("Expanded 'Stats'");
    const bool bMenu = bPage &&
                       WriteProgramInput(input, "rclick " + std::to_string(rc.left + 60) + ' ' +
                                                    std::to_string(rc.top + 120) + '\n') &&
                       WaitForProgramLog("Statistics menu in style 0");
    const fs::path menuShot = HomePath() / "statistics-menu.png";
    const bool bShot = bMenu &&
                       WriteProgramInput(input, "move " + std::to_string(rc.left + 70) + ' ' +
                                                    std::to_string(rc.top + 140) + "\nsnapshot " + menuShot.string() +
                                                    "\npress 27\n") &&
                       WaitForScreenshot(menuShot);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && bShot)
        fs::copy_file(menuShot, pszKeep, fs::copy_options::overwrite_existing);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no side panel";
    ASSERT_TRUE(bPage) << "Statistics > Overview did not open the statistics page";
    EXPECT_TRUE(bMenu) << "a right click on the statistics page opened no statistics menu";
    EXPECT_TRUE(bShot);
}

TEST_F(ContextMenusProcessTest, TheSkinChosenInTheViewMenusSkinsIsLoadedAtTheNextStart)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    auto click = [&](int x, int y) {
        const bool bWritten = WriteProgramInput(input, "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n');
        std::this_thread::sleep_for(kMenuSettling);
        return bWritten;
    };
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Skin loaded: Default");
    const bool bSkins = bShown && click(kViewX, kViewY) && click(kSkinsX, kSkinsY) &&
                        WaitForProgramLog("Skins menu with 4 skins");
    const fs::path menuShot = HomePath() / "skins.png";
    const bool bShot = bSkins && WriteProgramInput(input, "snapshot " + menuShot.string() + '\n') &&
                       WaitForScreenshot(menuShot);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && bShot)
        fs::copy_file(menuShot, pszKeep, fs::copy_options::overwrite_existing);
    const bool bChosen = bSkins && click(kSlateX, kSlateY) && WaitForProgramLog("Standard skin chosen: Orvelle Slate");
    // The running program applies only a skin of the loaded skin's family.
    const bool bDeferred = bChosen && WaitForProgramLog("Skin 'Orvelle Slate' is of another family");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program did not start with the default skin";
    ASSERT_TRUE(bSkins) << "the View menu's Skins listed no skins";
    EXPECT_TRUE(bShot);
    ASSERT_TRUE(bChosen) << "choosing a skin stored nothing";
    EXPECT_TRUE(bDeferred) << "the choice was not handed to the skin loading";

    const pid_t nAgain = StartProgram({}, start);
    ASSERT_GT(nAgain, 0);
    const bool bLoaded = WaitForProgramLog("Skin loaded: Orvelle Slate");
    EXPECT_EQ(0, EndProgram(nAgain));
    EXPECT_TRUE(bLoaded) << "the chosen skin was not loaded at the next start";
}

} // namespace
