/*
 * Checks how thumbnails get from the database or a worker to a view. The image cache is tested by
 * itself first: its keys, its trimming and its stale composites. The tests of CThumbnailCache then
 * ask for pictures, which are decoded from stored records or turned into requests, and watch the
 * pending list, the messages to the window, the loader for full pictures, the placeholders and the
 * shutdown. Where build order matters, a gate replaces the real job, so it must be installed
 * before the first request is queued. The program's clock and that job hook are shared state, and
 * the hook is cleared after each test.
 */
#include "library/media/ThumbnailCache.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/Random.h"
#include "library/databases/DatabaseRights.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/LargeImageLoader.h"
#include "library/media/MissingFileCheckThread.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailBuilder.h"
#include "library/media/ThumbnailCacheInfo.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/media/ThumbnailWorkerTestSupport.h"
#include "platform/window/Message.h"
#include "system/folders/Folders.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/threads/ThreadTestSupport.h"
#include "system/tools/Image.h"

namespace {

// Pure red and pure blue, so a single pixel tells which picture it came from, even after JPEG has
// shifted the values a little.
constexpr COLORREF kThumbRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Pixels are laid out as 0xAARRGGBB, while a COLORREF keeps red in its lowest byte. A pixel can't
// be compared with an RGB() value directly, so the tests look at one channel at a time.
int Alpha(uint32_t nPixel)
{
    return int(nPixel >> 24);
}
int Red(uint32_t nPixel)
{
    return int((nPixel >> 16) & 0xFF);
}
int Blue(uint32_t nPixel)
{
    return int(nPixel & 0xFF);
}

std::vector<int> KeysOf(const CDynArray<int>& aKeys)
{
    return {aKeys.begin(), aKeys.end()};
}

// The result of CreateVXImage isn't checked here because SetUp has already skipped the test when
// it gives none.
std::unique_ptr<CVXImage> MakeBlank(int nWidth, int nHeight)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    spImage->CreateBlank(nWidth, nHeight, kThumbRed, 255);
    return spImage;
}

// Jobs that block until the test lets their file through (or the thread is stopped).
class CJobGate {
public:
    // The key is noted before the wait, so Started() gives the order in which jobs begin, even for
    // those still held. The wait gives up the mutex, which lets Open and Started in, and wakes
    // every 5 ms because neither opening the gate nor setting the stop flag signals the condition
    // variable. The result 0 reports that no thumbnail was made.
    int Run(CThumbnailCacheInfo& request, const std::atomic<BOOL>* pStop)
    {
        std::unique_lock lock(m_mutex);
        m_aStarted.push_back(request.GetFileKey());
        while (!m_bAllOpen && !m_setOpen.count(request.GetFileKey()) && !(pStop && pStop->load()))
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
        return 0;
    }
    // An opened key stays open, so the call may come before the job for that file has started.
    void Open(int nKey)
    {
        std::lock_guard lock(m_mutex);
        m_setOpen.insert(nKey);
    }
    void OpenAll()
    {
        std::lock_guard lock(m_mutex);
        m_bAllOpen = true;
    }
    // Hands out a copy made under the lock, since a worker may add a key while the test compares
    // the list.
    std::vector<int> Started()
    {
        std::lock_guard lock(m_mutex);
        return m_aStarted;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int> m_aStarted;
    std::set<int> m_setOpen;
    bool m_bAllOpen = false;
};

// Keeps each reported count in order of arrival, so a test can see both how often the callback
// came and what it said.
class CMissingRecorder final : public IMissingFileCheckCallback {
public:
    void OnMissingFilesChecked(int nChanged) override { m_aResults.push_back(nChanged); }
    std::vector<int> m_aResults;
};

} // namespace

class CThumbnailCacheTest : public CThumbnailWorkerTest {
protected:
    // The skip returns before the field is added, though TearDown still runs. The field references
    // are refreshed last because the new field must already exist for them to find it.
    void SetUp() override
    {
        CThumbnailWorkerTest::SetUp();
        if (!CreateVXImage())
            GTEST_SKIP() << "the tools module (image objects) is missing";
        AddField(u"Image File");
        Db().RefreshFieldRefs();
    }

    // The gate opens first, so no job is held while the base class cleans up. The hook goes last:
    // it captures this fixture and must not be left in place for the next test.
    void TearDown() override
    {
        m_gate.OpenAll();
        CThumbnailWorkerTest::TearDown();
        SetThumbnailJobForTests({});
    }

    void InstallBlockingJobs()
    {
        SetThumbnailJobForTests([this](CThumbnailCacheInfo& request, const std::atomic<BOOL>* pStop) {
            return m_gate.Run(request, pStop);
        });
    }

