/*
 * Turns mouse moves with a button held into either a rubber-band selection or an item drag.
 * OnMouseMove makes that choice once the pointer leaves the pressed item or part. From then on,
 * moves and timer ticks both go to UpdateLasso, which scrolls, reselects and repaints. The
 * rectangle is kept in content coordinates, so its start stays on the same content while the view
 * scrolls; GetOverlayRect converts it for painting. EndLasso must run to stop the timer and clear
 * the frame.
 */
#include "ui/framework/ItemViewLasso.h"

#include <algorithm>
#include <climits>

#include "core/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

VXItemViewLasso::~VXItemViewLasso()
{
    HWND hWnd = m_view.GetHwnd();
    if (m_bLassoActive && hWnd && IsWindow(hWnd))
        KillTimer(hWnd, kLassoTimer);
}

VXItemRect VXItemViewLasso::PointToContent(POINT pt)
{
    const VXRect rcItems = m_view.GetItemsArea();
    const int64_t x = static_cast<int64_t>(pt.x) - rcItems.left + m_view.GetScrollX();
    const int64_t y = static_cast<int64_t>(pt.y) - rcItems.top + m_view.GetScrollY();
    return VXItemRect{x, y, x, y};
}

// Reads the buttons OnMouseMove has just stored, so they must be set first. With both buttons held
// the left button's rule decides: a press on an already selected item gives 0 here, which leaves
// the move free to become a drag.
int VXItemViewLasso::CanStartLasso(POINT)
{
    if (!m_bLassoEnabled)
        return 0;
    if (m_nButtons & MK_LBUTTON)
        return m_bLassoLeftButton && !m_press.bWasSelected ? 1 : 0;
    return (m_nButtons & MK_RBUTTON) ? 1 : 0;
}

