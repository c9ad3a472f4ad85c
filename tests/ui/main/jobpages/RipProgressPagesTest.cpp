// The rip progress pages: the delayed start on the clock, the DVD ripper's reports, a failed
// start told as a failure, the CD ripper's reports, the cancel question, restart and retry.

#include "ui/main/jobpages/RipProgressPages.h"
#include "JobPagesTestSupport.h"
#include "system/settings/SettingsHelper.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/RipStartPage.h"

namespace job_test {
namespace {

// Plays the part of the DVD and CD rippers against their progress pages. A test shows a page in
// the rip pane, moves the clock past the first second, calls Start, then changes the fake ripper
// and sends a notice so that the page reads it again. What the page did is read from its items,
// from the calls the fakes recorded and from whether the pane is still there. Page changes and
// closes may wait in the message queue, so Pump comes before the pane is looked up.
class RipProgressPagesTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        // Collects the playlist ids instead of opening a view. The hook captures this, so it must
        // not be called after the fixture is gone.
        JobServices().fnShowPlaylistView = [this](int nId) { m_anShownPlaylists.push_back(nId); };
    }
    CActionWindowPageDVDRipProgress* ShowDVD()
    {
        return Show<CActionWindowPageDVDRipProgress>(kRipPageName, u"DVD Rip Progress");
    }
    CActionWindowPageCDRipProgress* ShowCD()
    {
        return Show<CActionWindowPageCDRipProgress>(kRipPageName, u"CD Rip Progress");
    }
    static void SetShowRecentlyRipped(bool bOn)
    {
        // Finds the setting by walking all ids and comparing names. A name that matches nothing
        // changes nothing, so this text must stay equal to the setting's name.
        for (int nId = 0; nId < CSettingsHelper::kCount; ++nId)
            if (CSettingsHelper::GetName(nId) == u"Ripping - Show Recently Ripped Playlist After Ripping")
                GetSettingsHelper().SetInt(nId, bOn ? 1 : 0);
    }

    std::vector<int> m_anShownPlaylists;
};

TEST_F(RipProgressPagesTest, AStartInTheFirstSecondWaitsForTheTimer)
{
    auto* pPage = ShowDVD();
    ASSERT_NE(nullptr, pPage);
    Advance(400);
    // The page is 400 ms old here, so Start only shows the waiting text and the ripper is not
    // called yet.
    pPage->Start();
    EXPECT_EQ(0, m_dvdRips.m_nStarts);
    EXPECT_EQ("Initializing for rip...", Text(pPage->GetStatusItem()));
    // The timer fires at 900 ms: still too young, so it waits once more.
    Advance(500);
    EXPECT_EQ(0, m_dvdRips.m_nStarts);
    // This brings the page to 1400 ms, past its first second, and the waiting start goes through
    // exactly once.
    Advance(500);
    EXPECT_EQ(1, m_dvdRips.m_nStarts);
    EXPECT_EQ("Cancel", pPage->GetButtonText().ToUtf8());
    // Started a second later, it starts at once.
    auto* pCD = ShowCD();
    ASSERT_NE(nullptr, pCD);
    Advance(1000);
    pCD->Start();
    // Nothing moves the clock or pumps messages after Start, so the call must have been made
    // inside Start itself.
    EXPECT_EQ(std::vector<std::string>{"start"}, m_cdRips.m_astrCalls);
}

TEST_F(RipProgressPagesTest, TheCDPageWaitsToStartWithItsOwnStatusLine)
{
    auto* pPage = ShowCD();
    ASSERT_NE(nullptr, pPage);
    pPage->Start();
    EXPECT_EQ("Initializing for rip...", Text(pPage->GetRipStatusItem()));
    EXPECT_EQ("", Text(pPage->GetSecondLineItem()));
    EXPECT_TRUE(m_cdRips.m_astrCalls.empty());
    // Start came at age 0, so the page is exactly 1000 ms old at the end of this step, and that
    // already counts as old enough.
    Advance(1000);
    EXPECT_EQ(std::vector<std::string>{"start"}, m_cdRips.m_astrCalls);
}

TEST_F(RipProgressPagesTest, AFailedDVDStartIsAFailureWithItsReasonNotACancel)
{
    // The refusal text must be set before Start, because the page shows the reason of the failed
    // start in its title line.
    m_dvdRips.m_strRefusal = u"No DVD in the drive.";
    auto* pPage = ShowDVD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    // Lets posted messages run first: a close that was posted by mistake would take the pane away
    // before the last check looks for it.
    Pump();
    EXPECT_EQ("DVD rip failed.", Text(pPage->GetStatusItem()));
    EXPECT_EQ("No DVD in the drive.", Text(pPage->GetTitleItem()));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    EXPECT_NE(nullptr, m_spActions->FindPane(kRipPageName)) << "the failure stays to be read";
}

