// The feed properties and tag rules dialogs: the Download and Keep entries shown for stored
// values, the checks of a name and address, what OK stores in a feed, and the rules a field
// shows for a feed, the podcast and after Restore Defaults, and the name an address alone gets.

#include "media/podcast/PodcastPropertiesDlgs.h"

#include <gtest/gtest.h>

#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/settings/Preferences.h"
#include "ui/main/editors/KeywordPresets.h"

namespace {

// Tests the two dialogs mostly without windows: a dialog object is built over m_podcast and a
// feed, and its checks, initial entries and Apply are called directly. Create is called just where
// OnOK or a field control is tested. The fixture's two feeds have separate roles, "Morning News"
// being the one edited and "Evening Jazz" the one whose name and address must not be taken. A feed
// pointer passed to the properties dialog means editing that feed, and a null one means adding a
// new feed. Preferences are opened before the feeds are made and closed before the base class
// tears down.
class PodcastPropertiesDlgsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spFeed = std::make_shared<CPodcastFeed>(&m_podcast, u"Morning News", u"http://feeds.example/news.xml");
        m_podcast.AddFeed(m_spFeed);
        m_podcast.AddFeed(
            std::make_shared<CPodcastFeed>(&m_podcast, u"Evening Jazz", u"http://feeds.example/jazz.xml"));
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    CPodcast m_podcast;
    std::shared_ptr<CPodcastFeed> m_spFeed;
};

TEST_F(PodcastPropertiesDlgsTest, TheEntriesShownAreTheSmallestThatHoldTheStoredValues)
{
    struct SCase {
        int nEpisodes;
        int nDisk;
        int nDays;
        const char* pszKeep;
    };
    // An entry has to hold all the stored limits, not just one of them. 45 days therefore becomes
    // 90 and 3 episodes become 5, but 5 episodes with 2000000000 MB end at "All Episodes". With 3
    // episodes and 150 MB the count picks the entry, while 150 MB alone gives "Newest 200 MB". The
    // 366 days of a leap year still count as one year.
    const SCase aCases[] = {
        {kPodcastUnlimited, kPodcastUnlimited, 45, "90 Days"},
        {3, kPodcastUnlimited, kPodcastUnlimited, "5 Newest Episodes"},
        {-1, -1, -1, "All Episodes"},
        {3, 150, kPodcastUnlimited, "5 Newest Episodes"},
        {kPodcastUnlimited, 150, kPodcastUnlimited, "Newest 200 MB"},
        {5, 2000000000, kPodcastUnlimited, "All Episodes"},
        {kPodcastUnlimited, kPodcastUnlimited, 366, "1 Year"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszKeep);
        const int nEntry = ChoosePodcastEntry(PodcastKeepChoices(), c.nEpisodes, c.nDisk, c.nDays);
        EXPECT_EQ(CWString(PodcastKeepChoices()[size_t(nEntry)].pszText).ToUtf8(), c.pszKeep);
    }
    // Download entries are chosen by the count alone, so the other two limits are passed as 0. A
    // count of 31 is beyond the largest numbered entry and falls to "All Episodes", as -1 does.
    for (const auto& [nValue, pszText] : {std::pair{0, "Only Episodes I Select"}, std::pair{3, "5 Newest Episodes"},
                                          std::pair{-1, "All Episodes"}, std::pair{31, "All Episodes"}}) {
        const int nEntry = ChoosePodcastEntry(PodcastDownloadChoices(), nValue, 0, 0);
        EXPECT_EQ(CWString(PodcastDownloadChoices()[size_t(nEntry)].pszText).ToUtf8(), pszText) << nValue;
    }

    // Both settings must be in the feed before the dialog is constructed, since the initial
    // entries are asked for without creating a window. 45 has no entry of its own and is shown as
    // 90 days, while 2 has an exact match.
    m_spFeed->downloadSettings.Set(u"purge_max_days", 45);
    m_spFeed->downloadSettings.Set(u"auto_max_episodes", 2);
    CHVPodcastFeedEditPropertiesDlg dialog(m_podcast, m_spFeed, CWString(), CWString());
    EXPECT_EQ(CWString(PodcastKeepChoices()[size_t(dialog.GetInitialKeepEntry())].pszText).ToUtf8(), "90 Days");
    EXPECT_EQ(CWString(PodcastDownloadChoices()[size_t(dialog.GetInitialDownloadEntry())].pszText).ToUtf8(),
              "2 Newest Episodes");
}

