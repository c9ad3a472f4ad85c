/*
 * Runs thumbnail jobs on low-priority worker threads and limits how many run at once by thread
 * count and summed cost. Owners ask the builder to start a job. When it ends, the worker posts a
 * message whose handler tells the owner, reaps finished threads and offers the freed capacity to
 * the owners in turn. The builder's thread list, owner list and shutdown flag are guarded by one
 * lock that must be re-entrant, because its methods call each other while holding it. A separate
 * idle-priority thread walks the whole library and builds missing thumbnails one file after
 * another.
 */
#include "library/media/ThumbnailBuilder.h"

#include <algorithm>
#include <utility>

#include "core/Stopwatch.h"
#include "core/TextFormat.h"
#include "library/media/ActionProgress.h"
#include "library/media/ThumbnailCache.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kDoneMessage = 1;
// Also the state of a job that never stored a result, so the thread's destructor cleans up after
// it.
constexpr int kResultRunning = -1;
constexpr int kResultException = -2;
constexpr DWORD kBuildPauseMs = 100;
constexpr int kBuildStopTimeoutMs = 10000;

std::mutex g_mutexJob;
ThumbnailJobFunction g_fnJob; // empty: CreateThumbnail

int RunThumbnailJob(CThumbnailCacheInfo& request, CDownloadJob* pDownloadJob, const std::atomic<BOOL>* pStop)
{
    // The function is copied under the mutex and called after its release, so a long job blocks
    // neither other workers nor SetThumbnailJobForTests.
    ThumbnailJobFunction fnJob;
    {
        std::lock_guard<std::mutex> lock(g_mutexJob);
        fnJob = g_fnJob;
    }
    return fnJob ? fnJob(request, pStop) : request.CreateThumbnail(pDownloadJob, pStop);
}

// Releases the lock for the scope (the builder's thread deletions run outside it).
class CScopedUnlock {
public:
    // The caller must hold the lock. One level is released and later taken again.
    explicit CScopedUnlock(CCriticalSection& cs) : m_cs(cs) { m_cs.Unlock(); }
    ~CScopedUnlock() { m_cs.Lock(); }
    CScopedUnlock(const CScopedUnlock&) = delete;
    CScopedUnlock& operator=(const CScopedUnlock&) = delete;

private:
    CCriticalSection& m_cs;
};

} // namespace

// ---- CThumbnailThread

CThumbnailThread::CThumbnailThread(CThumbnailCache* pOwner, CThumbnailCacheInfo* pRequest)
    : m_pOwner(pOwner),
      m_spRequest(CRefPtr<CThumbnailCacheInfo>::Share(pRequest)),
      m_spDownloadJob(std::make_unique<CDownloadJob>(&m_bStop))
{
    Start(THREAD_PRIORITY_LOWEST);
}

CThumbnailThread::~CThumbnailThread()
{
    // Stopping comes first, so the result below is read after the job has had its chance to store
    // one.
    Stop();
    const int nResult = m_nJobResult.load();
    CMediaFile* pFile = m_spRequest ? m_spRequest->GetFile() : nullptr;
    if (pFile && (nResult == kResultRunning || nResult == kResultException)) {
        // File state is changed under the database lock, which is why ReapFinished destroys
        // threads with the builder lock released.
        CScopedLock lock(m_spRequest->GetDatabase()->GetLock());
        pFile->ClearStateFlags(kStateMakingThumbnail);
        // A job that threw counts as a failed attempt, so the file is offered again later.
        if (nResult == kResultException)
            pFile->SetThumbnailOffsets(true, 0, 0, 0);
    }
    m_spRequest.Reset();
    m_spDownloadJob.reset();
}

void CThumbnailThread::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    if (bStop && m_spDownloadJob)
        m_spDownloadJob->Cancel();
}

void CThumbnailThread::DetachFromBuilder()
{
    // From here on a done message that still arrives is dropped by the m_bDetached check in
    // ProcessMainThreadMessage.
    ClearOwner();
    m_bDetached = true;
    m_bDeliverOnStop = false;
}

int CThumbnailThread::Thread()
{
    const CWString strScope = CWString::FormatNew(u"Thumbnail Thread (%s)", m_spRequest->GetSourcePath());
    CLogScope log(eLogDatabase, strScope.GetString());
    // Starts as the exception code, so a throwing job leaves -2 in place without the handler
    // setting it.
    int nResult = kResultException;
    try {
        nResult = RunThumbnailJob(*m_spRequest, m_spDownloadJob.get(), &m_bStop);
    } catch (...) {
        log.Log(u"The job failed with an exception");
    }
    // Stored before the post, because handling the message can lead to the destructor, which reads
    // it.
    m_nJobResult = nResult;
    CThreadNotificationWindow::Post(this, kDoneMessage, static_cast<LPARAM>(nResult));
    return nResult;
}

