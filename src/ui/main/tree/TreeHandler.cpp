/*
 * Fills the navigation tree with items and translates between places and their paths in it.
 * Populate has the root provider add the top level; deeper levels are made on demand by
 * FillChildren, which picks a Fill method by the kind of the item's view info. OnCollapse resets
 * items whose children may change, so that the next expansion asks again. Functions registered at
 * start-up supply playlist items, handheld devices, disc folders and further kinds, and what isn't
 * registered is left out. Items are added through AddItem, which hands the view info over to the
 * tree.
 */
#include "ui/main/tree/TreeHandler.h"

#include <map>
#include <unordered_set>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/databases/RemovableDB.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/tree/HVTreeCtrl.h"
#include "ui/main/tree/TreeRootProvider.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

constexpr int kTextStart = 5;
constexpr int kTextPlayingNow = 6;
constexpr int kTextTelevision = 4;
constexpr int kTextDrives = 11;
constexpr int kTextPlaylists = 12;
constexpr int kTextHome = 13;
constexpr int kTextComputer = 14;
constexpr int kTextWebMedia = 15;
constexpr int kDevicesBusyDelayMs = 1000;
constexpr int kTreeMediaModes = 3;
constexpr const char16_t* kServicesName = u"Services & Plug-ins";
constexpr const char16_t* kInvalidDrive = u"Invalid Drive";
// The media modes in the order the library fill asks them: audio, video, image.
constexpr int kMediaModeOrder[kTreeMediaModes] = {0, 2, 1};

// A function-local static is constructed on first use, so registration works whatever the order in
// which the program's other statics are initialized. The other registries here do the same.
SHVTreePlaylistKind& PlaylistKind()
{
    static SHVTreePlaylistKind s_kind;
    return s_kind;
}

CPlaylistsExDB* GetPlaylists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

// The schemes of the media modes (0 audio, 1 image, 2 video), looked up once per fill.
struct SMediaSchemes {
    // IDs stay 0 when the database or its schemes are missing, and HasAll is then false.
    int anIDs[kTreeMediaModes] = {};
    SMediaSchemes()
    {
        HVDB* pDatabase = GetHVDB();
        CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr;
        for (int nMode = 0; pSchemes && nMode < kTreeMediaModes; ++nMode)
            anIDs[nMode] = pSchemes->GetMediaTypeSchemeID(false, nMode);
    }
    bool HasAll() const { return anIDs[0] && anIDs[1] && anIDs[2]; }
    // The media mode whose scheme the place shows (audio, video, image asked in that order);
    // -1 for none.
    int ModeOf(const CHVLibraryViewInfo& viewInfo) const
    {
        if (!viewInfo.EndsAtScheme())
            return -1;
        const int nID = viewInfo.GetBrowserPath().GetSchemeNodeID();
        // The test against 0 keeps a place without a scheme ID from matching a media mode that has
        // none either. If two modes shared an ID, the earlier in the asking order would win.
        for (int nMode : kMediaModeOrder)
            if (nID != 0 && anIDs[nMode] == nID)
                return nMode;
        return -1;
    }
};

std::map<int, FTreeChildrenMaker>& ChildrenMakers()
{
    static std::map<int, FTreeChildrenMaker> s_makers;
    return s_makers;
}

std::map<int, FTreePathMaker>& PathMakers()
{
    static std::map<int, FTreePathMaker> s_makers;
    return s_makers;
}

FTreeDevicesMaker& DevicesMaker()
{
    static FTreeDevicesMaker s_maker;
    return s_maker;
}

} // namespace

void SetTreeDevicesMaker(FTreeDevicesMaker fnMaker)
{
    DevicesMaker() = std::move(fnMaker);
}

void SetTreeChildrenMaker(int nKind, FTreeChildrenMaker fnMaker)
{
    // A later registration for the same kind replaces the earlier one.
    ChildrenMakers()[nKind] = std::move(fnMaker);
}

void SetTreePathMaker(int nKind, FTreePathMaker fnMaker)
{
    PathMakers()[nKind] = std::move(fnMaker);
}

SHVTreeDiscLayout& DiscLayout()
{
    static SHVTreeDiscLayout s_layout;
    return s_layout;
}

void SetTreeDiscLayout(SHVTreeDiscLayout layout)
{
    DiscLayout() = std::move(layout);
}

const SHVTreeDiscLayout& GetTreeDiscLayout()
{
    return DiscLayout();
}

void SetTreePlaylistKind(SHVTreePlaylistKind kind)
{
    PlaylistKind() = std::move(kind);
}

const SHVTreePlaylistKind& GetTreePlaylistKind()
{
    return PlaylistKind();
}

