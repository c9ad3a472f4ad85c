// Window and screen DCs over the compositor's surfaces, and the visible region.

#include "platform/window/WindowDC.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Waitable.h"
#include "platform/gdi/DcObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/WindowManager.h"

namespace {

// Makes window DCs that draw on a top-level window's surface within the visible region, and screen
// DCs over a composed desktop image. A window request goes through ResolveRequest, which plans
// origin and region under the window lock, then fetches the surface and applies any clipping the
// caller gave. Each window DC is remembered with its request and thread, so that RefreshWindowDCs
// can aim it afresh after windows move. PutWindowPixels resolves a request the same way but copies
// pixels without a DC. Putting pixels and releasing a window DC both tell the backend which
// surface area changed.
RECT OffsetRectBy(const RECT& rc, LONG dx, LONG dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

// Climbs the parents, starting with pWnd itself. Null in gives null out, which ReleaseWindowDC
// relies on when the window is gone.
const CWindowObject* TopLevelOfLocked(const CWindowObject* pWnd)
{
    while (pWnd && !pWnd->IsTopLevel())
        pWnd = pWnd->m_pParent;
    return pWnd;
}

// Positions in the top-level window's coordinates (its surface's pixels).
class CSurfaceGeometry {
public:
    explicit CSurfaceGeometry(const CWindowObject* pTop) : m_rcTop(CWindowManager::Get().ScreenWindowRectLocked(pTop))
    {
    }

    RECT WindowRect(const CWindowObject* pWnd) const
    {
        const RECT rc = CWindowManager::Get().ScreenWindowRectLocked(pWnd);
        return OffsetRectBy(rc, -m_rcTop.left, -m_rcTop.top);
    }
    RECT ClientRect(const CWindowObject* pWnd) const
    {
        // The position comes from the client origin on screen; m_rcClient supplies only the width
        // and height.
        const POINT pt = CWindowManager::Get().ClientOriginLocked(pWnd);
        const RECT& rc = pWnd->m_rcClient;
        return RECT{pt.x - m_rcTop.left, pt.y - m_rcTop.top, pt.x - m_rcTop.left + rc.right - rc.left,
                    pt.y - m_rcTop.top + rc.bottom - rc.top};
    }
    // The window's shape: its rectangle, or its window region placed on it.
    CRegion Shape(const CWindowObject* pWnd) const
    {
        const RECT rc = WindowRect(pWnd);
        if (!pWnd->m_spWindowRegion)
            return CRegion(rc);
        // The window region is relative to the window's top left, so a copy is moved to the
        // window's place on the surface. The intersection keeps a larger region from reaching past
        // the window rectangle.
        CRegion rgn = *pWnd->m_spWindowRegion;
        rgn.Offset(rc.left, rc.top);
        rgn.Intersect(rc);
        return rgn;
    }
    POINT ScreenOrigin() const { return POINT{m_rcTop.left, m_rcTop.top}; }

private:
    RECT m_rcTop;
};

// Cuts the visible siblings above pWnd out of rgn.
void SubtractSiblingsAboveLocked(const CWindowObject* pWnd, const CSurfaceGeometry& geometry, CRegion& rgn)
{
    for (const auto* pSibling : pWnd->m_pParent->m_apChildren) {
        // The list runs from the top of the z-order down, so stopping at pWnd leaves the siblings
        // below it uncut.
        if (pSibling == pWnd)
            break;
        if (pSibling->m_dwStyle & WS_VISIBLE)
            rgn.Subtract(geometry.Shape(pSibling));
    }
}

// The visible region in surface coordinates.
CRegion VisibleRegionLocked(const CWindowObject* pWnd, DWORD dwFlags, const CSurfaceGeometry& geometry)
{
    if (!CWindowManager::Get().IsVisibleLocked(pWnd))
        return CRegion();
    if ((dwFlags & DCX_PARENTCLIP) && !pWnd->IsTopLevel()) {
        // Takes the visible part of the parent's client area instead of the window's own, so the
        // window's siblings and children are not cut out. DCX_PARENTCLIP is not passed on, which
        // keeps the recursion one level deep.
        CRegion rgn = VisibleRegionLocked(
            pWnd->m_pParent, pWnd->m_pParent->m_dwStyle & WS_CLIPSIBLINGS ? DCX_CLIPSIBLINGS : 0, geometry);
        rgn.Intersect(geometry.WindowRect(pWnd));
        return rgn;
    }
    CRegion rgn = geometry.Shape(pWnd);
    if (!(dwFlags & DCX_WINDOW))
        rgn.Intersect(geometry.ClientRect(pWnd));
    if (dwFlags & DCX_CLIPCHILDREN) {
        for (const auto* pChild : pWnd->m_apChildren) {
            if (pChild->m_dwStyle & WS_VISIBLE)
                rgn.Subtract(geometry.Shape(pChild));
        }
    }
    bool bClipSiblings = (dwFlags & DCX_CLIPSIBLINGS) != 0;
    // Climbs to the top-level window, cutting the region to each parent's client area. The flag
    // passed in governs only pWnd's own siblings; from then on each ancestor's WS_CLIPSIBLINGS
    // decides whether the siblings above that ancestor are cut out. The climb ends at the
    // top-level window, so other top-level windows take nothing away here.
    for (const CWindowObject* p = pWnd; !p->IsTopLevel(); p = p->m_pParent) {
        const CWindowObject* pParent = p->m_pParent;
        if (bClipSiblings)
            SubtractSiblingsAboveLocked(p, geometry, rgn);
        rgn.Intersect(geometry.ClientRect(pParent));
        if (pParent->m_spWindowRegion)
            rgn.Intersect(geometry.Shape(pParent));
        bClipSiblings = (pParent->m_dwStyle & WS_CLIPSIBLINGS) != 0;
    }
    return rgn;
}

// Holds a handle and plain values but no window pointers, so it can still be used after the window
// lock is released.
struct SDcPlan {
    HWND hTop = nullptr;
    POINT ptOrigin{0, 0}; // device (0, 0) on the surface
    POINT ptScreen{0, 0}; // the surface's top left on screen
    CRegion rgnVisible;   // device coordinates
};

bool PlanWindowDcLocked(HWND hWnd, DWORD dwFlags, SDcPlan& plan)
{
    const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None || pWnd->IsMessageOnly())
        return false;
    // Without DCX_CACHE the window's own clip styles add to the caller's flags; with it, only the
    // caller's flags count.
    if (!(dwFlags & DCX_CACHE)) {
        if (pWnd->m_dwStyle & WS_CLIPCHILDREN)
            dwFlags |= DCX_CLIPCHILDREN;
        if (pWnd->m_dwStyle & WS_CLIPSIBLINGS)
            dwFlags |= DCX_CLIPSIBLINGS;
    }
    const CWindowObject* pTop = TopLevelOfLocked(pWnd);
    const CSurfaceGeometry geometry(pTop);
    const RECT rcDevice = (dwFlags & DCX_WINDOW) ? geometry.WindowRect(pWnd) : geometry.ClientRect(pWnd);
    plan.hTop = pTop->m_hWnd;
    plan.ptOrigin = POINT{rcDevice.left, rcDevice.top};
    plan.ptScreen = geometry.ScreenOrigin();
    plan.rgnVisible = VisibleRegionLocked(pWnd, dwFlags, geometry);
    // From surface to device coordinates: with the client area at (8, 30) on the surface, a region
    // starting at (18, 50) starts at (10, 20) for the DC.
    plan.rgnVisible.Offset(-rcDevice.left, -rcDevice.top);
    return true;
}

// What a window DC was asked for, so that it can be made again when windows move.
struct SDcRequest {
    HWND hWnd = nullptr;
    DWORD dwFlags = 0;
    bool bClientClip = false;
    CRegion rgnClientClip;
    CRegion rgnScreenGiven; // DCX_INTERSECTRGN / DCX_EXCLUDERGN
    std::thread::id idThread;
};

// The shared pointer keeps the surface alive while the target is in use.
struct SDcTarget {
    HWND hTop = nullptr;
    std::shared_ptr<CGdiSurface> spSurface;
    POINT ptOrigin{0, 0};
    CRegion rgnVisible;
};

// Fails when the window cannot have a DC or has no surface. The target is complete only when this
// returns true.
bool ResolveRequest(const SDcRequest& request, SDcTarget& target)
{
    SDcPlan plan;
    {
        CWaitLock lock;
        if (!PlanWindowDcLocked(request.hWnd, request.dwFlags, plan))
            return false;
    }
    target.spSurface = CCompositor::Get().SurfaceFor(plan.hTop);
    if (!target.spSurface)
        return false;
    if (request.bClientClip)
        plan.rgnVisible.Intersect(request.rgnClientClip);
    if (request.dwFlags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) {
        CRegion rgnGiven = request.rgnScreenGiven;
        // Screen to device coordinates takes two steps: with the surface at (100, 50) on screen
        // and the origin at (8, 30) on it, screen point (120, 90) becomes (12, 10).
        rgnGiven.Offset(-plan.ptScreen.x - plan.ptOrigin.x, -plan.ptScreen.y - plan.ptOrigin.y);
        if (request.dwFlags & DCX_INTERSECTRGN)
            plan.rgnVisible.Intersect(rgnGiven);
        else
            plan.rgnVisible.Subtract(rgnGiven);
    }
    // The surface may be smaller than the window until the compositor caught up.
    CRegion rgnSurface(RECT{0, 0, target.spSurface->Width(), target.spSurface->Height()});
    // The surface bounds in device coordinates: a surface 300 wide with the origin at x 8 covers
    // -8 to 292. CopyBlockLocked relies on this cut to stay inside the surface's rows.
    rgnSurface.Offset(-plan.ptOrigin.x, -plan.ptOrigin.y);
    plan.rgnVisible.Intersect(rgnSurface);
    target.hTop = plan.hTop;
    target.ptOrigin = plan.ptOrigin;
    target.rgnVisible = std::move(plan.rgnVisible);
    return true;
}

// The block's visible part onto the target's surface (its mutex held); that part.
CRegion CopyBlockLocked(const SWindowPixels& block, const SDcTarget& target)
{
    CRegion rgn(RECT{block.ptAt.x, block.ptAt.y, block.ptAt.x + block.nWidth, block.ptAt.y + block.nHeight});
    rgn.Intersect(target.rgnVisible);
    CGdiSurface& surface = *target.spSurface;
    for (const RECT& rc : rgn.Rects()) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            // Source rows are nWidth pixels apart with no padding. For a block at (10, 20) that is
            // 50 wide, the pixel at (15, 22) has index 2 * 50 + 5 = 105.
            const uint32_t* pFrom = block.pPixels + size_t(y - block.ptAt.y) * size_t(block.nWidth) +
                                    size_t(rc.left - block.ptAt.x);
            std::copy(pFrom, pFrom + (rc.right - rc.left),
                      surface.Row(target.ptOrigin.y + y) + target.ptOrigin.x + rc.left);
        }
    }
    return rgn;
}

