/*
 * Builds a check tree of media types, playlists and podcast feeds, and keeps what is ticked in
 * three lists apart from the tree items. LoadFromDevice fills those lists from a device and
 * SaveToDevice writes them back, while FillItems builds the items from the library and the podcast
 * component. An item's data leads through InfoOf to its kind and tag; GetItemCheck looks the tag
 * up in the lists and OnItemCheckChanged edits them. Because ticks live in the lists, items can be
 * rebuilt without losing the selection. The owner is told when the selection turns from empty to
 * non-empty or back.
 */
#include "devices/options/HandheldSyncTree.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/DynArray.h"
#include "core/NumberText.h"
#include "devices/engine/HHManager.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/main/tree/NavigationTreeWnd.h"

namespace {

// pszText is translated for display, while pszTag goes untranslated into the selection list, so a
// stored choice does not depend on the interface language.
struct SMediaTypeEntry {
    const char16_t* pszText;
    const char16_t* pszIcon;
    const char16_t* pszTag;
};

constexpr SMediaTypeEntry kMediaTypes[] = {
    {u"All Audio", u"MediaTypeAudio", u"Audio"},
    {u"All Images", u"MediaTypeImage", u"Image"},
    {u"All Video", u"MediaTypeVideo", u"Video"},
};

// Null when there is no library; callers must check before use.
CPlaylistsExDB* LibraryPlaylists()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetPLDB() : nullptr;
}

// Ticking appends once; clearing removes every equal entry.
void ToggleTag(CWStringArray& astrList, const CWString& strTag, bool bTicked)
{
    if (bTicked) {
        if (!astrList.ContainsNoCase(strTag.View()))
            astrList.Add(strTag);
        return;
    }
    // Runs backwards because RemoveAt shifts the later entries down; a forward loop would skip the
    // entry after each removal.
    for (int i = astrList.GetCount() - 1; i >= 0; --i)
        if (astrList[i].CompareNoCase(strTag.View()) == 0)
            astrList.RemoveAt(i);
}

} // namespace

CHandheldSyncTree::CHandheldSyncTree(IHandheldSyncTreeOwner* pOwner) : m_pOwner(pOwner)
{
    // The list look: the product defines the list's colours, not the tree's.
    SetShowChecks(1);
    // The headers (the top-level items) in weight 600 over the list font's 400.
    topFontWeightPercent = 150;
}

CHandheldSyncTree::~CHandheldSyncTree()
{
    // The window is destroyed here, while this class's members still exist, because base
    // destructors run only after they are gone.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
}

// The lists are emptied first, so a null device leaves nothing ticked. The items stay as they are;
// only their check marks are marked for refresh.
int CHandheldSyncTree::LoadFromDevice(const CHHManager* pDevice)
{
    m_astrMediaTypes.RemoveAll();
    m_anPlaylists.clear();
    m_astrFeeds.RemoveAll();
    if (pDevice) {
        (void)pDevice->GetSyncPlaylists(m_anPlaylists);
        (void)pDevice->GetSyncPodcastFeedURLs(m_astrFeeds);
        (void)pDevice->GetSyncMediaTypes(m_astrMediaTypes);
    }
    MarkDirty(kDirtyChecks);
    return 1;
}

// Writes the lists rather than the visible ticks, so an entry loaded from the device that has no
// item in the tree is written back too.
int CHandheldSyncTree::SaveToDevice(CHHManager* pDevice) const
{
    if (!pDevice)
        return 0;
    pDevice->SetSyncMediaTypes(m_astrMediaTypes);
    pDevice->SetSyncPlaylists(m_anPlaylists);
    pDevice->SetSyncPodcastFeedURLs(m_astrFeeds);
    return 1;
}

bool CHandheldSyncTree::HasSelection() const
{
    return !m_astrMediaTypes.IsEmpty() || !m_anPlaylists.empty() || !m_astrFeeds.IsEmpty();
}

VXViewItem* CHandheldSyncTree::AddItem(VXViewItem* pParent, const CWString& strText, const CWString& strIcon, int nKind,
                                       const CWString& strTag, bool bHeader)
{
    // The info is pushed before the insert, so the new size serves as a one-based index: the first
    // item gets 1, which InfoOf turns back into element 0. Data 0 is left to mean an item without
    // info.
    m_aItems.push_back(CHandheldSyncTreeItem{nKind, strTag, bHeader});
    const int nIcon = strIcon.IsEmpty() ? -1 : GetSmallIconHelper().GetIconIndex(strIcon);
    // InsertItemWithText has no parameter for the item class, so this flag tells NewItem to make a
    // heading. It must be cleared again, or later plain items would become headings as well.
    m_bAddingHeader = bHeader;
    VXViewItem* pItem = InsertItemWithText(pParent, strText, nIcon, static_cast<VXItemData>(m_aItems.size()));
    m_bAddingHeader = false;
    return pItem;
}

