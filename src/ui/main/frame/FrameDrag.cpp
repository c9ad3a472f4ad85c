// CSkinnedMainFrame's hit regions, cursor, moving, resizing and caption double click.
//
// Rulings:
// - A resize from the left or top edge (or a corner on that side) places that edge at the far
//   edge less the new size, so a size held at the minimum keeps the opposite edge in place.

#include <algorithm>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/window/MonitorList.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/frame/SkinnedMainFrame.h"

namespace {

// Yields kUIModeUnset while there is no UI core, so the callers need no null check of their own
// before comparing modes.
int FrameDragUIMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetMode() : kUIModeUnset;
}

// In these two modes a press on the caption or the inner area starts no move, and FrameMouseMove
// ignores the mouse altogether.
bool IsFullScreenDragMode(int nMode)
{
    return nMode == -994 || nMode == -995;
}

// EnumDisplayMonitors calls this once per monitor, with lData pointing at the caller's vector. A
// monitor that cannot be queried adds an empty rectangle, and returning TRUE keeps the enumeration
// going.
BOOL CollectWorkArea(HMONITOR hMonitor, HDC, LPRECT, LPARAM lData)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    reinterpret_cast<std::vector<RECT>*>(lData)->push_back(GetMonitorInfoW(hMonitor, &info) ? info.rcWork : RECT{});
    return TRUE;
}

} // namespace

// Lays out the edge strips, corners and caption for a client area of cx by cy, so it has to run
// again after each size change. A fixed width or height makes the border on that axis 0, which
// leaves those strips and the corners without area. The inner region is not set here but in
// LoadMinimumSize.
void CSkinnedMainFrame::ComputeHitRegions(int cx, int cy)
{
    ISkinnedFrameHost& host = GetSkinnedFrameHost();
    const int bw = host.HasFixedWidth() ? 0 : kFrameBorderSize;
    const int bh = host.HasFixedHeight() ? 0 : kFrameBorderSize;
    // The caption begins below the top resize strip and ends at the height of the skin's top item,
    // so the two do not compete for the same press.
    m_arcHitRegions[eFrameCaption] = RECT{bw, bh, cx - bw, GetTopBorderHeight()};
    m_arcHitRegions[eFrameTop] = RECT{bw, 0, cx - bw, bh};
    m_arcHitRegions[eFrameBottom] = RECT{bw, cy - bh, cx - bw, cy};
    m_arcHitRegions[eFrameLeft] = RECT{0, bh, bw, cy - bh};
    m_arcHitRegions[eFrameRight] = RECT{cx - bw, bh, cx, cy - bh};
    m_arcHitRegions[eFrameTopLeft] = RECT{0, 0, bw, bh};
    m_arcHitRegions[eFrameBottomLeft] = RECT{0, cy - bh, bw, cy};
    m_arcHitRegions[eFrameBottomRight] = RECT{cx - bw, cy - bh, cx, cy};
    m_arcHitRegions[eFrameTopRight] = RECT{cx - bw, 0, cx, bh};
}

bool CSkinnedMainFrame::CanResizeFrame() const
{
    ISkinnedFrameHost& host = GetSkinnedFrameHost();
    // One fixed axis still leaves the other resizable; only both together rule resizing out.
    return !(host.HasFixedWidth() && host.HasFixedHeight()) && !IsZoomed(m_hWnd) &&
           NormalizeUIMode(FrameDragUIMode()) != 3;
}

