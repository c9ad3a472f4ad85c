/*
 * Checks a replaceable global clock, read as ticks, a performance counter and wall time. One group
 * of tests uses the manual clock that its fixture has installed and moves it by hand. The other
 * installs a manual clock itself, puts the system clock back and then reads that, so there only
 * lower bounds can be checked.
 */
#include "core/Clock.h"

#include <chrono>
#include <thread>

#include "support/HalvoraTest.h"

namespace {

class ClockTest : public CHalvoraTest {};

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold)
{
    IClock& clock = CClock::Get();
    // The fixture's clock and the global one must be the same object, or the moves made below
    // would not show through the global reference.
    ASSERT_EQ(&Clock(), &clock);
    const uint64_t nTicks = clock.GetTickCount64();
    const int64_t nCounter = clock.GetPerformanceCounter();
    const int64_t nWall = clock.GetUnixTimeMicroseconds();
    // Real time passes; the manual clock does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(nTicks, clock.GetTickCount64());
    EXPECT_EQ(nCounter, clock.GetPerformanceCounter());
    EXPECT_EQ(nWall, clock.GetUnixTimeMicroseconds());

    // Advancing moves ticks, the counter and the wall clock together.
    Clock().Advance(250);
    EXPECT_EQ(nTicks + 250, clock.GetTickCount64());
    // The step is in milliseconds, so the counter moves by 250 * frequency / 1000; multiplying
    // first avoids losing the fraction. The wall clock counts microseconds, hence 250 * 1000 =
    // 250000 below.
    EXPECT_EQ(nCounter + 250 * clock.GetPerformanceFrequency() / 1000, clock.GetPerformanceCounter());
    EXPECT_EQ(nWall + 250000, clock.GetUnixTimeMicroseconds());

    // Setting one of them leaves the other alone.
    Clock().SetTicks(5);
    EXPECT_EQ(5u, clock.GetTickCount64());
    EXPECT_EQ(nWall + 250000, clock.GetUnixTimeMicroseconds());
    // Wall time is signed: -1 is one microsecond before 1970.
    Clock().SetUnixTimeMicroseconds(-1);
    EXPECT_EQ(-1, clock.GetUnixTimeMicroseconds());
    EXPECT_EQ(5u, clock.GetTickCount64());
}

TEST(ClockInstallTest, InstallReturnsThePreviousClockAndNullRestoresTheSystemClock)
{
    CManualClock manual(42, 7);
    IClock* pSystem = CClock::Install(&manual);
    EXPECT_EQ(&manual, &CClock::Get());
    EXPECT_EQ(42u, CClock::Get().GetTickCount64());
    // Has to happen before the local clock goes out of scope, or the global pointer would be left
    // pointing at a destroyed object.
    EXPECT_EQ(&manual, CClock::Install(nullptr));
    EXPECT_EQ(pSystem, &CClock::Get());

    IClock& system = CClock::Get();
    const uint64_t nTicks = system.GetTickCount64();
    const int64_t nCounter = system.GetPerformanceCounter();
    EXPECT_GT(system.GetPerformanceFrequency(), 0);
    // Not strictly greater, because two quick reads can return the same value.
    EXPECT_GE(system.GetTickCount64(), nTicks);
    EXPECT_GE(system.GetPerformanceCounter(), nCounter);
    // After 2020-01-01: the wall clock is in microseconds since 1970.
    EXPECT_GT(system.GetUnixTimeMicroseconds(), 1577836800LL * 1000000);
}

} // namespace
