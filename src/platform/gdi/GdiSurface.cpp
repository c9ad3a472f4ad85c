/*
 * Keeps 32-bit premultiplied pixels in a cairo image surface that can be drawn on by cairo or
 * changed word by word. Both factories check the size and then go through Adopt, which fills in
 * the object; the destructor releases the cairo surface. Code that touches the words directly
 * first flushes, so that cairo's pending drawing is in memory, and marks the surface dirty after
 * writing, so that cairo drops anything it cached. No method here takes the mutex: the caller
 * holds it.
 */
#include "platform/gdi/GdiSurface.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/CairoHandles.h"

namespace {

constexpr int kMaxSide = 32767;
// Bounds the area as well as the sides: a square surface can be at most 11585 pixels on a side.
constexpr int64_t kMaxBytes = int64_t{512} * 1024 * 1024;

bool IsAcceptableSize(int nWidth, int nHeight)
{
    // The product is widened first, since 32767 x 32767 x 4 does not fit in an int.
    return nWidth > 0 && nHeight > 0 && nWidth <= kMaxSide && nHeight <= kMaxSide &&
           int64_t{nWidth} * nHeight * 4 <= kMaxBytes;
}

} // namespace

std::shared_ptr<CGdiSurface> CGdiSurface::Adopt(cairo_surface_t* pCairo, int nStride)
{
    // Owned before the status check, so the early return destroys it. cairo reports failure
    // through an error surface, not a null pointer, hence the test of the status.
    CCairoSurfacePtr spCairo(pCairo);
    if (cairo_surface_status(pCairo) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    std::shared_ptr<CGdiSurface> spSurface(new CGdiSurface());
    spSurface->m_pCairo = spCairo.release();
    spSurface->m_nWidth = cairo_image_surface_get_width(pCairo);
    spSurface->m_nHeight = cairo_image_surface_get_height(pCairo);
    spSurface->m_nStride = nStride;
    return spSurface;
}

std::shared_ptr<CGdiSurface> CGdiSurface::Create(int nWidth, int nHeight)
{
    if (!IsAcceptableSize(nWidth, nHeight))
        return nullptr;
    cairo_surface_t* pCairo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
    return Adopt(pCairo, cairo_image_surface_get_stride(pCairo));
}

// cairo (through pixman) takes a negative stride for bottom-up rows.
std::shared_ptr<CGdiSurface> CGdiSurface::CreateOver(uint32_t* pFirstRow, int nWidth, int nHeight, int nStride)
{
    if (!pFirstRow || !IsAcceptableSize(nWidth, nHeight))
        return nullptr;
    const int64_t nRowBytes = int64_t{nWidth} * 4;
    // The stride's size must cover a row and keep rows on word boundaries: for 3 pixels (12
    // bytes), 12, 16 and -12 pass, 8 and 14 do not. Negating in 64 bits copes with the smallest
    // int.
    if (nStride % 4 != 0 || (nStride >= 0 ? nStride : -int64_t{nStride}) < nRowBytes)
        return nullptr;
    return Adopt(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pFirstRow), CAIRO_FORMAT_ARGB32,
                                                     nWidth, nHeight, nStride),
                 nStride);
}

CGdiSurface::~CGdiSurface()
{
    cairo_surface_destroy(m_pCairo);
}

uint32_t* CGdiSurface::Row(int y) const
{
    unsigned char* pData = cairo_image_surface_get_data(m_pCairo);
    // With a negative stride, a larger y moves back through memory. Nothing checks y or flushes
    // here; callers do both.
    return reinterpret_cast<uint32_t*>(pData + static_cast<ptrdiff_t>(y) * m_nStride);
}

uint32_t CGdiSurface::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    cairo_surface_flush(m_pCairo);
    return UnpremultiplyArgb(Row(y)[x]);
}

void CGdiSurface::Clear(uint32_t nPremultipliedArgb)
{
    cairo_surface_flush(m_pCairo);
    for (int y = 0; y < m_nHeight; ++y)
        std::fill_n(Row(y), m_nWidth, nPremultipliedArgb);
    cairo_surface_mark_dirty(m_pCairo);
}

void CGdiSurface::CopyFrom(const CGdiSurface& source)
{
    if (&source == this)
        return;
    source.Flush();
    cairo_surface_flush(m_pCairo);
    const int nWidth = std::min(m_nWidth, source.m_nWidth);
    const int nHeight = std::min(m_nHeight, source.m_nHeight);
    // Row by row, because the two strides may differ in size or sign.
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(Row(y), source.Row(y), static_cast<size_t>(nWidth) * 4);
    cairo_surface_mark_dirty(m_pCairo);
}

bool CGdiSurface::SavePng(std::string_view strPath) const
{
    if (strPath.empty())
        return false;
    const std::string strTarget(strPath);
    // A name of its own in the target's folder, so that concurrent saves never share it.
    static std::atomic<unsigned> s_nSaves{0};
    const std::string strTemp = strTarget + ".tmp" + std::to_string(s_nSaves.fetch_add(1));
    cairo_surface_flush(m_pCairo);
    if (cairo_surface_write_to_png(m_pCairo, strTemp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(strTemp.c_str());
        return false;
    }
    // The target is touched only now that the PNG is written whole, so a failed write leaves an
    // existing file as it was.
    if (std::rename(strTemp.c_str(), strTarget.c_str()) != 0) {
        std::remove(strTemp.c_str());
        return false;
    }
    return true;
}

void CGdiSurface::Flush() const
{
    cairo_surface_flush(m_pCairo);
}

void CGdiSurface::MarkDirty() const
{
    cairo_surface_mark_dirty(m_pCairo);
}

uint32_t PremultiplyArgb(uint32_t nArgb)
{
    const uint32_t a = nArgb >> 24;
    if (a == 255)
        return nArgb;
    if (a == 0)
        return 0;
    // Adding 127 rounds to nearest: with alpha 128, 255 becomes 128 and 1 stays 1.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((nArgb >> 16) & 0xFF) << 16) | (scale((nArgb >> 8) & 0xFF) << 8) | scale(nArgb & 0xFF);
}

uint32_t UnpremultiplyArgb(uint32_t nPremultiplied)
{
    const uint32_t a = nPremultiplied >> 24;
    if (a == 255)
        return nPremultiplied;
    if (a == 0)
        return 0;
    // The cap handles colours above their alpha: 120 at alpha 100 would give 306. A valid 64 at
    // alpha 128 gives 128.
    auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((nPremultiplied >> 16) & 0xFF) << 16) | (scale((nPremultiplied >> 8) & 0xFF) << 8) |
           scale(nPremultiplied & 0xFF);
}
