/*
 * Keeps the list of download tasks, decides which of them run, and reports the progress of the
 * whole batch. AddFile wraps an item in a task and wakes or starts the queue's thread, whose
 * posted messages bring scheduling back to the UI thread: StartNewThread first sweeps out ended
 * tasks, then begins waiting ones. Tasks report through the shared sink, which turns their calls
 * into main window commands. A begun task holds its slot until RemoveDeadTasks takes it off the
 * list, so the thread count and the list change together under the lock.
 */
#include "media/download/DownloadQueue.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/Clock.h"
#include "core/Stopwatch.h"
#include "core/TextFormat.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadFailedDlg.h"
#include "platform/base/Event.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/DownloadProgressPage.h"

namespace {

constexpr int kQueueSchedule = 1;
constexpr int kQueueEnded = 2;
constexpr int kQueueShowPane = 3;
constexpr DWORD kQueueTickMs = 500;
constexpr uint64_t kProgressPostMs = 500;
constexpr int kTaskStopTimeoutMs = 30000;

uint64_t QueueNowTicks()
{
    return CClock::Get().GetTickCount64();
}

} // namespace

CHVDownloadQueue* GetHVDownloadQueue()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CHVDownloadQueue*>(pTools->GetDownloadQueue(false)) : nullptr;
}

int CHVDownloadQueue::CSink::OnProgress(int, float, int)
{
    const uint64_t nNow = QueueNowTicks();
    // The first report goes out at once, later ones when 500 ms have passed since the last post:
    // of reports at ticks 1000, 1400 and 1500 the second is dropped.
    if (m_nLastPostTick == 0 || nNow - m_nLastPostTick >= kProgressPostMs) {
        m_nLastPostTick = nNow;
        (void)PostHVCommandArgs(HVC_DOWNLOAD_PROGRESS, 0);
    }
    return 1;
}

void CHVDownloadQueue::CSink::OnComplete(int nFileKey, const CWString&)
{
    (void)PostHVCommandArgs(HVC_DOWNLOAD_COMPLETE, nFileKey);
}

void CHVDownloadQueue::CSink::OnFailed(int nFileKey, int nError)
{
    (void)PostHVCommandArgs(HVC_DOWNLOAD_FAILED, nFileKey);
    // The store's dialog is for purchases: a podcast episode or web media that failed shows its
    // failure in its status, not in a dialog about the store's account. A download the user
    // cancelled did not fail.
    if (nError == kDownloadErrorCanceled || !m_queue.IsPurchaseDownload(nFileKey))
        return;
    // Name and artist are copied under the library's lock, which is released before the dialog
    // comes up. Both stay empty when the record has left the library.
    CWString strName;
    CWString strArtist;
    if (HVDB* pLibrary = GetHVDB()) {
        CScopedLock lock(pLibrary->GetLock());
        if (CMediaFile* pRecord = pLibrary->GetFileMap()->GetFile(nFileKey)) {
            strName = pRecord->GetString(u"Name");
            strArtist = pRecord->GetString(u"Artist");
        }
    }
    ReportDownloadFailure(nError, strName, strArtist);
}

CHVDownloadQueue::CHVDownloadQueue()
{
    // A test's scripted downloads, installed first, keep the page.
    if (!JobServices().pDownloads)
        JobServices().pDownloads = this;
}

CHVDownloadQueue::~CHVDownloadQueue()
{
    // Goes first: an EnsureQueueThread that AddFile posted to the UI thread and that has not run
    // yet then finds its weak pointer expired and leaves the queue alone.
    m_spAlive.reset();
    (void)Cancel(false, -1);
    (void)Stop();
    if (JobServices().pDownloads == this)
        JobServices().pDownloads = nullptr;
    std::lock_guard lock(m_lock);
    m_aspTasks.clear();
}

