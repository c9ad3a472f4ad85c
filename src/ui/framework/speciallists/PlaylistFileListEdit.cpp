// CZNPlaylistFileListCtrl: removals, drops, the skipped-file marking, the file menu, the
// empty Playing Now and the attach step.

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListLoaderThread.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/filelist/FileOperations.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"

namespace {

// Carries out edits of the shown list and writes them to the zone's current list or to the library
// playlist. The two editing paths differ. A removal turns the selected rows into source positions
// through the sequence number in each entry's flags and edits a fresh copy of the source, so it
// also works on a list that shows only a part. A drop rearranges the shown files themselves and
// commits them as the new source. DecideDrop and DropData both ask DropFilesAt for the verdict, so
// hovering and dropping follow the same rules.
constexpr intptr_t kPlaylistEditUpdateReload = 16;
constexpr int kPlaylistEditViewPlayingNow = 1;
constexpr int kPlaylistEditViewPlaylist = 3;
// How many of the dropped files the log names.
constexpr int kPlaylistEditLoggedDrops = 5;

// The high bit of the key state tells that the key is down; the low bit is only the toggle state
// and is masked out.
bool PlaylistEditIsShiftDown()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace

int CZNPlaylistFileListCtrl::CanRemoveFiles()
{
    switch (GetKind()) {
    case kPlaylistListPlaylist:
        return IsReadOnlyPlaylist() ? 0 : 1;
    case kPlaylistListPlayingNow: {
        CPlayerZone* pZone = GetZone();
        // A zone in another mode than the normal one refuses removals, as does a missing zone.
        // DeleteSelected relies on this answer before it touches Playing Now.
        return pZone && pZone->GetZoneMode() == kZoneModeNormal ? 1 : 0;
    }
    case kPlaylistListNoPlaylist:
        return 0;
    default:
        return 1;
    }
}

int CZNPlaylistFileListCtrl::GetActionIndex()
{
    return GetKind() == kPlaylistListPlayingNow ? 1 : 0;
}

CWString CZNPlaylistFileListCtrl::GetDeleteText()
{
    CHVFlavor* pFlavor = GetFlavor();
    return pFlavor ? pFlavor->GetDeleteText() : CZNFileListCtrl::GetDeleteText();
}

int CZNPlaylistFileListCtrl::AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator)
{
    if (GetKind() != kPlaylistListPlayingNow)
        return 1;
    // The section adds commands with their own texts.
    class CSectionFill final : public IHVMenuFill {
    public:
        // Holds only a reference to the caller's section, so the adapter is valid no longer than
        // this call.
        explicit CSectionFill(IFileMenuSection& section) : m_section(section) {}
        void AddCommand(const CWString& /*strText*/, int nCode, intptr_t /*nParam*/) override
        {
            m_section.AddCommand(nCode);
        }
        void AddFileListItems() override {}

    private:
        IFileMenuSection& m_section;
    } fill(menu);
    AddCommandIfNotInLibrary(files, menu.GetMenuLevel(), fill, bSeparator);
    return 1;
}

// Settles a kind left open at construction from the view the list sits in; a kind that was given
// stays as it is. Album mode depends on the settled kind, so it is decided last.
void CZNPlaylistFileListCtrl::OnAttach()
{
    if (m_nKind == kPlaylistListUndecided && m_pViewInfo) {
        const int nViewKind = m_pViewInfo->GetViewKind();
        if (nViewKind == kPlaylistEditViewPlayingNow) {
            m_nKind = kPlaylistListPlayingNow;
            m_strKey.Empty();
        } else if (nViewKind == kPlaylistEditViewPlaylist) {
            const int nId = m_pViewInfo->GetPlaylistId();
            // Playlist ID 0 means that the view has no playlist. The kind then becomes the one for
            // which CanRemoveFiles answers 0.
            m_nKind = nId != 0 ? kPlaylistListPlaylist : kPlaylistListNoPlaylist;
            m_strKey = CWString::FormatNew(u"%d", nId);
        }
    }
    if (m_nKind == kPlaylistListPlaylist)
        m_options.m_bAlbumModeAllowed = GetPlaylist() && !IsPlainPlaylist();
}

