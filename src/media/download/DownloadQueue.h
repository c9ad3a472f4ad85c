#pragma once
// CHVDownloadQueue (the "CDownloadQueue" of the logs): the one queue through which every
// library download runs. Items become tasks; at most three run at a time, by priority; the
// main window hears of progress (at most every 500 ms) and completion; finished tasks go.
// Its own thread only wakes every 500 ms to post "schedule" to the UI thread. It is also the
// Download page's job service.
// Thread: AddFile from any thread; everything else on the UI thread. One lock guards the task
// list, the counters and the thread count.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "media/download/DownloadNotify.h"
#include "media/download/DownloadTask.h"
#include "media/download/DownloadTimeEstimator.h"
#include "system/threads/Thread.h"
#include "ui/main/jobpages/JobServices.h"

class CMediaFile;

inline constexpr int HVC_DOWNLOAD_COMPLETE = 34033;
inline constexpr int HVC_DOWNLOAD_FAILED = 34034;
inline constexpr int HVC_DOWNLOAD_PROGRESS = 34035;
inline constexpr int kMaxDownloadThreads = 3;

class CHVDownloadQueue final : public CDownloadQueue, public CThread, public IDownloadJobs {
public:
    CHVDownloadQueue();
    ~CHVDownloadQueue() override;

    // False without an item; the queue owns it from then on.
    bool AddFile(std::unique_ptr<IDownloadFile> spFile, const CDownloadOptions* pOptions, IDownloadNotify* pTarget);
    bool Cancel(bool bAsk, int nFileKey);
    bool IsRunning(int nFileKey);
    bool HasActiveDownloads() const override;
    bool IsFilePlayable(int nFileKey);
    void DetachNotifyTarget(IDownloadNotify* pTarget);
    CWString GetStatusText(CMediaFile* pRecord);
    void GetProgressText(CWString& strOut, CWString* pstrTimeRemaining);
    float GetProgressFraction();
    int64_t GetRemainingBytes();
    // Whether the task is still listed (a task's handler asks before touching the list).
    bool HasTask(const CDownloadTask* pTask);
    // The scheduling step the UI thread runs for the queue's thread.
    void StartNewThread();
    void RemoveDeadTasks();
    // The estimator's seconds left; -1 without an estimate.
    int GetSecondsRemaining();

    // ---- CDownloadQueue (the tools core) and IDownloadJobs (the Download page)
    int GetTaskCount() const override;
    void Cancel(int nId, bool bAsk) override { (void)Cancel(bAsk, nId); }
    int GetTaskCount() override { return static_cast<const CHVDownloadQueue*>(this)->GetTaskCount(); }
    void GetProgressText(CWString& strFirst, CWString& strSecond) override;
    double GetProgress() override { return GetProgressFraction(); }
    bool CancelAll(bool bAsk) override { return Cancel(bAsk, -1); }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    class CSink final : public IDownloadNotify {
    public:
        explicit CSink(CHVDownloadQueue& queue) : m_queue(queue) {}
        int OnProgress(int nFileKey, float fFraction, int nReserved) override;
        void OnComplete(int nFileKey, const CWString& strTargetPath) override;
        void OnFailed(int nFileKey, int nError) override;

    private:
        CHVDownloadQueue& m_queue;
        uint64_t m_nLastPostTick = 0;
    };

    // Whether the record's listed download is a store purchase.
    bool IsPurchaseDownload(int nFileKey);

    // UI thread: starts the queue's thread unless it runs.
    void EnsureQueueThread();

    std::shared_ptr<int> m_spAlive = std::make_shared<int>(0);
    CSink m_sink{*this};
    CDownloadTimeEstimator m_estimator; // its byte source: GetRemainingBytes
    std::atomic<int> m_bShowPane{0};
    int nThreads = 0;
    mutable std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<CDownloadTask>> m_aspTasks;
    int m_nAdded = 0;
    int m_nDone = 0;
    int m_nFailed = 0;
    bool m_bStarting = false;
};

// "Time remaining: 30 minutes"; empty without an estimate (0 or less).
CWString FormatTimeRemaining(int nSeconds);

// The queue the tools core holds; null before it is made (the podcasting engine makes it) and
// once it is gone, so no caller makes one during shutdown.
CHVDownloadQueue* GetHVDownloadQueue();
