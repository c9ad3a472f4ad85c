/*
 * Carries messages from posters and senders to window procedures, and puts threads to sleep until
 * there is work. Posts go to the queue of the thread that owns the window; a send to another
 * thread's window is pushed on that thread's queue and runs there when the thread retrieves
 * messages or waits for a reply of its own. GetMessageW and PeekMessageW loop over RetrieveOnce,
 * which serves sends before it takes a message, and DispatchMessageW passes the result on through
 * CallProcedure. Queues are searched and changed under CWaitLock, but procedures, hooks and waits
 * run after these functions have released it. A wait is prepared in the same hold of the lock as
 * the last look at the queue.
 */
#include "platform/window/Message.h"
#include "platform/window/MessageTime.h"

#include <algorithm>
#include <span>

#include "core/Clock.h"
#include "platform/base/Wait.h"
#include "platform/base/Waitable.h"
#include "platform/window/Hook.h"
#include "platform/window/ScrollBarTrack.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// A filter value, not a window: GetMessageW and PeekMessageW exempt it from their IsWindow check,
// and it matches no painting window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

uint64_t Now()
{
    return CClock::Get().GetTickCount64();
}

// Real milliseconds to wait for the next timer that was not yet due when the queue was
// looked at (nLookedAt), or INFINITE. The clock may have passed that timer since the look:
// it is then due now, and waiting for a later one would never deliver it.
DWORD TimerWaitLocked(const CThreadQueue& queue, uint64_t nLookedAt)
{
    // With a look at 1000 and a timer due at 1005, the wait is 3 if the clock now reads 1002 and 0
    // if it reads 1006.
    const uint64_t nDue = queue.NextTimerDueLocked(nLookedAt);
    if (nDue == UINT64_MAX)
        return INFINITE;
    const uint64_t nNow = Now();
    if (nDue <= nNow)
        return 0;
    // Capped one below INFINITE, since a far-off timer must not turn into a wait without end.
    return static_cast<DWORD>(std::min<uint64_t>(nDue - nNow, INFINITE - 1));
}

// The caller must have called PrepareWaitLocked first. The result is dropped because GetMessageW
// and SendMessageW look at the queue again anyway, and WaitMessage returns TRUE whatever ended the
// wait.
void WaitOnQueue(CThreadQueue& queue, DWORD dwMilliseconds)
{
    CWaitable* pWaitable = &queue;
    (void)WaitForWaitables(std::span<CWaitable* const>(&pWaitable, 1), EWaitFor::Any, dwMilliseconds);
}

// Calls the procedure for a message sent from another thread and wakes the sender.
void ServeSent(const std::shared_ptr<SSentMessage>& spSent)
{
    // Stays 0 when the window has gone since the send; the message is still marked done below, or
    // the sender would wait forever.
    LRESULT lResult = 0;
    if (auto spWnd = CWindowManager::Get().Find(spSent->hWnd))
        lResult = CallProcedure(spWnd, spSent->nMessage, spSent->wParam, spSent->lParam);
    CWaitLock lock;
    // The result and bDone change under the lock that the sender holds to read them.
    // SendNotifyMessageW leaves spSender null, so there is nobody to wake.
    spSent->lResult = lResult;
    spSent->bDone = true;
    if (spSent->spSender)
        spSent->spSender->SignalLocked(kQsReply);
}

bool MatchesFilterWindow(const SMessageFilter& filter, HWND hWnd)
{
    if (!filter.hWnd)
        return true;
    if (filter.hWnd == kThreadMessagesOnly)
        return false;
    return filter.hWnd == hWnd;
}

// The window to paint for a list entry: its highest ancestor of the same thread that
// needs painting too, so parents paint before their children.
CWindowObject* PaintTargetLocked(CWindowObject* pWnd)
{
    CWindowObject* pTarget = pWnd;
    // The walk goes on past ancestors that need no painting or belong to another queue, and ends
    // at a root window. The last match wins, which makes it the highest.
    for (auto* p = pWnd->m_pParent; p && p->m_eRoot == EWindowRoot::None; p = p->m_pParent) {
        if (p->m_spQueue == pWnd->m_spQueue && p->NeedsPaint())
            pTarget = p;
    }
    return pTarget;
}

