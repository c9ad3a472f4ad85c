// Window creation and destruction.

#include "platform/window/Window.h"

#include <algorithm>

#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/window/Compositor.h"
#include "platform/window/Hook.h"
#include "platform/window/Message.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// WS_OVERLAPPED is 0 and cannot be tested as a bit, so the kind is known by the two others being
// absent.
bool IsOverlapped(DWORD dwStyle)
{
    return (dwStyle & (WS_POPUP | WS_CHILD)) == 0;
}

// Where the window goes in the tree, from hWndParent and the style.
struct SPlacement {
    CWindowObject* pParent = nullptr;
    HWND hOwner = nullptr;
    bool bValid = false;
};

// A default SPlacement, with bValid false, reports failure: an unknown parent handle, or WS_CHILD
// without a parent.
SPlacement ResolveParentLocked(HWND hWndParent, DWORD dwStyle)
{
    auto& manager = CWindowManager::Get();
    if (hWndParent == HWND_MESSAGE)
        return SPlacement{manager.MessageRootLocked(), nullptr, true};
    CWindowObject* pGiven = hWndParent ? manager.FindLocked(hWndParent) : nullptr;
    if (hWndParent && !pGiven)
        return {};
    if (dwStyle & WS_CHILD) {
        if (!pGiven)
            return {};
        return SPlacement{pGiven, nullptr, true};
    }
    // A top-level window is owned by the top-level ancestor of the window given.
    CWindowObject* pOwner = pGiven;
    // Climbs from a child window to its top-level ancestor. Reaching a root means there is no real
    // window to own the new one, so the owner becomes null.
    while (pOwner && pOwner->m_eRoot == EWindowRoot::None && !pOwner->IsTopLevel())
        pOwner = pOwner->m_pParent;
    if (pOwner && pOwner->m_eRoot != EWindowRoot::None)
        pOwner = nullptr;
    return SPlacement{manager.DesktopLocked(), pOwner ? pOwner->m_hWnd : nullptr, true};
}

// CW_USEDEFAULT: overlapped windows cascade over the primary work area at three
// quarters of its size; other windows get 0.
void ApplyDefaultPosition(CREATESTRUCTW& cs)
{
    const bool bOverlapped = IsOverlapped(static_cast<DWORD>(cs.style));
    if (!bOverlapped) {
        // Only x is tested, so a y given together with a default x is dropped.
        if (cs.x == CW_USEDEFAULT)
            cs.x = cs.y = 0;
        if (cs.cx == CW_USEDEFAULT)
            cs.cx = cs.cy = 0;
        return;
    }
    // front() needs at least one monitor from the backend.
    const RECT rcWork = CWindowManager::Get().Backend().GetMonitors().front().rcWork;
    if (cs.x == CW_USEDEFAULT) {
        static int s_nCascade = 0;
        // Steps run 0, 26, 52 up to 182, and the ninth window starts again at 0.
        const int nStep = 26 * (s_nCascade++ % 8);
        cs.x = rcWork.left + nStep;
        cs.y = rcWork.top + nStep;
    }
    if (cs.cx == CW_USEDEFAULT) {
        // A work area of 1920 by 1040 gives a window of 1440 by 780.
        cs.cx = (rcWork.right - rcWork.left) * 3 / 4;
        cs.cy = (rcWork.bottom - rcWork.top) * 3 / 4;
    }
}

bool WantsMinMaxInfo(DWORD dwStyle)
{
    return (dwStyle & WS_THICKFRAME) || IsOverlapped(dwStyle);
}

} // namespace

MINMAXINFO DefaultMinMaxInfo(DWORD dwStyle, DWORD dwExStyle, const RECT& rcScreen)
{
    auto& manager = CWindowManager::Get();
    const RECT rcWork = manager.WorkAreaForRect(rcScreen);
    const RECT rcMonitor = manager.MonitorRectForRect(rcScreen);
    // A maximised window's frame lies just outside the work area.
    const LONG n = GetFrameInsets(dwStyle, dwExStyle).left;
    MINMAXINFO mmi{};
    // With a 1920 by 1040 work area at the origin and n = 8, the size is 1936 by 1056 at (-8, -8),
    // so the client part fills the area and the frame falls outside.
    mmi.ptMaxSize = POINT{rcWork.right - rcWork.left + 2 * n, rcWork.bottom - rcWork.top + 2 * n};
    mmi.ptMaxPosition = POINT{rcWork.left - n, rcWork.top - n};
    mmi.ptMinTrackSize = POINT{kCxMinTrack, kCyMinTrack};
    mmi.ptMaxTrackSize = POINT{rcMonitor.right - rcMonitor.left + 2 * n + 12,
                               rcMonitor.bottom - rcMonitor.top + 2 * n + 12};
    return mmi;
}

