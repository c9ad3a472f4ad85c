#include "app/startup/AppStartup.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "app/application/CrashLogger.h"
#include "app/application/StartupStatics.h"
#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SessionEndWatcher.h"
#include "app/startup/CommandLine.h"
#include "app/startup/CommandLineFiles.h"
#include "app/startup/EndSessionSignal.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/Shutdown.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/UiThread.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/folders/ProcessInfo.h"
#include "system/ipc/PostString.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsStrings.h"
#include "system/net/HttpRequest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/SortingOptions.h"
#include "system/tools/StringHelper.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"

namespace {

// A waited-for import that the signal ends says how far it came, and the exit code tells it.
void ReportImportStoppedBySignal(int nSignal)
{
    CHVToolsCore* pTools = GetToolsCore();
    CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(false) : nullptr;
    int nTaken = 0;
    int nFound = 0;
    if (!pImport || !pImport->GetWaitedImportProgress(nTaken, nFound))
        return;
    const CWString strText = CWString::FormatNew(u"Import stopped by signal after %d of %d files", nTaken, nFound);
    LogLine(eLogGeneral, u"CAppStartup", u"%s", strText);
    std::fprintf(stderr, "%s\n", strText.ToUtf8().c_str());
    std::fflush(stderr);
    SetShutdownExitCode(kCommandLineExitSignalBase + nSignal);
}

constexpr int kStartupPartyModeOption = 6;
constexpr int kStartupSplashOption = 61;

// Ends the start-up: the scope's leave line is written by its destructor.
bool StartupEnd(CLogScope* pScope, const char16_t* pszLine)
{
    if (pScope && pszLine)
        pScope->Log(u"%s", CWString(pszLine));
    return false;
}

} // namespace

CAppStartup::CAppStartup(SCommandLine commandLine, IStartupFrameSteps* pFrameSteps)
    : m_commandLine(std::move(commandLine)), m_pFrameSteps(pFrameSteps ? pFrameSteps : &m_headlessFrame)
{
}

CAppStartup::~CAppStartup() = default;

void CAppStartup::StartEarlySteps()
{
    static bool s_bStarted = false;
    if (s_bStarted)
        return;
    s_bStarted = true;
    // The user's locale, but numbers in files and settings keep the "C" conventions.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // The media framework starts beside every step from here: a play request of the command
    // line comes after the library, and finds the engines ready. Started after the locale,
    // which the framework reads (setlocale is not safe beside other threads).
    StartPreparingPlaybackEngines();
}

bool CAppStartup::InitInstance()
{
    // ActiveX containment and the common controls: the platform layer needs none.
    StartEarlySteps();
    // No global generator to seed: each user of randomness owns a seeded one.
    InstallTopLevelExceptionFilter(&m_app.GetCurrentMessage());
    CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
    if (!AttachUiThread())
        return false;
    // Drag and drop on the UI thread: from here on drops from the desktop reach the windows.
    if (FAILED(OleInitialize(nullptr)))
        LogLine(eLogGeneral, u"CHVPlayerApp::InitInstance", u"Drag and drop did not start");

    // The tools module first: every later step may translate or ask the product.
    if (!CToolsModule::Load()) {
        LogLine(eLogGeneral, u"CHVPlayerApp::InitInstance", u"The tools module did not load");
        return false;
    }
    // The other modules are loaded by their first user. The debug log starts after the
    // single-instance check: a second start must not rotate the running
    // instance's log away.
    InstallHttpUrlLoader();
    CThreadNotificationWindow::EnsureCreated();

    m_commandLine.strCommandLine.TrimChar(u'"');
    if (!OpenPreferencesKey())
        return false;
    if (g_PreferencesKey.ReadInt(kAllowMultipleInstancesSetting, 0) == 0 && !CheckSingleInstance())
        return false;

    // Starting the log rotates its files; it starts before the first question, whose answer
    // it keeps when no desktop can show it.
    CDebugLog::Instance().Start();
    // The counter is on disk before anything else can fail: a crash must find it.
    SResetSettingsServices resetServices = InstalledResetSettingsServices();
    resetServices.fnCanShowDialog = [] { return IsInteractiveDesktop(); };
    (void)CheckIncompleteShutdown(resetServices);
    (void)g_PreferencesKey.Flush();
    m_bRunCounted = true;
    // The steps' many settings writes reach the file once, when the steps are done.
    CSettingsWriteBatch writes;
    CountRuns();
    // What the frame waits for loads beside the steps up to it.
    m_pFrameSteps->StartPreparingViews();
    return RunSteps();
}

