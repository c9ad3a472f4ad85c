// Invalid regions, the paint cycle and timers.

#include "platform/window/Paint.h"

#include "platform/base/Waitable.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/NonClient.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// m_rcClient is relative to the parent's client area; this is the same size moved to 0,0.
RECT ClientArea(const CWindowObject* pWnd)
{
    return RECT{0, 0, pWnd->m_rcClient.right - pWnd->m_rcClient.left, pWnd->m_rcClient.bottom - pWnd->m_rcClient.top};
}

// RDW_NOCHILDREN wins over RDW_ALLCHILDREN. With neither, WS_CLIPCHILDREN decides: such a parent
// does not draw under its children, so they are left alone.
bool ReachesChildren(const CWindowObject* pWnd, UINT nFlags)
{
    if (nFlags & RDW_NOCHILDREN)
        return false;
    return (nFlags & RDW_ALLCHILDREN) || !(pWnd->m_dwStyle & WS_CLIPCHILDREN);
}

// Applies the flags to one window. Invalidation comes before validation, so validation wins when
// both are given, and the paint list is synced last, when the flags are settled. bWhole says that
// the caller gave no rectangle.
void ApplyToWindowLocked(CWindowObject* pWnd, const RECT& rc, bool bWhole, UINT nFlags)
{
    if (nFlags & RDW_INVALIDATE) {
        pWnd->m_rgnUpdate.Union(rc);
        // A rectangle wholly outside the client area adds nothing, so it must not leave an erase
        // pending on an empty region.
        if ((nFlags & RDW_ERASE) && !pWnd->m_rgnUpdate.IsEmpty())
            pWnd->m_bEraseNeeded = true;
    }
    if (nFlags & RDW_INTERNALPAINT)
        pWnd->m_bInternalPaint = true;
    // This also requests an internal paint, which RDW_NOINTERNALPAINT in the same call takes back
    // further down.
    if ((nFlags & RDW_INVALIDATE) && (nFlags & RDW_FRAME))
        MarkFrameForPaintLocked(pWnd);
    if (nFlags & RDW_VALIDATE) {
        // Clearing also drops parts outside the present client area, which subtracting rc would
        // leave behind.
        if (bWhole)
            pWnd->m_rgnUpdate.Clear();
        else
            pWnd->m_rgnUpdate.Subtract(rc);
        if (pWnd->m_rgnUpdate.IsEmpty())
            pWnd->m_bEraseNeeded = false;
    }
    if (nFlags & RDW_NOINTERNALPAINT)
        pWnd->m_bInternalPaint = false;
    if (nFlags & RDW_NOERASE)
        pWnd->m_bEraseNeeded = false;
    if ((nFlags & RDW_VALIDATE) && (nFlags & RDW_NOFRAME))
        pWnd->m_bFrameNeedsPaint = false;
    SyncPaintListLocked(pWnd);
}

// Sends WM_PAINT to the window, then its children, while they need painting; a frame
// that needs painting on its own gets WM_NCPAINT.
void UpdateTree(HWND hWnd, bool bChildren)
{
    // Handles are copied under the lock and messages are sent after it is released, because window
    // procedures may destroy windows. Each recursive call looks its handle up again and returns if
    // the window is gone. A hidden window ends the walk for its children too.
    std::vector<HWND> ahChildren;
    bool bPaint = false;
    bool bFrameOnly = false;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd || !CWindowManager::Get().IsVisibleLocked(pWnd))
            return;
        bPaint = pWnd->NeedsPaint();
        // When WM_PAINT is due the frame flag stays set, since BeginPaint sends WM_NCPAINT itself.
        // Otherwise it is cleared before sending, so the frame is not asked for twice.
        bFrameOnly = !bPaint && pWnd->m_bFrameNeedsPaint;
        if (bFrameOnly)
            pWnd->m_bFrameNeedsPaint = false;
        if (bChildren) {
            for (const auto* pChild : pWnd->m_apChildren)
                ahChildren.push_back(pChild->m_hWnd);
        }
    }
    if (bFrameOnly)
        SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    if (bPaint)
        SendMessageW(hWnd, WM_PAINT, 0, 0);
    for (HWND hChild : ahChildren)
        UpdateTree(hChild, true);
}

