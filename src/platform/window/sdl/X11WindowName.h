#pragma once
// What the display thread asks of the X window behind an SDL window.
// SDL writes a window's WM_NAME with the type the locale's text conversion picks, which can be
// an encoding name ("UTF-8") that X tools do not read (`xdotool search --name`, window lists).
// The title goes to WM_NAME again as UTF8_STRING; other video drivers are left alone.
// A window that must not take the keyboard when it shows says so to the window manager.
// A window with a region is shaped by the X server's shape extension.
// Thread: the display thread.

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

#include "platform/window/sdl/SdlHandles.h"

// The X display (a Display*) and window behind an SDL window.
struct SX11Window {
    void* pDisplay = nullptr;
    unsigned long nWindow = 0;
};
// False on other video drivers.
bool GetX11Window(const SSdlApi& sdl, SDL_Window* pWindow, SX11Window& window);

void SetX11WindowName(const SSdlApi& sdl, SDL_Window* pWindow, const std::string& strUtf8Title);

// Before the window is first shown: _NET_WM_USER_TIME 0, by which the window manager leaves the
// keyboard where it is when the window maps.
void SetX11NoFocusWhenShown(const SSdlApi& sdl, SDL_Window* pWindow);

// The X server's bell, at the user's volume.
void RingX11Bell(const SSdlApi& sdl, SDL_Window* pWindow);

// The urgency hint of the window's WM_HINTS, by which window managers and taskbars draw it out.
void SetX11Urgency(const SSdlApi& sdl, SDL_Window* pWindow, bool bUrgent);

// The window's shape: only those rectangles (window coordinates) show and take the mouse; an
// empty list hides it all, none gives back the whole rectangle.
void SetX11WindowShape(const SSdlApi& sdl, SDL_Window* pWindow, const std::vector<RECT>* pRects);

// The socket of the connection to the X server that the window belongs to; -1 on other video
// drivers.
int X11ConnectionFd(const SSdlApi& sdl, SDL_Window* pWindow);