bool TakePaintLocked(CThreadQueue& queue, const SMessageFilter& filter, bool bRemove, MSG& msg)
{
    if (!filter.MatchesMessage(WM_PAINT) || queue.PaintWindowsLocked().empty() || CThreadQueue::IsPaintingHeldLocked())
        return false;
    // A copy, because stale entries are removed from the queue's list inside the loop.
    const std::vector<HWND> ahPaint = queue.PaintWindowsLocked();
    for (HWND hWnd : ahPaint) {
        CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
        // Entries are weeded out here: a window that is gone, already painted or not visible
        // leaves the list instead of producing a WM_PAINT.
        if (!pWnd || !pWnd->NeedsPaint() || !CWindowManager::Get().IsVisibleLocked(pWnd)) {
            queue.RemovePaintWindowLocked(hWnd);
            continue;
        }
        CWindowObject* pTarget = PaintTargetLocked(pWnd);
        // The filter is tested against the ancestor chosen, not the list entry. A filter on a
        // child therefore finds no paint while a parent on the same thread still needs one.
        if (!MatchesFilterWindow(filter, pTarget->m_hWnd))
            continue;
        msg = MSG{pTarget->m_hWnd, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), POINT{0, 0}};
        // An internal paint is answered once; an update region stays until validated.
        if (bRemove && pTarget->m_rgnUpdate.IsEmpty()) {
            pTarget->m_bInternalPaint = false;
            SyncPaintListLocked(pTarget);
        }
        return true;
    }
    return false;
}

// Posted and input messages, then WM_QUIT, WM_PAINT and WM_TIMER.
bool TakeMessageLocked(CThreadQueue& queue, const SMessageFilter& filter, bool bRemove, MSG& msg)
{
    // Short-circuiting sets the priority: a later source is asked only when the earlier ones gave
    // nothing. The quit step is not given the filter, so no filter can hold back WM_QUIT.
    return queue.TakePostedLocked(filter, bRemove, msg) || queue.TakeQuitLocked(bRemove, msg) ||
           TakePaintLocked(queue, filter, bRemove, msg) || queue.TakeTimerLocked(filter, bRemove, msg);
}

// ServedSend tells the caller to look again, since the procedure that ran may have posted messages
// or invalidated windows.
enum class ERetrieve { Found, NotFound, ServedSend };

// One look at the queue: serves one incoming send if there is one, else takes a message.
// When nothing is found and nWakeMask is set, prepares the coming wait in the same hold
// of the lock, so nothing posted in between is missed.
ERetrieve RetrieveOnce(CThreadQueue& queue, const SMessageFilter& filter, bool bRemove, MSG& msg, UINT nWakeMask,
                       DWORD* pdwWait)
{
    std::shared_ptr<SSentMessage> spSent;
    {
        CWaitLock lock;
        spSent = queue.PopSentLocked();
        if (!spSent) {
            // Read before the timers are examined, so TimerWaitLocked can tell which of them this
            // look could not have seen as due.
            const uint64_t nLookedAt = Now();
            if (TakeMessageLocked(queue, filter, bRemove, msg))
                return ERetrieve::Found;
            // PeekMessageW passes a zero mask and a null pdwWait, so the pointer is touched only
            // for a caller that will wait.
            if (nWakeMask) {
                queue.PrepareWaitLocked(nWakeMask);
                *pdwWait = TimerWaitLocked(queue, nLookedAt);
            }
            return ERetrieve::NotFound;
        }
    }
    // Runs outside the lock: it calls a window procedure, which may take as long as it likes and
    // send or post messages itself.
    ServeSent(spSent);
    return ERetrieve::ServedSend;
}

