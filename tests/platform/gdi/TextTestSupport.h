/*
 * Tests pick a font, draw through the DC with ordinary GDI calls, then read the result back as
 * pixels, ink bounds or text measurements. The DC and the canvas share one surface, so pixel reads
 * and clearing take the surface's mutex. The canvas also owns the font it creates and keeps the
 * DC's original one to put back at the end.
 */
#pragma once
// A white canvas with a DC over it, for the text tests: draw, then look at the ink.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/gdi/DcObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"

// A rectangle as comparable, printable values.
inline std::array<LONG, 4> Box(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

class CTextCanvas {
public:
    CTextCanvas(int nWidth, int nHeight) : m_spSurface(CGdiSurface::Create(nWidth, nHeight))
    {
        m_spSurface->Clear(0xFFFFFFFF);
        m_hdc = CreateSurfaceDC(EDcType::Window, m_spSurface, POINT{0, 0}, CRegion(RECT{0, 0, nWidth, nHeight}),
                                nullptr);
        SetBkMode(m_hdc, TRANSPARENT);
    }
    // The order matters: GDI must not delete a font that is still selected, so the original font
    // goes back and the DC goes away before the canvas's own font is deleted.
    ~CTextCanvas()
    {
        if (m_hOldFont)
            SelectObject(m_hdc, m_hOldFont);
        DeleteSurfaceDC(m_hdc);
        if (m_hFont)
            DeleteObject(m_hFont);
    }
    CTextCanvas(const CTextCanvas&) = delete;
    CTextCanvas& operator=(const CTextCanvas&) = delete;

    HDC Dc() const { return m_hdc; }
    // Selects a font the canvas owns (the previous one it made is deleted).
    void UseFont(std::u16string_view strFace, LONG nHeight, LONG nWeight = FW_NORMAL, BYTE nQuality = DEFAULT_QUALITY)
    {
        LOGFONTW lf{};
        lf.lfHeight = nHeight;
        lf.lfWeight = nWeight;
        lf.lfQuality = nQuality;
        // At most LF_FACESIZE - 1 characters are copied, so the zeroed struct keeps its
        // terminator; longer names are cut.
        strFace.copy(lf.lfFaceName, LF_FACESIZE - 1);
        HFONT hFont = CreateFontIndirectW(&lf);
        HGDIOBJ hOld = SelectObject(m_hdc, hFont);
        // Only the first call sees the DC's original font. Later calls get back the canvas's
        // previous font, which is deleted just below.
        if (!m_hOldFont)
            m_hOldFont = hOld;
        if (m_hFont)
            DeleteObject(m_hFont);
        m_hFont = hFont;
    }

    COLORREF Pixel(int x, int y) const
    {
        std::lock_guard lock(m_spSurface->Mutex());
        m_spSurface->Flush();
        return ColorRefFromArgb(m_spSurface->GetPixel(x, y));
    }
    // Ink: a pixel clearly darker than white.
    bool IsInk(int x, int y) const { return GetGValue(Pixel(x, y)) < 160; }
    // The bounds of the ink within rc (empty when there is none).
    RECT InkBounds(const RECT& rc) const
    {
        // Starts inside out so the first ink pixel sets all four edges: for {0,0,10,10} it is
        // {10,10,0,0}, and ink at (3,4) makes it {3,4,4,5}, right and bottom exclusive.
        RECT rcInk{rc.right, rc.bottom, rc.left, rc.top};
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                if (!IsInk(x, y))
                    continue;
                rcInk = RECT{std::min<LONG>(rcInk.left, x), std::min<LONG>(rcInk.top, y),
                             std::max<LONG>(rcInk.right, x + 1), std::max<LONG>(rcInk.bottom, y + 1)};
            }
        }
        return rcInk.left < rcInk.right ? rcInk : RECT{0, 0, 0, 0};
    }
    RECT InkBounds() const { return InkBounds(RECT{0, 0, m_spSurface->Width(), m_spSurface->Height()}); }
    void Clear()
    {
        std::lock_guard lock(m_spSurface->Mutex());
        m_spSurface->Clear(0xFFFFFFFF);
    }

    SIZE Extent(std::u16string_view strText) const
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(m_hdc, strText.data(), static_cast<int>(strText.size()), &size));
        return size;
    }
    TEXTMETRICW Metrics() const
    {
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(m_hdc, &tm));
        return tm;
    }

private:
    std::shared_ptr<CGdiSurface> m_spSurface;
    HDC m_hdc = nullptr;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};
