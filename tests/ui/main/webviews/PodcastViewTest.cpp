// The podcast directory view: each tab's browsing state, which links are subscribed, the home
// page's title and the kept web entries, on views made under the main UI window (the pages
// themselves are the engine's).

#include <gtest/gtest.h>

#include <memory>

#include "../views/ViewsTestSupport.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/HandleMap.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/webviews/PodcastDirectoryHeader.h"
#include "ui/main/webviews/PodcastView.h"

namespace views_test {
namespace {

// Gives each test its own feed engine and no remembered tabs. A view reaches the engine through
// SetPodcasting, while the tests hold the same object in m_spEngine and check there what the view
// did.
class PodcastViewTest : public CViewsTest {
protected:
    // The panes are kept per tab outside the views, so pages from an earlier test would otherwise
    // show up under the same tab number.
    void SetUp() override
    {
        CViewsTest::SetUp();
        m_spEngine = std::make_shared<CHVPodcastFeedList>();
        SetPodcasting(m_spEngine);
        ResetPodcastWebPanes();
    }
    // A new, empty engine is put in place rather than none. This also restores one after the test
    // that sets it to null.
    void TearDown() override
    {
        ResetPodcastWebPanes();
        SetPodcastViewMaker({});
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        CViewsTest::TearDown();
    }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The view is
    // given the address of m_info, which as a member lasts as long as the test.
    VXWndPtr<CPodcastView> MakeView(int nTabId)
    {
        auto spView = MakeVXWnd<CPodcastView>();
        EXPECT_EQ(1, spView->Create(VXWndRef::FromHwnd(m_hMainUI), &m_info, nTabId));
        return spView;
    }

