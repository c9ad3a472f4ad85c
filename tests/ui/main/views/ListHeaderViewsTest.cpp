// The list-and-header views on a library of generated songs: the podcast feed view lists its
// feed's episodes under the feed header and asks for a refresh once a minute has passed, the
// web-media view lists its search in the column preset of its media type and narrows it, the
// scheduler view follows the scheduler's tasks, and each lays out its list under its header.

#include <chrono>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "platform/window/Message.h"
#include "ui/framework/speciallists/PodcastFileListCtrl.h"
#include "ui/framework/speciallists/SchedulerTaskList.h"
#include "ui/framework/speciallists/ServiceFileLists.h"
#include "ui/main/headers/PodcastViewHeaderWnd.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/ListHeaderViews.h"
#include "ui/main/views/WebMediaListCtrl.h"
#include "ui/main/viewsettings/ViewInfoListView.h"

namespace {

using namespace std::chrono_literals;
using speciallists_test::CSpecialListsFixture;

constexpr char16_t kFeed[] = u"https://example.org/feed.xml";

class ListHeaderViewsTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        AddTextField(u"Feed URL");
        AddTextField(u"Episode URL");
        m_spFeeds = std::make_shared<CHVPodcastFeedList>();
        SHVPodcastFeed feed;
        feed.strUrl = kFeed;
        feed.strName = u"Science Hour";
        feed.bLoaded = true;
        feed.tpRefreshed = std::chrono::steady_clock::now();
        m_spFeeds->AddFeed(feed);
        SetPodcasting(m_spFeeds);
        InstallPodcastViewInfos();
        InstallServiceViewInfos();
        InstallPodcastViewHeaders();
        InstallListHeaderViews();
        SetPlaceListViewMaker([](CHVViewInfo& viewInfo) -> std::unique_ptr<IFileListView> {
            return std::make_unique<CViewInfoListView>(viewInfo);
        });
    }
    void TearDown() override
    {
        SetPodcastHeaderMaker({});
        SetPlaceListViewMaker({});
        ResetViewInfoKinds();
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        CSpecialListsFixture::TearDown();
    }

    std::vector<int> AddEpisodes(int nCount, const char16_t* pszFeed)
    {
        const std::vector<int> anKeys = AddSongs(nCount);
        CScopedLock lock(Library().GetLock());
        for (int nKey : anKeys) {
            CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(nKey);
            pFile->SetString(u"Feed URL", pszFeed, false);
            pFile->SetString(u"Episode URL", CWString::FormatNew(u"https://example.org/%d.mp3", nKey), false);
        }
        return anKeys;
    }
    template <typename TView, typename... TArgs>
    std::unique_ptr<TView> MakeView(CHVViewInfo& place, TArgs&&... args)
    {
        auto spView = std::make_unique<TView>(std::forward<TArgs>(args)...);
        EXPECT_EQ(1, spView->Create(VXWndRef::FromWnd(m_spParent.get()), &place, 0));
        spView->RebuildLayout();
        return spView;
    }
    static std::vector<int> ShownKeys(CZNFileListCtrl& list)
    {
        list.LoadFiles(1);
        std::vector<int> anKeys = KeysOf(list.GetShownFiles());
        std::sort(anKeys.begin(), anKeys.end());
        return anKeys;
    }

    std::shared_ptr<CHVPodcastFeedList> m_spFeeds;
};

TEST_F(ListHeaderViewsTest, AFeedPlaceShowsItsEpisodesUnderTheFeedHeader)
{
    const std::vector<int> anEpisodes = AddEpisodes(2, kFeed);
    (void)AddEpisodes(1, u"https://example.org/other.xml");
    (void)AddSongs(2);
    CHVPodcastFeedViewInfo place(kFeed);
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent) << "kind 19 has its view";
    auto* pView = dynamic_cast<CPodcastFeedView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(CWString(kFeed), pView->GetFeedUrl());
    pView->RebuildLayout();
    auto* pList = dynamic_cast<CZNPodcastFileListCtrl*>(pView->GetList());
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(anEpisodes, ShownKeys(*pList));
    EXPECT_NE(nullptr, dynamic_cast<CPodcastFeedViewHeaderWnd*>(pView->GetHeader()));
    EXPECT_EQ(pList->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kPodcastFeedViewListPane));
    EXPECT_EQ(pView->GetHeader()->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kPodcastFeedViewHeaderPane));
    ::DestroyWindow(pView->GetHwnd());
}

