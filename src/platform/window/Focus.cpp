// Activation, foreground, focus and capture.

#include "platform/window/Input.h"

#include "platform/base/Waitable.h"
#include "platform/window/Caret.h"
#include "platform/window/Hook.h"
#include "platform/window/InputState.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// Accepts null and answers false, so a lookup result can be passed in unchecked.
bool CanActivateLocked(const CWindowObject* pWnd)
{
    return pWnd && pWnd->IsTopLevel() && !pWnd->IsMessageOnly() && pWnd->m_eState == EWindowState::Alive &&
           (pWnd->m_dwStyle & WS_VISIBLE) && !(pWnd->m_dwStyle & WS_DISABLED);
}

// The value for the high word of WM_ACTIVATE's wParam; a window that is no longer found counts as
// not minimized.
WPARAM MinimizedFlagLocked(HWND hWnd)
{
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    return pWnd && (pWnd->m_dwStyle & WS_MINIMIZE) ? 1 : 0;
}

// WM_ACTIVATEAPP to every top-level window of the program.
void SendActivateApp(BOOL bActive)
{
    // The handles are gathered under the lock and the messages sent after it, because a handler
    // may create or destroy windows and so change the list being walked.
    std::vector<HWND> ahWnd;
    {
        CWaitLock lock;
        for (const auto* pWnd : InputManager().DesktopLocked()->m_apChildren) {
            if (pWnd->m_eState == EWindowState::Alive)
                ahWnd.push_back(pWnd->m_hWnd);
        }
    }
    for (HWND hWnd : ahWnd)
        DeliverMessage(hWnd, WM_ACTIVATEAPP, static_cast<WPARAM>(bActive), 0);
}

// hOther is the window that becomes active, or null when none does. The callers change the
// thread's active window first, so a handler that calls GetActiveWindow no longer gets hWnd.
void SendDeactivate(HWND hWnd, HWND hOther)
{
    WPARAM nMinimized;
    {
        CWaitLock lock;
        nMinimized = MinimizedFlagLocked(hWnd);
    }
    DeliverMessage(hWnd, WM_NCACTIVATE, FALSE, 0);
    DeliverMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(nMinimized)),
                   reinterpret_cast<LPARAM>(hOther));
}

// What one activation changes, worked out under the lock and acted on after it.
struct SActivation {
    HWND hTop = nullptr;
    HWND hPrevActive = nullptr;
    // The thread that had the foreground, when it is another one: its windows lose it.
    HWND hOtherActive = nullptr;
    HWND hOtherFocus = nullptr;
    // Set only when no window had the foreground before; a move between two windows of the program
    // sends no WM_ACTIVATEAPP.
    bool bAppActivated = false;
    bool bOwnThread = false;
    bool bNothingToDo = false;
};

// Besides filling the plan this already stores the new active and foreground windows, so message
// handlers see the new state. On false nothing has been changed.
bool PlanActivationLocked(HWND hWnd, EForeground eForeground, SActivation& plan)
{
    auto& manager = InputManager();
    CWindowObject* pTop = TopLevelLocked(manager.FindLocked(hWnd));
    if (!CanActivateLocked(pTop))
        return false;
    auto& globals = InputGlobalsLocked();
    SThreadInput& state = ThreadInputLocked(*pTop->m_spQueue);
    plan.hTop = pTop->m_hWnd;
    plan.bOwnThread = IsOwnThreadLocked(pTop);
    plan.hPrevActive = LiveLocked(state.hActive);

    CWindowObject* pForeground = manager.FindLocked(globals.hForeground);
    // Without Take, the foreground moves only if nobody has it or the window's own thread does. If
    // thread A has it and a window of thread B is activated with IfThreadHasIt, B's active window
    // changes and A keeps the foreground.
    const bool bTakeForeground = eForeground == EForeground::Take || !pForeground ||
                                 pForeground->m_spQueue == pTop->m_spQueue;
    const bool bForegroundChanges = bTakeForeground && pForeground != pTop;
    // A window can be its thread's active one and still lack the foreground. That case goes on
    // below, with hPrevActive equal to hTop.
    if (plan.hPrevActive == plan.hTop && !bForegroundChanges) {
        plan.bNothingToDo = true;
        return true;
    }
    state.hActive = plan.hTop;
    if (!bForegroundChanges)
        return true;
    globals.hForeground = plan.hTop;
    plan.bAppActivated = pForeground == nullptr;
    // Another thread loses both its active window and its focus. The handles are saved before they
    // are cleared, since ActivateWindow needs them to send the messages. Within one thread
    // hPrevActive already covers the old window.
    if (pForeground && pForeground->m_spQueue != pTop->m_spQueue && pForeground->m_spQueue) {
        SThreadInput& other = ThreadInputLocked(*pForeground->m_spQueue);
        plan.hOtherActive = LiveLocked(other.hActive);
        plan.hOtherFocus = LiveLocked(other.hFocus);
        other.hActive = nullptr;
        other.hFocus = nullptr;
    }
    return true;
}