    CWString WritePicture(const std::string& strName, COLORREF crColour, int nWidth, int nHeight)
    {
        // Quality 95 keeps a flat colour close to its exact value, which the pixel checks with
        // limits such as 200 and 60 depend on.
        const CWString strPath = ToText(TempPath(strName));
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage->CreateBlank(nWidth, nHeight, crColour, 255));
        EXPECT_TRUE(spImage->SaveJpeg(strPath.View(), 95));
        return strPath;
    }

    // An "Image" record of a real picture.
    CMediaFile* MakeImage(const std::string& strName, COLORREF crColour = kThumbRed, int nWidth = 120, int nHeight = 90)
    {
        return MakeFile(u"Image", WritePicture(strName, crColour, nWidth, nHeight));
    }

    // Its size fields make it cost 1000 to build: it runs alone.
    CMediaFile* MakeHeavyImage(const std::string& strName)
    {
        // Only the size fields claim 20000 x 20000; the file itself is 120 x 90 and quick to
        // write.
        return MakeFile(u"Image", WritePicture(strName, kThumbRed, 120, 90), 20000, 20000);
    }

    CMediaFile* MakeStoredImage(const std::string& strName, COLORREF crColour = kThumbRed, int nWidth = 120,
                                int nHeight = 90)
    {
        CMediaFile* pFile = MakeImage(strName, crColour, nWidth, nHeight);
        // Puts the thumbnails into the database directly, without a request or a worker, so the
        // cache can decode them at the first call.
        EXPECT_TRUE(Db().GetThumbnailsDB()->AddThumbnail(pFile->GetString(u"Filename"), pFile));
        return pFile;
    }

    CJobGate m_gate;
};

// The size class is the whole part of the fourth root of the area, plus 1, and 0 if there is no
// area. 64 x 64 = 4096 has the root 8, so class 9; 400 x 400 = 160000 has the root 20, so class
// 21. Requests of nearly the same size thus share one image.
TEST_F(CThumbnailCacheTest, ImageCacheKeyPacksKindIdentifierAndSizeClass)
{
    struct SCase {
        int nWidth, nHeight, nClass;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {64, 64, 9, "4096 has the fourth root 8"},
        {65, 65, 9, "4225: still 8 and a bit"},
        {15, 15, 4, "225 lies just below 4^4"},
        {16, 16, 5, "256 is exactly 4^4"},
        {400, 400, 21, "the large box"},
        {0, 0, 0, "no area"},
        {0, 300, 0, "no width"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CThumbnailImageCache::GetSizeClass(c.nWidth, c.nHeight), c.nClass);
    }
    // The key holds the kind in its lowest 8 bits, the identifier in the next 40 and the size
    // class from bit 48 up.
    EXPECT_EQ(CThumbnailImageCache::MakeKey(0x1234, eImageKindThumbnail, 64, 64),
              (uint64_t{9} << 48) | (uint64_t{0x1234} << 8) | 1);
    // Only 40 bits of the identifier are kept.
    EXPECT_EQ(CThumbnailImageCache::MakeKey((uint64_t{0xAB} << 40) | 5, eImageKindFanned, 0, 0),
              (uint64_t{5} << 8) | 2);
}

TEST_F(CThumbnailCacheTest, ImageCacheTrimsAboutTheOldestFifth)
{
    {
        SCOPED_TRACE("distinct ages: the 3,001st entry drops every entry at least as old as the 80% mark");
        CThumbnailImageCache cache;
        // One tick between the entries gives each its own age. When the last entry arrives at tick
        // 3000, the one with identifier k has the age 3001 - k.
        for (int i = 0; i < CThumbnailImageCache::kMaxEntries; ++i) {
            cache.Add(uint64_t(i + 1), eImageKindThumbnail, MakeBlank(1, 1), 1, 1);
            Clock().Advance(1);
        }
        EXPECT_EQ(cache.GetCount(), 3000);
        // The new entry has the age 0 and must survive the trimming that its own arrival sets off,
        // because the caller gets a pointer to it.
        CVXImage* pNewest = cache.Add(99999, eImageKindThumbnail, MakeBlank(1, 1), 1, 1);
        ASSERT_NE(pNewest, nullptr);
        // Ages 0..3000; the threshold is the age at index 2400, so entries 1..601 go.
        EXPECT_EQ(cache.GetCount(), 2400);
        EXPECT_EQ(cache.GetPixelTotal(), 2400);
        EXPECT_EQ(cache.Find(601, eImageKindThumbnail, 1, 1), nullptr);
        EXPECT_NE(cache.Find(602, eImageKindThumbnail, 1, 1), nullptr);
        EXPECT_EQ(cache.Find(99999, eImageKindThumbnail, 1, 1), pNewest);
    }
    {
        SCOPED_TRACE("entries used at the threshold's tick go with it, the new entry stays");
        CThumbnailImageCache cache;
        // Two groups of 1,500 share a tick each. When the new entry comes, the ages are 0 once, 10
        // for 1,500 entries and 20 for 1,500. Index 2400 falls among the 20s, so that whole group
        // goes and 1,501 remain: with equal ages, half the cache can be dropped instead of a
        // fifth.
        for (int i = 0; i < CThumbnailImageCache::kMaxEntries; ++i) {
            if (i == 1500)
                Clock().Advance(10);
            cache.Add(uint64_t(i + 1), eImageKindThumbnail, MakeBlank(1, 1), 1, 1);
        }
        Clock().Advance(10);
        cache.Add(99999, eImageKindThumbnail, MakeBlank(1, 1), 1, 1);
        EXPECT_EQ(cache.GetCount(), 1501);
        EXPECT_EQ(cache.Find(1500, eImageKindThumbnail, 1, 1), nullptr);
        EXPECT_NE(cache.Find(1501, eImageKindThumbnail, 1, 1), nullptr);
        EXPECT_NE(cache.Find(99999, eImageKindThumbnail, 1, 1), nullptr);
    }
    {
        SCOPED_TRACE("the pixel limit trims too");
        CThumbnailImageCache cache;
        // The last two arguments are the requested size that goes into the key, while the pixel
        // total counts the image itself, here 16,000,000. The second image brings the total to
        // 32,000,000, over the limit with only two entries. Of the ages 0 and 5, the 80% mark
        // falls on 5, so the first image goes.
        cache.Add(1, eImageKindThumbnail, MakeBlank(4000, 4000), 1, 1);
        Clock().Advance(5);
        cache.Add(2, eImageKindThumbnail, MakeBlank(4000, 4000), 1, 1);
        EXPECT_EQ(cache.GetCount(), 1);
        EXPECT_EQ(cache.GetPixelTotal(), 16000000);
        EXPECT_NE(cache.Find(2, eImageKindThumbnail, 1, 1), nullptr);
    }
}

