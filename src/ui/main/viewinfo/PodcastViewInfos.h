#pragma once
// The podcast places: one subscribed feed (kind 19, its "Feed URL"; without one the place
// "Downloaded Podcasts" that lists every downloaded episode) and the podcasts home item
// (kind 18) under which the tree lists the feeds.
// The podcasting engine is not in this program yet; the places reach it through
// IHVPodcasting. Until one is installed, the engine is a plain feed list (CHVPodcastFeedList)
// that starts empty; tests fill it.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/main/viewinfo/HVViewInfo.h"

inline constexpr char16_t kViewInfoFeedUrl[] = u"Feed URL";

struct SHVPodcastFeed {
    CWString strUrl;
    CWString strName;
    bool bDownloading = false;
    bool bLoaded = false;
    bool bLoading = false;
    unsigned nErrorCount = 0;
    int nMaxTries = 0;
    // Days since 1899-12-30; 0: none.
    double dUpdated = 0.0;
    CWString strDescription;
    CWString strPlaceholder;
    CWString strErrorText;
    CWString strWebsite;
    // When the feed was last refreshed, in the program clock's milliseconds; none: never.
    std::optional<uint64_t> nRefreshedTick;
    // Marked for the scheduler's next refresh.
    bool bUpdatePending = false;
};

// A feed is refreshed again when a view shows it after this many seconds.
inline constexpr int64_t kPodcastFeedRefreshSeconds = 60;
// Whether the feed's last refresh lies at least kPodcastFeedRefreshSeconds back (whole seconds).
bool IsPodcastFeedDue(const SHVPodcastFeed& feed, uint64_t nNowTick);

// What the podcast places ask of the podcasting engine.
class IHVPodcasting {
public:
    virtual ~IHVPodcasting() = default;
    virtual std::vector<SHVPodcastFeed> GetFeeds() const = 0;
    // The state word (0: the 21021 menu command, else 21022).
    virtual int GetStateWord() const = 0;
    // The listing option word (0: hide episodes whose library record has flag 0x100).
    virtual int GetListingOption() const = 0;
    // False for an unknown feed or one that is downloading.
    virtual bool DeleteFeed(const CWString& strUrl) = 0;
    // Whether the feed lists show deleted episodes (the header's switch).
    virtual bool GetShowDeleted() const = 0;
    virtual void SetShowDeleted(bool bShow) = 0;
    // A feed's new description; false for an unknown feed.
    virtual bool SetFeedDescription(const CWString& strUrl, const CWString& strText) = 0;
    // The error count of a feed back to 0 (the offline header).
    virtual void ResetFeedErrors(const CWString& strUrl) = 0;
    // Kept web pages (the podcast favorites), named by their address, in the order kept.
    virtual std::vector<std::pair<CWString, CWString>> GetWebEntries() const = 0; // address, title
    virtual bool HasWebEntry(const CWString& strAddress) const = 0;
    virtual void AddWebEntry(const CWString& strAddress, const CWString& strTitle) = 0;
    virtual void RemoveWebEntry(const CWString& strAddress) = 0;
    // Marks the feed for the scheduler's next refresh.
    virtual void MarkFeedForUpdate(const CWString& strUrl) = 0;
    // Asks the podcast scheduler to run (it runs only while the library allows work).
    virtual void RequestSchedulerRun() = 0;
    // The feed list changed and must be saved.
    virtual void MarkChanged() = 0;
    // Marks the podcast scheduler for a recount and lets it recount now.
    virtual void RecountScheduler() = 0;
    // Subscribes to the feed at the address; false when it cannot (then the page opens it).
    virtual bool Subscribe(const CWString& strUrl)
    {
        (void)strUrl;
        return false;
    }
    // Brings the library records of the feed's episodes up to date (new episodes get theirs).
    virtual void UpdateFeedRecords(const CWString& strUrl) { (void)strUrl; }
};

// A feed list kept in memory: the engine until the real one is installed.
class CHVPodcastFeedList : public IHVPodcasting {
public:
    std::vector<SHVPodcastFeed> GetFeeds() const override { return m_aFeeds; }
    int GetStateWord() const override { return m_nStateWord; }
    int GetListingOption() const override { return m_nListingOption; }
    bool DeleteFeed(const CWString& strUrl) override;
    bool GetShowDeleted() const override { return m_bShowDeleted; }
    void SetShowDeleted(bool bShow) override { m_bShowDeleted = bShow; }
    bool SetFeedDescription(const CWString& strUrl, const CWString& strText) override;
    void ResetFeedErrors(const CWString& strUrl) override;
    std::vector<std::pair<CWString, CWString>> GetWebEntries() const override { return m_aWebEntries; }
    bool HasWebEntry(const CWString& strAddress) const override;
    void AddWebEntry(const CWString& strAddress, const CWString& strTitle) override;
    void RemoveWebEntry(const CWString& strAddress) override;
    void MarkFeedForUpdate(const CWString& strUrl) override;
    // Nothing runs here: the list only counts the requests.
    void RequestSchedulerRun() override { ++m_nSchedulerRuns; }
    void MarkChanged() override { m_bChanged = true; }
    void RecountScheduler() override { ++m_nSchedulerRecounts; }
    // A new feed named by its address; false when it is subscribed already.
    bool Subscribe(const CWString& strUrl) override;
    // Counts the requests.
    void UpdateFeedRecords(const CWString& strUrl) override { m_astrRecordUpdates.push_back(strUrl); }
    const std::vector<CWString>& GetRecordUpdates() const { return m_astrRecordUpdates; }

