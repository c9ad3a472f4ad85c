/*
 * Answers queries about monitors, system metrics, a few system parameters and client-to-screen
 * offsets. Monitor queries take a new copy of the backend's list, put the primary first and work
 * on that copy, so index 0 is the primary throughout and a handle is an index plus one. A lookup
 * by window becomes a lookup by rectangle, and the point and rectangle lookups share one fallback
 * when no monitor matches. Window state is read under CWaitLock, with the needed rectangle or
 * offset copied out before the lock goes. The only state kept here is three atomic flags.
 */
#include "platform/window/Monitors.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/base/Waitable.h"
#include "platform/window/InputState.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// The backend's monitors with the primary one first (the first is primary when none says so).
std::vector<SMonitorDesc> Monitors()
{
    std::vector<SMonitorDesc> aMonitors = InputManager().Backend().GetMonitors();
    // The stable partition keeps the backend's order among the rest, so handles change only as far
    // as moving the primary forward requires.
    std::stable_partition(aMonitors.begin(), aMonitors.end(), [](const SMonitorDesc& m) { return m.bPrimary; });
    if (!aMonitors.empty() && !aMonitors.front().bPrimary)
        aMonitors.front().bPrimary = true;
    // Leaves exactly one primary when the backend flags several: with B and C flagged in A, B, C,
    // the order becomes B, C, A and C loses its flag.
    for (size_t i = 1; i < aMonitors.size(); ++i)
        aMonitors[i].bPrimary = false;
    return aMonitors;
}

// Adds one so that the first monitor does not get the null handle, which means "no monitor" to
// callers.
HMONITOR HandleOf(size_t nIndex)
{
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(nIndex + 1));
}

// The result points into aMonitors, so it must not outlive the caller's vector.
const SMonitorDesc* FromHandle(const std::vector<SMonitorDesc>& aMonitors, HMONITOR hMonitor)
{
    const auto nValue = reinterpret_cast<ULONG_PTR>(hMonitor);
    // With two monitors the values 1 and 2 pass; 0 and 3 are refused.
    if (nValue == 0 || nValue > aMonitors.size())
        return nullptr;
    return &aMonitors[nValue - 1];
}

LONGLONG OverlapArea(const RECT& a, const RECT& b)
{
    const LONGLONG cx = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONGLONG cy = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive: two negative differences would otherwise multiply to a positive
    // area for rectangles that lie apart. Monitor 0,0-1920,1080 and rectangle 1900,100-2000,200
    // share 20 x 100 = 2000; rectangles that merely touch share 0.
    return cx > 0 && cy > 0 ? cx * cy : 0;
}

