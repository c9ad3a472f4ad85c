#pragma once
// The user's attention: MessageBeep, the short sound that refuses an input (the desktop's bell),
// and FlashWindowEx, which makes a window's frame and taskbar entry stand out a few times. The
// beeps are counted too, so that callers and tests can see that one was made.
// Thread: MessageBeep any; FlashWindowEx the UI thread (its steps run on that thread's timers).

#include "platform/window/WinUser.h"

inline constexpr DWORD FLASHW_STOP = 0;
inline constexpr DWORD FLASHW_CAPTION = 0x00000001;
inline constexpr DWORD FLASHW_TRAY = 0x00000002;
inline constexpr DWORD FLASHW_ALL = FLASHW_CAPTION | FLASHW_TRAY;

struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout; // ms between two steps
};

// nType is a message-box icon type or 0xFFFFFFFF (the simple beep); always TRUE.
BOOL MessageBeep(UINT nType);
// The beeps made by this process so far.
DWORD GetMessageBeepCount();

// Flashes the window uCount times (on, then off again, every dwTimeout ms), or with FLASHW_STOP
// ends a flashing; TRUE when the window was flashing before the call.
BOOL FlashWindowEx(const FLASHWINFO* pInfo);