bool CAppStartup::CheckSingleInstance()
{
    // The UI-mode switches empty the text, as they do at start-up: their files are dropped.
    SCommandLine copy = m_commandLine;
    const int nMode = GetStartupUIMode(copy, kUIModeUnset, false, false).nMode;
    const ESecondInstanceOutcome eOutcome = CheckSecondInstance(m_instanceMutex, nMode, copy.strCommandLine);
    if (eOutcome == ESecondInstanceOutcome::HandedOver)
        ReportHandedOverFiles(copy.strCommandLine);
    return eOutcome == ESecondInstanceOutcome::FirstInstance || eOutcome == ESecondInstanceOutcome::BecameOnlyInstance;
}

void CAppStartup::ReportHandedOverFiles(const CWString& strCommandLine)
{
    // The running instance tells the rest on its own terminal and log; what is missing here is
    // told to this start's user too, and ends this start with the code that says so.
    const std::vector<CWString> aFiles = GetCommandLineFiles(strCommandLine);
    size_t nUsable = 0;
    for (const CWString& strFile : aFiles) {
        const SCommandLineFileCheck check = CheckCommandLineFile(strFile);
        if (check.eState == ECommandLineFile::File || check.eState == ECommandLineFile::Folder)
            ++nUsable;
        else
            ReportCommandLineProblem(DescribeCommandLineFile(strFile, check));
    }
    if (!aFiles.empty() && nUsable == 0)
        SetShutdownExitCode(kCommandLineExitNothingPlayed);
}

void CAppStartup::CountRuns()
{
    CSettingsKey key;
    if (!OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate)) {
        m_bFirstRunAfterInstall = true;
        NoteFirstRunAfterInstall(true);
        return;
    }
    const int nAfterInstall = key.ReadInt(kRunsAfterInstallSetting, 0);
    const int nTotal = key.ReadInt(kRunsTotalSetting, 0);
    m_bFirstRunAfterInstall = nAfterInstall == 0;
    NoteFirstRunAfterInstall(m_bFirstRunAfterInstall);
    key.WriteInt(kRunsAfterInstallSetting, nAfterInstall + 1);
    key.WriteInt(kRunsTotalSetting, nTotal + 1);
}

