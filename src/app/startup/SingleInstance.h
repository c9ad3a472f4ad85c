#pragma once
// One running instance per user. The first instance holds a named mutex (a lock file in the
// runtime folder) for its whole life. A later start hands its command line to the running one
// as a file command, asks it, over the inter-process channel of system/ipc, to come to the
// front in the UI mode of its own command line, then polls a 4-byte shared block for the
// confirmation (the count of launches the running instance handled, which concurrent second
// starts share) for at most 5 s on the program's clock. Both texts go as soon as the running
// instance's receivers listen, so a start at the same moment as the first one waits for them
// rather than losing its files; every text from outside is checked and bounded first.
// Thread: the UI thread (start-up, the frame's message handlers); CheckSecondInstance may
// run on any one thread of a process that is not yet running its message loop.

#include <cstdint>
#include <memory>

#include "app/core/UICore.h"
#include "core/Result.h"
#include "core/WString.h"
#include "platform/base/SharedMemory.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"
#include "system/threads/NamedMutex.h"

// GetLastError values of a mutex that another instance holds.
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;

inline constexpr int HVC_SECOND_INSTANCE_LAUNCHED = 22019;
inline constexpr int HVC_RESTORE_WINDOW = 30004;

inline constexpr DWORD kSecondInstanceTimeoutMs = 5000;
// The flag is read every 10 ms so that a hand-over ends soon after the running instance
// confirms; asking for the mutex that often costs an open and a flock.
inline constexpr DWORD kSecondInstancePollMs = 10;
// Longer texts from another process are refused: a command line never needs more.
inline constexpr int kMaxFileCommandLength = 32767;

// The running instance's mark, owned by the application object.
class CInstanceMutex {
public:
    CInstanceMutex() = default;
    ~CInstanceMutex();
    CInstanceMutex(const CInstanceMutex&) = delete;
    CInstanceMutex& operator=(const CInstanceMutex&) = delete;

    DWORD GetLastError() const { return m_nLastError; }
    bool IsHeld() const { return m_mutex.IsHeld(); }
    // Gives the mutex up (a holder removes the launch-handled block's name) and clears the error.
    void Reset();

private:
    friend void CreateInstanceMutex(const CWString& strName, CInstanceMutex& mutex);
    CNamedMutex m_mutex;
    DWORD m_nLastError = 0;
};

// The product's key name.
CWString GetInstanceMutexName();
// Gives up what the object held and tries once to take the mutex; when another instance
// holds it, GetLastError is ERROR_ALREADY_EXISTS.
void CreateInstanceMutex(const CWString& strName, CInstanceMutex& mutex);
bool IsAnotherInstance(const CInstanceMutex& mutex);

// The 4-byte launch-handled count: the running instance adds one for each launch it handled;
// a second start waits for it to move. A shared-memory object of this user, named after the
// runtime folder, so two users or two test folders never meet.
class CLaunchHandledBlock {
public:
    CLaunchHandledBlock() = default;
    ~CLaunchHandledBlock();
    CLaunchHandledBlock(const CLaunchHandledBlock&) = delete;
    CLaunchHandledBlock& operator=(const CLaunchHandledBlock&) = delete;

    // bCreate: the waiting side makes the block; the running side only opens it (nobody
    // waits when it is gone). False when it cannot be made, opened or mapped, or belongs to
    // another user.
    bool Map(bool bCreate);
    // bRemove: the name goes too (the running instance, as it ends).
    void Unmap(bool bRemove);
    bool IsMapped() const { return m_mapping.IsMapped(); }
    DWORD GetHandled() const;
    void SetHandled(DWORD nHandled);
    // One more launch handled.
    void CountHandled();

private:
    CSharedMemoryMapping m_mapping;
};

// The shared-memory object's name ("/..."), for tests.
std::string GetLaunchHandledBlockName();

// The channel that carries a second start's UI mode: the key name + " Second Instance IPC".
CWString GetSecondInstanceChannelName();

enum class ESecondInstanceOutcome {
    FirstInstance,      // nobody held the mutex
    BecameOnlyInstance, // the running instance went away during the wait
    HandedOver,         // the running instance confirmed: end the start-up silently
    Problem,            // no confirmation within 5 s: the problem message was shown; end
};

// Start-up's check (when several instances are not allowed). nRequestedMode is the UI mode of
// this start's command line (kUIModeUnset when it asks for none), strCommandLine its text for
// the running instance to carry out (empty: none). The mutex stays held by this instance unless
// the outcome is HandedOver or Problem.
ESecondInstanceOutcome CheckSecondInstance(CInstanceMutex& mutex, int nRequestedMode,
                                           const CWString& strCommandLine = CWString());

// Shows the message a second start gives when the running instance does not answer.
void ShowSecondInstanceProblem();

// What the running instance needs from the program to answer a second start.
class ISecondInstanceHost {
public:
    virtual ~ISecondInstanceHost() = default;
    virtual bool IsShuttingDown() = 0;
    // The UI core's normalised mode.
    virtual int GetUIMode() = 0;
    virtual void ShowStartupViews() = 0;
    // The numbered setting "Startup - Mode (1)".
    virtual int GetStartupModeSetting() = 0;
    // True when switching showed the main window already.
    virtual bool SetUIMode(int nMode) = 0;
    // Runs HVC_RESTORE_WINDOW.
    virtual void RestoreWindow() = 0;
    // Executes a command line with the library loaded.
    virtual void ExecuteCommandLine(const CWString& strCommandLine) = 0;
};

// The general command handler's part for HVC_SECOND_INSTANCE_LAUNCHED.
void HandleSecondInstanceLaunched(int nMode, ISecondInstanceHost& host);

// The running instance's two receivers: the second start's UI mode, posted on to the frame as
// WM_HVCOMMAND (HVC_SECOND_INSTANCE_LAUNCHED, mode), and the file commands, which the frame
// takes with OnFileCommand when it gets kPostStringMessage.
// Thread: the UI thread; one object per process.
class CInstanceReceivers {
public:
    CInstanceReceivers();
    ~CInstanceReceivers();
    CInstanceReceivers(const CInstanceReceivers&) = delete;
    CInstanceReceivers& operator=(const CInstanceReceivers&) = delete;

    // The hand-over receiver; start-up makes it once the frame exists.
    [[nodiscard]] CResult<void> CreateHandOver(HWND hFrame);
    // The file-command receiver, owned by the frame.
    [[nodiscard]] CResult<void> CreateFileCommands(HWND hFrame);
    void Destroy();

    // The frame's handler of kPostStringMessage: false when no text was posted with these
    // parameters (or it was refused).
    bool OnFileCommand(WPARAM wParam, LPARAM lParam, ISecondInstanceHost& host);

    // Reached by the hand-over window's procedure.
    struct CImpl;

private:
    std::unique_ptr<CImpl> m_spImpl;
};

// A second start's UI mode as text and back; false for anything but a bounded decimal number.
CWString FormatHandOverMode(int nMode);
bool ParseHandOverMode(const CWString& strText, int& nMode);
