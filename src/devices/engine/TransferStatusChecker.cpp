/*
 * Tells for each library file whether it can go to a disc or a device, and why not. A submission
 * puts the file's key into a pending table and queue under m_lock and starts the worker when none
 * runs; the worker moves each item to the analyzed table and posts messages, which become commands
 * that refresh the views. The verdict is not stored: GetFileStatus takes the table entry and
 * evaluates the record, the download queue and the path anew. m_bWorking changes only under the
 * lock, so a submission is either seen by the running worker or starts a new one. FinalSubmit
 * submits first and then waits for that flag to drop.
 */
#include "devices/engine/TransferStatusChecker.h"

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHManager.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kNotifyAnalyzed = 1;
constexpr int kNotifyDone = 2;
constexpr int kSlowAnalysisMs = 101;
constexpr int kMinimumSeconds = 3;

// One set of pauses serves all checkers. The worker reads it without a lock, so it is to be
// changed only while no checker thread runs.
STransferCheckerPauses& Pauses()
{
    static STransferCheckerPauses s_pauses;
    return s_pauses;
}

// Items carry keys instead of pointers, so the record is looked up anew each time. The result is
// null without a file map or for a negative key, and callers take null as a missing file.
CMediaFile* RecordOf(int nFileKey)
{
    CMediaFileMap* pFiles = GetCurrentFileMap();
    return pFiles && nFileKey >= 0 ? pFiles->GetFile(nFileKey) : nullptr;
}

// "(0x%08X):" and a path on the volume of that serial number.
bool IsVolumeNumberPath(const CWString& strPath)
{
    // In "(0x1234ABCD):\Music" the prefix takes indexes 0 to 2 and the eight digits 3 to 10, so
    // "):" must be found at 11. The digits themselves are not checked.
    return strPath.View().starts_with(u"(0x") && strPath.Find(u"):") == 11;
}

// An empty path counts as not local, as does one with "://" anywhere in it.
bool IsNotLocal(const CWString& strPath)
{
    return strPath.IsEmpty() || IsVolumeNumberPath(strPath) || strPath.Find(u"://") >= 0;
}

CDownloadQueue* DownloadQueue()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetDownloadQueue(false) : nullptr;
}

} // namespace

void SetTransferCheckerPauses(const STransferCheckerPauses& pauses)
{
    Pauses() = pauses;
}

CTransferStatusChecker::CTransferStatusChecker(int nMode, CHHManager* pManager) : m_pManager(pManager), m_nMode(nMode)
{
}

// The worker uses the lock and the tables, so it has to end here, before these members are
// destroyed; the base class destructor would run too late for that.
CTransferStatusChecker::~CTransferStatusChecker()
{
    (void)Stop();
}

// With three tasks in the queue, null gives true and a file with key 12 gives false; without tasks
// both give false.
bool CTransferStatusChecker::IsDownloading(CMediaFile* pFile)
{
    CDownloadQueue* pQueue = DownloadQueue();
    // The queue tells only whether it is getting anything: a file of the library is never one
    // of its downloads, which become library files once they are complete.
    return pQueue && (!pFile || pFile->GetKey() < 0) && pQueue->GetTaskCount() > 0;
}

// Also true for a file that is already pending or analyzed, which is then not queued again; only
// ResubmitFile makes it go through a second time. False means there is no record or the file is
// being downloaded.
bool CTransferStatusChecker::SubmitFile(int nFileKey)
{
    // Each submission ends the finishing mode, so that mode has to be set after the last file is
    // submitted, as WaitForAnalysis does.
    m_bFinishing = false;
    CMediaFile* pFile = RecordOf(nFileKey);
    if (!pFile || IsDownloading(pFile))
        return false;
    bool bStart = false;
    {
        std::lock_guard lock(m_lock);
        if (m_mapPendingItems.contains(nFileKey) || m_mapAnalyzedItems.contains(nFileKey))
            return true;
        CTransferStatusItem item;
        item.nFileKey = nFileKey;
        item.strPath = pFile->GetString(u"Filename");
        m_mapPendingItems.emplace(nFileKey, std::move(item));
        m_anPendingOrder.push_back(nFileKey);
        // The flag is tested and set in one locked step, so two submissions cannot both start a
        // thread. The start itself comes after the lock is released: it waits for an ending body,
        // which may still need the lock in EndWork.
        bStart = !m_bWorking;
        m_bWorking = true;
    }
    if (bStart)
        StartWork();
    return true;
}

