#include "platform/window/sdl/SdlWindowKind.h"

#include <SDL.h>

#include "platform/window/WinUser.h"

namespace {

// The standard tooltip control's class and the window kit's.
constexpr const char16_t* kTooltipClasses[] = {u"tooltips_class32", u"Vantrel ToolTip Class"};

bool IsTooltipClass(const CWString& strClass)
{
    for (const char16_t* pszClass : kTooltipClasses)
        if (strClass.CompareNoCase(pszClass) == 0)
            return true;
    return false;
}

// A popup without a caption that stays out of the taskbar: a menu, a drop-down list, a tooltip,
// a drag image, a splash.
bool IsTransientSurface(DWORD dwStyle, DWORD dwExStyle, bool bFramed)
{
    return !bFramed && (dwStyle & WS_POPUP) && (dwExStyle & WS_EX_TOOLWINDOW);
}

} // namespace

uint32_t SdlWindowFlags(DWORD dwStyle, DWORD dwExStyle, const CWString& strClass, bool bFramed)
{
    if (IsTransientSurface(dwStyle, dwExStyle, bFramed))
        return SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR |
               (IsTooltipClass(strClass) ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU);
    Uint32 nFlags = 0;
    if (!bFramed)
        nFlags |= SDL_WINDOW_BORDERLESS;
    // A frame that sizes itself (a skinned main window) can be maximised: the desktop's window
    // manager sizes it for the user here.
    if ((bFramed && (dwStyle & WS_THICKFRAME)) || (!bFramed && (dwStyle & WS_MAXIMIZEBOX) && !(dwStyle & WS_CHILD)))
        nFlags |= SDL_WINDOW_RESIZABLE;
    if (dwExStyle & WS_EX_TOPMOST)
        nFlags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (dwExStyle & WS_EX_TOOLWINDOW)
        nFlags |= SDL_WINDOW_SKIP_TASKBAR | (bFramed ? SDL_WINDOW_UTILITY : 0);
    return nFlags;
}
