// The download page as its queue reports: progress lines and bar, "Complete" and the Close
// rule, the finish notification's parameter, the cancel question and the collapsed caption.

#include "ui/main/jobpages/DownloadProgressPage.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/ScriptedJobs.h"

namespace job_test {
namespace {

// Gives each test a scripted download queue that the page reaches through JobServices. The queue
// is a member, so it lives as long as the test that uses it.
class DownloadProgressPageTest : public CJobPagesTest {
protected:
    void SetUp() override
    {
        CJobPagesTest::SetUp();
        JobServices().pDownloads = &m_queue;
    }
    void TearDown() override
    {
        // The script stops before the base class takes its environment down, so no report arrives
        // in between.
        m_queue.GetScript().Stop();
        CJobPagesTest::TearDown();
    }

    // Four parts, one every 100 ms: 25% after the first step and complete after 400 ms.
    CScriptedDownloads m_queue{u"Episode 7", 4, 100, false};
};

TEST_F(DownloadProgressPageTest, TheScriptedQueueFillsThePageUntilItIsCompleteAndMayBeClosed)
{
    auto* pPage = Show<CActionWindowPageDownloadProgress>(kDownloadPageName, CWString());
    ASSERT_NE(nullptr, pPage);
    // Started after the page is shown, so the page receives the first report too.
    m_queue.GetScript().Start();
    Advance(100);
    EXPECT_EQ(25, pPage->GetBarPosition());
    EXPECT_EQ("Downloading Episode 7", Text(pPage->GetTitleItem()));
    EXPECT_EQ("25%\r\n1 of 4 parts", Text(pPage->GetStatusItem()));
    EXPECT_EQ("Cancel", pPage->GetButtonText().ToUtf8());
    // 0 keeps the page open while the download runs; 1, once it is complete, lets it close.
    EXPECT_EQ(0, pPage->ConfirmClose());
    // The remaining three of the four steps.
    Advance(300);
    EXPECT_TRUE(m_queue.GetScript().IsDone());
    EXPECT_EQ(100, pPage->GetBarPosition());
    EXPECT_EQ("Complete", Text(pPage->GetTitleItem()));
    EXPECT_EQ("", Text(pPage->GetStatusItem()));
    EXPECT_EQ("Close", pPage->GetButtonText().ToUtf8());
    EXPECT_EQ(1, pPage->ConfirmClose());
    // A new download turns the page back to running.
    Notify(kNotifyDownloadProgress);
    EXPECT_FALSE(pPage->IsCompleted());
    EXPECT_EQ("Cancel", pPage->GetButtonText().ToUtf8());
}

TEST_F(DownloadProgressPageTest, AFinishWithTasksLeftCountsOnlyWhenItSaysMinusOne)
{
    auto* pPage = Show<CActionWindowPageDownloadProgress>(kDownloadPageName, CWString());
    ASSERT_NE(nullptr, pPage);
    // A single report puts the page into its running state without starting the script.
    Notify(kNotifyDownloadProgress);
    // The parameter 3 does not end the page, because the queue still has tasks; -1 ends it
    // whatever the queue holds.
    Notify(kNotifyDownloadFinished, 3);
    EXPECT_FALSE(pPage->IsCompleted());
    EXPECT_EQ("Downloading Episode 7", Text(pPage->GetTitleItem()));
    Notify(kNotifyDownloadFinished, -1);
    EXPECT_TRUE(pPage->IsCompleted());
    EXPECT_EQ("Complete", Text(pPage->GetTitleItem()));
}

TEST_F(DownloadProgressPageTest, ACancelAsksTheQueueAndMarksTheCollapsedCaption)
{
    auto* pPage = Show<CActionWindowPageDownloadProgress>(kDownloadPageName, CWString());
    ASSERT_NE(nullptr, pPage);
    Notify(kNotifyDownloadProgress);
    // The queue's question is answered with no, so neither the download nor the page's texts may
    // change.
    m_queue.SetCancelAnswer(false);
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    EXPECT_FALSE(m_queue.WasCancelled());
    EXPECT_EQ("Downloading Episode 7", Text(pPage->GetTitleItem()));
    EXPECT_EQ("Download", pPage->GetCaption().ToUtf8());

    m_queue.SetCancelAnswer(true);
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    EXPECT_TRUE(m_queue.WasCancelled());
    EXPECT_EQ("Cancelling...", Text(pPage->GetTitleItem()));
    EXPECT_EQ("Download", Title(*pPage)); // expanded
    // GetCaption already carries the suffix while the title of the expanded page does not.
    EXPECT_EQ("Download  (Cancelled)", pPage->GetCaption().ToUtf8());
    // The queue ends the cancelled downloads; the button then closes the page.
    Pump();
    EXPECT_TRUE(pPage->IsCompleted());
    // The same button that cancelled before now closes, because the page is completed.
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kDownloadPageName));
}

