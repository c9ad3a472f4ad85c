// The folder watch: a change in a watched folder, or in one made after the watch began, has
// the owner run a background auto-import once the changes settle; the import control keeps
// the watch only while auto-import is on.

#include "tools/import/WatchFoldersThread.h"

#include <chrono>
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
            Clock().Advance(kWatchSettleMs);
            std::this_thread::yield();
            PumpAll();
        }
        return true;
    }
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

} // namespace