TEST_F(RipProgressPagesTest, TheDVDPageFollowsItsRipperToTheEnd)
{
    // Set explicitly, so that the empty playlist list after the completion does not depend on the
    // setting's default.
    SetShowRecentlyRipped(false);
    auto* pPage = ShowDVD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    Notify(kNotifyDVDRipStarted);
    EXPECT_EQ("Title 1", Text(pPage->GetTitleItem()));
    EXPECT_EQ("Starting...", Text(pPage->GetStatusItem()));
    // A report above the range is cut to it: 140 leaves the bar at 100.
    Notify(kNotifyDVDRipProgress, 140);
    EXPECT_EQ(100, pPage->GetBarPosition());
    EXPECT_EQ("Encoding", Text(pPage->GetStatusItem()));
    m_dvdRips.m_strSecond = u"";
    // The bar follows the ripper downwards too, from 100 to 60, while the status text stays.
    Notify(kNotifyDVDRipProgress, 60);
    EXPECT_EQ(60, pPage->GetBarPosition());
    EXPECT_EQ("Encoding", Text(pPage->GetStatusItem())) << "an empty second text keeps the line";
    // The pane's Close asks; No keeps the rip.
    m_nAnswer = IDNO;
    // 0 refuses the close, and the ripper must not have been told to cancel.
    EXPECT_EQ(0, pPage->ConfirmClose());
    EXPECT_EQ(0, m_dvdRips.m_nCancels);
    // The button asks too and the page waits for the ripper's end.
    m_nAnswer = IDYES;
    pPage->OnItemClicked(0, pPage->GetButton());
    Pump();
    // Yes cancels once, but the pane stays because the ripper has not reported its end yet.
    EXPECT_EQ(1, m_dvdRips.m_nCancels);
    EXPECT_EQ("Canceling", Text(pPage->GetStatusItem()));
    EXPECT_NE(nullptr, m_spActions->FindPane(kRipPageName));
    m_dvdRips.m_bRunning = false;
    Notify(kNotifyDVDRipComplete);
    EXPECT_EQ("Complete.", Text(pPage->GetStatusItem()));
    // The default passed here is 0, so a missing value fails the check. The status line has to be
    // enabled, since it is clicked next to rip again.
    EXPECT_EQ(1, pPage->GetStatusItem()->GetInt(u"Enabled", 0));
    EXPECT_TRUE(m_anShownPlaylists.empty()) << "the setting is off";
    // The status line rips again.
    pPage->OnItemClicked(1, pPage->GetStatusItem());
    // The page is long past its first second, so this start needs no timer.
    EXPECT_EQ(2, m_dvdRips.m_nStarts);
    Notify(kNotifyDVDRipEnded, 1);
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kRipPageName));
}

TEST_F(RipProgressPagesTest, TheCDPageShowsSpeedStatusAndCompletion)
{
    // With the setting on, the completion below has to show the playlist of recent rips.
    SetShowRecentlyRipped(true);
    auto* pPage = ShowCD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    Notify(kNotifyRipStarted);
    m_cdRips.m_nProgress = 40;
    // 4.25 lies halfway between 4.2 and 4.3. The label has one decimal and reads 4.2x.
    m_cdRips.m_dSpeed = 4.25;
    Notify(kNotifyRipProgress);
    EXPECT_EQ(40, pPage->GetBarPosition());
    EXPECT_EQ("4.2x", Text(pPage->GetSpeedItem()));
    EXPECT_EQ("Ripping 3 tracks", Text(pPage->GetRipStatusItem()));
    EXPECT_EQ("1 of 3 tracks processed", Text(pPage->GetSecondLineItem()));
    m_cdRips.m_dSpeed = 0;
    Notify(kNotifyRipProgress);
    EXPECT_EQ("4.2x", Text(pPage->GetSpeedItem())) << "no speed keeps the label";
    Notify(kNotifyRipComplete);
    EXPECT_EQ("Complete.\r\nInsert another CD or click Close.", Text(pPage->GetRipStatusItem()));
    EXPECT_EQ("Click here to restart ripping", Text(pPage->GetSecondLineItem()));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    // The last reported progress was 40, so it is the completion itself that fills the bar.
    EXPECT_EQ(100, pPage->GetBarPosition());
    EXPECT_EQ(std::vector<int>{-1004}, m_anShownPlaylists);
    // The restart link empties the rip list, fills it from the disc and starts again.
    m_cdRips.m_astrCalls.clear();
    pPage->OnItemClicked(2, pPage->GetSecondLineItem());
    // The order matters: clearing after filling would throw away the tracks just read from the
    // disc.
    EXPECT_EQ((std::vector<std::string>{"clear", "fill", "restart"}), m_cdRips.m_astrCalls);
    // The "x" is a marker. An unknown query returns 0 and must leave the caller's text alone,
    // while query 0 returns 1 and writes the auto-rip state.
    CWString strValue = u"x";
    EXPECT_EQ(0, pPage->QueryValue(1, 0, 0, strValue));
    EXPECT_EQ("x", strValue.ToUtf8());
    m_cdRips.m_bAutoRip = true;
    EXPECT_EQ(1, pPage->QueryValue(0, 0, 0, strValue));
    EXPECT_EQ("1", strValue.ToUtf8());
}