TEST_F(ListHeaderViewsTest, ShowingAFeedAgainAsksForItsRefreshOnlyAfterAWholeMinute)
{
    struct SCase {
        std::chrono::milliseconds ago;
        const char16_t* pszFeed;
        bool bRefresh;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {59900ms, kFeed, false, "59.9 seconds count as 59"},
        {60000ms, kFeed, true, "a whole minute"},
        {3600s, u"https://example.org/unknown.xml", false, "a feed the engine does not have"},
        {3600s, u"", false, "the downloaded episodes of every feed"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spFeeds = std::make_shared<CHVPodcastFeedList>();
        SHVPodcastFeed feed;
        feed.strUrl = kFeed;
        feed.tpRefreshed = std::chrono::steady_clock::now() - c.ago;
        spFeeds->AddFeed(feed);
        SetPodcasting(spFeeds);
        CHVPodcastFeedViewInfo place(c.pszFeed);
        const auto spView = MakeView<CPodcastFeedView>(place, CWString(c.pszFeed));
        (void)spView->OnViewNotify(HVC_UPDATE_VIEW, kViewUpdateContent);
        EXPECT_EQ(c.bRefresh ? 1 : 0, spFeeds->GetSchedulerRuns());
        EXPECT_EQ(c.bRefresh, spFeeds->GetFeeds().front().bUpdatePending);
    }
}

TEST_F(ListHeaderViewsTest, TheWebMediaListTakesThePresetItsNameNamesAndTheHeaderNarrowsItsSearch)
{
    struct SCase {
        const char16_t* pszName;
        const char16_t* pszPreset;
    };
    const SCase kCases[] = {
        {u"My Web Media Video and Audio", u"Media Type: Audio"},
        {u"Image Sites", u"Media Type: Image"},
        {u"Video", u"Media Type: Video"},
        {u"My Web Media", u"Default"},
        {u"audio in lower case", u"Default"},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(CWString(c.pszPreset), CWebMediaListCtrl::ChooseColumnPreset(c.pszName))
            << CWString(c.pszName).ToUtf8();

    const std::vector<int> anSongs = AddSongs(6);
    CHVSearchViewInfo place;
    place.SetString(kViewInfoDisplayName, u"My Web Media");
    place.SetString(kViewInfoSearch, u"[Artist]=[Artist 1]");
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent);
    auto* pView = dynamic_cast<CWebMediaView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    EXPECT_STREQ("CWebMediaView", pView->GetTypeName());
    pView->RebuildLayout();
    CWebMediaListCtrl* pList = pView->GetWebMediaList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(pView->GetViewInfo(), pList->GetPlace());
    EXPECT_EQ((std::vector<int>{anSongs[1]}), ShownKeys(*pList));

    pView->SetSearchText(u"[Artist]=[Artist 2]");
    EXPECT_EQ(CWString(u"[Artist]=[Artist 2]"), pView->GetSearchText());
    EXPECT_EQ((std::vector<int>{anSongs[2]}), KeysOf(pList->GetShownFiles())) << "the list reloads at once";
    EXPECT_EQ(pList->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kWebMediaViewListPane));
    ::DestroyWindow(pView->GetHwnd());

    CHVSearchViewInfo mediaTypeLink(eViewKindMediaTypeLink);
    EXPECT_EQ(nullptr, mediaTypeLink.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0))
        << "kind 17 is not a web-media search";
}

TEST_F(ListHeaderViewsTest, TheSchedulerViewCountsTasksAddedElsewhereAtItsNextTick)
{
    m_services.m_aTasks = {{"Alarm", "07:00", "1:00", "Daily", "Waiting"}};
    CHVSchedulerViewInfo place;
    const auto spView = MakeView<CSchedulerView>(place);
    VXSchedulerTaskList* pTasks = spView->GetTaskList();
    ASSERT_NE(nullptr, pTasks);
    EXPECT_EQ(1, pTasks->GetItemCount());
    EXPECT_EQ(pTasks->GetHwnd(), spView->GetPaneLayout()->FindPaneWindow(kSchedulerViewListPane));

    m_services.m_aTasks.push_back({"Record", "20:00", "0:30", "Once", "Waiting"});
    EXPECT_EQ(1, pTasks->GetItemCount());
    ::SendMessageW(spView->GetHwnd(), WM_TIMER, kSchedulerRefreshTimer, 0);
    EXPECT_EQ(2, pTasks->GetItemCount()) << "the one-second timer counts again";

    spView->EditSelectedTask();
    spView->DeleteSelectedTask();
    EXPECT_TRUE(m_services.m_astrCalls.empty()) << "nothing selected, nothing edited or deleted";
    pTasks->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    spView->EditSelectedTask();
    spView->DeleteSelectedTask();
    EXPECT_EQ((std::vector<std::string>{"edit 1", "save", "delete 1"}), m_services.m_astrCalls);
}

TEST_F(ListHeaderViewsTest, TheDownloadsPlaceShowsTheDownloadListUnderItsHeader)
{
    CHVDownloadsViewInfo place(u"Downloads", CWString(), CWString());
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent);
    auto* pView = dynamic_cast<CDownloadView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    pView->RebuildLayout();
    EXPECT_NE(nullptr, dynamic_cast<CZNDownloadFileListCtrl*>(pView->GetList()));
    EXPECT_EQ(pView->GetList()->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kDownloadViewListPane));
    ::DestroyWindow(pView->GetHwnd());
}

} // namespace
