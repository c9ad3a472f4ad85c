/*
 * Podcast places read their feeds from one replaceable engine, reached through GetPodcasting, and
 * turn them into names, episode lists, state keys and headers. A feed place keeps its feed's URL,
 * not the feed, and looks the feed up again whenever it needs it, so a feed that has gone leaves a
 * place that can still show its URL. Windows, headers and menus come from makers that higher
 * layers set; for a header, and for the home item's view, the base class steps in when the maker
 * is unset or gives null.
 */
#include "ui/main/viewinfo/PodcastViewInfos.h"

#include <algorithm>

#include "library/databases/DatabaseRights.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/WinUser.h"
#include "system/associations/FileAssociations.h"
#include "system/folders/Folders.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"

namespace {

constexpr int kPodcastsProductText = 13;
constexpr int kPodcastsHomeAddress = 43;

// The initializer runs once, when the static slot is built. A null set later through SetPodcasting
// therefore stays null and is not replaced by a new feed list.
struct SPodcastingSlot {
    std::shared_ptr<IHVPodcasting> spEngine = std::make_shared<CHVPodcastFeedList>();
};

SPodcastingSlot& PodcastingSlot()
{
    static SPodcastingSlot s_slot;
    return s_slot;
}

// Empty until SetPodcastHeaderMaker runs. Both CreateHeaderWnd methods test it first, because
// calling an empty std::function throws.
FPodcastHeaderMaker& PodcastHeaderMaker()
{
    static FPodcastHeaderMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

// False leaves the list as it was, and CHVPodcastFeedViewInfo::Delete then neither marks a change
// nor asks for a recount.
bool CHVPodcastFeedList::DeleteFeed(const CWString& strUrl)
{
    const auto it = std::find_if(m_aFeeds.begin(), m_aFeeds.end(),
                                 [&](const SHVPodcastFeed& feed) { return feed.strUrl == strUrl; });
    if (it == m_aFeeds.end() || it->bDownloading)
        return false;
    m_aFeeds.erase(it);
    return true;
}

// Goes through the whole list instead of stopping at the first match, since AddFeed takes feeds
// without checking for a URL that is already there.
void CHVPodcastFeedList::MarkFeedForUpdate(const CWString& strUrl)
{
    for (SHVPodcastFeed& feed : m_aFeeds) {
        if (feed.strUrl == strUrl)
            feed.bUpdatePending = true;
    }
}

bool CHVPodcastFeedList::SetFeedDescription(const CWString& strUrl, const CWString& strText)
{
    for (SHVPodcastFeed& feed : m_aFeeds) {
        if (feed.strUrl == strUrl) {
            feed.strDescription = strText;
            return true;
        }
    }
    return false;
}

void CHVPodcastFeedList::ResetFeedErrors(const CWString& strUrl)
{
    for (SHVPodcastFeed& feed : m_aFeeds) {
        if (feed.strUrl == strUrl)
            feed.nErrorCount = 0;
    }
}

bool CHVPodcastFeedList::HasWebEntry(const CWString& strAddress) const
{
    return std::any_of(m_aWebEntries.begin(), m_aWebEntries.end(),
                       [&](const auto& entry) { return entry.first == strAddress; });
}

// Appends without looking for the address; TogglePodcastWebEntry asks HasWebEntry first.
// RemoveWebEntry erases every entry with the address, so one call is enough even after a double
// add.
void CHVPodcastFeedList::AddWebEntry(const CWString& strAddress, const CWString& strTitle)
{
    m_aWebEntries.emplace_back(strAddress, strTitle);
}

void CHVPodcastFeedList::RemoveWebEntry(const CWString& strAddress)
{
    std::erase_if(m_aWebEntries, [&](const auto& entry) { return entry.first == strAddress; });
}

// An empty address is refused, as FindPodcastFeed could never find such a feed. The new feed has
// no refresh tick, so IsPodcastFeedDue answers true for it at once.
bool CHVPodcastFeedList::Subscribe(const CWString& strUrl)
{
    if (strUrl.IsEmpty() || std::any_of(m_aFeeds.begin(), m_aFeeds.end(),
                                        [&](const SHVPodcastFeed& feed) { return feed.strUrl == strUrl; }))
        return false;
    SHVPodcastFeed feed;
    feed.strUrl = strUrl;
    feed.strName = strUrl;
    m_aFeeds.push_back(std::move(feed));
    return true;
}

// Only a rights object that says read-only stops the recount; with no library open, or no rights
// object, it goes ahead.
void RecountPodcastScheduler(IHVPodcasting& engine)
{
    HVDB* pDatabase = GetHVDB();
    const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    if (pRights && pRights->IsReadOnly())
        return;
    engine.RecountScheduler();
}

bool IsPodcastFeedDue(const SHVPodcastFeed& feed, uint64_t nNowTick)
{
    if (!feed.nRefreshedTick)
        return true;
    // Ticks are unsigned: a refresh tick later than now would wrap round to a huge age, so it
    // counts as age 0. Refreshed at 10000, a feed is not due at 69999 (59999 ms, 59 whole seconds)
    // and is due at 70000 (60 seconds).
    const uint64_t nMs = nNowTick > *feed.nRefreshedTick ? nNowTick - *feed.nRefreshedTick : 0;
    return static_cast<int64_t>(nMs / 1000) >= kPodcastFeedRefreshSeconds;
}

CWString GetPodcastHomePage()
{
    const CWString strPage = FindDataFile(u"Podcasts/index.html", eFindDataFileWebPages);
    return strPage.IsEmpty() ? GetProductString(kPodcastsHomeAddress) : strPage;
}

// True says that an engine took the request, not whether the page is now kept; HasWebEntry tells
// that.
bool TogglePodcastWebEntry(const CWString& strAddress, const CWString& strTitle)
{
    IHVPodcasting* pEngine = GetPodcasting();
    if (!pEngine)
        return false;
    if (pEngine->HasWebEntry(strAddress))
        pEngine->RemoveWebEntry(strAddress);
    else
        pEngine->AddWebEntry(strAddress, strTitle);
    return true;
}

bool IsPodcastSubscriptionLink(const CWString& strAddress)
{
    CWString strPath = strAddress;
    // Cutting at both marks, in either order, leaves the text before the earlier one: "a#b?c"
    // becomes "a#b", then "a".
    for (char16_t chCut : {u'?', u'#'}) {
        if (const int nCut = strPath.Find(chCut); nCut >= 0)
            strPath = strPath.Left(nCut);
    }
    const int nSlash = strPath.ReverseFind(u'/');
    const int nDot = strPath.ReverseFind(u'.');
    // A dot counts only behind the last slash, so that a dot in a host or folder name gives no
    // extension. In "feeds/show.xml" the slash is at 5 and the dot at 10, which gives "xml"; in
    // "site.org/feed" the dot at 4 lies before the slash at 8, which gives an empty extension.
    const CWString strExtension = nDot > nSlash ? strPath.MidFrom(nDot + 1) : CWString();
    return GetExtensionDescriptionType(strExtension) == u"Unknown";
}

// The slot keeps the ownership. SetPodcasting may destroy the engine behind an earlier pointer, so
// fetch it again instead of storing it.
IHVPodcasting* GetPodcasting()
{
    return PodcastingSlot().spEngine.get();
}

void SetPodcasting(std::shared_ptr<IHVPodcasting> spEngine)
{
    PodcastingSlot().spEngine = std::move(spEngine);
}

// The result points into aFeeds, which receives a copy of the engine's list. It stays valid while
// the caller keeps that vector unchanged, even if the engine drops the feed meanwhile, but it does
// not follow later changes in the engine. On an empty URL or a missing engine aFeeds is left as it
// was.
const SHVPodcastFeed* FindPodcastFeed(const CWString& strUrl, std::vector<SHVPodcastFeed>& aFeeds)
{
    IHVPodcasting* pEngine = GetPodcasting();
    if (strUrl.IsEmpty() || !pEngine)
        return nullptr;
    aFeeds = pEngine->GetFeeds();
    const auto it = std::find_if(aFeeds.begin(), aFeeds.end(),
                                 [&](const SHVPodcastFeed& feed) { return feed.strUrl == strUrl; });
    return it == aFeeds.end() ? nullptr : &*it;
}

void SetPodcastHeaderMaker(FPodcastHeaderMaker fnMaker)
{
    PodcastHeaderMaker() = std::move(fnMaker);
}

// ---- One feed, or every downloaded episode

CHVPodcastFeedViewInfo::CHVPodcastFeedViewInfo(const CWString& strFeedUrl) : CHVViewInfo(eViewKindPodcastFeed)
{
    // An empty URL stores no property; that state is the "Downloaded Podcasts" place, and it is
    // also what the registered factory function makes.
    if (!strFeedUrl.IsEmpty())
        SetString(kViewInfoFeedUrl, strFeedUrl);
}

CWString CHVPodcastFeedViewInfo::GetDisplayName() const
{
    const CWString strUrl = GetFeedURL();
    if (strUrl.IsEmpty())
        return Translate(u"Downloaded Podcasts");
    std::vector<SHVPodcastFeed> aFeeds;
    const SHVPodcastFeed* pFeed = FindPodcastFeed(strUrl, aFeeds);
    return pFeed ? pFeed->strName : strUrl;
}

CWString CHVPodcastFeedViewInfo::GetSmallIconImageName() const
{
    return GetFeedURL().IsEmpty() ? u"PodcastDownloaded" : u"PodcastFeed";
}

std::unique_ptr<CHVViewContent> CHVPodcastFeedViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

CViewHeaderWnd* CHVPodcastFeedViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    if (CViewHeaderWnd* pHeader = PodcastHeaderMaker() ? PodcastHeaderMaker()(*this, refParent, nParam) : nullptr)
        return pHeader;
    return CHVViewInfo::CreateHeaderWnd(refParent, nParam);
}

// Collects candidates with a library search, drops those that do not belong, then sorts the rest.
// The answer is 0 only without a library; a library without the needed field gives 1 and an empty
// list.
int CHVPodcastFeedViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int)
{
    files.Clear();
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return 0;
    std::vector<SHVPodcastFeed> aFeeds;
    const SHVPodcastFeed* pFeed = FindPodcastFeed(GetFeedURL(), aFeeds);
    IHVPodcasting* pEngine = GetPodcasting();
    // Must come before the search: the search finds library records, and an episode that is new in
    // the feed may get its record only here.
    if (pFeed && pEngine)
        pEngine->UpdateFeedRecords(pFeed->strUrl);
    // The feed's own episodes are matched by value, so no URL text enters a search. A feed lists
    // its episodes before they are downloaded too (their records are feed items).
    const int nSources = pFeed ? kSavedInLibrary | kSavedRemoved | kSavedFeedItem | kSavedPodcast : kSavedInLibrary;
    // A library that never held an episode lacks the field, and a search on a field it lacks
    // would match every file.
    const char16_t* pszField = pFeed ? kViewInfoFeedUrl : u"Episode URL";
    if (!pDatabase->GetFieldArray()->FindField(pszField))
        return 1;
    // The search narrows the library to files that carry a value in the field. For a feed, the
    // loop below then compares that value with the feed's URL.
    GetSearchResults(pDatabase, pFeed ? u"-[Feed URL]=[]" : u"-[Episode URL]=[]", &files, false, nullptr, true,
                     nSources, nullptr);
    // Without an engine nothing is hidden.
    const bool bHideFlagged = pEngine && pEngine->GetListingOption() == 0;
    // Runs from the end because RemoveAt moves the later entries down: after removing index 3,
    // indexes 2 to 0 still name the files not yet looked at.
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = files.GetFileAt(i);
        // In a feed's list an entry without a file cannot be matched to the feed, so it is dropped
        // as well.
        const bool bOtherFeed = pFeed && (!pFile || pFile->GetString(kViewInfoFeedUrl) != pFeed->strUrl);
        const bool bHidden = bHideFlagged && pFile && (pFile->GetSavedFlags() & kSavedRemoved) != 0;
        if (bOtherFeed || bHidden)
            files.RemoveAt(i);
    }
    // Sorted last, so that removed entries cost no sorting.
    SortFilesForView(files, pSort);
    return 1;
}