void VXItemViewLasso::OnMouseMove(WPARAM nFlags, POINT pt)
{
    if (m_bLassoActive) {
        UpdateLasso(pt);
        return;
    }
    // Windows also sends move messages when the pointer has not moved; those must not start
    // anything.
    const bool bMoved = !m_bHaveLastMove || pt.x != m_ptLastMove.x || pt.y != m_ptLastMove.y;
    m_bHaveLastMove = true;
    m_ptLastMove = pt;
    m_nButtons = nFlags;
    if (!bMoved || !m_press.bPending || !(nFlags & (MK_LBUTTON | MK_RBUTTON)))
        return;
    int nPart = 0;
    VXViewItem* pItem = m_view.HitTest(pt.x, pt.y, &nPart, 0);
    if (pItem == m_press.pItem && nPart == m_press.nPart)
        return;
    // No pixel threshold: leaving the pressed item or part with a button held decides.
    if (CanStartLasso(m_press.pt)) {
        // Left and top stay at the press point while right and bottom follow the pointer, so right
        // may be less than left.
        m_rcLasso = PointToContent(m_press.pt);
        m_bLassoAdds = (nFlags & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0 ? 1 : 0;
        m_bLassoActive = 1;
        if (HWND hWnd = m_view.GetHwnd(); hWnd && IsWindow(hWnd))
            SetTimer(hWnd, kLassoTimer, kLassoPeriod, nullptr);
        return;
    }
    if (!m_press.pItem || !CanStartDrag(m_press.pt))
        return;
    m_view.GetSelectedItems(m_aDragItems);
    if (m_aDragItems.empty())
        return;
    // Cleared before the call, so moves that arrive while BeginDrag runs cannot start a second
    // drag.
    m_press.bPending = 0;
    BeginDrag(m_aDragItems);
}

void VXItemViewLasso::RefreshWindow()
{
    HWND hWnd = m_view.GetHwnd();
    if (!hWnd || !IsWindow(hWnd))
        return;
    InvalidateRect(hWnd, nullptr, FALSE);
    UpdateWindow(hWnd);
}

void VXItemViewLasso::UpdateLasso(POINT pt)
{
    const VXItemRect rcPoint = PointToContent(pt);
    const VXItemRect rcNew{m_rcLasso.left, m_rcLasso.top, rcPoint.right, rcPoint.bottom};
    const bool bChanged = !(rcNew == m_rcLasso);
    // When adding, the old rectangle's items are deselected first, so that items drop out again as
    // the lasso shrinks.
    if (bChanged && m_bLassoAdds)
        m_view.SelectItemsInRect(m_rcLasso, 1, 0);
    // Runs even for an unchanged rectangle. The point was taken before this scroll: with the
    // pointer still, content y 130 becomes 146 on the next tick after scrolling 16 down, and the
    // lasso grows.
    m_view.ScrollRectIntoView(rcPoint.left, rcPoint.top, rcPoint.right, rcPoint.bottom, 0, kLassoScrollMargin);
    if (!bChanged)
        return;
    m_rcLasso = rcNew;
    m_view.SelectItemsInRect(rcNew, m_bLassoAdds, 1);
    RefreshWindow();
}

bool VXItemViewLasso::OnTimer(UINT_PTR nId)
{
    if (nId != kLassoTimer)
        return false;
    HWND hWnd = m_view.GetHwnd();
    POINT pt{};
    if (m_bLassoActive && hWnd && GetCursorPos(&pt) && ScreenToClient(hWnd, &pt))
        UpdateLasso(pt);
    // A tick already queued when the timer was killed is still consumed, without effect.
    return true;
}

int VXItemViewLasso::EndLasso()
{
    if (!m_bLassoActive)
        return 0;
    m_press.pItem = nullptr;
    m_press.nPart = -1;
    m_bLassoActive = 0;
    HWND hWnd = m_view.GetHwnd();
    if (hWnd && IsWindow(hWnd))
        KillTimer(hWnd, kLassoTimer);
    // The lasso is already inactive here, so GetOverlayRect returns an empty rectangle to this
    // call and to the repaint below.
    OnLassoEnded();
    if (hWnd && IsWindow(hWnd))
        InvalidateRect(hWnd, nullptr, FALSE);
    return 1;
}

bool VXItemViewLasso::OnButtonUp()
{
    if (!EndLasso())
        return false;
    m_press.bClickConsumed = 1;
    return true;
}

int VXItemViewLasso::AutoScrollTo(POINT pt, int bThrottle)
{
    const uint64_t nNow = CClock::Get().GetTickCount64();
    // Only throttled calls that really scrolled start the interval; a call at the scroll limit
    // does not delay the next one.
    if (bThrottle && m_bAutoScrolled && nNow - m_nLastAutoScroll < kAutoScrollInterval)
        return 0;
    const int64_t nBeforeX = m_view.GetScrollX();
    const int64_t nBeforeY = m_view.GetScrollY();
    const VXItemRect rc = PointToContent(pt);
    m_view.ScrollRectIntoView(rc.left, rc.top, rc.right, rc.bottom, 0, kLassoScrollMargin);
    const bool bScrolled = m_view.GetScrollX() != nBeforeX || m_view.GetScrollY() != nBeforeY;
    if (bScrolled && bThrottle) {
        m_bAutoScrolled = true;
        m_nLastAutoScroll = nNow;
    }
    return bScrolled ? 1 : 0;
}

VXRect VXItemViewLasso::GetOverlayRect()
{
    if (!m_bLassoActive)
        return VXRect();
    // Dragging up from y 300 to y 120 stores top 300 and bottom 120; here they become 120 and 300.
    const VXItemRect rcNormal{std::min(m_rcLasso.left, m_rcLasso.right), std::min(m_rcLasso.top, m_rcLasso.bottom),
                              std::max(m_rcLasso.left, m_rcLasso.right), std::max(m_rcLasso.top, m_rcLasso.bottom)};
    const VXItemRect rcClient = m_view.ToClientRect(rcNormal, 1, 1);
    const VXRect rcItems = m_view.GetItemsArea();
    // The slack puts the edges of a lasso that runs past the items area outside it, not on its
    // border.
    const VXItemRect rcLimit{rcItems.left - kOverlaySlack, rcItems.top - kOverlaySlack, rcItems.right + kOverlaySlack,
                             rcItems.bottom + kOverlaySlack};
    const auto toInt = [](int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, INT_MIN, INT_MAX)); };
    return VXRect(toInt(std::max(rcClient.left, rcLimit.left)), toInt(std::max(rcClient.top, rcLimit.top)),
                  toInt(std::min(rcClient.right, rcLimit.right)), toInt(std::min(rcClient.bottom, rcLimit.bottom)));
}
