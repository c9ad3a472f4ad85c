/*
 * Connects window life-cycle events to keyboard, focus and capture state, and supplies the default
 * answers to activation, hit-test, cursor and wheel messages. Process-wide state and each thread's
 * input record are touched under CWaitLock, while messages are sent with the lock released, so
 * helpers copy a handle out of a locked block and act on it afterwards. Key and button messages
 * update the thread's key table as they are retrieved, and CharForKey later reads that table to
 * make characters. Questions a child window gets are offered to its parent first.
 */
#include "platform/window/InputLayer.h"

#include "platform/base/Waitable.h"
#include "platform/window/Beep.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/InputState.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"

namespace {

bool IsKeyMessage(UINT nMessage)
{
    return nMessage == WM_KEYDOWN || nMessage == WM_KEYUP || nMessage == WM_SYSKEYDOWN || nMessage == WM_SYSKEYUP;
}

// The key a generic shift/ctrl/alt message stands for, from its scan code and extended bit.
bool IsRightSideKey(WPARAM nKey, LPARAM lData)
{
    // Bits 16-23 hold the scan code and bit 24 the extended flag. Neither Shift key is extended,
    // so only the scan code tells them apart: lData 0x00360001 yields 0x36, the right Shift.
    const DWORD dwData = static_cast<DWORD>(lData);
    if (nKey == VK_SHIFT)
        return ((dwData >> 16) & 0xFF) == 0x36;
    // Both Ctrl keys share one scan code, as do both Alt keys; the extended bit alone marks the
    // right one.
    if (nKey == VK_CONTROL || nKey == VK_MENU)
        return (dwData & (1u << 24)) != 0;
    return false;
}

// A child passes the question to its parent first; the parent's answer stands.
HWND ParentOfChild(HWND hWnd)
{
    CWaitLock lock;
    const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    // Top-level windows, windows without the child style and children of a hidden root give null,
    // which ends the upward passing in the handlers below.
    if (!pWnd || pWnd->IsTopLevel() || !pWnd->IsChildStyle() || !pWnd->m_pParent ||
        pWnd->m_pParent->m_eRoot != EWindowRoot::None)
        return nullptr;
    return pWnd->m_pParent->m_hWnd;
}

LRESULT OnMouseActivate(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    // The parent's default handling runs this same function, so the question climbs to the
    // outermost ancestor first. Any nonzero answer is final; the defaults below are both nonzero,
    // so a child decides for itself only when its parent's own code returned 0.
    if (HWND hParent = ParentOfChild(hWnd)) {
        if (const LRESULT nAnswer = SendMessageW(hParent, WM_MOUSEACTIVATE, wParam, lParam))
            return nAnswer;
    }
    CWaitLock lock;
    const CWindowObject* pTop = TopLevelLocked(InputManager().FindLocked(hWnd));
    if (!pTop)
        return MA_NOACTIVATE;
    const bool bToolTip = pTop->m_spClass && pTop->m_spClass->m_strName.CompareNoCase(u"tooltips_class32") == 0;
    return (pTop->m_dwExStyle & WS_EX_NOACTIVATE) || bToolTip ? MA_NOACTIVATE : MA_ACTIVATE;
}

// A press on a window that a modal popup disables brings the popup forward, or, when it is in
// front already, rings the bell and flashes it.
void RefuseBlockedPress(HWND hWnd)
{
    // Null or the window itself means there is no other enabled popup to bring forward, and the
    // press is dropped without a sound.
    HWND hPopup = GetWindow(hWnd, GW_ENABLEDPOPUP);
    if (!hPopup || hPopup == hWnd)
        return;
    if (hPopup != GetForegroundWindow()) {
        SetForegroundWindow(hPopup);
        return;
    }
    (void)MessageBeep(0);
    const FLASHWINFO info{sizeof(FLASHWINFO), hPopup, FLASHW_ALL, 3, 150};
    (void)FlashWindowEx(&info);
}

// A parent may claim the message first; else the class cursor over the client area and the
// sizing arrows over the borders.
LRESULT OnSetCursor(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    HWND hParent = ParentOfChild(hWnd);
    // A nonzero result means an ancestor has dealt with the cursor, so nothing here may change it
    // again.
    if (hParent && SendMessageW(hParent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // The hit code is a signed 16-bit value. HTERROR is -2 and arrives as 0xFFFE; without the cast
    // through short it would read as 65534 and the test below would never match.
    const auto nHitCode = static_cast<LRESULT>(static_cast<short>(LOWORD(lParam)));
    const UINT nMouseMessage = HIWORD(lParam);
    if (nHitCode == HTERROR &&
        (nMouseMessage == WM_LBUTTONDOWN || nMouseMessage == WM_MBUTTONDOWN || nMouseMessage == WM_RBUTTONDOWN)) {
        RefuseBlockedPress(hWnd);
        return FALSE;
    }
    HCURSOR hCursor = GetHitTestCursor(nHitCode);
    // The class is looked up under the lock, but only the cursor handle leaves the block, so
    // SetCursor runs unlocked.
    if (nHitCode == HTCLIENT) {
        CWaitLock lock;
        const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        hCursor = pWnd && pWnd->m_spClass ? pWnd->m_spClass->m_hCursor : nullptr;
    }
    // With no class cursor the current one stays, which lets a window choose its own cursor while
    // handling mouse moves.
    if (hCursor)
        SetCursor(hCursor);
    return FALSE;
}

} // namespace

CInputLayer& CInputLayer::Get()
{
    static CInputLayer s_layer;
    return s_layer;
}

void CInputLayer::OnWindowShown(HWND hWnd, bool bActivate)
{
    if (!bActivate)
        return;
    {
        // The block ends the lock before ActivateWindow, which sends messages and must be called
        // without it.
        CWaitLock lock;
        const CWindowObject* pWnd = InputManager().FindLocked(hWnd);
        if (!pWnd || !pWnd->IsTopLevel() || (pWnd->m_dwExStyle & WS_EX_NOACTIVATE))
            return;
    }
    ActivateWindow(hWnd, WA_ACTIVE, false, EForeground::IfThreadHasIt);
}

void CInputLayer::OnWindowHidden(HWND hWnd)
{
    // Activation moves before focus: a newly activated window can take the focus in its
    // WM_ACTIVATE handling, and the second call then deals with focus still left behind.
    MoveActivationFrom(hWnd);
    MoveFocusFrom(hWnd, EFocusFallback::Ancestor);
}

void CInputLayer::OnActivateRequested(HWND hWnd)
{
    ActivateWindow(hWnd, WA_ACTIVE, false, EForeground::IfThreadHasIt);
}

void CInputLayer::OnWindowDestroying(HWND hWnd)
{
    // These three calls may send messages, so they come before the lock is taken. The code after
    // them clears the remaining references to the handle, so that no later input is matched
    // against a destroyed window.
    MoveActivationFrom(hWnd);
    MoveFocusFrom(hWnd, EFocusFallback::Ancestor);
    DropCaptureOf(hWnd);
    CWaitLock lock;
    auto& globals = InputGlobalsLocked();
    if (globals.hForeground == hWnd)
        globals.hForeground = nullptr;
    if (globals.hLeaveTracked == hWnd)
        globals.hLeaveTracked = nullptr;
    if (globals.hPointerClient == hWnd)
        globals.hPointerClient = nullptr;
    // A forgotten press cannot pair with a later one to make a double-click.
    if (globals.lastPress.hWnd == hWnd)
        globals.lastPress = SLastPress{};
    globals.mapPlacementPoints.erase(hWnd);
    ForgetHotKeysOfLocked(hWnd);
    CWindowObject* pWnd = InputManager().FindLocked(hWnd);
    if (pWnd && pWnd->m_spQueue) {
        // The caret belongs to the window's thread, not to the process, so it is found through the
        // window's queue and reset only if this window owns it.
        SCaret& caret = ThreadInputLocked(*pWnd->m_spQueue).caret;
        if (caret.hWnd == hWnd)
            caret = SCaret{};
    }
}

void CInputLayer::OnWindowEnabled(HWND hWnd, bool bEnabled)
{
    if (bEnabled)
        return;
    // A disabled window keeps neither the keyboard nor the mouse.
    MoveFocusFrom(hWnd, EFocusFallback::Nobody);
    HWND hCapture;
    {
        CWaitLock lock;
        auto& manager = InputManager();
        const CWindowObject* pCapture = manager.FindLocked(InputGlobalsLocked().hCapture);
        const CWindowObject* pWnd = manager.FindLocked(hWnd);
        // Capture is also lost when the holder is a descendant of the disabled window, since
        // disabling a parent cuts its children off from input too.
        hCapture = pCapture && IsSelfOrDescendantLocked(pWnd, pCapture) ? pCapture->m_hWnd : nullptr;
    }
    DropCaptureOf(hCapture);
}

void CInputLayer::OnMessageRetrieved(const MSG& msg)
{
    bool bDown = false;
    BYTE nKey = 0;
    bool bRight = false;
    if (IsKeyMessage(msg.message)) {
        nKey = static_cast<BYTE>(msg.wParam);
        bDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        bRight = IsRightSideKey(msg.wParam, msg.lParam);
    } else {
        // For messages that are not about a button this returns 0 and leaves bDown alone, and the
        // function ends below.
        nKey = ButtonKeyOfMessage(msg.message, msg.wParam, &bDown);
    }
    if (!nKey)
        return;
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    // The thread's table changes on retrieval, not when the key is struck, so GetKeyState agrees
    // with the messages handled so far. RouteKey updates the process-wide table earlier, at the
    // moment of input.
    ApplyKeyToTable(ThreadInputLocked(*spQueue).abKeys, nKey, bDown, bRight);
}

HWND CInputLayer::KeyTargetLocked(CThreadQueue& queue)
{
    HWND hTarget = KeyboardTargetLocked(nullptr);
    const CWindowObject* pTarget = InputManager().FindLocked(hTarget);
    // Keys meant for another thread's window give null here, so a queue sees only a target of its
    // own.
    return pTarget && pTarget->m_spQueue.get() == &queue ? hTarget : nullptr;
}

bool CInputLayer::DefWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    switch (nMessage) {
    case WM_ACTIVATE:
        // Focus follows activation, except into a minimised window.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hWnd);
        lResult = 0;
        return true;
    case WM_MOUSEACTIVATE:
        lResult = OnMouseActivate(hWnd, wParam, lParam);
        return true;
    case WM_SETCURSOR:
        lResult = OnSetCursor(hWnd, wParam, lParam);
        return true;
    case WM_NCHITTEST:
        // The coordinates are extracted as signed values because screen positions can be negative
        // on a desktop with several monitors.
        lResult = DefaultNcHitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Unhandled wheel turns go up to the parent, so a scrolling container can take them.
        HWND hParent = ParentOfChild(hWnd);
        // Each default handler repeats this for its own parent, until one handles the turn or the
        // chain ends with 0.
        lResult = hParent ? SendMessageW(hParent, nMessage, wParam, lParam) : 0;
        return true;
    }
    default:
        return false;
    }
}

POINT CInputLayer::GetCursorPos()
{
    CWaitLock lock;
    return InputGlobalsLocked().ptCursor;
}

WCHAR CInputLayer::CharForKey(WPARAM nVirtualKey, LPARAM)
{
    if (nVirtualKey > 0xFF)
        return 0;
    CWaitLock lock;
    // A thread without a queue has no key table, so it gets no character, and asking does not
    // create a queue.
    CThreadQueue* pQueue = CThreadQueue::CurrentIfAny();
    if (!pQueue)
        return 0;
    return CharFromKeyTable(ThreadInputLocked(*pQueue).abKeys, static_cast<BYTE>(nVirtualKey));
}
