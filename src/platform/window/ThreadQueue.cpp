/*
 * Holds what a thread has to retrieve and tells a waiting thread when there is more. Posting,
 * sending, setting a timer or marking a window for painting stores the item and raises a QS_ bit
 * through SignalLocked, which wakes the owner if its wait mask covers that bit. The owner takes
 * items out through the Take and Pop methods, where WM_QUIT and WM_TIMER are built on the spot
 * from a flag and the timer list. A thread-local holder creates the link between thread and queue
 * and undoes it at thread exit.
 */
#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <map>

#include "core/Clock.h"
#include "platform/base/ThreadId.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/WindowManager.h"

namespace {

// Queues by thread id, for PostThreadMessage and the thread-exit clean-up (CWaitLock).
std::map<DWORD, std::shared_ptr<CThreadQueue>>& Registry()
{
    // Allocated once and never deleted, so the map still exists when a late thread's SQueueHolder
    // erases its entry.
    static auto* s_pmap = new std::map<DWORD, std::shared_ptr<CThreadQueue>>();
    return *s_pmap;
}

// Guarded by CWaitLock.
bool s_bPaintingHeld = false;

uint64_t QueueNow()
{
    return CClock::Get().GetTickCount64();
}

// Timers this slow or slower fall due on whole multiples of their period: every one of a
// thread's quarter-second and second timers then wakes it together, not each in its turn.
constexpr UINT kCoalescedElapseMs = 100;

// When a timer that has just fired is next due: an interval on, or the multiple of its
// period nearest to that (between half an interval and an interval and a half from now).
uint64_t NextTimerDue(uint64_t nNow, UINT nElapse)
{
    if (nElapse < kCoalescedElapseMs)
        return nNow + nElapse;
    // With a period of 250, a timer fired at 1120 gives 1245 / 250 = 4, so 1250 is next, 130 ms
    // on; fired at 1130 it gives 5, so 1500, 370 ms on.
    return ((nNow + nElapse / 2) / nElapse + 1) * nElapse;
}

// Ends the thread's part in the window system when the thread ends.
struct SQueueHolder {
    std::shared_ptr<CThreadQueue> spQueue;

