/*
 * Answers questions about windows from the system's window tree as it stands at the time of the
 * call. The ancestor and point tests compare handles and class names; the visibility test works in
 * screen coordinates, first clipping the client area by each ancestor and then cutting away the
 * windows stacked above.
 */
#include "system/window/WindowRelations.h"

#include "platform/base/Rect.h"
#include "platform/gdi/Region.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/window/WindowText.h"

namespace {

constexpr const char16_t* kToolTipClass = u"Vantrel ToolTip Class";

bool ScreenClientRect(HWND hWnd, RECT& rc)
{
    if (!GetClientRect(hWnd, &rc))
        return false;
    POINT pt{0, 0};
    // The client rectangle starts at 0, 0, so adding the origin's screen position moves all four
    // edges.
    if (!ClientToScreen(hWnd, &pt))
        return false;
    rc = RECT{rc.left + pt.x, rc.top + pt.y, rc.right + pt.x, rc.bottom + pt.y};
    return true;
}

} // namespace

HWND FindAncestorByClass(HWND hWnd, const CWString& strClass, BOOL bClimb)
{
    for (HWND h = hWnd; h && IsWindow(h); h = GetAncestor(h, GA_PARENT)) {
        if (GetWindowClassName(h).CompareNoCase(strClass) == 0)
            return h;
        // This test follows the comparison, so the desktop's own class can still match before the
        // climb ends there.
        if (!bClimb || h == GetDesktopWindow())
            return nullptr;
    }
    return nullptr;
}

BOOL IsSameOrChildWindow(HWND hWnd, HWND hCandidate)
{
    if (!hWnd || !hCandidate || !IsWindow(hWnd))
        return FALSE;
    return hWnd == hCandidate || IsChild(hWnd, hCandidate) ? TRUE : FALSE;
}

BOOL IsPointOverWindow(HWND hWnd, int nFlags, POINT pt)
{
    (void)nFlags;
    if (!IsWindow(hWnd))
        return FALSE;
    if (pt.x == -1 && pt.y == -1)
        GetCursorPos(&pt);
    HWND hUnder = WindowFromPoint(pt);
    if (!hUnder)
        return FALSE;
    // A tooltip under the point counts as the window itself, whichever window owns it.
    if (!IsSameOrChildWindow(hWnd, hUnder) && GetWindowClassName(hUnder).CompareNoCase(kToolTipClass) != 0)
        return FALSE;
    HWND hForeground = GetForegroundWindow();
    if (!hForeground)
        return FALSE;
    DWORD nForegroundProcess = 0;
    DWORD nProcess = 0;
    GetWindowThreadProcessId(hForeground, &nForegroundProcess);
    GetWindowThreadProcessId(hWnd, &nProcess);
    return nForegroundProcess == nProcess ? TRUE : FALSE;
}

BOOL IsWindowContentVisible(HWND hWnd)
{
    if (!IsWindow(hWnd) || !IsWindowVisible(hWnd))
        return FALSE;
    HWND hTop = GetAncestor(hWnd, GA_ROOT);
    if (!hTop || IsIconic(hTop))
        return FALSE;

    RECT rcVisible;
    if (!ScreenClientRect(hWnd, rcVisible))
        return FALSE;
    for (HWND h = GetAncestor(hWnd, GA_PARENT); h && h != GetDesktopWindow(); h = GetAncestor(h, GA_PARENT)) {
        RECT rcParent;
        if (!ScreenClientRect(h, rcParent))
            return FALSE;
        // A client area from 100 to 300 inside a parent's from 0 to 250 leaves 100 to 250.
        rcVisible = IntersectRects(rcVisible, rcParent);
    }
    if (IsRectEmptyValue(rcVisible))
        return FALSE;

    // A region, unlike a rectangle, can hold the separate pieces left when a cover cuts out the
    // middle.
    CRegion visible(rcVisible);
    // GW_HWNDPREV goes upwards in the stacking order, and the walk stops early once nothing is
    // left. A cover takes away its whole window rectangle.
    for (HWND h = GetWindow(hTop, GW_HWNDPREV); h && !visible.IsEmpty(); h = GetWindow(h, GW_HWNDPREV)) {
        RECT rcCover;
        if (IsWindowVisible(h) && !IsIconic(h) && GetWindowRect(h, &rcCover))
            visible.Subtract(rcCover);
    }
    return visible.IsEmpty() ? FALSE : TRUE;
}