// Picks the answer when nothing matched. Nearest is tested before primary, so it wins if both bits
// are set; with neither bit the result is null.
HMONITOR Fallback(const std::vector<SMonitorDesc>& aMonitors, const RECT& rc, DWORD dwFlags)
{
    if (dwFlags & MONITOR_DEFAULTTONEAREST) {
        size_t nBest = 0;
        LONG nBestGap = std::numeric_limits<LONG>::max();
        for (size_t i = 0; i < aMonitors.size(); ++i) {
            const LONG nGap = RectGap(aMonitors[i].rcMonitor, rc);
            // The strict comparison keeps the earlier monitor on equal gaps, so a tie that
            // includes the primary goes to the primary.
            if (nGap < nBestGap) {
                nBestGap = nGap;
                nBest = i;
            }
        }
        return HandleOf(nBest);
    }
    if (dwFlags & MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(0);
    return nullptr;
}

// The smallest rectangle around all monitors; it needs a list with at least one entry. A primary
// at 0..1920 with a second monitor at -1280..0 gives left -1280 and right 1920, so the origin can
// be negative.
RECT VirtualScreen(const std::vector<SMonitorDesc>& aMonitors)
{
    RECT rc = aMonitors.front().rcMonitor;
    for (const auto& monitor : aMonitors) {
        rc.left = std::min(rc.left, monitor.rcMonitor.left);
        rc.top = std::min(rc.top, monitor.rcMonitor.top);
        rc.right = std::max(rc.right, monitor.rcMonitor.right);
        rc.bottom = std::max(rc.bottom, monitor.rcMonitor.bottom);
    }
    return rc;
}

// The screen-saver and power flags: plain state of the process.
std::atomic<BOOL> g_bScreenSaveActive{TRUE};
std::atomic<BOOL> g_bLowPowerActive{FALSE};
std::atomic<BOOL> g_bPowerOffActive{TRUE};

BOOL GetFlag(const std::atomic<BOOL>& bFlag, LPVOID pvParam)
{
    if (!pvParam)
        return FALSE;
    *static_cast<BOOL*>(pvParam) = bFlag.load();
    return TRUE;
}

// The offset from a window's client coordinates to the screen; false when hWnd is not a
// window. Null and the desktop are the screen itself.
bool ClientOffset(HWND hWnd, POINT& ptOffset)
{
    // Set before any return, so the offset is defined on failure too.
    ptOffset = POINT{0, 0};
    if (!hWnd)
        return true;
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    if (!pWnd)
        return false;
    // Any hidden root keeps the zero offset; only ordinary windows have a client origin to look
    // up.
    if (pWnd->m_eRoot == EWindowRoot::None)
        ptOffset = InputManager().ClientOriginLocked(pWnd);
    return true;
}

} // namespace

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    const std::vector<SMonitorDesc> aMonitors = Monitors();
    for (size_t i = 0; i < aMonitors.size(); ++i) {
        if (PointInRect(aMonitors[i].rcMonitor, pt))
            return HandleOf(i);
    }
    // The point becomes a rectangle one pixel wide and high, so the fallback can measure gaps for
    // it: 2000,50 becomes 2000,50-2001,51.
    return Fallback(aMonitors, RECT{pt.x, pt.y, pt.x + 1, pt.y + 1}, dwFlags);
}

