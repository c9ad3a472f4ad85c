/*
 * Holds a picture as a cairo ARGB32 surface and loads, edits, draws and saves it. JPEG data wanted
 * at natural size is decoded straight into a surface; everything else goes through a GdkPixbuf
 * loader and is converted. Editing either paints with cairo or walks the pixels through PixelRow,
 * and such direct access needs a flush before it and, after writing, a mark as dirty. Stored
 * pixels are premultiplied, while colours passed in or read singly are straight. Saving encodes
 * into memory first and then replaces the target by a rename.
 */
#include "modules/tools/ImageObject.h"

#include <cairo.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/Utf8.h"
#include "modules/tools/ImagePixels.h"
#include "modules/tools/JpegDecoder.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/GObjectHandles.h"

namespace {

// cairo's own limit on an image surface's side.
constexpr int kMaxSide = 32767;

using CPixbufPtr = CGObjectPtr<GdkPixbuf>;
using CPixbufLoaderPtr = CGObjectPtr<GdkPixbufLoader>;

// Every surface the image object holds comes from here, so its sides lie between 1 and 32767.
// Cairo reports failure through an error surface rather than null, hence the status check.
CCairoSurfacePtr NewSurface(int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxSide || nHeight > kMaxSide)
        return nullptr;
    CCairoSurfacePtr spSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight));
    if (cairo_surface_status(spSurface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return spSurface;
}

// Steps by cairo's stride, not by the width. The offset is computed in size_t because it can
// exceed an int: 32767 rows of 131068 bytes are over 4 billion. Callers flush the surface first
// and mark it dirty after writing.
uint32_t* PixelRow(cairo_surface_t* pSurface, int nY)
{
    unsigned char* pData = cairo_image_surface_get_data(pSurface);
    return reinterpret_cast<uint32_t*>(pData + static_cast<size_t>(nY) * cairo_image_surface_get_stride(pSurface));
}

// COLORREF keeps red in its lowest byte, while the result is 0xAARRGGBB: RGB(255, 128, 0) with
// alpha 255 gives 0xFFFF8000. The colour is not premultiplied, so it may be stored in a surface
// directly only when the alpha is 255.
uint32_t StraightFromColor(COLORREF crColor, int nAlpha)
{
    return (static_cast<uint32_t>(std::clamp(nAlpha, 0, 255)) << 24) | (uint32_t{GetRValue(crColor)} << 16) |
           (uint32_t{GetGValue(crColor)} << 8) | GetBValue(crColor);
}

CCairoSurfacePtr SurfaceFromPixbuf(GdkPixbuf* pPixbuf)
{
    // Only 8-bit RGB and RGBA are converted. The pixbuf's bytes lie in the order R, G, B, A, and
    // the shifts build native 0xAARRGGBB words from them, so the result does not depend on the
    // byte order of the machine.
    const int nChannels = gdk_pixbuf_get_n_channels(pPixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pPixbuf) != 8 || (nChannels != 3 && nChannels != 4))
        return nullptr;
    const int nWidth = gdk_pixbuf_get_width(pPixbuf);
    const int nHeight = gdk_pixbuf_get_height(pPixbuf);
    CCairoSurfacePtr spSurface = NewSurface(nWidth, nHeight);
    if (!spSurface)
        return nullptr;
    const guchar* pPixels = gdk_pixbuf_read_pixels(pPixbuf);
    const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
    cairo_surface_flush(spSurface.get());
    for (int y = 0; y < nHeight; ++y) {
        const guchar* pIn = pPixels + static_cast<size_t>(y) * nStride;
        uint32_t* pOut = PixelRow(spSurface.get(), y);
        // Opaque pixels are their own premultiplied form: a photograph converts in one pass.
        if (nChannels == 3) {
            for (int x = 0; x < nWidth; ++x, pIn += 3)
                pOut[x] = 0xFF000000U | (uint32_t{pIn[0]} << 16) | (uint32_t{pIn[1]} << 8) | pIn[2];
            continue;
        }
        for (int x = 0; x < nWidth; ++x, pIn += 4) {
            const uint32_t nPixel = (uint32_t{pIn[3]} << 24) | (uint32_t{pIn[0]} << 16) | (uint32_t{pIn[1]} << 8) |
                                    pIn[2];
            pOut[x] = pIn[3] == 255 ? nPixel : Premultiply(nPixel);
        }
    }
    cairo_surface_mark_dirty(spSurface.get());
    return spSurface;
}

