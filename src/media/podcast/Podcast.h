#pragma once
// CPodcast: the podcast engine's root: the podcast-wide settings, the subscribed feeds, the
// web entries shown beside them, the weekly download windows and the scheduler. It keeps
// itself in "podcast.xml" in the library's folder. The tools core makes it on first use.
// A podcast.xml that cannot be read whole is copied aside ("podcast.xml.unreadable") before
// the next save, so the user's file is never lost to a partial read.
// Thread: the UI thread, except the feed list's lookups, which the workers make too (under
// the list's own lock).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "media/podcast/PodcastFeed.h"
#include "media/podcast/PodcastSettings.h"
#include "system/modules/IToolsMessageBox.h"

class CMediaFile;
class CPodcastScheduler;
class CSubscriptionFetch;
struct SSubscribeRequest;
struct SSubscription;
class CXmlDocument;
struct OpmlOutlineList;

struct SPodcastWebEntry {
    CWString name;
    CWString url;
};

class CPodcast final : public CPodcastingTool, private IBusyCancelListener {
public:
    CPodcast();
    ~CPodcast() override;

    // Adds the podcast fields to the library, reads podcast.xml and, when the library may be
    // written, starts the scheduler.
    void Init();
    bool CanRun() const;
    void RemoveConfig();
    CWString GetConfigurationPath() const;
    bool ReadConfiguration();
    bool WriteConfiguration();
    // The error of the last read that failed ("Podcast Database Error -- ..."); empty otherwise.
    const CWString& GetReadError() const { return m_strReadError; }

    // ---- Feeds (names and addresses compared ignoring case)
    int FindFeedByName(const CWString& strName);
    std::shared_ptr<CPodcastFeed> GetFeedByName(const CWString& strName);
    int FindFeedByURL(const CWString& strUrl);
    std::shared_ptr<CPodcastFeed> GetFeedByURL(const CWString& strUrl);
    // The feed of an episode's library record (its "Feed URL"); null when none.
    std::shared_ptr<CPodcastFeed> GetFeedOfRecord(CMediaFile* pRecord);
    void AddFeed(const std::shared_ptr<CPodcastFeed>& spFeed);
    // Refused (with a message) while the feed or one of its episodes downloads.
    bool DeleteFeed(int nIndex);
    std::vector<std::shared_ptr<CPodcastFeed>> GetFeeds();

    // ---- Web entries
    SPodcastWebEntry& AddWebEntry();
    void RemoveWebEntry(int nIndex);
    int FindWebEntry(const CWString& strName) const;
    std::vector<SPodcastWebEntry>& GetWebEntries() { return webEntries; }

    // ---- Time windows
    PodcastTimeRange& AddTimeRange();
    const PodcastTimeRange& FindTimeRange(double dDate) const;

    // ---- Subscribing (Subscribe.cpp)
    // A web address is fetched on a worker: the call returns at once (true) and the rest of the
    // subscription, its messages and the feed properties, follow on the UI thread when the
    // document came. A file is read at once. Add Feed and /Subscribe come here.
    bool Subscribe(const CWString& strUrl, bool bShowErrors, bool bAskProperties, bool bQuietIfSubscribed) override;
    // Ends the fetches of subscriptions still loading, without a message; their count. While
    // any loads, a busy display says so, and its Cancel ends them too.
    int CancelSubscriptions();
    // The subscriptions whose documents are still loading.
    int GetLoadingSubscriptions() const { return static_cast<int>(m_aFetches.size()); }
    // Merges the maker's default feeds (an OPML list at the setting "Podcast - Default Feeds
    // URL", by default the maker's redirect for "PodcastDefaultFeeds"); true.
    bool AddDefaultFeeds() override;
    void RequestUpdate(int nDownloadMode) override;

    // ---- An episode's record in the file lists (PodcastStatus.cpp); the UI thread.
    CWString GetEpisodeStatusText(CMediaFile* pRecord);
    CWString GetEpisodeStatusTip(CMediaFile* pRecord);
    bool OnEpisodeStatusClick(CMediaFile* pRecord);

    CPodcastScheduler* GetScheduler() const { return scheduler.get(); }
    void SetDirty() { dirty = 1; }

    // Whether someone is there to answer the feed properties; unset, whether there is a
    // desktop. Without one a subscription is added as it comes. Tests that answer the dialog
    // themselves say so.
    std::function<bool()> fnCanAskUser;

    uint32_t version = 0;
    int dirty = 0;
    uint32_t enable_download = 1;
    CWString repository;
    double keepDate = -100.0;
    CPodcastDownloadSettings downloadSettings;
    CPodcastTagSettings tagSettings;
    uint32_t max_total_disk = 1000000;
    uint32_t min_free_disk = 1000;
    uint32_t max_total_threads = 3;
    uint32_t max_download_threads = 2;
    uint32_t max_orphaned_disk = 1000000;
    uint32_t max_orphaned_episodes = 1000;
    uint32_t max_orphaned_days = 1000;
    uint32_t keep_space_needed = 1;
    uint32_t show_deleted_episodes = 1;

private:
    void ReadChildren(CXmlDocument& document, int nRootPos);
    bool SubscribeOpml(const CWString& strUrl);
    void AddOpmlList(const OpmlOutlineList& list);
    // The fetch out of the loading ones, to be deleted by the caller.
    std::unique_ptr<CSubscriptionFetch> TakeFetch(CSubscriptionFetch& fetch);
    // Lists a fetch and starts it, with the busy display up while any loads; false (the fetch
    // unlisted) when no UI thread takes its result.
    bool StartFetch(std::unique_ptr<CSubscriptionFetch> spFetch);
    // The busy display's Cancel: every loading fetch reports cancelled, then goes.
    void OnBusyCancel() override;
    // The list's feeds that match no feed by name or address.
    void AddListedFeeds(const OpmlOutlineList& list, bool bDefault);
    void AfterSubscribing(const CWString& strFeedUrl, bool bPurgeNow);
    // The rest of a subscription once its document is read (bLoaded) or failed (the error in
    // subscription); what Subscribe gives back.
    bool ConcludeSubscription(const SSubscribeRequest& request, CXmlDocument& document, bool bLoaded,
                              SSubscription& subscription);
    void OnSubscriptionFetched(CSubscriptionFetch& fetch, const SSubscribeRequest& request, int nResult,
                               const std::string& strBytes);
    // A name no feed has: the name, else the name with " (2)", " (3)"...
    CWString UnusedFeedName(const CWString& strName);

    std::unique_ptr<CPodcastScheduler> scheduler;
    std::vector<std::unique_ptr<CSubscriptionFetch>> m_aFetches;
    std::unique_ptr<CBusyDisplay> m_spSubscribingBusy;
    std::mutex m_feedsLock;
    std::vector<std::shared_ptr<CPodcastFeed>> feeds;
    std::vector<SPodcastWebEntry> webEntries;
    std::vector<PodcastTimeRange> timeRanges;
    CWString m_strReadError;
    // The file on disk did not read whole: keep a copy before overwriting it.
    bool m_bKeepUnreadableCopy = false;
};

// Whether the current library may be written: open, neither read-only nor busy (a library
// server moving it).
bool IsPodcastLibraryWritable();
// The podcast engine the tools core holds; null before it is made.
CPodcast* GetPodcastEngine();
