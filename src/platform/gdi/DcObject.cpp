/*
 * Manages DCs that draw on a surface handed in by their owner, and opens the scope in which a DC
 * is drawn on. Logical points plus the viewport origin give device points, and adding m_ptOrigin
 * gives surface pixels. Memory DCs are refused by the create, retarget and delete functions here.
 */
#include "platform/gdi/DcObject.h"

#include <cairo.h>

#include "platform/gdi/CairoHelpers.h"
#include "platform/gdi/GdiStock.h"

std::shared_ptr<CDeviceContext> CDeviceContext::Find(HDC hdc)
{
    return CGdiObjectTable::FindAs<CDeviceContext>(hdc, EGdiKind::DC);
}

CRegion CDeviceContext::DrawableRegion() const
{
    CRegion region = m_rgnVisible;
    // The surface's bounds in device coordinates: origin (10, 5) on a 100 x 50 surface gives (-10,
    // -5) to (90, 45).
    if (m_spSurface) // never past the surface, whatever the owner says is visible
        region.Intersect(RECT{-m_ptOrigin.x, -m_ptOrigin.y, m_spSurface->Width() - m_ptOrigin.x,
                              m_spSurface->Height() - m_ptOrigin.y});
    else
        region.Clear();
    if (m_state.bHasClip)
        region.Intersect(m_state.rgnClip);
    return region;
}

HDC CreateSurfaceDC(EDcType eType, std::shared_ptr<CGdiSurface> spSurface, POINT ptOrigin, const CRegion& rgnVisible,
                    HWND hWnd)
{
    if (eType == EDcType::Memory || !spSurface)
        return nullptr;
    auto spDc = std::make_shared<CDeviceContext>(eType);
    spDc->m_hWnd = hWnd;
    spDc->m_spSurface = std::move(spSurface);
    spDc->m_ptOrigin = ptOrigin;
    spDc->m_rgnVisible = rgnVisible;
    InitDcState(*spDc);
    HDC hdc = static_cast<HDC>(CGdiObjectTable::Insert(spDc));
    // The handle is known only after insertion, so it is stored back through the shared object.
    spDc->m_hDC = hdc;
    return hdc;
}

bool RetargetSurfaceDC(HDC hdc, std::shared_ptr<CGdiSurface> spSurface, POINT ptOrigin, const CRegion& rgnVisible)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc || spDc->m_eType == EDcType::Memory || !spSurface)
        return false;
    // Only the target changes; the rest of the DC's state carries over under the same handle.
    spDc->m_spSurface = std::move(spSurface);
    spDc->m_ptOrigin = ptOrigin;
    spDc->m_rgnVisible = rgnVisible;
    return true;
}

bool DeleteSurfaceDC(HDC hdc)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc || spDc->m_eType == EDcType::Memory)
        return false;
    return CGdiObjectTable::Remove(hdc);
}

CDcDrawScope::CDcDrawScope(HDC hdc, EUse eUse) : m_spDc(CDeviceContext::Find(hdc))
{
    if (!m_spDc || !m_spDc->m_spSurface)
        return;
    CRegion rgnDevice = m_spDc->DrawableRegion();
    // Nothing can be drawn, so the scope stays invalid and takes no lock.
    if (rgnDevice.IsEmpty())
        return;
    const POINT ptViewport = m_spDc->m_state.ptViewportOrg;
    m_rgnClip = std::move(rgnDevice);
    // Device to logical, matching the translation given to cairo below.
    m_rgnClip.Offset(-ptViewport.x, -ptViewport.y);

    m_lock = std::unique_lock(m_spDc->m_spSurface->Mutex());
    m_bValid = true;
    // Such a scope has the lock and the clip but no cairo context.
    if (eUse == EUse::PixelsOnly)
        return;
    m_pCairo = cairo_create(m_spDc->m_spSurface->Cairo());
    // Must precede the clip path, whose rectangles are logical.
    cairo_translate(m_pCairo, m_spDc->m_ptOrigin.x + ptViewport.x, m_spDc->m_ptOrigin.y + ptViewport.y);
    AppendRegionPath(m_pCairo, m_rgnClip);
    cairo_clip(m_pCairo);
}

// The body runs before members are destroyed, so the context goes while m_lock is still held.
CDcDrawScope::~CDcDrawScope()
{
    if (m_pCairo)
        cairo_destroy(m_pCairo);
}

// Needs a scope whose DC was found. Logical x = 5 with viewport 3 and origin 10 gives 18.
POINT CDcDrawScope::ToSurface(POINT pt) const
{
    const POINT ptViewport = m_spDc->m_state.ptViewportOrg;
    return POINT{pt.x + m_spDc->m_ptOrigin.x + ptViewport.x, pt.y + m_spDc->m_ptOrigin.y + ptViewport.y};
}
