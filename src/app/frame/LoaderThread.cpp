/*
 * Spreads the program's start-up over time: a low-priority thread works through numbered actions,
 * some on itself and some posted to the UI thread and awaited, with a pause after most of them.
 * Each action does its built-in part and then calls the installed hooks. The command line and the
 * hooks sit in one mutex-guarded store and are copied out before use, so no lock is held while a
 * hook runs. They must be set before the action that needs them, since nothing is replayed for a
 * latecomer. A stop request or the program's shutdown ends the pauses and the waits.
 */
#include "app/frame/LoaderThread.h"

#include <memory>
#include <mutex>
#include <vector>

#include "app/core/EventReporterThread.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/LibrarySaveReport.h"
#include "app/core/ToolsCore.h"
#include "app/frame/FrameServices.h"
#include "app/frame/MainFrame.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/base/Event.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/base/Wait.h"
#include "platform/base/WorkingSet.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The longest single sleep while a UI action is awaited, so IsStopping is asked again about every
// 100 ms even when neither handle is signalled.
constexpr DWORD kLoaderPollMs = 100;
constexpr int kLoaderHandheldReenumCommand = 30015;

// The mutex guards the three members after it. Readers copy what they need and let go of the lock
// before they use the copy.
struct SLoaderSettings {
    std::mutex mutex;
    CWString strCommandLine;
    std::vector<LoaderActionHook> afnActions;
    LoaderRecorderHook fnRecorder;
};

// A function-local static is made on first use, and thread-safely, so hooks may be registered from
// any initialiser, however early it runs.
SLoaderSettings& LoaderSettings()
{
    static SLoaderSettings s_settings;
    return s_settings;
}

// Returns a copy, which is made before the lock is released; a reference would leave the lock's
// protection.
CWString LoaderCommandLine()
{
    std::lock_guard lock(LoaderSettings().mutex);
    return LoaderSettings().strCommandLine;
}

// Set with a null window, the timer is delivered by DispatchMessage on the thread that set it, so
// the save runs between messages of the UI thread.
void CALLBACK SaveDatabaseTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    CLogScope scope(eLogGeneral, u"SaveDatabaseTimerProc");
    // Only while the main window stands; the status text that says so is the main window's.
    const CMainFrame* pFrame = GetMainFrame();
    if (!GetUICore() || !pFrame || !pFrame->GetMainUIWindow())
        return;
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    IMainFrameServices& services = GetMainFrameServices();
    // Kept so that the text shown before the save comes back after it.
    const CWString strStatus = services.GetStatusText();
    services.SetStatusText(Translate(u"Saving database..."));
    // A Save that returns false is a failure only while the database is loaded; when it is not
    // loaded there is nothing to lose.
    const bool bSaved = pDatabase->Save(false, false) || !pDatabase->IsLoaded();
    services.SetStatusText(strStatus);
    (void)ReportLibrarySave(bSaved, pDatabase->GetLibraryFolder(), pDatabase->GetSaveError());
}

// The text in double quotes right after the tag; empty when the tag is missing.
CWString LoaderQuotedAfter(const CWString& strLine, const char16_t* pszTag)
{
    const int nTag = strLine.FindNoCase(pszTag);
    if (nTag < 0)
        return CWString();
    // Index of the character right after the tag. For /art:"A B" the tag is at 0, nOpen is 5 and
    // the closing quote is at 9, so Mid(6, 3) gives A B.
    const int nOpen = nTag + CWString(pszTag).GetLength();
    // The quote must follow at once: /art:A gives an empty text.
    if (nOpen >= strLine.GetLength() || strLine[nOpen] != u'"')
        return CWString();
    const int nClose = strLine.Find(u'"', nOpen + 1);
    // Without a closing quote the rest of the line is taken.
    if (nClose < 0)
        return strLine.MidFrom(nOpen + 1);
    return strLine.Mid(nOpen + 1, nClose - nOpen - 1);
}

} // namespace