// Focus must lie in the active window: a procedure that kept WM_ACTIVATE from the
// default leaves the thread without focus rather than with focus in an inactive window.
void KeepFocusInActive()
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    bool bOutside;
    {
        CWaitLock lock;
        auto& manager = InputManager();
        SThreadInput& state = ThreadInputLocked(*spQueue);
        const CWindowObject* pFocus = manager.FindLocked(state.hFocus);
        const CWindowObject* pActive = manager.FindLocked(state.hActive);
        bOutside = pFocus && !IsSelfOrDescendantLocked(pActive, pFocus);
    }
    // Called after the lock is released, because SetFocus sends messages.
    if (bOutside)
        SetFocus(nullptr);
}

// bDone is false only when a WH_CBT hook refused the change; hPrev is filled in either way.
struct SFocusChange {
    HWND hPrev = nullptr;
    bool bDone = false;
};

// Moves the focus of the queue's thread; messages go as DeliverMessage sends them.
SFocusChange ChangeFocus(const std::shared_ptr<CThreadQueue>& spQueue, HWND hNew)
{
    SFocusChange change;
    bool bOwnThread;
    {
        CWaitLock lock;
        change.hPrev = LiveLocked(ThreadInputLocked(*spQueue).hFocus);
        bOwnThread = spQueue->IsCurrentThread();
    }
    // The focus is already there: this counts as done, and neither the hook nor a window hears of
    // it.
    if (change.hPrev == hNew) {
        change.bDone = true;
        return change;
    }
    // The hook is asked before anything is stored, so a nonzero answer leaves the focus as it was.
    // A change made for another thread's queue does not ask it.
    if (bOwnThread &&
        CallHookChain(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hNew), reinterpret_cast<LPARAM>(change.hPrev)))
        return change;
    {
        CWaitLock lock;
        // Stored before WM_KILLFOCUS goes out. Stored afterwards, it would overwrite a focus that
        // the handler set itself.
        ThreadInputLocked(*spQueue).hFocus = hNew;
    }
    if (change.hPrev)
        DeliverMessage(change.hPrev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hNew), 0);
    bool bStill;
    {
        CWaitLock lock;
        // A WM_KILLFOCUS handler may have moved the focus itself or destroyed hNew.
        bStill = hNew && ThreadInputLocked(*spQueue).hFocus == hNew && LiveLocked(hNew);
    }
    if (bStill)
        DeliverMessage(hNew, WM_SETFOCUS, reinterpret_cast<WPARAM>(change.hPrev), 0);
    // Done even if a handler has moved the focus on, so SetFocus still returns the previous
    // window.
    change.bDone = true;
    return change;
}

