// The standard scroll bars' state: clamping of page and position, and the style that
// ShowScrollBar changes.

#include "platform/window/ScrollBar.h"
#include "platform/window/Monitors.h"
#include "WindowTestSupport.h"

namespace {

struct SScrollClampCase {
    int nMin, nMax;
    UINT nPage;
    int nPos;
    UINT nExpectedPage;
    int nExpectedPos;
};

class ScrollBarTest : public CWindowTest {};

TEST_F(ScrollBarTest, PageAndPositionAreClampedToTheRange)
{
    // Each row gives range, page and position, then the page and position expected back. The page
    // is limited to the length of the range, so 500 on 0..99 becomes 100. The last position is the
    // maximum less page - 1: with a page of 10 that is 99 - 9 = 90, so 95 drops to 90, while a
    // page of 0 lets the position go up to 99.
    const SScrollClampCase aCases[] = {
        {0, 99, 10, 50, 10, 50}, {0, 99, 10, 95, 10, 90}, {0, 99, 0, 200, 0, 99}, {0, 99, 500, 30, 100, 0},
        {10, 20, 1, 5, 1, 10},   {0, 0, 0, 0, 0, 0},      {-5, 5, 4, -10, 4, -5},
    };
    HWND hWnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    for (const auto& c : aCases) {
        SCROLLINFO info{sizeof(info), SIF_ALL, c.nMin, c.nMax, c.nPage, c.nPos, 0};
        // The return value is the position after clamping, not the one passed in.
        EXPECT_EQ(SetScrollInfo(hWnd, SB_VERT, &info, FALSE), c.nExpectedPos) << c.nMin << ".." << c.nMax;
        SCROLLINFO back{sizeof(back), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(hWnd, SB_VERT, &back));
        EXPECT_EQ(back.nPage, c.nExpectedPage);
        EXPECT_EQ(back.nPos, c.nExpectedPos);
    }
    // SetScrollPos returns the previous position, 0 here; the read after it shows that 7 was not
    // kept.
    EXPECT_EQ(SetScrollPos(hWnd, SB_HORZ, 7, FALSE), 0);
    EXPECT_EQ(GetScrollPos(hWnd, SB_HORZ), 0) << "an empty range holds only 0";
}

TEST_F(ScrollBarTest, ShowingABarTakesRoomFromTheClientArea)
{
    HWND hWnd = MakeWindow(WS_OVERLAPPEDWINDOW);
    RECT rcBefore, rcAfter;
    GetClientRect(hWnd, &rcBefore);
    ASSERT_TRUE(ShowScrollBar(hWnd, SB_VERT, TRUE));
    GetClientRect(hWnd, &rcAfter);
    // The bar's width comes off the right of the client area and returns in full when the bar is
    // hidden.
    EXPECT_EQ(rcAfter.right, rcBefore.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(GetWindowLongW(hWnd, GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(ShowScrollBar(hWnd, SB_VERT, FALSE));
    GetClientRect(hWnd, &rcAfter);
    EXPECT_EQ(rcAfter.right, rcBefore.right);
    EXPECT_FALSE(SetScrollInfo(nullptr, SB_VERT, nullptr, FALSE));
}

} // namespace
