// The download queue and its tasks against a loopback server: three at a time by priority,
// a transfer that commits its file or puts back the one it replaced, and the queue's texts.

#include <filesystem>
#include <fstream>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/commands/HVCommand.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/xml/XmlPropertyHolder.h"

namespace fs = std::filesystem;

namespace {

// A download into a fixed target; a store purchase when asked.
class CTestDownloadFile final : public IDownloadFile {
public:
    CTestDownloadFile(CMediaFile* pRecord, const CWString& strTarget, bool bPurchase = false)
        : IDownloadFile(pRecord), m_strTarget(strTarget), m_bPurchase(bPurchase)
    {
    }
    // Writes the fixed path straight into the base class's target, so the queue tests do not
    // depend on any naming rule.
    void PrepareTempFilename() override { target = m_strTarget; }
    bool IsValid() override { return false; }
    bool IsPurchase() const override { return m_bPurchase; }

private:
    CWString m_strTarget;
    bool m_bPurchase;
};

// Keeps the number of completions and the last error. An error of 0 means that no failure has been
// reported yet, which is what the waits below poll for.
class CCountingNotify final : public IDownloadNotify {
public:
    void OnComplete(int, const CWString&) override { ++m_nComplete; }
    void OnFailed(int, int nError) override { m_nError = nError; }
    int m_nComplete = 0;
    int m_nError = 0;
};

class DownloadQueueTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
        // The factory raises the Download Failed dialog; the database core holds the library.
        g_pCore.Reset(new CHVCore);
        // The order matters: the factory and the database are made through the core, and
        // LoadLibrary is reached through the database core that CreateDB sets up.
        ASSERT_TRUE(g_pCore->CreateFactory());
        ASSERT_TRUE(g_pCore->CreateDB());
        fs::create_directories(HomePath() / "Library");
        ASSERT_EQ(
            GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1),
            eLibraryLoaded);
    }
    void TearDown() override
    {
        // The queue goes first, while the core and the database that holds its tasks' records
        // still exist. The messages still posted are then removed without being dispatched, so no
        // handler runs for a queue that is gone.
        m_spQueue.reset();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        DestroyHVCore();
        // The makers and the shutdown flag outlive a single test. Left as they are, a later test
        // would call a lambda whose captured locals are gone, or would see its dialogs suppressed.
        ResetFactoryMakers();
        SetShutdownStarted(false);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    // Makes a library record whose Filename is the address to fetch; a finished download later
    // puts the local path there. The database lock covers the creation and the first properties,
    // and is released before the pointer is returned.
    CMediaFile* MakeRecord(const std::string& strUrl)
    {
        HVDB* pDatabase = GetHVDB();
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, 0x400);
        (void)pRecord->SetString(u"Filename", CWString::FromUtf8(strUrl), false);
        (void)pRecord->SetString(u"Media Type", u"Audio", false);
        return pRecord;
    }

    // The queue's thread looks for work every 500 ms of the program's clock.
    bool PumpUntil(const std::function<bool()>& fnDone)
    {
        return WaitUntil(
            [&] {
                // Each round makes one look for work due without waiting for it in real time. The
                // posted messages are dispatched before the condition is asked, so their effects
                // count in the same round.
                Clock().Advance(500);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                return fnDone();
            },
            std::chrono::seconds(30));
    }

    CWString Target(const std::string& strName) const { return CWString::FromUtf8((HomePath() / strName).string()); }

    // The queue is declared last, so it is destroyed before the server its transfers read from and
    // the notify object its tasks point to. TearDown normally empties it earlier still.
    CHttpTestServer m_server;
    CCountingNotify m_notify;
    std::unique_ptr<CHVDownloadQueue> m_spQueue = std::make_unique<CHVDownloadQueue>();
};

