// Rectangles, SetWindowPos, ShowWindow and the enable / minimise / maximise state.

#include <algorithm>

#include "platform/base/Rect.h"
#include "platform/base/Waitable.h"
#include "platform/window/Hook.h"
#include "platform/window/Message.h"
#include "platform/window/NonClient.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// Carries what ApplyPosLocked did under the lock out to NotifyAfterPos, which runs after the lock
// is released. bShown and bHidden record a real flip of WS_VISIBLE, not a mere request for one.
struct SPosChange {
    bool bShown = false;
    bool bHidden = false;
    bool bTopLevel = false;
};

// Invalidation after a resize: the whole client for CS_HREDRAW / CS_VREDRAW classes in
// the dimension that changed, else only the newly uncovered strips.
void InvalidateAfterResizeLocked(CWindowObject* pWnd, const RECT& rcOldClient)
{
    // ApplyPosLocked stores the new client rectangle before calling, so the old one has to come in
    // as a parameter.
    const RECT& rcNew = pWnd->m_rcClient;
    const UINT nClassStyle = pWnd->m_spClass ? pWnd->m_spClass->m_nStyle : 0;
    const bool bWidthChanged = RectWidth(rcNew) != RectWidth(rcOldClient);
    const bool bHeightChanged = RectHeight(rcNew) != RectHeight(rcOldClient);
    // Each class style counts for its own dimension only: a CS_HREDRAW window that grows just in
    // height goes on to the strips below.
    if ((bWidthChanged && (nClassStyle & CS_HREDRAW)) || (bHeightChanged && (nClassStyle & CS_VREDRAW))) {
        RedrawLocked(pWnd, nullptr, RDW_INVALIDATE | RDW_ERASE);
        return;
    }
    // The strips are in client coordinates. Growing from 100x50 to 120x60 gives {100, 0, 120, 60}
    // here and {0, 50, 120, 60} below. A dimension that shrinks adds no strip.
    if (RectWidth(rcNew) > RectWidth(rcOldClient)) {
        const RECT rc{RectWidth(rcOldClient), 0, RectWidth(rcNew), RectHeight(rcNew)};
        RedrawLocked(pWnd, &rc, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
    if (RectHeight(rcNew) > RectHeight(rcOldClient)) {
        const RECT rc{0, RectHeight(rcOldClient), RectWidth(rcNew), RectHeight(rcNew)};
        RedrawLocked(pWnd, &rc, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
}

// A hidden window keeps no update region; its parent repaints where it was.
void AfterHideLocked(CWindowObject* pWnd, const RECT& rcOldWindow)
{
    // The vector is its own work queue, so the whole subtree is walked without recursion. The loop
    // uses an index because the insert may reallocate and would invalidate iterators.
    std::vector<CWindowObject*> apTree{pWnd};
    for (size_t i = 0; i < apTree.size(); ++i) {
        CWindowObject* p = apTree[i];
        p->m_rgnUpdate.Clear();
        p->m_bEraseNeeded = false;
        p->m_bInternalPaint = false;
        SyncPaintListLocked(p);
        apTree.insert(apTree.end(), p->m_apChildren.begin(), p->m_apChildren.end());
    }
    CWindowObject* pParent = pWnd->m_pParent;
    // Window rectangles are kept in parent client coordinates, so the old one can be passed on
    // unchanged. A parent that is one of the roots is not redrawn.
    if (pParent && pParent->m_eRoot == EWindowRoot::None)
        RedrawLocked(pParent, &rcOldWindow, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
}

// Owned windows stay above their owner when it comes to the top.
void RaiseOwnedLocked(CWindowObject* pWnd)
{
    // Collected first and linked afterwards, because LinkChildLocked edits the very list walked
    // here. Only windows owned directly by pWnd are raised, not those owned by them in turn.
    CWindowObject* pDesktop = CWindowManager::Get().DesktopLocked();
    std::vector<CWindowObject*> apOwned;
    for (auto* p : pDesktop->m_apChildren) {
        if (p->m_hOwner == pWnd->m_hWnd)
            apOwned.push_back(p);
    }
    // Linking each at the top, last first, keeps their order among themselves.
    for (auto it = apOwned.rbegin(); it != apOwned.rend(); ++it)
        LinkChildLocked(pDesktop, *it, (*it)->m_dwExStyle & WS_EX_TOPMOST ? HWND_TOPMOST : HWND_TOP);
}

// Applies a WINDOWPOS to the window. Returns what happened for the notifications.
SPosChange ApplyPosLocked(CWindowObject* pWnd, WINDOWPOS& wp, const RECT& rcNewClient)
{
    // wp is written as well as read: the client flags added below reach the window later with
    // WM_WINDOWPOSCHANGED. The old rectangles are copied before the fields are overwritten, since
    // the comparisons and the repaint need both.
    SPosChange change;
    change.bTopLevel = pWnd->IsTopLevel();
    const RECT rcOldWindow = pWnd->m_rcWindow;
    const RECT rcOldClient = pWnd->m_rcClient;
    pWnd->m_rcWindow = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    pWnd->m_rcClient = rcNewClient;
    // A state change keeps this flag off even when the client size comes out equal, so the change
    // still counts as a resize for whoever reads the flags.
    if (RectWidth(rcOldClient) == RectWidth(rcNewClient) && RectHeight(rcOldClient) == RectHeight(rcNewClient) &&
        !(wp.flags & SWP_STATECHANGED))
        wp.flags |= kSwpNoClientSize;
    if (rcOldClient.left == rcNewClient.left && rcOldClient.top == rcNewClient.top)
        wp.flags |= kSwpNoClientMove;

    // Owned windows are linked after the window itself, so within the same band they land above
    // it. LinkChildLocked may also change WS_EX_TOPMOST, depending on hwndInsertAfter.
    if (!(wp.flags & SWP_NOZORDER) && pWnd->m_pParent) {
        LinkChildLocked(pWnd->m_pParent, pWnd, wp.hwndInsertAfter);
        if (change.bTopLevel && !(wp.flags & SWP_NOOWNERZORDER))
            RaiseOwnedLocked(pWnd);
    }
    // Testing the style as well keeps a repeated show from setting bShown, which would repaint the
    // whole window for nothing.
    if ((wp.flags & SWP_SHOWWINDOW) && !(pWnd->m_dwStyle & WS_VISIBLE)) {
        pWnd->m_dwStyle |= WS_VISIBLE;
        change.bShown = true;
    }
    if ((wp.flags & SWP_HIDEWINDOW) && (pWnd->m_dwStyle & WS_VISIBLE)) {
        pWnd->m_dwStyle &= ~WS_VISIBLE;
        change.bHidden = true;
    }

    const bool bResized = RectWidth(rcOldWindow) != RectWidth(pWnd->m_rcWindow) ||
                          RectHeight(rcOldWindow) != RectHeight(pWnd->m_rcWindow);
    // A pure move marks no frame for painting; only a show, a new window size or an explicit frame
    // change does.
    if (!change.bHidden && (change.bShown || bResized || (wp.flags & SWP_FRAMECHANGED)) && !(wp.flags & SWP_NOREDRAW))
        MarkFrameForPaintLocked(pWnd);
    // The cases run from the widest effect to the narrowest: a hide drops pending paint for the
    // subtree, a show or frame change invalidates the window with its children, and a plain client
    // resize invalidates what the class style asks for. SWP_NOREDRAW holds back the last two but
    // not the hide. A pure move invalidates nothing here.
    if (change.bHidden) {
        AfterHideLocked(pWnd, rcOldWindow);
    } else if (change.bShown || (wp.flags & SWP_FRAMECHANGED)) {
        if (!(wp.flags & SWP_NOREDRAW))
            RedrawLocked(pWnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else if (!(wp.flags & kSwpNoClientSize) && !(wp.flags & SWP_NOREDRAW)) {
        InvalidateAfterResizeLocked(pWnd, rcOldClient);
    }
    return change;
}

// Must run without the lock and after ApplyPosLocked, whose result it reports. Show and hide have
// hooks of their own, so a separate activation request is made only when a top-level window had no
// visibility change, is visible and SWP_NOACTIVATE is absent. The backend hears of each call for a
// top-level window, even one that changed only the z-order.
void NotifyAfterPos(HWND hWnd, const SPosChange& change, UINT nFlags)
{
    RefreshWindowDCs();
    auto& hooks = CWindowManager::Get().InputHooks();
    if (change.bShown)
        hooks.OnWindowShown(hWnd, !(nFlags & SWP_NOACTIVATE));
    else if (change.bHidden)
        hooks.OnWindowHidden(hWnd);
    else if (change.bTopLevel && !(nFlags & SWP_NOACTIVATE) && IsWindowVisible(hWnd))
        hooks.OnActivateRequested(hWnd);
    if (change.bTopLevel)
        CWindowManager::Get().Backend().OnTopLevelChanged(hWnd);
}

// The rectangle (parent client coordinates) and style for a minimise / maximise /
// restore, or false when the state does not change.
enum class EState { Minimized, Maximized, Normal };

// WS_MINIMIZE wins if both bits are set. ChangeState itself clears one bit whenever it sets the
// other.
EState StateOf(DWORD dwStyle)
{
    if (dwStyle & WS_MINIMIZE)
        return EState::Minimized;
    return (dwStyle & WS_MAXIMIZE) ? EState::Maximized : EState::Normal;
}

// Works out a default from a snapshot taken under the lock, then lets the window amend it through
// WM_GETMINMAXINFO. The message goes out with the lock released, because the window procedure may
// call functions that take it.
RECT MaximizedRect(const std::shared_ptr<CWindowObject>& spWnd)
{
    DWORD dwStyle;
    DWORD dwExStyle;
    RECT rcScreen;
    RECT rcParentClient{};
    bool bTopLevel;
    {
        CWaitLock lock;
        dwStyle = spWnd->m_dwStyle;
        dwExStyle = spWnd->m_dwExStyle;
        rcScreen = CWindowManager::Get().ScreenWindowRectLocked(spWnd.get());
        bTopLevel = spWnd->IsTopLevel();
        if (!bTopLevel && spWnd->m_pParent)
            rcParentClient = RECT{0, 0, RectWidth(spWnd->m_pParent->m_rcClient),
                                  RectHeight(spWnd->m_pParent->m_rcClient)};
    }
    MINMAXINFO mmi = DefaultMinMaxInfo(dwStyle, dwExStyle, rcScreen);
    // A child is maximised over its parent's client area, with its frame pushed outside. With a
    // frame of 4 and a parent client of 300x200, the position is -4, -4 and the size 308x208, so
    // the inside of the frame covers exactly 300x200.
    if (!bTopLevel) {
        const LONG n = GetFrameInsets(dwStyle, dwExStyle).left;
        mmi.ptMaxPosition = POINT{-n, -n};
        mmi.ptMaxSize = POINT{RectWidth(rcParentClient) + 2 * n, RectHeight(rcParentClient) + 2 * n};
    }
    // The window edits mmi in place, so the rectangle is built only after the call returns.
    SendMessageW(spWnd->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// Moves the window into the new state; false when it is in it already.
bool ChangeState(const std::shared_ptr<CWindowObject>& spWnd, EState eTarget, RECT& rcNew)
{
    // Changes the style, m_rcNormal and m_bRestoreToMaximized, but does not move the window: the
    // caller must apply rcNew through SetWindowPosInternal. When the result is false, rcNew is
    // untouched.
    EState eNow;
    bool bRestoreToMax;
    {
        CWaitLock lock;
        eNow = StateOf(spWnd->m_dwStyle);
        bRestoreToMax = spWnd->m_bRestoreToMaximized;
    }
    // A window that was minimised while maximised returns to maximised first. That clears the
    // flag, so a second restore reaches the normal rectangle.
    if (eTarget == EState::Normal && eNow == EState::Minimized && bRestoreToMax)
        eTarget = EState::Maximized;
    if (eTarget == eNow)
        return false;
    // A nonzero answer from the CBT hook refuses the change. It is asked before any field is
    // written, so a refusal leaves nothing to undo.
    if (CallHookChain(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(spWnd->m_hWnd),
                      eTarget == EState::Minimized   ? SW_MINIMIZE
                      : eTarget == EState::Maximized ? SW_MAXIMIZE
                                                     : SW_RESTORE))
        return false;

    // MaximizedRect sends a message, so it has to run before the lock below is taken.
    RECT rcMax{};
    if (eTarget == EState::Maximized)
        rcMax = MaximizedRect(spWnd);
    CWaitLock lock;
    CWindowObject* pWnd = spWnd.get();
    // Saved only on leaving the normal state. If going from maximised to minimised stored it too,
    // the maximised rectangle would replace the normal one and the later restore would have no
    // normal size to return to.
    if (eNow == EState::Normal)
        pWnd->m_rcNormal = pWnd->m_rcWindow;
    if (eTarget == EState::Minimized) {
        pWnd->m_bRestoreToMaximized = eNow == EState::Maximized;
        // A top-level window is parked at kMinimizedPos on both axes, while a child shrinks in
        // place at the top left of its normal rectangle.
        const POINT pt = pWnd->IsTopLevel() ? POINT{kMinimizedPos, kMinimizedPos}
                                            : POINT{pWnd->m_rcNormal.left, pWnd->m_rcNormal.top};
        rcNew = RECT{pt.x, pt.y, pt.x + kCxMinimized, pt.y + kCyMinimized};
        pWnd->m_dwStyle = (pWnd->m_dwStyle & ~WS_MAXIMIZE) | WS_MINIMIZE;
    } else if (eTarget == EState::Maximized) {
        rcNew = rcMax;
        pWnd->m_bRestoreToMaximized = false;
        pWnd->m_dwStyle = (pWnd->m_dwStyle & ~WS_MINIMIZE) | WS_MAXIMIZE;
    } else {
        rcNew = pWnd->m_rcNormal;
        pWnd->m_bRestoreToMaximized = false;
        pWnd->m_dwStyle &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    }
    return true;
}

} // namespace

// Gives the distance from the window rectangle to the client rectangle on each side, without
// scroll bars. The border styles exclude one another, the first match winning, while the two edge
// styles add to it: WS_THICKFRAME with WS_EX_STATICEDGE gives kCxFrame + 1.
RECT GetFrameInsets(DWORD dwStyle, DWORD dwExStyle)
{
    LONG n = 0;
    if (dwStyle & WS_THICKFRAME)
        n = kCxFrame;
    else if ((dwStyle & WS_DLGFRAME) || (dwExStyle & WS_EX_DLGMODALFRAME))
        n = kCxDlgFrame;
    else if (dwStyle & WS_BORDER)
        n = kCxBorder;
    if (dwExStyle & WS_EX_CLIENTEDGE)
        n += kCxEdge;
    if (dwExStyle & WS_EX_STATICEDGE)
        n += 1;
    RECT rc{n, n, n, n};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present. Testing
    // for either would give a plain bordered window a caption.
    if ((dwStyle & WS_CAPTION) == WS_CAPTION)
        rc.top += (dwExStyle & WS_EX_TOOLWINDOW) ? kCySmCaption : kCyCaption;
    return rc;
}

RECT DefaultClientRect(const RECT& rcWindow, DWORD dwStyle, DWORD dwExStyle)
{
    // A minimised window has an empty client rectangle at its top left corner, whatever its frame.
    if (dwStyle & WS_MINIMIZE)
        return RECT{rcWindow.left, rcWindow.top, rcWindow.left, rcWindow.top};
    RECT rcInsets = GetFrameInsets(dwStyle, dwExStyle);
    // The conditional yields a reference to one of the two insets, so the bar's width is added to
    // the side it stands on.
    if (dwStyle & WS_VSCROLL)
        ((dwExStyle & WS_EX_LEFTSCROLLBAR) ? rcInsets.left : rcInsets.right) += kCxVScroll;
    if (dwStyle & WS_HSCROLL)
        rcInsets.bottom += kCyHScroll;
    RECT rc{rcWindow.left + rcInsets.left, rcWindow.top + rcInsets.top, rcWindow.right - rcInsets.right,
            rcWindow.bottom - rcInsets.bottom};
    // Keeps the client from turning inside out when the insets exceed the window. A window 10 wide
    // with 8 on each side would have a width of -6; clamping makes it 0.
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    return rc;
}

// The reverse of the inset step in DefaultClientRect: grows a wanted client rectangle into the
// window rectangle around it. Scroll bars are not counted, so for a WS_VSCROLL window the client
// comes out kCxVScroll narrower than asked.
BOOL AdjustWindowRectEx(RECT* pRect, DWORD dwStyle, BOOL, DWORD dwExStyle)
{
    if (!pRect)
        return FALSE;
    // Menus come with the controls layer; a menu bar adds nothing yet.
    const RECT rcInsets = GetFrameInsets(dwStyle, dwExStyle);
    pRect->left -= rcInsets.left;
    pRect->top -= rcInsets.top;
    pRect->right += rcInsets.right;
    pRect->bottom += rcInsets.bottom;
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* pRect)
{
    if (!pRect)
        return FALSE;
    // The desktop is answered from the first monitor the backend lists, not from the window tree.
    // The null test keeps a null handle from ever being taken for the desktop.
    if (hWnd && hWnd == GetDesktopWindow()) {
        *pRect = CWindowManager::Get().Backend().GetMonitors().front().rcMonitor;
        return TRUE;
    }
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return FALSE;
    *pRect = CWindowManager::Get().ScreenWindowRectLocked(pWnd);
    return TRUE;
}

// Client coordinates start at 0, 0, so only the size of m_rcClient is used; its position is
// relative to the parent.
BOOL GetClientRect(HWND hWnd, RECT* pRect)
{
    if (!pRect)
        return FALSE;
    if (hWnd && hWnd == GetDesktopWindow()) {
        const RECT rc = CWindowManager::Get().Backend().GetMonitors().front().rcMonitor;
        *pRect = RECT{0, 0, RectWidth(rc), RectHeight(rc)};
        return TRUE;
    }
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return FALSE;
    *pRect = RECT{0, 0, RectWidth(pWnd->m_rcClient), RectHeight(pWnd->m_rcClient)};
    return TRUE;
}

// Does the work for SetWindowPos and ShowWindow, without a thread check or flag filter of its own.
// It takes a snapshot, lets the window amend the request, works out the client rectangle, applies
// it all under the lock and then notifies. The lock is free during each message so that window
// procedures can call back, and spWnd keeps the object alive meanwhile.
BOOL SetWindowPosInternal(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    auto spWnd = CWindowManager::Get().Find(hWnd);
    if (!spWnd || spWnd->m_eRoot != EWindowRoot::None)
        return FALSE;
    WINDOWPOS wp{hWnd, hWndInsertAfter, x, y, cx, cy, nFlags};
    RECT rcOldWindow;
    RECT rcOldClient;
    {
        CWaitLock lock;
        rcOldWindow = spWnd->m_rcWindow;
        rcOldClient = spWnd->m_rcClient;
        // A show of a visible window or a hide of a hidden one is dropped here, before the window
        // is told, so WM_WINDOWPOSCHANGING starts out with real changes only.
        const bool bVisible = (spWnd->m_dwStyle & WS_VISIBLE) != 0;
        if (bVisible)
            wp.flags &= ~SWP_SHOWWINDOW;
        else
            wp.flags &= ~SWP_HIDEWINDOW;
    }
    // Values the caller asked to ignore are replaced by the current ones. From here on wp holds a
    // complete rectangle, and the code below can use it without looking at the flags.
    if (wp.flags & SWP_NOMOVE) {
        wp.x = rcOldWindow.left;
        wp.y = rcOldWindow.top;
    }
    if (wp.flags & SWP_NOSIZE) {
        wp.cx = RectWidth(rcOldWindow);
        wp.cy = RectHeight(rcOldWindow);
    }
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    if (!(wp.flags & SWP_NOSENDCHANGING))
        SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));

    // Read back from wp because the window may have changed it during WM_WINDOWPOSCHANGING. A
    // request that leads to the present position or size then gains the matching SWP_NOMOVE or
    // SWP_NOSIZE.
    const RECT rcNewWindow{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool bMoved = rcNewWindow.left != rcOldWindow.left || rcNewWindow.top != rcOldWindow.top;
    const bool bSized = RectWidth(rcNewWindow) != RectWidth(rcOldWindow) ||
                        RectHeight(rcNewWindow) != RectHeight(rcOldWindow);
    if (!bMoved)
        wp.flags |= SWP_NOMOVE;
    if (!bSized)
        wp.flags |= SWP_NOSIZE;
    // Without a resize or frame change the client simply travels with the window: a move from 10,
    // 10 to 30, 15 shifts it by 20 and 5.
    RECT rcNewClient{rcOldClient.left + rcNewWindow.left - rcOldWindow.left,
                     rcOldClient.top + rcNewWindow.top - rcOldWindow.top,
                     rcOldClient.right + rcNewWindow.left - rcOldWindow.left,
                     rcOldClient.bottom + rcNewWindow.top - rcOldWindow.top};
    if (bSized || (wp.flags & (SWP_FRAMECHANGED | SWP_STATECHANGED))) {
        // The rectangles go in as new window, old window and old client. The window procedure
        // overwrites the first with the new client rectangle.
        NCCALCSIZE_PARAMS params{{rcNewWindow, rcOldWindow, rcOldClient}, &wp};
        SendMessageW(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        rcNewClient = params.rgrc[0];
    }

    SPosChange change;
    {
        CWaitLock lock;
        // The messages above may have destroyed the window. spWnd still points to an object then,
        // so only the handle lookup can tell.
        if (!CWindowManager::Get().FindLocked(hWnd))
            return FALSE;
        change = ApplyPosLocked(spWnd.get(), wp, rcNewClient);
    }
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    NotifyAfterPos(hWnd, change, wp.flags);
    return TRUE;
}

// Accepts calls only from the thread that owns the window's queue; from another thread it returns
// FALSE and nothing is changed.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd || !pWnd->m_spQueue || !pWnd->m_spQueue->IsCurrentThread())
            return FALSE;
    }
    // Only these flags are the caller's; the others are set by the window system.
    nFlags &= 0x7FFF & ~(kSwpNoClientSize | kSwpNoClientMove | SWP_STATECHANGED);
    return SetWindowPosInternal(hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
}

// The null hWndInsertAfter is a filler that SWP_NOZORDER makes irrelevant.
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// Splits nCmdShow into three choices: show or hide, activate or not, and change the minimise /
// maximise state or keep it. ChangeState handles the last, and one SetWindowPosInternal call
// applies everything; SetWindowPos would strip SWP_STATECHANGED. The result is the earlier
// visibility, not success.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    auto spWnd = CWindowManager::Get().Find(hWnd);
    if (!spWnd || spWnd->m_eRoot != EWindowRoot::None || !spWnd->m_spQueue->IsCurrentThread())
        return FALSE;
    bool bWasVisible;
    {
        CWaitLock lock;
        bWasVisible = (spWnd->m_dwStyle & WS_VISIBLE) != 0;
    }

    bool bShow = true;
    bool bActivate = true;
    EState eTarget;
    bool bChangeState = true;
    switch (nCmdShow) {
    case SW_HIDE:
        bShow = false;
        bChangeState = false;
        // Not read while bChangeState is false; it only keeps eTarget assigned on this path.
        eTarget = EState::Normal;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        bActivate = false;
        eTarget = EState::Minimized;
        break;
    case SW_SHOWMINIMIZED:
        eTarget = EState::Minimized;
        break;
    case SW_SHOWMAXIMIZED:
        eTarget = EState::Maximized;
        break;
    case SW_SHOWNOACTIVATE:
        bActivate = false;
        eTarget = EState::Normal;
        break;
    // These two keep a minimised or maximised window as it is, unlike SW_SHOWNORMAL and
    // SW_SHOWNOACTIVATE.
    case SW_SHOW:
    case SW_SHOWNA:
        bActivate = nCmdShow == SW_SHOW;
        bChangeState = false;
        eTarget = EState::Normal;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        eTarget = EState::Normal;
        break;
    default:
        return FALSE;
    }
    if (!bShow && !bWasVisible)
        return FALSE;

    RECT rcNew{};
    // Without a state change, position, size and z-order all stay, so the empty rcNew is ignored.
    // When ChangeState succeeds the flags are replaced, not extended, so that rcNew takes effect;
    // the window then also goes to the top if it is to be activated.
    UINT nFlags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
    if (bChangeState && ChangeState(spWnd, eTarget, rcNew))
        nFlags = SWP_STATECHANGED | SWP_FRAMECHANGED | (bActivate ? 0 : SWP_NOZORDER);
    if (!bActivate)
        nFlags |= SWP_NOACTIVATE;
    // Sent only when visibility really changes, and before WS_VISIBLE flips in ApplyPosLocked.
    if (bShow != bWasVisible)
        SendMessageW(hWnd, WM_SHOWWINDOW, bShow ? TRUE : FALSE, 0);
    nFlags |= bShow ? SWP_SHOWWINDOW : (SWP_HIDEWINDOW | SWP_NOACTIVATE);
    SetWindowPosInternal(hWnd, HWND_TOP, rcNew.left, rcNew.top, RectWidth(rcNew), RectHeight(rcNew), nFlags);
    return bWasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && CWindowManager::Get().IsVisibleLocked(pWnd) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, so FALSE means either that it was
// enabled or that the handle was refused.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    bool bWasDisabled;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
            return FALSE;
        bWasDisabled = (pWnd->m_dwStyle & WS_DISABLED) != 0;
        // The window is already in the wanted state, so neither the hook nor WM_ENABLE is
        // triggered.
        if (bWasDisabled == !bEnable)
            return bWasDisabled ? TRUE : FALSE;
        if (bEnable)
            pWnd->m_dwStyle &= ~WS_DISABLED;
        else
            pWnd->m_dwStyle |= WS_DISABLED;
    }
    // Called once the lock is released and the style is written, so the hook and the window
    // procedure already see the new state.
    CWindowManager::Get().InputHooks().OnWindowEnabled(hWnd, bEnable != FALSE);
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return bWasDisabled ? TRUE : FALSE;
}

// An unknown handle also gives FALSE, so FALSE alone does not prove that the window is disabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && !(pWnd->m_dwStyle & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && (pWnd->m_dwStyle & WS_MINIMIZE) ? TRUE : FALSE;
}

// A window minimised from maximised answers FALSE, since ChangeState clears WS_MAXIMIZE and
// remembers it in m_bRestoreToMaximized.
BOOL IsZoomed(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    return pWnd && (pWnd->m_dwStyle & WS_MAXIMIZE) ? TRUE : FALSE;
}
