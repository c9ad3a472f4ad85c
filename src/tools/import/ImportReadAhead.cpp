/*
 * Runs a pool of reader threads that prepare found paths out of order while the adding receives
 * them in the order they were found. Add appends slots to a queue, ReadLoop claims the next unread
 * slot and fills it without holding the mutex, and TakeNext removes the front slot once it is
 * ready. Indices count from the start of the run, so a path's place in the queue is its index less
 * m_nFirst. Prepared files travel back through Release to the reader that made them. One mutex
 * guards the queue, the counters and the flags, and Stop ends every wait.
 */
#include "tools/import/ImportReadAhead.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/PreparedFile.h"
#include "system/files/PathText.h"
#include "system/threads/Thread.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

namespace {

constexpr size_t kReadAhead = size_t(kImportReadAhead);
// A reader stopped by a full window goes on once this many slots are free: one wake-up for
// a run of adds rather than one per add.
constexpr size_t kReadAheadRefill = kReadAhead / 4;
constexpr size_t kFoundAhead = size_t(kImportFoundBatch);
// The walk stopped by the bound goes on once this many found paths were taken.
constexpr size_t kFoundRefill = kFoundAhead / 4;

} // namespace

void LowerImportThread()
{
    // Linux keeps a nice value per thread, so passing the thread's own id leaves the rest of the
    // process as it was.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)),
                NiceValueForThreadPriority(THREAD_PRIORITY_LOWEST));
}

CImportReadAhead::CImportReadAhead(HVDB* pDatabase, int nThreads)
    : m_pDatabase(pDatabase),
      m_pMFDB(pDatabase->GetMFDB()),
      m_pRemovable(pDatabase->GetRMDB()),
      m_spFields(m_pMFDB->CopyInfoFields())
{
    // Sized before the first thread starts, since each reader indexes its own list by its number.
    m_aaSpent.resize(size_t(nThreads));
    for (size_t i = 0; i < size_t(nThreads); ++i)
        m_aThreads.emplace_back([this, i] {
            try {
                ReadLoop(i);
            } catch (...) {
                {
                    std::lock_guard lock(m_mutex);
                    // Only the first exception is kept. The lock ends before Stop, which takes the
                    // same mutex.
                    if (!m_spFailure)
                        m_spFailure = std::current_exception();
                }
                Stop();
            }
        });
}

CImportReadAhead::~CImportReadAhead()
{
    // The threads use the members, so they must have ended before any member is destroyed.
    Stop();
    for (std::thread& thread : m_aThreads)
        thread.join();
}

bool CImportReadAhead::Add(std::vector<CWString>& astrPaths)
{
    // Done before the mutex is taken, so a slow folder holds up neither the readers nor the
    // adding.
    LookAtFolders(astrPaths);
    bool bWake = false;
    {
        std::unique_lock lock(m_mutex);
        // The bound is checked before the batch, not per path, so the queue may pass it by up to
        // one batch. With a bound of 100, the walk would stop at 100 waiting paths and go on at
        // 75.
        if (PathsEnd() - m_nFirst >= kFoundAhead) {
            m_bWalkWaits = true;
            m_cvRoom.wait(lock, [&] { return m_bStop || PathsEnd() - m_nFirst + kFoundRefill <= kFoundAhead; });
            m_bWalkWaits = false;
        }
        if (m_bStop) {
            astrPaths.clear();
            return false;
        }
        for (CWString& strPath : astrPaths)
            m_aSlots.push_back(SSlot{STakenFile{std::move(strPath), nullptr, 0}, false});
        m_nFound += astrPaths.size();
        bWake = m_nBlockedReaders > 0 && CanRead(kReadAheadRefill);
    }
    astrPaths.clear();
    if (bWake)
        m_cvAdvance.notify_all();
    return true;
}

void CImportReadAhead::LookAtFolders(const std::vector<CWString>& astrPaths)
{
    CWString strLast;
    for (const CWString& strPath : astrPaths) {
        if (!strPath.StartsWith(u"/", ECase::Sensitive))
            continue;
        CWString strFolder = GetPathFolder(strPath);
        // Only neighbouring repeats are skipped, which suffices for files listed folder by folder.
        if (strFolder == strLast)
            continue;
        (void)m_folderLooks.ListFolderPictures(strFolder);
        (void)m_folderLooks.IsRemoteFolder(strFolder);
        strLast = std::move(strFolder);
    }
}

void CImportReadAhead::EndOfPaths()
{
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
    }
    m_cvReady.notify_all();
}

bool CImportReadAhead::TakeNext(STakenFile& taken)
{
    bool bWakeReaders = false;
    bool bWakeWalk = false;
    {
        std::unique_lock lock(m_mutex);
        // With an empty queue this is the index of the path still to come. Add therefore need not
        // wake the adding: the reader that prepares that path does.
        m_nWaitingFor = m_nFirst;
        m_cvReady.wait(lock, [&] { return m_bStop || (m_aSlots.empty() ? m_bEnded : m_aSlots.front().bReady); });
        m_nWaitingFor = kNone;
        // A stop wins even over a front path that is ready.
        if (m_bStop || m_aSlots.empty())
            return false;
        taken = std::move(m_aSlots.front().file);
        m_aSlots.pop_front();
        ++m_nFirst;
        bWakeReaders = m_nBlockedReaders && CanRead(kReadAheadRefill);
        bWakeWalk = m_bWalkWaits && PathsEnd() - m_nFirst + kFoundRefill <= kFoundAhead;
    }
    if (bWakeReaders)
        m_cvAdvance.notify_all();
    if (bWakeWalk)
        m_cvRoom.notify_one();
    return true;
}

