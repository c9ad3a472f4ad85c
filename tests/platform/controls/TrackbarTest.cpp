// msctls_trackbar32: positions and notices from the keyboard and the mouse.

#include "platform/controls/Trackbar.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

// Each test builds its own bar and reads positions back through messages, so the fixture keeps no
// state of its own.
class TrackbarTest : public CSmallControlTest {
protected:
    // Starts the thumb at 50 in the middle of 0 to 100, which leaves room to move both ways. The
    // range is set before the position because a position is clamped into the range in force when
    // it arrives.
    HWND MakeTrackbar(DWORD dwStyle = TBS_BOTH | TBS_NOTICKS)
    {
        HWND hBar = MakeControl(TRACKBAR_CLASSW, dwStyle, {10, 10, 230, 40});
        SendMessageW(hBar, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageW(hBar, TBM_SETRANGEMAX, FALSE, 100);
        SendMessageW(hBar, TBM_SETPOS, TRUE, 50);
        return hBar;
    }
    static int Pos(HWND hBar) { return static_cast<int>(SendMessageW(hBar, TBM_GETPOS, 0, 0)); }
};

TEST_F(TrackbarTest, KeysMoveByLineAndPageAndTellTheParent)
{
    struct SCase {
        BYTE nKey;
        int nCode;
        int nPos;
    };
    // The cases run in order on one bar, so each expected position builds on the one before: 50,
    // Right gives 51, Up gives 50, a page of 10 gives 60. Down at 100 and Left at 0 move nothing,
    // yet their notices are still expected.
    const SCase aCases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_UP, TB_LINEUP, 50},      {VK_NEXT, TB_PAGEDOWN, 60}, {VK_PRIOR, TB_PAGEUP, 50},
        {VK_END, TB_BOTTOM, 100},    {VK_DOWN, TB_LINEDOWN, 100}, {VK_HOME, TB_TOP, 0},       {VK_LEFT, TB_LINEUP, 0},
    };
    HWND hBar = MakeTrackbar();
    SendMessageW(hBar, TBM_SETPAGESIZE, 0, 10);
    SetFocus(hBar);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nKey);
        Notices().clear();
        Type(c.nKey);
        EXPECT_EQ(Pos(hBar), c.nPos);
        EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<UINT>{static_cast<UINT>(c.nCode), TB_ENDTRACK}));
    }
    EXPECT_EQ(Notices().front().hFrom, hBar);
}

TEST_F(TrackbarTest, ChannelPressPagesTowardsThePointerAndThumbDrags)
{
    HWND hBar = MakeTrackbar();
    SendMessageW(hBar, TBM_SETPAGESIZE, 0, 10);
    RECT rcChannel{};
    SendMessageW(hBar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&rcChannel));
    const LONG y = (rcChannel.top + rcChannel.bottom) / 2;

    // Near the right end: pages right, repeating until the thumb is under the pointer.
    Press(Screen(hBar, {rcChannel.right - 12, y}));
    // The press pages once by itself, 50 + 10, before the clock is moved.
    EXPECT_EQ(Pos(hBar), 60);
    // Four more pages reach 100; the other repeats show that the position then stays put.
    for (int n = 0; n < 10; ++n) {
        Clock().Advance(kScrollBarFirstRepeat);
        Pump();
    }
    Release();
    EXPECT_EQ(Pos(hBar), 100);
    auto aCodes = Codes(WM_HSCROLL);
    EXPECT_EQ(aCodes.front(), static_cast<UINT>(TB_PAGEDOWN));
    EXPECT_EQ(aCodes.back(), static_cast<UINT>(TB_ENDTRACK));

    // The thumb dragged to the channel's middle and back to the left end.
    Notices().clear();
    // The thumb's rectangle is read only now, because the paging above has moved it to the right
    // end.
    RECT rcThumb{};
    SendMessageW(hBar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&rcThumb));
    const LONG xThumb = (rcThumb.left + rcThumb.right) / 2;
    Press(Screen(hBar, {xThumb, y}));
    MoveTo(Screen(hBar, {(rcChannel.left + rcChannel.right) / 2, y}));
    // One unit of slack allows for rounding between pixels and positions.
    EXPECT_NEAR(Pos(hBar), 50, 1);
    // The point lies left of the client area, so this move arrives only through the mouse capture,
    // and the position stops at the minimum.
    MoveTo(Screen(hBar, {-40, y}));
    EXPECT_EQ(Pos(hBar), 0);
    Release();
    aCodes = Codes(WM_HSCROLL);
    ASSERT_EQ(aCodes.size(), 4U);
    // Each of the two moves gives one TB_THUMBTRACK; the release gives the last two codes.
    EXPECT_EQ(aCodes, (std::vector<UINT>{TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
    // Index 2 is the TB_THUMBPOSITION notice, whose high word carries the final position.
    EXPECT_EQ(HIWORD(Notices()[2].wParam), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackbarTest, VerticalBarSendsVerticalNoticesAndRangeClamps)
{
    HWND hBar = MakeControl(TRACKBAR_CLASSW, TBS_VERT | TBS_BOTH | TBS_NOTICKS, {10, 10, 40, 200});
    // The low word is the minimum and the high word the maximum, so the position 90 sent next is
    // cut to 40.
    SendMessageW(hBar, TBM_SETRANGE, FALSE, MAKELONG(0, 40));
    SendMessageW(hBar, TBM_SETPOS, TRUE, 90);
    EXPECT_EQ(Pos(hBar), 40);
    EXPECT_EQ(SendMessageW(hBar, TBM_GETRANGEMAX, 0, 0), 40);
    // Shrinking the range pulls the position along, from 40 to 20, without another TBM_SETPOS.
    SendMessageW(hBar, TBM_SETRANGEMAX, TRUE, 20);
    EXPECT_EQ(Pos(hBar), 20);
    SetFocus(hBar);
    Type(VK_UP);
    EXPECT_EQ(Pos(hBar), 19);
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<UINT>{TB_LINEUP, TB_ENDTRACK}));
    EXPECT_TRUE(Codes(WM_HSCROLL).empty());
}

} // namespace
