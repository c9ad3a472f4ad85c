// The scheduler's purge by the keep limits, its clean-up of leftover episode files, and the
// worker's text downloads.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastTestSupport.h"
#include "media/podcast/PodcastWorker.h"
#include "platform/window/UiThread.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/net/NetworkInfo.h"

namespace fs = std::filesystem;

namespace {

// Runs the scheduler and its workers against a temporary library, a real podcast folder and a
// loopback HTTP server. The purge tests add records with files of chosen ages, call TallyAndPurge
// and then look at the marks and at the disk. The network tests replace the global network state,
// call ScheduleDownload by hand and ask which feeds got a worker, so they must put the state back
// at the end. The last test starts workers directly and records what they hand to their item. The
// host of this address lies under the reserved .invalid domain, so the fixture's feed can never
// really be fetched.
constexpr char16_t kFeedUrl[] = u"http://feeds.invalid/f.xml";

class PodcastSchedulerTest : public CPodcastLibraryTest {
protected:
    void SetUp() override
    {
        CPodcastLibraryTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        GetHVDB()->GetFieldArray()->AddPodcastFields();
        // The configuration is read first, so that it cannot replace the repository set on the
        // next line.
        ASSERT_TRUE(m_podcast.ReadConfiguration());
        m_podcast.repository = CWString::FromUtf8(Repository().string() + "/");
        fs::create_directories(Repository());
        // This feed has a remote address, which the network tests rely on: it has to wait whenever
        // the network is reported down.
        m_spFeed = std::make_shared<CPodcastFeed>(&m_podcast, u"Feed", kFeedUrl);
        m_podcast.AddFeed(m_spFeed);
    }
    void TearDown() override
    {
        DetachUiThread();
        CPodcastLibraryTest::TearDown();
    }
    fs::path Repository() const { return HomePath() / "Podcast"; }

    // A downloaded episode of the feed, nDaysOld days old, whose file lies at the path.
    CMediaFile* AddEpisode(const fs::path& file, int nDaysOld)
    {
        // The purge is judged by whether the file exists, so a real one is written. The temporary
        // stream closes at the end of the statement, and the content is on disk before the record
        // is made.
        std::ofstream(file) << "episode";
        HVDB* pDatabase = GetHVDB();
        // Held until the record is complete, so no other thread that takes the library lock meets
        // an episode without its feed or date.
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, 0x1 | 0x400);
        (void)pRecord->SetString(u"Filename", CWString::FromUtf8(file.string()), false);
        (void)pRecord->SetString(u"Feed URL", kFeedUrl, false);
        (void)pRecord->SetString(u"Episode URL", CWString::FromUtf8("http://h/" + file.filename().string()), false);
        (void)pRecord->SetString(u"Name", CWString::FromUtf8(file.filename().string()), false);
        (void)pRecord->SetInt64(u"File Size", 1000, false);
        (void)pRecord->SetDateTime(u"Date", GetLocalTimeAsDate().GetValue() - nDaysOld, false);
        return pRecord;
    }

    // The qualified name calls the CPropertyObject version of GetString itself, not one that
    // CMediaFile may put in its place.
    static CWString Marks(CMediaFile* pRecord) { return pRecord->CPropertyObject::GetString(u"POD_PURGE"); }

    CPodcast m_podcast;
    std::shared_ptr<CPodcastFeed> m_spFeed;
};

TEST_F(PodcastSchedulerTest, EpisodesBeyondTheFeedsLimitsArePurgedOldestFirstOrMarked)
{
    m_spFeed->downloadSettings.Set(u"purge_max_episodes", 3);
    m_spFeed->downloadSettings.Set(u"purge_max_days", 30);
    std::vector<CMediaFile*> apRecords;
    // With at most 3 episodes, the two oldest of the five (40 and 10 days) are too many, marked E.
    // Of these just the first is also past 30 days, which adds the T. The 8-day-old episode is the
    // oldest one kept.
    const int anAges[] = {40, 10, 8, 6, 4};
    for (int i = 0; i < 5; ++i)
        apRecords.push_back(AddEpisode(Repository() / ("e" + std::to_string(i) + ".mp3"), anAges[i]));

    CPodcastScheduler scheduler(&m_podcast);
    scheduler.TallyAndPurge();
    EXPECT_EQ(Marks(apRecords[0]), u"ET") << "too many and too old, in that order";
    EXPECT_EQ(Marks(apRecords[1]), u"E");
    EXPECT_EQ(Marks(apRecords[2]), u"");
    EXPECT_TRUE(fs::exists(Repository() / "e0.mp3")) << "only marked while there is room";

    // The limits are unchanged and so are the episodes beyond them, but at 0 the same pass deletes
    // what it merely marked before.
    m_podcast.keep_space_needed = 0;
    scheduler.TallyAndPurge();
    EXPECT_FALSE(fs::exists(Repository() / "e0.mp3"));
    EXPECT_FALSE(fs::exists(Repository() / "e1.mp3"));
    EXPECT_TRUE(fs::exists(Repository() / "e2.mp3"));
    HVDB* pDatabase = GetHVDB();
    CScopedLock lock(pDatabase->GetLock());
    // Looked up by path, because the record behind apRecords[1] has left the library and the
    // pointer must not be used any more.
    EXPECT_EQ(pDatabase->GetMFDB()->FindFile(CWString::FromUtf8((Repository() / "e1.mp3").string()), 0x1), nullptr);
}

