#pragma once
// Window and screen device contexts: GetDC, GetDCEx, GetWindowDC, ReleaseDC and the
// visible region they draw through. A window DC draws on its top-level window's surface
// (CCompositor), its device (0, 0) at the client area's top left (window DCs: the window
// rectangle's), clipped to the part of the window that is visible: inside every
// ancestor's client area and window region, without the siblings above it (with
// WS_CLIPSIBLINGS, at every level that has it) and without its children (with
// WS_CLIPCHILDREN). A hidden window's region is empty, so its DC draws nothing.
// GetDC(null) is a screen DC over a desktop composited at that moment.
// Thread: any; a DC is then used by one thread at a time. No CWaitLock held by callers.

#include <cstdint>
#include <span>

#include "platform/gdi/Region.h"
#include "platform/window/WinUser.h"

inline constexpr DWORD DCX_WINDOW = 0x00000001;
inline constexpr DWORD DCX_CACHE = 0x00000002;
inline constexpr DWORD DCX_NORESETATTRS = 0x00000004;
inline constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
inline constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
inline constexpr DWORD DCX_PARENTCLIP = 0x00000020;
inline constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
inline constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
inline constexpr DWORD DCX_VALIDATE = 0x00200000;

HDC GetDC(HWND hWnd);
// Without DCX_CACHE the window's WS_CLIPCHILDREN / WS_CLIPSIBLINGS add to the flags.
// hrgnClip (screen coordinates) narrows (DCX_INTERSECTRGN) or cuts (DCX_EXCLUDERGN) the
// visible region; the caller keeps the region handle.
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD dwFlags);
HDC GetWindowDC(HWND hWnd);
// 1 when the DC was released, 0 when it is not a window or screen DC.
int ReleaseDC(HWND hWnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

// Windows moved, resized, were shown, hidden, reshaped or restacked: the window DCs this
// thread holds follow (surface, origin, visible region). A DC whose window is gone draws
// nothing. DCs held by other threads are left alone (a DC is used by one thread at a time):
// they draw where they did until released.
void RefreshWindowDCs();

// The desktop on screen: the bounding box of the backend's monitors.
RECT DesktopScreenRect();

// For the paint cycle: a window DC (DCX_ flags as for GetDCEx without a region) whose
// visible region is further narrowed by rgnClient (client coordinates). Null when hWnd is
// not a window with a top-level surface.
HDC GetClippedWindowDC(HWND hWnd, DWORD dwFlags, const CRegion& rgnClient);
// A block of premultiplied 0xAARRGGBB pixels, rows top first, for a window's client area.
struct SWindowPixels {
    POINT ptAt{0, 0}; // the block's top left, client coordinates
    int nWidth = 0;
    int nHeight = 0;
    const uint32_t* pPixels = nullptr;
};
// Copies the blocks onto the window's client area as they are (as SRCCOPY would), clipped to
// the part of it a DC would draw on, and tells the backend the box each changed.
// From any thread, without a DC: a thread that draws part of a window by itself hands it over
// so, with no message to the window's thread. False when none of it can be seen.
bool PutWindowPixels(HWND hWnd, std::span<const SWindowPixels> aBlocks);

// Frees a window DC and tells the backend which part of the surface it could have
// changed. False when hdc is not a window or screen DC (of hWnd, when hWnd is given).
bool ReleaseWindowDC(HWND hWnd, HDC hdc);
