// The thumbnail worker threads: the builder's thread and cost limits, freed capacity handed to
// waiting caches in turn, failed jobs, and the thread that builds every missing thumbnail.
// Jobs are held by a gate until the test lets them finish; notifications are pumped here.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/RefCounted.h"
#include "library/media/ActionWindowProgress.h"
#include "library/media/ThumbnailBuilder.h"
#include "library/media/ThumbnailCache.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/media/ThumbnailWorkerTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Fake jobs: each records its start and waits until released (or stopped); a released key
// in the throw set throws.
class CBuilderJobGate {
public:
    // Runs on the worker threads in place of the real job. The key is noted before the wait, so
    // Started() also counts jobs that still hang at the gate. After 30 seconds the job goes on as
    // if released, so a forgotten Release cannot block the run for good.
    int Run(CThumbnailCacheInfo& request, const std::atomic<BOOL>* pStop)
    {
        const int nKey = request.GetFileKey();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_aStarted.push_back(nKey);
        // The condition is tested on entry and at each wake-up. A key released before its job
        // starts passes straight through, and a raised stop flag is noticed at the next Release of
        // any key or at the timeout.
        m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return m_setReleased.count(nKey) || pStop->load(); });
        if (m_setThrow.count(nKey))
            throw std::runtime_error("job failed");
        return 1;
    }
    // A key stays in both sets once it is there: later jobs for the same file neither wait nor
    // lose the throw setting.
    void Release(int nKey, bool bThrow = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both sets are filled under the one lock, so a job that wakes up for its release already
        // sees whether it has to throw.
        m_setReleased.insert(nKey);
        if (bThrow)
            m_setThrow.insert(nKey);
        m_cv.notify_all();
    }
    // Returns a copy, since workers may append to the list while the test looks at it. The order
    // is that of arrival at the gate, and a file run twice appears twice.
    std::vector<int> Started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_aStarted;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_aStarted;
    std::set<int> m_setReleased;
    std::set<int> m_setThrow;
};

class ThumbnailBuilderTest : public CThumbnailWorkerTest {
protected:
    void SetUp() override
    {
        CThumbnailWorkerTest::SetUp();
        // The hook captures the fixture, so it has to be taken out in TearDown before m_gate is
        // destroyed.
        SetThumbnailJobForTests([this](CThumbnailCacheInfo& request, const std::atomic<BOOL>* pStop) {
            return m_gate.Run(request, pStop);
        });
    }

    void TearDown() override
    {
        // The order matters: first every job that may hang at the gate is let go, then the caches
        // are destroyed, and the hook goes last so that no job started meanwhile falls through to
        // the real one.
        for (CMediaFile* pFile : m_aFiles)
            m_gate.Release(pFile->GetKey());
        m_aCaches.clear();
        SetThumbnailJobForTests(nullptr);
        SetActionProgressPageFactory(nullptr);
        CThumbnailWorkerTest::TearDown();
    }

    // The builder belongs to the database, so all caches of a test compete for the same threads
    // and the same cost limit.
    CThumbnailBuilder& Builder() { return *Db().GetThumbnailsDB()->GetBuilder(); }

    // The caches are held by pointer, so a reference handed out earlier stays valid when the
    // vector grows for the next cache.
    CThumbnailCache& NewCache()
    {
        m_aCaches.push_back(std::make_unique<CThumbnailCache>(&Db(), nullptr));
        return *m_aCaches.back();
    }