bool CHVDownloadQueue::AddFile(std::unique_ptr<IDownloadFile> spFile, const CDownloadOptions* pOptions,
                               IDownloadNotifyTarget* pTarget)
{
    CLogScope scope(eLogGeneral, u"CDownloadQueue::AddFile");
    if (!spFile)
        return false;
    // A thread that has been told to stop counts as not running, so a file added at that moment
    // opens a new batch and gets a fresh thread.
    const bool bQueueRunning = GetThreadState() > 0 && !IsStopRequested();
    CDownloadOptions options = pOptions ? *pOptions : CDownloadOptions();
    // An invisible download gets a negative priority (0 or 5 becomes -1, -3 stays). It then starts
    // after the visible ones of priority 0 or more, runs at the lowest thread priority and does
    // not count in HasActiveDownloads.
    if (!options.bVisible && options.nPriority >= 0)
        options.nPriority = -1;
    if (CMediaFile* pRecord = spFile->GetRecord()) {
        // The downloading mark is a state flag, which the task clears when it ends. The mask below
        // keeps it, and bit 0x100, out of the saved flags even if the options ask for them.
        pRecord->AddStateFlags(kStateDownloading);
        (void)pRecord->SetSavedFlags((pRecord->GetSavedFlags() | static_cast<uint32_t>(options.nRecordFlags)) &
                                         ~(kStateDownloading | 0x100u),
                                     true);
    }
    spFile->tempTarget = options.bTempLocation;
    // The move empties spFile, so the record's flags and tempTarget have to be set before this
    // line.
    auto spTask = std::make_unique<CDownloadTask>(std::move(spFile), &m_sink, pTarget, this);
    spTask->SetOptions(options);
    {
        std::lock_guard lock(m_lock);
        // The counters describe one batch, from the start of the queue's thread to its end; a file
        // added to a running queue joins the current batch.
        if (!bQueueRunning) {
            m_nAdded = 0;
            m_nDone = 0;
            m_nFailed = 0;
        }
        m_estimator.AddBytes(spTask->TaskSize(false));
        m_aspTasks.push_back(std::move(spTask));
        ++m_nAdded;
    }
    m_bShowPane = options.bVisible;
    // A running queue looks at its tasks at once rather than at its next tick.
    if (bQueueRunning)
        ::SetEvent(GetWakeEvent());
    if (IsUiThread()) {
        EnsureQueueThread();
        return true;
    }
    // The queue's thread belongs to the UI thread, which starts it.
    (void)PostToUiThread([wpAlive = std::weak_ptr<int>(m_spAlive), this] {
        // The raw this is used only when the weak pointer still locks, which tells that the
        // destructor has not begun.
        if (wpAlive.lock())
            EnsureQueueThread();
    });
    return true;
}

void CHVDownloadQueue::EnsureQueueThread()
{
    if (GetThreadState() > 0 && !IsStopRequested())
        return;
    {
        std::lock_guard lock(m_lock);
        // GetRemainingBytes takes the lock a second time here, which works because the mutex is
        // recursive.
        m_estimator.Restart(QueueNowTicks(), GetRemainingBytes());
    }
    (void)Stop();
    // The flag is still set from the last time the queue ran dry or was cancelled. Left set, it
    // would end the new thread's loop before its first pass.
    SetStopFlag(FALSE);
    (void)Start(THREAD_PRIORITY_BELOW_NORMAL);
}

int CHVDownloadQueue::Thread()
{
    CLogScope scope(eLogGeneral, u"CDownloadQueue::Thread");
    while (!IsStopRequested()) {
        if (m_bShowPane)
            (void)CThreadNotificationWindow::Post(this, kQueueShowPane, 0);
        (void)CThreadNotificationWindow::Post(this, kQueueSchedule, 0);
        (void)WaitForWakeOrExit(kQueueTickMs);
        // The stop flag is read after the reset: a stop that set the event is never missed.
        ::ResetEvent(GetWakeEvent());
    }
    (void)CThreadNotificationWindow::Post(this, kQueueEnded, 0);
    return 1;
}

void CHVDownloadQueue::ProcessMainThreadMessage(int nCode, LPARAM)
{
    switch (nCode) {
    case kQueueSchedule:
        // Guards against re-entry: a schedule message handled while StartNewThread is still at
        // work is dropped, and the next tick posts another.
        if (!m_bStarting) {
            m_bStarting = true;
            StartNewThread();
            m_bStarting = false;
        }
        break;
    case kQueueEnded:
        (void)PostHVCommandArgs(HVC_DOWNLOAD_COMPLETE, -1);
        break;
    case kQueueShowPane:
        if (CActionWindows* pActions = GetActionWindows(); pActions && !pActions->FindPane(kDownloadPageName))
            pActions->ShowPage(kDownloadPageName, CWString(), false, true, nullptr, true);
        m_bShowPane = 0;
        break;
    default:
        break;
    }
}

// Fills the free slots with waiting tasks, highest priority first. The strict comparison lets the
// earlier added task win a tie: priorities 0, 2, 2, -1 begin as second, third, first, and the
// fourth waits for a slot.
void CHVDownloadQueue::StartNewThread()
{
    CLogScope scope(eLogGeneral, u"CDownloadQueue::StartNewThread");
    // Ended tasks go first, because their slots are given back only there.
    RemoveDeadTasks();
    bool bStop = false;
    {
        std::lock_guard lock(m_lock);
        while (nThreads < kMaxDownloadThreads) {
            CDownloadTask* pNext = nullptr;
            for (const auto& spTask : m_aspTasks) {
                if (!spTask->HasBegun() && spTask->GetError() == 0 &&
                    (!pNext || spTask->GetOptions().nPriority > pNext->GetOptions().nPriority))
                    pNext = spTask.get();
            }
            if (!pNext)
                break;
            // Begin marks the task as begun, so the next round of the loop passes over it and the
            // search comes to an end.
            pNext->Begin();
            ++nThreads;
            scope.Log(u"started numThreads=%d", nThreads);
        }
        // Here no slot is in use and no task is waiting, so the queue's thread may end; the next
        // AddFile starts it again.
        bStop = nThreads < 1;
    }
    if (bStop)
        SetStopFlag(TRUE);
}

