#pragma once
// CX11Blitter: puts a box of our 0xAARRGGBB pixels on an SDL window's X window from our own
// memory. SDL's framebuffer waits for the X server's answer after every update; Xlib copies
// the pixels into its request instead, so the memory may change once Put returns and nothing
// waits. Only for a visual that takes the pixels as they are (depth 24, 0xRRGGBB); alpha is
// dropped, as the window is opaque.
// Thread: the display thread.

#include <cstdint>

#include "platform/window/sdl/SdlHandles.h"

class CX11Blitter {
public:
    CX11Blitter() = default;
    CX11Blitter(const CX11Blitter&) = delete;
    CX11Blitter& operator=(const CX11Blitter&) = delete;
    ~CX11Blitter();

    // False when the window is not an X11 one or its visual does not take the pixels as they are.
    bool Attach(const SSdlApi& sdl, SDL_Window* pWindow);
    // The box (x, y, nBoxWidth, nBoxHeight) of the picture (nWidth x nHeight, nStride bytes a
    // row) at (xTo, yTo) of the window, sent at once.
    void Put(const uint32_t* pPixels, int nWidth, int nHeight, int nStride, const SDL_Rect& rcBox, int xTo, int yTo);

private:
    void* m_pDisplay = nullptr; // Display*
    unsigned long m_nWindow = 0;
    void* m_pGc = nullptr; // GC
};