// The window to activate when hGoing stops being active: its owner, else the topmost
// activatable window of the same thread.
HWND NextActiveLocked(const CWindowObject* pGoing)
{
    auto& manager = InputManager();
    CWindowObject* pOwner = manager.FindLocked(pGoing->m_hOwner);
    // An owner on another thread is passed over, as the loop below passes over windows of other
    // threads.
    if (CanActivateLocked(pOwner) && pOwner->m_spQueue == pGoing->m_spQueue)
        return pOwner->m_hWnd;
    for (const auto* pWnd : manager.DesktopLocked()->m_apChildren) {
        // WS_EX_NOACTIVATE keeps a window from being picked here but not from being activated
        // directly, as CanActivateLocked does not look at it. Windows owned by pGoing are skipped
        // too.
        if (pWnd != pGoing && pWnd->m_spQueue == pGoing->m_spQueue && CanActivateLocked(pWnd) &&
            !(pWnd->m_dwExStyle & WS_EX_NOACTIVATE) && pWnd->m_hOwner != pGoing->m_hWnd)
            return pWnd->m_hWnd;
    }
    return nullptr;
}

} // namespace

// Asks the hook, changes the state under the lock, then sends the messages without it. hWnd may be
// a child; its top-level window is the one activated. True also covers a window that was already
// active and one from which a handler has since moved the activation.
bool ActivateWindow(HWND hWnd, WORD nHow, bool bMouse, EForeground eForeground)
{
    HWND hTop;
    HWND hPrevActive;
    bool bOwnThread;
    {
        CWaitLock lock;
        CWindowObject* pTop = TopLevelLocked(InputManager().FindLocked(hWnd));
        if (!CanActivateLocked(pTop))
            return false;
        hTop = pTop->m_hWnd;
        bOwnThread = IsOwnThreadLocked(pTop);
        hPrevActive = LiveLocked(ThreadInputLocked(*pTop->m_spQueue).hActive);
    }
    // Asked before any state changes, so a nonzero answer leaves everything as it was.
    if (bOwnThread && hPrevActive != hTop) {
        CBTACTIVATESTRUCT cbt{bMouse ? TRUE : FALSE, hPrevActive};
        if (CallHookChain(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hTop), reinterpret_cast<LPARAM>(&cbt)))
            return false;
    }

    SActivation plan;
    {
        CWaitLock lock;
        // Looks the window up and tests it again, because the hook ran without the lock and may
        // have hidden, disabled or destroyed it.
        if (!PlanActivationLocked(hWnd, eForeground, plan))
            return false;
    }
    if (plan.bNothingToDo)
        return true;
    const bool bActiveChanges = plan.hPrevActive != plan.hTop;
    // The windows that lose activation and focus are told before the new one is.
    if (plan.hPrevActive && bActiveChanges)
        SendDeactivate(plan.hPrevActive, plan.hTop);
    if (plan.hOtherActive)
        SendDeactivate(plan.hOtherActive, plan.hTop);
    if (plan.hOtherFocus)
        DeliverMessage(plan.hOtherFocus, WM_KILLFOCUS, 0, 0);
    if (plan.bAppActivated)
        SendActivateApp(TRUE);
    // SWP_NOACTIVATE keeps the raise from starting another activation. A window of another thread
    // is not raised here.
    if (plan.bOwnThread)
        SetWindowPos(plan.hTop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Only the foreground moved; the window was already active in its thread and gets no second
    // WM_ACTIVATE.
    if (!bActiveChanges)
        return true;

    WPARAM nMinimized;
    {
        CWaitLock lock;
        auto* pTop = InputManager().FindLocked(plan.hTop);
        // A handler of the messages above may have activated something else meanwhile.
        if (!pTop || ThreadInputLocked(*pTop->m_spQueue).hActive != plan.hTop)
            return true;
        nMinimized = MinimizedFlagLocked(plan.hTop);
    }
    DeliverMessage(plan.hTop, WM_NCACTIVATE, TRUE, 0);
    DeliverMessage(plan.hTop, WM_ACTIVATE, MAKEWPARAM(nHow, static_cast<WORD>(nMinimized)),
                   reinterpret_cast<LPARAM>(plan.hPrevActive));
    // KeepFocusInActive works on the calling thread's queue, so it applies only when the window
    // belongs to this thread.
    if (plan.bOwnThread)
        KeepFocusInActive();
    return true;
}

