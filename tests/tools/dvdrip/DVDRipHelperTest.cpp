// DVD rip completion: the copy job's reports reach the command bus from the UI thread, a
// failed rip deletes what it wrote, and a finished rip brings its main file into the library
// with the DVD entry's fields and picture and ejects only the drive it read from.

#include <thread>

#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "tools/dvdrip/DVDRipHelper.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// One call of the notifier as the test heard it. The thread id is kept so that a test can tell a
// call made on its own thread from one made on the copy thread.
struct SHeardCommand {
    int nCode;
    intptr_t nParam;
    std::thread::id thread;
};
// Global because the notifier lambda in SetUp captures nothing. It has no lock, so WaitForCommand
// and Heard may read it only while the notifier runs on the thread that pumps the queue. It
// outlives each fixture, so SetUp empties it.
std::vector<SHeardCommand> g_aHeard;

// Copies nothing: it answers the helper's questions from three plain fields. A test fills them
// before it moves the job into BeginRip, because the helper owns the job from then on.
class CTestCopyJob final : public IDVDCopyJob {
public:
    void Stop(bool) override {}
    std::vector<CWString> GetWrittenFiles() const override { return m_aWritten; }
    CWString GetMainFile() const override { return m_strMain; }
    CWString GetSourceDrive() const override { return m_strDrive; }

    std::vector<CWString> m_aWritten;
    CWString m_strMain;
    CWString m_strDrive;
};

