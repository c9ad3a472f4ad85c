#pragma once
// Rectangles, the cursor, redraw switching and bringing a window to the front.
// Thread: GetClientRectOrEmpty and GetCursorPosition from any thread; SetParentRedraw and
// ForceForegroundWindow on the window's own thread (they send and move).

#include "platform/window/WinUser.h"

// The client rectangle; empty (all 0) when hWnd is not a window.
RECT GetClientRectOrEmpty(HWND hWnd);
// The cursor position in screen coordinates.
POINT GetCursorPosition();

// Off: updates the window's parent, then sends it WM_SETREDRAW FALSE. On: sends the parent
// WM_SETREDRAW TRUE and, when the window is visible, repaints the window at once
// (RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW). The list view's header is not repainted
// apart: there is no list-view control yet.
void SetParentRedraw(HWND hWnd, BOOL bRedraw);

// For a visible window: a dialog ("#32770") is centred over its owner (or the work area of
// its monitor) first; then it becomes the foreground window and is made topmost for a
// moment, and not topmost again unless it was before.
void ForceForegroundWindow(HWND hWnd);
