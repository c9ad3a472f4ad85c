/*
 * Checks that thread ids are nonzero, stable and different for two threads, while the process id
 * is the same from both.
 */
#include "platform/base/ThreadId.h"

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

TEST(ThreadIdTest, ThreadIdsDifferBetweenLiveThreads)
{
    const DWORD dwMain = GetCurrentThreadId();
    EXPECT_NE(0u, dwMain);
    EXPECT_EQ(dwMain, GetCurrentThreadId());

    DWORD dwOther = 0;
    DWORD dwOtherProcess = 0;
    std::thread other([&] {
        dwOther = GetCurrentThreadId();
        dwOtherProcess = GetCurrentProcessId();
    });
    // The join makes the worker's results ready to read.
    other.join();
    EXPECT_NE(0u, dwOther);
    EXPECT_NE(dwMain, dwOther);
    EXPECT_EQ(static_cast<DWORD>(getpid()), dwOtherProcess);
    EXPECT_EQ(dwOtherProcess, GetCurrentProcessId());
}
