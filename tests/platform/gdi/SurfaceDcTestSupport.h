#pragma once
// A DC drawing on a fresh surface, for pixel checks of the drawing functions.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/gdi/DcObject.h"

class CSurfaceDc {
public:
    // A window-like DC whose device (0, 0) lies at ptOrigin on a surface cleared to crFill.
    explicit CSurfaceDc(int nWidth = 64, int nHeight = 64, COLORREF crFill = RGB(255, 255, 255),
                        POINT ptOrigin = POINT{0, 0})
        : m_spSurface(CGdiSurface::Create(nWidth, nHeight))
    {
        m_spSurface->Clear(ArgbFromColorRef(crFill));
        m_hdc = CreateSurfaceDC(EDcType::Window, m_spSurface, ptOrigin,
                                CRegion(RECT{-ptOrigin.x, -ptOrigin.y, nWidth - ptOrigin.x, nHeight - ptOrigin.y}),
                                nullptr);
    }
    ~CSurfaceDc() { DeleteSurfaceDC(m_hdc); }
    CSurfaceDc(const CSurfaceDc&) = delete;
    CSurfaceDc& operator=(const CSurfaceDc&) = delete;

    HDC Dc() const { return m_hdc; }
    CGdiSurface& Surface() const { return *m_spSurface; }
    const std::shared_ptr<CGdiSurface>& SharedSurface() const { return m_spSurface; }

    // Unpremultiplied 0xAARRGGBB at surface coordinates.
    uint32_t Argb(int x, int y) const
    {
        std::lock_guard lock(m_spSurface->Mutex());
        return m_spSurface->GetPixel(x, y);
    }
    COLORREF At(int x, int y) const { return ColorRefFromArgb(Argb(x, y)); }

private:
    std::shared_ptr<CGdiSurface> m_spSurface;
    HDC m_hdc = nullptr;
};

// Whether two colours differ by at most nTolerance in every channel.
inline bool NearColor(COLORREF a, COLORREF b, int nTolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// A rectangle's edges, comparable and printable.
inline std::array<LONG, 4> Edges(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

// A GDI object deleted at the end of the scope.
template <typename H>
class CGdiHandle {
public:
    explicit CGdiHandle(H h) : m_h(h) {}
    ~CGdiHandle() { DeleteObject(m_h); }
    CGdiHandle(const CGdiHandle&) = delete;
    CGdiHandle& operator=(const CGdiHandle&) = delete;
    H Get() const { return m_h; }
    operator H() const { return m_h; }

private:
    H m_h;
};