TEST_F(CThumbnailCacheTest, ImageCacheKeepsTheFirstEntryAndMarksCompositesStale)
{
    CThumbnailImageCache cache;
    CVXImage* pFirst = cache.Add(7, eImageKindFanned, MakeBlank(10, 10), 64, 64);
    // The second image is dropped and not swapped in, so pointers already handed out stay valid.
    // The total stays at 10 x 10 = 100 and doesn't become 400.
    EXPECT_EQ(cache.Add(7, eImageKindFanned, MakeBlank(20, 20), 64, 64), pFirst) << "an existing entry wins";
    EXPECT_EQ(cache.GetPixelTotal(), 100);

    // Only the kind in the key changes; the identifier and the size class stay. A caller can
    // therefore still find the old composite under eImageKindStale.
    cache.MarkStale(CThumbnailImageCache::MakeKey(7, eImageKindFanned, 64, 64));
    EXPECT_EQ(cache.Find(7, eImageKindFanned, 64, 64), nullptr);
    EXPECT_EQ(cache.Find(7, eImageKindStale, 64, 64), pFirst) << "the image moves, it is not destroyed";
    EXPECT_EQ(cache.GetCount(), 1);

    // Removing has to subtract the image's pixels too. Otherwise the total would creep up and
    // trigger trimming with few entries left.
    cache.Remove(CThumbnailImageCache::MakeKey(7, eImageKindStale, 64, 64));
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(cache.GetPixelTotal(), 0);
}

TEST_F(CThumbnailCacheTest, StoredThumbnailsAreDecodedOncePerSizeClass)
{
    CMediaFile* pFile = MakeStoredImage("photo.jpg", kThumbRed, 120, 90);
    CThumbnailCache cache(&Db(), nullptr);
    cache.SetFrameMode(0);

    CThumbnailCacheInfo* pRequest = nullptr;
    // The 120 x 90 picture keeps its proportions inside 64 x 64: 90 * 64 / 120 = 48. The request
    // pointer stays null because a stored picture was found.
    CVXImage* p64 = cache.GetThumbnailImage(pFile->GetKey(), true, -1, nullptr, true, &pRequest, 64, 64);
    ASSERT_NE(p64, nullptr);
    EXPECT_EQ(pRequest, nullptr);
    EXPECT_EQ(p64->GetWidth(), 64);
    EXPECT_EQ(p64->GetHeight(), 48);
    EXPECT_EQ(cache.GetThumbnailImage(pFile->GetKey(), true, -1, nullptr, true, nullptr, 65, 65), p64)
        << "64 x 64 and 65 x 65 share size class 9";
    EXPECT_EQ(cache.GetImageCache().GetCount(), 1);
    // 100 x 100 has the area 10000 with the fourth root 10, so class 11, and needs an image of its
    // own.
    EXPECT_NE(cache.GetThumbnailImage(pFile->GetKey(), true, -1, nullptr, true, nullptr, 100, 100), p64);
    EXPECT_EQ(cache.GetImageCache().GetCount(), 2);

    std::unique_ptr<CVXImage> spCopy;
    // With a place for a copy, the caller gets an image it owns, and the cache neither hands out
    // its own nor counts the copy. Such an image isn't affected when the cache drops its entries.
    CVXImage* pCopy = cache.GetThumbnailImage(pFile->GetKey(), true, -1, &spCopy, true, nullptr, 64, 64);
    EXPECT_EQ(pCopy, spCopy.get());
    EXPECT_NE(pCopy, p64);
    EXPECT_EQ(pCopy->GetWidth(), 64);
    EXPECT_EQ(cache.GetRequestCount(), 0) << "a file with a picture needs no request";

    cache.SetFrameMode(0);
    EXPECT_EQ(cache.GetImageCache().GetCount(), 2) << "the same mode keeps the images";
    // The frame is part of the cached pixels, so images made for another mode can't be used again.
    // From here on p64 points to an image that is gone.
    cache.SetFrameMode(2);
    EXPECT_EQ(cache.GetImageCache().GetCount(), 0) << "a new frame mode empties the image cache";

    // Framed: the picture shrinks inside the requested size and gets a grey line around it.
    CVXImage* pFramed = cache.GetThumbnailImage(pFile->GetKey(), true, -1, nullptr, true, nullptr, 64, 64);
    ASSERT_NE(pFramed, nullptr);
    EXPECT_EQ(pFramed->GetWidth(), 64);
    EXPECT_EQ(pFramed->GetHeight(), 64);
    // The picture is wider than high, so in the square canvas it touches the left edge at
    // mid-height, where the grey line lies, and leaves the corners free.
    EXPECT_EQ(pFramed->GetPixel(0, 32), 0xFF808080u);
    EXPECT_EQ(Alpha(pFramed->GetPixel(0, 0)), 0) << "the canvas outside the picture stays transparent";
    EXPECT_GT(Red(pFramed->GetPixel(32, 32)), 200);
}

