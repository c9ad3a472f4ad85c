/*
 * Holds pixel images in plain memory as premultiplied 32-bit ARGB and draws them onto device
 * contexts. Pixels are copied out of a surface under its lock, so later scaling, cropping and
 * drawing work on a private copy. DrawPixelImage maps destination columns and rows to source
 * indexes, trims the clip to what the source can supply, and hands each clipped row to WriteRun,
 * which picks a memcpy, a blend or a per-pixel operation. Code touching surface rows directly
 * flushes first and marks the surface dirty after writing.
 */
#include "platform/gdi/PixelImage.h"

#include <cairo.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/Rect.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/DcObject.h"

// Scales all four channels by nAlpha, which must be 0 to 255. The largest lane, 255 * 255 + 128 =
// 65153, still fits in 16 bits, so neighbours don't disturb each other. For c = 200 and a = 128, t
// is 25728, and (25728 + 100) / 256 gives 100.
uint32_t ScaleArgb(uint32_t n, uint32_t nAlpha)
{
    // Two channels at a time: c * a / 255 rounded, as (t + t / 256) / 256 with t = c * a + 128.
    uint32_t nRedBlue = (n & 0x00FF00FFu) * nAlpha + 0x00800080u;
    nRedBlue = ((nRedBlue + ((nRedBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t nAlphaGreen = ((n >> 8) & 0x00FF00FFu) * nAlpha + 0x00800080u;
    // Alpha and green were shifted down for the multiplication; their results already sit in the
    // high byte of each lane, so no shift back is needed.
    nAlphaGreen = (nAlphaGreen + ((nAlphaGreen >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return nRedBlue | nAlphaGreen;
}

namespace {

uint32_t Straight(uint32_t n)
{
    // An opaque pixel is the same premultiplied or straight, so the conversion is skipped.
    return (n >> 24) == 255 ? n : UnpremultiplyArgb(n);
}

uint32_t Blend(uint32_t nSource, uint32_t nDest, const SBlitOp& op)
{
    // Without source alpha the top byte is ignored and the pixel counts as opaque; the constant
    // alpha alone then sets its strength.
    uint32_t s = op.bSourceAlpha ? nSource : nSource | 0xFF000000u;
    if (op.nConstantAlpha != 255)
        s = ScaleArgb(s, op.nConstantAlpha);
    // Half-transparent red 0x80800000 over white leaves an inverse of 127: white scales to
    // 0x7F7F7F7F and the sum is 0xFFFF7F7F.
    const uint32_t nInverse = 255 - (s >> 24);
    if (nInverse == 0)
        return s;
    // Premultiplied channels never carry past 255, so the sum stays within each byte.
    return s + ScaleArgb(nDest, nInverse);
}

// The raster codes combine colours as an opaque device would; the result is opaque.
uint32_t Combine(uint32_t nSource, uint32_t nDest, EBlitOp eOp)
{
    // The bits are combined on straight colours, since premultiplied channels would mix the alpha
    // into the result.
    const uint32_t s = Straight(nSource) & 0xFFFFFFu;
    const uint32_t d = Straight(nDest) & 0xFFFFFFu;
    uint32_t r = 0;
    switch (eOp) {
    case EBlitOp::Or:
        r = s | d;
        break;
    case EBlitOp::And:
        r = s & d;
        break;
    case EBlitOp::Xor:
        r = s ^ d;
        break;
    // NotCopy ends here: the source is inverted and the destination has no influence.
    default:
        r = ~s & 0xFFFFFFu;
        break;
    }
    return 0xFF000000u | r;
}

void ApplyPixel(uint32_t nSource, uint32_t& nDest, const SBlitOp& op)
{
    switch (op.eOp) {
    case EBlitOp::Copy:
        nDest = nSource;
        break;
    case EBlitOp::Opaque:
        nDest = nSource | 0xFF000000u;
        break;
    case EBlitOp::Blend:
        nDest = Blend(nSource, nDest, op);
        break;
    case EBlitOp::Key:
        // The key is compared with the straight colour in the pixel's own order, red in the high
        // byte of the three. A match leaves the destination untouched.
        if ((Straight(nSource) & 0xFFFFFFu) != op.nKeyRgb)
            nDest = nSource;
        break;
    default:
        nDest = Combine(nSource, nDest, op.eOp);
        break;
    }
}

// Which source index each destination index in [nFrom, nTo) takes (nearest pixel centre),
// and the range of destination indexes whose source is valid (the mapping is monotonic, so
// it is one run).
struct SAxisMap {
    int nFrom = 0;
    std::vector<int> anSource; // for nFrom, nFrom + 1, ...
    // Half-open range of destination indexes; both are 0 when no source index is valid.
    int nFirst = 0;
    int nEnd = 0;

    // No bounds check: i must lie in the range the map was built for.
    int At(int i) const { return anSource[static_cast<size_t>(i - nFrom)]; }
};

// Samples at pixel centres. Stretching 2 source pixels to 4 gives 0, 0, 1, 1, or 1, 1, 0, 0
// mirrored; shrinking 4 to 2 gives 1, 3. With equal sizes the mapping is one to one. nDest must
// not be zero, and nFrom must not exceed nTo.
SAxisMap MapAxis(int nFrom, int nTo, int nDest, int nSourceStart, int nSource, bool bMirror, int nValidStart,
                 int nValidEnd)
{
    SAxisMap map;
    map.nFrom = nFrom;
    map.anSource.resize(static_cast<size_t>(nTo - nFrom));
    map.nFirst = nTo;
    for (int i = nFrom; i < nTo; ++i) {
        // Both sizes can reach 2^27, so the product needs 64 bits.
        const int nOffset = static_cast<int>((2LL * i + 1) * nSource / (2LL * nDest));
        const int n = bMirror ? nSourceStart + nSource - 1 - nOffset : nSourceStart + nOffset;
        map.anSource[static_cast<size_t>(i - nFrom)] = n;
        if (n >= nValidStart && n < nValidEnd) {
            map.nFirst = std::min(map.nFirst, i);
            map.nEnd = i + 1;
        }
    }
    // With no valid index nFirst is still nTo; both are set to 0 so callers can test for an empty
    // range by equality.
    if (map.nFirst >= map.nEnd)
        map.nFirst = map.nEnd = 0;
    return map;
}

// A negative size flips the rectangle to a positive one and the mirroring of that axis.
void Normalise(SBlitRect& rc, bool& bMirrorX, bool& bMirrorY)
{
    // x = 10 with width -4 becomes x = 6 with width 4. The flag is toggled, not set, so negative
    // sizes on both source and destination cancel out.
    if (rc.nWidth < 0) {
        rc.x += rc.nWidth;
        rc.nWidth = -rc.nWidth;
        bMirrorX = !bMirrorX;
    }
    if (rc.nHeight < 0) {
        rc.y += rc.nHeight;
        rc.nHeight = -rc.nHeight;
        bMirrorY = !bMirrorY;
    }
}

// GDI's own coordinate space; beyond it sizes and sums could overflow.
constexpr int kMaxCoordinate = 1 << 27;

// Must pass before Normalise and the later sums of position and size, which then stay far inside
// an int.
bool IsInCoordinateSpace(const SBlitRect& rc)
{
    return std::abs(rc.x) <= kMaxCoordinate && std::abs(rc.y) <= kMaxCoordinate &&
           std::abs(rc.nWidth) <= kMaxCoordinate && std::abs(rc.nHeight) <= kMaxCoordinate;
}

// Cairo only reads a source surface, so a const image may lie under one.
CCairoSurfacePtr WrapImage(const SPixelImage& image)
{
    // The surface borrows the pixels and does not own them: the image must outlive it and its
    // vector must not be resized meanwhile.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.anPixels.data()));
    return CCairoSurfacePtr(
        cairo_image_surface_create_for_data(pData, CAIRO_FORMAT_ARGB32, image.nWidth, image.nHeight, image.nWidth * 4));
}

#if defined(__SSE2__)
// ScaleArgb on the eight 16-bit channels of two pixels, each times its lane of nAlpha.
__m128i ScaleChannels(__m128i nChannels, __m128i nAlpha)
{
    // Products reach 65025, beyond a signed 16-bit value, but the low half is kept intact and the
    // logical shifts treat it as unsigned.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(nChannels, nAlpha), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in all four of its channels.
__m128i SpreadAlpha(__m128i nChannels)
{
    // After widening, lane 3 of each group of four holds the alpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(nChannels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Blend on four pixels at a time, to the same values.
__m128i Blend4(__m128i nSource, __m128i nDest, const SBlitOp& op)
{
    const __m128i nZero = _mm_setzero_si128();
    if (!op.bSourceAlpha)
        nSource = _mm_or_si128(nSource, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // Bytes are widened to 16 bits to leave room for the products, two pixels in each half.
    __m128i nSourceLow = _mm_unpacklo_epi8(nSource, nZero);
    __m128i nSourceHigh = _mm_unpackhi_epi8(nSource, nZero);
    if (op.nConstantAlpha != 255) {
        const __m128i nConstant = _mm_set1_epi16(op.nConstantAlpha);
        nSourceLow = ScaleChannels(nSourceLow, nConstant);
        nSourceHigh = ScaleChannels(nSourceHigh, nConstant);
    }
    const __m128i n255 = _mm_set1_epi16(255);
    const __m128i nDestLow = ScaleChannels(_mm_unpacklo_epi8(nDest, nZero),
                                           _mm_sub_epi16(n255, SpreadAlpha(nSourceLow)));
    const __m128i nDestHigh = ScaleChannels(_mm_unpackhi_epi8(nDest, nZero),
                                            _mm_sub_epi16(n255, SpreadAlpha(nSourceHigh)));
    // Added as whole pixels, as Blend adds them.
    return _mm_add_epi32(_mm_packus_epi16(nSourceLow, nSourceHigh), _mm_packus_epi16(nDestLow, nDestHigh));
}
#endif

// Blend over a run of source pixels side by side.
void BlendRun(const uint32_t* pSource, uint32_t* pDest, int nCount, const SBlitOp& op)
{
    int i = 0;
#if defined(__SSE2__)
    // Ten pixels make two rounds of four, and the scalar loop below finishes the last two. Both
    // give equal values, so no seam shows.
    for (; i + 4 <= nCount; i += 4) {
        // Runs can begin at any pixel, so the loads and stores are the unaligned kind.
        const __m128i nSource = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i));
        const __m128i nDest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pDest + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest + i), Blend4(nSource, nDest, op));
    }
#endif
    for (; i < nCount; ++i)
        pDest[i] = Blend(pSource[i], pDest[i], op);
}

// anColumns gives the source index for each destination pixel.
void WriteRun(const uint32_t* pSource, const int* anColumns, uint32_t* pDest, int nCount, const SBlitOp& op)
{
    // Comparing the ends is enough because a map's steps are either all 0 or 1, or all at least 1.
    // Columns 5, 6, 7 span 2 for a count of 3 and pass; mirrored 7, 6, 5 give -2 and take the
    // slower paths.
    const bool bContiguous = nCount > 0 && anColumns[nCount - 1] - anColumns[0] == nCount - 1;
    if (op.eOp == EBlitOp::Copy && bContiguous) {
        std::memcpy(pDest, pSource + anColumns[0], static_cast<size_t>(nCount) * 4);
        return;
    }
    if (op.eOp == EBlitOp::Blend && bContiguous) {
        BlendRun(pSource + anColumns[0], pDest, nCount, op);
        return;
    }
    if (op.eOp == EBlitOp::Blend) {
        // A stretched run is gathered first, a piece at a time.
        constexpr int kPiece = 256;
        uint32_t anGathered[kPiece];
        for (int nStart = 0; nStart < nCount; nStart += kPiece) {
            const int n = std::min(kPiece, nCount - nStart);
            for (int i = 0; i < n; ++i)
                anGathered[i] = pSource[anColumns[nStart + i]];
            BlendRun(anGathered, pDest + nStart, n, op);
        }
        return;
    }
    // Other operations, and copies that are stretched or mirrored, go pixel by pixel.
    for (int i = 0; i < nCount; ++i)
        ApplyPixel(pSource[anColumns[i]], pDest[i], op);
}

} // namespace

// Always blends: op.eOp is not looked at, only the source alpha flag and the constant alpha.
void BlendPixelRun(const uint32_t* pSource, uint32_t* pDest, int nCount, const SBlitOp& op)
{
    BlendRun(pSource, pDest, nCount, op);
}

// Every pixel starts transparent and counts as valid. A refused size gives an empty image, which
// callers must check for.
SPixelImage SPixelImage::Blank(int nWidth, int nHeight)
{
    SPixelImage image;
    if (!IsImageSizeValid(nWidth, nHeight))
        return image;
    image.nWidth = nWidth;
    image.nHeight = nHeight;
    image.anPixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
    image.rcValid = RECT{0, 0, nWidth, nHeight};
    return image;
}

// Takes 64-bit sizes, and the product is formed only once both sides are within their limit, so it
// cannot wrap.
bool IsImageSizeValid(int64_t nWidth, int64_t nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= kMaxImageSide && nHeight <= kMaxImageSide &&
           nWidth * nHeight <= kMaxImagePixels;
}

// The image takes the size of rcArea, but only its overlap with rcReadable and the surface is
// filled. An area from -5 to 20 on a readable surface starting at 0 is 25 wide, with columns 5 to
// 24 valid and the rest transparent.
void CopySurfaceAreaInto(const CGdiSurface& surface, const RECT& rcArea, const RECT& rcReadable, SPixelImage& image)
{
    const int nWidth = rcArea.right - rcArea.left;
    const int nHeight = rcArea.bottom - rcArea.top;
    const RECT rcCopy = IntersectRects(IntersectRects(rcArea, rcReadable),
                                       RECT{0, 0, surface.Width(), surface.Height()});
    const bool bValidSize = IsImageSizeValid(nWidth, nHeight);
    const bool bWhole = bValidSize && rcCopy.left == rcArea.left && rcCopy.top == rcArea.top &&
                        rcCopy.right == rcArea.right && rcCopy.bottom == rcArea.bottom;
    image.nWidth = bValidSize ? nWidth : 0;
    image.nHeight = bValidSize ? nHeight : 0;
    image.rcValid = RECT{};
    if (image.IsEmpty()) {
        image.anPixels.clear();
        return;
    }
    // An area read whole is not cleared first: every pixel is copied (windows paint through
    // here many times a second, into a buffer that keeps its capacity).
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    if (bWhole)
        image.anPixels.resize(nPixels);
    else
        image.anPixels.assign(nPixels, 0);
    image.rcValid = RECT{rcCopy.left - rcArea.left, rcCopy.top - rcArea.top, rcCopy.right - rcArea.left,
                         rcCopy.bottom - rcArea.top};
    // Held through the flush and the copy, so users of the same mutex cannot change rows midway.
    std::lock_guard lock(surface.Mutex());
    surface.Flush();
    for (int y = rcCopy.top; y < rcCopy.bottom; ++y)
        std::memcpy(image.Row(y - rcArea.top) + image.rcValid.left, surface.Row(y) + rcCopy.left,
                    static_cast<size_t>(rcCopy.right - rcCopy.left) * 4);
}

SPixelImage CopySurfaceArea(const CGdiSurface& surface, const RECT& rcArea, const RECT& rcReadable)
{
    SPixelImage image;
    CopySurfaceAreaInto(surface, rcArea, rcReadable, image);
    return image;
}

SPixelImage CopyBitmapImage(HBITMAP hBitmap)
{
    auto spSurface = GetBitmapSurface(hBitmap);
    return spSurface ? CopySurface(*spSurface) : SPixelImage{};
}

SPixelImage CopySurface(const CGdiSurface& surface)
{
    const RECT rc{0, 0, surface.Width(), surface.Height()};
    return CopySurfaceArea(surface, rc, rc);
}

// Copies only the valid part into a new surface; null for an empty image or when the surface
// cannot be made.
std::shared_ptr<CGdiSurface> SurfaceFromImage(const SPixelImage& image)
{
    if (image.IsEmpty())
        return nullptr;
    auto spSurface = CGdiSurface::Create(image.nWidth, image.nHeight);
    if (!spSurface)
        return nullptr;
    std::lock_guard lock(spSurface->Mutex());
    spSurface->Flush();
    const RECT& rc = image.rcValid;
    for (int y = rc.top; y < rc.bottom; ++y)
        std::memcpy(spSurface->Row(y) + rc.left, image.Row(y) + rc.left, static_cast<size_t>(rc.right - rc.left) * 4);
    spSurface->MarkDirty();
    return spSurface;
}

// Parts of the crop outside the image's valid area stay transparent. With x = -2 and a width of
// 10, source columns 0 to 7 land in crop columns 2 to 9.
SPixelImage CropImage(const SPixelImage& image, int x, int y, int nWidth, int nHeight)
{
    SPixelImage crop = SPixelImage::Blank(nWidth, nHeight);
    if (crop.IsEmpty())
        return crop;
    const RECT rcValid = IntersectRects(image.rcValid, RECT{x, y, x + nWidth, y + nHeight});
    for (int yy = rcValid.top; yy < rcValid.bottom; ++yy)
        std::memcpy(crop.Row(yy - y) + (rcValid.left - x), image.Row(yy) + rcValid.left,
                    static_cast<size_t>(rcValid.right - rcValid.left) * 4);
    return crop;
}

// Stretches the whole image to the new size; an empty source gives a transparent result.
SPixelImage ScaleImage(const SPixelImage& image, int nWidth, int nHeight)
{
    SPixelImage scaled = SPixelImage::Blank(nWidth, nHeight);
    if (scaled.IsEmpty() || image.IsEmpty())
        return scaled;
    CCairoSurfacePtr spSource = WrapImage(image);
    CCairoSurfacePtr spTarget = WrapImage(scaled);
    {
        const CCairoPtr spCairo(cairo_create(spTarget.get()));
        cairo_t* pCairo = spCairo.get();
        cairo_scale(pCairo, static_cast<double>(nWidth) / image.nWidth, static_cast<double>(nHeight) / image.nHeight);
        cairo_set_source_surface(pCairo, spSource.get(), 0, 0);
        // Bilinear is smooth down to half size and far cheaper; below that it would skip pixels.
        const bool bBilinear = nWidth * 2 >= image.nWidth && nHeight * 2 >= image.nHeight;
        cairo_pattern_set_filter(cairo_get_source(pCairo), bBilinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
        // Repeats the edge pixels outwards; otherwise the filter would mix in transparency and
        // fade the borders.
        cairo_pattern_set_extend(cairo_get_source(pCairo), CAIRO_EXTEND_PAD);
        cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(pCairo);
    }
    // Finishes any pending drawing, since the caller reads the pixels straight from the vector.
    cairo_surface_flush(spTarget.get());
    return scaled;
}

// CAPTUREBLT is dropped before matching. For an unsupported code op keeps its old value and the
// result is false.
bool BlitOpFromRop(DWORD nRop, SBlitOp& op)
{
    switch (nRop & ~CAPTUREBLT) {
    case SRCCOPY:
        op.eOp = EBlitOp::Copy;
        return true;
    case SRCPAINT:
        op.eOp = EBlitOp::Or;
        return true;
    case SRCAND:
        op.eOp = EBlitOp::And;
        return true;
    case SRCINVERT:
        op.eOp = EBlitOp::Xor;
        return true;
    case NOTSRCCOPY:
        op.eOp = EBlitOp::NotCopy;
        return true;
    default:
        return false;
    }
}

// FALSE means an unknown device context or coordinates out of range; having nothing to draw still
// counts as success.
BOOL DrawPixelImage(HDC hdc, const SBlitRect& rcDest, const SPixelImage& image, const SBlitRect& rcSource,
                    const SBlitOp& op, bool bSmooth)
{
    if (!CDeviceContext::Find(hdc) || !IsInCoordinateSpace(rcDest) || !IsInCoordinateSpace(rcSource))
        return FALSE;
    SBlitRect dst = rcDest;
    SBlitRect src = rcSource;
    bool bMirrorX = false;
    bool bMirrorY = false;
    Normalise(dst, bMirrorX, bMirrorY);
    Normalise(src, bMirrorX, bMirrorY);
    if (dst.nWidth == 0 || dst.nHeight == 0 || src.nWidth == 0 || src.nHeight == 0 || image.IsEmpty())
        return TRUE;

    CDcDrawScope scope(hdc);
    if (!scope.IsValid())
        return TRUE;
    CGdiSurface& surface = scope.Surface();
    const POINT ptOffset = scope.ToSurface(POINT{0, 0});
    // The clip is moved into surface coordinates and cut to the surface, so the row writes below
    // stay inside its memory.
    CRegion clip = scope.Clip();
    clip.Offset(ptOffset.x, ptOffset.y);
    clip.Intersect(RECT{0, 0, surface.Width(), surface.Height()});
    const RECT rcBox = clip.Bounds();
    // With the clip box from 100 to 300 and a destination 200 wide at surface x 50, columns 50 to
    // 199 are mapped.
    const int xDestSurface = dst.x + ptOffset.x;
    const int yDestSurface = dst.y + ptOffset.y;
    // Only the destination pixels the clip lets through are mapped.
    const int nColumnFrom = std::clamp(static_cast<int>(rcBox.left) - xDestSurface, 0, dst.nWidth);
    const int nColumnTo = std::clamp(static_cast<int>(rcBox.right) - xDestSurface, 0, dst.nWidth);
    const int nRowFrom = std::clamp(static_cast<int>(rcBox.top) - yDestSurface, 0, dst.nHeight);
    const int nRowTo = std::clamp(static_cast<int>(rcBox.bottom) - yDestSurface, 0, dst.nHeight);
    if (nColumnFrom >= nColumnTo || nRowFrom >= nRowTo)
        return TRUE;

    const RECT rcValid = IntersectRects(image.rcValid, RECT{0, 0, image.nWidth, image.nHeight});
    SAxisMap columns = MapAxis(nColumnFrom, nColumnTo, dst.nWidth, src.x, src.nWidth, bMirrorX, rcValid.left,
                               rcValid.right);
    SAxisMap rows = MapAxis(nRowFrom, nRowTo, dst.nHeight, src.y, src.nHeight, bMirrorY, rcValid.top, rcValid.bottom);
    if (columns.nFirst == columns.nEnd || rows.nFirst == rows.nEnd)
        return TRUE;
    // Destination pixels whose source lies outside the valid area are taken out of the clip, so
    // they keep what they had.
    clip.Intersect(RECT{xDestSurface + columns.nFirst, yDestSurface + rows.nFirst, xDestSurface + columns.nEnd,
                        yDestSurface + rows.nEnd});

    const bool bScaled = dst.nWidth != src.nWidth || dst.nHeight != src.nHeight;
    const SPixelImage* pSource = &image;
    SPixelImage scaled;
    // Key is left out because smoothing would create in-between colours that no longer match the
    // key. A destination too large for an image falls back to nearest pixels.
    if (bSmooth && bScaled && op.eOp != EBlitOp::Key && IsImageSizeValid(dst.nWidth, dst.nHeight)) {
        const bool bWhole = src.x == 0 && src.y == 0 && src.nWidth == image.nWidth && src.nHeight == image.nHeight;
        scaled = bWhole ? ScaleImage(image, dst.nWidth, dst.nHeight)
                        : ScaleImage(CropImage(image, src.x, src.y, src.nWidth, src.nHeight), dst.nWidth, dst.nHeight);
        // The scaled picture already has the destination's size, so the maps become one to one and
        // only mirror. The clip must be trimmed with the first maps, because these count every
        // pixel as valid.
        columns = MapAxis(nColumnFrom, nColumnTo, dst.nWidth, 0, dst.nWidth, bMirrorX, 0, dst.nWidth);
        rows = MapAxis(nRowFrom, nRowTo, dst.nHeight, 0, dst.nHeight, bMirrorY, 0, dst.nHeight);
        pSource = &scaled;
    }

    surface.Flush();
    for (const RECT& rc : clip.Rects()) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            const uint32_t* pRow = pSource->Row(rows.At(y - yDestSurface));
            // anSource begins at nFrom, not at column 0, hence the subtraction. The trimmed clip
            // keeps the index within the mapped columns.
            WriteRun(pRow, &columns.anSource[static_cast<size_t>(rc.left - xDestSurface - columns.nFrom)],
                     surface.Row(y) + rc.left, rc.right - rc.left, op);
        }
    }
    surface.MarkDirty();
    return TRUE;
}

// Makes the pixels either fully transparent or opaque by the mask, unless the image has alpha of
// its own. A null mask, or pixels beyond the mask's edge, count as opaque.
void ApplyMask(SPixelImage& colour, const SPixelImage* pMask)
{
    if (colour.anPixels.empty())
        return;
    const uint32_t nFirstAlpha = colour.anPixels.front() >> 24;
    // The same alpha everywhere, such as all 0, is taken as carrying no information. A single
    // differing pixel keeps the image as it is and the mask is ignored.
    const bool bUniform = std::all_of(colour.anPixels.begin(), colour.anPixels.end(),
                                      [nFirstAlpha](uint32_t n) { return (n >> 24) == nFirstAlpha; });
    if (!bUniform)
        return;
    for (int y = 0; y < colour.nHeight; ++y) {
        uint32_t* pRow = colour.Row(y);
        const uint32_t* pMaskRow = pMask && y < pMask->nHeight ? pMask->Row(y) : nullptr;
        for (int x = 0; x < colour.nWidth; ++x) {
            // Tests the top bit of red, so a white mask pixel is transparent and a black one
            // opaque.
            const bool bTransparent = pMaskRow && x < pMask->nWidth && (pMaskRow[x] & 0x00800000u) != 0;
            pRow[x] = bTransparent ? 0 : pRow[x] | 0xFF000000u;
        }
    }
}

// Expects straight colours and must run once: a second pass would darken translucent pixels again.
void PremultiplyImage(SPixelImage& image)
{
    for (uint32_t& n : image.anPixels)
        n = PremultiplyArgb(n);
}
