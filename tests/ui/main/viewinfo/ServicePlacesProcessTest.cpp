// The built program as a user meets a service place, headless: the navigation tree lists
// "Services & Plug-ins" below the playlists and the drives; opened, it holds the scheduler and
// "Downloads", whose selection shows that place in the view tab.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeyDown = 40;

class ServicePlacesProcessTest : public CHalvoraTest {};

TEST_F(ServicePlacesProcessTest, AClickOnDownloadsInTheTreeShowsTheDownloadsPlace)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bListed = bShown && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // Downloads is the second place of Services & Plug-ins, below the scheduler.
    const std::string strClick = OpenTreeGroupInput(rcTree, kServicesRow) + "type " + std::to_string(kKeyDown) +
                                 "\ntype " + std::to_string(kKeyDown) + '\n';
    const bool bClicked = bListed && WriteProgramInput(input, strClick);
    const bool bViewShown = bClicked && WaitForProgramLog("Showing Downloads") &&
                            WaitForProgramLog("View info name: Downloads");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the tree did not list its top places";
    EXPECT_TRUE(bViewShown) << "the click did not show the downloads place";
}

} // namespace
