#pragma once
// Activation, focus, capture, hit testing and the mouse.
//
// Activation and focus are per thread, as callers expect of Windows: each thread has its
// active window and its focus window; the process has one foreground window, which gets
// keyboard input. Capture is one window at a time; GetCapture answers only on its thread.
// Messages to windows of the calling thread are sent at once; messages to windows of
// another thread are queued to it (SendNotifyMessage), so no call here waits for a busy
// thread.
//
// Thread: SetFocus, SetActiveWindow, SetCapture and TrackMouseEvent act on windows of
// the calling thread (others fail); SetForegroundWindow, the queries and hit tests may
// be called from any thread.

#include "platform/window/WinUser.h"

// ---- Constants

// WM_ACTIVATE's low word.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE's answers.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Key and button state in a mouse message's wParam.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr WPARAM MK_XBUTTON1 = 0x0020;
inline constexpr WPARAM MK_XBUTTON2 = 0x0040;

inline constexpr WORD XBUTTON1 = 0x0001;
inline constexpr WORD XBUTTON2 = 0x0002;

inline constexpr int WHEEL_DELTA = 120;

// Non-client mouse messages not in WinUser.h.
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
inline constexpr UINT WM_NCXBUTTONDOWN = 0x00AB;
inline constexpr UINT WM_NCXBUTTONUP = 0x00AC;
inline constexpr UINT WM_NCXBUTTONDBLCLK = 0x00AD;

constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wParam)
{
    return static_cast<short>(HIWORD(wParam));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wParam)
{
    return LOWORD(wParam);
}
constexpr WORD GET_XBUTTON_WPARAM(WPARAM wParam)
{
    return HIWORD(wParam);
}

// ChildWindowFromPointEx.
inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// TrackMouseEvent: only leave tracking of the client area is built.
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// The WH_CBT hook's HCBT_ACTIVATE parameter.
struct CBTACTIVATESTRUCT {
    BOOL fMouse;
    HWND hWndActive;
};

inline constexpr DWORD GUI_CARETBLINKING = 0x00000001;

struct GUITHREADINFO {
    DWORD cbSize;
    DWORD flags;
    HWND hwndActive;
    HWND hwndFocus;
    HWND hwndCapture;
    HWND hwndMenuOwner;
    HWND hwndMoveSize;
    HWND hwndCaret;
    RECT rcCaret; // client coordinates of hwndCaret
};

// ---- Activation and foreground

// Activates a top-level window of the calling thread (a child activates its top-level
// window). Hidden, disabled and message-only windows are refused (null). Returns the
// thread's previous active window. The window becomes the foreground window when the
// calling thread has it or nobody does.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
// Any thread's top-level window; FALSE when it cannot be activated.
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();

// ---- Focus

// The previous focus window of the calling thread, or null when refused: hWnd belongs to
// another thread, or it or an ancestor is hidden or disabled. Activates hWnd's top-level
// window first when it is not active. Null clears the focus.
HWND SetFocus(HWND hWnd);
HWND GetFocus();

// ---- Capture

// Returns the previous capture window when it belonged to the calling thread.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Hit testing (screen coordinates unless noted)

// The deepest visible window under the point: top-level windows topmost first, children
// in z-order. Hidden and message-only windows are never found; a disabled child lets the
// point through to what lies below it, while a disabled top-level window is found (its
// input is refused with WM_SETCURSOR / HTERROR). Windows of the calling thread that answer
// WM_NCHITTEST with HTTRANSPARENT are passed through too. Null over bare desktop.
HWND WindowFromPoint(POINT pt);
// Among hWndParent's direct children (pt in its client coordinates): the topmost child
// under the point, hWndParent when none, null when the point is outside its client area.
HWND ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT nFlags);
inline HWND ChildWindowFromPoint(HWND hWndParent, POINT pt)
{
    return ChildWindowFromPointEx(hWndParent, pt, CWP_ALL);
}

// ---- Cursor and mouse

BOOL GetCursorPos(POINT* pPoint);
// Moves the pointer as a mouse move would (the window under it gets WM_MOUSEMOVE).
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
// WM_MOUSELEAVE is posted when the pointer leaves the client area of the tracked window
// (at once when it is not over it now). One window is tracked at a time.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* pEvent);

// dwThreadId 0: the foreground window's thread. FALSE when cbSize is wrong or the thread
// has no window-system state.
BOOL GetGUIThreadInfo(DWORD dwThreadId, GUITHREADINFO* pInfo);
