#pragma once
// Window hooks. A hook is installed for one thread (dwThreadId) or, with 0, for every
// thread of the process; a chain runs on the thread whose event it sees, its own hooks
// (newest first) before the process-wide ones. The window core calls WH_CBT (HCBT_CREATEWND before a window's first
// message, HCBT_DESTROYWND, HCBT_MINMAX); GetMessage and PeekMessage call WH_GETMESSAGE with each message they take
// (wParam PM_REMOVE or PM_NOREMOVE, lParam the MSG); the input layer calls the other kinds through CallHookChain.
// Thread: install and remove on the hooked thread; chains run on it.

#include "platform/window/WinUser.h"

// What a WH_MOUSE hook gets in lParam. WH_KEYBOARD and WH_MOUSE hooks run as the thread takes
// key presses and releases or mouse messages from its queue; a non-zero answer discards the
// message.
struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
};

HHOOK SetWindowsHookExW(int idHook, HOOKPROC pfn, HINSTANCE hMod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hHook);
LRESULT CallNextHookEx(HHOOK hHook, int nCode, WPARAM wParam, LPARAM lParam);
inline HHOOK SetWindowsHookEx(int idHook, HOOKPROC pfn, HINSTANCE hMod, DWORD dwThreadId)
{
    return SetWindowsHookExW(idHook, pfn, hMod, dwThreadId);
}

// Runs the calling thread's chain of idHook, newest hook first; 0 when it has none.
// Internal: for the window core and the input layer.
LRESULT CallHookChain(int idHook, int nCode, WPARAM wParam, LPARAM lParam);
bool HasHooks(int idHook);
