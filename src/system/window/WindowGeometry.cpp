/*
 * Wraps small window calls: zeroed fallbacks for the client rectangle and the cursor, switching a
 * parent's redraw, and raising a window. Raising a dialog first works out a centred place around
 * its owner or monitor, clamps it to the work area and moves it; the foreground and topmost steps
 * that follow are shared with other windows.
 */
#include "system/window/WindowGeometry.h"

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/window/WindowText.h"

namespace {

constexpr const char16_t* kDialogClass = u"#32770";

RECT WorkAreaOf(HWND hWnd)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return RECT{0, 0, 0, 0};
    return info.rcWork;
}

void CentreDialog(HWND hWnd)
{
    RECT rc;
    if (!GetWindowRect(hWnd, &rc))
        return;
    const RECT rcWork = WorkAreaOf(hWnd);
    // The work area is the fallback, because a hidden or minimised owner has no useful place on
    // screen to centre over.
    RECT rcAround = rcWork;
    HWND hOwner = GetWindow(hWnd, GW_OWNER);
    if (hOwner && IsWindowVisible(hOwner) && !IsIconic(hOwner))
        GetWindowRect(hOwner, &rcAround);

    const LONG nWidth = rc.right - rc.left;
    const LONG nHeight = rc.bottom - rc.top;
    // On a work area from 0 to 1920, a dialog 400 wide over an owner from 1800 to 2000 gets x =
    // 1800 + (200 - 400) / 2 = 1700, which the clamp lowers to 1520.
    LONG x = rcAround.left + ((rcAround.right - rcAround.left) - nWidth) / 2;
    LONG y = rcAround.top + ((rcAround.bottom - rcAround.top) - nHeight) / 2;
    // Keep it on the work area, its top-left corner first.
    x = std::max(rcWork.left, std::min(x, rcWork.right - nWidth));
    y = std::max(rcWork.top, std::min(y, rcWork.bottom - nHeight));
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

RECT GetClientRectOrEmpty(HWND hWnd)
{
    RECT rc{0, 0, 0, 0};
    if (!GetClientRect(hWnd, &rc))
        return RECT{0, 0, 0, 0};
    return rc;
}

POINT GetCursorPosition()
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    return pt;
}

void SetParentRedraw(HWND hWnd, BOOL bRedraw)
{
    HWND hParent = GetParent(hWnd);
    if (!hParent)
        return;
    if (!bRedraw) {
        // Paints what is already pending while the parent can still draw.
        UpdateWindow(hParent);
        SendMessageW(hParent, WM_SETREDRAW, FALSE, 0);
        return;
    }
    SendMessageW(hParent, WM_SETREDRAW, TRUE, 0);
    if (IsWindowVisible(hWnd))
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ForceForegroundWindow(HWND hWnd)
{
    if (!IsWindowVisible(hWnd))
        return;
    if (GetWindowClassName(hWnd).CompareNoCase(kDialogClass) == 0)
        CentreDialog(hWnd);
    SetForegroundWindow(hWnd);
    // Read before the next call sets the style, or a window that was topmost already would lose
    // that state below.
    const bool bWasTopmost = (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!bWasTopmost)
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
