#pragma once
// What a top-level window is to the desktop, as SDL window flags. A window manager stacks and
// focuses what it manages by kind: a menu, a drop-down or a tooltip that it took for an ordinary
// window could end below its owner (openbox, for one, lifts a borderless window that covers the
// monitor above every window that is not its own), so these are popup menus and tooltips, which
// SDL shows unmanaged and above the windows there are (override-redirect on X11).
// Thread: any (a pure function).

#include <cstdint>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

// bFramed: the desktop frames the window (it has a caption). The flags of its kind
// (SDL_WINDOW_POPUP_MENU, SDL_WINDOW_TOOLTIP, SDL_WINDOW_UTILITY), of its frame and of its
// place in the stack and the taskbar.
uint32_t SdlWindowFlags(DWORD dwStyle, DWORD dwExStyle, const CWString& strClass, bool bFramed);
