/*
 * Forwards window operations to the Win32 calls on m_hWnd, turning BOOL results into bool and
 * returned handles into VXWndRef. No state is cached beyond the handle, so a query reflects the
 * window at the moment of the call. MoveToRect, SetWindowPosRect and CenterWindow all end in the
 * virtual SetWindowPos, so a class that overrides it sees those moves too. The free functions at
 * the end work on raw handles; CenterWindow takes its screen position from CenterRect and converts
 * it for child windows.
 */
#include "ui/framework/BasicWnd.h"

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/window/WindowText.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/MessageWnd.h"

bool VXBasicWnd::IsWindow() const
{
    return ::IsWindow(m_hWnd) != FALSE;
}

bool VXBasicWnd::Destroy()
{
    // No handle counts as success, because there is nothing left to destroy. m_hWnd is not cleared
    // here.
    return !m_hWnd || ::DestroyWindow(m_hWnd) != FALSE;
}

bool VXBasicWnd::EnableWindow(bool bEnable)
{
    // The result is the previous state, not success: true means the window was disabled before the
    // call.
    return ::EnableWindow(m_hWnd, bEnable ? TRUE : FALSE) != FALSE;
}

bool VXBasicWnd::ShowWindow(int nShowCommand)
{
    // True means the window was visible before the call, so showing a hidden window gives false.
    return ::ShowWindow(m_hWnd, nShowCommand) != FALSE;
}

CWString VXBasicWnd::GetWindowText() const
{
    CWString strText;
    GetWindowTextString(m_hWnd, strText, -1);
    return strText;
}

bool VXBasicWnd::SetWindowText(const CWString& strText)
{
    return ::SetWindowTextW(m_hWnd, strText.GetString()) != FALSE;
}

bool VXBasicWnd::SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, refInsertAfter.GetHwnd(), x, y, cx, cy, nFlags) != FALSE;
}

HFONT VXBasicWnd::GetFont() const
{
    // Null when the control has been given no font and draws with the system font.
    return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

void VXBasicWnd::SetFont(HFONT hFont, bool bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw ? 1 : 0);
}

VXWndRef VXBasicWnd::SetParent(const VXWndRef& refNewParent)
{
    // SetParent leaves WS_CHILD and WS_POPUP as they are, so a caller that turns a popup into a
    // child changes the style itself.
    return VXWndRef::FromHwnd(::SetParent(m_hWnd, refNewParent.GetHwnd()));
}

bool VXBasicWnd::IsVisible() const
{
    // IsWindowVisible also looks at the ancestors: a shown child of a hidden parent gives false.
    return IsWindow() && ::IsWindowVisible(m_hWnd);
}

bool VXBasicWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd) != FALSE;
}

CWString VXBasicWnd::GetClassNameText() const
{
    return GetWindowClassName(m_hWnd);
}

LONG VXBasicWnd::GetStyle() const
{
    return ::GetWindowLongW(m_hWnd, GWL_STYLE);
}

bool VXBasicWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd)
{
    const DWORD dwOld = static_cast<DWORD>(GetStyle());
    // Removal comes first, so a bit in both masks ends up set. Old 0x50000000, remove 0x10000000,
    // add 0x00010000 gives 0x40010000. Frame styles show only after a SetWindowPos with
    // SWP_FRAMECHANGED.
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwNew == dwOld)
        return false;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwNew));
    return true;
}

VXRect VXBasicWnd::GetClientRect() const
{
    // Zeroed first, so a failed call gives an empty rectangle.
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    return VXRect(rc);
}

VXRect VXBasicWnd::GetWindowRect() const
{
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    return VXRect(rc);
}

VXRect VXBasicWnd::GetWindowRectInParent() const
{
    const VXRect rc = GetWindowRect();
    // For an owned popup GetParent gives the owner, so the result is then relative to the owner's
    // client area.
    const VXWndRef refParent = GetParentRef();
    return refParent.GetWnd()->ScreenToClientRect(rc);
}