CHVTreeHandler::CHVTreeHandler(CHVTreeCtrl* pTree, const CWString& strName) : m_pTree(pTree), m_strName(strName)
{
}

CHVTreeHandler::~CHVTreeHandler() = default;

// ---------------------------------------------------------------------------------------
// Items

std::unique_ptr<CHVViewInfo> CHVTreeHandler::MakeKind(int nKind)
{
    return MakeViewInfoOfKind(nKind);
}

// Takes over the view info. A null one gives no item, so callers can pass the result of MakeKind
// without testing it first.
VXViewItem* CHVTreeHandler::AddItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo> spViewInfo, bool bExpandable)
{
    if (!spViewInfo || !m_pTree)
        return nullptr;
    return m_pTree->AddViewInfoItem(pParent, std::move(spViewInfo), bExpandable);
}

// Makes top-level items only: for a parent other than null or the root it returns null before
// touching spViewInfo.
VXViewItem* CHVTreeHandler::CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo)
{
    if (!m_pTree || !spViewInfo || (pParent && pParent != m_pTree->GetRoot()))
        return nullptr;
    // The qualified call goes to the base class and not to the tree's own override, so a tree
    // whose CreateItem asks this handler isn't entered a second time.
    VXViewItem* pItem = m_pTree->CHVTreeCtrl::CreateItem(pParent, spViewInfo);
    if (!pItem)
        return nullptr;
    // The view info is read back from the item, since spViewInfo may be empty after the call. The
    // stored number must first become the base pointer it was made from; only then can
    // dynamic_cast find the derived type.
    const auto* pLibrary = dynamic_cast<const CHVLibraryViewInfo*>(reinterpret_cast<CHVViewInfo*>(pItem->m_nData));
    const SMediaSchemes schemes;
    if (GetProductOption(kTreeOptionMediaRootsFirst) && pLibrary && schemes.HasAll() &&
        schemes.ModeOf(*pLibrary) >= 0) {
        // Media roots return here with their icon kept, whatever the edition says about icons.
        pItem->m_nFlags |= kTreeItemTopStyle;
        return pItem;
    }
    // Standard top-level items show their icon only where the edition wants icons up there.
    CHVFlavor* pFlavor = GetFlavor();
    // A missing flavor counts as one that wants no icons.
    if (!pFlavor || !pFlavor->ShowTreeIcons())
        pItem->m_nImage = -1;
    return pItem;
}

void CHVTreeHandler::GetPlaylistNames(int nPlaylistID, CWStringArray& aNames)
{
    // Walks from the playlist up through its parents and puts each name in front of the last, so
    // the result reads from the top down: for "Live" inside "Jazz" it is "Jazz", "Live". The walk
    // ends at parent 0 or at a playlist that can't be found.
    CWStringArray aOwn;
    CPlaylistsExDB* pPlaylists = GetPlaylists();
    for (int nID = nPlaylistID; pPlaylists && nID != 0;) {
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nID);
        if (!spPlaylist)
            break;
        aOwn.InsertAt(0, spPlaylist->GetName());
        nID = spPlaylist->GetParentID();
    }
    // Appended rather than assigned, because GetTreePath has already put the heading's name in
    // aNames.
    aNames.Append(aOwn);
}

int CHVTreeHandler::PlaylistIDOf(const CHVViewInfo& viewInfo)
{
    const auto& fnGetID = PlaylistKind().fnGetID;
    // 0 is returned for a place that isn't a playlist or when no kind is registered; FillPlaylists
    // uses the same 0 for the top level.
    return fnGetID ? fnGetID(viewInfo) : 0;
}

// ---------------------------------------------------------------------------------------
// Populate

void CHVTreeHandler::SetRootProvider(std::unique_ptr<CTreeRootProvider> spRoot)
{
    m_spRoot = std::move(spRoot);
}

int CHVTreeHandler::Populate()
{
    // A provider set beforehand is kept. Otherwise the plain one is made on the first call and
    // serves later calls too.
    if (!m_spRoot)
        m_spRoot = std::make_unique<CTreeRootProvider>(*this, m_strName);
    m_spRoot->AddTopLevelItems();
    return OnPopulated();
}

// ---------------------------------------------------------------------------------------
// Children

