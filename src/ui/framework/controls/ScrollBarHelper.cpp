/*
 * Lays up to two scroll bar controls along the edges of a window's layout rectangle and turns
 * scroll codes and wheel turns into positions. SetScroll stores a bar's numbers, Prepare decides
 * from them which bars to show, and Show creates a missing control and hands it the stored
 * numbers. WantsBar reads the stored values, so a changed range has to reach SetScroll before
 * Prepare. Scroll moves the control and the stored position together, while TakeWheel just works
 * out a position and leaves it to the owner to hand it back through SetScroll.
 */
#include "ui/framework/controls/ScrollBarHelper.h"

#include <algorithm>

#include "platform/controls/CommonControls.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWheelNotch = 120;
constexpr int kWheelLinesPerNotch = 3;

int BarThickness(int nBar)
{
    return GetSystemMetrics(nBar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
}

} // namespace

bool VXScrollBarHelper::WantsBar(int nBar, int nLength) const
{
    // The range 0..nMax includes both ends and so holds nMax + 1 units: with a page of 100, nMax
    // 99 fits exactly and needs no bar, nMax 100 does.
    const SBar& bar = m_bars[nBar];
    if (bar.nMode == kVXScrollBarAlways)
        return true;
    if (bar.nMode == kVXScrollBarNever)
        return false;
    // Room for its two arrows at least.
    return bar.nMax >= bar.nPage && nLength >= 2 * BarThickness(nBar);
}

void VXScrollBarHelper::Prepare(HWND hOwner, VXRect& rcLayout, int nModeHorz, int nModeVert)
{
    m_bars[SB_HORZ].nMode = nModeHorz;
    m_bars[SB_VERT].nMode = nModeVert;
    const bool bVert = WantsBar(SB_VERT, rcLayout.Height());
    // The vertical bar is decided first, and the horizontal one gets the width left beside it: 200
    // wide with a 17 wide vertical bar leaves 183.
    const bool bHorz = WantsBar(SB_HORZ, rcLayout.Width() - (bVert ? BarThickness(SB_VERT) : 0));
    if (bHorz) {
        const VXRect rcBar(rcLayout.left, rcLayout.bottom - BarThickness(SB_HORZ),
                           rcLayout.right - (bVert ? BarThickness(SB_VERT) : 0), rcLayout.bottom);
        Show(SB_HORZ, hOwner, rcBar);
        // The vertical bar below is placed in the shortened rectangle, so it ends where this bar
        // begins and the corner between them stays free.
        rcLayout.bottom = rcBar.top;
    } else {
        Hide(SB_HORZ);
    }
    if (bVert) {
        const VXRect rcBar(rcLayout.right - BarThickness(SB_VERT), rcLayout.top, rcLayout.right, rcLayout.bottom);
        Show(SB_VERT, hOwner, rcBar);
        rcLayout.right = rcBar.left;
    } else {
        Hide(SB_VERT);
    }
}

void VXScrollBarHelper::Show(int nBar, HWND hOwner, const VXRect& rc)
{
    SBar& bar = m_bars[nBar];
    if (!bar.hWnd) {
        RegisterStandardControls();
        bar.hWnd = CreateWindowExW(0, WC_SCROLLBARW, u"",
                                   WS_CHILD | WS_VISIBLE | (nBar == SB_VERT ? SBS_VERT : SBS_HORZ), 0, 0, 0, 0, hOwner,
                                   nullptr, nullptr, nullptr);
        if (!bar.hWnd)
            return;
        // Until the control exists SetScroll can only store its numbers, so the new control gets
        // them here.
        SetScroll(nBar, bar.nMax, bar.nPage, bar.nLine, bar.nPos);
    }
    ::MoveWindow(bar.hWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ::ShowWindow(bar.hWnd, SW_SHOWNA);
    bar.bShown = true;
}

void VXScrollBarHelper::Hide(int nBar)
{
    if (m_bars[nBar].hWnd)
        ::ShowWindow(m_bars[nBar].hWnd, SW_HIDE);
    m_bars[nBar].bShown = false;
}

void VXScrollBarHelper::SetScroll(int nBar, int nMax, int nPage, int nLine, int nPos)
{
    SBar& bar = m_bars[nBar];
    bar.nMax = nMax;
    bar.nPage = nPage;
    bar.nLine = nLine;
    bar.nPos = nPos;
    if (!bar.hWnd)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = nMax;
    // SCROLLINFO's page is unsigned, and a negative page would turn into a huge one.
    info.nPage = static_cast<UINT>(std::max(nPage, 0));
    info.nPos = nPos;
    ::SendMessageW(bar.hWnd, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&info));
}

bool VXScrollBarHelper::IsShown(int nBar) const
{
    return m_bars[nBar].bShown;
}

int VXScrollBarHelper::GetWidth(int nBar) const
{
    return IsShown(nBar) ? BarThickness(nBar) : 0;
}

int VXScrollBarHelper::Scroll(int nBar, UINT nCode, UINT nPosition)
{
    SBar& bar = m_bars[nBar];
    if (!bar.hWnd)
        return bar.nPos;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::SendMessageW(bar.hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    int nPos = info.nPos;
    // A line step of 0 or less counts as 1, so that the arrows still move the bar.
    const int nLine = std::max(bar.nLine, 1);
    switch (static_cast<int>(nCode)) {
    case SB_LINEUP:
        nPos -= nLine;
        break;
    case SB_LINEDOWN:
        nPos += nLine;
        break;
    case SB_PAGEUP:
        nPos -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        nPos += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        nPos = static_cast<int>(nPosition);
        break;
    default:
        break;
    }
    if (nPos != info.nPos) {
        info.fMask = SIF_POS;
        info.nPos = nPos;
        // The control answers with the position it accepted. With maximum 100, page 20 and
        // position 75, a page down asks for 95 and comes back as 81, the last position that fills
        // a page.
        nPos = static_cast<int>(::SendMessageW(bar.hWnd, SBM_SETSCROLLINFO, 1, reinterpret_cast<LPARAM>(&info)));
    }
    bar.nPos = nPos;
    return nPos;
}

bool VXScrollBarHelper::TakeWheel(int nDelta, int& nNewPos)
{
    SBar& bar = m_bars[SB_VERT];
    if (!IsShown(SB_VERT))
        return false;
    const int nLines = -nDelta * kWheelLinesPerNotch / kWheelNotch;
    // A turn of 120 gives -3 lines: from position 100 with a line step of 20 that is 40. The inner
    // max keeps clamp's upper bound from falling below its lower one.
    nNewPos = std::clamp(bar.nPos + nLines * bar.nLine, 0, std::max(bar.nMax, 0));
    return true;
}

HWND VXScrollBarHelper::GetHwnd(int nBar) const
{
    return m_bars[nBar].hWnd;
}

void VXScrollBarHelper::Forget()
{
    // The controls are child windows and go with the owner, so nothing is destroyed here. The
    // stored numbers stay and fill the controls that Show makes for a new window.
    for (SBar& bar : m_bars) {
        bar.hWnd = nullptr;
        bar.bShown = false;
    }
}