// hWnd only names the thread: whichever of its windows are active and focused lose that. The state
// is cleared before the messages, so their handlers already find it empty.
void DeactivateThreadOf(HWND hWnd)
{
    HWND hOldActive;
    HWND hOldFocus;
    bool bAppDeactivated = false;
    {
        CWaitLock lock;
        auto& manager = InputManager();
        CWindowObject* pWnd = manager.FindLocked(hWnd);
        if (!pWnd || !pWnd->m_spQueue)
            return;
        SThreadInput& state = ThreadInputLocked(*pWnd->m_spQueue);
        hOldActive = LiveLocked(state.hActive);
        hOldFocus = LiveLocked(state.hFocus);
        state.hActive = nullptr;
        state.hFocus = nullptr;
        auto& globals = InputGlobalsLocked();
        CWindowObject* pForeground = manager.FindLocked(globals.hForeground);
        // If another thread has the foreground it keeps it, and no WM_ACTIVATEAPP is sent.
        if (!pForeground || pForeground->m_spQueue == pWnd->m_spQueue) {
            // With no foreground window the program was already inactive, so a repeated call does
            // not send WM_ACTIVATEAPP again.
            bAppDeactivated = pForeground != nullptr;
            globals.hForeground = nullptr;
        }
    }
    if (hOldActive)
        SendDeactivate(hOldActive, nullptr);
    if (bAppDeactivated)
        SendActivateApp(FALSE);
    if (hOldFocus)
        DeliverMessage(hOldFocus, WM_KILLFOCUS, 0, 0);
}

void MoveActivationFrom(HWND hWnd)
{
    HWND hNext;
    {
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        // Nothing moves unless hWnd itself is its thread's active window.
        if (!pWnd || !pWnd->m_spQueue || LiveLocked(ThreadInputLocked(*pWnd->m_spQueue).hActive) != hWnd)
            return;
        hNext = NextActiveLocked(pWnd);
    }
    // The candidate can still fail, for instance when a hook refuses it; the thread is then left
    // without an active window.
    if (hNext && ActivateWindow(hNext, WA_ACTIVE, false, EForeground::IfThreadHasIt))
        return;
    DeactivateThreadOf(hWnd);
}

void MoveFocusFrom(HWND hWnd, EFocusFallback eFallback)
{
    std::shared_ptr<CThreadQueue> spQueue;
    HWND hTarget = nullptr;
    {
        CWaitLock lock;
        auto& manager = InputManager();
        CWindowObject* pWnd = manager.FindLocked(hWnd);
        if (!pWnd || !pWnd->m_spQueue)
            return;
        const CWindowObject* pFocus = manager.FindLocked(ThreadInputLocked(*pWnd->m_spQueue).hFocus);
        // Acts only when the focus is in hWnd or below it; focus elsewhere in the thread stays.
        if (!pFocus || !IsSelfOrDescendantLocked(pWnd, pFocus))
            return;
        // Shares ownership of the queue, so it outlives the lock even if the window is destroyed
        // before ChangeFocus uses it.
        spQueue = pWnd->m_spQueue;
        if (eFallback == EFocusFallback::Ancestor && !pWnd->IsTopLevel()) {
            // Climbs to the nearest ancestor that can take the focus and stops at a root window.
            // In a dialog, panel and edit field, when the field loses focus and the panel cannot
            // take it, the dialog gets it. If none can, hTarget stays null and the thread ends up
            // without focus.
            for (auto* p = pWnd->m_pParent; p && p->m_eRoot == EWindowRoot::None; p = p->m_pParent) {
                if (CanFocusLocked(p)) {
                    hTarget = p->m_hWnd;
                    break;
                }
            }
        }
    }
    ChangeFocus(spQueue, hTarget);
}

