/*
 * Sets and reads the shape of a window, held as a shared pointer to a constant region.
 * SetWindowRgn swaps in a new pointer under CWaitLock. The readers copy the pointer under that
 * lock and use the region after releasing it, so a later swap cannot change what they are reading.
 */
#include "platform/window/WindowRegion.h"

#include <memory>
#include <mutex>

#include "platform/base/Waitable.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// The window's region (null when it has none or is not a window).
std::shared_ptr<const CRegion> WindowRegionOf(HWND hWnd)
{
    CWaitLock lock;
    const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd ? pWnd->m_spWindowRegion : nullptr;
}

// The window and, where it stood, its parent repaint (the old shape may have covered
// more of the parent than the new one).
void RedrawReshapedLocked(CWindowObject* pWnd)
{
    // Runs after the new shape is stored. An invisible window has nothing on screen to refresh.
    if (!CWindowManager::Get().IsVisibleLocked(pWnd))
        return;
    CWindowObject* pParent = pWnd->m_pParent;
    if (pParent && pParent->m_eRoot == EWindowRoot::None)
        RedrawLocked(pParent, &pWnd->m_rcWindow, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    pWnd->m_bFrameNeedsPaint = true;
    RedrawLocked(pWnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    std::shared_ptr<const CRegion> spShape;
    // The region is copied before the window is touched, so an hRgn that cannot be read leaves the
    // old shape in place.
    if (hRgn) {
        CRegion region;
        if (!GetRegionOf(hRgn, region))
            return 0;
        spShape = std::make_shared<const CRegion>(std::move(region));
    }
    bool bTopLevel = false;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
            return 0;
        pWnd->m_spWindowRegion = std::move(spShape);
        bTopLevel = pWnd->IsTopLevel();
        if (bRedraw)
            RedrawReshapedLocked(pWnd);
    }
    // Reached only past the failure returns, where the caller still owns the handle. The window
    // keeps its own copy.
    if (hRgn)
        DeleteObject(hRgn);
    if (bTopLevel)
        CWindowManager::Get().Backend().OnTopLevelChanged(hWnd);
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn)
{
    const auto spTarget = CGdiObjectTable::FindAs<CGdiRegion>(hRgn, EGdiKind::Region);
    const auto spShape = WindowRegionOf(hWnd);
    if (!spTarget || !spShape)
        return ERROR;
    // Only the target needs its mutex; the shape is constant.
    std::lock_guard lock(spTarget->m_mutex);
    spTarget->m_region = *spShape;
    return spTarget->m_region.Kind();
}

int GetWindowRgnBox(HWND hWnd, RECT* pRect)
{
    const auto spShape = WindowRegionOf(hWnd);
    if (!pRect || !spShape)
        return ERROR;
    *pRect = spShape->Bounds();
    return spShape->Kind();
}