    ~SQueueHolder()
    {
        if (!spQueue)
            return;
        // Windows go first, while the queue is still open and before the lock is taken, because no
        // procedure may be called with CWaitLock held. Closing and unregistering then share one
        // hold of the lock.
        DestroyWindowsOfThread(spQueue->ThreadId());
        CWaitLock lock;
        spQueue->CloseLocked();
        Registry().erase(spQueue->ThreadId());
    }
};

thread_local SQueueHolder t_holder;

bool MatchesWindow(const SMessageFilter& filter, HWND hWnd)
{
    if (!filter.hWnd)
        return true;
    // The value -1 selects messages that carry no window at all, while a null filter takes
    // everything.
    if (filter.hWnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return hWnd == nullptr;
    return filter.hWnd == hWnd;
}

UINT InputStatusBit(UINT nMessage)
{
    // WM_MOUSEMOVE lies inside the WM_MOUSEFIRST to WM_MOUSELAST range, so it must be tested
    // before the range or moves would count as buttons.
    if (nMessage == WM_MOUSEMOVE)
        return QS_MOUSEMOVE;
    if (nMessage >= WM_MOUSEFIRST && nMessage <= WM_MOUSELAST)
        return QS_MOUSEBUTTON;
    if (nMessage == WM_HOTKEY)
        return QS_HOTKEY;
    return QS_KEY;
}

} // namespace

CThreadQueue::CThreadQueue(DWORD dwThreadId) : m_dwThreadId(dwThreadId)
{
}

CThreadQueue::~CThreadQueue() = default;

std::shared_ptr<CThreadQueue> CThreadQueue::ForCurrentThread()
{
    if (t_holder.spQueue)
        return t_holder.spQueue;
    auto spQueue = std::make_shared<CThreadQueue>(GetCurrentThreadId());
    {
        CWaitLock lock;
        Registry()[spQueue->ThreadId()] = spQueue;
    }
    t_holder.spQueue = spQueue;
    return spQueue;
}

CThreadQueue* CThreadQueue::CurrentIfAny()
{
    return t_holder.spQueue.get();
}

std::shared_ptr<CThreadQueue> CThreadQueue::FindByThreadId(DWORD dwThreadId)
{
    CWaitLock lock;
    auto it = Registry().find(dwThreadId);
    // The caller shares ownership, so the queue may outlive its thread; m_bClosed then makes posts
    // to it fail.
    return it == Registry().end() ? nullptr : it->second;
}

bool CThreadQueue::IsCurrentThread() const
{
    return t_holder.spQueue.get() == this;
}

bool CThreadQueue::PostLocked(const MSG& msg)
{
    if (m_bClosed)
        return false;
    m_aPosted.push_back(msg);
    m_aPosted.back().time = static_cast<DWORD>(QueueNow());
    SignalLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return true;
}

uint64_t CThreadQueue::s_nLastInputNumber = 0;

bool CThreadQueue::PostInputLocked(const MSG& msg, std::optional<uint64_t> nEventTick)
{
    if (m_bClosed)
        return false;
    m_aInput.push_back(msg);
    m_aInput.back().time = static_cast<DWORD>(nEventTick.value_or(QueueNow()));
    // Numbers come from one counter for all queues, so a queue may hold 5 and 8 while another
    // holds 6 and 7. They still rise within each queue, which lets HasInputUpToLocked look at the
    // front alone.
    m_nInputPosted = ++s_nLastInputNumber;
    m_anInputNumbers.push_back(m_nInputPosted);
    SignalLocked(InputStatusBit(msg.message));
    return true;
}

bool CThreadQueue::PushSentLocked(std::shared_ptr<SSentMessage> spSent)
{
    if (m_bClosed)
        return false;
    m_aspSent.push_back(std::move(spSent));
    SignalLocked(QS_SENDMESSAGE);
    return true;
}

void CThreadQueue::SignalLocked(UINT nBits)
{
    // Bits outside the current mask are kept too, until PrepareWaitLocked clears them.
    m_nChangedBits |= nBits;
    if (m_nChangedBits & m_nWakeMask)
        WakeWaitersLocked();
}

void CThreadQueue::PostQuitLocked(int nExitCode)
{
    // Quit is a flag, not a queued message: a second call before retrieval replaces the exit code
    // and still yields one WM_QUIT.
    m_bQuit = true;
    m_nExitCode = nExitCode;
    SignalLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

std::shared_ptr<SSentMessage> CThreadQueue::PopSentLocked()
{
    if (m_aspSent.empty())
        return nullptr;
    auto spSent = std::move(m_aspSent.front());
    m_aspSent.pop_front();
    return spSent;
}

UINT CThreadQueue::GetStatusLocked() const
{
    // Worked out from the present contents rather than m_nChangedBits, so items the owner has seen
    // but left in place are still reported.
    UINT nBits = 0;
    if (!m_aPosted.empty() || m_bQuit)
        nBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const auto& msg : m_aInput)
        nBits |= InputStatusBit(msg.message);
    if (!m_aspSent.empty())
        nBits |= QS_SENDMESSAGE;
    if (!m_ahPaint.empty() && !s_bPaintingHeld)
        nBits |= QS_PAINT;
    if (std::any_of(m_aTimers.begin(), m_aTimers.end(), [](const STimer& timer) { return timer.nDue <= QueueNow(); }))
        nBits |= QS_TIMER;
    return nBits;
}

void CThreadQueue::PrepareWaitLocked(UINT nWakeMask)
{
    // Clearing the bits forgets earlier arrivals, so the owner must check its queue and call this
    // under the same hold of the lock, or a message arriving in between would not end the wait.
    m_nWakeMask = nWakeMask;
    m_nChangedBits = 0;
    m_nSeenTick = QueueNow();
}

bool CThreadQueue::IsSignalledLocked() const
{
    if (m_nChangedBits & m_nWakeMask)
        return true;
    if (!(m_nWakeMask & QS_TIMER))
        return false;
    // Only timers that fell due since the owner last looked: one it skipped (filtered
    // out) must not keep the wait spinning.
    const uint64_t nNow = QueueNow();
    // After a look at tick 1000, a timer due at 990 does not end the wait, but one due at 1050
    // does once the clock reaches 1050.
    return std::any_of(m_aTimers.begin(), m_aTimers.end(),
                       [&](const STimer& timer) { return timer.nDue > m_nSeenTick && timer.nDue <= nNow; });
}

bool CThreadQueue::TakePostedLocked(const SMessageFilter& filter, bool bRemove, MSG& msg)
{
    for (auto* paQueue : {&m_aPosted, &m_aInput}) {
        for (auto it = paQueue->begin(); it != paQueue->end(); ++it) {
            // The filter is tested against the window a key would go to now, not the one stored
            // when it was posted.
            const HWND hWnd = paQueue == &m_aInput ? InputTargetLocked(*it) : it->hwnd;
            if (!MatchesWindow(filter, hWnd) || !filter.MatchesMessage(it->message))
                continue;
            msg = *it;
            msg.hwnd = hWnd;
            if (bRemove) {
                // The number at the same index goes with its message, and before it, since erasing
                // the message invalidates the iterator that gives the index.
                if (paQueue == &m_aInput)
                    m_anInputNumbers.erase(m_anInputNumbers.begin() + (it - paQueue->begin()));
                paQueue->erase(it);
            }
            return true;
        }
    }
    return false;
}

HWND CThreadQueue::InputTargetLocked(const MSG& msg)
{
    const bool bKey = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
                      msg.message == WM_SYSKEYUP || msg.message == WM_CHAR;
    HWND hTarget = bKey ? CWindowManager::Get().InputHooks().KeyTargetLocked(*this) : nullptr;
    return hTarget ? hTarget : msg.hwnd;
}

bool CThreadQueue::TakeQuitLocked(bool bRemove, MSG& msg)
{
    if (!m_bQuit)
        return false;
    // No filter is consulted, so WM_QUIT is delivered whatever window or range the caller asked
    // for.
    msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_nExitCode), 0, static_cast<DWORD>(QueueNow()), POINT{0, 0}};
    if (bRemove)
        m_bQuit = false;
    return true;
}

