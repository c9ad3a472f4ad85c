#pragma once
// CGdiSurface: a 32-bit pixel buffer that device contexts draw on: bitmaps, DIB sections,
// the surface of each top-level window and the composited desktop. Pixels are
// premultiplied 0xAARRGGBB words (cairo's ARGB32), rows top first.
//
// Thread: a surface may be drawn on from one thread while the compositor or a display
// backend reads it from another: whoever touches the pixels holds Mutex() for the length
// of the operation (a CDcDrawScope does so for drawing through a DC). Never wait for a
// window message while holding it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/base/WinTypes.h"

struct _cairo_surface;

class CGdiSurface {
public:
    // A new surface cleared to transparent black; null when the size is not positive or
    // too large (more than 32767 on a side or 512 MiB of pixels).
    static std::shared_ptr<CGdiSurface> Create(int nWidth, int nHeight);
    // A surface over memory the caller keeps alive for the surface's life (a DIB
    // section's bits). nStride is in bytes; negative for bottom-up rows, pFirstRow
    // then pointing at the top row (the last row in memory).
    static std::shared_ptr<CGdiSurface> CreateOver(uint32_t* pFirstRow, int nWidth, int nHeight, int nStride);

    ~CGdiSurface();
    CGdiSurface(const CGdiSurface&) = delete;
    CGdiSurface& operator=(const CGdiSurface&) = delete;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Bytes from one row to the next (negative for bottom-up memory).
    int Stride() const { return m_nStride; }
    // The top row; Row(y) is the row y pixels below it.
    uint32_t* Row(int y) const;

    std::mutex& Mutex() const { return m_mutex; }

    // Under Mutex(). 0xAARRGGBB unpremultiplied; 0 outside the surface.
    uint32_t GetPixel(int x, int y) const;
    // Whole-surface helpers, under Mutex().
    void Clear(uint32_t nPremultipliedArgb);
    // Copies the overlapping part of another surface to (0, 0) (a resize keeps content).
    void CopyFrom(const CGdiSurface& source);
    // Writes a PNG (unpremultiplied, with alpha) through a new file that then replaces the
    // target; false when it cannot be written.
    bool SavePng(std::string_view strPath) const;

    // For the drawing code: the cairo surface over the pixels. Call MarkDirty() after
    // writing pixels directly, Flush() before reading them after cairo drew.
    _cairo_surface* Cairo() const { return m_pCairo; }
    void Flush() const;
    void MarkDirty() const;

private:
    CGdiSurface() = default;
    // Takes over a new cairo image surface; null (the surface destroyed) when cairo failed.
    static std::shared_ptr<CGdiSurface> Adopt(_cairo_surface* pCairo, int nStride);

    _cairo_surface* m_pCairo = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    mutable std::mutex m_mutex;
};

// Premultiplied <-> unpremultiplied 0xAARRGGBB.
uint32_t PremultiplyArgb(uint32_t nArgb);
uint32_t UnpremultiplyArgb(uint32_t nPremultiplied);
// A COLORREF (0x00BBGGRR) as an opaque 0xAARRGGBB word.
constexpr uint32_t ArgbFromColorRef(COLORREF cr, BYTE nAlpha = 255)
{
    return (static_cast<uint32_t>(nAlpha) << 24) | (static_cast<uint32_t>(GetRValue(cr)) << 16) |
           (static_cast<uint32_t>(GetGValue(cr)) << 8) | GetBValue(cr);
}
constexpr COLORREF ColorRefFromArgb(uint32_t nArgb)
{
    return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
}
