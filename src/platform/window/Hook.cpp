// Window hooks: per-thread chains (and process-wide ones for thread id 0).

#include "platform/window/Hook.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/base/SlotTable.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"

namespace {

struct SHook {
    int nId = 0;
    HOOKPROC pfn = nullptr;
    DWORD dwThreadId = 0; // 0: every thread
    HHOOK hHook = nullptr;
};

// All hook state is under CWaitLock, like the rest of the window system.
struct SHookState {
    CSlotTable<SHook> table;
    std::vector<SHook*> apHooks; // in installation order
};

// Allocated once and not deleted, so hook calls made during static destruction still find it.
SHookState& State()
{
    static auto* s_pState = new SHookState();
    return *s_pState;
}

// The calling thread's chain of a kind, newest first; its own hooks before global ones.
std::vector<SHook> ChainLocked(int idHook)
{
    // Two passes order the chain: with A for this thread, B global and C for this thread installed
    // in that order, it is C, A, B. Entries are copied so that callers can use them after
    // releasing the lock.
    const DWORD dwThread = GetCurrentThreadId();
    std::vector<SHook> aChain;
    for (DWORD dwWanted : {dwThread, DWORD{0}}) {
        const auto& ap = State().apHooks;
        for (auto it = ap.rbegin(); it != ap.rend(); ++it) {
            if ((*it)->nId == idHook && (*it)->dwThreadId == dwWanted)
                aChain.push_back(**it);
        }
    }
    return aChain;
}

} // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC pfn, HINSTANCE, DWORD dwThreadId)
{
    if (!pfn)
        return nullptr;
    auto spHook = std::make_shared<SHook>(SHook{idHook, pfn, dwThreadId, nullptr});
    CWaitLock lock;
    const uintptr_t nValue = State().table.Insert(spHook);
    if (!nValue)
        return nullptr;
    // The handle is known only after Insert. It is set under the same lock, so no chain sees the
    // hook without it.
    spHook->hHook = reinterpret_cast<HHOOK>(nValue);
    State().apHooks.push_back(spHook.get());
    return spHook->hHook;
}

BOOL UnhookWindowsHookEx(HHOOK hHook)
{
    CWaitLock lock;
    SHook* pHook = State().table.Find(reinterpret_cast<uintptr_t>(hHook));
    if (!pHook)
        return FALSE;
    // The list holds raw pointers, so the hook leaves it before the table lets go of it.
    std::erase(State().apHooks, pHook);
    State().table.Remove(reinterpret_cast<uintptr_t>(hHook));
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hHook, int nCode, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC pfnNext = nullptr;
    {
        CWaitLock lock;
        SHook* pHook = State().table.Find(reinterpret_cast<uintptr_t>(hHook));
        if (!pHook)
            return 0;
        // The chain is rebuilt on each call, so hooks removed meanwhile drop out. A handle that is
        // last, or not in the calling thread's chain, gives 0.
        const auto aChain = ChainLocked(pHook->nId);
        auto it = std::find_if(aChain.begin(), aChain.end(), [&](const SHook& hook) { return hook.hHook == hHook; });
        if (it != aChain.end() && it + 1 != aChain.end())
            pfnNext = (it + 1)->pfn;
    }
    return pfnNext ? pfnNext(nCode, wParam, lParam) : 0;
}

LRESULT CallHookChain(int idHook, int nCode, WPARAM wParam, LPARAM lParam)
{
    // Only the first procedure is called here, outside the lock; later ones run only if it calls
    // CallNextHookEx.
    HOOKPROC pfnFirst = nullptr;
    {
        CWaitLock lock;
        const auto aChain = ChainLocked(idHook);
        if (aChain.empty())
            return 0;
        pfnFirst = aChain.front().pfn;
    }
    return pfnFirst(nCode, wParam, lParam);
}

bool HasHooks(int idHook)
{
    CWaitLock lock;
    return !ChainLocked(idHook).empty();
}
