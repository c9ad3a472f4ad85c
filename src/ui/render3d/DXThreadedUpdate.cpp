/*
 * Runs an object's ThreadedUpdate on its own thread, behind one of a few process-wide locks. The
 * constructor freezes the object, Start counts it as busy, and Thread takes a lock, updates,
 * unfreezes and counts down again.
 */
#include "ui/render3d/DXThreadedUpdate.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXObject.h"

namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(20);

std::atomic<int> s_nUpdates{0};

// One of the four update locks: taken while an update of its number runs.
class CUpdateLock {
public:
    // False when the update was told to stop before the lock came free.
    bool Acquire(const std::atomic<BOOL>& bStop)
    {
        std::unique_lock lock(m_mutex);
        // A stop does not signal the condition, so the wait wakes every kLockPoll to look. It ends
        // only a wait: a free lock is taken even then.
        while (m_bTaken && !bStop.load())
            m_cvFree.wait_for(lock, kLockPoll);
        if (m_bTaken)
            return false;
        m_bTaken = true;
        return true;
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bTaken = false;
        }
        m_cvFree.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cvFree;
    bool m_bTaken = false;
};

std::array<CUpdateLock, kDXUpdateLockCount>& UpdateLocks()
{
    static std::array<CUpdateLock, kDXUpdateLockCount> s_aLocks;
    return s_aLocks;
}

} // namespace

CDXThreadedUpdate::CDXThreadedUpdate(CDXObject* pObject, CDXCore* pEngine, int nParameter)
    : m_pObject(pObject), m_pEngine(pEngine), m_nParameter(nParameter)
{
    m_bNotify = false;
    m_pObject->SetTimeScale(0.0F);
}

CDXThreadedUpdate::~CDXThreadedUpdate()
{
    // Must happen here, while the members Thread uses still exist.
    Stop();
}

BOOL CDXThreadedUpdate::Start(int nPriority, BOOL bRestart)
{
    if (GetThreadState() > 0)
        return TRUE;
    // Counted before starting, as the body may finish and count down before Start returns.
    m_pEngine->BusyCounter().fetch_add(1);
    const BOOL bStarted = CThread::Start(nPriority, bRestart);
    if (!bStarted)
        m_pEngine->BusyCounter().fetch_sub(1);
    return bStarted;
}

int CDXThreadedUpdate::Thread()
{
    const int nNumber = s_nUpdates.fetch_add(1) + 1;
    m_nNumber.store(nNumber);
    // Updates 1 and 5 share lock 1.
    CUpdateLock& lock = UpdateLocks()[size_t(nNumber % kDXUpdateLockCount)];
    const bool bLocked = lock.Acquire(m_bStop);
    int nResult = 0;
    if (bLocked && !m_pEngine->IsTearingDown()) {
        nResult = m_pObject->ThreadedUpdate(m_nParameter, &m_bStop);
        m_pObject->SetTimeScale(1.0F);
    }
    // The last use of the engine; the release below touches only the process's lock.
    m_pEngine->BusyCounter().fetch_sub(1);
    if (bLocked)
        lock.Release();
    return nResult;
}
