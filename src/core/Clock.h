#pragma once
// The one clock of the program. Every tick count, performance counter and "now" is
// read through CClock so that tests can set and advance time instead of sleeping.
// The Windows-named calls of platform/base (GetTickCount64, QueryPerformanceCounter,
// GetSystemTimeAsFileTime) read it too.
// Thread: any; installing a clock (CClock::Install) is for test set-up only.

#include <atomic>
#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds since an arbitrary start, 64-bit.
    virtual uint64_t GetTickCount64() = 0;
    // Monotonic high-resolution counter and its ticks per second.
    virtual int64_t GetPerformanceCounter() = 0;
    virtual int64_t GetPerformanceFrequency() = 0;
    // Wall-clock time, UTC, in microseconds since 1970-01-01.
    virtual int64_t GetUnixTimeMicroseconds() = 0;
    // Whole seconds of the same.
    int64_t GetUnixTimeSeconds() { return GetUnixTimeMicroseconds() / 1000000; }
};

// The real clock: steady_clock and system_clock.
class CSystemClock final : public IClock {
public:
    uint64_t GetTickCount64() override;
    int64_t GetPerformanceCounter() override;
    int64_t GetPerformanceFrequency() override;
    int64_t GetUnixTimeMicroseconds() override;
};

// A clock that moves only when told; the performance counter runs in microseconds.
class CManualClock final : public IClock {
public:
    explicit CManualClock(uint64_t nStartTicks = 1000000, int64_t nUnixMicroseconds = 1700000000LL * 1000000);

    void Advance(uint64_t nMilliseconds);
    void SetTicks(uint64_t nTicks);
    void SetUnixTimeMicroseconds(int64_t nMicroseconds);

    uint64_t GetTickCount64() override;
    int64_t GetPerformanceCounter() override;
    int64_t GetPerformanceFrequency() override;
    int64_t GetUnixTimeMicroseconds() override;

private:
    std::atomic<uint64_t> m_nTicks;
    std::atomic<int64_t> m_nUnixMicroseconds;
};

// Told when a manual clock is set or advanced, so that waits for a due time (timers,
// time-outs) can re-check at once instead of sleeping in real time.
class IClockObserver {
public:
    virtual ~IClockObserver() = default;
    virtual void OnClockMoved() = 0;
};

class CClock {
public:
    static IClock& Get();
    // Replaces the clock (nullptr restores the system clock); returns the previous one.
    static IClock* Install(IClock* pClock);
    // True while a clock other than the system clock is installed.
    static bool IsManual();

    static void AddObserver(IClockObserver* pObserver);
    static void RemoveObserver(IClockObserver* pObserver);
    static void NotifyMoved();
};
