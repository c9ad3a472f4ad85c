/*
 * Checks which rows a file list asks thumbnails for and how it runs its background worker. The
 * range tests need no library and read back the ranges that RequestLookAhead added. The worker
 * tests install a factory whose workers only log their calls, so the test itself decides when one
 * ends. The last group uses the list's own worker on real disk files and pumps the UI thread until
 * it has finished. In both worker groups OnRestartTimer is the call that starts a worker.
 */
#include "ui/framework/filelist/FileListThumbnails.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "FileListTestSupport.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/window/UiThread.h"
#include "system/modules/FieldNames.h"

namespace {

constexpr int kThumbnailsFiles = 100000;

// Row i holds key i + 1 and there is no database behind the list, so it suits only tests that need
// row counts and keys.
CMediaInfoArray ThumbnailsFiles(int nCount)
{
    CMediaInfoArray files(nullptr);
    files.Reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        files.Append(i + 1);
    return files;
}

TEST(FileListThumbnailsTest, LookAheadRangesAreCutByEarlierOnes)
{
    CFileListThumbnails thumbnails(nullptr, nullptr);
    thumbnails.SetLookAheadRadius(10);
    const CMediaInfoArray files = ThumbnailsFiles(100);
    // With a radius of 10 around the first row, 0 gives 0-10 and 5 gives only 11-15, as the rest
    // was asked. The second 5 adds nothing, 50 gives 40-60, 45 is cut to 35-39, and 95 stops at
    // the last row, 99.
    for (int nFirst : {0, 5, 5, 50, 45, 95})
        thumbnails.RequestLookAhead(files, nFirst, nFirst + 4, 1, 5);
    const std::vector<std::pair<int, int>> aExpected = {{0, 10}, {11, 15}, {40, 60}, {35, 39}, {85, 99}};
    EXPECT_EQ(aExpected, thumbnails.GetRequestedRanges());
}

TEST(FileListThumbnailsTest, ScrollingEndToEndAndBackAsksForNoFileTwice)
{
    CFileListThumbnails thumbnails(nullptr, nullptr);
    const CMediaInfoArray files = ThumbnailsFiles(kThumbnailsFiles);
    // Pages of 24 rows forward with uneven steps, then back to the top.
    std::vector<int> anFirsts;
    // Steps run from 24 to 30 rows while a page shows 24, so some rows are never visible on the
    // way down. The page at 24 ends at row 47 and the next starts at 51, which leaves rows 48 to
    // 50 to the look-ahead.
    for (int nFirst = 0; nFirst < kThumbnailsFiles; nFirst += 24 + nFirst % 7)
        anFirsts.push_back(nFirst);
    // The first page of the way back starts on the last file, so its nominal last row lies past
    // the end of the list.
    for (int nFirst = kThumbnailsFiles - 1; nFirst >= 0; nFirst -= 700)
        anFirsts.push_back(nFirst);
    for (int nFirst : anFirsts)
        thumbnails.RequestLookAhead(files, nFirst, nFirst + 23, 6, 4);
    // One flag per file finds both faults: a flag already set means overlapping ranges, and one
    // still clear at the end means a gap. The bounds are asserted first because the rows index
    // this vector.
    std::vector<bool> abAsked(kThumbnailsFiles, false);
    for (const auto& [nFirst, nLast] : thumbnails.GetRequestedRanges()) {
        ASSERT_LE(0, nFirst);
        ASSERT_LT(nLast, kThumbnailsFiles);
        for (int i = nFirst; i <= nLast; ++i) {
            ASSERT_FALSE(abAsked[i]) << "file " << i << " asked twice";
            abAsked[i] = true;
        }
    }
    EXPECT_EQ(abAsked.end(), std::find(abAsked.begin(), abAsked.end(), false)) << "every file was asked once";
}

// Records what the lists ask of their workers.
struct SThumbnailsWorkerLog {
    int nMade = 0;
    int nStops = 0;
    std::vector<int> anPointed;
    std::pair<int, int> range{-1, -1};
    // Kept so that a test can end the worker at a moment of its choosing, or call it after the
    // list is gone.
    FileListThumbnailDone fnDone;
};

// The log is held by reference and belongs to the fixture, so the counts remain readable after the
// list has released the worker.
class CThumbnailsTestWorker : public IFileListThumbnailWorker {
public:
    explicit CThumbnailsTestWorker(SThumbnailsWorkerLog& log) : m_log(log) {}
    // Stopping is only counted. The worker goes on being the list's current one until the test
    // calls fnDone.
    void Stop() override { ++m_log.nStops; }
    void PointAt(int nRow) override { m_log.anPointed.push_back(nRow); }

private:
    SThumbnailsWorkerLog& m_log;
};

class FileListThumbnailsWorkerTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        CFileListThumbnails::SetWorkerFactory(
            [this](CThumbnailCache&, const CMediaInfoArray&, int nFirst, int nLast, FileListThumbnailDone fnDone) {
                ++m_log.nMade;
                m_log.range = {nFirst, nLast};
                m_log.fnDone = std::move(fnDone);
                return std::make_unique<CThumbnailsTestWorker>(m_log);
            });
    }
    void TearDown() override
    {
        // The factory is set for the class, not for one list, and its lambda holds this fixture,
        // so it must not outlive the test.
        CFileListThumbnails::SetWorkerFactory(nullptr);
        m_spLibrary.reset();
        kit_test::CKitTest::TearDown();
    }

    SThumbnailsWorkerLog m_log;
    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
};

