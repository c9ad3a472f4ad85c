// The built program as a user meets the action window, headless: it stands below the tree with
// its navigation page expanded; Minimize collapses it to a header at the bottom of the panel,
// and a click on that header expands it again.

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// The header's centre line: the template margin (2) and half the header (20).
constexpr int kHeaderCentre = 12;

class ActionWindowProcessTest : public CHalvoraTest {
protected:
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(ActionWindowProcessTest, TheNavigationPaneCollapsesToTheBottomAndExpandsAgain)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'");
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"] : RECT{};
    const uint32_t nHeader = bShown ? PngPixel(start.screenshot, rc.left + 8, rc.top + kHeaderCentre) : 0;
    const uint32_t nBottom = bShown ? PngPixel(start.screenshot, rc.left + 8, rc.bottom - kHeaderCentre) : 0;
    const bool bMinimized = bShown && WriteProgramInput(input, Click(rc.right - 2 - 10, rc.top + kHeaderCentre)) &&
                            WaitForProgramLog("No pane expanded");
    // Snapshots until one shows the whole repainted panel, its top and its bottom (the paint
    // follows the click's handling, and may reach the two in separate paints).
    fs::path collapsed;
    int nSnapshot = 0;
    const bool bRepainted = bMinimized && WaitUntil([&] {
                                collapsed = HomePath() / ("collapsed-" + std::to_string(++nSnapshot) + ".png");
                                return WriteProgramInput(input, "snapshot " + collapsed.string() + '\n') &&
                                       WaitForScreenshot(collapsed) &&
                                       PngPixel(collapsed, rc.left + 8, rc.top + kHeaderCentre) != nHeader &&
                                       PngPixel(collapsed, rc.left + 8, rc.bottom - kHeaderCentre) != nBottom;
                            });
    const int xMiddle = (rc.left + rc.right) / 2;
    const bool bExpanded = bRepainted && WriteProgramInput(input, Click(xMiddle, rc.bottom - kHeaderCentre)) &&
                           WaitForProgramLog("Header item 5 of 'Navigation'");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program showed no action window";
    EXPECT_LT(rc.left, rc.right);
    EXPECT_LT(rc.top + 100, rc.bottom);
    // Expanded at first: a header at the top of the panel, the page's face below it.
    EXPECT_NE(nHeader, nBottom);
    ASSERT_TRUE(bMinimized) << "Minimize did not collapse the pane";
    // Collapsed: the top shows the panel's background and the header went to the bottom.
    ASSERT_TRUE(bRepainted) << "the panel's top still shows the header, or its bottom no header";
    EXPECT_TRUE(bExpanded) << "a click on the collapsed header did not reach it";
}

} // namespace
