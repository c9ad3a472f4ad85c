#pragma once
// IVXUserAlert: how the kit draws the user's attention to a window, for a click on a window
// that a modal popup disables. Without one installed, the desktop's: its bell, and the window
// marked for attention (its frame and taskbar entry stand out) a few times.
// Thread: the UI thread.

#include "platform/window/WinUser.h"

// The values of MB_ICONINFORMATION and FLASHW_ALL.
inline constexpr UINT kVXBeepInformation = 0x00000040;
inline constexpr DWORD kVXFlashAll = 0x00000003;

class IVXUserAlert {
public:
    virtual ~IVXUserAlert() = default;
    virtual void Beep(UINT nType) = 0;
    // Flashes the window's caption and taskbar button nCount times, every nRate ms.
    virtual void Flash(HWND hWnd, DWORD dwFlags, UINT nCount, DWORD nRate) = 0;
};

// The desktop's alert (MessageBeep and FlashWindowEx).
IVXUserAlert& DesktopUserAlert();

// Returns the previous alert; null removes it.
IVXUserAlert* SetUserAlert(IVXUserAlert* pAlert);
IVXUserAlert* GetUserAlert();