// The record looks complete, with offsets for all sizes, so the damage shows only when the bytes
// are decoded. The cache then has to clear the offsets; if it kept them, it would fail on the same
// bytes at each call and never ask for new thumbnails.
TEST_F(CThumbnailCacheTest, AnUndecodableRecordResetsTheFilesThumbnails)
{
    CMediaFile* pFile = MakeImage("broken.jpg");
    CThumbnailBlobFile* pBlob = Db().GetThumbnailsDB()->GetThumbnails(eThumbnailSmall, true);
    ASSERT_NE(pBlob, nullptr);
    const char kGarbage[] = "this is no picture at all";
    const int64_t nOffset = pBlob->Append(kGarbage, sizeof(kGarbage), false);
    // Offset 0 means that nothing is stored, as the check after the reset shows, so the record has
    // to lie at a position above 0.
    ASSERT_GT(nOffset, 0);
    pFile->SetThumbnailOffsets(true, nOffset, nOffset, nOffset);
    ASSERT_FALSE(pFile->NeedsThumbnails());

    CThumbnailCache cache(&Db(), nullptr);
    CThumbnailCacheInfo* pRequest = nullptr;
    EXPECT_EQ(cache.GetThumbnailImage(pFile->GetKey(), false, -1, nullptr, false, &pRequest, 64, 64), nullptr);
    EXPECT_TRUE(pFile->NeedsThumbnails());
    EXPECT_EQ(pBlob->GetFileOffset(pFile), 0);
    EXPECT_NE(pRequest, nullptr) << "the file is requested again at once";
    EXPECT_TRUE(cache.GetPendingKeys().IsEmpty()) << "without the queue flag nothing is queued";
}

TEST_F(CThumbnailCacheTest, RequestsAreMadeOnlyForFilesThatCanHaveThem)
{
    CThumbnailCache cache(&Db(), nullptr);
    {
        SCOPED_TRACE("a file without any picture source is marked state 2");
        CMediaFile* pAudio = AddRecord();
        pAudio->SetString(u"Media Type", u"Audio", false);
        pAudio->SetString(u"Filename", ToText(TempPath("missing.mp3")), false);
        // State 2 differs from the 3 of a failed attempt: the file no longer needs thumbnails, so
        // it isn't asked about again and again.
        EXPECT_EQ(cache.GetRequest(pAudio->GetKey(), false, -1, false), nullptr);
        EXPECT_EQ(ThumbnailState(pAudio).first, 2);
        EXPECT_FALSE(pAudio->NeedsThumbnails());
    }
    // Each of these flags means that other work on the file is under way, so a request is refused
    // without changing the file for good. Once the flag is cleared, the same call gives a request.
    for (const uint32_t nBusy : {kStateQueuedForTags, kStateMakingThumbnail, kStateQueuedForDownload}) {
        SCOPED_TRACE(nBusy);
        CMediaFile* pFile = MakeImage("busy.jpg");
        pFile->AddStateFlags(nBusy);
        EXPECT_EQ(cache.GetRequest(pFile->GetKey(), false, -1, false), nullptr);
        pFile->ClearStateFlags(nBusy);
        CThumbnailCacheInfo* pRequest = cache.GetRequest(pFile->GetKey(), false, 77, false);
        ASSERT_NE(pRequest, nullptr);
        EXPECT_EQ(pRequest->GetItemKey(), 77);
        EXPECT_EQ(pRequest->GetSourcePath(), pFile->GetString(u"Filename"));
        // A later caller gets the request that already exists, whatever item key it passes, so two
        // jobs can't work on one file.
        EXPECT_EQ(cache.GetRequest(pFile->GetKey(), false, -1, false), pRequest) << "one request per file";
    }
    {
        SCOPED_TRACE("party mode makes no requests but shows what is stored");
        CMediaFile* pStored = MakeStoredImage("stored.jpg");
        CMediaFile* pNew = MakeImage("new.jpg");
        // The loop above has left its requests in the cache, so the test compares with the count
        // before, not with 0.
        const int nRequests = cache.GetRequestCount();
        Db().GetDatabaseRights()->SetPartyMode(true);
        EXPECT_EQ(cache.GetRequest(pNew->GetKey(), true, -1, true), nullptr);
        EXPECT_EQ(cache.GetRequestCount(), nRequests);
        EXPECT_NE(cache.GetThumbnailImage(pStored->GetKey(), true, -1, nullptr, true, nullptr, 64, 64), nullptr);
        Db().GetDatabaseRights()->SetPartyMode(false);
    }
}