class DVDRipHelperTest : public CLibraryToolTest {
protected:
    void SetUp() override
    {
        CLibraryToolTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // Makes the test's thread the UI thread, so a posted report waits in the queue until
        // WaitForCommand pumps it.
        ASSERT_TRUE(AttachUiThread());
        g_aHeard.clear();
        CHVDVDRipHelper::SetNotifier([](int nCode, intptr_t nParam) {
            g_aHeard.push_back({nCode, nParam, std::this_thread::get_id()});
        });
        // Records the drive instead of opening one and reports success. The lambda holds this
        // fixture's pointer, so TearDown has to replace it before the fixture is destroyed.
        CHVDVDRipHelper::SetDriveEjector([this](const CWString& strDrive) {
            m_astrEjected.push_back(strDrive.ToUtf8());
            return true;
        });
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: both hooks go first, then the thread and the settings key, and
        // the base fixture last.
        CHVDVDRipHelper::SetDriveEjector(nullptr);
        CHVDVDRipHelper::SetNotifier(nullptr);
        DetachUiThread();
        ClosePreferencesKey();
        CLibraryToolTest::TearDown();
    }
    // Runs the UI thread's queue until a command with the code arrived.
    bool WaitForCommand(int nCode)
    {
        // Up to 5000 rounds with a 2 ms sleep each, so a command that does not come fails the test
        // after at least ten seconds instead of hanging it.
        for (int i = 0; i < 5000; ++i) {
            MSG msg;
            // The queue is drained before the list is searched. A command that is already posted
            // is found in the first round without a sleep, and surplus commands queued with it
            // show up in Heard as well.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            for (const SHeardCommand& heard : g_aHeard)
                if (heard.nCode == nCode)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Leaves out the thread id so that the whole list can be compared at once, which also catches
    // an extra command or a wrong order.
    std::vector<std::pair<int, intptr_t>> Heard() const
    {
        std::vector<std::pair<int, intptr_t>> aHeard;
        for (const SHeardCommand& heard : g_aHeard)
            aHeard.emplace_back(heard.nCode, heard.nParam);
        return aHeard;
    }
    // A failed ASSERT returns from this function only, so the calling test is marked as failed but
    // runs on.
    static void SetOption(int nId, int nValue) { ASSERT_TRUE(GetSettingsHelper().Set(nId, nValue)); }

    std::vector<std::string> m_astrEjected;
};

TEST_F(DVDRipHelperTest, ProgressIsRoundedToTheNearestPercent)
{
    // 0.996 is 99.6 percent and becomes 100, while 0.994 is 99.4 and becomes 99. Cutting off the
    // fraction would give 99 for both.
    const std::pair<float, int> kCases[] = {{0.996f, 100}, {0.994f, 99}, {0.0f, 0}, {0.5f, 50}, {1.0f, 100}};
    for (const auto& [fFraction, nPercent] : kCases)
        EXPECT_EQ(nPercent, CHVDVDRipHelper::PercentOf(fFraction)) << fFraction;
    EXPECT_EQ(CWString(u"Ripping - Get Cover Art After Ripping"), CSettingsHelper::GetName(kRipGetCoverArtOption));
    EXPECT_EQ(CWString(u"Ripping - Eject After Ripping"), CSettingsHelper::GetName(kRipEjectOption));
}

TEST_F(DVDRipHelperTest, TheCopyThreadsReportsArePostedToTheUiThread)
{
    CHVDVDRipHelper helper;
    helper.BeginRip(std::make_unique<CTestCopyJob>(), nullptr);
    std::thread copier([&] {
        helper.SetStatusCode(3);
        helper.OnProgress(0.996f);
    });
    // Joined before the checks, so nothing below races with the copy thread.
    copier.join();
    // Nothing has pumped the queue yet, so an entry here could only come from a direct call on the
    // copy thread.
    EXPECT_TRUE(g_aHeard.empty()) << "the copy thread sent to the window itself";
    // The status code can be read at once, without the queue, and the list compared below shows
    // that it sends no command of its own.
    EXPECT_EQ(3, helper.GetStatusCode());
    ASSERT_TRUE(WaitForCommand(HVC_DVD_RIP_PROGRESS));
    EXPECT_EQ((std::vector<std::pair<int, intptr_t>>{{HVC_DVD_RIP_PROGRESS, 100}}), Heard());
    EXPECT_EQ(std::this_thread::get_id(), g_aHeard.front().thread);
}

TEST_F(DVDRipHelperTest, AFailedRipDeletesEveryWrittenFileAndSaysSoWithTheError)
{
    auto spJob = std::make_unique<CTestCopyJob>();
    const fs::path out = HomePath() / "DVD";
    // The files really exist and are reported as written, so their absence at the end shows a
    // deletion.
    for (const char* pszName : {"VIDEO_TS.IFO", "VTS_01_1.VOB"}) {
        Write(out / pszName, "data");
        spJob->m_aWritten.push_back(Utf(out / pszName));
    }
    spJob->m_strDrive = u"/dev/sr0";
    // Ejecting is on and a drive is named, so the empty eject list at the end is due to the
    // failure alone.
    SetOption(kRipEjectOption, 1);
    CHVDVDRipHelper helper;
    helper.BeginRip(std::move(spJob), nullptr);
    // The code 5 comes back as the command's parameter. The thread is joined at once, so only the
    // posted command is left to wait for.
    std::thread([&] { helper.OnFinished(5); }).join();
    ASSERT_TRUE(WaitForCommand(HVC_DVD_RIP_FAILED));
    EXPECT_EQ((std::vector<std::pair<int, intptr_t>>{{HVC_DVD_RIP_FAILED, 5}}), Heard());
    EXPECT_FALSE(fs::exists(out / "VIDEO_TS.IFO"));
    EXPECT_FALSE(fs::exists(out / "VTS_01_1.VOB"));
    EXPECT_TRUE(m_astrEjected.empty());
}

TEST_F(DVDRipHelperTest, AFinishedRipAddsItsMainFileWithTheSourceEntrysFieldsAndEjectsItsDrive)
{
    const CMediaInfoArray songs = ImportSongs(1);
    ASSERT_EQ(1, songs.GetCount());
    CMediaFile* pSource = FileMap()->GetFile(songs.GetKeyAt(0));
    ASSERT_TRUE(pSource->SetString(kFieldImageFile, u"/covers/dvd.jpg", false));
    ASSERT_TRUE(pSource->SetString(u"Genre", u"Documentary", false));
    // A drive is ejected only when the option is on and the job names a drive; the second and
    // third rows each take away one of the two.
    const struct {
        const char* pszDrive;
        int nEject;
        std::vector<std::string> aEjected;
    } kCases[] = {
        {"/dev/sr1", 1, {"/dev/sr1"}},
        {"", 1, {}},
        {"/dev/sr1", 0, {}},
    };
    int nRip = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.pszDrive) + " eject " + std::to_string(c.nEject));
        // Without this, WaitForCommand would find the completion of the row before and return at
        // once.
        g_aHeard.clear();
        m_astrEjected.clear();
        SetOption(kRipEjectOption, c.nEject);
        // Each row gets its own folder, Rip1 to Rip3, so Find cannot return the record an earlier
        // row added.
        const fs::path main = HomePath() / ("Rip" + std::to_string(++nRip)) / "movie.mp3";
        Write(main, Mp3("Movie"));
        auto spJob = std::make_unique<CTestCopyJob>();
        spJob->m_strMain = Utf(main);
        spJob->m_aWritten = {Utf(main)};
        spJob->m_strDrive = CWString::FromUtf8(c.pszDrive);
        CHVDVDRipHelper helper;
        helper.BeginRip(std::move(spJob), &songs);
        std::thread([&] { helper.OnFinished(0); }).join();
        ASSERT_TRUE(WaitForCommand(HVC_DVD_RIP_COMPLETE));
        EXPECT_EQ((std::vector<std::pair<int, intptr_t>>{{HVC_DVD_RIP_COMPLETE, 0}}), Heard());
        CMediaFile* pRecord = Find(main);
        ASSERT_NE(nullptr, pRecord);
        // The source entry's fields are taken over, but the record keeps the name of the ripped
        // file.
        EXPECT_EQ(Utf(main), pRecord->GetString(kFieldFilename));
        EXPECT_EQ(CWString(u"Documentary"), pRecord->GetString(u"Genre"));
        EXPECT_EQ(CWString(u"/covers/dvd.jpg"), pRecord->GetString(kFieldImageFile));
        EXPECT_EQ(c.aEjected, m_astrEjected);
    }
}