int CHVTreeHandler::FillChildren(VXViewItem* pItem)
{
    if (!m_pTree)
        return 1;
    // Without an item the focused one is filled.
    VXViewItem* pTarget = pItem ? pItem : m_pTree->GetFocusedItem();
    // An item that already has children is left as it is, so expanding it again doesn't double
    // them.
    if (pItem && pItem->GetChildCount() > 0)
        return 1;
    CHVViewInfo* pViewInfo = m_pTree->ViewInfoOfItem(pTarget);
    if (!pViewInfo)
        return 1;
    switch (pViewInfo->GetKind()) {
    case eViewKindLibrary:
        // One level only, in the path's own order; deeper levels follow when their items are
        // expanded.
        if (auto* pLibrary = dynamic_cast<CHVLibraryViewInfo*>(pViewInfo))
            FillLibrary(pTarget, *pLibrary, 1, false);
        break;
    case eViewKindPlaylist:
        // The view info is passed along so that this playlist's children are listed, and not the
        // heading that a null one can produce.
        FillPlaylists(pTarget, pViewInfo);
        break;
    case eViewKindPodcasts:
        FillHome(pTarget, *pViewInfo);
        break;
    case eViewKindDrivesAndDevices:
        FillDevices(pTarget);
        break;
    case eViewKindDisc:
        // One kind covers three cases: without a drive the item lists the devices, a whole drive
        // lists its folders, and a folder inside a drive gets nothing here because FillDiscFolders
        // made all levels at once.
        if (pViewInfo->HasNoDrive())
            FillDevices(pTarget);
        else if (pViewInfo->IsWholeDrive())
            FillDiscFolders(pTarget, *pViewInfo);
        break;
    case eViewKindServicesPlugins:
        FillServices(pTarget);
        break;
    default:
        // Only kinds without a case of their own get here, so a children maker registered for one
        // of the kinds above is not asked.
        if (auto it = ChildrenMakers().find(pViewInfo->GetKind()); it != ChildrenMakers().end() && it->second) {
            for (SHVTreeChild& child : it->second(*pViewInfo))
                AddItem(pTarget, std::move(child.spViewInfo), child.bExpandable);
        }
        break;
    }
    CWStringArray aChildren;
    for (VXViewItem* pChild = pTarget ? pTarget->GetChild(0) : nullptr; pChild; pChild = pChild->m_pNext)
        aChildren.Add(pChild->m_strText);
    LogLine(eLogGeneral, u"CHVTreeHandler::FillChildren", u"Children of %s: %s", pViewInfo->GetDisplayName(),
            aChildren.Join(u", "));
    // An item that got nothing loses its expand button.
    if (pItem && m_pTree->IsItemInTree(pItem) && pItem->GetChildCount() == 0) {
        m_pTree->SetExpandable(pItem, 0);
        m_pTree->InvalidateItem(pItem);
    }
    return 1;
}

int CHVTreeHandler::OnCollapse(VXViewItem* pItem)
{
    if (!m_pTree || !pItem)
        return 1;
    CHVViewInfo* pViewInfo = m_pTree->ViewInfoOfItem(pItem);
    if (!pViewInfo)
        return 1;
    // HasDynamicChildren stands last on purpose: it invalidates a library path as a side effect,
    // which should happen only for an item that has children or could get some.
    if ((pItem->GetChildCount() > 0 || pItem->HasFlag(kItemExpandable)) && HasDynamicChildren(*pViewInfo))
        m_pTree->ResetItem(pItem);
    return 1;
}

// Tells whether the children must be fetched anew after a collapse. It is more than a query: for a
// library place it also invalidates the browser path, so that the next fill doesn't reuse what the
// path holds.
int CHVTreeHandler::HasDynamicChildren(CHVViewInfo& viewInfo)
{
    switch (viewInfo.GetKind()) {
    case eViewKindExplorer:
    case eViewKindPodcasts:
    case eViewKindDrivesAndDevices:
    case eViewKindStore:
    case eViewKindHandheld:
        return 1;
    case eViewKindLibrary:
        if (auto* pLibrary = dynamic_cast<CHVLibraryViewInfo*>(&viewInfo))
            pLibrary->GetBrowserPath().Invalidate();
        return 1;
    case eViewKindDisc:
        // A drive's contents can change with the disc; the folders below it are made together with
        // the drive's and are not reset on their own.
        return viewInfo.HasNoDrive() || viewInfo.IsWholeDrive() ? 1 : 0;
    default:
        return 0;
    }
}

