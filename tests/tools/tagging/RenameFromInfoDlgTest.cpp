// The "Rename, Move, & Copy Files" dialog on imported songs: the preview's cells as the rules
// change, the wait after typing, long paths as they are drawn, and what OK, a refused base
// path and Cancel keep.

#include "tools/tagging/RenameFromInfoDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/gdi/Drawing.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/DrawContext.h"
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

// Which pixels of a cell differ from its most common colour, its background.
std::vector<bool> CellInk(HDC hDC, const VXRect& rc)
{
    std::map<COLORREF, int> mapCounts;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            ++mapCounts[GetPixel(hDC, x, y)];
    COLORREF crBack = 0;
    int nMost = 0;
    for (const auto& [cr, nCount] : mapCounts)
        if (nCount > nMost)
            std::tie(crBack, nMost) = std::tie(cr, nCount);
    std::vector<bool> aInk;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            aInk.push_back(GetPixel(hDC, x, y) != crBack);
    return aInk;
}

TEST_F(RenameFromInfoDlgTest, ALongPathLosesItsMiddleSoTheNewNameStaysReadable)
{
    CMediaInfoArray files = ImportSongs(2);
    CRenameFromInfoDlg& dialog = Open(files);
    Check(eRenameControlFindReplace, true);
    Type(eRenameControlFind, u"/Album/");
    Type(eRenameControlReplace, u"/Collected Recordings From Many Years Of Evenings At Home With Friends/");
    dialog.RefreshPreview();
    CRenamePreviewList* pList = dialog.GetPreviewList();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(CWString(u"Friends/Song 1.mp3"), Cell(1, 2).Right(18));
    PumpAll();

    const VXRect rcClient = pList->GetClientRect();
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(rcClient.Width(), rcClient.Height()));
    ASSERT_TRUE(pList->PaintContent(dc, rcClient, VXPoint(-1, -1)));
    VXRect rcFirst;
    VXRect rcSecond;
    ASSERT_TRUE(pList->GetCellRectAt(0, rcFirst, 2));
    ASSERT_TRUE(pList->GetCellRectAt(1, rcSecond, 2));
    ASSERT_EQ(rcFirst.Width(), rcSecond.Width());
    const int nHeight = std::min(rcFirst.Height(), rcSecond.Height());
    rcFirst.bottom = rcFirst.top + nHeight;
    rcSecond.bottom = rcSecond.top + nHeight;
    const std::vector<bool> aFirst = CellInk(dc.GetDC(), rcFirst);
    const std::vector<bool> aSecond = CellInk(dc.GetDC(), rcSecond);

    // The paths differ only in the file name at their end: cut at the end, both rows would
    // look alike. Shown with the middle left out, they share their start and differ late.
    const int nWidth = rcFirst.Width();
    int nFirstDifference = nWidth;
    int nLastInk = -1;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const size_t i = static_cast<size_t>(y * nWidth + x);
            if (aFirst[i] != aSecond[i])
                nFirstDifference = std::min(nFirstDifference, x);
            if (aFirst[i])
                nLastInk = std::max(nLastInk, x);
        }
    }
    EXPECT_LT(nFirstDifference, nWidth) << "the file names are shown";
    EXPECT_GT(nFirstDifference, nWidth / 2) << "the path's start is shown before them";
    EXPECT_GT(nLastInk, nWidth * 3 / 4) << "the path fills its column";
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