SRecordCommandLine ParseRecordCommandLine(const CWString& strCommandLine)
{
    SRecordCommandLine record;
    const int nSource = strCommandLine.FindNoCase(u"/src:");
    if (nSource >= 0) {
        // Set by the tag alone, so "/src:" without digits still counts as a source, with the value
        // 0.
        record.bHasSource = true;
        // Skips the five characters of the tag. Digits are added only while the value is below
        // 100000000, so it ends at 999999999 at most and cannot overflow an int: 1234567890 is
        // read as 123456789.
        for (int i = nSource + 5; i < strCommandLine.GetLength() && strCommandLine[i] >= u'0' &&
                                  strCommandLine[i] <= u'9' && record.nSource < 100000000;
             ++i)
            record.nSource = record.nSource * 10 + (strCommandLine[i] - u'0');
    }
    record.strArtist = LoaderQuotedAfter(strCommandLine, u"/art:");
    record.strAlbum = LoaderQuotedAfter(strCommandLine, u"/alb:");
    return record;
}

// The event is manual-reset: once set it stays set through repeated tests, until the next UI
// action resets it.
CAppLoaderThread::CAppLoaderThread() : m_hUiActionDone(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    m_bNotify = false;
    m_nStopTimeout = -1;
}

CAppLoaderThread::~CAppLoaderThread()
{
    CLogScope scope(eLogGeneral, u"CLoaderThread::~CLoaderThread");
    scope.Log(u"Stopping thread");
    // Comes first because the body uses this object's members, which are gone once the destructor
    // has finished.
    Stop(-1);
    // Tasks still queued share ownership of the flag, so they can read it after this object is
    // gone.
    m_spAlive->store(false);
    scope.Log(u"Clearing save timer");
    // A thread timer can be killed only from the thread that set it, here the UI thread. The
    // exchange leaves 0 behind, so the id is used once.
    if (const UINT_PTR nTimer = m_nSaveTimerId.exchange(0))
        KillTimer(nullptr, nTimer);
    scope.Log(u"Restoring system settings");
    // Undoes the registration made by action 13.
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        pShortcuts->RegisterGlobalHotKeys(false);
}

// Both actions run on the calling thread and are finished before the body begins, so their hooks
// come before those of any other action.
bool CAppLoaderThread::Begin()
{
    PerformAction(8, 0);
    PerformAction(15, 0);
    return Start(THREAD_PRIORITY_LOWEST) != FALSE;
}

int WaitForThreadWithProgress(CThread& thread, bool bShow)
{
    // Asks the handle as well, with a zero wait, because it is signalled as soon as the thread has
    // ended, whatever IsRunning still says.
    const auto IsThreadRunning = [&thread] {
        return thread.IsRunning() && WaitForSingleObject(thread.GetThreadHandle(), 0) != WAIT_OBJECT_0;
    };
    std::unique_ptr<CBusyDisplay> spBusy;
    if (bShow && IsThreadRunning())
        spBusy = CreateBusyDisplay(nullptr, Translate(u"Please wait..."), 250);
    // Pumps the UI thread while the body runs, so that its UI actions can still run.
    while (IsThreadRunning()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Ends at once when the thread ends; a new message waits up to 20 ms for the next round.
        WaitForSingleObject(thread.GetThreadHandle(), 20);
    }
    return 1;
}

// A plain wait on the UI thread could hang, since the body may itself be waiting for an action
// that only the UI thread can run.
void CAppLoaderThread::WaitUntilFinished()
{
    (void)WaitForThreadWithProgress(*this, true);
}

bool CAppLoaderThread::IsStopping() const
{
    return IsStopRequested() || IsShutdownStarted();
}

// With 0 ms this is just the stop check. The check is made again after the wait, so a stop that
// came during the pause is reported.
bool CAppLoaderThread::WaitUnlessStopped(DWORD nMs)
{
    if (nMs > 0 && !IsStopping())
        WaitForWakeOrExit(nMs);
    return !IsStopping();
}

// Runs the action on the calling thread, even when a stop is already requested. The result says
// whether to go on, not whether the action succeeded.
bool CAppLoaderThread::PerformAction(int nAction, DWORD nWaitMs)
{
    CLogScope scope(eLogGeneral, u"CLoaderThread::PerformAction");
    scope.Log(u"Action %d (thread id = %d)", nAction, static_cast<int>(GetCurrentThreadId()));
    RunAction(nAction);
    scope.Log(u"Waiting... (%d ms)", static_cast<int>(nWaitMs));
    return WaitUnlessStopped(nWaitMs);
}

