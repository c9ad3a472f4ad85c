/*
 * Fills a checkable tree from the playlists database and shows for each playlist how much of a
 * file selection it holds. States live in one map keyed by playlist id, where a missing id means
 * clear; the items only mirror that map and are rewritten from it after a fill, a new set of
 * states or a toggle. A toggle runs from SetItemCheck through OnCheckChanged to the virtual
 * SetPlaylistMembership, which records the state here and which a variant can route to
 * ApplyMembershipToFiles to change the database as well. The two free functions do the library
 * work: one counts the selection against each playlist, the other adds or removes files.
 */
#include "ui/main/actionwindow/PlaylistCheckTree.h"

#include <vector>

#include "core/DynArray.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/tree/NavigationTreeWnd.h"

namespace {

constexpr UINT kPlaylistCheckTreeId = 1;

// The selected keys with how often each occurs in the list.
std::unordered_map<int, int> CountSelectedKeys(const CMediaInfoArray& files)
{
    // Occurrences are kept, not just keys, so that held counts can be compared with
    // files.GetCount(), which also counts a file selected twice.
    std::unordered_map<int, int> mapCounts;
    mapCounts.reserve(static_cast<size_t>(files.GetCount()));
    for (int i = 0; i < files.GetCount(); ++i)
        ++mapCounts[files.GetKeyAt(i)];
    return mapCounts;
}

// How many entries of the selection the playlist's list holds.
int CountHeld(const CMediaInfoArray& playlist, const CMediaInfoArray& files,
              const std::unordered_map<int, int>& mapSelected)
{
    int nHeld = 0;
    // The loop runs over whichever side is smaller. With a selection of keys 7, 7, 9, 4 (three
    // distinct keys) and a playlist of 7, 7, the playlist is walked: the first 7 adds 2, the
    // second adds nothing because mapSeen already has it, and the result is 2 of 4, a partial
    // check.
    if (playlist.GetCount() < static_cast<int>(mapSelected.size())) {
        // Walk the shorter playlist; a key it holds twice counts once.
        std::unordered_map<int, bool> mapSeen;
        for (int i = 0; i < playlist.GetCount(); ++i) {
            const auto it = mapSelected.find(playlist.GetKeyAt(i));
            if (it != mapSelected.end() && mapSeen.emplace(it->first, true).second)
                nHeld += it->second;
        }
        return nHeld;
    }
    // Here each distinct key is looked up once and adds all its occurrences. Selection 7, 7, 9
    // against playlist 7, 1, 5 gives 2 for key 7 and nothing for 9, so 2 of 3.
    for (const auto& [nKey, nCount] : mapSelected) {
        if (playlist.FindKey(nKey) >= 0)
            nHeld += nCount;
    }
    (void)files;
    return nHeld;
}

} // namespace

void ComputePlaylistCheckStates(CPlaylistsExDB& playlists, const CMediaInfoArray& files, CPlaylistCheckStates& out)
{
    out.clear();
    // Without files the map stays empty, which reads as clear for every playlist.
    if (files.GetCount() == 0)
        return;
    const std::unordered_map<int, int> mapSelected = CountSelectedKeys(files);
    CRefPtrArray<CPlaylistEx> aPlaylists;
    playlists.GetAllPlaylists(aPlaylists);
    // Held for the whole loop, because the file lists are read in place through pointers into the
    // playlists, not through copies.
    CScopedLock lock(playlists.GetDatabase()->GetLock());
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        CPlaylistEx* pPlaylist = aPlaylists.GetAt(i);
        const CMediaInfoArray* pList = pPlaylist->GetFileList();
        if (pPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST || !pList)
            continue;
        const int nHeld = CountHeld(*pList, files, mapSelected);
        // Only playlists that hold something get an entry. Set needs the full count, duplicates
        // included; anything from 1 up to one less is partial.
        if (nHeld > 0)
            out[pPlaylist->GetID()] = nHeld == files.GetCount() ? kPlaylistCheckSet : kPlaylistCheckPartial;
    }
}

