// The expression edit: its stored recent list, the context menu's items and what they insert,
// the function help under the pointer and the Expression Editor dialog around it.

#include "ui/main/editors/ExpressionEdit.h"

#include <gtest/gtest.h>

#include "platform/window/Monitors.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/editors/ExpressionEditorDlg.h"

namespace {

// Creates the expression edit and its editor dialog under a plain parent window and checks their
// text, selection, menu contents and stored recent list. Stored and Store bypass the control and
// work on the settings key directly, so a test can see what was written or plant a value before a
// control is made. No menu is shown: BuildMenu fills a level that the test reads, and
// RunMenuChoice applies a choice as if it had been picked. The edit has to be released before its
// parent window is destroyed.
class ExpressionEditTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 400, 200)));
    }
    void TearDown() override
    {
        // The opener is set by a free function and not held by one edit, so an opener left by a
        // test would still be there in the next.
        SetExpressionEditorOpener(nullptr);
        m_spEdit.reset();
        m_parent.Destroy();
        CKitTest::TearDown();
    }

    // The fixture holds one edit at a time: a second call replaces the first, so a reference from
    // an earlier call must no longer be used.
    CExpressionEdit& Make(const CWString& strPresets, const CWString& strRecentName)
    {
        m_spEdit = MakeVXWnd<CExpressionEdit>();
        EXPECT_TRUE(m_spEdit->Create(VXWndRef::FromWnd(&m_parent), 7, strPresets, strRecentName));
        m_spEdit->MoveToRect(VXRect(0, 0, 300, 24));
        return *m_spEdit;
    }
    // The fallback text tells a value that was never written apart from one that was stored empty.
    static CWString Stored(const CWString& strName)
    {
        CSettingsKey key;
        OpenSettingsKey(kExpressionEditSettingsKey, key);
        return key.ReadString(strName + u" - MRU", u"<none>");
    }
    static void Store(const CWString& strName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kExpressionEditSettingsKey, key, kSettingsCreate));
        key.WriteString(strName + u" - MRU", strValue);
    }
    static std::vector<CWString> Captions(const VXMenuLevel& level)
    {
        std::vector<CWString> astr;
        for (int n = 0; n < level.GetCount(); ++n)
            astr.push_back(level.GetItem(n)->text);
        return astr;
    }
    // The first call collapses the selection at the anchor, and the second moves only the caret
    // away from it. Select(1, 3) on "abcdef" thus covers "bc".
    void Select(int nAnchor, int nCaret)
    {
        m_spEdit->SetSelectionPos(VXEditPos(0, nAnchor), kVXEditMoveBoth);
        m_spEdit->SetSelectionPos(VXEditPos(0, nCaret), kVXEditMoveCaret);
    }

    kit_test::CRecordingWnd m_parent;
    VXWndPtr<CExpressionEdit> m_spEdit;
};

using TextList = std::vector<CWString>;

TEST_F(ExpressionEditTest, TheRecentListIsStoredAsCountedTokensMostRecentFirst)
{
    CExpressionEdit& edit = Make(u"", u"Column");
    edit.SetText(u"Left([Name],3)", kVXEditNotifyNone);
    edit.SaveRecent(true, false);
    edit.SetText(u"[Artist]", kVXEditNotifyNone);
    edit.SaveRecent(true, false);
    // Each token is a length, a colon and the text. The first token holds the version, 1, the
    // second the number of entries, 2, and then the entries follow: "[Artist]" has 8 characters
    // and "Left([Name],3)" has 14.
    EXPECT_EQ(Stored(u"Column"), CWString(u"(1:1)(1:2)(8:[Artist])(14:Left([Name],3))"));

    // An equal entry ignoring case gives way; an empty text joins only when asked, and the
    // list is written either way.
    edit.SetText(u"LEFT([name],3)", kVXEditNotifyNone);
    edit.SaveRecent(true, false);
    EXPECT_EQ(edit.GetRecent().GetCount(), 2);
    EXPECT_EQ(edit.GetRecent()[0], CWString(u"LEFT([name],3)"));
    // Plants a different value so that the next save can be seen to write: its empty text adds no
    // entry, yet the stored list must come back in full.
    Store(u"Column", u"changed elsewhere");
    edit.SetText(u"", kVXEditNotifyNone);
    edit.SaveRecent(true, false);
    EXPECT_EQ(edit.GetRecent().GetCount(), 2);
    EXPECT_EQ(Stored(u"Column"), CWString(u"(1:1)(1:2)(14:LEFT([name],3))(8:[Artist])"));
    edit.SaveRecent(true, true);
    EXPECT_EQ(edit.GetRecent()[0], CWString());

    // A new control starts with the latest entry; another version loads as an empty list.
    CExpressionEdit& again = Make(u"[Album]|[Genre]", u"Column");
    EXPECT_EQ(again.GetRecent().GetCount(), 3);
    EXPECT_EQ(again.GetText(0), CWString());
    // The first token says version 2, so the entry "x" is ignored. With no recent entry to start
    // from, the edit shows the first preset instead.
    Store(u"Other", u"(1:2)(1:1)(1:x)");
    EXPECT_EQ(Make(u"[Album]|[Genre]", u"Other").GetRecent().GetCount(), 0);
    EXPECT_EQ(m_spEdit->GetText(0), CWString(u"[Album]"));
}