// Turns the flat list of folder paths into nested items. "Rock/Live" makes "Rock" and "Live" below
// it; a following "Rock/Studio" finds "Rock" again and adds only "Studio".
void CHVTreeHandler::FillDiscFolders(VXViewItem* pParent, const CHVViewInfo& viewInfo)
{
    if (!m_pTree || !pParent || !DiscLayout().fnFolders)
        return;
    for (const CWString& strFolder : DiscLayout().fnFolders(viewInfo)) {
        CWStringArray aNames;
        (void)aNames.Split(strFolder, u"/", false, ESplitEmpty::DropAll);
        VXViewItem* pItem = pParent;
        CWString strPath;
        for (const CWString& strName : aNames) {
            // Grows for existing items as well, so a new folder gets its full path from the drive:
            // "Studio" gets "Rock/Studio/".
            strPath += strName + u"/";
            VXViewItem* pChild = pItem->GetChild(0);
            // Names are compared without regard to case, so "rock/Demos" joins an existing "Rock"
            // item.
            while (pChild && pChild->m_strText.CompareNoCase(strName) != 0)
                pChild = pChild->m_pNext;
            if (!pChild) {
                std::unique_ptr<CHVViewInfo> spFolder = MakeKind(eViewKindDisc);
                if (!spFolder)
                    return;
                spFolder->SetString(u"Drive", viewInfo.GetDrive());
                spFolder->SetString(u"Path", strPath);
                // Folders are added without an expand button, and one gets it when its first child
                // is about to be added. pParent is the item being filled and is left alone.
                if (pItem != pParent)
                    m_pTree->SetExpandable(pItem, 1);
                pChild = AddItem(pItem, std::move(spFolder), false);
            }
            if (!pChild)
                break;
            pItem = pChild;
        }
    }
}

// Adds the path's children and goes nDepth levels down. With bSplit the places of the media modes
// come before the others; nested levels are not split.
void CHVTreeHandler::FillLibrary(VXViewItem* pParent, CHVLibraryViewInfo& viewInfo, int nDepth, bool bSplit)
{
    CBrowserPath& path = viewInfo.GetBrowserPath();
    const uint16_t nFlags = path.GetFlags();
    // Only kPathKeepFiles is changed: set when more than one level is wanted, cleared for a single
    // one. This comes before the children are fetched.
    path.SetFlags(nDepth >= 2 ? (nFlags | kPathKeepFiles) : (nFlags & ~kPathKeepFiles));
    path.GetChildren();
    const int nCount = path.GetChildCount();
    const bool bWebMedia = GetProductOption(kTreeOptionWebMedia);
    const SMediaSchemes schemes;
    // Without a split only pass 2 runs and takes every child in order. With it, pass 1 takes the
    // media modes and pass 2 the rest: Artist, Audio, Genre, Video becomes Audio, Video, Artist,
    // Genre.
    for (int nPass = bSplit ? 1 : 2; nPass <= 2; ++nPass) {
        for (int i = 0; i < nCount; ++i) {
            // GetChildPath hands over a new path, which the pointer frees at the end of the pass;
            // the view info is built from it before that.
            std::unique_ptr<CBrowserPath> spChild(path.GetChildPath(i));
            if (!spChild)
                continue;
            auto spChildInfo = std::make_unique<CHVLibraryViewInfo>(*spChild, path.GetChildIcon(i));
            const bool bMediaMode = schemes.ModeOf(*spChildInfo) >= 0;
            if (bSplit && (nPass == 1) != bMediaMode)
                continue;
            int nPopulate = 1;
            int bHasChildren = 0;
            path.GetChildFlags(i, nPopulate, bHasChildren);
            // The plain pointer is taken before the move below empties spChildInfo, since the
            // recursion needs the child's view info. It is used only if the item was made.
            CHVLibraryViewInfo* pChildInfo = spChildInfo.get();
            // A media mode gets a button even without library children when web media is on,
            // because expanding it adds the web media items.
            VXViewItem* pChild = AddItem(pParent, std::move(spChildInfo), bHasChildren || (bMediaMode && bWebMedia));
            if (pChild && nDepth > 1) {
                FillLibrary(pChild, *pChildInfo, nDepth - 1, false);
                if (pChild->GetChildCount() > 0)
                    m_pTree->ExpandItem(pChild, 1, 0);
            }
        }
    }
    // Comes after the loop, so the web media items follow the library's own children. It applies
    // to the place being filled, and through the recursion to nested media modes as well.
    const int nMode = schemes.ModeOf(viewInfo);
    if (nMode >= 0)
        AddWebMediaItems(pParent, viewInfo, nMode);
}

