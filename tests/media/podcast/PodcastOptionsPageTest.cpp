// The Options page "Podcast": the engine's values in the page's units, the bounds and the
// reverting of number rows, the "Keep Orphan Episodes" choice for stored limits and what a
// choice stores, the download folder, and that OK writes back only what the user changed.

#include "media/podcast/PodcastOptionsPage.h"

#include <gtest/gtest.h>

#include "../../ui/framework/KitTestSupport.h"
#include "media/podcast/Podcast.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "ui/main/editors/PodcastPresets.h"

namespace {

// Drives the podcast options page the way a user would. A test sets engine values in m_podcast,
// lets Show() build the page over them, edits rows through Type() or a property notice, then calls
// OnOK and reads m_podcast back. Until OnOK an edit lives in the page's rows and values, so
// assertions on shown text come before it and assertions on stored limits after it. The group and
// label texts are keys as well: RowPath joins them into the path by which a row is found, so they
// must match the page's own texts exactly.
constexpr char16_t kDownloading[] = u"Downloading New Episodes";
constexpr char16_t kDeleting[] = u"Deleting Old Episodes";
constexpr char16_t kDownloads[] = u"Allow up to %s simultaneous downloads";
constexpr char16_t kTries[] = u"Attempt each download at most %s times";
constexpr char16_t kCheck[] = u"Check for new episodes every %s min";
constexpr char16_t kFree[] = u"Stop Downloading when less than %s GB free";
constexpr char16_t kTotal[] = u"Delete when all episodes exceed %s GB";
constexpr char16_t kKeep[] = u"Keep Orphan Episodes";

class PodcastOptionsPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // The podcast here never reads a configuration, so its download settings are given their
        // defaults before a test changes single ones.
        ResetPodcastDownloadSettings(m_podcast.downloadSettings);
    }
    void TearDown() override
    {
        // The responder may hold references to locals of a test that has already returned, so it
        // is dropped before anything else is torn down.
        SetFileDialogResponder(nullptr);
        // The page goes before the parent window it was created in, and Pump then handles what the
        // two left queued while the preferences are still open.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Call it after m_podcast is prepared, since the page takes its values from there. A failed
    // creation is reported with EXPECT because gtest's ASSERT macros need a function returning
    // void.
    CPropertiesPodcastDlg& Show()
    {
        m_spPage = MakeVXWnd<CPropertiesPodcastDlg>(&m_podcast);
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    // The user types the text into a number row and ends the edit.
    void Type(const char16_t* pszGroup, const char16_t* pszLabel, const CWString& strText)
    {
        const CWString strPath = CPropertiesPodcastDlg::RowPath(pszGroup, pszLabel);
        // Setting the text alone is not the end of an edit. The notice that follows makes the page
        // parse the text, bound it or put the old value back.
        m_spPage->GetRows().SetRowValueText(strPath, strText);
        (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeEdited, strPath);
    }
    std::string Shown(const char16_t* pszGroup, const char16_t* pszLabel)
    {
        CWString strValue;
        (void)m_spPage->GetRows().GetRowValueText(CPropertiesPodcastDlg::RowPath(pszGroup, pszLabel), strValue, 1);
        return strValue.ToUtf8();
    }

    CPodcast m_podcast;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesPodcastDlg> m_spPage;
};

} // namespace

TEST_F(PodcastOptionsPageTest, TheEnginesDefaultsShowInThePagesUnits)
{
    CPropertiesPodcastDlg& page = Show();
    const CPropertiesPodcastDlg::SValues& values = page.GetValues();
    EXPECT_EQ(values.nCheckMinutes, 60);
    EXPECT_EQ(values.nRetryMinutes, 5);
    EXPECT_EQ(values.nTries, 3);
    EXPECT_EQ(values.nFreeGigabytes, 1);
    EXPECT_EQ(values.nDownloads, 2);
    // Megabytes are shown in gigabytes of 1024, rounded to the nearest: 977 is what 1000000 MB
    // gives, as 1000000 / 1024 is about 976.6.
    EXPECT_EQ(values.nTotalGigabytes, 977);
    EXPECT_EQ(Shown(kDeleting, kKeep), "All Episodes");
    EXPECT_EQ(Shown(kDownloading, kCheck), "60");
}

