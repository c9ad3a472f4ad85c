/*
 * Keeps a list of track names and durations, edits it in a list view and stores it as one line of
 * text in the preferences. The constructor parses the stored text into m_aTracks, the buttons
 * change that vector and the list view side by side, and OK formats the vector back. Row n of the
 * view has to be entry n of the vector, because the handlers use a selected row directly as a
 * vector index. Names come from the one-entry dialog or, for a whole album, from the Internet
 * lookup, whose titles are appended without a duration.
 */
#include "disc/lookup/LineinTrackNames.h"

#include "core/NumberText.h"
#include "disc/lookup/LineinTracknameLookup.h"
#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/UpDown.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/files/PathText.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kDeleteAllButtons = 4; // Yes and No
constexpr int kDeleteAllYes = 6;
constexpr int kDurationDigits = 5;
// As long as the digits alone, so an entry with an empty name is still read back.
constexpr int kShortestPiece = 5;

// Stops at the first character that is no digit: "00075" gives 75, "12x45" gives 12 and text
// without leading digits gives 0. The caller passes five characters at most, which keeps the sum
// far from overflow.
int ReadDecimalPrefix(const CWString& strText)
{
    int nValue = 0;
    for (int i = 0; i < strText.GetLength() && strText[i] >= u'0' && strText[i] <= u'9'; ++i)
        nValue = nValue * 10 + (strText[i] - u'0');
    return nValue;
}

} // namespace

// Two entries, "A;B" of 75 seconds and "Intro" of 5, become "00075A;;B;00005Intro".
CWString FormatLineinTrackNames(const std::vector<CLineinTrackName>& aTracks)
{
    CWString strText;
    for (const CLineinTrackName& track : aTracks) {
        if (strText.IsNotEmpty())
            strText += u";";
        CWString strName = track.strName;
        strName.Replace(u";", u";;");
        // The clamp keeps the number at exactly five digits, which the parser cuts off by
        // position: -3 is stored as 00000 and 120000 as 99999.
        strText += CWString::FormatNew(u"%05d", std::clamp(track.nSeconds, 0, 99999)) + strName;
    }
    return strText;
}

// Reverses FormatLineinTrackNames in one pass, collecting characters in strPiece until a single
// ";" ends the entry. Empty text gives an empty list.
std::vector<CLineinTrackName> ParseLineinTrackNames(const CWString& strText)
{
    std::vector<CLineinTrackName> aTracks;
    CWString strPiece;
    auto takePiece = [&] {
        if (strPiece.GetLength() >= kShortestPiece)
            aTracks.push_back({strPiece.MidFrom(kDurationDigits), ReadDecimalPrefix(strPiece.Left(kDurationDigits))});
        strPiece.Empty();
    };
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] != u';') {
            // Semicolons are paired from the left. In "00075A;;B;00005Intro" the first two are one
            // character of the name, and the one before 00005 stands alone and separates.
            strPiece += strText[i];
        } else if (i + 1 < strText.GetLength() && strText[i + 1] == u';') {
            strPiece += u';';
            // Steps over the second of the pair, which would otherwise be looked at again as a
            // separator.
            ++i;
        } else {
            takePiece();
        }
    }
    // The last entry has no separator after it and would be lost without this call.
    takePiece();
    return aTracks;
}

// Minutes aren't folded into hours: 75 seconds show 1 minute and 15, 3725 seconds show 62 minutes
// and 5.
CWString FormatTrackDuration(int nSeconds)
{
    return CWString::FormatNew(u"% 2d:%02d", nSeconds / 60, nSeconds % 60);
}

// ---- Track Name

CTrackNameDlg::CTrackNameDlg(CWnd* pParentWnd) : CDialog(kTrackNameDlgId, pParentWnd)
{
}

// To be called before DoModal, since the fields are filled from these members when the dialog
// opens. 200 seconds become 3 minutes and 20.
void CTrackNameDlg::SetTrack(const CWString& strName, int nSeconds)
{
    m_strName = strName;
    m_nMinutes = nSeconds / 60;
    m_nSeconds = nSeconds % 60;
}

BOOL CTrackNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL});
    // The spin ranges repeat the limits checked in DoDataExchange; change both together.
    if (CWnd* pMinutes = GetDlgItem(kTrackMinutesSpinId))
        (void)pMinutes->SendMessage(UDM_SETRANGE32, 0, 99);
    if (CWnd* pSeconds = GetDlgItem(kTrackSecondsSpinId))
        (void)pSeconds->SendMessage(UDM_SETRANGE32, 0, 59);
    return TRUE;
}

void CTrackNameDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, kTrackNameEditId, m_strName);
    DDX_Text(pDX, kTrackMinutesEditId, m_nMinutes);
    // With 59 seconds as the other limit, 99:59 or 5999 seconds is the longest duration the dialog
    // accepts.
    DDV_MinMaxInt(pDX, m_nMinutes, 0, 99);
    DDX_Text(pDX, kTrackSecondsEditId, m_nSeconds);
    DDV_MinMaxInt(pDX, m_nSeconds, 0, 59);
}

void CTrackNameDlg::OnOK()
{
    // Runs DoDataExchange; a field that can't be read or is out of range leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    // The name is converted before the check for empty, so one that the conversion leaves with
    // nothing is refused too. The field shows the converted name, so the user sees what will be
    // used.
    m_strName = MakeSafePath(m_strName, eSafeName, u'_');
    SetDlgItemText(kTrackNameEditId, m_strName.GetString());
    if (m_strName.IsEmpty()) {
        ShowMessageBox(Translate(u"You must enter a valid track name."), Translate(u"Information"));
        return;
    }
    EndDialog(IDOK);
}

// ---- Track Names

CLineinTrackNamesDlg::CLineinTrackNamesDlg(CWnd* pParentWnd)
    : CDialog(kLineinTrackNamesDlgId, pParentWnd),
      m_aTracks(ParseLineinTrackNames(g_PreferencesKey.ReadString(kLineinTrackNamesSetting)))
{
}

void CLineinTrackNamesDlg::SetAlbumArtist(const CWString& strAlbum, const CWString& strArtist)
{
    m_strAlbum = strAlbum;
    m_strArtist = strArtist;
}

// Outside the list it returns false and leaves both outputs untouched.
bool CLineinTrackNamesDlg::GetTrack(int nIndex, CWString& strName, int& nSeconds) const
{
    if (nIndex < 0 || nIndex >= GetTrackCount())
        return false;
    strName = m_aTracks[static_cast<size_t>(nIndex)].strName;
    nSeconds = m_aTracks[static_cast<size_t>(nIndex)].nSeconds;
    return true;
}

HWND CLineinTrackNamesDlg::List() const
{
    CWnd* pList = GetDlgItem(kLineinListId);
    return pList ? pList->GetSafeHwnd() : nullptr;
}

