/*
 * Edits the common tags and the track names of a CD's files in a modal dialog and writes them on
 * OK. OnInitDialog fills the boxes from the first file and the list from all of them, then
 * OnMultiArtist applies the artist mode. A click or Tab leads to EditCell, which lays an edit
 * window over a list cell, and EndCellEdit moves its text back. The list's cells are the working
 * copy: OnOK reads them with GetRows and hands them to ApplyCDInformation, which checks before it
 * writes. Rows and files are paired by index, so their order must not change meanwhile.
 */
#include "disc/lookup/CDInformationDlg.h"

#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kArtistColumn = 2;
constexpr int kNumberWidth = 60;
constexpr int kTextWidth = 200;
// OnCmdMsg knows the in-place edit's notifications by this id, so it must differ from the ids of
// the template's controls.
constexpr int kCellEditId = 3001;

void InsertColumn(HWND hList, int nColumn, const CWString& strText, int nWidth)
{
    CWString strCopy = strText;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = nWidth;
    column.pszText = const_cast<LPWSTR>(strCopy.GetString());
    column.iSubItem = nColumn;
    (void)SendMessageW(hList, LVM_INSERTCOLUMNW, WPARAM(nColumn), reinterpret_cast<LPARAM>(&column));
}

// A missing control gives 0, which for BM_GETCHECK equals BST_UNCHECKED, so without the check box
// the dialog works in single-artist mode.
LRESULT SendToItem(const CWnd& dialog, int nId, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CWnd* pItem = dialog.GetDlgItem(nId);
    return pItem ? pItem->SendMessage(nMessage, wParam, lParam) : 0;
}

int YearOf(CMediaFile* pFile)
{
    return CDateTime(pFile->GetDateTime(kFieldDate)).GetYear();
}

} // namespace

// ---- The track list