TEST_F(ExpressionEditTest, WithoutARecentNameThereIsNoRecentMenuAndNothingIsStored)
{
    CExpressionEdit& edit = Make(u"", u"");
    edit.SetText(u"[Artist]", kVXEditNotifyNone);
    edit.SaveRecent(true, false);
    CSettingsKey key;
    // Holds both when the key was never created and when it exists without values, since either
    // means that nothing was stored.
    EXPECT_FALSE(OpenSettingsKey(kExpressionEditSettingsKey, key) && !key.GetValueNames().IsEmpty());
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_parent), nullptr);
    edit.BuildMenu(*pRoot);
    const TextList astrCaptions = Captions(*pRoot);
    EXPECT_EQ(std::count(astrCaptions.begin(), astrCaptions.end(), CWString(u"Recent")), 0);
    EXPECT_EQ(std::count(astrCaptions.begin(), astrCaptions.end(), CWString(u"Expression Editor...")), 1);
}

TEST_F(ExpressionEditTest, TheMenuOffersRecentEntriesPresetsAndTheEditor)
{
    CExpressionEdit& edit = Make(u"[Album]|[Genre]", u"Column");
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_parent), nullptr);
    edit.BuildMenu(*pRoot);
    ASSERT_GE(pRoot->GetCount(), 4);
    EXPECT_EQ(Captions(*pRoot->GetItem(0)->submenu), (TextList{u"No Recent Entries", u"", u"Clear Recent List"}));
    // The presets arrive as one string and are split at the bar, one menu item for each part.
    EXPECT_EQ(Captions(*pRoot->GetItem(1)->submenu), (TextList{u"[Album]", u"[Genre]"}));
    // Functions are listed sorted, as "Name(...)", and insert "Name()".
    const VXMenuLevel* pFunctions = nullptr;
    // Searched by caption, so the test does not depend on where the functions stand among the
    // other items.
    for (int n = 0; n < pRoot->GetCount(); ++n)
        if (pRoot->GetItem(n)->text == u"Insert Function")
            pFunctions = pRoot->GetItem(n)->submenu.get();
    ASSERT_NE(pFunctions, nullptr);
    const TextList astrFunctions = Captions(*pFunctions);
    EXPECT_TRUE(std::is_sorted(astrFunctions.begin(), astrFunctions.end(),
                               [](const CWString& a, const CWString& b) { return a.CompareNoCase(b) < 0; }));
    EXPECT_NE(std::find(astrFunctions.begin(), astrFunctions.end(), CWString(u"Left(...)")), astrFunctions.end());

    // A preset replaces the whole text; the editor item hands the text to the dialog.
    edit.RunMenuChoice(kExpressionMenuEntry, u"[Genre]");
    EXPECT_EQ(edit.GetText(0), CWString(u"[Genre]"));
    // This opener takes the dialog's place and joins everything it was given into the expression,
    // so the resulting text shows that the edit's text, presets and recent name all arrived.
    // Returning true makes the edit take over the changed text.
    SetExpressionEditorOpener(
        [](CWString& strExpression, const CWString& strPresets, const CWString& strRecentName, const VXWndRef&) {
            strExpression = strExpression + u" & " + strPresets + u" & " + strRecentName;
            return true;
        });
    edit.RunMenuChoice(kExpressionMenuEditor, CWString());
    EXPECT_EQ(edit.GetText(0), CWString(u"[Genre] & [Album]|[Genre] & Column"));
}

