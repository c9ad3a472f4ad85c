/*
 * Drives the step control through its step methods, its trackbar and its edit, and checks the text
 * it shows, the value it keeps and the WM_VX_STEPNOTIFY messages it sends out. The first three
 * tests create the control directly under a recording parent window; two of them count the notices
 * that arrive there. The two typing tests take a control from AddStepControl inside a heap-made
 * container and work on its edit. Notices are posted, not sent, so messages have to be pumped
 * before a count means anything.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/controls/Trackbar.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/kit/StepCtrl.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

class StepCtrlTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 400, 300), true, WS_POPUP | WS_VISIBLE));
    }
    // The parent goes before the base class tears down, the reverse of SetUp, so the window never
    // outlives the environment it was created in.
    void TearDown() override
    {
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    // Returns the notices that arrived since the previous call. Pumping first brings in those
    // still waiting in the queue, and clearing the record afterwards makes the next count start at
    // zero; messages of other kinds are dropped with it.
    int CountNotices()
    {
        Pump();
        const auto n = std::count(m_parent.m_anMessages.begin(), m_parent.m_anMessages.end(), WM_VX_STEPNOTIFY);
        m_parent.m_anMessages.clear();
        return static_cast<int>(n);
    }

    CRecordingWnd m_parent;
};

TEST_F(StepCtrlTestFixture, TheDisplayFormatsShowTheValue)
{
    struct SCase {
        int nFormat;
        double dValue;
        const char16_t* pszFormat;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {VXStepCtrl::FormatFactor, 1.5, u"", u"+1.50x", "a signed factor"},
        {VXStepCtrl::FormatFactor, -0.25, u"", u"-0.25x", "a negative factor"},
        {VXStepCtrl::FormatFactor, 0.0, u"", u"+0.00x", "zero counts as positive"},
        {VXStepCtrl::FormatInteger, 2.5, u"", u"3", "rounded half away from zero"},
        {VXStepCtrl::FormatInteger, -2.5, u"", u"-3", "rounded half away from zero below zero"},
        {VXStepCtrl::FormatCustom, 12.34, u"%.1f min", u"12.3 min", "the owner's format"},
        {VXStepCtrl::FormatSignCustom, -3.0, u"%.1f dB", u"-3.0 dB", "a sign and the format of the size"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXStepCtrl ctrl;
        // The range is wide enough for every value in the table, so what the label shows comes
        // from the format alone and not from clamping.
        ctrl.minimum = -10;
        ctrl.maximum = 100;
        ctrl.displayFormat = c.nFormat;
        ctrl.format = c.pszFormat;
        ASSERT_TRUE(ctrl.Create(1, VXWndRef::FromWnd(&m_parent)));
        ctrl.SetValue(false, true, c.dValue);
        EXPECT_EQ(ctrl.valueLabel.GetText(), CWString(c.pszExpected));
        ctrl.Destroy();
    }
}

TEST_F(StepCtrlTestFixture, ValuesAreClampedAndOnlyChangesArePosted)
{
    VXStepCtrl ctrl;
    ctrl.maximum = 10;
    ctrl.step = 4;
    ASSERT_TRUE(ctrl.Create(1, VXWndRef::FromWnd(&m_parent)));
    ctrl.SetValue(false, false, 8);
    EXPECT_EQ(CountNotices(), 0) << "a silent set";
    // From 8 a step of 4 would reach 12; the value stops at 10 and still counts as a change, hence
    // one notice.
    ctrl.OnStepUp();
    EXPECT_EQ(ctrl.value, 10) << "clamped to the maximum";
    EXPECT_EQ(CountNotices(), 1);
    ctrl.OnStepUp();
    EXPECT_EQ(CountNotices(), 0) << "at the maximum nothing changes";
    // The step starts from the clamped 10, giving 6. Had the control kept the unclamped 12, the
    // result would be 8.
    ctrl.OnStepDown();
    EXPECT_EQ(ctrl.value, 6);
    EXPECT_EQ(CountNotices(), 1);
    // The disabled text replaces the number on the label only; the value 6 survives and is shown
    // again once the window is enabled.
    ctrl.disabledText = u"Off";
    ctrl.EnableWindow(false);
    EXPECT_EQ(ctrl.valueLabel.GetText(), CWString(u"Off"));
    ctrl.EnableWindow(true);
    EXPECT_EQ(ctrl.valueLabel.GetText(), CWString(u"6"));
    ctrl.Destroy();
}

TEST_F(StepCtrlTestFixture, TheVerticalTrackbarHasTheMaximumAtTheTop)
{
    VXStepCtrl ctrl;
    ctrl.minimum = 0;
    ctrl.maximum = 2;
    ctrl.trackbarPositions = 100;
    ASSERT_TRUE(ctrl.Create(2, VXWndRef::FromWnd(&m_parent)));
    // 0.5 in a range of 0 to 2 is a quarter, or 25 of 100 positions. With the maximum at position
    // 0 the thumb stands at 100 - 25 = 75.
    ctrl.SetValue(false, true, 0.5);
    EXPECT_EQ(::SendMessageW(ctrl.trackbar.GetHwnd(), TBM_GETPOS, 0, 0), 75) << "a quarter from the bottom";
    ::SendMessageW(ctrl.trackbar.GetHwnd(), TBM_SETPOS, TRUE, 0);
    ::SendMessageW(ctrl.GetHwnd(), WM_VSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(ctrl.trackbar.GetHwnd()));
    // Position 0 is the top and so maps back to the maximum. The single notice counted next covers
    // everything since the control was created, which shows that the SetValue above posted none.
    EXPECT_DOUBLE_EQ(ctrl.value, 2.0);
    EXPECT_EQ(CountNotices(), 1);
    ctrl.Destroy();
}

TEST_F(StepCtrlTestFixture, TypingInTheEditSetsTheValueEvenWhenEqual)
{
    VXStepCtrl* pCtrl = nullptr;
    {
        auto* pContainer = new VXContainerWnd();
        ASSERT_TRUE(VXWnd::Create(pContainer, 0, u"Halvora Step Test Container", u"", WS_CHILD | WS_VISIBLE, 0, nullptr,
                                  true, true, VXRect(0, 0, 300, 40), VXWndRef::FromWnd(&m_parent)));
        m_parent.m_anMessages.clear();
        pCtrl = AddStepControl(*pContainer);
        ASSERT_NE(pCtrl, nullptr);
        EXPECT_EQ(pContainer->FindChild(VXWndRef::FromWnd(pCtrl)), 0);
        pCtrl->SetValue(false, true, 5);
        VXBasicWnd* pEdit = pCtrl->edit.GetRegisteredWnd();
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(pEdit->GetWindowText(), CWString(u"5"));
        int nNotices = 0;
        // Added after the first SetValue, so the counter sees what the typed texts cause. The
        // lambda holds a reference to the local counter; the container is destroyed before that
        // local goes out of scope.
        pContainer->AddMessageHandler(WM_VX_STEPNOTIFY, [&nNotices](WPARAM, LPARAM) -> LRESULT {
            ++nNotices;
            return 0;
        });
        struct SStep {
            const char16_t* pszTyped;
            double dExpected;
        };
        // "5.0" equals the 5 already set and must notify all the same, "7,5" shows that a comma is
        // read as the decimal separator, and "500" is cut to 100.
        for (const SStep& s : {SStep{u"5.0", 5.0}, SStep{u"7,5", 7.5}, SStep{u"500", 100.0}}) {
            // The edit tells its parent of the change as typing does.
            pEdit->SetWindowText(s.pszTyped);
            EXPECT_DOUBLE_EQ(pCtrl->value, s.dExpected);
        }
        Pump();
        EXPECT_EQ(nNotices, 3) << "typed values always notify";
        EXPECT_EQ(pEdit->GetWindowText(), CWString(u"100")) << "a clamped value is written back";
        pContainer->Destroy();
        VXMessageWnd::DeleteWhenIdle(pContainer);
    }
}

TEST_F(StepCtrlTestFixture, TypingOnAfterAClampedValueGoesOnAtItsEnd)
{
    auto* pContainer = new VXContainerWnd();
    ASSERT_TRUE(VXWnd::Create(pContainer, 0, u"Halvora Step Test Container", u"", WS_CHILD | WS_VISIBLE, 0, nullptr,
                              true, true, VXRect(0, 0, 300, 40), VXWndRef::FromWnd(&m_parent)));
    VXStepCtrl* pCtrl = AddStepControl(*pContainer);
    ASSERT_NE(pCtrl, nullptr);
    ::SetWindowPos(pCtrl->GetHwnd(), nullptr, 0, 0, 300, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
    pCtrl->SetValue(false, true, 0);
    Pump();
    // Injected keys go to the window that has the focus, so the edit itself must be focused before
    // the first key.
    VXBasicWnd* pEdit = pCtrl->edit.GetRegisteredWnd();
    ASSERT_NE(pEdit, nullptr);
    ::SetFocus(pEdit->GetHwnd());
    Pump();
    // Each key as a user types it, the edit's change report due before the next.
    const auto type = [&](BYTE nKey) {
        CInputInjector::TypeKey(nKey);
        Pump();
        // Moves the test clock on by a second, so that a change report the edit delays has run,
        // and any clamped text has been written back, before the next key arrives.
        Clock().Advance(1000);
        Pump();
    };
    for (BYTE nKey : {BYTE('5'), BYTE('0'), BYTE('0')})
        type(nKey);
    EXPECT_EQ(pEdit->GetWindowText(), CWString(u"100")) << "500 is clamped to the maximum";
    // Works only if writing back "100" left the caret behind the last digit: at the front
    // Backspace would remove nothing, and with the text selected it would remove all of it.
    type(VK_BACK);
    EXPECT_EQ(pEdit->GetWindowText(), CWString(u"10")) << "Backspace takes the clamped value's last digit";
    EXPECT_DOUBLE_EQ(pCtrl->value, 10.0);
    type('5');
    EXPECT_EQ(pEdit->GetWindowText(), CWString(u"100")) << "typing goes on after a clamp: 105 is clamped again";
    pContainer->Destroy();
    VXMessageWnd::DeleteWhenIdle(pContainer);
}

} // namespace
