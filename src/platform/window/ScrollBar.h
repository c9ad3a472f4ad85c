#pragma once
// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL): their range, page and
// position. The non-client area reserves their room; the position is clamped to
// [nMin, nMax - max(nPage - 1, 0)], the page to [0, nMax - nMin + 1].
// Thread: any; the state is read and written under the window lock.

#include <optional>

#include "platform/window/WinUser.h"

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

// Scroll request codes (LOWORD of WM_HSCROLL / WM_VSCROLL's wParam).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_LTUP = 0x0001;
inline constexpr UINT ESB_DISABLE_RTDN = 0x0002;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// A bar's state takes info's fields named by fMask, then is clamped as above (the window's
// bars and the scroll-bar control share it).
void MergeScrollInfo(SCROLLINFO& state, const SCROLLINFO& info);
// Fills info's fields named by fMask from state.
void ReadScrollInfo(const SCROLLINFO& state, SCROLLINFO& info);
// Where a WM_HSCROLL / WM_VSCROLL request moves a view: from nPos by a line or a page either
// way, to 0 or nEnd, or to the thumb's nTrack; nothing for a code that moves nothing.
std::optional<int> ScrollRequestTarget(int nCode, int nPos, int nLine, int nPage, int nEnd, int nTrack);

// The new position. SB_CTL is the scroll-bar control's own business (it answers
// SBM_SETSCROLLINFO); here it is refused with 0.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO pInfo, BOOL bRedraw);
BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO pInfo);
// The previous position.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, int* pnMinPos, int* pnMaxPos);
// Adds or removes WS_HSCROLL / WS_VSCROLL, which changes the client area.
BOOL ShowScrollBar(HWND hWnd, int nBar, BOOL bShow);
BOOL EnableScrollBar(HWND hWnd, UINT nBar, UINT nArrows);
