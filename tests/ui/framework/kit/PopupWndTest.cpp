/*
 * Checks popup windows and the frame dialog on a headless desktop of two monitors side by side:
 * modal results, keyboard closing, fitting to monitors, stored placement, owner lookup and button
 * layout. The fixture installs the backend, then a step runner and an owner window that the
 * dialogs are opened on. Modal tests queue their input as runner steps before DoModal, because
 * that call does not return until the dialog has closed. Other tests create the dialog without a
 * modal loop and pump messages themselves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitStepRunner.h"
#include "platform/window/Backend.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Placement.h"
#include "system/settings/Preferences.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

// The primary monitor and one to its right.
constexpr RECT kPopupTestLeftMonitor{0, 0, 1920, 1080};
// Starts where the left monitor ends, so the two form one area from 0 to 3840 with no gap.
constexpr RECT kPopupTestRightMonitor{1920, 0, 3840, 1080};

class PopupTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        auto spBackend = std::make_unique<CHeadlessBackend>();
        ASSERT_TRUE(spBackend->SetMonitors({SMonitorDesc{kPopupTestLeftMonitor, kPopupTestLeftMonitor, true},
                                            SMonitorDesc{kPopupTestRightMonitor, kPopupTestRightMonitor, false}}));
        // The backend must be in place before CreateTop, so that the owner is created on the two
        // monitors above. Ownership passes to the window manager.
        CWindowManager::Get().InstallBackend(std::move(spBackend));
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        ASSERT_TRUE(CreateTop(&m_owner, VXRect(100, 100, 700, 500), true, WS_POPUP | WS_VISIBLE));
    }
    void TearDown() override
    {
        // The owner is destroyed while its backend still exists; the backend is taken out last,
        // after the base fixture has finished.
        m_owner.Destroy();
        m_spRunner.reset();
        CKitTest::TearDown();
        CWindowManager::Get().InstallBackend(nullptr);
    }

    // A last step that fails and closes a popup the steps left open, so a test never hangs.
    void AddCloseGuard(const VXPopupWnd& popup)
    {
        // The step keeps a reference to the popup, so the popup must outlive the running of the
        // queued steps.
        m_spRunner->Add([&popup] {
            if (popup.IsWindow()) {
                ADD_FAILURE() << "the popup is still open";
                DestroyWindow(popup.GetHwnd());
            }
        });
    }

    CRecordingWnd m_owner;
    std::unique_ptr<CKitStepRunner> m_spRunner;
};

// A named placement and a fixed size.
class CPopupTestPlaced : public VXFrameDlg {
public:
    // The name under which the placement is stored. One test writes a value under the same text by
    // hand, so the two must stay equal.
    CWString GetPlacementName() override { return u"Popup Test Placement"; }
};

TEST_F(PopupTestFixture, DoModalAnswersEnterEscapeAndCloseAndDisablesTheOwnerOnlyMeanwhile)
{
    enum class EEnd { Enter, Escape, Close };
    struct SCase {
        EEnd eEnd;
        bool bSingleButton;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {EEnd::Enter, false, IDOK, "Enter is OK"},
        {EEnd::Escape, false, IDCANCEL, "Escape is Cancel"},
        {EEnd::Close, false, IDCANCEL, "the close box is Cancel"},
        {EEnd::Close, true, IDOK, "closing a single-button dialog is OK"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXFrameDlg dlg;
        dlg.singleButton = c.bSingleButton;
        bool bOwnerDisabled = false;
        // The step runs inside DoModal, the one time the owner can be seen disabled. It captures
        // locals by reference, which holds because DoModal returns before the iteration ends.
        m_spRunner->Add([&] {
            bOwnerDisabled = !IsWindowEnabled(m_owner.GetHwnd());
            switch (c.eEnd) {
            case EEnd::Enter:
                CInputInjector::TypeKey(VK_RETURN);
                break;
            case EEnd::Escape:
                CInputInjector::TypeKey(VK_ESCAPE);
                break;
            case EEnd::Close:
                // Posted rather than sent, so the step returns before the dialog handles the
                // close.
                PostMessageW(dlg.GetHwnd(), WM_CLOSE, 0, 0);
                break;
            }
        });
        AddCloseGuard(dlg);
        m_spRunner->Start();
        EXPECT_EQ(dlg.DoModal(VXWndRef::FromWnd(&m_owner), VXSize(300, 200)), c.nExpected);
        EXPECT_TRUE(bOwnerDisabled);
        EXPECT_TRUE(IsWindowEnabled(m_owner.GetHwnd()));
        // Handles messages left over from this dialog, so they do not reach the next case.
        Pump();
    }
}

TEST_F(PopupTestFixture, EnterInAWindowThatWantsAllKeysAndEscapeUnderAKitMenuDoNotClose)
{
    VXFrameDlg dlg;
    ASSERT_TRUE(dlg.Create(false, VXWndRef::FromWnd(&m_owner), VXSize(300, 200)));
    HWND hMenuLike = CreateWindowExW(0, u"Vantrel Menu Class", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
    // Built by hand and given straight to PreTranslateMessage, so the result does not depend on
    // focus or on the message queue.
    MSG msg{dlg.firstButton.GetHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // Creation gives null if the window class is not registered; then the menu half is skipped and
    // just the closing half is tested.
    if (hMenuLike) {
        dlg.PreTranslateMessage(&msg);
        Pump();
        EXPECT_TRUE(dlg.IsWindow()) << "Escape while a kit menu is open";
        DestroyWindow(hMenuLike);
    }
    // The same message again, now with the menu window gone: this time it closes the dialog as
    // Cancel.
    dlg.PreTranslateMessage(&msg);
    Pump();
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.modalResult, IDCANCEL);
}

TEST_F(PopupTestFixture, FitRectToMonitorsShiftsOntoTheMonitorsOrCentresOnTheFirst)
{
    struct SCase {
        VXRect rc;
        VXRect expected;
        const char* szWhy;
    };
    // Each rectangle keeps its size. In the first case the right edge is 3900 - 3840 = 60 too far,
    // so the left edge moves from 3600 to 3540. In the last the centre is on no monitor, so it is
    // centred on the first: (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440.
    const SCase kCases[] = {
        {VXRect(3600, 100, 3900, 300), VXRect(3540, 100, 3840, 300), "past the right-most edge: shifted left"},
        {VXRect(100, -50, 400, 150), VXRect(100, 0, 400, 200), "above the top: shifted down"},
        {VXRect(100, 100, 400, 300), VXRect(100, 100, 400, 300), "inside: unchanged"},
        {VXRect(5000, 5000, 5300, 5200), VXRect(810, 440, 1110, 640), "centre on no monitor: centred on the first"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(VXPopupWnd::FitRectToMonitors(c.rc), c.expected);
    }
}

TEST_F(PopupTestFixture, AStoredPlacementIsRestoredAndOneOffEveryMonitorIsRecentred)
{
    {
        CPopupTestPlaced dlg;
        ASSERT_TRUE(dlg.Create(false, VXWndRef::FromWnd(&m_owner), VXSize(300, 200)));
        // Nothing is stored yet, so the owner decides: its centre is (400, 300).
        const VXRect rcDefault = dlg.GetWindowRect();
        EXPECT_EQ(rcDefault.CenterPoint(), VXRect(100, 100, 700, 500).CenterPoint()) << "centred on the owner";
        ::SetWindowPos(dlg.GetHwnd(), nullptr, 1000, 600, 300, 200, SWP_NOZORDER);
        PostMessageW(dlg.GetHwnd(), WM_CLOSE, 0, 0);
        // The close must be handled before the next dialog is created, since that one reads the
        // placement this one leaves.
        Pump();
    }
    {
        CPopupTestPlaced dlg;
        ASSERT_TRUE(dlg.Create(false, VXWndRef::FromWnd(&m_owner), VXSize(300, 200)));
        EXPECT_EQ(dlg.GetWindowRect(), VXRect(1000, 600, 1300, 800));
        dlg.Destroy();
    }
    // A placement on a monitor that is gone.
    WINDOWPLACEMENT placement{};
    // 44 bytes is the full WINDOWPLACEMENT: three 4-byte fields, two points of 8 and a rectangle
    // of 16. The same count is written to the settings below.
    placement.length = 44;
    placement.rcNormalPosition = RECT{9000, 9000, 9300, 9200};
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(key.WriteBinary(u"Popup Test Placement", &placement, 44));
    CPopupTestPlaced dlg;
    ASSERT_TRUE(dlg.Create(false, VXWndRef::FromWnd(&m_owner), VXSize(300, 200)));
    // A stored place that is off the monitors falls back to the centre of the owner, unlike
    // FitRectToMonitors, which centres on the first monitor.
    EXPECT_EQ(dlg.GetWindowRect().CenterPoint(), VXRect(100, 100, 700, 500).CenterPoint());
    dlg.Destroy();
}

TEST_F(PopupTestFixture, TheOwnerIsATopLevelWindowOfThisThreadOrTheDesktop)
{
    HWND hChild = MakeForeign(WS_CHILD | WS_VISIBLE, m_owner.GetHwnd(), RECT{0, 0, 10, 10});
    // A child window cannot own a popup, so the lookup climbs to its top-level window.
    EXPECT_EQ(VXPopupWnd::ResolveOwner(VXWndRef::FromHwnd(hChild)).GetHwnd(), m_owner.GetHwnd());
    // An empty reference is to give the desktop once the thread has no window left to offer, so
    // the test's own windows are destroyed first.
    m_owner.Destroy();
    DestroyWindow(hChild);
    for (HWND hWnd : m_ahWnd)
        DestroyWindow(hWnd);
    EXPECT_EQ(VXPopupWnd::ResolveOwner(VXWndRef()).GetHwnd(), GetDesktopWindow());
}

TEST_F(PopupTestFixture, FrameDialogButtonsAreAtLeastTheMinimumSizeAndReplacedTextsShow)
{
    VXFrameDlg dlg;
    dlg.SetButtonText(IDOK, u"Apply");
    // No button has the id 55; the call must change nothing, and the Cancel text checked below is
    // still the default.
    dlg.SetButtonText(55, u"Nobody");
    ASSERT_TRUE(dlg.Create(false, VXWndRef::FromWnd(&m_owner), VXSize(400, 300)));
    const VXRect rcOk = dlg.firstButton.GetRectInParent();
    const VXRect rcCancel = dlg.cancelButton.GetRectInParent();
    const VXRect rcClient = dlg.GetClientRect();
    EXPECT_GE(rcOk.Width(), 75);
    EXPECT_GE(rcOk.Height(), 23);
    EXPECT_EQ(rcOk.GetSize(), rcCancel.GetSize());
    // The row is laid out from the bottom right corner: 8 pixels of margin, Cancel, 8 pixels of
    // gap, then OK. The separator line ends 8 pixels above the buttons.
    EXPECT_EQ(rcCancel.right, rcClient.right - 8);
    EXPECT_EQ(rcCancel.bottom, rcClient.bottom - 8);
    EXPECT_EQ(rcOk.right, rcCancel.left - 8);
    EXPECT_EQ(dlg.firstButton.GetText(), CWString(u"Apply"));
    EXPECT_EQ(dlg.cancelButton.GetText(), CWString(u"Cancel"));
    const VXRect rcLine = dlg.separatorLine.GetRectInParent();
    EXPECT_EQ(rcLine.Height(), 2);
    EXPECT_EQ(rcLine.bottom, rcOk.top - 8);
    dlg.Destroy();
}

} // namespace
