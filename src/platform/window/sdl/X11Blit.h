#pragma once
// CX11Blitter: puts boxes of an SDL window's framebuffer (0x00RRGGBB pixels) on its X window.
// SDL's framebuffer update waits for the X server's answer after every update; Xlib copies
// the pixels into its request instead, so nothing waits and the memory may change once Put
// returns. The caller holds no lock of ours: Xlib may block on a stalled server. Only for a
// visual that takes the pixels as they are (depth 24, 0xRRGGBB).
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
    // The box of the picture (nWidth x nHeight, nStride bytes a row) at the same place of the
    // window; Flush sends what was put.
    void Put(const void* pPixels, int nWidth, int nHeight, int nStride, const SDL_Rect& rcBox);
    void Flush();

private:
    void* m_pDisplay = nullptr; // Display*
    unsigned long m_nWindow = 0;
    void* m_pGc = nullptr; // GC
};