BOOL CLineinTrackNamesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this,
                         {kLineinAddId, kLineinInsertId, kLineinEditId, kLineinDeleteId, kLineinDeleteAllId,
                          kLineinUseArtistId, kLineinUseAlbumId, kLineinExactId, kLineinSearchId, IDOK, IDCANCEL});
    const HWND hList = List();
    RECT rc{};
    ::GetClientRect(hList, &rc);
    const int nWidth = rc.right - rc.left;
    // The shares add up to 100, and rounding down keeps the columns within the client width: 333
    // pixels give 23, 226 and 83. The loop below and SetRowTexts both count on three columns.
    const struct {
        const char16_t* pszTitle;
        int nPercent;
    } kColumns[] = {{u"", 7}, {u"Name", 68}, {u"Time", 25}};
    for (int i = 0; i < 3; ++i) {
        CWString strTitle = Translate(kColumns[i].pszTitle);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = nWidth * kColumns[i].nPercent / 100;
        column.pszText = const_cast<LPWSTR>(strTitle.GetString());
        column.iSubItem = i;
        (void)::SendMessageW(hList, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    (void)::SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // Entries from the preferences show a time even when it is zero; those added, edited or looked
    // up here leave a zero time blank.
    for (size_t i = 0; i < m_aTracks.size(); ++i)
        InsertRow(static_cast<int>(i), m_aTracks[i], true);
    SetDlgItemText(kLineinAlbumId, m_strAlbum.GetString());
    SetDlgItemText(kLineinArtistId, m_strArtist.GetString());
    // ToggleUse flips the flag it gets, so from their initial 0 both options come out checked with
    // their fields enabled.
    ToggleUse(kLineinUseAlbumId, kLineinAlbumId, m_nUseAlbum);
    ToggleUse(kLineinUseArtistId, kLineinArtistId, m_nUseArtist);
    (void)SendDlgItemMessageW(m_hWnd, kLineinExactId, BM_SETCHECK, m_nExact ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

// The flag, not the check box, holds the state: it is flipped first, and the check mark and the
// edit field then follow it.
void CLineinTrackNamesDlg::ToggleUse(int nCheckId, int nEditId, int& nFlag)
{
    nFlag = nFlag ? 0 : 1;
    (void)SendDlgItemMessageW(m_hWnd, nCheckId, BM_SETCHECK, nFlag ? BST_CHECKED : BST_UNCHECKED, 0);
    if (CWnd* pEdit = GetDlgItem(nEditId))
        pEdit->EnableWindow(nFlag ? TRUE : FALSE);
}

void CLineinTrackNamesDlg::SetRowTexts(int nRow, const CLineinTrackName& track, bool bZeroTime)
{
    const CWString astrTexts[] = {CWString::FormatNew(u"%d", nRow + 1), track.strName,
                                  bZeroTime || track.nSeconds >= 1 ? FormatTrackDuration(track.nSeconds) : CWString()};
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        CWString strCopy = astrTexts[nColumn];
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = const_cast<LPWSTR>(strCopy.GetString());
        (void)::SendMessageW(List(), LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    }
}

// Adds an empty row and fills its three columns at the index the control returns. The caller has
// to put the same entry at the same index of m_aTracks.
void CLineinTrackNamesDlg::InsertRow(int nRow, const CLineinTrackName& track, bool bZeroTime)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = nRow;
    item.pszText = const_cast<LPWSTR>(u"");
    const int nAt = int(::SendMessageW(List(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    SetRowTexts(nAt, track, bZeroTime);
}

// Rewrites just the number column. Needed after rows were inserted or deleted, because the numbers
// are plain text and don't move with the positions.
void CLineinTrackNamesDlg::Renumber()
{
    const int nRows = int(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < nRows; ++i) {
        CWString strNumber = CWString::FormatNew(u"%d", i + 1);
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = const_cast<LPWSTR>(strNumber.GetString());
        (void)::SendMessageW(List(), LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
}

std::vector<int> CLineinTrackNamesDlg::SelectedRows() const
{
    std::vector<int> anRows;
    // Starting from -1 finds the first row; each search goes on after the row found before, so the
    // result is in ascending order and ends when the control returns -1.
    for (int nRow = -1; (nRow = int(::SendMessageW(List(), LVM_GETNEXTITEM, WPARAM(nRow), LVNI_SELECTED))) >= 0;)
        anRows.push_back(nRow);
    return anRows;
}

void CLineinTrackNamesDlg::AddTrack()
{
    CTrackNameDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const CLineinTrackName track{dialog.GetName(), dialog.GetSeconds()};
    m_aTracks.push_back(track);
    InsertRow(GetTrackCount() - 1, track, false);
}

void CLineinTrackNamesDlg::InsertTrack()
{
    const std::vector<int> anRows = SelectedRows();
    if (anRows.size() != 1) {
        ShowMessageBox(Translate(anRows.empty() ? u"Select an item before doing an insertion."
                                                : u"Select a single item before doing an insertion."),
                       Translate(u"Information"));
        return;
    }
    CTrackNameDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const CLineinTrackName track{dialog.GetName(), dialog.GetSeconds()};
    // The new entry goes before the selected one. Vector and view take it at the same index, and
    // the rows behind it need new numbers.
    m_aTracks.insert(m_aTracks.begin() + anRows.front(), track);
    InsertRow(anRows.front(), track, false);
    Renumber();
}

void CLineinTrackNamesDlg::EditSelected()
{
    const std::vector<int> anRows = SelectedRows();
    if (anRows.size() != 1) {
        ShowMessageBox(
            Translate(anRows.empty() ? u"Select an item to edit." : u"Only a single item may be selected for editing."),
            Translate(u"Information"));
        return;
    }
    EditRow(anRows.front());
}

void CLineinTrackNamesDlg::EditRow(int nRow)
{
    if (nRow < 0 || nRow >= GetTrackCount())
        return;
    // This reference is held while the dialog runs, so m_aTracks mustn't grow or shrink until the
    // new values are assigned.
    CLineinTrackName& track = m_aTracks[static_cast<size_t>(nRow)];
    CTrackNameDlg dialog(this);
    dialog.SetTrack(track.strName, track.nSeconds);
    if (dialog.DoModal() != IDOK)
        return;
    track = {dialog.GetName(), dialog.GetSeconds()};
    SetRowTexts(nRow, track, false);
}

void CLineinTrackNamesDlg::DeleteSelected()
{
    std::vector<int> anRows = SelectedRows();
    if (anRows.empty()) {
        ShowMessageBox(Translate(u"No items were selected."), Translate(u"Information"));
        return;
    }
    // The selection is read again after each deletion because the rows below move up: with rows 1
    // and 3 selected, deleting 1 turns 3 into 2, and the next reading finds it there.
    for (; !anRows.empty(); anRows = SelectedRows()) {
        const int nRow = anRows.front();
        (void)::SendMessageW(List(), LVM_DELETEITEM, WPARAM(nRow), 0);
        if (nRow < GetTrackCount())
            m_aTracks.erase(m_aTracks.begin() + nRow);
    }
    Renumber();
}

void CLineinTrackNamesDlg::DeleteAll()
{
    if (AskMessageBox(Translate(u"Are you sure you want to delete all track names?"), Translate(u"Confirm Action"),
                      kDeleteAllButtons, kDeleteAllYes) != kDeleteAllYes)
        return;
    (void)::SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0);
    m_aTracks.clear();
}

// Searches with the fields whose option is on and passes an empty text for the other. After OK,
// the found titles go behind the entries already in the list, which stay.
void CLineinTrackNamesDlg::SearchInternet()
{
    const CWString strArtist = m_nUseArtist ? GetDlgItemText(kLineinArtistId) : CWString();
    const CWString strAlbum = m_nUseAlbum ? GetDlgItemText(kLineinAlbumId) : CWString();
    CLineinTracknameLookup lookup(this);
    // The three flags are plain ints in the order title, exact, artist, while the texts come
    // artist first; a mix-up would still compile.
    lookup.SetQuery(strArtist, strAlbum, m_nUseAlbum, m_nExact, m_nUseArtist);
    if (lookup.DoModal() != IDOK)
        return;
    m_strArtist = lookup.GetArtist();
    m_strAlbum = lookup.GetAlbumTitle();
    SetDlgItemText(kLineinArtistId, m_strArtist.GetString());
    SetDlgItemText(kLineinAlbumId, m_strAlbum.GetString());
    for (const CWString& strTitle : lookup.GetTrackTitles()) {
        m_aTracks.push_back({strTitle, 0});
        InsertRow(GetTrackCount() - 1, m_aTracks.back(), false);
    }
}

BOOL CLineinTrackNamesDlg::OnCmdMsg(UINT nID, int nCode)
{
    // Other notifications from these controls, such as focus changes, mustn't start a button's
    // work.
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    switch (int(nID)) {
    case kLineinAddId:
        AddTrack();
        return TRUE;
    case kLineinInsertId:
        InsertTrack();
        return TRUE;
    case kLineinEditId:
        EditSelected();
        return TRUE;
    case kLineinDeleteId:
        DeleteSelected();
        return TRUE;
    case kLineinDeleteAllId:
        DeleteAll();
        return TRUE;
    case kLineinUseAlbumId:
        ToggleUse(kLineinUseAlbumId, kLineinAlbumId, m_nUseAlbum);
        return TRUE;
    case kLineinUseArtistId:
        ToggleUse(kLineinUseArtistId, kLineinArtistId, m_nUseArtist);
        return TRUE;
    case kLineinExactId:
        // Only the flag changes here. Unlike ToggleUse, nothing sends BM_SETCHECK, so the box has
        // to change its own mark for the two to agree.
        m_nExact = m_nExact ? 0 : 1;
        return TRUE;
    case kLineinSearchId:
        SearchInternet();
        return TRUE;
    default:
        return CDialog::OnCmdMsg(nID, nCode);
    }
}

BOOL CLineinTrackNamesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (int(wParam) == kLineinListId && pHeader && pHeader->code == NM_DBLCLK) {
        // A double click beside the rows reports item -1, which EditRow's range check ignores.
        EditRow(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// The one place here that writes the preference: the buttons change m_aTracks alone, so Cancel
// leaves the remembered list as it was.
void CLineinTrackNamesDlg::OnOK()
{
    (void)g_PreferencesKey.WriteString(kLineinTrackNamesSetting, FormatLineinTrackNames(m_aTracks));
    EndDialog(IDOK);
}