CWString CZNPlaylistFileListCtrl::GetBusyText()
{
    // The loader is checked first, because a list that is still loading must not be announced as
    // empty. With a search text no hint appears either: no rows may then just mean no hits.
    if (m_spLoader)
        return Translate(u"working...");
    if (GetKind() == kPlaylistListPlayingNow && (!m_pViewInfo || m_pViewInfo->GetSearch().IsEmpty()))
        return Translate(u"There are no files.\r\nDouble-click here to play the entire library.");
    return {};
}

int CZNPlaylistFileListCtrl::OnEmptyListDoubleClick()
{
    CPlayerZone* pZone = GetKind() == kPlaylistListPlayingNow ? GetZone() : nullptr;
    if (!pZone || !m_pLibrary)
        return 0;
    CMediaInfoArray files(m_pLibrary);
    {
        // The lock covers only the copying out of the file map; sorting and starting playback work
        // on the copy after its release.
        CScopedLock lock(m_pLibrary->GetLock());
        CMediaInfoArray::FillFromFileMap(files, m_pLibrary->GetFileMap(), kSavedInLibrary);
    }
    files.SortByText(u"default");
    files.SetCurrent(-1);
    CPlayRequest request(files, kInsertReplace);
    pZone->PlayFiles(request);
    return 1;
}

int CZNPlaylistFileListCtrl::FillCellInfo(VXListCellInfo& info)
{
    // The base class fills the cell first, and its result is returned on all paths; the code below
    // only adds to the font.
    const int nResult = CZNFileListCtrl::FillCellInfo(info);
    if (info.nItem < 0 || info.nItem >= m_aFiles.GetCount() - 1 || GetKind() != kPlaylistListPlayingNow)
        return nResult;
    CPlayerZone* pZone = GetZone();
    if (!pZone || pZone->GetZoneMode() != kZoneModeAutomaticPlaylist)
        return nResult;
    CMediaFile* pFile = m_aFiles.GetFileAt(info.nItem);
    if (!pFile)
        return nResult;
    const double dSkipped = pFile->GetDateTime(m_fieldLastSkipped);
    // A file counts as skipped when its last skip is later than its last play: skipped at 45000.5
    // and played at 45000.2 is struck out, played again at 45001.0 is not. A skip date of 0 never
    // strikes.
    if (dSkipped != 0 && dSkipped > pFile->GetDateTime(m_fieldLastPlayed)) {
        if (LOGFONTW* pFont = GetCellFont(info, 1))
            pFont->lfStrikeOut = 1;
    }
    return nResult;
}

// ---- Removal

bool CZNPlaylistFileListCtrl::RemoveSourcePositions(std::vector<int>& anPositions, CMediaInfoArray& removed)
{
    const int nKind = GetKind();
    CMediaInfoArray source(m_pLibrary);
    CCurPlaylistDB* pZoneList = nullptr;
    if (nKind == kPlaylistListPlayingNow) {
        pZoneList = GetZonePlaylist();
        if (!pZoneList)
            return false;
        source.Append(pZoneList->GetList());
        source.SetCurrent(pZoneList->GetList().GetCurrent());
    } else if (nKind == kPlaylistListPlaylist) {
        m_pLibrary->GetPLDB()->GetPlaylistFiles(GetPlaylistId(), source);
    } else {
        return false;
    }
    // The pass below compares only the next pending position with the running index, so the
    // positions must ascend without repeats. With 2, 2, 5 it would remove entry 2, wait for a
    // second 2 that never comes, and keep entry 5.
    std::sort(anPositions.begin(), anPositions.end());
    anPositions.erase(std::unique(anPositions.begin(), anPositions.end()), anPositions.end());
    const int nCurrent = source.GetCurrent();
    // One pass keeps the entries that stay; a removed current entry passes to the nearest
    // entry before it that stays.
    std::vector<int> anKeep;
    anKeep.reserve(static_cast<size_t>(source.GetCount()));
    int nNewCurrent = -1;
    size_t nNext = 0;
    for (int i = 0; i < source.GetCount(); ++i) {
        if (nNext < anPositions.size() && anPositions[nNext] == i) {
            ++nNext;
            removed.Append(source.GetKeyAt(i));
            continue;
        }
        // Ends as the new index of the last kept entry at or before the current one. With five
        // entries, current 3 and positions 1 and 3 removed, entries 0, 2 and 4 stay; entry 2 sets
        // the value to 1, and entry 4 lies behind the current one.
        if (i <= nCurrent)
            nNewCurrent = static_cast<int>(anKeep.size());
        anKeep.push_back(i);
    }
    source.ReorderEntries(anKeep);
    // The index counts in the new order, so it is set after the reordering. If no entry up to the
    // current one stays, the first remaining entry becomes current; a source without a current
    // entry, or one now empty, gets -1.
    source.SetCurrent(nCurrent >= 0 && source.GetCount() > 0 ? std::max(nNewCurrent, 0) : -1);
    source.RemoveMissingFiles(-1, false);
    source.Renumber();
    if (pZoneList)
        pZoneList->SetFiles(source);
    else
        m_pLibrary->GetPLDB()->SetPlaylistFiles(GetPlaylistId(), source, false);
    return true;
}

