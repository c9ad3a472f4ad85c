/*
 * Checks an uncompressed bitmap header, works out its row layout, and turns its scan lines into
 * 32-bit pixels. GetDibLayout must succeed first, as DecodeDib relies on the checked size and bit
 * count and tests neither again.
 */
#include "platform/gdi/Dib.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t PaletteColor(const RGBQUAD* pPalette, int nPalette, int nIndex)
{
    // Pixel data can hold indexes beyond a short palette; this check keeps them from reading past
    // its end.
    if (nIndex >= nPalette)
        return 0xFF000000u;
    const RGBQUAD& q = pPalette[nIndex];
    return 0xFF000000u | (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

void DecodeLine(const SDibLayout& layout, const RGBQUAD* pPalette, int nPalette, const BYTE* p, uint32_t* pOut)
{
    switch (layout.nBitCount) {
    case 32:
        std::memcpy(pOut, p, static_cast<size_t>(layout.nWidth) * 4);
        break;
    case 24:
        // Bytes are stored blue, green, red.
        for (int x = 0; x < layout.nWidth; ++x, p += 3)
            pOut[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        break;
    default: {
        const int nBits = layout.nBitCount;
        const int nMask = (1 << nBits) - 1;
        for (int x = 0; x < layout.nWidth; ++x) {
            const int nBit = x * nBits;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12: byte 1,
            // shift 8 - 4 - 4 = 0, the low half. Since 1, 4 and 8 divide 8, no pixel straddles two
            // bytes.
            const int nIndex = (p[nBit / 8] >> (8 - nBits - nBit % 8)) & nMask;
            pOut[x] = PaletteColor(pPalette, nPalette, nIndex);
        }
        break;
    }
    }
}

} // namespace

bool GetDibLayout(const BITMAPINFOHEADER& header, SDibLayout& layout)
{
    // INT32_MIN is refused because negating it below would overflow.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || header.biHeight == INT32_MIN)
        return false;
    const int nBits = header.biBitCount;
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24 && nBits != 32)
        return false;
    const int nHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!IsImageSizeValid(header.biWidth, nHeight))
        return false;
    layout.nWidth = header.biWidth;
    layout.nHeight = nHeight;
    layout.bTopDown = header.biHeight < 0;
    layout.nBitCount = nBits;
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    layout.nStride = ((static_cast<size_t>(header.biWidth) * nBits + 31) / 32) * 4;
    layout.nColors = 0;
    if (nBits <= 8)
        layout.nColors = header.biClrUsed == 0 || header.biClrUsed > (1u << nBits) ? 1 << nBits
                                                                                   : static_cast<int>(header.biClrUsed);
    return true;
}

SPixelImage DecodeDib(const SDibLayout& layout, const RGBQUAD* pPalette, int nPalette, const BYTE* pBits, int nStart,
                      int nLines)
{
    SPixelImage image = SPixelImage::Blank(layout.nWidth, layout.nHeight);
    if (image.IsEmpty() || nStart < 0 || nLines <= 0 || nStart >= layout.nHeight)
        return SPixelImage{};
    // Limiting the count first avoids overflow in nStart + nLines.
    const int nEnd = nStart + std::min(nLines, layout.nHeight - nStart);
    for (int nLine = nStart; nLine < nEnd; ++nLine)
        DecodeLine(layout, pPalette, nPalette, pBits + static_cast<size_t>(nLine - nStart) * layout.nStride,
                   image.Row(layout.RowOfLine(nLine)));
    const int nTop = std::min(layout.RowOfLine(nStart), layout.RowOfLine(nEnd - 1));
    image.rcValid = RECT{0, nTop, layout.nWidth, nTop + (nEnd - nStart)};
    return image;
}
