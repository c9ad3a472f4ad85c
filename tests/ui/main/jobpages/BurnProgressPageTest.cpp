// The burn progress page as the writer reports: percent and caption, the end states, the next
// disc, the cancel question, and what a cancelled burn still shows.

#include "ui/main/jobpages/BurnProgressPage.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/ScriptedJobs.h"

namespace job_test {
namespace {

// Feeds the burn progress page the notifications of a disc writer and checks what it shows and
// when it may be closed. Most tests open the page through ShowBurn, send it codes with Notify, and
// read its bar, texts and caption. Error and next-disc texts travel as an id obtained from
// m_burns.PutText, and a confirmed cancel is recorded in m_burns under the drive's name. One test
// swaps in a scripted writer that opens the page itself and runs to completion as time advances.
// The last test needs no page and checks the button's width.
class BurnProgressPageTest : public CJobPagesTest {
protected:
    CActionWindowPageBurnProgress* ShowBurn()
    {
        // The page takes its drive from this argument: what follows "Progress: " is what GetDrive
        // returns and what a cancel is addressed to.
        return Show<CActionWindowPageBurnProgress>(kBurnerPageName, u"Progress: /dev/sr0");
    }
    // The percent and the end state are checked in the title of the collapsed pane, so tests call
    // this before reading Title.
    void Collapse()
    {
        m_spActions->ExpandPane(-1, false);
        Pump();
    }
};

TEST_F(BurnProgressPageTest, ProgressThenCompleteTurnsTheButtonToClose)
{
    auto* pPage = ShowBurn();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ("/dev/sr0", pPage->GetDrive().ToUtf8());
    EXPECT_EQ(0, pPage->ConfirmClose()) << "a running burn is not closed by the pane";
    Notify(kNotifyBurnProgress, 40);
    EXPECT_EQ(40, pPage->GetBarPosition());
    EXPECT_EQ("Writing track 1", Text(pPage->GetStatusItem()));
    Collapse();
    EXPECT_EQ("Burn Progress 40%", Title(*pPage));
    Notify(kNotifyBurnComplete);
    EXPECT_EQ("Complete", Text(pPage->GetTitleItem()));
    EXPECT_EQ("", Text(pPage->GetStatusItem()));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    EXPECT_EQ("Burn Progress  (Complete)", Title(*pPage));
    // The same call gave 0 while the burn was running; completion is what lets the pane close.
    EXPECT_EQ(1, pPage->ConfirmClose());
}

TEST_F(BurnProgressPageTest, AnErrorShowsItsTextAndANextDiscRunsAgain)
{
    auto* pPage = ShowBurn();
    ASSERT_NE(nullptr, pPage);
    // The notification carries just a number, so the text is stored first and the page fetches it
    // by the id.
    Notify(kNotifyBurnError, m_burns.PutText(u"The disc is not blank."));
    EXPECT_EQ("The disc is not blank.", Text(pPage->GetStatusItem()));
    EXPECT_TRUE(pPage->IsFinished());
    EXPECT_EQ("Burn Progress  (Error)", pPage->GetCaption().ToUtf8());
    // An empty next-disc text empties the status but leaves the page finished.
    Notify(kNotifyBurnNextDisc, m_burns.PutText(u""));
    EXPECT_EQ(0, pPage->GetBarPosition());
    EXPECT_EQ("", Text(pPage->GetStatusItem()));
    EXPECT_TRUE(pPage->IsFinished());
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    // A text that is not empty puts the finished page back to work: it is no longer finished and
    // its button offers Cancel again.
    Notify(kNotifyBurnNextDisc, m_burns.PutText(u"Waiting for media..."));
    EXPECT_EQ("Waiting for media...", Text(pPage->GetStatusItem()));
    EXPECT_FALSE(pPage->IsFinished());
    EXPECT_EQ("Cancel", pPage->GetButtonText().ToUtf8());
    // An id that names no text (a stray number) shows nothing.
    Notify(kNotifyBurnError, 12345);
    EXPECT_EQ("", Text(pPage->GetStatusItem()));
}

TEST_F(BurnProgressPageTest, AfterACancelTheWritersReportsNoLongerChangeThePage)
{
    auto* pPage = ShowBurn();
    ASSERT_NE(nullptr, pPage);
    Notify(kNotifyBurnProgress, 30);
    // Answering no must leave no trace: the writer gets no cancel and the page does not count as
    // cancelled.
    m_nAnswer = IDNO;
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    Pump();
    EXPECT_TRUE(m_burns.m_astrCancelled.empty());
    EXPECT_FALSE(pPage->IsCancelled());
    ASSERT_EQ(1u, m_astrAsked.size());
    EXPECT_EQ("Are you sure you want to cancel the operation in progress?", m_astrAsked[0]);

    // The close is posted: the page still hears what the writer sent before it goes.
    m_nAnswer = IDYES;
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    // Checked before any Pump, so the writer has been told within the click itself.
    ASSERT_EQ(std::vector<std::string>{"/dev/sr0"}, m_burns.m_astrCancelled);
    EXPECT_TRUE(pPage->IsCancelled());
    EXPECT_EQ("Burn Progress  (Cancelled)", pPage->GetCaption().ToUtf8());
    // Kept as the reference for the loop below, which expects each report to leave exactly this
    // text standing.
    const std::string strStatus = Text(pPage->GetStatusItem());
    // Fresh texts, so that a page still reading the writer's progress or status would visibly
    // change and fail the comparison.
    m_burns.m_strProgress = u"Writing track 2";
    m_burns.m_strStatus = u"Closing";
    for (const auto& [nCode, nParam] :
         std::vector<std::pair<int, intptr_t>>{{kNotifyBurnProgress, 80},
                                               {kNotifyBurnStatus, 0},
                                               {kNotifyBurnError, m_burns.PutText(u"Lost")},
                                               {kNotifyBurnNextDisc, m_burns.PutText(u"Waiting for media...")}}) {
        // The loop must not pump: that would let the posted close run, and pPage would point to a
        // page that is gone.
        SendHVCommandArgs(nCode, nParam);
        EXPECT_EQ(strStatus, Text(pPage->GetStatusItem())) << nCode;
    }
    // The bar stood at 30 before the cancel, so 0 shows that the last report, the next disc, still
    // reached it.
    EXPECT_EQ(0, pPage->GetBarPosition()) << "only the next disc resets the bar";
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kBurnerPageName));
}

