// The built program, headless, on an empty library (whose Audio view offers an import, declined
// with Escape): a blank library view added from the tree is shown and the view options open on
// it; Escape cancels them. A category added there through the View Scheme Item dialog (Genre)
// stays in the new view's scheme on OK.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace view_options_process {

// In the tree: "Audio"; in its menu: "Add Library View..."; the dialog's OK on the 1920 x 1080
// headless desktop.
constexpr POINT kAudioInTree{24, 43};
constexpr POINT kAddItem{95, 303};
constexpr POINT kOk{1146, 735};
// In the view options: the categories' "Add..."; in the View Scheme Item dialog: "Genre" in the
// field list and OK.
constexpr POINT kAddCategory{753, 384};
constexpr POINT kGenreField{833, 458};
constexpr POINT kItemOk{1158, 739};
// In the view options' Options list: "Save this view...".
constexpr POINT kSaveThisView{1201, 572};

class ViewOptionsProcessTest : public CHalvoraTest {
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
    static std::string Activated(const char* pszCaption)
    {
        return std::string("Window activated: Vantrel Popup Class \"") + pszCaption + '"';
    }
    // From the first screen to the view options of a blank library view added from Audio's menu;
    // each click waits for the window it lands in, as a user clicks what is there.
    static bool OpenViewOptionsOnANewView(const fs::path& input, const fs::path& screenshot)
    {
        const RECT rcTree = ReadScreenshotLayout(screenshot)["Main Frame - Tree"];
        const int xAudio = rcTree.left + kAudioInTree.x;
        const int yAudio = rcTree.top + kAudioInTree.y;
        const size_t nMark = ProgramLogMark();
        return WriteProgramInput(input, At("click", xAudio, yAudio) + '\n') && DeclineImportOffer(input, nMark) &&
               Step(input, At("rclick", xAudio, yAudio), "Menu shown at depth 0") &&
               Step(input, At("click", kAddItem.x, kAddItem.y), Activated("Add Library View")) &&
               Step(input, At("click", kOk.x, kOk.y), Activated("View Options")) &&
               WaitForProgramLog("View options open on 'New Library View'");
    }
};

TEST_F(ViewOptionsProcessTest, ABlankLibraryViewOpensTheViewOptionsAndEscapeCancelsThem)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const fs::path shot = HomePath() / "view-options.png";
    const bool bOpened = bShown && OpenViewOptionsOnANewView(input, start.screenshot);
    const bool bAdded = bOpened && WaitForProgramLog("Added 'New Library View' under");
    const bool bOptions = bAdded && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitForScreenshot(shot);
    const bool bCancelled = bOptions && Step(input, "press 27", "View options ended with 2");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAdded) << "no blank library view was added";
    EXPECT_TRUE(bOptions) << "the view options did not open";
    EXPECT_TRUE(bCancelled) << "Escape did not cancel the view options";
}

TEST_F(ViewOptionsProcessTest, ACategoryAddedInTheViewSchemeItemDialogStaysInTheViewOnOk)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const fs::path shot = HomePath() / "view-scheme-item.png";
    const bool bOptions = bShown && OpenViewOptionsOnANewView(input, start.screenshot);
    const bool bItem = bOptions &&
                       Step(input, At("click", kAddCategory.x, kAddCategory.y), Activated("View Scheme Item")) &&
                       WaitForProgramLog("View scheme item open on kind 0");
    const bool bChosen =
        bItem &&
        WriteProgramInput(input, At("click", kGenreField.x, kGenreField.y) + "\nsnapshot " + shot.string() + '\n') &&
        WaitForScreenshot(shot) && Step(input, At("click", kItemOk.x, kItemOk.y), "Category editor ended with 1");
    const bool bKept = bChosen && Step(input, "press 13", "View options kept the categories Genre") &&
                       WaitForProgramLog("View options ended with 1");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOptions) << "the view options did not open";
    ASSERT_TRUE(bItem) << "Add... did not open the View Scheme Item dialog";
    ASSERT_TRUE(bChosen) << "the dialog's OK did not give a category";
    EXPECT_TRUE(bKept) << "OK did not keep Genre in the new view";
}

// The saved views written below the home, with their texts.
std::string SavedViewTexts(const fs::path& home)
{
    std::string strTexts;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(home, error))
        if (entry.path().extension() == ".zvs") {
            std::ifstream file(entry.path(), std::ios::binary);
            strTexts.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    return strTexts;
}

TEST_F(ViewOptionsProcessTest, SaveThisViewWritesTheViewWithAPictureOfIt)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bOptions = bShown && OpenViewOptionsOnANewView(input, start.screenshot);
    const bool bSaved = bOptions &&
                        Step(input, At("click", kSaveThisView.x, kSaveThisView.y), Activated("Save View")) &&
                        Step(input, "press 13", "The view's picture took");
    const bool bClosed = bSaved && Step(input, "press 27", "View options ended with 2");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOptions) << "the view options did not open";
    ASSERT_TRUE(bSaved) << "Save this view... took no picture";
    EXPECT_TRUE(bClosed) << "the view options did not come back after saving";
    const std::string strSaved = SavedViewTexts(HomePath());
    EXPECT_NE(std::string::npos, strSaved.find("My View")) << "no saved view was written";
    EXPECT_NE(std::string::npos, strSaved.find("Preview Image")) << "the saved view has no picture";
}

} // namespace view_options_process
