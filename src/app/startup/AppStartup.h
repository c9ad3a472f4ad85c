#pragma once
// The program's start-up in its fixed order of steps (InitInstance), the message loop, and
// ExitInstance, which hands over to the shutdown. Every step that fails ends the start-up;
// ExitInstance and the shutdown still run, with whatever exists by then.
// Steps that only make sense on Windows (OLE, ActiveX containment, the common controls, COM
// registration, the operating-system check, ASPI, the MUICache, the class library's profile)
// have nothing to do here and are skipped; the steps whose part of the program is not built
// yet (the skin) log that they were skipped.
// Thread: the UI thread (the one that runs main).

#include <functional>
#include <memory>
#include <thread>

#include "app/application/PlayerApp.h"
#include "app/startup/AppCommandLineActions.h"
#include "app/startup/CommandLine.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/StartupFrameSteps.h"

class CEndSessionSignalWatcher;

// The setting that lets several instances run at once.
inline constexpr char16_t kAllowMultipleInstancesSetting[] = u"General - Allow Multiple Instances";
inline constexpr char16_t kRunsAfterInstallSetting[] = u"Install - Number Runs After Last Install";
inline constexpr char16_t kRunsTotalSetting[] = u"Install - Number Runs Total";
inline constexpr char16_t kPartyModeSetting[] = u"Party Mode";
// Numbered settings of start-up.
inline constexpr int kShowSplashSetting = 13;
inline constexpr int kStartupRunModeSetting = 21;

class CAppStartup final : public IStartupFrameHost {
public:
    // pFrameSteps null: the headless frame. The object must outlive the program's run.
    explicit CAppStartup(SCommandLine commandLine, IStartupFrameSteps* pFrameSteps = nullptr);
    ~CAppStartup() override;
    CAppStartup(const CAppStartup&) = delete;
    CAppStartup& operator=(const CAppStartup&) = delete;

    // The user's locale, and the media framework starting to load beside everything after it.
    // The entry point calls it as soon as the environment is set, before any other thread;
    // InitInstance calls it too, and only the first call acts.
    static void StartEarlySteps();
    // The start-up steps; false when the program ends.
    [[nodiscard]] bool InitInstance();
    // The message loop, until WM_QUIT or the end of the shutdown.
    void RunMessageLoop();
    // The shutdown, which ends the process; 1 where a test replaced the process end.
    int ExitInstance();
    // InitInstance, the loop when it succeeded, and ExitInstance.
    int Run();

    // Takes SIGTERM, SIGINT and SIGHUP as the end of the session: the shutdown runs on the UI
    // thread. Call BlockEndSessionSignals first, before any thread exists.
    void WatchEndSessionSignals();
    // Runs just before the main frame is made: the program chooses its display there.
    void SetDisplayChooser(std::function<void()> fnChooseDisplay) { m_fnChooseDisplay = std::move(fnChooseDisplay); }
    // Loads the program's own skin when the tools module has no skinning engine; true when a
    // skin is in use.
    void SetSkinLoader(std::function<bool()> fnLoadSkin) { m_fnLoadSkin = std::move(fnLoadSkin); }

    bool OnFrameMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    CHVPlayerApp& GetApp() { return m_app; }
    CAppCommandLineActions& GetActions() { return m_actions; }
    HWND GetFrameWindow() const { return m_hFrame; }
    int GetRequestedUIMode() const { return m_nRequestedMode; }
    bool IsServerMode() const { return m_bServerMode; }
    // The start did what it came for and already asked to end (nothing to play, no display).
    bool IsEndingAtOnce() const { return m_bEndingAtOnce; }
    bool IsHiddenStart() const { return m_bHiddenStart; }
    bool IsStartedForAutomation() const { return m_bStartedForAutomation; }

private:
    bool RunSteps();
    bool CheckSingleInstance();
    void ReportHandedOverFiles(const CWString& strCommandLine);
    void CountRuns();
    // The preferences key and the numbered settings over it, made by the core's factory.
    bool LoadOptionsHelper();
    // The automation switches: false when this start only (un)registered the program.
    bool InitializeAutomation();
    void CleanUpPreviousInstalls();
    void LoadGlobalSettings();
    bool CreatePlayerCore();
    void ProcessStartupSettings();
    bool LoadLibrary();
    // The display the program's windows go to, chosen once (for the splash, else for the main frame).
    void ChooseDisplay();
    bool CreateMainFrame();
    void ShowStartupView();
    void ShowFailureMessage(const char16_t* pszTemplate);
    void StartFilenameLookup();
    void FinishFilenameLookup();
    // Once: the command line's file opened ahead in its zone (CCommandLinePlayer::Preroll).
    void PrerollCommandLineFile();
    // Waits for the preparing threads (views, playback engines) and the file-name lookup.
    void FinishStartupThreads();

    SCommandLine m_commandLine;
    CHeadlessFrameSteps m_headlessFrame;
    IStartupFrameSteps* m_pFrameSteps;
    CHVPlayerApp m_app;
    CAppCommandLineActions m_actions;
    CInstanceMutex m_instanceMutex;
    CInstanceReceivers m_receivers;
    std::unique_ptr<CEndSessionSignalWatcher> m_spSignalWatcher;
    std::function<void()> m_fnChooseDisplay;
    bool m_bDisplayChosen = false;
    std::function<bool()> m_fnLoadSkin;
    std::jthread m_filenameLookup;
    HWND m_hFrame = nullptr;
    int m_nRequestedMode = kUIModeUnset;
    bool m_bShowSplash = false;
    bool m_bServerMode = false;
    bool m_bEndingAtOnce = false;
    bool m_bHiddenStart = false;
    bool m_bStartedForAutomation = false;
    bool m_bFirstRunAfterInstall = false;
    bool m_bRunCounted = false;
    bool m_bPrerollTried = false;
};