TEST_F(DownloadQueueTest, ThreeRunAtATimeByPriorityEarliestFirst)
{
    // Files 1 and 2 have priority 5 and take the first two places. Files 0 and 4 tie at 0, and the
    // one added earlier, 0, gets the third; 4 and the file with -1 wait.
    const int anPriorities[] = {0, 5, 5, -1, 0};
    std::vector<int> anKeys;
    for (int i = 0; i < 5; ++i) {
        // The checks below need transfers that are still under way, so all five files use the slow
        // address.
        CMediaFile* pRecord = MakeRecord(m_server.Url("/slow"));
        anKeys.push_back(pRecord->GetKey());
        CDownloadOptions options;
        options.nPriority = anPriorities[i];
        ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pRecord, Target("slow" + std::to_string(i))),
                                       &options, nullptr));
    }
    // One direct call fills all three places, so the test need not move the clock until the
    // queue's own thread looks for work.
    m_spQueue->StartNewThread();
    EXPECT_TRUE(m_spQueue->IsRunning(anKeys[1]));
    EXPECT_TRUE(m_spQueue->IsRunning(anKeys[2]));
    EXPECT_TRUE(m_spQueue->IsRunning(anKeys[0]));
    EXPECT_FALSE(m_spQueue->IsRunning(anKeys[4]));
    EXPECT_FALSE(m_spQueue->IsRunning(anKeys[3]));
    EXPECT_TRUE(m_spQueue->HasActiveDownloads());
    CWString strText;
    CWString strTime;
    m_spQueue->GetProgressText(strText, &strTime);
    // The count takes in the waiting files too: three running and two waiting make five.
    EXPECT_EQ(strText, u"Downloading (5 remaining) 0%");
    EXPECT_TRUE(strTime.IsEmpty()) << "no estimate in the first seconds";

    // With -1 in place of a key the cancel reaches every task, the waiting ones as well, so the
    // count falls to 0.
    EXPECT_TRUE(m_spQueue->Cancel(false, -1));
    EXPECT_EQ(m_spQueue->GetTaskCount(), 0);
    EXPECT_FALSE(m_spQueue->HasActiveDownloads());
}

TEST_F(DownloadQueueTest, AnInvisibleDownloadRunsInTheBackground)
{
    CMediaFile* pRecord = MakeRecord(m_server.Url("/slow"));
    CDownloadOptions options;
    options.nPriority = 3;
    // This flag alone separates the two answers below: the task runs, yet HasActiveDownloads
    // leaves it out.
    options.bVisible = 0;
    ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pRecord, Target("bg")), &options, nullptr));
    m_spQueue->StartNewThread();
    EXPECT_TRUE(m_spQueue->IsRunning(pRecord->GetKey()));
    EXPECT_FALSE(m_spQueue->HasActiveDownloads()) << "background work does not count";
    EXPECT_TRUE(m_spQueue->Cancel(true, -1)) << "nothing to ask about";
}

TEST_F(DownloadQueueTest, ASuccessfulTransferReplacesTheOldFileAndAFailedOnePutsItBack)
{
    m_server.AddFile("new.mp3", "new content");
    const CWString strTarget = Target("episode.mp3");
    // The stream is a temporary that closes at the end of the statement, so the old content is on
    // disk before a download can touch it.
    std::ofstream(strTarget.ToUtf8()) << "old content";
    CCountingNotify& notify = m_notify;

    CMediaFile* pFailing = MakeRecord(m_server.Url("/status/404"));
    ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pFailing, strTarget), nullptr, &notify));
    ASSERT_TRUE(PumpUntil([&] { return notify.m_nError != 0; }));
    EXPECT_EQ(notify.m_nError, kDownloadErrorTransfer);
    EXPECT_EQ(ReadTextFile(strTarget.ToUtf8()), "old content") << "the replaced file is back";
    // The qualified call takes the base class's GetString, not the media file's own. The property
    // holds XML, from which the holder picks the text shown to the user.
    const CXmlPropertyHolder status(pFailing->CPropertyObject::GetString(kDownloadStatusProperty));
    EXPECT_EQ(status.Get(u"Text"), u"Failed (10)");

    // A record that already names the target path. Once the download lands there, two records
    // would stand for one file, so the older one has to leave the library.
    CMediaFile* pOlder = MakeRecord(strTarget.ToUtf8());
    (void)pOlder->SetSavedFlags(0x1, false);
    CMediaFile* pRecord = MakeRecord(m_server.Url("/files/new.mp3"));
    ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pRecord, strTarget), nullptr, &notify));
    // Waits for the completion, since m_nError still holds the first download's failure.
    ASSERT_TRUE(PumpUntil([&] { return notify.m_nComplete == 1; }));
    EXPECT_EQ(ReadTextFile(strTarget.ToUtf8()), "new content");
    EXPECT_EQ(pRecord->GetString(u"Filename"), strTarget);
    {
        HVDB* pDatabase = GetHVDB();
        CScopedLock lock(pDatabase->GetLock());
        EXPECT_EQ(pDatabase->GetFileMap()->GetFile(pOlder->GetKey()), nullptr)
            << "the older record of the same file left the library";
    }
    // Neither the failed transfer nor the successful one may leave behind a file with this marker
    // in its name.
    for (const auto& entry : fs::directory_iterator(HomePath()))
        EXPECT_EQ(entry.path().filename().string().find("__duplicateDownloadFile"), std::string::npos);
    m_spQueue->RemoveDeadTasks();
    EXPECT_EQ(m_spQueue->GetTaskCount(), 0);
}

