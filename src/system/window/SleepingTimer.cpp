/*
 * Keeps a per-thread list of killed window timers and one message hook that sets them again.
 * Putting a timer to sleep installs the hook if needed, kills the timer and records its interval;
 * the next message other than a timer tick empties the list and restarts its entries. Taking the
 * last sleeper out by hand removes the hook as well.
 */
#include "system/window/SleepingTimer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/window/Hook.h"
#include "platform/window/Paint.h"

namespace {

struct SSleepingTimer {
    HWND hWnd;
    UINT_PTR nId;
    UINT nElapse;
};

struct SSleepingTimers {
    std::vector<SSleepingTimer> aTimers;
    // One hook serves all sleepers of the thread; null when there is nothing to wake.
    HHOOK hWakeHook = nullptr;
};

SSleepingTimers& SleepingTimers()
{
    thread_local SSleepingTimers t_sleeping;
    return t_sleeping;
}

// Takes the sleeper out; its interval, or 0 when it was not asleep.
UINT TakeSleepingTimer(HWND hWnd, UINT_PTR nId)
{
    SSleepingTimers& sleeping = SleepingTimers();
    const auto it = std::find_if(sleeping.aTimers.begin(), sleeping.aTimers.end(),
                                 [&](const SSleepingTimer& timer) { return timer.hWnd == hWnd && timer.nId == nId; });
    if (it == sleeping.aTimers.end())
        return 0;
    const UINT nElapse = it->nElapse;
    sleeping.aTimers.erase(it);
    if (sleeping.aTimers.empty())
        UnhookWindowsHookEx(std::exchange(sleeping.hWakeHook, nullptr));
    return nElapse;
}

LRESULT CALLBACK WakeSleepingTimers(int nCode, WPARAM wParam, LPARAM lParam)
{
    SSleepingTimers& sleeping = SleepingTimers();
    // A timer's tick brings no news: were it to wake the others, two sleepers would wake
    // each other for ever.
    if (const auto* pMsg = reinterpret_cast<const MSG*>(lParam); pMsg && pMsg->message == WM_TIMER)
        return CallNextHookEx(sleeping.hWakeHook, nCode, wParam, lParam);
    // The handle is cleared and the list emptied before a timer is set again, so a later sleep
    // starts a new list with a new hook.
    const HHOOK hHook = std::exchange(sleeping.hWakeHook, nullptr);
    const LRESULT nResult = CallNextHookEx(hHook, nCode, wParam, lParam);
    UnhookWindowsHookEx(hHook);
    for (const SSleepingTimer& timer : std::exchange(sleeping.aTimers, {}))
        SetTimer(timer.hWnd, timer.nId, timer.nElapse, nullptr);
    return nResult;
}

} // namespace

bool SleepTimerUntilNextMessage(HWND hWnd, UINT_PTR nId, UINT nElapse)
{
    SSleepingTimers& sleeping = SleepingTimers();
    if (!sleeping.hWakeHook)
        sleeping.hWakeHook = SetWindowsHookExW(WH_GETMESSAGE, WakeSleepingTimers, nullptr, GetCurrentThreadId());
    // The hook is secured before the timer is killed; in the other order a failed hook would leave
    // a timer that nothing restarts.
    if (!sleeping.hWakeHook)
        return false;
    KillTimer(hWnd, nId);
    // A second sleep for the same window and id keeps the first entry and its interval, so waking
    // sets the timer once.
    const bool bAsleep = std::any_of(
        sleeping.aTimers.begin(), sleeping.aTimers.end(),
        [&](const SSleepingTimer& timer) { return timer.hWnd == hWnd && timer.nId == nId; });
    if (!bAsleep)
        sleeping.aTimers.push_back(SSleepingTimer{hWnd, nId, nElapse});
    return true;
}

bool WakeSleepingTimer(HWND hWnd, UINT_PTR nId)
{
    const UINT nElapse = TakeSleepingTimer(hWnd, nId);
    if (nElapse == 0)
        return false;
    SetTimer(hWnd, nId, nElapse, nullptr);
    return true;
}

bool ForgetSleepingTimer(HWND hWnd, UINT_PTR nId)
{
    return TakeSleepingTimer(hWnd, nId) != 0;
}
