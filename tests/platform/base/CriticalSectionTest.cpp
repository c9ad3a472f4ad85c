/*
 * Checks that a critical section counts nested entries by its owner, keeps other threads out until
 * the last leave, and catches a leave by a thread that does not hold it.
 */
#include "platform/base/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Has to ask from a second thread, because the owner's own attempt would succeed as a nested
// entry. A successful attempt is undone on that same thread, and join() makes the result ready to
// read.
BOOL TryEnterOnAnotherThread(CRITICAL_SECTION& cs)
{
    BOOL bTaken = FALSE;
    std::thread other([&] {
        bTaken = TryEnterCriticalSection(&cs);
        if (bTaken)
            LeaveCriticalSection(&cs);
    });
    other.join();
    return bTaken;
}

} // namespace

TEST(CriticalSectionTest, ThreadReentryHoldsUntilTheLastLeave)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);

    EnterCriticalSection(&cs);
    // This attempt is a real entry and adds a level. With the two plain entries the depth is 3, so
    // three leaves are needed.
    EXPECT_TRUE(TryEnterCriticalSection(&cs)) << "the owner may take it again";
    EnterCriticalSection(&cs);
    EXPECT_FALSE(TryEnterOnAnotherThread(cs));

    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_FALSE(TryEnterOnAnotherThread(cs)) << "still held once";

    LeaveCriticalSection(&cs);
    EXPECT_TRUE(TryEnterOnAnotherThread(cs));
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionTest, ThreadsExcludeEachOtherThroughNestedEntries)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long nCounter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;

    std::vector<std::thread> aThreads;
    for (int i = 0; i < kThreads; ++i) {
        aThreads.emplace_back([&] {
            for (int n = 0; n < kRounds; ++n) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                ++nCounter;
                LeaveCriticalSection(&cs);
                // Runs after the inner leave, while the section is still held once. If that leave
                // already released it, increments could collide and the total fall short of 2 * 4
                // * 20000 = 160000.
                ++nCounter;
                LeaveCriticalSection(&cs);
            }
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(2L * kThreads * kRounds, nCounter);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionDeathTest, ThreadLeaveByANonOwnerIsCaught)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // In a debug build the statement runs in a child process that has to die with this text; in a
    // release build it simply runs here.
    EXPECT_DEBUG_DEATH(LeaveCriticalSection(&cs), "does not hold");
    // In a release build the stray Leave was ignored and the section still works.
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_TRUE(TryEnterOnAnotherThread(cs));
    DeleteCriticalSection(&cs);
}
