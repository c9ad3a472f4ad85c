// The window tree: parents, owners, z-order, enumeration and search.

#include <algorithm>

#include "platform/base/Waitable.h"
#include "platform/window/Compositor.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// The end of the topmost band in a parent's list (only the desktop has one).
size_t TopmostBandEnd(const CWindowObject* pParent)
{
    // In the desktop's list index 0 is the top, and WS_EX_TOPMOST windows come first. The result
    // is the index of the first ordinary window: 2 for two topmost windows among five, or the list
    // size when all are topmost.
    if (pParent->m_eRoot != EWindowRoot::Desktop)
        return 0;
    const auto& ap = pParent->m_apChildren;
    return static_cast<size_t>(
        std::find_if(ap.begin(), ap.end(), [](const CWindowObject* p) { return !(p->m_dwExStyle & WS_EX_TOPMOST); }) -
        ap.begin());
}

// Turns an insert-after handle into an index in the parent's list. pChild must be unlinked
// already, or it would be counted itself. Under the desktop the special handles HWND_TOPMOST,
// HWND_NOTOPMOST and HWND_BOTTOM also set or clear WS_EX_TOPMOST; a sibling handle leaves the
// style alone.
size_t InsertPositionLocked(CWindowObject* pParent, CWindowObject* pChild, HWND hInsertAfter)
{
    const bool bDesktop = pParent->m_eRoot == EWindowRoot::Desktop;
    auto& ap = pParent->m_apChildren;
    if (hInsertAfter == HWND_TOPMOST && bDesktop)
        pChild->m_dwExStyle |= WS_EX_TOPMOST;
    else if ((hInsertAfter == HWND_NOTOPMOST || hInsertAfter == HWND_BOTTOM) && bDesktop)
        pChild->m_dwExStyle &= ~WS_EX_TOPMOST;

    const size_t nBandEnd = TopmostBandEnd(pParent);
    const bool bTopmost = bDesktop && (pChild->m_dwExStyle & WS_EX_TOPMOST);
    if (hInsertAfter == HWND_BOTTOM)
        return ap.size();
    // The style bit is settled by now, so the three handles differ no further and the band alone
    // decides.
    if (hInsertAfter == HWND_TOP || hInsertAfter == HWND_TOPMOST || hInsertAfter == HWND_NOTOPMOST)
        return bTopmost ? 0 : nBandEnd;
    auto it = std::find_if(ap.begin(), ap.end(), [&](const CWindowObject* p) { return p->m_hWnd == hInsertAfter; });
    // A handle not found in the list counts as the top of the band. With a band end of 2, an
    // ordinary window placed after index 0 gets 1 and is moved to 2, while a topmost one placed
    // after index 3 gets 4 and is also moved to 2.
    size_t nPos = it == ap.end() ? (bTopmost ? 0 : nBandEnd) : static_cast<size_t>(it - ap.begin()) + 1;
    // A window stays in its band whatever sibling it is placed after.
    return bTopmost ? std::min(nPos, nBandEnd) : std::max(nPos, nBandEnd);
}

HWND HandleOf(const CWindowObject* pWnd)
{
    return pWnd ? pWnd->m_hWnd : nullptr;
}

// Reports null when the parent is the desktop or message root, which is where the upward walks
// below must stop.
CWindowObject* RealParent(const CWindowObject* pWnd)
{
    return pWnd->m_pParent && pWnd->m_pParent->m_eRoot == EWindowRoot::None ? pWnd->m_pParent : nullptr;
}

// Copies handles, not pointers, so that callers can release the lock and check later whether each
// window still exists.
std::vector<HWND> ChildHandlesLocked(const CWindowObject* pParent)
{
    std::vector<HWND> ah;
    for (const auto* p : pParent->m_apChildren)
        ah.push_back(p->m_hWnd);
    return ah;
}

// Depth first: each child comes just before its own descendants, siblings from the top down.
void AppendDescendantsLocked(const CWindowObject* pWnd, std::vector<HWND>& ahOut)
{
    for (const auto* pChild : pWnd->m_apChildren) {
        ahOut.push_back(pChild->m_hWnd);
        AppendDescendantsLocked(pChild, ahOut);
    }
}

bool TitleMatches(const CWindowObject* pWnd, LPCWSTR pszTitle)
{
    return !pszTitle || pWnd->m_strText.CompareNoCase(CWString(pszTitle)) == 0;
}

} // namespace

// Does nothing without a parent, so LinkChildLocked can use it for new windows as well as linked
// ones.
void UnlinkChildLocked(CWindowObject* pChild)
{
    if (!pChild->m_pParent)
        return;
    std::erase(pChild->m_pParent->m_apChildren, pChild);
    pChild->m_pParent = nullptr;
}

