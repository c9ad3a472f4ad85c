// msctls_trackbar32.

#include "platform/controls/Trackbar.h"

#include <algorithm>
#include <set>

#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/Window.h"

namespace {

// Keeps an integer position within a range and lets the mouse, the keyboard or messages move it.
// Layout derives the geometry from the client size and style, and PixelOf and PositionAt convert
// between positions and pixels; painting, hit testing and dragging share these, so they agree.
// User input ends in SetPosition followed by Notify, which sends the parent a scroll message,
// while positions set by message go to SetPosition alone. A mouse press starts either a thumb drag
// or timed paging, and OnButtonUp ends both. Geometry is computed along and across the bar, and
// Oriented turns it into client coordinates for either direction.
constexpr UINT_PTR kTrackbarRepeatTimer = 1;
constexpr LONG kTrackbarThumbAlong = 11;
constexpr LONG kTrackbarThumbAcross = 20;
constexpr LONG kTrackbarTickRoom = 6; // a 3-pixel tick and its gaps
constexpr LONG kTrackbarEnd = 4;      // between the client edge and the channel's end

// The layout along and across the bar; for TBS_VERT "along" is y.
struct STrackbarLayout {
    LONG nFirst = 0; // the thumb's centre at the minimum
    LONG nLast = 0;  // and at the maximum
    RECT rcChannel{};
    LONG nThumbAcrossStart = 0;
    LONG nThumbAcrossEnd = 0;
};

class CTrackbar final : public CStandardControl {
public:
    explicit CTrackbar(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    bool IsVertical() const { return (Style() & TBS_VERT) != 0; }
    STrackbarLayout Layout() const;
    LONG PixelOf(const STrackbarLayout& layout, int nPos) const;
    int PositionAt(const STrackbarLayout& layout, LONG nAlong) const;
    RECT ThumbRect(const STrackbarLayout& layout) const;
    // Maps (along, across) to client coordinates.
    RECT Oriented(LONG nAlong0, LONG nAcross0, LONG nAlong1, LONG nAcross1) const
    {
        return IsVertical() ? RECT{nAcross0, nAlong0, nAcross1, nAlong1} : RECT{nAlong0, nAcross0, nAlong1, nAcross1};
    }
    LONG Along(POINT pt) const { return IsVertical() ? pt.y : pt.x; }

    // Takes a long long so that callers can add a step to a position near the limits of int
    // without overflow. It relies on m_nMin not exceeding m_nMax, which SetRange ensures.
    int Clamp(long long nPos) const { return static_cast<int>(std::clamp<long long>(nPos, m_nMin, m_nMax)); }
    // Clamps, and repaints only on a real change. The parent is not told here; that is left to
    // Step and the drag code, so TBM_SETPOS stays silent.
    void SetPosition(long long nPos, bool bRedraw)
    {
        const int nNew = Clamp(nPos);
        if (nNew != m_nPos) {
            m_nPos = nNew;
            if (bRedraw)
                InvalidateRect(m_hWnd, nullptr, TRUE);
        }
    }
    // A maximum below the minimum is raised to it: 50 and 20 become 50 and 50. The position is
    // pulled into the new range. Until the program sets a page size, it follows the range at a
    // fifth of it and at least 1, so 0 to 100 gives 20 and 0 to 3 gives 1.
    void SetRange(int nMin, int nMax, bool bRedraw)
    {
        m_nMin = nMin;
        m_nMax = std::max(nMin, nMax);
        m_nPos = Clamp(m_nPos);
        if (!m_bPageSet)
            m_nPage = std::max((m_nMax - m_nMin) / 5, 1);
        if (bRedraw)
            InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    void Notify(int nCode) const
    {
        // Only the two thumb codes carry the position, and just its low 16 bits fit: 70000 arrives
        // as 4464. TBM_GETPOS returns the full value.
        const bool bThumb = nCode == TB_THUMBTRACK || nCode == TB_THUMBPOSITION;
        if (HWND hParent = GetParent(m_hWnd))
            SendMessageW(hParent, IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                         MAKEWPARAM(static_cast<WORD>(nCode), bThumb ? static_cast<WORD>(m_nPos) : 0),
                         reinterpret_cast<LPARAM>(m_hWnd));
    }
    // Moves by a code's step and tells the parent.
    void Step(int nCode);
    void PlaceBuddy(HWND hBuddy, bool bBefore) const;
    void OnKeyDown(WPARAM nKey);
    void OnButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnButtonUp();
    void OnTimer();
    void OnPaint();

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    int m_nPage = 20;
    // Set by TBM_SETPAGESIZE and not cleared again; from then on a change of range leaves the page
    // size alone.
    bool m_bPageSet = false;
    int m_nLine = 1;
    int m_nTicFrequency = 1;
    std::set<int> m_setTics;
    HWND m_hBuddyBefore = nullptr;
    HWND m_hBuddyAfter = nullptr;

    // What the pressed button is doing: dragging the thumb, or paging on a timer towards the
    // pointer. None also tells OnButtonUp that there is nothing to finish.
    enum class EDrag { None, Thumb, Page };
    EDrag m_eDrag = EDrag::None;
    int m_nPageCode = TB_PAGEUP;
    // Distance from the thumb's centre to the point where it was grabbed, measured along the bar.
    LONG m_nGrab = 0;
    POINT m_ptLast{};
};

// Computes the geometry afresh from the client area, so a resize needs no bookkeeping. A
// horizontal bar of 200 by 30 with ticks below puts the thumb at 2 to 22 across, its centre
// between 9 and 190 along, and the channel at 4 to 196 by 10 to 14.
STrackbarLayout CTrackbar::Layout() const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const bool bVertical = IsVertical();
    const LONG nLength = bVertical ? rc.bottom : rc.right;
    const LONG nThickness = bVertical ? rc.right : rc.bottom;
    const DWORD dwStyle = Style();
    const bool bTicks = !(dwStyle & TBS_NOTICKS);
    const bool bBoth = (dwStyle & TBS_BOTH) != 0;
    const LONG nRoomBefore = bTicks && (bBoth || (dwStyle & TBS_TOP)) ? kTrackbarTickRoom : 0;
    const LONG nRoomAfter = bTicks && (bBoth || !(dwStyle & TBS_TOP)) ? kTrackbarTickRoom : 0;

    STrackbarLayout layout;
    // The thumb gets what the tick rows leave, up to its full size. On a very thin bar it shrinks
    // to nothing instead of going negative.
    const LONG nAcross = std::clamp<LONG>(nThickness - nRoomBefore - nRoomAfter, 0, kTrackbarThumbAcross);
    layout.nThumbAcrossStart = nRoomBefore + (nThickness - nRoomBefore - nRoomAfter - nAcross) / 2;
    layout.nThumbAcrossEnd = layout.nThumbAcrossStart + nAcross;
    layout.nFirst = kTrackbarEnd + kTrackbarThumbAlong / 2;
    // The extra 1 accounts for the odd thumb length: at a centre of 190 the thumb spans 185 to 196
    // and ends flush with the channel. On a bar too short for any travel both ends coincide.
    layout.nLast = std::max(layout.nFirst, nLength - kTrackbarEnd - kTrackbarThumbAlong / 2 - 1);
    const LONG nMiddle = (layout.nThumbAcrossStart + layout.nThumbAcrossEnd) / 2;
    layout.rcChannel = Oriented(kTrackbarEnd, nMiddle - 2, std::max(kTrackbarEnd, nLength - kTrackbarEnd), nMiddle + 2);
    return layout;
}

LONG CTrackbar::PixelOf(const STrackbarLayout& layout, int nPos) const
{
    const long long nSpan = static_cast<long long>(m_nMax) - m_nMin;
    // An empty range would divide by zero below; the thumb then rests at the start.
    if (!nSpan)
        return layout.nFirst;
    const long long nPixels = layout.nLast - layout.nFirst;
    // Adding half the divisor rounds to the nearest pixel. With a range of 0 to 100 over 181
    // pixels, position 50 lies at 90.5, which becomes 91, so a first pixel of 9 gives 100. The
    // 64-bit products leave room for a range as wide as int allows.
    return layout.nFirst +
           static_cast<LONG>(((static_cast<long long>(nPos) - m_nMin) * nPixels * 2 + nSpan) / (2 * nSpan));
}

int CTrackbar::PositionAt(const STrackbarLayout& layout, LONG nAlong) const
{
    const long long nPixels = layout.nLast - layout.nFirst;
    if (!nPixels)
        return m_nMin;
    // A pointer beyond either end of the travel counts as that end, so dragging past the bar holds
    // the thumb at the limit.
    const long long nOffset = std::clamp<long long>(nAlong - layout.nFirst, 0, nPixels);
    const long long nSpan = static_cast<long long>(m_nMax) - m_nMin;
    // The reverse of PixelOf, rounded the same way: offset 91 of 181 over 0 to 100 gives 50 again.
    // If the range has more positions than there are pixels, a drag cannot reach each one.
    return Clamp(m_nMin + (nOffset * nSpan * 2 + nPixels) / (2 * nPixels));
}

// Starts 5 pixels before the centre and is 11 long, which leaves 5 pixels on either side of the
// centre pixel.
RECT CTrackbar::ThumbRect(const STrackbarLayout& layout) const
{
    const LONG nCentre = PixelOf(layout, m_nPos);
    return Oriented(nCentre - kTrackbarThumbAlong / 2, layout.nThumbAcrossStart,
                    nCentre - kTrackbarThumbAlong / 2 + kTrackbarThumbAlong, layout.nThumbAcrossEnd);
}

void CTrackbar::Step(int nCode)
{
    switch (nCode) {
    case TB_LINEUP:
        SetPosition(static_cast<long long>(m_nPos) - m_nLine, true);
        break;
    case TB_LINEDOWN:
        SetPosition(static_cast<long long>(m_nPos) + m_nLine, true);
        break;
    case TB_PAGEUP:
        SetPosition(static_cast<long long>(m_nPos) - m_nPage, true);
        break;
    case TB_PAGEDOWN:
        SetPosition(static_cast<long long>(m_nPos) + m_nPage, true);
        break;
    case TB_TOP:
        SetPosition(m_nMin, true);
        break;
    case TB_BOTTOM:
        SetPosition(m_nMax, true);
        break;
    default:
        break;
    }
    // Comes after the move, so a parent that asks for TBM_GETPOS in its handler gets the new
    // position. It is sent even when the position was already at the limit.
    Notify(nCode);
}

// Left and Up both go towards the minimum, Right and Down towards the maximum, whichever way the
// bar lies. The matching TB_ENDTRACK follows on WM_KEYUP, so a held key sends many steps and one
// end.
void CTrackbar::OnKeyDown(WPARAM nKey)
{
    switch (nKey) {
    case VK_LEFT:
    case VK_UP:
        Step(TB_LINEUP);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        Step(TB_LINEDOWN);
        break;
    case VK_PRIOR:
        Step(TB_PAGEUP);
        break;
    case VK_NEXT:
        Step(TB_PAGEDOWN);
        break;
    case VK_HOME:
        Step(TB_TOP);
        break;
    case VK_END:
        Step(TB_BOTTOM);
        break;
    default:
        break;
    }
}

void CTrackbar::OnButtonDown(POINT pt)
{
    SetFocus(m_hWnd);
    const STrackbarLayout layout = Layout();
    const RECT rcThumb = ThumbRect(layout);
    SetCapture(m_hWnd);
    m_ptLast = pt;
    if (pt.x >= rcThumb.left && pt.x < rcThumb.right && pt.y >= rcThumb.top && pt.y < rcThumb.bottom) {
        m_eDrag = EDrag::Thumb;
        // Remembering the offset keeps the thumb from jumping: grabbed 3 pixels past its centre,
        // it stays 3 pixels behind the pointer for the whole drag.
        m_nGrab = Along(pt) - PixelOf(layout, m_nPos);
        return;
    }
    m_eDrag = EDrag::Page;
    // The direction is fixed at the press and kept for the repeats, so the thumb cannot swing back
    // and forth around the pointer.
    m_nPageCode = Along(pt) < PixelOf(layout, m_nPos) ? TB_PAGEUP : TB_PAGEDOWN;
    Step(m_nPageCode);
    SetTimer(m_hWnd, kTrackbarRepeatTimer, kScrollBarFirstRepeat, nullptr);
}

void CTrackbar::OnMouseMove(POINT pt)
{
    // Stored even when the thumb is not being dragged, because the paging timer compares the thumb
    // with this point.
    m_ptLast = pt;
    if (m_eDrag != EDrag::Thumb)
        return;
    const int nPos = PositionAt(Layout(), Along(pt) - m_nGrab);
    // Several pixels can map to one position; the parent hears of a drag only when the position
    // changes.
    if (nPos == m_nPos)
        return;
    SetPosition(nPos, true);
    Notify(TB_THUMBTRACK);
}

void CTrackbar::OnTimer()
{
    if (m_eDrag != EDrag::Page) {
        KillTimer(m_hWnd, kTrackbarRepeatTimer);
        return;
    }
    // Setting the same timer id again replaces the longer first interval with the repeat interval.
    SetTimer(m_hWnd, kTrackbarRepeatTimer, kScrollBarRepeat, nullptr);
    // The paging stops once the thumb has reached the pointer.
    const LONG nThumb = PixelOf(Layout(), m_nPos);
    const LONG nPointer = Along(m_ptLast);
    const bool bOn = std::abs(nPointer - nThumb) <= kTrackbarThumbAlong / 2;
    // Pages on only while the pointer is still ahead in the chosen direction. Paging down with the
    // pointer at 100, a thumb at 80 steps; if that lands it at 110, the pointer is behind it and
    // the paging rests.
    if (!bOn && (m_nPageCode == TB_PAGEUP) == (nPointer < nThumb))
        Step(m_nPageCode);
}

void CTrackbar::OnButtonUp()
{
    const EDrag eDrag = m_eDrag;
    if (eDrag == EDrag::None)
        return;
    // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so calls this
    // method again. The nested call then returns at once, and the parent gets a single
    // TB_ENDTRACK.
    m_eDrag = EDrag::None;
    KillTimer(m_hWnd, kTrackbarRepeatTimer);
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (eDrag == EDrag::Thumb)
        Notify(TB_THUMBPOSITION);
    Notify(TB_ENDTRACK);
}

// Puts the buddy against one end of the bar, centred across it, without changing its size. For a
// bar from 100 to 300 by 50 to 80, a buddy of 40 by 20 placed before it goes to 60, 55. A null
// buddy does nothing, so a slot can be emptied.
void CTrackbar::PlaceBuddy(HWND hBuddy, bool bBefore) const
{
    RECT rcBar;
    RECT rcBuddy;
    HWND hParent = GetParent(m_hWnd);
    if (!hBuddy || !hParent || !GetWindowRect(m_hWnd, &rcBar) || !GetWindowRect(hBuddy, &rcBuddy))
        return;
    // Window rectangles come in screen coordinates, while a child window is positioned in those of
    // its parent. The buddy is taken to have the same parent as the bar.
    MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rcBar), 2);
    const LONG cx = rcBuddy.right - rcBuddy.left;
    const LONG cy = rcBuddy.bottom - rcBuddy.top;
    POINT pt;
    if (IsVertical())
        pt = POINT{rcBar.left + (rcBar.right - rcBar.left - cx) / 2, bBefore ? rcBar.top - cy : rcBar.bottom};
    else
        pt = POINT{bBefore ? rcBar.left - cx : rcBar.right, rcBar.top + (rcBar.bottom - rcBar.top - cy) / 2};
    SetWindowPos(hBuddy, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTrackbar::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    const STrackbarLayout layout = Layout();
    RECT rcChannel = layout.rcChannel;
    DrawEdge(hdc, &rcChannel, EDGE_SUNKEN, BF_RECT);

    const DWORD dwStyle = Style();
    if (!(dwStyle & TBS_NOTICKS)) {
        // A copy is extended for this paint, so the automatic ticks do not mix with those set by
        // TBM_SETTIC. Being a set, it draws coinciding ticks once: 0 to 100 with a frequency of 25
        // gives 0, 25, 50, 75 and 100.
        std::set<int> setTics = m_setTics;
        setTics.insert(m_nMin);
        setTics.insert(m_nMax);
        // A frequency of 0 or less would keep the loop from ending. The long long counter does not
        // overflow when the maximum is near the top of int.
        if ((dwStyle & TBS_AUTOTICKS) && m_nTicFrequency > 0)
            for (long long n = m_nMin; n < m_nMax; n += m_nTicFrequency)
                setTics.insert(static_cast<int>(n));
        const bool bBoth = (dwStyle & TBS_BOTH) != 0;
        // The ticks are 3 pixels long with one pixel free next to the thumb: a thumb starting at 6
        // has its ticks at 2 to 4.
        const LONG nBefore = layout.nThumbAcrossStart - 4;
        const LONG nAfter = layout.nThumbAcrossEnd + 1;
        const HBRUSH hbrTick = GetSysColorBrush(COLOR_BTNTEXT);
        for (int nTic : setTics) {
            const LONG n = PixelOf(layout, nTic);
            if (bBoth || (dwStyle & TBS_TOP)) {
                const RECT rcTick = Oriented(n, nBefore, n + 1, nBefore + 3);
                FillRect(hdc, &rcTick, hbrTick);
            }
            if (bBoth || !(dwStyle & TBS_TOP)) {
                const RECT rcTick = Oriented(n, nAfter, n + 1, nAfter + 3);
                FillRect(hdc, &rcTick, hbrTick);
            }
        }
    }
    RECT rcThumb = ThumbRect(layout);
    FillRect(hdc, &rcThumb, GetSysColorBrush(m_eDrag == EDrag::Thumb ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    DrawEdge(hdc, &rcThumb, EDGE_RAISED, BF_RECT);
    if (GetFocus() == m_hWnd)
        DrawFocusRect(hdc, &rc);
    EndPaint(m_hWnd, &ps);
}

LRESULT CTrackbar::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Makes a dialog hand the arrow keys to the bar instead of moving the focus with them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            Notify(TB_ENDTRACK);
        return 0;
    case WM_LBUTTONDOWN:
    // The class is registered with CS_DBLCLKS, so the second of two quick presses arrives as this
    // message. Treating it as a press lets fast clicking page each time.
    case WM_LBUTTONDBLCLK:
        OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp();
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the drag or paging as a release would;
        // otherwise the repeat timer would go on without a button up.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd)
            OnButtonUp();
        return 0;
    case WM_TIMER:
        if (wParam == kTrackbarRepeatTimer)
            OnTimer();
        return 0;
    case TBM_GETPOS:
        return m_nPos;
    case TBM_GETRANGEMIN:
        return m_nMin;
    case TBM_GETRANGEMAX:
        return m_nMax;
    case TBM_SETPOS:
        SetPosition(static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETRANGE:
        // Both ends are signed 16-bit values here, so negative limits work. Wider ranges need
        // TBM_SETRANGEMIN and TBM_SETRANGEMAX, which take a full int.
        SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(static_cast<int>(lParam), m_nMax, wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(m_nMin, static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETTIC:
        if (static_cast<int>(lParam) < m_nMin || static_cast<int>(lParam) > m_nMax)
            return FALSE;
        m_setTics.insert(static_cast<int>(lParam));
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case TBM_CLEARTICS:
        m_setTics.clear();
        if (wParam)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS:
        return (Style() & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(m_setTics.size()) + 2;
    case TBM_SETTICFREQ:
        m_nTicFrequency = static_cast<int>(wParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        const int nOld = m_nPage;
        m_nPage = static_cast<int>(lParam);
        m_bPageSet = true;
        return nOld;
    }
    case TBM_GETPAGESIZE:
        return m_nPage;
    case TBM_SETLINESIZE: {
        const int nOld = m_nLine;
        m_nLine = static_cast<int>(lParam);
        return nOld;
    }
    case TBM_GETLINESIZE:
        return m_nLine;
    case TBM_GETTHUMBRECT:
        if (auto* pRect = reinterpret_cast<RECT*>(lParam))
            *pRect = ThumbRect(Layout());
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* pRect = reinterpret_cast<RECT*>(lParam))
            *pRect = Layout().rcChannel;
        return 0;
    case TBM_SETBUDDY: {
        // A reference to the chosen slot, so the old handle must be copied before the new one is
        // written, to be returned to the caller.
        HWND& hSlot = wParam ? m_hBuddyBefore : m_hBuddyAfter;
        const HWND hOld = hSlot;
        hSlot = reinterpret_cast<HWND>(lParam);
        PlaceBuddy(hSlot, wParam != 0);
        return reinterpret_cast<LRESULT>(hOld);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(wParam ? m_hBuddyBefore : m_hBuddyAfter);
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

} // namespace

void RegisterTrackbar()
{
    RegisterStandardControlClass<CTrackbar>(TRACKBAR_CLASSW, CS_DBLCLKS);
}
