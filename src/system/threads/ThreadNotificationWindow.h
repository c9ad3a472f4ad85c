#pragma once
// CThreadNotificationWindow: hands worker threads' notifications to the UI thread. It is a
// message-only window of the UI thread; Post queues {target, code, argument} and posts
// kThreadNotificationMessage, and each such message delivers the oldest pending notification
// to its target's ProcessMainThreadMessage. Notifications keep the order in which they were
// posted. Only registered targets can post; a target that unregisters has its pending
// notifications delivered at once (on the UI thread) or withdrawn.
// A handler may delete its own target: nothing touches the target after its handler returns.
// Thread: EnsureCreated and Dispatch on the UI thread (the thread that first creates the
// window, normally at start-up); Post from any thread; Register and Unregister from the
// target's owner (Unregister off the UI thread waits while a handler of the target runs).

#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

class CThread;

inline constexpr UINT kThreadNotificationMessage = WM_APP + 2000;

class CThreadNotificationWindow {
public:
    enum class EPending { Deliver, Withdraw };

    // The window, created (on the calling thread) when it is missing or was destroyed; null
    // when it cannot be made.
    static HWND EnsureCreated();
    // The window, or null before EnsureCreated.
    static HWND GetWindow();
    static DWORD GetUiThreadId();

    // Non-zero when queued and posted; 0 when the target is not registered, there is no
    // window, or posting failed (then nothing stays queued).
    static BOOL Post(CThread* pTarget, int nCode, LPARAM nArgument);
    // Delivers the target's pending notifications now, in order.
    static void Dispatch(CThread* pTarget);

    static void Register(CThread* pTarget);
    static bool IsRegistered(const CThread* pTarget);
    // Delivery happens only on the UI thread; elsewhere pending notifications are withdrawn.
    static void Unregister(CThread* pTarget, EPending ePending);

    // Pending notifications of the target (all targets for null).
    static int GetPendingCount(const CThread* pTarget = nullptr);
};
