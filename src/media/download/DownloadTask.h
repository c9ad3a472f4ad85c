#pragma once
// CDownloadTask: one IDownloadFile on a thread of its own: names prepared, content and cover
// image transferred, the file committed or rolled back; start, progress, completion and
// failure reach the UI thread, which updates the record's status text and calls the sinks.
// Made, begun and deleted only by the download queue.
// Thread: the body and the transfer's progress on the task's thread; everything else on the
// UI thread. The stop flag is the thread's (atomic).

#include <atomic>
#include <cstdint>
#include <memory>

#include "media/download/DownloadFile.h"
#include "media/download/DownloadNotify.h"
#include "system/net/DownloadJob.h"
#include "system/threads/Thread.h"

// Notification codes of the task's thread.
inline constexpr int kTaskStarted = 1;
inline constexpr int kTaskProgress = 2;
inline constexpr int kTaskComplete = 3;
inline constexpr int kTaskFailed = 4;

class CHVDownloadQueue;

class CDownloadTask final : public CThread {
public:
    // pQueue: the queue that owns the task (null for a task of its own).
    CDownloadTask(std::unique_ptr<IDownloadFile> spFile, IDownloadNotify* pSink, IDownloadNotify* pTarget,
                  CHVDownloadQueue* pQueue = nullptr);
    ~CDownloadTask() override;

    void SetOptions(const CDownloadOptions& options) { m_options = options; }
    const CDownloadOptions& GetOptions() const { return m_options; }
    void Begin();
    void CancelTask();
    int64_t TaskSize(bool bRemainingOnly);
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    CWString GetErrorText() const;

    int GetFileKey() const { return m_spFile->GetFileKey(); }
    IDownloadFile& GetFile() { return *m_spFile; }
    IDownloadNotify* GetTarget() const { return m_pTarget; }
    void DetachTarget() { m_pTarget = nullptr; }
    bool HasBegun() const { return m_bBegun != 0; }
    bool IsFinished() const { return m_bFinished != 0; }
    int GetError() const { return m_nError.load(); }
    bool HasPlayStarted() const { return m_bPlayStarted != 0; }
    float GetProgress() const { return m_fProgress.load(); }

protected:
    int Thread() override;

private:
    int DownloadContent();
    void DownloadImage();
    void OnTransferProgress(double dFraction, bool& bCancel);
    void SetStatus(const CWString& strText, int nPercent);
    void PlayWhileDownloading();

    CDownloadOptions m_options;
    CHVDownloadQueue* m_pQueue;
    std::unique_ptr<IDownloadFile> m_spFile;
    IDownloadNotify* m_pTarget;
    IDownloadNotify* m_pSink;
    CDownloadJob m_job;
    int m_bRetry = 0;
    int m_bBegun = 0;
    int m_bFinished = 0;
    std::atomic<int> m_nLastPercent{-1};
    uint64_t m_nLastProgressTick = 0;
    std::atomic<int> m_nError{0};
    int m_nSubError = 0;
    int m_bPlayStarted = 0;
    int64_t m_nStartSeconds = 0;
    std::atomic<float> m_fProgress{0.0f};
};

// Whether a file being downloaded may start playing: seconds since the transfer began, the
// media's duration in seconds and the fraction that arrived.
bool ShouldPlayWhileDownloading(int64_t nElapsedSeconds, double dDurationSeconds, float fProgress);

// Whether the image component opens the file (a downloaded cover is checked before it stays).
bool IsLoadableImage(const CWString& strPath);

// The record's transient status property.
inline constexpr char16_t kDownloadStatusProperty[] = u"Download Status (!$#@)";
inline constexpr char16_t kDownloadFilenameProperty[] = u"Download Filename (!$#@)";
// The record's state flag while it downloads.
inline constexpr uint32_t kStateDownloading = 0x10;
