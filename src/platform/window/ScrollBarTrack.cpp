// The mouse on a scroll bar.

#include "platform/window/ScrollBarTrack.h"

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/window/Input.h"
#include "platform/window/InputState.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/NonClient.h"
#include "platform/window/Paint.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// One press on a scroll bar, from BeginScrollBarTrack until the button is released, the capture is
// lost or the bar can no longer be read.
struct SScrollTrack {
    // The window that holds the mouse capture; the tracking lasts only while it does.
    HWND hWnd = nullptr;
    int nBar = SB_VERT;
    std::unique_ptr<IScrollBarTrackHost> spHost;
    EScrollBarPart ePart = EScrollBarPart::None;
    bool bOver = false; // the pointer is on the pressed part
    LONG nGrab = 0;     // thumb drag: the pointer's distance from the thumb's start
    int nTrackPos = 0;
    // In screen coordinates, kept for the timer, which is not told where the pointer is.
    POINT ptLast{};
    UINT_PTR nTimer = 0;
};

// One tracking per thread at most, as the mouse capture and the timer belong to the thread too.
thread_local std::unique_ptr<SScrollTrack> s_spScrollTrack;

LONG ScrollTrackAlong(const SScrollBarLayout& layout, POINT pt)
{
    return layout.bVertical ? pt.y : pt.x;
}

int ScrollTrackCode(EScrollBarPart ePart)
{
    switch (ePart) {
    case EScrollBarPart::ArrowUp:
        return SB_LINEUP;
    case EScrollBarPart::ArrowDown:
        return SB_LINEDOWN;
    case EScrollBarPart::PageUp:
        return SB_PAGEUP;
    // Stands for PageDown. The thumb does not come here, since dragging it starts no timer and
    // sends its own codes.
    default:
        return SB_PAGEDOWN;
    }
}

// Asks the host anew each time, because the window may have moved or its range changed while the
// button is down. False means that the bar can no longer be tracked, and the callers then end it.
bool ReadScrollTrackLayout(SScrollTrack& track, SScrollBarLayout& layout, SCROLLINFO& info)
{
    RECT rc;
    bool bVertical;
    UINT nDisabled;
    if (!track.spHost->Read(rc, bVertical, info, nDisabled))
        return false;
    // A dragged thumb is laid out where the drag has put it; the window may not have taken over
    // that position yet.
    const int nThumb = track.ePart == EScrollBarPart::Thumb ? track.nTrackPos : info.nPos;
    layout = LayoutScrollBar(rc, bVertical, info, nThumb);
    return true;
}

// Ends the tracking; the host is kept alive until the caller's last use of it.
std::unique_ptr<SScrollTrack> DetachScrollTrack()
{
    // Emptied before anything else runs, so code called while the tracking ends finds none and
    // cannot end it twice.
    std::unique_ptr<SScrollTrack> spTrack = std::move(s_spScrollTrack);
    if (spTrack && spTrack->nTimer)
        KillTimer(nullptr, spTrack->nTimer);
    return spTrack;
}

// With bNotify the window hears the final thumb position first and then SB_ENDSCROLL; without it
// nothing is sent. The redraw comes last, when GetScrollBarTrackLook no longer reports a pressed
// part.
void FinishScrollTrack(bool bNotify)
{
    std::unique_ptr<SScrollTrack> spTrack = DetachScrollTrack();
    if (!spTrack)
        return;
    // Another window may have the capture by now, and it must keep it.
    if (GetCapture() == spTrack->hWnd)
        ReleaseCapture();
    if (bNotify) {
        if (spTrack->ePart == EScrollBarPart::Thumb)
            spTrack->spHost->Scroll(SB_THUMBPOSITION, spTrack->nTrackPos);
        spTrack->spHost->Scroll(SB_ENDSCROLL, 0);
    }
    spTrack->spHost->Redraw();
}

// Whether the tracking still holds its window; ends it quietly when it does not.
bool ScrollTrackAlive()
{
    if (!s_spScrollTrack)
        return false;
    if (GetCapture() == s_spScrollTrack->hWnd)
        return true;
    FinishScrollTrack(false);
    return false;
}

void CALLBACK ScrollTrackTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (!ScrollTrackAlive())
        return;
    SScrollTrack& track = *s_spScrollTrack;
    // The same timer id is set again, which turns the longer or shorter first delay into the
    // repeat interval. It is done before Scroll, whose handler may end the tracking: set
    // afterwards, the timer would have no owner left to kill it.
    SetTimer(nullptr, track.nTimer, kScrollBarRepeat, ScrollTrackTimer);
    SScrollBarLayout layout;
    SCROLLINFO info;
    if (!ReadScrollTrackLayout(track, layout, info)) {
        FinishScrollTrack(false);
        return;
    }
    // A page repeats only while the thumb has not reached the pointer.
    track.bOver = ScrollBarPartAt(layout, track.ptLast) == track.ePart;
    // Nothing may use track after this call, as the window's handler can end the tracking and free
    // it.
    if (track.bOver)
        track.spHost->Scroll(ScrollTrackCode(track.ePart), 0);
}