// Whatever the chain held is dropped. For a feed with URL X the items are "19\Feed" and
// "19\Feed\X"; without a URL they are "19\Disk" and "19\Disk\", the second ending in the backslash
// because the URL is empty. Stored view states are found by these texts, so changing their form
// would cut places off from their saved settings.
int CHVPodcastFeedViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    const CWString strUrl = GetFeedURL();
    const CWString strLevel = CWString::FormatNew(u"%d\\%s", GetKind(), strUrl.IsEmpty() ? u"Disk" : u"Feed");
    aChain.Add(CViewStatePathItem{strLevel, 1, VIEW_STATE_ITEM_NODE, 0});
    aChain.Add(CViewStatePathItem{strLevel + u"\\" + strUrl, 0, VIEW_STATE_ITEM_NODE, 0});
    return 1;
}

// The state name is compared without regard to case, and strType plays no part in the two answers
// given here; other names go to the base. If no default columns can be made, the answer is empty
// text.
CWString CHVPodcastFeedViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    if (strName.CompareNoCase(u"Sorting") == 0) {
        CSortInfo sort(GetHVDB());
        sort.AddFieldColumn(u"Date", true);
        return sort.SaveToString();
    }
    if (strName.CompareNoCase(u"Columns") == 0) {
        std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns();
        if (!spColumns)
            return {};
        spColumns->BuildColumns(u"Location: Feed", false, 0);
        return spColumns->SaveToString();
    }
    return CHVViewInfo::GetViewStateDefault(strType, strName);
}

int CHVPodcastFeedViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    return FillPlaceMenu(*this, menu, pParent, nMode, refWindow);
}

// Returns 1 only when the feed was really removed. The engine has the last word: DeleteFeed may
// still refuse after the user has agreed.
int CHVPodcastFeedViewInfo::Delete()
{
    IHVPodcasting* pEngine = GetPodcasting();
    std::vector<SHVPodcastFeed> aFeeds;
    const SHVPodcastFeed* pFeed = FindPodcastFeed(GetFeedURL(), aFeeds);
    if (!pEngine || !pFeed)
        return 0;
    CWString strText;
    strText.Format(Translate(u"Are you sure you want to delete the Podcast Feed '%s'?").GetString(), pFeed->strName);
    if (AskMessageBox(strText, Translate(u"Confirm Feed Deletion"), MB_YESNO, IDNO, u"Delete Feed") != IDYES)
        return 0;
    // pFeed points into the local copy, so its URL stays readable while the engine erases its own
    // entry.
    if (!pEngine->DeleteFeed(pFeed->strUrl))
        return 0;
    // Reached only after a removal, so a refused or declined deletion causes no save and no
    // recount.
    pEngine->MarkChanged();
    RecountPodcastScheduler(*pEngine);
    return 1;
}

// ---- The podcasts home item

