/*
 * Reaches past SDL to the X window behind an SDL window and sets properties, hints and the shape
 * that are asked for there. GetX11Window is the gate: the other functions call it first and do
 * nothing, or return -1, when it fails, so callers need not check the video driver. Those that
 * send requests end with a flush, since Xlib would otherwise hold them in its buffer.
 */
#include "platform/window/sdl/X11WindowName.h"

// Xlib's names (None, Status, Bool ...) stay in this file.
#include <SDL_syswm.h>
#include <X11/extensions/shape.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool GetX11Window(const SSdlApi& sdl, SDL_Window* pWindow, SX11Window& window)
{
    SDL_SysWMinfo info{};
    // SDL reads the caller's version from the structure to know its layout, so it has to be set
    // before the call.
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo || !sdl.GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    window.pDisplay = info.info.x11.display;
    window.nWindow = info.info.x11.window;
    return true;
}

void SetX11WindowName(const SSdlApi& sdl, SDL_Window* pWindow, const std::string& strUtf8Title)
{
    SX11Window x11;
    if (!GetX11Window(sdl, pWindow, x11))
        return;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    const Atom nUtf8String = XInternAtom(pDisplay, "UTF8_STRING", False);
    // Format 8 makes the length a count of bytes, without a terminator: a title of one "é" is sent
    // with length 2.
    XChangeProperty(pDisplay, x11.nWindow, XA_WM_NAME, nUtf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strUtf8Title.data()), static_cast<int>(strUtf8Title.size()));
    XFlush(pDisplay);
}

void SetX11NoFocusWhenShown(const SSdlApi& sdl, SDL_Window* pWindow)
{
    SX11Window x11;
    if (!GetX11Window(sdl, pWindow, x11))
        return;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    // Xlib takes format 32 data as an array of long, even where a long has 64 bits, so a 32-bit
    // integer here would be read past its end.
    const long nTime = 0;
    XChangeProperty(pDisplay, x11.nWindow, XInternAtom(pDisplay, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&nTime), 1);
    XFlush(pDisplay);
}

void RingX11Bell(const SSdlApi& sdl, SDL_Window* pWindow)
{
    SX11Window x11;
    if (!GetX11Window(sdl, pWindow, x11))
        return;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    XBell(pDisplay, 0);
    XFlush(pDisplay);
}

void SetX11Urgency(const SSdlApi& sdl, SDL_Window* pWindow, bool bUrgent)
{
    SX11Window x11;
    if (!GetX11Window(sdl, pWindow, x11))
        return;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    XWMHints hints{};
    // XSetWMHints replaces the whole property, so the hints already there are copied and one flag
    // is changed in them. A window without hints starts from zeroed ones.
    if (XWMHints* pOld = XGetWMHints(pDisplay, x11.nWindow)) {
        hints = *pOld;
        XFree(pOld);
    }
    if (bUrgent)
        hints.flags |= XUrgencyHint;
    else
        hints.flags &= ~XUrgencyHint;
    XSetWMHints(pDisplay, x11.nWindow, &hints);
    XFlush(pDisplay);
}

int X11ConnectionFd(const SSdlApi& sdl, SDL_Window* pWindow)
{
    SX11Window x11;
    return GetX11Window(sdl, pWindow, x11) ? ConnectionNumber(static_cast<Display*>(x11.pDisplay)) : -1;
}

void SetX11WindowShape(const SSdlApi& sdl, SDL_Window* pWindow, const std::vector<RECT>* pRects)
{
    SX11Window x11;
    if (!GetX11Window(sdl, pWindow, x11))
        return;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    int nEventBase = 0, nErrorBase = 0;
    if (!XShapeQueryExtension(pDisplay, &nEventBase, &nErrorBase))
        return;
    if (!pRects) {
        XShapeCombineMask(pDisplay, x11.nWindow, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> aRects;
        aRects.reserve(pRects->size());
        // Edges become a position and a size: left 10 and right 30 give x 10 and width 20. The
        // fields have 16 bits, so coordinates must fit in them.
        for (const RECT& rc : *pRects)
            aRects.push_back(XRectangle{static_cast<short>(rc.left), static_cast<short>(rc.top),
                                        static_cast<unsigned short>(rc.right - rc.left),
                                        static_cast<unsigned short>(rc.bottom - rc.top)});
        // Unsorted promises the server nothing about the order of the rectangles, so the caller
        // may pass them in any order.
        XShapeCombineRectangles(pDisplay, x11.nWindow, ShapeBounding, 0, 0, aRects.data(),
                                static_cast<int>(aRects.size()), ShapeSet, Unsorted);
    }
    XFlush(pDisplay);
}