void CImportReadAhead::Release(std::vector<STakenFile>& aTaken)
{
    bool bWake = false;
    {
        std::lock_guard lock(m_mutex);
        for (STakenFile& taken : aTaken)
            m_aaSpent[taken.nReader].push_back(std::move(taken));
        // Readers that still read free theirs when they next wake for a path; those that
        // read everything are woken for them.
        bWake = m_nBlockedReaders > 0 && !aTaken.empty() && m_bEnded && m_nNext == PathsEnd();
    }
    aTaken.clear();
    if (bWake)
        m_cvAdvance.notify_all();
}

void CImportReadAhead::RefreshFields()
{
    uint64_t nGeneration = 0;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        nGeneration = m_pDatabase->GetFieldArray()->GetGeneration();
    }
    std::lock_guard lock(m_mutex);
    if (m_spFields->m_nGeneration != nGeneration)
        m_spFields = m_pMFDB->CopyInfoFields();
}

void CImportReadAhead::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvAdvance.notify_all();
    m_cvReady.notify_all();
    m_cvRoom.notify_all();
}

void CImportReadAhead::RethrowFailure()
{
    // Copied out so that the exception is thrown with the mutex released.
    std::exception_ptr spFailure;
    {
        std::lock_guard lock(m_mutex);
        spFailure = m_spFailure;
    }
    if (spFailure)
        std::rethrow_exception(spFailure);
}

std::unique_ptr<SPreparedFile> CImportReadAhead::Prepare(const CWString& strPath, const SInfoFields* pFields) const
{
    // A file that throws yields an empty result and costs only itself. Its slot must still become
    // ready, or TakeNext would wait on it until a stop.
    try {
        return m_pMFDB->PrepareFile(*m_pRemovable, strPath, true, 0, pFields);
    } catch (...) {
    }
    return std::make_unique<SPreparedFile>();
}

bool CImportReadAhead::CanRead(size_t nSlots) const
{
    // With a window of 64, m_nFirst at 100 and m_nNext at 148, 16 slots fit, as 148 + 16 reaches
    // 164 exactly; at 149 they no longer do, though a single one does.
    return m_nNext < PathsEnd() && m_nNext + nSlots <= m_nFirst + kReadAhead;
}

void CImportReadAhead::ReadLoop(size_t nReader)
{
    // At the job's own priority: the readers, not the adding, are the import's critical path,
    // and a lower one would hand their cores to every other low-priority process.
    LowerImportThread();
    // The folders' pictures are listed once for all readers.
    CAddFileBatch batch(m_pDatabase, &m_folderLooks);
    std::vector<STakenFile> aSpent;
    for (;;) {
        CWString strPath;
        size_t nIndex = kNone;
        std::shared_ptr<const SInfoFields> spFields;
        {
            std::unique_lock lock(m_mutex);
            std::vector<STakenFile>& aMine = m_aaSpent[nReader];
            // A running reader goes on while a single slot is free; only one that had to sleep
            // waits for the larger room.
            if (!CanRead(1)) {
                ++m_nBlockedReaders;
                m_cvAdvance.wait(lock, [&] { return m_bStop || CanRead(kReadAheadRefill) || !aMine.empty(); });
                --m_nBlockedReaders;
            }
            // Freed below, or on the way out: never on the adding thread.
            aSpent.swap(aMine);
            if (m_bStop)
                return;
            // Checked again, because the wake-up may have been for spent files alone. The index
            // then stays kNone and the loop starts over.
            if (CanRead(1)) {
                nIndex = m_nNext++;
                strPath = m_aSlots[nIndex - m_nFirst].file.strPath;
                // The shared pointer keeps this copy of the fields alive through the read, even if
                // RefreshFields replaces it meanwhile.
                spFields = m_spFields;
            }
        }
        aSpent.clear();
        if (nIndex == kNone)
            continue;
        std::unique_ptr<SPreparedFile> spPrepared = Prepare(strPath, spFields.get());
        bool bWanted = false;
        {
            std::lock_guard lock(m_mutex);
            // The slot is still queued, since TakeNext never removes one that is not ready, but
            // its place may have moved: index 105 is slot 5 while m_nFirst is 100 and slot 2 once
            // it is 103.
            SSlot& slot = m_aSlots[nIndex - m_nFirst];
            slot.file.spPrepared = std::move(spPrepared);
            slot.file.nReader = nReader;
            slot.bReady = true;
            bWanted = m_nWaitingFor == nIndex;
        }
        if (bWanted)
            m_cvReady.notify_one();
    }
}
