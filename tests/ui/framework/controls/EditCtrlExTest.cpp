/*
 * Exercises an extended edit control on real windows: its cue, colours, keyboard handling and
 * ideal size. The tests create one or two edits as children of a parent window, drive them by
 * calls, messages or injected keys, and read the outcome through the control's getters or plain
 * messages. Edits that have a window are destroyed before the base fixture is torn down.
 */
#include "ui/framework/controls/EditCtrlEx.h"

#include "AfxControlTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Keyboard.h"
#include "system/tools/ProductInfo.h"

namespace {

class EditCtrlExTest : public afxctl_test::CAfxControlTest {
protected:
    void TearDown() override
    {
        // Not every test creates both edits, so each handle is checked first.
        for (CEditCtrlEx* pEdit : {&m_edit, &m_other})
            if (pEdit->m_hWnd)
                pEdit->DestroyWindow();
        afxctl_test::CAfxControlTest::TearDown();
    }
    CEditCtrlEx m_edit;
    CEditCtrlEx m_other;
};

TEST_F(EditCtrlExTest, TheCueIsShownBesideTheTextNeverAsIt)
{
    ASSERT_TRUE(m_edit.Create(&m_parent, 5, true, false, CLR_INVALID, 100, RECT{10, 10, 200, 34}, 0, CLR_INVALID));
    // The last argument sets the enabled state: 0 leaves the window disabled, the 1 further down
    // enables it again.
    m_edit.SetText(CWString(), CWString(u"Search"), 0);
    EXPECT_EQ(CWString(), m_edit.GetText());
    EXPECT_EQ(CWString(), m_edit.GetWindowText()) << "the cue is no text";
    char16_t szCue[32] = {};
    m_edit.SendMessage(EM_GETCUEBANNER, reinterpret_cast<WPARAM>(szCue), 32);
    EXPECT_EQ(std::u16string(u"Search"), szCue);
    EXPECT_FALSE(m_edit.IsWindowEnabled());

    // Text and cue are equal on purpose: telling them apart by comparing strings would give an
    // empty text here.
    m_edit.SetText(CWString(u"Search"), CWString(u"Search"), 1);
    EXPECT_EQ(CWString(u"Search"), m_edit.GetText()) << "a text equal to the cue is still the text";
    EXPECT_TRUE(m_edit.IsWindowEnabled());
}

TEST_F(EditCtrlExTest, ColoursComeFromTheProductOrTheCallerThroughTheReflectedNotice)
{
    ASSERT_TRUE(m_edit.Create(&m_parent, 5, false, false, CLR_INVALID, 100, RECT{10, 10, 200, 34}, 0, CLR_INVALID));
    // No colours were given, so the getters fall back to the product's values. The mask drops the
    // top byte, as an RGB colour uses the low 24 bits.
    EXPECT_EQ(GetProductInfoInt(24) & 0xFFFFFF, m_edit.GetTextColour());
    EXPECT_EQ(GetProductInfoInt(27) & 0xFFFFFF, m_edit.GetBackColour());
    m_edit.SetAlternateBackground(true);
    // CLR_INVALID leaves the background to the product, so the alternate value 29 shows instead of
    // 27.
    m_edit.SetColours(RGB(1, 2, 3), CLR_INVALID);
    EXPECT_EQ(GetProductInfoInt(29) & 0xFFFFFF, m_edit.GetBackColour());

    m_edit.SetColours(RGB(10, 20, 30), RGB(200, 210, 220));
    const HDC hDC = CreateCompatibleDC(nullptr);
    // An edit asks its parent for colours, and the parent hands the message back to the edit.
    // Sending it by hand with a memory DC lets the test read the result from the DC and the brush.
    const auto hBrush = reinterpret_cast<HBRUSH>(
        m_parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hDC), reinterpret_cast<LPARAM>(m_edit.m_hWnd)));
    EXPECT_EQ(RGB(10, 20, 30), GetTextColor(hDC));
    EXPECT_EQ(RGB(200, 210, 220), GetBkColor(hDC));
    LOGBRUSH brush{};
    ASSERT_TRUE(GetObjectW(hBrush, sizeof(brush), &brush));
    EXPECT_EQ(RGB(200, 210, 220), brush.lbColor);
    DeleteDC(hDC);
}

TEST_F(EditCtrlExTest, CtrlASelectsEverythingAndAMultiLineEditWantsAllKeys)
{
    ASSERT_TRUE(m_edit.Create(&m_parent, 5, false, false, CLR_INVALID, 100, RECT{10, 10, 200, 34}, 0, CLR_INVALID));
    m_edit.SetText(CWString(u"hello world"), CWString());
    // Keys go to the focused window, so this must precede the injected input.
    m_edit.SetFocus();
    m_edit.SetSel(2, 2);
    CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
    CInputInjector::TypeKey('A');
    CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
    AfxPump();
    int nStart = -1;
    int nEnd = -1;
    m_edit.GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_EQ(11, nEnd);
    EXPECT_EQ(CWString(u"hello world"), m_edit.GetText()) << "the key was taken, not typed";

    ASSERT_TRUE(m_other.Create(&m_parent, 6, false, true, CLR_INVALID, 100, RECT{10, 40, 200, 90}, 0, CLR_INVALID));
    // These flags make a dialog leave Tab, Enter and the arrows to the edit instead of navigating
    // with them.
    EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS,
              m_other.SendMessage(WM_GETDLGCODE));
}

TEST_F(EditCtrlExTest, IdealSizeAddsTheEdgeAndFrameAndScalesWithLines)
{
    ASSERT_TRUE(m_edit.Create(&m_parent, 5, false, false, CLR_INVALID, 100, RECT{10, 10, 200, 34}, 0, CLR_INVALID));
    ASSERT_TRUE(m_other.Create(&m_parent, 6, true, false, CLR_INVALID, 100, RECT{10, 40, 200, 64}, 3, CLR_INVALID));
    for (CEditCtrlEx* pEdit : {&m_edit, &m_other})
        pEdit->SetText(CWString(u"Some words"), CWString());
    const SIZE plain = m_edit.GetIdealSize(1);
    const SIZE framed = m_other.GetIdealSize(1);
    // An edge of 1 and a frame of 3 on both sides add 2 * (1 + 3) = 8.
    EXPECT_EQ(plain.cx + 8, framed.cx);
    EXPECT_EQ(plain.cy + 8, framed.cy);
    EXPECT_GT(plain.cx, 4 + 30);
    EXPECT_EQ(2 * plain.cy, m_edit.GetIdealSize(2).cy);

    const RECT insets = m_other.GetTextInsets();
    EXPECT_GE(insets.left, 2) << "the left margin and the edge";
    EXPECT_GE(insets.right, 2);
}

} // namespace