bool CAppLoaderThread::PerformActionOnUIThread(int nAction, DWORD nWaitMs)
{
    // Must come before the post: a signal left from the previous action would otherwise end this
    // wait at once.
    ResetEvent(m_hUiActionDone.get());
    // Numbers each request, so that a task run late cannot report a newer one as done: task 5
    // running after request 6 was made finds 6 and leaves the event alone.
    const int nGeneration = ++m_nUiActionGeneration;
    // The handle and the alive flag go into the task by value; the task may touch this object only
    // after it has found the flag true.
    const HANDLE hDone = m_hUiActionDone.get();
    // A task that runs after the loader is gone finds it dead and does nothing.
    const bool bPosted = PostToUiThread([this, spAlive = m_spAlive, nAction, nGeneration, hDone] {
        // The UI thread's side: refused once the loader is told to stop.
        if (!spAlive->load() || IsStopping())
            return;
        // No pause here, as it would freeze the UI; the loader thread takes the pause itself.
        PerformAction(nAction, 0);
        if (m_nUiActionGeneration.load() == nGeneration)
            SetEvent(hDone);
    });
    // The pause runs alongside the action, not after it: with 1000 ms, an action of 300 ms costs
    // about 1000 ms in all and one of 1500 ms about 1500.
    if (nWaitMs > 0)
        WaitUnlessStopped(nWaitMs);
    if (!bPosted)
        LogLine(eLogGeneral, u"CLoaderThread::PerformActionOnUIThread", u"No UI thread for action %d", nAction);
    const HANDLE ahWait[2] = {hDone, GetWakeEvent()};
    // The event is tested on its own because the wait may also return for the wake event or the
    // time limit, and neither means that the action is done.
    while (!IsStopping() && WaitForSingleObject(hDone, 0) != WAIT_OBJECT_0)
        WaitForMultipleObjects(2, ahWait, FALSE, kLoaderPollMs);
    return !IsStopping();
}

// Returns 1 when the whole list was gone through and 0 when a stop cut it short.
int CAppLoaderThread::Thread()
{
    CLogScope scope(eLogGeneral, u"CLoaderThread::Thread");
    struct SStep {
        int nAction;
        DWORD nWaitMs;
        bool bUi;
        int nOption; // the product option the step needs, -1 for none
    };
    if (!PerformActionOnUIThread(21, 500))
        return 0;
    // The media framework's first start scans its plug-ins for a second or more: readied here,
    // the zones' engines are made on the UI thread without that wait, within the usual pause.
    const uint64_t nPrepareStart = GetTickCount64();
    if (!PreparePlaybackEngines())
        scope.Log(u"No playback engines");
    const uint64_t nPrepareMs = GetTickCount64() - nPrepareStart;
    // The time already spent counts towards a pause of 2000 ms: after 1200 ms of preparing 800
    // remain, after 2500 none, and then only the stop check is left.
    if (!WaitUnlessStopped(nPrepareMs < 2000 ? DWORD(2000 - nPrepareMs) : 0))
        return 0;
    // The hot keys come before the zones' engines; a stop during the first means the second is
    // never posted.
    if (!PerformActionOnUIThread(13, 100) || !PerformActionOnUIThread(0, 1000))
        return 0;
    if (GetProductOption(0))
        PerformAction(24, 100); // a stop here is seen at the next step
    // Run in the order written, which is not the order of the numbers. {3, 1000, true, 2} means
    // action 3 on the UI thread, with a pause of 1000 ms, only when product option 2 is on. With
    // all options on, the pauses add up to 7 seconds.
    static const SStep kSteps[] = {
        {1, 1000, true, -1},  {6, 300, true, -1},  {4, 100, false, -1},  {5, 100, false, -1},  {7, 100, false, -1},
        {11, 1000, true, -1}, {10, 100, true, -1}, {9, 100, true, -1},   {12, 100, true, -1},  {23, 100, true, -1},
        {3, 1000, true, 2},   {2, 500, true, -1},  {16, 500, false, -1}, {17, 500, false, -1}, {18, 500, true, -1},
        {19, 500, true, -1},  {20, 500, true, 1},  {22, 0, false, 1},
    };
    for (const auto& step : kSteps) {
        if (IsStopping())
            return 0;
        // A step left out costs no pause either.
        if (step.nOption >= 0 && !GetProductOption(step.nOption))
            continue;
        const bool bGoOn = step.bUi ? PerformActionOnUIThread(step.nAction, step.nWaitMs)
                                    : PerformAction(step.nAction, step.nWaitMs);
        if (!bGoOn)
            return 0;
    }
    // The start-up's burst of work is over: what it took from the heap goes back.
    (void)TrimProcessWorkingSet();
    return 1;
}

