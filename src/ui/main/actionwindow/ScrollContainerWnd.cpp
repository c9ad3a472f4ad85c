#include "ui/main/actionwindow/ScrollContainerWnd.h"

#include <algorithm>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"

namespace {

// A strip narrower or lower than this gets no bar.
constexpr int kMinimumBarArea = 40;
constexpr int kVerticalLineStep = 8;
constexpr int kThumbPosition = 4;
constexpr int kWheelStep = 120;

// Fills one axis and clamps its position; true when the content is larger than the view.
bool FillAxis(SScrollAxis& axis, int nContent, int nVisible, int& nScroll)
{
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
    if (rc.right - rc.left > kMinimumBarArea && bHorizontal) {
        placement.hBar = RECT{rc.left, rc.bottom - nHBarHeight, rc.right, rc.bottom};
        rc.bottom -= nHBarHeight;
    }
    if (!IsEmpty(placement.vBar) && !IsEmpty(placement.hBar)) {
        placement.grip = RECT{placement.vBar.left, placement.hBar.top, rcClient.right, rcClient.bottom};
        placement.vBar.bottom = placement.grip.top;
        placement.hBar.right = placement.grip.left;
    }
    placement.inner = rc;
    const int nInnerWidth = rc.right - rc.left;
    const int nInnerHeight = rc.bottom - rc.top;
    placement.hosted = SIZE{std::max(nContentWidth == -1 ? nInnerWidth : nContentWidth, nInnerWidth),
                            std::max(nContentHeight == -1 ? nInnerHeight : nContentHeight, nInnerHeight)};
    placement.hostedAt = POINT{-nScrollX, -nScrollY};
    return placement;
}

CScrollContainerWnd::CScrollContainerWnd() = default;

CScrollContainerWnd::~CScrollContainerWnd() = default;

int CScrollContainerWnd::Create(const VXWndRef& refParent, const VXWndRef& refHosted)
{
    if (!VXWnd::CreateChildWindow(this, CWString(), kScrollContainerClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                  VXRect(), refParent))
        return 1;
    m_spInner = MakeVXWnd<VXWnd>();
    if (!VXWnd::CreateChildWindow(m_spInner.get(), CWString(), kScrollContainerClassName,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(), VXWndRef::FromWnd(this)))
        m_spInner.reset();
    m_refHosted = refHosted;
    if (m_spInner && refHosted.GetHwnd())
        ::SetParent(refHosted.GetHwnd(), m_spInner->GetHwnd());
    return 1;
}

void CScrollContainerWnd::SetRect(const VXRect& rc)
{
    if (!IsWindow())
        return;
    ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    SetWindowPosRect(VXWndRef(), rc, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(nullptr, false);
}

void CScrollContainerWnd::SetContentSize(int nWidth, int nHeight)
{
    m_nContentWidth = nWidth;
    m_nContentHeight = nHeight;
}

void CScrollContainerWnd::SetScrollPosition(int x, int y, bool bRelayout)
{
    if (x != -1)
        m_nScrollX = x;
    if (y != -1)
        m_nScrollY = y;
    if (bRelayout)
        Layout();
}

void CScrollContainerWnd::CreateBars()
{
    const VXWndRef refSelf = VXWndRef::FromWnd(this);
    m_spHBar = MakeVXWnd<VXScrollBar>();
    m_spHBar->Create(true, refSelf, refSelf);
    m_spVBar = MakeVXWnd<VXScrollBar>();
    m_spVBar->lineStep = kVerticalLineStep;
    m_spVBar->Create(false, refSelf, refSelf);
    m_spGrip = MakeVXWnd<VXSizeGrip>();
    VXWnd::CreateChildWindow(m_spGrip.get(), CWString(), kVXScrollBarClassName, WS_CHILD, VXRect(), refSelf);
    m_bBarsCreated = true;
}

void CScrollContainerWnd::Layout()
{
    if (!m_refHosted.GetHwnd() || !IsWindow() || m_bInLayout)
        return;
    m_bInLayout = true;
    if (!m_bBarsCreated)
        CreateBars();
    const VXRect rcClient = GetClientRect();
    const SScrollContainerPlacement placement = ScrollContainerLayout(
        rcClient.ToRECT(), m_nContentWidth, m_nContentHeight, m_nScrollX, m_nScrollY, m_spVBar->GetThickness(),
        m_spHBar->GetThickness());
    int bLayout = 0;
    // The bars judge their own length against the area they may take.
    m_spVBar->IsShown(&rcClient, true);
    m_spHBar->IsShown(&rcClient, true);
    const SCROLLINFO vInfo = MakeScrollInfo(placement.vertical);
    const SCROLLINFO hInfo = MakeScrollInfo(placement.horizontal);
    m_spVBar->SetScrollInfo(&vInfo, &bLayout);
    m_spHBar->SetScrollInfo(&hInfo, &bLayout);
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(m_spVBar.get()), VXRect(placement.vBar));
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(m_spHBar.get()), VXRect(placement.hBar));
    VXScrollBarSet::PlaceChildWindow(VXWndRef::FromWnd(m_spGrip.get()), VXRect(placement.grip));
    if (m_spInner)
        m_spInner->SetWindowPosRect(VXWndRef(), VXRect(placement.inner), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_refHosted.GetHwnd(), nullptr, placement.hostedAt.x, placement.hostedAt.y, placement.hosted.cx,
                   placement.hosted.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(m_hWnd);
    m_bInLayout = false;
}

void CScrollContainerWnd::LayoutChildren(VXLayoutRect& /*area*/)
{
    Layout();
}

void CScrollContainerWnd::OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    if (nCode == kThumbPosition && m_spVBar) {
        m_nScrollY = m_spVBar->GetPos();
        Layout();
    }
    VXLayoutWnd::OnVScroll(nCode, nPosition, refScrollBar);
}

void CScrollContainerWnd::OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar)
{
    if (nCode == kThumbPosition && m_spHBar) {
        m_nScrollX = m_spHBar->GetPos();
        Layout();
    }
    VXLayoutWnd::OnHScroll(nCode, nPosition, refScrollBar);
}

void CScrollContainerWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    VXScrollBar* pBar = m_spVBar && m_spVBar->IsVisible() ? m_spVBar.get() : m_spHBar.get();
    if (pBar) {
        // Whole notches only: the bar steps by the distance divided by 120, toward zero.
        const int nDistance = static_cast<short>(nDelta & 0xFFFF);
        const int nSteps = nDistance / kWheelStep;
        if (nSteps != 0)
            pBar->ScrollByWheel(nSteps * kWheelStep);
    }
    if (AllowDefaultProcessing())
        VXLayoutWnd::OnMouseWheel(nDelta, ptClient);
}

void CScrollContainerWnd::OnDestroy()
{
    m_spGrip.reset();
    m_spVBar.reset();
    m_spHBar.reset();
    m_spInner.reset();
    VXLayoutWnd::OnDestroy();
}