// The window DCs alive now.
class CHeldDcs {
public:
    static CHeldDcs& Get()
    {
        static CHeldDcs s_held;
        return s_held;
    }
    void Add(HDC hdc, SDcRequest request)
    {
        std::lock_guard lock(m_mutex);
        m_mapRequests[hdc] = std::move(request);
    }
    void Remove(HDC hdc)
    {
        std::lock_guard lock(m_mutex);
        m_mapRequests.erase(hdc);
    }
    // Returns copies, so the caller can resolve and retarget without holding m_mutex.
    std::vector<std::pair<HDC, SDcRequest>> OfThisThread()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<HDC, SDcRequest>> aOut;
        for (const auto& [hdc, request] : m_mapRequests) {
            if (request.idThread == std::this_thread::get_id())
                aOut.emplace_back(hdc, request);
        }
        return aOut;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HDC, SDcRequest> m_mapRequests;
};

HDC MakeWindowDc(SDcRequest request)
{
    SDcTarget target;
    if (!ResolveRequest(request, target))
        return nullptr;
    // The request itself is not moved here, because it is still needed for the record below.
    const HDC hdc = CreateSurfaceDC(EDcType::Window, std::move(target.spSurface), target.ptOrigin, target.rgnVisible,
                                    request.hWnd);
    if (hdc) {
        // Recorded so that RefreshWindowDCs, which works on the calling thread's DCs, finds this
        // one on the thread that made it.
        request.idThread = std::this_thread::get_id();
        CHeldDcs::Get().Add(hdc, std::move(request));
    }
    return hdc;
}

