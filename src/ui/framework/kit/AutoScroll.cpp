#include "ui/framework/kit/AutoScroll.h"

#include <cstdlib>

#include "platform/base/ThreadId.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Hook.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/tools/ProductInfo.h"

namespace {

VXMiddleScrollWnd* g_pAutoScrollActive = nullptr;

// Cursor ids handed to the window system: a private range, one per direction.
constexpr int kAutoScrollCursorBase = 0x8170;

int AutoScrollStep(int nDistance, int nDivisor)
{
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
    if (!VXWnd::Create(pWnd, WS_EX_NOACTIVATE, kVXMiddleScrollClassName, u"", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                       true, rc, VXWndRef())) {
        VXMessageWnd::DeleteWhenIdle(pWnd);
        return nullptr;
    }
    const HWND hWnd = pWnd->GetHwnd();
    SetWindowRgn(hWnd, CreateEllipticRgn(0, 0, c_nSize, c_nSize), FALSE);
    if (const HWND hTarget = refTarget.GetHwnd(); hTarget && ::IsWindow(hTarget))
        ::SetFocus(hTarget);
    ::SetCapture(hWnd);
    g_pAutoScrollActive = pWnd;
    pWnd->m_hKeyboardHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
    pWnd->m_hMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    pWnd->m_nDivisor = nDivisor > 0 ? nDivisor : 1;
    POINT pt{};
    ::GetCursorPos(&pt);
    pWnd->UpdateSteps(VXPoint(pt.x, pt.y));
    ::SetTimer(hWnd, c_nTimer, nPeriod, nullptr);
    return pWnd;
}

void VXMiddleScrollWnd::UpdateSteps(VXPoint ptCursor)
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

int VXMiddleScrollWnd::GetCursorId(VXPoint)
{
    return kAutoScrollCursorBase + m_nCursor;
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
}

void VXMiddleScrollWnd::OnDestroyed()
{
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
    // The direction triangles (11 wide, 6 rows) and the centre diamond, in dark grey.
    const HBRUSH hGlyph = CreateSolidBrush(RGB(128, 128, 128));
    const auto fill = [&](int l, int t, int r, int b) {
        RECT rc{l, t, r, b};
        FillRect(hDC, &rc, hGlyph);
    };
    const int c = c_nSize / 2;
    for (int i = 0; i < 6; ++i) {
        if (m_nDirections & c_nVertical) {
            fill(c - i, 4 + i, c + i + 1, 5 + i);
            fill(c - i, c_nSize - 5 - i, c + i + 1, c_nSize - 4 - i);
        }
        if (m_nDirections & c_nHorizontal) {
            fill(4 + i, c - i, 5 + i, c + i + 1);
            fill(c_nSize - 5 - i, c - i, c_nSize - 4 - i, c + i + 1);
        }
    }
    for (int i = 0; i < 3; ++i)
        fill(c - i, c - 2 + i, c + i + 1, c - 1 + i), fill(c - i, c + 2 - i, c + i + 1, c + 3 - i);
    DeleteObject(hGlyph);
}

LRESULT CALLBACK VXMiddleScrollWnd::KeyboardHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    VXMiddleScrollWnd* pWnd = g_pAutoScrollActive;
    const LRESULT nResult = CallNextHookEx(pWnd ? pWnd->m_hKeyboardHook : nullptr, nCode, wParam, lParam);
    if (nCode >= 0 && pWnd)
        ReleaseCapture();
    return nResult;
}

LRESULT CALLBACK VXMiddleScrollWnd::MouseHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    VXMiddleScrollWnd* pWnd = g_pAutoScrollActive;
    if (nCode >= 0 && pWnd && wParam == WM_MOUSEWHEEL) {
        ReleaseCapture();
        return 1;
    }
    return CallNextHookEx(pWnd ? pWnd->m_hMouseHook : nullptr, nCode, wParam, lParam);
}
