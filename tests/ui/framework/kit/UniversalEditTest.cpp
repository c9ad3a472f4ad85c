/*
 * Checks the in-place editor frame: which keys it keeps, which it passes to its owner, and what it
 * reports about focus, drop-down and value. Reports reach the sink as a pair of code and key, or
 * the parent window as a message when no sink is set. In the expected pairs 0 stands for a key
 * handed over, 1 for the end of editing, 2 for the focus leaving, 3 for a changed value and 4 for
 * an opened drop-down. Open creates and shows a frame of a given kind, and Press plays a key
 * through the full message path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/LayoutRect.h"

namespace {

class CUniversalEditTestSink : public IVXEditFrameSink {
public:
    int OnEditFrameNotify(VXEditFrame*, int nCode, int nKey) override
    {
        m_aNotices.push_back({nCode, nKey});
        return 1;
    }
    std::vector<std::pair<int, int>> m_aNotices;
};

// Stands in for the combo box's drop-down: runs the test's step while the list is open.
class CUniversalEditTestPopup : public IVXComboPopup {
public:
    // The result is written through a reference to the test's own variable, so it can still be
    // read when the popup is gone.
    CUniversalEditTestPopup(std::function<void()> fnWhileOpen, int& nClosedAccepting)
        : m_fnWhileOpen(std::move(fnWhileOpen)), m_nClosedAccepting(nClosedAccepting)
    {
    }
    // The test's step runs inside this call, so anything it does, such as pressing a key, happens
    // while the combo box regards its list as open. The data is borrowed and kept for Close, which
    // must therefore come after Show.
    bool Show(VXComboData& data, const VXRect&) override
    {
        m_pData = &data;
        m_fnWhileOpen();
        return true;
    }
    void Close() override { m_nClosedAccepting = m_pData->accept; }

private:
    std::function<void()> m_fnWhileOpen;
    int& m_nClosedAccepting;
    VXComboData* m_pData = nullptr;
};

class UniversalEditTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 300, 300)));
        m_spFrame = MakeVXWnd<VXEditFrame>(false);
    }
    void TearDown() override
    {
        // The factories are global, and the one for popups may hold references to a test's local
        // variables. They are reset here, before the windows go, so that nothing calls into a test
        // that has ended.
        SetVXEditFrameFactories(SVXEditFrameFactories());
        SetVXComboPopupFactory(nullptr);
        m_spFrame.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // The sink is set between Create and ShowAt, because showing can already report something:
    // kind 4 opens its drop-down at that point.
    void Open(int nKind)
    {
        ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), nKind));
        m_spFrame->sink = &m_sink;
        m_spFrame->ShowAt(VXRect(10, 10, 200, 40), true);
        Pump();
    }
    // Ctrl and Shift are pressed before the key and released after it in the opposite order. Each
    // message is first offered to PreTranslateChain, which is where a key can be taken before the
    // edit sees it; a message taken there is neither translated nor dispatched. A plain dispatch
    // loop would bypass that step.
    void Press(BYTE nKey, bool bCtrl = false, bool bShift = false)
    {
        if (bCtrl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
        CInputInjector::TypeKey(nKey);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
        if (bCtrl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (PreTranslateChain(&msg, nullptr))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    CUniversalEditTestSink m_sink;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXEditFrame> m_spFrame;
};

TEST_F(UniversalEditTest, KeysEndOrSteerEditingByKind)
{
    struct SCase {
        int nKind;
        BYTE nKey;
        bool bCtrl;
        std::vector<std::pair<int, int>> aNotices;
        int nEndReason;
        const char* szWhy;
        bool bShift = false;
    };
    // End reason 0 means editing goes on, 1 that it was cancelled and 2 that it was confirmed.
    // Both endings send the same notice, so the reason is what tells them apart.
    const SCase kCases[] = {
        {0, VK_RETURN, false, {{1, 0}}, 2, "Enter confirms"},
        {0, VK_ESCAPE, false, {{1, 0}}, 1, "Escape cancels"},
        {0, VK_RETURN, true, {{0, VK_RETURN}}, 0, "Ctrl+Enter goes to the owner as a key"},
        {1, VK_RETURN, false, {}, 0, "Enter in a multi-line editor stays in the text"},
        {0, VK_DOWN, false, {{0, VK_DOWN}}, 0, "Down goes to the owner"},
        {1, VK_DOWN, false, {}, 0, "Down moves in a multi-line text"},
        {0, VK_NEXT, false, {{0, VK_NEXT}}, 0, "Page Down goes to the owner"},
        {0, VK_HOME, false, {}, 0, "Home alone stays in the text"},
        {0, VK_END, true, {{0, VK_END}}, 0, "Ctrl+End goes to the owner"},
        {0, VK_TAB, false, {{0, VK_TAB}}, 0, "Tab goes to the owner"},
        {0, VK_UP, false, {{0, VK_UP}}, 0, "Shift+Up without a drop-down goes to the owner", true},
        {6, VK_UP, false, {{0, VK_UP}}, 0, "Up in a drop-down kind goes to the owner"},
        {6, VK_UP, false, {}, 0, "Shift+Up stays in a drop-down kind", true},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Replacing the frame destroys the one of the case before. The notices are cleared
        // afterwards, so that nothing it may have reported on its way out counts for this case.
        m_spFrame = MakeVXWnd<VXEditFrame>(false);
        m_sink.m_aNotices.clear();
        Open(c.nKind);
        Press(c.nKey, c.bCtrl, c.bShift);
        EXPECT_EQ(m_sink.m_aNotices, c.aNotices);
        EXPECT_EQ(m_spFrame->GetEndReason(), c.nEndReason);
    }
}

TEST_F(UniversalEditTest, EscapeWithAnOpenDropDownOnlyClosesIt)
{
    int nOpened = 0;
    // Starts at -1, so a list that was never closed can be told from one closed with 0, without
    // accepting.
    int nClosedAccepting = -1;
    SetVXComboPopupFactory([&] {
        return std::make_unique<CUniversalEditTestPopup>(
            [&] {
                ++nOpened;
                // Runs while the list is open, within the call that shows the frame. This Escape
                // may close the list but must not end the editing.
                Press(VK_ESCAPE);
            },
            nClosedAccepting);
    });
    Open(4);
    EXPECT_EQ(nOpened, 1) << "kind 4 opens its drop-down when shown with the focus";
    EXPECT_EQ(nClosedAccepting, 0) << "Escape closed the list without taking its choice";
    EXPECT_EQ(m_sink.m_aNotices, (std::vector<std::pair<int, int>>{{4, 0}})) << "only the opened drop-down";
    // With the list closed the same key now reaches the editor and cancels it.
    Press(VK_ESCAPE);
    EXPECT_EQ(m_sink.m_aNotices, (std::vector<std::pair<int, int>>{{4, 0}, {1, 0}}));
    EXPECT_EQ(m_spFrame->GetEndReason(), 1);
}

TEST_F(UniversalEditTest, ComboKindsHoldAKitComboBoxWithItsValueList)
{
    struct SCase {
        int nKind;
        int nDropListOnly;
        bool bMultiChoice;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {2, 0, false, "editable"},
        {4, 1, false, "a drop list"},
        {5, 0, true, "editable with several choices"},
        {6, 0, false, "editable with one choice"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_spFrame = MakeVXWnd<VXEditFrame>(false);
        // Set before Create and different from a comma, so the value can come back right only if
        // the list uses the editor's separator.
        m_spFrame->separator = u"|";
        ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), c.nKind));
        m_spFrame->sink = &m_sink;
        VXComboBox* pCombo = m_spFrame->GetCombo();
        ASSERT_NE(pCombo, nullptr);
        EXPECT_EQ(GetWindowLongW(pCombo->GetHwnd(), GWL_ID), static_cast<LONG>(VXEditFrame::c_nIdCombo));
        EXPECT_EQ(pCombo->dropListOnly, c.nDropListOnly);
        EXPECT_EQ(m_spFrame->GetValueList()->IsMultiSelect(), c.bMultiChoice);
        EXPECT_EQ(m_spFrame->GetValueList()->GetOwner(), pCombo);
        m_sink.m_aNotices.clear();
        // The blanks around the separator are dropped when the text is split, so "a | b" is read
        // back as "a|b". Setting two choices at once is reported as one change.
        m_spFrame->SetValueText(u"a | b");
        EXPECT_EQ(m_spFrame->GetValueText(), CWString(u"a|b")) << "split and joined at the editor's separator";
        EXPECT_EQ(m_sink.m_aNotices, (std::vector<std::pair<int, int>>{{3, 0}})) << "the value changed";
    }
    EXPECT_FALSE(MakeVXWnd<VXEditFrame>(false)->Create(VXWndRef::FromWnd(m_spParent.get()), 7)) << "unknown kind";
}

TEST_F(UniversalEditTest, FocusLeavingReportsOnceAndMovesInsideDoNot)
{
    // Kind 3 has both an edit and a button, so the focus can move between two children of the same
    // frame.
    Open(3);
    ASSERT_NE(m_spFrame->GetEdit(), nullptr);
    SetFocus(m_spFrame->GetButton()->GetHwnd());
    Pump();
    EXPECT_TRUE(m_sink.m_aNotices.empty()) << "the focus stayed inside the editor";
    // Going back to the edit is another move inside. Only the step from there to the parent leaves
    // the frame, which accounts for the single notice.
    SetFocus(m_spFrame->GetEdit()->GetHwnd());
    SetFocus(m_spParent->GetHwnd());
    Pump();
    EXPECT_EQ(m_sink.m_aNotices, (std::vector<std::pair<int, int>>{{2, 0}}));
}

// The owner lays the editor out again while the user types (its row moved, its page grew): the
// text typed so far stays, and the next key goes after it instead of replacing it.
TEST_F(UniversalEditTest, ALayoutWhileTypingKeepsWhatWasTyped)
{
    ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), 0));
    // The value is set before the frame is shown, so "Old" is there when the editor gets the focus
    // and the first key replaces it.
    m_spFrame->SetValueText(u"Old");
    m_spFrame->ShowAt(VXRect(10, 10, 200, 40), true);
    Pump();
    Press('Z');
    // A new place, so the layout really happens. If showing the frame again selected the text, E
    // would replace the Z and the result would be "ed".
    m_spFrame->ShowAt(VXRect(10, 50, 200, 80), true);
    Press('E');
    Press('D');
    EXPECT_EQ(m_spFrame->GetValueText(), CWString(u"zed"));
}

TEST_F(UniversalEditTest, TextChangesAreReportedAndNothingAfterDestruction)
{
    Open(0);
    CInputInjector::Character(u'x');
    Pump();
    // The report of a text change comes with a delay, so the clock has to move before it can be
    // counted.
    Clock().Advance(1000);
    Pump();
    EXPECT_EQ(m_sink.m_aNotices, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_EQ(m_spFrame->GetValueText(), CWString(u"x"));
    m_spFrame->Destroy();
    m_sink.m_aNotices.clear();
    // The sink answers 1 to every notice, so a result of 0 shows that it was not asked.
    EXPECT_EQ(m_spFrame->Notify(1, 0), 0);
    EXPECT_TRUE(m_sink.m_aNotices.empty());
}

TEST_F(UniversalEditTest, WithoutASinkTheParentIsTold)
{
    ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), 0));
    // No sink was set after Create, so the notice takes the other way, as a message to the parent
    // window.
    m_spFrame->Notify(VXEditFrame::c_nCodeKey, VK_TAB);
    EXPECT_TRUE(m_spParent->Saw(WM_UNIVERSAL_EDIT_NOTIFY));
    EXPECT_EQ(0x88A8u, WM_UNIVERSAL_EDIT_NOTIFY) << "the message other windows know it by";
}

TEST_F(UniversalEditTest, LayoutTwiceWithTheSameAreaDoesNothingTheSecondTime)
{
    Open(0);
    VXLayoutRect area;
    area.InitFromSize(150, 24);
    m_spFrame->LayoutChildren(area);
    RECT rc{};
    GetClientRect(m_spFrame->GetEdit()->GetHwnd(), &rc);
    EXPECT_EQ(rc.right, 150);
    // The edit is shrunk behind the frame's back. A second layout that really ran would bring it
    // back to 150, so a width of 20 proves that it was skipped.
    SetWindowPos(m_spFrame->GetEdit()->GetHwnd(), nullptr, 0, 0, 20, 20, SWP_NOZORDER);
    m_spFrame->LayoutChildren(area);
    GetClientRect(m_spFrame->GetEdit()->GetHwnd(), &rc);
    EXPECT_EQ(rc.right, 20) << "the same area is not laid out again";
}

} // namespace
