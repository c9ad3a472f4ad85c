/*
 * Compares the cached missing state of a copied list range with the disk on a thread the
 * constructor starts, then posts one result, which ProcessMainThreadMessage hands to the callback
 * on the UI thread.
 */
#include "library/media/MissingFileCheckThread.h"

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kCheckDoneCode = 1;
constexpr int kDestroyWaitMs = 1000;

} // namespace

CMissingFileCheckThread::CMissingFileCheckThread(const CMediaInfoArray& files, int nFirst, int nLast,
                                                 IMissingFileCheckCallback* pCallback)
    : m_files(files.GetDatabase()), m_pCallback(pCallback)
{
    m_files.CopyRange(files, nFirst, nLast);
    // Started last, because the body reads m_files at once.
    Start(THREAD_PRIORITY_LOWEST);
}

CMissingFileCheckThread::~CMissingFileCheckThread()
{
    // Set before Stop, so a result message handled from here on is dropped instead of reaching the
    // callback.
    m_bDestroying = true;
    Stop(kDestroyWaitMs);
}

int CMissingFileCheckThread::Thread()
{
    HVDB* pDatabase = m_files.GetDatabase();
    bool bChanged = false;
    // The lock is taken anew for each file, which lets other threads reach the database between
    // two disk checks.
    for (int i = 0; pDatabase && i < m_files.GetCount() && !IsStopRequested(); ++i) {
        // The record stays while the lock is held; the fresh check only looks at the disk.
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pFile = m_files.GetFileAt(i);
        if (!pFile)
            continue;
        const bool bCached = pFile->IsMissing(false, true);
        if (pFile->IsMissing(true, false) != bCached)
            bChanged = true;
    }
    CThreadNotificationWindow::Post(this, kCheckDoneCode, bChanged ? 1 : 0);
    return 0;
}

void CMissingFileCheckThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode != kCheckDoneCode || m_bDestroying.load() || !m_pCallback)
        return;
    m_pCallback->OnMissingFilesChecked(IsStopRequested() ? 0 : int(nArgument));
}