VXViewItem* CHandheldSyncTree::NewItem(VXViewItem* pParentHint)
{
    if (m_bAddingHeader)
        return new VXHeadingItem(this);
    return CCheckTreeWnd::NewItem(pParentHint);
}

// The pointer points into m_aItems, so the next AddItem or FillItems may invalidate it; don't keep
// it across a refill.
const CHandheldSyncTree::CHandheldSyncTreeItem* CHandheldSyncTree::InfoOf(const VXViewItem* pItem) const
{
    if (!pItem || pItem->m_nData == 0 || static_cast<size_t>(pItem->m_nData) > m_aItems.size())
        return nullptr;
    return &m_aItems[static_cast<size_t>(pItem->m_nData) - 1];
}

int CHandheldSyncTree::FillItems()
{
    // Restarts the numbering that the items' data relies on. The selection lists are left alone.
    m_aItems.clear();
    VXViewItem* pMedia = AddItem(nullptr, Translate(u"Media Types"), CWString(), kSyncKindMediaType, CWString(), true);
    for (const SMediaTypeEntry& entry : kMediaTypes)
        (void)AddItem(pMedia, Translate(entry.pszText), entry.pszIcon, kSyncKindMediaType, entry.pszTag, false);
    // Tag 0 is the parent ID of the top-level playlists, which lets TogglePlaylists treat this
    // header as the group that holds them all.
    VXViewItem* pPlaylists = AddItem(nullptr, Translate(u"Playlists"), CWString(), kSyncKindPlaylist, u"0", true);
    if (CPlaylistsExDB* pDB = LibraryPlaylists())
        AddPlaylistChildren(*pDB, 0, pPlaylists);
    VXViewItem* pPodcasts = AddItem(nullptr, Translate(u"Podcasts"), CWString(), kSyncKindPodcast, CWString(), true);
    AddPodcastFeeds(pPodcasts);
    MarkDirty(kDirtyChecks);
    return 1;
}

// Opens the headers only; playlist groups further down are not expanded here.
void CHandheldSyncTree::OnAfterFill()
{
    VXViewItem* pRoot = GetRoot();
    for (int i = 0; pRoot && i < pRoot->GetChildCount(); ++i)
        (void)ExpandItem(pRoot->GetChild(i), 1, 0);
}

void CHandheldSyncTree::AddPlaylistChildren(CPlaylistsExDB& playlists, int nParentID, VXViewItem* pParentItem)
{
    CDynArray<int> anIDs;
    playlists.GetChildPlaylistIDsSorted(nParentID, anIDs, false, true);
    for (const int nID : anIDs) {
        const CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByID(nID);
        // Skipping happens before the recursion, so a hidden group keeps its whole subtree out of
        // the tree.
        if (!spPlaylist || spPlaylist->GetProperties().GetInt(u"Hidden", 0) != 0)
            continue;
        VXViewItem* pItem = AddItem(pParentItem, spPlaylist->GetName(), spPlaylist->GetIconName(), kSyncKindPlaylist,
                                    IntToText(nID), false);
        if (spPlaylist->GetKind() == PLAYLIST_KIND_GROUP)
            AddPlaylistChildren(playlists, nID, pItem);
    }
}

void CHandheldSyncTree::AddPodcastFeeds(VXViewItem* pHeader)
{
    CHVToolsCore* pTools = GetToolsCore();
    auto* pPodcasts = pTools ? dynamic_cast<CPodcast*>(pTools->GetPodcasting(false)) : nullptr;
    if (!pPodcasts)
        return;
    // Names and URLs are copied so that sorting leaves the podcast component's own feed order
    // unchanged. The URL becomes the tag, as two feeds may share a name.
    std::vector<std::pair<CWString, CWString>> aFeeds;
    for (const auto& spFeed : pPodcasts->GetFeeds())
        if (spFeed)
            aFeeds.emplace_back(spFeed->name, spFeed->GetUrl());
    std::sort(aFeeds.begin(), aFeeds.end(),
              [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first.View()) < 0; });
    for (const auto& [strName, strURL] : aFeeds)
        (void)AddItem(pHeader, strName, u"PodcastFeed", kSyncKindPodcast, strURL, false);
}

// The kind must match as well as the tag, since tags are unique at most within one kind. Case is
// ignored, as in the list lookups.
VXViewItem* CHandheldSyncTree::FindItem(int nKind, const CWString& strTag) const
{
    for (VXViewItem* pItem = NextItem(nullptr, 1, 0); pItem; pItem = NextItem(pItem, 1, 0)) {
        const CHandheldSyncTreeItem* pInfo = InfoOf(pItem);
        if (pInfo && pInfo->nKind == nKind && pInfo->strTag.CompareNoCase(strTag.View()) == 0)
            return pItem;
    }
    return nullptr;
}

