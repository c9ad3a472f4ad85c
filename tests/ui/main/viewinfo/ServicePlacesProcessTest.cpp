// The built program as a user meets a service place, headless: the navigation tree lists
// "Downloads" below the playlists, and a click on it shows that place in the view tab.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// The tree's rows in the list font of the headless desktop; Downloads is the seventh.
constexpr int kServiceTreeRowHeight = 17;
constexpr int kDownloadsRow = 6;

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
    const bool bListed = bShown &&
                         WaitForProgramLog("Top level: Start, Playing Now, Audio, Images, Video, Playlists, Downloads");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const std::string strClick =
        "click " + std::to_string(rcTree.left + 40) + ' ' +
        std::to_string(rcTree.top + kServiceTreeRowHeight * kDownloadsRow + kServiceTreeRowHeight / 2) + '\n';
    const bool bClicked = bListed && WriteProgramInput(input, strClick);
    const bool bViewShown = bClicked && WaitForProgramLog("Showing Downloads") &&
                            WaitForProgramLog("View info name: Downloads");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the tree did not list Downloads";
    EXPECT_TRUE(bViewShown) << "the click did not show the downloads place";
}

} // namespace
