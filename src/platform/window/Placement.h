#pragma once
// Window placement. The program stores WINDOWPLACEMENT as 44 raw bytes in its settings,
// so its layout is fixed here and checked at compile time.
//
// rcNormalPosition is the restore rectangle: for a top-level window in workspace
// coordinates (relative to the primary monitor's work area; tool windows use screen
// coordinates), for a child in its parent's client coordinates. ptMinPosition and
// ptMaxPosition are kept as given to SetWindowPlacement ((-1, -1) until then).
// Thread: GetWindowPlacement any; SetWindowPlacement the window's own thread.

#include <cstddef>

#include "platform/window/WinUser.h"

inline constexpr UINT WPF_SETMINPOSITION = 0x0001;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
inline constexpr UINT WPF_ASYNCWINDOWPLACEMENT = 0x0004;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;

static_assert(sizeof(WINDOWPLACEMENT) == 44, "stored as 44 bytes");
static_assert(offsetof(WINDOWPLACEMENT, flags) == 4);
static_assert(offsetof(WINDOWPLACEMENT, showCmd) == 8);
static_assert(offsetof(WINDOWPLACEMENT, ptMinPosition) == 12);
static_assert(offsetof(WINDOWPLACEMENT, ptMaxPosition) == 20);
static_assert(offsetof(WINDOWPLACEMENT, rcNormalPosition) == 28);

// length must be 44 (FALSE otherwise). showCmd is SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or
// SW_SHOWNORMAL; flags has WPF_RESTORETOMAXIMIZED for a minimised window that restores
// to maximised.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* pPlacement);
// Sets the restore rectangle (moving a window in the normal state there), then applies
// showCmd as ShowWindow does. FALSE for a wrong length or a window of another thread.
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* pPlacement);
