// The built program as a user starts it, headless with an empty library: its view tab shows a
// file view of the library, whose empty list explains that there are no files yet.

#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace fs = std::filesystem;

namespace {

class ViewsProcessTest : public CHalvoraTest {};

TEST_F(ViewsProcessTest, TheViewTabShowsTheLibrarysFileViewWithItsEmptyText)
{
    const fs::path screenshot = HomePath() / "desktop.png";
    const pid_t nProgram = StartProgram({}, {.screenshot = screenshot});
    ASSERT_GT(nProgram, 0);
    const bool bShot = WaitForScreenshot(screenshot);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShot) << "the program wrote no snapshot";
    EXPECT_NE(std::string::npos, ReadTextFile(HomePath() / "data" / "Log.txt").find("CHVViewContainerWnd::Create"))
        << "a view container was made";

    std::map<std::string, RECT> mapRects = ReadScreenshotLayout(screenshot);
    ASSERT_EQ(1u, mapRects.count("Main Frame - HV View 1"));
    const RECT rc = mapRects["Main Frame - HV View 1"];
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(screenshot.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(pPng));
    const auto Pixel = [pPng](int x, int y) {
        const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
        const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
        return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
    };
    // The list covers the view: its background in the far corner, not the stand-in's fill.
    const COLORREF crBack = Pixel(rc.right - 2, rc.bottom - 2);
    EXPECT_NE(kMainUIViewColor, crBack);
    EXPECT_EQ(crBack, Pixel(rc.left + 1, rc.bottom - 2));
    // The empty text is drawn in the top left corner of the list.
    int nTextPixels = 0;
    for (int y = rc.top; y < rc.top + 60; ++y) {
        for (int x = rc.left; x < rc.left + 300; ++x)
            nTextPixels += Pixel(x, y) != crBack ? 1 : 0;
    }
    EXPECT_GT(nTextPixels, 200) << "no text in the empty list";
    int nLowerPixels = 0;
    for (int y = rc.top + 200; y < rc.top + 260; ++y) {
        for (int x = rc.left + 10; x < rc.left + 310; ++x)
            nLowerPixels += Pixel(x, y) != crBack ? 1 : 0;
    }
    EXPECT_EQ(0, nLowerPixels) << "the rest of the list is empty";
    cairo_surface_destroy(pPng);
}

} // namespace