TEST_F(CThumbnailCacheTest, ThreadNewestRequestIsBuiltFirst)
{
    InstallBlockingJobs();
    CThumbnailCache cache(&Db(), nullptr);
    CMediaFile* pBlocker = MakeHeavyImage("blocker.jpg");
    ASSERT_NE(cache.GetRequest(pBlocker->GetKey(), true, -1, false), nullptr);
    // The test has to wait until the blocker is really running. Its cost lets no other job run
    // beside it, so the requests below stay in the pending list and their order can be checked.
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 1; }));

    std::vector<int> aKeys;
    for (int i = 1; i <= 10; ++i) {
        CMediaFile* pFile = MakeHeavyImage("file" + std::to_string(i) + ".jpg");
        aKeys.push_back(pFile->GetKey());
        cache.GetRequest(pFile->GetKey(), true, -1, false);
    }
    // Requests are added at the end and taken from the end, so the file asked for last, most
    // likely the one on screen, comes first. The running blocker is no longer in the list.
    EXPECT_EQ(KeysOf(cache.GetPendingKeys()), aKeys);

    m_gate.Open(pBlocker->GetKey());
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 2; }));
    EXPECT_EQ(m_gate.Started()[1], aKeys[9]) << "file 10 is built first";
    m_gate.Open(aKeys[9]);
    ASSERT_TRUE(PumpUntil([&] { return m_gate.Started().size() == 3; }));
    EXPECT_EQ(m_gate.Started()[2], aKeys[8]);
    // Two jobs have been taken from the end, files 10 and 9, and the other eight keep their order.
    EXPECT_EQ(KeysOf(cache.GetPendingKeys()), std::vector<int>(aKeys.begin(), aKeys.begin() + 8));
}

TEST_F(CThumbnailCacheTest, ThreadPrioritizeAroundRequeuesNearestLast)
{
    InstallBlockingJobs();
    CThumbnailCache cache(&Db(), nullptr);
    CMediaFile* pBlocker = MakeHeavyImage("blocker.jpg");
    ASSERT_NE(cache.GetRequest(pBlocker->GetKey(), true, -1, false), nullptr);

    CMediaInfoArray files(&Db());
    for (int i = 0; i < 10; ++i)
        files.Append(MakeHeavyImage("item" + std::to_string(i) + ".jpg")->GetKey());
    // The range runs past both ends of the list and is cut to 0 to 9. The files are queued in list
    // order.
    cache.RequestRange(files, -3, 99);
    const std::vector<int> aKeys = ListKeys(files);
    ASSERT_EQ(KeysOf(cache.GetPendingKeys()), aKeys);

    cache.PrioritizeAround(files, 5, -1);
    EXPECT_EQ(KeysOf(cache.GetPendingKeys()), aKeys) << "a negative radius changes nothing";

    cache.PrioritizeAround(files, 5, 2);
    // Around index 5 with radius 2, the files 3 to 7 move to the end, the farthest first: 7 and 3,
    // then 6 and 4, then 5 itself. The rest keep their order in front. As the list is worked off
    // from its end, 5 is built first, then 4, 6, 3 and 7.
    const std::vector<int> aExpected = {aKeys[0], aKeys[1], aKeys[2], aKeys[8], aKeys[9],
                                        aKeys[7], aKeys[3], aKeys[6], aKeys[4], aKeys[5]};
    EXPECT_EQ(KeysOf(cache.GetPendingKeys()), aExpected);

    CThumbnailCacheInfo* pFirst = cache.GetRequest(aKeys[0], false, -1, false);
    cache.Queue(pFirst, false);
    EXPECT_EQ(KeysOf(cache.GetPendingKeys()), aExpected) << "a pending request stays where it is";
    // The request is moved, not added a second time, so the count stays at 10.
    cache.Queue(pFirst, true);
    EXPECT_EQ(cache.GetPendingKeys()[9], aKeys[0]) << "a wanted request moves to the end";
    EXPECT_EQ(cache.GetPendingKeys().GetCount(), 10);
    EXPECT_TRUE(pFirst->GetFlags() & kThumbRequestWanted);
}

