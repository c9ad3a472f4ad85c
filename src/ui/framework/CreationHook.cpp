#include "ui/framework/CreationHook.h"

#include <mutex>
#include <utility>

#include "platform/base/ThreadId.h"
#include "platform/window/Hook.h"
#include "ui/framework/Wnd.h"

namespace {

// Held across one creation; the same thread re-enters it for windows its handlers create.
std::recursive_mutex& CreateHookLock()
{
    static auto* s_pLock = new std::recursive_mutex;
    return *s_pLock;
}

// Only the thread that holds the lock reads or writes these.
VXWnd* g_pCreateHookPending = nullptr;
HHOOK g_hCreateHook = nullptr;

} // namespace

VXCreateHook::VXCreateHook(VXWnd* pPending, bool bHook)
{
    CreateHookLock().lock();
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
    CreateHookLock().unlock();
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