// A download that fails raises the dialog once, with the item's name and artist and the error;
// one that fails once the program has begun to end raises nothing.
TEST_F(DownloadQueueTest, AFailedPurchaseRaisesDownloadFailedOnceAndNothingDuringShutdown)
{
    struct SShown {
        int nError;
        CWString strName;
        CWString strArtist;
    };
    std::vector<SShown> aShown;
    SHVFactoryMakers makers;
    // Stands in for the dialog: it records its arguments and returns IDOK at once, so no window
    // waits for an answer.
    makers.fnDownloadFailedDialog = [&](int nError, const CWString& strName, const CWString& strArtist, HWND) {
        aShown.push_back({nError, strName, strArtist});
        return IDOK;
    };
    InstallFactoryMakers(std::move(makers));
    // An ASSERT that fails in here leaves only the lambda, and the test goes on with the checks
    // after the call.
    auto failDownload = [&](const char* szTarget, bool bPurchase) {
        CMediaFile* pRecord = MakeRecord(m_server.Url("/status/404"));
        (void)pRecord->SetString(u"Name", u"Blue Song", false);
        (void)pRecord->SetString(u"Artist", u"The Band", false);
        // Cleared for each call, because the wait ends on any error other than 0 and the one
        // before would end it at once.
        m_notify.m_nError = 0;
        ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pRecord, Target(szTarget), bPurchase),
                                       nullptr, &m_notify));
        ASSERT_TRUE(PumpUntil([&] { return m_notify.m_nError != 0; }));
        // What the failure posted is run before anything is counted.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    };

    // A podcast episode or web media that fails says so in its status, not in the store's dialog.
    failDownload("episode.mp3", false);
    EXPECT_EQ(m_notify.m_nError, kDownloadErrorTransfer);
    EXPECT_TRUE(aShown.empty()) << "the store's dialog for a download that is no purchase";

    failDownload("first.mp3", true);
    ASSERT_EQ(aShown.size(), 1u);
    EXPECT_EQ(aShown[0].nError, kDownloadErrorTransfer);
    EXPECT_EQ(aShown[0].strName, u"Blue Song");
    EXPECT_EQ(aShown[0].strArtist, u"The Band");

    // The third download is a purchase like the second, so only this flag can keep the dialog
    // away. The notify object is still told of the failure.
    SetShutdownStarted(true);
    failDownload("second.mp3", true);
    EXPECT_EQ(m_notify.m_nError, kDownloadErrorTransfer);
    EXPECT_EQ(aShown.size(), 1u) << "a dialog while the program ends";
}

TEST_F(DownloadQueueTest, OnlyWebAddressesAreFetched)
{
    CCountingNotify& notify = m_notify;
    // The address names a file on the local disk, which a transfer that accepted any scheme could
    // copy. The task must report an error and leave no target behind.
    CMediaFile* pRecord = MakeRecord("file:///etc/passwd");
    ASSERT_TRUE(m_spQueue->AddFile(std::make_unique<CTestDownloadFile>(pRecord, Target("x")), nullptr, &notify));
    ASSERT_TRUE(PumpUntil([&] { return notify.m_nError != 0; }));
    EXPECT_FALSE(fs::exists(HomePath() / "x"));
}

} // namespace

