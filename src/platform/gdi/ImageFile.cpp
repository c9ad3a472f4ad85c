/*
 * Decodes icon, cursor, BMP and PNG data into pixel images. ReadImageFile loads the bytes;
 * ReadIconImage then picks one directory entry and decodes it as a PNG or a DIB, while
 * ReadPictureImage takes the whole data as one picture. Both DIB paths go in the same order:
 * header, layout, palette, a check that the bits fit, decoding, then alpha. Offsets and lengths
 * come from the file, so a range is tested with Has before it is read.
 */
#include "platform/gdi/ImageFile.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/LittleEndian.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/Dib.h"

namespace {

// Bounds-checked little-endian reads of a span of bytes.
class CByteSpan {
public:
    // Does not own the bytes; the vector behind them must outlive the span and its sub-spans.
    CByteSpan(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
    // Subtracts instead of adding, so a huge offset plus length cannot wrap round. Of 100 bytes,
    // offset 90 allows length 10 but not 11.
    bool Has(size_t nOffset, size_t nLength) const { return nOffset <= m_n && nLength <= m_n - nOffset; }
    // This and the accessors below check nothing themselves: call Has for the range first.
    uint16_t U16(size_t n) const { return ReadLE<uint16_t>(m_p + n); }
    uint32_t U32(size_t n) const { return ReadLE<uint32_t>(m_p + n); }
    const BYTE* At(size_t n) const { return m_p + n; }
    size_t Size() const { return m_n; }
    CByteSpan Sub(size_t nOffset, size_t nLength) const { return CByteSpan(m_p + nOffset, nLength); }

private:
    const BYTE* m_p;
    size_t m_n;
};

constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The read position that cairo's callback moves forward through the data.
struct SPngReader {
    const BYTE* p;
    size_t nLeft;
};

cairo_status_t ReadPngBytes(void* pClosure, unsigned char* pOut, unsigned int nLength)
{
    auto* pReader = static_cast<SPngReader*>(pClosure);
    // cairo needs exactly nLength bytes, so a short remainder is an error and a truncated PNG ends
    // as a failed surface.
    if (nLength > pReader->nLeft)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(pOut, pReader->p, nLength);
    pReader->p += nLength;
    pReader->nLeft -= nLength;
    return CAIRO_STATUS_SUCCESS;
}

bool IsPng(const CByteSpan& span)
{
    return span.Has(0, sizeof(kPngSignature)) && std::memcmp(span.At(0), kPngSignature, sizeof(kPngSignature)) == 0;
}

SPixelImage ReadPng(const CByteSpan& span)
{
    SPngReader reader{span.At(0), span.Size()};
    const CCairoSurfacePtr spSurface(cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader));
    cairo_surface_t* pSurface = spSurface.get();
    SPixelImage image;
    const cairo_format_t eFormat = cairo_image_surface_get_format(pSurface);
    // A failed decode still returns a surface, hence the status test. The copy below reads 32-bit
    // words, so a picture in another format gives the empty image.
    if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS &&
        (eFormat == CAIRO_FORMAT_ARGB32 || eFormat == CAIRO_FORMAT_RGB24)) {
        cairo_surface_flush(pSurface);
        image = SPixelImage::Blank(cairo_image_surface_get_width(pSurface), cairo_image_surface_get_height(pSurface));
        const unsigned char* pData = cairo_image_surface_get_data(pSurface);
        const int nStride = cairo_image_surface_get_stride(pSurface);
        // The top byte of RGB24 is undefined in cairo, so it is forced to 255. ARGB32 is already
        // premultiplied and is copied as it is.
        const uint32_t nOpaque = eFormat == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
        for (int y = 0; y < image.nHeight; ++y) {
            const auto* pRow = reinterpret_cast<const uint32_t*>(pData + static_cast<size_t>(y) * nStride);
            uint32_t* pOut = image.Row(y);
            for (int x = 0; x < image.nWidth; ++x)
                pOut[x] = pRow[x] | nOpaque;
        }
    }
    return image;
}