TEST_F(CThumbnailCacheTest, ThreadLargeDisplaysLoadTheFullPicture)
{
    CMediaFile* pFile = MakeStoredImage("big.jpg", kBlue, 800, 600);
    CThumbnailCache cache(&Db(), nullptr);
    cache.SetFrameMode(0);

    // 401 is just over the large box of 400 x 400, so no stored thumbnail is big enough. The call
    // doesn't wait: it returns the large thumbnail and leaves the full picture to the loader's
    // thread.
    CVXImage* pMeanwhile = cache.GetThumbnailImage(pFile->GetKey(), false, -1, nullptr, false, nullptr, 401, 401);
    ASSERT_NE(pMeanwhile, nullptr) << "the large thumbnail is shown meanwhile";
    EXPECT_LE(pMeanwhile->GetWidth(), 401);
    CLargeImageLoader* pLoader = cache.GetLargeImageLoader(false);
    ASSERT_NE(pLoader, nullptr);
    ASSERT_TRUE(thread_test::Eventually([&] { return pLoader->IsLoaded(pFile->GetKey()); }));
    EXPECT_EQ(pLoader->GetPendingCount(), 0);
    // Five idle passes of 100 ms on the program's clock, then the loader's thread ends.
    EXPECT_TRUE(thread_test::Eventually([&] {
        // The program's clock stands still unless the test moves it, so it is advanced on each try
        // until the loader has seen enough idle time to end.
        Clock().Advance(10);
        return pLoader->GetThreadState() == 0;
    }));

    // The full picture is returned at its own 800 x 600, not fitted into 401 x 401, so the caller
    // has to scale it.
    CVXImage* pFull = cache.GetThumbnailImage(pFile->GetKey(), false, -1, nullptr, false, nullptr, 401, 401);
    ASSERT_NE(pFull, nullptr);
    EXPECT_EQ(pFull->GetWidth(), 800);
    EXPECT_EQ(pFull->GetHeight(), 600);
    CMediaInfoArray others(&Db());
    // With an empty list no file is in the range, so the loader lets go of the picture and pFull
    // must not be used any more.
    pLoader->KeepRange(others, 0, 10);
    EXPECT_FALSE(pLoader->IsLoaded(pFile->GetKey()));

    // The next miss starts it again and the view hears of the picture.
    CThumbnailCache notifying(&Db(), CThreadNotificationWindow::GetWindow());
    EXPECT_NE(notifying.GetThumbnailImage(pFile->GetKey(), false, 42, nullptr, false, nullptr, 500, 500), nullptr);
    MSG msg{};
    ASSERT_TRUE(thread_test::Eventually([&] {
        return PeekMessageW(&msg, CThreadNotificationWindow::GetWindow(), kThumbnailReadyMessage,
                            kThumbnailReadyMessage, PM_REMOVE) != 0;
    }));
    // The item key 42 passed with the request comes back in the message, so a view can find the
    // item without searching for the file.
    EXPECT_EQ(msg.wParam, WPARAM(42));
}

TEST_F(CThumbnailCacheTest, ThreadFannedCompositeDrawsTheFirstOnTopAndTheSecondTurned)
{
    CMediaFile* pRed = MakeStoredImage("red.jpg", kThumbRed, 100, 100);
    CMediaFile* pBlue = MakeStoredImage("blue.jpg", kBlue, 100, 100);
    CThumbnailCache cache(&Db(), nullptr);
    cache.SetFrameMode(0);
    CMediaInfoArray files(&Db());
    files.Append(pRed->GetKey());
    files.Append(pBlue->GetKey());

    int nStart = 0;
    // The start index is passed by pointer because the call may change it; here the first member
    // has a picture, so it stays 0.
    CVXImage* pFan = cache.GetFannedImage(files, &nStart, false, 64, 64);
    ASSERT_NE(pFan, nullptr);
    EXPECT_EQ(nStart, 0);
    const int nWidth = pFan->GetWidth();
    const int nHeight = pFan->GetHeight();
    // A 64-pixel square turned by 15 degrees spans about 78 pixels; the canvas is trimmed.
    EXPECT_GT(nWidth, 70);
    EXPECT_LT(nWidth, 90);
    const uint32_t nCentre = pFan->GetPixel(nWidth / 2, nHeight / 2);
    EXPECT_EQ(Alpha(nCentre), 255);
    EXPECT_GT(Red(nCentre), 200) << "the first member is on top";

    int nSecondPixels = 0;
    int nOpaqueSecond = 0;
    int nLeftmostRowSum = 0;
    int nLeftmostCount = 0;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t nPixel = pFan->GetPixel(x, y);
            // Takes in only clearly blue pixels. Where blue blends with the red member, the mix
            // would blur the opacity, so those pixels are left out. The tolerance of 6 around 225
            // allows for rounding while drawing.
            if (Blue(nPixel) > 200 && Red(nPixel) < 60) {
                if (std::abs(Alpha(nPixel) - 225) <= 6)
                    ++nSecondPixels;
                if (Alpha(nPixel) == 255)
                    ++nOpaqueSecond;
            }
        }
        // Column 0 holds the leftmost corner of the turned square. Its average row tells the
        // direction of the turn, which the width alone can't, since +15 and -15 degrees give the
        // same width.
        if (Alpha(pFan->GetPixel(0, y)) > 0) {
            nLeftmostRowSum += y;
            ++nLeftmostCount;
        }
    }
    EXPECT_GT(nSecondPixels, 50) << "the second member shows around the first at opacity 225";
    EXPECT_EQ(nOpaqueSecond, 0);
    // Must stop the test when it fails, because the next line divides by this count.
    ASSERT_GT(nLeftmostCount, 0);
    EXPECT_LT(nLeftmostRowSum / nLeftmostCount, nHeight / 2)
        << "turned by -15 degrees, the left corner rises above the middle";

    EXPECT_EQ(cache.GetFannedImage(files, &nStart, false, 64, 64), pFan) << "kept under the list's hash";
    nStart = 7;
    cache.GetFannedImage(files, &nStart, false, 64, 64);
    EXPECT_EQ(nStart, 1) << "the start index is brought into the list";
}

