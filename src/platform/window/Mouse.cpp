// Mouse input: routing of device events to windows, double-clicks, leave tracking and
// the cursor position.

#include <algorithm>
#include <cstdlib>

#include "core/Clock.h"
#include "platform/base/Waitable.h"
#include "platform/window/Input.h"
#include "platform/window/InputState.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/WindowManager.h"

namespace {

// The virtual key and messages for one button. nXButton is nonzero only for the two X buttons,
// which share their messages and are told apart by it.
struct SButtonInfo {
    BYTE nKey;
    UINT nDown, nUp, nDouble;
    UINT nNcDown, nNcUp, nNcDouble;
    WORD nXButton;
};

// The tables are static, so the returned reference stays valid. Left, and any value without a
// case, gets kLeft.
const SButtonInfo& InfoOf(EMouseButton eButton)
{
    static const SButtonInfo kLeft{VK_LBUTTON,       WM_LBUTTONDOWN, WM_LBUTTONUP,       WM_LBUTTONDBLCLK,
                                   WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, 0};
    static const SButtonInfo kRight{VK_RBUTTON,       WM_RBUTTONDOWN, WM_RBUTTONUP,       WM_RBUTTONDBLCLK,
                                    WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, 0};
    static const SButtonInfo kMiddle{VK_MBUTTON,       WM_MBUTTONDOWN, WM_MBUTTONUP,       WM_MBUTTONDBLCLK,
                                     WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK, 0};
    static const SButtonInfo kX1{VK_XBUTTON1,      WM_XBUTTONDOWN, WM_XBUTTONUP,       WM_XBUTTONDBLCLK,
                                 WM_NCXBUTTONDOWN, WM_NCXBUTTONUP, WM_NCXBUTTONDBLCLK, XBUTTON1};
    static const SButtonInfo kX2{VK_XBUTTON2,      WM_XBUTTONDOWN, WM_XBUTTONUP,       WM_XBUTTONDBLCLK,
                                 WM_NCXBUTTONDOWN, WM_NCXBUTTONUP, WM_NCXBUTTONDBLCLK, XBUTTON2};
    switch (eButton) {
    case EMouseButton::Right:
        return kRight;
    case EMouseButton::Middle:
        return kMiddle;
    case EMouseButton::X1:
        return kX1;
    case EMouseButton::X2:
        return kX2;
    case EMouseButton::Left:
        break;
    }
    return kLeft;
}

// Where a mouse event goes. A null hWnd means no window took it; HTERROR without capture means the
// window refuses input, yet hWnd is still set.
struct SRoute {
    HWND hWnd = nullptr;
    LRESULT nHit = HTNOWHERE;
    bool bCaptured = false;

