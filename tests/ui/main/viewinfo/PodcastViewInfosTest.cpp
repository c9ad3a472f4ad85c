// The podcast places on a small library with two feeds' episodes: "Downloaded Podcasts" and a
// feed's names, icons, files, view-state keys and default sort, deletion of a feed (not while it
// downloads), the home item and its navigate-home child, and the tree's feed list.

#include "ui/main/viewinfo/PodcastViewInfos.h"

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/search/SortInfo.h"
#include "platform/window/WinUser.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// The address is what ties an episode to its feed: the same text stands in the feed's strUrl and
// in the file's Feed URL field.
constexpr char16_t kJazzFeed[] = u"http://feeds.example/jazz.xml";
constexpr char16_t kNewsFeed[] = u"http://feeds.example/news.xml";

// The places under test take feeds from the installed engine and files from the library, so SetUp
// fills both, and TearDown puts an empty engine in place and resets the kinds. Tests keep
// m_spFeeds to see what a listing or a deletion did to the engine. The counts of 2 and 3 files
// follow from the set made here.
class PodcastViewInfosTest : public CSpecialListsFixture {
protected:
    static SHVPodcastFeed Feed(const char16_t* pszUrl, const char16_t* pszName, bool bDownloading)
    {
        SHVPodcastFeed feed;
        feed.strUrl = pszUrl;
        feed.strName = pszName;
        feed.bDownloading = bDownloading;
        return feed;
    }
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        InstallPodcastViewInfos();
        AddTextField(u"Feed URL");
        AddTextField(u"Episode URL");
        m_spFeeds = std::make_shared<CHVPodcastFeedList>();
        m_spFeeds->AddFeed(Feed(kJazzFeed, u"Jazz Hour", false));
        m_spFeeds->AddFeed(Feed(kNewsFeed, u"News", true));
        SetPodcasting(m_spFeeds);
        // Two jazz episodes, one news episode, one song that is no episode.
        m_anKeys = AddSongs(4);
        SetEpisode(m_anKeys[0], kJazzFeed);
        SetEpisode(m_anKeys[1], kJazzFeed);
        SetEpisode(m_anKeys[2], kNewsFeed);
        // Answers each question with yes, so a deletion runs without a user, and counts the
        // questions. The lambda holds this, so TearDown has to take it out before the fixture
        // goes.
        SetMessageBoxResponder([this](const SMessageBoxRequest&) {
            ++m_nQuestions;
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }
    void SetEpisode(int nKey, const char16_t* pszFeed)
    {
        // The lock is held from the lookup to the last write, because the file is used through a
        // bare pointer.
        CScopedLock lock(Library().GetLock());
        CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(nKey);
        pFile->SetString(u"Feed URL", pszFeed, false);
        // This field marks a file as an episode: the fourth song has none and is left out of the
        // lists, while a file with this field alone is listed in a later test.
        pFile->SetString(u"Episode URL", CWString(pszFeed) + u"#episode", false);
    }
    int CountFiles(CHVViewInfo& viewInfo)
    {
        CMediaInfoArray files(&Library());
        EXPECT_EQ(1, viewInfo.GetFiles(files, nullptr, 0));
        return files.GetCount();
    }

    std::shared_ptr<CHVPodcastFeedList> m_spFeeds;
    std::vector<int> m_anKeys;
    int m_nQuestions = 0;
};

TEST_F(PodcastViewInfosTest, WithoutAUrlThePlaceListsEveryDownloadedEpisode)
{
    CHVPodcastFeedViewInfo downloaded;
    EXPECT_EQ(CWString(u"Downloaded Podcasts"), downloaded.GetDisplayName());
    EXPECT_EQ(CWString(u"PodcastDownloaded"), downloaded.GetSmallIconImageName());
    EXPECT_EQ(0, downloaded.CanDelete());
    EXPECT_EQ(0, downloaded.Delete());
    EXPECT_EQ(3, CountFiles(downloaded));

    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, downloaded.GetViewStateKey(aChain));
    ASSERT_EQ(2, aChain.GetCount());
    EXPECT_EQ(CWString(u"19\\Disk"), aChain[0].m_strName);
    EXPECT_EQ(1, aChain[0].m_bMarked);
    EXPECT_EQ(CWString(u"19\\Disk\\"), aChain[1].m_strName);
    EXPECT_EQ(0, aChain[1].m_bMarked);
}

TEST_F(PodcastViewInfosTest, AFeedIsNamedByTheEngineAndListsOnlyItsEpisodes)
{
    CHVPodcastFeedViewInfo jazz(kJazzFeed);
    EXPECT_EQ(CWString(u"Jazz Hour"), jazz.GetDisplayName());
    EXPECT_EQ(CWString(u"PodcastFeed"), jazz.GetSmallIconImageName());
    EXPECT_EQ(1, jazz.CanDelete());
    EXPECT_EQ(2, CountFiles(jazz));
    EXPECT_EQ((std::vector<CWString>{kJazzFeed}), m_spFeeds->GetRecordUpdates())
        << "the episodes' records are brought up to date before the feed lists them";

    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, jazz.GetViewStateKey(aChain));
    EXPECT_EQ(CWString(u"19\\Feed"), aChain[0].m_strName);
    EXPECT_EQ(CWString(u"19\\Feed\\") + kJazzFeed, aChain[1].m_strName);

    CSortInfo expected(&Library());
    // The default is compared with the text of a real sort object, so the test does not depend on
    // how a sort is written.
    expected.AddFieldColumn(u"Date", true);
    EXPECT_EQ(expected.SaveToString(), jazz.GetViewStateDefault(u"List", u"Sorting"));
}

