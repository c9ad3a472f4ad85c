// The podcast feed header: its state text for an offline, failing, loading and loaded feed,
// the root's fixed text, the buttons (Website disabled without an address), a description kept
// only while editable, and the directory header's at-home test.

#include "ui/main/headers/PodcastViewHeaderWnd.h"

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// Checks the feed's state as a plain function first, then the header window that shows it.
// MakePodcastFeedStatus turns a feed and the online flag into a text, an editable flag and a
// request to reset errors, so its cases need no window. The window tests share a feed list with
// the header through SetPodcasting and can replace the network query; both are global, so TearDown
// puts neutral ones back. A feed must be in the list before Open looks it up by address.
constexpr char16_t kFeedUrl[] = u"http://feeds.example/jazz.xml";

// The flags and the error count keep their defaults and no website is set, so a test changes just
// what it is about. The limit of 3 tries is the one the error texts below count against.
SHVPodcastFeed MakeFeed()
{
    SHVPodcastFeed feed;
    feed.strUrl = kFeedUrl;
    feed.strName = u"Jazz Hour";
    feed.strDescription = u"Weekly jazz";
    feed.nMaxTries = 3;
    return feed;
}

TEST(PodcastFeedStatusTest, TheFirstCaseThatAppliesNamesTheFeedsState)
{
    struct SCase {
        bool bLoaded;
        bool bLoading;
        unsigned nErrors;
        bool bOnline;
        const char* pszText;
        bool bEditable;
    };
    // The order of the tests shows in the rows. Being offline with nothing loaded wins over 2
    // errors; then errors count, as an attempt below the limit of 3 and as a failure from 3 on,
    // with the real count even at 7. Loading, waiting and updated apply only without errors, and
    // they are the states that allow editing.
    const SCase aCases[] = {
        {false, false, 2, false, "No Internet connection", false},
        {true, false, 1, true, "Error: Attempt 1 of 3", false},
        {true, false, 2, false, "Error: Attempt 2 of 3", false},
        {true, false, 3, true, "Failure after 3 attempts", false},
        {true, false, 7, true, "Failure after 7 attempts", false},
        {false, true, 0, true, "Loading: Jazz Hour", true},
        {false, false, 0, true, "Waiting to load: Jazz Hour", true},
        {true, false, 0, false, "Updated: not specified by podcast feed", true},
    };
    for (const SCase& c : aCases) {
        SHVPodcastFeed feed = MakeFeed();
        feed.bLoaded = c.bLoaded;
        feed.bLoading = c.bLoading;
        feed.nErrorCount = c.nErrors;
        const SPodcastFeedStatus status = MakePodcastFeedStatus(&feed, c.bOnline);
        EXPECT_EQ(c.pszText, status.strText.ToUtf8());
        EXPECT_EQ(c.bEditable, status.bEditable) << c.pszText;
        // Errors are reset only for a feed that is both unloaded and offline, which is the first
        // row; the two loaded offline rows must leave the flag off.
        EXPECT_EQ(!c.bLoaded && !c.bOnline, status.bResetErrors) << c.pszText;
    }
    // A null feed stands for the root of all subscriptions, which has a fixed text and nothing to
    // edit.
    const SPodcastFeedStatus root = MakePodcastFeedStatus(nullptr, true);
    EXPECT_EQ("All Podcast Subscriptions", root.strText.ToUtf8());
    EXPECT_FALSE(root.bEditable);
}

TEST(PodcastFeedStatusTest, AtHomeIgnoresTrailingSlashesAndCase)
{
    // Two trailing slashes are dropped here, and the next line has the slash on the other
    // argument, so both sides are normalised. A further path segment makes it a different page.
    EXPECT_TRUE(IsPodcastHomePage(u"http://Pod.Example/Home//", u"http://pod.example/home"));
    EXPECT_TRUE(IsPodcastHomePage(u"http://pod.example/home", u"HTTP://POD.EXAMPLE/HOME/"));
    EXPECT_FALSE(IsPodcastHomePage(u"http://pod.example/home/x", u"http://pod.example/home"));
}

class PodcastViewHeaderTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        RegisterStandardControls();
        m_spFeeds = std::make_shared<CHVPodcastFeedList>();
        // The header reads the same list object, so feeds added through m_spFeeds later in a test
        // are visible to it.
        SetPodcasting(m_spFeeds);
    }
    void TearDown() override
    {
        // The header goes before the feed list is replaced and before its parent window is taken
        // down.
        m_spHeader.reset();
        SetViewInfoNetworkQuery({});
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        CSpecialListsFixture::TearDown();
    }
    // The address is given both to the place and to Create; without one the header for the root is
    // made. A second call destroys the header returned by the first.
    CPodcastFeedViewHeaderWnd& Open(const CWString& strUrl)
    {
        m_place.SetString(kViewInfoFeedUrl, strUrl);
        m_spHeader = CPodcastFeedViewHeaderWnd::Create(m_place, strUrl, VXWndRef::FromWnd(m_spParent.get()));
        EXPECT_NE(nullptr, m_spHeader);
        return *m_spHeader;
    }
    static std::vector<std::string> Captions(CPodcastFeedViewHeaderWnd& header)
    {
        std::vector<std::string> astrCaptions;
        for (const CWString& str : header.GetButtonCaptions())
            astrCaptions.push_back(str.ToUtf8());
        return astrCaptions;
    }

    std::shared_ptr<CHVPodcastFeedList> m_spFeeds;
    CHVPodcastFeedViewInfo m_place;
    std::unique_ptr<CPodcastFeedViewHeaderWnd> m_spHeader;
};

TEST_F(PodcastViewHeaderTest, AFeedWithoutWebsiteHasADisabledWebsiteButton)
{
    SHVPodcastFeed feed = MakeFeed();
    // A loaded feed without errors stays editable even offline, as the last row of the status
    // table shows, so this test needs no network query of its own.
    feed.bLoaded = true;
    m_spFeeds->AddFeed(feed);
    CPodcastFeedViewHeaderWnd& header = Open(kFeedUrl);
    // GetButtonCaptions marks a disabled button in its caption, so one comparison covers the
    // order, the texts and the state.
    EXPECT_EQ((std::vector<std::string>{"Play", "Edit This Feed", "Delete This Feed", "Show Deleted Episodes",
                                        "Website (disabled)"}),
              Captions(header));
    EXPECT_TRUE(header.IsDescriptionEditable());
    CPodcastFeedViewHeaderWnd& root = Open(CWString());
    EXPECT_EQ(std::vector<std::string>{"Play"}, Captions(root));
}

TEST_F(PodcastViewHeaderTest, OfflineTheDescriptionIsNotStoredIntoTheFeed)
{
    SetViewInfoNetworkQuery([] { return false; });
    SHVPodcastFeed feed = MakeFeed();
    // An unloaded feed with 2 errors while offline is the first row of the status table: not
    // editable, and its errors are to be reset.
    feed.nErrorCount = 2;
    m_spFeeds->AddFeed(feed);
    CPodcastFeedViewHeaderWnd& header = Open(kFeedUrl);
    EXPECT_FALSE(header.IsDescriptionEditable());
    // Read back from the list, so the reset has reached the stored feed and not just the header's
    // display.
    EXPECT_EQ(0u, m_spFeeds->GetFeeds()[0].nErrorCount) << "the offline header resets the errors";
    header.CommitDescription();
    EXPECT_EQ("Weekly jazz", m_spFeeds->GetFeeds()[0].strDescription.ToUtf8());
}

} // namespace
