// The list-and-header views on a library of generated songs: the podcast feed view lists its
// feed's episodes under the feed header and asks for a refresh once a minute has passed, the
// web-media view lists its search in the column preset of its media type and narrows it, the
// scheduler view follows the scheduler's tasks, the downloads and converter places show their
// lists, an interface plug-in's window is opened once and closed with its view, a kind-17
// search shows its files in a file view, and each lays out its list under its header.

#include <chrono>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "platform/window/Message.h"
#include "ui/framework/speciallists/PodcastFileListCtrl.h"
#include "ui/framework/speciallists/SchedulerTaskList.h"
#include "ui/framework/speciallists/ServiceFileLists.h"
#include "ui/main/headers/LinkFilesViewHeaderWnd.h"
#include "ui/main/headers/PodcastViewHeaderWnd.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/ListHeaderViews.h"
#include "ui/main/views/WebMediaListCtrl.h"
#include "ui/main/viewsettings/ViewInfoListView.h"
#include "ui/main/webviews/RecommendationsView.h"

namespace {

using namespace std::chrono_literals;
using speciallists_test::CSpecialListsFixture;

constexpr char16_t kFeed[] = u"https://example.org/feed.xml";

// Every test gets one loaded feed, the podcast and service place kinds, and the makers that build
// headers and list views for them. All of that is set outside the fixture object, so TearDown has
// to empty it again.
class ListHeaderViewsTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        // AddEpisodes writes these two fields, so they are added before any test body runs.
        AddTextField(u"Feed URL");
        AddTextField(u"Episode URL");
        m_spFeeds = std::make_shared<CHVPodcastFeedList>();
        SHVPodcastFeed feed;
        feed.strUrl = kFeed;
        feed.strName = u"Science Hour";
        feed.bLoaded = true;
        // The feed counts as refreshed just now, so a test that shows it without moving the clock
        // is well under the one-minute limit.
        feed.nRefreshedTick = Clock().GetTickCount64();
        m_spFeeds->AddFeed(feed);
        SetPodcasting(m_spFeeds);
        InstallPodcastViewInfos();
        InstallServiceViewInfos();
        InstallPodcastViewHeaders();
        InstallListHeaderViews();
        // Gives a place its list view on demand; the caller owns the view that is returned.
        SetPlaceListViewMaker([](CHVViewInfo& viewInfo) -> std::unique_ptr<IFileListView> {
            return std::make_unique<CViewInfoListView>(viewInfo);
        });
    }
    void TearDown() override
    {
        // The makers are emptied and the feeds are replaced by an empty list before the base
        // fixture goes down, so nothing from this test reaches the next one.
        SetPodcastHeaderMaker({});
        SetPlaceListViewMaker({});
        ResetViewInfoKinds();
        SetPodcasting(std::make_shared<CHVPodcastFeedList>());
        CSpecialListsFixture::TearDown();
    }

    // Turns new songs into episodes by filling in the feed and episode addresses. The song's key
    // is part of the episode address, so no two episodes share one.
    std::vector<int> AddEpisodes(int nCount, const char16_t* pszFeed)
    {
        const std::vector<int> anKeys = AddSongs(nCount);
        // Held for the whole loop, since every file pointer in it is used under the lock.
        CScopedLock lock(Library().GetLock());
        for (int nKey : anKeys) {
            CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(nKey);
            pFile->SetString(u"Feed URL", pszFeed, false);
            pFile->SetString(u"Episode URL", CWString::FormatNew(u"https://example.org/%d.mp3", nKey), false);
        }
        return anKeys;
    }
    // Builds a view directly from its class, where CreateView would choose the class by the
    // place's kind. The extra arguments go to the view's constructor. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    template <typename TView, typename... TArgs>
    std::unique_ptr<TView> MakeView(CHVViewInfo& place, TArgs&&... args)
    {
        auto spView = std::make_unique<TView>(std::forward<TArgs>(args)...);
        EXPECT_EQ(1, spView->Create(VXWndRef::FromWnd(m_spParent.get()), &place, 0));
        // Tests look up panes by name straight after this helper, so the layout is built here.
        spView->RebuildLayout();
        return spView;
    }
    // Loads the list and returns its keys sorted, so a comparison does not depend on the list's
    // sorting. The expected keys therefore have to be in ascending order.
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
    // Five records go into the library: two episodes of this feed, one of another feed and two
    // plain songs. Only the first two may appear in the view.
    const std::vector<int> anEpisodes = AddEpisodes(2, kFeed);
    (void)AddEpisodes(1, u"https://example.org/other.xml");
    (void)AddSongs(2);
    CHVPodcastFeedViewInfo place(kFeed);
    // The view comes from the place itself, which also checks that the kind is connected to its
    // view class.
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent) << "kind 19 has its view";
    // The content object only refers to a window. The view object is reached through that window
    // and then checked for its class.
    auto* pView = dynamic_cast<CPodcastFeedView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(CWString(kFeed), pView->GetFeedUrl());
    pView->RebuildLayout();
    auto* pList = dynamic_cast<CZNPodcastFileListCtrl*>(pView->GetList());
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(anEpisodes, ShownKeys(*pList));
    EXPECT_NE(nullptr, dynamic_cast<CPodcastFeedViewHeaderWnd*>(pView->GetHeader()));
    // The panes are found by name, and each must hold the very window that the view reports as its
    // list or header.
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
    // Ages are cut to whole seconds: 59900 ms gives 59, which is below 60, and 60000 ms gives 60.
    // The last two rows are an hour old, so age cannot be what prevents their refresh.
    const SCase kCases[] = {
        {59900ms, kFeed, false, "59.9 seconds count as 59"},
        {60000ms, kFeed, true, "a whole minute"},
        {3600s, u"https://example.org/unknown.xml", false, "a feed the engine does not have"},
        {3600s, u"", false, "the downloaded episodes of every feed"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A new feed list in each round starts the run count at zero and the pending flag at
        // false.
        auto spFeeds = std::make_shared<CHVPodcastFeedList>();
        SHVPodcastFeed feed;
        feed.strUrl = kFeed;
        // The clock moves forward before the age is subtracted, so the unsigned result cannot fall
        // below zero. The refresh tick ends up at the clock's value from before the advance.
        Clock().Advance(static_cast<uint64_t>(c.ago.count()));
        feed.nRefreshedTick = Clock().GetTickCount64() - static_cast<uint64_t>(c.ago.count());
        spFeeds->AddFeed(feed);
        SetPodcasting(spFeeds);
        CHVPodcastFeedViewInfo place(c.pszFeed);
        const auto spView = MakeView<CPodcastFeedView>(place, CWString(c.pszFeed));
        (void)spView->OnViewNotify(HVC_UPDATE_VIEW, kViewUpdateContent);
        // A refresh shows in two places, a scheduler run and the feed's pending flag. For the
        // unknown and the empty address the list's only feed must stay untouched.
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
    // The first row names two media types and takes Audio, so Audio goes before Video. The last
    // row shows that the match depends on case, and a name without a known type falls back to
    // Default.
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
    // Of the six songs only the one at index 1 has this artist, so the search has exactly one
    // result.
    place.SetString(kViewInfoSearch, u"[Artist]=[Artist 1]");
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent);
    auto* pView = dynamic_cast<CWebMediaView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    EXPECT_STREQ("CWebMediaView", pView->GetTypeName());
    pView->RebuildLayout();
    CWebMediaListCtrl* pList = pView->GetWebMediaList();
    ASSERT_NE(nullptr, pList);
    // The list works on the view's own place object, so a search set through the view reaches the
    // list as well.
    EXPECT_EQ(pView->GetViewInfo(), pList->GetPlace());
    EXPECT_EQ((std::vector<int>{anSongs[1]}), ShownKeys(*pList));

    // The shown files are read directly below and not through ShownKeys, which would load the list
    // itself and hide a missing reload.
    pView->SetSearchText(u"[Artist]=[Artist 2]");
    EXPECT_EQ(CWString(u"[Artist]=[Artist 2]"), pView->GetSearchText());
    EXPECT_EQ((std::vector<int>{anSongs[2]}), KeysOf(pList->GetShownFiles())) << "the list reloads at once";
    EXPECT_EQ(pList->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kWebMediaViewListPane));
    ::DestroyWindow(pView->GetHwnd());
}