int CZNPlaylistFileListCtrl::DeleteSelected()
{
    const int nKind = GetKind();
    // Only plain playlists are edited by position here; the base class handles the others.
    if (nKind == kPlaylistListPlaylist && !IsPlainPlaylist())
        return CZNFileListCtrl::DeleteSelected();
    if (!CanRemoveFiles())
        return 1;

    // Read once, before the dialog opens: the user has probably let go of the key by the time the
    // question is answered, and the later steps need the state at the start.
    const bool bShift = PlaylistEditIsShiftDown();
    SDeleteFilesAnswer answer;
    if (bShift) {
        CMediaInfoArray selected(m_pLibrary);
        CollectFiles(selected, kCollectSelected, nullptr, true);
        // Without a dialog, or when it is cancelled, the method leaves before anything has
        // changed.
        const DeleteFilesDialog fnDialog = GetFileListOpsServices().GetDeleteFilesDialog();
        if (!fnDialog || !fnDialog(MakeDeleteFilesRequest(selected, GetHwnd(), CWString()), answer))
            return 1;
    }

    const std::vector<int> anRows = GetSelectedRows();
    std::vector<int> anPositions;
    anPositions.reserve(static_cast<size_t>(std::max(1024, m_aFiles.GetCount() / 4)));
    for (int nRow : anRows) {
        // Sequence numbers start at 1 and positions at 0. In a filtered list the first row may
        // carry number 8, which gives source position 7, not 0.
        if (m_aFiles.GetFileAt(nRow))
            anPositions.push_back(static_cast<int>(m_aFiles.GetFlagsAt(nRow) & kEntrySequenceMask) - 1);
    }
    const int nFirstRow = anRows.empty() ? -1 : anRows.front();

    // Shift is excluded because the removed files must then be collected for deletion, and a
    // filtered list because selecting all its rows does not cover the whole source.
    if (nKind == kPlaylistListPlayingNow && !bShift && !anRows.empty() &&
        static_cast<int>(anRows.size()) == m_aFiles.GetCount() && !IsFiltered()) {
        // Everything goes: the zone's list is emptied in one step.
        if (CCurPlaylistDB* pList = GetZonePlaylist())
            pList->SetFiles(CMediaInfoArray(m_pLibrary));
        SendUpdateView(kPlaylistEditUpdateReload);
        return 1;
    }

    bool bHasSource = false;
    {
        VXItemViewUpdate update(*this);
        CMediaInfoArray removed(m_pLibrary);
        bHasSource = RemoveSourcePositions(anPositions, removed);
        if (bHasSource && bShift && removed.GetCount() > 0) {
            // The files also leave the library as the question was answered.
            const SDeleteFilesAnswer chosen = answer;
            DeleteListFiles(removed, GetHwnd(), [chosen](const SDeleteFilesRequest&, SDeleteFilesAnswer& out) {
                out = chosen;
                return true;
            });
        }
    }

    // The list's own reload finishes inside the notice.
    const bool bWaited = m_options.m_bWaitForLoader;
    // The selection below is made by row number in the reloaded list, so the reload must be done
    // when the notice returns. The previous setting is put back right after.
    m_options.m_bWaitForLoader = true;
    SendUpdateView(kPlaylistEditUpdateReload);
    m_options.m_bWaitForLoader = bWaited;

    if (!bHasSource || nFirstRow < 0) {
        FollowPlayingFile(false, false);
        return 1;
    }
    // The row that took the place of the first deleted one gets selected, or the last row if none
    // did: after rows 4 and 5 of six went, four remain and row 3 is chosen.
    if (m_aFiles.GetCount() > 0)
        SelectOnly(std::max(std::min(nFirstRow, m_aFiles.GetCount() - 1), 0));
    return 1;
}

