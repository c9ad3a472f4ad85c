/*
 * Scrolls a hosted window by moving it inside an inner window that clips it, with bars and a
 * corner grip beside it. ScrollContainerLayout computes all rectangles from sizes and scroll
 * positions alone; Layout feeds it the current values and applies the result to the windows.
 * Scroll messages, the wheel, resizing and the setters all end in Layout, which is also where
 * positions get clamped. SetContentSize only stores its values, so it has to be followed by
 * SetRect or another call that lays out.
 */
#include "ui/main/actionwindow/ScrollContainerWnd.h"

#include <algorithm>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"

namespace {

// A strip narrower or lower than this gets no bar.
constexpr int kMinimumBarArea = 40;
constexpr int kVerticalLineStep = 8;
// The value of Win32's SB_THUMBPOSITION, the one scroll code to which the container reacts by
// moving the content.
constexpr int kThumbPosition = 4;
// One wheel notch, as Win32 defines it in WHEEL_DELTA.
constexpr int kWheelStep = 120;

// Fills one axis and clamps its position; true when the content is larger than the view.
bool FillAxis(SScrollAxis& axis, int nContent, int nVisible, int& nScroll)
{
    // A content size of -1 means fit to the view, so it never scrolls. When the content fits, the
    // position returns to 0; otherwise a position kept from a smaller view would leave the content
    // shifted. For content 500 in a view of 300, a position of 260 is clamped to 200.
    if (nContent == -1 || nContent - nVisible <= 0) {
        nScroll = 0;
        axis = SScrollAxis{};
        return false;
    }
    nScroll = std::clamp(nScroll, 0, nContent - nVisible);
    axis = SScrollAxis{nContent, nVisible, nScroll};
    return true;
}

bool IsEmpty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

SCROLLINFO MakeScrollInfo(const SScrollAxis& axis)
{
    // An axis whose content fits arrives here all zero, which leaves the bar nothing to scroll.
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    info.nMin = 0;
    info.nMax = axis.range;
    info.nPage = static_cast<UINT>(axis.page);
    info.nPos = axis.position;
    info.nTrackPos = axis.position;
    return info;
}

} // namespace

// Example: client 200 x 300, content -1 x 500, scrollY 260, bar width 16. The vertical axis
// becomes range 500, page 300, position 200; the bar covers x 184 to 200, the inner area is 184
// wide, and the hosted window is 184 x 500 at (0, -200).
SScrollContainerPlacement ScrollContainerLayout(const RECT& rcClient, int nContentWidth, int nContentHeight,
                                                int& nScrollX, int& nScrollY, int nVBarWidth, int nHBarHeight)
{
    SScrollContainerPlacement placement;
    const int nClientWidth = rcClient.right - rcClient.left;
    const int nClientHeight = rcClient.bottom - rcClient.top;
    const bool bVertical = FillAxis(placement.vertical, nContentHeight, nClientHeight, nScrollY);
    const bool bHorizontal = FillAxis(placement.horizontal, nContentWidth, nClientWidth, nScrollX);
    RECT rc = rcClient;
    if (rc.bottom - rc.top > kMinimumBarArea && bVertical) {
        placement.vBar = RECT{rc.right - nVBarWidth, rc.top, rc.right, rc.bottom};
        rc.right -= nVBarWidth;
    }
    // Measured after the vertical bar has taken its strip: in a client 50 wide, a bar of 16 leaves
    // 34, too narrow for a horizontal bar, however wide the content is.
    if (rc.right - rc.left > kMinimumBarArea && bHorizontal) {
        placement.hBar = RECT{rc.left, rc.bottom - nHBarHeight, rc.right, rc.bottom};
        rc.bottom -= nHBarHeight;
    }
    // The vertical bar was placed at full height before the horizontal one was known, so with both
    // present it is cut back to leave the corner to the grip. With one bar or none, the grip
    // rectangle stays empty.
    if (!IsEmpty(placement.vBar) && !IsEmpty(placement.hBar)) {
        placement.grip = RECT{placement.vBar.left, placement.hBar.top, rcClient.right, rcClient.bottom};
        placement.vBar.bottom = placement.grip.top;
        placement.hBar.right = placement.grip.left;
    }
    placement.inner = rc;
    const int nInnerWidth = rc.right - rc.left;
    const int nInnerHeight = rc.bottom - rc.top;
    // The hosted window is never smaller than the inner area, so a small page still fills it. An
    // axis of -1 takes exactly the inner size, which already excludes the bars.
    placement.hosted = SIZE{std::max(nContentWidth == -1 ? nInnerWidth : nContentWidth, nInnerWidth),
                            std::max(nContentHeight == -1 ? nInnerHeight : nContentHeight, nInnerHeight)};
    placement.hostedAt = POINT{-nScrollX, -nScrollY};
    return placement;
}

CScrollContainerWnd::CScrollContainerWnd() = default;

CScrollContainerWnd::~CScrollContainerWnd() = default;

// Returns 1 in every case. If the container window can't be created, hosted stays unset and Layout
// does nothing.
int CScrollContainerWnd::Create(const VXWndRef& refParent, const VXWndRef& refHosted)
{
    if (!VXWnd::CreateChildWindow(this, CWString(), kScrollContainerClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  VXRect(), refParent))
        return 1;
    inner = MakeVXWnd<VXWnd>();
    if (!VXWnd::CreateChildWindow(inner.get(), CWString(), kScrollContainerClassName,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(), VXWndRef::FromWnd(this)))
        inner.reset();
    hosted = refHosted;
    // As a child of the inner window, the hosted window is clipped to it, so parts scrolled out of
    // view don't paint over the bars.
    if (inner && refHosted.GetHwnd())
        ::SetParent(refHosted.GetHwnd(), inner->GetHwnd());
    return 1;
}

