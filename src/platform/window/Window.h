#pragma once
// Window classes and windows: registration, creation and destruction, the tree and
// z-order, rectangles, show state, text and window longs.
// Thread: any, except where noted: creation happens on the calling thread, which then
// owns the window; DestroyWindow, SetParent and SetWindowPos-style changes are made on
// the window's own thread (elsewhere they fail). Queries read under the lock from any
// thread.

#include "platform/window/WinUser.h"

// ---- Classes

// 0 when the name is taken or the description is invalid.
ATOM RegisterClassW(const WNDCLASSW* pClass);
ATOM RegisterClassExW(const WNDCLASSEXW* pClass);
// FALSE while windows of the class exist or when there is no such class.
BOOL UnregisterClassW(LPCWSTR pszClassName, HINSTANCE hInstance);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR pszClassName, WNDCLASSW* pClass);
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR pszClassName, WNDCLASSEXW* pClass);
int GetClassNameW(HWND hWnd, LPWSTR pszBuffer, int nMaxCount);

// ---- Creation and destruction

// Message order: the WH_CBT hook (HCBT_CREATEWND), WM_GETMINMAXINFO (overlapped and
// sizable windows), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, then the
// show sequence for WS_VISIBLE. Null when the hook, WM_NCCREATE (FALSE) or WM_CREATE
// (-1) refuses, or the parent is not a window.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam);
inline HWND CreateWindowW(LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                          int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam)
{
    return CreateWindowExW(0, pszClassName, pszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance,
                           pParam);
}
// Owned windows go first; then WM_DESTROY parent first, WM_NCDESTROY children first.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// ---- Tree and z-order

HWND GetDesktopWindow();
HWND GetParent(HWND hWnd); // the parent of a child, the owner of a popup
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hWnd, UINT nFlags);
BOOL IsChild(HWND hWndParent, HWND hWnd);
HWND GetWindow(HWND hWnd, UINT nCmd);
HWND GetTopWindow(HWND hWnd);
inline HWND GetNextWindow(HWND hWnd, UINT nCmd)
{
    return GetWindow(hWnd, nCmd);
}
// Top-level windows in z-order (message-only windows excluded). Stops when the callback
// returns FALSE; the windows are listed before the first call.
BOOL EnumWindows(WNDENUMPROC pfnEnum, LPARAM lParam);
// Every descendant, depth first in z-order.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC pfnEnum, LPARAM lParam);
// Class and title matched case-insensitively; null matches anything.
HWND FindWindowW(LPCWSTR pszClassName, LPCWSTR pszWindowName);
// hWndParent null: top-level windows; HWND_MESSAGE: message-only windows.
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR pszClassName, LPCWSTR pszWindowName);
BOOL BringWindowToTop(HWND hWnd);

// ---- Rectangles and position

BOOL GetWindowRect(HWND hWnd, RECT* pRect); // screen coordinates
BOOL GetClientRect(HWND hWnd, RECT* pRect); // (0, 0, width, height)
BOOL AdjustWindowRectEx(RECT* pRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
inline BOOL AdjustWindowRect(RECT* pRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(pRect, dwStyle, bMenu, 0);
}
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);

// ---- Show state

// The previous visibility (nonzero when it was visible).
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
// The previous state: nonzero when the window was disabled.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);

// ---- Text

BOOL SetWindowTextW(HWND hWnd, LPCWSTR pszText);
// On the window's thread these send WM_GETTEXT / WM_GETTEXTLENGTH; from other threads
// they read the stored text, so a busy window cannot block the caller.
int GetWindowTextW(HWND hWnd, LPWSTR pszBuffer, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);

// ---- Window longs

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
// Returns the previous value. GWL_STYLE and GWL_EXSTYLE send WM_STYLECHANGING and
// WM_STYLECHANGED; GWLP_HWNDPARENT changes a top-level window's owner.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR nNewValue);
inline LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}
inline LONG SetWindowLongW(HWND hWnd, int nIndex, LONG nNewValue)
{
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, nNewValue));
}
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* pdwProcessId);

// ---- Names without the W suffix

inline ATOM RegisterClass(const WNDCLASSW* pClass)
{
    return RegisterClassW(pClass);
}
inline ATOM RegisterClassEx(const WNDCLASSEXW* pClass)
{
    return RegisterClassExW(pClass);
}
inline BOOL UnregisterClass(LPCWSTR pszClassName, HINSTANCE hInstance)
{
    return UnregisterClassW(pszClassName, hInstance);
}
inline BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR pszClassName, WNDCLASSW* pClass)
{
    return GetClassInfoW(hInstance, pszClassName, pClass);
}
inline int GetClassName(HWND hWnd, LPWSTR pszBuffer, int nMaxCount)
{
    return GetClassNameW(hWnd, pszBuffer, nMaxCount);
}
inline HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                           int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam)
{
    return CreateWindowExW(dwExStyle, pszClassName, pszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu,
                           hInstance, pParam);
}
inline HWND FindWindow(LPCWSTR pszClassName, LPCWSTR pszWindowName)
{
    return FindWindowW(pszClassName, pszWindowName);
}
inline HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCWSTR pszClassName, LPCWSTR pszWindowName)
{
    return FindWindowExW(hWndParent, hWndChildAfter, pszClassName, pszWindowName);
}
inline BOOL SetWindowText(HWND hWnd, LPCWSTR pszText)
{
    return SetWindowTextW(hWnd, pszText);
}
inline int GetWindowText(HWND hWnd, LPWSTR pszBuffer, int nMaxCount)
{
    return GetWindowTextW(hWnd, pszBuffer, nMaxCount);
}
inline int GetWindowTextLength(HWND hWnd)
{
    return GetWindowTextLengthW(hWnd);
}
inline LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    return GetWindowLongPtrW(hWnd, nIndex);
}
inline LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR nNewValue)
{
    return SetWindowLongPtrW(hWnd, nIndex, nNewValue);
}
inline LONG GetWindowLong(HWND hWnd, int nIndex)
{
    return GetWindowLongW(hWnd, nIndex);
}
inline LONG SetWindowLong(HWND hWnd, int nIndex, LONG nNewValue)
{
    return SetWindowLongW(hWnd, nIndex, nNewValue);
}
