/*
 * Reads and restores a window's placement: its normal rectangle, its show state and its minimised
 * and maximised points. The points live in a map keyed by window handle, while the rectangle and
 * state come from the window object. Both functions convert between screen and workspace
 * coordinates with the same origin, so a placement that was read can be handed back unchanged.
 * Setting stores the values under the lock first, then moves and shows the window with the lock
 * released.
 */
#include "platform/window/Placement.h"

#include "platform/base/Waitable.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// Workspace coordinates start at the primary work area's corner; tool windows and
// children do not use them.
POINT PrimaryWorkOrigin()
{
    // Both callers ask for the monitors before they take CWaitLock.
    const std::vector<SMonitorDesc> aMonitors = InputManager().Backend().GetMonitors();
    for (const auto& monitor : aMonitors) {
        if (monitor.bPrimary)
            return POINT{monitor.rcWork.left, monitor.rcWork.top};
    }
    // With no monitor marked primary the first one serves, so the list must not be empty.
    return POINT{aMonitors.front().rcWork.left, aMonitors.front().rcWork.top};
}

bool UsesWorkspaceLocked(const CWindowObject* pWnd)
{
    return pWnd->IsTopLevel() && !(pWnd->m_dwExStyle & WS_EX_TOOLWINDOW);
}

RECT Offset(const RECT& rc, LONG dx, LONG dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

} // namespace

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* pPlacement)
{
    if (!pPlacement || pPlacement->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    const POINT ptWork = PrimaryWorkOrigin();
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
        return FALSE;
    const DWORD dwStyle = pWnd->m_dwStyle;
    const bool bMinimized = (dwStyle & WS_MINIMIZE) != 0;
    const bool bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
    // While minimised or maximised, m_rcWindow is not the normal place; m_rcNormal keeps the one
    // to restore to.
    RECT rcNormal = bMinimized || bMaximized ? pWnd->m_rcNormal : pWnd->m_rcWindow;
    // With a work area starting at 0,40, a window at 100,140 is reported at 100,100.
    // SetWindowPlacement adds the 40 back.
    if (UsesWorkspaceLocked(pWnd))
        rcNormal = Offset(rcNormal, -ptWork.x, -ptWork.y);
    // Keeps its default values for a window whose points were never set.
    SPlacementPoints points;
    const auto& mapPoints = InputGlobalsLocked().mapPlacementPoints;
    if (auto it = mapPoints.find(hWnd); it != mapPoints.end())
        points = it->second;

    pPlacement->flags = bMinimized && pWnd->m_bRestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // Minimised is tested first, so it wins if both style bits are set.
    pPlacement->showCmd = bMinimized ? SW_SHOWMINIMIZED : bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    pPlacement->ptMinPosition = points.ptMin;
    pPlacement->ptMaxPosition = points.ptMax;
    pPlacement->rcNormalPosition = rcNormal;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* pPlacement)
{
    if (!pPlacement || pPlacement->length != sizeof(WINDOWPLACEMENT))
        return FALSE;
    const POINT ptWork = PrimaryWorkOrigin();
    RECT rcNormal = pPlacement->rcNormalPosition;
    bool bNormalNow;
    {
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        if (!IsOwnThreadLocked(pWnd) || pWnd->m_eRoot != EWindowRoot::None)
            return FALSE;
        if (UsesWorkspaceLocked(pWnd))
            rcNormal = Offset(rcNormal, ptWork.x, ptWork.y);
        InputGlobalsLocked().mapPlacementPoints[hWnd] = SPlacementPoints{pPlacement->ptMinPosition,
                                                                         pPlacement->ptMaxPosition};
        // Read before ShowWindow can change the style. A window in its normal state is moved at
        // once; otherwise only the stored rectangle changes.
        bNormalNow = !(pWnd->m_dwStyle & (WS_MINIMIZE | WS_MAXIMIZE));
        // A minimised or maximised window returns here on restore.
        if (!bNormalNow)
            pWnd->m_rcNormal = rcNormal;
    }
    if (bNormalNow)
        SetWindowPos(hWnd, nullptr, rcNormal.left, rcNormal.top, rcNormal.right - rcNormal.left,
                     rcNormal.bottom - rcNormal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hWnd, static_cast<int>(pPlacement->showCmd));
    // Has to follow ShowWindow, because the mark is set only on a window that is minimised by
    // then.
    if (pPlacement->flags & WPF_RESTORETOMAXIMIZED) {
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        if (pWnd && (pWnd->m_dwStyle & WS_MINIMIZE))
            pWnd->m_bRestoreToMaximized = true;
    }
    return TRUE;
}
