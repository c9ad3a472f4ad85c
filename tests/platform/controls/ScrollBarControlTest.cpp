// The "ScrollBar" control: its state messages and the notices its parent gets from the mouse
// and the keyboard, with the control's handle.

#include "platform/controls/ScrollBarControl.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

class ScrollBarControlTest : public CSmallControlTest {};

TEST_F(ScrollBarControlTest, StateMessagesClampAsTheWindowBarsDo)
{
    HWND hBar = MakeControl(WC_SCROLLBARW, SBS_VERT, {10, 10, 27, 210});
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 10, 95, 0};
    // The highest position is the maximum less the page plus one: 99 - 10 + 1 = 90, so the 95
    // asked for becomes 90.
    EXPECT_EQ(SendMessageW(hBar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), 90);
    EXPECT_EQ(SendMessageW(hBar, SBM_SETPOS, 500, TRUE), 90) << "the old position";
    EXPECT_EQ(SendMessageW(hBar, SBM_GETPOS, 0, 0), 90);
    // The page of 10 set earlier still counts: 40 - 10 + 1 = 31, so the position drops from 90 to
    // 31.
    SendMessageW(hBar, SBM_SETRANGE, 20, 40);
    int nMin = 0, nMax = 0;
    SendMessageW(hBar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&nMin), reinterpret_cast<LPARAM>(&nMax));
    EXPECT_EQ(nMin, 20);
    EXPECT_EQ(nMax, 40);
    EXPECT_EQ(SendMessageW(hBar, SBM_GETPOS, 0, 0), 31) << "clamped into the new range less the page";
    // With no structure to fill, the message has to report failure.
    EXPECT_FALSE(SendMessageW(hBar, SBM_GETSCROLLINFO, 0, 0));
}

TEST_F(ScrollBarControlTest, MouseAndKeysTellTheParentWithTheBarsHandle)
{
    HWND hBar = MakeControl(WC_SCROLLBARW, SBS_HORZ, {10, 10, 210, 27});
    // The range goes beyond 16 bits, so the thumb's position during a drag cannot fit in the high
    // word of WM_HSCROLL and is read through SIF_TRACKPOS instead.
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 200'000, 1000, 0, 0};
    SendMessageW(hBar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));

    ClickAt(Screen(hBar, {195, 8})); // the right arrow
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{SB_LINERIGHT, SB_ENDSCROLL}));
    EXPECT_EQ(Notices().front().hFrom, hBar);

    Notices().clear();
    Press(Screen(hBar, {20, 8})); // the thumb, at the left end of the track
    // The bar is 200 pixels wide, so x = 400 is past its end and the thumb stops at the last
    // position: 200000 - 1000 + 1 = 199001. It is read before Release, while the drag still runs.
    MoveTo(Screen(hBar, {400, 8}));
    SCROLLINFO track{sizeof(track), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    SendMessageW(hBar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&track));
    EXPECT_EQ(track.nTrackPos, 199'001);
    Release();
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(SendMessageW(hBar, SBM_GETPOS, 0, 0), 0) << "the parent sets the position";

    Notices().clear();
    // Keys go to the window with the focus, so the bar must have it before they are typed.
    SetFocus(hBar);
    Type(VK_NEXT);
    Type(VK_HOME);
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{SB_PAGERIGHT, SB_ENDSCROLL, SB_LEFT, SB_ENDSCROLL}));
}

} // namespace
