// Invalid regions, the paint cycle and timers.

#include "platform/window/Paint.h"

#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

CWindowManager& Manager()
{
    return CWindowManager::Get();
}

RECT ClientArea(const CWindowObject* pWnd)
{
    return RECT{0, 0, pWnd->m_rcClient.right - pWnd->m_rcClient.left, pWnd->m_rcClient.bottom - pWnd->m_rcClient.top};
}

bool ReachesChildren(const CWindowObject* pWnd, UINT nFlags)
{
    if (nFlags & RDW_NOCHILDREN)
        return false;
    return (nFlags & RDW_ALLCHILDREN) || !(pWnd->m_dwStyle & WS_CLIPCHILDREN);
}

void ApplyToWindowLocked(CWindowObject* pWnd, const RECT& rc, bool bWhole, UINT nFlags)
{
    if (nFlags & RDW_INVALIDATE) {
        pWnd->m_rgnUpdate.Add(rc);
        if ((nFlags & RDW_ERASE) && !pWnd->m_rgnUpdate.IsEmpty())
            pWnd->m_bEraseNeeded = true;
    }
    if (nFlags & RDW_INTERNALPAINT)
        pWnd->m_bInternalPaint = true;
    if (nFlags & RDW_VALIDATE) {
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
    SyncPaintListLocked(pWnd);
}

// Sends WM_PAINT to the window, then its children, while they need painting.
void UpdateTree(HWND hWnd, bool bChildren)
{
    std::vector<HWND> ahChildren;
    bool bPaint = false;
    {
        CWaitLock lock;
        CWindowObject* pWnd = Manager().FindLocked(hWnd);
        if (!pWnd || !Manager().IsVisibleLocked(pWnd))
            return;
        bPaint = pWnd->NeedsPaint();
        if (bChildren) {
            for (const auto* pChild : pWnd->m_apChildren)
                ahChildren.push_back(pChild->m_hWnd);
        }
    }
    if (bPaint)
        SendMessageW(hWnd, WM_PAINT, 0, 0);
    for (HWND hChild : ahChildren)
        UpdateTree(hChild, true);
}

bool SendEraseIfPending(HWND hWnd, const RECT& rcBounds, HDC hdcGiven)
{
    HDC hdc = hdcGiven ? hdcGiven : Manager().Backend().BeginPaintSurface(hWnd, rcBounds);
    const bool bErased = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
    if (!hdcGiven)
        Manager().Backend().EndPaintSurface(hWnd, hdc);
    return bErased;
}

void EraseNow(HWND hWnd)
{
    RECT rcBounds;
    {
        CWaitLock lock;
        CWindowObject* pWnd = Manager().FindLocked(hWnd);
        if (!pWnd || !pWnd->m_bEraseNeeded)
            return;
        pWnd->m_bEraseNeeded = false;
        rcBounds = pWnd->m_rgnUpdate.GetBounds();
    }
    SendEraseIfPending(hWnd, rcBounds, nullptr);
}

std::shared_ptr<CThreadQueue> TimerQueueFor(HWND hWnd)
{
    if (!hWnd)
        return CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    CWindowObject* pWnd = Manager().FindLocked(hWnd);
    // Timers belong to the window's thread: another thread cannot set them.
    if (!pWnd || !pWnd->m_spQueue || !pWnd->m_spQueue->IsCurrentThread())
        return nullptr;
    return pWnd->m_spQueue;
}

} // namespace

void SyncPaintListLocked(CWindowObject* pWnd)
{
    if (!pWnd->m_spQueue)
        return;
    if (pWnd->NeedsPaint() && Manager().IsVisibleLocked(pWnd))
        pWnd->m_spQueue->AddPaintWindowLocked(pWnd->m_hWnd);
    else
        pWnd->m_spQueue->RemovePaintWindowLocked(pWnd->m_hWnd);
}

void RedrawLocked(CWindowObject* pWnd, const RECT* prcClient, UINT nFlags)
{
    // Hidden windows keep no update region: showing one invalidates it whole.
    if (pWnd->m_eRoot != EWindowRoot::None || !Manager().IsVisibleLocked(pWnd))
        return;
    const RECT rcArea = ClientArea(pWnd);
    const RECT rc = prcClient ? IntersectRects(*prcClient, rcArea) : rcArea;
    ApplyToWindowLocked(pWnd, rc, prcClient == nullptr, nFlags);
    if (!ReachesChildren(pWnd, nFlags))
        return;
    for (auto* pChild : pWnd->m_apChildren) {
        // The part of rc over the child, in the child's client coordinates.
        const RECT rcOver = IntersectRects(rc, pChild->m_rcWindow);
        if (IsRectEmptyValue(rcOver))
            continue;
        const RECT rcChild{rcOver.left - pChild->m_rcClient.left, rcOver.top - pChild->m_rcClient.top,
                           rcOver.right - pChild->m_rcClient.left, rcOver.bottom - pChild->m_rcClient.top};
        RedrawLocked(pChild, prcClient ? &rcChild : nullptr, nFlags & ~RDW_INTERNALPAINT);
    }
}

