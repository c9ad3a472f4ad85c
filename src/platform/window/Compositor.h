#pragma once
// CCompositor: the surfaces of the top-level windows and the desktop made of them.
//
// Every visible top-level window has a surface the size of its window rectangle; its
// children paint into it at their offset, clipped to their visible area (the parent's
// client area, siblings above them when they have WS_CLIPSIBLINGS, their own children
// when they have WS_CLIPCHILDREN, window regions). A surface keeps its pixels when the
// window moves and the overlapping part when it is resized.
//
// The desktop is the background colour (COLOR_DESKTOP) with the visible top-level
// windows drawn bottom to top: each clipped to its window region, layered windows
// (WS_EX_LAYERED) blended with their constant alpha and colour key, or with their
// per-pixel alpha after UpdateLayeredWindow; other windows are opaque.
// Thread: any; surfaces are locked while drawn or read (CGdiSurface::Mutex), the
// compositor's own table by its mutex. Never called with CWaitLock held.

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Region.h"
#include "platform/window/WinUser.h"

// How a top-level window is shown, read together under one lock.
struct SWindowImage {
    std::shared_ptr<CGdiSurface> spSurface;
    RECT rcScreen{};       // the window rectangle on screen
    RECT rcClientScreen{}; // the client rectangle on screen
    bool bVisible = false;
    bool bHasRegion = false;
    CRegion rgnWindow; // window coordinates, when bHasRegion
    bool bLayered = false;
    BYTE nAlpha = 255;      // LWA_ALPHA (255 when not set)
    bool bColorKey = false; // LWA_COLORKEY
    COLORREF crKey = 0;
    bool bPerPixelAlpha = false; // UpdateLayeredWindow with ULW_ALPHA
};

class CCompositor {
public:
    static CCompositor& Get();

    // The surface of a top-level window, made or resized to its window rectangle; null for
    // a handle that is not a top-level window.
    std::shared_ptr<CGdiSurface> SurfaceFor(HWND hTopLevel);
    // The window was destroyed: its surface goes.
    void Forget(HWND hTopLevel);

    bool GetWindowImage(HWND hTopLevel, SWindowImage& image);

    // The whole desktop (the bounding box of the monitors), composited now.
    std::shared_ptr<CGdiSurface> ComposeDesktop();
    // PNG screenshots: the desktop, or one top-level window as it looks on it: its window
    // rectangle with its region and layering applied over the desktop colour, the
    // windows above and below it left out.
    bool SaveDesktopPng(std::string_view strPath);
    bool SaveWindowPng(HWND hWnd, std::string_view strPath);

private:
    CCompositor() = default;

    std::mutex m_mutex;
    std::unordered_map<HWND, std::shared_ptr<CGdiSurface>> m_mapSurfaces;
};
