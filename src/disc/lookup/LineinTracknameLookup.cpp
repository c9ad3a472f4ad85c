/*
 * Searches Kordex for albums, offers them in a combo box and loads the chosen album's track titles
 * into a list. The work is driven by messages: opening the dialog starts a timer, its tick posts a
 * registered message, and the handler runs the album search and then starts a second timer for the
 * tracks. Choosing another album starts that second timer again. The combo box's index is used as
 * an index into m_aAlbums, so both must keep the same order. SetQuery has to come before DoModal,
 * because the search starts by itself.
 */
#include "disc/lookup/LineinTracknameLookup.h"

#include "app/application/RegisteredMessages.h"
#include "core/Encoding.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr UINT_PTR kMatchingTimer = 1;
constexpr UINT_PTR kTracksTimer = 2;
constexpr UINT kTimerMs = 100;

} // namespace

CLineinTracknameLookup::CLineinTracknameLookup(CWnd* pParentWnd) : CDialog(kTracknameLookupDlgId, pParentWnd)
{
}

void CLineinTracknameLookup::SetQuery(const CWString& strArtist, const CWString& strAlbumTitle, int nUseTitle,
                                      int nExact, int nUseArtist)
{
    m_strArtist = strArtist;
    m_strAlbumTitle = strAlbumTitle;
    m_nUseTitle = nUseTitle;
    m_nExact = nExact;
    m_nUseArtist = nUseArtist;
    // With both options off the query would have no field to search, so the title is used.
    if (m_nUseTitle == 0 && m_nUseArtist == 0)
        m_nUseTitle = 1;
}

void CLineinTracknameLookup::InsertAlbumSorted(std::vector<SKordexAlbum>& aAlbums, SKordexAlbum album)
{
    auto it = aAlbums.begin();
    // Going past equal titles keeps them in the order of the answer: "Blue" added to "Abbey",
    // "blue", "Red" lands between "blue" and "Red".
    while (it != aAlbums.end() && it->strTitle.CompareNoCase(album.strTitle) <= 0)
        ++it;
    aAlbums.insert(it, std::move(album));
}

void CLineinTracknameLookup::SetStatus(const CWString& strText)
{
    // Before the window exists there is no status field to write to, and the call does nothing.
    if (m_hWnd)
        SetDlgItemText(kLookupStatusId, strText.GetString());
}

// Fills m_aAlbums sorted by title, without case. On false, strError holds the text OnMatchingCDs
// shows before it closes the dialog.
bool CLineinTracknameLookup::GetMatchingCDs(CWString& strError)
{
    SetStatus(Translate(u"Looking up matching albums, please wait..."));
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(m_hWnd, Translate(u"Searching Kordex database..."));
    m_aAlbums.clear();
    const CWString strQuery = BuildKordexAlbumQuery(m_strArtist, m_nUseArtist != 0, m_strAlbumTitle, m_nUseTitle != 0,
                                                    m_nExact != 0);
    if (strQuery.IsEmpty()) {
        strError = Translate(u"Enter an artist or an album title to search for.");
        return false;
    }
    CWString strAnswer;
    const bool bTransferred = KordexGetText(GetKordexUrl(EKordexRequest::AlbumSearch) + strQuery, strAnswer);
    std::vector<SKordexAlbum> aFound;
    // The reader also gets the transfer result, so a failed transfer and an unusable answer reach
    // the caller the same way, as false and strError.
    const bool bFound = ReadKordexAlbumAnswer(bTransferred, strAnswer, aFound, strError);
    for (SKordexAlbum& album : aFound)
        InsertAlbumSorted(m_aAlbums, std::move(album));
    if (spBusy)
        spBusy->Destroy(1);
    return bFound;
}

bool CLineinTracknameLookup::GetCDTracks(const CWString& strAlbumId, CWString& strError)
{
    if (m_hWnd)
        (void)SendDlgItemMessageW(m_hWnd, kLookupTracksId, LVM_DELETEALLITEMS, 0, 0);
    SetStatus(Translate(u"Looking up track names, please wait..."));
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(m_hWnd, Translate(u"Looking up tracks..."));
    // Dropped before the request, so after a failure the titles of the album chosen before don't
    // remain.
    m_astrTracks.clear();
    CWString strAnswer;
    const bool bTransferred = KordexGetText(
        GetKordexUrl(EKordexRequest::AlbumTracks) + u"?id=" + UrlEncodeUtf8(strAlbumId), strAnswer);
    std::vector<CWString> astrTitles;
    bool bServiceError = false;
    const bool bRead = ReadKordexTracksAnswer(bTransferred, strAnswer, astrTitles, strError, &bServiceError);
    // Closed on success and failure alike, before the status is set or the caller shows a message
    // box.
    if (spBusy)
        spBusy->Destroy(1);
    if (!bRead) {
        // The service's own error leaves the status as it was.
        if (!bServiceError)
            SetStatus(strError);
        return false;
    }
    m_astrTracks = std::move(astrTitles);
    SetStatus(m_aAlbums.size() == 1 ? Translate(u"Click Ok to use these track names.")
                                    : Translate(u"Click Ok to use these track names, or select a different album."));
    return true;
}