bool CThreadQueue::TakeTimerLocked(const SMessageFilter& filter, bool bRemove, MSG& msg)
{
    if (!filter.MatchesMessage(WM_TIMER))
        return false;
    const uint64_t nNow = QueueNow();
    STimer* pBest = nullptr;
    for (auto& timer : m_aTimers) {
        if (timer.nDue > nNow || !MatchesWindow(filter, timer.hWnd))
            continue;
        // The longest overdue timer wins, and on a tie the one earlier in the list. Rescheduling
        // on removal moves it back, so other due timers get their turn.
        if (!pBest || timer.nDue < pBest->nDue)
            pBest = &timer;
    }
    if (!pBest)
        return false;
    msg = MSG{pBest->hWnd, WM_TIMER, pBest->nId, reinterpret_cast<LPARAM>(pBest->pfnProc), static_cast<DWORD>(nNow),
              POINT{0, 0}};
    // One WM_TIMER however late the retrieval: the next is due about an interval from now.
    if (bRemove)
        pBest->nDue = NextTimerDue(nNow, pBest->nElapse);
    return true;
}

uint64_t CThreadQueue::NextTimerDueLocked(uint64_t nAfter) const
{
    uint64_t nDue = UINT64_MAX;
    for (const auto& timer : m_aTimers) {
        // Timers due at or before nAfter are left out, matching the test in IsSignalledLocked.
        if (timer.nDue > nAfter)
            nDue = std::min(nDue, timer.nDue);
    }
    return nDue;
}

bool CThreadQueue::HasTimerLocked(HWND hWnd, UINT_PTR nId, TIMERPROC pfnProc) const
{
    return std::any_of(m_aTimers.begin(), m_aTimers.end(), [&](const STimer& timer) {
        return timer.hWnd == hWnd && timer.nId == nId && timer.pfnProc == pfnProc;
    });
}