// Headers and playlist groups have no tick of their own: they set bAggregate and return 0. Other
// items return 1 when their tag or ID is in the matching list.
int CHandheldSyncTree::GetItemCheck(VXViewItem* pItem, int& bAggregate)
{
    bAggregate = 0;
    const CHandheldSyncTreeItem* pInfo = InfoOf(pItem);
    if (!pInfo)
        return 0;
    if (pInfo->bHeader) {
        bAggregate = 1;
        return 0;
    }
    switch (pInfo->nKind) {
    case kSyncKindMediaType:
        return m_astrMediaTypes.ContainsNoCase(pInfo->strTag.View()) ? 1 : 0;
    case kSyncKindPodcast:
        return m_astrFeeds.ContainsNoCase(pInfo->strTag.View()) ? 1 : 0;
    default:
        break;
    }
    const int nID = static_cast<int>(TextToInt64(pInfo->strTag));
    CPlaylistsExDB* pDB = LibraryPlaylists();
    const CRefPtr<CPlaylistEx> spPlaylist = pDB ? pDB->GetPlaylistByID(nID) : CRefPtr<CPlaylistEx>();
    // A playlist deleted since the tree was filled shows as unticked, though its ID may still be
    // in the list.
    if (!spPlaylist)
        return 0;
    if (spPlaylist->GetKind() == PLAYLIST_KIND_GROUP) {
        bAggregate = 1;
        return 0;
    }
    return std::find(m_anPlaylists.begin(), m_anPlaylists.end(), nID) != m_anPlaylists.end() ? 1 : 0;
}

int CHandheldSyncTree::OnItemCheckChanged(VXViewItem* pItem, bool bTicked)
{
    const CHandheldSyncTreeItem* pInfo = InfoOf(pItem);
    if (!pInfo)
        return 1;
    // Tested before bHeader, so the Playlists header is handled in one call through its tag 0,
    // whereas the other two headers recurse into their children.
    if (pInfo->nKind == kSyncKindPlaylist) {
        TogglePlaylists(pInfo->strTag, bTicked);
    } else if (pInfo->bHeader) {
        for (int i = 0; i < pItem->GetChildCount(); ++i)
            (void)OnItemCheckChanged(pItem->GetChild(i), bTicked);
    } else {
        ToggleTag(pInfo->nKind == kSyncKindMediaType ? m_astrMediaTypes : m_astrFeeds, pInfo->strTag, bTicked);
    }
    MarkDirty(kDirtyChecks);
    // Rows are rebuilt only when the two states differ. With nothing selected, the first tick
    // gives true against false and triggers it; a second tick finds both true, provided the owner
    // has updated its state.
    if (m_pOwner && HasSelection() != m_pOwner->HasSyncItems())
        m_pOwner->RebuildRowsForSyncSelection();
    return 1;
}

// A playlist with everything below it; only plain playlists and smartlists are synchronised.
void CHandheldSyncTree::TogglePlaylists(const CWString& strTag, bool bTicked)
{
    CPlaylistsExDB* pDB = LibraryPlaylists();
    if (!pDB)
        return;
    const int nID = static_cast<int>(TextToInt64(strTag));
    CDynArray<int> anIDs;
    // ID 0 stands for the top level and is no playlist itself, so only what lies below it is
    // collected.
    if (nID != 0 && pDB->GetPlaylistByID(nID))
        anIDs.Add(nID);
    CDynArray<int> anBelow;
    pDB->GetChildPlaylistIDs(nID, anBelow, true);
    for (const int nBelow : anBelow)
        anIDs.Add(nBelow);
    for (const int nEach : anIDs) {
        const CRefPtr<CPlaylistEx> spPlaylist = pDB->GetPlaylistByID(nEach);
        // Groups serve only to reach their contents. Ticking group 5 holding playlists 7 and 8
        // collects 5, 7 and 8, but stores just 7 and 8.
        if (!spPlaylist || spPlaylist->GetKind() == PLAYLIST_KIND_GROUP)
            continue;
        const auto it = std::find(m_anPlaylists.begin(), m_anPlaylists.end(), nEach);
        if (bTicked && it == m_anPlaylists.end())
            m_anPlaylists.push_back(nEach);
        else if (!bTicked)
            std::erase(m_anPlaylists, nEach);
    }
}

LRESULT CHandheldSyncTree::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kTreeNoticePlaylistAdded) {
        // A new playlist needs an item of its own, so the items are rebuilt rather than just
        // redrawn.
        RefillKeepingExpansion();
        return 0;
    }
    return CCheckTreeWnd::OnHVCommand(wParam, lParam);
}
