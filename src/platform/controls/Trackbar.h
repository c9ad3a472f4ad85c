#pragma once
// msctls_trackbar32: a thumb that slides along a channel over a range of positions, with
// optional tick marks. The keyboard (arrows, Page Up/Down, Home, End) and the mouse (a press
// on the channel pages towards it, repeating while held; the thumb drags) move the position
// and tell the parent by WM_HSCROLL (WM_VSCROLL for TBS_VERT) with a TB_* code and the
// trackbar's handle; every move ends with TB_ENDTRACK.
// Thread: the control's window thread.

#include "platform/window/WinUser.h"

inline constexpr const char16_t* TRACKBAR_CLASSW = u"msctls_trackbar32";

inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_BOTTOM = 0x0000;
inline constexpr DWORD TBS_RIGHT = 0x0000;
inline constexpr DWORD TBS_TOP = 0x0004;
inline constexpr DWORD TBS_LEFT = 0x0004;
inline constexpr DWORD TBS_BOTH = 0x0008;
inline constexpr DWORD TBS_NOTICKS = 0x0010;

inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETTIC = WM_USER + 4;      // lParam position
inline constexpr UINT TBM_SETPOS = WM_USER + 5;      // wParam redraw, lParam position
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;    // wParam redraw, lParam MAKELONG(min, max)
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7; // wParam redraw, lParam min
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8; // wParam redraw, lParam max
inline constexpr UINT TBM_CLEARTICS = WM_USER + 9;   // wParam redraw
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;  // wParam frequency (with TBS_AUTOTICKS)
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21; // lParam size; the old size
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23; // lParam size; the old size
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
inline constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;   // lParam RECT*
inline constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26; // lParam RECT*
inline constexpr UINT TBM_SETBUDDY = WM_USER + 32;       // wParam TRUE: left/top; lParam window; the old buddy
inline constexpr UINT TBM_GETBUDDY = WM_USER + 33;       // wParam as TBM_SETBUDDY

// The LOWORD of WM_HSCROLL / WM_VSCROLL's wParam; HIWORD holds the position for the thumb codes.
inline constexpr int TB_LINEUP = 0;
inline constexpr int TB_LINEDOWN = 1;
inline constexpr int TB_PAGEUP = 2;
inline constexpr int TB_PAGEDOWN = 3;
inline constexpr int TB_THUMBPOSITION = 4;
inline constexpr int TB_THUMBTRACK = 5;
inline constexpr int TB_TOP = 6;
inline constexpr int TB_BOTTOM = 7;
inline constexpr int TB_ENDTRACK = 8;

// Registers the class (RegisterStandardControls calls it).
void RegisterTrackbar();
