// The built program as a user meets a web page, headless with the browser engine on a private
// X server: the start page (a local page with a script and a link to a page of a loopback
// server) renders into the view area, a click on the link shows the server's page, and the
// Back key brings the start page again. Only the program's own page reaches window.external,
// and a script's errors and alerts open no dialog.

#include <cairo.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/DisplayTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

// Where the page puts its parts, in page pixels.
constexpr int kScriptBoxX = 60;
constexpr int kScriptBoxY = 225;
constexpr int kLinkX = 80;
constexpr int kLinkY = 330;
constexpr uint32_t kScriptGreen = 0x00c000;
constexpr uint32_t kSecondOrange = 0xff8000;
constexpr int kBrowserBackKey = 0xA6;

class WebViewProcessTest : public CHalvoraTest {
protected:
    // The number of dark pixels (text) in the rectangle of the snapshot.
    static int DarkPixels(const fs::path& png, int x0, int y0, int x1, int y1)
    {
        int nDark = 0;
        cairo_surface_t* pSurface = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS) {
            for (int y = y0; y < y1 && y < cairo_image_surface_get_height(pSurface); ++y) {
                const auto* pRow = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pSurface) +
                                                                     y * cairo_image_surface_get_stride(pSurface));
                for (int x = x0; x < x1 && x < cairo_image_surface_get_width(pSurface); ++x) {
                    const uint32_t n = pRow[x];
                    if (((n >> 16) & 0xff) < 80 && ((n >> 8) & 0xff) < 80 && (n & 0xff) < 80)
                        ++nDark;
                }
            }
        }
        cairo_surface_destroy(pSurface);
        return nDark;
    }

    static int CountInLog(const std::string& strText)
    {
        const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
        int nCount = 0;
        for (size_t n = strLog.find(strText); n != std::string::npos; n = strLog.find(strText, n + 1))
            ++nCount;
        return nCount;
    }

    // Takes snapshots until one satisfies the test; the last one stays in snapshot.
    bool SnapshotUntil(const fs::path& input, const std::function<bool(const fs::path&)>& fnTest, fs::path& snapshot)
    {
        return WaitUntil([&] {
            snapshot = HomePath() / ("shot-" + std::to_string(++m_nSnapshot) + ".png");
            return WriteProgramInput(input, "snapshot " + snapshot.string() + '\n') && WaitForScreenshot(snapshot) &&
                   fnTest(snapshot);
        });
    }

    void WriteStartPage(const std::string& strLinkUrl)
    {
        const fs::path folder = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data/Custom Webpages/English/Start";
        fs::create_directories(folder);
        std::ofstream(folder / "index.html")
            << "<html><head><title>Start page</title></head>"
               "<body style='margin:0;background:#ffffff;font-size:40px;font-family:sans-serif'>"
               "<div style='position:absolute;left:20px;top:20px'>Welcome to the start page</div>"
               "<div id='box' style='position:absolute;left:40px;top:180px;width:200px;height:60px'></div>"
               "<a href='"
            << strLinkUrl
            << "' style='position:absolute;left:40px;top:300px;display:block;width:500px;height:80px'>"
               "Next page</a>"
               "<script>document.getElementById('box').style.background = '#00c000';"
               "window.external.ShowOwnPage('start');"
               "alert('An alert without a dialog');"
               "notAFunction();</script>"
               "</body></html>";
    }

    int m_nSnapshot = 0;
};

TEST_F(WebViewProcessTest, TheStartPageRendersItsLinkNavigatesAndBackReturns)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "WebKit and GTK are not built for ThreadSanitizer: their own threads would report races";
#endif
    std::string strWhy;
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server for the browser engine: " << strWhy;
    CHttpTestServer server;
    server.SetAnswer("/second.html",
                     "<html><head><title>Second page</title></head>"
                     "<body style='margin:0;background:#ff8000;font-size:40px'>The second page"
                     "<script>try { window.webkit.messageHandlers.hvExternal.postMessage(['x', 'Forged', '[]']); }"
                     " catch (e) {} window.external.ForgedToo();</script></body></html>",
                     "Content-Type: text/html\r\n");
    WriteStartPage(server.Url("/second.html"));

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.errorFile = HomePath() / "errors.txt";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"] : RECT{};
    fs::path shot;
    const bool bRendered = bShown && WaitForProgramLog("Title: Start page") &&
                           SnapshotUntil(
                               input,
                               [&](const fs::path& png) {
                                   return PngPixel(png, rc.left + kScriptBoxX, rc.top + kScriptBoxY) == kScriptGreen;
                               },
                               shot);
    const int nTextPixels = bRendered ? DarkPixels(shot, rc.left, rc.top, rc.left + 700, rc.top + 100) : 0;

    const bool bNavigated =
        bRendered &&
        WriteProgramInput(input,
                          "click " + std::to_string(rc.left + kLinkX) + ' ' + std::to_string(rc.top + kLinkY) + '\n') &&
        WaitForProgramLog("Title: Second page") &&
        SnapshotUntil(
            input, [&](const fs::path& png) { return PngPixel(png, rc.left + 300, rc.top + 300) == kSecondOrange; },
            shot);
    const int nRequests = server.GetRequestCount();

    const bool bBack = bNavigated && WriteProgramInput(input, "type " + std::to_string(kBrowserBackKey) + '\n') &&
                       WaitUntil([] { return CountInLog("Title: Start page") >= 2; }) &&
                       SnapshotUntil(
                           input,
                           [&](const fs::path& png) {
                               return PngPixel(png, rc.left + kScriptBoxX, rc.top + kScriptBoxY) == kScriptGreen;
                           },
                           shot);
    EXPECT_EQ(EndProgram(nProgram), 0) << ReadTextFile(HomePath() / "errors.txt");

    ASSERT_TRUE(bShown) << "the program showed no main window";
    ASSERT_TRUE(bRendered) << "the start page's script box never showed in the view area";
    // The heading's glyphs are in the composed picture.
    EXPECT_GT(nTextPixels, 200);
    ASSERT_TRUE(bNavigated) << "a click on the link did not show the server's page";
    EXPECT_GE(nRequests, 1);
    // The program's own page reached window.external; its script's alert and error opened no
    // dialog (the program went on) and went to the log. The server's page reached nothing.
    EXPECT_EQ(CountInLog("No automation object for: ShowOwnPage"), 1);
    EXPECT_EQ(CountInLog("An alert without a dialog"), 1);
    // The error as well (a local page's errors may come without their text).
    EXPECT_GE(CountInLog("Script: "), 2);
    EXPECT_EQ(CountInLog("No automation object for: Forged"), 0);
    EXPECT_TRUE(bBack) << "Back did not bring the start page again";
}

} // namespace