// A screen DC: device coordinates are screen coordinates.
HDC MakeScreenDc()
{
    const RECT rcDesktop = DesktopScreenRect();
    auto spSurface = CCompositor::Get().ComposeDesktop();
    if (!spSurface)
        return nullptr;
    // The negated corner maps screen positions to the image: if the desktop starts at x -1280, the
    // origin is 1280 and screen x -1280 lands in column 0.
    return CreateSurfaceDC(EDcType::Screen, std::move(spSurface), POINT{-rcDesktop.left, -rcDesktop.top},
                           CRegion(rcDesktop), nullptr);
}

bool IsDesktop(HWND hWnd)
{
    return !hWnd || hWnd == CWindowManager::Get().DesktopHandle();
}

} // namespace

RECT DesktopScreenRect()
{
    // The box around all monitors; at least one is required, as the first seeds the result.
    // Monitors (0, 0, 1920, 1080) and (-1280, 0, 0, 1024) give (-1280, 0, 1920, 1080).
    const auto aMonitors = CWindowManager::Get().Backend().GetMonitors();
    RECT rcDesktop = aMonitors.front().rcMonitor;
    for (const auto& monitor : aMonitors) {
        const RECT& rc = monitor.rcMonitor;
        rcDesktop = RECT{std::min(rcDesktop.left, rc.left), std::min(rcDesktop.top, rc.top),
                         std::max(rcDesktop.right, rc.right), std::max(rcDesktop.bottom, rc.bottom)};
    }
    return rcDesktop;
}

