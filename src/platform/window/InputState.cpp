/*
 * Holds the input state and the lookups that the routing, focus and keyboard code share. One
 * process-wide record names the foreground window, and a record per thread queue names that
 * thread's active and focus windows; KeyboardTargetLocked joins the two to find where keys go.
 * Stored handles may outlive their windows, so they are resolved again under the lock before use.
 */
#include "platform/window/InputState.h"

#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "platform/window/WindowManager.h"

CWindowManager& InputManager()
{
    return CWindowManager::Get();
}

SInputGlobals& InputGlobalsLocked()
{
    // Never destroyed: threads may still end (and drop their windows) during exit.
    static auto* s_pGlobals = new SInputGlobals();
    return *s_pGlobals;
}

SThreadInput& ThreadInputLocked(CThreadQueue& queue)
{
    // Created on first use, so callers always get a record, and a fresh one has no focus and all
    // keys up.
    if (!queue.m_spInputState)
        queue.m_spInputState = std::make_shared<SThreadInput>();
    return *static_cast<SThreadInput*>(queue.m_spInputState.get());
}

HWND LiveLocked(HWND hWnd)
{
    return hWnd && InputManager().FindLocked(hWnd) ? hWnd : nullptr;
}

CWindowObject* TopLevelLocked(CWindowObject* pWnd)
{
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
        return nullptr;
    // The climb can end at null or at a hidden root; the return below turns both into null.
    while (pWnd && !pWnd->IsTopLevel())
        pWnd = pWnd->m_pParent;
    return pWnd && pWnd->m_eRoot == EWindowRoot::None ? pWnd : nullptr;
}

bool IsOwnThreadLocked(const CWindowObject* pWnd)
{
    return pWnd && pWnd->m_spQueue && pWnd->m_spQueue->IsCurrentThread();
}

bool IsSelfOrDescendantLocked(const CWindowObject* pAncestor, const CWindowObject* pWnd)
{
    for (const auto* p = pWnd; p; p = p->m_pParent) {
        if (p == pAncestor)
            return true;
    }
    return false;
}

bool CanFocusLocked(const CWindowObject* pWnd)
{
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None || pWnd->m_eState != EWindowState::Alive)
        return false;
    if (!InputManager().IsVisibleLocked(pWnd))
        return false;
    // One disabled ancestor is enough to refuse focus, even if the window itself is enabled.
    for (const auto* p = pWnd; p && p->m_eRoot == EWindowRoot::None; p = p->m_pParent) {
        if (p->m_dwStyle & WS_DISABLED)
            return false;
    }
    return true;
}

RECT ScreenClientRectLocked(const CWindowObject* pWnd)
{
    const POINT pt = InputManager().ClientOriginLocked(pWnd);
    // Only the size is taken from m_rcClient; the position is the screen origin. A 200 x 80 client
    // area at (100, 50) gives {100, 50, 300, 130}.
    const RECT& rc = pWnd->m_rcClient;
    return RECT{pt.x, pt.y, pt.x + (rc.right - rc.left), pt.y + (rc.bottom - rc.top)};
}

bool PointInRect(const RECT& rc, POINT pt)
{
    // Right and bottom edges are outside, so adjoining rectangles never both claim a point.
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

LRESULT DeliverMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    bool bOwnThread;
    {
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        if (!pWnd)
            return 0;
        // Ownership is settled under the lock, but sending waits until it is released, as a window
        // procedure may take it again.
        bOwnThread = IsOwnThreadLocked(pWnd);
    }
    if (bOwnThread)
        return SendMessageW(hWnd, nMessage, wParam, lParam);
    SendNotifyMessageW(hWnd, nMessage, wParam, lParam);
    return 0;
}

HWND KeyboardTargetLocked(bool* pbFocus)
{
    if (pbFocus)
        *pbFocus = false;
    CWindowObject* pForeground = InputManager().FindLocked(InputGlobalsLocked().hForeground);
    if (!pForeground || !pForeground->m_spQueue)
        return nullptr;
    const SThreadInput& state = ThreadInputLocked(*pForeground->m_spQueue);
    // A focus handle whose window is gone counts as no focus: the active window is returned and
    // *pbFocus stays false, which makes RouteKey send system keys.
    if (HWND hFocus = LiveLocked(state.hFocus)) {
        if (pbFocus)
            *pbFocus = true;
        return hFocus;
    }
    return LiveLocked(state.hActive);
}
