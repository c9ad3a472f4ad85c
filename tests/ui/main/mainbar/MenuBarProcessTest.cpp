// The built program, headless: the main window shows the menu bar with its titles above the
// player bar, as its log and the desktop's screenshot show.

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

class MenuBarProcessTest : public CHalvoraTest {};

TEST_F(MenuBarProcessTest, TheMainWindowShowsTheMenuTitlesAboveThePlayerBar)
{
    const fs::path screenshot = HomePath() / "desktop.png";
    const pid_t nProgram = StartProgram({}, {.screenshot = screenshot});
    ASSERT_GT(nProgram, 0);
    const bool bShot = WaitForScreenshot(screenshot);
    const bool bLogged = WaitForProgramLog("Menu bar: File, Edit, View, Player, Tools, Help");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShot) << "the program wrote no snapshot";
    EXPECT_TRUE(bLogged) << "the menu bar did not list its titles";

    std::map<std::string, RECT> mapRects = ReadScreenshotLayout(screenshot);
    ASSERT_EQ(mapRects.count("Main Frame - Menu Bar"), 1u);
    const RECT rcBar = mapRects["Main Frame - Menu Bar"];
    EXPECT_EQ(rcBar.top, 0);
    EXPECT_GT(rcBar.bottom, 16);
    EXPECT_EQ(rcBar.bottom, mapRects["Main Frame - Player"].top);

    // The titles are drawn in the skin's dark text colour near the bar's left end.
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(screenshot.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(pPng));
    const auto* pData = cairo_image_surface_get_data(pPng);
    const int nStride = cairo_image_surface_get_stride(pPng);
    int nDark = 0;
    for (int y = rcBar.top; y < rcBar.bottom; ++y) {
        const auto* pRow = reinterpret_cast<const uint32_t*>(pData + y * nStride);
        for (int x = 0; x < 300; ++x)
            nDark += ((pRow[x] >> 16) & 0xFF) < 0x60 ? 1 : 0;
    }
    cairo_surface_destroy(pPng);
    EXPECT_GT(nDark, 50) << "no title text in the menu bar";
}

} // namespace