HDC GetDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, 0);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD dwFlags)
{
    if (IsDesktop(hWnd))
        return MakeScreenDc();
    SDcRequest request;
    request.hWnd = hWnd;
    request.dwFlags = dwFlags;
    // With no usable region both flags are dropped. Otherwise DCX_INTERSECTRGN would cut with an
    // empty region and leave nothing to draw on.
    if (!hrgnClip || !GetRegionOf(hrgnClip, request.rgnScreenGiven))
        request.dwFlags &= ~(DCX_INTERSECTRGN | DCX_EXCLUDERGN);
    return MakeWindowDc(std::move(request));
}

HDC GetWindowDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, DCX_WINDOW);
}

HDC GetClippedWindowDC(HWND hWnd, DWORD dwFlags, const CRegion& rgnClient)
{
    SDcRequest request;
    request.hWnd = hWnd;
    // The region given here is in device coordinates and travels as the client clip, so the flags
    // for a screen region must not be set.
    request.dwFlags = dwFlags & ~(DCX_INTERSECTRGN | DCX_EXCLUDERGN);
    request.bClientClip = true;
    request.rgnClientClip = rgnClient;
    return MakeWindowDc(std::move(request));
}

void RefreshWindowDCs()
{
    for (const auto& [hdc, request] : CHeldDcs::Get().OfThisThread()) {
        SDcTarget target;
        // When the window no longer resolves, the DC is pointed at a one-pixel surface with an
        // empty region: the handle stays usable but nothing it draws shows.
        if (ResolveRequest(request, target))
            RetargetSurfaceDC(hdc, std::move(target.spSurface), target.ptOrigin, target.rgnVisible);
        else
            RetargetSurfaceDC(hdc, CGdiSurface::Create(1, 1), POINT{0, 0}, CRegion());
    }
}

