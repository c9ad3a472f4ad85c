// The text viewer: view mode copies the text as it opens and cannot be edited; a text over the
// clipboard's 2 MB is shown but not copied, and the note says so; edit mode keeps the saved text.

#include "dialogs/sysinfo/TextEditorDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/controls/Edit.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/controls/EditClipboard.h"

namespace {

// Opens the text viewer in view or edit mode and checks the clipboard, the edit control's style
// and which buttons and notes are visible. Open hands over the text and mode, then creates and
// shows the window, and Item finds its controls by id. The clipboard outlasts a single dialog, so
// each test first puts "before" on it and can then tell a copy from no copy.
class TextEditorDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        // The window is destroyed while the UI thread is still attached.
        m_dialog.DestroyWindow();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    void Open(const CWString& strText, int nMode)
    {
        // The content must be set before Create, because view mode copies the text while the
        // dialog opens.
        m_dialog.SetContent(strText, u"System Info", nMode);
        ASSERT_TRUE(m_dialog.Create(kTextEditorDlgId));
        m_dialog.ShowWindow(SW_SHOW);
    }
    HWND Item(int nId) const { return ::GetDlgItem(m_dialog.GetSafeHwnd(), nId); }

    CTextEditorDlg m_dialog;
};

TEST_F(TextEditorDlgTest, ViewModeCopiesTheTextAndLocksIt)
{
    PutEditTextOnClipboard(nullptr, u"before");
    Open(u"Line one\r\nLine two", kTextEditorView);
    EXPECT_EQ(GetEditTextFromClipboard(nullptr).ToUtf8(), "Line one\r\nLine two");
    EXPECT_EQ(m_dialog.GetWindowText().ToUtf8(), "System Info");
    EXPECT_TRUE(::GetWindowLongPtrW(Item(kTextEditorEdit), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(::IsWindowVisible(Item(IDOK)));
    EXPECT_FALSE(::IsWindowVisible(Item(kTextEditorCopy)));
    EXPECT_TRUE(::IsWindowVisible(Item(kTextEditorNote)));
    EXPECT_EQ(m_dialog.GetDlgItemText(kTextEditorNote).ToUtf8(), "This text has been copied to the clipboard.");
    EXPECT_EQ(m_dialog.GetDlgItemText(IDCANCEL).ToUtf8(), "Exit");
}

TEST_F(TextEditorDlgTest, ATextOverTwoMegabytesIsShownButNotCopied)
{
    PutEditTextOnClipboard(nullptr, u"before");
    // 1,100,000 UTF-16 units take 2,200,000 bytes, just over 2 MB. The limit therefore counts
    // bytes: by characters this text would be far below it.
    const CWString strLong(std::u16string(1100000, u'x').c_str());
    Open(strLong, kTextEditorView);
    EXPECT_EQ(GetEditTextFromClipboard(nullptr).ToUtf8(), "before");
    // The length is compared to show that the edit control holds the whole text and cuts nothing
    // off.
    EXPECT_EQ(m_dialog.GetDlgItemText(kTextEditorEdit).GetLength(), strLong.GetLength());
    EXPECT_EQ(m_dialog.GetDlgItemText(kTextEditorNote).ToUtf8(),
              "This text is too long to be copied to the clipboard.");
}

TEST_F(TextEditorDlgTest, EditModeSavesTheEditedText)
{
    PutEditTextOnClipboard(nullptr, u"before");
    Open(u"draft", kTextEditorEditMode);
    EXPECT_EQ(GetEditTextFromClipboard(nullptr).ToUtf8(), "before") << "nothing copied when editing";
    EXPECT_TRUE(::IsWindowVisible(Item(IDOK)));
    EXPECT_FALSE(::GetWindowLongPtrW(Item(kTextEditorEdit), GWL_STYLE) & ES_READONLY);
    ::SetDlgItemTextW(m_dialog.GetSafeHwnd(), kTextEditorEdit, u"final");
    // GetText is asked only after OnOK, which has to take the text out of the control first.
    m_dialog.OnOK();
    EXPECT_EQ(m_dialog.GetText().ToUtf8(), "final");
}

} // namespace
