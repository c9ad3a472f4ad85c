// The dialog side of the secure-rip report: its tree, Save Log, Play Section and Delete Track.
#include <string>

#include "disc/rip/SecureRipReport.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/CommonDialogs.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerCoreSettings.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kSecureLogFolderSetting[] = u"Ripping - Secure Log Directory";
// Time the zone stays muted after a start or a stop, so the jump to the stretch and the cut at its
// end are not heard.
constexpr int kMuteMs = 250;
constexpr int kSectionMs = 6000;

// Timers: the end of a played stretch, and the unmute after a start or a stop.
constexpr UINT_PTR kSectionTimer = 1;
constexpr UINT_PTR kUnmuteTimer = 2;

// Null when there is no player core.
CPlayerZone* CurrentZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

} // namespace

CSecureRipReportDlg::CSecureRipReportDlg(CWnd* pParentWnd) : CDialog(kSecureRipReportDlgId, pParentWnd)
{
}

CSecureRipReportDlg::~CSecureRipReportDlg()
{
    // A stretch still playing when the dialog went keeps the zone's own seek mode.
    if (m_nSavedSeekMode >= 0 && CurrentZone()) {
        // The settings are loaded before the one field is changed, so that saving carries the
        // stored values of the others along.
        CPlayerCoreSettings settings(GetPlayerCore()->GetCurrentZone());
        (void)settings.Load();
        settings.seekMode = m_nSavedSeekMode;
        (void)settings.Save(kPlayerCoreTransitions);
    }
}

BOOL CSecureRipReportDlg::OnInitDialog()
{
    // The captions in the dialog template serve as the keys for their own translation.
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kSecureRipSaveLogId, kSecureRipPlaySectionId, kSecureRipDeleteTrackId, IDOK})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    // The tree control must be attached before FillTree sends it items.
    if (m_tree.SubclassDlgItem(kSecureRipTreeId, this))
        m_tree.Initialize(FALSE);
    FillTree();
    UpdateButtons();
    return CDialog::OnInitDialog();
}

// Goes through the dialog item rather than m_tree, and gives 0 when the control does not exist,
// which callers see as no item.
LRESULT CSecureRipReportDlg::TreeMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    const CWnd* pTree = GetDlgItem(kSecureRipTreeId);
    return pTree ? pTree->SendMessage(nMessage, wParam, lParam) : 0;
}

HTREEITEM CSecureRipReportDlg::InsertItem(HTREEITEM hParent, const CWString& strText, size_t nEvent, EItemKind eKind)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The insert structure wants a writable text pointer, so a copy lends its buffer for the
    // length of the message.
    CWString strItem = strText;
    insert.item.pszText = strItem.GetBuffer(strItem.GetLength() + 1);
    // Packs the event's index and the item's kind into one number: event 5 as a track item is 5 *
    // 4 + 1 = 21, and GetSelection gets back 21 / 4 = 5 and 21 % 4 = 1. The factor 4 leaves room
    // for the kinds 0 to 2.
    insert.item.lParam = static_cast<LPARAM>(nEvent * 4 + eKind);
    const auto hItem = reinterpret_cast<HTREEITEM>(TreeMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    strItem.ReleaseBuffer(strText.GetLength());
    return hItem;
}

// Rebuilds the whole tree from the event list. The items hold indexes into m_aEvents, so this must
// run after every removal from it, or they would point at the wrong events. Headings follow the
// same rule as in FormatLog, so the tree and the saved log have the same shape.
void CSecureRipReportDlg::FillTree()
{
    AssignDiscGroups();
    (void)TreeMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    std::vector<HTREEITEM> ahParents;
    HTREEITEM hDisc = nullptr;
    HTREEITEM hTrack = nullptr;
    for (size_t i = 0; i < m_aEvents.size(); ++i) {
        const CSecureRipEvent& event = m_aEvents[i];
        const bool bNewGroup = i == 0 || event.nGroup != m_aEvents[i - 1].nGroup;
        if (bNewGroup) {
            // A disc or track item carries the index of its first event, from which the names and
            // the file are later read.
            hDisc = InsertItem(TVI_ROOT, CWString::FormatNew(u"%s: %s", event.strDrive, event.strDiscTitle), i,
                               eItemDisc);
            ahParents.push_back(hDisc);
        }
        if (bNewGroup || event.nTrack != m_aEvents[i - 1].nTrack) {
            hTrack = InsertItem(hDisc, TrackSummary(event.nGroup, event.nTrack), i, eItemTrack);
            ahParents.push_back(hTrack);
        }
        // A track's start event has no line of its own; the track item stands for it.
        if (event.nType != 0)
            (void)InsertItem(hTrack, EventLine(event), i, eItemEvent);
    }
    // Expanding waits until the children are in place, because an item without children cannot be
    // expanded.
    for (HTREEITEM hItem : ahParents)
        (void)TreeMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hItem));
}

