/*
 * Tests a helper that shows, places and moves the scroll bars of a host window, first on its own
 * and then through a multi-line edit. SetScroll gives a bar its maximum, page, line step and
 * position; Prepare then decides which bars show and shrinks the caller's rectangle to make room
 * for them. Scroll and TakeWheel turn scroll codes and wheel deltas into positions held inside the
 * range.
 */
#include "ui/framework/controls/ScrollBarHelper.h"

#include <gtest/gtest.h>

#include "../KitTestSupport.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/WinUser.h"
#include "ui/framework/controls/Edit.h"

namespace {

class ScrollBarHelperTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_host, VXRect(0, 0, 300, 200)));
    }
    void TearDown() override
    {
        m_host.Destroy();
        CKitTest::TearDown();
    }

    kit_test::CRecordingWnd m_host;
};

TEST_F(ScrollBarHelperTest, EachBarShowsByItsModeAndTakesItsRoomFromTheLayout)
{
    struct SCase {
        int nModeHorz;
        int nModeVert;
        int nMax;  // both bars
        int nPage; // both bars
        bool bHorz;
        bool bVert;
    };
    const SCase cases[] = {
        {kVXScrollBarNever, kVXScrollBarAlways, 0, 100, false, true},
        {kVXScrollBarAlways, kVXScrollBarNever, 0, 100, true, false},
        {kVXScrollBarNever, kVXScrollBarNever, 500, 100, false, false},
        {0, 0, 500, 100, true, true},  // the range exceeds the page
        {0, 0, 50, 100, false, false}, // it does not
    };
    // Bar thickness depends on the system's settings, so it is asked for instead of written as a
    // number.
    const int nVert = GetSystemMetrics(SM_CXVSCROLL);
    const int nHorz = GetSystemMetrics(SM_CYHSCROLL);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "modes " << c.nModeHorz << "/" << c.nModeVert << " max " << c.nMax);
        VXScrollBarHelper helper;
        // The ranges must be set before Prepare, because mode 0 compares the maximum with the page
        // to decide whether a bar shows.
        helper.SetScroll(SB_HORZ, c.nMax, c.nPage, 1, 0);
        helper.SetScroll(SB_VERT, c.nMax, c.nPage, 1, 0);
        VXRect rc(10, 10, 210, 160);
        helper.Prepare(m_host.GetHwnd(), rc, c.nModeHorz, c.nModeVert);
        EXPECT_EQ(c.bHorz, helper.IsShown(SB_HORZ));
        EXPECT_EQ(c.bVert, helper.IsShown(SB_VERT));
        EXPECT_EQ(c.bVert ? nVert : 0, helper.GetWidth(SB_VERT));
        // With both bars shown and a thickness of 17, for example, the right edge goes from 210 to
        // 193 and the bottom from 160 to 143.
        EXPECT_EQ(VXRect(10, 10, 210 - (c.bVert ? nVert : 0), 160 - (c.bHorz ? nHorz : 0)), rc);
        if (c.bVert) {
            // GetWindowRect answers in screen coordinates. They can be compared with the layout
            // numbers because the host was created at 0, 0.
            RECT rcBar{};
            GetWindowRect(helper.GetHwnd(SB_VERT), &rcBar);
            EXPECT_EQ(210 - nVert, rcBar.left);
            EXPECT_EQ(c.bHorz ? 160 - nHorz : 160, rcBar.bottom) << "the vertical bar stops above the horizontal one";
        }
        // The host is shared by all cases, so the bars of one case are removed before the next
        // helper makes its own.
        DestroyWindow(helper.GetHwnd(SB_HORZ));
        DestroyWindow(helper.GetHwnd(SB_VERT));
    }
}

TEST_F(ScrollBarHelperTest, ScrollCodesAndTheWheelMoveByTheLineStepInsideTheRange)
{
    VXScrollBarHelper helper;
    VXRect rc(0, 0, 200, 150);
    helper.SetScroll(SB_VERT, 200, 50, 10, 100);
    int nPos = -1;
    EXPECT_FALSE(helper.TakeWheel(-120, nPos)) << "no bar shown yet";
    helper.Prepare(m_host.GetHwnd(), rc, kVXScrollBarNever, kVXScrollBarAlways);

    EXPECT_EQ(110, helper.Scroll(SB_VERT, SB_LINEDOWN, 0));
    // A page is 50, so 110 becomes 60 and then 10; the third page up would reach -40 and is held
    // at 0.
    EXPECT_EQ(60, helper.Scroll(SB_VERT, SB_PAGEUP, 0));
    EXPECT_EQ(10, helper.Scroll(SB_VERT, SB_PAGEUP, 0));
    EXPECT_EQ(0, helper.Scroll(SB_VERT, SB_PAGEUP, 0)) << "held at the top";
    // Scroll keeps the position it returns, so it has to be put back to 100 for the wheel checks.
    helper.SetScroll(SB_VERT, 200, 50, 10, 100);

    ASSERT_TRUE(helper.TakeWheel(-120, nPos));
    EXPECT_EQ(130, nPos) << "three line steps a notch, downwards for a negative delta";
    // TakeWheel hands out the new position without storing it, so this call starts from 100 again
    // and not from 130: two notches up are 60, which gives 40. The ten notches down after it would
    // reach 400 and are held at 200.
    ASSERT_TRUE(helper.TakeWheel(240, nPos));
    EXPECT_EQ(40, nPos);
    ASSERT_TRUE(helper.TakeWheel(-1200, nPos));
    EXPECT_EQ(200, nPos) << "held at the maximum";
    DestroyWindow(helper.GetHwnd(SB_VERT));
}

TEST_F(ScrollBarHelperTest, AMultiLineEditScrollsByWheelAndByItsBarsArrows)
{
    VXWndPtr<VXEdit> spEdit = MakeVXWnd<VXEdit>();
    spEdit->multiLine = 1;
    ASSERT_TRUE(VXEdit::Create(spEdit.get(), VXWndRef::FromWnd(&m_host), false, 78));
    spEdit->MoveToRect(VXRect(10, 10, 210, 110));
    CWString strText;
    for (int i = 0; i < 40; ++i)
        strText += CWString(u"line\n");
    spEdit->SetWindowText(strText);
    Pump();
    const HWND hBar = spEdit->GetScrollBarHwnd();
    ASSERT_NE(nullptr, hBar);
    const int nLine = spEdit->GetLineHeight();
    ASSERT_GT(nLine, 0);
    spEdit->scrollY = 0;

    // The wheel delta travels in the high word of wParam. The cast to uint16_t turns -120 into
    // 0xFF88 first, so its sign bits do not spill past that word.
    SendMessageW(spEdit->GetHwnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0);
    EXPECT_EQ(3 * nLine, spEdit->scrollY);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    SendMessageW(hBar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(3 * nLine, info.nPos) << "the bar follows the wheel";

    // An arrow click reaches the edit as WM_VSCROLL with the bar's handle in lParam; one line back
    // from three leaves two.
    SendMessageW(spEdit->GetHwnd(), WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(hBar));
    EXPECT_EQ(2 * nLine, spEdit->scrollY);
    spEdit.reset();
}

} // namespace
