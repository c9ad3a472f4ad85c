/*
 * Checks a horizontal splitter bar with injected mouse input: dragging within limits, the codes
 * for clicks, and the cursor for each zone. The splitter calls back with a code and sometimes a
 * rectangle, and the callback appends both to the fixture's vector, whose address travels as the
 * user data. Tests clear the vector before a step, inject input, pump, and compare what was added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/kit/ImageWnd.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

// One callback call. The flag keeps apart a missing rectangle and an empty one, as both leave the
// same value in rc.
struct SSplitterTestCall {
    int nCode;
    bool bHasRect;
    VXRect rc;
};

int SplitterTestCallback(int nCode, const VXRect* pRect, uintptr_t nUserData)
{
    // Must undo the cast made in SetUp; a different type there would still compile and corrupt
    // memory here.
    auto* paCalls = reinterpret_cast<std::vector<SSplitterTestCall>*>(nUserData);
    paCalls->push_back({nCode, pRect != nullptr, pRect ? *pRect : VXRect()});
    return 0;
}

// The parent's client area starts at (50, 50) on the screen; the bar is 8 px high at y 200.
class SplitterTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(50, 50, 650, 450), true, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(m_splitter.Create(reinterpret_cast<uintptr_t>(&m_aCalls), 1, VXRect(0, 200, 600, 208), 1000,
                                      SplitterTestCallback, true, VXWndRef::FromWnd(&m_parent)));
    }
    void TearDown() override
    {
        // The splitter holds the address of the vector and is a child of the parent, so it goes
        // first.
        m_splitter.Destroy();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    std::vector<int> Codes() const
    {
        std::vector<int> anCodes;
        for (const auto& call : m_aCalls)
            anCodes.push_back(call.nCode);
        return anCodes;
    }

    CRecordingWnd m_parent;
    VXSplitterWnd m_splitter;
    std::vector<SSplitterTestCall> m_aCalls;
};

TEST_F(SplitterTestFixture, ADragIsKeptWithinTheLimitsAndReportsOnlyChanges)
{
    // The limits are in screen coordinates, like the reported rectangles: the top may not go above
    // 150 nor the bottom edge below 400.
    m_splitter.minimum = 150;
    m_splitter.maximum = 400;
    // The bar's top is at 50 + 200 = 250 on the screen, so 254 is the middle of its 8 pixels.
    CInputInjector::MoveMouse(150, 254);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    ASSERT_TRUE(m_splitter.dragging);
    struct SMove {
        int y;
        int nExpectedTop;
        const char* szWhy;
    };
    // The top follows the cursor itself, not the point where the bar was gripped: y 300 gives 300.
    // At 440 the bottom edge stops at 400, so the top is 400 - 8 = 392.
    const SMove kMoves[] = {
        {300, 300, "free"},
        {440, 392, "the far edge stops at the maximum"},
        {100, 150, "the top stops at the minimum"},
    };
    for (const auto& m : kMoves) {
        SCOPED_TRACE(m.szWhy);
        m_aCalls.clear();
        CInputInjector::MoveMouse(150, m.y);
        Pump();
        ASSERT_EQ(Codes(), std::vector<int>{VXSplitterWnd::Dragged});
        ASSERT_TRUE(m_aCalls[0].bHasRect);
        EXPECT_EQ(m_aCalls[0].rc, VXRect(50, m.nExpectedTop, 650, m.nExpectedTop + 8)) << "screen coordinates";
    }
    m_aCalls.clear();
    // The bar already rests at 150; y 90 is clamped to 150 again and x does not count, so there is
    // no change to report.
    CInputInjector::MoveMouse(400, 90);
    Pump();
    EXPECT_TRUE(m_aCalls.empty()) << "moving along the bar or past a limit changes nothing";
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_TRUE(m_aCalls.empty()) << "no report on release";
    EXPECT_FALSE(m_splitter.dragging);
}

TEST_F(SplitterTestFixture, ClicksReportTheirCodesAndArrowsNeverStartADrag)
{
    m_splitter.arrow2Direction = 0;
    // The grip spans x 275-324 of the bar; the arrows lie 5-30 px beyond it.
    CInputInjector::Click(50 + 257, 254);
    Pump();
    EXPECT_FALSE(m_splitter.dragging);
    CInputInjector::Click(50 + 340, 254);
    Pump();
    CInputInjector::Click(50 + 100, 254, EMouseButton::Right);
    Pump();
    ::SendMessageW(m_splitter.GetHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 4));
    EXPECT_EQ(Codes(), (std::vector<int>{VXSplitterWnd::ArrowUp, VXSplitterWnd::ArrowDown, VXSplitterWnd::RightClick,
                                         VXSplitterWnd::DoubleClick}));
    for (const auto& call : m_aCalls)
        EXPECT_FALSE(call.bHasRect);
    m_aCalls.clear();
    // The direction switches off one arrow; draggable, set below, silences the other as well.
    m_splitter.arrow1Direction = -1;
    CInputInjector::Click(50 + 257, 254);
    Pump();
    m_splitter.draggable = false;
    CInputInjector::Click(50 + 340, 254);
    Pump();
    EXPECT_TRUE(m_aCalls.empty()) << "an arrow of direction -1, and arrows of a bar that cannot be dragged";
}

TEST_F(SplitterTestFixture, TheCursorShowsTheDragDirectionExceptOverArrows)
{
    EXPECT_EQ(m_splitter.GetCursorId(VXPoint(100, 4)), 32645);
    // Position 257 is on the first arrow, so the id differs from the one at 100, on the plain bar.
    EXPECT_EQ(m_splitter.GetCursorId(VXPoint(257, 4)), 32512);
    // Orientation 0 turns the drag direction, and the id for a point off the arrows changes with
    // it.
    m_splitter.orientation = 0;
    EXPECT_EQ(m_splitter.GetCursorId(VXPoint(2, 4)), 32644);
}

} // namespace