TEST_F(CThumbnailCacheTest, ThreadAFinishedMemberMakesItsCompositeStaleAndTellsTheView)
{
    InstallBlockingJobs();
    CMediaFile* pStored = MakeStoredImage("stored.jpg");
    CMediaFile* pPending = MakeImage("pending.jpg");
    const HWND hWindow = CThreadNotificationWindow::GetWindow();
    CThumbnailCache cache(&Db(), hWindow);
    CMediaInfoArray files(&Db());
    files.Append(pPending->GetKey());
    files.Append(pStored->GetKey());

    int nStart = 0;
    // Drawing the fan also makes a request for the member without a picture, and that request
    // remembers the key of the composite. This is how a finished file finds the image that has
    // become out of date.
    ASSERT_NE(cache.GetFannedImage(files, &nStart, false, 64, 64), nullptr);
    EXPECT_EQ(nStart, 1) << "the first member with a picture becomes the start";
    const uint64_t nHash = files.GetHash(false);
    CThumbnailCacheInfo* pRequest = cache.GetRequest(pPending->GetKey(), false, -1, false);
    ASSERT_NE(pRequest, nullptr);
    EXPECT_EQ(pRequest->GetCompositeKey(), CThumbnailImageCache::MakeKey(nHash, eImageKindFanned, 64, 64));

    // Called by hand in place of a worker's report, so the result can be checked at once, without
    // waiting for a job.
    cache.OnThumbnailDone(pRequest);
    // The composite has left its normal key, so the next call for the fan has to draw it anew with
    // the finished member. The old image stays available under the stale kind.
    EXPECT_EQ(cache.GetImageCache().Find(nHash, eImageKindFanned, 64, 64), nullptr);
    EXPECT_NE(cache.GetImageCache().Find(nHash, eImageKindStale, 64, 64), nullptr);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, hWindow, kThumbnailReadyMessage, kThumbnailReadyMessage, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(pPending->GetKey()));

    CThumbnailCache silent(&Db(), nullptr);
    silent.OnThumbnailDone(pRequest);
    EXPECT_FALSE(PeekMessageW(&msg, hWindow, kThumbnailReadyMessage, kThumbnailReadyMessage, PM_REMOVE))
        << "a cache without a window posts nothing";
}

TEST_F(CThumbnailCacheTest, PlaceholdersAreTheShippedPicturesAndAMissingOneFallsBackToNoThumb)
{
    CThumbnailCache cache(&Db(), nullptr);
    CVXImage* pShipped = cache.GetPlaceholderImage(kMediaTypeAudio);
    ASSERT_NE(pShipped, nullptr) << "the shipped image:NoThumbAudio";

    // A picture placed here by the user takes the place of the shipped one with the same name. The
    // folder may not exist yet, so it is created first.
    const std::filesystem::path folder = std::filesystem::path(GetSharedDataFolder().ToUtf8()) / "Data" /
                                         "Custom Resources";
    std::filesystem::create_directories(folder);
    std::unique_ptr<CVXImage> spPicture = MakeBlank(40, 30);
    ASSERT_TRUE(spPicture->SavePng(ToText(folder / "NoThumb.png").View()));

    CVXImage* pMissing = cache.GetPlaceholderImage(kMediaTypeAudio, u"image:NoSuchPlaceholder");
    ASSERT_NE(pMissing, nullptr) << "a missing picture falls back to image:NoThumb, the user's before ours";
    // The 40 pixels of the picture plus a line of 1 pixel on each side make 42.
    EXPECT_EQ(pMissing->GetWidth(), 42) << "wider than 32 pixels: framed";
    EXPECT_EQ(cache.GetPlaceholderImage(kMediaTypeAudio, u"image:NoSuchPlaceholder"), pMissing);
    cache.SetFrameMode(0);
    // A second missing name, asked for with frames off, gives the same fallback picture at its
    // plain width of 40.
    CVXImage* pOther = cache.GetPlaceholderImage(kMediaTypeVideo, u"image:NoOtherPlaceholder");
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pOther->GetWidth(), 40);

    CMediaFile* pAudioFile = AddRecord();
    pAudioFile->SetString(u"Media Type", u"Audio", false);
    // The shipped audio picture exists, so the user's NoThumb.png isn't used for it. The pointer
    // was taken before the change of frame mode, so that placeholder must have outlived it.
    EXPECT_EQ(cache.GetThumbnailImageOrPlaceholder(pAudioFile->GetKey(), -1, nullptr, 64, 64), pShipped);
}

using CThumbnailCacheDeathTest = CThumbnailCacheTest;

