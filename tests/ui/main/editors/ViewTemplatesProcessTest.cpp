// The built program, headless, on an empty library (whose Audio view offers an import, declined
// with Escape): the tree's menu on Audio offers "Add Library View...", whose dialog offers "Empty
// View" under Audio; OK adds "New Library View" below Audio.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace view_templates_process {

// In the tree: "Audio"; in its menu: "Add Library View..."; the dialog's OK on the 1920 x 1080
// headless desktop.
constexpr POINT kAudioInTree{24, 43};
constexpr POINT kAddItem{95, 303};
constexpr POINT kOk{1146, 735};

class ViewTemplatesProcessTest : public CHalvoraTest {
protected:
    // Writes the line and waits for what it shows a user: the log text past the log's end before
    // the line.
    static bool Step(const fs::path& input, const std::string& strLine, const std::string& strShown)
    {
        const size_t nMark = ProgramLogMark();
        return WriteProgramInput(input, strLine + '\n') && WaitForProgramLogAfter(nMark, strShown);
    }
    static std::string At(const char* pszVerb, int x, int y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y);
    }
};

TEST_F(ViewTemplatesProcessTest, AddLibraryViewFromTheTreeAddsABlankViewBelowAudio)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const int xAudio = rcTree.left + kAudioInTree.x;
    const int yAudio = rcTree.top + kAudioInTree.y;
    const size_t nMark = ProgramLogMark();
    const fs::path shot = HomePath() / "add-view.png";
    // Each click waits for the window it lands in, as a user clicks what is there.
    const bool bDialog = bShown && WriteProgramInput(input, At("click", xAudio, yAudio) + '\n') &&
                         DeclineImportOffer(input, nMark) &&
                         Step(input, At("rclick", xAudio, yAudio), "Menu shown at depth 0") &&
                         Step(input, At("click", kAddItem.x, kAddItem.y),
                              "Window activated: Vantrel Popup Class \"Add Library View\"") &&
                         WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
    const bool bAdded = bDialog && Step(input, At("click", kOk.x, kOk.y), "Added 'New Library View' under");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    EXPECT_TRUE(bDialog) << "no snapshot of the Add Library View dialog";
    EXPECT_TRUE(bAdded) << "OK added no library view";
}

} // namespace view_templates_process
