/*
 * Runs a subclass's body on a detached std::thread and lets the owner start, stop, wait for and
 * delete it. Start makes a fresh run block, holds the new thread at a gate until its priority is
 * set and the block is stored in the object, then lets the body go. With no thread to join, the
 * block's event marks the body's end, and Stop, the destructor and the waits rest on it. m_runLock
 * guards the object's pointer to the block, and the block's mutex guards the thread id and the
 * hand-over; the two are never held together.
 */
#include "system/threads/Thread.h"

#include <sys/resource.h>

#include <cassert>
#include <condition_variable>
#include <new>
#include <thread>

#include "platform/base/Event.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Wait.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"

// One run of the body. The thread holds it too, so that after the body returns the thread
// touches only this block and never the object, which its owner may then free.
struct CThread::SRun {
    // Manual reset, so a wait that begins after the body has ended returns at once.
    const CHandlePtr hEnded{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> bEnded{false};

    std::mutex mutex;
    std::condition_variable cv;
    DWORD nThreadId = 0; // guarded by mutex until bIdKnown
    bool bIdKnown = false;
    bool bResumed = false;
    // The object, once StopAndDelete left it to the run; guarded by mutex.
    std::unique_ptr<CThread> spLeftToRun;
};

namespace {

DWORD WaitTime(int nMilliseconds)
{
    if (nMilliseconds < 0 || nMilliseconds == 0x7FFFFFFF)
        return INFINITE;
    return static_cast<DWORD>(nMilliseconds);
}

} // namespace

int NiceValueForThreadPriority(int nPriority)
{
    if (nPriority <= THREAD_PRIORITY_IDLE)
        return 19;
    if (nPriority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    // Five nice steps a level: -1 gives 5, 2 gives -10, and 6 gives -30, cut to -20. The extremes
    // have returned already, so the product cannot overflow.
    const int nNice = -5 * nPriority;
    return nNice < -20 ? -20 : (nNice > 19 ? 19 : nNice);
}

CThread::CThread() : m_hWakeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CThread::~CThread()
{
    // The subclass is gone: nothing can be delivered to it any more.
    CThreadNotificationWindow::Unregister(this, CThreadNotificationWindow::EPending::Withdraw);
    // Named by class, as a subclass's override can no longer run here; one that cancels requests
    // there has to stop in its own destructor.
    CThread::SetStopFlag(TRUE);
    if (!WaitForRunEnd(m_nStopTimeout)) {
        LogLine(eLogGeneral, u"CThread::~CThread", u"Thread %u did not stop in time; waiting for it to end",
                GetThreadId());
        WaitForRunEnd(-1);
    }
}

std::shared_ptr<CThread::SRun> CThread::LockRun() const
{
    // The copy keeps the block alive for the caller even if m_spRun is reset right after.
    std::lock_guard lock(m_runLock);
    return m_spRun;
}

BOOL CThread::Start(int nPriority, BOOL bRestart)
{
    if (auto spRun = LockRun(); spRun && !spRun->bEnded.load() && !bRestart)
        return TRUE;
    if (LockRun() && !Stop(-1))
        return FALSE;

    // Stop leaves the flag and the event set; without this the new body would see the old request
    // at once.
    m_bStop.store(FALSE);
    ResetEvent(m_hWakeEvent.get());
    if (m_bNotify) {
        if (!CThreadNotificationWindow::EnsureCreated())
            return FALSE;
        CThreadNotificationWindow::Register(this);
    }

    std::shared_ptr<SRun> spRun;
    if (!CreateThreadSuspended(nPriority, spRun)) {
        CThreadNotificationWindow::Unregister(this, CThreadNotificationWindow::EPending::Withdraw);
        return FALSE;
    }
    ++m_nStartCount;
    {
        // Stored before the gate opens, so the body finds its own run in GetThreadId and
        // WaitForWakeOrExit.
        std::lock_guard lock(m_runLock);
        m_spRun = spRun;
    }
    {
        std::lock_guard lock(spRun->mutex);
        spRun->bResumed = true;
    }
    spRun->cv.notify_all();
    return TRUE;
}

bool CThread::CreateThreadSuspended(int nPriority, std::shared_ptr<SRun>& spRun)
{
    spRun = std::make_shared<SRun>();
    if (!spRun->hEnded)
        return false;
    try {
        std::thread(&CThread::ThreadProc, spRun, this).detach();
    } catch (const std::system_error&) {
        return false;
    }

    // The priority is set by thread id, which the new thread has to supply. It then stays at the
    // gate, so no part of the body runs before the priority has been applied.
    std::unique_lock lock(spRun->mutex);
    spRun->cv.wait(lock, [&] { return spRun->bIdKnown; });
    if (nPriority != THREAD_PRIORITY_NORMAL) {
        // Raising needs privileges this process rarely has: a refusal leaves the default.
        setpriority(PRIO_PROCESS, static_cast<id_t>(spRun->nThreadId), NiceValueForThreadPriority(nPriority));
    }
    return true;
}

void CThread::ThreadProc(std::shared_ptr<SRun> spRun, CThread* pThis)
{
    {
        std::unique_lock lock(spRun->mutex);
        spRun->nThreadId = GetCurrentThreadId();
        spRun->bIdKnown = true;
        spRun->cv.notify_all();
        spRun->cv.wait(lock, [&] { return spRun->bResumed; });
    }
    // Stands as the result when bad_alloc leaves the body. Other exceptions must be caught inside
    // Thread: leaving this thread function, they would end the process.
    int nResult = kThreadResultOutOfMemory;
    try {
        nResult = pThis->Thread();
    } catch (const std::bad_alloc&) {
        // The job ends; the process, and every other thread's work, goes on.
        LogLine(eLogGeneral, u"CThread::ThreadProc", u"Thread %u ran out of memory: its job ended",
                static_cast<unsigned>(GetCurrentThreadId()));
    }
    std::unique_ptr<CThread> spLeft;
    {
        // One lock covers the hand-over and bEnded: StopAndDelete either finds the body unfinished
        // and leaves the object to be picked up here, or finds it ended and deletes it itself. The
        // result is stored before the event is set, since the owner may free the object after
        // that.
        std::lock_guard lock(spRun->mutex);
        spLeft = std::move(spRun->spLeftToRun);
        pThis->m_nResult.store(nResult);
        spRun->bEnded.store(true);
    }
    SetEvent(spRun->hEnded.get());
    if (!spLeft)
        return;
    // Nobody else holds the object now; it has no run left to wait for.
    {
        // This is still the worker's thread: with the run in place, the destructor would wait for
        // the end of the thread it runs on.
        std::lock_guard lock(spLeft->m_runLock);
        spLeft->m_spRun.reset();
    }
    spLeft.reset();
}

void CThread::StopAndDelete(std::unique_ptr<CThread> spThread)
{
    // Returning while spThread still holds the object deletes it; only the hand-over below avoids
    // that.
    if (!spThread || spThread->Stop())
        return;
    const auto spRun = spThread->LockRun();
    if (!spRun)
        return;
    {
        std::lock_guard lock(spRun->mutex);
        if (!spRun->bEnded.load()) {
            spRun->spLeftToRun = std::move(spThread);
            return;
        }
    }
    // The body ended just now: the destructor's wait returns at once.
}

bool CThread::WaitForRunEnd(int nTimeoutMs)
{
    auto spRun = LockRun();
    if (!spRun)
        return true;
    {
        std::lock_guard lock(spRun->mutex);
        assert(spRun->nThreadId != GetCurrentThreadId() && "a thread cannot wait for its own end");
        if (spRun->nThreadId == GetCurrentThreadId())
            return false;
    }
    if (WaitForSingleObject(spRun->hEnded.get(), WaitTime(nTimeoutMs)) != WAIT_OBJECT_0)
        return false;
    std::lock_guard lock(m_runLock);
    if (m_spRun == spRun)
        m_spRun.reset();
    return true;
}

BOOL CThread::Stop(int nTimeoutMs)
{
    if (nTimeoutMs == -1)
        nTimeoutMs = m_nStopTimeout;
    SetStopFlag(TRUE);
    const bool bEnded = WaitForRunEnd(nTimeoutMs);
    if (!bEnded) {
        LogLine(eLogGeneral, u"CThread::Stop", u"Thread %u did not stop within %d ms; left running (may terminate: %d)",
                GetThreadId(), nTimeoutMs, MayTerminate() ? 1 : 0);
    }
    // Comes after the wait, so that what the body posted up to its end is included. It also
    // happens after a time-out: a body still running then gets FALSE from Post.
    CThreadNotificationWindow::Unregister(this, m_bDeliverOnStop ? CThreadNotificationWindow::EPending::Deliver
                                                                 : CThreadNotificationWindow::EPending::Withdraw);
    return bEnded ? TRUE : FALSE;
}

void CThread::SetStopFlag(BOOL bStop)
{
    // The flag goes first, so a body woken by the event finds it set. Clearing leaves the event
    // alone; Start resets it itself.
    m_bStop.store(bStop ? TRUE : FALSE);
    if (bStop)
        SetEvent(m_hWakeEvent.get());
}

BOOL CThread::IsRunning() const
{
    return LockRun() ? TRUE : FALSE;
}

int CThread::GetThreadState() const
{
    auto spRun = LockRun();
    return spRun && !spRun->bEnded.load() ? 1 : 0;
}

bool CThread::WaitForWakeOrExit(DWORD nMilliseconds)
{
    const DWORD nWait = nMilliseconds == 0x7FFFFFFF ? INFINITE : nMilliseconds;
    auto spRun = LockRun();
    if (!spRun)
        return WaitForSingleObject(m_hWakeEvent.get(), nWait) == WAIT_OBJECT_0;
    const HANDLE ahWait[2] = {m_hWakeEvent.get(), spRun->hEnded.get()};
    const DWORD nResult = WaitForMultipleObjects(2, ahWait, FALSE, nWait);
    return nResult == WAIT_OBJECT_0 || nResult == WAIT_OBJECT_0 + 1;
}

void CThread::WaitForExit()
{
    auto spRun = LockRun();
    if (spRun)
        WaitForSingleObject(spRun->hEnded.get(), INFINITE);
}

DWORD CThread::GetThreadId() const
{
    auto spRun = LockRun();
    if (!spRun)
        return 0;
    std::lock_guard lock(spRun->mutex);
    return spRun->nThreadId;
}

HANDLE CThread::GetThreadHandle() const
{
    // The block owns the handle, so it is good only until the run is released.
    auto spRun = LockRun();
    return spRun ? spRun->hEnded.get() : nullptr;
}

void CThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    (void)nCode;
    (void)nArgument;
}