CHVPodcastsViewInfo::CHVPodcastsViewInfo(bool bNavigateHome, const CWString& strHomeName, const CWString& strHomeIcon)
    : CHVViewInfo(eViewKindPodcasts)
{
    // All three are stored as properties. The default constructor sets none of them, so "Navigate
    // Home" reads as 0 there and the item shows the product text, the "Podcasts" icon and the
    // directory tooltip.
    SetString(u"Home Name", strHomeName);
    SetString(u"Home Icon Image Name", strHomeIcon);
    SetInt(u"Navigate Home", bNavigateHome ? 1 : 0);
}

CWString CHVPodcastsViewInfo::GetDisplayName() const
{
    return IsNavigateHome() ? GetString(u"Home Name") : GetProductText(kPodcastsProductText);
}

CWString CHVPodcastsViewInfo::GetSmallIconImageName() const
{
    return IsNavigateHome() ? GetString(u"Home Icon Image Name") : CWString(u"Podcasts");
}

CWString CHVPodcastsViewInfo::GetTooltip() const
{
    return IsNavigateHome() ? u"Show Podcast homepage" : u"Find Podcast Feeds and Directories";
}

int CHVPodcastsViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    return FillPlaceMenu(*this, menu, pParent, nMode, refWindow);
}

CViewHeaderWnd* CHVPodcastsViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    if (CViewHeaderWnd* pHeader = PodcastHeaderMaker() ? PodcastHeaderMaker()(*this, refParent, nParam) : nullptr)
        return pHeader;
    return CHVViewInfo::CreateHeaderWnd(refParent, nParam);
}

// Empty until SetPodcastViewMaker runs; CreateView then uses the base's view.
FPodcastViewMaker& PodcastViewMaker()
{
    static FPodcastViewMaker s_fnMaker;
    return s_fnMaker;
}

void SetPodcastViewMaker(FPodcastViewMaker fnMaker)
{
    PodcastViewMaker() = std::move(fnMaker);
}

std::unique_ptr<CHVViewContent> CHVPodcastsViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    // The maker gets no arguments; the place itself reaches the window through CreateViewContent.
    // The caller's nParam is used only in the fallback to the base.
    std::unique_ptr<IHVViewWindow> spWindow = PodcastViewMaker() ? PodcastViewMaker()() : nullptr;
    if (!spWindow)
        return CHVViewInfo::CreateView(refParent, nParam);
    // The view takes the browsing state of the tab that shows it (-1); the view tabs' creation
    // parameter does not name a tab.
    return CreateViewContent(refParent, -1, *this, std::move(spWindow));
}

// The factory functions ignore the kind passed to them, because each of the two constructors fixes
// its own.
void InstallPodcastViewInfos()
{
    RegisterViewInfoKind(eViewKindPodcasts, [](int) { return std::make_unique<CHVPodcastsViewInfo>(); });
    RegisterViewInfoKind(eViewKindPodcastFeed, [](int) { return std::make_unique<CHVPodcastFeedViewInfo>(); });
}
