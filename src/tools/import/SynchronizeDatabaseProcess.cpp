/*
 * Runs one import job across two threads. Process starts the worker from the UI thread and, if
 * asked, pumps messages until it ends. The worker's body resets the results, runs the search,
 * check and closing steps over one SImportRun on its stack, builds the report texts and posts a
 * single message back. That message leads to Finish, at once or deferred while Process still
 * waits. The report texts and the result list are written by the worker and read in Finish, so
 * they need no lock as long as nothing reads them before the message. Finish ends by giving the
 * job up for deletion.
 */
#include "tools/import/SynchronizeDatabaseProcess.h"

#include <algorithm>
#include <new>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/startup/SingleInstance.h"
#include "core/TextFormat.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Wait.h"
#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"
#include "tools/import/SynchronizeDatabase.h"

namespace {

// A throttled loop works for about 5 ms and then rests for 10, so it takes roughly a third of one
// core's time.
constexpr double kThrottleWorkMs = 5.0;
constexpr DWORD kThrottlePauseMs = 10;
// The summary says why for a few failures; the details list them all.
constexpr int kImportMaxSummaryReasons = 10;

CWString Count(int nCount, const char16_t* pszNoun)
{
    return FormatCount(nCount, pszNoun, u"s");
}

int CountLibraryFiles()
{
    CMediaDatabase* pMFDB = GetCurrentMFDB();
    return pMFDB ? pMFDB->CountFiles(kSavedInLibrary) : 0;
}

// A detail section: its header, up to 10,000 item lines, then two empty lines.
void AddSection(CWStringArray& astrLines, const char16_t* pszHeader, const CWStringArray& astrItems)
{
    // A section without items leaves no trace, not even its header.
    if (astrItems.IsEmpty())
        return;
    astrLines.Add(Translate(CWString(pszHeader)));
    for (int i = 0; i < astrItems.GetCount() && i < kImportMaxDetailLines; ++i)
        astrLines.Add(u"    " + astrItems[i]);
    if (astrItems.GetCount() > kImportMaxDetailLines)
        astrLines.Add(u"    " + Translate(CWString(u"<too many items to display>")));
    astrLines.Add(CWString());
    astrLines.Add(CWString());
}

// Names past the ones a section shows are not read: one more tells that there are more.
CWStringArray FileNames(const CMediaInfoArray& files)
{
    // The field is found once for the whole list.
    const CFieldRef filename(kFieldFilename);
    CWStringArray astrNames;
    // With 25,000 files this reads 10,001 names; AddSection then writes 10,000 of them and, seeing
    // one more, adds the line about too many items.
    const int nNames = std::min(files.GetCount(), kImportMaxDetailLines + 1);
    for (int i = 0; i < nNames; ++i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        astrNames.Add(pRecord ? pRecord->GetString(filename) : CWString(u"<invalid file>"));
    }
    return astrNames;
}

SLibraryCheckSettings LibraryCheckSettings(const CImportSettings& settings)
{
    SLibraryCheckSettings check;
    check.nFixBrokenLinks = settings.m_nFixBrokenLinks;
    check.bUpdateForExternalChanges = settings.m_bUpdateForExternalChanges;
    check.bForceUpdate = settings.m_bForceUpdate;
    check.bBackground = settings.m_bBackground;
    return check;
}

// Does nothing when there is no player core or no current zone; the import still finishes
// normally.
void PlayFiles(const CMediaInfoArray& files)
{
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    if (!pZone)
        return;
    CPlayRequest request(files, kInsertReplace);
    request.SetCurrent(-1);
    pZone->PlayFiles(request);
}

} // namespace

CSynchronizeDatabaseProcess::CSynchronizeDatabaseProcess(std::unique_ptr<CImportSettings> spSettings,
                                                         CSynchronizeDatabaseImpl* pOwner)
    : m_spSettings(std::move(spSettings)), m_pOwner(pOwner), m_results(GetHVDB())
{
    m_nStopTimeout = -1;
}

CSynchronizeDatabaseProcess::~CSynchronizeDatabaseProcess()
{
    // Stopped here and not left to the base class: the body uses this class's members, which are
    // already destroyed when a base destructor runs.
    if (m_pProgress)
        m_pProgress->Cancel();
    Stop();
}