// Adds the mode's own web media site, a stored search for the mode's files and the further enabled
// sites of the same mode. Except for the site itself, they go below the site when there is one and
// directly below pParent otherwise.
void CHVTreeHandler::AddWebMediaItems(VXViewItem* pParent, CHVLibraryViewInfo&, int nMediaMode)
{
    if (!GetProductOption(kTreeOptionWebMedia))
        return;
    static const char16_t* const s_apszTypes[kTreeMediaModes] = {u"Audio", u"Image", u"Video"};
    // The media mode's own site; without one the searches stand under the media root.
    const SHVWebMediaSite* pSiteOfMode = WebMediaSiteAt(nMediaMode);
    VXViewItem* pSite = pSiteOfMode
                            ? AddItem(pParent, std::make_unique<CHVWebMediaViewInfo>(pSiteOfMode->strName), true)
                            : nullptr;
    std::unique_ptr<CHVViewInfo> spSearch = MakeKind(eViewKindSearch);
    if (!spSearch)
        return;
    CWString strSearch;
    // The table is indexed by media mode, not by the asking order: mode 2 gives "[Media
    // Type]=[Video]".
    strSearch.Format(u"( -[Web Media URL]=[] or [Genre]=[Web Media] ) [Media Type]=[%s] ", s_apszTypes[nMediaMode]);
    spSearch->SetString(kViewInfoDisplayName, Translate(u"My Web Media"));
    spSearch->SetString(kViewInfoSmallIcon, u"WebMedia");
    spSearch->SetString(kViewInfoTooltip, u"Web Media links and downloads.");
    spSearch->SetString(u"Search", strSearch);
    AddItem(pSite ? pSite : pParent, std::move(spSearch), false);
    // The further sites of the media mode join the mode's own site.
    for (int i = kTreeMediaModes; const SHVWebMediaSite* pFurther = WebMediaSiteAt(i); ++i) {
        // The indexes below 3 belong to the modes' own sites, so the further ones start at 3; the
        // loop ends at the first index without a site.
        if (pFurther->bEnabled && pFurther->nMediaMode == nMediaMode)
            AddItem(pSite ? pSite : pParent, std::make_unique<CHVWebMediaViewInfo>(pFurther->strName), true);
    }
}

// anIDs comes in filled and is filtered in place. A tree named "Playlists Only" sets one of the
// filter's switches, and the two filter members set the others when they are 0.
void CHVTreeHandler::GetPlaylistIDs(VXViewItem*, const CHVViewInfo*, CDynArray<int>& anIDs)
{
    if (CPlaylistsExDB* pPlaylists = GetPlaylists())
        pPlaylists->FilterPlaylistIDs(anIDs, m_nPlaylistFilterA == 0, m_strName == u"Playlists Only",
                                      m_nPlaylistFilterB == 0);
}

void CHVTreeHandler::FillPlaylists(VXViewItem* pParent, const CHVViewInfo* pPlaylist)
{
    const SHVTreePlaylistKind& kind = PlaylistKind();
    if (!kind.fnMake)
        return;
    // In the nested form the first call adds only a heading, a playlist item with ID 0. When that
    // is expanded, FillChildren passes its view info, this test fails, and ID 0 below lists the
    // top-level playlists.
    if (m_bNestedPlaylists && !pPlaylist) {
        AddItem(pParent, kind.fnMake(0), true);
        return;
    }
    CPlaylistsExDB* pPlaylists = GetPlaylists();
    if (!pPlaylists)
        return;
    CDynArray<int> anIDs;
    pPlaylists->GetChildPlaylistIDsSorted(pPlaylist ? PlaylistIDOf(*pPlaylist) : 0, anIDs, false, true);
    GetPlaylistIDs(pParent, pPlaylist, anIDs);
    // Which playlists have children, from one walk rather than one per playlist.
    CRefPtrArray<CPlaylistEx> aAll;
    pPlaylists->GetAllPlaylists(aAll);
    // Holds each ID that occurs as a parent. With playlist 3 at the top and 7 inside it the set is
    // {0, 3}, so 3 gets an expand button and 7 doesn't. The filter isn't considered here: if it
    // drops all children of 3, FillChildren takes the button away on expansion.
    std::unordered_set<int> setParents;
    for (const CRefPtr<CPlaylistEx>& spPlaylist : aAll)
        setParents.insert(spPlaylist->GetParentID());
    for (int i = 0; i < anIDs.GetCount(); ++i) {
        const int nID = anIDs[i];
        // An ID whose playlist can't be found is skipped.
        if (!pPlaylists->GetPlaylistByID(nID))
            continue;
        AddItem(pParent, kind.fnMake(nID), setParents.count(nID) > 0);
    }
}

// Fills two arrays in step: the same index gives one feed's address and name. Both are empty
// without a podcast engine.
void CHVTreeHandler::GetPodcastFeeds(CWStringArray& aUrls, CWStringArray& aTexts)
{
    aUrls.RemoveAll();
    aTexts.RemoveAll();
    if (const IHVPodcasting* pEngine = GetPodcasting()) {
        for (const SHVPodcastFeed& feed : pEngine->GetFeeds()) {
            aUrls.Add(feed.strUrl);
            aTexts.Add(feed.strName);
        }
    }
}

