/*
 * Checks how text too wide for its item is scrolled: how long a pass lasts, where the text stands
 * at a given time, and when scrolling ends. Start registers an item with a start time, Position
 * turns the elapsed time into a fraction of the way, and Tick moves things along and drops
 * finished items. The last test wires Tick to a window timer and lets the test clock drive it.
 */
#include "ui/framework/TextScroller.h"

#include "KitTestSupport.h"
#include "platform/base/Time.h"
#include "ui/framework/SkinItem.h"

namespace {

class CScrollTestItem : public VXSkinItem {
public:
    // The item is 200 pixels wide and the text width is whatever the test says, so no font takes
    // part in the results.
    explicit CScrollTestItem(int nTextWidth) : m_nTextWidth(nTextWidth) { SetRect(VXRect(0, 0, 200, 20)); }
    int MeasureTextWidth() override { return m_nTextWidth; }
    int m_nTextWidth;
};

class TextScrollerTest : public kit_test::CKitTest {};

TEST_F(TextScrollerTest, PeriodFollowsTheTextWidth)
{
    kit_test::CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    VXTextScroller scroller(wnd.GetHwnd());
    CScrollTestItem wide(300), exact(200), narrow(150);
    const ULONGLONG nNow = GetTickCount64();
    ASSERT_TRUE(scroller.Start(&wide, nNow));
    // Text 100 pixels wider than the item adds 4500 ms to the 4000 ms that text of exactly the
    // item's width gets.
    EXPECT_EQ(8500u, scroller.GetState(&wide)->nPeriod);
    ASSERT_TRUE(scroller.Start(&exact, nNow));
    EXPECT_EQ(4000u, scroller.GetState(&exact)->nPeriod);
    // Text of 150 fits in 200 with room to spare, so it is not started, while an exact fit was.
    EXPECT_FALSE(scroller.Start(&narrow, nNow));
    EXPECT_FALSE(scroller.Start(&wide, nNow)) << "already scrolling";
    // Ends both running scrolls at once, the wide and the exact one.
    scroller.Tick(true);
    EXPECT_FALSE(scroller.IsScrolling());
}

TEST_F(TextScrollerTest, CurvesGiveTheirPositions)
{
    VXTextScroller scroller(nullptr);
    struct STextScrollCase {
        int nCurve;
        ULONGLONG nAt; // of a 1000 ms pass
        double dExpected;
    };
    // Curve 0 waits 50 ms, runs out until 550 and comes back: at 300 it is (300 - 50) / 500 = 0.5.
    // Curve 1 runs for 900 ms and then holds, so 1950, which is 950 into the second pass, gives 1.
    const STextScrollCase kCases[] = {{0, 50, 0.0},  {0, 300, 0.5}, {0, 550, 1.0},  {0, 800, 0.5},
                                      {1, 450, 0.5}, {1, 900, 1.0}, {1, 1950, 1.0}, {3, 500, 0.0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.nCurve << " at " << c.nAt);
        VXTextScroller::SState state;
        // Dates the start back instead of waiting. The tolerance is tighter than one millisecond
        // of movement (1 / 500 = 0.002), so time must not run on before Position reads it.
        state.nStartTime = GetTickCount64() - c.nAt;
        state.nPeriod = 1000;
        state.nCurve = c.nCurve;
        state.nRepeatMode = VXTextScroller::FixedPasses;
        // Two passes keep the case at 1950 ms inside the allowed run of 2000 ms.
        state.nPasses = 2;
        double dPosition = -1;
        EXPECT_TRUE(scroller.Position(state, dPosition));
        EXPECT_NEAR(c.dExpected, dPosition, 1e-3);
    }
    VXTextScroller::SState future;
    // The start lies ahead of now, where an unsigned difference would wrap to a huge elapsed time;
    // the position has to be 0.
    future.nStartTime = GetTickCount64() + 100;
    future.nPeriod = 1000;
    double dPosition = -1;
    EXPECT_TRUE(scroller.Position(future, dPosition));
    EXPECT_EQ(0.0, dPosition);
}

TEST_F(TextScrollerTest, LeavingTheItemFinishesThePassThenStops)
{
    kit_test::CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 200)));
    VXTextScroller scroller(wnd.GetHwnd());
    // The scroller only moves when ticked, so the window passes its timer messages on.
    wnd.AddMessageHandler(WM_TIMER, [&](WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == VXTextScroller::c_nTimerId)
            scroller.Tick(false);
        return 0;
    });
    CScrollTestItem item(300);
    CInputInjector::MoveMouse(10, 10);
    Pump();
    ASSERT_TRUE(scroller.Start(&item, GetTickCount64()));
    // 400 steps of 30 ms make 12 s, which is beyond the first pass of 8.5 s and inside the second.
    for (int i = 0; i < 400; ++i) {
        Clock().Advance(30);
        Pump();
    }
    EXPECT_TRUE(scroller.IsScrolling()) << "12 s on the item: still going";
    EXPECT_EQ(1, item.GetInt(u"Text Scroll Enabled", 0));
    // Outside the 200 x 20 item but still in the window. The running pass ends at 2 x 8.5 = 17 s,
    // and the loop allows up to 18 s.
    CInputInjector::MoveMouse(250, 150);
    Pump();
    for (int i = 0; i < 200 && scroller.IsScrolling(); ++i) {
        Clock().Advance(30);
        Pump();
    }
    EXPECT_FALSE(scroller.IsScrolling()) << "the second pass ends at 17 s";
}

} // namespace
