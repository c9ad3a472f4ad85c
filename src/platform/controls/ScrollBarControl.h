#pragma once
// The "ScrollBar" control: a scroll bar of its own window, horizontal or vertical, that
// tells its parent by WM_HSCROLL / WM_VSCROLL with its handle in lParam. The mouse works
// as on a window's own bars; with the focus, the arrow keys, Page Up/Down, Home and End
// scroll.
// Thread: the control's window thread.

#include "platform/window/ScrollBar.h"

inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;

inline constexpr UINT SBM_SETPOS = 0x00E0; // wParam position, lParam redraw; the old position
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;       // wParam min, lParam max; the old position
inline constexpr UINT SBM_GETRANGE = 0x00E3;       // wParam int* min, lParam int* max
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;  // wParam ESB_*
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6; // as SBM_SETRANGE, and redraws
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;  // wParam redraw, lParam SCROLLINFO*; the new position
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;  // lParam SCROLLINFO*

inline constexpr const char16_t* WC_SCROLLBARW = u"ScrollBar";

// Registers the class (RegisterStandardControls calls it).
void RegisterScrollBarControl();
