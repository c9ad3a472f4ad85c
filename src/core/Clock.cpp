#include "core/Clock.h"

#include <chrono>

namespace {

CSystemClock s_systemClock;
std::atomic<IClock*> s_pClock{&s_systemClock};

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
    m_nTicks += nMilliseconds;
    m_nUnixMicroseconds += static_cast<int64_t>(nMilliseconds) * 1000;
}

void CManualClock::SetTicks(uint64_t nTicks)
{
    m_nTicks = nTicks;
}

void CManualClock::SetUnixTimeMicroseconds(int64_t nMicroseconds)
{
    m_nUnixMicroseconds = nMicroseconds;
}

uint64_t CManualClock::GetTickCount64()
{
    return m_nTicks;
}

int64_t CManualClock::GetPerformanceCounter()
{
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
    return s_pClock.exchange(pClock ? pClock : &s_systemClock, std::memory_order_acq_rel);
}