// ---- Drops

DWORD CZNPlaylistFileListCtrl::DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow)
{
    UINT nFlags = 0;
    nRow = HitTestPoint(ptClient, &nFlags);
    // Stays empty: a test call looks at the list and the kind of drop, not at the files.
    CMediaInfoArray files(m_pLibrary);
    SFileListTransfer transfer;
    if (!ReadFileListData(pData, transfer)) {
        // Files of another program are copied in; they are read only when dropped.
        IFileListTransfers* pTransfers = GetFileListTransfers();
        if (!pTransfers || !pTransfers->BringsForeignPaths(pData) || !DropFilesAt(files, false, false, nRow, true))
            return DROPEFFECT_NONE;
        return DROPEFFECT_COPY;
    }
    // The transfer carries the window handle of the list where the drag began, which tells a
    // reordering from a drop out of another list.
    const bool bFromThisList = transfer.m_nSourceList == reinterpret_cast<uintptr_t>(GetHwnd());
    // From this list the drag reorders unless Ctrl asks for a copy; from elsewhere it copies.
    const DWORD nEffect = bFromThisList ? StandardDropEffect(nKeys, DROPEFFECT_COPY | DROPEFFECT_MOVE)
                                        : DWORD(DROPEFFECT_COPY);
    if (!DropFilesAt(files, nEffect == DROPEFFECT_MOVE, bFromThisList, nRow, true))
        return DROPEFFECT_NONE;
    return nEffect;
}

HRESULT CZNPlaylistFileListCtrl::DropData(IDataObject* pData, DWORD /*nKeys*/, POINT ptClient, DWORD nEffect)
{
    UINT nFlags = 0;
    int nRow = HitTestPoint(ptClient, &nFlags);
    // A point on no row appends.
    if (nRow < 0)
        nRow = m_aFiles.GetCount();
    CMediaInfoArray files(m_pLibrary);
    SFileListTransfer transfer;
    if (!ReadFileListData(pData, transfer)) {
        IFileListTransfers* pTransfers = GetFileListTransfers();
        // The test comes before the reading, so a refused drop does not read the other program's
        // files at all.
        if (!pTransfers || !DropFilesAt(files, false, false, nRow, true) || !pTransfers->ReadForeignFiles(pData, files))
            return S_FALSE;
        return DropFilesAt(files, false, false, nRow, false) ? S_OK : S_FALSE;
    }
    for (int nKey : transfer.m_anKeys)
        files.Append(nKey);
    const bool bFromThisList = transfer.m_nSourceList == reinterpret_cast<uintptr_t>(GetHwnd());
    // Only a pure move reorders; if the copy bit is set as well, the drop copies.
    const bool bMove = (nEffect & DROPEFFECT_MOVE) != 0 && (nEffect & DROPEFFECT_COPY) == 0;
    return DropFilesAt(files, bMove, bFromThisList, nRow, false) ? S_OK : S_FALSE;
}

