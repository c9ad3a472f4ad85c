/*
 * Checks a mutex that is known by name and shared between threads and between processes through a
 * lock file. The first test covers the mapping from a mutex name to a file name alone; the
 * fixtures then use the runtime folder under the test's home, so each holder meets the others
 * through the same file. Contention is tried between two objects on one thread, between threads,
 * and against a child process that tells the parent through marker files when it holds the lock.
 * Waits with a time-out follow the test's manual clock, while the guards against hanging use real
 * time.
 */
#include "system/threads/NamedMutex.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Wait.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/threads/ThreadTestSupport.h"

using namespace thread_test;

namespace {

// The lock file is found in the runtime folder of HALVORA_HOME.
bool LockFileExists(const std::filesystem::path& home, const CWString& strName)
{
    return std::filesystem::exists(home / "runtime" / GetNamedMutexFileName(strName).ToUtf8());
}

TEST(NamedMutexFileNameTest, NamesBecomePlainFileNamesThatNeverCollide)
{
    // The names try what could lead out of the folder or spoil a file name: separators of both
    // kinds, parent steps, leading dots, no text at all and characters outside ASCII.
    const char16_t* const kNames[] = {
        u"Vantrel DirectX Threaded Object Update Lock (3)",
        u"../../etc/passwd",
        u"a/b\\c",
        u".hidden",
        u"..",
        u"",
        u"Name with ünïcode",
    };
    std::vector<CWString> astrFiles;
    for (const char16_t* pszName : kNames) {
        SCOPED_TRACE(CWString(pszName).ToUtf8());
        const CWString strFile = GetNamedMutexFileName(pszName);
        EXPECT_EQ(strFile.Find(u'/'), -1);
        // Reading the first character also needs the result not to be empty, which the empty name
        // puts to the test. A leading dot would make a hidden file.
        EXPECT_NE(strFile[0], u'.');
        EXPECT_TRUE(strFile.CompareEnd(u".lock", ECase::Sensitive) == 0);
        // Each result is compared with those before it, so the seven names give 21 comparisons;
        // two equal files would make unrelated mutexes block each other.
        for (const auto& strOther : astrFiles)
            EXPECT_NE(strFile.Compare(strOther), 0);
        astrFiles.push_back(strFile);
    }
    EXPECT_EQ(GetNamedMutexFileName(u"a/b").Compare(GetNamedMutexFileName(u"a_b")) == 0, false)
        << "names that clean to the same text keep apart";
    // The mapping has to be repeatable, since two processes find each other by working out the
    // same file name on their own.
    EXPECT_EQ(GetNamedMutexFileName(u"Same").Compare(GetNamedMutexFileName(u"Same")), 0);
}

class NamedMutexThreadTest : public CHalvoraTest {};

TEST_F(NamedMutexThreadTest, TwoHoldersInOneProcessExcludeEachOther)
{
    CNamedMutex first;
    CNamedMutex second;
    // A time limit of 0 tries once without waiting; 1 means the mutex was taken and 0 that it was
    // not.
    ASSERT_EQ(first.Acquire(u"Lock A", 0, nullptr), 1);
    EXPECT_TRUE(LockFileExists(HomePath(), u"Lock A"));
    EXPECT_EQ(second.Acquire(u"Lock A", 0, nullptr), 0);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.Acquire(u"Lock B", 0, nullptr), 1) << "another name is another mutex";

    ASSERT_EQ(first.Acquire(u"Lock C", 0, nullptr), 1) << "acquiring releases what the holder had";
    // The second object gets Lock A because the first gave it up on taking Lock C, and it drops
    // its own Lock B in the same way.
    EXPECT_EQ(second.Acquire(u"Lock A", 0, nullptr), 1);
    second.Release();
    first.Release();
    EXPECT_FALSE(first.IsHeld());
}

