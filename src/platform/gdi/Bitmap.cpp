/*
 * Creates bitmaps as handle-table entries over 32-bit surfaces and converts pixels between those
 * surfaces and DIB memory supplied by callers. Creation ends in InsertBitmap, while functions
 * given a handle look it up through FindBitmap and hold a shared owner for the length of the call.
 * Code that touches rows directly keeps one order: lock the surface once a handle can reach it,
 * Flush, access the rows, then MarkDirty if they were written.
 */
#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObject.h"

namespace {

HBITMAP InsertBitmap(std::shared_ptr<CGdiBitmap> spBitmap)
{
    return static_cast<HBITMAP>(CGdiObjectTable::Insert(std::move(spBitmap)));
}

std::shared_ptr<CGdiBitmap> FindBitmap(HBITMAP hBitmap)
{
    return CGdiObjectTable::FindAs<CGdiBitmap>(hBitmap, EGdiKind::Bitmap);
}

// Rows of 1-bit pixels padded to 16 bits: set bits white, clear bits black.
void ExpandMonochrome(CGdiSurface& surface, const BYTE* pBits)
{
    // Rounds up to whole 16-bit words, in bytes: a width of 16 gives 2, a width of 17 gives 4.
    const size_t nStride = ((static_cast<size_t>(surface.Width()) + 15) / 16) * 2;
    for (int y = 0; y < surface.Height(); ++y) {
        const BYTE* pRow = pBits + nStride * static_cast<size_t>(y);
        uint32_t* pOut = surface.Row(y);
        // The high bit is the leftmost pixel: x = 10 tests byte 1 with mask 0x80 >> 2 = 0x20.
        for (int x = 0; x < surface.Width(); ++x)
            pOut[x] = (pRow[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

// Emits the low three bytes, lowest first, and drops alpha: 0xFF102030 becomes 30 20 10. The
// caller must supply room for nWidth * 3 bytes; row padding is left to it.
void WriteLine24(const uint32_t* pRow, int nWidth, BYTE* pOut)
{
    for (int x = 0; x < nWidth; ++x, pOut += 3) {
        pOut[0] = static_cast<BYTE>(pRow[x]);
        pOut[1] = static_cast<BYTE>(pRow[x] >> 8);
        pOut[2] = static_cast<BYTE>(pRow[x] >> 16);
    }
}

// The depths GetDIBits can write. A header may have a valid layout and still be refused here.
bool IsRowFormat(const SDibLayout& layout)
{
    return layout.nBitCount == 24 || layout.nBitCount == 32;
}

void FillHeader(const CGdiSurface& surface, BITMAPINFOHEADER& header)
{
    // A zero bit count asks for the bitmap's own format. Otherwise the caller's size and depth
    // stay, and only the image size below is computed from them.
    if (header.biBitCount == 0) {
        header.biWidth = surface.Width();
        header.biHeight = surface.Height();
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biClrUsed = 0;
        header.biClrImportant = 0;
    }
    // Computed after the defaults are in place, so it matches the header returned. A header
    // without a valid layout keeps its biSizeImage.
    SDibLayout layout;
    if (GetDibLayout(header, layout))
        header.biSizeImage = static_cast<DWORD>(layout.ImageBytes());
}

} // namespace

HBITMAP CreateBitmapFromSurface(std::shared_ptr<CGdiSurface> spSurface, int nBitsPixel)
{
    if (!spSurface)
        return nullptr;
    auto spBitmap = std::make_shared<CGdiBitmap>();
    spBitmap->m_spSurface = std::move(spSurface);
    spBitmap->m_nBitsPixel = nBitsPixel;
    return InsertBitmap(std::move(spBitmap));
}

std::shared_ptr<CGdiSurface> GetBitmapSurface(HBITMAP hBitmap)
{
    auto spBitmap = FindBitmap(hBitmap);
    return spBitmap ? spBitmap->m_spSurface : nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC, int nWidth, int nHeight)
{
    auto spSurface = CGdiSurface::Create(nWidth, nHeight);
    if (!spSurface)
        return nullptr;
    // Opaque rather than all zero, because zero alpha would make the pixels transparent in a blend
    // that uses source alpha.
    spSurface->Clear(0xFF000000u);
    return CreateBitmapFromSurface(std::move(spSurface));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* pBits)
{
    if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 32))
        return nullptr;
    auto spSurface = CGdiSurface::Create(nWidth, nHeight);
    if (!spSurface)
        return nullptr;
    spSurface->Clear(0xFF000000u);
    if (pBits) {
        // Rows are written behind cairo's back, hence Flush before and MarkDirty after. No lock is
        // needed, as no handle to this surface exists yet.
        spSurface->Flush();
        if (nBitCount == 1) {
            ExpandMonochrome(*spSurface, static_cast<const BYTE*>(pBits));
        } else {
            // Source rows are packed without padding, so row y starts y * nWidth words in.
            const auto* pWords = static_cast<const uint32_t*>(pBits);
            for (int y = 0; y < nHeight; ++y)
                std::memcpy(spSurface->Row(y), pWords + static_cast<size_t>(y) * nWidth,
                            static_cast<size_t>(nWidth) * 4);
        }
        spSurface->MarkDirty();
    }
    // Only the recorded depth differs for a monochrome bitmap; its pixels are already expanded to
    // 32 bits.
    return CreateBitmapFromSurface(std::move(spSurface), static_cast<int>(nBitCount));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE hSection, DWORD)
{
    // Cleared first so that every failure below leaves the caller with null.
    if (ppvBits)
        *ppvBits = nullptr;
    SDibLayout layout;
    if (!pbmi || hSection || !GetDibLayout(pbmi->bmiHeader, layout) || layout.nBitCount != 32)
        return nullptr;
    const size_t nPixels = static_cast<size_t>(layout.nWidth) * static_cast<size_t>(layout.nHeight);
    // This owner releases the pixels on each early return, until the bitmap takes them over.
    std::unique_ptr<uint32_t[], CGdiBitmap::SFreeBits> apBits(static_cast<uint32_t*>(std::calloc(nPixels, 4)));
    if (!apBits)
        return nullptr;
    // The surface always addresses rows top first, so bottom-up memory starts at its last row and
    // steps backwards. For 4 x 3 pixels the top row is at word 8 with a stride of -16 bytes, and
    // row 2 lands on word 0.
    uint32_t* pTopRow = layout.bTopDown ? apBits.get()
                                        : apBits.get() + static_cast<size_t>(layout.nHeight - 1) * layout.nWidth;
    const int nStride = (layout.bTopDown ? 4 : -4) * layout.nWidth;
    auto spSurface = CGdiSurface::CreateOver(pTopRow, layout.nWidth, layout.nHeight, nStride);
    if (!spSurface)
        return nullptr;
    auto spBitmap = std::make_shared<CGdiBitmap>();
    spBitmap->m_spSurface = std::move(spSurface);
    spBitmap->m_bDibSection = true;
    spBitmap->m_bBottomUp = !layout.bTopDown;
    // Taken before the move, which leaves apBits empty.
    uint32_t* pBits = apBits.get();
    spBitmap->m_apBits = std::move(apBits);
    HBITMAP hBitmap = InsertBitmap(std::move(spBitmap));
    // Published only once the handle exists; if insertion fails, the bits go away with the bitmap.
    if (hBitmap && ppvBits)
        *ppvBits = pBits;
    return hBitmap;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD nInit, const void* pBits, const BITMAPINFO* pbmi,
                       UINT nUsage)
{
    if (!pbmih)
        return nullptr;
    // A negative height only marks top-down rows; the bitmap needs the positive size.
    const LONG nHeight = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP hBitmap = CreateCompatibleBitmap(hdc, pbmih->biWidth, nHeight);
    if (!hBitmap || !(nInit & CBM_INIT) || !pBits || !pbmi)
        return hBitmap;
    // On failure the new handle is deleted here, since the caller never receives it.
    if (SetDIBits(hdc, hBitmap, 0, static_cast<UINT>(nHeight), pBits, pbmi, nUsage) == 0) {
        DeleteObject(hBitmap);
        return nullptr;
    }
    return hBitmap;
}

int GetDIBits(HDC, HBITMAP hBitmap, UINT nStart, UINT nLines, LPVOID pBits, BITMAPINFO* pbmi, UINT)
{
    auto spBitmap = FindBitmap(hBitmap);
    if (!spBitmap || !pbmi || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    CGdiSurface& surface = *spBitmap->m_spSurface;
    // A null buffer is a query: only the header is filled, and no pixels are read.
    if (!pBits) {
        FillHeader(surface, pbmi->bmiHeader);
        return TRUE;
    }
    SDibLayout layout;
    if (!GetDibLayout(pbmi->bmiHeader, layout) || !IsRowFormat(layout) || nStart >= static_cast<UINT>(layout.nHeight))
        return 0;
    const int nFirst = static_cast<int>(nStart);
    // The subtraction cannot wrap because nStart is below the height. With height 10, nStart 8 and
    // nLines 5, two lines are copied.
    const int nEnd = nFirst + static_cast<int>(std::min<UINT>(nLines, static_cast<UINT>(layout.nHeight) - nStart));
    const int nColumns = std::min(layout.nWidth, surface.Width());
    auto* pOut = static_cast<BYTE*>(pBits);
    std::lock_guard lock(surface.Mutex());
    surface.Flush();
    for (int nLine = nFirst; nLine < nEnd; ++nLine) {
        BYTE* pLine = pOut + static_cast<size_t>(nLine - nFirst) * layout.nStride;
        // Zeroing the whole stride covers the padding, columns wider than the bitmap and lines
        // that have no surface row.
        std::memset(pLine, 0, layout.nStride);
        // Scan lines are in the DIB's order, surface rows top first. A line past the surface stays
        // zero but still counts in the result.
        const int y = layout.RowOfLine(nLine);
        if (y >= surface.Height())
            continue;
        if (layout.nBitCount == 32)
            std::memcpy(pLine, surface.Row(y), static_cast<size_t>(nColumns) * 4);
        else
            WriteLine24(surface.Row(y), nColumns, pLine);
    }
    return nEnd - nFirst;
}

int SetDIBits(HDC, HBITMAP hBitmap, UINT nStart, UINT nLines, const void* pBits, const BITMAPINFO* pbmi, UINT)
{
    auto spBitmap = FindBitmap(hBitmap);
    SDibLayout layout;
    if (!spBitmap || !pBits || !pbmi || !GetDibLayout(pbmi->bmiHeader, layout) ||
        nStart >= static_cast<UINT>(layout.nHeight) || nLines == 0)
        return 0;
    const int nCount = static_cast<int>(std::min<UINT>(nLines, static_cast<UINT>(layout.nHeight) - nStart));
    // Decoded into a separate image before the lock is taken, so the surface is held only for the
    // row copies.
    const SPixelImage image = DecodeDib(layout, pbmi->bmiColors, layout.nColors, static_cast<const BYTE*>(pBits),
                                        static_cast<int>(nStart), nCount);
    if (image.IsEmpty())
        return 0;
    CGdiSurface& surface = *spBitmap->m_spSurface;
    // The DIB may be larger than the bitmap; the excess columns and rows are dropped.
    const int nColumns = std::min(image.nWidth, surface.Width());
    const int nBottom = std::min(static_cast<int>(image.rcValid.bottom), surface.Height());
    std::lock_guard lock(surface.Mutex());
    surface.Flush();
    // Only rows the decoder marked valid are copied, so a partial band leaves the rest of the
    // bitmap unchanged.
    for (int y = image.rcValid.top; y < nBottom; ++y)
        std::memcpy(surface.Row(y), image.Row(y), static_cast<size_t>(nColumns) * 4);
    surface.MarkDirty();
    // Counts the lines accepted from the caller, including those clipped off by a smaller bitmap.
    return nCount;
}
