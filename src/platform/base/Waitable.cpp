#include "platform/base/Waitable.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>

#include "core/Clock.h"

struct SWaiter {
    std::condition_variable cv;
    bool bWoken = false;
    // Timed waiters re-check when a manual clock moves.
    bool bTimed = false;
    // Asleep and not yet woken: what the tests' blocked count counts.
    bool bAsleep = false;
};

namespace {

// These live until the process ends: detached threads may still signal while it exits.
std::mutex& WaitMutex()
{
    static auto* s_pMutex = new std::mutex;
    return *s_pMutex;
}

// Every waiter inside a blocking wait, for clock moves.
std::vector<SWaiter*>& BlockedWaiters()
{
    static auto* s_papWaiters = new std::vector<SWaiter*>;
    return *s_papWaiters;
}

size_t s_nAsleep = 0;

std::condition_variable& BlockedChanged()
{
    static auto* s_pcv = new std::condition_variable;
    return *s_pcv;
}

void MarkAwakeLocked(SWaiter* pWaiter)
{
    if (!pWaiter->bAsleep)
        return;
    pWaiter->bAsleep = false;
    --s_nAsleep;
}

// Counted awake at once, so a test that moved the clock or set an event and then waits
// for the count to rise again knows the waiter has re-checked.
void WakeLocked(SWaiter* pWaiter)
{
    MarkAwakeLocked(pWaiter);
    pWaiter->bWoken = true;
    pWaiter->cv.notify_one();
}

// Takes the wait lock itself: the clock calls it from whichever thread moved the clock.
class CClockWake final : public IClockObserver {
public:
    void OnClockMoved() override
    {
        CWaitLock lock;
        for (auto* pWaiter : BlockedWaiters()) {
            if (pWaiter->bTimed)
                WakeLocked(pWaiter);
        }
    }
};

void EnsureClockObserver()
{
    static CClockWake s_observer;
    static std::once_flag s_once;
    std::call_once(s_once, [] { CClock::AddObserver(&s_observer); });
}

bool HasDuplicates(std::span<CWaitable* const> apObjects)
{
    for (size_t i = 0; i < apObjects.size(); ++i) {
        for (size_t j = i + 1; j < apObjects.size(); ++j) {
            if (apObjects[i] == apObjects[j])
                return true;
        }
    }
    return false;
}

} // namespace

CWaitLock::CWaitLock() : m_lock(WaitMutex())
{
}

CWaitLock::~CWaitLock() = default;

CWaitable::~CWaitable()
{
    assert(m_apWaiters.empty() && "CWaitable destroyed while a thread waits on it");
}

void CWaitable::WakeWaitersLocked()
{
    for (auto* pWaiter : m_apWaiters)
        WakeLocked(pWaiter);
}

CWaitEvent::CWaitEvent(EReset eReset, bool bSignalled) : m_eReset(eReset), m_bSignalled(bSignalled)
{
}

void CWaitEvent::Set()
{
    CWaitLock lock;
    SetLocked();
}

void CWaitEvent::SetLocked()
{
    m_bSignalled = true;
    WakeWaitersLocked();
}

void CWaitEvent::Reset()
{
    CWaitLock lock;
    m_bSignalled = false;
}

bool CWaitEvent::IsSet() const
{
    CWaitLock lock;
    return m_bSignalled;
}

void CWaitEvent::AcquireLocked()
{
    if (m_eReset == EReset::Auto)
        m_bSignalled = false;
}

// One blocking wait: registers its waiter on the objects while blocked, and always
// unregisters before returning.
class CWaitOperation {
public:
    CWaitOperation(std::span<CWaitable* const> apObjects, CWaitLock& lock) : m_apObjects(apObjects), m_lock(lock) {}
    ~CWaitOperation() { Unregister(); }