TEST_F(ListHeaderViewsTest, AMediaTypeLinkShowsItsSearchInAFileView)
{
    const std::vector<int> anSongs = AddSongs(6);
    CHVMediaTypeLinkViewInfo place;
    // The same search as in the web-media test, so the difference under test is the class of the
    // view and not what it lists.
    place.SetString(kViewInfoSearch, u"[Artist]=[Artist 1]");
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent);
    auto* pView = dynamic_cast<CFileView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView) << "a file view, not the web-media view";
    pView->RebuildLayout();
    // The list is reached from the pane's window handle back to its object, which also proves that
    // the pane holds a file view list.
    auto* pList = dynamic_cast<CFileViewListCtrl*>(
        VXWndRef::FromHwnd(pView->GetPaneLayout()->FindPaneWindow(kFileViewListPane)).GetRegisteredWnd());
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ((std::vector<int>{anSongs[1]}), ShownKeys(*pList));
    ::DestroyWindow(pView->GetHwnd());
}

TEST_F(ListHeaderViewsTest, TheSchedulerViewCountsTasksAddedElsewhereAtItsNextTick)
{
    // The view reads its tasks from the fixture's services, so a test changes the schedule by
    // changing this array.
    m_services.m_aTasks = {{"Alarm", "07:00", "1:00", "Daily", "Waiting"}};
    CHVSchedulerViewInfo place;
    const auto spView = MakeView<CSchedulerView>(place);
    VXSchedulerTaskList* pTasks = spView->GetTaskList();
    ASSERT_NE(nullptr, pTasks);
    EXPECT_EQ(1, pTasks->GetItemCount());
    EXPECT_EQ(pTasks->GetHwnd(), spView->GetPaneLayout()->FindPaneWindow(kSchedulerViewListPane));

    m_services.m_aTasks.push_back({"Record", "20:00", "0:30", "Once", "Waiting"});
    // Adding a task does not notify the view, so the old count remains until the timer message
    // arrives. The message is sent by hand with the view's timer ID, which saves the test a real
    // second of waiting.
    EXPECT_EQ(1, pTasks->GetItemCount());
    ::SendMessageW(spView->GetHwnd(), WM_TIMER, kSchedulerRefreshTimer, 0);
    EXPECT_EQ(2, pTasks->GetItemCount()) << "the one-second timer counts again";

    spView->EditSelectedTask();
    spView->DeleteSelectedTask();
    EXPECT_TRUE(m_services.m_astrCalls.empty()) << "nothing selected, nothing edited or deleted";
    // The second argument is the new state and the third is the mask of the bits to change. Item 1
    // is the Record task, and the same index appears in the recorded calls.
    pTasks->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    spView->EditSelectedTask();
    spView->DeleteSelectedTask();
    // The order is part of the check: an edit is followed by a save before the delete comes.
    EXPECT_EQ((std::vector<std::string>{"edit 1", "save", "delete 1"}), m_services.m_astrCalls);
}

