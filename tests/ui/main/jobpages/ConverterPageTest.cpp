// The converter page: its layout with and without queued files, the video-only drop, start
// and cancel, the pane's Close, and the queue's end.

#include "ui/main/jobpages/ConverterPage.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/transfer/TransferData.h"

namespace job_test {
namespace {

// Runs the converter page against the fixture's m_conversions, which holds the file count, the
// running state and a record of the start and stop calls. Tests set that state directly, then drop
// files, click the one button that both starts and cancels, or send the queue's end, and compare
// the page with the queue. Closing takes effect in a later Pump, so the queue is checked
// separately from the pane. The layout test stands apart and works on plain numbers.
class ConverterPageTest : public CJobPagesTest {
protected:
    CActionWindowPageConverter* ShowConverter() { return Show<CActionWindowPageConverter>(kConverterPageName, u""); }
    static int DropOn(CActionWindowPageConverter& page, const CMediaInfoArray& files, bool bQuery)
    {
        CTransferData drop;
        drop.SetFiles(files, 0, nullptr);
        drop.SetDropAction(u"Copy", DROPEFFECT_COPY);
        // Marks the drop as a mere question, so the page can refuse it before anything is
        // released.
        drop.m_bQuery = bQuery ? 1 : 0;
        return page.Drop(drop);
    }
};

TEST(StartPageLayoutTest, TheColumnTakesSixtyPercentOnlyWithQueuedFiles)
{
    const SStartPageLayout empty = LayoutStartPage(200, 300, 16, 14, false);
    // With nothing queued, the drop area takes the whole page less a margin of 8, and the button
    // and status stay empty.
    EXPECT_EQ(VXRect(8, 8, 192, 292), empty.rcDrop);
    EXPECT_EQ(0, empty.rcButton.Width());
    EXPECT_EQ(0, empty.rcStatus.Width());
    const SStartPageLayout queued = LayoutStartPage(200, 300, 16, 14, true);
    // y0 = (300 - 14 - 16 - 62) / 2 = 104.
    EXPECT_EQ(VXRect(8, 112, 120, 142), queued.rcButton);
    // The column ends at 60 % of 200, which is 120. Details and options share 8 to 120 and meet in
    // the middle, (8 + 120) / 2 = 64, starting 8 below the button's bottom at 142.
    EXPECT_EQ(VXRect(8, 150, 64, 164), queued.rcDetails);
    EXPECT_EQ(VXRect(64, 150, 120, 164), queued.rcOptions);
    EXPECT_EQ(VXRect(8, 172, 192, 188), queued.rcStatus);
    EXPECT_EQ(VXRect(120, 8, 192, 268), queued.rcDrop);
    // 60 % of 13 is 7 after rounding down, left of the margin at 8. The button's width therefore
    // comes out at zero or less, and callers must expect that on very narrow pages.
    const SStartPageLayout narrow = LayoutStartPage(13, 300, 16, 14, true);
    EXPECT_LE(narrow.rcButton.Width(), 0);
    EXPECT_EQ(7, narrow.rcDrop.left);
}

TEST_F(ConverterPageTest, OnlyAllVideoDropsJoinTheQueueAndNotWhileItConverts)
{
    auto* pPage = ShowConverter();
    ASSERT_NE(nullptr, pPage);
    // The fallback passed to GetInt is the opposite of the expected value, here and in the checks
    // below, so an attribute that is missing cannot pass for the right one.
    EXPECT_EQ(0, pPage->GetStartButton()->GetInt(u"Enabled", 1));
    // A refused drop still returns 1, because the page dealt with it by showing the message. One
    // audio file among the three is enough to keep all of them out.
    EXPECT_EQ(1, DropOn(*pPage, MediaFiles({u"Video", u"Video", u"Audio"}), false));
    EXPECT_EQ(0, m_conversions.m_nFiles);
    ASSERT_EQ(1u, m_astrAsked.size());
    EXPECT_EQ("Only video files may be dropped here.", m_astrAsked[0]);
    EXPECT_EQ(1, DropOn(*pPage, MediaFiles({u"Video", u"Video"}), false));
    EXPECT_EQ(2, m_conversions.m_nFiles);
    pPage->RefreshState();
    EXPECT_EQ(1, pPage->GetStartButton()->GetInt(u"Enabled", 0));
    EXPECT_EQ("2 files to convert", Text(pPage->GetStatusItem()));
    m_conversions.m_bRunning = true;
    EXPECT_EQ(0, DropOn(*pPage, MediaFiles({u"Video"}), true));
    pPage->RefreshState();
    EXPECT_EQ(0, pPage->GetOptionsItem()->GetInt(u"Enabled", 1));
}

TEST_F(ConverterPageTest, StartThenCancelAsksOnlyWhileTheQueueConverts)
{
    // Set before the page opens, so that it has something to start.
    m_conversions.m_nFiles = 3;
    auto* pPage = ShowConverter();
    ASSERT_NE(nullptr, pPage);
    pPage->OnItemClicked(1, pPage->GetStartButton());
    EXPECT_EQ(std::vector<std::string>{"start"}, m_conversions.m_astrCalls);
    EXPECT_EQ("Cancel", Text(pPage->GetStartButton()));
    EXPECT_EQ("Starting...", Text(pPage->GetStatusItem()));
    // The test itself moves the queue into the running state; from now on a click on the same
    // button is a cancel and asks first.
    m_conversions.m_bRunning = true;
    m_nAnswer = IDNO;
    pPage->OnItemClicked(1, pPage->GetStartButton());
    Pump();
    EXPECT_EQ(3, m_conversions.m_nFiles);
    EXPECT_NE(nullptr, m_spActions->FindPane(kConverterPageName));
    m_nAnswer = IDYES;
    pPage->OnItemClicked(1, pPage->GetStartButton());
    EXPECT_EQ((std::vector<std::string>{"start", "stop"}), m_conversions.m_astrCalls);
    // The files are gone as soon as the click returns, while the pane goes in the Pump that
    // follows.
    EXPECT_EQ(0, m_conversions.m_nFiles);
    Pump();
    EXPECT_EQ(nullptr, m_spActions->FindPane(kConverterPageName));
    // Both questions come from the two cancel clicks, so the first click, the start, asked
    // nothing.
    EXPECT_EQ(2u, m_astrAsked.size());
}

TEST_F(ConverterPageTest, TheIdlePaneClosesAtOnceAndKeepsTheQueuedFiles)
{
    m_conversions.m_nFiles = 2;
    auto* pPage = ShowConverter();
    ASSERT_NE(nullptr, pPage);
    // Unlike a confirmed cancel, closing an idle page asks nothing and does not touch the queue.
    EXPECT_EQ(1, pPage->ConfirmClose());
    EXPECT_EQ(2, m_conversions.m_nFiles);
    EXPECT_TRUE(m_astrAsked.empty());
}

TEST_F(ConverterPageTest, TheShippedProductNamesThePage)
{
    // A fresh tools module holds the built-in product definition.
    CToolsModule::ResetForTests();
    ASSERT_NE(nullptr, GetProductInfo(1));
    auto* pPage = ShowConverter();
    ASSERT_NE(nullptr, pPage);
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ("Convert Video", strTitle.ToUtf8());
}

TEST_F(ConverterPageTest, TheQueuesEndEmptiesItAndClosesThePage)
{
    m_conversions.m_nFiles = 2;
    // The page is closed by the notification below, so its pointer is checked but not kept.
    ASSERT_NE(nullptr, ShowConverter());
    Notify(kNotifyConvertFinished);
    Pump();
    EXPECT_EQ(0, m_conversions.m_nFiles);
    EXPECT_EQ(nullptr, m_spActions->FindPane(kConverterPageName));
}

} // namespace
} // namespace job_test
