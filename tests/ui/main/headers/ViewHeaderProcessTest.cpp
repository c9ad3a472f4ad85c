// The built program, headless: Playing Now's header shows the place as the first element of
// its path, and the pointer resting on that element drops the place's menu; the end of the
// session while that menu is open ends the program cleanly.

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// The tree's rows in the list font of the headless desktop; Playing Now is the second.
constexpr int kHeaderTestTreeRowHeight = 17;
// The title element in the header's top row, from the view's top left corner.
constexpr POINT kTitleElement{56, 12};

class ViewHeaderProcessTest : public CHalvoraTest {};

TEST_F(ViewHeaderProcessTest, ThePointerRestingOnTheTitleElementOfThePathDropsThePlacesMenu)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};

    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    std::map<std::string, RECT> mapParts;
    if (bShown)
        mapParts = ReadScreenshotLayout(start.screenshot);
    const RECT rcTree = mapParts["Main Frame - Tree"];
    const RECT rcView = mapParts["Main Frame - HV View 1"];
    const std::string strShow = "click " + std::to_string(rcTree.left + 40) + ' ' +
                                std::to_string(rcTree.top + kHeaderTestTreeRowHeight * 3 / 2) + '\n';
    // The pointer comes to rest once the start-up's loader has ended, whose last steps update
    // the views.
    const bool bPlayingNow = bShown && WriteProgramInput(input, strShow) &&
                             WaitForProgramLog("Playing Now View: list, header") &&
                             WaitForProgramLog("CLoaderThread::Thread\tFinish");
    const std::string strTitle = "move " + std::to_string(rcView.left + kTitleElement.x) + ' ' +
                                 std::to_string(rcView.top + kTitleElement.y) + '\n';
    const bool bMenu = bPlayingNow && WriteProgramInput(input, strTitle) &&
                       WaitForProgramLog("Menu of the path element Title");
    // The session ends with the menu still open: the menu closes first, and the program ends
    // whole.
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bPlayingNow) << "Playing Now showed no view";
    EXPECT_TRUE(bMenu) << "the title element dropped no menu";
}

} // namespace