bool CAppStartup::RunSteps()
{
    CLogScope scope(eLogGeneral, u"CHVPlayerApp::InitInstance");
    scope.Log(u"Pre-logging time: %d ms", static_cast<int>(GetTickCount() - GetStartTick()));

    // Nothing to register; the program's objects are known to it at build time.
    scope.Log(u"Registering objects");

    scope.Log(u"Creating HV core");
    g_pCore.Reset(new (std::nothrow) CHVPlayerAppCore);
    if (!g_pCore)
        return StartupEnd(&scope, u"Failed to create global core.");
    (void)g_pCore->Create();

    scope.Log(u"Loading options helper");
    if (!LoadOptionsHelper())
        return StartupEnd(&scope, nullptr);

    scope.Log(u"Initializing automation SDK");
    if (!InitializeAutomation())
        return StartupEnd(&scope, nullptr);

    scope.Log(u"Checking for proper installation");
    if (GetInstallFolder().GetLength() < 5) {
        ShowFailureMessage(u"%s was not installed correctly for the current user.\r\n\r\nPlease reinstall %s");
        return StartupEnd(&scope, nullptr);
    }
    // The operating-system check and ASPI have no counterpart here.
    scope.Log(u"Setting up ASPI");

    scope.Log(u"Loading global settings");
    LoadGlobalSettings();

    scope.Log(u"Loading translation engine");
    (void)GetTranslationHelper();

    scope.Log(u"Cleaning up any previous installs");
    CleanUpPreviousInstalls();
    // Shared memory outlives the process that made it: blocks of ended runs go here.
    scope.Log(u"Removed the visualization data of %d ended processes", RemoveDeadVisualizationBlocks());

    if (!m_actions.GetExecutor().RunEarlySwitches(m_commandLine.strCommandLine))
        return StartupEnd(&scope, nullptr);

    scope.Log(u"Creating skinning engine");
    // Without a skinning engine the windows draw unskinned; that is no reason to stop.
    IToolsModule* pTools = CToolsModule::GetLoaded();
    const bool bModuleSkinning = pTools && pTools->GetSkinning(true);
    scope.Log(u"Loading skin");
    if (!bModuleSkinning && !(m_fnLoadSkin && m_fnLoadSkin()))
        scope.Log(u"No skinning engine: unskinned");

    scope.Log(u"Creating player core");
    if (!CreatePlayerCore()) {
        scope.Log(u"Failed to create player core -- must exit");
        ShowFailureMessage(u"%s failed to load due to a player core failure.\r\n\r\nPlease reinstall %s.");
        return StartupEnd(&scope, nullptr);
    }

    scope.Log(u"Processing startup settings");
    ProcessStartupSettings();

    scope.Log(u"Creating resource helper");
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        pShortcuts->LoadResourceFiles();

    // The file the command line plays opens in its zone's engine beside the library's load and
    // the main window's making, so that the line's Play after them is heard at once: before the
    // library when the media framework has started by then, else after it.
    if (ArePlaybackEnginesPrepared())
        PrerollCommandLineFile();

    scope.Log(u"Loading library");
    if (!LoadLibrary())
        return StartupEnd(&scope, u"Failed to load library -- must exit");
    StartFilenameLookup();
    PrerollCommandLineFile();

    scope.Log(u"Creating main UI");
    if (!CreateMainFrame()) {
        scope.Log(u"Failed to create main UI -- must exit");
        ShowFailureMessage(u"%s failed to load due to a UI core failure.\r\n\r\nPlease reinstall %s.");
        return StartupEnd(&scope, nullptr);
    }
    m_app.SetMainWindow(m_hFrame);

    scope.Log(u"Updating and showing UI");
    if (!m_bHiddenStart && !m_bServerMode)
        m_pFrameSteps->ShowFrame();
    scope.Log(u"Updating after database load");

    scope.Log(u"Processing command line");
    FinishFilenameLookup();
    const bool bExecuted = m_actions.GetExecutor().ExecuteCommandLine(m_commandLine.strCommandLine, false);
    m_actions.GetPlayer().DropUnplayedPreroll();
    if (!bExecuted)
        return StartupEnd(&scope, nullptr);
    if (m_actions.GetPlayer().HasPlayedNothing() || m_actions.GetExecutor().CouldNotAct()) {
        SetShutdownExitCode(kCommandLineExitNothingPlayed);
        // Without a display nobody can do more with this start than what it came for.
        if (!IsInteractiveDesktop()) {
            scope.Log(u"Nothing to do and no display: ending");
            PostHVCommandArgs(HVC_EXIT, 1);
            m_bEndingAtOnce = true;
        }
    }

    (void)m_actions.GetPlayer().PlayStartupMedia();

    CHVUICore* pUICore = GetUICore();
    if (pUICore && pUICore->GetMode() == kUIModeUnset)
        pUICore->SetMode(m_nRequestedMode, nullptr, 0, 1, -1);

    scope.Log(u"Showing startup view");
    ShowStartupView();

    m_pFrameSteps->SetSplashCloseTime();

    if (auto result = m_receivers.CreateFileCommands(m_hFrame); !result)
        scope.Log(u"No file-command receiver: %s", CWString::FromUtf8(result.Error().m_strMessage));
    if (auto result = m_receivers.CreateHandOver(m_hFrame); !result)
        scope.Log(u"No hand-over receiver: %s", CWString::FromUtf8(result.Error().m_strMessage));

    scope.Log(u"Starting loader thread");
    m_pFrameSteps->StartLoader();
    return true;
}

bool CAppStartup::InitializeAutomation()
{
    CLogScope scope(eLogSDK, u"CHVPlayerApp::InitializeAutomation");
    m_bStartedForAutomation = m_commandLine.HasFlag(ESwitchId::Embedding) ||
                              m_commandLine.HasFlag(ESwitchId::Automation);
    // The entry point wrote or removed the automation record already: this start ends.
    if (m_commandLine.HasFlag(ESwitchId::Register) || m_commandLine.HasFlag(ESwitchId::Regserver) ||
        m_commandLine.HasFlag(ESwitchId::Unregister) || m_commandLine.HasFlag(ESwitchId::Unregserver)) {
        scope.Log(u"Registration done: ending");
        return false;
    }
    return true;
}

bool CAppStartup::LoadOptionsHelper()
{
    if (!g_PreferencesKey.IsOpen() && !OpenPreferencesKey())
        return false;
    CHVFactory* pFactory = GetFactory();
    if (!HasInstalledSettingsHelper() && pFactory)
        InstallSettingsHelper(pFactory->CreateSettingsHelper(g_PreferencesKey));
    return HasInstalledSettingsHelper();
}

void CAppStartup::LoadGlobalSettings()
{
    ApplySortingOptions();
}

