// Hit testing: WindowFromPoint, ChildWindowFromPointEx and the default WM_NCHITTEST.
// A shaped window is hit only inside its window region; elsewhere the point falls through.

#include <vector>

#include "platform/base/Waitable.h"
#include "platform/window/Input.h"
#include "platform/window/InputState.h"
#include "platform/window/Message.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// The windows under the point, copied under the lock so that WM_NCHITTEST can be sent
// after it is released.
struct SHitNode {
    HWND hWnd = nullptr;
    bool bDisabled = false;
    bool bTopLevel = false;
    bool bOwnThread = false;
    std::vector<SHitNode> aChildren;
};

// Whether pt (in the coordinates of rcWindow) is in the window: in its rectangle and,
// for a shaped window, in its region.
bool InWindowShapeLocked(const CWindowObject* pWnd, const RECT& rcWindow, POINT pt)
{
    if (!PointInRect(rcWindow, pt))
        return false;
    return !pWnd->m_spWindowRegion || pWnd->m_spWindowRegion->Contains(pt.x - rcWindow.left, pt.y - rcWindow.top);
}

void CollectLocked(const CWindowObject* pParent, POINT pt, std::vector<SHitNode>& aOut)
{
    auto& manager = InputManager();
    for (const auto* pChild : pParent->m_apChildren) {
        if (!(pChild->m_dwStyle & WS_VISIBLE) || pChild->m_eState != EWindowState::Alive)
            continue;
        if (!InWindowShapeLocked(pChild, manager.ScreenWindowRectLocked(pChild), pt))
            continue;
        SHitNode node;
        node.hWnd = pChild->m_hWnd;
        node.bDisabled = (pChild->m_dwStyle & WS_DISABLED) != 0;
        node.bTopLevel = pChild->IsTopLevel();
        node.bOwnThread = IsOwnThreadLocked(pChild);
        // Children are clipped to the client area; a minimised window shows none.
        if (!(pChild->m_dwStyle & WS_MINIMIZE) && PointInRect(ScreenClientRectLocked(pChild), pt))
            CollectLocked(pChild, pt, node.aChildren);
        aOut.push_back(std::move(node));
    }
}

bool ResolveHit(const std::vector<SHitNode>& aNodes, POINT pt, EHitTestAsk eAsk, SHitResult& result)
{
    for (const auto& node : aNodes) {
        if (node.bDisabled) {
            // A disabled child lets the point through; a disabled top-level window is
            // found so that its refusal (HTERROR) can be reported.
            if (!node.bTopLevel)
                continue;
            result = SHitResult{node.hWnd, HTERROR};
            return true;
        }
        if (ResolveHit(node.aChildren, pt, eAsk, result))
            return true;
        LRESULT nHit = HTCLIENT;
        if (eAsk == EHitTestAsk::All || node.bOwnThread)
            nHit = SendMessageW(node.hWnd, WM_NCHITTEST, 0,
                                MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        if (nHit == HTTRANSPARENT)
            continue;
        result = SHitResult{node.hWnd, nHit};
        return true;
    }
    return false;
}

struct SEdges {
    bool bLeft, bRight, bTop, bBottom;
};

LRESULT SizingEdge(const SEdges& on, const SEdges& near)
{
    if (on.bTop)
        return near.bLeft ? HTTOPLEFT : near.bRight ? HTTOPRIGHT : HTTOP;
    if (on.bBottom)
        return near.bLeft ? HTBOTTOMLEFT : near.bRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (on.bLeft)
        return near.bTop ? HTTOPLEFT : near.bBottom ? HTBOTTOMLEFT : HTLEFT;
    return near.bTop ? HTTOPRIGHT : near.bBottom ? HTBOTTOMRIGHT : HTRIGHT;
}

// The non-client part under pt, for a point inside the window but outside its client area.
LRESULT NonClientPartLocked(const CWindowObject* pWnd, const RECT& rcWindow, const RECT& rcClient, POINT pt)
{
    const DWORD dwStyle = pWnd->m_dwStyle;
    const DWORD dwExStyle = pWnd->m_dwExStyle;
    const bool bVScroll = (dwStyle & WS_VSCROLL) != 0;
    const bool bHScroll = (dwStyle & WS_HSCROLL) != 0;
    if (bVScroll && PointInRect(WindowScrollBarRect(rcClient, dwExStyle, SB_VERT), pt))
        return HTVSCROLL;
    if (bHScroll && PointInRect(WindowScrollBarRect(rcClient, dwExStyle, SB_HORZ), pt))
        return HTHSCROLL;
    const bool bThick = (dwStyle & WS_THICKFRAME) != 0;
    if (bVScroll && bHScroll && PointInRect(WindowScrollBarRect(rcClient, dwExStyle, SB_BOTH), pt))
        return bThick ? HTGROWBOX : HTNOWHERE;

    // The outer frame, without the client edges inside it.
    const LONG nFrame = GetFrameInsets(dwStyle, dwExStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)).left;
    if (bThick && !(dwStyle & WS_MAXIMIZE)) {
        const SEdges on{pt.x < rcWindow.left + kCxFrame, pt.x >= rcWindow.right - kCxFrame,
                        pt.y < rcWindow.top + kCxFrame, pt.y >= rcWindow.bottom - kCxFrame};
        if (on.bLeft || on.bRight || on.bTop || on.bBottom) {
            const LONG nCorner = kCxFrame + kCyCaption;
            const SEdges near{pt.x < rcWindow.left + nCorner, pt.x >= rcWindow.right - nCorner,
                              pt.y < rcWindow.top + nCorner, pt.y >= rcWindow.bottom - nCorner};
            return SizingEdge(on, near);
        }
    }
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) {
        const LONG nCaption = (dwExStyle & WS_EX_TOOLWINDOW) ? kCySmCaption : kCyCaption;
        const RECT rcCaption{rcWindow.left + nFrame, rcWindow.top + nFrame, rcWindow.right - nFrame,
                             rcWindow.top + nFrame + nCaption};
        if (PointInRect(rcCaption, pt))
            return HTCAPTION;
    }
    const bool bBordered = nFrame > 0 || (dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    return bBordered ? HTBORDER : HTNOWHERE;
}

} // namespace