namespace {

void SetWindowRectLocked(CWindowObject* pWnd, const CREATESTRUCTW& cs)
{
    pWnd->m_rcWindow = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    // The client area equals the whole window until WM_NCCALCSIZE has been answered.
    pWnd->m_rcClient = pWnd->m_rcWindow;
    pWnd->m_rcNormal = pWnd->m_rcWindow;
}

// Unlinks and frees a window whose messages are all done.
void FreeWindowLocked(CWindowObject* pWnd)
{
    // Callers hold a shared pointer to the window, since RemoveLocked at the end may drop the
    // manager's own reference. Run it once per window, or the class's window count goes wrong.
    UnlinkChildLocked(pWnd);
    if (pWnd->m_spQueue) {
        pWnd->m_spQueue->KillWindowTimersLocked(pWnd->m_hWnd);
        pWnd->m_spQueue->RemovePaintWindowLocked(pWnd->m_hWnd);
    }
    if (pWnd->m_spClass)
        --pWnd->m_spClass->m_nWindowCount;
    CWindowManager::Get().RemoveLocked(pWnd->m_hWnd);
}

// The tree under a window in pre-order (the window first).
std::vector<std::shared_ptr<CWindowObject>> SubtreeLocked(CWindowObject* pWnd)
{
    std::vector<std::shared_ptr<CWindowObject>> aspOut{CWindowManager::Get().FindSharedLocked(pWnd->m_hWnd)};
    // Walks by index because push_back may move the vector's storage. Children are appended at the
    // end, so a window always comes before its descendants: A with children B and C, and D under
    // B, gives A, B, C, D.
    for (size_t i = 0; i < aspOut.size(); ++i) {
        for (auto* pChild : aspOut[i]->m_apChildren)
            aspOut.push_back(CWindowManager::Get().FindSharedLocked(pChild->m_hWnd));
    }
    return aspOut;
}

void SendDestroyParentFirst(CWindowObject* pWnd)
{
    // Handles are kept instead of pointers because a WM_DESTROY handler may destroy a child; each
    // one is looked up again before use. The lock is released before sending, as handlers call
    // back into window functions.
    std::vector<HWND> ahChildren;
    {
        CWaitLock lock;
        pWnd->m_eState = EWindowState::Destroying;
        for (auto* pChild : pWnd->m_apChildren)
            ahChildren.push_back(pChild->m_hWnd);
    }
    CWindowManager::Get().InputHooks().OnWindowDestroying(pWnd->m_hWnd);
    SendMessageW(pWnd->m_hWnd, WM_DESTROY, 0, 0);
    for (HWND hChild : ahChildren) {
        if (auto spChild = CWindowManager::Get().Find(hChild))
            SendDestroyParentFirst(spChild.get());
    }
}

void SendNcDestroyChildrenFirst(const std::shared_ptr<CWindowObject>& spWnd)
{
    // Taken anew and not reused from the WM_DESTROY pass, so it holds the children linked at this
    // moment.
    std::vector<HWND> ahChildren;
    {
        CWaitLock lock;
        for (auto* pChild : spWnd->m_apChildren)
            ahChildren.push_back(pChild->m_hWnd);
    }
    for (HWND hChild : ahChildren) {
        if (auto spChild = CWindowManager::Get().Find(hChild))
            SendNcDestroyChildrenFirst(spChild);
    }
    SendMessageW(spWnd->m_hWnd, WM_NCDESTROY, 0, 0);
    CWaitLock lock;
    // A child created during WM_DESTROY is freed with its parent, without messages.
    for (auto& spLeft : SubtreeLocked(spWnd.get())) {
        // The list owns shared pointers, so a parent freed earlier in the loop is still there when
        // its child is unlinked from it.
        if (spLeft != spWnd)
            FreeWindowLocked(spLeft.get());
    }
    FreeWindowLocked(spWnd.get());
}

// Frees a window that never got past WM_NCCREATE.
void AbandonCreation(const std::shared_ptr<CWindowObject>& spWnd, bool bSendNcDestroy)
{
    // A window refused by the hook has had no messages yet and gets none now; one that refused
    // WM_NCCREATE is told of its end.
    if (bSendNcDestroy)
        SendMessageW(spWnd->m_hWnd, WM_NCDESTROY, 0, 0);
    {
        CWaitLock lock;
        // A handler may already have destroyed the window, and freeing it twice would lower the
        // class count twice.
        if (CWindowManager::Get().FindLocked(spWnd->m_hWnd))
            FreeWindowLocked(spWnd.get());
    }
    // A DC taken during creation may have made a surface.
    CCompositor::Get().Forget(spWnd->m_hWnd);
}

std::shared_ptr<CWindowObject> MakeWindowLocked(const std::shared_ptr<CWindowClass>& spClass, const SPlacement& place,
                                                const CREATESTRUCTW& cs, std::shared_ptr<CThreadQueue> spQueue)
{
    auto spWnd = std::make_shared<CWindowObject>();
    spWnd->m_spClass = spClass;
    spWnd->m_pfnWndProc = spClass->m_pfnWndProc;
    // The window starts hidden and in its normal state; ShowAfterCreation applies these three bits
    // from the caller's style at the end.
    spWnd->m_dwStyle = static_cast<DWORD>(cs.style) & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    spWnd->m_dwExStyle = cs.dwExStyle;
    if (!(spWnd->m_dwStyle & WS_CHILD)) {
        spWnd->m_dwStyle |= WS_CLIPSIBLINGS;
        if (IsOverlapped(spWnd->m_dwStyle))
            spWnd->m_dwStyle |= WS_CAPTION;
    }
    spWnd->m_nId = reinterpret_cast<LONG_PTR>(cs.hMenu);
    spWnd->m_hInstance = cs.hInstance;
    spWnd->m_abExtra.assign(static_cast<size_t>(spClass->m_nWindowExtra), 0);
    spWnd->m_hOwner = place.hOwner;
    spWnd->m_spQueue = std::move(spQueue);
    spWnd->m_dwThreadId = spWnd->m_spQueue->ThreadId();
    SetWindowRectLocked(spWnd.get(), cs);

    spWnd->m_hWnd = CWindowManager::Get().InsertLocked(spWnd);
    // Nothing to undo here: the class count and the tree have not been touched yet.
    if (!spWnd->m_hWnd)
        return nullptr;
    ++spClass->m_nWindowCount;
    if (place.pParent->m_eRoot == EWindowRoot::Desktop && place.hOwner) {
        // An owned window of a topmost owner is topmost too.
        CWindowObject* pOwner = CWindowManager::Get().FindLocked(place.hOwner);
        if (pOwner && (pOwner->m_dwExStyle & WS_EX_TOPMOST))
            spWnd->m_dwExStyle |= WS_EX_TOPMOST;
    }
    // A new child goes below its siblings, so creation order is z-order (and Tab order); a
    // new top-level window goes on top of its band.
    HWND hInsertAfter = (spWnd->m_dwExStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    if (place.pParent->m_eRoot == EWindowRoot::None)
        hInsertAfter = HWND_BOTTOM;
    LinkChildLocked(place.pParent, spWnd.get(), hInsertAfter);
    return spWnd;
}

// WM_GETMINMAXINFO at creation: the size is clamped to the tracking limits.
void SendCreationMinMaxInfo(const std::shared_ptr<CWindowObject>& spWnd, CREATESTRUCTW& cs)
{
    const DWORD dwStyle = static_cast<DWORD>(cs.style);
    if (!WantsMinMaxInfo(dwStyle))
        return;
    MINMAXINFO mmi = DefaultMinMaxInfo(dwStyle, cs.dwExStyle, RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy});
    SendMessageW(spWnd->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The upper limit is raised to at least the minimum because std::clamp requires ordered
    // bounds. A minimum of 200 with a maximum of 100 gives 200.
    cs.cx = std::clamp<int>(cs.cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cs.cy = std::clamp<int>(cs.cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    CWaitLock lock;
    SetWindowRectLocked(spWnd.get(), cs);
}

void SendCreationNcCalcSize(const std::shared_ptr<CWindowObject>& spWnd)
{
    // The handler writes into this local copy, so the window's own fields change only under the
    // lock.
    RECT rc;
    {
        CWaitLock lock;
        rc = spWnd->m_rcWindow;
    }
    SendMessageW(spWnd->m_hWnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    CWaitLock lock;
    spWnd->m_rcClient = rc;
}

void ShowAfterCreation(HWND hWnd, DWORD dwStyle)
{
    if (dwStyle & WS_VISIBLE) {
        // Minimised wins when both state bits are set.
        const int nCmd = (dwStyle & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                   : SW_SHOW;
        ShowWindow(hWnd, nCmd);
        return;
    }
    if (dwStyle & (WS_MINIMIZE | WS_MAXIMIZE)) {
        // ShowWindow is what applies the state, so the window is put into it first and then hidden
        // again, as WS_VISIBLE was not asked for.
        ShowWindow(hWnd, (dwStyle & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE);
        ShowWindow(hWnd, SW_HIDE);
    }
}

} // namespace

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR pszClassName, LPCWSTR pszWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam)
{
    CREATESTRUCTW cs{
        pParam,        hInstance,    hMenu,    hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
        pszWindowName, pszClassName, dwExStyle};
    ApplyDefaultPosition(cs);

    std::shared_ptr<CWindowObject> spWnd;
    // Ties the window to the calling thread; only that thread can destroy it later.
    auto spQueue = CThreadQueue::ForCurrentThread();
    {
        CWaitLock lock;
        auto spClass = CWindowManager::Get().FindClassLocked(pszClassName);
        const SPlacement place = ResolveParentLocked(hWndParent, dwStyle);
        if (!spClass || !place.bValid)
            return nullptr;
        spWnd = MakeWindowLocked(spClass, place, cs, spQueue);
        if (!spWnd)
            return nullptr;
    }
    const HWND hWnd = spWnd->m_hWnd;

    // The creation hook sees the window before its first message and may adjust cs.
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    if (CallHookChain(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(&cbt))) {
        AbandonCreation(spWnd, false);
        return nullptr;
    }
    {
        CWaitLock lock;
        // The hook may have changed the position or size in cs since MakeWindowLocked used them.
        SetWindowRectLocked(spWnd.get(), cs);
    }
    SendCreationMinMaxInfo(spWnd, cs);
    if (!SendMessageW(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        AbandonCreation(spWnd, true);
        return nullptr;
    }
    {
        CWaitLock lock;
        spWnd->m_eState = EWindowState::Alive;
    }
    SendCreationNcCalcSize(spWnd);
    // By now the window is Alive, so it goes through the full DestroyWindow and gets WM_DESTROY,
    // unlike a refused WM_NCCREATE.
    if (SendMessageW(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    SendSizeAndMoveMessages(hWnd, 0);
    ShowAfterCreation(hWnd, dwStyle);
    // Handlers run by the messages above may have destroyed the window, so the caller gets null
    // and not a dead handle.
    return IsWindow(hWnd) ? hWnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd)
{
    std::shared_ptr<CWindowObject> spWnd;
    std::vector<HWND> ahOwned;
    bool bVisible = false;
    bool bTopLevel = false;
    {
        CWaitLock lock;
        spWnd = CWindowManager::Get().FindSharedLocked(hWnd);
        // Root windows and windows of other threads are refused.
        if (!spWnd || spWnd->m_eRoot != EWindowRoot::None || !spWnd->m_spQueue->IsCurrentThread())
            return FALSE;
        // A handler that calls DestroyWindow on a window already going away ends here, which stops
        // endless recursion.
        if (spWnd->m_eState == EWindowState::Destroying)
            return TRUE;
        // Only windows placed under the desktop are given an owner, so scanning its children finds
        // every owned window.
        for (const auto* pTop : CWindowManager::Get().DesktopLocked()->m_apChildren) {
            if (pTop->m_hOwner == hWnd)
                ahOwned.push_back(pTop->m_hWnd);
        }
        bVisible = (spWnd->m_dwStyle & WS_VISIBLE) != 0;
        bTopLevel = spWnd->IsTopLevel() && !spWnd->IsMessageOnly();
    }
    // Asked before anything is changed, so a veto leaves the window and those it owns as they
    // were.
    if (CallHookChain(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hWnd), 0))
        return FALSE;
    for (HWND hOwned : ahOwned)
        DestroyWindow(hOwned);
    if (bVisible)
        SetWindowPosInternal(hWnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Destroying the owned windows or hiding this one runs handlers, and these may have destroyed
    // it already.
    if (!IsWindow(hWnd))
        return TRUE;
    SendDestroyParentFirst(spWnd.get());
    SendNcDestroyChildrenFirst(spWnd);
    // Read from the value saved at the start, because the window has been unlinked by now.
    if (bTopLevel) {
        CCompositor::Get().Forget(hWnd);
        CWindowManager::Get().Backend().OnTopLevelChanged(hWnd);
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    CWaitLock lock;
    return CWindowManager::Get().FindLocked(hWnd) ? TRUE : FALSE;
}

// Must run on the thread it names, since DestroyWindow refuses the windows of others. The list is
// a snapshot; a window that went with its parent or owner just gives FALSE when its turn comes.
void DestroyWindowsOfThread(DWORD dwThreadId)
{
    std::vector<HWND> ahWnd;
    {
        CWaitLock lock;
        ahWnd = CWindowManager::Get().WindowsOfThreadLocked(dwThreadId);
    }
    for (HWND hWnd : ahWnd)
        DestroyWindow(hWnd);
}

DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* pdwProcessId)
{
    DWORD dwThreadId = 0;
    {
        CWaitLock lock;
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        // An unknown handle gives 0 and leaves *pdwProcessId untouched.
        if (!pWnd)
            return 0;
        dwThreadId = pWnd->m_dwThreadId;
    }
    if (pdwProcessId)
        *pdwProcessId = GetCurrentProcessId();
    return dwThreadId;
}