TEST_F(RipProgressPagesTest, ANewDiscCheckSeesTheShownRipPaneAndWhetherItsRipGoesOnByItself)
{
    // The query has three answers: nullopt when no rip pane is shown, false when one is shown that
    // will not go on by itself, and true when it will.
    EXPECT_EQ(std::nullopt, QueryShownRipPageAutoRip(nullptr));
    MakeActions();
    EXPECT_EQ(std::nullopt, QueryShownRipPageAutoRip(m_spActions.get()));
    ASSERT_NE(nullptr, Show<CActionWindowPageStartRip>(kRipPageName, u""));
    // The start page gives no answer.
    EXPECT_EQ(std::optional<bool>(false), QueryShownRipPageAutoRip(m_spActions.get()));
    ASSERT_NE(nullptr, ShowCD());
    EXPECT_EQ(std::optional<bool>(false), QueryShownRipPageAutoRip(m_spActions.get()));
    // Changed while the page is already shown, so the answer has to be asked of the ripper at
    // query time and not kept from the page's creation.
    m_cdRips.m_bAutoRip = true;
    EXPECT_EQ(std::optional<bool>(true), QueryShownRipPageAutoRip(m_spActions.get()));
}

TEST_F(RipProgressPagesTest, ACancelledCDRipClosesAndNeverSaysFailed)
{
    auto* pPage = ShowCD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    m_nAnswer = IDNO;
    EXPECT_EQ(0, pPage->ConfirmClose());
    EXPECT_FALSE(m_cdRips.m_bCancelled);
    m_nAnswer = IDYES;
    EXPECT_EQ(1, pPage->ConfirmClose());
    EXPECT_TRUE(m_cdRips.m_bCancelled);
    EXPECT_EQ("Cancelling...", Text(pPage->GetRipStatusItem()));
    // The close is posted: the page's texts can be read before it goes.
    SendHVCommandArgs(kNotifyRipEnded);
    // The same notice without a cancel means a failure, as the next test shows. The Yes given
    // earlier turns it into "Rip cancelled." and keeps the error text off the first line.
    EXPECT_EQ("Rip cancelled.", Text(pPage->GetSecondLineItem()));
    EXPECT_EQ("Cancelling...", Text(pPage->GetRipStatusItem()));
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kRipPageName));
}

TEST_F(RipProgressPagesTest, AFailedCDRipShowsTheErrorAndStays)
{
    auto* pPage = ShowCD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    Notify(kNotifyRipEnded);
    EXPECT_EQ("Read error on track 2", Text(pPage->GetRipStatusItem()));
    EXPECT_EQ("Rip failed.", Text(pPage->GetSecondLineItem()));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    // With the queue reported idle, leaving the page also has to put the ripper into its idle
    // state, checked after the Pump.
    m_cdRips.m_bQueueIdle = true;
    pPage->OnItemClicked(4, pPage->GetButton());
    Pump();
    EXPECT_TRUE(m_cdRips.m_bIdle);
    EXPECT_EQ(nullptr, m_spActions->FindPane(kRipPageName));
    EXPECT_EQ("clear", m_cdRips.m_astrCalls.back()) << "the page empties the rip list as it goes";
}

TEST_F(RipProgressPagesTest, TheCDStartIsRetriedEveryTwoSecondsWhileTheRipperAsks)
{
    m_cdRips.m_nRetry = 1;
    auto* pPage = ShowCD();
    ASSERT_NE(nullptr, pPage);
    Advance(1000);
    pPage->Start();
    // One millisecond short of the two seconds, so only the first start is in the log. The next
    // step completes them.
    Advance(1999);
    EXPECT_EQ(1u, m_cdRips.m_astrCalls.size());
    Advance(1);
    EXPECT_EQ(2u, m_cdRips.m_astrCalls.size());
    // The second try still found the ripper asking for a retry. The answer falls to 0 only
    // afterwards, and two seconds later there must be no third call.
    m_cdRips.m_nRetry = 0;
    Advance(2000);
    EXPECT_EQ(2u, m_cdRips.m_astrCalls.size());
}

} // namespace
} // namespace job_test
