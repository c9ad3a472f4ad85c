/*
 * Runs a real modal dialog and checks how its data moves between members and controls when it is
 * operated by keyboard. The test body sets a script and calls DoModal; the script then runs inside
 * the modal loop, started by a message that OnInitDialog posts. Press injects a key and empties
 * the message queue itself, so its effect can be checked on the next line. A responder stands in
 * for message boxes: it records the text and posts the following script step. The fixture has to
 * install the input hooks, the owner window and the responder before DoModal starts.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Controls.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/WinThread.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Keyboard.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"

namespace {

// The order of the controls is the tab order that the key sequences rely on. WS_GROUP on 1010
// opens the radio group and WS_GROUP on IDOK closes it, so the group is exactly 1010 to 1012. The
// ids must agree with those in DoDataExchange.
constexpr const char* kAfxDialogTestTemplate = R"(caption "Afx Data"
size 0 0 220 120
font "MS Shell Dlg" 8
style WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME|DS_SETFONT
control Edit 1001 "" 7 7 80 12 WS_TABSTOP|WS_BORDER|0x80
control Edit 1002 "" 7 22 80 12 WS_TABSTOP|WS_BORDER|0x80
control Button 1003 "&Remember" 7 40 80 10 WS_TABSTOP|BS_AUTOCHECKBOX
control Button 1010 "&Slow" 107 18 60 10 WS_GROUP|WS_TABSTOP|BS_AUTORADIOBUTTON
control Button 1011 "&Medium" 107 30 60 10 BS_AUTORADIOBUTTON
control Button 1012 "&Fast" 107 42 60 10 BS_AUTORADIOBUTTON
control Button IDOK "OK" 107 99 50 14 WS_GROUP|WS_TABSTOP|BS_DEFPUSHBUTTON
control Button IDCANCEL "Cancel" 163 99 50 14 WS_TABSTOP
)";

constexpr UINT kAfxDialogTestStep = WM_USER + 70;

// A dialog whose test script runs in steps inside its own modal loop: step 0 right after
// OnInitDialog, each further step when the script posts kAfxDialogTestStep again.
class CAfxDialogTestData : public CDialog {
public:
    CWString m_strName = u"Abba";
    int m_nCount = 5;
    int m_nRemember = BST_UNCHECKED;
    // An index into the radio group, counted from 0: 1 selects control 1011.
    int m_nSpeed = 1;
    CButton m_remember;
    // May be empty; a step message is then consumed without effect.
    std::function<void(CAfxDialogTestData&, int nStep)> m_fnScript;

    // One routine serves both directions: it fills the controls from the members when the dialog
    // opens and reads them back on OK. DDV_MinMaxInt is given no control id, so it has to follow
    // the DDX_Text of 1002 directly for a refusal to fall on that field.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1001, m_strName);
        DDX_Text(pDX, 1002, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 99);
        DDX_Check(pDX, 1003, m_nRemember);
        DDX_Control(pDX, 1003, m_remember);
        DDX_Radio(pDX, 1010, m_nSpeed);
    }
    BOOL OnInitDialog() override
    {
        // The base class comes first, because step 0 expects the controls to be filled already.
        CDialog::OnInitDialog();
        // Posted, not sent, so the script starts from the modal loop after this function has
        // returned.
        PostMessage(kAfxDialogTestStep, 0);
        // TRUE leaves the initial focus to the dialog, which the first test expects on control
        // 1001.
        return TRUE;
    }
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM, LRESULT&) override
    {
        // Returning false leaves every other message to its normal handling.
        if (nMessage != kAfxDialogTestStep)
            return false;
        if (m_fnScript)
            m_fnScript(*this, static_cast<int>(wParam));
        return true;
    }
    int GetFocusId() const { return ::GetDlgCtrlID(::GetFocus()); }
};

class AfxDialogTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        // The parsed template is copied into a member because InitModalIndirect receives a pointer
        // to it, and the dialog is created later, in DoModal.
        auto parsed = ParseDialogTemplate(kAfxDialogTestTemplate, u"AfxData");
        ASSERT_TRUE(parsed.IsOk());
        m_template = parsed.Value();
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0));
        m_dialog.InitModalIndirect(&m_template, &m_owner);
        AfxSetMessageBoxResponder([this](LPCWSTR pszText, UINT) {
            // The message is stored before the step number is taken from the count, so the first
            // refusal posts step 1 and the second posts step 2.
            m_astrMessages.emplace_back(pszText);
            // The next step runs once the refused OK is over.
            m_dialog.PostMessage(kAfxDialogTestStep, static_cast<WPARAM>(m_astrMessages.size()));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Removed first, since the responder captures this fixture and must not outlive it.
        AfxSetMessageBoxResponder(nullptr);
        m_owner.DestroyWindow();
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }
    // One key press, handled at once as the dialog's loop would: the injector sends keys to
    // the window that has the focus when they are pressed.
    static void Press(BYTE nVirtualKey)
    {
        CInputInjector::TypeKey(nVirtualKey);
        MSG msg;
        // Runs until the queue is empty, so a step posted while the key is being handled is also
        // run here, nested inside the script step that pressed the key.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The dialog gets the message first, because Tab, Enter and Escape act on the dialog
            // as a whole. Only what it declines is translated and dispatched to the focused
            // control.
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
    // Digits and letters.
    static void Type(std::u16string_view svText)
    {
        // Virtual-key codes of letters equal their capitals and those of digits equal the digit
        // itself: u'z' becomes 'Z', u'4' stays '4'. Only lower-case letters and digits are meant
        // to be passed.
        for (char16_t ch : svText)
            Press(static_cast<BYTE>(ch >= u'a' ? ch - u'a' + u'A' : ch));
    }

    CDialogTemplate m_template;
    CWnd m_owner;
    CAfxDialogTestData m_dialog;
    std::vector<std::u16string> m_astrMessages;
};

TEST_F(AfxDialogTest, MembersFillTheControlsAndComeBackEditedByKeyboardOnEnter)
{
    bool bOwnerDisabled = false;
    m_dialog.m_fnScript = [&](CAfxDialogTestData& dlg, int) {
        EXPECT_EQ(dlg.GetDlgItemText(1001), CWString(u"Abba"));
        EXPECT_EQ(dlg.GetDlgItemText(1002), CWString(u"5"));
        EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, 1011), BST_CHECKED);
        EXPECT_EQ(dlg.GetFocusId(), 1001);
        EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, 1003)), &dlg.m_remember);
        // Stored from inside the loop, because the owner is enabled again by the time DoModal
        // returns.
        bOwnerDisabled = !::IsWindowEnabled(m_owner.m_hWnd);
        // Tab into the count (its text selected), type over it, tick the box, move the radio.
        Press(VK_TAB);
        // Replaces the selected "5". If the text were not selected, the result would have three
        // digits and fail the range of 1 to 99.
        Type(u"42");
        Press(VK_TAB);
        Press(VK_SPACE);
        EXPECT_EQ(dlg.m_remember.GetCheck(), BST_CHECKED);
        // Tab enters the radio group at its checked button, 1011, and Down moves the check to
        // 1012. The index thus goes from 1 to 2, the value expected below.
        Press(VK_TAB);
        Press(VK_DOWN);
        Press(VK_RETURN);
    };
    EXPECT_EQ(m_dialog.DoModal(), IDOK);
    EXPECT_TRUE(bOwnerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(m_owner.m_hWnd));
    EXPECT_EQ(m_dialog.m_hWnd, nullptr);
    EXPECT_EQ(m_dialog.m_strName, CWString(u"Abba"));
    EXPECT_EQ(m_dialog.m_nCount, 42);
    EXPECT_EQ(m_dialog.m_nRemember, BST_CHECKED);
    EXPECT_EQ(m_dialog.m_nSpeed, 2);
    EXPECT_TRUE(m_astrMessages.empty());
}

TEST_F(AfxDialogTest, ARefusedNumberKeepsTheDialogOpenWithTheFieldSelectedForRetyping)
{
    std::vector<int> anFocus;
    std::vector<LRESULT> anSelection;
    m_dialog.m_fnScript = [&](CAfxDialogTestData& dlg, int nStep) {
        // Steps 1 and 2 each follow a refusal, so focus and selection are noted before the step
        // changes anything.
        if (nStep > 0) {
            anFocus.push_back(dlg.GetFocusId());
            anSelection.push_back(dlg.GetDlgItem(1002)->SendMessage(EM_GETSEL));
        }
        if (nStep == 0) {
            dlg.SetDlgItemText(1002, u"abc");
            Press(VK_RETURN);
        } else if (nStep == 1) {
            dlg.SetDlgItemText(1002, u"500");
            // Moves the focus away first, to show that the refusal itself brings it back to 1002.
            dlg.GotoDlgCtrl(dlg.GetDlgItem(1001));
            Press(VK_RETURN);
        } else {
            // Typed without clearing the field: the refused "500" is still selected, so the result
            // is 7 and not a longer number.
            Type(u"7");
            Press(VK_RETURN);
        }
    };
    EXPECT_EQ(m_dialog.DoModal(), IDOK);
    EXPECT_EQ(m_astrMessages, (std::vector<std::u16string>{u"Enter a whole number.", u"Enter a number from 1 to 99."}));
    EXPECT_EQ(anFocus, (std::vector<int>{1002, 1002}));
    // EM_GETSEL returns the start in the low word and the end in the high word. Both "abc" and
    // "500" have three characters, so 0 to 3 is the whole text.
    EXPECT_EQ(anSelection, (std::vector<LRESULT>{MAKELRESULT(0, 3), MAKELRESULT(0, 3)}));
    EXPECT_EQ(m_dialog.m_nCount, 7);
}

TEST_F(AfxDialogTest, EscapeCancelsWithoutSavingWhatWasTyped)
{
    m_dialog.m_fnScript = [&](CAfxDialogTestData&, int) {
        // Changes the text in control 1001 only. The member keeps "Abba" because Cancel does not
        // read the controls back.
        Type(u"zz");
        Press(VK_ESCAPE);
    };
    EXPECT_EQ(m_dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(m_dialog.m_strName, CWString(u"Abba"));
    EXPECT_TRUE(::IsWindowEnabled(m_owner.m_hWnd));
}

} // namespace
