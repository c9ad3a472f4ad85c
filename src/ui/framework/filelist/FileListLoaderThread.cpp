/*
 * Runs one load or one sort of a file list on a worker thread and hands the result to the list on
 * the UI thread. The thread id, shared between both sides, lets a stop reach a search that is
 * already running in the library.
 */
#include "ui/framework/filelist/FileListLoaderThread.h"

#include "library/root/HVDB.h"
#include "platform/base/ThreadId.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/framework/filelist/FileListCtrl.h"

CFileListLoaderThread::CFileListLoaderThread(CZNFileListCtrl& list, int nValue, int nLoadValue)
    : m_list(list), m_nValue(nValue), m_nLoadValue(nLoadValue), m_aResult(list.GetLibrary())
{
}

CFileListLoaderThread::CFileListLoaderThread(CZNFileListCtrl& list, const CMediaInfoArray& files,
                                             std::unique_ptr<CSortInfo> spSort)
    : m_list(list),
      m_nValue(0),
      m_nLoadValue(0),
      m_aResult(files),
      m_spSort(std::move(spSort)),
      m_nSourceChangeCount(files.GetChangeCount())
{
}

CFileListLoaderThread::~CFileListLoaderThread()
{
    // The body uses this object's members: it must have ended before they go.
    Stop();
    const uint64_t nThreadId = m_nThreadId.load();
    if (nThreadId && m_list.GetLibrary())
        m_list.GetLibrary()->UnregisterSearchThread(nThreadId);
}

void CFileListLoaderThread::SetStopFlag(BOOL bStop)
{
    // The flag goes up before the id is read, the mirror of the order in Thread(). Swapped, a stop
    // could read 0 here and raise the flag only after the body had tested it.
    CThread::SetStopFlag(bStop);
    const uint64_t nThreadId = m_nThreadId.load();
    if (bStop && nThreadId && m_list.GetLibrary())
        m_list.GetLibrary()->CancelSearchThread(nThreadId);
}

int CFileListLoaderThread::Thread()
{
    HVDB* pLibrary = m_list.GetLibrary();
    const uint64_t nThreadId = GetCurrentThreadId();
    // Registered before the stop flag is read, so a stop either sees the id or is seen here.
    if (pLibrary)
        pLibrary->RegisterSearchThread(nThreadId);
    m_nThreadId.store(nThreadId);
    if (IsStopRequested()) {
    } else if (m_spSort) {
        m_aResult.Sort(*m_spSort, true);
    } else {
        m_list.LoadFilesInBackground(m_aResult, m_nLoadValue, m_bStop);
    }
    // Posted after a stop as well; ProcessMainThreadMessage tests the flag again, which also
    // covers a stop that comes while the message waits.
    CThreadNotificationWindow::Post(this, kFileListLoaderDone, 0);
    return 0;
}

void CFileListLoaderThread::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kFileListLoaderDone || IsStopRequested())
        return;
    m_list.OnLoaderDone(*this);
}