TEST_F(PodcastPropertiesDlgsTest, NamesAndAddressesAreCheckedInOrderAndAFeedMayKeepItsOwn)
{
    CHVPodcastFeedEditPropertiesDlg edit(m_podcast, m_spFeed, CWString(), CWString());
    // Each call mends just the fault reported before it, which pins the order: name missing, name
    // taken, address missing, address taken.
    EXPECT_EQ(edit.CheckEntries(u"", u"").ToUtf8(), "Please enter a Name for this Feed");
    // Differs from "Evening Jazz" in case only, so names are compared without regard to case. The
    // address ending in JAZZ.xml below tests the same for addresses.
    EXPECT_EQ(edit.CheckEntries(u"evening jazz", u"").ToUtf8(), "Please enter a unique Name");
    EXPECT_EQ(edit.CheckEntries(u"Morning News", u"").ToUtf8(), "Please enter a URL for this Feed");
    EXPECT_EQ(edit.CheckEntries(u"Morning News", u"http://feeds.example/JAZZ.xml").ToUtf8(),
              "Please enter a unique URL");
    // The feed being edited is left out of the search for duplicates, otherwise saving it
    // unchanged would be refused.
    EXPECT_TRUE(edit.CheckEntries(u"Morning News", u"http://feeds.example/news.xml").IsEmpty());

    // With no feed to edit there is no exemption, so the name that passed above is now a
    // duplicate.
    CHVPodcastFeedEditPropertiesDlg add(m_podcast, nullptr, u"New", u"http://feeds.example/new.xml");
    EXPECT_EQ(add.CheckEntries(u"Morning News", u"http://feeds.example/new.xml").ToUtf8(),
              "Please enter a unique Name");
}

TEST_F(PodcastPropertiesDlgsTest, AnAddressAloneIsNamedByTheTitleOfItsFeed)
{
    CHttpTestServer server;
    // The title has blanks around it and an escaped ampersand, so the expected name proves both
    // trimming and entity decoding.
    server.SetAnswer("/talk.xml",
                     "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title> Harbour Talk &amp; News "
                     "</title><item><enclosure url=\"http://feeds.example/1.mp3\"/></item></channel></rss>",
                     "Content-Type: application/rss+xml\r\n");
    server.SetAnswer("/untitled.xml", "<rss version=\"2.0\"><channel></channel></rss>");
    server.SetAnswer("/page.html", "<html><body>not a feed</body></html>");
    const struct {
        const char16_t* pszName;
        std::string strUrl;
        const char* szName;
    } kCases[] = {
        {u"", server.Url("/talk.xml"), "Harbour Talk & News"},
        {u"", "feed://" + server.Url("/talk.xml").substr(7), "Harbour Talk & News"},
        {u"My Talk", server.Url("/talk.xml"), "My Talk"},
        {u"", server.Url("/untitled.xml"), ""},
        {u"", server.Url("/page.html"), ""},
        {u"", server.Url("/missing.xml"), ""},
        {u"", "", ""},
    };
    for (const auto& entry : kCases)
        EXPECT_EQ(CHVPodcastFeedEditPropertiesDlg::EntryName(entry.pszName, CWString::FromUtf8(entry.strUrl)).ToUtf8(),
                  entry.szName)
            << entry.strUrl;

    // OK with the address alone adds the feed under its title.
    CHVPodcastFeedEditPropertiesDlg add(m_podcast, nullptr, CWString(), CWString::FromUtf8(server.Url("/talk.xml")));
    // OnOK is called on a created dialog here, so the name has to pass from the feed's title
    // through the dialog into the podcast, where EntryName above was tested by itself.
    ASSERT_TRUE(add.Create(kPodcastFeedPropertiesDlgId));
    add.OnOK();
    const std::shared_ptr<CPodcastFeed> spAdded = m_podcast.GetFeedByURL(CWString::FromUtf8(server.Url("/talk.xml")));
    // Stops the test if the feed was not added, as the next line dereferences the pointer.
    ASSERT_NE(spAdded, nullptr);
    EXPECT_EQ(spAdded->name.ToUtf8(), "Harbour Talk & News");
    add.DestroyWindow();
}

