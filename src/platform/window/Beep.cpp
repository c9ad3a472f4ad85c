// The refusal beep and the window flash.

#include "platform/window/Beep.h"

#include <atomic>
#include <map>

#include "platform/window/Backend.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

std::atomic<DWORD> s_nBeepCount{0};

// bOn is the attention state last sent to the backend for this window.
struct SFlashing {
    HWND hWnd = nullptr;
    UINT nStepsLeft = 0;
    bool bOn = false;
};

// By timer; the UI thread's only.
std::map<UINT_PTR, SFlashing>& Flashings()
{
    static std::map<UINT_PTR, SFlashing> s_map;
    return s_map;
}

// Withdraws the attention only if it is on, so a flashing cut short does not leave the window
// marked. The entry is erased, and references to it dangle afterwards.
void EndFlashing(UINT_PTR nTimer)
{
    auto& map = Flashings();
    auto it = map.find(nTimer);
    if (it == map.end())
        return;
    if (it->second.bOn)
        CWindowManager::Get().Backend().SetWindowAttention(it->second.hWnd, false);
    KillTimer(nullptr, nTimer);
    map.erase(it);
}

void CALLBACK FlashStep(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    auto it = Flashings().find(nTimer);
    if (it == Flashings().end())
        return;
    SFlashing& flashing = it->second;
    // With no steps left this tick only cleans up; a window destroyed meanwhile ends its flashing
    // the same way.
    if (flashing.nStepsLeft == 0 || !IsWindow(flashing.hWnd)) {
        EndFlashing(nTimer);
        return;
    }
    --flashing.nStepsLeft;
    flashing.bOn = !flashing.bOn;
    CWindowManager::Get().Backend().SetWindowAttention(flashing.hWnd, flashing.bOn);
}

} // namespace

BOOL MessageBeep(UINT nType)
{
    (void)nType;
    // Only the total matters and no other data is published through it, so relaxed order is
    // enough.
    s_nBeepCount.fetch_add(1, std::memory_order_relaxed);
    CWindowManager::Get().Backend().RingBell();
    return TRUE;
}

DWORD GetMessageBeepCount()
{
    return s_nBeepCount.load(std::memory_order_relaxed);
}

BOOL FlashWindowEx(const FLASHWINFO* pInfo)
{
    if (!pInfo || !IsWindow(pInfo->hwnd))
        return FALSE;
    bool bWasFlashing = false;
    for (auto it = Flashings().begin(); it != Flashings().end();) {
        // The key is copied and the iterator advanced first, because EndFlashing erases this
        // entry; iterators to other map entries stay valid.
        const UINT_PTR nTimer = it->first;
        ++it;
        if (Flashings()[nTimer].hWnd == pInfo->hwnd) {
            bWasFlashing = true;
            EndFlashing(nTimer);
        }
    }
    // An earlier flashing has already ended by now, so a stop request or a zero count needs
    // nothing more.
    if ((pInfo->dwFlags & FLASHW_ALL) == 0 || pInfo->uCount == 0)
        return bWasFlashing ? TRUE : FALSE;
    const UINT nRate = pInfo->dwTimeout ? pInfo->dwTimeout : 500;
    const UINT_PTR nTimer = SetTimer(nullptr, 0, nRate, FlashStep);
    if (nTimer == 0)
        return bWasFlashing ? TRUE : FALSE;
    // The first step now, the others on the timer: on and off again for each flash.
    Flashings()[nTimer] = SFlashing{pInfo->hwnd, 2 * pInfo->uCount, false};
    // A uCount of 3 gives 6 steps: on at once, then off, on, off, on, off by timer. The next tick
    // finds 0 left and removes the timer.
    FlashStep(nullptr, WM_TIMER, nTimer, 0);
    return bWasFlashing ? TRUE : FALSE;
}