    // A request of the cost: 100 (audio), 50 (audio through "://") or 1000 (a huge picture).
    CRefPtr<CThumbnailCacheInfo> NewRequest(int nCost)
    {
        // Values other than 1000 and 50 end up as a plain audio file; the check of GetCost() below
        // catches a cost that the file does not really have.
        CMediaFile* pFile = nCost == 1000 ? MakeFile(u"Image", u"/p/huge.jpg", 20000, 20000)
                            : nCost == 50 ? MakeFile(u"Audio", u"http://host/song.mp3")
                                          : MakeFile(u"Audio", u"/music/song.mp3");
        m_aFiles.push_back(pFile);
        auto spRequest = CRefPtr<CThumbnailCacheInfo>::Adopt(new CThumbnailCacheInfo(pFile, &Db(), 0));
        EXPECT_EQ(spRequest->GetCost(), nCost);
        // The fixture keeps a reference of its own. Tests pass the bare pointer of a temporary to
        // Queue, and this entry keeps that request alive until the test ends.
        m_aRequests.push_back(spRequest);
        return spRequest;
    }

    int Key(const CRefPtr<CThumbnailCacheInfo>& spRequest) { return spRequest->GetFileKey(); }

    bool HasStarted(int nKey)
    {
        const std::vector<int> aStarted = m_gate.Started();
        return std::find(aStarted.begin(), aStarted.end(), nKey) != aStarted.end();
    }

    // Lets the job finish and waits until its thread is reaped.
    void Finish(const CRefPtr<CThumbnailCacheInfo>& spRequest, bool bThrow = false)
    {
        // Both counts are taken before the release, as the job may end at any moment after it.
        const int nBefore = static_cast<int>(m_gate.Started().size());
        const int nRunning = Builder().GetRunningCount();
        m_gate.Release(Key(spRequest), bThrow);
        // A freed place may go to a waiting job within the same pump: with eight running, the
        // count drops to 7 and is back at 8 before the condition is looked at again. The growing
        // number of started jobs covers that case.
        ASSERT_TRUE(PumpUntil([&] {
            return Builder().GetRunningCount() < nRunning || static_cast<int>(m_gate.Started().size()) > nBefore;
        }));
        PumpAll();
    }

    CBuilderJobGate m_gate;
    std::vector<CMediaFile*> m_aFiles;
    std::vector<CRefPtr<CThumbnailCacheInfo>> m_aRequests;
    std::vector<std::unique_ptr<CThumbnailCache>> m_aCaches;
};

TEST_F(ThumbnailBuilderTest, ThreadCostLimitRefusesAFifthJobUntilOneFinishes)
{
    CThumbnailCache& cache = NewCache();
    std::vector<CRefPtr<CThumbnailCacheInfo>> aRunning;
    // Four jobs of 100 use up the whole cost limit of 400 with just four threads, so what is
    // refused next is refused for its cost and not for the number of threads.
    for (int i = 0; i < 4; ++i) {
        aRunning.push_back(NewRequest(100));
        cache.Queue(aRunning.back().Get(), false);
    }
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 4; }));
    auto spCheap = NewRequest(50);
    // StartJob refuses outright, whereas Queue keeps the request waiting in the cache until there
    // is room for it.
    EXPECT_FALSE(Builder().StartJob(&cache, spCheap.Get()));
    cache.Queue(spCheap.Get(), false);
    EXPECT_EQ(Builder().GetRunningCount(), 4);
    EXPECT_EQ(Builder().GetRunningCost(), 400);
    EXPECT_EQ(Builder().GetOwnerCount(), 1);

    Finish(aRunning[0]);
    ASSERT_TRUE(PumpUntil([&] { return HasStarted(Key(spCheap)); }));
    // 400 less the finished 100 plus the cheap 50.
    EXPECT_EQ(Builder().GetRunningCost(), 350);
}

TEST_F(ThumbnailBuilderTest, ThreadOfCostThousandRunsAloneAndOnlyWhenNothingRuns)
{
    CThumbnailCache& cache = NewCache();
    auto spSmall = NewRequest(50);
    ASSERT_TRUE(Builder().StartJob(&cache, spSmall.Get()));
    auto spHuge = NewRequest(1000);
    // A cost of 1000 is beyond the limit of 400 in any case, so such a job can run only by the
    // exception for an idle builder. A single running job of 50 is enough to shut it out.
    EXPECT_FALSE(Builder().StartJob(&cache, spHuge.Get()));
    cache.Queue(spHuge.Get(), false);

    Finish(spSmall);
    ASSERT_TRUE(PumpUntil([&] { return HasStarted(Key(spHuge)); }));
    EXPECT_EQ(Builder().GetRunningCost(), 1000);
    auto spNext = NewRequest(50);
    // The exception works one way: while the huge job runs, not even the cheapest one may join it.
    EXPECT_FALSE(Builder().StartJob(&cache, spNext.Get()));
}