// Google Test runs suites whose names end in DeathTest before the others, which is the reason for
// the second name of the fixture.
TEST_F(CThumbnailCacheDeathTest, ThreadAWorkerAskingForAPictureIsABug)
{
    // This style starts the test program anew for the child instead of only forking, which matters
    // because a fork copies just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CThumbnailCache cache(&Db(), nullptr);
    CMediaFile* pFile = MakeImage("worker.jpg");
    // The death is expected in debug builds only; in a release build the statement simply runs.
    // The message must name both the method and the breach of the thread rule, so that a crash for
    // another reason doesn't count.
    EXPECT_DEBUG_DEATH(
        std::thread([&] { cache.GetThumbnailImage(pFile->GetKey(), true, -1, nullptr, true, nullptr, 64, 64); }).join(),
        "GetThumbnailImage.*belongs to thread");
}

TEST_F(CThumbnailCacheTest, BuildNowAndShutdown)
{
    CMediaFile* pFile = MakeImage("now.jpg");
    CThumbnailCache cache(&Db(), nullptr);
    // Builds on the spot with the real job, without leaving a request behind, which is why the
    // blocking jobs are installed only further down.
    EXPECT_TRUE(cache.BuildNow(pFile, nullptr));
    EXPECT_FALSE(pFile->NeedsThumbnails());
    EXPECT_FALSE(cache.BuildNow(pFile, nullptr)) << "nothing left to build";
    ASSERT_NE(cache.GetThumbnailImage(pFile->GetKey(), false, -1, nullptr, false, nullptr, 64, 64), nullptr);
    EXPECT_EQ(cache.GetRequestCount(), 0);

    InstallBlockingJobs();
    CMediaFile* pBlocker = MakeHeavyImage("blocker.jpg");
    CMediaFile* pWaiting = MakeHeavyImage("waiting.jpg");
    // Before the shutdown there is work of each sort: a job held at the gate, a request waiting
    // behind it, images in the cache and a loader for a large picture.
    cache.GetRequest(pBlocker->GetKey(), true, -1, false);
    cache.GetRequest(pWaiting->GetKey(), true, -1, false);
    cache.GetThumbnailImage(pFile->GetKey(), false, -1, nullptr, false, nullptr, 500, 500);
    ASSERT_NE(cache.GetLargeImageLoader(false), nullptr);

    // The gate is still closed for both files, so the running job can end only through its stop
    // flag. If the shutdown waited without setting that flag, the test would hang here.
    cache.Shutdown();
    EXPECT_EQ(cache.GetRequestCount(), 0);
    EXPECT_TRUE(cache.GetPendingKeys().IsEmpty());
    EXPECT_EQ(cache.GetImageCache().GetCount(), 0);
    EXPECT_EQ(cache.GetLargeImageLoader(false), nullptr);
    EXPECT_NE(cache.GetRequest(pWaiting->GetKey(), false, -1, false), nullptr) << "the cache is usable again";
}

TEST_F(CThumbnailCacheTest, ThreadMissingFileCheckReportsChanges)
{
    const std::filesystem::path path = TempPath("song.mp3");
    std::ofstream(path) << "x";
    CMediaFile* pFile = AddRecord();
    pFile->SetString(u"Filename", ToText(path), false);
    // Asked while the file exists, so that the record remembers it as present. The removal below
    // happens without the record being told, which leaves a change for the check to find.
    ASSERT_FALSE(pFile->IsMissing(true, false));
    std::filesystem::remove(path);
    CMediaInfoArray files(&Db());
    files.Append(pFile->GetKey());

    // Declared outside the blocks, so it outlives the threads that hold a pointer to it.
    CMissingRecorder recorder;
    {
        CMissingFileCheckThread thread(files, 0, 0, &recorder);
        ASSERT_TRUE(PumpUntil([&] { return recorder.m_aResults.size() == 1; }));
    }
    EXPECT_EQ(recorder.m_aResults[0], 1) << "the cached state said present";
    EXPECT_TRUE(pFile->IsMissing(false, true));
    {
        CMissingFileCheckThread thread(files, 0, 0, &recorder);
        ASSERT_TRUE(PumpUntil([&] { return recorder.m_aResults.size() == 2; }));
    }
    // The state was already right, so nothing changed; the callback comes all the same, and a
    // caller can take it as the sign that the check is over.
    EXPECT_EQ(recorder.m_aResults[1], 0);
    {
        // The thread is destroyed straight after its start. Pumping all messages afterwards would
        // bring out a report still under way, so a count that stays at 2 shows that it was
        // dropped.
        CMissingFileCheckThread thread(files, 0, 0, &recorder);
    }
    PumpAll();
    EXPECT_EQ(recorder.m_aResults.size(), 2u) << "a thread being destroyed calls nobody";
}

TEST_F(CThumbnailCacheTest, FannedStartSeedIsDrawnOncePerRun)
{
    // The seed is drawn at the first call and then kept, so fans begin at the same member for as
    // long as the program runs. Both ends of the range, 0 and kMaxDraw, are allowed.
    const int nSeed = GetFannedStartSeed();
    EXPECT_GE(nSeed, 0);
    EXPECT_LE(nSeed, CRandom::kMaxDraw);
    EXPECT_EQ(GetFannedStartSeed(), nSeed);
}
