/*
 * Carries notifications from worker threads to handlers that run on the thread owning a
 * message-only window. Post puts an entry in one shared queue and sends the window a bare message,
 * which only makes the window procedure deliver whatever entry is then first. Dispatch and
 * Unregister also take entries straight from the queue, so a message may find it empty. One mutex
 * guards the state but is never held while a handler runs. EnsureCreated and Register must come
 * before Post, which otherwise refuses.
 */
#include "system/threads/ThreadNotificationWindow.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/base/ThreadChecker.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/threads/Thread.h"

namespace {

constexpr const char16_t* kClassName = u"Halvora Thread Notification Window";

struct SNotification {
    CThread* pTarget;
    int nCode;
    LPARAM nArgument;
    // Tells this entry from others with equal contents, so a failed Post takes back its own.
    uint64_t nSerial;
};

struct SState {
    // The first call to State may come from any thread, so the checker starts unbound;
    // EnsureCreated binds it.
    SState() { uiThread.Detach(); }

    std::mutex mutex;
    std::condition_variable cvDelivered;
    HWND hWnd = nullptr;
    // Bound to the thread that makes the window.
    CThreadChecker uiThread;
    uint64_t nNextSerial = 1;
    std::deque<SNotification> aPending;
    std::set<const CThread*> setRegistered;
    // Targets whose handler runs now (a count: handlers may pump and nest).
    std::map<const CThread*, int> mapDelivering;
};

SState& State()
{
    static SState s_state;
    return s_state;
}

bool IsUiThread(const SState& state)
{
    const DWORD nUiThreadId = state.uiThread.GetThreadId();
    return nUiThreadId != 0 && nUiThreadId == GetCurrentThreadId();
}

// Calls the handler with no lock held; the target is not touched once it returns.
void Deliver(const SNotification& notification)
{
    SState& state = State();
    CThread* pTarget = notification.pTarget;
    notification.pTarget->ProcessMainThreadMessage(notification.nCode, notification.nArgument);
    std::lock_guard lock(state.mutex);
    // A handler nested in another for the same target takes the count from 2 to 1 and the entry
    // stays; the outer one takes it to 0 and erases it, which is what Unregister waits for.
    auto it = state.mapDelivering.find(pTarget);
    if (it != state.mapDelivering.end() && --it->second == 0)
        state.mapDelivering.erase(it);
    state.cvDelivered.notify_all();
}

// Takes the first pending notification (of the target, or of anyone for null); lock held.
bool TakeLocked(SState& state, const CThread* pTarget, SNotification& out)
{
    auto it = std::find_if(state.aPending.begin(), state.aPending.end(),
                           [&](const SNotification& n) { return pTarget == nullptr || n.pTarget == pTarget; });
    if (it == state.aPending.end())
        return false;
    out = *it;
    state.aPending.erase(it);
    // Counted under the same lock as the removal: otherwise Unregister on another thread could
    // find the target neither pending nor delivering and return just before its handler runs.
    ++state.mapDelivering[out.pTarget];
    return true;
}

void DeliverNext()
{
    SState& state = State();
    SNotification notification{};
    {
        std::lock_guard lock(state.mutex);
        // When Dispatch has already taken two queued entries, their two messages still arrive and
        // find nothing here.
        if (!TakeLocked(state, nullptr, notification))
            return;
    }
    Deliver(notification);
}

LRESULT NotificationWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == kThreadNotificationMessage) {
        DeliverNext();
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

bool RegisterNotificationClass()
{
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, kClassName, &wc))
        return true;
    wc.lpfnWndProc = NotificationWndProc;
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0;
}

} // namespace

HWND CThreadNotificationWindow::EnsureCreated()
{
    SState& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (state.hWnd && IsWindow(state.hWnd))
            return state.hWnd;
    }
    if (!RegisterNotificationClass())
        return nullptr;
    // Made with the mutex free, since creation calls the window procedure. The calling thread
    // becomes the one the handlers run on.
    HWND hWnd = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!hWnd)
        return nullptr;

    size_t nPending = 0;
    {
        std::lock_guard lock(state.mutex);
        state.hWnd = hWnd;
        state.uiThread.Bind();
        // Counted in the same lock that publishes hWnd: entries queued before get a message below,
        // later ones get theirs from Post.
        nPending = state.aPending.size();
    }
    // Messages posted to a window that died were lost with it: one each for what waits.
    for (size_t i = 0; i < nPending; ++i)
        PostMessageW(hWnd, kThreadNotificationMessage, 0, 0);
    return hWnd;
}

