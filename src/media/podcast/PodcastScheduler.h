#pragma once
// CPodcastScheduler: the clock of the podcast engine, a hidden window with one timer. A tick
// (a second after a request, else every 60.1 s) reaps finished workers, purges old episodes by
// the feeds' limits and the podcast folder's, asks every feed for work (a refresh or an
// episode download) and starts a worker per piece of work, within the configured counts, and
// saves the configuration when it changed.
// Thread: the UI thread; workers reach it only through RequestUpdate and their done flag.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Stopwatch.h"
#include "ui/framework/HiddenWnd.h"

class CPodcast;
class CPodcastItem;
class CPodcastWorker;
class CMediaFile;

inline constexpr char16_t kPodcastSchedulerTitle[] = u"Vantrel Podcast Scheduler";

class CPodcastScheduler final : public VXHiddenWnd {
public:
    explicit CPodcastScheduler(CPodcast* pPodcast);
    ~CPodcastScheduler() override;

    bool StartOperation();
    void StopOperation();
    // Any thread: an update about a second later, unless one is pending.
    void RequestUpdate();
    void SetPurgeNow() { m_bPurgeNow = 1; }
    void Update();
    bool ScheduleDownload();
    uint32_t GetStatus();
    int64_t GetFreeSpace();
    void TallyAndPurge();
    // The worker fetching the address; null for an empty one.
    CPodcastWorker* FindWorker(const CWString& strName);
    // The user asks for the record's episode now (PodcastStatus.cpp).
    bool RequestDownload(CMediaFile* pRecord);
    // An episode that finished downloading takes its size off the head room. Any thread.
    void TakeHeadroom(int64_t nBytes);
    int GetWorkerCount() const { return static_cast<int>(workers.size()); }
    int64_t GetHeadroom() const;

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    void DeleteLeftoverFiles();
    void ArmTimer(UINT nMs);
    void PurgeRecord(CMediaFile* pRecord);

    CPodcast* podcast;
    std::vector<std::unique_ptr<CPodcastWorker>> workers;
    int m_bRunning = 0;
    std::atomic<int> m_bUpdateRequested{0};
    int m_bBusy = 0;
    std::atomic<int> m_bPurgeNow{0};
    CStopwatch purgeClock;
    mutable std::mutex m_headroomLock;
    int64_t headroom = 0;
    uint32_t lastStatus = 0;
    std::shared_ptr<int> m_spAlive = std::make_shared<int>(0);
};
