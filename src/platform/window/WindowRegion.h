#pragma once
// Window regions: the shape of a window. Only the pixels of the region (window
// coordinates, relative to the window rectangle's top left) are drawn, composited and
// hit: a point outside it falls through to what lies below.
// Thread: any (the window's state is changed under CWaitLock).

#include "platform/gdi/WinGdi.h"
#include "platform/window/WinUser.h"

// Gives the window the region's shape (null: the whole window rectangle). On success the
// system owns hRgn and deletes it; on failure (0) the caller keeps it. bRedraw repaints
// the window and what the old shape covered in its parent.
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies the window's region into hRgn; its kind, or ERROR when the window has none.
int GetWindowRgn(HWND hWnd, HRGN hRgn);
// The bounds of the window's region (window coordinates); its kind, or ERROR when none.
int GetWindowRgnBox(HWND hWnd, RECT* pRect);