// The thread's WH_KEYBOARD and WH_MOUSE hooks see input as it is taken from the queue; a
// hook that answers non-zero discards the message.
bool SwallowedByInputHooks(const MSG& msg)
{
    const bool bKey = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
                      msg.message == WM_SYSKEYUP;
    if (bKey && HasHooks(WH_KEYBOARD))
        return CallHookChain(WH_KEYBOARD, HC_ACTION, msg.wParam, msg.lParam) != 0;
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && HasHooks(WH_MOUSE)) {
        // The hook gets the message's own point and window; the hit-test code and the extra
        // information are passed as 0.
        MOUSEHOOKSTRUCT hook{msg.pt, msg.hwnd, 0, 0};
        return CallHookChain(WH_MOUSE, HC_ACTION, msg.message, reinterpret_cast<LPARAM>(&hook)) != 0;
    }
    return false;
}

// Time of the last message this thread removed. A peek that leaves the message in the queue does
// not change it.
thread_local DWORD t_dwMessageTime = 0;

// The thread's WH_GETMESSAGE hooks see every message it takes, as on Windows.
void AfterRetrieve(MSG& msg, bool bRemove)
{
    if (bRemove) {
        t_dwMessageTime = msg.time;
        CWindowManager::Get().InputHooks().OnMessageRetrieved(msg);
    }
    // The hooks get a pointer to the caller's MSG and may rewrite it; GetMessageW tests for
    // WM_QUIT only after this.
    if (HasHooks(WH_GETMESSAGE))
        CallHookChain(WH_GETMESSAGE, HC_ACTION, bRemove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&msg));
}

// Returns handles rather than pointers, so the lock can be released before delivery. Each one is
// looked up again when used, and a window destroyed meanwhile is passed over.
std::vector<HWND> BroadcastTargets()
{
    CWaitLock lock;
    std::vector<HWND> ahWnd;
    for (const auto* pWnd : CWindowManager::Get().DesktopLocked()->m_apChildren)
        ahWnd.push_back(pWnd->m_hWnd);
    return ahWnd;
}

// Shared ownership keeps the window object and its queue alive after the lock is released, while a
// procedure runs or a send is pushed.
struct STarget {
    std::shared_ptr<CWindowObject> spWnd;
    std::shared_ptr<CThreadQueue> spQueue;
};

STarget FindTarget(HWND hWnd)
{
    CWaitLock lock;
    auto spWnd = CWindowManager::Get().FindSharedLocked(hWnd);
    if (!spWnd)
        return {};
    // Copied before the move below, which empties spWnd.
    auto spQueue = spWnd->m_spQueue;
    return STarget{std::move(spWnd), std::move(spQueue)};
}

} // namespace