bool ApplyPlaylistMembership(CPlaylistsExDB& playlists, int nPlaylistID, const CMediaInfoArray& files, int nState)
{
    CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByID(nPlaylistID);
    if (files.GetCount() == 0 || !spPlaylist || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return false;
    bool bChanged = false;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        // Only the set state adds. Every other value, partial included, takes the removal branch,
        // so callers must reduce a toggle to set or clear first.
        if (nState == kPlaylistCheckSet) {
            // Tested for each file just before adding, so files already present are skipped, as is
            // a second occurrence of the same file in the selection.
            if (spPlaylist->ContainsFile(pFile, nullptr))
                continue;
            playlists.AddFileToPlaylist(pFile, nPlaylistID, kPlaylistAppendPosition, false, false);
            bChanged = true;
        } else if (spPlaylist->ContainsFile(pFile, nullptr)) {
            playlists.RemoveFileFromPlaylist(nPlaylistID, pFile, false);
            bChanged = true;
        }
    }
    // One notification covers the whole batch of additions, and none is sent if the playlist
    // already held every file.
    if (bChanged && nState == kPlaylistCheckSet)
        playlists.NotifyPlaylistFilesChanged(nPlaylistID);
    // True means the request was carried out, even if nothing had to change;
    // ApplyMembershipToFiles relies on this to record the state.
    return true;
}

CPlaylistCheckTree::CPlaylistCheckTree(ESource eSource) : m_SourceName(eSource)
{
    SetShowChecks(1);
    treeLook = 1;
}

CPlaylistCheckTree::~CPlaylistCheckTree()
{
    // The window goes while this class's members and overrides still exist; once this destructor
    // has finished, messages sent during destruction could no longer reach them.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
}

bool CPlaylistCheckTree::CreateTree(const VXWndRef& refParent)
{
    if (!Create(refParent, VXRect(), kPlaylistCheckTreeId))
        return false;
    // The action window's list colours, as its navigation list has them.
    const COLORREF crBack = ActionWindowColour(kActionColourListBack);
    // Plain, alternate and hot rows share one background and one text colour, so rows look alike
    // whatever their state. DrawStandardItem also blends its faded box from these two colours.
    const COLORREF crText = ActionWindowColour(kActionColourListText);
    colours.back = crBack;
    colours.alternateRow = crBack;
    colours.hotRow = crBack;
    colours.text = crText;
    colours.hotText = crText;
    colours.emphasisedText = crText;
    background.SetColor(crBack);
    Refill();
    return true;
}

CPlaylistsExDB* CPlaylistCheckTree::GetPlaylists() const
{
    // Resolved on each call, so with no library set the tree follows the current one. The result
    // can be null, and callers check for it.
    HVDB* pLibrary = m_pLibrary ? m_pLibrary : GetHVDB();
    return pLibrary ? pLibrary->GetPLDB() : nullptr;
}

int CPlaylistCheckTree::FillItems()
{
    // Rebuilt along with the items, so ids from an earlier fill don't linger. m_States is left
    // alone: it is keyed by id, not by item, so the checks survive a refill and are put back on
    // the new items below.
    m_setCheckable.clear();
    if (CPlaylistsExDB* pPlaylists = GetPlaylists())
        AddPlaylists(*pPlaylists, nullptr, 0);
    ApplyStatesToItems();
    OnContentChanged();
    return 1;
}

// Adds one level of the hierarchy and calls itself for each group; parent id 0 is the top level.
// The ids are filtered before any item is inserted, so a group that is filtered out takes its
// whole subtree with it.
void CPlaylistCheckTree::AddPlaylists(CPlaylistsExDB& playlists, VXViewItem* pParent, int nParentID)
{
    CDynArray<int> anIDs;
    playlists.GetChildPlaylistIDsSorted(nParentID, anIDs, false, true);
    playlists.FilterPlaylistIDs(anIDs, false, m_SourceName == SourcePlaylistsOnly, false);
    for (const int nID : anIDs) {
        const CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByID(nID);
        if (!spPlaylist)
            continue;
        // The id stored as item data is the only link from an item back to its playlist;
        // PlaylistOfItem reads it.
        VXViewItem* pItem = InsertItemWithText(pParent, spPlaylist->GetName(), -1, static_cast<VXItemData>(nID));
        if (spPlaylist->GetKind() != PLAYLIST_KIND_SMARTLIST)
            m_setCheckable.insert(nID);
        if (spPlaylist->GetKind() == PLAYLIST_KIND_GROUP)
            AddPlaylists(playlists, pItem, nID);
    }
}

int CPlaylistCheckTree::DrawStandardItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    const int nResult = VXReportCtrl::DrawStandardItem(nPass, pItem, paint);
    VXItemParts parts;
    // The base has already drawn a normal box, which is painted over here in a faded colour. The
    // test uses the prepared id set instead of IsCheckEnabled, so painting needs no database
    // lookup.
    if (nPass == 1 && !m_setCheckable.contains(PlaylistOfItem(pItem)) && GetItemParts(*this, pItem, parts) &&
        parts.check.Width() > 0)
        DrawListCheckBox(paint.hDC, pItem->GetCheckBits(), parts.check.left, parts.check.top, parts.check.Width(),
                         BlendColour(colours.text, colours.back, 76), colours.back);
    return nResult;
}