void CAppStartup::CleanUpPreviousInstalls()
{
    std::error_code error;
    const std::filesystem::path temp(GetTempFolder().ToUtf8());
    // The temporary folder is ours alone: only its contents go, never a link's target.
    if (!temp.empty() && std::filesystem::is_directory(std::filesystem::symlink_status(temp, error)))
        std::filesystem::remove_all(temp, error);
    std::filesystem::create_directories(temp, error);
    // Where packages copy their data and plug-ins; a read-only installation keeps what it has.
    const std::filesystem::path install(GetInstallFolder().ToUtf8());
    for (const char* pszFolder : {"Data", "Plugins"})
        std::filesystem::create_directory(install / pszFolder, error);
    CSettingsKey plugins;
    if (OpenSettingsKey(u"Plugins\\Input", plugins))
        (void)plugins.DeleteValue(u"MP2");
}

bool CAppStartup::CreatePlayerCore()
{
    SPlayerZoneServices services;
    services.fnCreateEngine = [](HWND hZoneWnd, VXPlaybackEngineSink* pSink) {
        return CreateVXPlaybackEngine(hZoneWnd, pSink);
    };
    // The zones' mode commands go to the UI core.
    services.fnGetUIMode = [] {
        const CHVUICore* pUICore = GetUICore();
        return pUICore ? NormalizeUIMode(pUICore->GetMode()) : 0;
    };
    services.fnSetUIMode = [](int nMode, int nZone) {
        if (CHVUICore* pUICore = GetUICore())
            pUICore->SetMode(nMode, nullptr, 0, 0, nZone);
    };
    services.fnRefreshFrameTitle = [] {
        if (CMainFrame* pFrame = GetMainFrame()) {
            pFrame->UpdateTitle();
            pFrame->UpdateTrayTip();
        }
    };
    AddPlayerZoneServices(std::move(services));
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    return pPlayerCore && pPlayerCore->CreateZones();
}

void CAppStartup::ProcessStartupSettings()
{
    const int nRunMode = GetSettingsHelper().GetInt(kStartupRunModeSetting);
    bool bServerMode = false;
    if (m_commandLine.HasFlag(ESwitchId::Boot)) {
        m_commandLine.strCommandLine.Empty();
        bServerMode = nRunMode == 2 || nRunMode == 3;
        m_bHiddenStart = nRunMode == 2;
    } else if (m_commandLine.HasFlag(ESwitchId::Quillon)) {
        m_commandLine.strCommandLine.Empty();
        bServerMode = true;
        m_bHiddenStart = true;
    } else {
        bServerMode = nRunMode == 2 || nRunMode == 3;
    }
    if (bServerMode) {
        if (CHVToolsCore* pToolsCore = GetToolsCore()) {
            if (CServerModeHelper* pServerMode = pToolsCore->GetServerModeHelper(true))
                pServerMode->SetServerMode(true);
        }
    }
    m_bServerMode = bServerMode;

    const SStartupUIMode mode = GetStartupUIMode(m_commandLine, GetSettingsHelper().GetInt(kStartupModeSetting),
                                                 m_bStartedForAutomation, m_bHiddenStart);
    m_nRequestedMode = mode.nMode;
    m_bShowSplash = mode.bShowSplash;
    if (!m_bShowSplash || GetSettingsHelper().GetInt(kShowSplashSetting) == 0 ||
        m_commandLine.strCommandLine.IsNotEmpty() || !GetProductOption(kStartupSplashOption))
        return;
    const CWString strImage = FindDataFile(u"image:Startup");
    if (strImage.IsEmpty())
        return;
    // The splash shows on the display the main window will use.
    ChooseDisplay();
    m_pFrameSteps->ShowSplash(strImage);
}

bool CAppStartup::LoadLibrary()
{
    const int nPartyMode = GetProductOption(kStartupPartyModeOption) ? g_PreferencesKey.ReadInt(kPartyModeSetting, 0)
                                                                     : 0;
    const bool bReadOnly = m_commandLine.HasFlag(ESwitchId::LibraryReadOnly);
    if (LoadDefaultLibrary(bReadOnly, nPartyMode) != eLibraryLoadFailed)
        return true;
    const HVDB* pDatabase = GetHVDB();
    const CWString strError = pDatabase && pDatabase->GetLastError().IsNotEmpty()
                                  ? pDatabase->GetLastError()
                                  : Translate(u"The library could not be loaded.");
    ReportProblem(strError, Translate(u"Warning"));
    SetShutdownExitCode(kCommandLineExitNoLibrary);
    return false;
}

// The files of the command line are looked up in the library by name: with a large library the
// lookup takes longer to build than the main window, so it is built beside it.
void CAppStartup::StartFilenameLookup()
{
    HVDB* pDatabase = GetHVDB();
    if (m_commandLine.strCommandLine.IsEmpty() || !pDatabase || m_filenameLookup.joinable())
        return;
    m_filenameLookup = std::jthread([pDatabase] { pDatabase->GetFileMap()->PrepareFindByFilename(); });
}

