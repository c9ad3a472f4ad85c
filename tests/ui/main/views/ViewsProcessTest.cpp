// The built program as a user starts it, headless: its view tab shows a file view of the
// library, whose empty list explains that there are no files yet, and whose list shows the
// files of a library that has some, filled once while the main window is made; on a display
// too, where no start page to show leaves the browser engine unloaded.

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/window/DisplayTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace fs = std::filesystem;

namespace {

// The program's first painted desktop and the rectangle of its view tab.
class CViewScreenshot {
public:
    explicit CViewScreenshot(const fs::path& screenshot)
        : m_pPng(cairo_image_surface_create_from_png(screenshot.c_str()))
    {
        std::map<std::string, RECT> mapRects = ReadScreenshotLayout(screenshot);
        m_bValid = cairo_surface_status(m_pPng) == CAIRO_STATUS_SUCCESS && mapRects.count("Main Frame - HV View 1");
        if (m_bValid)
            m_rcView = mapRects["Main Frame - HV View 1"];
    }
    ~CViewScreenshot() { cairo_surface_destroy(m_pPng); }
    CViewScreenshot(const CViewScreenshot&) = delete;
    CViewScreenshot& operator=(const CViewScreenshot&) = delete;

    bool IsValid() const { return m_bValid; }
    const RECT& View() const { return m_rcView; }
    COLORREF Pixel(int x, int y) const
    {
        const auto* pRow = cairo_image_surface_get_data(m_pPng) + y * cairo_image_surface_get_stride(m_pPng);
        const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
        return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
    }
    // The list's background: the far corner of the view, below every row.
    COLORREF Background() const { return Pixel(m_rcView.right - 2, m_rcView.bottom - 2); }
    // Pixels unlike the background in the rectangle [x0, x1) x [y0, y1).
    int CountInked(int x0, int y0, int x1, int y1) const
    {
        const COLORREF crBack = Background();
        int nInked = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                nInked += Pixel(x, y) != crBack ? 1 : 0;
        }
        return nInked;
    }

private:
    cairo_surface_t* m_pPng;
    bool m_bValid = false;
    RECT m_rcView{};
};

class ViewsProcessTest : public CHalvoraTest {
protected:
    // Starts the program, waits for its first painted desktop and ends it.
    fs::path ShowDesktop()
    {
        const fs::path screenshot = HomePath() / "desktop.png";
        const pid_t nProgram = StartProgram({}, {.screenshot = screenshot});
        EXPECT_GT(nProgram, 0);
        const bool bShot = nProgram > 0 && WaitForScreenshot(screenshot);
        if (nProgram > 0) {
            EXPECT_EQ(0, EndProgram(nProgram));
        }
        EXPECT_TRUE(bShot) << "the program wrote no snapshot";
        return screenshot;
    }
};

TEST_F(ViewsProcessTest, TheViewTabShowsTheLibrarysFileViewWithItsEmptyText)
{
    const CViewScreenshot shot(ShowDesktop());
    ASSERT_TRUE(shot.IsValid());
    EXPECT_NE(std::string::npos, ReadTextFile(HomePath() / "data" / "Log.txt").find("CHVViewContainerWnd::Create"))
        << "a view container was made";

    const RECT& rc = shot.View();
    // The list covers the view: its background in the far corner, not the stand-in's fill.
    EXPECT_NE(kMainUIViewColor, shot.Background());
    EXPECT_EQ(shot.Background(), shot.Pixel(rc.left + 1, rc.bottom - 2));
    // The empty text is drawn in the top left corner of the list.
    EXPECT_GT(shot.CountInked(rc.left, rc.top, rc.left + 300, rc.top + 60), 200) << "no text in the empty list";
    EXPECT_EQ(0, shot.CountInked(rc.left + 10, rc.top + 200, rc.left + 310, rc.top + 260))
        << "the rest of the list is empty";
}

TEST_F(ViewsProcessTest, ALibraryWithFilesShowsThemAsRowsOfTheViewTabsList)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    for (const char* pszName : {"A.wav", "B.wav", "C.wav"})
        WriteTestWav(music / pszName, kTestWavSampleRate / 10);
    const pid_t nImport = StartProgram({"/SilentImport", music.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const CViewScreenshot shot(ShowDesktop());
    ASSERT_TRUE(shot.IsValid());
    const RECT& rc = shot.View();
    // Inside the name column (past the two narrow icon columns, short of its right edge): below
    // the column header, each row is one band of inked lines.
    const auto Inked = [&shot, x0 = rc.left + 42, x1 = rc.left + 140](int y) {
        return shot.CountInked(x0, y, x1, y + 1) > 0;
    };
    // The column header: its first inked line, on to its last (a one-line gap stays inside it).
    const int yLimit = rc.top + 60;
    int y = rc.top;
    while (y < yLimit && !Inked(y))
        ++y;
    while (y < yLimit && (Inked(y + 1) || Inked(y + 2)))
        ++y;
    ASSERT_LT(y, yLimit) << "no column header above the rows";
    int nRows = 0;
    for (++y; y < rc.top + 300; ++y)
        nRows += Inked(y) && !Inked(y - 1) ? 1 : 0;
    EXPECT_EQ(3, nRows) << "one row per imported file";

    // Making the main window filled the list, and the refresh that follows left it as it was.
    const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
    const size_t nCreate = strLog.find("Creating main UI");
    const size_t nShow = strLog.find("Updating and showing UI", nCreate);
    ASSERT_NE(std::string::npos, nShow);
    int nFills = 0;
    for (size_t n = strLog.find("CFileViewListCtrl::ReloadFiles", nCreate); n < nShow;
         n = strLog.find("CFileViewListCtrl::ReloadFiles", n + 1))
        ++nFills;
    EXPECT_EQ(1, nFills);
}

// On a display the first screen is the program's start page, which the browser engine draws.
TEST_F(ViewsProcessTest, OnADisplayTheFirstScreenIsTheStartPage)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine that a display brings is not built for ThreadSanitizer";
#endif
    std::string strWhy;
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server: " << strWhy;

    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DISPLAY", "sdl"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog("CWebView::OnTitleChange\tTitle: Start");
    const std::string strMaps = ReadTextFile("/proc/" + std::to_string(nProgram) + "/maps");
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(WaitForProgramLog("SDL display", std::chrono::seconds(0)));
    EXPECT_TRUE(bShown) << "the first screen did not show the start page";
    EXPECT_NE(std::string::npos, strMaps.find("HVWebEngine")) << "no browser engine drew the start page";
}

} // namespace
