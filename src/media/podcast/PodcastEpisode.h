#pragma once
// CPodcastEpisode: one item of a feed, the media file that can be downloaded into the library.
// Every episode has a library record (made by the feed's library update) that stands for it in
// the podcast views before it is downloaded; its "Filename" is then the episode's address.
// Thread: parsing and analysis under the feed's lock; DownloadComplete on a worker's thread.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/podcast/PodcastItem.h"
#include "media/podcast/PodcastSettings.h"

class CPodcast;
class CPodcastFeed;
class CMediaFile;
class CXmlDocument;

// Reasons an episode is not downloaded now.
inline constexpr uint32_t kReasonBadDirectory = 0x1;
inline constexpr uint32_t kReasonNetworkDown = 0x2;
inline constexpr uint32_t kReasonNotManualTime = 0x4;
inline constexpr uint32_t kReasonNoFreeSpace = 0x8;
inline constexpr uint32_t kReasonTooManyEpisodes = 0x100;
inline constexpr uint32_t kReasonTooMuchSpace = 0x200;
inline constexpr uint32_t kReasonTooOld = 0x400;
inline constexpr uint32_t kReasonBeforeKeepDate = 0x800;
inline constexpr uint32_t kReasonDownloadDisabled = 0x10000;
inline constexpr uint32_t kReasonNotAutoTime = 0x20000;
inline constexpr uint32_t kReasonBeyondAutoMax = 0x40000;
inline constexpr uint32_t kReasonsBlocking = 0x2000F;
inline constexpr uint32_t kReasonsAll = 0xFFFFFF;

// Library record flags of the podcast records.
inline constexpr uint32_t kEpisodeInLibrary = 0x1;
inline constexpr uint32_t kEpisodeDeleted = 0x100;
inline constexpr uint32_t kEpisodeRecord = 0x400;
inline constexpr uint32_t kEpisodeKeepForever = 0x800;

// An enclosure without a usable length counts as this many bytes.
inline constexpr int64_t kUnknownEpisodeSize = 10000000;

// Whether the record's file is on this computer (in the library with a local path).
bool HasLocalEpisodeFile(CMediaFile* pRecord);

// A parse error of a feed document or of podcast.xml: the context, the element and the value.
struct SPodcastParseError {
    CWString strContext;
    CWString strElement;
    CWString strValue;
};

class CXmlElementView;
struct SVideoSiteVideo;

class CPodcastEpisode final : public CPodcastItem {
public:
    CPodcastEpisode(CPodcast* pPodcast, const std::shared_ptr<CPodcastFeed>& spFeed);

    int GetKind() const override { return eItemEpisode; }
    bool DownloadsToFile() const override { return true; }
    void SetDownloading(bool bDownloading) override;
    // "<repository>/Episode%08d.<type>", made once; counter values whose file exists are skipped.
    CWString GetFileName() override;
    void DownloadComplete(CWString& strError, const std::string& strContent) override;
    int64_t GetSize() const { return size; }

    // Reads an item element; its enclosure address is read against the feed's address. A date
    // that does not parse leaves the episode undated (dFallbackDate); false for an item
    // without title or address.
    bool ParseItem(const CXmlElementView& item, const CWString& strFeedUrl, double dFallbackDate);
    // A video of a video-site search, found at the date.
    void ReadVideo(const SVideoSiteVideo& video, double dFound);
    // The state of the same episode read before (all but the date just read; an undated
    // episode keeps the date it had).
    void TakeStateOf(const CPodcastEpisode& previous);
    // Has the processor fetch the texts ahead of their use: a refresh compares and lets go of
    // thousands of episodes read long before, each waiting on memory out of the cache.
    void PrefetchTexts() const;
    // The scheduler's pass: sets the reasons and offers the episode as the best item.
    void Analyze(double dNow, uint32_t nBaseReasons, std::shared_ptr<CPodcastItem>& spBest, int& nCount,
                 int64_t& nSizeTotal, int nIndex, int64_t nBudget, const PodcastTimeRange& window,
                 const std::shared_ptr<CPodcastEpisode>& spSelf);
    // The extension: the address's when it names audio or video, else by MIME type, else "mp3".
    CWString GetFileType();
    // The record of fileKey; with bVerify, one whose "Episode URL" is not this episode's is
    // replaced by a search (the library lock must be held).
    CMediaFile* GetRecord(bool bVerify);
    // The episode's state for its record (PodcastStatus.cpp); with bWithLink a property
    // holder the views draw as a link. The library lock is held.
    CWString GetStatusText(CMediaFile* pRecord, bool bWithLink);

    // ---- Library records (EpisodeRecords.cpp)
    // Writes the episode's fields into its record; with bNewDownload also the file's new place.
    void UpdateRecord(bool bNewDownload);
    CWString ExpandTagTemplate(const CWString& strField);
    bool HasExplicitTagTemplate(const CWString& strField) const;
    // The download's place by the "Directory" and "Filename" templates under the repository.
    CWString MakeTargetPath(CMediaFile* pRecord);

    std::shared_ptr<CPodcastFeed> GetFeed() const { return m_wpFeed.lock(); }

    CWString title;
    double pubDate = 0.0;
    CWString description;
    CWString guid;
    CWString mimeType;
    int64_t size = 0;
    CWString itunesAuthor;
    CWString itunesSubtitle;
    CWString itunesSummary;
    CWString itunesKeywords;
    CWString itunesDuration;
    CWString itunesImage;

    // The process-wide counter of episode file names.
    static std::atomic<uint32_t>& EpisodeCounter();

private:
    void ApplyTagTemplate(CMediaFile* pRecord, const CWString& strField);
    // The fields of UpdateRecord but the file's place; the library lock is held.
    void WriteRecordFields(CMediaFile* pRecord, CPodcastFeed& feed, bool bNewDownload);

    CWString filePath;
    CWString fileType;
    CPodcast* podcast;
    std::weak_ptr<CPodcastFeed> m_wpFeed;
};

// The counter's start: the local time in a way that makes clashes with earlier runs unlikely.
uint32_t InitialEpisodeCounter(double dLocalDate);
// "Episode" + digits + "." at the start of a file name: the leftovers of an episode download.
bool IsEpisodeTempFileName(const CWString& strName);
// Seconds of an "itunes:duration" text ("1:02:03", "45", "12:30"; "-" makes it negative).
int64_t ParseEpisodeDuration(const CWString& strText);
// An enclosure length: digits with an optional "k"/"m" unit; -1 without a number.
int64_t ParseEnclosureLength(std::string_view svText);
