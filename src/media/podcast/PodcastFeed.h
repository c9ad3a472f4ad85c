#pragma once
// CPodcastFeed: one subscribed feed with its own settings, its channel data from the last
// fetch and its episodes, newest first. The feed's lock guards the channel, the episodes and
// the two download counters; the lock order is the feed's, then the library's, and no network
// transfer runs while the feed's lock is held.
// Thread: the UI thread, and the worker threads through DownloadComplete and SetDownloading.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/podcast/EpisodeIndex.h"
#include "media/podcast/PodcastEpisode.h"
#include "media/podcast/PodcastItem.h"
#include "media/podcast/PodcastSettings.h"

class CMediaInfoArray;
class CXmlDocument;

struct SVideoSiteVideo;

class CPodcastFeed final : public CPodcastItem, public std::enable_shared_from_this<CPodcastFeed> {
public:
    CPodcastFeed(CPodcast* pPodcast, const CWString& strName, const CWString& strUrl);

    int GetKind() const override { return eItemFeed; }
    void SetDownloading(bool bDownloading) override;
    // strContent: the fetched feed as UTF-8.
    void DownloadComplete(CWString& strError, const std::string& strContent) override;

    // podcast.xml's "feed" element at the document's position. Throws SPodcastParseError.
    // True when name and address are both set.
    bool ReadConfig(CXmlDocument& document, int nFeedPos, const CWString& strContext);
    // Appends the "feed" element as a child of the document's current element.
    void WriteConfig(CXmlDocument& document);

    void ClearChannel();
    // The fetched document into the channel and the episodes; false with the error text.
    // Relative enclosure addresses read against the fetched address (SetFetchedUrl), else the
    // feed's own.
    bool ParseChannel(CXmlDocument& document, CWString& strError);
    // Where the last fetch of the document ended, its redirects followed.
    void SetFetchedUrl(const CWString& strUrl);
    // The videos of a video-site search as episodes, those listed already left out.
    void AddVideoSiteEpisodes(const std::vector<SVideoSiteVideo>& aVideos);
    void AnalyzeFeedAndEpisodes(double dNow, uint32_t nBaseReasons, std::shared_ptr<CPodcastItem>& spBest,
                                int64_t nBudget, bool bAnalyzeEpisodes);
    std::shared_ptr<CPodcastEpisode> FindEpisode(const CWString& strUrl);
    // FindEpisode without waiting for the feed's lock: false, looking nothing up, while it is taken.
    bool TryFindEpisode(const CWString& strUrl, std::shared_ptr<CPodcastEpisode>& spEpisode);
    bool IsDownloading();
    bool IsEpisodeDownloading();
    // Whether some episode's state is other than "Download" (the user has had it).
    bool HasNonDownloadEpisode();
    void AddEpisodeDownloading(int nDelta);

    // A download setting through the feed, the podcast and the built-in default.
    int GetSetting(const CWString& strName) const;
    CWString GetTagTemplate(const CWString& strField, bool bUseBuiltin) const;
    const PodcastTimeRange& GetTimeRange(double dDate) const;
    CWString GetCategory() const { return itunesCategory.IsNotEmpty() ? itunesCategory : category; }

    // ---- Library records (EpisodeRecords.cpp)
    // Every episode gets its library record; true when anything changed.
    bool UpdateDB(bool bNotify);
    void GetLibraryFiles(CMediaInfoArray& files);
    // The records of episodes not downloaded go with the feed; downloaded ones stay the library's.
    void RemoveAnnouncedRecords();
    bool RenumberTracks(CMediaInfoArray& files);

    std::recursive_mutex& GetLock() { return m_lock; }
    std::vector<std::shared_ptr<CPodcastEpisode>> GetEpisodes();
    CPodcast* GetPodcast() const { return podcast; }

    CWString name;
    CWString notes;
    CWString isdefault = u"No";
    CPodcastDownloadSettings downloadSettings;
    CPodcastTagSettings tagSettings;
    std::vector<PodcastTimeRange> timeRanges;
    CWString statusText;
    CWString title;
    CWString description;
    CWString link;
    CWString category;
    double pubDate = 0.0;
    CWString itunesAuthor;
    CWString itunesSubtitle;
    CWString itunesSummary;
    CWString itunesKeywords;
    CWString itunesDuration;
    CWString image;
    CWString itunesCategory;

private:
    // One child of the channel into the channel data.
    void ReadChannelElement(const CXmlElementView& element);
    // The cover art's local path for the image address, fetched once; empty on failure. No lock held.
    CWString FetchCoverArt(const CWString& strImageUrl) const;

    CPodcast* podcast;
    std::vector<std::shared_ptr<CPodcastEpisode>> episodes;
    // The episodes by lower-case address: a painted row finds its episode without a scan.
    CEpisodeIndex m_mapEpisodes;
    std::recursive_mutex m_lock;
    CWString m_strFetchedUrl;
    int episodesDownloading = 0;
    int feedDownloading = 0;
};

// Markup removed (and the entities of such HTML text decoded), blanks, dashes and parentheses
// tidied, ends trimmed.
CWString CleanFeedText(const CWString& strText);
// A feed or episode address for the log: without user information and query.
CWString RedactUrl(const CWString& strUrl);
