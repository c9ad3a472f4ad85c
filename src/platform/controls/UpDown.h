#pragma once
// msctls_updown32: a pair of arrow buttons that step a position through a range, usually
// beside a "buddy" edit that shows the number. Each step first asks the parent with
// UDN_DELTAPOS (a nonzero answer refuses it; the parent may change iDelta), then moves the
// position (wrapping with UDS_WRAP, else stopping at the ends), writes it into the buddy
// with UDS_SETBUDDYINT and sends WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION to
// the parent; releasing the button sends SB_ENDSCROLL. A held button repeats, faster as the
// accelerators say.
// Thread: the control's window thread.

#include "platform/controls/CommonControls.h"

inline constexpr const char16_t* UPDOWN_CLASSW = u"msctls_updown32";

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

inline constexpr int UD_MAXVAL = 0x7FFF;
inline constexpr int UD_MINVAL = -UD_MAXVAL;

inline constexpr UINT UDM_SETRANGE = WM_USER + 101; // lParam MAKELONG(upper, lower)
inline constexpr UINT UDM_GETRANGE = WM_USER + 102; // MAKELONG(upper, lower)
inline constexpr UINT UDM_SETPOS = WM_USER + 103;   // lParam LOWORD position; the old one
inline constexpr UINT UDM_GETPOS = WM_USER + 104;   // LOWORD position, HIWORD nonzero when the buddy's text is not one
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105; // wParam window; the old buddy
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETACCEL = WM_USER + 107; // wParam count, lParam UDACCEL*
inline constexpr UINT UDM_GETACCEL = WM_USER + 108; // the count; wParam room, lParam UDACCEL* out
inline constexpr UINT UDM_SETBASE = WM_USER + 109;  // wParam 10 or 16; the old base, 0 when refused
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111; // wParam lower, lParam upper
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112; // wParam int* lower, lParam int* upper
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;   // lParam position; the old one
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;   // lParam BOOL* error or null

inline constexpr UINT UDN_FIRST = 0U - 721U;
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1U;

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;

struct UDACCEL {
    UINT nSec; // seconds held before nInc applies
    UINT nInc;
};
typedef UDACCEL* LPUDACCEL;

// Registers the class (RegisterStandardControls calls it).
void RegisterUpDown();
