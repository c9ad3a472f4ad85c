/*
 * Checks the kit's scroll bar, both through direct calls and through injected mouse input: when it
 * is needed, how it moves, what it tells its owner, and how large its handle is. The fixture puts
 * a 20 by 300 bar at the right edge of an owner that records vertical scroll messages. Each test
 * first sets range and page, then acts and reads the position or the records. Held-button repeats
 * run on the test clock, so time is advanced by hand and followed by a pump. The last test covers
 * the set that joins two bars and a corner piece.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "ui/framework/kit/ScrollBar.h"

namespace {

// The owner: records the scroll messages it gets.
class CScrollBarTestOwner : public kit_test::CRecordingWnd {
public:
    // One scroll message as received: its code and its position word, which has room for just 16
    // bits of the position.
    struct SNotice {
        UINT nCode;
        UINT nWord;
    };
    std::vector<SNotice> m_aNotices;

protected:
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef&) override { m_aNotices.push_back({nCode, nPosition}); }
};

class ScrollBarTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spOwner = MakeVXWnd<CScrollBarTestOwner>();
        ASSERT_TRUE(CreateTop(m_spOwner.get(), VXRect(0, 0, 300, 300)));
        m_spBar = MakeVXWnd<VXScrollBar>();
        const VXWndRef refOwner = VXWndRef::FromWnd(m_spOwner.get());
        ASSERT_TRUE(m_spBar->Create(false, refOwner, refOwner));
        m_spBar->directNotify = 1;
        SetWindowPos(m_spBar->GetHwnd(), nullptr, 280, 0, 20, 300, SWP_NOZORDER);
        VXRect rcAvailable(0, 0, 300, 300);
        // A rectangle tells the bar how much room there is; later calls with nullptr answer for
        // the room given last.
        m_spBar->IsShown(&rcAvailable, false);
    }
    void TearDown() override
    {
        m_spBar.reset();
        m_spOwner.reset();
        kit_test::CKitTest::TearDown();
    }
    void SetRange(int nMax, UINT nPage, int nPos = 0)
    {
        // The minimum is fixed at 0, so a range holds nMax + 1 values: a maximum of 99 means 100
        // of them.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, nMax, nPage, nPos, nPos};
        m_spBar->SetScrollInfo(&info, nullptr);
    }

    VXWndPtr<CScrollBarTestOwner> m_spOwner;
    VXWndPtr<VXScrollBar> m_spBar;
};

TEST_F(ScrollBarTest, NeedFollowsRangePageAndLength)
{
    struct SCase {
        int nMax;
        UINT nPage;
        int nLength;
        int bShown;
        const char* szWhy;
    };
    // A page of 100 covers the values 0 to 99, so that bar is hidden, while a page of 1 does not.
    // The last case fails on length alone: its range is the same as in the shown third case.
    const SCase kCases[] = {
        {99, 0, 300, 1, "page 0 with max 99 becomes page 1"},
        {100, 0, 300, 0, "max exactly 100 with page 0 stays hidden"},
        {1000, 100, 300, 1, "a range beyond the page"},
        {99, 100, 300, 0, "the page covers the range"},
        {1000, 100, 30, 0, "a bar no longer than twice its thickness is never needed"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXRect rcAvailable(0, 0, 300, c.nLength);
        m_spBar->IsShown(&rcAvailable, false);
        SetRange(c.nMax, c.nPage);
        EXPECT_EQ(m_spBar->IsShown(nullptr, false), c.bShown);
    }
    SetRange(99, 0);
    // The page is corrected in the stored data too, not just while the need is worked out.
    EXPECT_EQ(m_spBar->GetInfo().nPage, 1u);
}

TEST_F(ScrollBarTest, VisibilityModesOverrideTheNeed)
{
    // By its range this bar is not needed, as the page of 100 covers 11 values, so the 1 below
    // comes from the mode alone.
    SetRange(10, 100);
    m_spBar->visibilityMode = VXScrollBar::c_nModeAlways;
    EXPECT_EQ(m_spBar->IsShown(nullptr, false), 1);
    // A true second argument gives 0 even in the mode that otherwise shows the bar at all times.
    EXPECT_EQ(m_spBar->IsShown(nullptr, true), 0);
    SetRange(1000, 100);
    m_spBar->visibilityMode = VXScrollBar::c_nModeNever;
    EXPECT_EQ(m_spBar->IsShown(nullptr, false), 0);
}

TEST_F(ScrollBarTest, WheelStepsByWholeNotches)
{
    SetRange(10000, 100);
    m_spBar->lineStep = 7;
    // One notch is 120, and a negative amount moves towards the end: -240 is two notches of three
    // lines of 7, giving 42.
    m_spBar->ScrollByWheel(-240);
    EXPECT_EQ(m_spBar->GetPos(), 2 * 3 * 7) << "two notches of three lines";
    m_spBar->ScrollByWheel(-60);
    EXPECT_EQ(m_spBar->GetPos(), 42) << "half a notch waits";
    // The waiting -60 and this one add up to a full notch, so the position grows by 21 to 63.
    m_spBar->ScrollByWheel(-60);
    EXPECT_EQ(m_spBar->GetPos(), 63);
    m_spBar->pageSteps = 1;
    m_spBar->ScrollByWheel(120);
    // One page back from 63 would be -37, which is clamped to 0.
    EXPECT_EQ(m_spBar->GetPos(), 0) << "with page steps one notch is one page";
}

TEST_F(ScrollBarTest, PositionsBeyondSixteenBitsReachTheOwnerAsThumbMessages)
{
    SetRange(1000000, 500, 0);
    EXPECT_EQ(m_spBar->SetPosition(70000, false), 1);
    // One change of position is reported as a whole thumb drag: track, position, then end of
    // scroll.
    ASSERT_EQ(m_spOwner->m_aNotices.size(), 3u);
    EXPECT_EQ(m_spOwner->m_aNotices[0].nCode, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_EQ(m_spOwner->m_aNotices[1].nCode, static_cast<UINT>(SB_THUMBPOSITION));
    EXPECT_EQ(m_spOwner->m_aNotices[2].nCode, static_cast<UINT>(SB_ENDSCROLL));
    // 70000 - 65536 = 4464 is what the owner gets, so an owner with a long range must ask the bar
    // for the position.
    EXPECT_EQ(m_spOwner->m_aNotices[1].nWord, 70000u & 0xFFFF) << "the word holds the low 16 bits";
    EXPECT_EQ(m_spBar->GetPos(), 70000) << "the bar keeps all 32";

    m_spOwner->m_aNotices.clear();
    EXPECT_EQ(m_spBar->SetPosition(2000000, false), 1);
    // Here the limit is 1000000 - 500 + 1 = 999501.
    EXPECT_EQ(m_spBar->GetPos(), m_spBar->GetMaxPos()) << "clamped to max - page + 1";
    EXPECT_EQ(m_spBar->SetPosition(5000000, false), 0) << "no change, no notice";
    // The three notices come from the first call; the second found the bar already at its limit.
    EXPECT_EQ(m_spOwner->m_aNotices.size(), 3u);
}

TEST_F(ScrollBarTest, HandleIsAtLeast16PixelsAndNeverLongerThanTheTrack)
{
    SetRange(10000000, 10);
    int nStart = 0;
    int nHandle = 0;
    m_spBar->GetHandleSpan(300, nStart, nHandle);
    // In proportion, a page of 10 in ten million would be far less than a pixel, so the minimum
    // applies.
    EXPECT_EQ(nHandle, VXScrollBar::c_nMinHandle);
    const int nThickness = m_spBar->GetThickness();
    // An arrow takes one thickness at each end, which leaves a track of 10 pixels. That is below
    // the minimum handle, so the track length wins.
    m_spBar->GetHandleSpan(2 * nThickness + 10, nStart, nHandle);
    EXPECT_EQ(nHandle, 10);
    SetRange(199, 100);
    m_spBar->GetHandleSpan(2 * nThickness + 200, nStart, nHandle);
    // A page of 100 out of 200 values is half of a 200 pixel track.
    EXPECT_EQ(nHandle, 100);
}

TEST_F(ScrollBarTest, ArrowClickMovesThreeLinesAndRepeatsWhileHeld)
{
    SetRange(10000, 100);
    m_spBar->lineStep = 5;
    RECT rc{};
    GetWindowRect(m_spBar->GetHwnd(), &rc);
    const int x = (rc.left + rc.right) / 2;
    // Three pixels above the bottom edge lies on the far arrow, in screen coordinates.
    CInputInjector::MoveMouse(x, rc.bottom - 3);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // Three lines of 5 are moved at the press itself, before any repeat.
    EXPECT_EQ(m_spBar->GetPos(), 15);
    Clock().Advance(350);
    Pump();
    EXPECT_EQ(m_spBar->GetPos(), 30) << "the first repeat after 350 ms";
    Clock().Advance(25);
    Pump();
    EXPECT_EQ(m_spBar->GetPos(), 45) << "then every 25 ms";
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    // Long enough for four more repeats at 25 ms, so an unchanged position shows that the release
    // stopped them.
    Clock().Advance(100);
    Pump();
    EXPECT_EQ(m_spBar->GetPos(), 45);

    // Two quick clicks (a double click to the window system) are two steps.
    for (int i = 0; i < 2; ++i) {
        // The clock stands still between the clicks, so the second arrives as a double click. Each
        // must add 15: 45 + 30 = 75.
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }
    EXPECT_EQ(m_spBar->GetPos(), 75) << "the second of two quick clicks is lost";
}

TEST_F(ScrollBarTest, TrackPressPagesTowardsTheCursorUntilTheHandleIsUnderIt)
{
    SetRange(1000, 100);
    RECT rc{};
    GetWindowRect(m_spBar->GetHwnd(), &rc);
    const int x = (rc.left + rc.right) / 2;
    CInputInjector::MoveMouse(x, rc.bottom - 40);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_EQ(m_spBar->GetPos(), 100) << "one page at the press";
    for (int i = 0; i < 20; ++i) {
        // The first repeat on the track is given 500 ms and later ones 50 ms. Twenty rounds are
        // more than the pages in the range, so stopping short of the maximum is due to the cursor.
        Clock().Advance(i == 0 ? 500 : 50);
        Pump();
    }
    const int nPos = m_spBar->GetPos();
    EXPECT_LT(nPos, m_spBar->GetMaxPos());
    int nStart = 0;
    int nHandle = 0;
    m_spBar->GetHandleSpan(rc.bottom - rc.top, nStart, nHandle);
    // One pixel of tolerance covers the rounding of halves and positions to whole pixels.
    EXPECT_NEAR(nStart + nHandle / 2, rc.bottom - rc.top - 40, 1) << "the handle's middle is under the cursor";
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
}

TEST_F(ScrollBarTest, SetPlacesTheBarsAndTheCornerPiece)
{
    VXScrollBarSet bars;
    const VXWndRef refOwner = VXWndRef::FromWnd(m_spOwner.get());
    // Update comes before Place, as it creates the windows. The 20 near the end is the vertical
    // line step read back below.
    bars.Update(1, 500, 0, 300, 10, 1, 900, 0, 300, 20, 0, refOwner);
    ASSERT_TRUE(bars.IsCreated());
    EXPECT_TRUE(IsWindowVisible(bars.Vertical().GetHwnd()));
    EXPECT_TRUE(IsWindowVisible(bars.Horizontal().GetHwnd()));
    EXPECT_EQ(bars.Vertical().lineStep, 20);
    VXRect rcLayout(0, 0, 300, 300);
    EXPECT_EQ(bars.Place(rcLayout), 1);
    const int nV = bars.Vertical().GetThickness();
    const int nH = bars.Horizontal().GetThickness();
    // Place cuts the strips used by the bars from the rectangle passed in, so the caller is left
    // with the content area.
    EXPECT_EQ(rcLayout, VXRect(0, 0, 300 - nV, 300 - nH));
    RECT rcCorner{};
    GetWindowRect(bars.Corner().GetHwnd(), &rcCorner);
    EXPECT_EQ(rcCorner.right - rcCorner.left, nV);
    EXPECT_EQ(rcCorner.bottom - rcCorner.top, nH);
    // The same bars are updated with content sizes of 0; the vertical one is hidden again.
    bars.Update(1, 0, 0, 300, 10, 1, 0, 0, 300, 20, 0, refOwner);
    EXPECT_FALSE(IsWindowVisible(bars.Vertical().GetHwnd())) << "nothing to scroll";
}

} // namespace