UINT_PTR CThreadQueue::SetTimerLocked(HWND hWnd, UINT_PTR nId, UINT nElapse, TIMERPROC pfnProc)
{
    nElapse = std::clamp(nElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    // Window and id alone identify a timer here, so setting it again with another procedure
    // replaces the old one.
    auto itSame = std::find_if(m_aTimers.begin(), m_aTimers.end(),
                               [&](const STimer& timer) { return timer.hWnd == hWnd && timer.nId == nId; });
    if (itSame == m_aTimers.end() && !hWnd) {
        // A new thread timer gets an id no other thread timer of this thread has.
        auto fnInUse = [&](UINT_PTR n) {
            return std::any_of(m_aTimers.begin(), m_aTimers.end(),
                               [&](const STimer& timer) { return !timer.hWnd && timer.nId == n; });
        };
        do {
            nId = m_nNextThreadTimerId;
            // Ids run down from 0x7FFF to 1 and start over, so 0 is never handed out; the loop
            // skips ids still in use. The id passed in for a new thread timer is ignored.
            m_nNextThreadTimerId = m_nNextThreadTimerId <= 1 ? 0x7FFF : m_nNextThreadTimerId - 1;
        } while (fnInUse(nId));
    }
    // The first due tick is a full interval away, unrounded; alignment to multiples starts when
    // the timer first fires.
    STimer timer{hWnd, nId, nElapse, QueueNow() + nElapse, pfnProc};
    if (itSame != m_aTimers.end())
        *itSame = timer;
    else
        m_aTimers.push_back(timer);
    SignalLocked(QS_TIMER);
    // A window timer with id 0 reports 1, so the result does not read as failure, but it stays
    // stored under 0.
    return hWnd && nId == 0 ? 1 : nId;
}

bool CThreadQueue::KillTimerLocked(HWND hWnd, UINT_PTR nId)
{
    auto it = std::find_if(m_aTimers.begin(), m_aTimers.end(),
                           [&](const STimer& timer) { return timer.hWnd == hWnd && timer.nId == nId; });
    if (it == m_aTimers.end())
        return false;
    // WM_TIMER is built only at retrieval, so an erased timer leaves none behind.
    m_aTimers.erase(it);
    return true;
}

void CThreadQueue::KillWindowTimersLocked(HWND hWnd)
{
    std::erase_if(m_aTimers, [&](const STimer& timer) { return timer.hWnd == hWnd; });
}

void CThreadQueue::AddPaintWindowLocked(HWND hWnd)
{
    // A window already listed keeps its place, which preserves the oldest-first order.
    if (std::find(m_ahPaint.begin(), m_ahPaint.end(), hWnd) != m_ahPaint.end())
        return;
    m_ahPaint.push_back(hWnd);
    if (!s_bPaintingHeld)
        SignalLocked(QS_PAINT);
}

void CThreadQueue::HoldPaintingLocked(bool bHold)
{
    // Only the change from held to released signals, making up for the QS_PAINT that
    // AddPaintWindowLocked withheld meanwhile.
    const bool bReleased = s_bPaintingHeld && !bHold;
    s_bPaintingHeld = bHold;
    if (!bReleased)
        return;
    for (auto& [dwThreadId, spQueue] : Registry()) {
        if (!spQueue->m_ahPaint.empty())
            spQueue->SignalLocked(QS_PAINT);
    }
}

bool CThreadQueue::IsPaintingHeldLocked()
{
    return s_bPaintingHeld;
}

void CThreadQueue::RemovePaintWindowLocked(HWND hWnd)
{
    std::erase(m_ahPaint, hWnd);
}

void CThreadQueue::CloseLocked()
{
    m_bClosed = true;
    m_aPosted.clear();
    m_aInput.clear();
    m_anInputNumbers.clear();
    m_aTimers.clear();
    m_ahPaint.clear();
    // Senders still waiting on this thread get 0 rather than waiting forever.
    while (auto spSent = PopSentLocked()) {
        // The result is filled in before the sender is signalled with kQsReply; a null spSender
        // means nobody waits for it.
        spSent->bDone = true;
        spSent->lResult = 0;
        if (spSent->spSender)
            spSent->spSender->SignalLocked(kQsReply);
    }
}