TEST_F(DownloadProgressPageTest, WithoutAQueueReportsAreIgnoredAndTheButtonCloses)
{
    // Removed before the page is made, so the page never sees a queue.
    JobServices().pDownloads = nullptr;
    auto* pPage = Show<CActionWindowPageDownloadProgress>(kDownloadPageName, CWString());
    ASSERT_NE(nullptr, pPage);
    Notify(kNotifyDownloadProgress);
    // Even -1 completes nothing here: without a queue the page does not act on reports.
    Notify(kNotifyDownloadFinished, -1);
    EXPECT_EQ("", Text(pPage->GetTitleItem()));
    EXPECT_FALSE(pPage->IsCompleted());
    // There is no download to cancel, so the first click closes the page.
    pPage->OnItemClicked(CJobProgressPage::ItemButton, pPage->GetButton());
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kDownloadPageName));
}

TEST_F(DownloadProgressPageTest, ReportsFasterThanTheRepaintIntervalRepaintOncePerInterval)
{
    auto* pPage = Show<CActionWindowPageDownloadProgress>(kDownloadPageName, CWString());
    ASSERT_NE(nullptr, pPage);
    // Lets one interval pass after the page appeared, so its own first painting does not hold back
    // the repaint measured below.
    Advance(CJobProgressPage::kRepaintMs);
    const int nBefore = pPage->GetRepaintCount();
    // All 100 reports arrive while the clock stands still. The first repaints at once and the
    // other 99 share one repaint at the end of the interval, so the count rises by 2 and not by
    // 100.
    for (int i = 0; i < 100; ++i)
        SendHVCommandArgs(kNotifyDownloadProgress);
    Pump();
    EXPECT_EQ(nBefore + 1, pPage->GetRepaintCount()) << "the first report repaints at once";
    Advance(CJobProgressPage::kRepaintMs - 1);
    EXPECT_EQ(nBefore + 1, pPage->GetRepaintCount());
    Advance(1);
    EXPECT_EQ(nBefore + 2, pPage->GetRepaintCount()) << "the others are taken by one later repaint";
    // With no new reports nothing is left to paint, so the count stays the same.
    Advance(1000);
    EXPECT_EQ(nBefore + 2, pPage->GetRepaintCount());
}

TEST(BreakAfterPercentTest, WordsAfterTheFirstPercentGoToASecondLine)
{
    // The blanks right after the first percent sign become the line break, while later blanks and
    // percent signs stay: "40%   left  50%" keeps its double blank. When only blanks follow, or
    // nothing, the text is unchanged.
    const struct {
        const char16_t* pszText;
        const char* pszExpected;
    } aCases[] = {
        {u"40% of 3 files", "40%\r\nof 3 files"},
        {u"40%   left  50%", "40%\r\nleft  50%"},
        {u"40%", "40%"},
        {u"40%   ", "40%   "},
        {u"no percent", "no percent"},
        {u"", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.pszExpected, BreakAfterPercent(c.pszText).ToUtf8()) << CWString(c.pszText).ToUtf8();
}

} // namespace
} // namespace job_test