HMONITOR MonitorFromRect(LPCRECT prc, DWORD dwFlags)
{
    if (!prc)
        return nullptr;
    const std::vector<SMonitorDesc> aMonitors = Monitors();
    LONGLONG nBestArea = 0;
    HMONITOR hBest = nullptr;
    for (size_t i = 0; i < aMonitors.size(); ++i) {
        const LONGLONG nArea = OverlapArea(aMonitors[i].rcMonitor, *prc);
        // Starting from 0 with a strict comparison means a monitor that only touches the rectangle
        // is not chosen, and equal shares go to the earlier one. An empty rectangle overlaps
        // nothing and goes to the fallback.
        if (nArea > nBestArea) {
            nBestArea = nArea;
            hBest = HandleOf(i);
        }
    }
    return hBest ? hBest : Fallback(aMonitors, *prc, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD dwFlags)
{
    RECT rc;
    {
        CWaitLock lock;
        const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        // These cases return null whatever dwFlags say; the defaults apply only to a window that
        // lies on no monitor.
        if (!pWnd || pWnd->m_eRoot == EWindowRoot::MessageRoot)
            return nullptr;
        // A minimised top-level window is judged by where it will be restored, not by its present
        // rectangle.
        const bool bMinimizedTop = pWnd->IsTopLevel() && (pWnd->m_dwStyle & WS_MINIMIZE);
        rc = bMinimizedTop ? pWnd->m_rcNormal : InputManager().ScreenWindowRectLocked(pWnd);
    }
    return MonitorFromRect(&rc, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO pInfo)
{
    // The caller must fill in cbSize first, as it is the only sign of which structure pInfo points
    // to.
    if (!pInfo || (pInfo->cbSize != sizeof(MONITORINFO) && pInfo->cbSize != sizeof(MONITORINFOEXW)))
        return FALSE;
    const std::vector<SMonitorDesc> aMonitors = Monitors();
    const SMonitorDesc* pMonitor = FromHandle(aMonitors, hMonitor);
    if (!pMonitor)
        return FALSE;
    pInfo->rcMonitor = pMonitor->rcMonitor;
    pInfo->rcWork = pMonitor->rcWork;
    pInfo->dwFlags = pMonitor->bPrimary ? MONITORINFOF_PRIMARY : 0;
    if (pInfo->cbSize == sizeof(MONITORINFOEXW)) {
        // The downcast is valid only because cbSize has just said that the larger structure was
        // passed.
        auto* pInfoEx = static_cast<MONITORINFOEXW*>(pInfo);
        // The pointer difference recovers the index, so the number in the name equals the handle's
        // value: handle 2 gives DISPLAY2.
        const std::string strName = "\\\\.\\DISPLAY" + std::to_string(pMonitor - aMonitors.data() + 1);
        // Zeroing the whole array also supplies the terminator, since the copy below writes only
        // the name's characters.
        std::fill(std::begin(pInfoEx->szDevice), std::end(pInfoEx->szDevice), WCHAR{0});
        std::copy(strName.begin(), strName.end(), pInfoEx->szDevice);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT prcClip, MONITORENUMPROC pfnEnum, LPARAM lData)
{
    if (hdc || !pfnEnum)
        return FALSE;
    // The loop runs over this copy, so a change of monitors made during a callback does not
    // disturb it.
    const std::vector<SMonitorDesc> aMonitors = Monitors();
    for (size_t i = 0; i < aMonitors.size(); ++i) {
        RECT rc = aMonitors[i].rcMonitor;
        if (prcClip) {
            rc = RECT{std::max(rc.left, prcClip->left), std::max(rc.top, prcClip->top),
                      std::min(rc.right, prcClip->right), std::min(rc.bottom, prcClip->bottom)};
            // Monitors that share no area with the clip, including those that only touch its edge,
            // are skipped without a callback.
            if (rc.left >= rc.right || rc.top >= rc.bottom)
                continue;
        }
        // A callback that returns FALSE ends the enumeration early, but the function still reports
        // TRUE.
        if (!pfnEnum(HandleOf(i), nullptr, &rc, lData))
            break;
    }
    return TRUE;
}

int GetSystemMetrics(int nIndex)
{
    // Sizes that depend on no monitor.
    switch (nIndex) {
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
        return kCxVScroll;
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB:
        return kCyHScroll;
    case SM_CYCAPTION:
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CYMENU:
        return kCyCaption;
    case SM_CYSMCAPTION:
        return kCySmCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kCxBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kCxDlgFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kCxFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kCxEdge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return kCxMinTrack;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return kCyMinTrack;
    case SM_CXMINIMIZED:
        return kCxMinimized;
    case SM_CYMINIMIZED:
        return kCyMinimized;
    case SM_CXDOUBLECLK:
        return kCxDoubleClick;
    case SM_CYDOUBLECLK:
        return kCyDoubleClick;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 5;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION:
        return 0;
    default:
        break;
    }

    // Reached only by indexes the first switch did not answer, so the fixed sizes never ask the
    // backend for its list. Unknown indexes come this far too and end as 0.
    const std::vector<SMonitorDesc> aMonitors = Monitors();
    const RECT& rcPrimary = aMonitors.front().rcMonitor;
    const RECT& rcWork = aMonitors.front().rcWork;
    const RECT rcVirtual = VirtualScreen(aMonitors);
    // A maximised sizable window's frame hangs just outside the work area.
    const LONG nMaxFrame = 2 * kCxFrame;
    switch (nIndex) {
    case SM_CXSCREEN:
        return RectWidth(rcPrimary);
    case SM_CYSCREEN:
        return RectHeight(rcPrimary);
    case SM_CXFULLSCREEN:
        return RectWidth(rcWork);
    case SM_CYFULLSCREEN:
        // The height left for a client area once a maximised window's caption is taken off the
        // work area.
        return RectHeight(rcWork) - kCyCaption;
    case SM_CXMAXIMIZED:
        // One frame width is added for each of the two opposite sides.
        return RectWidth(rcWork) + nMaxFrame;
    case SM_CYMAXIMIZED:
        return RectHeight(rcWork) + nMaxFrame;
    case SM_CXMAXTRACK:
        return RectWidth(rcVirtual) + nMaxFrame + 12;
    case SM_CYMAXTRACK:
        return RectHeight(rcVirtual) + nMaxFrame + 12;
    case SM_XVIRTUALSCREEN:
        return rcVirtual.left;
    case SM_YVIRTUALSCREEN:
        return rcVirtual.top;
    case SM_CXVIRTUALSCREEN:
        return RectWidth(rcVirtual);
    case SM_CYVIRTUALSCREEN:
        return RectHeight(rcVirtual);
    case SM_CMONITORS:
        return static_cast<int>(aMonitors.size());
    default:
        return 0;
    }
}

// The last parameter is ignored. Get actions fail on a null pvParam; set actions read only uiParam
// and store any nonzero value as TRUE, so 5 reads back as 1.
BOOL SystemParametersInfoW(UINT nAction, UINT uiParam, LPVOID pvParam, UINT)
{
    switch (nAction) {
    case SPI_GETWORKAREA:
        if (!pvParam)
            return FALSE;
        *static_cast<RECT*>(pvParam) = Monitors().front().rcWork;
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
        if (!pvParam)
            return FALSE;
        *static_cast<UINT*>(pvParam) = 3;
        return TRUE;
    case SPI_GETSCREENSAVEACTIVE:
        return GetFlag(g_bScreenSaveActive, pvParam);
    case SPI_GETLOWPOWERACTIVE:
        return GetFlag(g_bLowPowerActive, pvParam);
    case SPI_GETPOWEROFFACTIVE:
        return GetFlag(g_bPowerOffActive, pvParam);
    case SPI_SETSCREENSAVEACTIVE:
        g_bScreenSaveActive = uiParam ? TRUE : FALSE;
        return TRUE;
    case SPI_SETLOWPOWERACTIVE:
        g_bLowPowerActive = uiParam ? TRUE : FALSE;
        return TRUE;
    case SPI_SETPOWEROFFACTIVE:
        g_bPowerOffActive = uiParam ? TRUE : FALSE;
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        if (!pvParam)
            return FALSE;
        *static_cast<BOOL*>(pvParam) = FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL ClientToScreen(HWND hWnd, POINT* pPoint)
{
    POINT ptOffset;
    // Null is refused here because ClientOffset would accept it as the screen. On failure the
    // point is left unchanged.
    if (!pPoint || !hWnd || !ClientOffset(hWnd, ptOffset))
        return FALSE;
    pPoint->x += ptOffset.x;
    pPoint->y += ptOffset.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* pPoint)
{
    POINT ptOffset;
    if (!pPoint || !hWnd || !ClientOffset(hWnd, ptOffset))
        return FALSE;
    pPoint->x -= ptOffset.x;
    pPoint->y -= ptOffset.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* pPoints, UINT nCount)
{
    POINT ptFrom;
    POINT ptTo;
    if (!ClientOffset(hWndFrom, ptFrom) || !ClientOffset(hWndTo, ptTo))
        return 0;
    // Adding the source origin leads to the screen and subtracting the target origin leads into
    // the target window. Origins 100,50 and 30,20 give an offset of 70,30.
    const LONG dx = ptFrom.x - ptTo.x;
    const LONG dy = ptFrom.y - ptTo.y;
    // A null array skips the loop, but the offset is still returned.
    for (UINT i = 0; pPoints && i < nCount; ++i) {
        pPoints[i].x += dx;
        pPoints[i].y += dy;
    }
    // Only 16 bits of each offset are returned, so negatives must be read back as signed: -10 is
    // stored as 0xFFF6. A result of 0 can also mean that both origins coincide.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
