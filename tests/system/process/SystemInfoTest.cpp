/*
 * Checks the parsing of meminfo text into byte counts and a load percentage, then the same query
 * on the live system, the lookup of a process's executable and the shutting-down flag. The parser
 * takes its text as an argument, so exact figures and damaged input can be tested apart from the
 * host. The live query can be held to bounds alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "system/process/ShuttingDown.h"
#include "system/process/SystemInfo.h"

TEST(SystemInfoTest, MemoryStatusFromMeminfo)
{
    const auto status = ParseMemoryStatus("MemTotal:        8000000 kB\n"
                                          "MemFree:          100000 kB\n"
                                          "MemAvailable:    2000000 kB\n"
                                          "SwapTotal:       1000000 kB\n"
                                          "SwapFree:         400000 kB\n");
    ASSERT_TRUE(status.IsOk());
    EXPECT_EQ(8000000ull * 1024, status.Value().m_nTotalPhys);
    EXPECT_EQ(2000000ull * 1024, status.Value().m_nAvailPhys);
    // Page file figures are memory plus swap: 8000000 + 1000000 kB in total, 2000000 + 400000 kB
    // available.
    EXPECT_EQ(9000000ull * 1024, status.Value().m_nTotalPageFile);
    EXPECT_EQ(2400000ull * 1024, status.Value().m_nAvailPageFile);
    // (8000000 - 2000000) / 8000000 is 75 %; counting from MemFree would give 98.
    EXPECT_EQ(75u, status.Value().m_nMemoryLoad);
}

TEST(SystemInfoTest, DamagedMeminfoIsAnError)
{
    // In order: no text, no MemAvailable, no number, a total of zero that the load cannot be
    // divided by, and a number beyond 64 bits.
    const char* const kCases[] = {
        "",
        "MemTotal: 100 kB\n",
        "MemTotal: x kB\nMemAvailable: 5 kB\n",
        "MemTotal: 0 kB\nMemAvailable: 0 kB\n",
        "MemTotal: 99999999999999999999 kB\nMemAvailable: 5 kB\n",
    };
    for (const char* sz : kCases) {
        SCOPED_TRACE(sz);
        EXPECT_FALSE(ParseMemoryStatus(sz).IsOk());
    }
}

TEST(SystemInfoTest, TheRunningSystemAnswers)
{
    const auto status = GetMemoryStatus();
    ASSERT_TRUE(status.IsOk());
    EXPECT_GT(status.Value().m_nTotalPhys, 0u);
    EXPECT_LE(status.Value().m_nMemoryLoad, 100u);
    EXPECT_GE(GetProcessorCount(), 1);
}

TEST(SystemInfoTest, ExecutableOfAProcess)
{
    const auto pathSelf = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(CWString::FromUtf8(pathSelf.string()), GetProcessExecutablePath(static_cast<DWORD>(::getpid())));
    EXPECT_TRUE(GetProcessExecutablePath(0).IsEmpty());
    EXPECT_TRUE(GetProcessExecutablePath(0x7FFFFFFF).IsEmpty()) << "no such process";
}

TEST(SystemInfoTest, ShuttingDownStateIsProcessWide)
{
    EXPECT_FALSE(IsShuttingDown());
    SetShuttingDown(true);
    EXPECT_TRUE(IsShuttingDown());
    // The flag outlives the test, so it is put back for whatever runs next in this process.
    SetShuttingDown(false);
    EXPECT_FALSE(IsShuttingDown());
}
