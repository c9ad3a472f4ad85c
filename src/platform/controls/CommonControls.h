#pragma once
// What the standard controls share: the WM_NOTIFY record, the notification codes common to
// every control, and the registration of all standard control classes.
// Thread: any; the classes are registered once per process.

#include "platform/window/WinUser.h"

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// Notification codes are negative numbers carried in an unsigned field.
inline constexpr UINT NM_FIRST = 0U;
inline constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1U;
inline constexpr UINT NM_CLICK = NM_FIRST - 2U;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3U;
inline constexpr UINT NM_RETURN = NM_FIRST - 4U;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5U;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6U;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7U;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8U;
inline constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12U;
inline constexpr UINT NM_HOVER = NM_FIRST - 13U;

// An item whose text (or image) the parent gives on request (the views' GETDISPINFO notices).
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1));
inline constexpr int I_IMAGECALLBACK = -1;

// Registers every standard control class; later calls do nothing.
void RegisterStandardControls();
inline void InitCommonControls()
{
    RegisterStandardControls();
}
