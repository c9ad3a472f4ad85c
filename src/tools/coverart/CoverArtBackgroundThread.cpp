/*
 * Fetches cover art for a list of files unattended. Launch starts the task and gives it to the
 * tools core; the body then has the worker prepare the list, and looks up and stores file by file
 * until done or stopped. Its last act is a notice to the UI thread, which has the changes written
 * and posts the task's removal, so the object outlives its own message handler.
 */
#include "tools/coverart/CoverArtBackgroundThread.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "tools/coverart/GetCoverArtWorker.h"

namespace {

constexpr int kCodeFinished = 1;
// Album values and files changed.
constexpr int kUpdateViewAlbums = 3;

} // namespace

CCoverArtBackgroundThread::CCoverArtBackgroundThread(const CMediaInfoArray& files, bool bReplaceExisting,
                                                     bool bHonourFailures)
    : m_files(files),
      m_bReplaceExisting(bReplaceExisting),
      m_bHonourFailures(bHonourFailures),
      m_spWorker(std::make_unique<CGetCoverArtWorker>(kRequesterBackgroundThread))
{
}

CCoverArtBackgroundThread::~CCoverArtBackgroundThread()
{
    // The body uses the worker and the file list, so it has to end before the members go.
    Stop();
}

void CCoverArtBackgroundThread::Launch(const CMediaInfoArray& files, bool bReplaceExisting, bool bHonourFailures)
{
    auto spTask = std::make_unique<CCoverArtBackgroundThread>(files, bReplaceExisting, bHonourFailures);
    if (files.GetCount() == 0 || !spTask->Start(THREAD_PRIORITY_LOWEST))
        return;
    // The finish notice is handled on the UI thread, where Launch runs, so even a task that ends
    // at once is registered before its removal is asked for.
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        // Without the tools core the task is waited for here.
        spTask->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spTask.release(), u"Get Cover Art");
}

void CCoverArtBackgroundThread::SetStopFlag(BOOL bStop)
{
    // The flag goes up before the cancel, so the body finds it set when the interrupted lookup
    // returns.
    CThread::SetStopFlag(bStop);
    if (bStop)
        m_spWorker->Cancel();
}

int CCoverArtBackgroundThread::Thread()
{
    CLogScope scope(eLogImport, u"CCoverArtBackgroundThread::Thread");
    (void)m_spWorker->PrepareFileList(m_files, m_bReplaceExisting, m_bHonourFailures);
    scope.Log(u"Looking up cover art for %d files", m_files.GetCount());
    for (int i = 0; i < m_files.GetCount() && !IsStopRequested(); ++i) {
        CMediaFile* pFile = m_files.GetFileAt(i);
        if (!pFile)
            continue;
        (void)m_spWorker->LookupFile(pFile, false, true);
        // A lookup cut short by a stop must not have its results stored.
        if (IsStopRequested())
            break;
        if (m_spWorker->ApplyChoice(pFile))
            m_nStored.fetch_add(1);
    }
    scope.Log(u"Stored cover art for %d of %d files", m_nStored.load(), m_files.GetCount());
    // Posted after a stop as well, since this notice leads to the task's removal.
    CThreadNotificationWindow::Post(this, kCodeFinished, 0);
    return 0;
}

void CCoverArtBackgroundThread::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kCodeFinished)
        return;
    if (CMediaFileMap* pMap = GetCurrentFileMap()) {
        pMap->UpdateChangedAlbums();
        (void)pMap->FlushPendingTagWrites(false, 1);
    }
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateViewAlbums);
    // The tools core deletes the task once this notification is over.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}
