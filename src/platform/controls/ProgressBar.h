#pragma once
// msctls_progress32: a bar that fills with its position within a range, in blocks or
// smoothly, across or upwards; or, as a marquee, a block that runs along on a timer.
// The position always lies in the range; PBM_STEPIT starts again from the low end once it
// passes the high end.
// Thread: the control's window thread.

#include "platform/window/WinUser.h"

inline constexpr const char16_t* PROGRESS_CLASSW = u"msctls_progress32";

inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;
inline constexpr DWORD PBS_MARQUEE = 0x08;

inline constexpr UINT PBM_SETRANGE = WM_USER + 1;   // lParam MAKELPARAM(low, high); the old range as MAKELONG
inline constexpr UINT PBM_SETPOS = WM_USER + 2;     // the old position
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;   // the old position
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;    // the old step
inline constexpr UINT PBM_STEPIT = WM_USER + 5;     // the old position
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6; // wParam low, lParam high
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;   // wParam TRUE: low, else high; lParam PBRANGE* or null
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9; // lParam COLORREF (CLR_DEFAULT: the highlight colour)
inline constexpr UINT PBM_SETMARQUEE = WM_USER + 10; // wParam on, lParam interval in ms (0: 30)
inline constexpr UINT PBM_GETSTEP = WM_USER + 13;
inline constexpr UINT PBM_SETBKCOLOR = 0x2001; // lParam COLORREF (CLR_DEFAULT: the face colour)

struct PBRANGE {
    int iLow;
    int iHigh;
};
typedef PBRANGE* PPBRANGE;

// Registers the class (RegisterStandardControls calls it).
void RegisterProgressBar();