TEST_F(ListHeaderViewsTest, TheDownloadsAndConverterPlacesShowTheirListsUnderTheirHeaders)
{
    const std::vector<int> anSongs = AddSongs(3);
    // The callback refers to the local key array, so it must be taken out again before the test
    // returns.
    SetConversionQueueFiles([&](CMediaInfoArray& files) { files.Append(anSongs[2]); });
    CHVDownloadsViewInfo downloads(u"Downloads", CWString(), CWString());
    CHVConverterViewInfo converter(u"Video Converter", CWString(), CWString());
    struct SCase {
        CHVViewInfo* pPlace;
        const char* szList;
        const char16_t* pszPane;
    };
    // Each row pairs a place with the class name of the list it must create and the pane that list
    // must fill.
    for (const SCase& c : {SCase{&downloads, "CZNDownloadFileListCtrl", kDownloadViewListPane},
                           SCase{&converter, "CZNConvertFileListCtrl", kConvertViewListPane}}) {
        SCOPED_TRACE(c.szList);
        const std::unique_ptr<CHVViewContent> spContent = c.pPlace->CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
        ASSERT_NE(nullptr, spContent);
        auto* pView = dynamic_cast<CListHeaderView*>(spContent->GetViewRef().GetRegisteredWnd());
        ASSERT_NE(nullptr, pView);
        pView->RebuildLayout();
        ASSERT_NE(nullptr, pView->GetList());
        EXPECT_STREQ(c.szList, pView->GetList()->GetTypeName());
        EXPECT_EQ(pView->GetList()->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(c.pszPane));
        // Only the converter has known contents here: one of the three songs was queued, and the
        // other two must not appear.
        if (c.pPlace == &converter) {
            EXPECT_EQ((std::vector<int>{anSongs[2]}), ShownKeys(*pView->GetList())) << "the queued file";
        }
        ::DestroyWindow(pView->GetHwnd());
    }
    // Ends the use of the callback that refers to this test's local array.
    SetConversionQueueFiles({});
}