BOOL CLineinTracknameLookup::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL});
    CWnd* pList = GetDlgItem(kLookupTracksId);
    if (pList) {
        RECT rc{};
        ::GetClientRect(pList->GetSafeHwnd(), &rc);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = rc.right - rc.left - 2;
        (void)pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        (void)pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    }
    SetStatus(Translate(u"Accessing Internet database, please wait..."));
    // Lets waiting messages through, so the dialog can paint its status before the search blocks
    // the thread.
    PumpWindowMessages();
    (void)SetTimer(kMatchingTimer, kTimerMs);
    return TRUE;
}

BOOL CLineinTracknameLookup::OnCmdMsg(UINT nID, int nCode)
{
    // Setting a timer that is already running restarts it, so moving quickly through several
    // albums asks for the tracks once, after the last change.
    if (nID == UINT(kLookupAlbumsId) && nCode == CBN_SELCHANGE) {
        (void)SetTimer(kTracksTimer, kTimerMs);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

LRESULT CLineinTracknameLookup::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // A window timer repeats until it is killed; killing it at the first tick makes it fire once.
    // The request itself runs later, from the posted message.
    if (nMessage == WM_TIMER && (wParam == kMatchingTimer || wParam == kTracksTimer)) {
        (void)KillTimer(wParam);
        (void)PostMessage(RegisteredMessage(wParam == kMatchingTimer ? ERegisteredMessage::LookupMatchingCDs
                                                                     : ERegisteredMessage::LookupCDTracks));
        return 0;
    }
    if (nMessage == RegisteredMessage(ERegisteredMessage::LookupMatchingCDs)) {
        OnMatchingCDs();
        return 0;
    }
    if (nMessage == RegisteredMessage(ERegisteredMessage::LookupCDTracks)) {
        OnCDTracks();
        return 0;
    }
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

void CLineinTracknameLookup::OnMatchingCDs()
{
    CWString strError;
    if (GetMatchingCDs(strError)) {
        CWnd* pAlbums = GetDlgItem(kLookupAlbumsId);
        for (const SKordexAlbum& album : m_aAlbums)
            if (pAlbums)
                (void)pAlbums->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(album.strTitle.GetString()));
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first album's tracks have to be requested by
        // the timer started below.
        if (pAlbums)
            (void)pAlbums->SendMessage(CB_SETCURSEL, 0, 0);
        (void)SetTimer(kTracksTimer, kTimerMs);
    } else {
        // Without albums there is nothing to choose from, so the dialog ends as cancelled once the
        // message was read.
        ShowMessageBox(strError, Translate(u"Information"));
        EndDialog(IDCANCEL);
    }
    Invalidate(TRUE);
    UpdateWindow();
}

void CLineinTracknameLookup::OnCDTracks()
{
    CWnd* pAlbums = GetDlgItem(kLookupAlbumsId);
    const int nIndex = pAlbums ? int(pAlbums->SendMessage(CB_GETCURSEL, 0, 0)) : -1;
    // CB_GETCURSEL gives -1 when nothing is selected; then there is no album to ask for.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aAlbums.size()))
        return;
    CWString strError;
    if (!GetCDTracks(m_aAlbums[static_cast<size_t>(nIndex)].strId, strError)) {
        // A failed track request leaves the dialog open, so another album can be tried.
        ShowMessageBox(strError, Translate(u"Information"));
        return;
    }
    CWnd* pList = GetDlgItem(kLookupTracksId);
    for (const CWString& strTitle : m_astrTracks) {
        if (!pList)
            break;
        CWString strCopy = strTitle;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // The current row count as the index appends each title, which keeps the order of the
        // album.
        item.iItem = int(pList->SendMessage(LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<LPWSTR>(strCopy.GetString());
        (void)pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Taken over only once the tracks have arrived, so after a failed request the title stays as
    // it was.
    m_strAlbumTitle = m_aAlbums[static_cast<size_t>(nIndex)].strTitle;
}
