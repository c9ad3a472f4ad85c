/*
 * Edits the tree's favorites in place through a list view whose rows match the favorites index for
 * index. Fill rebuilds the list after favorites are added, moved or removed, and ShowSelection
 * copies the selected favorite into the name and location fields. Commands arrive in OnCmdMsg and
 * selection changes in OnNotify. m_bApplyingName is the state they share: it is set while the code
 * itself writes the name field or a renamed row, so that the notifications this causes are not
 * taken for the user's.
 */
#include "ui/main/tree/OrganizeFavoritesDlg.h"

#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

CManageTreeFavoritesDlg::CManageTreeFavoritesDlg(CTreeFavorites& favorites, CWnd* pParentWnd)
    : CDialog(kOrganizeFavoritesDlgId, pParentWnd), m_favorites(favorites)
{
}

BOOL CManageTreeFavoritesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kFavoritesUpId, kFavoritesDownId, kFavoritesRemoveId, kFavoritesDividerId, IDOK});
    CWnd* pList = GetDlgItem(kFavoritesListId);
    RECT rcClient{};
    ::GetClientRect(pList->m_hWnd, &rcClient);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Room for a vertical scroll bar is left free, so its appearance doesn't make the column too
    // wide: a client width of 300 with a 17 pixel bar gives 300 - 17 - 2 = 281.
    column.cx = rcClient.right - rcClient.left - ::GetSystemMetrics(SM_CXVSCROLL) - 2;
    pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    Fill(-1);
    return TRUE;
}

void CManageTreeFavoritesDlg::Fill(int nSelect)
{
    CWnd* pList = GetDlgItem(kFavoritesListId);
    pList->SendMessage(LVM_DELETEALLITEMS);
    for (int i = 0; i < m_favorites.GetCount(); ++i) {
        const CWString strName = m_favorites.GetFavorite(i).first;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        // The list view copies the text on insertion, so strName may end with this pass; the cast
        // only satisfies the non-const field.
        item.pszText = const_cast<LPWSTR>(strName.GetString());
        pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // With -1, or an index past the end, no row is selected and ShowSelection shows the empty
    // state.
    if (nSelect >= 0 && nSelect < m_favorites.GetCount()) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        pList->SendMessage(LVM_SETITEMSTATE, WPARAM(nSelect), reinterpret_cast<LPARAM>(&state));
    }
    ShowSelection();
}

int CManageTreeFavoritesDlg::GetSelectedRow() const
{
    return int(GetDlgItem(kFavoritesListId)->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CManageTreeFavoritesDlg::ShowSelection()
{
    // Setting the text of an edit control sends EN_CHANGE before the call returns. Without the
    // flag OnNameEdited would take that for typing and save the name again.
    const int nRow = GetSelectedRow();
    CWnd* pName = GetDlgItem(kFavoritesNameId);
    m_bApplyingName = true;
    if (nRow < 0) {
        SetDlgItemText(kFavoritesNameId, Translate(u"no favorite selected").GetString());
        SetDlgItemText(kFavoritesLocationId, u"n/a");
        pName->EnableWindow(FALSE);
    } else {
        const auto favorite = m_favorites.GetFavorite(nRow);
        SetDlgItemText(kFavoritesNameId, favorite.first.GetString());
        SetDlgItemText(kFavoritesLocationId, favorite.second.GetString());
        pName->EnableWindow(favorite.first != kTreeFavoriteDivider ? TRUE : FALSE);
    }
    m_bApplyingName = false;
}

void CManageTreeFavoritesDlg::Move(int nStep)
{
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        ShowInformationBox(u"Please select a favorite to move and try again.");
        return;
    }
    // MoveFavorite refuses an index outside the list, so Up on row 0 (target -1) or Down on the
    // last row changes nothing and the selection stays.
    if (m_favorites.MoveFavorite(nRow, nRow + nStep))
        Fill(nRow + nStep);
}

void CManageTreeFavoritesDlg::Remove()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        ShowInformationBox(u"Please select a favorite to remove and try again.");
        return;
    }
    const CWString strQuestion = CWString::FormatNew(Translate(u"Are you sure you want to remove '%s'?").GetString(),
                                                     m_favorites.GetFavorite(nRow).first);
    if (AskMessageBox(strQuestion, Translate(u"Confirm Removal"), MB_YESNO, IDNO) != IDYES)
        return;
    m_favorites.RemoveFavorite(nRow);
    // RemoveFavorite doesn't save, unlike the other changes, so it is done here.
    m_favorites.Save();
    // The row above takes the selection: after removing row 3, row 2 is selected; after removing
    // row 0, none is.
    Fill(nRow - 1);
}

void CManageTreeFavoritesDlg::OnNameEdited()
{
    const int nRow = GetSelectedRow();
    if (m_bApplyingName || nRow < 0)
        return;
    // Held while the row's text is replaced, so a change notice from the list can't make
    // ShowSelection rewrite the name field under the user's caret.
    m_bApplyingName = true;
    const CWString strName = GetDlgItemText(kFavoritesNameId);
    m_favorites.RenameFavorite(nRow, strName);
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = const_cast<LPWSTR>(strName.GetString());
    GetDlgItem(kFavoritesListId)->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    m_bApplyingName = false;
}

BOOL CManageTreeFavoritesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kFavoritesUpId:
            Move(-1);
            return TRUE;
        case kFavoritesDownId:
            Move(1);
            return TRUE;
        case kFavoritesRemoveId:
            Remove();
            return TRUE;
        case kFavoritesDividerId:
            m_favorites.AddFavorite(kTreeFavoriteDivider, kTreeFavoriteDivider);
            // The divider was appended at the end; the refill leaves no row selected. At the limit
            // nothing was added and the same rows return.
            Fill(-1);
            return TRUE;
        default:
            break;
        }
    }
    if (nCode == EN_CHANGE && nID == kFavoritesNameId) {
        OnNameEdited();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CManageTreeFavoritesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == kFavoritesListId && pHeader->code == LVN_ITEMCHANGED) {
        if (!m_bApplyingName)
            ShowSelection();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}