HWND CThreadNotificationWindow::GetWindow()
{
    SState& state = State();
    std::lock_guard lock(state.mutex);
    return state.hWnd;
}

DWORD CThreadNotificationWindow::GetUiThreadId()
{
    SState& state = State();
    std::lock_guard lock(state.mutex);
    return state.uiThread.GetThreadId();
}

BOOL CThreadNotificationWindow::Post(CThread* pTarget, int nCode, LPARAM nArgument)
{
    SState& state = State();
    HWND hWnd = nullptr;
    uint64_t nSerial = 0;
    {
        std::lock_guard lock(state.mutex);
        if (!pTarget || !state.hWnd || !state.setRegistered.contains(pTarget))
            return FALSE;
        hWnd = state.hWnd;
        nSerial = state.nNextSerial++;
        // Queued before the message goes out; the other way round, the UI thread could handle the
        // message first and leave the entry waiting.
        state.aPending.push_back(SNotification{pTarget, nCode, nArgument, nSerial});
    }
    if (PostMessageW(hWnd, kThreadNotificationMessage, 0, 0))
        return TRUE;

    std::lock_guard lock(state.mutex);
    std::erase_if(state.aPending, [&](const SNotification& n) { return n.nSerial == nSerial; });
    return FALSE;
}

void CThreadNotificationWindow::Dispatch(CThread* pTarget)
{
    SState& state = State();
    // The search starts anew each round, so notifications posted while a handler runs are
    // delivered too. Off the UI thread nothing is delivered.
    for (;;) {
        SNotification notification{};
        {
            std::lock_guard lock(state.mutex);
            // Before the window exists nothing can be pending, on any thread.
            if (state.uiThread.GetThreadId() != 0)
                state.uiThread.Check();
            if (!IsUiThread(state) || !TakeLocked(state, pTarget, notification))
                return;
        }
        Deliver(notification);
    }
}

void CThreadNotificationWindow::Register(CThread* pTarget)
{
    SState& state = State();
    std::lock_guard lock(state.mutex);
    state.setRegistered.insert(pTarget);
}

bool CThreadNotificationWindow::IsRegistered(const CThread* pTarget)
{
    SState& state = State();
    std::lock_guard lock(state.mutex);
    return state.setRegistered.contains(pTarget);
}

void CThreadNotificationWindow::Unregister(CThread* pTarget, EPending ePending)
{
    SState& state = State();
    {
        std::unique_lock lock(state.mutex);
        // From here Post refuses the target, so unless it is registered again the loop below runs
        // out.
        state.setRegistered.erase(pTarget);
        // The UI thread must not wait: the running handler may be further up its own stack and
        // could then never finish.
        const bool bUiThread = IsUiThread(state);
        // Off the UI thread, the target may be freed once this returns: let a running handler finish.
        if (!bUiThread)
            state.cvDelivered.wait(lock, [&] { return !state.mapDelivering.contains(pTarget); });
        if (ePending == EPending::Withdraw || !bUiThread) {
            // Still the lock hold in which the wait ended, so no handler can start in between. Off
            // the UI thread Deliver withdraws as well, since handlers run only there.
            std::erase_if(state.aPending, [&](const SNotification& n) { return n.pTarget == pTarget; });
            return;
        }
    }
    // One at a time from the queue: a handler that deletes its target withdraws the rest.
    for (;;) {
        SNotification notification{};
        {
            std::lock_guard lock(state.mutex);
            // Only the address in pTarget is compared, so this works even when the last handler
            // deleted the target.
            if (!TakeLocked(state, pTarget, notification))
                return;
        }
        Deliver(notification);
    }
}

// A notification whose handler is running has already left the queue and is not counted.
int CThreadNotificationWindow::GetPendingCount(const CThread* pTarget)
{
    SState& state = State();
    std::lock_guard lock(state.mutex);
    if (!pTarget)
        return static_cast<int>(state.aPending.size());
    return static_cast<int>(std::count_if(state.aPending.begin(), state.aPending.end(),
                                          [&](const SNotification& n) { return n.pTarget == pTarget; }));
}