// Without bAlpha the alpha is simply dropped after the colour is made straight; no background is
// blended in. A half-transparent red stored as 0x80800000 is therefore written as full red.
CPixbufPtr PixbufFromSurface(cairo_surface_t* pSurface, bool bAlpha)
{
    const int nWidth = cairo_image_surface_get_width(pSurface);
    const int nHeight = cairo_image_surface_get_height(pSurface);
    CPixbufPtr spPixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, bAlpha, 8, nWidth, nHeight));
    if (!spPixbuf)
        return nullptr;
    const int nChannels = bAlpha ? 4 : 3;
    guchar* pPixels = gdk_pixbuf_get_pixels(spPixbuf.get());
    const int nStride = gdk_pixbuf_get_rowstride(spPixbuf.get());
    cairo_surface_flush(pSurface);
    for (int y = 0; y < nHeight; ++y) {
        const uint32_t* pIn = PixelRow(pSurface, y);
        guchar* pOut = pPixels + static_cast<size_t>(y) * nStride;
        for (int x = 0; x < nWidth; ++x, pOut += nChannels) {
            // An opaque pixel is its own straight form.
            const uint32_t nPixel = (pIn[x] >> 24) == 0xFF ? pIn[x] : Unpremultiply(pIn[x]);
            pOut[0] = static_cast<guchar>(nPixel >> 16);
            pOut[1] = static_cast<guchar>(nPixel >> 8);
            pOut[2] = static_cast<guchar>(nPixel);
            if (bAlpha)
                pOut[3] = static_cast<guchar>(nPixel >> 24);
        }
    }
    return spPixbuf;
}