bool CTransferStatusChecker::SubmitFiles(const CMediaInfoArray& files)
{
    bool bAll = true;
    // SubmitFile stands to the left of the &&, so it runs for each file even after a refusal; the
    // other way round, the first refusal would skip the rest.
    for (int i = 0; i < files.GetCount(); ++i)
        bAll = SubmitFile(files.GetKeyAt(i)) && bAll;
    return bAll;
}

void CTransferStatusChecker::StartWork()
{
    // A body that has decided to end may not have returned yet: it is waited for, not kept.
    (void)Start(THREAD_PRIORITY_BELOW_NORMAL, TRUE);
}

// The worker is stopped first because it may hold a copy of this item, which it would put back
// into the analyzed table after the erase. The old key may stay in the queue; the worker skips a
// key that has no pending entry.
int CTransferStatusChecker::ResubmitFile(int nFileKey)
{
    (void)Stop();
    {
        std::lock_guard lock(m_lock);
        m_mapPendingItems.erase(nFileKey);
        m_mapAnalyzedItems.erase(nFileKey);
        // No body runs after Stop, so the flag must be down for SubmitFile to start a new one,
        // which then also takes the other files still pending.
        m_bWorking = false;
    }
    (void)SubmitFile(nFileKey);
    return 1;
}

// Includes the file being analyzed, whose entry is erased only after AnalyzeFile.
int CTransferStatusChecker::GetPendingCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_mapPendingItems.size());
}

int CTransferStatusChecker::Thread()
{
    // A wake only cuts the start pause short; it takes a stop request to end the thread here.
    if (Pauses().nStartMs > 0 && WaitForWakeOrExit(static_cast<DWORD>(Pauses().nStartMs)) && IsStopRequested())
        return EndWork();
    // Counts empty turns in a row. With the default pauses the thread ends after ten waits of 10
    // ms, about 100 ms without work, unless finishing mode ends it at the first empty turn.
    int nIdle = 0;
    while (!IsStopRequested()) {
        std::optional<CTransferStatusItem> item;
        {
            std::lock_guard lock(m_lock);
            // The item is copied, so the lock is free during the analysis. Its entry stays in the
            // pending table, where GetFileStatus still finds it.
            while (!m_anPendingOrder.empty() && !item) {
                const int nKey = m_anPendingOrder.front();
                m_anPendingOrder.pop_front();
                if (auto it = m_mapPendingItems.find(nKey); it != m_mapPendingItems.end())
                    item = it->second;
            }
            // The decision to end is taken under the lock, so a submission after it starts a new body.
            if (!item && (m_bFinishing || nIdle >= Pauses().nIdleTurns)) {
                m_bWorking = false;
                break;
            }
        }
        if (item) {
            // The analyzed entry is written before the pending one is erased, so the key is in at
            // least one table throughout. In a gap between them, SubmitFile would queue the file
            // again and GetFileStatus would not know it.
            AnalyzeFile(*item);
            {
                std::lock_guard lock(m_lock);
                m_mapPendingItems.erase(item->nFileKey);
            }
            if (!m_bFinishing && Pauses().nBetweenFilesMs > 0)
                (void)WaitForWakeOrExit(static_cast<DWORD>(Pauses().nBetweenFilesMs));
            nIdle = 0;
            continue;
        }
        (void)WaitForWakeOrExit(static_cast<DWORD>(Pauses().nIdleMs));
        ++nIdle;
    }
    // A stopped body lowers the flag here and posts nothing. One that ran dry lowered it under the
    // lock above and must not do so again, since a new submission may have raised it meanwhile.
    if (IsStopRequested())
        return EndWork();
    (void)CThreadNotificationWindow::Post(this, kNotifyDone, 0);
    return 0;
}

// Leaves the pending items in place, so a later body can go on with them.
int CTransferStatusChecker::EndWork()
{
    std::lock_guard lock(m_lock);
    m_bWorking = false;
    return 0;
}

bool CTransferStatusChecker::IsWorking() const
{
    std::lock_guard lock(m_lock);
    return m_bWorking;
}

