/*
 * Drives an auto-completing combo box with injected keystrokes and checks the text and the
 * selection its edit field ends up with. A test starts from a box holding Rock, Rockabilly and
 * Jazz, with empty text and the focus in the edit field, because injected characters go to the
 * focused window. Input is followed by a pump, so the expectations see the box after it has
 * reacted.
 */
#include "ui/framework/controls/AutoCompleteCombo.h"

#include "AfxControlTestSupport.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Keyboard.h"

namespace {

class AutoCompleteComboTest : public afxctl_test::CAfxControlTest {
protected:
    void SetUp() override
    {
        afxctl_test::CAfxControlTest::SetUp();
        ASSERT_TRUE(m_combo.Create(RECT{10, 10, 210, 34}, &m_parent));
        m_combo.SetItems({CWString(u"Rock"), CWString(u"Rockabilly"), CWString(u"Jazz")});
        m_combo.SetText(CWString());
        ::SetFocus(Edit());
        AfxPump();
    }
    void TearDown() override
    {
        // The combo box is destroyed before its parent, which the base TearDown takes down.
        m_combo.DestroyWindow();
        afxctl_test::CAfxControlTest::TearDown();
    }
    HWND Edit() const { return ::GetDlgItem(m_combo.m_hWnd, 1001); }
    void Type(const char16_t* psz)
    {
        for (; *psz; ++psz)
            CInputInjector::Character(*psz);
        AfxPump();
    }
    // The low word is the start and the high word the end, so a caret without a selection reads as
    // two equal numbers, such as (10, 10).
    std::pair<int, int> Selection() const
    {
        const DWORD nSelection = m_combo.GetEditSel();
        return {LOWORD(nSelection), HIWORD(nSelection)};
    }

    CAutoCompleteCombo m_combo;
};

TEST_F(AutoCompleteComboTest, HasAnEditFieldAndKeepsItsItemsInOrder)
{
    EXPECT_EQ(static_cast<DWORD>(CBS_DROPDOWN), m_combo.GetStyle() & 0x3) << "typed text needs an edit field";
    EXPECT_NE(nullptr, Edit());
    EXPECT_EQ(0u, m_combo.GetStyle() & CBS_SORT);
    EXPECT_EQ(CWString(u"Jazz"), m_combo.GetLBText(2));
}

TEST_F(AutoCompleteComboTest, OnlyAUniquePrefixCompletesWithTheUntypedRestSelected)
{
    Type(u"Ro");
    EXPECT_EQ(CWString(u"Ro"), m_combo.GetWindowText()) << "Rock and Rockabilly both match";
    // "Rocka" rules out Rock. Five characters are typed and Rockabilly has ten, so the completed
    // rest is selected from 5 to 10.
    Type(u"cka");
    EXPECT_EQ(CWString(u"Rockabilly"), m_combo.GetWindowText());
    EXPECT_EQ(std::make_pair(5, 10), Selection());
}

TEST_F(AutoCompleteComboTest, TypedCaseIsKeptAndDeletingNeverCompletesAgain)
{
    Type(u"j");
    EXPECT_EQ(CWString(u"jazz"), m_combo.GetWindowText());
    EXPECT_EQ(std::make_pair(1, 4), Selection());
    CInputInjector::TypeKey(VK_BACK);
    AfxPump();
    EXPECT_EQ(CWString(u"j"), m_combo.GetWindowText()) << "Backspace removed the completion only";
}

TEST_F(AutoCompleteComboTest, TabTakesTheWholeItemOnlyWhileACompletionIsShown)
{
    Type(u"rocka");
    CInputInjector::TypeKey(VK_TAB);
    AfxPump();
    EXPECT_EQ(CWString(u"Rockabilly"), m_combo.GetWindowText()) << "the item's own case";
    EXPECT_EQ(std::make_pair(10, 10), Selection());
    EXPECT_EQ(::GetFocus(), Edit()) << "the Tab was taken";

    MSG msg{};
    msg.hwnd = Edit();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_FALSE(m_combo.PreTranslateMessage(&msg)) << "no completion shown: Tab moves on";
}

TEST_F(AutoCompleteComboTest, SetTextSelectsAnItemIgnoringCaseElseShowsTheText)
{
    // The returned 1 tells that an item matched and is not its index: Jazz stands at 2. The
    // committed text keeps the caller's case.
    EXPECT_EQ(1, m_combo.SetText(CWString(u"jAZZ")));
    EXPECT_EQ(2, m_combo.GetCurSel());
    EXPECT_EQ(CWString(u"jAZZ"), m_combo.GetCommittedText());
    m_combo.SetText(CWString(u"Blues"));
    EXPECT_EQ(-1, m_combo.GetCurSel());
    EXPECT_EQ(CWString(u"Blues"), m_combo.GetWindowText());
    EXPECT_EQ(std::make_pair(0, 5), Selection());

    CInputInjector::TypeKey(VK_ESCAPE);
    AfxPump();
    EXPECT_TRUE(m_combo.WasEscapePressed());
}

} // namespace