// Paints the whole source scaled to nWidth x nHeight at (dX, dY).
void PaintScaled(cairo_t* pCairo, cairo_surface_t* pSource, double dX, double dY, double dWidth, double dHeight,
                 double dOpacity)
{
    const double dScaleX = dWidth / cairo_image_surface_get_width(pSource);
    const double dScaleY = dHeight / cairo_image_surface_get_height(pSource);
    const CCairoSaveScope save(pCairo);
    // The clip is set in target coordinates, before the scaling. It is needed because the padded
    // source below has no outer edge: without it the border pixels would be smeared over the rest
    // of the target.
    cairo_rectangle(pCairo, dX, dY, dWidth, dHeight);
    cairo_clip(pCairo);
    cairo_translate(pCairo, dX, dY);
    cairo_scale(pCairo, dScaleX, dScaleY);
    // Set after the translation and scaling, because cairo fixes a source to the transformation in
    // force at this call. The filter and extend mode belong to the pattern, so they can only
    // follow it.
    cairo_set_source_surface(pCairo, pSource, 0, 0);
    cairo_pattern_t* pPattern = cairo_get_source(pCairo);
    cairo_pattern_set_filter(pPattern, CAIRO_FILTER_GOOD);
    // Edge pixels repeat instead of fading into transparency at the borders.
    cairo_pattern_set_extend(pPattern, CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(pCairo, dOpacity);
}

constexpr size_t kLoadChunkSize = 65536;

// A pixbuf loader that decodes a picture larger than the box (when there is one) straight at
// the fitted size: told the size before decoding, the JPEG loader uses libjpeg's scaled decode.
class CBoxLoader {
public:
    CBoxLoader(int nBoxWidth, int nBoxHeight)
        : m_spLoader(gdk_pixbuf_loader_new()), m_nBoxWidth(nBoxWidth), m_nBoxHeight(nBoxHeight)
    {
        // The callback receives this object's address, so the object must not be moved or copied
        // while the loader is in use. Without a complete box the picture is decoded at its natural
        // size.
        if (m_nBoxWidth > 0 && m_nBoxHeight > 0)
            g_signal_connect(m_spLoader.get(), "size-prepared", G_CALLBACK(&CBoxLoader::OnSizePrepared), this);
    }

    bool Write(const guchar* pData, size_t nSize)
    {
        return gdk_pixbuf_loader_write(m_spLoader.get(), pData, nSize, nullptr);
    }

    // Closes the loader (needed after a failed write too); the picture, owned by the loader.
    GdkPixbuf* Finish()
    {
        if (!gdk_pixbuf_loader_close(m_spLoader.get(), nullptr))
            return nullptr;
        // The pointer is valid only while this object lives, which is why TakePixbuf copies the
        // pixels.
        return gdk_pixbuf_loader_get_pixbuf(m_spLoader.get());
    }

private:
    static void OnSizePrepared(GdkPixbufLoader* pLoader, gint nWidth, gint nHeight, gpointer pContext)
    {
        const auto* pThis = static_cast<const CBoxLoader*>(pContext);
        // Keeps the aspect and never enlarges: 4000 x 3000 in a box of 800 x 800 asks for 800 x
        // 600, while a picture that already fits is left at its size.
        const SFitSize size = FitInBox(nWidth, nHeight, pThis->m_nBoxWidth, pThis->m_nBoxHeight, true, false);
        if (size.m_nWidth != nWidth || size.m_nHeight != nHeight)
            gdk_pixbuf_loader_set_size(pLoader, size.m_nWidth, size.m_nHeight);
    }

    CPixbufLoaderPtr m_spLoader;
    int m_nBoxWidth;
    int m_nBoxHeight;
};

// The rest of an open file's bytes; false on a read error.
bool ReadWhole(int nFd, std::vector<guchar>& aBytes)
{
    aBytes.clear();
    guchar aChunk[kLoadChunkSize];
    for (;;) {
        // A read may deliver fewer bytes than asked for, so only 0 means the end. An interrupted
        // call is repeated; on any other error the bytes read so far stay in aBytes.
        const ssize_t nRead = read(nFd, aChunk, sizeof(aChunk));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            return false;
        if (nRead == 0)
            return true;
        aBytes.insert(aBytes.end(), aChunk, aChunk + nRead);
    }
}

// Writes the bytes to a new file beside the target and renames it over the target.
bool ReplaceFile(const std::string& strPath, const gchar* pData, size_t nSize)
{
    // The temporary name lies in the target's folder because a rename cannot cross file systems.
    // mkstemp replaces the X's in place, so strTemp then holds the real name for the rename or the
    // removal.
    std::string strTemp = strPath + ".XXXXXX";
    CFileDescriptor fd(mkstemp(strTemp.data()));
    if (!fd.IsValid())
        return false;
    // mkstemp makes the file private; keep the mode of the file being replaced, else the usual one.
    struct stat statTarget;
    (void)fchmod(fd.Get(), stat(strPath.c_str(), &statTarget) == 0 ? (statTarget.st_mode & 07777) : 0644);
    // The order matters: the rename comes only after everything is written and closed, and the
    // close is checked because some file systems report a write error only there. Until the rename
    // the target keeps its old content, and a failure removes the temporary file.
    if (!WriteAllToFd(fd.Get(), pData, nSize) || fd.Close() != 0 ||
        std::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        unlink(strTemp.c_str());
        return false;
    }
    return true;
}

// Holds one surface or none; there is no picture until a create, load or copy succeeds. Operations
// that need another surface build it separately and swap it in when it is ready, so a failed
// allocation there leaves the old picture. CopyFrom is the exception.
class CImageObject final : public CVXImage {
public:
    bool CreateBlank(int nWidth, int nHeight, COLORREF crColor, int nAlpha) override
    {
        CCairoSurfacePtr spSurface = NewSurface(nWidth, nHeight);
        if (!spSurface)
            return false;
        m_spSurface = std::move(spSurface);
        // Paints the member surface, so the swap has to come first. At full opacity the source
        // operator stores colour and alpha exactly as given, even an alpha of 0.
        return FillRect(nullptr, crColor, nAlpha, 255);
    }

    bool LoadFile(std::u16string_view strPath, int nBoxWidth, int nBoxHeight) override
    {
        CFileDescriptor fd(open(TextToUtf8(strPath).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.IsValid())
            return false;
        // A JPEG at its natural size decodes straight into the surface.
        if (nBoxWidth <= 0 || nBoxHeight <= 0) {
            std::vector<guchar> aBytes;
            if (ReadWhole(fd.Get(), aBytes) && LoadJpeg(aBytes.data(), aBytes.size()))
                return true;
            // ReadWhole has consumed the file, so the loader below needs it rewound. This point is
            // reached for pictures that are not JPEG and for JPEGs the decoder refuses.
            if (lseek(fd.Get(), 0, SEEK_SET) != 0)
                return false;
        }
        if (!fd.IsValid())
            return false;
        CBoxLoader loader(nBoxWidth, nBoxHeight);
        std::vector<guchar> aChunk(kLoadChunkSize);
        bool bWritten = true;
        for (;;) {
            const ssize_t nRead = read(fd.Get(), aChunk.data(), aChunk.size());
            if (nRead < 0 && errno == EINTR)
                continue;
            if (nRead <= 0) {
                // A result of 0 is the normal end; a negative one is a read error and fails the
                // load even if the loader has already produced a picture.
                bWritten = bWritten && nRead == 0;
                break;
            }
            if (!loader.Write(aChunk.data(), static_cast<size_t>(nRead))) {
                bWritten = false;
                break;
            }
        }
        // Called even after a failed write, since a loader has to be closed before it is released.
        // Closing also detects data that ended too early.
        GdkPixbuf* pPixbuf = loader.Finish();
        return bWritten && pPixbuf && TakePixbuf(pPixbuf, nBoxWidth, nBoxHeight);
    }

    bool LoadMemory(const void* pData, size_t nSize, int nBoxWidth, int nBoxHeight) override
    {
        if (!pData || nSize == 0)
            return false;
        // With a box the direct decoder is passed over, so that the loader can decode at the
        // reduced size.
        if ((nBoxWidth <= 0 || nBoxHeight <= 0) && LoadJpeg(pData, nSize))
            return true;
        CBoxLoader loader(nBoxWidth, nBoxHeight);
        const bool bWritten = loader.Write(static_cast<const guchar*>(pData), nSize);
        GdkPixbuf* pPixbuf = loader.Finish();
        return bWritten && pPixbuf && TakePixbuf(pPixbuf, nBoxWidth, nBoxHeight);
    }

    bool CopyFrom(const CVXImage* pSource) override
    {
        // The copy is complete before the old surface is released, so copying an image onto itself
        // works. An empty source, or one of another class, leaves this image empty and returns
        // false.
        const auto* pImage = dynamic_cast<const CImageObject*>(pSource);
        CCairoSurfacePtr spCopy = pImage && pImage->m_spSurface ? CopySurface(pImage->m_spSurface.get()) : nullptr;
        m_spSurface = std::move(spCopy);
        return m_spSurface != nullptr;
    }

    bool IsValid() const override { return m_spSurface != nullptr; }
    int GetWidth() const override { return m_spSurface ? cairo_image_surface_get_width(m_spSurface.get()) : 0; }
    int GetHeight() const override { return m_spSurface ? cairo_image_surface_get_height(m_spSurface.get()) : 0; }

    uint32_t GetPixel(int nX, int nY) const override
    {
        // Without a picture both sides are 0, so this test also covers that case. The returned 0
        // cannot be told from a fully transparent pixel.
        if (nX < 0 || nY < 0 || nX >= GetWidth() || nY >= GetHeight())
            return 0;
        cairo_surface_flush(m_spSurface.get());
        return Unpremultiply(PixelRow(m_spSurface.get(), nY)[nX]);
    }

    bool ReadPixels(uint32_t* pTarget, int nTargetStride, bool bPremultiplied) const override
    {
        const int nWidth = GetWidth();
        // The stride counts pixels, not bytes: with a stride of 128, row 2 starts at element 256.
        // The target must hold (height - 1) * stride + width elements.
        if (!pTarget || nWidth <= 0 || nTargetStride < nWidth)
            return false;
        cairo_surface_flush(m_spSurface.get());
        for (int y = 0; y < GetHeight(); ++y) {
            const uint32_t* pIn = PixelRow(m_spSurface.get(), y);
            uint32_t* pOut = pTarget + static_cast<size_t>(y) * static_cast<size_t>(nTargetStride);
            if (bPremultiplied)
                std::copy(pIn, pIn + nWidth, pOut);
            else
                std::transform(pIn, pIn + nWidth, pOut, Unpremultiply);
        }
        return true;
    }

    bool HasAlpha() const override
    {
        // The format says nothing here, since every surface has an alpha channel, so the pixels
        // themselves are examined. An opaque picture costs a full scan; otherwise the first pixel
        // below alpha 255 ends it.
        if (!m_spSurface)
            return false;
        cairo_surface_flush(m_spSurface.get());
        // The size is read once: asked for every pixel it cost more than the look at the pixel.
        const int nWidth = GetWidth();
        const int nHeight = GetHeight();
        for (int y = 0; y < nHeight; ++y) {
            const uint32_t* pRow = PixelRow(m_spSurface.get(), y);
            if (std::any_of(pRow, pRow + nWidth, [](uint32_t nPixel) { return (nPixel >> 24) != 0xFF; }))
                return true;
        }
        return false;
    }

    bool Resize(int nWidth, int nHeight, bool bKeepAspect, bool bEnlarge) override
    {
        if (!m_spSurface || nWidth <= 0 || nHeight <= 0)
            return false;
        const SFitSize size = FitInBox(GetWidth(), GetHeight(), nWidth, nHeight, bKeepAspect, bEnlarge);
        // Nothing to do when the fitted size is the present one, for example when a picture is
        // smaller than the box and bEnlarge is false.
        if (size.m_nWidth == GetWidth() && size.m_nHeight == GetHeight())
            return true;
        CCairoSurfacePtr spScaled = NewSurface(size.m_nWidth, size.m_nHeight);
        if (!spScaled)
            return false;
        if (!HasAlpha()) {
            // An opaque picture (every photograph) scales with GdkPixbuf straight over the
            // surfaces' pixels: alpha is the fourth byte either way, and at 255 the colour
            // channels need no weighting, whatever their order.
            ScaleOpaque(m_spSurface.get(), spScaled.get());
            m_spSurface = std::move(spScaled);
            return true;
        }
        CCairoPtr spCairo(cairo_create(spScaled.get()));
        cairo_set_operator(spCairo.get(), CAIRO_OPERATOR_SOURCE);
        // Pictures with alpha go through cairo because it interpolates premultiplied values, so
        // transparent pixels add no colour to their neighbours.
        PaintScaled(spCairo.get(), m_spSurface.get(), 0, 0, size.m_nWidth, size.m_nHeight, 1.0);
        spCairo.reset();
        m_spSurface = std::move(spScaled);
        return true;
    }

    bool FillRect(const RECT* pRect, COLORREF crColor, int nAlpha, int nOpacity) override
    {
        RECT rc;
        // An empty intersection counts as success when there is a picture; only an image without
        // one fails.
        if (!ClipRect(pRect, rc))
            return IsValid();
        CCairoPtr spCairo(cairo_create(m_spSurface.get()));
        // Source with a partial mask moves the pixels towards the colour, alpha included.
        cairo_set_operator(spCairo.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(spCairo.get(), GetRValue(crColor) / 255.0, GetGValue(crColor) / 255.0,
                              GetBValue(crColor) / 255.0, std::clamp(nAlpha, 0, 255) / 255.0);
        cairo_rectangle(spCairo.get(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        // Paint covers the whole surface, so the clip is what limits it to the rectangle. For
        // example, nAlpha 0 with opacity 128 takes an opaque pixel to alpha 127, and opacity 255
        // clears it entirely.
        cairo_clip(spCairo.get());
        cairo_paint_with_alpha(spCairo.get(), std::clamp(nOpacity, 0, 255) / 255.0);
        return true;
    }

    bool SetAlpha(const RECT* pRect, int nAlpha) override
    {
        // An empty or reversed rectangle means the whole image here, whereas FillRect changes
        // nothing for one.
        const RECT* pWhole = (pRect && (pRect->right <= pRect->left || pRect->bottom <= pRect->top)) ? nullptr : pRect;
        const uint32_t nNewAlpha = static_cast<uint32_t>(std::clamp(nAlpha, 0, 255)) << 24;
        return ForEachPixel(pWhole, [nNewAlpha](uint32_t nPixel) {
            // The alpha is replaced, not multiplied, so the colour has to be made straight and
            // premultiplied again: opaque red 0xFFFF0000 with an alpha of 128 is stored as
            // 0x80800000.
            return Premultiply(nNewAlpha | (Unpremultiply(nPixel) & 0xFFFFFF));
        });
    }

    bool SetTransparentColor(COLORREF crColor, const RECT* pRect) override
    {
        // Alpha is masked out of the comparison, so translucent pixels of the colour are cleared
        // too. The match is exact: a pixel that differs by one step in one channel stays.
        const uint32_t nKey = StraightFromColor(crColor, 0) & 0xFFFFFF;
        return ForEachPixel(pRect, [nKey](uint32_t nPixel) {
            return (nPixel >> 24) != 0 && (Unpremultiply(nPixel) & 0xFFFFFF) == nKey ? 0u : nPixel;
        });
    }

    bool DrawImage(const CVXImage& source, const RECT& rcTarget, int nMode, int nOpacity) override
    {
        const auto* pSource = dynamic_cast<const CImageObject*>(&source);
        if (!m_spSurface || !pSource || !pSource->m_spSurface)
            return false;
        const double dWidth = rcTarget.right - rcTarget.left;
        const double dHeight = rcTarget.bottom - rcTarget.top;
        if (dWidth <= 0 || dHeight <= 0)
            return true;
        // Drawing an image onto itself reads from a copy.
        CCairoSurfacePtr spSelfCopy = pSource == this ? CopySurface(m_spSurface.get()) : nullptr;
        cairo_surface_t* pFrom = spSelfCopy ? spSelfCopy.get() : pSource->m_spSurface.get();
        double dX = rcTarget.left;
        double dY = rcTarget.top;
        double dDrawWidth = dWidth;
        double dDrawHeight = dHeight;
        // The fitted picture is centred, and small sources are enlarged: 400 x 200 drawn into 100
        // x 100 becomes 100 x 50, moved down by 25.
        if (nMode == kDrawKeepAspect) {
            const SFitSize size = FitInBox(pSource->GetWidth(), pSource->GetHeight(), static_cast<int>(dWidth),
                                           static_cast<int>(dHeight), true, true);
            dDrawWidth = size.m_nWidth;
            dDrawHeight = size.m_nHeight;
            dX += (dWidth - dDrawWidth) / 2;
            dY += (dHeight - dDrawHeight) / 2;
        }
        CCairoPtr spCairo(cairo_create(m_spSurface.get()));
        // Blends over the existing pixels with cairo's default operator, so transparent parts of
        // the source leave the target as it was.
        PaintScaled(spCairo.get(), pFrom, dX, dY, dDrawWidth, dDrawHeight, std::clamp(nOpacity, 0, 255) / 255.0);
        return true;
    }

    bool FlattenOnCheckerboard(int nCell, COLORREF crFirst, COLORREF crSecond) override
    {
        if (!m_spSurface || nCell <= 0)
            return false;
        CCairoSurfacePtr spBoard = NewSurface(GetWidth(), GetHeight());
        if (!spBoard)
            return false;
        // Opaque colours are the same in straight and premultiplied form, so they can be written
        // into the surface as they are. The parity of column plus row picks the cell: with nCell
        // 8, the pixel (10, 3) gives 1 + 0 and takes the second colour.
        const uint32_t anCell[2] = {StraightFromColor(crFirst, 255), StraightFromColor(crSecond, 255)};
        cairo_surface_flush(spBoard.get());
        for (int y = 0; y < GetHeight(); ++y) {
            uint32_t* pRow = PixelRow(spBoard.get(), y);
            for (int x = 0; x < GetWidth(); ++x)
                pRow[x] = anCell[((x / nCell) + (y / nCell)) & 1];
        }
        cairo_surface_mark_dirty(spBoard.get());
        CCairoPtr spCairo(cairo_create(spBoard.get()));
        // The picture is painted over the board, not the other way round, so the result is opaque
        // throughout and the board shows only where the picture was transparent.
        cairo_set_source_surface(spCairo.get(), m_spSurface.get(), 0, 0);
        cairo_paint(spCairo.get());
        spCairo.reset();
        m_spSurface = std::move(spBoard);
        return true;
    }

    bool Sharpen(int nStrength) override
    {
        if (!m_spSurface)
            return false;
        const int nAmount = std::clamp(nStrength, 0, 100);
        // A side below 3 has no pixel with a full neighbourhood, so the picture stays as it is. In
        // larger pictures the outermost rows and columns are left unsharpened for the same reason.
        if (nAmount == 0 || GetWidth() < 3 || GetHeight() < 3)
            return true;
        // The neighbours must be read from an untouched copy; working in place would feed already
        // sharpened pixels into the next mean.
        CCairoSurfacePtr spSource = CopySurface(m_spSurface.get());
        if (!spSource)
            return false;
        // An unsharp mask over the 3 x 3 neighbourhood: each channel moves away from the
        // neighbourhood's mean by the strength (100 = by the full difference).
        cairo_surface_flush(m_spSurface.get());
        for (int y = 1; y < GetHeight() - 1; ++y) {
            const uint32_t* apRows[3] = {PixelRow(spSource.get(), y - 1), PixelRow(spSource.get(), y),
                                         PixelRow(spSource.get(), y + 1)};
            uint32_t* pOut = PixelRow(m_spSurface.get(), y);
            for (int x = 1; x < GetWidth() - 1; ++x)
                pOut[x] = SharpenPixel(apRows, x, nAmount);
        }
        cairo_surface_mark_dirty(m_spSurface.get());
        return true;
    }

    bool DrawImageRotated(const CVXImage& source, double dCentreX, double dCentreY, double dScale, double dAngleDegrees,
                          int nOpacity) override
    {
        const auto* pSource = dynamic_cast<const CImageObject*>(&source);
        // Drawing onto itself is refused here, while DrawImage makes a copy for it.
        if (!m_spSurface || !pSource || !pSource->m_spSurface || pSource == this || dScale <= 0)
            return false;
        CCairoPtr spCairo(cairo_create(m_spSurface.get()));
        // The steps apply to the source in reverse: its centre is moved to the origin, then it is
        // scaled, turned and placed at the given centre. A 200 x 100 source is offset by (-100,
        // -50). Positive angles turn clockwise, as y grows downwards.
        cairo_translate(spCairo.get(), dCentreX, dCentreY);
        cairo_rotate(spCairo.get(), dAngleDegrees * G_PI / 180.0);
        cairo_scale(spCairo.get(), dScale, dScale);
        cairo_set_source_surface(spCairo.get(), pSource->m_spSurface.get(), -pSource->GetWidth() / 2.0,
                                 -pSource->GetHeight() / 2.0);
        cairo_pattern_set_filter(cairo_get_source(spCairo.get()), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(spCairo.get(), std::clamp(nOpacity, 0, 255) / 255.0);
        return true;
    }

    bool TrimToContent() override
    {
        if (!m_spSurface)
            return false;
        cairo_surface_flush(m_spSurface.get());
        // Starts inside out, so the first pixel found sets all four sides, and a wholly
        // transparent picture is recognised by right still not exceeding left. Right and bottom
        // are exclusive: content in columns 10 to 19 gives 10 and 20, a width of 10.
        RECT rc = {GetWidth(), GetHeight(), 0, 0};
        for (int y = 0; y < GetHeight(); ++y) {
            const uint32_t* pRow = PixelRow(m_spSurface.get(), y);
            for (int x = 0; x < GetWidth(); ++x) {
                if ((pRow[x] >> 24) == 0)
                    continue;
                rc.left = std::min<LONG>(rc.left, x);
                rc.right = std::max<LONG>(rc.right, x + 1);
                rc.top = std::min<LONG>(rc.top, y);
                // Needs no maximum, because the rows are visited from top to bottom.
                rc.bottom = y + 1;
            }
        }
        if (rc.right <= rc.left)
            return false;
        CCairoSurfacePtr spTrimmed = NewSurface(rc.right - rc.left, rc.bottom - rc.top);
        if (!spTrimmed)
            return false;
        CCairoPtr spCairo(cairo_create(spTrimmed.get()));
        cairo_set_operator(spCairo.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(spCairo.get(), m_spSurface.get(), -rc.left, -rc.top);
        cairo_paint(spCairo.get());
        spCairo.reset();
        m_spSurface = std::move(spTrimmed);
        return true;
    }

    bool SaveJpeg(std::u16string_view strPath, int nQuality) const override
    {
        std::vector<uint8_t> aBytes;
        // The file is touched only after the encoding has succeeded.
        return SaveJpegToMemory(aBytes, nQuality) &&
               ReplaceFile(TextToUtf8(strPath), reinterpret_cast<const gchar*>(aBytes.data()), aBytes.size());
    }

    bool SaveJpegToMemory(std::vector<uint8_t>& aOut, int nQuality) const override
    {
        // A quality out of range is refused rather than clamped, and aOut then keeps its content;
        // later failures leave it empty.
        if (nQuality < 1 || nQuality > 100)
            return false;
        const std::string strQuality = std::to_string(nQuality);
        return Encode(aOut, "jpeg", false, "quality", strQuality.c_str());
    }

    bool SavePng(std::u16string_view strPath) const override
    {
        std::vector<uint8_t> aBytes;
        return Encode(aBytes, "png", true, nullptr, nullptr) &&
               ReplaceFile(TextToUtf8(strPath), reinterpret_cast<const gchar*>(aBytes.data()), aBytes.size());
    }

private:
    // One premultiplied pixel of the unsharp mask: alpha is kept, colours stay below it.
    static uint32_t SharpenPixel(const uint32_t* const apRows[3], int nX, int nAmount)
    {
        const uint32_t nCentre = apRows[1][nX];
        // Starts with the alpha alone; the loop adds the three colour channels at shifts 0, 8 and
        // 16.
        uint32_t nResult = nCentre & 0xFF000000;
        const int nAlpha = static_cast<int>(nCentre >> 24);
        for (int nShift = 0; nShift <= 16; nShift += 8) {
            int nSum = 0;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nSum += static_cast<int>((apRows[dy][nX + dx] >> nShift) & 0xFF);
            const int nValue = static_cast<int>((nCentre >> nShift) & 0xFF);
            // With a centre of 120 and eight neighbours of 100 the sum is 920 and the mean 102; a
            // strength of 50 adds 18 * 50 / 100 = 9, giving 129. The clamp to alpha keeps the
            // pixel valid, as a premultiplied colour cannot exceed its alpha.
            const int nSharp = nValue + (nValue - nSum / 9) * nAmount / 100;
            nResult |= static_cast<uint32_t>(std::clamp(nSharp, 0, nAlpha)) << nShift;
        }
        return nResult;
    }

    // Wraps a surface's pixels as a pixbuf without copying them.
    static CPixbufPtr WrapSurface(cairo_surface_t* pSurface)
    {
        // The pixbuf borrows the memory and has no release function, so the surface must outlive
        // it. The channels are not in pixbuf order, so the wrapper suits only operations that
        // treat all colour channels alike.
        return CPixbufPtr(gdk_pixbuf_new_from_data(cairo_image_surface_get_data(pSurface), GDK_COLORSPACE_RGB, TRUE, 8,
                                                   cairo_image_surface_get_width(pSurface),
                                                   cairo_image_surface_get_height(pSurface),
                                                   cairo_image_surface_get_stride(pSurface), nullptr, nullptr));
    }

    static void ScaleOpaque(cairo_surface_t* pSource, cairo_surface_t* pTarget)
    {
        // Both surfaces are wrapped in the same way, so a channel read under the wrong name is
        // written back to its own place. The factors come from the actual sizes, so the picture
        // fills the target exactly.
        cairo_surface_flush(pSource);
        cairo_surface_flush(pTarget);
        const CPixbufPtr spFrom = WrapSurface(pSource);
        const CPixbufPtr spTo = WrapSurface(pTarget);
        const int nWidth = cairo_image_surface_get_width(pTarget);
        const int nHeight = cairo_image_surface_get_height(pTarget);
        gdk_pixbuf_scale(spFrom.get(), spTo.get(), 0, 0, nWidth, nHeight, 0, 0,
                         static_cast<double>(nWidth) / cairo_image_surface_get_width(pSource),
                         static_cast<double>(nHeight) / cairo_image_surface_get_height(pSource), GDK_INTERP_BILINEAR);
        cairo_surface_mark_dirty(pTarget);
    }

    static CCairoSurfacePtr CopySurface(cairo_surface_t* pSource)
    {
        // The copy has its own pixels, independent of the source; null when no surface could be
        // made.
        CCairoSurfacePtr spCopy = NewSurface(cairo_image_surface_get_width(pSource),
                                             cairo_image_surface_get_height(pSource));
        if (!spCopy)
            return nullptr;
        CCairoPtr spCairo(cairo_create(spCopy.get()));
        cairo_set_operator(spCairo.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(spCairo.get(), pSource, 0, 0);
        cairo_paint(spCairo.get());
        return spCopy;
    }

    // The JPEG decoder's own path; false (and the image as it was) for anything it refuses.
    bool LoadJpeg(const void* pData, size_t nSize)
    {
        if (!IsJpegData(pData, nSize))
            return false;
        CCairoSurfacePtr spSurface;
        // The decoder asks for memory through the callback once it knows the size, and writes its
        // rows into the surface with cairo's stride. A null answer means that no surface could be
        // made. The member is replaced only after the decode succeeds.
        const bool bDecoded = DecodeJpegToNativeArgb(pData, nSize, [&](int nWidth, int nHeight, int& nStride) {
            spSurface = NewSurface(nWidth, nHeight);
            if (!spSurface)
                return static_cast<uint8_t*>(nullptr);
            cairo_surface_flush(spSurface.get());
            nStride = cairo_image_surface_get_stride(spSurface.get());
            return static_cast<uint8_t*>(cairo_image_surface_get_data(spSurface.get()));
        });
        if (!bDecoded || !spSurface)
            return false;
        cairo_surface_mark_dirty(spSurface.get());
        m_spSurface = std::move(spSurface);
        return true;
    }

    bool TakePixbuf(GdkPixbuf* pPixbuf, int nBoxWidth, int nBoxHeight)
    {
        CCairoSurfacePtr spSurface = SurfaceFromPixbuf(pPixbuf);
        if (!spSurface)
            return false;
        m_spSurface = std::move(spSurface);
        // Fits the picture again in case the loader delivered another size than requested; when it
        // already fits, Resize returns at once.
        if (nBoxWidth > 0 && nBoxHeight > 0)
            return Resize(nBoxWidth, nBoxHeight, true, false);
        return true;
    }

    // The rectangle (null: the whole image) cut to the image; false when nothing is left.
    bool ClipRect(const RECT* pRect, RECT& rcOut) const
    {
        if (!m_spSurface)
            return false;
        // For an image of 100 x 80 the rectangle (90, -5, 120, 10) becomes (90, 0, 100, 10).
        // Without a picture rcOut is not set, so callers use it only after a true result.
        rcOut = {0, 0, GetWidth(), GetHeight()};
        if (pRect) {
            rcOut.left = std::max(rcOut.left, pRect->left);
            rcOut.top = std::max(rcOut.top, pRect->top);
            rcOut.right = std::min(rcOut.right, pRect->right);
            rcOut.bottom = std::min(rcOut.bottom, pRect->bottom);
        }
        return rcOut.left < rcOut.right && rcOut.top < rcOut.bottom;
    }

    // The function receives and returns premultiplied pixels, so one that works on straight
    // colours has to convert both ways, as SetAlpha does.
    template <class TChange>
    bool ForEachPixel(const RECT* pRect, TChange change)
    {
        RECT rc;
        if (!ClipRect(pRect, rc))
            return IsValid();
        cairo_surface_flush(m_spSurface.get());
        for (int y = rc.top; y < rc.bottom; ++y) {
            uint32_t* pRow = PixelRow(m_spSurface.get(), y);
            for (int x = rc.left; x < rc.right; ++x)
                pRow[x] = change(pRow[x]);
        }
        cairo_surface_mark_dirty(m_spSurface.get());
        return true;
    }

    bool Encode(std::vector<uint8_t>& aOut, const char* pszType, bool bAlpha, const char* pszKey,
                const char* pszValue) const
    {
        aOut.clear();
        if (!m_spSurface)
            return false;
        CPixbufPtr spPixbuf = PixbufFromSurface(m_spSurface.get(), bAlpha);
        if (!spPixbuf)
            return false;
        gchar* pBuffer = nullptr;
        gsize nSize = 0;
        GError* pError = nullptr;
        // The options are key and value pairs ended by a null key, so a null pszKey, as SavePng
        // passes, means no options.
        const bool bSaved = gdk_pixbuf_save_to_buffer(spPixbuf.get(), &pBuffer, &nSize, pszType, &pError, pszKey,
                                                      pszValue, nullptr);
        // Both handles take ownership before the result is checked, so the buffer and the error
        // are released on every path.
        const CGCharPtr spBuffer(pBuffer);
        const CGErrorPtr spError(pError);
        if (!bSaved)
            return false;
        aOut.assign(pBuffer, pBuffer + nSize);
        return true;
    }

    CCairoSurfacePtr m_spSurface;
};

} // namespace

CVXImage* NewImageObject()
{
    return new CImageObject;
}