// Also serves to change the z-order under the same parent. Unlinking first keeps the child in one
// list only and makes the index fit the list without it: moving A after C in A, B, C finds C at 1,
// inserts at 2 and gives B, C, A.
void LinkChildLocked(CWindowObject* pParent, CWindowObject* pChild, HWND hInsertAfter)
{
    UnlinkChildLocked(pChild);
    const size_t nPos = InsertPositionLocked(pParent, pChild, hInsertAfter);
    pParent->m_apChildren.insert(pParent->m_apChildren.begin() + static_cast<std::ptrdiff_t>(nPos), pChild);
    pChild->m_pParent = pParent;
}

HWND GetDesktopWindow()
{
    return CWindowManager::Get().DesktopHandle();
}

HWND GetParent(HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return nullptr;
    // WS_CHILD is tested before WS_POPUP, so a window with both reports its parent. One with
    // neither reports null even if it has an owner.
    if (pWnd->m_dwStyle & WS_CHILD)
        return HandleOf(RealParent(pWnd));
    return (pWnd->m_dwStyle & WS_POPUP) ? pWnd->m_hOwner : nullptr;
}

// A null new parent means the desktop, and HWND_MESSAGE the message root. The result is the old
// parent's handle, which may be the desktop's. WS_CHILD and WS_POPUP are not changed here.
HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    HWND hOld = nullptr;
    bool bVisible = false;
    bool bWasTopLevel = false;
    bool bIsTopLevel = false;
    {
        CWaitLock lock;
        auto& manager = CWindowManager::Get();
        CWindowObject* pChild = manager.FindLocked(hWndChild);
        if (!pChild || pChild->m_eRoot != EWindowRoot::None)
            return nullptr;
        CWindowObject* pNew = hWndNewParent == HWND_MESSAGE ? manager.MessageRootLocked()
                              : hWndNewParent               ? manager.FindLocked(hWndNewParent)
                                                            : manager.DesktopLocked();
        if (!pNew)
            return nullptr;
        // A window cannot become its own descendant.
        for (auto* p = pNew; p; p = p->m_pParent) {
            // The walk starts at the new parent itself, so a window cannot be put under itself
            // either. A cycle would keep loops such as this one from ending.
            if (p == pChild)
                return nullptr;
        }
        hOld = pChild->m_pParent ? pChild->m_pParent->m_hWnd : nullptr;
        // Only the desktop's list has a topmost band, so the bit is dropped under an ordinary
        // parent.
        if (pNew->m_eRoot == EWindowRoot::None)
            pChild->m_dwExStyle &= ~WS_EX_TOPMOST;
        // Taken before and after linking, so that the code below can tell whether the window
        // entered or left the top level.
        bWasTopLevel = pChild->IsTopLevel() && !pChild->IsMessageOnly();
        LinkChildLocked(pNew, pChild, HWND_TOP);
        bIsTopLevel = pChild->IsTopLevel() && !pChild->IsMessageOnly();
        bVisible = manager.IsVisibleLocked(pChild);
        if (bVisible)
            RedrawLocked(pChild, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // A window that stops being top-level paints into its new top-level's surface.
    if (bWasTopLevel && !bIsTopLevel)
        CCompositor::Get().Forget(hWndChild);
    RefreshWindowDCs();
    if (bWasTopLevel || bIsTopLevel)
        CWindowManager::Get().Backend().OnTopLevelChanged(hWndChild);
    return hOld;
}

HWND GetAncestor(HWND hWnd, UINT nFlags)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || pWnd->m_eRoot != EWindowRoot::None)
        return nullptr;
    switch (nFlags) {
    case GA_PARENT:
        // Uses the direct parent, so unlike GetParent this can return the desktop or message root.
        return HandleOf(pWnd->m_pParent);
    case GA_ROOT:
    case GA_ROOTOWNER: {
        CWindowObject* pRoot = pWnd;
        while (RealParent(pRoot))
            pRoot = RealParent(pRoot);
        // From the root the walk goes on through owners only, until a handle no longer leads to a
        // window.
        if (nFlags == GA_ROOTOWNER) {
            while (CWindowObject* pOwner = CWindowManager::Get().FindLocked(pRoot->m_hOwner))
                pRoot = pOwner;
        }
        return pRoot->m_hWnd;
    }
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd)
        return FALSE;
    // Only the chain of WS_CHILD windows counts, as for Windows' IsChild.
    for (auto* p = pWnd; (p->m_dwStyle & WS_CHILD) && RealParent(p); p = RealParent(p)) {
        // The comparison begins with the first parent, so a window is not its own child.
        if (RealParent(p)->m_hWnd == hWndParent)
            return TRUE;
    }
    return FALSE;
}