// A purge deletes files of the podcast folder only; a record elsewhere only leaves the library.
TEST_F(PodcastSchedulerTest, APurgeDeletesNoFileOutsideThePodcastFolder)
{
    m_podcast.keep_space_needed = 0;
    m_spFeed->downloadSettings.Set(u"purge_max_days", 30);
    // The name begins with that of the podcast folder, so a comparison of path beginnings that
    // ignored the separator would take this folder for a part of it.
    const fs::path outside = HomePath() / "Podcast-other";
    fs::create_directories(outside);
    // Both episodes are 40 days old against a limit of 30 and differ in their folder alone, so the
    // folder must be what saves this file.
    AddEpisode(outside / "mine.mp3", 40);
    AddEpisode(Repository() / "old.mp3", 40);
    CPodcastScheduler scheduler(&m_podcast);
    scheduler.TallyAndPurge();
    EXPECT_TRUE(fs::exists(outside / "mine.mp3"));
    EXPECT_FALSE(fs::exists(Repository() / "old.mp3"));
}

TEST_F(PodcastSchedulerTest, StartingDeletesLeftoverEpisodeFilesOnly)
{
    // Only the first name is exactly "Episode", digits and the extension. The others have a letter
    // after the digits or text before the word, and could be a user's own files.
    for (const char* pszName : {"Episode12.mp3", "Episode12a.mp3", "MyEpisode1.mp3"})
        std::ofstream(Repository() / pszName) << "x";
    CPodcastScheduler scheduler(&m_podcast);
    ASSERT_TRUE(scheduler.StartOperation());
    // Checked directly after StartOperation without waiting, so the clean-up has to be finished
    // when that call returns.
    EXPECT_FALSE(fs::exists(Repository() / "Episode12.mp3"));
    EXPECT_TRUE(fs::exists(Repository() / "Episode12a.mp3"));
    EXPECT_TRUE(fs::exists(Repository() / "MyEpisode1.mp3"));
    scheduler.StopOperation();
}

// Replaces the real network check. It starts with the network down, and a test that keeps the
// pointer can bring it up while a scheduler is running.
class CFixedNetworkState final : public INetworkState {
public:
    bool IsAlive() override { return m_bAlive; }
    std::atomic<bool> m_bAlive{false}; // the workers ask too
};

// Without a network the scheduler still runs: it reports the network down and fetches only what
// lies on this machine; with the network back the other feeds are fetched too.
TEST_F(PodcastSchedulerTest, WithoutANetworkOnlyFeedsOnThisMachineAreFetched)
{
    auto spNetwork = std::make_shared<CFixedNetworkState>();
    SetNetworkState(spNetwork);
    CHttpTestServer server;
    server.SetAnswer("/feed.xml", "<rss><channel><title>Here</title></channel></rss>");
    auto spLocal = std::make_shared<CPodcastFeed>(&m_podcast, u"Here", CWString::FromUtf8(server.Url("/feed.xml")));
    m_podcast.AddFeed(spLocal);
    {
        // The inner block ends the scheduler before the network state is put back and before the
        // server it fetches from is destroyed.
        CPodcastScheduler scheduler(&m_podcast);
        EXPECT_EQ(scheduler.GetStatus() & kReasonNetworkDown, kReasonNetworkDown);
        // One call starts one fetch. The remote feed was added first, yet the local one is taken,
        // so a feed that must wait does not block those behind it.
        ASSERT_TRUE(scheduler.ScheduleDownload());
        EXPECT_FALSE(scheduler.ScheduleDownload()) << "the remote feed waits for the network";
        EXPECT_NE(scheduler.FindWorker(spLocal->GetUrl()), nullptr);
        EXPECT_EQ(scheduler.FindWorker(kFeedUrl), nullptr);
        EXPECT_EQ(m_spFeed->tries, 0u) << "no try is spent without a network";

        spNetwork->m_bAlive = true;
        EXPECT_EQ(scheduler.GetStatus() & kReasonNetworkDown, 0u);
        ASSERT_TRUE(scheduler.ScheduleDownload());
        // A worker for the address is enough here. Whether the fetch succeeds does not matter, and
        // with this host it cannot.
        EXPECT_NE(scheduler.FindWorker(kFeedUrl), nullptr);
    }
    SetNetworkState(nullptr);
}

