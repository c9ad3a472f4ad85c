#pragma once
// Making thumbnails in the background.
// - CThumbnailBuilder (one per library, owned by its thumbnails database) decides how many
//   requests run at once: at most 8 threads and a summed cost of at most 400 (the first job
//   always runs), and hands freed capacity to the waiting caches in rotation.
// - CThumbnailThread runs one request's CreateThumbnail and reports to the UI thread.
// - CBuildThumbnailsThread builds every missing thumbnail of the library, one file after
//   another, on a progress page.
// Thread: StartJob, ReapFinished, UnregisterOwner and the destructors on the UI thread;
// the bodies on their own threads. Lock order: the builder lock, then a cache's lock.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "core/ScopedLock.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/media/ActionProgress.h"
#include "system/Forward.h"
#include "system/threads/Thread.h"

class CThumbnailThread final : public CThread {
public:
    // Takes a reference to the request and starts at once at the lowest priority.
    CThumbnailThread(CThumbnailCache* pOwner, CThumbnailCacheInfo* pRequest);
    ~CThumbnailThread() override;

    // Also cancels the download job.
    void SetStopFlag(BOOL bStop = TRUE) override;
    // UI thread, message 1 with the result: tells the owner, then reaps.
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    CThumbnailCacheInfo* GetRequest() const { return m_spRequest.Get(); }
    CThumbnailCache* GetOwner() const { return m_pOwner.load(); }
    void ClearOwner() { m_pOwner = nullptr; }
    // The builder is going: no owner, no reaping, pending notifications withdrawn.
    void DetachFromBuilder();
    // -1 until the body ends, -2 after an exception, else CreateThumbnail's result.
    int GetJobResult() const { return m_nJobResult.load(); }

protected:
    int Thread() override;
    bool MayTerminate() const override;

private:
    std::atomic<CThumbnailCache*> m_pOwner;
    CRefPtr<CThumbnailCacheInfo> m_spRequest;
    std::unique_ptr<CDownloadJob> m_spDownloadJob;
    std::atomic<int> m_nJobResult{-1};
    std::atomic<bool> m_bDetached{false};
};

class CThumbnailBuilder {
public:
    static constexpr int kMaxThreads = 8;
    static constexpr int kMaxCost = 400;

    explicit CThumbnailBuilder(HVDB* pDatabase);
    // Stops every running thread without a time limit.
    ~CThumbnailBuilder();
    CThumbnailBuilder(const CThumbnailBuilder&) = delete;
    CThumbnailBuilder& operator=(const CThumbnailBuilder&) = delete;

    // Registers the owner, then starts a thread for the request unless the limits refuse.
    bool StartJob(CThumbnailCache* pOwner, CThumbnailCacheInfo* pRequest);
    // Clears the owner from running threads and forgets it.
    void UnregisterOwner(CThumbnailCache* pOwner);
    // Deletes finished threads and lets the owners, in rotation, start more.
    void ReapFinished();

    CCriticalSection& GetLock() { return m_csBuilder; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetRunningCount();
    int GetRunningCost();
    int GetOwnerCount();

private:
    // Under the lock: the next owner in rotation, then the others, may start more.
    void OfferCapacityToOwnersLocked();

    HVDB* m_pDatabase;
    CCriticalSection m_csBuilder;
    CDynArray<std::unique_ptr<CThumbnailThread>> m_aThreads; // guarded by m_csBuilder
    CDynArray<CThumbnailCache*> m_aOwners;                   // guarded by m_csBuilder
    int m_nRotation = 0;
    bool m_bShuttingDown = false;
    bool m_bReaping = false;
};

// The command that builds missing thumbnails.
class CBuildThumbnailsThread final : public CThread {
public:
    // Runs on the UI thread once the body ended: the owner lets the thread go.
    using FDone = std::function<void(CBuildThumbnailsThread* pThread)>;

    // Opens the progress page "Building thumbnails..." and starts at idle priority.
    explicit CBuildThumbnailsThread(HVDB* pDatabase, FDone fnDone = {});
    // Stops (up to 10 s), then closes the page.
    ~CBuildThumbnailsThread() override;

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    CActionProgress* GetProgressPage() const { return m_progress.GetPage(); }
    // "Complete (%s)" after a full run; empty while running or after a cancel.
    CWString GetResultText() const;

protected:
    int Thread() override;

private:
    CDynArray<int> CollectFilesNeedingThumbnails();
    bool BuildAll(CThumbnailCache& cache);

    HVDB* m_pDatabase;
    FDone m_fnDone;
    CProgressPageHolder m_progress;
    mutable std::mutex m_mutexResult;
    CWString m_strResult; // guarded by m_mutexResult
};

// The options pages know the thumbnail builder by this name.
using CThumbnailBuilderTool = CBuildThumbnailsThread;

// Tests: replaces what a thumbnail thread runs for its request (CreateThumbnail with the
// thread's download job and stop flag); an empty function restores it.
using ThumbnailJobFunction = std::function<int(CThumbnailCacheInfo& request, const std::atomic<BOOL>* pStop)>;
void SetThumbnailJobForTests(ThumbnailJobFunction fnJob);