// Redrawing is off during the move and the layout so that the intermediate positions are not
// painted. Layout is called even if the rectangle is unchanged, which lets a content size stored
// just before take effect.
void CScrollContainerWnd::SetRect(const VXRect& rc)
{
    if (!IsWindow())
        return;
    ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    SetWindowPosRect(VXWndRef(), rc, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint by itself, so the area is invalidated explicitly.
    InvalidateRect(nullptr, false);
}

void CScrollContainerWnd::SetContentSize(int nWidth, int nHeight)
{
    contentWidth = nWidth;
    contentHeight = nHeight;
}

// Positions are stored unclamped. Without bRelayout, the getters can return a value beyond the
// content until the next Layout corrects it.
void CScrollContainerWnd::SetScrollPosition(int x, int y, bool bRelayout)
{
    if (x != -1)
        scrollX = x;
    if (y != -1)
        scrollY = y;
    if (bRelayout)
        Layout();
}

void CScrollContainerWnd::CreateBars()
{
    const VXWndRef refSelf = VXWndRef::FromWnd(this);
    hBar = MakeVXWnd<VXScrollBar>();
    hBar->Create(true, refSelf, refSelf);
    vBar = MakeVXWnd<VXScrollBar>();
    vBar->lineStep = kVerticalLineStep;
    vBar->Create(false, refSelf, refSelf);
    grip = MakeVXWnd<VXSizeGrip>();
    VXWnd::CreateChildWindow(grip.get(), CWString(), kVXScrollBarClassName, WS_CHILD, VXRect(), refSelf);
    barsCreated = true;
}

void CScrollContainerWnd::Layout()
{
    // Moving windows sends size messages synchronously, which can lead back here through
    // LayoutChildren; the flag turns such nested calls away.
    if (!hosted.GetHwnd() || !IsWindow() || m_bInLayout)
        return;
    m_bInLayout = true;
    // The bars are created on the first real layout and must exist before the placement is
    // computed, as it needs their thickness.
    if (!barsCreated)
        CreateBars();
    const VXRect rcClient = GetClientRect();
    // scrollX and scrollY are passed by reference and come back clamped, so after the view grows
    // the stored positions match what is shown.
    const SScrollContainerPlacement placement = ScrollContainerLayout(
        rcClient.ToRECT(), contentWidth, contentHeight, scrollX, scrollY, vBar->GetThickness(), hBar->GetThickness());
    int bLayout = 0;
    // The bars judge their own length against the area they may take.
    vBar->IsShown(&rcClient, true);
    hBar->IsShown(&rcClient, true);
    const SCROLLINFO vInfo = MakeScrollInfo(placement.vertical);
    const SCROLLINFO hInfo = MakeScrollInfo(placement.horizontal);
    vBar->SetScrollInfo(&vInfo, &bLayout);
    hBar->SetScrollInfo(&hInfo, &bLayout);
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(vBar.get()), VXRect(placement.vBar));
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(hBar.get()), VXRect(placement.hBar));
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(grip.get()), VXRect(placement.grip));
    if (inner)
        inner->SetWindowPosRect(VXWndRef(), VXRect(placement.inner), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(hosted.GetHwnd(), nullptr, placement.hostedAt.x, placement.hostedAt.y, placement.hosted.cx,
                   placement.hosted.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(m_hWnd);
    // Cleared only after the immediate repaint, so a layout request raised while painting is
    // ignored as well.
    m_bInLayout = false;
}

void CScrollContainerWnd::LayoutChildren(VXLayoutRect& /*area*/)
{
    Layout();
}

void CScrollContainerWnd::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    // The position is read from the bar, not from nPosition, because WM_VSCROLL carries only 16
    // bits of it. Other scroll codes go straight to the base.
    if (nCode == kThumbPosition && vBar) {
        scrollY = vBar->GetPos();
        Layout();
    }
    VXLayoutWnd::OnVScroll(nCode, nPosition, refScrollBar);
}

void CScrollContainerWnd::OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    // Same rule as in OnVScroll, for the horizontal axis.
    if (nCode == kThumbPosition && hBar) {
        scrollX = hBar->GetPos();
        Layout();
    }
    VXLayoutWnd::OnHScroll(nCode, nPosition, refScrollBar);
}

void CScrollContainerWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    // The wheel drives the vertical bar while it is visible, otherwise the horizontal one.
    VXScrollBar* pBar = vBar && vBar->IsVisible() ? vBar.get() : hBar.get();
    if (pBar) {
        // Whole notches only: the bar steps by the distance divided by 120, toward zero.
        const int nDistance = static_cast<short>(nDelta & 0xFFFF);
        // The low word is signed: 0xFF88 is -120, one notch. A distance of -300 gives -2 steps and
        // scrolls by -240, while 90 gives 0 and leaves the bar alone. The stored scroll position
        // changes only when the bar reports back through OnVScroll or OnHScroll.
        const int nSteps = nDistance / kWheelStep;
        if (nSteps != 0)
            pBar->ScrollByWheel(nSteps * kWheelStep);
    }
    if (AllowDefaultProcessing())
        VXLayoutWnd::OnMouseWheel(nDelta, ptClient);
}

void CScrollContainerWnd::OnDestroy()
{
    // The container's own child windows are released before the base handles the destruction. The
    // hosted window is only referenced, not owned, so it is not released here.
    grip.reset();
    vBar.reset();
    hBar.reset();
    inner.reset();
    VXLayoutWnd::OnDestroy();
}
