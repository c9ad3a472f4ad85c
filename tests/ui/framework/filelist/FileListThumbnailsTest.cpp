#include "ui/framework/filelist/FileListThumbnails.h"

#include <gtest/gtest.h>

#include <set>

#include "FileListTestSupport.h"
#include "library/filelists/MediaInfoArray.h"

namespace {

constexpr int kThumbnailsFiles = 100000;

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
    for (int nFirst = 0; nFirst < kThumbnailsFiles; nFirst += 24 + nFirst % 7)
        anFirsts.push_back(nFirst);
    for (int nFirst = kThumbnailsFiles - 1; nFirst >= 0; nFirst -= 700)
        anFirsts.push_back(nFirst);
    for (int nFirst : anFirsts)
        thumbnails.RequestLookAhead(files, nFirst, nFirst + 23, 6, 4);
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
    FileListThumbnailDone fnDone;
};

class CThumbnailsTestWorker : public IFileListThumbnailWorker {
public:
    explicit CThumbnailsTestWorker(SThumbnailsWorkerLog& log) : m_log(log) {}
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

    spThumbnails->OnRestartTimer(nullptr, files, 0, 9, fnRepaint);
    EXPECT_EQ(1, m_log.nMade);
    EXPECT_EQ((std::pair<int, int>{0, 9}), m_log.range);
    // The view moves: the running worker goes to the new first row; the timer stops it.
    spThumbnails->RequestLookAhead(files, 20, 29, 1, 10);
    EXPECT_EQ(std::vector<int>{20}, m_log.anPointed);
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

} // namespace