void CHVTreeHandler::FillHome(VXViewItem* pItem, const CHVViewInfo& viewInfo)
{
    // The home item's first child is a copy of itself carrying this mark. It gets no children,
    // otherwise each copy would hold a further copy.
    if (viewInfo.GetInt(u"Navigate Home", 0) != 0)
        return;
    // The parent item keeps its own view info, so the child needs a clone; the mark is set on the
    // clone only.
    std::unique_ptr<CHVViewInfo> spSelf = viewInfo.Clone();
    if (spSelf) {
        spSelf->SetInt(u"Navigate Home", 1);
        if (VXViewItem* pSelf = AddItem(pItem, std::move(spSelf), false))
            pSelf->m_nFlags |= kTreeItemHomeChild;
    }
    CWStringArray aUrls;
    CWStringArray aTexts;
    GetPodcastFeeds(aUrls, aTexts);
    // Starts as the engine's order, which stands unchanged for fewer than two feeds.
    std::vector<int> anOrder(static_cast<size_t>(aTexts.GetCount()));
    for (int i = 0; i < aTexts.GetCount(); ++i)
        anOrder[static_cast<size_t>(i)] = i;
    if (aTexts.GetCount() >= 2) {
        CWStringArray aSorted;
        aSorted.Copy(aTexts);
        SortStringArray(aSorted);
        // The feeds follow their sorted texts; equal texts keep the engine's order.
        std::vector<bool> abUsed(anOrder.size(), false);
        // Finds for each sorted text the first feed not yet used. "News", "Art", "News" sorts to
        // "Art", "News", "News" and gives the order 1, 0, 2; without abUsed both "News" entries
        // would point to feed 0.
        for (int i = 0; i < aSorted.GetCount(); ++i) {
            for (int j = 0; j < aTexts.GetCount(); ++j) {
                if (!abUsed[static_cast<size_t>(j)] && aTexts[j] == aSorted[i]) {
                    abUsed[static_cast<size_t>(j)] = true;
                    anOrder[static_cast<size_t>(i)] = j;
                    break;
                }
            }
        }
    }
    for (int nIndex : anOrder) {
        std::unique_ptr<CHVViewInfo> spFeed = MakeKind(eViewKindPodcastFeed);
        if (!spFeed)
            return;
        spFeed->SetString(u"Feed URL", aUrls.GetAtOrEmpty(nIndex));
        AddItem(pItem, std::move(spFeed), false);
    }
    // One more feed item, with no feed address set, closes the list.
    AddItem(pItem, MakeKind(eViewKindPodcastFeed), false);
}

void CHVTreeHandler::ShowDevicesBusy(bool bShow)
{
    if (!bShow) {
        // Releasing the display ends it. m_spBusy owns it between the two calls, so each call with
        // true needs one with false.
        m_spBusy.reset();
        return;
    }
    CMainUIWnd* pMainUI = GetMainUIWnd();
    if (CVXMessageBoxHelper* pHelper = GetMessageBoxHelper())
        m_spBusy = pHelper->CreateBusyDisplay(pMainUI ? pMainUI->GetHwnd() : nullptr,
                                              Translate(u"Analyzing devices...").View(), kDevicesBusyDelayMs, 0,
                                              nullptr);
}

void CHVTreeHandler::FillRemovableDrives(VXViewItem* pParent)
{
    HVDB* pDatabase = GetHVDB();
    CRemovableDB* pRemovable = pDatabase ? pDatabase->GetRMDB() : nullptr;
    if (!pRemovable)
        return;
    CWStringArray aDrives;
    CWStringArray aNames;
    pRemovable->GetDriveLists(aDrives, aNames);
    for (const CWString& strDrive : aDrives) {
        std::unique_ptr<CHVViewInfo> spDrive = MakeKind(eViewKindDisc);
        if (!spDrive)
            return;
        spDrive->SetString(u"Drive", strDrive);
        // Drives are added with an expand button before their folders are known; FillChildren
        // removes it if none turn up.
        AddItem(pParent, std::move(spDrive), true);
    }
}

// Lists removable drives, handhelds, the computer and television, in that order and the last two
// by product option. The busy display spans the whole search, so a return added between the two
// ShowDevicesBusy calls would leave it standing.
void CHVTreeHandler::FillDevices(VXViewItem* pParent)
{
    CLogScope scope(eLogGeneral, u"CHVTreeHandler::FillDevices");
    ShowDevicesBusy(true);
    FillRemovableDrives(pParent);
    FillHandheldDevices(pParent);
    if (GetProductOption(kTreeOptionComputer)) {
        std::unique_ptr<CHVViewInfo> spComputer = MakeKind(eViewKindExplorer);
        AddItem(pParent, std::move(spComputer), true);
    }
    if (GetProductOption(kTreeOptionTelevision))
        AddItem(pParent, MakeKind(eViewKindTelevision), false);
    ShowDevicesBusy(false);
    if (m_pTree && pParent) {
        CWStringArray aNames;
        for (int i = 0; i < pParent->GetChildCount(); ++i)
            aNames.Add(pParent->GetChild(i)->m_strText);
        scope.Log(u"Places: %s", aNames.Join(u", ").GetString());
    }
}