bool CSecureRipReportDlg::GetSelection(size_t& nEvent, EItemKind& eKind) const
{
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = reinterpret_cast<HTREEITEM>(TreeMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item.hItem || !TreeMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    nEvent = static_cast<size_t>(item.lParam) / 4;
    eKind = static_cast<EItemKind>(item.lParam % 4);
    // The index is checked against the list, so callers may use it directly once this returns
    // true.
    return nEvent < m_aEvents.size();
}

// True once the track has a hard error or a cancel among its events. UpdateButtons then offers
// neither playing nor deleting for it.
bool CSecureRipReportDlg::TrackHasEnded(const CSecureRipEvent& event) const
{
    for (const CSecureRipEvent& other : m_aEvents) {
        if (other.nGroup == event.nGroup && other.nTrack == event.nTrack && (other.nType == 4 || other.nType == 5))
            return true;
    }
    return false;
}

void CSecureRipReportDlg::UpdateButtons()
{
    const auto enable = [this](int nId, bool bEnable) {
        if (CWnd* pButton = GetDlgItem(nId))
            pButton->EnableWindow(bEnable ? TRUE : FALSE);
    };
    enable(kSecureRipSaveLogId, !m_aEvents.empty());
    size_t nEvent = 0;
    EItemKind eKind = eItemDisc;
    const bool bSelected = GetSelection(nEvent, eKind);
    // The selection is tested first: without it nEvent stays 0, which is no valid index in an
    // empty list.
    const bool bOpen = bSelected && !TrackHasEnded(m_aEvents[nEvent]);
    const int nType = bSelected ? m_aEvents[nEvent].nType : 0;
    enable(kSecureRipDeleteTrackId, bOpen && eKind == eItemTrack);
    // Only types 1 to 3 describe a stretch of sectors that can be heard.
    enable(kSecureRipPlaySectionId, bOpen && eKind == eItemEvent && nType >= 1 && nType <= 3);
}

BOOL CSecureRipReportDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kSecureRipSaveLogId:
            SaveLog();
            return TRUE;
        case kSecureRipPlaySectionId:
            PlaySection();
            return TRUE;
        case kSecureRipDeleteTrackId:
            DeleteTrack();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CSecureRipReportDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    // The buttons depend on the selected item, so they are worked out anew at each change of
    // selection.
    if (pHeader && pHeader->idFrom == kSecureRipTreeId && pHeader->code == TVN_SELCHANGEDW) {
        UpdateButtons();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CSecureRipReportDlg::SaveLog()
{
    if (m_aEvents.empty()) {
        ShowMessageBox(Translate(u"There are no events to save to a log file."), Translate(u"Warning"));
        return;
    }
    CSettingsKey preferences;
    (void)preferences.Open(kPreferencesKeyName, kSettingsCreate);
    CWString strFolder = preferences.ReadString(kSecureLogFolderSetting);
    // The program's folder is not the user's to write here: the documents folder stands for it.
    if (strFolder.IsEmpty())
        strFolder = GetMyDocumentsFolder();
    std::u16string strBuffer(4096, u'\0');
    // The proposed name opens the dialog in the folder of the last log saved.
    const CWString strProposed = CombinePath(strFolder, u"SecureRip.log");
    // At most 4000 of the 4096 characters are filled, so the zeros behind them end the text, and
    // the dialog has the whole buffer for the chosen path.
    std::copy_n(strProposed.GetString(), std::min<int>(strProposed.GetLength(), 4000), strBuffer.begin());
    const CWString strTitle = Translate(u"Save Secure Rip Log File");
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetSafeHwnd();
    // The filter is a list of zero-separated pairs of label and pattern, ended by an empty entry;
    // hence the embedded zeros.
    ofn.lpstrFilter = u"Log Files (*.log)\0*.log\0\0";
    ofn.lpstrFile = strBuffer.data();
    ofn.nMaxFile = static_cast<DWORD>(strBuffer.size());
    ofn.lpstrTitle = strTitle.GetString();
    ofn.lpstrDefExt = u"log";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Leaving the dialog without a choice ends here, with nothing written and no message. The
    // folder is remembered only after a log has been written.
    if (!GetSaveFileNameW(&ofn))
        return;
    const CWString strPath(strBuffer.c_str());
    if (!WriteLog(strPath)) {
        ShowMessageBox(Translate(u"Error saving log file."), Translate(u"Error"));
        return;
    }
    (void)preferences.WriteString(kSecureLogFolderSetting, GetPathFolder(strPath));
}

// Does nothing when the zone has no playback engine.
void CSecureRipReportDlg::SetZoneMute(bool bMute)
{
    CPlayerZone* pZone = CurrentZone();
    if (VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr)
        pEngine->SetFloat(eEngineFloatMute, bMute ? 1.0 : 0.0);
}

void CSecureRipReportDlg::StopZone()
{
    if (CPlayerZone* pZone = CurrentZone())
        (void)pZone->Stop(1);
}

// Plays the selected stretch in the current zone. The order counts: mute, stop, switch the seek
// mode, start the file, seek, and only then let the timers unmute and later stop. OnMessage
// completes the work, so this returns while the stretch is still starting.
void CSecureRipReportDlg::PlaySection()
{
    size_t nEvent = 0;
    EItemKind eKind = eItemDisc;
    CPlayerZone* pZone = CurrentZone();
    if (!GetSelection(nEvent, eKind) || eKind != eItemEvent || !pZone)
        return;
    const CSecureRipEvent& event = m_aEvents[nEvent];
    SetZoneMute(true);
    StopZone();
    CPlayerCoreSettings settings(GetPlayerCore()->GetCurrentZone());
    (void)settings.Load();
    // The mode is saved only if none is held. A second stretch started before the first unmute
    // would otherwise save the temporary 0 as the mode to restore.
    if (m_nSavedSeekMode < 0)
        m_nSavedSeekMode = settings.seekMode;
    settings.seekMode = 0;
    (void)settings.Save(kPlayerCoreTransitions);
    // The file plays from its beginning until the seek below. A stretch at sector 750 lies 750 *
    // 2352 / 176400 = 10 seconds in, so the seek goes to 7000 ms.
    CPlayRequest request(event.strFileName);
    pZone->PlayFiles(request);
    // From three seconds before the stretch; a stretch near the start plays from the start.
    const int64_t nSeconds = int64_t(event.nStartSector) * kSecureRipSectorBytes / kSecureRipSecondBytes - 3;
    (void)pZone->Seek(nSeconds > 2 ? static_cast<int>(nSeconds * 1000) : 0, false, true);
    (void)SetTimer(kUnmuteTimer, kMuteMs);
    (void)SetTimer(kSectionTimer, kSectionMs);
}

// Handles the two timers of PlaySection. Each is killed first, because a timer repeats until then.
// The section timer mutes, stops the zone and starts the unmute timer again; the unmute timer
// restores the sound and, if one is held, the seek mode. After a start that is already 250 ms into
// the stretch, so the mode is back before the stretch ends.
bool CSecureRipReportDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage != WM_TIMER || (wParam != kSectionTimer && wParam != kUnmuteTimer))
        return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
    (void)KillTimer(wParam);
    if (wParam == kSectionTimer) {
        SetZoneMute(true);
        StopZone();
        (void)SetTimer(kUnmuteTimer, kMuteMs);
    } else {
        SetZoneMute(false);
        if (m_nSavedSeekMode >= 0) {
            CPlayerCoreSettings settings(GetPlayerCore()->GetCurrentZone());
            (void)settings.Load();
            settings.seekMode = m_nSavedSeekMode;
            (void)settings.Save(kPlayerCoreTransitions);
            // -1 marks the mode as restored, so neither a later unmute nor the destructor writes
            // it again.
            m_nSavedSeekMode = -1;
        }
    }
    nResult = 0;
    return true;
}