bool CThumbnailThread::MayTerminate() const
{
    return !m_spRequest || m_spRequest->IsInterruptible();
}

void CThumbnailThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode != kDoneMessage || m_bDetached)
        return;
    // The job is done but the thread may not have returned yet: wait for it, owner or not,
    // or the reaping below would skip it and it would count as running for ever.
    Stop();
    // Loaded once, since UnregisterOwner may clear it. A result of 0 is not reported to the owner,
    // while -2 is; reaping follows in both cases.
    if (CThumbnailCache* pOwner = m_pOwner.load()) {
        if (static_cast<int>(nArgument) != 0)
            pOwner->OnThumbnailDone(m_spRequest.Get());
    }
    // May delete this thread: nothing below touches it.
    m_spRequest->GetDatabase()->GetThumbnailsDB()->GetBuilder()->ReapFinished();
}

// ---- CThumbnailBuilder

CThumbnailBuilder::CThumbnailBuilder(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CThumbnailBuilder::~CThumbnailBuilder()
{
    CScopedLock lock(m_csBuilder);
    // Makes StartJob refuse new work and lets ReapFinished take threads whatever their state.
    m_bShuttingDown = true;
    // No notification may reach the library while it drops its thumbnails database.
    for (auto& spThread : m_aThreads) {
        spThread->DetachFromBuilder();
        spThread->Stop();
    }
    ReapFinished();
    m_aOwners.RemoveAll();
}

bool CThumbnailBuilder::StartJob(CThumbnailCache* pOwner, CThumbnailCacheInfo* pRequest)
{
    // The owner is registered even if the job is then refused, so it gets a StartMore call once
    // capacity is free.
    CScopedLock lock(m_csBuilder);
    if (pOwner && m_aOwners.Find(pOwner) < 0)
        m_aOwners.Add(pOwner);
    if (m_bShuttingDown || m_aThreads.GetCount() >= kMaxThreads)
        return false;
    // The cost limit is skipped while no thread exists; otherwise a request costing more than
    // kMaxCost by itself could never start.
    if (!m_aThreads.IsEmpty() && GetRunningCost() + pRequest->GetCost() > kMaxCost)
        return false;
    m_aThreads.Add(std::make_unique<CThumbnailThread>(pOwner, pRequest));
    return true;
}

void CThumbnailBuilder::UnregisterOwner(CThumbnailCache* pOwner)
{
    // Running jobs of this owner carry on, but no longer hold a pointer to it.
    CScopedLock lock(m_csBuilder);
    for (auto& spThread : m_aThreads)
        if (spThread->GetOwner() == pOwner)
            spThread->ClearOwner();
    const int nIndex = m_aOwners.Find(pOwner);
    if (nIndex >= 0)
        m_aOwners.RemoveAtOne(nIndex);
}

void CThumbnailBuilder::ReapFinished()
{
    CScopedLock lock(m_csBuilder);
    // The lock is released during deletions and StartMore may call back in, so a nested or
    // concurrent pass returns here.
    if (m_bReaping)
        return;
    m_bReaping = true;
    bool bRemoved = false;
    // Threads added while the lock is released go to the end, so lower indices stay valid.
    for (int i = m_aThreads.GetCount() - 1; i >= 0; --i) {
        if (i >= m_aThreads.GetCount() || (!m_bShuttingDown && m_aThreads[i]->GetThreadState() > 0))
            continue;
        // The slot is removed before unlocking, so nobody sees an empty pointer. With A, B, C and
        // B finished, C moves to index 1, a thread added meanwhile lands at 2, and the loop goes
        // on to 0.
        std::unique_ptr<CThumbnailThread> spThread = std::move(m_aThreads[i]);
        m_aThreads.RemoveAtOne(i);
        {
            CScopedUnlock unlock(m_csBuilder);
            spThread.reset();
        }
        bRemoved = true;
    }
    if (bRemoved && !m_bShuttingDown)
        OfferCapacityToOwnersLocked();
    m_bReaping = false;
}

void CThumbnailBuilder::OfferCapacityToOwnersLocked()
{
    // Moves the first turn on by one: with three owners and a rotation of 0, the order is 1, 2, 0,
    // next time 2, 0, 1. The max avoids a division by zero without owners.
    m_nRotation = (m_nRotation + 1) % std::max(1, m_aOwners.GetCount());
    // A copy: an owner's StartMore may register another owner.
    const CDynArray<CThumbnailCache*> aOwners = m_aOwners;
    const int nCount = aOwners.GetCount();
    for (int i = 0; i < nCount; ++i)
        aOwners[(m_nRotation + i) % nCount]->StartMore();
}

int CThumbnailBuilder::GetRunningCount()
{
    CScopedLock lock(m_csBuilder);
    // Includes finished threads that have not been reaped yet.
    return m_aThreads.GetCount();
}

int CThumbnailBuilder::GetRunningCost()
{
    CScopedLock lock(m_csBuilder);
    int nCost = 0;
    for (const auto& spThread : m_aThreads)
        nCost += spThread->GetRequest()->GetCost();
    return nCost;
}

int CThumbnailBuilder::GetOwnerCount()
{
    CScopedLock lock(m_csBuilder);
    return m_aOwners.GetCount();
}

// ---- CBuildThumbnailsThread

CBuildThumbnailsThread::CBuildThumbnailsThread(HVDB* pDatabase, FDone fnDone)
    : m_pDatabase(pDatabase), m_fnDone(std::move(fnDone)), m_progress(Translate(u"Building thumbnails..."))
{
    Start(THREAD_PRIORITY_IDLE);
}

void CBuildThumbnailsThread::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode == kDoneMessage && m_fnDone)
        m_fnDone(this);
}