    std::shared_ptr<CHVPodcastFeedList> m_spEngine;
    CHVPodcastsViewInfo m_info;
};

TEST_F(PodcastViewTest, FeedLinksAreSubscribedOnceAndMediaLinksAndFramesAreLeftToThePage)
{
    auto spView = MakeView(3);
    ASSERT_NE(spView->GetBrowser(), nullptr);
    EXPECT_EQ(spView->GetBrowser()->GetEventSink(), spView.get());
    const struct {
        const char16_t* pszUrl;
        bool bTopLevel;
        bool bCancelled;
    } aCases[] = {
        {u"http://dir.example/shows/feed?id=4#top", true, true},
        {u"http://dir.example/shows/feed?id=4#top", true, false}, // subscribed already
        {u"http://dir.example/episode.mp3", true, false},
        {u"http://dir.example/other-feed", false, false}, // a frame
    };
    // The rows share one view and one engine, so their order counts: the first row subscribes the
    // address, which is why the second, with the same address, is no longer cancelled. bCancel
    // starts as false each time, so a true can only come from the view.
    for (const auto& c : aCases) {
        bool bCancel = false;
        spView->OnBeforeNavigate2(c.pszUrl, CWString(), c.bTopLevel, bCancel);
        EXPECT_EQ(bCancel, c.bCancelled) << CWString(c.pszUrl).ToUtf8();
    }
    const auto aFeeds = m_spEngine->GetFeeds();
    // Four links leave a single feed, and its address is kept whole, including the query and the
    // part after #.
    ASSERT_EQ(aFeeds.size(), 1u);
    EXPECT_EQ(aFeeds[0].strUrl, CWString(u"http://dir.example/shows/feed?id=4#top"));

    // Without an engine nothing is subscribed and the page opens the link.
    SetPodcasting(nullptr);
    // The address looks like a feed in a top-level page, the kind that was cancelled above, so the
    // missing engine is what makes the difference.
    bool bCancel = false;
    spView->OnBeforeNavigate2(u"http://dir.example/new-feed", CWString(), true, bCancel);
    EXPECT_FALSE(bCancel);
}

TEST_F(PodcastViewTest, EachTabKeepsItsPageForTheNextViewAndHomeIsTitledPodcastsHome)
{
    {
        // This view is destroyed at the end of the block, so what the next view of tab 7 knows can
        // only come from the tab's kept state.
        auto spView = MakeView(7);
        ASSERT_NE(spView->GetWebPane(), nullptr);
        spView->OnTitleChange(u"Top Shows");
        spView->OnDocumentComplete(u"http://dir.example/top.html");
        EXPECT_EQ(spView->GetAddress(), CWString(u"http://dir.example/top.html"));
        spView->OnTitleChange(u"Top Shows");
        EXPECT_EQ(spView->GetTitle(), CWString(u"Top Shows"));
        ::DestroyWindow(spView->GetHwnd());
    }
    auto spAgain = MakeView(7);
    // No page event has been sent to the new view; it has the address and title from the start.
    EXPECT_EQ(spAgain->GetAddress(), CWString(u"http://dir.example/top.html"));
    EXPECT_EQ(spAgain->GetTitle(), CWString(u"Top Shows"));

    auto spOther = MakeView(8);
    // Tab 8 has never been used and begins empty, so the page kept for tab 7 does not spread to
    // other tabs.
    EXPECT_TRUE(spOther->GetAddress().IsEmpty());
    spOther->OnDocumentComplete(CPodcastView::GetHomePage());
    // On the home page the title reported by the page is ignored in favour of the fixed one.
    spOther->OnTitleChange(u"The page's own title");
    EXPECT_EQ(spOther->GetTitle(), CWString(u"Podcasts Home"));
    // Tab 8 going home has left the page kept for tab 7 as it was.
    EXPECT_EQ(GetPodcastWebPane(7)->strAddress, CWString(u"http://dir.example/top.html"));
    EXPECT_EQ(GetPodcastWebPane(8)->strAddress, CPodcastView::GetHomePage());
}

TEST_F(PodcastViewTest, AWebEntryToggledTwiceIsGone)
{
    auto spView = MakeView(1);
    // The entry is kept under the address of the completed page, so a page has to be loaded before
    // the toggle.
    spView->OnDocumentComplete(u"http://dir.example/news.html");
    spView->OnTitleChange(u"News");
    spView->ToggleWebEntry();
    EXPECT_TRUE(m_spEngine->HasWebEntry(u"http://dir.example/news.html"));
    spView->ToggleWebEntry();
    EXPECT_FALSE(m_spEngine->HasWebEntry(u"http://dir.example/news.html"));
}

TEST_F(PodcastViewTest, TheDirectoryHeaderOffersFeedsAtHomeAndFavoritesElsewhere)
{
    auto spView = MakeView(2);
    auto* pHeader = dynamic_cast<CPodcastDirectoryViewHeaderWnd*>(spView->GetHeader());
    ASSERT_NE(pHeader, nullptr);
    // At home whatever the case and trailing slashes of the address.
    CWString strHome = CPodcastView::GetHomePage();
    // Upper case plus an extra slash differs from the home address as text, yet must still count
    // as home.
    strHome.MakeUpper();
    spView->OnDocumentComplete(strHome + u"/");
    EXPECT_TRUE(pHeader->IsAtHome());
    EXPECT_EQ(pHeader->GetButtonCaptions(),
              (std::vector<CWString>{u"Add New Feed", u"Enable Auto Download", u"Add Default Feeds"}));
    // Changes the engine's state while the header still shows home. The effect is checked at the
    // end, when home is opened again and the second button reads Disable instead of Enable.
    m_spEngine->SetStateWord(1);
    spView->OnDocumentComplete(u"http://dir.example/news.html");
    EXPECT_FALSE(pHeader->IsAtHome());
    EXPECT_EQ(pHeader->GetButtonCaptions(), (std::vector<CWString>{u"Add to Favorites List", u"Podcasts Home"}));
    spView->ToggleWebEntry();
    // The same page is completed again after the toggle, and the captions are read after that; the
    // first button now offers removal.
    spView->OnDocumentComplete(u"http://dir.example/news.html");
    EXPECT_EQ(pHeader->GetButtonCaptions(), (std::vector<CWString>{u"Remove from Favorites List", u"Podcasts Home"}));
    spView->OnDocumentComplete(CPodcastView::GetHomePage());
    EXPECT_EQ(pHeader->GetButtonCaptions()[1], CWString(u"Disable Auto Download"));
}

TEST_F(PodcastViewTest, ThePodcastsPlaceOpensThisViewAndAPageWindowOpensInIt)
{
    InstallPodcastViewInfos();
    // The place creates its view through this maker, so it must be set before CreateView. TearDown
    // takes it out again.
    SetPodcastViewMaker([] { return std::make_unique<CPodcastView>(); });
    std::unique_ptr<CHVViewContent> spContent = m_info.CreateView(VXWndRef::FromHwnd(m_hMainUI), 0);
    ASSERT_NE(spContent, nullptr);
    // The content only gives a window handle. Going back from the handle to the object shows that
    // the window really belongs to a CPodcastView.
    auto* pView = dynamic_cast<CPodcastView*>(KitObjectFromHandle(spContent->GetViewRef().GetHwnd()));
    ASSERT_NE(pView, nullptr);
    bool bCancel = false;
    pView->OnNewWindow3(u"http://dir.example/popup.html", bCancel);
    // The new window is refused and its address becomes the pending one of this view, so the popup
    // opens in place.
    EXPECT_TRUE(bCancel);
    EXPECT_EQ(pView->GetPendingAddress(), CWString(u"http://dir.example/popup.html"));
    // The command is sent straight to the view's window, and an answer of 1 means the view took
    // it.
    EXPECT_EQ(1, ::SendMessageW(pView->GetHwnd(), WM_HVCOMMAND, kHVCGoHome, 0));
    ::DestroyWindow(spContent->GetViewRef().GetHwnd());
}

} // namespace
} // namespace views_test
