#pragma once
// tooltips_class32: a small topmost popup that never takes activation, showing a tool's text
// when the mouse rests on the tool. Tools are windows (TTF_IDISHWND) or rectangles of a
// window. The mouse reaches the tooltip through TTM_RELAYEVENT or, with TTF_SUBCLASS, from
// the tool's window itself. The tip shows after the initial delay, hides after the
// automatic-pop delay, when the mouse leaves the tool or a button is pressed; moving to
// another tool while one shows takes only the reshow delay. Texts given as
// LPSTR_TEXTCALLBACKW are asked of the tool's window with TTN_GETDISPINFOW; TTN_SHOW and
// TTN_POP tell it of the tip. Tracking tools (TTF_TRACK) show where the program says, at
// once, with TTM_TRACKACTIVATE. The tip stays on the monitor it shows on.
// Thread: the control's window thread.

#include "platform/controls/CommonControls.h"

inline constexpr const char16_t* TOOLTIPS_CLASSW = u"tooltips_class32";

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRACK = 0x0020;
inline constexpr UINT TTF_ABSOLUTE = 0x0080;
inline constexpr UINT TTF_TRANSPARENT = 0x0100;

inline constexpr DWORD TTDT_AUTOMATIC = 0;
inline constexpr DWORD TTDT_RESHOW = 1;
inline constexpr DWORD TTDT_AUTOPOP = 2;
inline constexpr DWORD TTDT_INITIAL = 3;

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;     // wParam on
inline constexpr UINT TTM_SETDELAYTIME = WM_USER + 3; // wParam TTDT_*, lParam ms (-1: the default)
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;   // lParam MSG*
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17; // wParam on, lParam TTTOOLINFOW*
inline constexpr UINT TTM_TRACKPOSITION = WM_USER + 18; // lParam MAKELPARAM(x, y) on the screen
inline constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
inline constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
inline constexpr UINT TTM_GETDELAYTIME = WM_USER + 21; // wParam TTDT_*
inline constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
inline constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
inline constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24; // lParam width (-1: one line); the old width
inline constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
inline constexpr UINT TTM_POP = WM_USER + 28;
inline constexpr UINT TTM_UPDATE = WM_USER + 29;
inline constexpr UINT TTM_POPUP = WM_USER + 34;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;       // lParam TTTOOLINFOW*
inline constexpr UINT TTM_DELTOOLW = WM_USER + 51;       // lParam TTTOOLINFOW* (hwnd, uId)
inline constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;   // lParam TTTOOLINFOW* (hwnd, uId, rect)
inline constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;   // lParam TTTOOLINFOW* (hwnd, uId in; the rest out)
inline constexpr UINT TTM_GETTEXTW = WM_USER + 56;       // wParam room, lParam TTTOOLINFOW* with lpszText
inline constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57; // lParam TTTOOLINFOW* (hwnd, uId, lpszText)

struct TTTOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
typedef TTTOOLINFOW* LPTTTOOLINFOW;

#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))

inline constexpr UINT TTN_FIRST = 0U - 520U;
inline constexpr UINT TTN_SHOW = TTN_FIRST - 1U;
inline constexpr UINT TTN_POP = TTN_FIRST - 2U;
inline constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10U;
inline constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;

struct NMTTDISPINFOW {
    NMHDR hdr; // idFrom: the tool's uId
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef NMTTDISPINFOW* LPNMTTDISPINFOW;

// Registers the class (RegisterStandardControls calls it).
void RegisterTooltip();
