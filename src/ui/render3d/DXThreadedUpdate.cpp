#include "ui/render3d/DXThreadedUpdate.h"

#include <array>
#include <chrono>
#include <mutex>

#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXObject.h"

namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(20);

std::atomic<int> s_nUpdates{0};

std::array<std::timed_mutex, kDXUpdateLockCount>& UpdateLocks()
{
    static std::array<std::timed_mutex, kDXUpdateLockCount> s_aLocks;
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
    Stop();
}

BOOL CDXThreadedUpdate::Start(int nPriority, BOOL bRestart)
{
    if (GetThreadState() > 0)
        return TRUE;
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
    std::timed_mutex& lock = UpdateLocks()[size_t(nNumber % kDXUpdateLockCount)];
    bool bLocked = false;
    while (!IsStopRequested() && !(bLocked = lock.try_lock_for(kLockPoll))) {
    }
    int nResult = 0;
    if (bLocked && !m_pEngine->IsTearingDown()) {
        nResult = m_pObject->ThreadedUpdate(m_nParameter, &m_bStop);
        m_pObject->SetTimeScale(1.0F);
    }
    m_pEngine->BusyCounter().fetch_sub(1);
    if (bLocked)
        lock.unlock();
    return nResult;
}
