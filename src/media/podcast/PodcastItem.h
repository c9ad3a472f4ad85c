#pragma once
// CPodcastItem: what the podcast scheduler ranks and a worker fetches: a feed (its document,
// into text) or an episode (its file, into the library). Items are shared: the feed's list,
// the scheduler's choice and the worker each hold one.
// Thread: the flags below are read and written under the owning feed's lock, except fileKey
// and requested, which the worker reads without it (atomics); url never changes.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/WString.h"

class CPodcastItem {
public:
    enum EKind { eItemBase = 0, eItemEpisode = 1, eItemFeed = 2 };

    explicit CPodcastItem(const CWString& strUrl);
    virtual ~CPodcastItem() = default;
    CPodcastItem(const CPodcastItem&) = delete;
    CPodcastItem& operator=(const CPodcastItem&) = delete;

    virtual int GetKind() const { return eItemBase; }
    // The worker fetches the item into a file (true) or into text (false).
    virtual bool DownloadsToFile() const { return false; }
    virtual void SetDownloading(bool bDownloading) { downloading = bDownloading ? 1 : 0; }
    virtual CWString GetFileName() { return CWString(); }
    virtual int64_t GetReservedBytes() const { return 0; }
    // The worker's result: strError in (empty after success) and out; strContent the fetched
    // feed as UTF-8 bytes. Runs on the worker's thread.
    virtual void DownloadComplete(CWString& strError, const std::string& strContent) = 0;

    // Positive when the candidate should be fetched before the current best (null: 1).
    static int Compare(const CPodcastItem* pCurrent, const CPodcastItem& candidate);
    // The reasons, flags, tries, date, attempt time, key and URL of another item.
    void CopyState(const CPodcastItem& from);

    const CWString& GetUrl() const { return url; }
    // A feed's address as the user edits it (under the feed's lock).
    void SetUrl(const CWString& strUrl) { url = strUrl; }
    int64_t GetSecondsSinceLastAttempt() const;
    void RestartLastAttempt();

    uint32_t reasons = 0;
    int loaded = 0;
    int downloading = 0;
    std::atomic<int> requested{0};
    std::atomic<int> fileKey{-1};
    uint32_t tries = 0;
    double date = 0.0;

protected:
    uint64_t m_nLastAttemptTick = 0;
    CWString url;
};