// WM_ERASEBKGND with a DC over the update region (hdcGiven, or one made for the call).
bool SendErase(HWND hWnd, const CRegion& rgnUpdate, HDC hdcGiven)
{
    // Only a DC made here is released here; one passed in stays with the caller. False means that
    // no DC was available or that the window procedure returned 0.
    const HDC hdc = hdcGiven ? hdcGiven : GetClippedWindowDC(hWnd, 0, rgnUpdate);
    if (!hdc)
        return false;
    const bool bErased = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
    if (!hdcGiven)
        ReleaseWindowDC(hWnd, hdc);
    return bErased;
}

// Takes the pending erase but leaves the update region in place, so WM_PAINT still follows.
void EraseNow(HWND hWnd)
{
    CRegion rgnUpdate;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd || !pWnd->m_bEraseNeeded)
            return;
        pWnd->m_bEraseNeeded = false;
        rgnUpdate = pWnd->m_rgnUpdate;
    }
    SendErase(hWnd, rgnUpdate, nullptr);
}

// The update region; with bErase, a pending erase is taken (the caller sends it).
bool ReadUpdateRegion(HWND hWnd, BOOL bErase, CRegion& rgnUpdate, bool& bErasePending)
{
    // The region is copied, not validated. Without bErase the erase flag stays for a later
    // BeginPaint. On false bErasePending is not written, so callers must return before reading it.
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return false;
    rgnUpdate = pWnd->m_rgnUpdate;
    bErasePending = pWnd->m_bEraseNeeded && bErase;
    if (bErasePending)
        pWnd->m_bEraseNeeded = false;
    return true;
}

// Windows whose pixels come whole from UpdateLayeredWindow are never asked to paint.
bool IsInPerPixelLayeredLocked(const CWindowObject* pWnd)
{
    // The layered style and the alpha flag are read from the top-level ancestor, so a child inside
    // such a window is ruled out as well.
    while (pWnd && !pWnd->IsTopLevel())
        pWnd = pWnd->m_pParent;
    return pWnd && (pWnd->m_dwExStyle & WS_EX_LAYERED) && pWnd->m_bPerPixelAlpha;
}

// The rectangles of a region handle (one empty rectangle for an empty region, so the
// flags that are not about the area still apply); false when it is not a region.
bool RectsOfRegion(HRGN hRgn, std::vector<RECT>& arc)
{
    CRegion rgn;
    if (!GetRegionOf(hRgn, rgn))
        return false;
    arc = rgn.Rects();
    if (arc.empty())
        arc.push_back(RECT{0, 0, 0, 0});
    return true;
}

// Finds the queue that holds the timers: the current thread's for a null handle, else the
// window's. The shared pointer keeps the queue alive after the lock is released.
std::shared_ptr<CThreadQueue> TimerQueueFor(HWND hWnd)
{
    if (!hWnd)
        return CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    // Timers belong to the window's thread: another thread cannot set them.
    if (!pWnd || !pWnd->m_spQueue || !pWnd->m_spQueue->IsCurrentThread())
        return nullptr;
    return pWnd->m_spQueue;
}

} // namespace

// Makes the queue's paint list agree with the window's state. It has to run after each change to
// the update region or paint flags, or WM_PAINT would be missed or made for nothing.
void SyncPaintListLocked(CWindowObject* pWnd)
{
    if (!pWnd->m_spQueue)
        return;
    if (pWnd->NeedsPaint() && CWindowManager::Get().IsVisibleLocked(pWnd))
        pWnd->m_spQueue->AddPaintWindowLocked(pWnd->m_hWnd);
    else
        pWnd->m_spQueue->RemovePaintWindowLocked(pWnd->m_hWnd);
}

