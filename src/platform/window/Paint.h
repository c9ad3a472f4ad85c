#pragma once
// Invalid regions, the paint cycle and timers. WM_PAINT is made for a visible window of
// the thread whose update region is not empty (or that asked for an internal paint);
// WM_TIMER for a due timer; both only when no posted or input message is waiting.
// Timers run on CClock, so a manual clock in tests decides when they are due.
// Thread: the window's own thread (timers: the thread that sets them); invalidation
// from other threads is allowed and wakes the window's thread.

#include "platform/window/WinUser.h"

BOOL InvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* pRect);
// Sends WM_PAINT at once when the window (then each child) has an update region.
BOOL UpdateWindow(HWND hWnd);
// The region argument is accepted for the interface; region handles come with the
// drawing layer, so it must be null until then (non-null fails).
BOOL RedrawWindow(HWND hWnd, const RECT* pRect, HRGN hRgn, UINT nFlags);
// The update region's bounding box in client coordinates; bErase sends WM_ERASEBKGND
// first when an erase is pending. Nonzero when the region is not empty.
BOOL GetUpdateRect(HWND hWnd, RECT* pRect, BOOL bErase);

// Validates the update region and fills the paint structure; the HDC comes from the
// backend (an opaque placeholder in the headless backend).
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* pPaint);

// A window timer (hWnd set: the id is the caller's) or a thread timer (hWnd null: a new
// id is returned unless nIDEvent names an existing thread timer, which is replaced).
// The interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. With a procedure,
// DispatchMessage calls it instead of the window procedure. 0 on failure (a window of
// another thread).
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);