void CTransferStatusChecker::AnalyzeFile(const CTransferStatusItem& item)
{
    const uint64_t nStart = GetTickCount64();
    CTransferStatusItem analyzed = item;
    analyzed.bAnalyzed = true;
    {
        std::lock_guard lock(m_lock);
        m_mapAnalyzedItems[item.nFileKey] = std::move(analyzed);
    }
    const uint64_t nTook = GetTickCount64() - nStart;
    if (nTook >= kSlowAnalysisMs)
        LogLine(eLogHandheld, u"CTransferStatusChecker::AnalyzeFile", u"Analyzed file (took a while - %d ms): '%s'",
                static_cast<int>(nTook), item.strPath);
    // While finishing, files are not announced one by one; the final notification refreshes the
    // view once for all.
    if (!m_bFinishing)
        (void)CThreadNotificationWindow::Post(this, kNotifyAnalyzed, item.nFileKey);
}

// Messages still under way when a stop is requested are dropped.
void CTransferStatusChecker::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (IsStopRequested())
        return;
    if (nCode == kNotifyAnalyzed && nArgument != -1)
        (void)PostHVCommandArgs(kHVCNotifyFileStatusChanged, static_cast<intptr_t>(nArgument));
    if (nCode == kNotifyDone) {
        (void)PostHVCommandArgs(kHVCNotifyAnalysisFinished, 0);
        (void)PostHVCommandArgs(kHVCUpdateView, 0);
    }
}

bool CTransferStatusChecker::FinalSubmit(const CMediaInfoArray& files)
{
    CLogScope scope(eLogHandheld, u"CTransferStatusChecker::FinalSubmit");
    const bool bSubmitted = SubmitFiles(files);
    // Files accepted before or after the refused one stay queued, and a later attempt counts them
    // as submitted.
    if (!bSubmitted) {
        ShowMessageBox(Translate(u"Some files are still being processed.\r\n\r\n") +
                           Translate(u"Please try again once all files have completed."),
                       Translate(u"Information"));
        return false;
    }
    scope.Log(u"Block until finished...");
    if (!WaitForAnalysis())
        ShowMessageBox(Translate(u"You must allow file analysis to finish before you can continue."),
                       Translate(u"Information"));
    return true;
}

bool CTransferStatusChecker::WaitForAnalysis()
{
    auto spBusy = CreateBusyDisplay(nullptr, Translate(u"Analyzing files..."), Pauses().nWaitStepMs, 0);
    // From here the worker skips its pauses between files and ends at the first empty turn instead
    // of idling first.
    m_bFinishing = true;
    // Cancelling ends only this wait; the worker carries on with the queue. Without a busy display
    // the loop runs until the work is done.
    while (IsWorking() && !(spBusy && spBusy->IsCancelled())) {
        if (spBusy)
            spBusy->SetText(
                CWString::FormatNew(Translate(u"Analyzing files... (%d remaining)").GetString(), GetPendingCount())
                    .View());
        (void)WaitForWakeOrExit(static_cast<DWORD>(Pauses().nWaitStepMs));
    }
    const bool bCancelled = spBusy && spBusy->IsCancelled();
    if (spBusy)
        spBusy->Destroy();
    return !bCancelled;
}

// The item is copied under the lock and evaluated after it is released, so the worker is not held
// up by file and queue checks. The analyzed table is asked first because a key can briefly be in
// both.
int CTransferStatusChecker::GetFileStatus(CMediaFile* pFile, int nMode, CWString& strText, bool bAnalyzeUnknown)
{
    if (!pFile) {
        strText = Translate(u"File missing");
        return kTransferStatusRefused;
    }
    std::optional<CTransferStatusItem> item;
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_mapAnalyzedItems.find(pFile->GetKey()); it != m_mapAnalyzedItems.end())
            item = it->second;
        else if (auto itPending = m_mapPendingItems.find(pFile->GetKey()); itPending != m_mapPendingItems.end())
            item = itPending->second;
    }
    if (item)
        return EvaluateItem(*item, nMode, strText);
    // This call submits nothing: the flag only chooses whether an unsubmitted file shows as
    // unknown with no text or as being analyzed.
    if (!bAnalyzeUnknown) {
        strText.Empty();
        return kTransferStatusUnknown;
    }
    strText = Translate(u"Analyzing");
    return kTransferStatusNotReady;
}