void DropCaptureOf(HWND hWnd)
{
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        // A null hWnd must be turned away here, as it would equal an empty hCapture and lead to a
        // message for no window.
        if (!hWnd || globals.hCapture != hWnd)
            return;
        globals.hCapture = nullptr;
    }
    DeliverMessage(hWnd, WM_CAPTURECHANGED, 0, 0);
}

HWND SetActiveWindow(HWND hWnd)
{
    HWND hPrev;
    {
        CWaitLock lock;
        auto spQueue = CThreadQueue::CurrentIfAny();
        // Read before anything changes, as it is the return value. A null result can therefore
        // mean failure or that no window was active before.
        hPrev = spQueue ? LiveLocked(ThreadInputLocked(*spQueue).hActive) : nullptr;
        if (hWnd) {
            CWindowObject* pTop = TopLevelLocked(InputManager().FindLocked(hWnd));
            // Only windows of the calling thread are accepted; SetForegroundWindow has no such
            // limit.
            if (!pTop || !IsOwnThreadLocked(pTop))
                return nullptr;
        }
    }
    if (!hWnd) {
        if (hPrev)
            DeactivateThreadOf(hPrev);
        return hPrev;
    }
    return ActivateWindow(hWnd, WA_ACTIVE, false, EForeground::IfThreadHasIt) ? hPrev : nullptr;
}

HWND GetActiveWindow()
{
    CWaitLock lock;
    CThreadQueue* pQueue = CThreadQueue::CurrentIfAny();
    return pQueue ? LiveLocked(ThreadInputLocked(*pQueue).hActive) : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    // Take moves the foreground even away from another thread, whose active and focused windows
    // are then told.
    return ActivateWindow(hWnd, WA_ACTIVE, false, EForeground::Take) ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    CWaitLock lock;
    return LiveLocked(InputGlobalsLocked().hForeground);
}

HWND SetFocus(HWND hWnd)
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    HWND hPrev;
    HWND hTop = nullptr;
    bool bActivate = false;
    {
        CWaitLock lock;
        SThreadInput& state = ThreadInputLocked(*spQueue);
        hPrev = LiveLocked(state.hFocus);
        // A null hWnd skips these tests and the activation, and simply clears the focus.
        if (hWnd) {
            CWindowObject* pWnd = InputManager().FindLocked(hWnd);
            if (!IsOwnThreadLocked(pWnd) || !CanFocusLocked(pWnd))
                return nullptr;
            hTop = TopLevelLocked(pWnd)->m_hWnd;
            bActivate = LiveLocked(state.hActive) != hTop;
        }
    }
    // The top-level window has to be active before a window in it gets the focus, so a refused
    // activation refuses the focus too.
    if (bActivate) {
        if (!ActivateWindow(hTop, WA_ACTIVE, false, EForeground::IfThreadHasIt))
            return nullptr;
        CWaitLock lock;
        CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        // The activation sent messages without the lock; a handler may have disabled or destroyed
        // hWnd or activated another window, so both conditions are tested again.
        if (!CanFocusLocked(pWnd) || ThreadInputLocked(*spQueue).hActive != hTop)
            return nullptr;
    }
    // hPrev dates from before the activation, so the caller gets the window that had the focus at
    // the start, even if a WM_ACTIVATE handler moved it in between.
    return ChangeFocus(spQueue, hWnd).bDone ? hPrev : nullptr;
}

HWND GetFocus()
{
    CWaitLock lock;
    CThreadQueue* pQueue = CThreadQueue::CurrentIfAny();
    return pQueue ? LiveLocked(ThreadInputLocked(*pQueue).hFocus) : nullptr;
}

