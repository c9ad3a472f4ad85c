/*
 * Ends the process in one ordered pass: the interface is saved and taken down first, then
 * playback, tools, the library and the core, and last the settings, the log and the process
 * itself. Cleanup drives it; the quit requests only choose its source text and power action. What
 * start-up hands in waits in file-level variables, so it has to be set before Cleanup runs. The
 * started flag goes up before the first part is torn down, so a nested call returns 0 instead of
 * repeating the steps.
 */
#include "app/startup/Shutdown.h"

#include <unistd.h>

#include <utility>

#include "app/core/HVCore.h"
#include "app/core/LibrarySaveReport.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/startup/CommandLine.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/StartupFrameSteps.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/browser/WebPage.h"
#include "platform/shell/PowerActions.h"
#include "playback/zones/PlayerCore.h"
#include "system/caches/CachedFiles.h"
#include "system/commands/HVCommand.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

namespace {

// The recently imported lists of the playlists database.
constexpr int kShutdownRecentlyImportedLists[] = {-1003, -1004};
// The product text that names the "Playing Now" history playlist.
constexpr int kShutdownPlayingNowHistoryText = 24;

bool g_bShutdownCleanupStarted = false;
// The frame steps and the mutex are plain pointers, not owned here, so both must outlive the
// cleanup.
SShutdownNeighbours g_shutdownNeighbours;
std::function<void(int)> g_fnShutdownTerminate;
std::function<void()> g_fnShutdownAutomation;
int g_nShutdownExitCode = 0;

// _exit skips static destructors and exit handlers, so whatever must survive has to be on disk
// before this call. With a test's function installed it returns, and so does Cleanup.
void ShutdownTerminate(int nExitCode)
{
    if (g_fnShutdownTerminate) {
        g_fnShutdownTerminate(nExitCode);
        return;
    }
    _exit(nExitCode);
}

// The settings and the log reach the disk before the process ends without destructors.
void ShutdownFlushToDisk()
{
    // The log stops last, so closing the settings can still write to it.
    ClosePreferencesKey();
    CloseSettingsRegistry();
    CDebugLog::Instance().Stop();
}

} // namespace

// True from the beginning of the cleanup, so code called by its own steps already sees the
// shutdown.
bool CHVShutdownHelper::IsShuttingDown()
{
    return g_bShutdownCleanupStarted;
}

void CHVShutdownHelper::ClearRunningFlag()
{
    // Opens a key of its own, so it works whether or not g_PreferencesKey is open.
    CSettingsKey key;
    if (!OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate))
        return;
    // Writes 0 and does not count down: after three starts without a clean end, the value goes
    // from 3 to 0, not to 2.
    key.WriteInt(kRunningCounterSetting, 0);
    (void)key.Flush();
}

// Needs the player core, the database core and the database together, and does nothing when one is
// absent. It can run more than once in a process, so each step has to cope with lists that are
// already empty or gone.
void CHVShutdownHelper::RunShutdownSettings()
{
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    HVDB* pDatabase = GetHVDB();
    if (!pPlayerCore || !GetDBCore() || !pDatabase)
        return;
    CSettingsHelper& settings = GetSettingsHelper();
    if (settings.GetInt(kClearPlayingNowOnExitSetting) != 0) {
        for (int nZone = 0; nZone < pPlayerCore->GetZoneCount(); ++nZone) {
            CCurPlaylistDB* pPlaylist = pDatabase->GetCPLDB(nZone);
            if (!pPlaylist)
                continue;
            // An empty array replaces the zone's files; the sort information is dropped with them,
            // so that the emptied list keeps no order from its old content.
            pPlaylist->SetFiles(CMediaInfoArray(pDatabase));
            pPlaylist->GetList().SetSortInfo(nullptr);
        }
    }
    const int nClearRecent = settings.GetInt(kClearRecentlyImportedOnExitSetting);
    CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB();
    if (!pPlaylists)
        return;
    // A value of 2 leaves both lists alone. A value of 1 passes true to the trim, and other
    // values, 0 among them, pass false.
    if (nClearRecent != 2) {
        for (int nList : kShutdownRecentlyImportedLists)
            pPlaylists->TrimRecentList(nList, nClearRecent == 1);
    }
    // The history playlist is deleted whatever the two settings say; an empty name ends the method
    // before the lookup.
    const CWString strHistory = GetProductText(kShutdownPlayingNowHistoryText);
    if (strHistory.IsEmpty())
        return;
    if (CRefPtr<CPlaylistEx> spHistory = pPlaylists->GetPlaylistByPath(strHistory))
        pPlaylists->DeletePlaylist(spHistory->GetID());
}