    // Capture counts as client whatever lies under the pointer, so a capturing window gets client
    // messages even for points outside it.
    bool IsClient() const { return bCaptured || nHit == HTCLIENT; }
    bool IsRefused() const { return !bCaptured && nHit == HTERROR; }
};

SRoute Route(POINT pt)
{
    {
        CWaitLock lock;
        // A live capture window wins before any hit test. A handle whose window is gone is passed
        // over, and the pointer's position decides again.
        if (HWND hCapture = LiveLocked(InputGlobalsLocked().hCapture))
            return SRoute{hCapture, HTCLIENT, true};
    }
    const SHitResult hit = HitTestScreen(pt, EHitTestAsk::All);
    return SRoute{hit.hWnd, hit.nHit, false};
}

// Packs x into the low word and y into the high word, 16 bits each. Negative coordinates survive
// only if the reader sign-extends: -5 is stored as 0xFFFB.
LPARAM PointParam(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

LPARAM ClientPointParam(HWND hWnd, POINT pt)
{
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    // If the window has gone since routing, the origin is taken as 0,0. Otherwise screen point
    // 150,90 with client origin 100,50 gives 50,40.
    const POINT ptOrigin = pWnd ? InputManager().ClientOriginLocked(pWnd) : POINT{0, 0};
    return PointParam(POINT{pt.x - ptOrigin.x, pt.y - ptOrigin.y});
}

// A send, not a post: the window has handled it before routing goes on, and it may run code in
// another thread's window.
void SendSetCursor(const SRoute& route, UINT nMouseMessage)
{
    SendMessageW(route.hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(route.hWnd),
                 MAKELPARAM(static_cast<WORD>(route.nHit), static_cast<WORD>(nMouseMessage)));
}

void UpdateLeaveTracking(const SRoute& route)
{
    HWND hLeft = nullptr;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        // Moving onto the window's own non-client area counts as leaving its client area.
        const HWND hNow = route.IsClient() ? route.hWnd : nullptr;
        // TrackMouseEvent reads this to learn whether the pointer has already left the window it
        // is asked to track.
        globals.hPointerClient = hNow;
        if (globals.hLeaveTracked && globals.hLeaveTracked != hNow) {
            hLeft = LiveLocked(globals.hLeaveTracked);
            // Tracking is good for one leave message; the window must call TrackMouseEvent again
            // to get another.
            globals.hLeaveTracked = nullptr;
        }
    }
    if (hLeft)
        PostMessageW(hLeft, WM_MOUSELEAVE, 0, 0);
}

// A button change whose message is never delivered still reaches the key state of the
// thread it was meant for (the foreground thread when no window was under the pointer),
// so GetKeyState there does not report a button held forever.
void ApplyUndeliveredButton(HWND hWnd, BYTE nKey, bool bDown)
{
    CWaitLock lock;
    auto& manager = InputManager();
    CWindowObject* pWnd = manager.FindLocked(hWnd);
    // Also taken when hWnd was given but its window no longer exists.
    if (!pWnd)
        pWnd = manager.FindLocked(InputGlobalsLocked().hForeground);
    if (pWnd && pWnd->m_spQueue)
        ApplyKeyToTable(ThreadInputLocked(*pWnd->m_spQueue).abKeys, nKey, bDown, false);
}

// False when the window asked for the click to be eaten.
bool ActivateOnClick(const SRoute& route, UINT nMouseMessage)
{
    HWND hTop;
    {
        CWaitLock lock;
        CWindowObject* pTop = TopLevelLocked(InputManager().FindLocked(route.hWnd));
        // A window already in the foreground is not asked, and its click goes through.
        if (!pTop || LiveLocked(InputGlobalsLocked().hForeground) == pTop->m_hWnd)
            return true;
        hTop = pTop->m_hWnd;
    }
    // Sent after the lock is released, because the window's handler runs arbitrary code and may
    // belong to another thread.
    const LRESULT nAnswer = SendMessageW(route.hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(hTop),
                                         MAKELPARAM(static_cast<WORD>(route.nHit), static_cast<WORD>(nMouseMessage)));
    // Any answer but the two MA_NOACTIVATE forms activates. Eating the click is a separate choice:
    // MA_ACTIVATEANDEAT activates and still returns false.
    if (nAnswer != MA_NOACTIVATE && nAnswer != MA_NOACTIVATEANDEAT)
        ActivateWindow(hTop, WA_CLICKACTIVE, true, EForeground::Take);
    return nAnswer != MA_ACTIVATEANDEAT && nAnswer != MA_NOACTIVATEANDEAT;
}

// Records the press; true when it completes a double-click.
bool TakeDoubleClick(const SRoute& route, UINT nDownMessage, WORD nXButton, POINT pt, uint64_t nNow)
{
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(route.hWnd);
    const bool bClassAsks = pWnd && pWnd->m_spClass && (pWnd->m_spClass->m_nStyle & CS_DBLCLKS);
    // The non-client area always gets double-clicks (a caption double-click maximises).
    const bool bAllowed = !route.IsClient() || bClassAsks;
    // Adding the X button to the message number keeps an X1 press followed by an X2 press from
    // pairing: WM_XBUTTONDOWN gives 0x1020B for the first and 0x2020B for the second.
    const UINT nKind = nDownMessage | (static_cast<UINT>(nXButton) << 16);
    SLastPress& last = InputGlobalsLocked().lastPress;
    // Both presses must hit the same window with the same kind of message, so a caption press and
    // a client press never pair. The tick difference is unsigned: a press stamped earlier than the
    // last one wraps to a huge value and fails the time test. The distance is checked per axis, up
    // to half the double-click size either way.
    const bool bDouble = bAllowed && last.hWnd == route.hWnd && last.nDownMessage == nKind &&
                         nNow - last.nTick <= kDoubleClickTime && std::abs(pt.x - last.pt.x) <= kCxDoubleClick / 2 &&
                         std::abs(pt.y - last.pt.y) <= kCyDoubleClick / 2;
    // After a double-click the next press starts over, so a third press is a single one.
    last = bDouble ? SLastPress{} : SLastPress{route.hWnd, nKind, nNow, pt};
    return bDouble;
}

} // namespace