// The procedure is read under the lock and called without it. Because it is read at the moment of
// the call, a procedure replaced after a message was queued still applies to that message.
LRESULT CallProcedure(const std::shared_ptr<CWindowObject>& spWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    WNDPROC pfn;
    {
        CWaitLock lock;
        pfn = spWnd->m_pfnWndProc;
    }
    if (!pfn)
        return DefWindowProcW(spWnd->m_hWnd, nMessage, wParam, lParam);
    return pfn(spWnd->m_hWnd, nMessage, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC pfnPrevWndFunc, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (!pfnPrevWndFunc)
        return 0;
    return pfnPrevWndFunc(hWnd, nMessage, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Without a window the message goes to the calling thread's own queue.
    if (!hWnd) {
        auto spQueue = CThreadQueue::ForCurrentThread();
        CWaitLock lock;
        return spQueue->PostLocked(MSG{nullptr, nMessage, wParam, lParam, 0, POINT{0, 0}});
    }
    if (hWnd == HWND_BROADCAST) {
        // Each target is posted to separately, and a failure for one does not change the TRUE
        // returned for the broadcast.
        for (HWND hTarget : BroadcastTargets())
            PostMessageW(hTarget, nMessage, wParam, lParam);
        return TRUE;
    }
    CWaitLock lock;
    CWindowObject* pWnd = CWindowManager::Get().FindLocked(hWnd);
    if (!pWnd || !pWnd->m_spQueue)
        return FALSE;
    return pWnd->m_spQueue->PostLocked(MSG{hWnd, nMessage, wParam, lParam, 0, POINT{0, 0}});
}

BOOL PostThreadMessageW(DWORD dwThreadId, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    auto spQueue = CThreadQueue::FindByThreadId(dwThreadId);
    if (!spQueue)
        return FALSE;
    CWaitLock lock;
    return spQueue->PostLocked(MSG{nullptr, nMessage, wParam, lParam, 0, POINT{0, 0}});
}

void PostQuitMessage(int nExitCode)
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    // Quit is recorded apart from posted messages; TakeMessageLocked asks for it only after them,
    // so matching messages already posted come out before WM_QUIT.
    spQueue->PostQuitLocked(nExitCode);
}

LONG GetMessageTime()
{
    return static_cast<LONG>(t_dwMessageTime);
}

// Returns the procedure's result, or 0 when the window does not exist or its queue refuses the
// send. Between threads the caller blocks until the other side has answered, without a timeout.
LRESULT SendMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (HWND hTarget : BroadcastTargets())
            SendMessageW(hTarget, nMessage, wParam, lParam);
        return 0;
    }
    STarget target = FindTarget(hWnd);
    if (!target.spWnd)
        return 0;
    // A window of this thread, or one without a queue, is called directly, ahead of anything
    // posted.
    if (!target.spQueue || target.spQueue->IsCurrentThread())
        return CallProcedure(target.spWnd, nMessage, wParam, lParam);

    auto spSelf = CThreadQueue::ForCurrentThread();
    auto spSent = std::make_shared<SSentMessage>();
    *spSent = SSentMessage{hWnd, nMessage, wParam, lParam, spSelf};
    {
        CWaitLock lock;
        // A refused push will get no reply, so waiting would never end.
        if (!target.spQueue->PushSentLocked(spSent))
            return 0;
    }
    // Wait for the reply, serving sends made to this thread meanwhile: two threads that
    // send to each other both keep answering.
    for (;;) {
        std::shared_ptr<SSentMessage> spIncoming;
        {
            CWaitLock lock;
            // The reply is checked in the same hold of the lock that prepares the wait, so one
            // arriving in between still wakes the thread. It is also checked before further
            // incoming sends are served.
            if (spSent->bDone)
                return spSent->lResult;
            spIncoming = spSelf->PopSentLocked();
            if (!spIncoming)
                spSelf->PrepareWaitLocked(QS_SENDMESSAGE | kQsReply);
        }
        if (spIncoming)
            ServeSent(spIncoming);
        else
            WaitOnQueue(*spSelf, INFINITE);
    }
}

// Like SendMessageW, but a send to another thread returns once it is queued. With no sender
// recorded, nobody is woken and the procedure's result is lost.
BOOL SendNotifyMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (HWND hTarget : BroadcastTargets())
            SendNotifyMessageW(hTarget, nMessage, wParam, lParam);
        return TRUE;
    }
    STarget target = FindTarget(hWnd);
    if (!target.spWnd)
        return FALSE;
    if (!target.spQueue || target.spQueue->IsCurrentThread()) {
        CallProcedure(target.spWnd, nMessage, wParam, lParam);
        return TRUE;
    }
    auto spSent = std::make_shared<SSentMessage>();
    *spSent = SSentMessage{hWnd, nMessage, wParam, lParam, nullptr};
    CWaitLock lock;
    return target.spQueue->PushSentLocked(spSent) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* pMsg, HWND hWnd, UINT nMsgFilterMin, UINT nMsgFilterMax)
{
    // The error value is -1, not FALSE, so a loop that only tests for non-zero does not stop on
    // it.
    if (!pMsg || (hWnd && hWnd != kThreadMessagesOnly && !IsWindow(hWnd)))
        return -1;
    auto spQueue = CThreadQueue::ForCurrentThread();
    const SMessageFilter filter{hWnd, nMsgFilterMin, nMsgFilterMax};
    for (;;) {
        DWORD dwWait = INFINITE;
        switch (RetrieveOnce(*spQueue, filter, true, *pMsg, QS_ALLINPUT, &dwWait)) {
        case ERetrieve::Found:
            // The message has already been removed, so leaving the switch discards it and the loop
            // fetches the next one.
            if (SwallowedByInputHooks(*pMsg))
                break;
            AfterRetrieve(*pMsg, true);
            return pMsg->message == WM_QUIT ? FALSE : TRUE;
        case ERetrieve::ServedSend:
            break;
        case ERetrieve::NotFound:
            // Whatever ended the wait, the next pass looks again: a wake-up does not promise a
            // message that passes the filter.
            WaitOnQueue(*spQueue, dwWait);
            break;
        }
    }
}