TEST_F(BurnProgressPageTest, TheWriterClosesThePage)
{
    ASSERT_NE(nullptr, ShowBurn());
    Notify(kNotifyBurnClose);
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kBurnerPageName));
}

TEST_F(BurnProgressPageTest, TheScriptedBurnerOpensItsPageAndBurnsToComplete)
{
    MakeActions();
    CScriptedBurns burns(u"/dev/sr0", 100);
    // From here on the page talks to the scripted writer, so this has to be set before the script
    // starts.
    JobServices().pBurns = &burns;
    burns.GetScript().Start();
    Pump();
    Advance(50);
    CActionWindowPane* pPane = m_spActions->FindPane(kBurnerPageName);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageBurnProgress*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    Advance(500);
    // Half of the run gives 50 on the bar and track 6 of 12; the second half then brings the end
    // state.
    EXPECT_EQ(50, pPage->GetBarPosition());
    EXPECT_EQ("Writing track 6 of 12", Text(pPage->GetStatusItem()));
    Advance(500);
    EXPECT_TRUE(burns.GetScript().IsDone());
    EXPECT_TRUE(pPage->IsFinished());
    EXPECT_EQ("Complete", Text(pPage->GetTitleItem()));
    // The scripted writer is a local, so the services get the fixture's own writer back before it
    // is destroyed.
    JobServices().pBurns = &m_burns;
}

TEST(ProgressButtonWidthTest, NarrowPagesGetHalfTheirWidth)
{
    // The numbers fit half of the width less 16, rounded down and capped at 75. (166 - 16) / 2 =
    // 75 just reaches the cap, (165 - 16) / 2 gives 74, and (100 - 16) / 2 gives 42.
    const std::pair<int, int> aCases[] = {{400, 75}, {166, 75}, {165, 74}, {100, 42}};
    for (const auto& [nWidth, nButton] : aCases)
        EXPECT_EQ(nButton, ProgressButtonWidth(nWidth)) << nWidth;
}

} // namespace
} // namespace job_test
