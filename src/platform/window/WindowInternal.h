#pragma once
// Functions shared by the window core's source files. Not for use outside
// platform/window. Thread and lock rules as in WindowManager.h: *Locked functions need
// CWaitLock held; the others must be called without it.

#include <memory>

#include "platform/Forward.h"
#include "platform/window/WindowObject.h"
#include "platform/window/WinUser.h"

// ---- Frames (the non-client area's default size for a style)

// Frame and caption thickness on each side (scroll bars not included, as for
// AdjustWindowRectEx).
RECT GetFrameInsets(DWORD dwStyle, DWORD dwExStyle);
// The system's MINMAXINFO for a window at rcScreen, before the window adjusts it.
MINMAXINFO DefaultMinMaxInfo(DWORD dwStyle, DWORD dwExStyle, const RECT& rcScreen);
// Client rectangle (same coordinates as rcWindow) that the default WM_NCCALCSIZE gives.
RECT DefaultClientRect(const RECT& rcWindow, DWORD dwStyle, DWORD dwExStyle);

inline constexpr LONG kCxBorder = 1;     // WS_BORDER
inline constexpr LONG kCxDlgFrame = 3;   // WS_DLGFRAME, WS_EX_DLGMODALFRAME
inline constexpr LONG kCxFrame = 4;      // WS_THICKFRAME
inline constexpr LONG kCxEdge = 2;       // WS_EX_CLIENTEDGE
inline constexpr LONG kCyCaption = 19;   // WS_CAPTION
inline constexpr LONG kCySmCaption = 15; // WS_CAPTION with WS_EX_TOOLWINDOW
inline constexpr LONG kCxVScroll = 17;   // WS_VSCROLL
inline constexpr LONG kCyHScroll = 17;   // WS_HSCROLL
// A window's own scroll bar beside rcClient (any coordinates): SB_VERT, SB_HORZ, or SB_BOTH
// for the size box in the corner between them.
RECT WindowScrollBarRect(const RECT& rcClient, DWORD dwExStyle, int nBar);
inline constexpr LONG kCxMinTrack = 112; // the smallest sizable top-level window
inline constexpr LONG kCyMinTrack = 27;
inline constexpr LONG kCxMinimized = 160; // a minimised top-level window
inline constexpr LONG kCyMinimized = 28;
inline constexpr LONG kMinimizedPos = -32000;

// ---- Procedures

// SetWindowPos marks WINDOWPOS with these when the client area did not resize / move,
// so the default WM_WINDOWPOSCHANGED sends only the WM_SIZE / WM_MOVE that apply.
inline constexpr UINT kSwpNoClientSize = 0x0800;
inline constexpr UINT kSwpNoClientMove = 0x1000;

// Sends WM_SIZE and WM_MOVE (each unless its flag above is set). No lock held.
void SendSizeAndMoveMessages(HWND hWnd, UINT nFlags);

// Calls the window's current procedure on this thread (no lock held).
LRESULT CallProcedure(const std::shared_ptr<CWindowObject>& spWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

// ---- Tree (CWaitLock held)

// Inserts pChild into pParent's z-order after hInsertAfter (HWND_TOP/BOTTOM/TOPMOST/
// NOTOPMOST or a sibling), keeping the desktop's topmost band first.
void LinkChildLocked(CWindowObject* pParent, CWindowObject* pChild, HWND hInsertAfter);
void UnlinkChildLocked(CWindowObject* pChild);

// ---- Position and paint

// SetWindowPos's work, also used by ShowWindow and creation. No lock held.
BOOL SetWindowPosInternal(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
// Adds (RDW_INVALIDATE) or removes (RDW_VALIDATE) a client rectangle (null: all),
// recursing into children as the flags and WS_CLIPCHILDREN say. CWaitLock held.
void RedrawLocked(CWindowObject* pWnd, const RECT* prcClient, UINT nFlags);
// Keeps the thread queue's list of windows to paint in step with a window's state.
void SyncPaintListLocked(CWindowObject* pWnd);

// ---- Threads

// Destroys the windows the thread still owns (its exit clean-up). No lock held.
void DestroyWindowsOfThread(DWORD dwThreadId);