TEST_F(ExpressionEditTest, InsertedFieldsReplaceAPartialSelectionAndFunctionsGoAtTheEnd)
{
    CExpressionEdit& edit = Make(u"", u"");
    edit.SetText(u"abcdef", kVXEditNotifyNone);
    Select(1, 3);
    edit.RunMenuChoice(kExpressionMenuField, u"[Artist]");
    EXPECT_EQ(edit.GetText(0), CWString(u"a[Artist]def"));
    // With the whole text selected, a field is added at the end instead of wiping the expression.
    // Only a partial selection, such as "bc" above, is replaced.
    edit.SelectAll();
    edit.RunMenuChoice(kExpressionMenuField, u"[Album]");
    EXPECT_EQ(edit.GetText(0), CWString(u"a[Artist]def[Album]"));

    edit.SetText(u"xyz", kVXEditNotifyNone);
    Select(0, 1);
    edit.RunMenuChoice(kExpressionMenuFunction, u"Left()");
    EXPECT_EQ(edit.GetText(0), CWString(u"xyzLeft()"));
    EXPECT_TRUE(edit.IsSelectionEmpty());
    // "xyzLeft()" has 9 characters, so offset 8 puts the caret between the parentheses, ready for
    // the arguments.
    EXPECT_EQ(edit.GetSelection().caret.offset, 8);
}

TEST(ExpressionEditHelpTest, OnlyTheFirstCallOfAFunctionInALineHasItsHelp)
{
    // The first name starts at 0 and its bracket is at 4. Help still shows at 5, just past the
    // bracket, but not at 6. Offset 13 is inside the second "Left", which starts at 12 and gets no
    // help.
    const CWString strLine(u"Left([A],1) Left([B],2)");
    EXPECT_TRUE(CExpressionEdit::GetFunctionHelpAt(strLine, 0).IsNotEmpty());
    EXPECT_TRUE(CExpressionEdit::GetFunctionHelpAt(strLine, 5).IsNotEmpty());
    EXPECT_TRUE(CExpressionEdit::GetFunctionHelpAt(strLine, 6).IsEmpty());
    EXPECT_TRUE(CExpressionEdit::GetFunctionHelpAt(strLine, 13).IsEmpty());
}

TEST_F(ExpressionEditTest, TheEditorDialogPlacesTheNameRowAndKeepsItsTextsWhenClosed)
{
    auto spDialog = MakeVXWnd<CExpressionEditorDlg>(u"[Artist]", u"", u"Column", u"My Column", true);
    ASSERT_TRUE(spDialog->Create(false, VXWndRef::FromWnd(&m_parent), VXSize(550, 350)));
    Pump();
    CExpressionEdit* pEdit = spDialog->GetExpressionEdit();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->GetText(0), CWString(u"[Artist]"));
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_parent), nullptr);
    pEdit->BuildMenu(*pRoot);
    const TextList astrCaptions = Captions(*pRoot);
    // Inside the dialog the menu leaves out the item that would open the same dialog again.
    EXPECT_EQ(std::count(astrCaptions.begin(), astrCaptions.end(), CWString(u"Expression Editor...")), 0);

    RECT rcEdit{};
    RECT rcDialog{};
    ::GetWindowRect(pEdit->GetHwnd(), &rcEdit);
    ::GetClientRect(spDialog->GetHwnd(), &rcDialog);
    // Window rectangles are in screen coordinates, so the edit's corner is converted to the
    // dialog's client area before it is compared with the layout constants. The name row pushes
    // the edit down by one row and one gap.
    POINT pt{rcEdit.left, rcEdit.top};
    ::ScreenToClient(spDialog->GetHwnd(), &pt);
    EXPECT_EQ(pt.x, VXFrameDlg::c_nMargin + CExpressionEditorDlg::kBoxLeft);
    EXPECT_EQ(pt.y, VXFrameDlg::c_nMargin + CExpressionEditorDlg::kRowHeight + CExpressionEditorDlg::kRowGap);

    pEdit->SetText(u"Left([Name],3)", kVXEditNotifyNone);
    // Closing by cancel still keeps the edited text and the name, and saves the expression as the
    // single recent entry. The starting text "[Artist]" was replaced before the save and is not in
    // the list.
    spDialog->OnCancel();
    EXPECT_EQ(spDialog->GetExpression(), CWString(u"Left([Name],3)"));
    EXPECT_EQ(spDialog->GetName(), CWString(u"My Column"));
    EXPECT_EQ(Stored(u"Column"), CWString(u"(1:1)(1:1)(14:Left([Name],3))"));
}

} // namespace
