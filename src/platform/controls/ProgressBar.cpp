// msctls_progress32.

#include "platform/controls/ProgressBar.h"

#include <algorithm>

#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Keeps a position within a range and draws it as a bar, or runs a block along the bar as a
// marquee. Messages change the fields through MoveTo, SetRange, SetColour and SetMarquee, which
// invalidate the window, and OnPaint then derives the whole picture from the fields and the window
// style. Position changes pass through Clamp, so painting can rely on a position inside the range.
// The marquee has its own offset, which the timer advances and which leaves the position alone.
constexpr UINT_PTR kProgressMarqueeTimer = 1;
// Milliseconds between marquee steps when the message gives an interval of 0.
constexpr UINT kProgressMarqueeDefault = 30;

class CProgressBar final : public CStandardControl {
public:
    explicit CProgressBar(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    // The range may be given with its ends swapped, so they are put in order here; std::clamp
    // requires low <= high. The wide parameter lets callers pass sums that would not fit an int.
    int Clamp(long long nPos) const
    {
        return static_cast<int>(std::clamp<long long>(nPos, std::min(m_nLow, m_nHigh), std::max(m_nLow, m_nHigh)));
    }
    // Moves to nPos (clamped); the old position.
    int MoveTo(long long nPos)
    {
        const int nOld = m_nPos;
        m_nPos = Clamp(nPos);
        // An unchanged position causes no repaint.
        if (m_nPos != nOld)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return nOld;
    }
    LRESULT SetRange(int nLow, int nHigh)
    {
        // The old range is packed into two 16-bit halves, so ends set by PBM_SETRANGE32 beyond 16
        // bits come back cut off; PBM_GETRANGE gives them whole.
        const LRESULT lOld = MAKELONG(static_cast<WORD>(m_nLow), static_cast<WORD>(m_nHigh));
        m_nLow = nLow;
        m_nHigh = nHigh;
        // The old position may lie outside the new range: at 80, a new range of 0 to 50 moves it
        // to 50.
        m_nPos = Clamp(m_nPos);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return lOld;
    }
    COLORREF SetColour(COLORREF& crField, COLORREF cr)
    {
        const COLORREF crOld = crField;
        crField = cr;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return crOld;
    }
    void SetMarquee(bool bOn, UINT nInterval);
    void OnPaint();

    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
    int m_nStep = 10;
    COLORREF m_crBar = CLR_DEFAULT;
    COLORREF m_crBack = CLR_DEFAULT;
    bool m_bMarquee = false;
    // Not reset when the marquee stops, so a restart goes on from the same place.
    int m_nMarqueeOffset = 0; // pixels along the bar
};

LRESULT CProgressBar::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as done; OnPaint draws the edge and fills everything inside it.
        return 1;
    case WM_TIMER:
        if (wParam != kProgressMarqueeTimer)
            return 0;
        m_nMarqueeOffset += 3;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case PBM_SETRANGE:
        // Both ends are read as unsigned 16-bit values, so negative ends need PBM_SETRANGE32.
        return SetRange(LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* pRange = reinterpret_cast<PBRANGE*>(lParam))
            *pRange = PBRANGE{m_nLow, m_nHigh};
        return wParam ? m_nLow : m_nHigh;
    case PBM_SETPOS:
        return MoveTo(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        // Added in 64 bits, so that a large step ends at the limit of the range instead of
        // overflowing.
        return MoveTo(static_cast<long long>(m_nPos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return m_nPos;
    case PBM_SETSTEP: {
        const int nOld = m_nStep;
        m_nStep = static_cast<int>(wParam);
        return nOld;
    }
    case PBM_GETSTEP:
        return m_nStep;
    case PBM_STEPIT: {
        // A step past one end carries on from the other by the amount it went over. In 0 to 100
        // with step 10, position 95 gives 105 and so 5; with step -10, position 5 gives -5 and so
        // 95. Landing exactly on an end stays there. An empty range skips the remainder, which
        // would divide by zero, and MoveTo clamps instead.
        const long long nNext = static_cast<long long>(m_nPos) + m_nStep;
        const int nHigh = std::max(m_nLow, m_nHigh);
        const int nLow = std::min(m_nLow, m_nHigh);
        const long long nSpan = static_cast<long long>(nHigh) - nLow;
        if (nSpan && nNext > nHigh)
            return MoveTo(nLow + (nNext - nLow) % nSpan);
        if (nSpan && nNext < nLow)
            return MoveTo(nHigh - (nLow - nNext) % nSpan);
        return MoveTo(nNext);
    }
    case PBM_SETBARCOLOR:
        return SetColour(m_crBar, static_cast<COLORREF>(lParam));
    case PBM_SETBKCOLOR:
        return SetColour(m_crBack, static_cast<COLORREF>(lParam));
    case PBM_SETMARQUEE:
        SetMarquee(wParam != 0, static_cast<UINT>(lParam));
        return TRUE;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

void CProgressBar::SetMarquee(bool bOn, UINT nInterval)
{
    // Without PBS_MARQUEE in the style the request counts as off and stops the timer. Calling it
    // again while on sets the same timer id anew, which just changes the interval.
    m_bMarquee = bOn && (Style() & PBS_MARQUEE);
    if (m_bMarquee)
        SetTimer(m_hWnd, kProgressMarqueeTimer, nInterval ? nInterval : kProgressMarqueeDefault, nullptr);
    else
        KillTimer(m_hWnd, kProgressMarqueeTimer);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CProgressBar::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // BF_ADJUST shrinks rc to the inside of the edge, and everything below measures from that.
    DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const HBRUSH hbrBack = m_crBack == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(m_crBack);
    FillRect(hdc, &rc, hbrBack);
    // Only a brush created here is deleted; the system colour brushes belong to the system.
    if (m_crBack != CLR_DEFAULT)
        DeleteObject(hbrBack);

    const DWORD dwStyle = Style();
    const bool bVertical = (dwStyle & PBS_VERTICAL) != 0;
    const LONG nLength = bVertical ? rc.bottom - rc.top : rc.right - rc.left;
    const LONG nThickness = bVertical ? rc.right - rc.left : rc.bottom - rc.top;
    LONG nStart = 0;
    LONG nEnd = 0;
    if ((dwStyle & PBS_MARQUEE) && m_bMarquee) {
        // The block is a quarter of the bar and starts wholly before it. With length 100 and block
        // 25, offset 0 gives -25 to 0, offset 30 gives 5 to 30 and offset 123 gives 98 to 123; at
        // 125 it starts over. The loop below cuts off what lies outside the bar.
        const LONG nBlock = std::max<LONG>(nLength / 4, 1);
        nStart = (m_nMarqueeOffset % (nLength + nBlock)) - nBlock;
        nEnd = nStart + nBlock;
    } else {
        // A range with swapped ends works too, as both signs cancel: from 100 to 0, position 25
        // gives -75 / -100, three quarters of the length. The product is 64-bit because position
        // times length can exceed 32 bits.
        const long long nSpan = static_cast<long long>(m_nHigh) - m_nLow;
        nEnd = nSpan ? static_cast<LONG>((static_cast<long long>(m_nPos) - m_nLow) * nLength / nSpan) : 0;
        nEnd = std::clamp<LONG>(nEnd, 0, nLength);
    }
    const HBRUSH hbrBar = m_crBar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(m_crBar);
    // Blocks are about two thirds as long as the bar is thick, with a gap of 2 pixels.
    const LONG nBlock = (dwStyle & PBS_SMOOTH) ? nLength : std::max<LONG>(nThickness * 2 / 3, 2);
    for (LONG n = std::max<LONG>(nStart, 0); n < std::min(nEnd, nLength); n += nBlock + 2) {
        // The last block is cut at the exact position and not rounded to a whole block.
        const LONG nStop = std::min({n + nBlock, nEnd, nLength});
        // A vertical bar grows from the bottom, so the offsets count upwards from rc.bottom.
        const RECT rcPart = bVertical ? RECT{rc.left, rc.bottom - nStop, rc.right, rc.bottom - n}
                                      : RECT{rc.left + n, rc.top, rc.left + nStop, rc.bottom};
        FillRect(hdc, &rcPart, hbrBar);
    }
    if (m_crBar != CLR_DEFAULT)
        DeleteObject(hbrBar);
    EndPaint(m_hWnd, &ps);
}

} // namespace

void RegisterProgressBar()
{
    RegisterStandardControlClass<CProgressBar>(PROGRESS_CLASSW, 0);
}
