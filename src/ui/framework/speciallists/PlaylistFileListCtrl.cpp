/*
 * Shows a zone's current list, one stored playlist or the library's saved files, and writes
 * changes of order back to the first two. A load has three steps: NeedsBackgroundLoad gathers the
 * inputs in m_spLoadParameter, LoadFilesInBackground builds the result from them, and
 * OnBackgroundFilesLoaded swaps it in unless the hash shows the same files. Order commands edit
 * m_aFiles and store it with CommitFiles, which also updates that hash. Sorted or filtered rows
 * find their way back to source positions through the sequence number in each entry's flags.
 */
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListLoaderThread.h"
#include "ui/framework/filelist/FileListOpsServices.h"

namespace {

constexpr int kPlaylistCmdPlay = 10001;
constexpr int kPlaylistCmdDelete = 21004;
constexpr int kPlaylistZonePlayIndex = 10015;
constexpr int kPlaylistZoneShuffle = 10005;
constexpr intptr_t kPlaylistZoneShuffleNow = 2;
constexpr intptr_t kPlaylistUpdateReload = 16;
constexpr intptr_t kPlaylistNoticeTrackChange = 0x40;
constexpr intptr_t kPlaylistNoticeListChange = 0x08;
constexpr intptr_t kPlaylistNoticeCodeMask = 0xFFFFFF;
const char16_t* const kPlaylistSorting = u"Sorting";
const char16_t* const kPlaylistReadOnly = u"Read Only";
const char16_t* const kPlaylistHasSequence = u"Has Sequence";
// The column that keeps the playing order.
const char16_t* const kPlaylistSequenceSort = u"[Sequence]";

} // namespace

CZNPlaylistFileListCtrl::CZNPlaylistFileListCtrl(HVDB* pLibrary, int nKind, const CWString& strKey)
    : CZNFileListCtrl(pLibrary), m_nKind(nKind), m_strKey(strKey)
{
    m_options.m_bReloadOnUpdate = true;
}

CZNPlaylistFileListCtrl::~CZNPlaylistFileListCtrl()
{
    // The loader reads the load parameter: it stops before the parameter goes.
    StopLoader();
}

// ---- Kind and source

int CZNPlaylistFileListCtrl::GetPlaylistId() const
{
    // The same key holds a playlist id here and a zone number in GetZone; m_nKind decides which
    // reading applies.
    return ParseLeadingInt(m_strKey.View());
}

CPlayerZone* CZNPlaylistFileListCtrl::GetZone()
{
    return ::GetPlayerZone(m_strKey.IsEmpty() ? -1 : ParseLeadingInt(m_strKey.View()));
}

CCurPlaylistDB* CZNPlaylistFileListCtrl::GetZonePlaylist()
{
    CPlayerZone* pZone = GetZone();
    return pZone && m_pLibrary ? m_pLibrary->GetCPLDB(pZone->GetZoneIndex()) : nullptr;
}

CRefPtr<CPlaylistEx> CZNPlaylistFileListCtrl::GetPlaylist()
{
    CPlaylistsExDB* pPlaylists = m_pLibrary ? m_pLibrary->GetPLDB() : nullptr;
    if (m_nKind != kPlaylistListPlaylist || !pPlaylists)
        return {};
    return pPlaylists->GetPlaylistByID(GetPlaylistId());
}

// Returns the stored kind only while its source can still be found. The lookup is repeated on each
// call, so a playlist or zone that has gone makes the list undecided without m_nKind changing.
int CZNPlaylistFileListCtrl::GetKind()
{
    if (m_nKind == kPlaylistListPlayingNow)
        return GetZone() ? m_nKind : kPlaylistListUndecided;
    if (m_nKind == kPlaylistListPlaylist)
        return GetPlaylist() ? m_nKind : kPlaylistListUndecided;
    return m_nKind;
}

bool CZNPlaylistFileListCtrl::IsPlainPlaylist()
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    return spPlaylist && spPlaylist->GetKind() == PLAYLIST_KIND_PLAYLIST;
}

bool CZNPlaylistFileListCtrl::IsReadOnlyPlaylist()
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylist();
    return spPlaylist && spPlaylist->GetProperties().GetInt(kPlaylistReadOnly) != 0;
}