void CSecureRipReportDlg::DeleteTrack()
{
    size_t nEvent = 0;
    EItemKind eKind = eItemDisc;
    if (!GetSelection(nEvent, eKind) || eKind != eItemTrack)
        return;
    // A copy, not a reference: the event itself is erased below while its names are still needed.
    const CSecureRipEvent track = m_aEvents[nEvent];
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Are you sure you want to delete this track?\n  Track Name=%s\n  File Name=%s").GetString(),
        track.strTrackName, track.strFileName);
    if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
        return;
    HVDB* pLibrary = GetHVDB();
    // The file must be found in the library; a file unknown there is reported as an error and
    // nothing is removed.
    CMediaFile* pRecord = pLibrary ? pLibrary->GetMFDB()->FindFile(track.strFileName, kSavedInLibrary) : nullptr;
    if (!pRecord || !pLibrary->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveToTrash, false)) {
        ShowMessageBox(CWString::FormatNew(Translate(u"Error deleting media file: %s").GetString(), track.strFileName),
                       Translate(u"Error"));
        UpdateButtons();
        // After a failed removal the events stay, so the track remains in the tree and can be
        // tried again.
        return;
    }
    // Removes all events that name the file, the start event included, so the track loses its
    // heading as well.
    std::erase_if(m_aEvents, [&](const CSecureRipEvent& event) { return event.strFileName == track.strFileName; });
    // FormatLog lists these names at the end of the log, the only trace of the track there once
    // its events are gone.
    m_astrDeletedTracks.push_back(CWString::FormatNew(u"Track %d - %s", track.nTrack, track.strTrackName));
    FillTree();
    UpdateButtons();
}