void CCDTrackListCtrl::FillTrackList(HWND hList, CMediaInfoArray& files)
{
    // The window and the files are borrowed and must outlive the use of this object, since
    // ShowArtistColumn reads the files again later.
    m_hList = hList;
    m_pFiles = &files;
    // Must match the columns really present, because ShowArtistColumn returns early when the flag
    // already has the wanted value.
    m_bArtistColumn = false;
    (void)SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                       LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    InsertColumn(hList, kNumberColumn, Translate(u"Track #"), kNumberWidth);
    InsertColumn(hList, kNameColumn, Translate(u"Name"), kTextWidth);
    for (int i = 0; i < files.GetCount(); ++i) {
        CWString strNumber = CWString::FormatNew(u"%d", i + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(strNumber.GetString());
        const int nRow = int(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetCellText(nRow, kNameColumn, files.GetFieldByNameAt(i, kFieldName));
    }
}

// Adds or deletes the third column. Deleting it discards its cells and adding it fills them from
// the files, so artists typed before do not come back.
void CCDTrackListCtrl::ShowArtistColumn(bool bShow)
{
    if (bShow == m_bArtistColumn || !m_hList)
        return;
    m_bArtistColumn = bShow;
    if (!bShow) {
        (void)SendMessageW(m_hList, LVM_DELETECOLUMN, kArtistColumn, 0);
        return;
    }
    InsertColumn(m_hList, kArtistColumn, Translate(u"Artist"), kTextWidth);
    for (int i = 0; i < GetRowCount() && m_pFiles; ++i)
        SetCellText(i, kArtistColumn, m_pFiles->GetFieldByNameAt(i, kFieldArtist));
}

int CCDTrackListCtrl::GetRowCount() const
{
    // Before FillTrackList there is no window; the count of 0 then keeps GetRows and EditCell from
    // using it.
    return m_hList ? int(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

CWString CCDTrackListCtrl::GetCellText(int nRow, int nColumn) const
{
    // A text longer than 1023 characters is cut, as the 1024 places include the ending zero.
    char16_t szText[1024] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = 1024;
    (void)SendMessageW(m_hList, LVM_GETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

void CCDTrackListCtrl::SetCellText(int nRow, int nColumn, const CWString& strText)
{
    CWString strCopy = strText;
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = const_cast<LPWSTR>(strCopy.GetString());
    (void)SendMessageW(m_hList, LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
}

std::vector<SCDTrackRow> CCDTrackListCtrl::GetRows() const
{
    std::vector<SCDTrackRow> aRows;
    for (int i = 0; i < GetRowCount(); ++i)
        aRows.push_back({GetCellText(i, kNameColumn), m_bArtistColumn ? GetCellText(i, kArtistColumn) : CWString()});
    return aRows;
}

// Works in two passes, checks first and writes after, so a bad last row cannot leave earlier
// tracks changed. With the artist column shown, strArtist is checked but not written, as the box
// then holds the placeholder text.
bool CCDTrackListCtrl::ApplyCDInformation(CMediaInfoArray& files, const std::vector<SCDTrackRow>& aRows,
                                          bool bArtistColumn, const CWString& strArtist, const CWString& strAlbum,
                                          const CWString& strGenre, const CWString& strYear, CWString& strError)
{
    if (strArtist.IsEmpty()) {
        strError = Translate(u"'Artist' can not be blank.  Please fill in the 'Artist' field.");
        return false;
    }
    if (strAlbum.IsEmpty()) {
        strError = Translate(u"'Album' can not be blank.  Please fill in the 'Album' field.");
        return false;
    }
    if (strGenre.IsEmpty()) {
        strError = Translate(u"'Genre' can not be blank.  Please fill in the 'Genre' field.");
        return false;
    }
    for (const SCDTrackRow& row : aRows) {
        if (row.strName.IsEmpty()) {
            strError = Translate(u"There is at least one blank track name.  Please fill in all the track names by "
                                 u"clicking on the name box next to each track number and typing in the "
                                 u"name.\r\n\r\n(tip: use [TAB] to quickly move to the next field)");
            return false;
        }
        if (row.strName.Find(u'|') >= 0 || (bArtistColumn && row.strArtist.Find(u'|') >= 0)) {
            strError = Translate(u"Pipes are not allowed.  Please choose another character.");
            return false;
        }
    }
    HVDB* pLibrary = GetHVDB();
    // Parsed once for all tracks; a result of 0 or less clears the date of each file that has
    // another year.
    const int nYear = ParseYearOrDate(strYear).GetYear();
    for (size_t i = 0; i < aRows.size() && static_cast<int>(i) < files.GetCount(); ++i) {
        // The file is looked up by its key; when there is no library or no such file, this track
        // is skipped and the rest are still written.
        CMediaFile* pFile = pLibrary ? pLibrary->GetFileMap()->GetFile(files.GetKeyAt(static_cast<int>(i))) : nullptr;
        if (!pFile)
            continue;
        const SCDTrackRow& row = aRows[i];
        // With the column shown, a filled cell writes its own artist and a blank one writes none.
        // Without it, strArtist goes to each track.
        const bool bOwnArtist = bArtistColumn && row.strArtist.IsNotEmpty();
        (void)pFile->SetString(kFieldAlbum, strAlbum, true);
        if (bOwnArtist || !bArtistColumn)
            (void)pFile->SetString(kFieldArtist, bOwnArtist ? row.strArtist : strArtist, true);
        (void)pFile->SetString(kFieldName, row.strName, true);
        (void)pFile->SetString(kFieldGenre, strGenre, true);
        CDateTime date;
        // Compares years, not dates: 1998 typed over 3 May 1997 stores 1 January 1998, while an
        // unchanged 1997 leaves 3 May in place. A year of 0 against 1997 fails the nYear > 0 test
        // and stores an empty date.
        if (nYear != YearOf(pFile))
            (void)pFile->SetString(kFieldDate,
                                   nYear > 0 && date.SetParts(nYear, 1, 1) ? date.ToLibraryText() : CWString(), true);
    }
    return true;
}

// ---- The dialog

CCDInformationDlg::CCDInformationDlg(CMediaInfoArray& files, CWnd* pParentWnd)
    : CDialog(kCDInformationDlgId, pParentWnd), m_files(files)
{
}

BOOL CCDInformationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kCDInfoMultiArtistId, IDOK, IDCANCEL});
    // Stays true until a track differs from the first, so one file or an empty list starts in
    // single-artist mode.
    bool bUniformArtist = true;
    const CWString strArtist = m_files.GetCount() > 0 ? m_files.GetFieldByNameAt(0, kFieldArtist) : CWString();
    for (int i = 1; i < m_files.GetCount() && bUniformArtist; ++i)
        bUniformArtist = m_files.GetFieldByNameAt(i, kFieldArtist) == strArtist;
    m_strSavedArtist = strArtist;
    SetDlgItemText(kCDInfoArtistId, strArtist.GetString());
    if (m_files.GetCount() > 0) {
        SetDlgItemText(kCDInfoAlbumId, m_files.GetFieldByNameAt(0, kFieldAlbum).GetString());
        SetDlgItemText(kCDInfoGenreId, m_files.GetFieldByNameAt(0, kFieldGenre).GetString());
        CMediaFile* pFirst = m_files.GetFileAt(0);
        const int nYear = pFirst ? YearOf(pFirst) : 0;
        SetDlgItemText(kCDInfoYearId, nYear > 0 ? CWString::FormatNew(u"%d", nYear).GetString() : u"");
    }
    (void)SendToItem(*this, kCDInfoMultiArtistId, BM_SETCHECK, bUniformArtist ? BST_UNCHECKED : BST_CHECKED, 0);
    if (CWnd* pList = GetDlgItem(kCDInfoTrackListId))
        m_tracks.FillTrackList(pList->GetSafeHwnd(), m_files);
    // BM_SETCHECK sends no BN_CLICKED, so the mode is applied by hand. This has to follow
    // FillTrackList, since ShowArtistColumn does nothing without the list window.
    OnMultiArtist();
    LogLine(eLogGeneral, u"CCDInformationDlg::OnInitDialog", u"%d tracks of %s", m_files.GetCount(),
            GetDlgItemText(kCDInfoAlbumId));
    return TRUE;
}

void CCDInformationDlg::OnMultiArtist()
{
    const bool bMulti = SendToItem(*this, kCDInfoMultiArtistId, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const CWString strText = GetDlgItemText(kCDInfoArtistId);
    m_tracks.ShowArtistColumn(bMulti);
    CWnd* pArtist = GetDlgItem(kCDInfoArtistId);
    if (bMulti) {
        // The placeholder must not replace the saved artist, or unchecking the box would bring
        // back "(Multiple Artists)" as a real name.
        if (strText != kMultipleArtistsText)
            m_strSavedArtist = strText;
        SetDlgItemText(kCDInfoArtistId, kMultipleArtistsText);
    } else {
        SetDlgItemText(kCDInfoArtistId, m_strSavedArtist.GetString());
    }
    if (pArtist)
        pArtist->EnableWindow(bMulti ? FALSE : TRUE);
}

BOOL CCDInformationDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == UINT(kCDInfoMultiArtistId) && nCode == BN_CLICKED) {
        OnMultiArtist();
        return TRUE;
    }
    // Losing the focus keeps the text. The notification also arrives while EndCellEdit destroys
    // the window, and its early return then ignores it.
    if (nID == UINT(kCellEditId) && nCode == EN_KILLFOCUS) {
        EndCellEdit(false);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CCDInformationDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (int(wParam) == kCDInfoTrackListId && pHeader && pHeader->code == NM_CLICK) {
        const auto* pClick = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        LVHITTESTINFO hit{};
        // A click below the last row gives item -1, and the number column cannot be edited.
        hit.pt = pClick->ptAction;
        (void)SendToItem(*this, kCDInfoTrackListId, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.iItem >= 0 && hit.iSubItem >= kNameColumn)
            EditCell(hit.iItem, hit.iSubItem);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CCDInformationDlg::EditCell(int nRow, int nColumn)
{
    // Stores and closes an open edit first, so there is one at most and its text goes to the old
    // cell before the row and column change.
    EndCellEdit(false);
    CWnd* pList = GetDlgItem(kCDInfoTrackListId);
    // Callers may ask for a cell that does not exist: Tab on the last of 12 rows asks for row
    // index 12, which is refused, so editing just ends.
    if (!pList || nRow < 0 || nRow >= m_tracks.GetRowCount() || nColumn < kNameColumn ||
        (nColumn == kArtistColumn && !m_tracks.IsArtistColumnShown()) || nColumn > kArtistColumn)
        return;
    // The message takes its input from the rectangle, the wanted part in left and the column in
    // top, and then overwrites it with the result.
    RECT rc{LVIR_BOUNDS, nColumn, 0, 0};
    (void)pList->SendMessage(LVM_GETSUBITEMRECT, WPARAM(nRow), reinterpret_cast<LPARAM>(&rc));
    // The edit is a child of the dialog, so that its EN_KILLFOCUS comes to OnCmdMsg; the list's
    // coordinates must therefore be turned into the dialog's.
    POINT apt[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    (void)MapWindowPoints(pList->GetSafeHwnd(), m_hWnd, apt, 2);
    const CWString strText = m_tracks.GetCellText(nRow, nColumn);
    m_hCellEdit = CreateWindowExW(0, u"Edit", strText.GetString(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                  apt[0].x, apt[0].y, apt[1].x - apt[0].x, apt[1].y - apt[0].y, m_hWnd,
                                  reinterpret_cast<HMENU>(intptr_t(kCellEditId)), nullptr, nullptr);
    if (!m_hCellEdit)
        return;
    m_nEditRow = nRow;
    m_nEditColumn = nColumn;
    (void)::SetWindowPos(m_hCellEdit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    (void)SendMessageW(m_hCellEdit, WM_SETFONT, SendMessage(WM_GETFONT), 0);
    (void)SendMessageW(m_hCellEdit, EM_SETSEL, 0, -1);
    (void)::SetFocus(m_hCellEdit);
}

void CCDInformationDlg::EndCellEdit(bool bCancel)
{
    if (!m_hCellEdit)
        return;
    const HWND hEdit = m_hCellEdit;
    // Cleared before DestroyWindow, which takes the focus away and so calls back here through
    // EN_KILLFOCUS. With the handle still set, that inner call would store the text even after
    // Escape and destroy the window a second time.
    m_hCellEdit = nullptr;
    char16_t szText[1024] = {};
    (void)GetWindowTextW(hEdit, szText, 1024);
    const CWString strText(szText);
    if (!bCancel && strText.IsNotEmpty())
        m_tracks.SetCellText(m_nEditRow, m_nEditColumn, strText);
    (void)::DestroyWindow(hEdit);
}

BOOL CCDInformationDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(pMsg);
    const WPARAM nKey = pMsg->wParam;
    if (m_hCellEdit && pMsg->hwnd == m_hCellEdit) {
        // Caught before the dialog handles them, as Enter would press its default button and
        // Escape would cancel it as a whole.
        if (nKey == VK_RETURN || nKey == VK_ESCAPE) {
            EndCellEdit(nKey == VK_ESCAPE);
            return TRUE;
        }
        if (nKey == VK_TAB) {
            const int nRow = m_nEditRow;
            const int nColumn = m_nEditColumn;
            EndCellEdit(false);
            EditCell(nRow + 1, nColumn);
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
    CWnd* pYear = GetDlgItem(kCDInfoYearId);
    // Tab in the year box opens the first track's name, as list cells are no tab stops. The high
    // bit of GetKeyState means that Shift is down, and Shift+Tab moves back as usual.
    if (nKey == VK_TAB && pYear && ::GetFocus() == pYear->GetSafeHwnd() && (GetKeyState(VK_SHIFT) & 0x8000) == 0) {
        EditCell(0, kNameColumn);
        return TRUE;
    }
    // Outside a cell both keys are swallowed, so neither reaches the dialog's own handling, which
    // would close it.
    if (nKey == VK_RETURN || nKey == VK_ESCAPE)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CCDInformationDlg::OnOK()
{
    // An edit still open must store its text first, or GetRows would read the cell's old value.
    EndCellEdit(false);
    CWString strError;
    if (!CCDTrackListCtrl::ApplyCDInformation(
            m_files, m_tracks.GetRows(), m_tracks.IsArtistColumnShown(), GetDlgItemText(kCDInfoArtistId),
            GetDlgItemText(kCDInfoAlbumId), GetDlgItemText(kCDInfoGenreId), GetDlgItemText(kCDInfoYearId), strError)) {
        // Returning without CDialog::OnOK leaves the dialog open with the typed texts, so the user
        // can correct them.
        ShowMessageBox(strError, Translate(u"Information"));
        return;
    }
    LogLine(eLogGeneral, u"CCDInformationDlg::OnOK", u"album %s written to %d tracks", GetDlgItemText(kCDInfoAlbumId),
            m_files.GetCount());
    CDialog::OnOK();
}

bool RunCDInformationDialog(CMediaInfoArray& files)
{
    CCDInformationDlg dialog(files);
    return dialog.DoModal() == IDOK;
}