namespace {

// Fixed rules in place of the user's settings.
class CFixedNamingRules final : public CFileNamingRules {
public:
    explicit CFixedNamingRules(const CWString& strBase) : m_strBase(strBase) {}
    CWString GetBaseFolder(bool) override { return m_strBase; }
    CWString GetFileNameRule(bool) override { return strNameRule; }
    CWString GetDirectoryRule(bool, bool) override { return strDirectoryRule; }
    // Public, so that each case can change the rule between two calls on the same object.
    CWString strNameRule = u"[Artist] - [Name]";
    // With this directory rule no subfolder is added: the expected paths lie directly in the base
    // folder.
    CWString strDirectoryRule = u"[EMPTY]";

private:
    CWString m_strBase;
};

TEST_F(DownloadQueueTest, ADownloadIsNamedByItsOwnNameOrByTheRulesWithDiscAndTrack)
{
    const CWString strBase = CWString::FromUtf8(HomePath().string());
    CFixedNamingRules rules(strBase);
    // Without a record there is nothing to fill a rule with, so the default name comes back alone,
    // without the base folder.
    EXPECT_EQ(GetDownloadFilename(nullptr, rules, true, true, u"MediaFile", false, false), u"MediaFile");
    CMediaFile* pRecord = MakeRecord("http://example.invalid/song.mp3");
    {
        CScopedLock lock(GetHVDB()->GetLock());
        (void)pRecord->SetString(u"Artist", u"Band", false);
        (void)pRecord->SetString(u"Name", u"Song", false);
        (void)pRecord->SetString(u"File Type", u"mp3", false);
        (void)pRecord->SetString(u"Disc #", u"2", false);
        (void)pRecord->SetString(u"Track #", u"5", false);
    }
    // Disc 2 and track 5 give the prefix "Disc 2 - 05 - ", the track padded to two digits. In the
    // second case the rule writes the 05 itself, so only "Disc 2 - " goes in front and the track
    // is not named twice. The ending comes from File Type.
    const struct {
        const char* pszWhat;
        const char16_t* pszNameRule;
        bool bPrefix;
        const char* pszName;
    } kCases[] = {
        {"disc and track go in front", u"[Artist] - [Name]", true, "Disc 2 - 05 - Band - Song.mp3"},
        {"a rule with the track gets the disc only", u"[Track #] [Name]", true, "Disc 2 - 05 Song.mp3"},
        {"without the prefix the rule alone", u"[Artist] - [Name]", false, "Band - Song.mp3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        rules.strNameRule = c.pszNameRule;
        EXPECT_EQ(GetDownloadFilename(pRecord, rules, true, c.bPrefix, u"MediaFile", false, false).ToUtf8(),
                  (HomePath() / c.pszName).string());
    }
    // A name of its own wins over the rules, made safe as a path.
    const std::string strOwn = (HomePath() / "own").string();
    // The question mark and the asterisk each become an underscore, while the slashes that
    // separate the folders stay.
    pRecord->CPropertyObject::SetString(kDownloadFilenameProperty, CWString::FromUtf8(strOwn + "/a?b*.mp3"));
    // The sixth argument, true only in this call, is what has the folder "own" made.
    EXPECT_EQ(GetDownloadFilename(pRecord, rules, true, true, u"MediaFile", true, false).ToUtf8(),
              strOwn + "/a_b_.mp3");
    EXPECT_TRUE(fs::is_directory(strOwn)) << "the folder is made when asked";
}

TEST(PlayWhileDownloadingTest, PlayStartsOnceEnoughHasArrivedForTheRest)
{
    struct SCase {
        int64_t nElapsed;
        double dDuration;
        float fProgress;
        bool bStart;
        const char* pszWhy;
    };
    // The rate is duration times progress over elapsed time. At 880 s, 444 s of media are there at
    // about 0.5 a second; the other 156 s need about 309 s, less than 80 % of 444, which is 355.
    // At 800 s the rest needs about 401 s against a limit of 320, so play waits. The first two
    // cases show that exactly 10 % is not yet enough.
    const SCase kCases[] = {
        {15, 600, 0.10f, false, "4 s of media a second, but only 10 %"},
        {16, 600, 0.11f, true, "4 s of media a second past 10 %"},
        {6, 600, 0.5f, false, "never in the first 6 s"},
        {800, 600, 0.666f, false, "0.5 s a second: the rest would take too long"},
        {880, 600, 0.74f, true, "0.5 s a second: the rest takes less than 80 % of what is there"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(ShouldPlayWhileDownloading(c.nElapsed, c.dDuration, c.fProgress), c.bStart);
    }
}

} // namespace

namespace {

TEST(DownloadTimeRemainingTest, HoursMinutesOrTheDurationForm)
{
    EXPECT_EQ(FormatTimeRemaining(3 * 3600), u"Time remaining: 3 hours");
    EXPECT_EQ(FormatTimeRemaining(30 * 60), u"Time remaining: 30 minutes");
    // The expected text is built with FormatDuration2, so this checks which form is chosen for 90
    // seconds and not how that form is laid out.
    EXPECT_EQ(FormatTimeRemaining(90), u"Time remaining: " + FormatDuration2(90));
    // A negative number stands for an unknown time and gives an empty text, without even the
    // label.
    EXPECT_EQ(FormatTimeRemaining(-1), u"") << "no estimate, no text";
}

} // namespace