TEST_F(NamedMutexThreadTest, WaitsUntilTheHolderReleasesOnAnotherThread)
{
    CNamedMutex holder;
    ASSERT_EQ(holder.Acquire(u"Shared", 0, nullptr), 1);
    // Acquire answers 0 or 1 in these tests, so -1 marks a waiter that has not returned yet.
    std::atomic<int> nResult{-1};
    std::thread waiter([&] {
        CNamedMutex mutex;
        nResult = mutex.Acquire(u"Shared", -1, nullptr);
    });
    // The release may come before or after the waiter begins to wait; either order has to end with
    // 1.
    holder.Release();
    EXPECT_TRUE(Eventually([&] { return nResult.load() != -1; }));
    waiter.join();
    EXPECT_EQ(nResult.load(), 1);
}

TEST_F(NamedMutexThreadTest, TimeOutRunsOnTheProgramClockAndWakeEndsTheWait)
{
    CNamedMutex holder;
    ASSERT_EQ(holder.Acquire(u"Busy", 0, nullptr), 1);

    // The time-out: only moving the clock ends it.
    auto timedOut = std::async(std::launch::async, [] {
        CNamedMutex mutex;
        return mutex.Acquire(u"Busy", 500, nullptr);
    });
    // Each poll moves the clock by 100, so a limit of 500 has run out after five steps counted
    // from the start of the wait. Steps taken before the other thread begins to wait do not count
    // for it, hence the repeated moves instead of one jump.
    ASSERT_TRUE(Eventually([&] {
        Clock().Advance(100);
        return timedOut.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(timedOut.get(), 0);

    // The wake event, with no time limit.
    HANDLE hWake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto woken = std::async(std::launch::async, [hWake] {
        CNamedMutex mutex;
        return mutex.Acquire(u"Busy", -1, hWake);
    });
    // The event is manual-reset, so it stays set even if this comes before the other thread waits.
    // A woken wait gives 0, as a time-out does.
    SetEvent(hWake);
    ASSERT_EQ(woken.wait_for(kRealLimit), std::future_status::ready);
    EXPECT_EQ(woken.get(), 0);
    EXPECT_TRUE(holder.IsHeld());
    CloseHandle(hWake);
}

class NamedMutexProcessTest : public CHalvoraTest {
protected:
    // A child process that takes the mutex, says so, and holds it until told to release.
    pid_t SpawnHolder()
    {
        const std::filesystem::path home = HomePath();
        return StartChildProcess([home] {
            CNamedMutex mutex;
            if (mutex.Acquire(u"Across Processes", 0, nullptr) != 1)
                return 1;
            // Written after the mutex is taken, so the parent that sees the file knows the lock is
            // held. The temporary stream closes the file at the end of the statement.
            std::ofstream(home / "child-holds").put('1');
            // The limit ends a child whose parent failed before asking for the release.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!std::filesystem::exists(home / "child-release") && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            mutex.Release();
            return 0;
        });
    }
};

TEST_F(NamedMutexProcessTest, ProcessHolderExcludesOthersUntilItReleasesOrIsKilled)
{
    enum class EEnd { Release, Kill };
    struct SCase {
        EEnd eEnd;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {EEnd::Release, "the holder releases"},
        {EEnd::Kill, "the holder is killed: the kernel frees the lock"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Markers of the round before would mislead both sides: the parent would take the new
        // child for a holder at once, and the child would release without being asked.
        std::filesystem::remove(HomePath() / "child-holds");
        std::filesystem::remove(HomePath() / "child-release");
        const pid_t nPid = SpawnHolder();
        ASSERT_GT(nPid, 0);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(HomePath() / "child-holds"); }))
            << "the child never took the mutex";

        CNamedMutex mutex;
        EXPECT_EQ(mutex.Acquire(u"Across Processes", 0, nullptr), 0);
        if (c.eEnd == EEnd::Release)
            std::ofstream(HomePath() / "child-release").put('1');
        else
            kill(nPid, SIGKILL);
        // Waiting for the child's end before the next try makes sure that its hold is over,
        // whichever way it ended.
        const int nStatus = WaitForChildProcess(nPid);
        if (c.eEnd == EEnd::Release)
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
        else
            EXPECT_TRUE(WIFSIGNALED(nStatus));
        EXPECT_EQ(mutex.Acquire(u"Across Processes", 0, nullptr), 1);
    }
}

} // namespace
