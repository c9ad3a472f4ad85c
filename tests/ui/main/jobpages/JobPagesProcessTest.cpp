// The built program as a user meets a download, headless: a scripted download queue opens the
// "Download" page in the action window, whose bar fills part by part until the page says the
// queue is complete; the pane's Close then closes it and the navigation page comes back. The
// tree's Downloads place lists its files under the downloads header.

#include <cairo.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

// The header's centre line and its close button's centre from the right edge.
constexpr int kJobHeaderCentre = 12;
constexpr int kCloseFromRight = 12;

class JobPagesProcessTest : public CHalvoraTest {
protected:
    // Pixels of the rectangle that are the progress bar's strong blue.
    static int CountBarPixels(const fs::path& png, const RECT& rc)
    {
        cairo_surface_t* pSurface = cairo_image_surface_create_from_png(png.c_str());
        int nCount = 0;
        if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS) {
            const int nWidth = cairo_image_surface_get_width(pSurface);
            const int nHeight = cairo_image_surface_get_height(pSurface);
            for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(nHeight, static_cast<int>(rc.bottom));
                 ++y) {
                const auto* pRow = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pSurface) +
                                                                     y * cairo_image_surface_get_stride(pSurface));
                for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(nWidth, static_cast<int>(rc.right));
                     ++x) {
                    const uint32_t n = pRow[x];
                    const int r = (n >> 16) & 0xFF, g = (n >> 8) & 0xFF, b = n & 0xFF;
                    nCount += b > 160 && r < 60 && g < 160 ? 1 : 0;
                }
            }
        }
        cairo_surface_destroy(pSurface);
        return nCount;
    }
    static int CountInLog(const std::string& strText)
    {
        const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
        int nCount = 0;
        for (size_t n = strLog.find(strText); n != std::string::npos; n = strLog.find(strText, n + 1))
            ++nCount;
        return nCount;
    }
};

TEST_F(JobPagesProcessTest, AScriptedDownloadFillsItsPageUntilCompleteAndThePaneCloses)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_SCRIPTED_JOBS", "download"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Download'");
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Action Window"] : RECT{};
    const bool bComplete = bShown && WaitForProgramLog("setting completion flag to true");
    // Snapshots until one shows the full bar (the paint follows the last report).
    fs::path complete;
    int nSnapshot = 0;
    int nBarPixels = 0;
    const bool bFilled = bComplete && WaitUntil([&] {
                             complete = HomePath() / ("complete-" + std::to_string(++nSnapshot) + ".png");
                             if (!WriteProgramInput(input, "snapshot " + complete.string() + '\n') ||
                                 !WaitForScreenshot(complete))
                                 return false;
                             nBarPixels = CountBarPixels(complete, rc);
                             return nBarPixels > 1000;
                         });
    const bool bClosed = bFilled &&
                         WriteProgramInput(input, "click " + std::to_string(rc.right - kCloseFromRight) + ' ' +
                                                      std::to_string(rc.top + kJobHeaderCentre) + '\n') &&
                         WaitUntil([] { return CountInLog("Expanded 'Navigation'") >= 2; });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the scripted download opened no page";
    ASSERT_TRUE(bComplete) << "the page never heard that the queue finished";
    ASSERT_TRUE(bFilled) << "the page's bar did not fill (" << nBarPixels << " bar pixels)";
    EXPECT_TRUE(bClosed) << "the pane's Close did not close the finished download page";
}

TEST_F(JobPagesProcessTest, TheDownloadsPlaceListsUnderAHeaderThatFollowsTheQueue)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_SCRIPTED_JOBS", "download"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Download'");
    // Downloads is the second place of Services & Plug-ins, below the scheduler.
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const bool bClicked = bShown &&
                          WriteProgramInput(input, OpenTreeGroupInput(rcTree, kServicesRow) + "type 40\ntype 40\n");
    const bool bHeader = bClicked && WaitForProgramLog("BuildLayout\tDownload View - List: ");
    // Shown while the short queue runs or after it ended, the header ends counting no download.
    const bool bFollowed = bHeader && WaitForProgramLog("CDownloadViewHeaderWnd\t0 downloads");
    const fs::path shot = HomePath() / "downloads.png";
    const bool bSnapped = bFollowed && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitForScreenshot(shot);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the scripted download opened no page";
    ASSERT_TRUE(bHeader) << "the downloads place showed no list under a header";
    EXPECT_TRUE(bFollowed) << "the header did not follow the queue to its end";
    EXPECT_TRUE(bSnapped);
}

} // namespace
