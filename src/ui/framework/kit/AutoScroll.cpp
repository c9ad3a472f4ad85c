/*
 * Runs auto-scrolling from a small round window placed at the starting point. Mouse moves turn the
 * pointer's distance from that point into a step for each axis and a matching cursor, and a timer
 * passes the steps to the sink. The window holds the mouse capture; button presses, keys and the
 * wheel end the scroll by releasing it, and the loss of capture destroys the window, which removes
 * the hooks, timer and images before the object is deleted. One scroll runs at a time. The icon
 * and cursors are drawn from flag arrays, one flag a pixel.
 */
#include "ui/framework/kit/AutoScroll.h"

#include <array>
#include <cstdlib>
#include <mutex>

#include "platform/base/ThreadId.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Region.h"
#include "platform/window/Cursor.h"
#include "platform/window/Hook.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/tools/ProductInfo.h"

namespace {

// Hook procedures get no pointer of ours, so they find the window here. Start sets it and
// OnDestroy clears it.
VXMiddleScrollWnd* g_pAutoScrollActive = nullptr;

// Every image is 32 x 32 around the pixel (15, 15), the cursors' hot spot.
constexpr int kAutoScrollImageSize = 32;
constexpr int kAutoScrollCentre = 15;
constexpr int kAutoScrollTriangleRows = 6;
constexpr int kAutoScrollCornerLeg = 8;
constexpr int kAutoScrollDiamondRadius = 2;
// From the centre to a triangle's tip: near the edge (icon, neutral cursor), beside the diamond
// (straight cursors); and to the corner of a corner triangle (diagonal cursors).
constexpr int kAutoScrollEdgeTip = 13;
// A triangle has 6 rows, so with its tip at 9 its base lies 4 from the centre, clear of the
// diamond, which reaches 2.
constexpr int kAutoScrollNearTip = 9;
constexpr int kAutoScrollCorner = 10;
constexpr uint32_t kAutoScrollIconColour = 0xFF808080;
constexpr uint32_t kAutoScrollShapeColour = 0xFF000000;
constexpr uint32_t kAutoScrollOutlineColour = 0xFFFFFFFF;

// One flag a pixel, [y][x].
using CAutoScrollShape = std::array<std::array<bool, kAutoScrollImageSize>, kAutoScrollImageSize>;

void AutoScrollSet(CAutoScrollShape& shape, int x, int y)
{
    if (x >= 0 && y >= 0 && x < kAutoScrollImageSize && y < kAutoScrollImageSize)
        shape[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
}

bool AutoScrollAt(const CAutoScrollShape& shape, int x, int y)
{
    return x >= 0 && y >= 0 && x < kAutoScrollImageSize && y < kAutoScrollImageSize &&
           shape[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

void AutoScrollAddDiamond(CAutoScrollShape& shape)
{
    for (int dy = -kAutoScrollDiamondRadius; dy <= kAutoScrollDiamondRadius; ++dy) {
        const int nHalf = kAutoScrollDiamondRadius - std::abs(dy);
        for (int dx = -nHalf; dx <= nHalf; ++dx)
            AutoScrollSet(shape, kAutoScrollCentre + dx, kAutoScrollCentre + dy);
    }
}

// A triangle pointing away from the centre along (nDirX, nDirY), its tip nTip from the centre.
void AutoScrollAddTriangle(CAutoScrollShape& shape, int nDirX, int nDirY, int nTip)
{
    // Row r lies nTip - r from the centre and is 2r + 1 wide. For (0, -1) with tip 13, the tip is
    // the pixel (15, 2), and the last row, r = 5, covers x 10 to 20 at y 7.
    for (int r = 0; r < kAutoScrollTriangleRows; ++r) {
        const int nAlong = nTip - r;
        for (int nAcross = -r; nAcross <= r; ++nAcross) {
            if (nDirX != 0)
                AutoScrollSet(shape, kAutoScrollCentre + nDirX * nAlong, kAutoScrollCentre + nAcross);
            else
                AutoScrollSet(shape, kAutoScrollCentre + nAcross, kAutoScrollCentre + nDirY * nAlong);
        }
    }
}

// A right-angled triangle in the corner of the quadrant (nDirX, nDirY).
void AutoScrollAddCorner(CAutoScrollShape& shape, int nDirX, int nDirY)
{
    // The right angle sits 10 out on both axes, and the condition i + j < 8 cuts the slanted side
    // that faces the centre. For (1, 1) that is the corner (25, 25), with legs reaching back to
    // 18.
    for (int i = 0; i < kAutoScrollCornerLeg; ++i) {
        for (int j = 0; i + j < kAutoScrollCornerLeg; ++j)
            AutoScrollSet(shape, kAutoScrollCentre + nDirX * (kAutoScrollCorner - i),
                          kAutoScrollCentre + nDirY * (kAutoScrollCorner - j));
    }
}

CAutoScrollShape AutoScrollNeutralShape(bool bVertical, bool bHorizontal)
{
    CAutoScrollShape shape{};
    AutoScrollAddDiamond(shape);
    if (bVertical) {
        AutoScrollAddTriangle(shape, 0, -1, kAutoScrollEdgeTip);
        AutoScrollAddTriangle(shape, 0, 1, kAutoScrollEdgeTip);
    }
    if (bHorizontal) {
        AutoScrollAddTriangle(shape, -1, 0, kAutoScrollEdgeTip);
        AutoScrollAddTriangle(shape, 1, 0, kAutoScrollEdgeTip);
    }
    return shape;
}

// The icon: the shape in grey. A cursor: the shape in black with a one-pixel white outline.
HICON AutoScrollImage(const CAutoScrollShape& shape, bool bIcon)
{
    const auto spSurface = CGdiSurface::Create(kAutoScrollImageSize, kAutoScrollImageSize);
    if (!spSurface)
        return nullptr;
    {
        std::lock_guard lock(spSurface->Mutex());
        for (int y = 0; y < kAutoScrollImageSize; ++y) {
            uint32_t* pRow = spSurface->Row(y);
            for (int x = 0; x < kAutoScrollImageSize; ++x) {
                if (AutoScrollAt(shape, x, y)) {
                    pRow[x] = bIcon ? kAutoScrollIconColour : kAutoScrollShapeColour;
                    continue;
                }
                bool bEdge = false;
                // Looks at the neighbours, diagonals included, and stops at the first hit. The
                // icon skips the search and gets no outline.
                for (int dy = -1; dy <= 1 && !bIcon && !bEdge; ++dy)
                    for (int dx = -1; dx <= 1 && !bEdge; ++dx)
                        bEdge = AutoScrollAt(shape, x + dx, y + dy);
                if (bEdge)
                    pRow[x] = kAutoScrollOutlineColour;
            }
        }
        spSurface->MarkDirty();
    }
    return CreateIconFromSurface(*spSurface, kAutoScrollCentre, kAutoScrollCentre, bIcon);
}

HCURSOR AutoScrollCursor(const CAutoScrollShape& shape)
{
    return reinterpret_cast<HCURSOR>(AutoScrollImage(shape, false));
}

int AutoScrollStep(int nDistance, int nDivisor)
{
    // Integer division drops the fraction, so short distances would give 0; they are raised to one
    // unit in their direction. With divisor 10, 35 gives 3, 7 gives 1 and -7 gives -1. Callers ask
    // outside the dead zone, so a distance of 0 does not arise.
    const int n = nDistance / nDivisor;
    if (n != 0)
        return n;
    return nDistance <= 0 ? -1 : 1;
}

} // namespace

VXMiddleScrollWnd* VXMiddleScrollWnd::GetActive()
{
    return g_pAutoScrollActive;
}

// The returned window belongs to itself and is deleted after it is destroyed, so the caller must
// not delete it. Null means that no direction was given, another scroll is running or the window
// could not be made. The sink is kept as a plain pointer and must last as long as the scroll.
VXMiddleScrollWnd* VXMiddleScrollWnd::Start(VXAutoScrollSink* pSink, int nDivisor, UINT nPeriod, int nDirections,
                                            const VXWndRef& refTarget, VXPoint ptStart)
{
    if (nDirections == 0 || g_pAutoScrollActive)
        return nullptr;
    auto* pWnd = new VXMiddleScrollWnd();
    pWnd->m_pSink = pSink;
    pWnd->m_refTarget = refTarget;
    pWnd->m_nDirections = nDirections;
    pWnd->m_ptStart = ptStart;
    const VXRect rc = VXRect::FromOriginSize(ptStart.x - 17, ptStart.y - 17, c_nSize, c_nSize);
    // A transient surface of the desktop, out of the taskbar: the window manager leaves it where
    // it is asked to be, above the list.
    if (!VXWnd::Create(pWnd, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kVXMiddleScrollClassName, u"",
                       WS_POPUP | WS_VISIBLE, 0, nullptr, true, true, rc, VXWndRef())) {
        VXMessageWnd::DeleteWhenIdle(pWnd);
        return nullptr;
    }
    const HWND hWnd = pWnd->GetHwnd();
    // Once set, the region belongs to the system, so it is not deleted here.
    SetWindowRgn(hWnd, CreateEllipticRgn(0, 0, c_nSize, c_nSize), FALSE);
    if (const HWND hTarget = refTarget.GetHwnd(); hTarget && ::IsWindow(hTarget))
        ::SetFocus(hTarget);
    ::SetCapture(hWnd);
    g_pAutoScrollActive = pWnd;
    // The hooks cover this thread alone, and their procedures read g_pAutoScrollActive, which is
    // therefore set first.
    pWnd->m_hKeyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
    pWnd->m_hMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    // The images and the divisor must be ready before UpdateSteps, which shows a cursor and
    // divides. The pointer is read afresh, since it may have left ptStart by now.
    pWnd->BuildImages();
    pWnd->m_nDivisor = nDivisor > 0 ? nDivisor : 1;
    POINT pt{};
    ::GetCursorPos(&pt);
    pWnd->UpdateSteps(VXPoint(pt.x, pt.y));
    ::SetTimer(hWnd, c_nTimer, nPeriod, nullptr);
    return pWnd;
}

// A slot for a direction that is not allowed is left unfilled; ComputeSteps does not choose such a
// cursor.
void VXMiddleScrollWnd::BuildImages()
{
    const bool bVertical = (m_nDirections & c_nVertical) != 0;
    const bool bHorizontal = (m_nDirections & c_nHorizontal) != 0;
    const CAutoScrollShape neutral = AutoScrollNeutralShape(bVertical, bHorizontal);
    m_hIcon = AutoScrollImage(neutral, true);
    m_ahCursors[CursorNeutral] = AutoScrollCursor(neutral);
    const auto straight = [&](ECursor eCursor, int nDirX, int nDirY) {
        CAutoScrollShape shape{};
        AutoScrollAddDiamond(shape);
        AutoScrollAddTriangle(shape, nDirX, nDirY, kAutoScrollNearTip);
        m_ahCursors[eCursor] = AutoScrollCursor(shape);
    };
    const auto diagonal = [&](ECursor eCursor, int nDirX, int nDirY) {
        CAutoScrollShape shape{};
        AutoScrollAddDiamond(shape);
        AutoScrollAddCorner(shape, nDirX, nDirY);
        m_ahCursors[eCursor] = AutoScrollCursor(shape);
    };
    if (bVertical) {
        straight(CursorUp, 0, -1);
        straight(CursorDown, 0, 1);
    }
    if (bHorizontal) {
        straight(CursorLeft, -1, 0);
        straight(CursorRight, 1, 0);
    }
    if (bVertical && bHorizontal) {
        diagonal(CursorUpLeft, -1, -1);
        diagonal(CursorUpRight, 1, -1);
        diagonal(CursorDownRight, 1, 1);
        diagonal(CursorDownLeft, -1, 1);
    }
}

void VXMiddleScrollWnd::DestroyImages()
{
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    // The pointer must not keep a cursor that is gone: the arrow until a window sets its own.
    const HCURSOR hShown = ::GetCursor();
    for (HCURSOR& hCursor : m_ahCursors) {
        if (hCursor && hCursor == hShown)
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        if (hCursor)
            DestroyCursor(hCursor);
        hCursor = nullptr;
    }
}

HCURSOR VXMiddleScrollWnd::GetCursorHandle(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(std::size(m_ahCursors)) ? m_ahCursors[nIndex] : nullptr;
}

// Sets the cursor by hand, because Windows sends no WM_SETCURSOR while the mouse is captured.
void VXMiddleScrollWnd::UpdateSteps(VXPoint ptCursor)
{
    ComputeSteps(ptCursor);
    if (const HCURSOR hCursor = GetCursorHandle(m_nCursor))
        ::SetCursor(hCursor);
}

bool VXMiddleScrollWnd::OnSetCursor(const VXWndRef&, int, UINT)
{
    if (const HCURSOR hCursor = GetCursorHandle(m_nCursor))
        ::SetCursor(hCursor);
    return true;
}

// Example with both directions and divisor 10: if an offset of (0, 60) is beyond the dead zone, it
// gives CursorDown and a vertical step of 6; if (-40, 60) is outside it on both axes, the result
// is CursorDownLeft with steps -4 and 6.
void VXMiddleScrollWnd::ComputeSteps(VXPoint ptCursor)
{
    m_nHorizontalStep = 0;
    m_nVerticalStep = 0;
    const int dx = ptCursor.x - m_ptStart.x;
    const int dy = ptCursor.y - m_ptStart.y;
    const bool bNearX = std::abs(dx) <= c_nDeadZone;
    const bool bNearY = std::abs(dy) <= c_nDeadZone;
    const bool bVertical = (m_nDirections & c_nVertical) != 0;
    const bool bHorizontal = (m_nDirections & c_nHorizontal) != 0;
    const auto horizontal = [&] {
        m_nCursor = dx <= 0 ? CursorLeft : CursorRight;
        m_nHorizontalStep = AutoScrollStep(dx, m_nDivisor);
    };
    m_nCursor = CursorNeutral;
    if (bVertical && !bHorizontal) {
        // Moving sideways scrolls nothing here but still counts as movement, so letting the button
        // go then ends the scroll.
        if (!bNearX)
            m_bMoved = 1;
        if (!bNearY) {
            m_nCursor = dy <= 0 ? CursorUp : CursorDown;
            m_nVerticalStep = AutoScrollStep(dy, m_nDivisor);
        }
        return;
    }
    if (bHorizontal && !bVertical) {
        if (!bNearY)
            m_bMoved = 1;
        if (!bNearX)
            horizontal();
        return;
    }
    if (bNearX && bNearY)
        return;
    if (bNearY) {
        horizontal();
        return;
    }
    if (bNearX) {
        m_nCursor = dy <= 0 ? CursorUp : CursorDown;
    } else {
        if (dy <= 0)
            m_nCursor = dx <= 0 ? CursorUpLeft : CursorUpRight;
        else
            m_nCursor = dx <= 0 ? CursorDownLeft : CursorDownRight;
        m_nHorizontalStep = AutoScrollStep(dx, m_nDivisor);
    }
    m_nVerticalStep = AutoScrollStep(dy, m_nDivisor);
}

void VXMiddleScrollWnd::OnTimer(UINT_PTR nId)
{
    if (nId != c_nTimer) {
        VXWnd::OnTimer(nId);
        return;
    }
    if ((m_nHorizontalStep != 0 || m_nVerticalStep != 0) && m_pSink) {
        m_bMoved = 1;
        m_pSink->Scroll(m_nHorizontalStep, m_nVerticalStep);
    }
}

void VXMiddleScrollWnd::OnMouseMove(VXPoint pt)
{
    // The point is relative to this window and can lie outside it under capture, while m_ptStart
    // is in screen coordinates.
    POINT ptScreen = pt.ToPOINT();
    ::ClientToScreen(GetHwnd(), &ptScreen);
    UpdateSteps(VXPoint(ptScreen.x, ptScreen.y));
    VXWnd::OnMouseMove(pt);
}

void VXMiddleScrollWnd::OnButtonDown()
{
    ReleaseCapture();
}

void VXMiddleScrollWnd::OnButtonUp()
{
    // This gives two ways to scroll: a click released without movement leaves the scroll running
    // until the next press, and a button held while scrolling ends it on release.
    if (m_bMoved)
        ReleaseCapture();
}

void VXMiddleScrollWnd::OnLButtonDown(VXPoint)
{
    OnButtonDown();
}
void VXMiddleScrollWnd::OnLButtonUp(VXPoint)
{
    OnButtonUp();
}
void VXMiddleScrollWnd::OnMButtonDown(VXPoint)
{
    OnButtonDown();
}
void VXMiddleScrollWnd::OnMButtonUp(VXPoint)
{
    OnButtonUp();
}
void VXMiddleScrollWnd::OnRButtonDown(VXPoint)
{
    OnButtonDown();
}
void VXMiddleScrollWnd::OnRButtonUp(VXPoint)
{
    OnButtonUp();
}
void VXMiddleScrollWnd::OnXButtonDown(VXPoint, UINT)
{
    OnButtonDown();
}
void VXMiddleScrollWnd::OnXButtonUp(VXPoint, UINT)
{
    OnButtonUp();
}

void VXMiddleScrollWnd::OnCaptureChanged(const VXWndRef&)
{
    // Buttons, keys, the wheel and another window taking the capture all end the scroll through
    // this handler.
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        Destroy();
}

void VXMiddleScrollWnd::OnDestroy()
{
    VXWnd::OnDestroy();
    if (m_hKeyboardHook)
        UnhookWindowsHookEx(m_hKeyboardHook);
    if (m_hMouseHook)
        UnhookWindowsHookEx(m_hMouseHook);
    m_hKeyboardHook = m_hMouseHook = nullptr;
    if (g_pAutoScrollActive == this)
        g_pAutoScrollActive = nullptr;
    ::KillTimer(GetHwnd(), c_nTimer);
    DestroyImages();
}

void VXMiddleScrollWnd::OnDestroyed()
{
    // Deferred, because handlers of this object can still be on the call stack while its window
    // goes away.
    VXMessageWnd::DeleteWhenIdle(this);
}

void VXMiddleScrollWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    const HDC hDC = pPaint->hdc;
    const HBRUSH hBrush = CreateSolidBrush(static_cast<COLORREF>(GetProductInfoInt(5)));
    const HGDIOBJ hOld = SelectObject(hDC, hBrush);
    Ellipse(hDC, 1, 1, 34, 34);
    SelectObject(hDC, hOld);
    DeleteObject(hBrush);
    if (m_hIcon)
        DrawIconEx(hDC, 1, 1, m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

LRESULT CALLBACK VXMiddleScrollWnd::KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    VXMiddleScrollWnd* pWnd = g_pAutoScrollActive;
    // The result is fetched before ReleaseCapture, which leads to the window's destruction and the
    // removal of this hook. Key presses and releases alike end the scroll, yet the key still goes
    // on to its window.
    const LRESULT nResult = CallNextHookEx(pWnd ? pWnd->m_hKeyboardHook : nullptr, nCode, wParam, lParam);
    if (nCode >= 0 && pWnd)
        ReleaseCapture();
    return nResult;
}

LRESULT CALLBACK VXMiddleScrollWnd::MouseHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    VXMiddleScrollWnd* pWnd = g_pAutoScrollActive;
    // A non-zero result drops the wheel message, so the turn that ends the scroll does not move
    // the view as well.
    if (nCode >= 0 && pWnd && wParam == WM_MOUSEWHEEL) {
        ReleaseCapture();
        return 1;
    }
    return CallNextHookEx(pWnd ? pWnd->m_hMouseHook : nullptr, nCode, wParam, lParam);
}
