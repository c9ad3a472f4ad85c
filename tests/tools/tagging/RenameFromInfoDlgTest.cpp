// The "Rename, Move, & Copy Files" dialog on imported songs: the preview's cells as the rules
// change, the wait after typing, and what OK, a refused base path and Cancel keep.

#include "tools/tagging/RenameFromInfoDlg.h"

#include <gtest/gtest.h>

#include "platform/controls/Button.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/main/editors/ExpressionEdit.h"

namespace {

class RenameFromInfoDlgTest : public CLibraryToolTest {
protected:
    void TearDown() override
    {
        if (m_spDialog && m_spDialog->IsWindow())
            m_spDialog->Destroy();
        m_spDialog.reset();
        CLibraryToolTest::TearDown();
    }

    CRenameFromInfoDlg& Open(const CMediaInfoArray& files)
    {
        m_spDialog = MakeVXWnd<CRenameFromInfoDlg>(files);
        EXPECT_TRUE(m_spDialog->Create(false, VXWndRef(), VXSize(900, 460)));
        PumpAll();
        return *m_spDialog;
    }
    void Check(ERenameControl eControl, bool bChecked)
    {
        ::SendMessageW(m_spDialog->GetControl(eControl).GetHwnd(), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED,
                       0);
    }
    // Types a rule or a find text as the user does: the change report comes with it.
    void Type(ERenameControl eControl, const CWString& strText)
    {
        auto* pEdit = dynamic_cast<VXEdit*>(m_spDialog->GetControl(eControl).GetRegisteredWnd());
        ASSERT_NE(pEdit, nullptr);
        pEdit->SetText(strText, kVXEditNotifyNow);
    }
    CWString Cell(int nRow, int nColumn)
    {
        CWString strText;
        EXPECT_EQ(1, m_spDialog->GetPreviewList()->GetItemText(nRow, nColumn, strText));
        return strText;
    }
    static CWString Setting(const CWString& strName)
    {
        CSettingsKey key;
        (void)key.Open(kPreferencesKeyName);
        return key.ReadString(strName, u"<none>");
    }

    VXWndPtr<CRenameFromInfoDlg> m_spDialog;
};

TEST_F(RenameFromInfoDlgTest, ThePreviewFollowsTheRulesAfterTheWait)
{
    CMediaInfoArray files = ImportSongs(3);
    CRenameFromInfoDlg& dialog = Open(files);
    const CWString strAlbum = Utf(Music() / "Album");
    ASSERT_NE(dialog.GetPreviewList(), nullptr);
    EXPECT_EQ(CWString(u"Rename"), Cell(0, 0));
    EXPECT_EQ(strAlbum + u"/Song 0.mp3", Cell(0, 1));
    EXPECT_EQ(CWString(u"<no change>"), Cell(0, 2)) << "both rules off";

    Check(eRenameControlFilename, true);
    Type(eRenameControlFilenameRule, u"[Name] by [Artist]");
    EXPECT_TRUE(dialog.IsRefreshPending());
    EXPECT_EQ(CWString(u"<no change>"), Cell(1, 2)) << "the preview waits for the typing to stop";
    dialog.OnTimer(CRenameFromInfoDlg::c_nRefreshTimer);
    EXPECT_FALSE(dialog.IsRefreshPending());
    EXPECT_EQ(strAlbum + u"/Song 1 by Artist.mp3", Cell(1, 2));

    // Find and replace ignore case; the action word follows the action box at once.
    Check(eRenameControlFindReplace, true);
    Type(eRenameControlFind, u"/ALBUM/");
    Type(eRenameControlReplace, u"/Moved/");
    auto* pAction = dynamic_cast<VXComboBox*>(dialog.GetControl(eRenameControlAction).GetRegisteredWnd());
    ASSERT_NE(pAction, nullptr);
    (void)pAction->SelectIndex(eRenameCopyAndUpdate);
    dialog.RefreshPreview();
    EXPECT_EQ(CWString(u"Copy"), Cell(1, 0));
    EXPECT_EQ(Utf(Music() / "Moved") + u"/Song 1 by Artist.mp3", Cell(1, 2));
    CWString strTip;
    EXPECT_EQ(1, dialog.GetPreviewList()->GetItemTooltip(1, strTip));
    EXPECT_EQ(strAlbum + u"/Song 1.mp3   -to-\r\n" + Utf(Music() / "Moved") + u"/Song 1 by Artist.mp3", strTip);

    // Two files with one new path both show it; the dialog does not make them distinct.
    Type(eRenameControlFilenameRule, u"[Artist]");
    dialog.RefreshPreview();
    EXPECT_EQ(Cell(0, 2), Cell(2, 2));

    // A row past the list, or whose file left the library, has no text.
    CWString strText;
    EXPECT_EQ(0, dialog.GetPreviewList()->GetItemText(3, 1, strText));
    (void)FileMap()->RemoveFile(files.GetFileAt(2), true);
    EXPECT_EQ(0, dialog.GetPreviewList()->GetItemText(2, 1, strText));
}

TEST_F(RenameFromInfoDlgTest, OkKeepsTheSettingsAndHistoriesUnlessTheBasePathIsRefused)
{
    CMediaInfoArray files = ImportSongs(1);
    {
        CRenameFromInfoDlg& dialog = Open(files);
        Check(eRenameControlDirectories, true);
        Type(eRenameControlDirectoryRule, u"[Genre]/[Artist]");
        auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(dialog.GetControl(eRenameControlBasePath).GetRegisteredWnd());
        ASSERT_NE(pBrowse, nullptr);
        pBrowse->SetPath(u"");
        m_mapAnswers[u"Confirm Base Path"] = IDNO;
        dialog.OnOK();
        EXPECT_EQ(1U, Boxes(u"Confirm Base Path").size());
        EXPECT_TRUE(dialog.IsWindow()) << "No leaves the dialog open";
        EXPECT_EQ(CWString(u"<none>"), Setting(u"Rename From Info - Use Directory Rule"));

        m_mapAnswers[u"Confirm Base Path"] = IDYES;
        dialog.OnOK();
        EXPECT_FALSE(dialog.IsWindow());
    }
    EXPECT_EQ(CWString(u"1"), Setting(u"Rename From Info - Use Directory Rule"));
    EXPECT_EQ(CWString(u""), Setting(u"Rename From Info - Base Path"));
    EXPECT_EQ(CWString(u"0"), Setting(u"Rename From Info - Use Filename Rule"));
    EXPECT_EQ(CWString(u"1"), Setting(u"Rename From Info - Smart Multi-Artist Handling"));

    // The next dialog opens with what OK kept; its rule box shows the last rule, and the action
    // starts again at Rename. Cancel keeps nothing.
    CRenameFromInfoDlg& again = Open(files);
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(again.GetControl(eRenameControlDirectories).GetHwnd(), BM_GETCHECK, 0, 0));
    auto* pRule = dynamic_cast<CExpressionEdit*>(again.GetControl(eRenameControlDirectoryRule).GetRegisteredWnd());
    ASSERT_NE(pRule, nullptr);
    EXPECT_EQ(CWString(u"[Genre]/[Artist]"), pRule->GetText(0));
    EXPECT_EQ(eRenameMoveFiles, again.GetAction());
    Check(eRenameControlDirectories, false);
    again.OnCancel();
    EXPECT_EQ(CWString(u"1"), Setting(u"Rename From Info - Use Directory Rule"));
}

} // namespace
