// The folder watch on the test's clock: a change in a watched folder, or in one made after the
// watch began, has the owner run a background auto-import 20 s after the last change, a stream
// of changes at the latest 300 s after its first; changes while the program ignores them do
// nothing; the import control keeps the watch only while auto-import is on.

#include "tools/import/WatchFoldersThread.h"

#include <atomic>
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

// A foreground job's progress page that does nothing but tell when the job's search and check are over.
class CEndOfCheckPage : public CSynchronizeProgress {
public:
    explicit CEndOfCheckPage(std::function<void()> fnAfterCheck) : m_fnAfterCheck(std::move(fnAfterCheck)) {}
    void Close() override {}
    CWString GetCaption() override { return {}; }
    void SetCaption(const CWString& /*strCaption*/) override {}
    void SetDetail(const CWString& /*strDetail*/) override {}
    void Cancel() override {}
    bool IsCancelled() override { return false; }
    void EnableCancel() override { m_fnAfterCheck(); }
    void DisableCancel() override {}

private:
    std::function<void()> m_fnAfterCheck;
};

TEST_F(WatchFoldersThreadTest, ChangesMadeWhileTheFolderImportsReachTheLibrary)
{
    // How the folder's import starts, and the kind of job it is.
    const struct {
        const char* pszStart;
        int nKind;
    } aCases[] = {{"start-up", kImportKindAutoBackground},
                  {"auto-import menu", kImportKindAutoForeground},
                  {"import folder dialog", kImportKindFolder}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszStart);
        const bool bFromDialog = test.nKind == kImportKindFolder;
        const fs::path root = HomePath() / ("media" + std::to_string(test.nKind));
        const fs::path other = HomePath() / "other";
        fs::create_directories(other);
        // Enough files that one gone is not too many for an unattended removal.
        Write(root / "a.mp3", Mp3("A"));
        for (int i = 0; i < 11; ++i)
            Write(root / ("b" + std::to_string(i) + ".mp3"), Mp3("B"));
        auto fnEntry = [](const fs::path& folder) {
            auto spEntry = std::make_unique<CImportFolderSettings>();
            spEntry->SetString(kImportFolder, Utf(folder));
            spEntry->SetString(kImportFileTypes, u"mp3");
            return spEntry;
        };
        CImportFolderSettingsArray aEntries;
        aEntries.push_back(fnEntry(bFromDialog ? other : root));
        SaveWatchFolders(aEntries);
        const int nBefore = LibraryCount();

        // Once the folder's run has searched and checked it, a file comes and one goes; the
        // watch asks for their import before that run ends.
        std::atomic<CWatchFoldersThread*> pWatch{nullptr};
        std::atomic<bool> bChanged{false};
        auto fnChangeOnce = [&] {
            if (bChanged.exchange(true))
                return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            auto fnWait = [&](const std::function<bool()>& fnDone) {
                while (!fnDone() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            };
            fnWait([&] { return pWatch.load() != nullptr; });
            CWatchFoldersThread* pThread = pWatch.load();
            if (!pThread)
                return;
            Clock().Advance(kWatchIgnoreMs);
            Write(root / "c.mp3", Mp3("C"));
            fs::remove(root / "a.mp3");
            fnWait([&] { return pThread->GetChangeCount() >= 2; });
            Clock().Advance(kWatchQuietMs);
            fnWait([&] { return pThread->GetTriggerCount() >= 1; });
        };
        CEndOfCheckPage page(fnChangeOnce);
        SImportServices services;
        services.fnOpenProgressPage = [&]() -> CSynchronizeProgress* { return &page; };
        services.fnClosingStep = [&](EImportClosingStep /*eStep*/, CSynchronizeDatabaseProcess& job) {
            if (job.GetKind() == test.nKind)
                fnChangeOnce();
        };
        services.fnAskForFolder = [&](CImportFolderSettings& entry) {
            entry.CopyFrom(*fnEntry(root));
            CImportFolderSettingsArray aList = LoadWatchFolders();
            aList.push_back(fnEntry(root));
            return SaveWatchFolders(aList);
        };
        SetImportServices(std::move(services));

        CSynchronizeDatabaseImpl control;
        control.StartBackgroundProcessing();
        if (test.nKind == kImportKindAutoForeground)
            ASSERT_EQ(1, control.ImportAutoImport(false));
        if (bFromDialog) {
            ASSERT_TRUE(AdvanceUntil([&] { return control.GetJobCount() == 0; }));
            ASSERT_EQ(1, control.ImportFolder(true));
        }
        ASSERT_TRUE(AdvanceUntil([&] { return control.GetWatchThread()->IsSetUp(); }));
        pWatch = control.GetWatchThread();

        auto fnInLibrary = [&](const char* pszName) {
            const CMediaFile* pRecord = Find(root / pszName);
            return pRecord && (pRecord->GetSavedFlags() & kSavedInLibrary);
        };
        EXPECT_TRUE(AdvanceUntil([&] {
            return control.GetJobCount() == 0 && fnInLibrary("b0.mp3") && fnInLibrary("c.mp3") && !fnInLibrary("a.mp3");
        })) << "a.mp3 in the library: "
            << fnInLibrary("a.mp3") << ", c.mp3: " << fnInLibrary("c.mp3");
        EXPECT_TRUE(bChanged.load());
        EXPECT_EQ(nBefore + 12, LibraryCount());
    }
}

} // namespace