// Takes off the list the tasks whose thread has ended and whose final message has been handled on
// the UI thread, so their notifications are out before they are destroyed. A task cancelled while
// it waited has no thread and qualifies through its error.
void CHVDownloadQueue::RemoveDeadTasks()
{
    CLogScope scope(eLogGeneral, u"CDownloadQueue::RemoveDeadTasks");
    std::lock_guard lock(m_lock);
    // Walks backwards, so that an erase does not shift the entries still to be visited.
    for (size_t i = m_aspTasks.size(); i-- > 0;) {
        CDownloadTask& task = *m_aspTasks[i];
        const bool bDead = task.GetThreadState() <= 0 &&
                           ((task.HasBegun() && task.IsFinished()) || (task.GetError() != 0 && task.IsFinished()));
        if (!bDead)
            continue;
        // A task cancelled before it began took no slot, so it gives none back.
        if (task.HasBegun())
            --nThreads;
        if (task.HasBegun() && task.GetError() == 0)
            ++m_nDone;
        else
            ++m_nFailed;
        // A cancelled download carries an error too, so with this option its record also leaves
        // the library.
        if (task.GetError() != 0 && task.GetOptions().bRemoveRecordOnFailure) {
            if (CMediaFile* pRecord = task.GetFile().GetRecord())
                (void)pRecord->GetDatabase()->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
        }
        scope.Log(u"removing task %d, nThreads=%d", task.GetFileKey(), nThreads);
        (void)task.Stop();
        m_aspTasks.erase(m_aspTasks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Cancels one file's download, or with -1 all of them and the queue itself. False means that the
// user declined; a key that is not listed still gives true. The question is put only if a download
// of priority 0 or more is running, so background work is cancelled without asking.
bool CHVDownloadQueue::Cancel(bool bAsk, int nFileKey)
{
    CLogScope scope(eLogGeneral, u"CDownloadQueue::Cancel");
    scope.Log(u"ID=%d", nFileKey);
    CStopwatch stopwatch;
    const bool bKeyRunning = nFileKey == -1 ? nThreads > 0 : IsRunning(nFileKey);
    if (bAsk && bKeyRunning && HasActiveDownloads() &&
        AskMessageBox(Translate(u"Are you sure you want to cancel the download in progress?"),
                      Translate(u"Confirm Cancellation"), MB_YESNO, IDNO) != IDYES)
        return false;
    if (nFileKey == -1)
        SetStopFlag(TRUE);
    scope.Log(u"elapsed time before cancel loop = %.0f", stopwatch.ElapsedMs());
    {
        // For a waiting task CancelTask runs the failure handler right here, and its HasTask call
        // takes this lock again. The recursive mutex allows that.
        std::lock_guard lock(m_lock);
        for (size_t i = m_aspTasks.size(); i-- > 0;) {
            CDownloadTask& task = *m_aspTasks[i];
            if (nFileKey == -1 || task.GetFileKey() == nFileKey)
                task.CancelTask();
        }
    }
    scope.Log(u"elapsed time for cancel loop = %.0f", stopwatch.ElapsedMs());
    // Tasks that were still waiting can go at once. One that was running stays listed until its
    // posted failure message has been handled.
    RemoveDeadTasks();
    scope.Log(u"elapsed time for RemoveDeadTasks = %.0f", stopwatch.ElapsedMs());
    return true;
}

bool CHVDownloadQueue::IsRunning(int nFileKey)
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [nFileKey](const auto& spTask) {
        return spTask->GetFileKey() == nFileKey && spTask->GetThreadState() > 0;
    });
}

bool CHVDownloadQueue::HasActiveDownloads() const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [](const auto& spTask) {
        return spTask->GetThreadState() > 0 && spTask->GetOptions().nPriority >= 0;
    });
}

// A file without a listed task is playable. A listed one is playable once playing during the
// download has begun, or when its thread has ended without error and the task only awaits its
// removal.
bool CHVDownloadQueue::IsFilePlayable(int nFileKey)
{
    std::lock_guard lock(m_lock);
    for (const auto& spTask : m_aspTasks) {
        if (spTask->GetFileKey() != nFileKey)
            continue;
        return spTask->HasPlayStarted() ||
               (spTask->HasBegun() && spTask->GetThreadState() <= 0 && spTask->GetError() == 0);
    }
    return true;
}