TEST_F(PodcastPropertiesDlgsTest, OkStoresTheEntriesInTheFeedOrMakesANewOne)
{
    CHVPodcastFeedEditPropertiesDlg edit(m_podcast, m_spFeed, CWString(), CWString());
    // A value other than 0, so that the reset by Apply can be seen.
    m_spFeed->tries = 4;
    // The rules are edited on the dialog's working set, and Apply carries them over to the feed,
    // as the template check below shows.
    edit.GetWorkingRules().Set(u"Artist", u"[feed]");
    (void)edit.Apply(u"Daily News", u"http://feeds.example/daily.xml", 3, 21);
    EXPECT_EQ(m_spFeed->name.ToUtf8(), "Daily News");
    EXPECT_EQ(m_spFeed->GetUrl().ToUtf8(), "http://feeds.example/daily.xml");
    EXPECT_EQ(m_spFeed->tries, 0u);
    EXPECT_EQ(m_spFeed->requested.load(), 1);
    // The last two arguments of Apply are entry numbers, not limits: download entry 3 stands for 5
    // episodes and keep entry 21 for 90 days. Storing a keep entry also writes the limits it
    // leaves open, so the episode count becomes unlimited.
    EXPECT_EQ(m_spFeed->downloadSettings.GetInt(u"auto_max_episodes"), 5);
    EXPECT_EQ(m_spFeed->downloadSettings.GetInt(u"purge_max_days"), 90);
    EXPECT_EQ(m_spFeed->downloadSettings.GetInt(u"purge_max_episodes"), kPodcastUnlimited);
    EXPECT_EQ(m_spFeed->tagSettings.GetTemplate(u"Artist").ToUtf8(), "[feed]");
    EXPECT_EQ(m_podcast.dirty, 1);

    CHVPodcastFeedEditPropertiesDlg add(m_podcast, nullptr, CWString(), CWString());
    const auto spNew = add.Apply(u"Talk", u"http://feeds.example/talk.xml", 0, 0);
    EXPECT_EQ(m_podcast.GetFeedByURL(u"http://feeds.example/talk.xml"), spNew);
    // The two feeds of SetUp and the new one. The edited feed was changed in place and not added
    // again.
    EXPECT_EQ(m_podcast.GetFeeds().size(), 3u);
}

TEST_F(PodcastPropertiesDlgsTest, AFieldShowsTheFeedsRuleThenThePodcastsThenDefault)
{
    m_podcast.tagSettings.Set(u"Artist", u"[site]");
    m_spFeed->tagSettings.Set(u"Album", u"[feed]");
    // A copy, which the dialog works on by reference: OnOK changes this object, not the rules
    // inside m_spFeed.
    CPodcastTagSettings rules = m_spFeed->tagSettings;
    CHVPodcastTagPropertiesDlg feedRules(rules, m_podcast, m_spFeed.get());
    EXPECT_EQ(feedRules.ShownRule(u"Album", false).ToUtf8(), "[feed]");
    EXPECT_EQ(feedRules.ShownRule(u"Artist", false).ToUtf8(), "[site]");
    EXPECT_EQ(feedRules.ShownRule(u"Genre", false).ToUtf8(), "<DEFAULT>");
    // With true the feed's own rule is passed over, as after Restore Defaults. Album then has
    // nothing beneath it, while Artist still finds the podcast's rule.
    EXPECT_EQ(feedRules.ShownRule(u"Album", true).ToUtf8(), "<DEFAULT>");
    EXPECT_EQ(feedRules.ShownRule(u"Artist", true).ToUtf8(), "[site]");
    // Without a feed the podcast's rules are the ones being edited, so restoring defaults leaves
    // no level to fall back to.
    CHVPodcastTagPropertiesDlg podcastRules(m_podcast.tagSettings, m_podcast, nullptr);
    EXPECT_EQ(podcastRules.ShownRule(u"Artist", true).ToUtf8(), "<DEFAULT>");

    // Restore Defaults and OK on a feed: the podcast's rules become the feed's own.
    ASSERT_TRUE(feedRules.Create(kPodcastTagPropertiesDlgId));
    ASSERT_NE(feedRules.GetFieldControl(2), nullptr);
    EXPECT_EQ(feedRules.GetFieldControl(2)->GetText().ToUtf8(), "[feed]");
    // The command changes what the fields show, and the rules are written when OnOK follows.
    // Artist is then stored as "[site]" although the feed never had a rule for it, and Album as
    // the text "<DEFAULT>".
    feedRules.OnCmdMsg(1967, 0);
    feedRules.OnOK();
    EXPECT_EQ(rules.GetTemplate(u"Artist").ToUtf8(), "[site]");
    EXPECT_EQ(rules.GetTemplate(u"Album").ToUtf8(), "<DEFAULT>");
    feedRules.DestroyWindow();
}

} // namespace