TEST_F(FileListThumbnailsWorkerTest, TheRestartTimerStopsARunningWorkerOrStartsOneForTheVisibleRows)
{
    auto spThumbnails = std::make_unique<CFileListThumbnails>(&m_spLibrary->Library(), nullptr);
    ASSERT_NE(nullptr, spThumbnails->GetThumbnailCache());
    const CMediaInfoArray files = ThumbnailsFiles(50);
    int nRepaints = 0;
    const auto fnRepaint = [&nRepaints] { ++nRepaints; };

    // No worker is running yet, so the timer makes one for exactly the visible rows 0 to 9.
    spThumbnails->OnRestartTimer(nullptr, files, 0, 9, fnRepaint);
    EXPECT_EQ(1, m_log.nMade);
    EXPECT_EQ((std::pair<int, int>{0, 9}), m_log.range);
    // The view moves: the running worker goes to the new first row; the timer stops it.
    spThumbnails->RequestLookAhead(files, 20, 29, 1, 10);
    EXPECT_EQ(std::vector<int>{20}, m_log.anPointed);
    // While a worker runs the timer only stops it; nMade stays at 1 because a second one has to
    // wait until the first has ended.
    spThumbnails->OnRestartTimer(nullptr, files, 20, 29, fnRepaint);
    EXPECT_EQ(1, m_log.nMade);
    EXPECT_EQ(1, m_log.nStops);
    // It ended: a repaint, and the next timer starts a worker for the rows now visible.
    m_log.fnDone(true);
    EXPECT_EQ(1, nRepaints);
    EXPECT_EQ(nullptr, spThumbnails->GetWorker());
    spThumbnails->OnRestartTimer(nullptr, files, 20, 29, fnRepaint);
    EXPECT_EQ(2, m_log.nMade);
    EXPECT_EQ((std::pair<int, int>{20, 29}), m_log.range);
    // A completion after the list went does nothing.
    FileListThumbnailDone fnLate = m_log.fnDone;
    spThumbnails.reset();
    fnLate(true);
    EXPECT_EQ(1, nRepaints);
}

// The list's own worker checks the visible files against the disk: a file deleted since its
// state was known shows as missing after one repaint; a range that did not change asks none.
class FileListThumbnailsMissingTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        DetachUiThread();
        kit_test::CKitTest::TearDown();
    }
    // Pumps until the worker has ended (at most 10 s).
    static bool WaitForWorker(CFileListThumbnails& thumbnails)
    {
        // The deadline turns a worker that never ends into a failed assertion instead of a hanging
        // test.
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (thumbnails.GetWorker() && std::chrono::steady_clock::now() < tEnd) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The worker is looked at once more, so one that ended just at the deadline still counts
        // as finished.
        return thumbnails.GetWorker() == nullptr;
    }
};

TEST_F(FileListThumbnailsMissingTest, TheWorkerRepaintsWhenAVisibleFileWentMissing)
{
    filelist_test::CFileListTestLibrary library(HomePath());
    library.AddFiles(3);
    CMediaInfoArray files = library.AllFiles();
    ASSERT_EQ(3, files.GetCount());
    std::vector<std::filesystem::path> aPaths;
    for (int i = 0; i < files.GetCount(); ++i) {
        aPaths.push_back(HomePath() / ("song " + std::to_string(i) + ".mp3"));
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // IsMissing asks about it.
        std::ofstream(aPaths.back()) << "x";
        CMediaFile* pFile = files.GetFileAt(i);
        pFile->SetString(kFieldFilename, CWString::FromUtf8(aPaths.back().string()), false);
        ASSERT_FALSE(pFile->IsMissing(true, false));
    }
    // Removed only after its state was asked above, so the file is still known as present until
    // the worker looks at the disk.
    std::filesystem::remove(aPaths[1]);

    CFileListThumbnails thumbnails(&library.Library(), nullptr);
    int nRepaints = 0;
    const auto fnRepaint = [&nRepaints] { ++nRepaints; };
    thumbnails.OnRestartTimer(nullptr, files, 0, 2, fnRepaint);
    ASSERT_TRUE(WaitForWorker(thumbnails));
    EXPECT_EQ(1, nRepaints);
    EXPECT_TRUE(files.GetFileAt(1)->IsMissing(false, true)) << "the list draws the cached state";
    EXPECT_FALSE(files.GetFileAt(0)->IsMissing(false, true));

    // File 1 is already known as missing by now, so the same range brings no new state and the
    // count stays at 1.
    thumbnails.OnRestartTimer(nullptr, files, 0, 2, fnRepaint);
    ASSERT_TRUE(WaitForWorker(thumbnails));
    EXPECT_EQ(1, nRepaints) << "nothing changed: no repaint";
}

} // namespace