// Needs a running tracking, and may end it, so callers test s_spScrollTrack again before using it.
void ScrollTrackMove(POINT pt)
{
    SScrollTrack& track = *s_spScrollTrack;
    track.ptLast = pt;
    SScrollBarLayout layout;
    SCROLLINFO info;
    if (!ReadScrollTrackLayout(track, layout, info)) {
        FinishScrollTrack(false);
        return;
    }
    // For arrows and page areas a move only changes the pressed look; scrolling on is left to the
    // timer.
    if (track.ePart != EScrollBarPart::Thumb) {
        const bool bOver = ScrollBarPartAt(layout, pt) == track.ePart;
        if (bOver != track.bOver) {
            track.bOver = bOver;
            track.spHost->Redraw();
        }
        return;
    }
    // Subtracting nGrab keeps the thumb under the point where it was taken. In LayoutScrollBar's
    // example, a thumb starting at 96 and pressed at 100 has nGrab 4; the pointer at 120 puts its
    // start at 116, offset 100, position 100 * 80 / 160 = 50.
    const int nPos = ScrollBarPositionAt(layout, info, ScrollTrackAlong(layout, pt) - track.nGrab);
    if (nPos == track.nTrackPos)
        return;
    track.nTrackPos = nPos;
    // Stored before the message goes out, so that the handler can read the full position with
    // SIF_TRACKPOS.
    track.spHost->SetTrackPos(nPos);
    track.spHost->Redraw();
    track.spHost->Scroll(SB_THUMBTRACK, nPos);
}

// The host for a window's own bars. It keeps the handle and looks the window up on each call, so a
// window destroyed during the tracking is noticed.
class CWindowScrollBarHost final : public IScrollBarTrackHost {
public:
    CWindowScrollBarHost(HWND hWnd, int nBar) : m_hWnd(hWnd), m_nBar(nBar) {}

    bool Read(RECT& rcScreen, bool& bVertical, SCROLLINFO& info, UINT& nDisabledArrows) override
    {
        CWaitLock lock;
        const CWindowObject* pWnd = CWindowManager::Get().FindLocked(m_hWnd);
        const DWORD dwBit = m_nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        // A window that loses the bar's style or is disabled while the button is down makes this
        // false, which ends the tracking.
        if (!pWnd || !(pWnd->m_dwStyle & dwBit) || (pWnd->m_dwStyle & WS_DISABLED))
            return false;
        rcScreen = WindowScrollBarRect(ScreenClientRectLocked(pWnd), pWnd->m_dwExStyle, m_nBar);
        bVertical = m_nBar == SB_VERT;
        info = pWnd->m_aScrollInfo[m_nBar];
        nDisabledArrows = pWnd->m_anScrollDisabled[m_nBar];
        return true;
    }
    void SetTrackPos(int nPos) override
    {
        CWaitLock lock;
        if (CWindowObject* pWnd = CWindowManager::Get().FindLocked(m_hWnd))
            pWnd->m_aScrollInfo[m_nBar].nTrackPos = nPos;
    }
    void Scroll(int nCode, int nPos) override
    {
        // Sent without the window lock, as the handler may run any code. The position is cut to 16
        // bits: 70000 arrives as 4464, and the whole value has to come from nTrackPos.
        SendMessageW(m_hWnd, m_nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(static_cast<WORD>(nCode), static_cast<WORD>(nPos)), 0);
    }
    void Redraw() override { PaintWindowScrollBars(m_hWnd); }

private:
    HWND m_hWnd;
    int m_nBar;
};

} // namespace

// The bars lie outside the client rectangle, the vertical one to its left or right, the horizontal
// one below. For an nBar that is neither, the result is the corner between the two.
RECT WindowScrollBarRect(const RECT& rcClient, DWORD dwExStyle, int nBar)
{
    const bool bLeft = (dwExStyle & WS_EX_LEFTSCROLLBAR) != 0;
    const LONG nLeft = bLeft ? rcClient.left - kCxVScroll : rcClient.right;
    if (nBar == SB_VERT)
        return RECT{nLeft, rcClient.top, nLeft + kCxVScroll, rcClient.bottom};
    if (nBar == SB_HORZ)
        return RECT{rcClient.left, rcClient.bottom, rcClient.right, rcClient.bottom + kCyHScroll};
    return RECT{nLeft, rcClient.bottom, nLeft + kCxVScroll, rcClient.bottom + kCyHScroll};
}