VXRect VXBasicWnd::ClientToScreenRect(const VXRect& rc) const
{
    // The two corners are converted one by one. With the client origin at screen (100, 200), the
    // rectangle (10, 20, 60, 50) becomes (110, 220, 160, 250).
    POINT aPoints[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ClientToScreen(m_hWnd, &aPoints[0]);
    ::ClientToScreen(m_hWnd, &aPoints[1]);
    return VXRect(aPoints[0].x, aPoints[0].y, aPoints[1].x, aPoints[1].y);
}

VXRect VXBasicWnd::ScreenToClientRect(const VXRect& rc) const
{
    POINT aPoints[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ScreenToClient(m_hWnd, &aPoints[0]);
    ::ScreenToClient(m_hWnd, &aPoints[1]);
    return VXRect(aPoints[0].x, aPoints[0].y, aPoints[1].x, aPoints[1].y);
}

// RDW_UPDATENOW makes the window paint before the call returns, so paint code runs inside the
// caller.
void VXBasicWnd::RedrawNow()
{
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void VXBasicWnd::InvalidateRect(const VXRect* pRect, bool bErase)
{
    // With no rectangle this value goes unused: InvalidateRect then gets null, which means the
    // whole client area.
    const RECT rc = pRect ? pRect->ToRECT() : RECT{};
    ::InvalidateRect(m_hWnd, pRect ? &rc : nullptr, bErase ? TRUE : FALSE);
}

bool VXBasicWnd::MoveToRect(const VXRect& rc)
{
    // The empty insert-after reference has no effect because SWP_NOZORDER keeps the stacking
    // order.
    return SetWindowPos(VXWndRef(), rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
}

bool VXBasicWnd::SetWindowPosRect(const VXWndRef& refInsertAfter, const VXRect& rc, UINT nFlags)
{
    return SetWindowPos(refInsertAfter, rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
}

bool VXBasicWnd::CenterWindow(const VXWndRef& refAlternateOwner)
{
    const VXRect rcWindow = GetWindowRect();
    // For a top-level window GetParent gives the owner, or null without one; CenterRect then turns
    // to the alternate. The result is in screen coordinates.
    VXRect rc = CenterRect(rcWindow.Width(), rcWindow.Height(), ::GetParent(m_hWnd), refAlternateOwner.GetHwnd());
    // A child moves in its parent's client coordinates.
    if (GetStyle() & WS_CHILD)
        rc = GetParentRef().GetWnd()->ScreenToClientRect(rc);
    return SetWindowPos(VXWndRef(), rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
}

VXWndRef VXBasicWnd::GetParentRef() const
{
    return VXWndRef::FromHwnd(::GetParent(m_hWnd));
}

VXWndRef VXBasicWnd::GetDlgItemRef(int nId) const
{
    return VXWndRef::FromHwnd(FindDlgItem(m_hWnd, nId));
}

VXWndRef VXBasicWnd::GetNextWindowRef() const
{
    return GetWindowRef(GW_HWNDNEXT);
}

VXWndRef VXBasicWnd::GetWindowRef(UINT nCommand) const
{
    return VXWndRef::FromHwnd(::GetWindow(m_hWnd, nCommand));
}

VXWndRef VXBasicWnd::GetLastActivePopupRef() const
{
    return VXWndRef::FromHwnd(FindLastActivePopup(m_hWnd));
}

VXWndRef VXBasicWnd::GetDesktopWindowRef()
{
    return VXWndRef::FromHwnd(::GetDesktopWindow());
}

VXWndRef VXBasicWnd::GetForegroundWindowRef()
{
    return VXWndRef::FromHwnd(::GetForegroundWindow());
}

VXWndRef VXBasicWnd::WindowFromPointRef(const VXPoint& ptScreen)
{
    // WindowFromPoint passes over hidden and disabled windows, so the window beneath one of those
    // may be returned.
    return VXWndRef::FromHwnd(::WindowFromPoint(ptScreen.ToPOINT()));
}

VXWndRef VXBasicWnd::GetCaptureRef()
{
    // Sees only windows of the calling thread; null when none of them has the capture.
    return VXWndRef::FromHwnd(::GetCapture());
}

VXWndRef VXBasicWnd::GetFocusRef()
{
    return VXWndRef::FromHwnd(::GetFocus());
}

VXWndRef VXBasicWnd::SetCaptureRef()
{
    return VXWndRef::FromHwnd(::SetCapture(m_hWnd));
}

VXWndRef VXBasicWnd::SetFocusRef()
{
    return VXWndRef::FromHwnd(::SetFocus(m_hWnd));
}

bool VXBasicWnd::HasCapture(const VXBasicWnd* pWnd)
{
    HWND hCapture = ::GetCapture();
    // Compares objects, not handles: a temporary VXBasicWnd around the same handle gives false.
    return hCapture && pWnd && KitObjectFromHandle(hCapture) == pWnd;
}

bool VXBasicWnd::HasFocus() const
{
    // The handle is tested first because GetFocus may return null, which would equal an unset
    // m_hWnd.
    return m_hWnd && ::GetFocus() == m_hWnd;
}

HWND FindDlgItem(HWND hParent, int nId)
{
    // Looks at direct children only, in z-order, so the topmost of several with the same id wins.
    for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (::GetWindowLongPtrW(hChild, GWLP_ID) == nId)
            return hChild;
    }
    return nullptr;
}

HWND FindLastActivePopup(HWND hWnd)
{
    if (!::IsWindow(hWnd))
        return nullptr;
    HWND hOwner = hWnd;
    while (HWND hParent = ::GetParent(hOwner)) {
        // GetParent gives the owner of a top-level popup, so the style test ends the climb at the
        // first window that is not a child.
        if (!(::GetWindowLongW(hOwner, GWL_STYLE) & WS_CHILD))
            break;
        hOwner = hParent;
    }
    HWND hPopup = ::GetWindow(hOwner, GW_ENABLEDPOPUP);
    return hPopup ? hPopup : hOwner;
}

VXRect CenterRect(int cx, int cy, HWND hAnchor, HWND hAlternate)
{
    RECT rcAnchor{};
    if (!::GetWindowRect(hAnchor, &rcAnchor) || rcAnchor.right <= rcAnchor.left)
        ::GetWindowRect(hAlternate, &rcAnchor);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set beforehand.
    info.cbSize = sizeof(info);
    const bool bHasAnchor = rcAnchor.right > rcAnchor.left && rcAnchor.bottom > rcAnchor.top;
    HMONITOR hMonitor = bHasAnchor ? ::MonitorFromRect(&rcAnchor, MONITOR_DEFAULTTONEAREST)
                                   : ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST);
    ::GetMonitorInfoW(hMonitor, &info);
    // Without an anchor, the point (0, 0) picks the primary monitor, and its work area keeps the
    // centre clear of the taskbar.
    const RECT& rcBase = bHasAnchor ? rcAnchor : info.rcWork;
    // An anchor from 100 to 500 and a width of 200 give 100 + (400 - 200) / 2 = 200.
    int x = rcBase.left + ((rcBase.right - rcBase.left) - cx) / 2;
    int y = rcBase.top + ((rcBase.bottom - rcBase.top) - cy) / 2;
    // The lower limit is applied last, so a window larger than the monitor keeps its left edge
    // visible: 2000 wide on 0 to 1920 gives min = -80, then max = 0.
    x = std::max(static_cast<int>(info.rcMonitor.left), std::min(x, static_cast<int>(info.rcMonitor.right) - cx));
    y = std::max(static_cast<int>(info.rcMonitor.top), std::min(y, static_cast<int>(info.rcMonitor.bottom) - cy));
    return VXRect(x, y, x + cx, y + cy);
}
