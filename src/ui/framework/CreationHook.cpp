#include "ui/framework/CreationHook.h"

#include <utility>

#include "platform/base/ThreadId.h"
#include "platform/window/Hook.h"
#include "ui/framework/Wnd.h"

namespace {

// Per thread: a creation and the hook that binds it run on the creating thread, so threads
// need not wait for each other (a process-wide lock here, held through the new window's
// handlers, ordered itself against every lock those handlers take).
thread_local VXWnd* g_pCreateHookPending = nullptr;
thread_local HHOOK g_hCreateHook = nullptr;

} // namespace

VXCreateHook::VXCreateHook(VXWnd* pPending, bool bHook)
{
    m_bInstalled = true;
    m_pOuterPending = std::exchange(g_pCreateHookPending, pPending);
    m_hOuterHook = std::exchange(g_hCreateHook, nullptr);
    if (bHook && pPending)
        g_hCreateHook = SetWindowsHookExW(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

VXCreateHook::~VXCreateHook()
{
    Remove();
}

VXWnd* VXCreateHook::TakePending()
{
    return m_bInstalled ? std::exchange(g_pCreateHookPending, nullptr) : nullptr;
}

bool VXCreateHook::IsHooked() const
{
    return m_bInstalled && g_hCreateHook;
}

void VXCreateHook::Remove()
{
    if (!m_bInstalled)
        return;
    m_bInstalled = false;
    if (g_hCreateHook)
        UnhookWindowsHookEx(g_hCreateHook);
    g_pCreateHookPending = m_pOuterPending;
    g_hCreateHook = m_hOuterHook;
}

LRESULT VXCreateHook::HookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    HHOOK hHook = g_hCreateHook;
    if (nCode != HCBT_CREATEWND || !g_pCreateHookPending)
        return CallNextHookEx(hHook, nCode, wParam, lParam);
    VXWnd* pWnd = std::exchange(g_pCreateHookPending, nullptr);
    pWnd->Attach(reinterpret_cast<HWND>(wParam));
    pWnd->Subclass();
    const LRESULT nResult = CallNextHookEx(hHook, nCode, wParam, lParam);
    // Only the first window after Install is bound: windows its handlers create are not.
    if (g_hCreateHook == hHook) {
        UnhookWindowsHookEx(hHook);
        g_hCreateHook = nullptr;
    }
    return nResult;
}