CPlayerZone* CZNPlaylistFileListCtrl::GetPlayerZone()
{
    // A playing-now list is tied to the zone in its key; the other kinds use the zone the base
    // class picks.
    if (m_nKind == kPlaylistListPlayingNow)
        return GetZone();
    return CZNFileListCtrl::GetPlayerZone();
}

int CZNPlaylistFileListCtrl::GetZoneCurrentIndex()
{
    CCurPlaylistDB* pList = GetZonePlaylist();
    return pList ? pList->GetList().GetCurrent() : -1;
}

bool CZNPlaylistFileListCtrl::CanEditOrder()
{
    const int nKind = GetKind();
    return nKind == kPlaylistListPlayingNow || (nKind == kPlaylistListPlaylist && IsPlainPlaylist());
}

bool CZNPlaylistFileListCtrl::IsFiltered()
{
    const int nKind = GetKind();
    if (nKind == kPlaylistListPlayingNow) {
        CCurPlaylistDB* pList = GetZonePlaylist();
        // Filtering is judged by count alone: 20 entries in the zone against 18 rows means
        // filtered.
        return pList && pList->GetList().GetCount() != m_aFiles.GetCount();
    }
    if (nKind == kPlaylistListPlaylist && IsPlainPlaylist()) {
        CMediaInfoArray files(m_pLibrary);
        // The library pointer needs no test here, because IsPlainPlaylist succeeds only when the
        // library supplied the playlist.
        m_pLibrary->GetPLDB()->GetPlaylistFiles(GetPlaylistId(), files);
        return files.GetCount() != m_aFiles.GetCount();
    }
    return false;
}

int CZNPlaylistFileListCtrl::FindRowOfPosition(int nPosition) const
{
    if (nPosition < 0)
        return -1;
    for (int i = 0; i < m_aFiles.GetCount(); ++i) {
        // Sequence numbers start at 1 and share the flags with other bits, hence the mask and the
        // + 1: position 4 is the row numbered 5. The scan is linear because a sorted list need not
        // be in sequence order.
        if (static_cast<int>(m_aFiles.GetFlagsAt(i) & kEntrySequenceMask) == nPosition + 1)
            return i;
    }
    return -1;
}

void CZNPlaylistFileListCtrl::MarkPlayingCurrent()
{
    // Must run before Renumber, since the row is found by the old sequence numbers.
    m_aFiles.SetCurrent(FindRowOfPosition(GetZoneCurrentIndex()));
}

void CZNPlaylistFileListCtrl::CommitFiles(intptr_t nMask)
{
    // Remembered before the source changes, so a reload that brings back the same files can be
    // recognised in OnBackgroundFilesLoaded.
    m_nLastHash = m_aFiles.GetHash(false);
    const int nKind = GetKind();
    if (nKind == kPlaylistListPlayingNow) {
        if (CCurPlaylistDB* pList = GetZonePlaylist())
            pList->SetFiles(m_aFiles);
    } else if (nKind == kPlaylistListPlaylist) {
        // The database gets a copy, so m_aFiles stays as shown whatever happens to the array
        // passed in.
        CMediaInfoArray files(m_aFiles);
        m_pLibrary->GetPLDB()->SetPlaylistFiles(GetPlaylistId(), files, false);
    }
    SendUpdateView(nMask);
}

// ---- Loading

