/*
 * Takes a small JPEG of a window and turns such a JPEG back into an image. The capture copies the
 * client area into a 32-bit bitmap, wraps its pixels as a BMP in memory, and lets the image object
 * scale that and compress it. Both directions use the reader's size cap for previews, and both
 * answer failure with an empty result instead of an error.
 */
#include "ui/main/editors/SavedViewPreview.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/tools/Image.h"
#include "ui/main/editors/SavedViewFile.h"

namespace {

constexpr int kJpegQuality = 80;

// The lowest byte goes first: 0x112233 with 3 bytes gives 33, 22, 11. For a pixel that is blue,
// green, red, the order BMP uses, and the top byte is dropped.
void PutLittleEndian(std::vector<uint8_t>& aOut, uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        aOut.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
}

// A 24-bit bottom-up BMP of top-down 0x..RRGGBB pixels: a form the image loader reads, without
// the alpha a window's pixels may leave at 0.
std::vector<uint8_t> BmpOfPixels(const uint32_t* pPixels, int nWidth, int nHeight)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) with
    // the low two bits cleared is 16, so one zero byte follows each row.
    const uint32_t nRowBytes = (static_cast<uint32_t>(nWidth) * 3 + 3) & ~3u;
    const uint32_t nImageBytes = nRowBytes * static_cast<uint32_t>(nHeight);
    constexpr uint32_t kHeaderBytes = 14 + 40;
    std::vector<uint8_t> aBmp;
    aBmp.reserve(kHeaderBytes + nImageBytes);
    // The header fields below have to add up to exactly kHeaderBytes, since that number is also
    // written as the offset at which the pixels start.
    aBmp.push_back('B');
    aBmp.push_back('M');
    PutLittleEndian(aBmp, kHeaderBytes + nImageBytes, 4);
    PutLittleEndian(aBmp, 0, 4);
    PutLittleEndian(aBmp, kHeaderBytes, 4);
    PutLittleEndian(aBmp, 40, 4);
    PutLittleEndian(aBmp, static_cast<uint32_t>(nWidth), 4);
    PutLittleEndian(aBmp, static_cast<uint32_t>(nHeight), 4);
    PutLittleEndian(aBmp, 1, 2);
    PutLittleEndian(aBmp, 24, 2);
    PutLittleEndian(aBmp, 0, 4);
    PutLittleEndian(aBmp, nImageBytes, 4);
    for (int i = 0; i < 4; ++i)
        PutLittleEndian(aBmp, 0, 4);
    // A positive height in the header means the bottom row comes first, so the top-down source is
    // walked from its last row.
    for (int y = nHeight - 1; y >= 0; --y) {
        const uint32_t* pRow = pPixels + static_cast<size_t>(y) * static_cast<size_t>(nWidth);
        for (int x = 0; x < nWidth; ++x)
            PutLittleEndian(aBmp, pRow[x], 3);
        for (uint32_t n = static_cast<uint32_t>(nWidth) * 3; n < nRowBytes; ++n)
            aBmp.push_back(0);
    }
    return aBmp;
}

} // namespace

std::vector<uint8_t> CaptureSavedViewPreview(HWND hWnd)
{
    RECT rc{};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    if (!hWnd || !::GetClientRect(hWnd, &rc) || rc.right <= 0 || rc.bottom <= 0)
        return {};
    const int nWidth = rc.right;
    const int nHeight = rc.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    // The negative height asks for a top-down bitmap, the row order BmpOfPixels expects. At 32
    // bits a pixel the rows need no padding, so its row offset of y times width holds.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC hWindowDC = ::GetDC(hWnd);
    const HDC hMemoryDC = hWindowDC ? ::CreateCompatibleDC(hWindowDC) : nullptr;
    void* pBits = nullptr;
    const HBITMAP hBitmap = hMemoryDC ? ::CreateDIBSection(hMemoryDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0)
                                      : nullptr;
    // This stays empty when any GDI step fails, so the cleanup below runs in every case and one
    // test afterwards is enough.
    std::vector<uint8_t> aBmp;
    if (hBitmap && pBits) {
        const HGDIOBJ hOld = ::SelectObject(hMemoryDC, hBitmap);
        if (::BitBlt(hMemoryDC, 0, 0, nWidth, nHeight, hWindowDC, 0, 0, SRCCOPY))
            aBmp = BmpOfPixels(static_cast<const uint32_t*>(pBits), nWidth, nHeight);
        ::SelectObject(hMemoryDC, hOld);
    }
    // The bitmap was selected out of the memory DC first, because GDI does not delete one that is
    // still selected.
    if (hBitmap)
        ::DeleteObject(hBitmap);
    if (hMemoryDC)
        ::DeleteDC(hMemoryDC);
    if (hWindowDC)
        ::ReleaseDC(hWnd, hWindowDC);
    std::unique_ptr<CVXImage> spImage = aBmp.empty() ? nullptr : CreateVXImage();
    std::vector<uint8_t> aJpeg;
    // A JPEG above the cap is dropped here, because ReadSavedViewText would refuse the whole saved
    // view on account of it.
    if (!spImage || !spImage->LoadMemory(aBmp.data(), aBmp.size(), kSavedViewPreviewWidth, kSavedViewPreviewHeight) ||
        !spImage->SaveJpegToMemory(aJpeg, kJpegQuality) || aJpeg.size() > kMaxSavedViewPreviewBytes)
        return {};
    return aJpeg;
}

std::unique_ptr<CVXImage> LoadSavedViewPreview(const std::vector<uint8_t>& aPreview, int nBoxWidth, int nBoxHeight)
{
    if (aPreview.empty() || aPreview.size() > kMaxSavedViewPreviewBytes || nBoxWidth <= 0 || nBoxHeight <= 0)
        return nullptr;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadMemory(aPreview.data(), aPreview.size(), nBoxWidth, nBoxHeight))
        return nullptr;
    return spImage;
}
