#pragma once
// Messages and queues: posting, sending (within and across threads), retrieval with
// filters, dispatch, WM_QUIT, registered messages and waits that include the queue.
// Thread: PostMessageW, PostThreadMessageW, SendMessageW and SendNotifyMessageW from any
// thread; retrieval (GetMessageW, PeekMessageW, WaitMessage, MsgWait...) works on the
// calling thread's own queue.

#include "platform/window/WinUser.h"

// The window's procedure (or the class's default); for the hidden roots, DefWindowProcW.
LRESULT DefWindowProcW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC pfnPrevWndFunc, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

// hWnd null posts to the calling thread (a thread message); HWND_BROADCAST posts to every
// top-level window except message-only ones. FALSE when hWnd is not a window or its
// thread has ended.
BOOL PostMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD dwThreadId, UINT nMessage, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);

// On the window's thread: a direct call. From another thread: the caller blocks until the
// window's thread has called the procedure, and meanwhile serves sends made to its own
// thread. 0 when hWnd is not a window or its thread ends first. HWND_BROADCAST sends to
// every top-level window (not message-only ones) and returns 0.
LRESULT SendMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
// Like SendMessageW on the window's thread; from another thread it queues the send and
// returns at once.
BOOL SendNotifyMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

// >0 for a message, 0 for WM_QUIT, -1 when hWnd is given and is not a window.
BOOL GetMessageW(MSG* pMsg, HWND hWnd, UINT nMsgFilterMin, UINT nMsgFilterMax);
BOOL PeekMessageW(MSG* pMsg, HWND hWnd, UINT nMsgFilterMin, UINT nMsgFilterMax, UINT nRemoveMsg);
// Posts WM_CHAR for a WM_KEYDOWN (WM_SYSCHAR for WM_SYSKEYDOWN) that makes a character.
BOOL TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessageW(const MSG* pMsg);
// How many DispatchMessageW calls of the calling thread are under way: 1 inside a handler the
// outermost loop called, more inside a nested (modal) loop.
int GetDispatchDepth();
// Asks every modal loop of the calling thread (menus, dialogs, modal kit windows) to end as
// cancelled after its current message; cleared with false.
void RequestModalLoopsEnd(bool bEnd);
bool IsModalLoopsEndRequested();
// Blocks until the queue has something new.
BOOL WaitMessage();
// Waits for the handles or for queue content of the kinds in dwWakeMask. Returns
// WAIT_OBJECT_0 + nCount for the queue. The queue counts when such content is present,
// not only when it is new (MWMO_INPUTAVAILABLE behaviour), so a caller never sleeps on
// a message it has already seen but not removed.
DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* phHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags);
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* phHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);
// The QS_ kinds present now in the high word, and the same in the low word.
DWORD GetQueueStatus(UINT nFlags);
// For input scripts: the number of the last input message posted to this thread's queue (input
// is numbered across all threads), and whether one numbered up to nCount is still waiting here.
uint64_t GetInputPostedCount();
bool IsInputWaiting(uint64_t nCount);

// 0xC000-0xFFFF; the same number for the same name, names compared case-insensitively;
// 0 for an empty name or when the range is used up.
UINT RegisterWindowMessageW(LPCWSTR pszName);

// ---- Names without the W suffix

inline LRESULT DefWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}
inline LRESULT CallWindowProc(WNDPROC pfn, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(pfn, hWnd, nMessage, wParam, lParam);
}
inline BOOL PostMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(hWnd, nMessage, wParam, lParam);
}
inline BOOL PostThreadMessage(DWORD dwThreadId, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostThreadMessageW(dwThreadId, nMessage, wParam, lParam);
}
inline LRESULT SendMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hWnd, nMessage, wParam, lParam);
}
inline BOOL SendNotifyMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendNotifyMessageW(hWnd, nMessage, wParam, lParam);
}
inline BOOL GetMessage(MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax)
{
    return GetMessageW(pMsg, hWnd, nMin, nMax);
}
inline BOOL PeekMessage(MSG* pMsg, HWND hWnd, UINT nMin, UINT nMax, UINT nRemove)
{
    return PeekMessageW(pMsg, hWnd, nMin, nMax, nRemove);
}
inline LRESULT DispatchMessage(const MSG* pMsg)
{
    return DispatchMessageW(pMsg);
}
inline UINT RegisterWindowMessage(LPCWSTR pszName)
{
    return RegisterWindowMessageW(pszName);
}