// Runs on whichever thread called PerformAction. Without a tools core the built-in parts that need
// it are skipped, but the hooks are still called.
void CAppLoaderThread::RunAction(int nAction)
{
    CHVToolsCore* pTools = GetToolsCore();
    switch (nAction) {
    case 0:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Creating zones");
        if (CHVPlayerCore* pPlayer = GetPlayerCore()) {
            for (int i = 0; i < pPlayer->GetZoneCount(); ++i) {
                CPlayerZone* pZone = pPlayer->GetZone(i);
                // Only a zone without an engine gets one, so running the action again replaces
                // nothing.
                if (pZone && !pZone->GetPlaybackEngine(false))
                    pZone->CreatePlaybackEngine();
            }
        }
        break;
    case 1:
        StartupPlayback();
        break;
    case 2:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Starting interface plugins");
        if (pTools)
            pTools->GetInterfacePlugins();
        break;
    case 3:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Starting podcasting engine");
        if (pTools)
            pTools->GetPodcasting(true);
        break;
    case 4:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction",
                u"Conflicting software and shell sounds: nothing to switch off on this system");
        break;
    case 5:
        // A missing preference reads as 1, so the event is queued on a first run unless the value
        // was set to 0.
        if (pTools && IsFirstRunAfterInstall() && g_PreferencesKey.ReadInt(u"Install - First Install", 1) != 0)
            if (CEventReporterThread* pReporter = pTools->GetReportingHelper())
                (void)pReporter->QueueEvent(u"Install");
        break;
    case 10:
        // On the UI thread: the helper's state is the UI thread's, which also switches it.
        if (pTools)
            pTools->GetServerHelper();
        break;
    case 11:
        if (pTools)
            pTools->GetHandheldEngine(true);
        // Posted even when there is no tools core.
        PostHVCommandArgs(kLoaderHandheldReenumCommand, 0);
        break;
    case 12:
        if (pTools)
            pTools->GetAutoPlay();
        break;
    case 13:
        if (pTools)
            pTools->GetHotKeyHelper();
        if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
            pShortcuts->RegisterGlobalHotKeys(true);
        break;
    case 16:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Handling auto-library backup / auto-import");
        // Any command line at all skips the backup.
        if (LoaderCommandLine().IsEmpty() && GetHVDB()) {
            if (CHVFlavor* pFlavor = GetFlavor())
                pFlavor->BackupLibraryIfDue();
        }
        break;
    case 17:
        // The update check runs from its hook, when one is installed.
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Processing check for updates");
        break;
    case 18:
        if (CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr)
            pImport->StartBackgroundProcessing();
        break;
    case 19:
        if (pTools)
            pTools->GetScheduler();
        break;
    case 20:
        if (pTools)
            pTools->GetTVControl(true);
        break;
    case 23:
        LogLine(eLogGeneral, u"CLoaderThread::PerformAction", u"Starting download engine");
        if (pTools)
            pTools->GetDownloadQueue(true);
        break;
    case 9:
        if (pTools)
            pTools->GetRemotePlugins();
        break;
    default:
        break; // 6, 7, 8, 15, 21, 22, 24: their work is the hook's
    }
    // Hooks run on a copy with the mutex free, so a hook may add another one without locking
    // itself out; the new one is first called at the next action.
    std::vector<LoaderActionHook> afnHooks;
    {
        std::lock_guard lock(LoaderSettings().mutex);
        afnHooks = LoaderSettings().afnActions;
    }
    // Every hook gets every action number, in the order the hooks were added, and picks those it
    // cares about.
    for (const LoaderActionHook& fnHook : afnHooks)
        fnHook(nAction);
}