// Applies the flags to the window, then recurses into the children that the rectangle touches. A
// null rectangle stays null on the way down, so children are treated as whole too and validation
// clears them entirely.
void RedrawLocked(CWindowObject* pWnd, const RECT* prcClient, UINT nFlags)
{
    // Hidden windows keep no update region: showing one invalidates it whole.
    if (pWnd->m_eRoot != EWindowRoot::None || !CWindowManager::Get().IsVisibleLocked(pWnd) ||
        IsInPerPixelLayeredLocked(pWnd))
        return;
    const RECT rcArea = ClientArea(pWnd);
    const RECT rc = prcClient ? IntersectRects(*prcClient, rcArea) : rcArea;
    ApplyToWindowLocked(pWnd, rc, prcClient == nullptr, nFlags);
    if (!ReachesChildren(pWnd, nFlags))
        return;
    for (auto* pChild : pWnd->m_apChildren) {
        // The part of rc over the child, in the child's client coordinates.
        const RECT rcOver = IntersectRects(rc, pChild->m_rcWindow);
        // An empty rectangle therefore affects only the window itself.
        if (IsRectEmptyValue(rcOver))
            continue;
        // For a child with its window at 10,10 and its client at 12,12, an rc of 0,0,50,50
        // overlaps at 10,10,50,50 and becomes -2,-2,38,38. The recursive call clips that to
        // 0,0,38,38.
        const RECT rcChild{rcOver.left - pChild->m_rcClient.left, rcOver.top - pChild->m_rcClient.top,
                           rcOver.right - pChild->m_rcClient.left, rcOver.bottom - pChild->m_rcClient.top};
        // An internal paint is meant for the named window alone, so the flag is not handed down.
        RedrawLocked(pChild, prcClient ? &rcChild : nullptr, nFlags & ~RDW_INTERNALPAINT);
    }
}

BOOL RedrawWindow(HWND hWnd, const RECT* pRect, HRGN hRgn, UINT nFlags)
{
    std::vector<RECT> arcRegion;
    // A bad region handle fails here, before any window has been changed.
    if (hRgn && !RectsOfRegion(hRgn, arcRegion))
        return FALSE;
    if (!hWnd) {
        // The whole desktop: every top-level window.
        std::vector<HWND> ahTop;
        {
            // Only handles are kept from the locked walk: the calls below take the lock themselves
            // and may send messages.
            CWaitLock lock;
            for (const auto* pTop : CWindowManager::Get().DesktopLocked()->m_apChildren)
                ahTop.push_back(pTop->m_hWnd);
        }
        for (HWND hTop : ahTop)
            RedrawWindow(hTop, nullptr, nullptr, nFlags | RDW_ALLCHILDREN);
        return TRUE;
    }
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return FALSE;
        if (hRgn) {
            for (const RECT& rc : arcRegion)
                RedrawLocked(pWnd, &rc, nFlags);
        } else {
            RedrawLocked(pWnd, pRect, nFlags);
        }
    }
    const bool bChildren = !(nFlags & RDW_NOCHILDREN);
    // Runs after the lock is released because both branches send messages. RDW_UPDATENOW comes
    // first, as BeginPaint also sends a pending erase; RDW_ERASENOW alone reaches just this
    // window, not its children.
    if (nFlags & RDW_UPDATENOW)
        UpdateTree(hWnd, bChildren);
    else if (nFlags & RDW_ERASENOW)
        EraseNow(hWnd);
    return TRUE;
}

// Without bErase, an erase that is already pending stays pending. A null window invalidates every
// top-level window.
BOOL InvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase)
{
    return RedrawWindow(hWnd, pRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hWnd, const RECT* pRect)
{
    // A request for an internal paint is dropped only when the whole area is validated. A pending
    // frame paint stays, since RDW_NOFRAME is not passed.
    return RedrawWindow(hWnd, pRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | (pRect ? 0 : RDW_NOINTERNALPAINT));
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN | (hRgn ? 0 : RDW_NOINTERNALPAINT));
}