int CZNPlaylistFileListCtrl::NeedsBackgroundLoad(int* pnLoadValue)
{
    // Collects on the UI thread what the loader will need, so that it does not have to ask the
    // view, the zone or the window.
    auto spParameter = std::make_unique<SLoadParameter>();
    spParameter->m_pZone = CZNFileListCtrl::GetPlayerZone();
    spParameter->m_nKind = GetKind();
    spParameter->m_aSnapshot = CMediaInfoArray(m_pLibrary);
    if (m_pViewInfo) {
        spParameter->m_strSearch = m_pViewInfo->GetSearch();
        auto spSort = std::make_unique<CSortInfo>(m_pLibrary);
        const CWString strSort = ReadSorting();
        // A sort is kept only when it parses and has columns; otherwise m_spSort stays null and
        // the loader leaves the order alone.
        if (strSort.IsNotEmpty() && spSort->LoadFromString(strSort) && spSort->GetColumnCount() > 0)
            spParameter->m_spSort = std::move(spSort);
    }
    // An unsorted zone list is in playing order already. This sort info only labels the result as
    // such; the loader sets it without sorting.
    if (spParameter->m_nKind == kPlaylistListPlayingNow && !spParameter->m_spSort) {
        spParameter->m_spSequenceSort = std::make_unique<CSortInfo>(m_pLibrary);
        spParameter->m_spSequenceSort->SetFromString(kPlaylistSequenceSort);
    }
    switch (spParameter->m_nKind) {
    case kPlaylistListPlayingNow:
        spParameter->m_pZone = GetZone();
        // The zone's list changes on this thread only: the loader works on a copy.
        if (CCurPlaylistDB* pList = GetZonePlaylist())
            spParameter->m_aSnapshot.Append(pList->GetList());
        // The list shows a zone's list: the playing row is known by its position too.
        spParameter->m_nValue = 1;
        break;
    case kPlaylistListPlaylist:
        spParameter->m_spPlaylist = GetPlaylist();
        break;
    default:
        break;
    }
    if (pnLoadValue)
        *pnLoadValue = spParameter->m_nValue;
    m_spLoadParameter = std::move(spParameter);
    return 1;
}

void CZNPlaylistFileListCtrl::LoadFilesInBackground(CMediaInfoArray& result, int /*nLoadValue*/,
                                                    const std::atomic<BOOL>& bStop)
{
    result.Clear();
    const SLoadParameter* pParameter = m_spLoadParameter.get();
    if (!pParameter || !m_pLibrary)
        return;
    switch (pParameter->m_nKind) {
    case kPlaylistListPlayingNow:
        result.Append(pParameter->m_aSnapshot);
        // Numbered before filtering and sorting, so each entry keeps its zone position: the
        // seventh entry still carries 7 when a search leaves it as the second row.
        result.Renumber();
        break;
    case kPlaylistListPlaylist:
        if (pParameter->m_spPlaylist)
            pParameter->m_spPlaylist->GetFiles(&result, true, true, nullptr);
        break;
    case kPlaylistListNoPlaylist: {
        // The file map is shared with other users of the library, so the lock is held while it is
        // read.
        CScopedLock lock(m_pLibrary->GetLock());
        CMediaInfoArray::FillFromFileMap(result, m_pLibrary->GetFileMap(), kSavedInLibrary);
        break;
    }
    default:
        return;
    }
    // A stop request is checked between the costly steps; the result is then left unfinished.
    if (bStop.load())
        return;
    if (pParameter->m_strSearch.IsNotEmpty())
        result.FilterBySearch(pParameter->m_strSearch, -1, nullptr);
    if (pParameter->m_spSort && !bStop.load())
        result.Sort(*pParameter->m_spSort, true);
    if (pParameter->m_spSequenceSort)
        result.SetSortInfo(pParameter->m_spSequenceSort.get());
}

void CZNPlaylistFileListCtrl::OnBackgroundFilesLoaded(CMediaInfoArray& result, int /*nValue*/, int nLoadValue)
{
    // Nonzero for a zone's list, for which NeedsBackgroundLoad set the value to 1.
    m_bPositionExactNowPlaying = nLoadValue != 0;
    const uint64_t nHash = result.GetHash(false);
    // The loader that reported goes at the next load or with the list, not inside its report.
    m_spFinishedLoader = std::move(m_spLoader);
    // A load that outlasted the wait showed the list empty meanwhile: then the same hash
    // still has to fill it.
    if (m_nLastHash != 0 && m_nLastHash == nHash && m_aFiles.GetHash(false) == nHash) {
        // The files are unchanged, so the rows are rebuilt only when their number does not match;
        // otherwise a repaint is enough, and selection and scroll position stay.
        if (GetFileRowCount() != m_aFiles.GetCount())
            RebuildItems();
        if (GetHwnd())
            ::InvalidateRect(GetHwnd(), nullptr, FALSE);
        m_spLoadParameter.reset();
        return;
    }
    m_nLastHash = nHash;
    // The kind as it was when the load began goes with the result; the source may have gone since.
    const int nKind = m_spLoadParameter ? m_spLoadParameter->m_nKind : GetKind();
    StartFileInsertion(true);
    m_aFiles.Append(result);
    m_aFiles.SetSortInfo(result.GetSortInfo());
    // Worked out before result is cleared, because the playlist's flag is read from it.
    const bool bSequence = nKind == kPlaylistListPlayingNow ||
                           (nKind == kPlaylistListPlaylist && result.GetInt(kPlaylistHasSequence) != 0);
    result.Clear();
    ToggleSequenceColumn(bSequence);
    // Neither search nor sort is asked for here: the loader has applied both.
    FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
    m_spLoadParameter.reset();
}