// Adds the devices the registered maker reports, each with its own choice of expand button;
// without a maker there are none.
void CHVTreeHandler::FillHandheldDevices(VXViewItem* pParent)
{
    if (!DevicesMaker())
        return;
    for (SHVTreeChild& child : DevicesMaker()())
        AddItem(pParent, std::move(child.spViewInfo), child.bExpandable);
}

void CHVTreeHandler::FillServices(VXViewItem* pParent)
{
    AddItem(pParent, MakeKind(eViewKindScheduler), false);
    if (GetProductOption(kTreeOptionDownloads)) {
        std::unique_ptr<CHVViewInfo> spDownloads = MakeKind(eViewKindDownloads);
        // Tested here because the texts are set on it; AddItem alone would have ignored a null.
        if (spDownloads) {
            spDownloads->SetString(kViewInfoDisplayName, Translate(u"Downloads"));
            spDownloads->SetString(kViewInfoSmallIcon, u"DownloadManager");
            spDownloads->SetString(kViewInfoTooltip, Translate(u"View downloaded media files"));
        }
        AddItem(pParent, std::move(spDownloads), false);
    }
    if (GetProductOption(kTreeOptionInterfacePlugins))
        FillInterfacePlugins(pParent);
    // Stores come last, so one whose name already stands among the items above is skipped.
    FillStores(pParent);
}

void CHVTreeHandler::FillInterfacePlugins(VXViewItem* pParent)
{
    CHVToolsCore* pTools = GetToolsCore();
    CInterfacePlugins* pPlugins = pTools ? pTools->GetInterfacePlugins() : nullptr;
    if (!pPlugins || !m_pTree)
        return;
    CWStringArray aNames;
    for (const CInterfacePlugins::SPlugin& plugin : pPlugins->GetPlugins())
        aNames.Add(plugin.m_strName);
    // Sorted by name, whatever order the plug-ins were loaded in.
    if (aNames.GetCount() >= 2)
        SortStringArray(aNames);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        // A name that the parent already shows is not added again. A null parent means the top
        // level, so the root is searched then.
        if (!m_pTree->FindChildByText(pParent ? pParent : m_pTree->GetRoot(), aNames[i]))
            AddItem(pParent, std::make_unique<CHVInterfacePluginViewInfo>(aNames[i]), false);
    }
}

void CHVTreeHandler::FillStores(VXViewItem* pParent)
{
    CLogScope scope(eLogGeneral, u"CHVTreeHandler::FillStores");
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManager* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    if (!pStores || !m_pTree)
        return;
    CWStringArray aNames;
    pStores->GetStoreNames(aNames, true);
    // Keeps the order of the store manager, unlike the plug-ins, which are sorted.
    for (int i = 0; i < aNames.GetCount(); ++i) {
        if (!m_pTree->FindChildByText(pParent ? pParent : m_pTree->GetRoot(), aNames[i]))
            AddItem(pParent, std::make_unique<CHVStoreViewInfo>(aNames[i]), false);
    }
    scope.Log(u"Stores: %s", aNames.Join(u", ").GetString());
}

// ---------------------------------------------------------------------------------------
// Texts and paths

int CHVTreeHandler::UpdateItemText(VXViewItem* pItem)
{
    CHVViewInfo* pViewInfo = m_pTree ? m_pTree->ViewInfoOfItem(pItem) : nullptr;
    if (!pViewInfo)
        return 1;
    // Reads the name afresh from the view info and redraws the item. The layout isn't recalculated
    // here; RefreshLayout does that.
    pItem->m_strText = pViewInfo->GetDisplayName();
    m_pTree->InvalidateItem(pItem);
    return 1;
}

int CHVTreeHandler::RefreshLayout()
{
    if (m_pTree) {
        m_pTree->RecalcLayout(1);
        m_pTree->Invalidate();
    }
    return 1;
}

int CHVTreeHandler::SelectViewInfo(const CHVViewInfo& viewInfo)
{
    // 0 without a tree, the same as nothing selected.
    return m_pTree ? m_pTree->SelectViewInfo(viewInfo) : 0;
}

