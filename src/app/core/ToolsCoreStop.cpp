// The tools core: listing the busy tools and stopping them before a library switch or the exit.

#include "app/core/PlayerAccess.h"
#include "app/core/RecentCommands.h"
#include "app/core/ToolsCore.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/SystemEntryPoints.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// A tool object can outlive its window, so the handle is also checked with IsWindow; a closed
// dialog does not count as running.
bool ToolsStopWindowExists(const CHVModelessTool* pTool)
{
    if (!pTool)
        return false;
    const HWND hWnd = pTool->GetSafeHwnd();
    return hWnd && IsWindow(hWnd);
}

void AddToolsStopName(CWStringArray& astrNames, const char16_t* pszName)
{
    astrNames.Add(Translate(CWString(pszName)));
}

} // namespace

// Rebuilds both outputs from scratch. nMayStop starts at 1 and is only ever lowered, so one tool
// that blocks decides for the whole list: an active download plus an open converter gives two
// names and nMayStop 0.
bool CHVToolsCore::GetRunningTools(int nMode, CWStringArray& astrNames, int& nMayStop)
{
    astrNames.RemoveAll();
    nMayStop = 1;

    if (auto* pQueue = Peek<CDownloadQueue>(EHVTool::DownloadQueue)) {
        // Tasks that merely wait in the queue are not reported; at least one download has to be
        // active.
        if (pQueue->GetTaskCount() > 0 && pQueue->HasActiveDownloads())
            AddToolsStopName(astrNames, u"Downloading");
    }
    if (auto* pWriters = Peek<CBurnManager>(EHVTool::CDWriters); pWriters && pWriters->IsDriveBusy(CWString())) {
        AddToolsStopName(astrNames, u"CD burning");
        nMayStop = 0;
    }
    if (auto* pRip = Peek<CRipManager>(EHVTool::RipHelper); pRip && !pRip->IsIdle()) {
        AddToolsStopName(astrNames, u"CD ripping");
        nMayStop = 0;
    }
    if (auto* pDVD = Peek<CDVDRipHelper>(EHVTool::DVDRipHelper); pDVD && pDVD->IsEngineRunning()) {
        AddToolsStopName(astrNames, u"DVD ripping");
        nMayStop = 0;
    }
    // Either job gives the same single entry. nMayStop stays as it is, because StopToolsOfMode
    // resets this tool in both modes.
    if (auto* pSync = Peek<CSynchronizeDatabase>(EHVTool::SynchronizeDatabase)) {
        if (pSync->IsJobRunning(1) || pSync->IsJobRunning(3))
            AddToolsStopName(astrNames, u"Library import");
    }
    const struct {
        EHVTool m_eTool;
        const char16_t* m_pszName;
    } aDialogs[] = {
        {EHVTool::Recorder, u"Line-in recording"},
        {EHVTool::Converter, u"Format conversion"},
        {EHVTool::AudioAnalyzer, u"Audio analysis"},
    };
    // For these tools an existing window is enough to count as running and to block; whether work
    // is under way inside it is not asked.
    for (const auto& dialog : aDialogs) {
        if (ToolsStopWindowExists(Peek<CHVModelessTool>(dialog.m_eTool))) {
            AddToolsStopName(astrNames, dialog.m_pszName);
            nMayStop = 0;
        }
    }
    // The handheld engine and the TV recording below are listed without blocking, since
    // StopToolsOfMode ends both for a switch and for the exit.
    if (auto* pEngine = Peek<CHHManagerMap>(EHVTool::HandheldEngine); pEngine && pEngine->IsDeviceOperationInProgress())
        AddToolsStopName(astrNames, u"Handheld operation");
    if (auto* pTV = Peek<CTVManager>(EHVTool::TVControl); pTV && pTV->IsRecording())
        AddToolsStopName(astrNames, u"TV recording");
    if (auto* pTasks = Peek<CTasksArray>(EHVTool::TasksArray)) {
        // Task names are shown as the tasks give them, without Translate, and a single one is
        // enough to block.
        const CWStringArray astrTasks = pTasks->GetTaskNames();
        for (int i = 0; i < astrTasks.GetCount(); ++i)
            astrNames.Add(astrTasks[i]);
        if (!astrTasks.IsEmpty())
            nMayStop = 0;
    }

    if (!m_apWorkerThreads.empty()) {
        for (int i = 0; i < m_astrWorkerNames.GetCount(); ++i) {
            const CWString& strName = m_astrWorkerNames[i];
            astrNames.Add(strName.IsEmpty() ? Translate(CWString(u"Processing thread")) : strName);
        }
        // A worker thread can be stopped for the exit, never for a library switch. It must not
        // undo what a burn or a rip said: those cannot be stopped in either mode.
        if (nMode == kStopToolsLibrarySwitch)
            nMayStop = 0;
    }
    if (!m_apModelessWindows.empty()) {
        for (int i = 0; i < m_astrModelessNames.GetCount(); ++i) {
            const CWString& strName = m_astrModelessNames[i];
            astrNames.Add(strName.IsEmpty() ? Translate(CWString(u"Modeless window")) : strName);
        }
        nMayStop = 0;
    }
    // Unnamed workers share one fallback text, so two of them would otherwise show "Processing
    // thread" twice. The comparison works on the translated names.
    astrNames.RemoveDuplicates();
    return true;
}

