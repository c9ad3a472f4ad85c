/*
 * Serves the current time through one atomic pointer that is never null: it starts at the system
 * clock, and installing null puts that clock back. A manual clock stores its new time first and
 * then notifies the observers, so a waiter that re-checks on the call already reads the new value.
 * The observer list has its own mutex and is independent of which clock is installed.
 */
#include "core/Clock.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

CSystemClock s_systemClock;
std::atomic<IClock*> s_pClock{&s_systemClock};

// The lock and the list are function-local statics, built on first use, so static objects of other
// units may register during start-up.
std::mutex& ObserverLock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::vector<IClockObserver*>& Observers()
{
    static std::vector<IClockObserver*> s_aObservers;
    return s_aObservers;
}

} // namespace

uint64_t CSystemClock::GetTickCount64()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t CSystemClock::GetPerformanceCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t CSystemClock::GetPerformanceFrequency()
{
    return 1000000000;
}

int64_t CSystemClock::GetUnixTimeMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

CManualClock::CManualClock(uint64_t nStartTicks, int64_t nUnixMicroseconds)
    : m_nTicks(nStartTicks), m_nUnixMicroseconds(nUnixMicroseconds)
{
}

// Advancing moves the wall clock with the ticks, as real time would.
void CManualClock::Advance(uint64_t nMilliseconds)
{
    // Both values move before the notification. Advance(1500) adds 1500 ticks and 1500000
    // microseconds.
    m_nTicks += nMilliseconds;
    m_nUnixMicroseconds += static_cast<int64_t>(nMilliseconds) * 1000;
    CClock::NotifyMoved();
}

// Leaves the wall clock alone, and accepts a value lower than the present one.
void CManualClock::SetTicks(uint64_t nTicks)
{
    m_nTicks = nTicks;
    CClock::NotifyMoved();
}

void CManualClock::SetUnixTimeMicroseconds(int64_t nMicroseconds)
{
    m_nUnixMicroseconds = nMicroseconds;
    CClock::NotifyMoved();
}

uint64_t CManualClock::GetTickCount64()
{
    return m_nTicks;
}

int64_t CManualClock::GetPerformanceCounter()
{
    // Milliseconds times 1000 are microseconds, which fits the frequency of 1000000: 2500 ticks
    // read as 2500000, or 2.5 seconds.
    return static_cast<int64_t>(m_nTicks.load()) * 1000;
}

int64_t CManualClock::GetPerformanceFrequency()
{
    return 1000000;
}

int64_t CManualClock::GetUnixTimeMicroseconds()
{
    return m_nUnixMicroseconds;
}

IClock& CClock::Get()
{
    return *s_pClock.load(std::memory_order_acquire);
}

IClock* CClock::Install(IClock* pClock)
{
    // Takes no ownership, so the installed clock must outlive its use. Passing the returned
    // pointer to a later call restores the earlier clock. Observers are not told of the change.
    return s_pClock.exchange(pClock ? pClock : &s_systemClock, std::memory_order_acq_rel);
}

bool CClock::IsManual()
{
    return s_pClock.load(std::memory_order_acquire) != &s_systemClock;
}

void CClock::AddObserver(IClockObserver* pObserver)
{
    std::lock_guard lock(ObserverLock());
    Observers().push_back(pObserver);
}

void CClock::RemoveObserver(IClockObserver* pObserver)
{
    // NotifyMoved holds this lock while it calls observers, so after the return no call to the
    // removed one is still running. A pointer that was not registered changes nothing.
    std::lock_guard lock(ObserverLock());
    auto& aObservers = Observers();
    aObservers.erase(std::remove(aObservers.begin(), aObservers.end(), pObserver), aObservers.end());
}

// Observers are called under the lock: they must only wake waiters, never call back here.
void CClock::NotifyMoved()
{
    std::lock_guard lock(ObserverLock());
    for (auto* pObserver : Observers())
        pObserver->OnClockMoved();
}