CWString CZNPlaylistFileListCtrl::ReadSorting()
{
    if (!m_pViewInfo)
        return {};
    const CWString strKey = m_options.GetViewStateKey();
    const CWString strSort = m_pViewInfo->GetProperty(strKey, kPlaylistSorting);
    return strSort.IsNotEmpty() ? strSort : m_pViewInfo->GetViewStateDefault(strKey, kPlaylistSorting);
}

void CZNPlaylistFileListCtrl::ResetSorting()
{
    if (!m_pViewInfo)
        return;
    const CWString strKey = m_options.GetViewStateKey();
    // Storing the default replaces the user's column sort, so that after a reload the playlist's
    // own order can show.
    m_pViewInfo->SetProperty(strKey, kPlaylistSorting, m_pViewInfo->GetViewStateDefault(strKey, kPlaylistSorting));
}

// ---- Following the playing file

bool CZNPlaylistFileListCtrl::IsRowFullyVisible(int nRow)
{
    VXViewItem* pItem = GetItemByIndex(nRow);
    if (!pItem)
        return false;
    // Row rectangles are valid only after layout, so it is brought up to date before they are
    // compared.
    RecalcLayout(0);
    const int64_t nTop = GetScrollY();
    const int64_t nBottom = nTop + GetItemsArea().Height();
    // Both edges must fit: with 100 to 400 in view, a row from 390 to 410 does not count as
    // visible.
    return pItem->m_rect.top >= nTop && pItem->m_rect.bottom <= nBottom;
}

void CZNPlaylistFileListCtrl::SelectOnly(int nRow)
{
    VXViewItem* pItem = GetItemByIndex(nRow);
    if (!pItem)
        return;
    VXItemViewUpdate update(*this);
    SelectItem(pItem, 0, 1, 0);
    SetCaretItem(pItem, 1, 0);
}

// Scrolls to the playing row, and perhaps selects it, unless the user seems to be looking
// elsewhere. Returns 1 only when it took charge of the scroll position, which RestoreScroll relies
// on; it returns 0 when nothing plays or the list is empty.
int CZNPlaylistFileListCtrl::FollowPlayingFile(bool bSelectAlways, bool bForceScroll)
{
    if (GetKind() != kPlaylistListPlayingNow || !GetHwnd() || !::IsWindow(GetHwnd()))
        return 0;
    CPlayerZone* pZone = GetZone();
    if (!GetFileListOpsServices().GetNowPlayingFile(pZone))
        return 0;
    const int nCount = m_aFiles.GetCount();
    const int nCurrent = GetZoneCurrentIndex();
    // When the current entry has no row, for example because a search hides it, row 0 stands in.
    const int nRow = std::max(FindRowOfPosition(nCurrent), 0);

    bool bScroll = false;
    if (bForceScroll || m_bFirstFollow) {
        m_bFirstFollow = false;
        bScroll = true;
    } else if (GetItemsArea().Height() <= 0 || IsRowFullyVisible(nRow)) {
        // A row already in view still goes through the scrolling below, which brings the rows
        // around it into view.
        bScroll = true;
    } else if (CCurPlaylistDB* pList = GetZonePlaylist()) {
        // The user has not scrolled away while the entry the zone came from is in view.
        const bool bForward = GetSpecialListServices().WasLastStepForward(pZone);
        // After a step forward the entry left behind is the previous one, so "-" is asked for;
        // after a step back it is the next one.
        const int nFrom = pList->GetNextIndex(bForward ? u"-" : u"+", false);
        const int nFromRow = FindRowOfPosition(nFrom);
        bScroll = nFromRow >= 0 && IsRowFullyVisible(nFromRow);
    }
    if (!bScroll || nCount == 0)
        return 0;

    // The order matters: the row's surroundings are shown first and the row itself last, so it
    // wins if not all fit. With a margin of 3 and 12 rows, row 10 asks for rows 11, 7 and then 10.
    EnsureIndexVisible(std::min(nRow + kPlaylistFollowMargin, nCount - 1));
    EnsureIndexVisible(std::max(nRow - kPlaylistFollowMargin, 0));
    EnsureIndexVisible(nRow);

    bool bSelect = bSelectAlways;
    if (!bSelect) {
        const std::vector<int> anSelected = GetSelectedRows();
        if (anSelected.size() == 1) {
            const int nSelected = anSelected.front();
            // A single selection on the playing row or next to it moves along, with wrap-around:
            // of 10 rows with row 0 playing, a selection on 9, 0 or 1 follows. Other selections
            // are left to the user.
            bSelect = nSelected == nRow || nSelected == (nRow + 1) % nCount ||
                      nSelected == (nRow + nCount - 1) % nCount;
        }
    }
    if (bSelect)
        SelectOnly(nRow);
    return 1;
}

