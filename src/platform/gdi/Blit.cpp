#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Rect.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Drawing.h"

namespace {

bool IsPatternRop(DWORD nRop)
{
    switch (nRop & ~CAPTUREBLT) {
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}

// A logical rectangle of a DC (sizes may be negative) in surface pixels, normalised.
RECT SurfaceRect(const CDeviceContext& dc, int x, int y, int nWidth, int nHeight)
{
    const int xSurface = x + dc.m_state.ptViewportOrg.x + dc.m_ptOrigin.x;
    const int ySurface = y + dc.m_state.ptViewportOrg.y + dc.m_ptOrigin.y;
    return RECT{std::min(xSurface, xSurface + nWidth), std::min(ySurface, ySurface + nHeight),
                std::max(xSurface, xSurface + nWidth), std::max(ySurface, ySurface + nHeight)};
}

// The source pixels of a blit: the DC's area as an image (pixels outside what the DC can
// see stay invalid), with the source rectangle within that image.
bool CopySource(HDC hdcSrc, int x, int y, int nWidth, int nHeight, SPixelImage& image, SBlitRect& rcSource)
{
    auto spDc = CDeviceContext::Find(hdcSrc);
    if (!spDc || !spDc->m_spSurface)
        return false;
    CRegion readable = spDc->m_rgnVisible;
    readable.Offset(spDc->m_ptOrigin.x, spDc->m_ptOrigin.y);
    const RECT rcReadable = readable.Bounds();
    CopySurfaceAreaInto(*spDc->m_spSurface, SurfaceRect(*spDc, x, y, nWidth, nHeight), rcReadable, image);
    rcSource = SBlitRect{nWidth < 0 ? -nWidth : 0, nHeight < 0 ? -nHeight : 0, nWidth, nHeight};
    return true;
}

bool IsSmooth(HDC hdc)
{
    return GetStretchBltMode(hdc) == HALFTONE;
}

constexpr int kMaxDirectSide = 1 << 20;

RECT Shifted(const RECT& rc, POINT pt)
{
    return RECT{rc.left + pt.x, rc.top + pt.y, rc.right + pt.x, rc.bottom + pt.y};
}

// The common part, possibly empty (right or bottom not past left or top): several per blit.
RECT Meet(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// An unscaled copy or blend between two DCs with surfaces, straight from rows to rows: what
// DrawPixelImage does for it, without the intermediate image and axis maps that cost more than
// the pixels of a small cell (and, for a large picture, the copy of it). Only what the
// destination's clip lets through and the source can show is written; both surfaces are locked
// together (std::lock orders the two). A blend within one surface never overlaps (AlphaBlend
// refuses that).
BOOL BlitBetweenSurfaces(CDeviceContext& dest, const SBlitRect& rcDest, const CDeviceContext& source, int xSrc,
                         int ySrc, const SBlitOp& op)
{
    CGdiSurface& surfaceDest = *dest.m_spSurface;
    const CGdiSurface& surfaceSource = *source.m_spSurface;
    const RECT rcReadable = Shifted(source.m_rgnVisible.Bounds(), source.m_ptOrigin);
    const RECT rcSource = Meet(SurfaceRect(source, xSrc, ySrc, rcDest.nWidth, rcDest.nHeight),
                               Meet(rcReadable, RECT{0, 0, surfaceSource.Width(), surfaceSource.Height()}));
    const RECT rcTarget = SurfaceRect(dest, rcDest.x, rcDest.y, rcDest.nWidth, rcDest.nHeight);
    // From source surface to destination surface coordinates.
    const int dx = rcTarget.left - (xSrc + source.m_state.ptViewportOrg.x + source.m_ptOrigin.x);
    const int dy = rcTarget.top - (ySrc + source.m_state.ptViewportOrg.y + source.m_ptOrigin.y);
    const RECT rcLimit = Meet(Meet(rcTarget, RECT{0, 0, surfaceDest.Width(), surfaceDest.Height()}),
                              RECT{rcSource.left + dx, rcSource.top + dy, rcSource.right + dx, rcSource.bottom + dy});
    if (rcLimit.right <= rcLimit.left || rcLimit.bottom <= rcLimit.top)
        return TRUE;
    const bool bSame = &surfaceDest == &surfaceSource;
    std::unique_lock lockDest(surfaceDest.Mutex(), std::defer_lock);
    std::unique_lock lockSource(surfaceSource.Mutex(), std::defer_lock);
    if (bSame)
        lockDest.lock();
    else
        std::lock(lockDest, lockSource);
    surfaceSource.Flush();
    surfaceDest.Flush();
    // Within one surface a block moved down is copied from its bottom row up.
    const bool bBottomUp = bSame && dy > 0;
    // Row addresses from the first row and the strides: asking the surface per row costs a call.
    auto* const pDestTop = reinterpret_cast<unsigned char*>(surfaceDest.Row(0));
    const auto* const pSourceTop = reinterpret_cast<const unsigned char*>(surfaceSource.Row(0));
    const ptrdiff_t nDestStride = surfaceDest.Stride();
    const ptrdiff_t nSourceStride = surfaceSource.Stride();
    const auto CopyRows = [&](const RECT& rc) {
        if (rc.right <= rc.left || rc.bottom <= rc.top)
            return;
        const size_t nBytes = static_cast<size_t>(rc.right - rc.left) * 4;
        for (int i = 0; i < rc.bottom - rc.top; ++i) {
            const int y = bBottomUp ? rc.bottom - 1 - i : rc.top + i;
            unsigned char* pTo = pDestTop + y * nDestStride + ptrdiff_t{rc.left} * 4;
            const unsigned char* pFrom = pSourceTop + (y - dy) * nSourceStride + ptrdiff_t{rc.left - dx} * 4;
            if (op.eOp == EBlitOp::Blend)
                BlendPixelRun(reinterpret_cast<const uint32_t*>(pFrom), reinterpret_cast<uint32_t*>(pTo),
                              rc.right - rc.left, op);
            // Rows of two surfaces never overlap; memcpy is also much the faster under the
            // address checker, whose memmove goes byte by byte.
            else if (bSame)
                std::memmove(pTo, pFrom, nBytes);
            else
                std::memcpy(pTo, pFrom, nBytes);
        }
    };
    // A DC without a clip whose visible part is one rectangle (a memory DC) needs no region.
    if (!dest.m_state.bHasClip && dest.m_rgnVisible.Kind() == SIMPLEREGION) {
        CopyRows(Meet(Shifted(dest.m_rgnVisible.Bounds(), dest.m_ptOrigin), rcLimit));
    } else {
        CRegion clip = dest.DrawableRegion();
        clip.Offset(dest.m_ptOrigin.x, dest.m_ptOrigin.y);
        clip.Intersect(rcLimit);
        for (const RECT& rc : clip.Rects())
            CopyRows(rc);
    }
    surfaceDest.MarkDirty();
    return TRUE;
}

BOOL CopyAndDraw(HDC hdcDest, const SBlitRect& rcDest, HDC hdcSrc, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                 const SBlitOp& op, bool bSmooth, SPixelImage& image)
{
    SBlitRect rcSource;
    return CopySource(hdcSrc, xSrc, ySrc, nSrcWidth, nSrcHeight, image, rcSource) &&
           DrawPixelImage(hdcDest, rcDest, image, rcSource, op, bSmooth);
}

BOOL BlitFromDc(HDC hdcDest, const SBlitRect& rcDest, HDC hdcSrc, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                const SBlitOp& op, bool bSmooth)
{
    auto spDest = CDeviceContext::Find(hdcDest);
    if (!spDest)
        return FALSE;
    if (rcDest.nWidth == 0 || rcDest.nHeight == 0 || nSrcWidth == 0 || nSrcHeight == 0)
        return TRUE;
    if ((op.eOp == EBlitOp::Copy || op.eOp == EBlitOp::Blend) && rcDest.nWidth > 0 && rcDest.nHeight > 0 &&
        nSrcWidth == rcDest.nWidth && nSrcHeight == rcDest.nHeight && rcDest.nWidth <= kMaxDirectSide &&
        rcDest.nHeight <= kMaxDirectSide && std::abs(rcDest.x) <= kMaxDirectSide &&
        std::abs(rcDest.y) <= kMaxDirectSide && std::abs(xSrc) <= kMaxDirectSide && std::abs(ySrc) <= kMaxDirectSide &&
        spDest->m_spSurface) {
        auto spSource = CDeviceContext::Find(hdcSrc);
        if (!spSource || !spSource->m_spSurface)
            return FALSE;
        return BlitBetweenSurfaces(*spDest, rcDest, *spSource, xSrc, ySrc, op);
    }
    // The other blits go through a copy of the source: the thread keeps its buffer for the next
    // one instead of allocating and clearing one each time (a blit drawn while another is under
    // way, or a large picture's, gets a buffer of its own).
    constexpr size_t kKeptPixels = 8 * 1024 * 1024;
    thread_local SPixelImage s_scratch;
    thread_local bool s_bScratchInUse = false;
    if (s_bScratchInUse) {
        SPixelImage image;
        return CopyAndDraw(hdcDest, rcDest, hdcSrc, xSrc, ySrc, nSrcWidth, nSrcHeight, op, bSmooth, image);
    }
    s_bScratchInUse = true;
    const BOOL bDrawn = CopyAndDraw(hdcDest, rcDest, hdcSrc, xSrc, ySrc, nSrcWidth, nSrcHeight, op, bSmooth, s_scratch);
    s_bScratchInUse = false;
    if (s_scratch.anPixels.capacity() > kKeptPixels)
        s_scratch = SPixelImage{};
    return bDrawn;
}

// The DIB's pixels, and a source rectangle given from the bottom-left corner of a bottom-up
// DIB turned into image rows.
bool DecodeForDevice(const BITMAPINFO* pbmi, const void* pBits, int nStart, int nLines, SPixelImage& image,
                     SDibLayout& layout)
{
    if (!pbmi || !pBits || !GetDibLayout(pbmi->bmiHeader, layout))
        return false;
    image = DecodeDib(layout, pbmi->bmiColors, layout.nColors, static_cast<const BYTE*>(pBits), nStart, nLines);
    return !image.IsEmpty();
}

int ImageTop(const SDibLayout& layout, int ySrc, int nHeight)
{
    return layout.bTopDown || nHeight < 0 ? ySrc : layout.nHeight - ySrc - nHeight;
}

} // namespace

BOOL BitBlt(HDC hdcDest, int xDest, int yDest, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc, DWORD nRop)
{
    return StretchBlt(hdcDest, xDest, yDest, nWidth, nHeight, hdcSrc, xSrc, ySrc, nWidth, nHeight, nRop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nSrcWidth, int nSrcHeight, DWORD nRop)
{
    if (IsPatternRop(nRop))
        return PatBlt(hdcDest, xDest, yDest, nDestWidth, nDestHeight, nRop & ~CAPTUREBLT);
    SBlitOp op;
    if (!BlitOpFromRop(nRop, op))
        return FALSE;
    return BlitFromDc(hdcDest, SBlitRect{xDest, yDest, nDestWidth, nDestHeight}, hdcSrc, xSrc, ySrc, nSrcWidth,
                      nSrcHeight, op, IsSmooth(hdcDest));
}

BOOL AlphaBlend(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    auto spDest = CDeviceContext::Find(hdcDest);
    auto spSource = CDeviceContext::Find(hdcSrc);
    if (!spDest || !spSource || !spSource->m_spSurface || blend.BlendOp != AC_SRC_OVER || nDestWidth < 0 ||
        nDestHeight < 0 || nSrcWidth < 0 || nSrcHeight < 0)
        return FALSE;
    // The source rectangle must lie on the source surface, and never overlap the destination
    // on the same surface.
    const RECT rcSource = SurfaceRect(*spSource, xSrc, ySrc, nSrcWidth, nSrcHeight);
    if (rcSource.left < 0 || rcSource.top < 0 || rcSource.right > spSource->m_spSurface->Width() ||
        rcSource.bottom > spSource->m_spSurface->Height())
        return FALSE;
    const RECT rcDest = SurfaceRect(*spDest, xDest, yDest, nDestWidth, nDestHeight);
    if (spDest->m_spSurface == spSource->m_spSurface && CRegion(rcSource).Overlaps(rcDest))
        return FALSE;
    SBlitOp op;
    op.eOp = EBlitOp::Blend;
    op.nConstantAlpha = blend.SourceConstantAlpha;
    op.bSourceAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    return BlitFromDc(hdcDest, SBlitRect{xDest, yDest, nDestWidth, nDestHeight}, hdcSrc, xSrc, ySrc, nSrcWidth,
                      nSrcHeight, op, IsSmooth(hdcDest));
}

BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int nDestWidth, int nDestHeight, HDC hdcSrc, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, UINT crTransparent)
{
    if (nDestWidth < 0 || nDestHeight < 0 || nSrcWidth < 0 || nSrcHeight < 0)
        return FALSE;
    SBlitOp op;
    op.eOp = EBlitOp::Key;
    op.nKeyRgb = ArgbFromColorRef(crTransparent) & 0xFFFFFFu;
    return BlitFromDc(hdcDest, SBlitRect{xDest, yDest, nDestWidth, nDestHeight}, hdcSrc, xSrc, ySrc, nSrcWidth,
                      nSrcHeight, op, false);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD nWidth, DWORD nHeight, int xSrc, int ySrc, UINT nStart,
                      UINT nLines, const void* pBits, const BITMAPINFO* pbmi, UINT)
{
    SPixelImage image;
    SDibLayout layout;
    if (nWidth > static_cast<DWORD>(kMaxImageSide) || nHeight > static_cast<DWORD>(kMaxImageSide) ||
        nStart > static_cast<UINT>(kMaxImageSide) || nLines > static_cast<UINT>(kMaxImageSide) ||
        !DecodeForDevice(pbmi, pBits, static_cast<int>(nStart), static_cast<int>(nLines), image, layout))
        return 0;
    const int cx = static_cast<int>(nWidth);
    const int cy = static_cast<int>(nHeight);
    const SBlitRect rcSource{xSrc, ImageTop(layout, ySrc, cy), cx, cy};
    if (!DrawPixelImage(hdc, SBlitRect{xDest, yDest, cx, cy}, image, rcSource, SBlitOp{}, false))
        return 0;
    return image.rcValid.bottom - image.rcValid.top;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, const void* pBits, const BITMAPINFO* pbmi, UINT, DWORD nRop)
{
    SBlitOp op;
    SPixelImage image;
    SDibLayout layout;
    if (!BlitOpFromRop(nRop, op) || !DecodeForDevice(pbmi, pBits, 0, kMaxImageSide, image, layout))
        return 0;
    const SBlitRect rcSource{xSrc, ImageTop(layout, ySrc, nSrcHeight), nSrcWidth, nSrcHeight};
    if (!DrawPixelImage(hdc, SBlitRect{xDest, yDest, nDestWidth, nDestHeight}, image, rcSource, op, IsSmooth(hdc)))
        return 0;
    return std::abs(nSrcHeight);
}