void CAppLoaderThread::StartupPlayback()
{
    CLogScope scope(eLogGeneral, u"CLoaderThread::StartupPlayback", true, false);
    const CWString strCommandLine = LoaderCommandLine();
    scope.Log(u"Processing startup playback settings");
    // The text may stand anywhere here, but recording below needs it at the very start. A command
    // line without it, such as a file name, skips the start-up play.
    if (strCommandLine.IsEmpty() || strCommandLine.FindNoCase(u"/StartRecord") >= 0) {
        if (CHVFlavor* pFlavor = GetFlavor())
            pFlavor->PlayAtStartup();
        // What played when the program last ended plays on, unless the start-up play took over.
        if (CHVPlayerCore* pPlayer = GetPlayerCore())
            (void)pPlayer->ResumeShutdownPlayback();
    }
    scope.Log(u"Processing recording command line");
    // "/StartRecord" is 12 characters long, so this compares the whole beginning, ignoring case.
    if (strCommandLine.Left(12).CompareNoCase(u"/StartRecord") == 0)
        StartRecordingFromCommandLine();
    // Needs a thread that pumps messages, hence the UI thread. The test for 0 keeps a repeated
    // action 1 from starting a second timer; the interval is two minutes.
    if (m_nSaveTimerId.load() == 0)
        m_nSaveTimerId = SetTimer(nullptr, 0, kLoaderSaveInterval, SaveDatabaseTimerProc);
}

void CAppLoaderThread::StartRecordingFromCommandLine()
{
    const SRecordCommandLine record = ParseRecordCommandLine(LoaderCommandLine());
    // Without "/src:" the stored source stays as it was. It is written before the recorder hook is
    // called, which is handed only the artist and album.
    if (record.bHasSource)
        g_PreferencesKey.WriteInt(u"Recorder - Source", record.nSource);
    LoaderRecorderHook fnRecorder;
    {
        std::lock_guard lock(LoaderSettings().mutex);
        fnRecorder = LoaderSettings().fnRecorder;
    }
    if (fnRecorder)
        fnRecorder(record.strArtist, record.strAlbum);
}

// Actions 8 and 15 run inside the creator, before the pointer is returned, so during their hooks
// the tools core does not have this loader yet.
void InstallLoaderThread()
{
    CHVToolsCore::SetToolCreator(EHVTool::LoaderThread, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        auto* pLoader = new CAppLoaderThread;
        pLoader->Begin();
        return pLoader;
    });
}

CLoaderThread* StartLoaderThread()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetLoaderThread() : nullptr;
}

void StopLoaderThread()
{
    CHVToolsCore* pTools = GetToolsCore();
    // Asked first because GetLoaderThread would make a loader, and so start one, just to stop it.
    if (!pTools || !pTools->HasTool(EHVTool::LoaderThread))
        return;
    // Only sets the flag and does not wait for the body to end.
    if (auto* pLoader = dynamic_cast<CAppLoaderThread*>(pTools->GetLoaderThread()))
        pLoader->SetStopFlag();
}

void SetLoaderCommandLine(const CWString& strCommandLine)
{
    std::lock_guard lock(LoaderSettings().mutex);
    LoaderSettings().strCommandLine = strCommandLine;
}

// An action that has already run is not repeated for a new hook; one meant for actions 8 or 15
// must be added before StartLoaderThread.
void AddLoaderActionHook(LoaderActionHook fnHook)
{
    std::lock_guard lock(LoaderSettings().mutex);
    LoaderSettings().afnActions.push_back(std::move(fnHook));
}

// There is one recorder hook; a second call replaces the first.
void SetLoaderRecorderHook(LoaderRecorderHook fnHook)
{
    std::lock_guard lock(LoaderSettings().mutex);
    LoaderSettings().fnRecorder = std::move(fnHook);
}
