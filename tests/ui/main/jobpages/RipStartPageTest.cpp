// The rip start page: what the rip list holds (one album, several, none), the invitation to
// insert a disc, a DVD, and the rip list emptied when the pane closes.

#include "ui/main/jobpages/RipStartPage.h"
#include "app/core/OptionsDialogRunner.h"
#include "JobPagesTestSupport.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/jobpages/RipProgressPages.h"

namespace job_test {
namespace {

// Checks how the start page's title, summary and button follow from the rip list, the disc's
// tracks and the DVD's titles. The fakes are filled before the page is shown, or changed later and
// followed by a notice or a click that makes the page read them again. From here the button leads
// to a progress page in the same pane, and the last test asks for that page directly.
class RipStartPageTest : public CJobPagesTest {
protected:
    CActionWindowPageStartRip* ShowRip() { return Show<CActionWindowPageStartRip>(kRipPageName, u""); }
};

TEST_F(RipStartPageTest, QueuedTracksOfOneAlbumNameItAndSeveralAlbumsSayMultipleCDs)
{
    // The summary adds up the lengths: 60 + 120 + 65 = 245 seconds, shown as 4:05.
    m_cdRips.m_anRipList = {AddTrack(u"Blue", 60), AddTrack(u"Blue", 120), AddTrack(u"Blue", 65)};
    auto* pPage = ShowRip();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ("Blue", Text(pPage->GetTitleItem()));
    EXPECT_EQ("3 files (4:05)", Text(pPage->GetSummaryItem()));
    EXPECT_EQ(1, pPage->GetButton()->GetInt(u"Enabled", 0));
    m_cdRips.m_anRipList.push_back(AddTrack(u"Red", 10));
    // The page does not watch the list itself, so the second album shows only after this notice.
    Notify(34028);
    EXPECT_EQ("Multiple CDs", Text(pPage->GetTitleItem()));
    // Closing the pane discards the queued tracks.
    EXPECT_EQ(1, pPage->ConfirmClose());
    EXPECT_TRUE(m_cdRips.m_anRipList.empty());
}

TEST_F(RipStartPageTest, OptionsOpensTheRippingPagesOfTheOptionsDialog)
{
    auto* pPage = ShowRip();
    ASSERT_NE(nullptr, pPage);
    std::vector<SOptionsRequest> aRequests;
    SetOptionsDialogRunner(
        [&aRequests](const SOptionsRequest& request) {
            aRequests.push_back(request);
            return true;
        },
        [](int) { return true; });
    pPage->OnItemClicked(4, pPage->GetOptionsItem());
    // The recorder refers to the local vector, so it is taken out before the test can end. The
    // ASSERT stands after this line because a failing one returns at once.
    SetOptionsDialogRunner({}, {});
    ASSERT_EQ(1u, aRequests.size());
    // 304 is 256 + 32 + 16, one bit for each of the three pages.
    EXPECT_EQ(304, aRequests[0].nPageMask) << "CD & DVD, File Location and Encoding";
    EXPECT_EQ("CD Ripping", aRequests[0].strEncodingText.ToUtf8());
    EXPECT_EQ(pPage->GetHwnd(), aRequests[0].hParent);
}

TEST_F(RipStartPageTest, AnAudioCDNotInTheRipListLeavesNothingSelected)
{
    auto* pPage = ShowRip();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(std::vector<std::string>{"fill"}, m_cdRips.m_astrCalls) << "an empty rip list is filled first";
    EXPECT_EQ("Insert a disc and click here", Text(pPage->GetTitleItem()));
    EXPECT_EQ(1, pPage->GetTitleItem()->GetInt(u"Enabled", 0));
    // The default is the opposite of the expected value, so a button that never had its state set
    // fails here.
    EXPECT_EQ(0, pPage->GetButton()->GetInt(u"Enabled", 1));
    // The disc now has a track, but the rip list stays empty. The title therefore leaves the
    // invitation for "No files selected", and the button stays disabled.
    m_cdRips.m_anDiscTracks = {AddTrack(u"Green", 30)};
    pPage->OnItemClicked(0, pPage->GetTitleItem());
    EXPECT_EQ("No files selected", Text(pPage->GetTitleItem()));
    EXPECT_EQ("0 files (0:00)", Text(pPage->GetSummaryItem()));
    EXPECT_EQ(0, pPage->GetButton()->GetInt(u"Enabled", 1));
}

TEST_F(RipStartPageTest, ADVDWithTitlesOpensTheDVDRipProgressPage)
{
    m_dvdRips.m_nTitles = 3;
    auto* pPage = ShowRip();
    ASSERT_NE(nullptr, pPage);
    EXPECT_TRUE(pPage->IsDVD());
    EXPECT_EQ("Rip Disc", Text(pPage->GetTitleItem()));
    EXPECT_EQ("/media/dvd", pPage->GetRipSourceText().ToUtf8());
    pPage->OnItemClicked(2, pPage->GetButton());
    // The click replaces the page, so the pane is looked up afresh afterwards and pPage is not
    // used again.
    Pump();
    CActionWindowPane* pPane = m_spActions->FindPane(kRipPageName);
    ASSERT_NE(nullptr, pPane);
    EXPECT_NE(nullptr, dynamic_cast<CActionWindowPageDVDRipProgress*>(pPane->GetPageWindow()));
}

// "Rip CD" pressed on the open rip pane asks for its "Progress" page: the DVD's while only a
// DVD is there to rip, else the CD's.
TEST_F(RipStartPageTest, ThePlainProgressPageIsTheDVDsOnlyWithoutQueuedTracks)
{
    // The DVD keeps its titles through both steps. One queued track is enough to turn the same
    // request into the CD page.
    m_dvdRips.m_nTitles = 3;
    EXPECT_NE(nullptr, (Show<CActionWindowPageDVDRipProgress>(kRipPageName, u"Progress")));
    m_cdRips.m_anRipList = {AddTrack(u"Blue", 60)};
    EXPECT_NE(nullptr, (Show<CActionWindowPageCDRipProgress>(kRipPageName, u"Progress")));
}

} // namespace
} // namespace job_test
