#pragma once
// CThreadQueue: the per-thread state of the window system. Each thread that uses
// windows or messages gets one on first use (CThreadQueue::ForCurrentThread); it holds
// the posted, input and incoming-sent messages, the quit flag, the thread's timers and
// the list of its windows that need painting. It is a CWaitable, so waits of
// platform/base (MsgWaitForMultipleObjects) can wait on it together with events.
//
// Retrieval order, as callers expect: incoming sends are served first; then posted
// messages, then input messages, then WM_QUIT, then WM_PAINT, then WM_TIMER.
//
// Locking: all state is under CWaitLock (the one lock of the window system, see
// WindowManager.h). Methods named *Locked need it held. Never call a procedure or the
// backend with it held.
//
// Thread: the owner thread retrieves and dispatches; any thread may post, push sends,
// and signal. When the owner thread ends, its windows are destroyed, sends still waiting
// for it are answered with 0, and later posts to it fail.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Waitable.h"
#include "platform/Forward.h"
#include "platform/window/WinUser.h"

class CWaitLock;

// A message sent from another thread, waiting for the owner to call the procedure.
struct SSentMessage {
    HWND hWnd = nullptr;
    UINT nMessage = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The sender's queue, woken with the reply; null for SendNotifyMessage (no reply).
    std::shared_ptr<CThreadQueue> spSender;
    LRESULT lResult = 0;
    bool bDone = false;
};

struct STimer {
    HWND hWnd = nullptr; // null for a thread timer
    UINT_PTR nId = 0;
    UINT nElapse = 0;  // milliseconds, clamped to the USER_TIMER range
    uint64_t nDue = 0; // CClock tick at which WM_TIMER is next due
    TIMERPROC pfnProc = nullptr;
};

// What a retrieval looks for: a window (null for any, (HWND)-1 for thread messages only)
// and a message range (0, 0 for all).
struct SMessageFilter {
    HWND hWnd = nullptr;
    UINT nMin = 0;
    UINT nMax = 0;

    bool MatchesMessage(UINT nMessage) const
    {
        return (nMin == 0 && nMax == 0) || (nMessage >= nMin && nMessage <= nMax);
    }
};

// Wake bit of our own, outside the QS_ values: a reply to this thread's send arrived.
inline constexpr UINT kQsReply = 0x80000000u;

class CThreadQueue final : public CWaitable {
public:
    explicit CThreadQueue(DWORD dwThreadId);
    ~CThreadQueue() override;

    // The calling thread's queue, created and registered on first use.
    static std::shared_ptr<CThreadQueue> ForCurrentThread();
    // The calling thread's queue if it has one (never creates).
    static CThreadQueue* CurrentIfAny();
    // The queue of a thread by id, or null when that thread has none.
    static std::shared_ptr<CThreadQueue> FindByThreadId(DWORD dwThreadId);

    DWORD ThreadId() const { return m_dwThreadId; }
    bool IsCurrentThread() const;

    // ---- Any thread, CWaitLock held
    // False once the owner thread has ended.
    bool PostLocked(const MSG& msg);
    // Mouse and keyboard messages: retrieved after posted ones (for the input layer). Their
    // time is the event's (nEventTick) when the device told it, else now.
    bool PostInputLocked(const MSG& msg, std::optional<uint64_t> nEventTick = {});
    bool PushSentLocked(std::shared_ptr<SSentMessage> spSent);
    // Marks new content of the QS_ kinds in nBits (or kQsReply) and wakes the owner.
    void SignalLocked(UINT nBits);
    bool IsClosedLocked() const { return m_bClosed; }

    // ---- Owner thread, CWaitLock held
    void PostQuitLocked(int nExitCode);
    std::shared_ptr<SSentMessage> PopSentLocked();
    bool HasSentLocked() const { return !m_aspSent.empty(); }
    // QS_ bits of what is present now (for MsgWaitForMultipleObjects, GetQueueStatus).
    UINT GetStatusLocked() const;
    // The number of the last input message posted here (input is numbered across every queue,
    // from 1), and whether one numbered up to nCount is still waiting to be taken.
    uint64_t InputPostedLocked() const { return m_nInputPosted; }
    bool HasInputUpToLocked(uint64_t nCount) const
    {
        return !m_anInputNumbers.empty() && m_anInputNumbers.front() <= nCount;
    }
    // The wake mask of the coming wait; clears what the owner has already seen.
    void PrepareWaitLocked(UINT nWakeMask);

    // Takes the first posted (then input) message matching the filter; false when none. A key
    // from the input queue goes to the window that has the keyboard when it is taken.
    bool TakePostedLocked(const SMessageFilter& filter, bool bRemove, MSG& msg);
    bool TakeQuitLocked(bool bRemove, MSG& msg);
    // A due timer matching the filter; on removal it is rescheduled from now.
    bool TakeTimerLocked(const SMessageFilter& filter, bool bRemove, MSG& msg);
    // The earliest due tick of a timer due after nAfter, or UINT64_MAX.
    uint64_t NextTimerDueLocked(uint64_t nAfter = 0) const;
    // True when the thread has a timer (hWnd, nId) with this procedure.
    bool HasTimerLocked(HWND hWnd, UINT_PTR nId, TIMERPROC pfnProc) const;

    // Timers (owner thread). Setting an existing (window, id) replaces it.
    UINT_PTR SetTimerLocked(HWND hWnd, UINT_PTR nId, UINT nElapse, TIMERPROC pfnProc);
    bool KillTimerLocked(HWND hWnd, UINT_PTR nId);
    void KillWindowTimersLocked(HWND hWnd);

    // Windows of this thread that need WM_PAINT, oldest first.
    void AddPaintWindowLocked(HWND hWnd);
    // While painting is held (a desktop nobody looks at), every thread's windows keep their
    // update regions: WM_PAINT is neither retrieved nor reported as QS_PAINT. Letting go
    // wakes the threads that have windows to paint.
    static void HoldPaintingLocked(bool bHold);
    static bool IsPaintingHeldLocked();
    void RemovePaintWindowLocked(HWND hWnd);
    const std::vector<HWND>& PaintWindowsLocked() const { return m_ahPaint; }

    // A slot the input layer may use for its per-thread state; released with the queue.
    std::shared_ptr<void> m_spInputState;

    // Called by the thread-exit hook: refuses further posts and answers waiting sends.
    void CloseLocked();

    // CWaitable
    bool IsSignalledLocked() const override;

private:
    HWND InputTargetLocked(const MSG& msg);

    const DWORD m_dwThreadId;
    std::deque<MSG> m_aPosted;
    std::deque<MSG> m_aInput;
    std::deque<uint64_t> m_anInputNumbers; // beside m_aInput, rising
    uint64_t m_nInputPosted = 0;
    static uint64_t s_nLastInputNumber;
    std::deque<std::shared_ptr<SSentMessage>> m_aspSent;
    bool m_bQuit = false;
    int m_nExitCode = 0;
    bool m_bClosed = false;
    std::vector<STimer> m_aTimers;
    UINT_PTR m_nNextThreadTimerId = 0x7FFF;
    std::vector<HWND> m_ahPaint;
    // New content since the owner last looked, and what its current wait is for. A timer
    // that falls due after m_nSeenTick counts as new.
    UINT m_nChangedBits = 0;
    UINT m_nWakeMask = 0;
    uint64_t m_nSeenTick = 0;
};