// The first test that applies decides the text. Support comes before availability, so a web
// address in a disc check reads "File not local" and the disk is asked only for files that passed
// the rest.
int CTransferStatusChecker::EvaluateItem(const CTransferStatusItem& item, int nMode, CWString& strText)
{
    CMediaFile* pFile = RecordOf(item.nFileKey);
    if (!pFile) {
        strText = Translate(u"File missing");
        return kTransferStatusRefused;
    }
    if (!item.bAnalyzed) {
        strText = Translate(u"Analyzing");
        return kTransferStatusNotReady;
    }
    if (IsDownloading(pFile)) {
        strText = Translate(u"Downloading");
        return kTransferStatusNotReady;
    }
    CWString strReason;
    const int nSupport = EvaluateSupport(pFile, nMode, strReason);
    if (nSupport != kTransferStatusReady) {
        strText = strReason.IsEmpty() ? Translate(u"File not supported") : strReason;
        return nSupport;
    }
    if (!IsFileAvailable(item)) {
        strText = Translate(u"File missing");
        return kTransferStatusRefused;
    }
    strText = Translate(u"In Queue");
    return kTransferStatusReady;
}

// For a device the manager decides, and without a manager each file passes. The disc checks below
// set a reason with each refusal, so the general text in EvaluateItem serves the device case.
int CTransferStatusChecker::EvaluateSupport(CMediaFile* pFile, int nMode, CWString& strReason) const
{
    if (nMode == kTransferCheckDevice) {
        if (!m_pManager || m_pManager->IsFileSupported(pFile, strReason))
            return kTransferStatusReady;
        return kTransferStatusRefused;
    }
    // This is the record's present path, while IsFileAvailable tests the one saved at submission;
    // after a path change ResubmitFile brings the saved one up to date.
    const CWString strPath = pFile->GetString(u"Filename");
    const bool bStoreFile = pFile->GetString(u"Store Field: Store Name").IsNotEmpty();
    // A store file skips the DVD, CD track and local path tests; its media type and, for an audio
    // CD, its duration still count.
    if (!bStoreFile) {
        if (IsDVDPath(pFile->GetString(u"File Type")) || IsDVDFilename(strPath)) {
            strReason = Translate(u"DVD not supported");
            return kTransferStatusRefused;
        }
        // A track such as "D:\Track01.cda" is refused for a data disc. For an audio CD it passes
        // the local and media type tests and goes on to the duration.
        const bool bCDTrack = strPath.Right(4).CompareNoCase(u".cda") == 0;
        if (bCDTrack && nMode == kTransferCheckDataDisc) {
            strReason = Translate(u"CDA not supported");
            return kTransferStatusRefused;
        }
        if (!bCDTrack && IsNotLocal(strPath)) {
            strReason = Translate(u"File not local");
            return kTransferStatusRefused;
        }
        if (!bCDTrack && pFile->GetString(u"Media Type") != u"Audio" && nMode != kTransferCheckDataDisc) {
            strReason = Translate(u"Data file not supported");
            return kTransferStatusRefused;
        }
    } else if (pFile->GetString(u"Media Type") != u"Audio" && nMode != kTransferCheckDataDisc) {
        strReason = Translate(u"Data file not supported");
        return kTransferStatusRefused;
    }
    // A duration of 2 is refused and 3 is accepted.
    if (nMode == kTransferCheckAudioCD && GetFileNumber(pFile, u"Duration") < kMinimumSeconds) {
        strReason = Translate(u"Less than minimum duration");
        return kTransferStatusRefused;
    }
    return kTransferStatusReady;
}

// The path tests come first, so the disk is not touched for paths that FileExists could not answer
// for. A DVD path passes even when no such file is found.
bool CTransferStatusChecker::IsFileAvailable(const CTransferStatusItem& item)
{
    // A track inside a larger file ("image.flac;2") is there when its file is.
    if (IsNotLocal(item.strPath) || IsTVFileName(item.strPath) || FileExists(item.strPath) ||
        CFileName(item.strPath).Exists())
        return true;
    return IsDVDFilename(item.strPath);
}