void CHVDownloadQueue::DetachNotifyTarget(IDownloadNotify* pTarget)
{
    std::lock_guard lock(m_lock);
    for (const auto& spTask : m_aspTasks) {
        if (spTask->GetTarget() == pTarget)
            spTask->DetachTarget();
    }
}

bool CHVDownloadQueue::IsPurchaseDownload(int nFileKey)
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [nFileKey](const auto& spTask) {
        return spTask->GetFileKey() == nFileKey && spTask->GetFile().IsPurchase();
    });
}

// The pointer is compared with the list's entries and not followed.
bool CHVDownloadQueue::HasTask(const CDownloadTask* pTask)
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aspTasks.begin(), m_aspTasks.end(),
                       [pTask](const auto& spTask) { return spTask.get() == pTask; });
}

// Returns the XML that the task's SetStatus stored on the record, and only while the task's thread
// runs; a waiting or ended download gives an empty text.
CWString CHVDownloadQueue::GetStatusText(CMediaFile* pRecord)
{
    if (!pRecord)
        return CWString();
    const bool bRunning = IsRunning(pRecord->GetKey());
    return bRunning ? pRecord->CPropertyObject::GetString(kDownloadStatusProperty) : CWString();
}

int CHVDownloadQueue::GetTaskCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_aspTasks.size());
}

float CHVDownloadQueue::GetProgressFraction()
{
    std::lock_guard lock(m_lock);
    // An ended download counts as a full 1, failed or not. With one done and two listed at 0.5 and
    // 0.0 the result is 1.5 / 3 = 0.5.
    double dSum = static_cast<double>(m_nDone + m_nFailed);
    for (const auto& spTask : m_aspTasks)
        dSum += static_cast<double>(spTask->GetProgress());
    const int nCount = static_cast<int>(m_aspTasks.size()) + m_nDone + m_nFailed;
    // Fewer than two needs no division, and an empty queue gives 0 instead of dividing by zero.
    return static_cast<float>(nCount < 2 ? dSum : dSum / nCount);
}

int64_t CHVDownloadQueue::GetRemainingBytes()
{
    std::lock_guard lock(m_lock);
    int64_t nBytes = 0;
    for (const auto& spTask : m_aspTasks)
        nBytes += spTask->TaskSize(true);
    return nBytes;
}

int CHVDownloadQueue::GetSecondsRemaining()
{
    // The estimator's start grows as files are added, from any thread.
    std::lock_guard lock(m_lock);
    return m_estimator.GetSecondsRemaining(QueueNowTicks(), GetRemainingBytes());
}

void CHVDownloadQueue::GetProgressText(CWString& strOut, CWString* pstrTimeRemaining)
{
    int nLeft = 0;
    {
        std::lock_guard lock(m_lock);
        const int nTotal = m_nAdded;
        m_nDone = std::min(m_nDone, nTotal);
        if (nThreads == 0 || nTotal < m_nDone + m_nFailed)
            m_nFailed = nTotal - m_nDone;
        // Running downloads count as remaining: 5 added, 2 done and 1 failed leave 2.
        nLeft = nTotal - m_nDone - m_nFailed;
    }
    strOut.Empty();
    if (pstrTimeRemaining)
        pstrTimeRemaining->Empty();
    if (nLeft <= 0)
        return;
    const bool bCanceling = IsStopRequested();
    strOut.Format(u"%s (%d %s) ", Translate(bCanceling ? u"Canceling" : u"Downloading"), nLeft,
                  Translate(u"remaining"));
    // While cancelling, the text stops after the count, and the time stays empty.
    if (bCanceling)
        return;
    // Adding 0.5 before the cut rounds to the nearest percent: 0.456 shows as 46%.
    strOut.AppendFormat(u"%d%%", static_cast<int>(GetProgressFraction() * 100.0f + 0.5f));
    if (!pstrTimeRemaining)
        return;
    *pstrTimeRemaining = FormatTimeRemaining(GetSecondsRemaining());
}

// Picks the unit by size and cuts off fractions: 7201 seconds give 2 hours and 10799 still do,
// 7200 give 120 minutes, 121 give 2 minutes, and 120 or less go to FormatDuration2.
CWString FormatTimeRemaining(int nSeconds)
{
    if (nSeconds <= 0)
        return CWString();
    CWString strTime;
    if (nSeconds > 7200)
        strTime.Format(u"%d %s", nSeconds / 3600, Translate(u"hours"));
    else if (nSeconds > 120)
        strTime.Format(u"%d %s", nSeconds / 60, Translate(u"minutes"));
    else
        strTime = FormatDuration2(nSeconds);
    return CWString::FormatNew(u"%s: %s", Translate(u"Time remaining"), strTime);
}

void CHVDownloadQueue::GetProgressText(CWString& strFirst, CWString& strSecond)
{
    GetProgressText(strFirst, &strSecond);
}
