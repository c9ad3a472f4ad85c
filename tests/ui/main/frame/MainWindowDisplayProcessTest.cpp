// The program started on an X server shows its main window there through the SDL display,
// whose library it loads at start.

#include <cairo.h>

#include <cstdint>
#include <filesystem>

#include "platform/window/DisplayTestSupport.h"
#include "support/HalvoraTest.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

class MainWindowDisplayProcessTest : public CHalvoraTest {};

TEST_F(MainWindowDisplayProcessTest, TheNavigationTreeShowsOnTheXServerAsComposed)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "the browser engine that a display brings is not built for ThreadSanitizer";
#endif
    std::string strWhy;
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server: " << strWhy;
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.errorFile = HomePath() / "errors.txt";
    start.aEnvironment = {{"HALVORA_DISPLAY", "sdl"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bSdl = WaitForProgramLog("SDL display");
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    // Four neighbouring points of the tree's background, below its items: the bare X server's
    // root shows a weave of black and white there.
    const int x = rc.right - 9;
    const int y = rc.bottom - 9;
    uint32_t nComposed = 0;
    uint32_t nOnScreen = 0;
    const auto fnSame = [&] {
        for (const int dx : {0, 1}) {
            for (const int dy : {0, 1}) {
                nComposed = PngPixel(start.screenshot, x + dx, y + dy);
                if (!ReadScreenPixel(x + dx, y + dy, nOnScreen) || nOnScreen != nComposed)
                    return false;
            }
        }
        return true;
    };
    const bool bSame = bSdl && rc.right > rc.left && WaitUntil(fnSame, std::chrono::seconds(20));
    EXPECT_EQ(EndProgram(nProgram), 0) << ReadTextFile(HomePath() / "errors.txt");

    ASSERT_TRUE(bShown) << "the program showed no main window";
    ASSERT_TRUE(bSdl) << "the program did not start its SDL display: " << ReadTextFile(HomePath() / "errors.txt");
    EXPECT_TRUE(bSame) << std::hex << "the X server shows " << nOnScreen << " where the tree is " << nComposed;
}

} // namespace