    void AddFeed(SHVPodcastFeed feed) { m_aFeeds.push_back(std::move(feed)); }
    void SetStateWord(int nWord) { m_nStateWord = nWord; }
    void SetListingOption(int nOption) { m_nListingOption = nOption; }
    int GetSchedulerRuns() const { return m_nSchedulerRuns; }
    bool IsChanged() const { return m_bChanged; }
    int GetSchedulerRecounts() const { return m_nSchedulerRecounts; }

private:
    std::vector<SHVPodcastFeed> m_aFeeds;
    int m_nStateWord = 0;
    int m_nListingOption = 1;
    bool m_bShowDeleted = false;
    int m_nSchedulerRuns = 0;
    bool m_bChanged = false;
    int m_nSchedulerRecounts = 0;
    std::vector<std::pair<CWString, CWString>> m_aWebEntries; // address, title
    std::vector<CWString> m_astrRecordUpdates;
};

// The installed engine (a CHVPodcastFeedList made on first use); null only after
// SetPodcasting(nullptr), which stands for "no engine yet".
IHVPodcasting* GetPodcasting();
void SetPodcasting(std::shared_ptr<IHVPodcasting> spEngine);
// The engine's scheduler recounts its feeds, unless the library is read-only.
void RecountPodcastScheduler(IHVPodcasting& engine);
// The engine's feed of the URL; null for an empty URL, no engine or no such feed.
const SHVPodcastFeed* FindPodcastFeed(const CWString& strUrl, std::vector<SHVPodcastFeed>& aFeeds);

// The podcast directory's home page: the data page "Podcasts/index.html", else product string 43.
CWString GetPodcastHomePage();
// Keeps the page as a web entry, or forgets it when it is kept already. False without an engine.
bool TogglePodcastWebEntry(const CWString& strAddress, const CWString& strTitle);
// Whether a link of a directory page is offered to the subscription rather than opened: its
// extension (the path's, without query or fragment) has no known media type.
bool IsPodcastSubscriptionLink(const CWString& strAddress);

class CHVPodcastFeedViewInfo : public CHVViewInfo {
public:
    explicit CHVPodcastFeedViewInfo(const CWString& strFeedUrl = CWString());
    // No URL: "Downloaded Podcasts"; a known feed: its name; otherwise the URL.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    // The podcast feed view (the list of episodes under the feed's header).
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    // The feed's episodes (by "Feed URL"), or every downloaded episode; sorted.
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    // "19\Disk" or "19\Feed" (inherit 1), then that text, "\" and the URL (inherit 0).
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    // Sorting: "Date", newest first; Columns: the preset "Location: Feed".
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;
    int CanDelete() const override { return GetFeedURL().IsEmpty() ? 0 : 1; }
    // Asks first; a downloading feed is not deleted.
    int Delete() override;
    int HasMenu(int) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int GetStyleFlag() const override { return 0; }
};

class CHVPodcastsViewInfo : public CHVViewInfo {
public:
    CHVPodcastsViewInfo() : CHVViewInfo(eViewKindPodcasts) {}
    CHVPodcastsViewInfo(bool bNavigateHome, const CWString& strHomeName, const CWString& strHomeIcon);
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    // The podcast directory view, for the tab that shows it; without its maker the base's.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    int HasMenu(int) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int UsesOnlineService() const override { return 1; }
    int GetStyleFlag() const override { return 0; }

private:
    bool IsNavigateHome() const { return GetInt(u"Navigate Home", 0) == 1; }
};

// The podcast places' headers, which rank above this layer; until set, or when it gives null,
// the plain header.
// nParam: the view's file list (CZNFileListCtrl*), or 0.
using FPodcastHeaderMaker =
    std::function<CViewHeaderWnd*(CHVViewInfo& viewInfo, const VXWndRef& refParent, intptr_t nParam)>;
void SetPodcastHeaderMaker(FPodcastHeaderMaker fnMaker);
// The podcast directory view, which ranks above this layer: a new window, not created yet.
using FPodcastViewMaker = std::function<std::unique_ptr<IHVViewWindow>()>;
void SetPodcastViewMaker(FPodcastViewMaker fnMaker);

// Registers kinds 18 and 19 with the view-info factory.
void InstallPodcastViewInfos();
