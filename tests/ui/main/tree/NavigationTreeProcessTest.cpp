// The built program as a user starts it, headless: the main window's tree is the navigation
// tree listing the start page, Playing Now and the library's Audio scheme, and a click on an
// item (Playing Now, the second) shows its view in the view tab in place of the one shown at
// start-up.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// The tree's rows in the list font of the headless desktop.
constexpr int kNavigationRowHeight = 17;

class NavigationTreeProcessTest : public CHalvoraTest {
protected:
    // Hands the lines to the program's desktop input; false when no reader takes them in time.
};

TEST_F(NavigationTreeProcessTest, TheTreeListsTheAudioSchemeAndAClickOnAnItemShowsItsView)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bListed = bShown && WaitForProgramLog("Top level: Start, Playing Now, Audio, Images, Video");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The second row: Playing Now, in place of the start page shown at start-up.
    const std::string strClick = "click " + std::to_string(rcTree.left + 40) + ' ' +
                                 std::to_string(rcTree.top + kNavigationRowHeight * 3 / 2) + '\n';
    const bool bClicked = bListed && WriteProgramInput(input, strClick);
    const bool bViewShown = bClicked && WaitForProgramLog("Showing Playing Now");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    EXPECT_LT(rcTree.left, rcTree.right);
    EXPECT_LT(rcTree.top, rcTree.bottom);
    ASSERT_TRUE(bListed) << "the tree did not list the media schemes";
    EXPECT_TRUE(bViewShown) << "the click showed no view";
}

} // namespace