// The recommendations place lists the suggested files (and no others) in the suggestion list,
// which opens with the retailer's link column first.
TEST_F(ListHeaderViewsTest, TheRecommendationsPlaceListsItsSuggestionsInTheSuggestionList)
{
    const std::vector<int> anSongs = AddSongs(3);
    {
        CScopedLock lock(Library().GetLock());
        CMediaFile* pFile = Library().GetFileMap()->GetFileLocked(anSongs[1]);
        // The flag is added to those already present, so the file keeps its other saved flags.
        pFile->SetSavedFlagsRaw(pFile->GetSavedFlags() | kSavedRecommendation);
    }
    CHVRecommendationsViewInfo place;
    auto spView = MakeView<CRecommendationsView>(place, CWString());
    CZNFileListCtrl* pList = spView->GetList();
    ASSERT_NE(nullptr, pList);
    EXPECT_STREQ("CZNSuggestionFileListCtrl", pList->GetTypeName());
    EXPECT_EQ(pList->GetHwnd(), spView->GetPaneLayout()->FindPaneWindow(kSuggestListPane));
    // Read without ShownKeys, because loading the list here would hide a view that starts out
    // empty.
    EXPECT_EQ((std::vector<int>{anSongs[1]}), KeysOf(pList->GetShownFiles())) << "listed from the start";
    // Stops the test before the first column is read from a list that has none.
    ASSERT_GT(pList->GetFileColumnCount(), 0);
    EXPECT_EQ(CWString(u"Amazon Link URL"), pList->GetColumnAt(0)->GetNameText());
    ::DestroyWindow(spView->GetHwnd());
}

// Opens a plain child window per plug-in and records the calls.
class CFakePluginWindows : public IInterfacePluginWindows {
public:
    HWND OpenWindow(const CWString& strPlugin, HWND hParent) override
    {
        m_astrCalls.push_back("open " + strPlugin.ToUtf8());
        // The call is recorded before the name is checked, so a refused plug-in still leaves its
        // "open" entry.
        if (strPlugin != u"Visualizer")
            return nullptr;
        // The window is created as a child of the parent it is given, which lets the pane layout
        // position it like any other pane.
        m_hWnd = ::CreateWindowExW(0, kit_test::kForeignClass, u"plug-in", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hParent,
                                   nullptr, nullptr, nullptr);
        return m_hWnd;
    }
    void CloseWindow(const CWString& strPlugin) override
    {
        m_astrCalls.push_back("close " + strPlugin.ToUtf8());
        ::DestroyWindow(m_hWnd);
    }
    std::vector<std::string> m_astrCalls;
    // Handle of the last window made; a refused name leaves it unchanged.
    HWND m_hWnd = nullptr;
};

TEST_F(ListHeaderViewsTest, AnInterfacePluginsWindowOpensAtTheFirstLayoutAndClosesWithTheView)
{
    // Installed by this test and not by SetUp, so the test resets the window makers itself at its
    // end.
    InstallLinkFilesHeader();
    CFakePluginWindows windows;
    // Points to a local object, so it is set back to null before the test returns.
    SetInterfacePluginWindows(&windows);
    CHVInterfacePluginViewInfo place(u"Visualizer");
    const std::unique_ptr<CHVViewContent> spContent = place.CreateView(VXWndRef::FromWnd(m_spParent.get()), 0);
    ASSERT_NE(nullptr, spContent);
    auto* pView = dynamic_cast<CInterfacePluginView*>(spContent->GetViewRef().GetRegisteredWnd());
    ASSERT_NE(nullptr, pView);
    pView->RebuildLayout();
    // The second layout is deliberate. The call list checked further down holds a single "open",
    // so this layout must not have opened the window again.
    pView->RebuildLayout();
    ASSERT_NE(nullptr, windows.m_hWnd);
    EXPECT_EQ(windows.m_hWnd, pView->GetPaneLayout()->FindPaneWindow(kInterfacePluginViewPane))
        << "a later layout keeps the window";
    ASSERT_NE(nullptr, pView->GetHeader());
    EXPECT_EQ(pView->GetHeader()->GetHwnd(), pView->GetPaneLayout()->FindPaneWindow(kInterfacePluginViewHeaderPane));
    ::DestroyWindow(pView->GetHwnd());
    // Destroying the view is what closes the plug-in's window, and the pair shows exactly one
    // close for the one open.
    EXPECT_EQ((std::vector<std::string>{"open Visualizer", "close Visualizer"}), windows.m_astrCalls);

    // A plug-in that makes no window leaves only the header.
    windows.m_astrCalls.clear();
    const auto spGone = MakeView<CInterfacePluginView>(place, CWString(u"Gone"));
    // A plug-in without a window gives a null handle, and the layout then has no pane under that
    // name at all.
    EXPECT_EQ(nullptr, spGone->GetPluginWindow());
    EXPECT_EQ(nullptr, spGone->GetPaneLayout()->FindPaneWindow(kInterfacePluginViewPane));
    EXPECT_EQ((std::vector<std::string>{"open Gone"}), windows.m_astrCalls);
    SetInterfacePluginWindows(nullptr);
    ResetViewInfoWindowMakers();
}

} // namespace