bool CZNPlaylistFileListCtrl::DropFilesAt(const CMediaInfoArray& files, bool bMove, bool bFromThisList, int nIndex,
                                          bool bTest)
{
    const int nKind = GetKind();
    const bool bTarget = nKind == kPlaylistListPlayingNow || (nKind == kPlaylistListPlaylist && IsPlainPlaylist());
    // A filtered list would write a part of its source back as the whole.
    if (!bTarget || IsReadOnlyPlaylist() || IsFiltered())
        return false;
    if (bMove && !bFromThisList)
        return false;
    if (bTest)
        return true;
    nIndex = std::clamp(nIndex, 0, m_aFiles.GetCount());
    // Done before the rows are rearranged and renumbered, while the sequence numbers still stand
    // for positions in the zone's list.
    if (nKind == kPlaylistListPlayingNow)
        MarkPlayingCurrent();
    else
        ToggleSequenceColumn(true);
    if (bMove) {
        // A move takes the selected rows and ignores the files passed in.
        MoveSelectedRowsTo(nIndex);
    } else {
        // One pass, so that a long drop on a long list moves no entry twice.
        CMediaInfoArray merged(m_pLibrary);
        merged.Reserve(m_aFiles.GetCount() + files.GetCount());
        // Three files dropped at index 2 of five rows: rows 0 and 1 stay, the new files become
        // rows 2 to 4, and the old rows 2 to 4 follow as 5 to 7. Old entries are copied as
        // entries, new ones are added by key.
        for (int i = 0; i < nIndex; ++i)
            merged.CopyEntry(m_aFiles, i);
        for (int i = 0; i < files.GetCount(); ++i)
            merged.Append(files.GetKeyAt(i));
        for (int i = nIndex; i < m_aFiles.GetCount(); ++i)
            merged.CopyEntry(m_aFiles, i);
        m_aFiles.CopyRange(merged, 0, kRangeToEnd);
        CWString strNames;
        for (int i = 0; i < std::min(files.GetCount(), kPlaylistEditLoggedDrops); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            strNames += (i > 0 ? u" | " : u"") + (pFile ? pFile->GetString(u"Filename") : CWString());
        }
        LogLine(eLogGeneral, u"CZNPlaylistFileListCtrl", u"Inserted %d dropped files at row %d: %s", files.GetCount(),
                nIndex, strNames.GetString());
    }
    // Numbers must follow the new order before the commit, since removals later derive source
    // positions from them.
    m_aFiles.Renumber();
    RebuildItems();
    CommitFiles(kPlaylistEditUpdateReload);
    return true;
}

// The index counts rows before the move and must lie between 0 and the row count, which the clamp
// in DropFilesAt ensures. Outside that range the selected rows would never be inserted and would
// be lost from the order.
void CZNPlaylistFileListCtrl::MoveSelectedRowsTo(int nIndex)
{
    std::vector<int> anSelected = GetSelectedRows();
    std::sort(anSelected.begin(), anSelected.end());
    if (anSelected.empty())
        return;
    std::vector<int> anOrder;
    anOrder.reserve(static_cast<size_t>(m_aFiles.GetCount()));
    size_t nNext = 0;
    int nInsertAt = -1;
    // Runs one step past the last row so that an index equal to the count inserts at the end. With
    // six rows, 1 and 4 selected and index 3, the order becomes 0, 2, 1, 4, 3, 5 and the block
    // starts at 2, not 3, because row 1 was taken out before it.
    for (int i = 0; i <= m_aFiles.GetCount(); ++i) {
        if (i == nIndex) {
            nInsertAt = static_cast<int>(anOrder.size());
            anOrder.insert(anOrder.end(), anSelected.begin(), anSelected.end());
        }
        if (i == m_aFiles.GetCount())
            break;
        if (nNext < anSelected.size() && anSelected[nNext] == i) {
            ++nNext;
            continue;
        }
        anOrder.push_back(i);
    }
    m_aFiles.ReorderEntries(anOrder);
    RebuildItems();
    VXItemViewUpdate update(*this);
    // The moved rows now form one block, so the old selection is cleared and the block selected
    // from its new start: rows 2 and 3 in that example.
    SelectAll(0);
    for (size_t i = 0; i < anSelected.size(); ++i)
        SelectItem(GetItemByIndex(nInsertAt + static_cast<int>(i)), 1, 1, 0);
}
