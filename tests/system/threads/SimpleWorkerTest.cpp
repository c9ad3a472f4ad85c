#include "system/threads/SimpleWorker.h"

#include "support/ThreadStartRecorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(SimpleWorkerThreadTest, VisitsEveryIndexOnceOnAtMostTheJobCountOfThreads)
{
    struct SCase {
        int nJobCount;
        int nLastIndex;
        size_t nMaxThreads;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {4, 999, 4, "many indexes share four threads"},   {8, 2, 3, "no more threads than indexes"},
        {3, 0, 1, "one index runs on the caller"},        {0, 5, 1, "a job count below 1 counts as 1"},
        {4, -1, 0, "a negative last index runs nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const int nIndexes = c.nLastIndex + 1;
        std::vector<std::atomic<int>> anVisits(static_cast<size_t>(std::max(nIndexes, 0)));
        std::mutex mutex;
        std::set<std::thread::id> setThreads;

        CSimpleWorker worker(c.nJobCount);
        worker.Run(
            [&](int i) {
                ++anVisits[static_cast<size_t>(i)];
                std::lock_guard lock(mutex);
                setThreads.insert(std::this_thread::get_id());
            },
            c.nLastIndex);
        worker.Close();

        for (int i = 0; i < nIndexes; ++i)
            EXPECT_EQ(anVisits[static_cast<size_t>(i)].load(), 1) << "index " << i;
        EXPECT_LE(setThreads.size(), c.nMaxThreads);
        if (c.nMaxThreads == 1) {
            EXPECT_EQ(setThreads.size(), 1u);
            EXPECT_TRUE(setThreads.contains(std::this_thread::get_id())) << "one thread is the caller";
        }
    }
}

// A job out of memory on a worker thread ends the run in the caller, and the workers stay.
TEST(SimpleWorkerThreadTest, AJobThatThrowsOnAWorkerEndsTheRunInTheCaller)
{
    CSimpleWorker worker(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> bThrown{false};
    EXPECT_THROW(worker.Run(
                     [&](int) {
                         if (std::this_thread::get_id() != caller) {
                             if (!bThrown.exchange(true))
                                 throw std::bad_alloc();
                             return;
                         }
                         // The caller's share waits for a worker's: the throw is never its own.
                         while (!bThrown.load())
                             std::this_thread::yield();
                     },
                     999),
                 std::bad_alloc);
    EXPECT_TRUE(bThrown.load());

    std::atomic<int> nVisits{0};
    worker.Run([&](int) { ++nVisits; }, 99);
    EXPECT_EQ(nVisits.load(), 100);
}

TEST(SimpleWorkerThreadTest, RunsIndexesConcurrentlyAndReturnsWhenAllAreDone)
{
    // Every index waits until all four are in; with fewer threads they give up at the limit.
    constexpr int kThreads = 4;
    std::atomic<int> nArrived{0};
    std::atomic<int> nMet{0};
    CSimpleWorker worker(kThreads);
    worker.Run(
        [&](int) {
            ++nArrived;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (nArrived.load() < kThreads && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (nArrived.load() == kThreads)
                ++nMet;
        },
        kThreads - 1);
    EXPECT_EQ(nMet.load(), kThreads);
}

// The test runs pick the tests for ThreadSanitizer by the threads each starts: a run on threads
// kept from an earlier one starts none, so it must be counted apart.
TEST(SimpleWorkerThreadTest, ARunOnKeptThreadsStartsNoneAndIsCounted)
{
    CSimpleWorker worker(3);
    std::atomic<int> nDone{0};
    worker.Run([&](int) { ++nDone; }, 2);
    const unsigned long nStarts = GetThreadStartCount();
    const unsigned long nKeptRuns = GetKeptThreadRunCount();
    worker.Run([&](int) { ++nDone; }, 2);
    EXPECT_EQ(6, nDone.load());
    EXPECT_EQ(nKeptRuns + 1, GetKeptThreadRunCount());
    if (CanCountThreadStarts()) {
        EXPECT_EQ(nStarts, GetThreadStartCount());
    }
}

TEST(SimpleWorkerThreadTest, NestedRunsAndRunsFromSeveralThreadsAllFinish)
{
    // More runs at once than the process keeps threads for: the callers work their own runs.
    constexpr int kOuter = 8;
    constexpr int kInner = 50;
    std::atomic<int> nVisits{0};
    const auto runNested = [&] {
        CSimpleWorker(kOuter).Run([&](int) { CSimpleWorker(4).Run([&](int) { ++nVisits; }, kInner - 1); }, kOuter - 1);
    };
    std::vector<std::thread> aCallers;
    for (int i = 0; i < 3; ++i)
        aCallers.emplace_back(runNested);
    runNested();
    for (std::thread& caller : aCallers)
        caller.join();
    EXPECT_EQ(nVisits.load(), 4 * kOuter * kInner);
}

TEST(SimpleWorkerThreadTest, JobsRunAtTheCallersPriority)
{
    // Each job notes the nice value of the thread it runs on.
    const auto runAndNote = [](std::set<int>& setNice) {
        std::mutex mutex;
        CSimpleWorker(4).Run(
            [&](int) {
                const int nNice = getpriority(PRIO_PROCESS, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard lock(mutex);
                setNice.insert(nNice);
            },
            31);
    };
    const int nMainNice = getpriority(PRIO_PROCESS, 0);
    if (nMainNice >= 19)
        GTEST_SKIP() << "the tests already run at the lowest priority";
    std::set<int> setAtMain;
    runAndNote(setAtMain);
    EXPECT_EQ(setAtMain, std::set<int>{nMainNice});

    // A background thread lowers its own priority; its jobs never run above it.
    std::set<int> setInBackground;
    int nBackgroundNice = 0;
    std::thread([&] {
        setpriority(PRIO_PROCESS, 0, std::min(nMainNice + 5, 19));
        nBackgroundNice = getpriority(PRIO_PROCESS, 0);
        runAndNote(setInBackground);
    }).join();
    ASSERT_NE(nBackgroundNice, nMainNice);
    EXPECT_EQ(setInBackground, std::set<int>{nBackgroundNice});
    // And the main thread's runs are not lowered by it.
    setAtMain.clear();
    runAndNote(setAtMain);
    EXPECT_EQ(setAtMain, std::set<int>{nMainNice});
}

TEST(SimpleWorkerThreadTest, AChildMadeByForkWhileRunsGoOnCanRunToo)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "ThreadSanitizer cannot start threads in a child forked from a process with threads";
#endif
    // Another thread keeps the process's threads busy while this one forks: whatever they held
    // at that moment, each child's own run finishes.
    std::atomic<bool> bStop{false};
    std::thread busy([&] {
        while (!bStop)
            CSimpleWorker(4).Run([](int) {}, 15);
    });
    int nFinished = 0;
    for (int i = 0; i < 20; ++i) {
        const pid_t nChild = fork();
        if (nChild == 0) {
            alarm(10);
            std::atomic<int> nVisits{0};
            CSimpleWorker(4).Run([&](int) { ++nVisits; }, 99);
            _exit(nVisits == 100 ? 0 : 1);
        }
        ASSERT_GT(nChild, 0);
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
        if (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
            ++nFinished;
    }
    bStop = true;
    busy.join();
    EXPECT_EQ(20, nFinished);
}

} // namespace
