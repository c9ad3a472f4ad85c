// The built program, headless, on an empty library (whose Audio view offers an import, declined
// with Escape): a blank library view added from the tree is shown and the view options open on
// it; Escape cancels them. A category added there through the View Scheme Item dialog (Genre)
// stays in the new view's scheme on OK.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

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
constexpr auto kSettling = std::chrono::milliseconds(700);

class ViewOptionsProcessTest : public CHalvoraTest {
protected:
    static bool Input(const fs::path& input, const std::string& strLine)
    {
        const bool bWritten = WriteProgramInput(input, strLine + '\n');
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    static std::string At(const char* pszVerb, int x, int y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y);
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
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const int xAudio = rcTree.left + kAudioInTree.x;
    const int yAudio = rcTree.top + kAudioInTree.y;
    const size_t nMark = ProgramLogMark();
    const fs::path shot = HomePath() / "view-options.png";
    const bool bAdded = bShown && Input(input, At("click", xAudio, yAudio)) && DeclineImportOffer(input, nMark) &&
                        Input(input, At("rclick", xAudio, yAudio)) &&
                        Input(input, At("click", kAddItem.x, kAddItem.y)) && Input(input, At("click", kOk.x, kOk.y)) &&
                        WaitForProgramLog("Added 'New Library View' under");
    const bool bOptions = bAdded && WaitForProgramLog("View options open on 'New Library View'") &&
                          Input(input, "snapshot " + shot.string()) && WaitForScreenshot(shot);
    const bool bCancelled = bOptions && Input(input, "press 27") && WaitForProgramLog("View options ended with 2");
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
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const int xAudio = rcTree.left + kAudioInTree.x;
    const int yAudio = rcTree.top + kAudioInTree.y;
    const size_t nMark = ProgramLogMark();
    const fs::path shot = HomePath() / "view-scheme-item.png";
    const bool bOptions = bShown && Input(input, At("click", xAudio, yAudio)) && DeclineImportOffer(input, nMark) &&
                          Input(input, At("rclick", xAudio, yAudio)) &&
                          Input(input, At("click", kAddItem.x, kAddItem.y)) &&
                          Input(input, At("click", kOk.x, kOk.y)) &&
                          WaitForProgramLog("View options open on 'New Library View'");
    const bool bItem = bOptions && Input(input, At("click", kAddCategory.x, kAddCategory.y)) &&
                       WaitForProgramLog("View scheme item open on kind 0");
    const bool bChosen = bItem && Input(input, At("click", kGenreField.x, kGenreField.y)) &&
                         Input(input, "snapshot " + shot.string()) && WaitForScreenshot(shot) &&
                         Input(input, At("click", kItemOk.x, kItemOk.y)) &&
                         WaitForProgramLog("Category editor ended with 1");
    const bool bKept = bChosen && Input(input, "press 13") &&
                       WaitForProgramLog("View options kept the categories Genre") &&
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
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const int xAudio = rcTree.left + kAudioInTree.x;
    const int yAudio = rcTree.top + kAudioInTree.y;
    const size_t nMark = ProgramLogMark();
    const bool bOptions = bShown && Input(input, At("click", xAudio, yAudio)) && DeclineImportOffer(input, nMark) &&
                          Input(input, At("rclick", xAudio, yAudio)) &&
                          Input(input, At("click", kAddItem.x, kAddItem.y)) &&
                          Input(input, At("click", kOk.x, kOk.y)) &&
                          WaitForProgramLog("View options open on 'New Library View'");
    const bool bSaved = bOptions && Input(input, At("click", kSaveThisView.x, kSaveThisView.y)) &&
                        Input(input, "press 13") && WaitForProgramLog("The view's picture took");
    const bool bClosed = bSaved && Input(input, "press 27") && WaitForProgramLog("View options ended with 2");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOptions) << "the view options did not open";
    ASSERT_TRUE(bSaved) << "Save this view... took no picture";
    EXPECT_TRUE(bClosed) << "the view options did not come back after saving";
    const std::string strSaved = SavedViewTexts(HomePath());
    EXPECT_NE(std::string::npos, strSaved.find("My View")) << "no saved view was written";
    EXPECT_NE(std::string::npos, strSaved.find("Preview Image")) << "the saved view has no picture";
}

} // namespace view_options_process