SHitResult HitTestScreen(POINT pt, EHitTestAsk eAsk)
{
    std::vector<SHitNode> aNodes;
    {
        CWaitLock lock;
        CollectLocked(InputManager().DesktopLocked(), pt, aNodes);
    }
    SHitResult result;
    ResolveHit(aNodes, pt, eAsk, result);
    return result;
}

LRESULT DefaultNcHitTest(HWND hWnd, POINT pt)
{
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
        return HTNOWHERE;
    const RECT rcWindow = InputManager().ScreenWindowRectLocked(pWnd);
    if (!PointInRect(rcWindow, pt))
        return HTNOWHERE;
    if (pWnd->m_dwStyle & WS_MINIMIZE)
        return HTCAPTION;
    const RECT rcClient = ScreenClientRectLocked(pWnd);
    if (PointInRect(rcClient, pt))
        return HTCLIENT;
    return NonClientPartLocked(pWnd, rcWindow, rcClient, pt);
}

HWND WindowFromPoint(POINT pt)
{
    return HitTestScreen(pt, EHitTestAsk::OwnThread).hWnd;
}

HWND ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT nFlags)
{
    CWaitLock lock;
    auto& manager = InputManager();
    const CWindowObject* pParent = manager.FindLocked(hWndParent);
    if (!pParent || pParent->m_eRoot == EWindowRoot::MessageRoot)
        return nullptr;
    if (pParent->m_eRoot == EWindowRoot::None) {
        const RECT& rc = pParent->m_rcClient;
        if (!PointInRect(RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top}, pt))
            return nullptr;
    }
    for (const auto* pChild : pParent->m_apChildren) {
        if ((nFlags & CWP_SKIPINVISIBLE) && !(pChild->m_dwStyle & WS_VISIBLE))
            continue;
        if ((nFlags & CWP_SKIPDISABLED) && (pChild->m_dwStyle & WS_DISABLED))
            continue;
        if ((nFlags & CWP_SKIPTRANSPARENT) && (pChild->m_dwExStyle & WS_EX_TRANSPARENT))
            continue;
        // Child rectangles are in the parent's client coordinates (screen for the desktop).
        if (InWindowShapeLocked(pChild, pChild->m_rcWindow, pt))
            return pChild->m_hWnd;
    }
    return hWndParent;
}
