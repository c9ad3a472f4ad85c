// The built program, headless: Tools > Options > Library & Folders offers "Manage Library
// Fields...", which opens the Manage Library Fields dialog over the library; Cancel leaves it
// unchanged. The action window's home list offers "Statistics", whose "Overview" opens the
// statistics page.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace library_fields_process {

// Places on the 1920 x 1080 headless desktop: the menu bar's "Tools" and its "Options...", the
// Options dialog's seventh page, "Library & Folders", and that page's "Manage Library Fields..."
// row below the "Auto-Import Folders" group with its "Add Folder..." and options; the Manage Library Fields
// dialog's Cancel and the Options dialog's Cancel.
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kOptionsItemX = 190;
constexpr int kOptionsItemY = 268;
constexpr int kLibraryPageX = 601;
constexpr int kLibraryPageY = 452;
constexpr int kManageRowX = 828;
constexpr int kManageRowY = 450;
constexpr int kFieldsCancelX = 1259;
constexpr int kFieldsCancelY = 768;
constexpr int kOptionsCancelX = 1224;
constexpr int kOptionsCancelY = 794;
// In the action window: the home list's "Statistics" (after Shopping Cart, Burner, Rip Disc,
// Handheld, Camera, Build Playlist and Tag) and, in the list it opens, "Overview".
constexpr int kStatisticsY = 149;
constexpr int kOverviewY = 30;
constexpr int kEntryX = 31;
constexpr auto kSettling = std::chrono::milliseconds(700);

class LibraryFieldsProcessTest : public CHalvoraTest {
protected:
    static bool Click(const fs::path& input, int x, int y)
    {
        const bool bWritten = WriteProgramInput(input, "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n');
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    bool Snapshot(const fs::path& input, const char* pszName) const
    {
        const fs::path shot = HomePath() / pszName;
        const bool bShot = WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
        return bShot;
    }
};

TEST_F(LibraryFieldsProcessTest, OptionsOpenManageLibraryFieldsAndTheHomeListOpensStatistics)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'");
    const bool bPage = bShown && Click(input, kToolsX, kToolsY) && Click(input, kOptionsItemX, kOptionsItemY) &&
                       Click(input, kLibraryPageX, kLibraryPageY) &&
                       WaitForProgramLog("Options page: Library & Folders");
    const bool bFields = bPage && Click(input, kManageRowX, kManageRowY) &&
                         WaitForProgramLog("OnOptionsTreeCtrlEvent\tManage Library Fields") &&
                         Snapshot(input, "manage-fields.png");
    const bool bCancelled = bFields && Click(input, kFieldsCancelX, kFieldsCancelY) &&
                            WaitForProgramLog("Manage Library Fields closed, changed: 0") &&
                            Click(input, kOptionsCancelX, kOptionsCancelY) && WaitForProgramLog("OnClose\tCommand: 2");

    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"] : RECT{};
    const bool bStatistics = bCancelled && Click(input, rc.left + kEntryX, rc.top + kStatisticsY) &&
                             Click(input, rc.left + kEntryX, rc.top + kOverviewY) &&
                             WaitForProgramLog("Expanded 'Stats'") && Snapshot(input, "statistics.png");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no action window";
    EXPECT_TRUE(bPage) << "Tools > Options showed no Library & Folders page";
    EXPECT_TRUE(bFields) << "the page's row did not open Manage Library Fields";
    EXPECT_TRUE(bCancelled) << "Cancel did not close the dialogs unchanged";
    EXPECT_TRUE(bStatistics) << "Statistics > Overview did not open the statistics page";
}

} // namespace library_fields_process