bool PutWindowPixels(HWND hWnd, std::span<const SWindowPixels> aBlocks)
{
    // With no flags set, block positions are client coordinates and the window's own clip styles
    // apply.
    SDcRequest request;
    request.hWnd = hWnd;
    SDcTarget target;
    if (!ResolveRequest(request, target))
        return false;
    std::vector<RECT> aChanged;
    {
        std::lock_guard lock(target.spSurface->Mutex());
        target.spSurface->Flush();
        for (const SWindowPixels& block : aBlocks) {
            // Blocks without size or pixels give an empty rectangle and are skipped, as are blocks
            // that lie wholly outside the visible region.
            const RECT rcPut = block.nWidth > 0 && block.nHeight > 0 && block.pPixels
                                   ? CopyBlockLocked(block, target).Bounds()
                                   : RECT{};
            if (!IsRectEmptyValue(rcPut))
                aChanged.push_back(OffsetRectBy(rcPut, target.ptOrigin.x, target.ptOrigin.y));
        }
        if (!aChanged.empty())
            target.spSurface->MarkDirty();
    }
    // A box each: the backend shows blocks apart from each other apart.
    for (const RECT& rc : aChanged)
        CWindowManager::Get().Backend().OnSurfaceChanged(target.hTop, rc);
    return !aChanged.empty();
}

bool ReleaseWindowDC(HWND hWnd, HDC hdc)
{
    auto spDc = CDeviceContext::Find(hdc);
    // Memory DCs are refused. A null hWnd skips the owner check, which is how ReleaseDC calls
    // this.
    if (!spDc || spDc->m_eType == EDcType::Memory || (hWnd && spDc->m_hWnd != hWnd))
        return false;
    // Copy what the notification needs now, since the reference is dropped before the DC is
    // deleted.
    const HWND hOwner = spDc->m_hWnd;
    const RECT rcBounds = spDc->m_rgnVisible.Bounds();
    const POINT ptOrigin = spDc->m_ptOrigin;
    const bool bWindowDc = spDc->m_eType == EDcType::Window;
    spDc.reset();
    // The record goes before the handle does: if the value were reused by another thread in
    // between, a later removal would erase the new DC's entry.
    CHeldDcs::Get().Remove(hdc);
    if (!DeleteSurfaceDC(hdc))
        return false;
    if (!bWindowDc || IsRectEmptyValue(rcBounds))
        return true;
    HWND hTop = nullptr;
    {
        CWaitLock lock;
        // The top-level window is looked up afresh, because the owner may have been destroyed or
        // given another parent since the DC was made. If it is gone, nothing is reported but the
        // release still succeeds.
        if (const CWindowObject* pTop = TopLevelOfLocked(CWindowManager::Get().FindLocked(hOwner)))
            hTop = pTop->m_hWnd;
    }
    // The whole visible box is reported, whatever was actually drawn, moved from device to surface
    // coordinates.
    if (hTop)
        CWindowManager::Get().Backend().OnSurfaceChanged(hTop, OffsetRectBy(rcBounds, ptOrigin.x, ptOrigin.y));
    return true;
}

// Like Windows, the window argument is not checked against the DC.
int ReleaseDC(HWND /*hWnd*/, HDC hdc)
{
    return ReleaseWindowDC(nullptr, hdc) ? 1 : 0;
}

HWND WindowFromDC(HDC hdc)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc)
        return nullptr;
    // Screen DCs are created with a null window, so the desktop handle is supplied here.
    if (spDc->m_eType == EDcType::Screen)
        return CWindowManager::Get().DesktopHandle();
    return spDc->m_hWnd;
}