// Brings the key set up to date before the lookup, reading just the records added since the last
// call: with 300 keys taken and 500 records imported, it inserts 200. This holds only while
// imported grows at its end; removing or reordering records would leave stale keys in the set.
bool SImportRun::IsImported(int nKey)
{
    for (; nKeysTaken < imported.GetCount(); ++nKeysTaken)
        importedKeys.insert(imported.GetKeyAt(nKeysTaken));
    return importedKeys.count(nKey) != 0;
}

int CSynchronizeDatabaseProcess::Process()
{
    CLogScope scope(eLogImport, u"CSynchronizeDatabaseProcess::Process");
    // A support log of an import tells which build ran it.
    if (CHVToolsCore* pTools = GetToolsCore())
        scope.Log(u"%s", pTools->GetProductNameAndVersion());
    const SImportServices& services = GetImportServices();
    // The page is opened before the thread starts, because the body reads m_pProgress without a
    // lock. A background job has no page, so m_pProgress stays null and each use tests it.
    if (!IsBackground()) {
        if (services.fnOpenProgressPage)
            m_pProgress = services.fnOpenProgressPage();
        PostHVCommandArgs(HVC_RESTORE_WINDOW);
    }
    // Posted before the thread starts, so the notice of the start is queued ahead of the one
    // Finish posts.
    PostHVCommandArgs(HVC_NOTIFY_IMPORT_STARTED, IsBackground() ? 1 : 0);
    if (!m_spSettings->m_bWaitForFinish) {
        Start(THREAD_PRIORITY_LOWEST);
        return 1;
    }
    // The caller waits, but the UI thread's messages keep flowing; the finish that arrives
    // meanwhile is deferred to the caller (TakeDeferredFinish).
    m_bWaiting = true;
    // If the thread does not start there is nothing to wait for, and no finish gets deferred.
    if (Start(THREAD_PRIORITY_LOWEST)) {
        const HANDLE hThread = GetThreadHandle();
        // WAIT_OBJECT_0 means that the thread has ended; any other result goes on to the message
        // queue and then waits again.
        while (MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            // The queue is emptied completely before the next wait: messages that were already
            // there do not wake MsgWaitForMultipleObjects again, so one left behind could sit
            // until new input arrives.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        // The body's last notification may still be queued.
        CThreadNotificationWindow::Dispatch(this);
    }
    // Cleared only after the dispatch above. Were it cleared earlier, the queued notification
    // would run Finish at once, and the owner would delete this job while Process is still using
    // it.
    m_bWaiting = false;
    return 1;
}

bool CSynchronizeDatabaseProcess::TakeDeferredFinish()
{
    return std::exchange(m_bFinishDeferred, false);
}

// A cancel on the page does not set the thread's own stop flag. ProcessMainThreadMessage tests
// that flag alone, so a cancelled import still finishes and shows its summary, while a job being
// stopped does not.
bool CSynchronizeDatabaseProcess::IsStopRequested() const
{
    return CThread::IsStopRequested() || (m_pProgress && m_pProgress->IsCancelled());
}

void CSynchronizeDatabaseProcess::Pause(int nMilliseconds)
{
    Pause(nMilliseconds, m_pauseClock);
}

// A positive time is always waited. For 0 and -1 the clock decides: after 3 ms of work both return
// at once; after 6 ms, -1 waits 10 ms and 0 does not wait, and both restart the clock.
void CSynchronizeDatabaseProcess::Pause(int nMilliseconds, CStopwatch& clock)
{
    if (!IsBackground())
        return;
    if (nMilliseconds <= 0) {
        if (clock.ElapsedMs() <= kThrottleWorkMs)
            return;
        nMilliseconds = nMilliseconds == 0 ? 0 : static_cast<int>(kThrottlePauseMs);
    }
    if (nMilliseconds > 0)
        WaitForWakeOrExit(static_cast<DWORD>(nMilliseconds));
    clock.Restart();
}

// Waits of 4, 4 and 3 ms add up to 11, which reaches the 10 ms of a pause, so the work clock
// restarts and the sum goes back to 0; the extra 1 ms is not carried over.
void CSynchronizeDatabaseProcess::CountWaitAsPause(double dMilliseconds)
{
    m_dWaitedMs += dMilliseconds;
    if (m_dWaitedMs < kThrottlePauseMs)
        return;
    m_dWaitedMs = 0;
    m_pauseClock.Restart();
}

void CSynchronizeDatabaseProcess::SetProgressItemText(const CWString& strText)
{
    if (m_pProgress)
        m_pProgress->SetDetail(strText);
}

void CSynchronizeDatabaseProcess::SetProgressCaption(const CWString& strCaption)
{
    if (m_pProgress)
        m_pProgress->SetCaption(strCaption);
}

void CSynchronizeDatabaseProcess::BeginRepair()
{
    if (m_pProgress)
        m_pProgress->DisableCancel();
}

// Both ways out of the try block reach the post at the end. Without that message Finish would not
// run and the owner would keep the job in its list.
int CSynchronizeDatabaseProcess::Thread()
{
    CLogScope scope(eLogImport, u"CSynchronizeDatabaseProcess::Thread");
    m_runClock.Restart();
    m_pauseClock.Restart();
    m_dWaitedMs = 0;
    m_strSummary.Empty();
    m_strDetails.Empty();
    m_results.Clear();
    m_bWorkPerformed = false;
    try {
        RunImport();
    } catch (const std::bad_alloc&) {
        // The job ends and says so; the program and the library go on.
        scope.Log(u"Out of memory: the import ended");
        // The run lived on RunImport's stack and was destroyed when the exception left it, so the
        // pointer would dangle.
        m_pRun = nullptr;
        CloseProgress();
        m_strSummary = Translate(u"The import ran out of memory and ended before it was done.");
        // Files may have been added before memory ran out, so Finish has to refresh the view.
        m_bWorkPerformed = true;
    }
    CThreadNotificationWindow::Post(this, kImportFinishedMessage, 0);
    return 1;
}

// Without a library there is no check, and the run goes from the search straight to the closing
// steps. m_pRun points to the local run and is valid only until this method ends.
void CSynchronizeDatabaseProcess::RunImport()
{
    HVDB* pDatabase = GetHVDB();
    SImportRun run(pDatabase);
    m_pRun = &run;
    if (pDatabase)
        m_check.emplace(pDatabase, LibraryCheckSettings(*m_spSettings), *this);
    GetNewFiles(run);
    if (m_check) {
        SLibraryCheckResult result = m_check->Run(run.imported, run.missing, run.changed, run.seenKeys);
        // A stopped run repaired and removed nothing, so it reports nothing missing or changed.
        if (result.bStopped) {
            run.missing.Clear();
            run.changed.Clear();
        }
        run.nFixed = result.nFixed;
        run.removedNames = std::move(result.astrRemoved);
    }
    // The closing steps work on what this run imported.
    m_results = run.imported;
    if (!IsStopRequested()) {
        // BeginRepair may have disabled Cancel for the repair; the closing steps can be cancelled
        // again.
        if (m_pProgress)
            m_pProgress->EnableCancel();
        RunClosingSteps();
    }
    // Read before the page is closed: CloseProgress sets m_pProgress to null, and a cancel made
    // there would no longer be seen.
    const bool bStopped = IsStopRequested();
    CloseProgress();
    // A caller that waits for the run ("/SilentImport") reports its summary itself.
    if (!IsBackground() || m_spSettings->m_bWaitForFinish) {
        // Whole seconds, cut off and not rounded: 59,900 ms gives 59.
        const auto nSeconds = static_cast<int64_t>(m_runClock.ElapsedMs() / 1000.0);
        m_strSummary = BuildSummary(run, bStopped, nSeconds).Join(u"\r\n");
        // Only the summary window shows the details: a long import's list is not made for the log.
        if (!IsBackground() && GetImportServices().fnShowSummary)
            m_strDetails = BuildDetails(run).Join(u"\r\n");
    }
    // Counts repairs and removals as well as additions, so a run that imported nothing still
    // refreshes the view when it changed the library.
    m_bWorkPerformed = run.imported.GetCount() || run.missing.GetCount() || run.changed.GetCount() || run.nFixed > 0;
    m_pRun = nullptr;
}

void CSynchronizeDatabaseProcess::CloseProgress()
{
    if (m_pProgress) {
        // The pointer is dropped with the close, so later progress calls do nothing and
        // IsStopRequested no longer asks the page.
        m_pProgress->Close();
        m_pProgress = nullptr;
    }
}

void CSynchronizeDatabaseProcess::RunClosingSteps()
{
    const auto& fnStep = GetImportServices().fnClosingStep;
    if (!fnStep)
        return;
    // The stop is tested again before each step: a cancel during the cover art step skips the
    // thumbnails and the audio analysis.
    if (m_spSettings->m_bGetCoverArt && !IsStopRequested())
        fnStep(EImportClosingStep::GetCoverArt, *this);
    if (m_spSettings->m_bBuildMissingThumbnails && !IsStopRequested())
        fnStep(EImportClosingStep::BuildThumbnails, *this);
    if (m_spSettings->m_bAnalyzeAudio && !IsStopRequested())
        fnStep(EImportClosingStep::AnalyzeAudio, *this);
}

// Lines for failed, skipped, repaired and updated files appear only when there are some; the
// library's size and the imported count are given even when they are 0.
CWStringArray CSynchronizeDatabaseProcess::BuildSummary(const SImportRun& run, bool bStopped, int64_t nSeconds) const
{
    CWStringArray astrLines;
    if (bStopped) {
        astrLines.Add(Translate(CWString(u"Search and update canceled.")));
        astrLines.Add(CWString());
    }
    astrLines.Add(
        CWString::FormatNew(Translate(CWString(u"Library now has %s. Search and update took %s.")).GetString(),
                            Count(CountLibraryFiles(), u"file"), FormatDuration(nSeconds)));
    astrLines.Add(CWString());
    astrLines.Add(CWString::FormatNew(Translate(CWString(u"Imported %s.")).GetString(),
                                      Count(run.imported.GetCount(), u"new file")));
    if (!run.failed.IsEmpty())
        astrLines.Add(CWString::FormatNew(Translate(CWString(u"Failed to import %s.")).GetString(),
                                          Count(run.failed.GetCount(), u"file")));
    for (int i = 0; i < run.failedReasons.GetCount() && i < kImportMaxSummaryReasons; ++i)
        astrLines.Add(u"    " + run.failedReasons[i]);
    if (run.nSkipped > 0)
        astrLines.Add(
            CWString::FormatNew(Translate(CWString(u"Skipped %s previously deleted from library.")).GetString(),
                                Count(run.nSkipped, u"file")));
    // After the check, missing holds the records that were not repaired. With nFixed at 2 and 3
    // records in missing, the line counts 5 broken links, 2 fixed and 3 removed.
    if (run.missing.GetCount() || run.nFixed > 0)
        astrLines.Add(CWString::FormatNew(Translate(CWString(u"Fixed %s. (%d fixed, %d removed)")).GetString(),
                                          Count(run.missing.GetCount() + run.nFixed, u"broken link"), run.nFixed,
                                          run.missing.GetCount()));
    if (run.changed.GetCount())
        astrLines.Add(CWString::FormatNew(Translate(CWString(u"Updated %s that had external changes.")).GetString(),
                                          Count(run.changed.GetCount(), u"file")));
    return astrLines;
}

CWStringArray CSynchronizeDatabaseProcess::BuildDetails(const SImportRun& run) const
{
    CWStringArray astrLines;
    AddSection(astrLines, u"Failed to import:", run.failed);
    AddSection(astrLines, u"Removed from library:", run.removedNames);
    AddSection(astrLines, u"Imported:", FileNames(run.imported));
    AddSection(astrLines, u"Updated:", FileNames(run.changed));
    return astrLines;
}

void CSynchronizeDatabaseProcess::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kImportFinishedMessage || CThread::IsStopRequested())
        return;
    // Finish may delete the job, which must not happen beneath Process, so the finish is only
    // noted here for the caller to pick up.
    if (m_bWaiting) {
        m_bFinishDeferred = true;
        return;
    }
    Finish();
}

// Runs on the UI thread, once the body has posted its last message. The steps that use m_results
// and the settings must stay ahead of the call to the owner, as both go away with the job.
void CSynchronizeDatabaseProcess::Finish()
{
    CLogScope scope(eLogImport, u"Finish");
    const SImportServices& services = GetImportServices();
    // A background import shows no summary; the log keeps it.
    if (!IsBackground() && services.fnShowSummary)
        services.fnShowSummary(m_strSummary, m_strDetails);
    else
        scope.Log(u"%s", m_strSummary);
    if (m_bWorkPerformed)
        PostHVCommandArgs(HVC_UPDATE_VIEW, 14);
    if (!IsBackground() && m_results.GetCount() && services.fnShowRecentlyImported)
        services.fnShowRecentlyImported(m_results);
    if (m_spSettings->m_bPlayWhenDone && m_results.GetCount())
        PlayFiles(m_results);
    // Posted while the settings can still be read; IsBackground would touch freed memory after the
    // owner's call.
    PostHVCommandArgs(HVC_NOTIFY_IMPORT_FINISHED, IsBackground() ? 1 : 0);
    // The owner deletes this job: nothing may follow.
    if (m_pOwner)
        m_pOwner->OnProcessFinished(this);
}
