/*
 * Tests scrolling that starts with the middle button. VXMiddleScrollWnd takes a fixed start point,
 * turns the pointer's distance from it into steps and a matching cursor, and passes the steps to a
 * sink on every timer tick until a click, the wheel or a key ends it. The tests inject mouse and
 * keyboard input, advance a test clock, and call Pump after each so that the messages arrive
 * before anything is checked. GetActive tells whether a scroll is still running.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../KitTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/kit/AutoScroll.h"

namespace {

// Keeps one entry for each call, so the size of the vector counts the ticks that scrolled.
class CAutoScrollTestSink : public VXAutoScrollSink {
public:
    void Scroll(int nHorizontalStep, int nVerticalStep) override
    {
        m_aSteps.push_back({nHorizontalStep, nVerticalStep});
    }
    std::vector<std::pair<int, int>> m_aSteps;
};

class AutoScrollTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spTarget = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spTarget.get(), VXRect(0, 0, 400, 400)));
    }
    void TearDown() override
    {
        // Taking the capture away ends a scroll that a test left running. The Pump lets that
        // finish before the target window goes.
        if (VXMiddleScrollWnd::GetActive())
            ReleaseCapture();
        Pump();
        m_spTarget.reset();
        kit_test::CKitTest::TearDown();
    }
    // The pointer is put on the start point first, so a scroll begins with no distance. One step
    // stands for 5 pixels and a tick comes every 30 ms. The result is null if no direction is
    // given.
    VXMiddleScrollWnd* Start(int nDirections)
    {
        CInputInjector::MoveMouse(200, 200);
        Pump();
        return VXMiddleScrollWnd::Start(&m_sink, 5, 30, nDirections, VXWndRef::FromWnd(m_spTarget.get()),
                                        VXPoint(200, 200));
    }

    CAutoScrollTestSink m_sink;
    VXWndPtr<kit_test::CRecordingWnd> m_spTarget;
};

TEST_F(AutoScrollTest, StepsGrowWithTheDistanceOutsideTheDeadZone)
{
    VXMiddleScrollWnd* pWnd = Start(VXMiddleScrollWnd::c_nVertical | VXMiddleScrollWnd::c_nHorizontal);
    ASSERT_NE(pWnd, nullptr);
    struct SCase {
        int dx;
        int dy;
        int nHorizontal;
        int nVertical;
        int nCursor;
        const char* szWhy;
    };
    // Each axis has its own dead zone of 16 pixels, and beyond it the distance is divided by 5 and
    // cut towards zero: 17 gives 3, -18 gives -3 and -40 gives -8. The dead zone is not
    // subtracted, so the first step outside it is already 3. An axis inside its zone stays at 0
    // and has no part in choosing the cursor.
    const SCase kCases[] = {
        {0, 16, 0, 0, VXMiddleScrollWnd::CursorNeutral, "16 pixels is still the dead zone"},
        {0, 17, 0, 3, VXMiddleScrollWnd::CursorDown, "17 / 5 = 3 units"},
        {0, -100, 0, -20, VXMiddleScrollWnd::CursorUp, "100 pixels up"},
        {-40, 5, -8, 0, VXMiddleScrollWnd::CursorLeft, "left inside the vertical dead zone"},
        {30, 30, 6, 6, VXMiddleScrollWnd::CursorDownRight, "a diagonal"},
        {3, -18, 0, -3, VXMiddleScrollWnd::CursorUp, "near on x scrolls only vertically"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Takes the pointer's position and not the distance, hence the 200 added to both. Calling
        // it directly checks the steps without waiting for a tick.
        pWnd->UpdateSteps(VXPoint(200 + c.dx, 200 + c.dy));
        EXPECT_EQ(pWnd->GetHorizontalStep(), c.nHorizontal);
        EXPECT_EQ(pWnd->GetVerticalStep(), c.nVertical);
        EXPECT_EQ(pWnd->GetCursorIndex(), c.nCursor);
        EXPECT_NE(pWnd->GetCursorHandle(c.nCursor), nullptr);
        EXPECT_EQ(::GetCursor(), pWnd->GetCursorHandle(c.nCursor)) << "the pointer shows the direction";
    }
}

// The cursor's pixel, drawn over green: 0 where it is black, green where it is clear.
COLORREF CursorPixel(HCURSOR hCursor, int x, int y)
{
    VXDrawContext dc;
    // CLR_INVALID equals none of the colours the tests expect, so a failed surface shows up as a
    // failed comparison.
    if (!dc.Prepare(32, 32))
        return CLR_INVALID;
    dc.FillRect(VXRect(0, 0, 32, 32), RGB(0, 255, 0));
    // A width and height of 0 without DI_DEFAULTSIZE draws the cursor at its own size, so the
    // pixel positions are those of the cursor image.
    DrawIconEx(dc.GetDC(), 0, 0, reinterpret_cast<HICON>(hCursor), 0, 0, 0, nullptr, DI_NORMAL);
    // GDI may batch drawing calls, so they are completed before the pixel is read.
    GdiFlush();
    return GetPixel(dc.GetDC(), x, y);
}

TEST_F(AutoScrollTest, EachCursorPointsItsWayFromTheHotSpot)
{
    VXMiddleScrollWnd* pWnd = Start(VXMiddleScrollWnd::c_nVertical | VXMiddleScrollWnd::c_nHorizontal);
    ASSERT_NE(pWnd, nullptr);
    struct SCase {
        int nCursor;
        POINT ptShape;
        POINT ptClear;
    };
    // For the eight directions the clear point mirrors the shape point through the hot spot at 15,
    // 15: up has its shape at 15, 9 and must be clear at 15, 21. A cursor that points the wrong
    // way therefore fails both checks. The neutral cursor is tested at its upper triangle and at
    // an empty corner.
    const SCase kCases[] = {
        {VXMiddleScrollWnd::CursorNeutral, {15, 3}, {6, 6}},   {VXMiddleScrollWnd::CursorUp, {15, 9}, {15, 21}},
        {VXMiddleScrollWnd::CursorDown, {15, 21}, {15, 9}},    {VXMiddleScrollWnd::CursorLeft, {9, 15}, {21, 15}},
        {VXMiddleScrollWnd::CursorRight, {21, 15}, {9, 15}},   {VXMiddleScrollWnd::CursorUpLeft, {6, 6}, {24, 24}},
        {VXMiddleScrollWnd::CursorUpRight, {24, 6}, {6, 24}},  {VXMiddleScrollWnd::CursorDownRight, {24, 24}, {6, 6}},
        {VXMiddleScrollWnd::CursorDownLeft, {6, 24}, {24, 6}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nCursor);
        const HCURSOR hCursor = pWnd->GetCursorHandle(c.nCursor);
        ASSERT_NE(hCursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(hCursor), &info));
        EXPECT_EQ(info.xHotspot, 15u);
        EXPECT_EQ(info.yHotspot, 15u);
        // GetIconInfo makes new bitmaps for the caller, which have to be deleted here or each case
        // would leak two.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_EQ(CursorPixel(hCursor, 15, 15), RGB(0, 0, 0)) << "the centre diamond";
        EXPECT_EQ(CursorPixel(hCursor, 15, 12), RGB(255, 255, 255)) << "the diamond's outline";
        EXPECT_EQ(CursorPixel(hCursor, c.ptShape.x, c.ptShape.y), RGB(0, 0, 0));
        EXPECT_EQ(CursorPixel(hCursor, c.ptClear.x, c.ptClear.y), RGB(0, 255, 0));
    }
}

TEST_F(AutoScrollTest, AVerticalOnlyScrollHasNoSidewaysCursors)
{
    VXMiddleScrollWnd* pWnd = Start(VXMiddleScrollWnd::c_nVertical);
    ASSERT_NE(pWnd, nullptr);
    EXPECT_NE(pWnd->GetCursorHandle(VXMiddleScrollWnd::CursorUp), nullptr);
    // A diagonal needs both directions, so it is missing here just like left and right.
    for (int n : {VXMiddleScrollWnd::CursorLeft, VXMiddleScrollWnd::CursorRight, VXMiddleScrollWnd::CursorUpLeft,
                  VXMiddleScrollWnd::CursorDownRight})
        EXPECT_EQ(pWnd->GetCursorHandle(n), nullptr) << n;
    const HCURSOR hNeutral = pWnd->GetCursorHandle(VXMiddleScrollWnd::CursorNeutral);
    EXPECT_EQ(CursorPixel(hNeutral, 15, 3), RGB(0, 0, 0)) << "the up triangle near the edge";
    EXPECT_EQ(CursorPixel(hNeutral, 3, 15), RGB(0, 255, 0)) << "no left triangle";
}

TEST_F(AutoScrollTest, EveryTickScrollsTheTargetUntilAClickEndsIt)
{
    ASSERT_NE(Start(VXMiddleScrollWnd::c_nVertical), nullptr);
    // 100 pixels below the start point, which gives 100 / 5 = 20 steps on each tick.
    CInputInjector::MoveMouse(200, 300);
    Pump();
    Clock().Advance(30);
    Pump();
    // The intervals are advanced and pumped one at a time, so that each tick is delivered and
    // recorded separately.
    Clock().Advance(30);
    Pump();
    ASSERT_EQ(m_sink.m_aSteps.size(), 2u);
    EXPECT_EQ(m_sink.m_aSteps[0], (std::pair<int, int>{0, 20}));
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_EQ(VXMiddleScrollWnd::GetActive(), nullptr);
    // The press has already ended the scroll. The release keeps the button from staying down for
    // later tests, and the 60 ms after it would have been enough for two more ticks.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Clock().Advance(60);
    Pump();
    EXPECT_EQ(m_sink.m_aSteps.size(), 2u) << "no scrolling after the end";
    EXPECT_EQ(GetCursorShape(::GetCursor()), ECursorShape::Arrow) << "the direction cursor went with the window";
}

TEST_F(AutoScrollTest, APlainMiddleClickKeepsScrollingUntilTheNextClick)
{
    ASSERT_NE(Start(VXMiddleScrollWnd::c_nVertical), nullptr);
    // Stands for letting go of the button that started the scroll. As the pointer has not moved,
    // this does not end it.
    CInputInjector::MouseButton(EMouseButton::Middle, EKeyAction::Release);
    Pump();
    EXPECT_NE(VXMiddleScrollWnd::GetActive(), nullptr) << "release without moving";
    // Sideways only: nothing scrolls, but the next release ends it.
    CInputInjector::MoveMouse(260, 205);
    Pump();
    // 60 pixels to the side count as movement even in a scroll that is only vertical, while the 5
    // pixels down stay in the dead zone.
    EXPECT_TRUE(VXMiddleScrollWnd::GetActive()->HasMoved());
    CInputInjector::MouseButton(EMouseButton::Middle, EKeyAction::Press);
    Pump();
    EXPECT_EQ(VXMiddleScrollWnd::GetActive(), nullptr);
    CInputInjector::MouseButton(EMouseButton::Middle, EKeyAction::Release);
    Pump();
}

TEST_F(AutoScrollTest, TheWheelEndsItAndIsSwallowed)
{
    ASSERT_NE(Start(VXMiddleScrollWnd::c_nVertical), nullptr);
    // 10 pixels are still inside the dead zone, so the wheel is what ends the scroll here and no
    // step is involved.
    CInputInjector::MoveMouse(200, 210);
    Pump();
    CInputInjector::Wheel(-120);
    Pump();
    EXPECT_EQ(VXMiddleScrollWnd::GetActive(), nullptr);
    // The target must not see the wheel message, or it would scroll once more as the mode ends.
    EXPECT_FALSE(m_spTarget->Saw(WM_MOUSEWHEEL));
}

TEST_F(AutoScrollTest, AnyKeyEndsItAndStillReachesItsWindow)
{
    ASSERT_NE(Start(VXMiddleScrollWnd::c_nHorizontal), nullptr);
    // An arrow key that does not fit the horizontal scroll, to show that the key's meaning plays
    // no part. Unlike the wheel, it is passed on after ending the scroll.
    CInputInjector::TypeKey(VK_DOWN);
    Pump();
    EXPECT_EQ(VXMiddleScrollWnd::GetActive(), nullptr);
    EXPECT_TRUE(m_spTarget->Saw(WM_KEYDOWN));
}

TEST_F(AutoScrollTest, NoDirectionsStartsNothing)
{
    // Without a direction bit there is nothing to scroll, so no window is made and none is left
    // active.
    EXPECT_EQ(Start(0), nullptr);
    EXPECT_EQ(VXMiddleScrollWnd::GetActive(), nullptr);
}

} // namespace