// Builds the names from the top-level item down to the place and returns 1 if there are any. The
// headings come from product texts or kServicesName, so they must match what the tree shows there.
// For a playlist "Live" inside "Jazz" the result is the playlists heading, "Jazz", "Live".
int CHVTreeHandler::GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames)
{
    aNames.RemoveAll();
    const CWString strName = viewInfo.GetDisplayName();
    switch (viewInfo.GetKind()) {
    case eViewKindStart:
        aNames.Add(GetProductText(kTextStart));
        break;
    case eViewKindPlayingNow:
        aNames.Add(GetProductText(kTextPlayingNow));
        break;
    case eViewKindFindCD:
    case eViewKindArtistInfo:
        aNames.Add(GetProductText(kTextPlayingNow));
        aNames.Add(strName);
        break;
    case eViewKindLibrary:
        if (const auto* pLibrary = dynamic_cast<const CHVLibraryViewInfo*>(&viewInfo)) {
            pLibrary->GetBrowserPath().GetNames(aNames, true);
            // The first name of the library path is dropped, so the path starts one level below
            // it; the test protects an empty list.
            if (!aNames.IsEmpty())
                aNames.RemoveAt(0);
        }
        break;
    case eViewKindPlaylist:
        aNames.Add(GetProductText(kTextPlaylists));
        // For the playlists heading itself the ID is 0, which adds no names and leaves just the
        // heading.
        GetPlaylistNames(PlaylistIDOf(viewInfo), aNames);
        break;
    case eViewKindDrivesAndDevices:
        aNames.Add(GetProductText(kTextDrives));
        break;
    case eViewKindDisc:
        // A disc place without a valid drive gets no names here.
        if (viewInfo.GetDrive() == kInvalidDrive)
            break;
        aNames.Add(GetProductText(kTextDrives));
        aNames.Add(strName);
        break;
    case eViewKindHandheld:
        aNames.Add(GetProductText(kTextDrives));
        aNames.Add(strName);
        break;
    case eViewKindTelevision:
        aNames.Add(GetProductText(kTextDrives));
        aNames.Add(GetProductText(kTextTelevision));
        break;
    case eViewKindExplorer:
        aNames.Add(GetProductText(kTextDrives));
        aNames.Add(GetProductText(kTextComputer));
        break;
    case eViewKindPodcasts:
        aNames.Add(GetProductText(kTextHome));
        break;
    case eViewKindPodcastFeed:
        aNames.Add(GetProductText(kTextHome));
        aNames.Add(strName);
        break;
    case eViewKindServicesPlugins:
        aNames.Add(kServicesName);
        break;
    case eViewKindDownloads:
        aNames.Add(kServicesName);
        aNames.Add(u"Downloads");
        break;
    case eViewKindScheduler:
    case eViewKindService28:
        aNames.Add(kServicesName);
        aNames.Add(strName);
        break;
    case eViewKindInterfacePlugin:
        aNames.Add(kServicesName);
        // Without a plug-in name the path ends at the services heading.
        if (viewInfo.GetPluginName().IsNotEmpty())
            aNames.Add(viewInfo.GetPluginName());
        break;
    case eViewKindStore:
        aNames.Add(kServicesName);
        aNames.Add(strName);
        break;
    case eViewKindSearch:
    case eViewKindMediaTypeLink:
    case eViewKindWebMedia:
        aNames.Add(GetProductText(kTextWebMedia));
        aNames.Add(strName);
        break;
    default:
        break;
    }
    // Asked last and for every kind, so a registered maker can extend or replace the names found
    // above, or supply them for a kind without a case.
    if (const auto it = PathMakers().find(viewInfo.GetKind()); it != PathMakers().end() && it->second)
        it->second(viewInfo, aNames);
    return aNames.IsEmpty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// The application's handler

int CHVPlayerAppTreeBuilder::GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames)
{
    // Here a store's path is its name alone, as for a top-level item, where the base class puts it
    // below the services heading. Other kinds take the base class's path.
    if (viewInfo.GetKind() != eViewKindStore)
        return CHVTreeHandler::GetTreePath(viewInfo, aNames);
    aNames.RemoveAll();
    aNames.Add(viewInfo.GetDisplayName());
    return 1;
}

// Registers how the factory makes tree handlers and root providers. bApplication selects the
// application's own class in both; each maker returns a new object that the caller must take over.
void InstallTreeHandlers()
{
    SHVFactoryMakers makers;
    makers.fnTreeHandler = [](CHVTreeCtrl* pTree, const CWString& strName, bool bApplication) -> CHVTreeHandler* {
        if (bApplication)
            return new CHVPlayerAppTreeBuilder(pTree, strName);
        return new CHVTreeHandler(pTree, strName);
    };
    makers.fnTreeRoot = [](CHVTreeHandler& owner, const CWString& strRootName,
                           bool bApplication) -> CTreeRootProvider* {
        if (bApplication)
            return new CPlayerAppTreeRootProvider(owner, strRootName);
        return new CTreeRootProvider(owner, strRootName);
    };
    InstallFactoryMakers(std::move(makers));
}