HWND GetWindow(HWND hWnd, UINT nCmd)
{
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    CWindowObject* pWnd = manager.FindLocked(hWnd);
    if (!pWnd)
        return nullptr;
    if (nCmd == GW_CHILD)
        return pWnd->m_apChildren.empty() ? nullptr : pWnd->m_apChildren.front()->m_hWnd;
    if (nCmd == GW_OWNER)
        return pWnd->m_hOwner;
    if (nCmd == GW_ENABLEDPOPUP) {
        // The list runs from the top down, so the uppermost visible, enabled window owned by hWnd
        // is found.
        for (const auto* pTop : manager.DesktopLocked()->m_apChildren) {
            if (pTop->m_hOwner == hWnd && (pTop->m_dwStyle & WS_VISIBLE) && !(pTop->m_dwStyle & WS_DISABLED))
                return pTop->m_hWnd;
        }
        return nullptr;
    }
    if (!pWnd->m_pParent)
        return nullptr;
    const auto& ap = pWnd->m_pParent->m_apChildren;
    // LinkChildLocked and UnlinkChildLocked keep m_pParent and the list in step, so pWnd is found
    // and the list is not empty. The neighbour lookups below depend on this.
    auto it = std::find(ap.begin(), ap.end(), pWnd);
    switch (nCmd) {
    case GW_HWNDFIRST:
        return ap.front()->m_hWnd;
    case GW_HWNDLAST:
        return ap.back()->m_hWnd;
    case GW_HWNDNEXT:
        return it + 1 == ap.end() ? nullptr : (*(it + 1))->m_hWnd;
    case GW_HWNDPREV:
        return it == ap.begin() ? nullptr : (*(it - 1))->m_hWnd;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD);
}

// Calls back over a snapshot with the lock released, so the callback may create, move or destroy
// windows. Those destroyed meanwhile are skipped, new ones are not visited. FALSE also means that
// the callback stopped the run.
BOOL EnumWindows(WNDENUMPROC pfnEnum, LPARAM lParam)
{
    if (!pfnEnum)
        return FALSE;
    std::vector<HWND> ahWnd;
    {
        CWaitLock lock;
        ahWnd = ChildHandlesLocked(CWindowManager::Get().DesktopLocked());
    }
    for (HWND hWnd : ahWnd) {
        if (IsWindow(hWnd) && !pfnEnum(hWnd, lParam))
            return FALSE;
    }
    return TRUE;
}

// Like EnumWindows, but over the whole subtree. The tree is not read again, so a window moved
// elsewhere by the callback is still reported.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC pfnEnum, LPARAM lParam)
{
    if (!pfnEnum)
        return FALSE;
    std::vector<HWND> ahWnd;
    {
        CWaitLock lock;
        CWindowObject* pParent = hWndParent ? CWindowManager::Get().FindLocked(hWndParent)
                                            : CWindowManager::Get().DesktopLocked();
        if (!pParent)
            return FALSE;
        AppendDescendantsLocked(pParent, ahWnd);
    }
    for (HWND hWnd : ahWnd) {
        if (IsWindow(hWnd) && !pfnEnum(hWnd, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR pszClassName, LPCWSTR pszWindowName)
{
    CWaitLock lock;
    auto& manager = CWindowManager::Get();
    CWindowObject* pParent = hWndParent == HWND_MESSAGE ? manager.MessageRootLocked()
                             : hWndParent               ? manager.FindLocked(hWndParent)
                                                        : manager.DesktopLocked();
    if (!pParent)
        return nullptr;
    std::shared_ptr<CWindowClass> spClass;
    // An unknown class name ends the search, as no window could match it; a null name accepts
    // every class.
    if (pszClassName) {
        spClass = manager.FindClassLocked(pszClassName);
        if (!spClass)
            return nullptr;
    }
    const auto& ap = pParent->m_apChildren;
    auto it = ap.begin();
    // Starting just after a given child lets a caller step through all matches by passing back the
    // last result. The handle must be a direct child of the parent, else nothing is found.
    if (hWndChildAfter) {
        it = std::find_if(ap.begin(), ap.end(), [&](const CWindowObject* p) { return p->m_hWnd == hWndChildAfter; });
        if (it == ap.end())
            return nullptr;
        ++it;
    }
    for (; it != ap.end(); ++it) {
        if ((!spClass || (*it)->m_spClass == spClass) && TitleMatches(*it, pszWindowName))
            return (*it)->m_hWnd;
    }
    return nullptr;
}

// Searches the desktop's direct children only.
HWND FindWindowW(LPCWSTR pszClassName, LPCWSTR pszWindowName)
{
    return FindWindowExW(nullptr, nullptr, pszClassName, pszWindowName);
}

// The zeros are ignored because of the flags. SWP_NOACTIVATE is absent, so a visible top-level
// window also asks for activation.
BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