TEST_F(PodcastOptionsPageTest, NumberRowsAreBoundedAndTextThatIsNoNumberReverts)
{
    // Exactly one and a half gigabytes, so the half is rounded up and the row shows 2.
    m_podcast.min_free_disk = 1536;
    CPropertiesPodcastDlg& page = Show();
    EXPECT_EQ(page.GetValues().nFreeGigabytes, 2);
    struct SCase {
        const char16_t* pszLabel;
        const char16_t* pszTyped;
        const char* pszShown;
    };
    // Numbers out of range are moved to the nearest bound (25 to 20, 0 to 1, 20000 to 10080),
    // while text with a stray letter, a minus sign or too many digits for an int brings back the
    // previous value. The order matters: the cases share one page, so 20000 must come last for the
    // check row, or the reverts would show 10080 instead of 60.
    const SCase aCases[] = {
        {kDownloads, u"25", "20"},      {kTries, u"0", "1"},         {kCheck, u"12x", "60"}, {kCheck, u"-5", "60"},
        {kCheck, u"99999999999", "60"}, {kCheck, u"20000", "10080"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(CWString(c.pszTyped).ToUtf8());
        Type(kDownloading, c.pszLabel, c.pszTyped);
        EXPECT_EQ(Shown(kDownloading, c.pszLabel), c.pszShown);
    }
    // 1536 MB showed as 2 GB; once the user changes it, it goes back in whole gigabytes.
    Type(kDownloading, kFree, u"3");
    // The detour over 3 makes this a change although the row ends on the 2 it began with, so 2 *
    // 1024 = 2048 is stored rather than 1536 kept.
    Type(kDownloading, kFree, u"2");
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(m_podcast.max_download_threads, 20u);
    // The worker limit is derived from the download count, half as many again: 20 gives 30, and 3
    // gives 4.5, rounded up to 5.
    EXPECT_EQ(m_podcast.max_total_threads, 30u);
    EXPECT_EQ(m_podcast.downloadSettings.GetInt(u"max_tries"), 1);
    // The row counts minutes and the setting seconds, hence the factor of 60.
    EXPECT_EQ(m_podcast.downloadSettings.GetInt(u"refresh_interval"), 10080 * 60);
    EXPECT_EQ(m_podcast.min_free_disk, 2048u);
    EXPECT_EQ(CPropertiesPodcastDlg::WorkerLimit(3), 5);
}

TEST_F(PodcastOptionsPageTest, OkWritesBackOnlyWhatTheUserChanged)
{
    // None of these values is a whole number of the page's units: 1000 and 1500 MB both show as 1
    // GB and 90 s as 2 min. Writing the shown numbers back would alter them all.
    m_podcast.min_free_disk = 1000;
    m_podcast.max_total_disk = 1500;
    m_podcast.downloadSettings.Set(u"refresh_interval", 90);
    m_podcast.max_total_threads = 7;
    m_podcast.dirty = 0;
    CPropertiesPodcastDlg& page = Show();
    Type(kDeleting, kTotal, u"1");
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(m_podcast.min_free_disk, 1000u) << "1000 MB is not rounded to 1024";
    EXPECT_EQ(m_podcast.downloadSettings.GetInt(u"refresh_interval"), 90) << "90 s is not rounded to 120";
    EXPECT_EQ(m_podcast.max_total_threads, 7u) << "the worker limit follows only a changed download count";
    EXPECT_EQ(m_podcast.max_total_disk, 1500u) << "1 GB typed over the shown 1 GB is no change";
    // OK marks the podcast as dirty even though the limits checked above kept their values.
    EXPECT_EQ(m_podcast.dirty, 1);
}

TEST_F(PodcastOptionsPageTest, TheKeepChoiceStandsForTheStoredLimitsAndAChoiceStoresItsOwn)
{
    struct SCase {
        uint32_t nCount;
        uint32_t nMegabytes;
        uint32_t nDays;
        const char* pszShown;
    };
    // The first and last rows show that limits at or above those of "All Episodes" count as no
    // limit. 4000000000 does not fit a signed 32-bit int, so the comparison has to stay unsigned.
    // In the fourth row a count of 0 decides, whatever the 150 MB would allow.
    const SCase aCases[] = {
        {1000, 1000000, 1000, "All Episodes"},
        {10, kPodcastNoLimit, kPodcastNoLimit, "10 Newest Episodes"},
        {kPodcastNoLimit, kPodcastNoLimit, 30, "30 Days"},
        {0, 150, kPodcastNoLimit, "None of the Episodes"},
        {4000000000u, 4000000000u, 4000000000u, "All Episodes"},
    };
    for (const SCase& c : aCases) {
        const int nChoice = FindPodcastKeepChoice(c.nCount, c.nMegabytes, c.nDays);
        EXPECT_EQ(CWString(GetEpisodeKeepPresets()[size_t(nChoice)].pszName).ToUtf8(), c.pszShown);
    }
    CPropertiesPodcastDlg& page = Show();
    const CWString strKeep = CPropertiesPodcastDlg::RowPath(kDeleting, kKeep);
    // A choice row takes the number of its entry, not a text, and is reported with the Changed
    // notice instead of Edited. Entry 10 stands for 2000 MB, and storing it sets the count and the
    // days to no limit too.
    page.GetRows().SetRowValueNumber(strKeep, 10);
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, strKeep);
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(m_podcast.max_orphaned_episodes, kPodcastNoLimit);
    EXPECT_EQ(m_podcast.max_orphaned_disk, 2000u);
    EXPECT_EQ(m_podcast.max_orphaned_days, kPodcastNoLimit);
}

TEST_F(PodcastOptionsPageTest, TheRepositoryIsChosenWithTheFolderPickerAndACancelKeepsIt)
{
    m_podcast.repository = u"/srv/podcasts/";
    CPropertiesPodcastDlg& page = Show();
    const CWString strRepository = CPropertiesPodcastDlg::RowPath(u"Podcast Directory", u"Repository");
    std::u16string strStart;
    std::u16string strAnswer;
    // The lambda captures by reference, so one responder serves both rounds: with strAnswer still
    // empty it cancels, and once a path is assigned it chooses that.
    SetFileDialogResponder([&](const SFileDialogRequest& request) {
        strStart = request.m_strFolder;
        SFileDialogAnswer answer;
        answer.m_bChosen = !strAnswer.empty();
        if (answer.m_bChosen)
            answer.m_astrPaths.push_back(strAnswer);
        return answer;
    });
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRepository);
    EXPECT_EQ(strStart, u"/srv/podcasts/");
    // Read from the page before OK, which shows that the cancel did not clear the pending value.
    EXPECT_EQ(page.GetValues().strFolder, CWString(u"/srv/podcasts/"));
    strAnswer = u"/media/big/podcasts";
    (void)page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRepository);
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(m_podcast.repository, CWString(u"/media/big/podcasts"));
}