LRESULT CPlaylistCheckTree::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kTreeNoticePlaylistAdded) {
        Refill();
        return 0;
    }
    return VXReportCtrl::OnHVCommand(wParam, lParam);
}

int CPlaylistCheckTree::PlaylistOfItem(VXViewItem* pItem) const
{
    return pItem ? static_cast<int>(pItem->m_nData) : 0;
}

bool CPlaylistCheckTree::IsCheckEnabled(VXViewItem* pItem) const
{
    // Asks the database at the time of the toggle, so an item whose playlist no longer exists
    // counts as disabled, even if its id is still in m_setCheckable.
    const int nID = PlaylistOfItem(pItem);
    CPlaylistsExDB* pPlaylists = nID != 0 ? GetPlaylists() : nullptr;
    const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nID) : CRefPtr<CPlaylistEx>();
    return spPlaylist && spPlaylist->GetKind() != PLAYLIST_KIND_SMARTLIST;
}

void CPlaylistCheckTree::SetCheckStates(const CPlaylistCheckStates& states)
{
    // Replaces all earlier states, so ids absent from the new map become clear.
    m_States = states;
    ApplyStatesToItems();
    OnContentChanged();
}

void CPlaylistCheckTree::RecordCheckState(int nPlaylistID, int nState)
{
    // Clear is stored as no entry, the same form ComputePlaylistCheckStates produces. Only the map
    // changes here; the items follow at the next ApplyStatesToItems.
    if (nState == kPlaylistCheckClear)
        m_States.erase(nPlaylistID);
    else
        m_States[nPlaylistID] = nState;
}

int CPlaylistCheckTree::GetCheckState(int nPlaylistID) const
{
    const auto it = m_States.find(nPlaylistID);
    return it == m_States.end() ? kPlaylistCheckClear : it->second;
}

int CPlaylistCheckTree::SetPlaylistMembership(int nPlaylistID, int nState)
{
    RecordCheckState(nPlaylistID, nState);
    return 1;
}

int CPlaylistCheckTree::ApplyMembershipToFiles(int nPlaylistID, int nState, const CMediaInfoArray& files)
{
    CPlaylistsExDB* pPlaylists = GetPlaylists();
    // Nothing is recorded when the change is refused, so the item falls back to its previous
    // state. This includes groups, which hold no files themselves.
    if (!pPlaylists || !ApplyPlaylistMembership(*pPlaylists, nPlaylistID, files, nState))
        return 0;
    RecordCheckState(nPlaylistID, nState);
    return 1;
}

void CPlaylistCheckTree::OnCheckChanged(VXViewItem* pItem, int nNewState)
{
    const int nID = PlaylistOfItem(pItem);
    CPlaylistsExDB* pPlaylists = nID != 0 ? GetPlaylists() : nullptr;
    if (!pPlaylists)
        return;
    // All ids are collected before the first change, and each playlist is looked up again by id in
    // the loop, so one that has disappeared is skipped. Smartlists below a group are skipped too.
    // The item itself is not used after its id has been read.
    CDynArray<int> anIDs;
    pPlaylists->GetChildPlaylistIDs(nID, anIDs, true);
    anIDs.Add(nID);
    for (const int nEach : anIDs) {
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nEach);
        if (spPlaylist &&
            (spPlaylist->GetKind() == PLAYLIST_KIND_PLAYLIST || spPlaylist->GetKind() == PLAYLIST_KIND_GROUP))
            SetPlaylistMembership(nEach, nNewState);
    }
    // The items are refreshed once, after the whole subtree, and show what was recorded, which may
    // differ from the state asked for.
    ApplyStatesToItems();
}

void CPlaylistCheckTree::SetItemCheck(VXViewItem* pItem, int nState)
{
    // The user's toggle (a press on the box, or the key): the playlists change, and the items
    // then show what they hold. A disabled box keeps its state.
    if (pItem && IsCheckEnabled(pItem))
        OnCheckChanged(pItem, nState == kPlaylistCheckSet ? kPlaylistCheckSet : kPlaylistCheckClear);
}

void CPlaylistCheckTree::ApplyStatesToItems()
{
    VXItemViewUpdate update(*this);
    // Every item visited is written, including those without a recorded state, so old check marks
    // are wiped.
    for (VXViewItem* pItem = NextItem(nullptr, 1, 0); pItem; pItem = NextItem(pItem, 1, 0))
        pItem->SetCheckBits(GetCheckState(PlaylistOfItem(pItem)));
    MarkDirty(kDirtyChecks);
}