TEST_F(ThumbnailBuilderTest, ThreadNineCheapJobsUseEightThreads)
{
    CThumbnailCache& cache = NewCache();
    // Eight jobs of 50 come to a cost of 400, so the thread limit and the cost limit are reached
    // together and the ninth request stays pending.
    for (int i = 0; i < 9; ++i)
        cache.Queue(NewRequest(50).Get(), false);
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 8; }));
    EXPECT_EQ(Builder().GetRunningCount(), 8);
    EXPECT_EQ(cache.GetPendingKeys().GetCount(), 1);

    // The threads race to the gate, so the first to arrive need not be the first queued. The key
    // is taken from the gate to be sure of releasing a job that is running.
    const int nFirstStarted = m_gate.Started()[0];
    m_gate.Release(nFirstStarted);
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 9; }));
    EXPECT_EQ(cache.GetPendingKeys().GetCount(), 0);
}

TEST_F(ThumbnailBuilderTest, ThreadTwoWaitingCachesAreServedInTurn)
{
    CThumbnailCache& first = NewCache();
    CThumbnailCache& second = NewCache();
    std::vector<CRefPtr<CThumbnailCacheInfo>> aRunning;
    // The first cache takes all eight places, so whatever is queued from here on has to wait.
    for (int i = 0; i < 8; ++i) {
        aRunning.push_back(NewRequest(50));
        first.Queue(aRunning.back().Get(), false);
    }
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 8; }));
    // The sets hold the keys of the waiting requests alone, not of the eight running ones, so each
    // job served later can be assigned to its cache.
    std::set<int> setFirst;
    std::set<int> setSecond;
    for (int i = 0; i < 2; ++i) {
        auto spA = NewRequest(50);
        auto spB = NewRequest(50);
        setFirst.insert(Key(spA));
        setSecond.insert(Key(spB));
        first.Queue(spA.Get(), false);
        second.Queue(spB.Get(), false);
    }
    ASSERT_EQ(Builder().GetOwnerCount(), 2);

    std::vector<int> aServed;
    for (int i = 0; i < 3; ++i) {
        Finish(aRunning[i]);
        // Each finished job of 50 makes room for exactly one other, so the started count goes 9,
        // 10, 11 and the last entry is the job just served.
        ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == static_cast<size_t>(9 + i); }));
        aServed.push_back(m_gate.Started().back());
    }
    // The second cache, which has had nothing so far, comes first, then the two alternate. Which
    // of its two requests a cache hands over is left open.
    EXPECT_TRUE(setSecond.count(aServed[0]));
    EXPECT_TRUE(setFirst.count(aServed[1]));
    EXPECT_TRUE(setSecond.count(aServed[2]));
}

