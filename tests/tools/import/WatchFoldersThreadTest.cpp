// The folder watch on the test's clock: a change in a watched folder, or in one made after the
// watch began, has the owner run a background auto-import 20 s after the last change, a stream
// of changes at the latest 300 s after its first; changes while the program ignores them do
// nothing; the import control keeps the watch only while auto-import is on.

#include "tools/import/WatchFoldersThread.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

class CCountingImport : public CSynchronizeDatabase {
public:
    bool IsJobRunning(int /*nKind*/) const override { return false; }
    int ImportPath(const CWStringArray& /*astrPaths*/, bool /*bBackground*/, bool /*bPlay*/, bool /*bWait*/) override
    {
        return 0;
    }
    int ImportFolder(bool /*bSilent*/) override { return 0; }
    int ImportAutoImport(bool bBackground) override
    {
        m_nBackgroundRuns += bBackground ? 1 : 0;
        return 1;
    }
    int StartBackgroundProcessing() override { return 1; }
    int SetIgnoreFolderChanges(bool /*bIgnore*/) override { return 1; }

    int m_nBackgroundRuns = 0;
};

class WatchFoldersThreadTest : public CImportTest {
protected:
    // Moves the test's clock on and delivers the thread's notifications until the condition holds.
    bool AdvanceUntil(const std::function<bool()>& fnCondition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fnCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Clock().Advance(1000);
            std::this_thread::yield();
            PumpAll();
        }
        return true;
    }
    // Waits (the clock standing) until the thread has looked at the clock twice more.
    static bool WaitForPasses(const CWatchFoldersThread& thread)
    {
        const int nTarget = thread.GetPassCount() + 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (thread.GetPassCount() < nTarget && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        PumpAll();
        return thread.GetPassCount() >= nTarget;
    }
    // Writes the file and waits until the thread has seen it (counted or ignored).
    static bool Change(const CWatchFoldersThread& thread, const fs::path& path)
    {
        const int nBefore = thread.GetChangeCount() + thread.GetIgnoredCount();
        Write(path, "x");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (thread.GetChangeCount() + thread.GetIgnoredCount() == nBefore &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return WaitForPasses(thread);
    }
    // The watch of one folder, set up and past its first five seconds.
    std::unique_ptr<CWatchFoldersThread> StartWatch(const fs::path& root)
    {
        fs::create_directories(root);
        CWStringArray astrFolders;
        astrFolders.Add(Utf(root));
        auto spThread = std::make_unique<CWatchFoldersThread>(&m_owner, astrFolders);
        EXPECT_TRUE(AdvanceUntil([&] { return spThread->IsSetUp(); }));
        Clock().Advance(kWatchIgnoreMs);
        return spThread;
    }

    CCountingImport m_owner;
};

TEST_F(WatchFoldersThreadTest, AChangeInAWatchedTreeRunsABackgroundAutoImport)
{
    const fs::path root = HomePath() / "watched";
    fs::create_directories(root / "sub");
    CCountingImport owner;
    CWStringArray astrFolders;
    astrFolders.Add(Utf(root));
    CWatchFoldersThread thread(&owner, astrFolders);
    ASSERT_TRUE(AdvanceUntil([&] { return thread.IsSetUp(); }));
    EXPECT_EQ(2, thread.GetWatchedCount());
    EXPECT_EQ(0, thread.GetUnwatchedCount());

    Clock().Advance(kWatchIgnoreMs);
    Write(root / "sub" / "new.mp3", Mp3("New"));
    ASSERT_TRUE(AdvanceUntil([&] { return owner.m_nBackgroundRuns == 1; }));

    // A folder made after the watch began is watched too.
    Write(root / "later" / "deep" / "song.mp3", Mp3("Deep"));
    ASSERT_TRUE(AdvanceUntil([&] { return owner.m_nBackgroundRuns == 2; }));
    ASSERT_TRUE(AdvanceUntil([&] { return thread.GetWatchedCount() == 4; }));
    Write(root / "later" / "deep" / "second.mp3", Mp3("Second"));
    EXPECT_TRUE(AdvanceUntil([&] { return owner.m_nBackgroundRuns == 3; }));
}

TEST_F(WatchFoldersThreadTest, TheWatchRunsOnlyWhileAutoImportIsOn)
{
    CImportFolderSettingsArray aEntries;
    aEntries.push_back(std::make_unique<CImportFolderSettings>());
    aEntries.back()->SetString(kImportFolder, Utf(HomePath()));
    SaveWatchFolders(aEntries);

    CSynchronizeDatabaseImpl control;
    control.StartBackgroundProcessing();
    EXPECT_TRUE(control.HasWatchThread());
    ASSERT_TRUE(AdvanceUntil([&] { return control.GetJobCount() == 0; }));

    CImportSettings settings;
    settings.Load(false);
    settings.m_bAutoImportEnabled = false;
    settings.Save();
    control.StartBackgroundProcessing();
    EXPECT_FALSE(control.HasWatchThread());
}

TEST_F(WatchFoldersThreadTest, ABurstPostsOnce20SecondsAfterItsLastChange)
{
    const fs::path root = HomePath() / "burst";
    std::unique_ptr<CWatchFoldersThread> spThread = StartWatch(root);
    ASSERT_TRUE(Change(*spThread, root / "a.mp3"));
    Clock().Advance(15000);
    ASSERT_TRUE(Change(*spThread, root / "b.mp3"));
    Clock().Advance(kWatchQuietMs - 1000);
    ASSERT_TRUE(WaitForPasses(*spThread));
    EXPECT_EQ(0, spThread->GetTriggerCount()) << "19 s after the last change";
    Clock().Advance(1000);
    ASSERT_TRUE(WaitForPasses(*spThread));
    EXPECT_EQ(1, spThread->GetTriggerCount());
    EXPECT_EQ(1, m_owner.m_nBackgroundRuns);
}

TEST_F(WatchFoldersThreadTest, ChangesTheProgramIgnoresDoNothing)
{
    const fs::path root = HomePath() / "ignored";
    std::unique_ptr<CWatchFoldersThread> spThread = StartWatch(root);
    spThread->SetIgnoreChanges(true);
    ASSERT_TRUE(Change(*spThread, root / "while.mp3"));
    Clock().Advance(10000);
    spThread->SetIgnoreChanges(false);
    Clock().Advance(kWatchIgnoreMs - 1000);
    ASSERT_TRUE(Change(*spThread, root / "just after.mp3"));
    Clock().Advance(kWatchMaxDelayMs);
    ASSERT_TRUE(WaitForPasses(*spThread));
    EXPECT_GE(spThread->GetIgnoredCount(), 2);
    EXPECT_EQ(0, spThread->GetChangeCount());
    EXPECT_EQ(0, spThread->GetTriggerCount());
}

TEST_F(WatchFoldersThreadTest, AStreamOfChangesPostsAt300Seconds)
{
    const fs::path root = HomePath() / "stream";
    std::unique_ptr<CWatchFoldersThread> spThread = StartWatch(root);
    // A change every 19 s: never 20 s of quiet.
    for (int nSecond = 0; nSecond <= 285; nSecond += 19) {
        if (nSecond > 0)
            Clock().Advance(19000);
        ASSERT_TRUE(Change(*spThread, root / ("f" + std::to_string(nSecond) + ".mp3")));
    }
    EXPECT_EQ(0, spThread->GetTriggerCount()) << "285 s after the first change";
    Clock().Advance(15000);
    ASSERT_TRUE(WaitForPasses(*spThread));
    EXPECT_EQ(1, spThread->GetTriggerCount());
}

} // namespace