int CZNPlaylistFileListCtrl::RestoreSelection(bool bFirstFill)
{
    if (GetKind() != kPlaylistListPlayingNow)
        return CZNFileListCtrl::RestoreSelection(bFirstFill);
    // The playing row is selected on every fill, but scrolling is forced only on the first one.
    FollowPlayingFile(true, bFirstFill);
    NotifySelectionChanged();
    return 1;
}

int CZNPlaylistFileListCtrl::RestoreScroll(bool bFirstFill, bool bKeep)
{
    // A restore asked for by the history comes before following the playing file.
    if (bFirstFill && !GetFileListOpsServices().DoesHistoryAskRestore(GetHwnd()) && FollowPlayingFile(false, true)) {
        // The playing row decides the position: no stored one is applied.
        ApplyPendingAutosize();
        return 1;
    }
    return CZNFileListCtrl::RestoreScroll(bFirstFill, bKeep);
}

// ---- Commands

int CZNPlaylistFileListCtrl::PlayFirstSelected()
{
    const std::vector<int> anRows = GetSelectedRows();
    CPlayerZone* pZone = GetZone();
    if (anRows.empty() || !pZone)
        return 1;
    // The zone wants a position in its own list, not a row: a sorted row numbered 5 plays index 4.
    const int nPosition = static_cast<int>(m_aFiles.GetFlagsAt(anRows.front()) & kEntrySequenceMask) - 1;
    pZone->OnCommand(kPlaylistZonePlayIndex, nPosition);
    return 1;
}

int CZNPlaylistFileListCtrl::MakeOrderCommand()
{
    // A filtered list lacks some entries, and writing it back would drop them from the source. The
    // command still counts as handled.
    if (IsFiltered())
        return 1;
    LogLine(eLogGeneral, u"CZNPlaylistFileListCtrl::MakeOrderCommand", u"The order of %d files is kept",
            m_aFiles.GetCount());
    if (GetKind() == kPlaylistListPlayingNow) {
        // Current first, then numbers, then commit. If the entry numbered 3 plays and is shown in
        // row 0, row 0 becomes current before Renumber gives it number 1; the other way round the
        // wrong row would be found.
        MarkPlayingCurrent();
        m_aFiles.Renumber();
        CommitFiles(0);
        return 1;
    }
    // The sorting is reset before the commit, because the commit announces a reload and a reload
    // reads the sorting.
    ResetSorting();
    CommitFiles(kPlaylistUpdateReload);
    return 1;
}

