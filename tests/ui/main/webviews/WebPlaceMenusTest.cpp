// The menus of the podcast and web-media places as the tree and the header ask for them: the
// commands of a feed, of "Downloaded Podcasts" and of the podcasts home in their order, nothing
// without a podcasting engine, and the web-media site section of a site.

#include "ui/main/webviews/WebPlaceMenus.h"

#include "../mainmenus/MainMenusTestSupport.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace {

using namespace mainmenus_test;

class WebPlaceMenusTest : public CMainMenusTest {
protected:
    void SetUp() override
    {
        CMainMenusTest::SetUp();
        InstallWebPlaceMenus();
        m_spFeeds = std::make_shared<CHVPodcastFeedList>();
        SetPodcasting(m_spFeeds);
    }
    void TearDown() override
    {
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        SetWebMediaSites({});
        CMainMenusTest::TearDown();
    }
    // The root's items: a command's code, 0 for a separator, -1 for anything else.
    std::vector<int> Codes(CHVViewInfo& place, int nMode, int nExpected = 1)
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_EQ(nExpected, place.FillMenu(*m_spMenu, nullptr, nMode, VXWndRef()));
        std::vector<int> anCodes;
        for (const auto& spItem : Root()->items) {
            const HVCommand* pCommand = m_spMenu->FindCommand(spItem->value);
            anCodes.push_back((spItem->flags & kVXMenuSeparator) ? 0 : pCommand ? pCommand->code : -1);
        }
        return anCodes;
    }

    std::shared_ptr<CHVPodcastFeedList> m_spFeeds;
};

TEST_F(WebPlaceMenusTest, PodcastPlacesListTheirCommandsByKindAndModeAndNothingWithoutAnEngine)
{
    // A tree item's menu opens with the files section (none here) and a separator.
    CHVPodcastFeedViewInfo feed(u"https://example.org/feed.xml");
    EXPECT_EQ((std::vector<int>{0, 21017, 21018, 21004, 0, 20027, 0, 26009}), Codes(feed, 0));
    CHVPodcastFeedViewInfo downloaded;
    EXPECT_EQ((std::vector<int>{0, 21021, 0, 21017, 21019, 20027, 0, 26009}), Codes(downloaded, 0));
    m_spFeeds->SetStateWord(1);
    EXPECT_EQ(21022, Codes(downloaded, 0)[1]) << "automatic downloads are on: the command turns them off";

    CHVPodcastsViewInfo home(false, u"Home", u"Home");
    EXPECT_EQ((std::vector<int>{21022, 0, 21017, 21019}), Codes(home, 0));
    CHVPodcastsViewInfo homePage(true, u"Home", u"Home");
    EXPECT_TRUE(Codes(homePage, 0, 0).empty()) << "the navigate-home child adds nothing";

    SetPodcasting(nullptr);
    EXPECT_TRUE(Codes(feed, 0, 0).empty());
    EXPECT_TRUE(Codes(home, 1, 0).empty());
}

TEST_F(WebPlaceMenusTest, AWebMediaSiteOffersItsWebsitesWithoutHomeWhenNoWebViewShowsIt)
{
    SetWebMediaSites({{u"Tube", u"https://tube.example"}});
    CHVWebMediaViewInfo site(u"Tube");
    m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    EXPECT_EQ(1, site.FillMenu(*m_spMenu, nullptr, 0, VXWndRef()));
    EXPECT_EQ(Texts(Root()), (std::vector<CWString>{u"Featured Websites", u"Add Website..."}));
    (void)Choose(FindItem(Root(), u"Add Website..."));
    EXPECT_EQ(1u, GetWebMediaSiteList().aEntries.size()) << "without the website dialog nothing is added";
}

} // namespace