BOOL UpdateWindow(HWND hWnd)
{
    // TRUE means only that the window exists; a hidden one gets no message.
    if (!IsWindow(hWnd))
        return FALSE;
    UpdateTree(hWnd, true);
    return TRUE;
}

// Reports the region as it was before the erase was sent, and leaves it invalid.
BOOL GetUpdateRect(HWND hWnd, RECT* pRect, BOOL bErase)
{
    CRegion rgnUpdate;
    bool bErasePending;
    if (!ReadUpdateRegion(hWnd, bErase, rgnUpdate, bErasePending))
        return FALSE;
    if (bErasePending)
        SendErase(hWnd, rgnUpdate, nullptr);
    const RECT rcBounds = rgnUpdate.Bounds();
    if (pRect)
        *pRect = rcBounds;
    return IsRectEmptyValue(rcBounds) ? FALSE : TRUE;
}

// hRgn must already be a region, since CombineRgn overwrites its contents. An empty update region
// gives NULLREGION, not ERROR.
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    CRegion rgnUpdate;
    bool bErasePending;
    if (!ReadUpdateRegion(hWnd, bErase, rgnUpdate, bErasePending))
        return ERROR;
    const HRGN hCopy = CreateRgnFromRegion(rgnUpdate);
    const int nKind = hCopy ? CombineRgn(hRgn, hCopy, nullptr, RGN_COPY) : ERROR;
    DeleteObject(hCopy);
    if (nKind != ERROR && bErasePending)
        SendErase(hWnd, rgnUpdate, nullptr);
    return nKind;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint)
{
    if (!pPaint)
        return nullptr;
    CRegion rgnUpdate;
    bool bErase;
    bool bFrame;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd)
            return nullptr;
        ++pWnd->m_nBeginPaintCount;
        // Everything is copied and cleared in one locked step, before any message goes out. What
        // the WM_NCPAINT or WM_ERASEBKGND handlers invalidate then collects in a fresh region and
        // brings another WM_PAINT instead of being lost.
        rgnUpdate = pWnd->m_rgnUpdate;
        bErase = pWnd->m_bEraseNeeded;
        bFrame = pWnd->m_bFrameNeedsPaint;
        pWnd->m_rgnUpdate.Clear();
        pWnd->m_bEraseNeeded = false;
        pWnd->m_bInternalPaint = false;
        pWnd->m_bFrameNeedsPaint = false;
        SyncPaintListLocked(pWnd);
    }
    if (bFrame)
        SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    // Clipping uses the copy because the window's own region is already empty.
    const HDC hdc = GetClippedWindowDC(hWnd, 0, rgnUpdate);
    // fErase: the background still needs erasing (WM_ERASEBKGND did not do it).
    const bool bStillNeedsErase = bErase && !(hdc && SendErase(hWnd, rgnUpdate, hdc));
    *pPaint = PAINTSTRUCT{hdc, bStillNeedsErase ? TRUE : FALSE, rgnUpdate.Bounds(), FALSE, FALSE, {}};
    return hdc;
}

// Only the DC is given back; the region was validated in BeginPaint, so skipping BeginPaint leaves
// the window asking for WM_PAINT.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* pPaint)
{
    if (!pPaint)
        return FALSE;
    return ReleaseWindowDC(hWnd, pPaint->hdc) ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimerFunc)
{
    auto spQueue = TimerQueueFor(hWnd);
    if (!spQueue)
        return 0;
    CWaitLock lock;
    // TimerQueueFor released the lock, so the window may have gone since; a timer must not be set
    // for a dead handle.
    if (hWnd && !CWindowManager::Get().FindLocked(hWnd))
        return 0;
    return spQueue->SetTimerLocked(hWnd, nIDEvent, nElapse, pfnTimerFunc);
}

// Fails from a thread that does not own the window, just as SetTimer does.
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    auto spQueue = TimerQueueFor(hWnd);
    if (!spQueue)
        return FALSE;
    CWaitLock lock;
    return spQueue->KillTimerLocked(hWnd, nIDEvent) ? TRUE : FALSE;
}