void RouteMouseMove(POINT pt)
{
    WPARAM nKeys;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        // Stored before routing, so button and wheel events, which carry no position of their own,
        // use the latest point even if no window was under it.
        globals.ptCursor = pt;
        nKeys = MouseKeyFlags(globals.abAsyncKeys);
    }
    const SRoute route = Route(pt);
    // Must come before the early return, or a pointer moving off to no window at all would leave
    // the tracked window without its WM_MOUSELEAVE.
    UpdateLeaveTracking(route);
    if (!route.hWnd)
        return;
    if (!route.bCaptured)
        SendSetCursor(route, WM_MOUSEMOVE);
    // A refusing window has had its WM_SETCURSOR by now but gets no move message.
    if (route.IsRefused())
        return;
    if (route.IsClient())
        InputManager().PostInputMessage(route.hWnd, WM_MOUSEMOVE, nKeys, ClientPointParam(route.hWnd, pt));
    else
        InputManager().PostInputMessage(route.hWnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(route.nHit), PointParam(pt));
}

// Turns one device button event into at most one posted message. The order is: update the key
// table, find the window, offer activation, set the cursor, judge the double-click, post. Each
// early exit first calls ApplyUndeliveredButton, since no posted message will carry the change to
// the thread's key state.
void RouteMouseButton(EMouseButton eButton, bool bDown, std::optional<uint64_t> nArrivalTick)
{
    const SButtonInfo& info = InfoOf(eButton);
    POINT pt;
    WPARAM nKeys;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        // Applied before the flags are read, so a press reports its own button as held and a
        // release does not.
        ApplyKeyToTable(globals.abAsyncKeys, info.nKey, bDown, false);
        pt = globals.ptCursor;
        nKeys = MouseKeyFlags(globals.abAsyncKeys);
    }
    const SRoute route = Route(pt);
    const UINT nClientMessage = bDown ? info.nDown : info.nUp;
    if (!route.hWnd) {
        ApplyUndeliveredButton(nullptr, info.nKey, bDown);
        return;
    }
    if (route.IsRefused()) {
        // The blocked-click signal: a disabled window learns of the click and gets nothing else.
        SendSetCursor(route, nClientMessage);
        ApplyUndeliveredButton(route.hWnd, info.nKey, bDown);
        return;
    }
    // Only presses activate, and a captured press does not. Activation comes before the click is
    // posted, and a window that eats the click gets no button message.
    if (bDown && !route.bCaptured && !ActivateOnClick(route, nClientMessage)) {
        ApplyUndeliveredButton(route.hWnd, info.nKey, bDown);
        return;
    }
    if (!route.bCaptured)
        SendSetCursor(route, nClientMessage);

    const bool bClient = route.IsClient();
    UINT nMessage = bClient ? nClientMessage : (bDown ? info.nNcDown : info.nNcUp);
    // The arrival tick, when given, replaces the current time, so a delay before routing does not
    // stretch the gap between two clicks.
    const uint64_t nEventTick = nArrivalTick.value_or(CClock::Get().GetTickCount64());
    // nMessage is still the plain down message here, which is what TakeDoubleClick stores and
    // compares; it is replaced only afterwards. Releases skip the call and so leave the recorded
    // press alone.
    if (bDown && TakeDoubleClick(route, nMessage, info.nXButton, pt, nEventTick))
        nMessage = bClient ? info.nDouble : info.nNcDouble;
    WPARAM wParam = bClient ? nKeys : static_cast<WPARAM>(route.nHit);
    // The X button number goes in the high word; the low word keeps the key flags or, outside the
    // client area, the hit code.
    if (info.nXButton)
        wParam = MAKEWPARAM(LOWORD(wParam), info.nXButton);
    const LPARAM lParam = bClient ? ClientPointParam(route.hWnd, pt) : PointParam(pt);
    InputManager().PostInputMessage(route.hWnd, nMessage, wParam, lParam, nEventTick);
}

