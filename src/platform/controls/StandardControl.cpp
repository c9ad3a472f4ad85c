// The base of the standard controls.

#include "platform/controls/StandardControl.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Ties a C++ object to each window of a standard control class. Registration reserves room for a
// pointer in the window and records the class's procedure; StandardControlProcedure creates the
// object at WM_NCCREATE, passes messages to it and deletes it after WM_NCDESTROY. FromHandle goes
// the other way, from a window to its object, and uses the recorded procedures to tell these
// windows from others. The lock guards that record.
std::mutex s_procedureLock;
std::set<WNDPROC> s_procedures;

bool IsStandardControlProcedure(WNDPROC pfn)
{
    std::lock_guard lock(s_procedureLock);
    return s_procedures.count(pfn) != 0;
}

} // namespace

ATOM RegisterStandardControlClassWith(WNDCLASSW wc)
{
    wc.style |= CS_GLOBALCLASS;
    // The object pointer lives at offset 0 of the extra bytes, so a class that asks for more must
    // leave the first ones alone.
    wc.cbWndExtra = std::max(wc.cbWndExtra, static_cast<int>(sizeof(LONG_PTR)));
    const ATOM nAtom = RegisterClassW(&wc);
    if (nAtom) {
        std::lock_guard lock(s_procedureLock);
        s_procedures.insert(wc.lpfnWndProc);
    }
    return nAtom;
}

LRESULT CStandardControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_SETFONT:
        // The handle is stored as given, so the font must outlive its use by the control.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    default:
        return Default(nMessage, wParam, lParam);
    }
}

CStandardControl* CStandardControl::FromHandle(HWND hWnd)
{
    WCHAR szClass[256];
    WNDCLASSW wc{};
    // Compares the procedure of the class, not of the window, so a subclassed window is still
    // recognised. For a foreign class the extra bytes could hold anything and must not be read as
    // a pointer.
    if (!GetClassNameW(hWnd, szClass, 256) || !GetClassInfoW(nullptr, szClass, &wc) ||
        !IsStandardControlProcedure(wc.lpfnWndProc))
        return nullptr;
    return reinterpret_cast<CStandardControl*>(GetWindowLongPtrW(hWnd, 0));
}

LRESULT CStandardControl::Default(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, nMessage, wParam, lParam);
}

UINT CStandardControl::GetControlId() const
{
    return static_cast<UINT>(GetWindowLongPtrW(m_hWnd, GWLP_ID));
}

void CStandardControl::NotifyParentCommand(UINT nCode) const
{
    if (HWND hParent = GetParent(m_hWnd))
        SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(GetControlId(), nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

// The header must be the first member of the notification's structure, because the parent casts
// its address back to the whole. The parent can write its answer there before the call returns.
LRESULT CStandardControl::NotifyParent(NMHDR& header, UINT nCode) const
{
    header.hwndFrom = m_hWnd;
    header.idFrom = GetControlId();
    header.code = nCode;
    HWND hParent = GetParent(m_hWnd);
    return hParent ? SendMessageW(hParent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

HFONT CStandardControl::GetFont() const
{
    return m_hFont ? m_hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

LRESULT CALLBACK StandardControlProcedure(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                          CStandardControl* (*pfnMake)(HWND))
{
    auto* pControl = reinterpret_cast<CStandardControl*>(GetWindowLongPtrW(hWnd, 0));
    if (nMessage == WM_NCCREATE && !pControl) {
        pControl = pfnMake(hWnd);
        SetWindowLongPtrW(hWnd, 0, reinterpret_cast<LONG_PTR>(pControl));
    }
    // Some messages arrive before WM_NCCREATE, when there is no object yet.
    if (!pControl)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    const LRESULT nResult = pControl->WindowProc(nMessage, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, so the object handles it first and goes
    // afterwards. The slot is cleared so that FromHandle finds null and not a deleted object.
    if (nMessage == WM_NCDESTROY) {
        SetWindowLongPtrW(hWnd, 0, 0);
        delete pControl;
    }
    return nResult;
}