CBuildThumbnailsThread::~CBuildThumbnailsThread()
{
    Stop(kBuildStopTimeoutMs);
}

CWString CBuildThumbnailsThread::GetResultText() const
{
    std::lock_guard<std::mutex> lock(m_mutexResult);
    return m_strResult;
}

CDynArray<int> CBuildThumbnailsThread::CollectFilesNeedingThumbnails()
{
    // Keys are kept instead of pointers because the list outlives the database lock; BuildAll
    // looks each one up again and skips files that are gone.
    CDynArray<int> aKeys;
    CScopedLock lock(m_pDatabase->GetLock());
    CDynArray<CMediaFile*> aFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(aFiles, kSavedInLibrary);
    for (CMediaFile* pFile : aFiles)
        if (pFile->GetKey() != -1 && pFile->NeedsThumbnails())
            aKeys.Add(pFile->GetKey());
    return aKeys;
}

// False when the page was closed or cancelled, or the thread was asked to stop.
bool CBuildThumbnailsThread::BuildAll(CThumbnailCache& cache)
{
    const CDynArray<int> aKeys = CollectFilesNeedingThumbnails();
    const int nCount = aKeys.GetCount();
    for (int i = 0; i < nCount; ++i) {
        if (IsStopRequested())
            return false;
        m_progress.SetText(
            CWString::FormatNew(Translate(u"Building thumbnails (%d of %d)").GetString(), i + 1, nCount));
        if (m_progress.IsCancelled())
            return false;
        if (CMediaFile* pFile = m_pDatabase->GetFileMap()->GetFile(aKeys[i])) {
            cache.BuildNow(pFile, &m_bStop);
            WaitForWakeOrExit(kBuildPauseMs);
        }
    }
    // A stop requested during the last file still counts as incomplete.
    return !IsStopRequested();
}

int CBuildThumbnailsThread::Thread()
{
    CStopwatch stopwatch;
    bool bComplete = false;
    {
        // The inner scope destroys the cache before the result is shown and the done message is
        // posted.
        CThumbnailCache cache(m_pDatabase, nullptr);
        cache.SetFrameMode(0);
        bComplete = BuildAll(cache);
    }
    if (bComplete) {
        // Fractions are cut off: 61900 ms gives 61 seconds.
        const auto nSeconds = static_cast<int64_t>(stopwatch.ElapsedMs() / 1000.0);
        const CWString strResult = CWString::FormatNew(Translate(u"Complete (%s)").GetString(),
                                                       FormatDuration(nSeconds));
        {
            std::lock_guard<std::mutex> lock(m_mutexResult);
            m_strResult = strResult;
        }
        m_progress.Finish(strResult, Translate(u"Close"), *this);
    }
    // Posted after a cancelled run too, in which case no result text was set.
    CThreadNotificationWindow::Post(this, kDoneMessage, 0);
    return 0;
}

void SetThumbnailJobForTests(ThumbnailJobFunction fnJob)
{
    // An empty function brings CreateThumbnail back; jobs already started keep the copy they took.
    std::lock_guard<std::mutex> lock(g_mutexJob);
    g_fnJob = std::move(fnJob);
}
