#pragma once
// CStandardControl: the base of the standard controls. Each control window has one C++
// object, made at WM_NCCREATE and deleted after WM_NCDESTROY, kept in the window's first
// extra bytes. The base answers WM_SETFONT and WM_GETFONT and tells the parent of events.
// Thread: the control's window thread.

#include "platform/controls/CommonControls.h"

class CStandardControl {
public:
    explicit CStandardControl(HWND hWnd) : m_hWnd(hWnd) {}
    virtual ~CStandardControl() = default;
    CStandardControl(const CStandardControl&) = delete;
    CStandardControl& operator=(const CStandardControl&) = delete;

    HWND GetHwnd() const { return m_hWnd; }
    // The control's messages; what it does not handle goes to Default.
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);

    // The object of a window made by RegisterStandardControlClass; null for other windows.
    static CStandardControl* FromHandle(HWND hWnd);

protected:
    LRESULT Default(UINT nMessage, WPARAM wParam, LPARAM lParam);
    UINT GetControlId() const;
    // WM_COMMAND with the control's id and nCode, sent to the parent.
    void NotifyParentCommand(UINT nCode) const;
    // WM_NOTIFY to the parent, with hwndFrom, idFrom and code filled in.
    LRESULT NotifyParent(NMHDR& header, UINT nCode) const;
    // The font the parent set, else the stock DEFAULT_GUI_FONT.
    HFONT GetFont() const;

    HWND m_hWnd;
    HFONT m_hFont = nullptr;
};

LRESULT CALLBACK StandardControlProcedure(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                          CStandardControl* (*pfnMake)(HWND));

// Registers wc as a global class of standard controls (its procedure calls
// StandardControlProcedure); the first extra bytes hold the control object.
ATOM RegisterStandardControlClassWith(WNDCLASSW wc);

// Registers a global class whose windows are made as TControl (constructed from its HWND).
template <class TControl>
ATOM RegisterStandardControlClass(LPCWSTR pszClassName, UINT nClassStyle, HBRUSH hbrBackground = nullptr)
{
    WNDCLASSW wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = [](HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        return StandardControlProcedure(hWnd, nMessage, wParam, lParam,
                                        [](HWND h) -> CStandardControl* { return new TControl(h); });
    };
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = pszClassName;
    return RegisterStandardControlClassWith(wc);
}
