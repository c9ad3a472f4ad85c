// The hand-over between an import's folder walk and its adding: the paths come out in the
// walk's order while the walk goes on, a huge walk waits for the adding, and a stop ends both.

#include "tools/import/ImportReadAhead.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "library/storage/PreparedFile.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

namespace {

using namespace std::chrono_literals;

constexpr int kChunk = 100;
// More than the walk may find ahead of the adding.
constexpr int kPaths = kImportFoundBatch + 20 * kChunk;

class ImportReadAheadTest : public CImportTest {
protected:
    // Paths of files that are not there: quick to prepare, each its own.
    CWString PathAt(int nPath) const { return Utf(HomePath() / "gone" / (std::to_string(nPath) + ".mp3")); }

    // A walk that hands kPaths paths over in chunks on a thread of its own, then ends.
    void StartWalk(CImportReadAhead& readAhead)
    {
        m_walk = std::thread([this, &readAhead] {
            for (int nFirst = 0; nFirst < kPaths; nFirst += kChunk) {
                std::vector<CWString> astrChunk;
                for (int i = nFirst; i < nFirst + kChunk; ++i)
                    astrChunk.push_back(PathAt(i));
                if (!readAhead.Add(astrChunk)) {
                    m_bWalkStopped = true;
                    break;
                }
            }
            readAhead.EndOfPaths();
        });
    }

    // Waits until the walk stopped at the bound, and stays there while nothing is taken.
    static void ExpectWalkWaitsAtTheBound(const CImportReadAhead& readAhead)
    {
        for (int i = 0; i < 1000 && readAhead.GetFoundCount() < size_t(kImportFoundBatch); ++i)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(size_t(kImportFoundBatch), readAhead.GetFoundCount());
    }

    void TearDown() override
    {
        if (m_walk.joinable())
            m_walk.join();
        CImportTest::TearDown();
    }

    std::thread m_walk;
    std::atomic<bool> m_bWalkStopped{false};
};

TEST_F(ImportReadAheadTest, TheAddingTakesEveryPathInTheWalksOrderWhileAHugeWalkWaitsForIt)
{
    CImportReadAhead readAhead(m_spCore->GetDatabase(), 4);
    StartWalk(readAhead);
    ExpectWalkWaitsAtTheBound(readAhead);

    int nTaken = 0;
    std::vector<CImportReadAhead::STakenFile> aTaken(1);
    while (readAhead.TakeNext(aTaken.back())) {
        ASSERT_EQ(PathAt(nTaken), aTaken.back().strPath);
        ASSERT_NE(nullptr, aTaken.back().spPrepared);
        EXPECT_EQ(nullptr, aTaken.back().spPrepared->m_spOpened) << nTaken;
        // Handed back now and then, as the adding does.
        if (++nTaken % kChunk == 0)
            readAhead.Release(aTaken);
        aTaken.resize(aTaken.size() + 1);
    }
    EXPECT_EQ(kPaths, nTaken);
    m_walk.join();
    EXPECT_FALSE(m_bWalkStopped);
}

TEST_F(ImportReadAheadTest, AStopEndsTheWaitingWalkAndTheTaking)
{
    CImportReadAhead readAhead(m_spCore->GetDatabase(), 2);
    StartWalk(readAhead);
    ExpectWalkWaitsAtTheBound(readAhead);

    readAhead.Stop();
    m_walk.join();
    EXPECT_TRUE(m_bWalkStopped);
    CImportReadAhead::STakenFile taken;
    EXPECT_FALSE(readAhead.TakeNext(taken));
}

} // namespace