// Tries the capture window, then the window under the pointer, then the keyboard target; with none
// of them the turn is dropped.
void RouteMouseWheel(int nDelta, EWheelAxis eAxis)
{
    POINT pt;
    WPARAM nKeys;
    HWND hTarget;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        pt = globals.ptCursor;
        nKeys = MouseKeyFlags(globals.abAsyncKeys);
        hTarget = LiveLocked(globals.hCapture);
    }
    if (!hTarget) {
        const SHitResult hit = HitTestScreen(pt, EHitTestAsk::All);
        // A refusing window swallows the wheel: it is not passed on to the keyboard target.
        if (hit.nHit == HTERROR)
            return;
        hTarget = hit.hWnd;
    }
    if (!hTarget) {
        CWaitLock lock;
        hTarget = KeyboardTargetLocked(nullptr);
    }
    if (!hTarget)
        return;
    // Limited to what a signed 16-bit word holds. Without the clamp a delta of 40000 would turn
    // into -25536 and scroll the other way.
    const auto nStep = static_cast<SHORT>(std::clamp(nDelta, -32768, 32767));
    const UINT nMessage = eAxis == EWheelAxis::Vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
    // Unlike client button messages, the wheel carries screen coordinates.
    InputManager().PostInputMessage(hTarget, nMessage, MAKEWPARAM(static_cast<WORD>(nKeys), static_cast<WORD>(nStep)),
                                    PointParam(pt));
}

BOOL GetCursorPos(POINT* pPoint)
{
    if (!pPoint)
        return FALSE;
    CWaitLock lock;
    *pPoint = InputGlobalsLocked().ptCursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Goes the same way as a device move, so windows get cursor, leave and move messages, and
    // GetCursorPos reports the new point at once.
    RouteMouseMove(POINT{x, y});
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return kDoubleClickTime;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* pEvent)
{
    if (!pEvent || pEvent->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    // The query is handled first and overwrites the caller's structure; a null hwndTrack says that
    // nothing is tracked.
    if (pEvent->dwFlags & TME_QUERY) {
        CWaitLock lock;
        const HWND hTracked = LiveLocked(InputGlobalsLocked().hLeaveTracked);
        pEvent->dwFlags = hTracked ? TME_LEAVE : 0;
        pEvent->hwndTrack = hTracked;
        return TRUE;
    }
    if (!(pEvent->dwFlags & TME_LEAVE))
        return FALSE;
    bool bLeftAlready;
    {
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(pEvent->hwndTrack);
        // A thread can start or cancel tracking only for its own windows.
        if (!IsOwnThreadLocked(pWnd))
            return FALSE;
        auto& globals = InputGlobalsLocked();
        if (pEvent->dwFlags & TME_CANCEL) {
            // Cancelling for a window that is not the tracked one changes nothing and still
            // succeeds.
            if (globals.hLeaveTracked == pEvent->hwndTrack)
                globals.hLeaveTracked = nullptr;
            return TRUE;
        }
        // If the pointer is already outside the client area, no later move would count as leaving
        // it, so the message is posted right away instead of arming. Only one window is tracked at
        // a time, and a new request replaces the old one.
        bLeftAlready = globals.hPointerClient != pEvent->hwndTrack;
        globals.hLeaveTracked = bLeftAlready ? nullptr : pEvent->hwndTrack;
    }
    if (bLeftAlready)
        PostMessageW(pEvent->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
}