    int TryAcquireLocked(EWaitFor eFor)
    {
        if (eFor == EWaitFor::Any) {
            for (size_t i = 0; i < m_apObjects.size(); ++i) {
                if (m_apObjects[i]->IsSignalledLocked()) {
                    m_apObjects[i]->AcquireLocked();
                    return static_cast<int>(i);
                }
            }
            return kWaitTimedOut;
        }
        for (auto* pObject : m_apObjects) {
            if (!pObject->IsSignalledLocked())
                return kWaitTimedOut;
        }
        for (auto* pObject : m_apObjects)
            pObject->AcquireLocked();
        return 0;
    }

    // Blocks until woken, or until the real time-out when one is given.
    void Block(bool bTimed, const std::chrono::milliseconds* pRealTimeout)
    {
        m_waiter.bTimed = bTimed;
        Register();
        m_waiter.bWoken = false;
        m_waiter.bAsleep = true;
        ++s_nAsleep;
        BlockedChanged().notify_all();
        auto fnWoken = [this] { return m_waiter.bWoken; };
        if (pRealTimeout)
            m_waiter.cv.wait_for(m_lock.Native(), *pRealTimeout, fnWoken);
        else
            m_waiter.cv.wait(m_lock.Native(), fnWoken);
        MarkAwakeLocked(&m_waiter);
    }

private:
    void Register()
    {
        if (m_bRegistered)
            return;
        m_bRegistered = true;
        for (auto* pObject : m_apObjects)
            pObject->m_apWaiters.push_back(&m_waiter);
        BlockedWaiters().push_back(&m_waiter);
    }

    void Unregister()
    {
        if (!m_bRegistered)
            return;
        m_bRegistered = false;
        for (auto* pObject : m_apObjects) {
            auto& ap = pObject->m_apWaiters;
            ap.erase(std::find(ap.begin(), ap.end(), &m_waiter));
        }
        auto& apBlocked = BlockedWaiters();
        apBlocked.erase(std::find(apBlocked.begin(), apBlocked.end(), &m_waiter));
    }

    std::span<CWaitable* const> m_apObjects;
    CWaitLock& m_lock;
    SWaiter m_waiter;
    bool m_bRegistered = false;
};

int WaitForWaitables(std::span<CWaitable* const> apObjects, EWaitFor eFor, DWORD dwMilliseconds)
{
    if (apObjects.empty() || apObjects.size() > MAXIMUM_WAIT_OBJECTS)
        return kWaitInvalid;
    if (std::find(apObjects.begin(), apObjects.end(), nullptr) != apObjects.end())
        return kWaitInvalid;
    if (eFor == EWaitFor::All && HasDuplicates(apObjects))
        return kWaitInvalid;

    const bool bTimed = dwMilliseconds != INFINITE;
    if (bTimed && dwMilliseconds > 0)
        EnsureClockObserver();
    const uint64_t nStart = CClock::Get().GetTickCount64();

    CWaitLock lock;
    CWaitOperation wait(apObjects, lock);
    for (;;) {
        int nResult = wait.TryAcquireLocked(eFor);
        if (nResult != kWaitTimedOut)
            return nResult;
        if (!bTimed) {
            wait.Block(false, nullptr);
            continue;
        }
        // Read under the lock, so a clock move after this read cannot be missed.
        const uint64_t nNow = CClock::Get().GetTickCount64();
        const uint64_t nElapsed = nNow > nStart ? nNow - nStart : 0;
        if (nElapsed >= dwMilliseconds)
            return kWaitTimedOut;
        if (CClock::IsManual()) {
            wait.Block(true, nullptr);
            continue;
        }
        const std::chrono::milliseconds remaining(dwMilliseconds - nElapsed);
        wait.Block(true, &remaining);
    }
}

size_t GetBlockedWaiterCount()
{
    CWaitLock lock;
    return s_nAsleep;
}

bool WaitForBlockedWaiters(size_t nCount, std::chrono::milliseconds realTimeout)
{
    CWaitLock lock;
    return BlockedChanged().wait_for(lock.Native(), realTimeout, [nCount] { return s_nAsleep >= nCount; });
}
