#pragma once
// The pointer, key and scroll messages of the controls that draw and hit-test their own rows
// (the list view and the tree view), turned into calls of the control's handlers.

#include "platform/controls/CommonControls.h"
#include "platform/window/Input.h"
#include "platform/window/ScrollBar.h"

enum class ERowPress { None, Left, Right };

// TControl answers OnButtonDown(ERowPress, POINT, WPARAM keys), OnMouseMove(POINT),
// OnButtonUp(ERowPress, POINT), OnDoubleClick(POINT), OnKeyDown(UINT), OnChar(WCHAR),
// OnScroll(bar, code, thumb) and OnWheel(delta), and keeps its press in m_ePress.
// False for any other message, which the control handles itself.
template <class TControl>
bool DispatchRowInput(TControl& control, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (nMessage) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        control.OnButtonDown(nMessage == WM_LBUTTONDOWN ? ERowPress::Left : ERowPress::Right, pt, wParam);
        return true;
    case WM_MOUSEMOVE:
        control.OnMouseMove(pt);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        control.OnButtonUp(nMessage == WM_LBUTTONUP ? ERowPress::Left : ERowPress::Right, pt);
        return true;
    case WM_LBUTTONDBLCLK:
        control.OnDoubleClick(pt);
        return true;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != control.GetHwnd())
            control.m_ePress = ERowPress::None;
        return true;
    case WM_KEYDOWN:
        control.OnKeyDown(static_cast<UINT>(wParam));
        return true;
    case WM_CHAR:
        control.OnChar(static_cast<WCHAR>(wParam));
        return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
        control.OnScroll(nMessage == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), HIWORD(wParam));
        return true;
    case WM_MOUSEWHEEL:
        control.OnWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    default:
        return false;
    }
}
