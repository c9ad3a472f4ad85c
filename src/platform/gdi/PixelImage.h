#pragma once
// Private to the drawing layer: SPixelImage, a copy of premultiplied pixels taken out of a
// surface, a DIB or a file, and DrawPixelImage, the one routine that puts such pixels on a
// DC (every blit, icon and image list draws through it). Copying the source first means a
// blit never holds two surface locks, and a blit within one surface reads what was there.
// Thread: any (an image belongs to its caller).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Forward.h"
#include "platform/gdi/WinGdi.h"

struct SPixelImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> anPixels; // premultiplied 0xAARRGGBB, rows top first
    RECT rcValid{};                 // the pixels that hold source data; the rest draws nothing

    static SPixelImage Blank(int nWidth, int nHeight);
    bool IsEmpty() const { return nWidth <= 0 || nHeight <= 0; }
    uint32_t* Row(int y) { return anPixels.data() + static_cast<size_t>(y) * nWidth; }
    const uint32_t* Row(int y) const { return anPixels.data() + static_cast<size_t>(y) * nWidth; }
};

// The most pixels an image may have (as for surfaces: 512 MiB).
inline constexpr int64_t kMaxImagePixels = 512LL * 1024 * 1024 / 4;
inline constexpr int kMaxImageSide = 32767;
bool IsImageSizeValid(int64_t nWidth, int64_t nHeight);

// Copies rcArea of the surface (surface coordinates; parts outside rcReadable or the surface
// are left invalid). Locks the surface.
SPixelImage CopySurfaceArea(const CGdiSurface& surface, const RECT& rcArea, const RECT& rcReadable);
// The same into an image whose buffer is reused.
void CopySurfaceAreaInto(const CGdiSurface& surface, const RECT& rcArea, const RECT& rcReadable, SPixelImage& image);
SPixelImage CopySurface(const CGdiSurface& surface);
// The pixels of a bitmap; empty when the handle is not one.
SPixelImage CopyBitmapImage(HBITMAP hBitmap);
// A new surface holding the image (invalid pixels transparent); null for an empty image.
std::shared_ptr<CGdiSurface> SurfaceFromImage(const SPixelImage& image);
// The part of an image at (x, y) (pixels beyond it invalid and transparent).
SPixelImage CropImage(const SPixelImage& image, int x, int y, int nWidth, int nHeight);
// The image resampled to nWidth x nHeight with a smooth filter.
SPixelImage ScaleImage(const SPixelImage& image, int nWidth, int nHeight);

enum class EBlitOp { Copy, Or, And, Xor, NotCopy, Blend, Key, Opaque };

struct SBlitOp {
    EBlitOp eOp = EBlitOp::Copy;
    BYTE nConstantAlpha = 255; // Blend
    bool bSourceAlpha = false; // Blend: the source's own alpha counts
    uint32_t nKeyRgb = 0;      // Key: 0x00RRGGBB of the source pixels left out
};

// The blit operation of a raster code that reads the source; false for the others.
bool BlitOpFromRop(DWORD nRop, SBlitOp& op);

struct SBlitRect {
    int x = 0;
    int y = 0;
    int nWidth = 0; // negative: mirrored
    int nHeight = 0;
};

// Draws the image's rcSource onto rcDest of the DC (logical coordinates), stretching with
// nearest pixels or (bSmooth) a smooth filter. A zero size draws nothing. FALSE when hdc is
// not a DC or a coordinate or size lies beyond +-2^27 (GDI's coordinate space).
BOOL DrawPixelImage(HDC hdc, const SBlitRect& rcDest, const SPixelImage& image, const SBlitRect& rcSource,
                    const SBlitOp& op, bool bSmooth);

// Gives a colour image its transparency: its own alpha when that varies from pixel to
// pixel; otherwise the mask (same origin; white = transparent) or, without one, opaque.
void ApplyMask(SPixelImage& colour, const SPixelImage* pMask);
// Each channel (alpha too) of a premultiplied pixel times nAlpha / 255, rounded.
uint32_t ScaleArgb(uint32_t nArgb, uint32_t nAlpha);
// The source pixels blended over the destination's, as a blend blit does.
void BlendPixelRun(const uint32_t* pSource, uint32_t* pDest, int nCount, const SBlitOp& op);
// Straight-alpha pixels (as files keep them) into premultiplied ones.
void PremultiplyImage(SPixelImage& image);
