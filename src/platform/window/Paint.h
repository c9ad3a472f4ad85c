#pragma once
// Invalid regions, the paint cycle and timers. WM_PAINT is made for a visible window of
// the thread whose update region is not empty (or that asked for an internal paint);
// WM_TIMER for a due timer; both only when no posted or input message is waiting.
// Timers run on CClock, so a manual clock in tests decides when they are due.
// Thread: the window's own thread (timers: the thread that sets them); invalidation
// from other threads is allowed and wakes the window's thread.

#include "platform/window/WinUser.h"

// Regions and rectangles are in client coordinates; null means the whole client area.
BOOL InvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* pRect);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
// Sends WM_PAINT at once when the window (then each child) has an update region.
BOOL UpdateWindow(HWND hWnd);
// hRgn, when given, is used instead of pRect; FALSE when it is not a region. RDW_FRAME
// with RDW_INVALIDATE has the frame repainted (WM_NCPAINT) before the next WM_PAINT.
BOOL RedrawWindow(HWND hWnd, const RECT* pRect, HRGN hRgn, UINT nFlags);
// The update region's bounding box in client coordinates; bErase sends WM_ERASEBKGND
// first when an erase is pending. Nonzero when the region is not empty.
BOOL GetUpdateRect(HWND hWnd, RECT* pRect, BOOL bErase);
// Copies the update region into hRgn; its kind, or ERROR.
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);

// Validates the update region and returns a window DC clipped to it and to the visible
// region; WM_NCPAINT comes first when the frame needs painting, then WM_ERASEBKGND with
// the DC when an erase is pending. EndPaint frees the DC and tells the backend which
// part of the surface changed.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* pPaint);

// A window timer (hWnd set: the id is the caller's) or a thread timer (hWnd null: a new
// id is returned unless nIDEvent names an existing thread timer, which is replaced).
// The interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. With a procedure,
// DispatchMessage calls it instead of the window procedure. 0 on failure (a window of
// another thread).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);