// A feed stays downloading until what its fetch found is written: a scheduler pass while the
// worker still reads it (here: waits for the cover art) must not fetch it a second time.
TEST_F(PodcastSchedulerTest, AFeedIsNotFetchedAgainWhileItsFetchIsStillRead)
{
    // The network stays down for the whole test, which rules out the fixture's remote feed. A
    // second ScheduleDownload could therefore find work only in the local feed.
    SetNetworkState(std::make_shared<CFixedNetworkState>()); // only this machine's feeds
    CHttpTestServer server;
    std::promise<void> release;
    // A shared future can be waited on more than once, so a repeated request for the picture would
    // not fail.
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> bArtAsked{false};
    server.SetHandler([&](const CHttpTestServer::SRequest& request, std::string& strBody) {
        // Returning false leaves the request to the answers set with SetAnswer, so the feed itself
        // is served at once and only the picture is held back.
        if (request.strPath != "/art.png")
            return false;
        // Set before the wait, since it tells the test that the worker has read the feed and is
        // now stuck on its picture.
        bArtAsked = true;
        released.wait();
        strBody = "not a picture";
        return true;
    });
    server.SetAnswer("/feed.xml", "<rss><channel><title>Here</title><image><url>" + server.Url("/art.png") +
                                      "</url></image></channel></rss>");
    auto spLocal = std::make_shared<CPodcastFeed>(&m_podcast, u"Here", CWString::FromUtf8(server.Url("/feed.xml")));
    m_podcast.AddFeed(spLocal);
    {
        CPodcastScheduler scheduler(&m_podcast);
        ASSERT_TRUE(scheduler.ScheduleDownload());
        // One deadline of 20 seconds bounds both waiting loops, so a lost request ends in a failed
        // check and not in a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!bArtAsked && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(bArtAsked);
        EXPECT_TRUE(spLocal->IsDownloading());
        EXPECT_FALSE(scheduler.ScheduleDownload()) << "the feed is still being read";
        // Lets the server answer the picture. Its body is no image, which must not keep the feed
        // in the downloading state.
        release.set_value();
        while (spLocal->IsDownloading() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(spLocal->IsDownloading());
        // The picture request is recorded by the server too, so requests are counted by path.
        int nFeedFetches = 0;
        for (const auto& request : server.GetRequests())
            nFeedFetches += request.strPath == "/feed.xml" ? 1 : 0;
        EXPECT_EQ(nFeedFetches, 1);
    }
    SetNetworkState(nullptr);
}

// What a feed fetch hands back: its text, or why there is none.
class CRecordingItem final : public CPodcastItem {
public:
    using CPodcastItem::CPodcastItem;
    void DownloadComplete(CWString& strError, const std::string& strContent) override
    {
        m_strError = strError;
        m_strContent = strContent;
        // Tells a call with an empty error and empty text from no call at all. The YOUTUBE address
        // below ends in just that way.
        m_bCalled = true;
    }
    CWString m_strError;
    std::string m_strContent;
    bool m_bCalled = false;
};

TEST_F(PodcastSchedulerTest, AWorkerReadsAFeedAndRefusesWhatIsNoFeed)
{
    CHttpTestServer server;
    server.SetAnswer("/feed.xml", "<rss/>");
    server.SetAnswer("/big", std::string(5 * 1024 * 1024, 'a'));
    // The limit counts characters, not bytes: 4,095,999 two-byte characters still pass.
    std::string strWide;
    // 4095999 characters of two bytes are 8191998 bytes, more than the 5242880 bytes of "/big",
    // which is refused.
    for (int i = 0; i < 4095999; ++i)
        strWide += "\xC3\xA9";
    server.SetAnswer("/wide", strWide);
    // Adds one character of four bytes, which is two units in UTF-16. The total becomes 4096000
    // characters or 4096001 units, and the text is refused.
    server.SetAnswer("/wider", strWide + "\xF0\x9F\x8E\xB5");
    CPodcastScheduler scheduler(&m_podcast);
    struct SCase {
        std::string strUrl;
        const char16_t* pszError;
        std::string strContent;
    };
    // A refused text comes back empty along with its error, never cut short. The file address
    // exists on many systems and still has to be reported as unreadable, because a feed must not
    // read local files.
    const SCase kCases[] = {
        {server.Url("/feed.xml"), u"", "<rss/>"}, {server.Url("/big"), u"File too large, probably a media file", ""},
        {server.Url("/wide"), u"", strWide},      {server.Url("/wider"), u"File too large, probably a media file", ""},
        {"YOUTUBE:search words", u"", ""},        {"file:///etc/passwd", u"Could not read URL", ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.strUrl);
        auto spItem = std::make_shared<CRecordingItem>(CWString::FromUtf8(c.strUrl));
        CPodcastWorker worker(&scheduler, spItem);
        ASSERT_TRUE(worker.Start());
        // The item's members have no lock, so they are read only after the worker has ended.
        worker.WaitForExit();
        EXPECT_TRUE(worker.IsDone());
        EXPECT_TRUE(spItem->m_bCalled);
        EXPECT_EQ(spItem->m_strError, c.pszError);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a failure, and
        // these can be 8 MB long.
        EXPECT_TRUE(spItem->m_strContent == c.strContent) << spItem->m_strContent.size() << " bytes";
    }
}

} // namespace