TEST_F(DVDRipHelperTest, AFileTheLibraryListedKeepsItsImageAndAVanishedMainFileOnlyCompletes)
{
    const CMediaInfoArray songs = ImportSongs(2);
    CMediaFile* pSource = FileMap()->GetFile(songs.GetKeyAt(0));
    ASSERT_TRUE(pSource->SetString(kFieldImageFile, u"/covers/dvd.jpg", false));
    CMediaFile* pListed = FileMap()->GetFile(songs.GetKeyAt(1));
    ASSERT_TRUE(pListed->SetString(kFieldImageFile, u"/covers/earlier.jpg", false));
    SetOption(kRipEjectOption, 0);
    {
        auto spJob = std::make_unique<CTestCopyJob>();
        spJob->m_strMain = pListed->GetString(kFieldFilename);
        // The source list holds only the first song, so the ripped file, which is the second, is
        // not its own source.
        CMediaInfoArray source(songs.GetDatabase());
        source.Append(songs.GetKeyAt(0));
        CHVDVDRipHelper helper;
        helper.BeginRip(std::move(spJob), &source);
        // Called on the UI thread this time; the test still waits for the command as it does for a
        // report from another thread.
        helper.OnFinished(0);
        ASSERT_TRUE(WaitForCommand(HVC_DVD_RIP_COMPLETE));
        EXPECT_EQ(CWString(u"/covers/earlier.jpg"), pListed->GetString(kFieldImageFile));
    }
    // The completion heard in the first half would otherwise satisfy the wait below.
    g_aHeard.clear();
    auto spJob = std::make_unique<CTestCopyJob>();
    spJob->m_strMain = Utf(HomePath() / "gone" / "movie.mpg");
    spJob->m_strDrive = u"/dev/sr0";
    // With the option on and a drive named, only the missing main file can explain why nothing is
    // ejected.
    SetOption(kRipEjectOption, 1);
    const int nRecords = FileMap()->GetCount();
    CHVDVDRipHelper helper;
    helper.BeginRip(std::move(spJob), &songs);
    helper.OnFinished(0);
    ASSERT_TRUE(WaitForCommand(HVC_DVD_RIP_COMPLETE));
    EXPECT_EQ((std::vector<std::pair<int, intptr_t>>{{HVC_DVD_RIP_COMPLETE, 0}}), Heard());
    EXPECT_EQ(nRecords, FileMap()->GetCount());
    EXPECT_TRUE(m_astrEjected.empty());
}

} // namespace