void CAppStartup::PrerollCommandLineFile()
{
    if (m_bPrerollTried)
        return;
    m_bPrerollTried = true;
    (void)m_actions.GetPlayer().Preroll(m_commandLine.strCommandLine);
}

void CAppStartup::FinishFilenameLookup()
{
    if (m_filenameLookup.joinable())
        m_filenameLookup.join();
}

void CAppStartup::ChooseDisplay()
{
    if (m_fnChooseDisplay && !std::exchange(m_bDisplayChosen, true))
        m_fnChooseDisplay();
}

bool CAppStartup::CreateMainFrame()
{
    ChooseDisplay();
    m_hFrame = m_pFrameSteps->CreateMainFrame(m_nRequestedMode, *this);
    if (!m_hFrame)
        return false;
    SetCommandFrameWindow(m_hFrame);
    SShutdownNeighbours neighbours;
    neighbours.pFrameSteps = m_pFrameSteps;
    neighbours.pInstanceMutex = &m_instanceMutex;
    neighbours.fnDeleteFileCommandReceiver = [this] { m_receivers.Destroy(); };
    neighbours.fnFinishStartupThreads = [this] { FinishStartupThreads(); };
    neighbours.bRunCounted = m_bRunCounted;
    SetShutdownNeighbours(std::move(neighbours));
    return true;
}

void CAppStartup::ShowStartupView()
{
    CHVUICore* pUICore = GetUICore();
    const CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
    if ((pTab && pTab->GetCurrentViewWindow()) || m_bHiddenStart)
        return;
    if (CHVFlavor* pFlavor = GetFlavor())
        (void)pFlavor->ShowStartupViews();
}

void CAppStartup::ShowFailureMessage(const char16_t* pszTemplate)
{
    const CWString strName = GetProductDisplayName();
    ShowMessageBox(CWString::FormatNew(Translate(pszTemplate).GetString(), strName, strName), Translate(u"Warning"));
}

void CAppStartup::RunMessageLoop()
{
    while (m_app.PumpMessage()) {
    }
}

void CAppStartup::FinishStartupThreads()
{
    m_pFrameSteps->FinishPreparingViews();
    FinishPreparingPlaybackEngines();
    FinishFilenameLookup();
}

int CAppStartup::ExitInstance()
{
    FinishStartupThreads();
    // A start-up that ended before the frame still reaches the mutex.
    if (!m_hFrame) {
        SShutdownNeighbours neighbours;
        neighbours.pInstanceMutex = &m_instanceMutex;
        neighbours.bRunCounted = m_bRunCounted;
        SetShutdownNeighbours(std::move(neighbours));
    }
    (void)CHVShutdownHelper::Cleanup(kShutdownSourceExitInstance, false, kNoPowerAction);
    return 1;
}

int CAppStartup::Run()
{
    if (InitInstance())
        RunMessageLoop();
    return ExitInstance();
}

void CAppStartup::WatchEndSessionSignals()
{
    m_spSignalWatcher = std::make_unique<CEndSessionSignalWatcher>([this](int nSignal) {
        LogLine(eLogGeneral, u"CAppStartup", u"Signal %d: end of session", nSignal);
        ReportImportStoppedBySignal(nSignal);
        // A main frame ends the session its own way first; the cleanup after it is then a no-op
        // but for the running flag, and is the whole end where the frame takes no part.
        RunOutsideModalLoops(
            [this] {
                EndSessionThroughFrame(m_hFrame, u"signal");
                (void)CHVShutdownHelper::Cleanup(kShutdownSourceEndSession, true, kNoPowerAction);
            },
            kSessionEndPatienceMs);
    });
}

bool CAppStartup::OnFrameMessage(HWND, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_HVCOMMAND_RECORD:
        nResult = RunHVCommandRecord(wParam, lParam);
        return true;
    case WM_HVCOMMAND:
        if (static_cast<int>(wParam) == HVC_SECOND_INSTANCE_LAUNCHED) {
            // The general command handler answers a second start through the command bus; a
            // program without one answers here.
            CHVToolsCore* pTools = GetToolsCore();
            if (!pTools || !pTools->GetGeneralCommandHandler() ||
                SendHVCommandArgs(HVC_SECOND_INSTANCE_LAUNCHED, lParam) == 0)
                HandleSecondInstanceLaunched(static_cast<int>(lParam), m_actions);
            nResult = 1;
            return true;
        }
        return false;
    case kPostStringMessage:
        nResult = m_receivers.OnFileCommand(wParam, lParam, m_actions) ? 1 : 0;
        return true;
    default:
        return false;
    }
}