int CHVShutdownHelper::Cleanup(const CWString& strSource, bool bEndSession, int nPowerAction)
{
    // Held by pointer so that the scope can be closed by hand before the log is stopped; a plain
    // local would end only after that.
    auto spScope = std::make_unique<CLogScope>(eLogGeneral, u"CHVShutdownHelper::Cleanup");
    spScope->Log(u"Source: %s", strSource);
    // Stands before the guard, so an end of session that arrives during a running cleanup still
    // clears the flag. The system may kill the process before the later steps are reached.
    if (bEndSession && g_shutdownNeighbours.bRunCounted) {
        spScope->Log(u"Updating running flags (WM_ENDSESSION)");
        ClearRunningFlag();
    }
    if (g_bShutdownCleanupStarted)
        return 0;

    spScope->Log(u"Setting shutdown flags");
    // Raised before the hook and the frame steps, which may lead back here.
    g_bShutdownCleanupStarted = true;
    SetShutdownStarted(true);
    if (g_fnShutdownAutomation) {
        spScope->Log(u"Closing automation");
        g_fnShutdownAutomation();
    }

    // Read once and used to the end; the frame steps object must stay valid until DestroyFrame.
    IStartupFrameSteps* pFrame = g_shutdownNeighbours.pFrameSteps;
    CHVUICore* pUICore = GetUICore();
    if (pUICore && pFrame && GetCommandFrameWindow()) {
        spScope->Log(u"Deleting frame member objects");
        if (g_shutdownNeighbours.fnDeleteFileCommandReceiver)
            g_shutdownNeighbours.fnDeleteFileCommandReceiver();
        pFrame->DeleteFrameMembers();
        spScope->Log(u"Saving data from UI");
        HVCommand saveUI;
        saveUI.code = 34045;
        (void)SendHVCommand(saveUI);
        spScope->Log(u"Save window position");
        // The placement is stored before HideFrame, while the window is still as the user left it.
        pFrame->SaveWindowPosition();
        spScope->Log(u"Hiding UI");
        pFrame->HideFrame();
    }

    // Start-up's threads finish before playback stops and the objects they may use are destroyed.
    if (g_shutdownNeighbours.fnFinishStartupThreads)
        g_shutdownNeighbours.fnFinishStartupThreads();
    spScope->Log(u"Stopping playback");
    if (CHVPlayerCore* pPlayerCore = GetPlayerCore())
        pPlayerCore->StopAllZones();

    spScope->Log(u"Saving last exit mode");
    if (pUICore) {
        // Written while the UI core still exists, since g_pCore is reset further down.
        g_PreferencesKey.WriteInt(kLastUIModeSetting, NormalizeUIMode(pUICore->GetMode()));
        (void)g_PreferencesKey.Flush();
    }

    spScope->Log(u"Destroying UI");
    CWebPage::PrepareEngineForExit();
    if (pUICore && pFrame)
        pFrame->DestroyMainUI();

    spScope->Log(u"Shutting down tools");
    // The loader stops before the library is unloaded, so it cannot work on a database that is
    // going away.
    if (pFrame)
        pFrame->StopLoader();
    if (CHVToolsCore* pToolsCore = GetToolsCore())
        pToolsCore->Destroy();

    spScope->Log(u"Running shutdown settings");
    // Has to run before ClearZones and Unload: it walks the zones, and its changes to the lists
    // belong in the library's last save.
    RunShutdownSettings();

    if (CHVPlayerCore* pPlayerCore = GetPlayerCore()) {
        spScope->Log(u"Destroying player core");
        pPlayerCore->ClearZones();
    }
    if (HVDB* pDatabase = GetHVDB(); pDatabase && GetDBCore()) {
        spScope->Log(u"Unloading database");
        const CWString strFolder = pDatabase->GetLibraryFolder();
        // The last save is told even after an earlier failure was: this one loses the run's changes.
        if (!pDatabase->Unload(true)) {
            ReportLibraryNotSaved(strFolder, !bEndSession, pDatabase->GetSaveError());
            // The failed save does not stop the shutdown; it only changes the code that
            // ShutdownTerminate receives at the end.
            SetShutdownExitCode(kCommandLineExitNotSaved);
        }
    }

    // The RAW pictures converted during the run may have taken the cache past its limit.
    CRawImageCacheHelper().PruneCache();

    spScope->Log(u"Unloading skinning");
    if (IToolsModule* pTools = CToolsModule::GetLoaded()) {
        if (CVXSkinning* pSkinning = pTools->GetSkinning(false))
            pSkinning->ReleaseUnused();
    }

    spScope->Log(u"Deleting HV core");
    // Nothing below uses pUICore or the player and database objects any more.
    g_pCore.Reset();

    spScope->Log(u"Updating running flags");
    // Cleared only after the library has been unloaded, so a crash in the steps above leaves the
    // count raised for the next start to see. It also comes before the mutex is released: a
    // waiting second start could otherwise count itself and have that count wiped here.
    if (g_shutdownNeighbours.bRunCounted)
        ClearRunningFlag();
    if (g_shutdownNeighbours.pInstanceMutex)
        g_shutdownNeighbours.pInstanceMutex->Reset();

    // The companion modules stay loaded: the process ends next, and unloading code that
    // static objects still point into buys nothing.
    spScope->Log(u"Deleting global objects");
    if (pFrame)
        pFrame->DestroyFrame();
    SetCommandFrameWindow(nullptr);
    // Closes the log scope while the log still runs.
    spScope.reset();

    // The action is requested after the library and the core are gone, but before the log stops,
    // so its result can still be logged.
    if (nPowerAction != kNoPowerAction)
        LogLine(eLogGeneral, u"CHVShutdownHelper::Cleanup", u"Power action %s: %s",
                CWString(GetPowerActionName(nPowerAction)),
                CWString(PerformPowerAction(nPowerAction) ? u"asked" : u"not available"));
    ShutdownFlushToDisk();
    ShutdownTerminate(g_nShutdownExitCode);
    // Reached only when a test has replaced the process end.
    return 1;
}

void SetShutdownAutomationHook(std::function<void()> fnHook)
{
    g_fnShutdownAutomation = std::move(fnHook);
}

void SetShutdownNeighbours(SShutdownNeighbours neighbours)
{
    g_shutdownNeighbours = std::move(neighbours);
}

void SetShutdownExitCode(int nExitCode)
{
    g_nShutdownExitCode = nExitCode;
}

void RequestShutdown()
{
    (void)CHVShutdownHelper::Cleanup(kShutdownSourceClose, false, kNoPowerAction);
}

void ExecuteShutdownCommand(int nPowerAction)
{
    (void)CHVShutdownHelper::Cleanup(kShutdownSourceCommand, false, nPowerAction);
}

void SetShutdownTerminatorForTests(std::function<void(int)> fnTerminate)
{
    g_fnShutdownTerminate = std::move(fnTerminate);
}

// The terminator and the automation hook stay installed; a test that set them clears them with an
// empty function. The fresh neighbours have bRunCounted true again.
void ResetShutdownForTests()
{
    g_bShutdownCleanupStarted = false;
    g_nShutdownExitCode = 0;
    g_shutdownNeighbours = SShutdownNeighbours();
    SetShutdownStarted(false);
}