// Returns true only when the tools may be stopped and the user answers Yes. With nMayStop 0 the
// user is merely told what is running, and the action is refused.
bool CHVToolsCore::ConfirmStopTools(CLogScope& scope, int nMode, const CWStringArray& astrNames, int nMayStop)
{
    const CWString strProgram = GetProductDisplayName();
    // The reason is registered before the message box opens, so it is in place while the question
    // waits for an answer. A failure is only logged and the question is still asked; StopTools
    // withdraws the reason after a refusal.
    if (nMode == kStopToolsExit) {
        const CWString strReason = CWString::FormatNew(
            Translate(CWString(u"%s is running these tools: %s.  If you continue, these tools "
                               u"will be stopped."))
                .GetString(),
            strProgram, astrNames.Join(u", "));
        if (!GetSystemEntryPoints().ShutdownBlockReasonCreate(GetCommandFrameWindow(), strReason))
            scope.Log(u"No shutdown inhibitor for: %s", strReason);
    }
    CWStringArray astrLines;
    for (int i = 0; i < astrNames.GetCount(); ++i)
        astrLines.Add(CWString(u"    ") + astrNames[i]);
    const CWString strList = astrLines.Join(u"\r\n");

    if (nMayStop == 1) {
        // The two translated halves are joined into one format string whose arguments go by
        // position: the first %s takes the program name, the second the list. A translation has to
        // keep exactly one %s in each half.
        const CWString strFormat =
            Translate(CWString(u"%s must stop running tools and discard any progress to continue with this "
                               u"action.\r\n\r\n")) +
            Translate(CWString(u"Running tools:\r\n%s\r\n\r\nAre you sure you want to continue?"));
        const int nAnswer = AskMessageBox(CWString::FormatNew(strFormat.GetString(), strProgram, strList),
                                          Translate(CWString(u"Confirm Action")), MB_YESNO, IDYES);
        return nAnswer == IDYES;
    }
    const CWString strFormat =
        Translate(CWString(u"%s can not perform this action while tools are running.\r\n\r\n")) +
        Translate(CWString(u"Running tools:\r\n%s\r\n\r\nPlease close any running tools and try again."));
    ShowMessageBox(CWString::FormatNew(strFormat.GetString(), strProgram, strList),
                   Translate(CWString(u"Information")));
    return false;
}

// Returns false only when the user was asked and the tools are kept. Without bAsk, nMayStop is not
// looked at: the names are logged and the stop goes ahead.
bool CHVToolsCore::StopTools(int nMode, bool bAsk)
{
    CLogScope scope(eLogGeneral, u"CHVToolsCore::StopTools");
    CWStringArray astrNames;
    int nMayStop = 1;
    GetRunningTools(nMode, astrNames, nMayStop);
    if (!astrNames.IsEmpty()) {
        if (bAsk && !ConfirmStopTools(scope, nMode, astrNames, nMayStop)) {
            // The tools are kept and the program runs on: the reason given to logind while
            // asking holds up no later shutdown. Going on, it lasts until the program ends.
            if (nMode == kStopToolsExit)
                (void)GetSystemEntryPoints().ShutdownBlockReasonDestroy();
            return false;
        }
        if (!bAsk)
            scope.Log(u"Stopping unasked: %s", astrNames.Join(u", "));
    }
    // Reached with an empty list too, because the steps below also reset tools that are idle and,
    // on exit, save settings.
    scope.Log(u"Stopping tools");
    StopToolsOfMode(scope, nMode);
    return true;
}

