#pragma once
// Icons and cursors (one family: a cursor is an icon with fIcon FALSE and a hot spot). They
// are not drawing objects: they live in their own table of checked handles, each a 32-bit
// premultiplied image. Loading reads .ico, .bmp and .png files.
// Thread: any (the table is locked).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Forward.h"
#include "platform/gdi/WinGdi.h"

// SM_CXICON / SM_CYICON.
inline constexpr int kDefaultIconSize = 32;
// Which icon of a window WM_SETICON and WM_GETICON mean (wParam).
inline constexpr int ICON_SMALL = 0;
inline constexpr int ICON_BIG = 1;

// hbmColor 32-bit with alpha; when it has no alpha at all, the mask gives it (mask bit 1 =
// transparent). hbmColor null: hbmMask is twice as high, AND rows above XOR rows.
HICON CreateIconIndirect(const ICONINFO* pIconInfo);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
inline BOOL DestroyCursor(HCURSOR hCursor)
{
    return DestroyIcon(reinterpret_cast<HICON>(hCursor));
}
// New colour (32-bit with alpha) and mask bitmaps that the caller deletes.
BOOL GetIconInfo(HICON hIcon, ICONINFO* pIconInfo);
// cx, cy 0: the icon's own size (DI_DEFAULTSIZE: kDefaultIconSize). hbrFlickerFree, when given,
// fills the rectangle first. DI_IMAGE alone copies the colours without the mask.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT nStep, HBRUSH hbrFlickerFree, UINT nFlags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
// hInstance null and LR_LOADFROMFILE: pszName is a path. IMAGE_ICON / IMAGE_CURSOR read .ico
// and .cur (the entry nearest cx x cy, preferring more colours, scaled to that size; cx, cy 0:
// the first entry's own size, or kDefaultIconSize with LR_DEFAULTSIZE); IMAGE_BITMAP reads
// .bmp and .png (scaled when cx, cy are given). Null for anything else or a damaged file.
HANDLE LoadImageW(HINSTANCE hInstance, LPCWSTR pszName, UINT nType, int cx, int cy, UINT nFlags);

// A cursor's pixels for a display: straight (not premultiplied) 0xAARRGGBB, rows top first.
// spSource stands for the cursor's image: the same while the cursor lives.
struct SCursorImage {
    int nWidth = 0;
    int nHeight = 0;
    POINT ptHotspot{};
    std::vector<uint32_t> anPixels;
    std::shared_ptr<const void> spSource;
};
// Null when the handle is not an icon or cursor of the table.
std::shared_ptr<const SCursorImage> GetCursorImage(HCURSOR hCursor);

// For the layers above: an icon (bIcon) or cursor made from a copy of a surface.
HICON CreateIconFromSurface(const CGdiSurface& surface, int xHotspot, int yHotspot, bool bIcon);
