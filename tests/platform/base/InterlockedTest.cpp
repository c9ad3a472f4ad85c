/*
 * Pins down the interlocked functions for 32 and 64 bits, first on one thread, where each result
 * and the value left behind can be foretold, then on four threads whose updates must add up
 * exactly.
 */
#include "platform/base/Interlocked.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

TEST(InterlockedTest, ReturnValuesAndWrapping)
{
    volatile LONG n = INT32_MAX;
    // Increment and decrement return the new value, the exchange and add calls the old one.
    EXPECT_EQ(INT32_MIN, InterlockedIncrement(&n)) << "wraps like the hardware";
    EXPECT_EQ(INT32_MAX, InterlockedDecrement(&n));
    EXPECT_EQ(INT32_MAX, InterlockedExchange(&n, 5)) << "returns the old value";
    EXPECT_EQ(5, InterlockedExchangeAdd(&n, -7));
    EXPECT_EQ(-2, n);

    // The new value comes before the expected one: 9 is stored only if n holds 3.
    EXPECT_EQ(-2, InterlockedCompareExchange(&n, 9, 3)) << "no match: unchanged";
    EXPECT_EQ(-2, n);
    EXPECT_EQ(-2, InterlockedCompareExchange(&n, 9, -2)) << "match: exchanged";
    EXPECT_EQ(9, n);

    LONG64 n64 = INT64_MAX;
    EXPECT_EQ(INT64_MIN, InterlockedIncrement64(&n64));
    EXPECT_EQ(INT64_MAX, InterlockedDecrement64(&n64));
    // A value beyond 32 bits shows up a function that cuts off the upper half.
    EXPECT_EQ(INT64_MAX, InterlockedExchange64(&n64, 1LL << 40));
    EXPECT_EQ(1LL << 40, InterlockedExchangeAdd64(&n64, 1));
    EXPECT_EQ((1LL << 40) + 1, InterlockedCompareExchange64(&n64, 0, (1LL << 40) + 1));
    EXPECT_EQ(0, n64);
}

TEST(InterlockedTest, ThreadCountsAreExact)
{
    LONG n = 0;
    LONG64 n64 = 0;
    LONG nCas = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50000;
    std::vector<std::thread> aThreads;
    for (int i = 0; i < kThreads; ++i) {
        aThreads.emplace_back([&] {
            for (int k = 0; k < kRounds; ++k) {
                InterlockedIncrement(&n);
                InterlockedExchangeAdd64(&n64, 3);
                // The usual retry loop: a failed exchange returns the value to try next.
                LONG nSeen = InterlockedExchangeAdd(&nCas, 0);
                // If nSeen is 7 and another thread has already stored 8, the call returns 8 and
                // the next try goes from 8 to 9.
                for (LONG nPrevious; (nPrevious = InterlockedCompareExchange(&nCas, nSeen + 1, nSeen)) != nSeen;)
                    nSeen = nPrevious;
            }
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(kThreads * kRounds, n);
    EXPECT_EQ(3LL * kThreads * kRounds, n64);
    EXPECT_EQ(kThreads * kRounds, nCas);
}
