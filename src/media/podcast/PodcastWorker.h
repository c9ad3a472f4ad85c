#pragma once
// CPodcastWorker: one piece of podcast work on a thread of its own: a feed document read into
// text, or an episode downloaded into the library through the download queue. The result goes
// to the item's DownloadComplete; then the worker is done and asks the scheduler for an update.
// Thread: the body on its own thread; the download notifications on the UI thread, where they
// only set flags and post; the scheduler (UI thread) starts, cancels and deletes it.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "media/download/DownloadFile.h"
#include "media/download/DownloadNotify.h"
#include "system/net/DownloadJob.h"
#include "system/threads/Thread.h"

class CPodcastItem;
class CPodcastScheduler;

// A feed text longer than this is no feed: it is refused with kFeedTooLargeText, at the
// subscription and at every refresh.
inline constexpr int kMaxFeedTextLength = 4095999;
inline constexpr char16_t kFeedTooLargeText[] = u"File too large, probably a media file";
bool IsFeedTextTooLong(std::string_view svUtf8);

// The worker's download item: the episode's record, into the episode's own file name, without
// a cover image.
class CPodcastDownloadFile final : public IDownloadFile {
public:
    CPodcastDownloadFile(CMediaFile* pRecord, const CWString& strTarget)
        : IDownloadFile(pRecord), m_strTarget(strTarget)
    {
    }
    void PrepareTempFilename() override { target = m_strTarget; }
    bool IsValid() override { return false; }

private:
    CWString m_strTarget;
};

class CPodcastWorker final : public CThread, public IDownloadNotify {
public:
    CPodcastWorker(CPodcastScheduler* pScheduler, std::shared_ptr<CPodcastItem> spWork);
    ~CPodcastWorker() override;

    // With bCancelTransfers also the text download and the item's queue task.
    void Cancel(bool bCancelTransfers);
    bool IsDone() const { return m_bDone.load() != 0; }
    CPodcastItem& GetWork() const { return *work; }
    float GetProgress() const { return progress.load(); }
    const CWString& GetName() const { return name; }

    // IDownloadNotify (UI thread)
    int OnProgress(int nFileKey, float fFraction, int nReserved) override;
    void OnComplete(int nFileKey, const CWString& strTargetPath) override;
    void OnFailed(int nFileKey, int nError) override;

protected:
    int Thread() override;

private:
    bool ReadURLToString();
    bool ReadURLToFile();
    void HandleWorkComplete();

    CPodcastScheduler* scheduler;
    std::shared_ptr<CPodcastItem> work;
    CWString name;
    CWString result;
    std::atomic<int> m_bDone{0};
    std::atomic<int> m_bComplete{0};
    std::atomic<int> m_bFailed{0};
    std::atomic<int> failCode{0};
    std::unique_ptr<CDownloadJob> job;
    std::string content; // UTF-8
    std::atomic<float> progress{0.0f};
    int lastPercent = -1;
};