HWND SetCapture(HWND hWnd)
{
    HWND hPrev;
    bool bPrevOwn;
    {
        CWaitLock lock;
        auto& manager = InputManager();
        CWindowObject* pWnd = manager.FindLocked(hWnd);
        // Refuses windows of other threads and root windows, leaving the present capture
        // untouched.
        if (!IsOwnThreadLocked(pWnd) || pWnd->m_eRoot != EWindowRoot::None)
            return nullptr;
        auto& globals = InputGlobalsLocked();
        hPrev = LiveLocked(globals.hCapture);
        bPrevOwn = IsOwnThreadLocked(manager.FindLocked(hPrev));
        globals.hCapture = hWnd;
    }
    // Setting the capture to the window that already has it sends no message.
    if (hPrev && hPrev != hWnd)
        DeliverMessage(hPrev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    // A window of another thread loses the capture and is told, but its handle is not returned,
    // just as GetCapture hides it.
    return bPrevOwn ? hPrev : nullptr;
}

BOOL ReleaseCapture()
{
    HWND hPrev;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        hPrev = LiveLocked(globals.hCapture);
        // Only the capturing thread lets go.
        if (!hPrev || !IsOwnThreadLocked(InputManager().FindLocked(hPrev)))
            return TRUE;
        // Cleared before the message, so a WM_CAPTURECHANGED handler may take the capture anew
        // without it being wiped afterwards.
        globals.hCapture = nullptr;
    }
    DeliverMessage(hPrev, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    CWaitLock lock;
    const HWND hCapture = LiveLocked(InputGlobalsLocked().hCapture);
    return IsOwnThreadLocked(InputManager().FindLocked(hCapture)) ? hCapture : nullptr;
}

BOOL GetGUIThreadInfo(DWORD dwThreadId, GUITHREADINFO* pInfo)
{
    // The caller must fill in cbSize beforehand; any other size is refused and nothing is written.
    if (!pInfo || pInfo->cbSize != sizeof(GUITHREADINFO))
        return FALSE;
    std::shared_ptr<CThreadQueue> spQueue;
    // Thread id 0 asks for the thread of the foreground window; with no such window the call
    // fails.
    if (dwThreadId) {
        spQueue = CThreadQueue::FindByThreadId(dwThreadId);
    } else {
        CWaitLock lock;
        if (CWindowObject* pForeground = InputManager().FindLocked(InputGlobalsLocked().hForeground))
            spQueue = pForeground->m_spQueue;
    }
    if (!spQueue)
        return FALSE;
    CWaitLock lock;
    auto& manager = InputManager();
    const SThreadInput& state = ThreadInputLocked(*spQueue);
    *pInfo = GUITHREADINFO{};
    // The reset above cleared the caller's cbSize, so it is put back.
    pInfo->cbSize = sizeof(GUITHREADINFO);
    pInfo->hwndActive = LiveLocked(state.hActive);
    pInfo->hwndFocus = LiveLocked(state.hFocus);
    const CWindowObject* pCapture = manager.FindLocked(InputGlobalsLocked().hCapture);
    // The capture is shared by all threads, so it is reported only when its window belongs to the
    // thread asked about.
    if (pCapture && pCapture->m_spQueue == spQueue)
        pInfo->hwndCapture = pCapture->m_hWnd;
    if (LiveLocked(state.caret.hWnd)) {
        const SCaret& caret = state.caret;
        pInfo->hwndCaret = caret.hWnd;
        // The right and bottom edges lie just past the caret: at (10, 20) with width 2 and height
        // 16 this gives 10, 20, 12, 36.
        pInfo->rcCaret = RECT{caret.pt.x, caret.pt.y, caret.pt.x + caret.nWidth, caret.pt.y + caret.nHeight};
        // A hidden caret is still reported with its window and rectangle, but without this flag.
        if (caret.nHideCount == 0)
            pInfo->flags |= GUI_CARETBLINKING;
    }
    return TRUE;
}
