/*
 * Takes blocks of global memory through their whole life: a handle is allocated, locked to get at
 * its bytes, unlocked and freed. The tests also feed the same calls handles that are stale, null
 * or made up, and sizes and flags that must be refused. The last one runs the sequence on four
 * threads at once, counting errors in an atomic that is read after the joins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/base/GlobalMemory.h"

TEST(GlobalMemoryTest, ZeroedBlockLocksToItsBytesAndCountsLocks)
{
    const HGLOBAL hMem = GlobalAlloc(GHND, 64);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 64u);
    auto* pBytes = static_cast<BYTE*>(GlobalLock(hMem));
    ASSERT_NE(pBytes, nullptr);
    EXPECT_EQ(std::count(pBytes, pBytes + 64, 0), 64);
    pBytes[63] = 0xAB;
    EXPECT_EQ(GlobalLock(hMem), pBytes) << "the same bytes for every lock";
    // The result tells whether locks remain, not whether the call worked: after two locks the
    // first unlock gives TRUE, the second FALSE.
    EXPECT_TRUE(GlobalUnlock(hMem)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(hMem));
    EXPECT_FALSE(GlobalUnlock(hMem)) << "not locked at all";
    // No unlock follows, so the free below also shows that a locked block can be freed.
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(hMem))[63], 0xAB);
    EXPECT_EQ(GlobalFree(hMem), nullptr);
}

TEST(GlobalMemoryTest, StaleAndMadeUpHandlesFailCleanly)
{
    const HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(hMem, nullptr);
    ASSERT_EQ(GlobalFree(hMem), nullptr);
    // The same size straight after the free makes a reused slot likely, which is when a stale
    // handle could reach the wrong block.
    const HGLOBAL hNext = GlobalAlloc(GMEM_MOVEABLE, 16); // may reuse the slot
    for (HGLOBAL hBad : {hMem, static_cast<HGLOBAL>(nullptr), reinterpret_cast<HGLOBAL>(0x7FFFFFFF)}) {
        EXPECT_EQ(GlobalLock(hBad), nullptr);
        EXPECT_EQ(GlobalSize(hBad), 0u);
        EXPECT_FALSE(GlobalUnlock(hBad));
        EXPECT_EQ(GlobalFree(hBad), hBad) << "a bad handle comes back";
    }
    EXPECT_EQ(GlobalSize(hNext), 16u) << "the stale handle did not free its successor";
    GlobalFree(hNext);
}

TEST(GlobalMemoryTest, EmptyBlocksUnknownFlagsAndImpossibleSizes)
{
    const HGLOBAL hEmpty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(hEmpty, nullptr);
    EXPECT_EQ(GlobalSize(hEmpty), 0u);
    EXPECT_EQ(GlobalLock(hEmpty), nullptr) << "an empty block has no bytes";
    EXPECT_EQ(GlobalFree(hEmpty), nullptr);
    EXPECT_EQ(GlobalAlloc(0x8000, 8), nullptr) << "unknown flag";
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX / 2), nullptr) << "more than can be had";
}

TEST(GlobalMemoryTest, ThreadsAllocateAndFreeTheirOwnBlocks)
{
    std::vector<std::thread> aThreads;
    std::atomic<int> nFailures{0};
    for (int t = 0; t < 4; ++t) {
        aThreads.emplace_back([&nFailures, t] {
            for (int i = 0; i < 500; ++i) {
                const HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 4);
                // Locking a null handle gives null, so the check below covers a failed allocation
                // too.
                auto* pValue = static_cast<int*>(GlobalLock(hMem));
                if (!pValue) {
                    ++nFailures;
                    continue;
                }
                *pValue = t * 1000 + i;
                GlobalUnlock(hMem);
                // The value names its writer, as i stays below 1000: thread 2 in round 37 stores
                // 2037.
                if (*static_cast<int*>(GlobalLock(hMem)) != t * 1000 + i)
                    ++nFailures;
                GlobalFree(hMem);
            }
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(nFailures.load(), 0);
}
