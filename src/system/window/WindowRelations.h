#pragma once
// Relations between windows: ancestors by class, descendants, what lies under a point and
// whether a window's content can be seen.
// Class names are compared ignoring case, as the window system registers them.
// Thread: any.

#include "core/WString.h"
#include "platform/window/WinUser.h"

// The window itself when its class is strClass; with bClimb, else its nearest ancestor of
// that class. Null when none.
HWND FindAncestorByClass(HWND hWnd, const CWString& strClass, BOOL bClimb);

// Non-zero when hCandidate is hWnd or one of its descendants.
BOOL IsSameOrChildWindow(HWND hWnd, HWND hCandidate);

// 1 when the window under the screen point is hWnd, a descendant of it or a "Vantrel ToolTip
// Class" window, and the foreground window belongs to hWnd's process. (-1, -1) is the cursor.
// nFlags is accepted for callers; no flag changes the answer.
BOOL IsPointOverWindow(HWND hWnd, int nFlags, POINT pt);

// Non-zero when the window and its ancestors are shown, its top-level window is not
// minimised, and some of its client area is neither clipped by its ancestors' client areas
// nor covered by visible top-level windows above its own.
BOOL IsWindowContentVisible(HWND hWnd);
