#pragma once
// Bitmaps, DIB sections and blits. Every bitmap is a 32-bit premultiplied surface; a DIB
// section's bits are the very pixels its DCs draw on (rows top first for a negative
// biHeight, bottom first otherwise). Blits clip to the destination's drawable area; source
// pixels outside the source surface are left out.
// Thread: see DeviceContext.h. A blit between two surfaces locks both.

#include <memory>

#include "platform/Forward.h"
#include "platform/gdi/WinGdi.h"

inline constexpr DWORD CBM_INIT = 0x04;

// Opaque black, 32 bits per pixel (every DC is a 32-bit device).
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
// nBitCount 1 (rows of bits, each padded to 16 bits: 1 = white, 0 = black) or 32 (premultiplied
// 0xAARRGGBB words); pBits may be null (black).
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* pBits);
// BI_RGB, 32 bits per pixel; *ppvBits receives the pixels (zeroed).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT nUsage, void** ppvBits, HANDLE hSection, DWORD nOffset);
// A compatible bitmap of the header's size, filled from pBits (described by pbmi) with CBM_INIT.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD nInit, const void* pBits, const BITMAPINFO* pbmi,
                       UINT nUsage);

// Copies rows [nStart, nStart + nLines) (counted from the bottom for bottom-up output) as 24 or
// 32 bits per pixel; with pBits null, fills in pbmi's header for a 32-bit copy. The rows copied
// (or TRUE when only the header was filled); 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hBitmap, UINT nStart, UINT nLines, LPVOID pBits, BITMAPINFO* pbmi, UINT nUsage);
// Rows of 24- or 32-bit pixels into the bitmap; the rows written, 0 on failure.
int SetDIBits(HDC hdc, HBITMAP hBitmap, UINT nStart, UINT nLines, const void* pBits, const BITMAPINFO* pbmi,
              UINT nUsage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc, UINT nStart,
                      UINT nLines, const void* pBits, const BITMAPINFO* pbmi, UINT nUsage);
// The rows drawn (the source height), 0 on failure.
int StretchDIBits(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, const void* pBits, const BITMAPINFO* pbmi, UINT nUsage, DWORD nRop);

// SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY, BLACKNESS, WHITENESS (CAPTUREBLT ignored).
BOOL BitBlt(HDC hdcDest, int xDest, int yDest, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc, DWORD nRop);
// Negative sizes mirror. The DC's stretch mode picks nearest (COLORONCOLOR and the others) or a
// smooth filter (HALFTONE).
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nSrcWidth, int nSrcHeight, DWORD nRop);
// Source over destination, with a constant alpha and (AC_SRC_ALPHA) the source's premultiplied
// alpha. FALSE for negative sizes and for overlapping rectangles of one surface.
BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend);
// Copies (stretching) the source pixels that are not crTransparent.
BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, UINT crTransparent);

// For the layers above: a new bitmap handle owning a surface (nBitsPixel as GetObject reports
// it); null when the table is full or the surface is null.
HBITMAP CreateBitmapFromSurface(std::shared_ptr<CGdiSurface> spSurface, int nBitsPixel = 32);
// The surface behind a bitmap handle; null when it is not a bitmap.
std::shared_ptr<CGdiSurface> GetBitmapSurface(HBITMAP hBitmap);
