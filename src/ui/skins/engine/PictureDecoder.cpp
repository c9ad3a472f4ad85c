/*
 * Feeds the whole picture to a GdkPixbuf loader, then repacks the rows it gives into premultiplied
 * 32-bit words for a GDI bitmap. The outputs nWidth and nHeight stay 0 unless a bitmap is
 * returned.
 */
#include "ui/skins/engine/PictureDecoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace {

struct CGObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};

} // namespace

HBITMAP DecodePictureBitmap(const uint8_t* pData, size_t nSize, int& nWidth, int& nHeight)
{
    nWidth = nHeight = 0;
    if (!pData || nSize == 0)
        return nullptr;
    std::unique_ptr<GdkPixbufLoader, CGObjectUnref> spLoader(gdk_pixbuf_loader_new());
    const bool bWritten = gdk_pixbuf_loader_write(spLoader.get(), pData, nSize, nullptr);
    // Closed either way, so the loader never holds a half-read picture.
    const bool bClosed = gdk_pixbuf_loader_close(spLoader.get(), nullptr);
    // The loader owns this pixbuf, so spLoader must live until the pixels have been copied.
    GdkPixbuf* pPixbuf = bWritten && bClosed ? gdk_pixbuf_loader_get_pixbuf(spLoader.get()) : nullptr;
    if (!pPixbuf || gdk_pixbuf_get_bits_per_sample(pPixbuf) != 8)
        return nullptr;
    const int nChannels = gdk_pixbuf_get_n_channels(pPixbuf);
    const int cx = gdk_pixbuf_get_width(pPixbuf);
    const int cy = gdk_pixbuf_get_height(pPixbuf);
    if ((nChannels != 3 && nChannels != 4) || cx <= 0 || cy <= 0)
        return nullptr;
    const guchar* pPixels = gdk_pixbuf_read_pixels(pPixbuf);
    const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
    std::vector<uint32_t> aWords(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int y = 0; y < cy; ++y) {
        // Rows may be padded, so each one starts at a multiple of the stride, not of cx *
        // nChannels.
        const guchar* pRow = pPixels + static_cast<size_t>(y) * static_cast<size_t>(nStride);
        for (int x = 0; x < cx; ++x) {
            const guchar* p = pRow + static_cast<size_t>(x) * static_cast<size_t>(nChannels);
            // AlphaBlend expects colours already scaled by alpha: 200 at alpha 128 becomes 200 *
            // 128 / 255 = 100. Three-channel pictures get alpha 255 and keep their values.
            const uint32_t a = nChannels == 4 ? p[3] : 255;
            const uint32_t r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
            aWords[static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x)] = (a << 24) | (r << 16) |
                                                                                                (g << 8) | b;
        }
    }
    HBITMAP hBitmap = CreateBitmap(cx, cy, 1, 32, aWords.data());
    if (hBitmap) {
        nWidth = cx;
        nHeight = cy;
    }
    return hBitmap;
}