// The order is fixed: loader first, then the tools both modes give up, then downloads, then the
// steps for the exit alone. A mode that is neither switch nor exit only cancels the downloads.
void CHVToolsCore::StopToolsOfMode(CLogScope& scope, int nMode)
{
    const bool bSwitch = nMode == kStopToolsLibrarySwitch;
    const bool bExit = nMode == kStopToolsExit;
    const bool bKnownMode = bSwitch || bExit;

    scope.Log(u"Stopping loader thread");
    if (auto* pLoader = Peek<CLoaderThread>(EHVTool::LoaderThread)) {
        // A switch lets the loader finish its work and keeps the tool; the exit resets it without
        // that wait.
        if (bSwitch)
            pLoader->WaitUntilFinished();
        else if (bExit)
            ResetTool(EHVTool::LoaderThread);
    }
    // The stores hear of the switch once the loader has finished and before the tools below are
    // reset.
    if (bSwitch) {
        scope.Log(u"Informing the stores of a library switch");
        if (auto* pStores = Peek<CStoreManagerTool>(EHVTool::StoreManager))
            pStores->OnEvent(kStoreEventLibrarySwitch);
    }
    if (bKnownMode) {
        const struct {
            EHVTool m_eTool;
            const char16_t* m_pszLine;
        } aDeletes[] = {
            {EHVTool::SynchronizeDatabase, u"Destroying synchronize database"},
            {EHVTool::HandheldEngine, u"Destroying handheld engine"},
            {EHVTool::Podcasting, u"Destroying podcasting"},
            {EHVTool::Scheduler, u"Stopping scheduler"},
            {EHVTool::TVGuideScanner, u"Destroying TV guide scanner"},
        };
        // Tools are reset in table order, each logged beforehand, so the last log line names the
        // step in progress.
        for (const auto& step : aDeletes) {
            scope.Log(step.m_pszLine);
            ResetTool(step.m_eTool);
        }
        scope.Log(u"Stopping TV playback and recordings");
        // Playback ends first, then recording, and the tool itself goes last; pTV must not be used
        // after the reset. Without player access the recordings are still stopped.
        if (auto* pTV = Peek<CTVManager>(EHVTool::TVControl)) {
            if (IHVPlayerAccess* pPlayer = GetPlayerAccess())
                pPlayer->StopTVPlayback();
            pTV->StopRecordingManager();
            ResetTool(EHVTool::TVControl);
        }
    }
    if (bExit) {
        scope.Log(u"Unloading hotkeys");
        ResetTool(EHVTool::HotKeyHelper);
    }
    scope.Log(u"Cancelling downloads");
    if (auto* pQueue = Peek<CDownloadQueue>(EHVTool::DownloadQueue))
        pQueue->Cancel(-1, false);
    // Everything below is for the exit only; a library switch leaves the rippers and the
    // recent-command lists alone.
    if (!bExit)
        return;
    scope.Log(u"Stopping ripping");
    if (auto* pRip = Peek<CRipManager>(EHVTool::RipHelper))
        pRip->StopForExit();
    scope.Log(u"Stopping DVD ripping");
    if (auto* pDVD = Peek<CDVDRipHelper>(EHVTool::DVDRipHelper); pDVD && pDVD->IsEngineRunning())
        pDVD->StopEngine();
    scope.Log(u"Saving MRU information");
    if (auto* pMRU = Peek<CMRUCommandHelper>(EHVTool::MRUCommandHelper))
        pMRU->Save();
    // The list is written only while the preferences key is open, so this has to run before that
    // key is closed.
    if (auto* pSendTo = Peek<CMRUSendToInfo>(EHVTool::MRUSendToInfo); pSendTo && g_PreferencesKey.IsOpen())
        g_PreferencesKey.WriteString(u"Send To MRU", pSendTo->GetText());
}