// Does not wait for messages, but still serves every send it finds pending before it answers, so
// window procedures can run inside a peek.
BOOL PeekMessageW(MSG* pMsg, HWND hWnd, UINT nMsgFilterMin, UINT nMsgFilterMax, UINT nRemoveMsg)
{
    if (!pMsg || (hWnd && hWnd != kThreadMessagesOnly && !IsWindow(hWnd)))
        return FALSE;
    auto spQueue = CThreadQueue::ForCurrentThread();
    const SMessageFilter filter{hWnd, nMsgFilterMin, nMsgFilterMax};
    const bool bRemove = (nRemoveMsg & PM_REMOVE) != 0;
    for (;;) {
        switch (RetrieveOnce(*spQueue, filter, bRemove, *pMsg, 0, nullptr)) {
        case ERetrieve::Found:
            // Input hooks see only messages that are really removed; otherwise repeated peeks
            // would report the same key several times.
            if (bRemove && SwallowedByInputHooks(*pMsg))
                break;
            AfterRetrieve(*pMsg, bRemove);
            return TRUE;
        case ERetrieve::ServedSend:
            break;
        case ERetrieve::NotFound:
            return FALSE;
        }
    }
}

// Ignores modifiers and lParam, so letters come out in lower case: 'A' (0x41) gives 'a' (0x61),
// and keypad code 0x65 gives '5'. 0 means no character, and TranslateMessage then posts nothing.
WCHAR IWindowInputHooks::CharForKey(WPARAM nVirtualKey, LPARAM)
{
    if (nVirtualKey >= 'A' && nVirtualKey <= 'Z')
        return static_cast<WCHAR>(nVirtualKey - 'A' + 'a');
    if (nVirtualKey >= '0' && nVirtualKey <= '9')
        return static_cast<WCHAR>(nVirtualKey);
    if (nVirtualKey >= 0x60 && nVirtualKey <= 0x69) // the numeric keypad's digits
        return static_cast<WCHAR>(nVirtualKey - 0x60 + '0');
    switch (nVirtualKey) {
    case 0x08: // backspace
    case 0x09: // tab
    case 0x0D: // return
    case 0x1B: // escape
    case 0x20: // space
        return static_cast<WCHAR>(nVirtualKey);
    default:
        return 0;
    }
}

BOOL TranslateMessage(const MSG* pMsg)
{
    if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    const WCHAR ch = CWindowManager::Get().InputHooks().CharForKey(pMsg->wParam, pMsg->lParam);
    if (!ch)
        return FALSE;
    const UINT nChar = pMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Posted rather than sent, so the character reaches the window through a later retrieval, with
    // the key's own lParam.
    return PostMessageW(pMsg->hwnd, nChar, ch, pMsg->lParam);
}

