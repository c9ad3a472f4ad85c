#pragma once
// The program ends in one place, CHVShutdownHelper::Cleanup: the end of the message loop, the
// frame's close, the end of the session (SIGTERM) and command 27001 all lead there. It runs
// once, saves the user's data first, sets "Kelbrin Running" back to 0, writes "Last UI Mode",
// and ends the process itself with _exit after the settings and the debug log are written (exit
// code 0 unless start-up set another): the static objects' destructors never run.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"

class CInstanceMutex;
class IStartupFrameSteps;

inline constexpr int HVC_SHUTDOWN = 27001;
inline constexpr int kNoPowerAction = -1;
inline constexpr char16_t kLastUIModeSetting[] = u"Last UI Mode";
// Numbered settings read by RunShutdownSettings.
inline constexpr int kClearRecentlyImportedOnExitSetting = 29;
inline constexpr int kClearPlayingNowOnExitSetting = 30;

// The source texts of the callers.
inline constexpr char16_t kShutdownSourceExitInstance[] = u"CHVPlayerApp - ExitInstance";
inline constexpr char16_t kShutdownSourceClose[] = u"CMainFrame - Close(...)";
inline constexpr char16_t kShutdownSourceEndSession[] = u"CMainFrame - OnEndSession(...)";
inline constexpr char16_t kShutdownSourceCommand[] = u"HVC_SHUTDOWN";

class CHVShutdownHelper {
public:
    // The ordered shutdown. Does not return when it runs (the process ends with its exit code);
    // 0 when a cleanup already ran. bEndSession clears the running flag first, even then.
    static int Cleanup(const CWString& strSource, bool bEndSession, int nPowerAction);
    // "Kelbrin Running" = 0 in "Properties", written to disk at once.
    static void ClearRunningFlag();
    // The user's clean-up-at-exit options; also run when closing only hides the program.
    static void RunShutdownSettings();
    // A cleanup has started; never cleared.
    static bool IsShuttingDown();
};

// What the cleanup reaches beyond the core; start-up hands them in (null: none).
struct SShutdownNeighbours {
    IStartupFrameSteps* pFrameSteps = nullptr;
    CInstanceMutex* pInstanceMutex = nullptr;
    // Deletes the frame's file-command receiver.
    std::function<void()> fnDeleteFileCommandReceiver;
    // Waits for the threads start-up began (the playback engines, the file-name lookup): the
    // process ends without destructors, and must not end under them.
    std::function<void()> fnFinishStartupThreads;
    // This process counted its start in "Kelbrin Running". A second start that handed over
    // before counting leaves the running instance's count alone.
    bool bRunCounted = true;
};
void SetShutdownNeighbours(SShutdownNeighbours neighbours);
// Run first in the cleanup, once the shutdown flags are set: automation closes its socket so
// that no other program calls in while the program's parts go (empty: none).
void SetShutdownAutomationHook(std::function<void()> fnHook);
// The exit code the cleanup ends the process with (0 until set).
void SetShutdownExitCode(int nExitCode);

// The frame's close outside server mode, and every other "quit now" of the user interface:
// the whole cleanup. Does not return when it runs.
void RequestShutdown();
// Command 27001: the cleanup, then the power action (-1 none).
void ExecuteShutdownCommand(int nPowerAction);

// Tests: the process end is replaced (Cleanup then returns 1), and the once-only guard, the
// exit code and the neighbours are forgotten. An empty function restores _exit.
void SetShutdownTerminatorForTests(std::function<void(int nExitCode)> fnTerminate);
void ResetShutdownForTests();