TEST_F(ThumbnailBuilderTest, ThreadJobThatThrowsCountsAFailedAttempt)
{
    CThumbnailCache& cache = NewCache();
    CMediaFile* pFile = nullptr;
    // The same file goes through three attempts. Its request is new each time, but the key is the
    // same, so from the second attempt on the gate lets the job pass and throw at once.
    for (int nAttempt = 1; nAttempt <= 3; ++nAttempt) {
        CRefPtr<CThumbnailCacheInfo> spRequest;
        if (!pFile) {
            spRequest = NewRequest(100);
            pFile = spRequest->GetFile();
        } else {
            spRequest = CRefPtr<CThumbnailCacheInfo>::Adopt(new CThumbnailCacheInfo(pFile, &Db(), nAttempt));
        }
        ASSERT_TRUE(pFile->NeedsThumbnails());
        // The flag is set by hand, as the job goes straight to the builder here. The check below
        // then shows that a failed job clears it, without which the file would seem to be in work
        // forever.
        pFile->AddStateFlags(kStateMakingThumbnail);
        ASSERT_TRUE(Builder().StartJob(&cache, spRequest.Get()));
        m_gate.Release(Key(spRequest), true);
        ASSERT_TRUE(PumpUntil([&] { return Builder().GetRunningCount() == 0; }));
        // The state is 3 after each failure and the second number counts up. The file still needs
        // thumbnails after one and two failures, but no longer after the third.
        EXPECT_EQ(ThumbnailState(pFile), std::make_pair(3, nAttempt));
        EXPECT_FALSE(pFile->GetStateFlags() & kStateMakingThumbnail);
    }
    EXPECT_FALSE(pFile->NeedsThumbnails()) << "three failed attempts are enough";
}

TEST_F(ThumbnailBuilderTest, ThreadJobWhoseOwnerWentAwayStillFinishes)
{
    CThumbnailCache& cache = NewCache();
    auto spRequest = NewRequest(100);
    ASSERT_TRUE(Builder().StartJob(&cache, spRequest.Get()));
    // The owner is signed off while its job hangs at the gate. The job must still be reaped and
    // its place given back, although there is no cache left to report to.
    Builder().UnregisterOwner(&cache);
    EXPECT_EQ(Builder().GetOwnerCount(), 0);
    m_gate.Release(Key(spRequest));
    EXPECT_TRUE(PumpUntil([&] { return Builder().GetRunningCount() == 0; }));
}

// A page the test can cancel once a status text appears.
class CCancellingPage final : public CActionWindowProgress {
public:
    explicit CCancellingPage(std::u16string strCancelAt) : m_strCancelAt(std::move(strCancelAt)) {}
    // The text is recorded before it is compared, so the status that triggers the cancel is the
    // last one the test finds in the list. An empty m_strCancelAt never cancels.
    void SetStatusText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strStatus = strText;
        m_aStatus.push_back(strText);
        if (!m_strCancelAt.empty() && strText == m_strCancelAt.c_str())
            m_bCancelled = true;
    }
    CWString GetStatusText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strStatus;
    }
    void SetButtonText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strButton = strText;
    }
    CWString GetButtonText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strButton;
    }
    // Once raised the flag stays up, so it does not matter how late the worker asks.
    bool IsCancelled() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bCancelled;
    }
    bool IsOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_bClosed;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }
    std::vector<CWString> Statuses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_aStatus;
    }

private:
    // The worker thread writes the texts while the test reads them, so every access takes the
    // lock; mutable lets the const getters do so too.
    mutable std::mutex m_mutex;
    std::u16string m_strCancelAt;
    CWString m_strStatus;
    CWString m_strButton = u"Cancel";
    std::vector<CWString> m_aStatus;
    bool m_bCancelled = false;
    bool m_bClosed = false;
};

class BuildThumbnailsThreadTest : public CThumbnailWorkerTest {
protected:
    // The builder's pauses run on the program's clock, which the test moves on.
    bool PumpAndTickUntil(const std::function<bool()>& pred)
    {
        // The clock moves by 10 at each look at the condition. Without that the worker would sit
        // in its pause while the test waits for it.
        return PumpUntil([&] {
            Clock().Advance(10);
            return pred();
        });
    }

    void TearDown() override
    {
        SetActionProgressPageFactory(nullptr);
        CThumbnailWorkerTest::TearDown();
    }

    // These are real JPEG files, as this fixture leaves the true thumbnail job in place.
    std::vector<CMediaFile*> MakePictures(int nCount)
    {
        std::vector<CMediaFile*> aFiles;
        for (int i = 0; i < nCount; ++i) {
            const fs::path path = TempPath("picture " + std::to_string(i) + ".jpg");
            EXPECT_TRUE(WriteJpeg(path));
            aFiles.push_back(MakeFile(u"Image", ToText(path), 120, 90));
        }
        return aFiles;
    }