bool BeginScrollBarTrack(HWND hWnd, int nBar, std::unique_ptr<IScrollBarTrackHost> spHost, POINT ptScreen)
{
    // An earlier press is finished with its notifications before the new one is looked at, even if
    // that is then refused.
    if (s_spScrollTrack)
        FinishScrollTrack(true);
    RECT rc;
    bool bVertical;
    SCROLLINFO info;
    UINT nDisabled;
    if (!spHost || !spHost->Read(rc, bVertical, info, nDisabled))
        return false;
    const SScrollBarLayout layout = LayoutScrollBar(rc, bVertical, info, info.nPos);
    const EScrollBarPart ePart = ScrollBarPartAt(layout, ptScreen);
    if (ePart == EScrollBarPart::None || !layout.nThumbLength ||
        (ePart == EScrollBarPart::ArrowUp && (nDisabled & ESB_DISABLE_LTUP)) ||
        (ePart == EScrollBarPart::ArrowDown && (nDisabled & ESB_DISABLE_RTDN)))
        return false;

    s_spScrollTrack = std::make_unique<SScrollTrack>();
    SScrollTrack* pTrack = s_spScrollTrack.get();
    pTrack->hWnd = hWnd;
    pTrack->nBar = nBar;
    pTrack->spHost = std::move(spHost);
    pTrack->ePart = ePart;
    pTrack->bOver = true;
    pTrack->nGrab = ScrollTrackAlong(layout, ptScreen) - layout.nThumbStart;
    pTrack->nTrackPos = info.nPos;
    pTrack->ptLast = ptScreen;
    SetCapture(hWnd);
    // SetCapture can run other window code that ends the tracking again, so pTrack is not used
    // until this has been checked.
    if (!ScrollTrackAlive())
        return false;
    // Taking hold of the thumb sends no scroll message yet; the first follows when the drag
    // changes the position.
    if (ePart == EScrollBarPart::Thumb) {
        pTrack->spHost->SetTrackPos(info.nPos);
        pTrack->spHost->Redraw();
        return true;
    }
    // Started before the first Scroll, so that a handler ending the tracking also kills the timer.
    pTrack->nTimer = SetTimer(nullptr, 0, kScrollBarFirstRepeat, ScrollTrackTimer);
    pTrack->spHost->Redraw();
    // The first step comes at once, and the timer adds the repeats. True is returned even if the
    // handler has ended the tracking, because the press was used.
    pTrack->spHost->Scroll(ScrollTrackCode(ePart), 0);
    return true;
}

bool BeginWindowScrollBarTrack(HWND hWnd, int nBar, POINT ptScreen)
{
    if (nBar != SB_VERT && nBar != SB_HORZ)
        return false;
    return BeginScrollBarTrack(hWnd, nBar, std::make_unique<CWindowScrollBarHost>(hWnd, nBar), ptScreen);
}

bool TakeScrollBarTrackMessage(const MSG& msg)
{
    const bool bClient = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
    const bool bNonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK;
    if (!s_spScrollTrack || msg.hwnd != s_spScrollTrack->hWnd || (!bClient && !bNonClient))
        return false;
    if (!ScrollTrackAlive())
        return false;
    // Swallowed, so that the wheel does not scroll the view during a press.
    if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL)
        return true;
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // Client messages carry client coordinates, non-client ones already screen coordinates, which
    // the layout uses.
    if (bClient)
        ClientToScreen(msg.hwnd, &pt);
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        ScrollTrackMove(pt);
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
        // Counts the release point as a last move, so the final position is where the button went
        // up. That move may itself end the tracking, hence the test after it.
        ScrollTrackMove(pt);
        if (s_spScrollTrack)
            FinishScrollTrack(true);
    }
    return true;
}

// Lets painting show the press. nThumbPos is written only for a thumb drag, so the caller sets it
// to the normal position beforehand. An arrow or page area looks pressed only while the pointer is
// on it; a dragged thumb stays pressed.
bool GetScrollBarTrackLook(HWND hWnd, int nBar, EScrollBarPart& ePressed, int& nThumbPos)
{
    const SScrollTrack* pTrack = s_spScrollTrack.get();
    if (!pTrack || pTrack->hWnd != hWnd || pTrack->nBar != nBar)
        return false;
    ePressed = pTrack->bOver ? pTrack->ePart : EScrollBarPart::None;
    if (pTrack->ePart == EScrollBarPart::Thumb)
        nThumbPos = pTrack->nTrackPos;
    return true;
}
