// CCompositor: top-level surfaces and the composited desktop.

#include "platform/window/Compositor.h"

#include <algorithm>
#include <vector>

#include <cairo.h>

#include "platform/base/Rect.h"
#include "platform/base/Waitable.h"
#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/CairoHelpers.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Layered.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowManager.h"

namespace {

void PaintBackground(cairo_t* pCairo)
{
    const COLORREF cr = GetSysColor(COLOR_DESKTOP);
    cairo_set_source_rgb(pCairo, GetRValue(cr) / 255.0, GetGValue(cr) / 255.0, GetBValue(cr) / 255.0);
    // SOURCE writes the colour outright instead of blending it with what the target holds, so
    // every pixel starts out opaque.
    cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(pCairo);
}

// The pixels the window shows, in window coordinates: its surface within its rectangle
// and region, without the key colour.
CRegion ShownRegion(const SWindowImage& image)
{
    // Starts from the smaller of the window and surface sizes, because the two are read under
    // separate locks and can differ: a 300 x 200 window whose surface is still 250 x 200 gives 250
    // x 200.
    const CGdiSurface& surface = *image.spSurface;
    CRegion rgn(RECT{0, 0, std::min<LONG>(RectWidth(image.rcScreen), surface.Width()),
                     std::min<LONG>(RectHeight(image.rcScreen), surface.Height())});
    if (image.bHasRegion)
        rgn.Intersect(image.rgnWindow);
    // The key colour is looked up in the pixels themselves, so the caller must hold the surface's
    // lock and have flushed it, as DrawImage does.
    if (image.bColorKey)
        rgn.Intersect(
            CRegion::FromColorKey(surface.Row(0), surface.Width(), surface.Height(), surface.Stride(), image.crKey));
    return rgn;
}

// The surface as an opaque source: the same pixels read as RGB24 ignore the alpha byte.
CCairoSurfacePtr OpaqueView(const CGdiSurface& surface)
{
    // Without a positive stride no view is made; the surface itself is returned with an added
    // reference, so that the caller releases either result the same way.
    if (surface.Stride() <= 0)
        return CCairoSurfacePtr(cairo_surface_reference(surface.Cairo()));
    // The view borrows the surface's pixels without copying them, so it must be released before
    // the surface goes and used only under its lock.
    return CCairoSurfacePtr(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(surface.Row(0)),
                                                                CAIRO_FORMAT_RGB24, surface.Width(), surface.Height(),
                                                                surface.Stride()));
}

// Draws a window's image with its top left at ptAt of the target.
void DrawImage(cairo_t* pCairo, const SWindowImage& image, POINT ptAt)
{
    const CGdiSurface& surface = *image.spSurface;
    // Held until the function returns, so the pixels searched for the key colour are the same ones
    // that get painted.
    std::lock_guard lock(surface.Mutex());
    surface.Flush();
    const CRegion rgnShown = ShownRegion(image);
    if (rgnShown.IsEmpty())
        return;
    // Made before the saved state, so that it outlives the context's use of it as the source.
    const CCairoSurfacePtr spSource = image.bPerPixelAlpha ? CCairoSurfacePtr(cairo_surface_reference(surface.Cairo()))
                                                           : OpaqueView(surface);
    // Translation, clip, source and operator belong to this image alone; undoing them lets the
    // next window start from target coordinates again.
    const CCairoSaveScope save(pCairo);
    cairo_translate(pCairo, ptAt.x, ptAt.y);
    // Saving the state does not set the path aside, so a leftover one would otherwise join the
    // clip.
    cairo_new_path(pCairo);
    AppendRegionPath(pCairo, rgnShown);
    cairo_clip(pCairo);
    cairo_set_source_surface(pCairo, spSource.get(), 0, 0);
    // Opaque windows overwrite what is below; pixels of the key colour are already outside the
    // clip. The rest is blended: nAlpha 128 paints at 128 / 255, about half strength, multiplied
    // with each pixel's own alpha when the image has one.
    if (!image.bPerPixelAlpha && image.nAlpha == 255) {
        cairo_set_operator(pCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(pCairo);
    } else {
        cairo_set_operator(pCairo, CAIRO_OPERATOR_OVER);
        cairo_paint_with_alpha(pCairo, image.nAlpha / 255.0);
    }
}

// Needs CWaitLock held. The region is copied, so the image stays usable after the lock is
// released; spSurface is left for the caller to fill.
void FillImageLocked(const CWindowObject* pWnd, SWindowImage& image)
{
    auto& manager = CWindowManager::Get();
    image.rcScreen = pWnd->m_rcWindow;
    const POINT ptClient = manager.ClientOriginLocked(pWnd);
    image.rcClientScreen = RECT{ptClient.x, ptClient.y, ptClient.x + RectWidth(pWnd->m_rcClient),
                                ptClient.y + RectHeight(pWnd->m_rcClient)};
    image.bVisible = (pWnd->m_dwStyle & WS_VISIBLE) != 0;
    image.bHasRegion = pWnd->m_spWindowRegion != nullptr;
    image.rgnWindow = image.bHasRegion ? *pWnd->m_spWindowRegion : CRegion();
    image.bLayered = (pWnd->m_dwExStyle & WS_EX_LAYERED) != 0;
    // Alpha and key colour left on a window that is not layered are ignored: with the flags at 0
    // it gets alpha 255 and no key.
    const DWORD dwFlags = image.bLayered ? pWnd->m_dwLayeredFlags : 0;
    image.nAlpha = (dwFlags & LWA_ALPHA) ? pWnd->m_nLayeredAlpha : 255;
    image.bColorKey = (dwFlags & LWA_COLORKEY) != 0;
    image.crKey = pWnd->m_crLayeredKey;
    image.bPerPixelAlpha = image.bLayered && pWnd->m_bPerPixelAlpha;
}

// A new surface of the size, painted with the desktop colour and the images.
std::shared_ptr<CGdiSurface> Compose(const RECT& rcArea, const std::vector<SWindowImage>& aImages)
{
    auto spTarget = CGdiSurface::Create(RectWidth(rcArea), RectHeight(rcArea));
    if (!spTarget)
        return nullptr;
    std::lock_guard lock(spTarget->Mutex());
    {
        // The inner scope ends the cairo context before the target is flushed.
        const CCairoPtr spCairo(cairo_create(spTarget->Cairo()));
        PaintBackground(spCairo.get());
        // Later images cover earlier ones, so the list must run bottom to top. Screen positions
        // become offsets in the area: with its left edge at -1280, a window at -1000 is drawn at x
        // = 280.
        for (const auto& image : aImages)
            DrawImage(spCairo.get(), image, POINT{image.rcScreen.left - rcArea.left, image.rcScreen.top - rcArea.top});
    }
    spTarget->Flush();
    return spTarget;
}

// Takes the surface's lock itself. A null surface, from a failed Compose, gives false.
bool SaveLocked(const std::shared_ptr<CGdiSurface>& spSurface, std::string_view strPath)
{
    if (!spSurface)
        return false;
    std::lock_guard lock(spSurface->Mutex());
    return spSurface->SavePng(strPath);
}

} // namespace