TEST_F(PodcastViewInfosTest, AFeedGoneFromTheEngineShowsItsUrlAndEveryEpisode)
{
    CHVPodcastFeedViewInfo gone(u"http://feeds.example/gone.xml");
    EXPECT_EQ(CWString(u"http://feeds.example/gone.xml"), gone.GetDisplayName());
    EXPECT_EQ(0, gone.Delete());
    // An address the engine does not know filters nothing, so all three episodes are listed, as in
    // the place without an address.
    EXPECT_EQ(3, CountFiles(gone));
    SetPodcasting(nullptr);
    CHVPodcastFeedViewInfo jazz(kJazzFeed);
    EXPECT_EQ(CWString(kJazzFeed), jazz.GetDisplayName()) << "no engine yet";
}

TEST_F(PodcastViewInfosTest, EpisodesMarkedRemovedHideOnlyWhenTheListingOptionIsZero)
{
    {
        CScopedLock lock(Library().GetLock());
        // The file gets an Episode URL but no Feed URL, so it adds one to the list of all
        // episodes, 3 + 1 = 4, until option 0 hides it for its removed mark.
        CMediaFile* pOld = Library().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary | kSavedRemoved);
        pOld->SetString(u"Episode URL", u"http://feeds.example/old", false);
    }
    CHVPodcastFeedViewInfo downloaded;
    EXPECT_EQ(4, CountFiles(downloaded));
    m_spFeeds->SetListingOption(0);
    EXPECT_EQ(3, CountFiles(downloaded));
}

TEST_F(PodcastViewInfosTest, DeletingAFeedAsksSparesOneThatDownloadsAndRecountsTheScheduler)
{
    CHVPodcastFeedViewInfo news(kNewsFeed);
    EXPECT_EQ(0, news.Delete()) << "downloading";
    EXPECT_FALSE(m_spFeeds->IsChanged());
    EXPECT_EQ(0, m_spFeeds->GetSchedulerRecounts());
    CHVPodcastFeedViewInfo jazz(kJazzFeed);
    EXPECT_EQ(1, jazz.Delete());
    // Two questions over the two calls, though just one feed was deleted.
    EXPECT_EQ(2, m_nQuestions);
    // The engine keeps the change and its scheduler forgets the feed's episodes.
    EXPECT_TRUE(m_spFeeds->IsChanged());
    EXPECT_EQ(1, m_spFeeds->GetSchedulerRecounts());
    ASSERT_EQ(1u, m_spFeeds->GetFeeds().size());
    EXPECT_EQ(CWString(kNewsFeed), m_spFeeds->GetFeeds()[0].strUrl);
}

TEST_F(PodcastViewInfosTest, TheHomeItemAndItsNavigateHomeChild)
{
    CHVPodcastsViewInfo home(false, u"Home", u"HomeIcon");
    // With false the name and icon passed in are ignored and the item uses its own; with true they
    // are taken.
    EXPECT_EQ(GetProductText(13), home.GetDisplayName());
    EXPECT_EQ(CWString(u"Podcasts"), home.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Find Podcast Feeds and Directories"), home.GetTooltip());
    EXPECT_EQ(1, home.UsesOnlineService());
    CHVPodcastsViewInfo child(true, u"Home", u"HomeIcon");
    EXPECT_EQ(CWString(u"Home"), child.GetDisplayName());
    EXPECT_EQ(CWString(u"HomeIcon"), child.GetSmallIconImageName());
    EXPECT_EQ(CWString(u"Show Podcast homepage"), child.GetTooltip());
    // Both come back from their text form.
    for (const CHVViewInfo* pInfo : {static_cast<const CHVViewInfo*>(&home), static_cast<const CHVViewInfo*>(&child)}) {
        const std::unique_ptr<CHVViewInfo> spCopy = CHVViewInfo::CreateViewInfoFromText(pInfo->SaveToText());
        ASSERT_NE(nullptr, spCopy);
        EXPECT_EQ(pInfo->GetDisplayName(), spCopy->GetDisplayName());
    }
}

TEST_F(PodcastViewInfosTest, APageToggledTwiceIsNoLongerKept)
{
    EXPECT_TRUE(TogglePodcastWebEntry(u"http://dir.example/jazz", u"Jazz"));
    EXPECT_TRUE(m_spFeeds->HasWebEntry(u"http://dir.example/jazz"));
    // The result is true for removing as well as for adding, so it does not tell whether the page
    // is now kept.
    EXPECT_TRUE(TogglePodcastWebEntry(u"http://dir.example/jazz", u"Jazz"));
    EXPECT_FALSE(m_spFeeds->HasWebEntry(u"http://dir.example/jazz"));
    EXPECT_EQ(GetProductString(43), GetPodcastHomePage()) << "no data page here";
}

TEST_F(PodcastViewInfosTest, OnlyLinksWithoutAKnownMediaTypeAreOfferedToTheSubscription)
{
    struct SCase {
        const char16_t* pszLink;
        bool bSubscribe;
    };
    // The extension is taken from the part before the question mark and without regard to case:
    // episode.MP3?token=a.b is a media file, while in feed?name=show.mp3 the .mp3 belongs to the
    // query and does not count.
    for (const SCase& c :
         {SCase{u"http://pod.example/episode.mp3", false}, SCase{u"http://pod.example/episode.MP3?token=a.b", false},
          SCase{u"http://pod.example/feed?name=show.mp3", true}, SCase{u"http://pod.example/rss", true}})
        EXPECT_EQ(c.bSubscribe, IsPodcastSubscriptionLink(c.pszLink)) << CWString(c.pszLink).ToUtf8();
}

} // namespace