BOOL RedrawWindow(HWND hWnd, const RECT* pRect, HRGN hRgn, UINT nFlags)
{
    if (hRgn)
        return FALSE;
    if (!hWnd) {
        // The whole desktop: every top-level window.
        std::vector<HWND> ahTop;
        {
            CWaitLock lock;
            for (const auto* pTop : Manager().DesktopLocked()->m_apChildren)
                ahTop.push_back(pTop->m_hWnd);
        }
        for (HWND hTop : ahTop)
            RedrawWindow(hTop, nullptr, nullptr, nFlags | RDW_ALLCHILDREN);
        return TRUE;
    }
    {
        CWaitLock lock;
        CWindowObject* pWnd = Manager().FindLocked(hWnd);
        if (!pWnd)
            return FALSE;
        RedrawLocked(pWnd, pRect, nFlags);
    }
    const bool bChildren = !(nFlags & RDW_NOCHILDREN);
    if (nFlags & RDW_UPDATENOW)
        UpdateTree(hWnd, bChildren);
    else if (nFlags & RDW_ERASENOW)
        EraseNow(hWnd);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase)
{
    return RedrawWindow(hWnd, pRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hWnd, const RECT* pRect)
{
    return RedrawWindow(hWnd, pRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | (pRect ? 0 : RDW_NOINTERNALPAINT));
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    UpdateTree(hWnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, RECT* pRect, BOOL bErase)
{
    RECT rcBounds;
    bool bErasePending;
    {
        CWaitLock lock;
        CWindowObject* pWnd = Manager().FindLocked(hWnd);
        if (!pWnd)
            return FALSE;
        rcBounds = pWnd->m_rgnUpdate.GetBounds();
        bErasePending = pWnd->m_bEraseNeeded && bErase;
        if (bErasePending)
            pWnd->m_bEraseNeeded = false;
    }
    if (bErasePending)
        SendEraseIfPending(hWnd, rcBounds, nullptr);
    if (pRect)
        *pRect = rcBounds;
    return IsRectEmptyValue(rcBounds) ? FALSE : TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint)
{
    if (!pPaint)
        return nullptr;
    RECT rcBounds;
    bool bErase;
    {
        CWaitLock lock;
        CWindowObject* pWnd = Manager().FindLocked(hWnd);
        if (!pWnd)
            return nullptr;
        ++pWnd->m_nBeginPaintCount;
        rcBounds = pWnd->m_rgnUpdate.GetBounds();
        bErase = pWnd->m_bEraseNeeded;
        pWnd->m_rgnUpdate.Clear();
        pWnd->m_bEraseNeeded = false;
        pWnd->m_bInternalPaint = false;
        SyncPaintListLocked(pWnd);
    }
    const HDC hdc = Manager().Backend().BeginPaintSurface(hWnd, rcBounds);
    // fErase: the background still needs erasing (WM_ERASEBKGND did not do it).
    const bool bStillNeedsErase = bErase && !SendEraseIfPending(hWnd, rcBounds, hdc);
    *pPaint = PAINTSTRUCT{hdc, bStillNeedsErase ? TRUE : FALSE, rcBounds, FALSE, FALSE, {}};
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* pPaint)
{
    if (!pPaint)
        return FALSE;
    Manager().Backend().EndPaintSurface(hWnd, pPaint->hdc);
    return TRUE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC pfnTimerFunc)
{
    auto spQueue = TimerQueueFor(hWnd);
    if (!spQueue)
        return 0;
    CWaitLock lock;
    if (hWnd && !Manager().FindLocked(hWnd))
        return 0;
    return spQueue->SetTimerLocked(hWnd, nIDEvent, nElapse, pfnTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent)
{
    auto spQueue = TimerQueueFor(hWnd);
    if (!spQueue)
        return FALSE;
    CWaitLock lock;
    return spQueue->KillTimerLocked(hWnd, nIDEvent) ? TRUE : FALSE;
}