    CCancellingPage* InstallPage(std::u16string strCancelAt)
    {
        // std::function needs a callable that can be copied, which a lambda holding a unique_ptr
        // is not; the shared_ptr around it solves that. The page is moved out at the first call,
        // so one installation serves one thread object.
        auto spHolder = std::make_shared<std::unique_ptr<CCancellingPage>>(
            std::make_unique<CCancellingPage>(std::move(strCancelAt)));
        // The plain pointer is taken before the page changes hands. It is valid only as long as
        // the new owner keeps the page, so tests use it while the thread object exists.
        CCancellingPage* pPage = spHolder->get();
        SetActionProgressPageFactory([spHolder](const CWString& strTitle) -> std::unique_ptr<CActionWindowProgress> {
            EXPECT_EQ(strTitle, u"Building thumbnails...");
            return std::move(*spHolder);
        });
        return pPage;
    }
};

TEST_F(BuildThumbnailsThreadTest, ThreadBuildsEveryMissingThumbnailAndOffersClose)
{
    const std::vector<CMediaFile*> aFiles = MakePictures(3);
    // No file exists at this path. The run has to step over it and still complete.
    CMediaFile* pMissing = MakeFile(u"Image", u"/nowhere/missing.jpg");
    // Creating the object is enough to start the work; no separate start call follows.
    auto spThread = std::make_unique<CBuildThumbnailsThread>(&Db());
    ASSERT_TRUE(PumpAndTickUntil([&] { return !spThread->GetResultText().IsEmpty(); }))
        << "status: " << spThread->GetProgressPage()->GetStatusText().ToUtf8();

    for (CMediaFile* pFile : aFiles)
        EXPECT_TRUE(HasThumbnails(pFile));
    EXPECT_FALSE(HasThumbnails(pMissing));
    // "Complete (" is ten characters long; what follows in the brackets is not checked.
    EXPECT_EQ(spThread->GetResultText().Left(10), u"Complete (");
    // The result text may be seen before the page offers "Close", hence the second wait.
    ASSERT_TRUE(PumpAndTickUntil([&] { return spThread->GetProgressPage()->GetButtonText() == u"Close"; }));
    EXPECT_EQ(spThread->GetProgressPage()->GetStatusText(), spThread->GetResultText());
    spThread.reset();
}

TEST_F(BuildThumbnailsThreadTest, ThreadStopsBeforeTheNextFileWhenThePageIsCancelled)
{
    const std::vector<CMediaFile*> aFiles = MakePictures(3);
    CCancellingPage* pPage = InstallPage(u"Building thumbnails (2 of 3)");
    auto spThread = std::make_unique<CBuildThumbnailsThread>(&Db());
    // A cancelled run leaves the result text empty, so the end of the thread is awaited here
    // instead.
    ASSERT_TRUE(PumpAndTickUntil([&] { return spThread->GetThreadState() == 0; }))
        << "status: " << pPage->GetStatusText().ToUtf8();

    EXPECT_TRUE(HasThumbnails(aFiles[0]));
    // The cancel comes with the status text of the second file, so the worker has to ask the page
    // between announcing a file and building it.
    EXPECT_FALSE(HasThumbnails(aFiles[1]));
    EXPECT_FALSE(HasThumbnails(aFiles[2]));
    EXPECT_TRUE(spThread->GetResultText().IsEmpty());
    // No further status follows the one that cancelled, and the button keeps its initial "Cancel"
    // because the closing step is not reached.
    EXPECT_EQ(pPage->Statuses().size(), 2u);
    EXPECT_EQ(pPage->GetStatusText(), u"Building thumbnails (2 of 3)");
    EXPECT_EQ(pPage->GetButtonText(), u"Cancel");
}

} // namespace