// The caller has checked that a whole BITMAPINFOHEADER lies at nOffset. Fields not read here stay
// zero. The casts keep the sign: a stored height of 0xFFFFFFE0 is -32, a top-down image.
BITMAPINFOHEADER ReadInfoHeader(const CByteSpan& span, size_t nOffset)
{
    BITMAPINFOHEADER header{};
    header.biSize = span.U32(nOffset);
    header.biWidth = static_cast<LONG>(span.U32(nOffset + 4));
    header.biHeight = static_cast<LONG>(span.U32(nOffset + 8));
    header.biPlanes = span.U16(nOffset + 12);
    header.biBitCount = span.U16(nOffset + 14);
    header.biCompression = span.U32(nOffset + 16);
    header.biClrUsed = span.U32(nOffset + 32);
    return header;
}

// The palette after a header of nHeaderSize bytes at nOffset; false when it runs past the data.
bool ReadPalette(const CByteSpan& span, size_t nOffset, const SDibLayout& layout, std::vector<RGBQUAD>& aPalette)
{
    // Each palette entry takes 4 bytes, so 256 colours need 1024. An image without a palette needs
    // none and passes, with the copy skipped.
    const size_t nBytes = static_cast<size_t>(layout.nColors) * 4;
    if (!span.Has(nOffset, nBytes))
        return false;
    aPalette.resize(static_cast<size_t>(layout.nColors));
    if (nBytes)
        std::memcpy(aPalette.data(), span.At(nOffset), nBytes);
    return true;
}

// Tells real alpha from a 32-bit image whose fourth byte was left zero. Premultiplying the latter
// would wipe out its colours.
bool HasAnyAlpha(const SPixelImage& image)
{
    return std::any_of(image.anPixels.begin(), image.anPixels.end(), [](uint32_t n) { return (n >> 24) != 0; });
}

// Colour bits then a 1-bit AND mask, the header's height counting both.
SPixelImage ReadIconDib(const CByteSpan& span)
{
    if (!span.Has(0, sizeof(BITMAPINFOHEADER)))
        return {};
    BITMAPINFOHEADER header = ReadInfoHeader(span, 0);
    // A 32 x 32 icon is stored with height 64; halving gives the colour part's height, which the
    // mask shares.
    header.biHeight /= 2;
    SDibLayout layout;
    std::vector<RGBQUAD> aPalette;
    // biSize comes from the file and positions all that follows, so it is checked first. The
    // palette starts after biSize bytes, which also steps over longer headers.
    if (header.biSize > span.Size() || !GetDibLayout(header, layout) ||
        !ReadPalette(span, header.biSize, layout, aPalette))
        return {};
    const size_t nColorOffset = header.biSize + aPalette.size() * 4;
    if (!span.Has(nColorOffset, layout.ImageBytes()))
        return {};
    SPixelImage image = DecodeDib(layout, aPalette.data(), layout.nColors, span.At(nColorOffset), 0, layout.nHeight);
    if (layout.nBitCount == 32 && HasAnyAlpha(image))
        PremultiplyImage(image);

    // The mask has the same width and height at 1 bit per pixel, directly after the colour bits.
    // Rows are padded to 4 bytes, so a 32 x 32 mask takes 128 bytes.
    BITMAPINFOHEADER maskHeader = header;
    maskHeader.biBitCount = 1;
    maskHeader.biClrUsed = 0;
    SDibLayout maskLayout;
    const size_t nMaskOffset = nColorOffset + layout.ImageBytes();
    SPixelImage mask;
    // A missing or cut-off mask is not an error: the image is then finished without one.
    if (GetDibLayout(maskHeader, maskLayout) && span.Has(nMaskOffset, maskLayout.ImageBytes())) {
        static constexpr RGBQUAD kMonochrome[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        mask = DecodeDib(maskLayout, kMonochrome, 2, span.At(nMaskOffset), 0, maskLayout.nHeight);
    }
    ApplyMask(image, mask.IsEmpty() ? nullptr : &mask);
    return image;
}

struct SIconEntry {
    int nWidth;
    int nHeight;
    int nBits;
    // The words at offsets 4 and 6 of the entry. Their meaning depends on the file type: a cursor
    // keeps its hot spot in them, an icon its bit count in the second.
    uint16_t nField4;
    uint16_t nField6;
    size_t nOffset;
    size_t nBytes;
};

// Nearer the asked size first, then more colours.
bool IsBetterEntry(const SIconEntry& candidate, const SIconEntry& best, int cx, int cy)
{
    // The distance is the sum of both differences: for 32 x 32 asked, 16 x 16 and 48 x 48 are both
    // 32 away, and the bit count decides. On a full tie the earlier entry stays.
    const int nCandidate = std::abs(candidate.nWidth - cx) + std::abs(candidate.nHeight - cy);
    const int nBest = std::abs(best.nWidth - cx) + std::abs(best.nHeight - cy);
    return nCandidate < nBest || (nCandidate == nBest && candidate.nBits > best.nBits);
}

} // namespace

