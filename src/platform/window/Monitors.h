#pragma once
// Monitors, system metrics and coordinate mapping.
//
// Monitors come from the backend (tests set them on the headless backend). An HMONITOR
// names a position in the list with the primary monitor first; after the list changes a
// handle names whatever monitor now has that position, and one past the end is refused.
// Points on a monitor's right or bottom edge are outside it, as for any RECT.
// Thread: any.

#include "platform/window/WinUser.h"

// ---- Monitors

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x00000002;

inline constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
inline constexpr int CCHDEVICENAME = 32;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
typedef MONITORINFO* LPMONITORINFO;

struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];
};

typedef BOOL (*MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
// The monitor that holds most of the rectangle; for none, as dwFlags say.
HMONITOR MonitorFromRect(LPCRECT prc, DWORD dwFlags);
// By the window rectangle (the restore rectangle of a minimised window); null for a
// handle that is not a window.
HMONITOR MonitorFromWindow(HWND hWnd, DWORD dwFlags);
// cbSize must be sizeof(MONITORINFO) or sizeof(MONITORINFOEXW) ("\\.\DISPLAY1", ...).
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO pInfo);
inline BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO pInfo)
{
    return GetMonitorInfoW(hMonitor, pInfo);
}
// Primary first. With prcClip, only monitors meeting it, each with the common part. The
// HDC form is not built: a device context makes the call fail.
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT prcClip, MONITORENUMPROC pfnEnum, LPARAM lData);

// ---- System metrics

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXMINIMIZED = 57;
inline constexpr int SM_CYMINIMIZED = 58;
inline constexpr int SM_CXMAXTRACK = 59;
inline constexpr int SM_CYMAXTRACK = 60;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;
inline constexpr int SM_SAMEDISPLAYFORMAT = 81;
inline constexpr int SM_REMOTESESSION = 0x1000;
inline constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
inline constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
inline constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
inline constexpr int SM_CYSIZEFRAME = SM_CYFRAME;

// Sizes agree with the frames the window core gives windows; 0 for an unknown index.
int GetSystemMetrics(int nIndex);

// ---- System parameters

inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETLOWPOWERACTIVE = 0x0053;
inline constexpr UINT SPI_GETPOWEROFFACTIVE = 0x0054;
inline constexpr UINT SPI_SETLOWPOWERACTIVE = 0x0055;
inline constexpr UINT SPI_SETPOWEROFFACTIVE = 0x0056;
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;

// SPI_GETWORKAREA: the primary monitor's work area (RECT*). SPI_GETWHEELSCROLLLINES: 3
// (UINT*). The screen-saver and power flags are plain process state (BOOL* to get, the
// value in uiParam to set); the screen saver never runs. FALSE for other actions.
BOOL SystemParametersInfoW(UINT nAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT nAction, UINT uiParam, LPVOID pvParam, UINT fWinIni)
{
    return SystemParametersInfoW(nAction, uiParam, pvParam, fWinIni);
}

// ---- Coordinates

BOOL ClientToScreen(HWND hWnd, POINT* pPoint);
BOOL ScreenToClient(HWND hWnd, POINT* pPoint);
// From one window's client coordinates to another's (null: the screen). Returns the
// offset added, x in the low word and y in the high word; 0 when a handle is not a window.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* pPoints, UINT nCount);
