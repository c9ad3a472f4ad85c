// The standard scroll bars' state.

#include "platform/window/ScrollBar.h"

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/window/NonClient.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// The caller holds the window lock and uses the result only while holding it. nBar doubles as the
// array index, which is why SB_CTL and SB_BOTH give null, as does an unknown window.
SCROLLINFO* ScrollInfoLocked(HWND hWnd, int nBar)
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return nullptr;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd ? &pWnd->m_aScrollInfo[nBar] : nullptr;
}

void RedrawScrollBar(HWND hWnd)
{
    if (IsWindowVisible(hWnd))
        PaintWindowScrollBars(hWnd);
}

} // namespace

// The result is not clamped: from position 5 a line of 10 up gives -5. Storing it through
// MergeScrollInfo brings it back into range.
std::optional<int> ScrollRequestTarget(int nCode, int nPos, int nLine, int nPage, int nEnd, int nTrack)
{
    switch (nCode) {
    case SB_LINEUP:
        return nPos - nLine;
    case SB_LINEDOWN:
        return nPos + nLine;
    case SB_PAGEUP:
        return nPos - nPage;
    case SB_PAGEDOWN:
        return nPos + nPage;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return nEnd;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return nTrack;
    default:
        return std::nullopt;
    }
}

void MergeScrollInfo(SCROLLINFO& state, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        state.nMin = info.nMin;
        // A reversed range collapses to the single position nMin.
        state.nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        state.nPage = info.nPage;
    if (info.fMask & SIF_POS)
        state.nPos = info.nPos;
    // From here on the clamping runs whatever fMask names, so a new range or page alone can also
    // move the position. It is done in 64 bits because nMax - nMin + 1 can exceed an int. For 0 to
    // 99 with page 10 the span is 100 and the last position 90, so a requested 95 becomes 90.
    const long long nSpan = static_cast<long long>(state.nMax) - state.nMin + 1;
    state.nPage = static_cast<UINT>(std::clamp<long long>(state.nPage, 0, std::max<long long>(nSpan, 0)));
    // The LL literal makes the subtraction signed: page 0 gives -1, raised to 0, where unsigned
    // arithmetic would wrap to a huge number.
    const long long nLast = static_cast<long long>(state.nMax) - std::max<long long>(state.nPage - 1LL, 0);
    state.nPos = static_cast<int>(
        std::clamp<long long>(state.nPos, state.nMin, std::max<long long>(nLast, state.nMin)));
}

void ReadScrollInfo(const SCROLLINFO& state, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = state.nMin;
        info.nMax = state.nMax;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = state.nPage;
    if (info.fMask & SIF_POS)
        info.nPos = state.nPos;
    // Reading is the only direction for nTrackPos here: MergeScrollInfo does not take it over, so
    // it changes through the tracking of a thumb drag.
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = state.nTrackPos;
}

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO pInfo, BOOL bRedraw)
{
    if (!pInfo)
        return 0;
    int nPos;
    {
        // The lock covers only the state change; the position is copied out so that painting runs
        // after its release.
        CWaitLock lock;
        SCROLLINFO* pState = ScrollInfoLocked(hWnd, nBar);
        if (!pState)
            return 0;
        MergeScrollInfo(*pState, *pInfo);
        nPos = pState->nPos;
    }
    if (bRedraw)
        RedrawScrollBar(hWnd);
    return nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO pInfo)
{
    if (!pInfo)
        return FALSE;
    CWaitLock lock;
    const SCROLLINFO* pState = ScrollInfoLocked(hWnd, nBar);
    if (!pState)
        return FALSE;
    ReadScrollInfo(*pState, *pInfo);
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    const int nOld = GetScrollPos(hWnd, nBar);
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, nPos, 0};
    // Goes through the same clamping, so the position stored can differ from nPos.
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return nOld;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO info{sizeof(info), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    {
        // Checked separately because SetScrollInfo answers a failure with 0, which is also a valid
        // position.
        CWaitLock lock;
        if (!ScrollInfoLocked(hWnd, nBar))
            return FALSE;
    }
    SetScrollInfo(hWnd, nBar, &info, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* pnMinPos, int* pnMaxPos)
{
    SCROLLINFO info{sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &info))
        return FALSE;
    if (pnMinPos)
        *pnMinPos = info.nMin;
    if (pnMaxPos)
        *pnMaxPos = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int nBar, BOOL bShow)
{
    DWORD dwBits = 0;
    if (nBar == SB_HORZ || nBar == SB_BOTH)
        dwBits |= WS_HSCROLL;
    if (nBar == SB_VERT || nBar == SB_BOTH)
        dwBits |= WS_VSCROLL;
    // SB_CTL sets no bit and so ends here with FALSE.
    if (!dwBits || !IsWindow(hWnd))
        return FALSE;
    const DWORD dwStyle = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
    const DWORD dwNew = bShow ? (dwStyle | dwBits) : (dwStyle & ~dwBits);
    if (dwNew != dwStyle) {
        SetWindowLongPtrW(hWnd, GWL_STYLE, static_cast<LONG_PTR>(dwNew));
        // SetWindowPos neither moves, sizes nor activates here; SWP_FRAMECHANGED makes the window
        // work out its client area anew for the changed style. An unchanged style skips this and
        // still counts as success.
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT nBar, UINT nArrows)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || nBar > SB_BOTH || nBar == SB_CTL)
        return FALSE;
    // Replaces the bar's earlier bits, so ESB_ENABLE_BOTH enables both arrows again.
    // BeginScrollBarTrack refuses a press on an arrow disabled here.
    for (int nIndex : {SB_HORZ, SB_VERT})
        if (static_cast<int>(nBar) == nIndex || nBar == SB_BOTH)
            pWnd->m_anScrollDisabled[nIndex] = nArrows & ESB_DISABLE_BOTH;
    return TRUE;
}