bool ReadImageFile(const std::string& strPath, std::vector<BYTE>& aData)
{
    // Opened at the end, so that tellg gives the size before any memory is allocated.
    std::ifstream file(strPath, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff nSize = file.tellg();
    if (nSize < 0 || static_cast<uint64_t>(nSize) > kMaxImageFileBytes)
        return false;
    aData.resize(static_cast<size_t>(nSize));
    file.seekg(0);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(aData.data()), nSize));
}

bool ReadIconImage(const std::vector<BYTE>& aData, int cx, int cy, SIconImage& icon)
{
    const CByteSpan span(aData.data(), aData.size());
    // A zero word, then the type: 1 for icons, 2 for cursors.
    if (!span.Has(0, 6) || span.U16(0) != 0 || (span.U16(2) != 1 && span.U16(2) != 2))
        return false;
    const bool bIcon = span.U16(2) == 1;
    const size_t nCount = span.U16(4);
    // The directory has 16 bytes per entry after the 6-byte header, so 3 entries need 54 bytes.
    if (nCount == 0 || !span.Has(6, nCount * 16))
        return false;
    SIconEntry best{};
    for (size_t i = 0; i < nCount; ++i) {
        const size_t n = 6 + i * 16;
        // A side is stored in one byte, where 0 stands for 256.
        SIconEntry entry{span.At(n)[0] == 0 ? 256 : span.At(n)[0],
                         span.At(n + 1)[0] == 0 ? 256 : span.At(n + 1)[0],
                         0,
                         span.U16(n + 4),
                         span.U16(n + 6),
                         span.U32(n + 12),
                         span.U32(n + 8)};
        // An icon that leaves its bit count at 0 ranks as 32-bit. A cursor has no count here, so
        // equally near entries keep file order.
        entry.nBits = bIcon ? (entry.nField6 == 0 ? 32 : entry.nField6) : 0;
        // One entry pointing outside the data rejects the whole file, even if another would have
        // been chosen.
        if (!span.Has(entry.nOffset, entry.nBytes))
            return false;
        if (i == 0 || (cx > 0 && IsBetterEntry(entry, best, cx, cy)))
            best = entry;
    }
    const CByteSpan data = span.Sub(best.nOffset, best.nBytes);
    // The directory's size only serves the choice; the image gets its real size from its own data.
    icon.image = IsPng(data) ? ReadPng(data) : ReadIconDib(data);
    icon.bIcon = bIcon;
    icon.xHotspot = bIcon ? icon.image.nWidth / 2 : best.nField4;
    icon.yHotspot = bIcon ? icon.image.nHeight / 2 : best.nField6;
    return !icon.image.IsEmpty();
}

SPixelImage ReadPictureImage(const std::vector<BYTE>& aData)
{
    const CByteSpan span(aData.data(), aData.size());
    if (IsPng(span))
        return ReadPng(span);
    constexpr size_t kFileHeader = 14;
    if (!span.Has(0, kFileHeader + sizeof(BITMAPINFOHEADER)) || span.At(0)[0] != 'B' || span.At(1)[0] != 'M')
        return {};
    const BITMAPINFOHEADER header = ReadInfoHeader(span, kFileHeader);
    SDibLayout layout;
    std::vector<RGBQUAD> aPalette;
    // The file states where its bits start, so a gap after the palette does no harm.
    const size_t nBitsOffset = span.U32(10);
    if (header.biSize > span.Size() || !GetDibLayout(header, layout) ||
        !ReadPalette(span, kFileHeader + header.biSize, layout, aPalette) ||
        !span.Has(nBitsOffset, layout.ImageBytes()))
        return {};
    SPixelImage image = DecodeDib(layout, aPalette.data(), layout.nColors, span.At(nBitsOffset), 0, layout.nHeight);
    if (layout.nBitCount == 32 && HasAnyAlpha(image))
        PremultiplyImage(image);
    ApplyMask(image, nullptr);
    return image;
}
