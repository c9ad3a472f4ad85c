#pragma once
// Window text, class names and class registration.
// Thread: the window's own thread for GetWindowTextString of a list or combo box (they are
// asked by message); the rest from any thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"

// The text of a window; for a "ComboBox" or "ListBox" the text of the item at nIndex, -1
// meaning the current selection (a combo box without one gives its own text, as its edit
// shows it). False when hWnd is not a window or the item does not exist (strText is then empty).
bool GetWindowTextString(HWND hWnd, CWString& strText, int nIndex = -1);

// Empty when hWnd is not a window.
CWString GetWindowClassName(HWND hWnd);

// Registers the class once, with DefWindowProcW when no procedure is given; a class that is
// already registered counts as success. Returns the class name, or "STATIC" when
// registration fails. There is no cursor resource yet: without a cursor the class has none
// (the window system's default), not the arrow.
CWString RegisterWindowClass(const CWString& strName, WNDPROC pfnProc = nullptr, HCURSOR hCursor = nullptr,
                             UINT nStyle = 0, HBRUSH hBackground = nullptr, HICON hIcon = nullptr);