// StartDrag clears the flags before setting one, so the first flag found is the only one. The
// result is -1 when no drag is running.
int CSkinnedMainFrame::GetDragRegion() const
{
    for (int i = 0; i < eFrameRegionCount; ++i) {
        if (m_abDrag[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

POINT CSkinnedMainFrame::ToFrameClient(HWND hWnd, POINT pt) const
{
    ClientToScreen(hWnd, &pt);
    ScreenToClient(m_hWnd, &pt);
    return pt;
}

// Picks the cursor from the same regions that BeginFrameDrag tests, and falls back to the arrow
// wherever a resize could not start. It reads the current cursor position itself, since
// WM_SETCURSOR carries none.
bool CSkinnedMainFrame::OnSetCursor()
{
    LPCWSTR pszCursor = IDC_ARROW;
    if (CanResizeFrame()) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(m_hWnd, &pt);
        const auto hit = [&](EFrameRegion eRegion) { return FrameRectContains(m_arcHitRegions[eRegion], pt); };
        if (hit(eFrameLeft) || hit(eFrameRight))
            pszCursor = IDC_SIZEWE;
        else if (hit(eFrameTop) || hit(eFrameBottom))
            pszCursor = IDC_SIZENS;
        else if (hit(eFrameTopLeft) || hit(eFrameBottomRight))
            pszCursor = IDC_SIZENWSE;
        else if (hit(eFrameBottomLeft) || hit(eFrameTopRight))
            pszCursor = IDC_SIZENESW;
    }
    SetCursor(LoadCursorW(nullptr, pszCursor));
    return true;
}

// The capture keeps mouse messages coming to the frame when the pointer leaves it. Clearing the
// old flags first keeps at most one region active, which GetDragRegion relies on.
void CSkinnedMainFrame::StartDrag(int nRegion)
{
    SetCapture(m_hWnd);
    ClearDragFlags();
    m_abDrag[static_cast<size_t>(nRegion)] = true;
}

// Takes a press in hWnd's client coordinates and returns 1 if it started a drag, else 0. The
// caption is tried first, then edges and corners, then the inner area, so an edge wins over an
// inner area that overlaps it.
int CSkinnedMainFrame::BeginFrameDrag(HWND hWnd, POINT pt)
{
    m_threadChecker.Check();
    // A maximised frame neither moves nor resizes by dragging.
    if (m_bMaximized || IsZoomed(m_hWnd))
        return 0;
    POINT ptScreen = pt;
    ClientToScreen(hWnd, &ptScreen);
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    POINT ptClient = ptScreen;
    ScreenToClient(m_hWnd, &ptClient);
    const bool bFullScreen = IsFullScreenDragMode(FrameDragUIMode());
    if (!bFullScreen && FrameRectContains(m_arcHitRegions[eFrameCaption], ptClient)) {
        // The anchor is kept in the frame's client coordinates, which is what MoveCaptionDrag
        // subtracts from the screen position.
        m_ptAnchor = ptClient;
        StartDrag(eFrameCaption);
        return 1;
    }
    if (CanResizeFrame()) {
        for (int i = eFrameTop; i <= eFrameTopRight; ++i) {
            if (!FrameRectContains(m_arcHitRegions[static_cast<size_t>(i)], ptClient))
                continue;
            StartDrag(i);
            // Remembers how far the edge lies from the pointer, so that the edge does not jump to
            // the pointer on the first move. With the right edge at 1000 and a press at 997 the
            // offset is 3, and moving to 1047 puts the edge at 1050. Corners store no offset and
            // follow the pointer itself.
            if (i == eFrameTop)
                m_ptEdgeOffset.y = rcWindow.top - ptScreen.y;
            else if (i == eFrameBottom)
                m_ptEdgeOffset.y = rcWindow.bottom - ptScreen.y;
            else if (i == eFrameLeft)
                m_ptEdgeOffset.x = rcWindow.left - ptScreen.x;
            else if (i == eFrameRight)
                m_ptEdgeOffset.x = rcWindow.right - ptScreen.x;
            return 1;
        }
    }
    if (!bFullScreen && FrameRectContains(m_arcHitRegions[eFrameInner], ptClient)) {
        m_ptAnchor = ptClient;
        StartDrag(eFrameInner);
        return 1;
    }
    return 0;
}

void CSkinnedMainFrame::FrameMouseMove(HWND hWnd, POINT pt)
{
    m_threadChecker.Check();
    if (m_bMaximized || IsZoomed(m_hWnd) || IsFullScreenDragMode(FrameDragUIMode()))
        return;
    // Refreshes the minimum size before ApplyEdgeDrag clamps against it, and the inner region
    // along with it.
    LoadMinimumSize();
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    POINT ptScreen = pt;
    ClientToScreen(hWnd, &ptScreen);
    if (GetDragRegion() < 0)
        return;
    // A negative state means that the button is down.
    if (GetKeyState(VK_LBUTTON) < 0)
        ApplyFrameDrag(ptScreen, rcWindow);
    else
        EndFrameDrag(hWnd, pt); // the release was missed
}

int CSkinnedMainFrame::EndFrameDrag(HWND hWnd, POINT pt)
{
    m_threadChecker.Check();
    // The capture is given up even when no drag is active, but only if the frame holds it.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (GetDragRegion() < 0)
        return 0;
    POINT ptScreen = pt;
    ClientToScreen(hWnd, &ptScreen);
    RECT rcWindow{};
    GetWindowRect(m_hWnd, &rcWindow);
    // The release position is applied while the flag is still set, because ApplyFrameDrag finds
    // the region through it. Clearing the flags first would lose the last step of the drag.
    ApplyFrameDrag(ptScreen, rcWindow);
    ClearDragFlags();
    return 1;
}

// Only the caption reacts. The change of state is posted as a command rather than made here:
// maximise if the mode and the current zoom allow it, else restore.
int CSkinnedMainFrame::FrameDoubleClick(HWND hWnd, POINT pt)
{
    m_threadChecker.Check();
    const POINT ptClient = ToFrameClient(hWnd, pt);
    if (!FrameRectContains(m_arcHitRegions[eFrameCaption], ptClient))
        return 0;
    PostHVCommandArgs(CanMaximizeInMode(FrameDragUIMode(), IsZoomed(m_hWnd)) ? kFrameMaximizeCommand
                                                                             : kFrameRestoreCommand);
    return 1;
}

int CSkinnedMainFrame::ApplyFrameDrag(POINT ptScreen, const RECT& rcWindow)
{
    m_threadChecker.Check();
    const int nRegion = GetDragRegion();
    // The caption and the inner area both move the whole window; other regions resize it, and -1
    // does nothing.
    if (nRegion == eFrameCaption || nRegion == eFrameInner)
        MoveCaptionDrag(ptScreen, rcWindow);
    else if (nRegion > 0)
        ApplyEdgeDrag(ptScreen, rcWindow);
    return 1;
}

void CSkinnedMainFrame::MoveCaptionDrag(POINT ptScreen, const RECT& rcWindow)
{
    // Screen position less client anchor gives the new window origin: an anchor of (100, 10) with
    // the pointer at (500, 300) gives (400, 290). This takes the client area to begin at the
    // window's corner.
    int x = ptScreen.x - m_ptAnchor.x;
    int y = ptScreen.y - m_ptAnchor.y;
    std::vector<RECT> aWorkAreas;
    // The work areas are gathered anew at each step, so a monitor or taskbar change during the
    // drag is taken into account.
    EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&aWorkAreas));
    (void)SnapToMonitors(x, y, kFrameSnapDistance, nullptr, nullptr, rcWindow, aWorkAreas);
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Works out the new size first, holds it at the minimum, and only then derives the left or top
// position from the opposite edge. Clamping the position separately would let the far edge drift.
void CSkinnedMainFrame::ApplyEdgeDrag(POINT ptScreen, const RECT& rcWindow)
{
    const int x = ptScreen.x;
    const int y = ptScreen.y;
    const int nMinWidth = m_sizeMinimum.cx;
    const int nMinHeight = m_sizeMinimum.cy;
    const int ox = m_ptEdgeOffset.x;
    const int oy = m_ptEdgeOffset.y;
    int nLeft = rcWindow.left;
    int nTop = rcWindow.top;
    int nWidth = rcWindow.right - rcWindow.left;
    int nHeight = rcWindow.bottom - rcWindow.top;
    switch (GetDragRegion()) {
    case eFrameRight:
        nWidth = std::max(x + ox - rcWindow.left, nMinWidth);
        break;
    case eFrameLeft:
        // For a window from 200 to 1000 pressed at 203, ox is -3. Moving to 153 gives a width of
        // 850 and a left edge of 150. With a minimum of 420, moving to 700 would give 303, so the
        // width stays 420 and the left edge stops at 580.
        nWidth = std::max(rcWindow.right - ox - x, nMinWidth);
        nLeft = rcWindow.right - nWidth;
        break;
    case eFrameTop:
        nHeight = std::max(rcWindow.bottom - oy - y, nMinHeight);
        nTop = rcWindow.bottom - nHeight;
        break;
    case eFrameBottom:
        nHeight = std::max(y + oy - rcWindow.top, nMinHeight);
        break;
    case eFrameTopLeft:
        // Corners use the bare pointer position, as no offset was stored for them.
        nWidth = std::max(rcWindow.right - x, nMinWidth);
        nHeight = std::max(rcWindow.bottom - y, nMinHeight);
        nLeft = rcWindow.right - nWidth;
        nTop = rcWindow.bottom - nHeight;
        break;
    case eFrameBottomLeft:
        nWidth = std::max(rcWindow.right - x, nMinWidth);
        nHeight = std::max(y - rcWindow.top, nMinHeight);
        nLeft = rcWindow.right - nWidth;
        break;
    case eFrameBottomRight:
        nWidth = std::max(x - rcWindow.left, nMinWidth);
        nHeight = std::max(y - rcWindow.top, nMinHeight);
        break;
    case eFrameTopRight:
        nWidth = std::max(x - rcWindow.left, nMinWidth);
        nHeight = std::max(rcWindow.bottom - y, nMinHeight);
        nTop = rcWindow.bottom - nHeight;
        break;
    default:
        return;
    }
    // Nothing to do when the rectangle is unchanged, for instance while the size is held at its
    // minimum.
    if (nLeft == rcWindow.left && nTop == rcWindow.top && nWidth == rcWindow.right - rcWindow.left &&
        nHeight == rcWindow.bottom - rcWindow.top)
        return;
    SetWindowPos(m_hWnd, nullptr, nLeft, nTop, nWidth, nHeight, SWP_NOZORDER);
    // Paints at once, so that the borders keep up with the pointer during the drag.
    UpdateWindow(m_hWnd);
}
