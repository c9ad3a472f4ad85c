// The built program as a user starts it, headless with an empty library: its main frame holds
// the main UI window with the tree column, the view, the player bar, the borders and the
// status bar where the layout put them, as the desktop's screenshot shows (the stand-ins by
// their fills; the views' and the player bar's own end-to-end tests look at those).

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/gdi/SysColors.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace fs = std::filesystem;

namespace {

class MainUIProcessTest : public CHalvoraTest {};

TEST_F(MainUIProcessTest, TheFrameShowsEveryPartOfTheMainWindowWhereTheLayoutPutIt)
{
    const fs::path screenshot = HomePath() / "desktop.png";
    const pid_t nProgram = StartProgram({}, {.screenshot = screenshot});
    ASSERT_GT(nProgram, 0);
    const bool bShot = WaitForScreenshot(screenshot);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShot) << "the program wrote no snapshot";

    std::map<std::string, RECT> mapRects = ReadScreenshotLayout(screenshot);
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(screenshot.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(pPng));
    const int cx = cairo_image_surface_get_width(pPng);
    const int cy = cairo_image_surface_get_height(pPng);
    const auto Pixel = [pPng](int x, int y) {
        const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
        const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
        return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
    };
    const struct {
        const char* szName;
        COLORREF crFill;
    } kParts[] = {
        // The navigation tree: the product's list background.
        {"Main Frame - Tree", RGB(255, 255, 255)},
        // The action window: the frame of its navigation pane, which fills the panel.
        {"Main Frame - Action Window", ActionWindowColour(kActionColourPaneFrame)},
        // The status bar without its skin item: the kit's face.
        {"Main Frame - Status", GetSysColor(COLOR_BTNFACE)},
        {"Main Frame - Left Border", GetSysColor(COLOR_BTNFACE)},
        {"Main Frame - Right Border", GetSysColor(COLOR_BTNFACE)},
    };
    ASSERT_NE(mapRects.find("Main Frame - Player"), mapRects.end());
    for (const auto& part : kParts) {
        SCOPED_TRACE(part.szName);
        const auto it = mapRects.find(part.szName);
        ASSERT_NE(it, mapRects.end());
        const RECT& rc = it->second;
        ASSERT_LT(rc.left, rc.right);
        ASSERT_LT(rc.top, rc.bottom);
        ASSERT_LE(rc.right, cx);
        ASSERT_LE(rc.bottom, cy);
        // The four corners inside the part: its fill, clear of the caption in the middle.
        for (const POINT pt : {POINT{rc.left, rc.top}, POINT{rc.right - 1, rc.top}, POINT{rc.left, rc.bottom - 1},
                               POINT{rc.right - 1, rc.bottom - 1}})
            EXPECT_EQ(part.crFill, Pixel(pt.x, pt.y)) << pt.x << ", " << pt.y;
    }
    // The parts meet as the layout says: player over the tree, tree left of the view, status
    // under the view.
    EXPECT_EQ(mapRects["Main Frame - Player"].bottom, mapRects["Main Frame - Tree"].top);
    EXPECT_LT(mapRects["Main Frame - Tree"].right, mapRects["Main Frame - HV View 1"].left);
    // The splitter between them shows the window's face.
    const RECT& rcView = mapRects["Main Frame - HV View 1"];
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(rcView.left - 1, (rcView.top + rcView.bottom) / 2));
    EXPECT_EQ(mapRects["Main Frame - HV View 1"].bottom, mapRects["Main Frame - Status"].top);
    cairo_surface_destroy(pPng);
}

} // namespace