namespace {

// Number of DispatchMessageW calls now on this thread's stack: a handler that runs its own message
// loop and dispatches from it raises it to 2.
thread_local int t_nDispatchDepth = 0;
// Only a flag: it wakes no thread and breaks no loop, so a modal loop has to poll it. It stays set
// until RequestModalLoopsEnd(false) on the same thread.
thread_local bool t_bModalLoopsEnd = false;

// The destructor lowers the depth on each return path of DispatchMessageW. Copying is deleted
// because a copy would decrement without having incremented.
struct SDispatchDepthScope {
    SDispatchDepthScope() { ++t_nDispatchDepth; }
    ~SDispatchDepthScope() { --t_nDispatchDepth; }
    SDispatchDepthScope(const SDispatchDepthScope&) = delete;
    SDispatchDepthScope& operator=(const SDispatchDepthScope&) = delete;
};

} // namespace

int GetDispatchDepth()
{
    return t_nDispatchDepth;
}

void RequestModalLoopsEnd(bool bEnd)
{
    t_bModalLoopsEnd = bEnd;
}

bool IsModalLoopsEndRequested()
{
    return t_bModalLoopsEnd;
}

LRESULT DispatchMessageW(const MSG* pMsg)
{
    if (!pMsg)
        return 0;
    const SDispatchDepthScope depth;
    if (pMsg->message == WM_TIMER && pMsg->lParam) {
        // Only a procedure of a live timer is called: lParam alone is never trusted.
        auto pfn = reinterpret_cast<TIMERPROC>(pMsg->lParam);
        auto spQueue = CThreadQueue::ForCurrentThread();
        {
            CWaitLock lock;
            // The timer may have been killed after its message was retrieved; window, id and
            // procedure must all still match.
            if (!spQueue->HasTimerLocked(pMsg->hwnd, pMsg->wParam, pfn))
                return 0;
        }
        pfn(pMsg->hwnd, WM_TIMER, pMsg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    if (TakeScrollBarTrackMessage(*pMsg))
        return 0;
    STarget target = FindTarget(pMsg->hwnd);
    // A procedure runs only on its window's own thread, so a message for another thread's window
    // is dropped here.
    if (!target.spWnd || (target.spQueue && !target.spQueue->IsCurrentThread()))
        return 0;
    if (pMsg->message != WM_PAINT)
        return CallProcedure(target.spWnd, pMsg->message, pMsg->wParam, pMsg->lParam);

    unsigned nPaintsBefore;
    {
        CWaitLock lock;
        // Compared after the call: 7 before and 7 after means the handler did not call BeginPaint,
        // while 8 means it did.
        nPaintsBefore = target.spWnd->m_nBeginPaintCount;
    }
    const LRESULT lResult = CallProcedure(target.spWnd, WM_PAINT, pMsg->wParam, pMsg->lParam);
    // A handler that never called BeginPaint would get WM_PAINT forever: validate for it.
    CWaitLock lock;
    // The shared pointer keeps the object readable even if the handler destroyed the window; one
    // being destroyed is left alone.
    CWindowObject* pWnd = target.spWnd.get();
    if (pWnd->m_nBeginPaintCount == nPaintsBefore && pWnd->m_eState != EWindowState::Destroying) {
        pWnd->m_rgnUpdate.Clear();
        pWnd->m_bEraseNeeded = false;
        pWnd->m_bInternalPaint = false;
        SyncPaintListLocked(pWnd);
    }
    return lResult;
}

BOOL WaitMessage()
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    DWORD dwWait;
    {
        CWaitLock lock;
        const uint64_t nLookedAt = Now();
        // Input already waiting returns at once; otherwise the wait is prepared before the lock is
        // released, and the next timer bounds it.
        if (spQueue->GetStatusLocked() & QS_ALLINPUT)
            return TRUE;
        spQueue->PrepareWaitLocked(QS_ALLINPUT);
        dwWait = TimerWaitLocked(*spQueue, nLookedAt);
    }
    WaitOnQueue(*spQueue, dwWait);
    return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* phHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags)
{
    // One place is kept for the thread's queue, so nCount must stay below MAXIMUM_WAIT_OBJECTS.
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !phHandles))
        return WAIT_FAILED;
    // Holds references to the objects for the whole call, since apWaitables has only raw pointers.
    std::vector<std::shared_ptr<CKernelObject>> aspKeep;
    std::vector<CWaitable*> apWaitables;
    if (nCount && !ReferenceWaitables(std::span<const HANDLE>(phHandles, nCount), aspKeep, apWaitables))
        return WAIT_FAILED;
    auto spQueue = CThreadQueue::ForCurrentThread();
    // The queue goes last, so its index equals nCount: with three handles, a message is reported
    // as WAIT_OBJECT_0 + 3.
    apWaitables.push_back(spQueue.get());
    const EWaitFor eFor = (dwFlags & MWMO_WAITALL) ? EWaitFor::All : EWaitFor::Any;
    const uint64_t nStart = Now();

    for (;;) {
        DWORD dwWait = dwMilliseconds;
        {
            CWaitLock lock;
            const uint64_t nLookedAt = Now();
            // When any object will do, waiting input is reported before the handles are examined,
            // so it wins over a handle that is already signalled.
            if (eFor == EWaitFor::Any && (spQueue->GetStatusLocked() & dwWakeMask))
                return WAIT_OBJECT_0 + nCount;
            spQueue->PrepareWaitLocked(dwWakeMask);
            if (dwWakeMask & QS_TIMER)
                dwWait = std::min(dwWait, TimerWaitLocked(*spQueue, nLookedAt));
        }
        if (dwMilliseconds != INFINITE) {
            const uint64_t nElapsed = Now() - nStart;
            // A timeout of 0 is let through, so the handles are still polled once with a zero
            // wait.
            if (nElapsed >= dwMilliseconds && dwMilliseconds != 0)
                return WAIT_TIMEOUT;
            // Each pass waits only for what is left: with a timeout of 500 and 200 elapsed, at
            // most 300, or less if a timer is due sooner.
            dwWait = std::min<DWORD>(dwWait,
                                     static_cast<DWORD>(dwMilliseconds - std::min<uint64_t>(nElapsed, dwMilliseconds)));
        }
        const int nResult = WaitForWaitables(apWaitables, eFor, dwWait);
        if (nResult == kWaitInvalid)
            return WAIT_FAILED;
        if (nResult >= 0)
            return WAIT_OBJECT_0 + static_cast<DWORD>(nResult);
        // The wait may have ended for a timer rather than the caller's timeout, so the elapsed
        // time decides which it was.
        if (dwMilliseconds != INFINITE && Now() - nStart >= dwMilliseconds)
            return WAIT_TIMEOUT;
        // A timer of the queue fell due: the next pass reports it if the mask asks.
    }
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* phHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask)
{
    return MsgWaitForMultipleObjectsEx(nCount, phHandles, dwMilliseconds, dwWakeMask, bWaitAll ? MWMO_WAITALL : 0);
}

DWORD GetQueueStatus(UINT nFlags)
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    // Cut to 16 bits so the status fits both halves of the result, which carry the same value:
    // 0x0008 returns 0x00080008.
    const DWORD dwStatus = spQueue->GetStatusLocked() & nFlags & 0xFFFF;
    return (dwStatus << 16) | dwStatus;
}

uint64_t GetInputPostedCount()
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    return spQueue->InputPostedLocked();
}

// nCount is compared with the calling thread's queue, so it should come from GetInputPostedCount
// on the same thread.
bool IsInputWaiting(uint64_t nCount)
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    return spQueue->HasInputUpToLocked(nCount);
}

UINT RegisterWindowMessageW(LPCWSTR pszName)
{
    // 0 is the failure value, returned for a null or empty name before any string is built.
    if (!pszName || !*pszName)
        return 0;
    const CWString strName(pszName);
    CWaitLock lock;
    return CWindowManager::Get().AtomForNameLocked(strName, true);
}
