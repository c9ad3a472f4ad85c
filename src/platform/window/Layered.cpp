// Layered window attributes and UpdateLayeredWindow.

#include "platform/window/Layered.h"

#include <algorithm>
#include <vector>

#include "platform/base/Waitable.h"
#include "platform/gdi/DcObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// An unknown handle and a window without WS_EX_LAYERED both give null, so callers need one test.
// The caller holds the CWaitLock and drops the pointer with it.
CWindowObject* FindLayeredLocked(HWND hWnd)
{
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && (pWnd->m_dwExStyle & WS_EX_LAYERED) ? pWnd : nullptr;
}

// The lock ends with this call, so the answer may be stale at once; UpdateLayeredWindow looks the
// window up again before it stores anything.
bool IsLayeredTopLevel(HWND hWnd)
{
    CWaitLock lock;
    const CWindowObject* pWnd = FindLayeredLocked(hWnd);
    return pWnd && pWnd->IsTopLevel() && !pWnd->IsMessageOnly();
}

// A copy of the source DC's pixels (device coordinates), or false when the rectangle is
// not inside its surface.
bool ReadSourcePixels(HDC hdcSrc, POINT ptSrc, SIZE size, std::vector<uint32_t>& anPixels)
{
    auto spDc = CDeviceContext::Find(hdcSrc);
    if (!spDc || !spDc->m_spSurface || size.cx <= 0 || size.cy <= 0)
        return false;
    const CGdiSurface& surface = *spDc->m_spSurface;
    // The DC's origin turns the point into surface coordinates: x 10 in a DC whose origin is 5
    // reads from column 15.
    const LONG x = ptSrc.x + spDc->m_ptOrigin.x;
    const LONG y = ptSrc.y + spDc->m_ptOrigin.y;
    std::lock_guard lock(surface.Mutex());
    // The size is taken from the surface's extent rather than added to x or y: with a width of 100
    // and 40 columns wanted, x may be at most 60.
    if (x < 0 || y < 0 || x > surface.Width() - size.cx || y > surface.Height() - size.cy)
        return false;
    surface.Flush();
    anPixels.resize(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    for (LONG nRow = 0; nRow < size.cy; ++nRow) {
        const uint32_t* pRow = surface.Row(y + nRow) + x;
        std::copy_n(pRow, size.cx, anPixels.begin() + static_cast<ptrdiff_t>(nRow) * size.cx);
    }
    return true;
}

// Copies the part that fits both the surface and the source. With bOpaque the top byte is forced
// on, so 0x00112233 is stored as 0xFF112233.
void WritePixels(CGdiSurface& surface, SIZE size, const std::vector<uint32_t>& anPixels, bool bOpaque)
{
    std::lock_guard lock(surface.Mutex());
    surface.Flush();
    const LONG cx = std::min<LONG>(size.cx, surface.Width());
    const LONG cy = std::min<LONG>(size.cy, surface.Height());
    for (LONG nRow = 0; nRow < cy; ++nRow) {
        uint32_t* pRow = surface.Row(nRow);
        // Source rows stay size.cx apart even when fewer columns are copied: 100-pixel rows going
        // into an 80-pixel surface copy 80 and step 100.
        const uint32_t* pSource = anPixels.data() + static_cast<ptrdiff_t>(nRow) * size.cx;
        for (LONG nCol = 0; nCol < cx; ++nCol)
            pRow[nCol] = bOpaque ? (pSource[nCol] | 0xFF000000u) : pSource[nCol];
    }
    surface.MarkDirty();
}

// An unknown window gives 0 by 0, which ReadSourcePixels rejects.
SIZE WindowSize(HWND hWnd)
{
    CWaitLock lock;
    const CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return SIZE{0, 0};
    return SIZE{pWnd->m_rcWindow.right - pWnd->m_rcWindow.left, pWnd->m_rcWindow.bottom - pWnd->m_rcWindow.top};
}

} // namespace

BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    {
        CWaitLock lock;
        CWindowObject* pWnd = FindLayeredLocked(hWnd);
        if (!pWnd)
            return FALSE;
        pWnd->m_dwLayeredFlags = dwFlags & (LWA_COLORKEY | LWA_ALPHA);
        pWnd->m_nLayeredAlpha = bAlpha;
        pWnd->m_crLayeredKey = crKey;
        // Leaves per-pixel mode, so GetLayeredWindowAttributes answers for this window again.
        pWnd->m_bPerPixelAlpha = false;
    }
    // The backend is called after the block above has released the lock.
    CWindowManager::Get().Backend().OnTopLevelChanged(hWnd);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hWnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    CWaitLock lock;
    const CWindowObject* pWnd = FindLayeredLocked(hWnd);
    if (!pWnd || pWnd->m_bPerPixelAlpha)
        return FALSE;
    if (pcrKey)
        *pcrKey = pWnd->m_crLayeredKey;
    if (pbAlpha)
        *pbAlpha = pWnd->m_nLayeredAlpha;
    if (pdwFlags)
        *pdwFlags = pWnd->m_dwLayeredFlags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hWnd, HDC /*hdcDst*/, const POINT* pptDst, const SIZE* psize, HDC hdcSrc,
                         const POINT* pptSrc, COLORREF crKey, const BLENDFUNCTION* pblend, DWORD dwFlags)
{
    if (!IsLayeredTopLevel(hWnd) || ((dwFlags & ULW_ALPHA) && !pblend))
        return FALSE;
    const SIZE size = psize ? *psize : WindowSize(hWnd);
    std::vector<uint32_t> anPixels;
    // Pixels are copied out before the window is touched, so a bad source fails with its position
    // and size unchanged.
    if (hdcSrc && !ReadSourcePixels(hdcSrc, pptSrc ? *pptSrc : POINT{0, 0}, size, anPixels))
        return FALSE;
    if (pptDst || psize) {
        // A null pptDst or psize becomes a no-move or no-size flag, which makes the zeros or the
        // current size passed below irrelevant.
        const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | (pptDst ? 0 : SWP_NOMOVE) | (psize ? 0 : SWP_NOSIZE);
        SetWindowPosInternal(hWnd, nullptr, pptDst ? pptDst->x : 0, pptDst ? pptDst->y : 0, size.cx, size.cy, nFlags);
    }
    // ULW_OPAQUE wins when both flags are given.
    const bool bPerPixel = (dwFlags & ULW_ALPHA) && !(dwFlags & ULW_OPAQUE);
    if (!anPixels.empty()) {
        auto spSurface = CCompositor::Get().SurfaceFor(hWnd);
        if (!spSurface)
            return FALSE;
        WritePixels(*spSurface, size, anPixels, !bPerPixel);
    }
    {
        CWaitLock lock;
        // The lock was released since the first check, so the window may have gone or lost its
        // style.
        CWindowObject* pWnd = FindLayeredLocked(hWnd);
        if (!pWnd)
            return FALSE;
        // 255 scales nothing, so it counts as no constant alpha; 128 is stored and sets LWA_ALPHA.
        const bool bConstantAlpha = pblend && !(dwFlags & ULW_OPAQUE) && pblend->SourceConstantAlpha != 255;
        pWnd->m_bPerPixelAlpha = bPerPixel;
        pWnd->m_nLayeredAlpha = bConstantAlpha ? pblend->SourceConstantAlpha : 255;
        pWnd->m_crLayeredKey = crKey;
        pWnd->m_dwLayeredFlags = ((dwFlags & ULW_COLORKEY) ? LWA_COLORKEY : 0) | (bConstantAlpha ? LWA_ALPHA : 0);
    }
    CWindowManager::Get().Backend().OnTopLevelChanged(hWnd);
    return TRUE;
}
