#pragma once
// CThread: the base of every worker thread. A subclass gives the body (Thread), which polls
// the stop flag and may sleep on the wake event; Stop sets the flag and signals the event.
// Notifications the body posts (CThreadNotificationWindow::Post) reach
// ProcessMainThreadMessage on the UI thread while the thread is registered; a thread with
// m_bNotify registers at Start, on the UI thread's notification window.
//
// A thread is never killed. When Stop's time-out passes, the thread is logged and left
// running: IsRunning stays 1, a later Stop waits for it again, and Start will not start a
// second body on the same object. The destructor waits for the body after a time-out, since
// the body runs on this object.
// IsRunning is 1 while the run's handle exists: from Start until a Stop that saw the body
// end, even when the body ended by itself. Start without restart only keeps a body that is
// still running; a finished run is cleaned up and a new one started.
// Priorities are Windows thread priorities (0 normal, -1 below normal, -2 lowest, 1, 2 above,
// 15 time-critical, -15 idle), applied as a nice value of the thread, best effort.
//
// Thread: Start, Stop, WaitForExit and the destructor on the owner's thread, which is the UI
// thread for a thread that reports through the notification window (only there can pending
// notifications be delivered at Stop; elsewhere they are withdrawn). SetStopFlag,
// IsStopRequested, IsRunning, the handles and WaitForWakeOrExit from any thread.
// A subclass whose body uses its own members stops the thread in its own destructor: by the
// time ~CThread runs they are gone. An owner that must not wait past the stop time-out
// deletes through StopAndDelete instead (CThreadStopAndDelete as a unique_ptr's deleter).

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/HandleOwner.h"
#include "platform/base/WinTypes.h"

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The result of a body that ran out of memory (std::bad_alloc left it): the thread ends with
// a line in the log, the process goes on.
inline constexpr int kThreadResultOutOfMemory = -0x7FFF;

// The nice value a Windows thread priority maps to.
int NiceValueForThreadPriority(int nPriority);

class CThread {
public:
    CThread();
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // 1 when a body is running afterwards; 0 when the previous run would not stop (Stop's
    // time-out passed) or the thread could not be made.
    virtual BOOL Start(int nPriority = THREAD_PRIORITY_NORMAL, BOOL bRestart = FALSE);
    // Sets the stop flag (SetStopFlag), waits for the body up to nTimeoutMs (-1: the object's
    // m_nStopTimeout; negative or 0x7FFFFFFF: no limit), then unregisters from the
    // notification window, delivering pending notifications or withdrawing them when
    // m_bDeliverOnStop is off. 1 when no body is left running.
    BOOL Stop(int nTimeoutMs = -1);
    // Sets (or clears) the stop flag; setting it signals the wake event. Subclasses extend it
    // to cancel their requests.
    virtual void SetStopFlag(BOOL bStop = TRUE);
    virtual bool IsStopRequested() const { return m_bStop.load() != FALSE; }
    BOOL IsRunning() const;
    // Above 0 while the thread still has work: by default, while the body runs.
    virtual int GetThreadState() const;
    int GetStartCount() const { return m_nStartCount; }

    // True when the wake event is set or the body has ended; false after nMilliseconds
    // (-1 or 0x7FFFFFFF: no limit). From the body it is an interruptible sleep.
    bool WaitForWakeOrExit(DWORD nMilliseconds);
    // Waits without limit for the body to end (at once when there is no run).
    void WaitForExit();
    // Owner's thread: stops the thread with its stop time-out and deletes it. A body that
    // outlasts the time-out is left the object, which its thread deletes once the body has
    // returned: the caller never waits longer, and the body never runs on a deleted object.
    // For subclasses whose body ends soon after the stop flag and whose destructor may run on
    // the worker thread.
    static void StopAndDelete(std::unique_ptr<CThread> spThread);

    // Any thread: the kernel id of the run's thread (0 without a run), the
    // run's handle (a waitable object that is signalled when the body has returned; null
    // without a run), the wake event (manual reset) and the body's last result.
    DWORD GetThreadId() const;
    HANDLE GetThreadHandle() const;
    HANDLE GetWakeEvent() const { return m_hWakeEvent.get(); }
    int GetResult() const { return m_nResult.load(); }

    // UI thread: a notification (code, argument) that the body posted.
    virtual void ProcessMainThreadMessage(int nCode, LPARAM nArgument);

protected:
    // The body, called once on the new thread for each Start; its result is kept.
    virtual int Thread() = 0;
    // Asked after a stop time-out. Nothing is ever killed: the answer only shows in the log.
    virtual bool MayTerminate() const { return true; }

    // Polled by the body; 32-bit so it can be handed to code that polls it.
    std::atomic<BOOL> m_bStop{FALSE};
    // Options, set before Start on the owner's thread.
    bool m_bNotify = true;        // report through the UI thread's notification window
    bool m_bDeliverOnStop = true; // Stop delivers pending notifications rather than withdraw them
    int m_nStopTimeout = -1;      // Stop's default time-out in ms; -1 = no limit
    DWORD m_nPollInterval = 20;   // ms between looks for bodies that poll

private:
    struct SRun;

    std::shared_ptr<SRun> LockRun() const;
    bool CreateThreadSuspended(int nPriority, std::shared_ptr<SRun>& spRun);
    // Waits for the current run; true (and the run released) when its body has ended.
    bool WaitForRunEnd(int nTimeoutMs);
    static void ThreadProc(std::shared_ptr<SRun> spRun, CThread* pThis);

    CHandlePtr m_hWakeEvent;
    std::atomic<int> m_nResult{0};
    int m_nStartCount = 0;
    mutable std::mutex m_runLock;
    std::shared_ptr<SRun> m_spRun; // guarded by m_runLock
};

// The deleter of an owner that must not wait past a thread's stop time-out.
struct CThreadStopAndDelete {
    void operator()(CThread* pThread) const { CThread::StopAndDelete(std::unique_ptr<CThread>(pThread)); }
};