CCompositor& CCompositor::Get()
{
    static CCompositor s_compositor;
    return s_compositor;
}

std::shared_ptr<CGdiSurface> CCompositor::SurfaceFor(HWND hTopLevel)
{
    RECT rcWindow;
    {
        // Only the rectangle is copied under the window lock, which is released before m_mutex is
        // taken, so the two are not nested.
        CWaitLock lock;
        const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hTopLevel);
        if (!pWnd || !pWnd->IsTopLevel() || pWnd->IsMessageOnly())
            return nullptr;
        rcWindow = pWnd->m_rcWindow;
    }
    // An empty window keeps a 1 x 1 surface, so its DCs exist and draw nothing visible.
    const int nWidth = std::max<int>(1, RectWidth(rcWindow));
    const int nHeight = std::max<int>(1, RectHeight(rcWindow));
    std::lock_guard lock(m_mutex);
    auto it = m_mapSurfaces.find(hTopLevel);
    // Only the size is compared, so a window that merely moved keeps its surface and pixels.
    if (it != m_mapSurfaces.end() && it->second->Width() == nWidth && it->second->Height() == nHeight)
        return it->second;
    auto spResized = CGdiSurface::Create(nWidth, nHeight);
    if (!spResized) // too large: the old surface (if any) goes on serving
        return it != m_mapSurfaces.end() ? it->second : nullptr;
    if (it != m_mapSurfaces.end()) {
        std::lock_guard lockOld(it->second->Mutex());
        spResized->CopyFrom(*it->second);
    }
    // The old surface's lock has been released by now; replacing the entry may destroy that
    // surface together with its mutex.
    m_mapSurfaces[hTopLevel] = spResized;
    return spResized;
}

void CCompositor::Forget(HWND hTopLevel)
{
    std::lock_guard lock(m_mutex);
    // Only the table's reference goes; whoever still holds the shared pointer can go on using the
    // surface.
    m_mapSurfaces.erase(hTopLevel);
}

bool CCompositor::GetWindowImage(HWND hTopLevel, SWindowImage& image)
{
    {
        CWaitLock lock;
        const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hTopLevel);
        if (!pWnd || !pWnd->IsTopLevel() || pWnd->IsMessageOnly())
            return false;
        FillImageLocked(pWnd, image);
    }
    // Fetched after the window lock is released, since SurfaceFor takes it again. If the window
    // was destroyed in between, this is null and the call fails.
    image.spSurface = SurfaceFor(hTopLevel);
    return image.spSurface != nullptr;
}

std::shared_ptr<CGdiSurface> CCompositor::ComposeDesktop()
{
    std::vector<HWND> ahBottomUp;
    {
        CWaitLock lock;
        // The children are listed topmost first, so walking them backwards gives the drawing
        // order. Only handles are kept, because GetWindowImage needs the lock free.
        const auto& apTop = CWindowManager::Get().DesktopLocked()->m_apChildren;
        for (auto it = apTop.rbegin(); it != apTop.rend(); ++it) {
            if ((*it)->m_dwStyle & WS_VISIBLE)
                ahBottomUp.push_back((*it)->m_hWnd);
        }
    }
    std::vector<SWindowImage> aImages;
    for (HWND hWnd : ahBottomUp) {
        SWindowImage image;
        // Visibility is checked again, as a window may have been hidden or destroyed since the
        // list was made.
        if (GetWindowImage(hWnd, image) && image.bVisible)
            aImages.push_back(std::move(image));
    }
    return Compose(DesktopScreenRect(), aImages);
}

bool CCompositor::SaveDesktopPng(std::string_view strPath)
{
    return SaveLocked(ComposeDesktop(), strPath);
}

bool CCompositor::SaveWindowPng(HWND hWnd, std::string_view strPath)
{
    SWindowImage image;
    if (!GetWindowImage(hWnd, image))
        return false;
    const RECT rcWindow = image.rcScreen;
    // SurfaceFor gives even an empty window a 1 x 1 surface, so the empty rectangle has to be
    // refused here.
    if (IsRectEmptyValue(rcWindow))
        return false;
    return SaveLocked(Compose(rcWindow, {image}), strPath);
}