int CZNPlaylistFileListCtrl::ShuffleCommand()
{
    if (IsFiltered())
        return 1;
    if (GetKind() == kPlaylistListPlayingNow) {
        // The zone shuffles its own list, so nothing is committed from here.
        if (CPlayerZone* pZone = GetZone())
            pZone->OnCommand(kPlaylistZoneShuffle, kPlaylistZoneShuffleNow);
        return 1;
    }
    // Relies on the caller having passed CanEditOrder, which for a playlist implies that the
    // library and the playlist exist.
    m_pLibrary->GetPLDB()->ShufflePlaylist(GetPlaylistId());
    ResetSorting();
    SendUpdateView(kPlaylistUpdateReload);
    return 1;
}

int CZNPlaylistFileListCtrl::RemoveDuplicatesCommand()
{
    if (IsFiltered())
        return 1;
    if (GetKind() == kPlaylistListPlayingNow) {
        MarkPlayingCurrent();
        m_aFiles.RemoveDuplicates(false, CWString(), 1, -1);
        // Closes the gaps the removal left: 1, 2, 4 becomes 1, 2, 3, so sequence numbers match
        // zone positions again.
        m_aFiles.Renumber();
        RebuildItems();
        CommitFiles(0);
        return 1;
    }
    m_aFiles.RemoveDuplicates(true, CWString(), 1, -1);
    RebuildItems();
    CommitFiles(kPlaylistUpdateReload);
    return 1;
}

int CZNPlaylistFileListCtrl::QueryOrderCommand()
{
    // Tests the same two conditions that the order commands need to take effect, so an offered
    // command does something.
    return CanEditOrder() && !IsFiltered() ? kCommandAvailable : kCommandUnavailable;
}

int CZNPlaylistFileListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    const int nKind = GetKind();
    const bool bPlayingNow = nKind == kPlaylistListPlayingNow;
    const bool bOrdered = bPlayingNow || nKind == kPlaylistListPlaylist;
    switch (nCommand) {
    case kPlaylistCmdPlay:
        if (bPlayingNow)
            return PlayFirstSelected();
        break;
    // A list whose order cannot be edited passes the command on to the base class.
    case kPlaylistCmdMakeOrder:
        if (CanEditOrder())
            return MakeOrderCommand();
        break;
    case kPlaylistCmdShuffle:
        if (CanEditOrder())
            return ShuffleCommand();
        break;
    case kPlaylistCmdRemoveDuplicates:
        if (CanEditOrder())
            return RemoveDuplicatesCommand();
        break;
    // A negated id asks whether the command is available instead of running it.
    case -kPlaylistCmdMakeOrder:
    case -kPlaylistCmdShuffle:
    case -kPlaylistCmdRemoveDuplicates:
        if (bOrdered)
            return QueryOrderCommand();
        break;
    case -kPlaylistCmdDelete:
        // Only the caption is changed here; the break lets the base class still answer the query.
        if (nKind != kPlaylistListPlaylist || IsPlainPlaylist()) {
            if (CHVRouter* pRouter = GetRouter())
                SetCommandText(Translate(u"Remove From List"), kPlaylistCmdDelete, pRouter->GetCommandTexts());
        }
        break;
    case kPlaylistCmdFollow:
        // Bit 0 forces the scroll and bit 1 the selection, so an argument of 3 asks for both.
        FollowPlayingFile((nArgument & 2) != 0, (nArgument & 1) != 0);
        return 1;
    case HVC_NOTIFY_PLAYER:
        // The mask limits the test to the low 24 bits. The notice goes on to the base class
        // whether or not it caused a reload.
        if (nArgument & kPlaylistNoticeCodeMask & (kPlaylistNoticeTrackChange | kPlaylistNoticeListChange)) {
            LoadFiles(0);
            FollowPlayingFile(false, false);
        }
        break;
    case kPlaylistCmdReloadAndFollow:
        LoadFiles(0);
        FollowPlayingFile(false, true);
        return 1;
    case HVC_NOTIFY_PLAYLIST_FILES_CHANGED:
        // Changes to other playlists are ignored; the argument carries the id of the changed one.
        if (nKind == kPlaylistListPlaylist && nArgument == GetPlaylistId())
            LoadFiles(0);
        break;
    default:
        break;
    }
    return CZNFileListCtrl::OnCommand(nCommand, nArgument);
}
