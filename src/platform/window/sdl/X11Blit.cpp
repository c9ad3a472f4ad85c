/*
 * Copies boxes of a 32-bit picture in memory to an X window with plain Xlib calls. Attach has to
 * succeed before anything is drawn; until then Put and Flush return at once, because the graphics
 * context doubles as the mark of being attached. Put queues requests and Flush sends them, so
 * several boxes can share one flush.
 */
#include "platform/window/sdl/X11Blit.h"

#include "platform/window/sdl/X11WindowName.h"

// Xlib's names (None, Status, Bool ...) stay in this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;

} // namespace

CX11Blitter::~CX11Blitter()
{
    // The context is freed on the display it was made on, so that connection must still be open
    // here.
    if (m_pGc)
        XFreeGC(static_cast<Display*>(m_pDisplay), static_cast<GC>(m_pGc));
}

bool CX11Blitter::Attach(const SSdlApi& sdl, SDL_Window* pWindow)
{
    SX11Window x11;
    // A second Attach is refused while a context is held, so the first one is neither leaked nor
    // replaced.
    if (m_pGc || !GetX11Window(sdl, pWindow, x11))
        return false;
    Display* pDisplay = static_cast<Display*>(x11.pDisplay);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(pDisplay, x11.nWindow, &attributes) || attributes.depth != 24 || !attributes.visual ||
        attributes.visual->red_mask != kRedMask || attributes.visual->green_mask != kGreenMask ||
        attributes.visual->blue_mask != kBlueMask)
        return false;
    GC gc = XCreateGC(pDisplay, x11.nWindow, 0, nullptr);
    if (!gc)
        return false;
    // The members are set after the last check, so a failed Attach leaves the object as it was.
    m_pDisplay = pDisplay;
    m_nWindow = x11.nWindow;
    m_pGc = gc;
    return true;
}

void CX11Blitter::Put(const void* pPixels, int nWidth, int nHeight, int nStride, const SDL_Rect& rcBox)
{
    if (!m_pGc)
        return;
    // The pixels as they lie in memory; Xlib converts them if the server wants another layout.
    XImage image{};
    image.width = nWidth;
    image.height = nHeight;
    image.format = ZPixmap;
    image.data = const_cast<char*>(static_cast<const char*>(pPixels));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = nStride;
    image.bits_per_pixel = 32;
    image.red_mask = kRedMask;
    image.green_mask = kGreenMask;
    image.blue_mask = kBlueMask;
    if (!XInitImage(&image))
        return;
    // Source and target offsets are equal: a box at (10, 20) is read from column 10, row 20 of the
    // picture and lands at (10, 20) of the window.
    XPutImage(static_cast<Display*>(m_pDisplay), m_nWindow, static_cast<GC>(m_pGc), &image, rcBox.x, rcBox.y, rcBox.x,
              rcBox.y, unsigned(rcBox.w), unsigned(rcBox.h));
}

void CX11Blitter::Flush()
{
    if (m_pGc)
        XFlush(static_cast<Display*>(m_pDisplay));
}
