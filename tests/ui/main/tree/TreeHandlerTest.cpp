// The tree handler: the top level in the product's order (an empty library still gets Playing
// Now, the playlists and the drives), lazy children by kind, expand buttons that go when an
// expansion finds nothing, dynamic children read again on every expansion (the app-starting
// cursor shows meanwhile), the home item's feeds in order, the web-media items under a media
// root, the interface plug-ins sorted, and tree paths that survive names with "\".

#include <gtest/gtest.h>

#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/organise/BrowserPath.h"
#include "library/root/BrowserDB.h"
#include "platform/window/Cursor.h"
#include "TreeTestSupport.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace tree_test {
namespace {

// Counts the device reads and hands out the drives and feeds the test sets.
class CCountingHandler : public CHVTreeHandler {
public:
    using CHVTreeHandler::CHVTreeHandler;
    // Notes the cursor in the middle of the read, because the busy cursor has been put back by the
    // time ExpandItem returns to the test.
    void FillRemovableDrives(VXViewItem* pParent) override
    {
        ++m_nDeviceReads;
        m_eCursorWhileReading = GetCursorShape(GetCursor());
        for (const char16_t* pszDrive : m_apszDrives) {
            std::unique_ptr<CHVViewInfo> spDrive = MakeViewInfoOfKind(eViewKindDisc);
            spDrive->SetString(u"Drive", pszDrive);
            // The view info's ownership moves into the tree with the item.
            AddItem(pParent, std::move(spDrive), false);
        }
    }
    // Gives the same strings as addresses and as captions, so a test sets one list and finds it
    // again in the item texts.
    void GetPodcastFeeds(CWStringArray& aUrls, CWStringArray& aTexts) override
    {
        aUrls.Copy(m_aFeedUrls);
        aTexts.Copy(m_aFeedUrls);
    }
    // Counts the calls that show the busy state, not those that hide it, so one read adds one.
    void ShowDevicesBusy(bool bShow) override { m_nBusyShown += bShow ? 1 : 0; }
    int m_nDeviceReads = 0;
    int m_nBusyShown = 0;
    ECursorShape m_eCursorWhileReading = ECursorShape::None;
    std::vector<const char16_t*> m_apszDrives{u"/media/cd"};
    CWStringArray m_aFeedUrls;
};

using TreeHandlerTest = CTreeTest;

TEST_F(TreeHandlerTest, AnEmptyLibraryStillGetsPlayingNowThePlaylistsAndTheDrives)
{
    // Has to come before MakeTree, which builds the top level from what the library holds at that
    // moment.
    GetHVDB()->GetBSDB()->ReleaseAll();
    MakeTree();
    const std::string strTop = Texts();
    EXPECT_NE(std::string::npos, strTop.find("Playing Now|Playlists|Drives & Devices")) << strTop;
    // A depth above zero would mean that the build had begun an update of the tree without ending
    // it.
    EXPECT_EQ(0, m_spTree->GetUpdateDepth());
    VXViewItem* pDrives = Top(u"Drives & Devices");
    ASSERT_NE(nullptr, pDrives);
    // The expand button is offered before anything has been read; the child count of 0 shows that
    // building the tree did not touch the drives.
    EXPECT_TRUE(pDrives->HasFlag(kItemExpandable)) << "children come when it opens";
    EXPECT_EQ(0, pDrives->GetChildCount());
}

TEST_F(TreeHandlerTest, TheMediaSchemesComeFirstThenTheOtherSchemes)
{
    GetToolsCore()->GetMediaModeHelper()->UpdateMediaModeSchemes(true);
    // By name, Albums would come before Audio, so finding it after Video shows that the media
    // schemes are placed as a group and not sorted in with the rest.
    AddScheme(u"Albums");
    MakeTree();
    const std::string strTop = Texts();
    EXPECT_EQ(0u, strTop.find("Audio|Images|Video|")) << strTop;
    EXPECT_NE(std::string::npos, strTop.find("Video|Albums|Playing Now")) << strTop;
}

TEST_F(TreeHandlerTest, TheTreeTheFactoryMakesListsTheApplicationsTopLevel)
{
    // The application's factory gives the window its handler and its top level: Playing Now
    // above the library, the suggestion page's Home before the podcasts'.
    UseOptions(u"<Option id=\"2\" value=\"1\"/><Option id=\"64\" value=\"1\"/>");
    // Makes the view info for one of the two neighbouring Home items expected below; the kind must
    // be registered before CreateTree fills the top level.
    RegisterViewInfoKind(eViewKindService29, [](int) { return std::make_unique<CHVHomeViewInfo>(); });
    GetToolsCore()->GetMediaModeHelper()->UpdateMediaModeSchemes(true);
    AddPlaylist(u"Road");
    // MakeTree is not used here, because the handler has to come from the window's own creation
    // and not from the test.
    m_spTree = MakeVXWnd<CNavigationTreeWnd>();
    CreateTree();
    const std::string strTop = Texts();
    // Playing Now stands first here, while in the trees that MakeTree builds it follows the
    // schemes.
    EXPECT_EQ(0u, strTop.find("Playing Now|Audio|Images|Video|")) << strTop;
    EXPECT_NE(std::string::npos, strTop.find("|Home|Home|Playlists|Drives & Devices")) << strTop;
}

TEST_F(TreeHandlerTest, DrivesAreReadAgainEachTimeTheirItemOpens)
{
    CCountingHandler* pHandler = MakeTree<CCountingHandler>();
    VXViewItem* pDrives = Top(u"Drives & Devices");
    ASSERT_NE(nullptr, pDrives);
    // The second argument opens the item with 1 and closes it with 0.
    m_spTree->ExpandItem(pDrives, 1, 0);
    EXPECT_EQ("/media/cd", Texts(pDrives));
    m_spTree->ExpandItem(pDrives, 0, 0);
    EXPECT_EQ(0, pDrives->GetChildCount()) << "collapsing drops the dynamic children";
    // The button must stay after a collapse, or the item could not be opened again.
    EXPECT_TRUE(pDrives->HasFlag(kItemExpandable));
    // Changed while the item is closed, so the second drive can appear only if the next expansion
    // reads again.
    pHandler->m_apszDrives = {u"/media/cd", u"/media/usb"};
    m_spTree->ExpandItem(pDrives, 1, 0);
    EXPECT_EQ("/media/cd|/media/usb", Texts(pDrives));
    // Two openings and one collapse make two reads: collapsing does not read the devices.
    EXPECT_EQ(2, pHandler->m_nDeviceReads);
    EXPECT_EQ(2, pHandler->m_nBusyShown);
    EXPECT_EQ(ECursorShape::AppStarting, pHandler->m_eCursorWhileReading);
    EXPECT_NE(ECursorShape::AppStarting, GetCursorShape(GetCursor())) << "the cursor is restored afterwards";
}

TEST_F(TreeHandlerTest, AnItemThatFindsNoChildrenLosesItsExpandButton)
{
    CCountingHandler* pHandler = MakeTree<CCountingHandler>();
    // Clearing the list after the tree is built is early enough, because the drives are not read
    // until the item opens.
    pHandler->m_apszDrives.clear();
    VXViewItem* pDrives = Top(u"Drives & Devices");
    ASSERT_NE(nullptr, pDrives);
    m_spTree->ExpandItem(pDrives, 1, 0);
    EXPECT_FALSE(pDrives->HasFlag(kItemExpandable));
    EXPECT_FALSE(pDrives->IsExpanded());
}

TEST_F(TreeHandlerTest, TheHomeItemListsItselfThenTheFeedsSortedThenDownloadedPodcasts)
{
    UseOptions(u"<Option id=\"2\" value=\"1\"/>");
    CCountingHandler* pHandler = MakeTree<CCountingHandler>();
    // Added out of order, so the sorted result below has to come from the tree and not from the
    // feed source.
    pHandler->m_aFeedUrls.Add(u"zeta");
    pHandler->m_aFeedUrls.Add(u"alpha");
    pHandler->m_aFeedUrls.Add(u"mid");
    VXViewItem* pHome = Top(u"Home");
    ASSERT_NE(nullptr, pHome);
    m_spTree->ExpandItem(pHome, 1, 0);
    EXPECT_EQ("Home|alpha|mid|zeta|Downloaded Podcasts", Texts(pHome));
    // This child has the same text as its parent, and the flag tells the two apart. If it listed
    // itself in turn, Home would nest without end.
    EXPECT_TRUE(pHome->GetChild(0)->HasFlag(kTreeItemHomeChild));
    EXPECT_EQ(0, pHome->GetChild(0)->GetChildCount()) << "the navigate-home child has no children";
}

TEST_F(TreeHandlerTest, MyWebMediaStandsUnderTheMediaModesSiteOrUnderTheMediaRootWithoutOne)
{
    InstallServiceViewInfos();
    GetToolsCore()->GetMediaModeHelper()->UpdateMediaModeSchemes(true);
    UseOptions(u"<Option id=\"4\" value=\"1\"/><Option id=\"64\" value=\"1\"/>");
    struct SCase {
        std::vector<SHVWebMediaSite> aSites;
        const char* szAudio;
        const char* szUnderSite;
    };
    // In the first case MoreRadio (true, 0) appears below Audio's site, OffRadio (false, 0) is
    // left out and MorePhotos (true, 1) does not show under Audio. The second case has no sites,
    // so My Web Media hangs directly from Audio.
    const SCase kCases[] = {
        {{{u"RadioSite", u"http://radio.example/"},
          {u"PhotoSite", u"http://photo.example/"},
          {u"TubeSite", u"http://tube.example/"},
          {u"MoreRadio", u"http://more.example/", true, 0},
          {u"OffRadio", u"http://off.example/", false, 0},
          {u"MorePhotos", u"http://photos.example/", true, 1}},
         "RadioSite",
         "My Web Media|MoreRadio"},
        {{}, "My Web Media", ""},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szAudio);
        // Set before MakeTree, so that each case gets a new tree built with its own sites.
        SetWebMediaSites(c.aSites);
        MakeTree();
        VXViewItem* pAudio = Top(u"Audio");
        ASSERT_NE(nullptr, pAudio);
        m_spTree->ExpandItem(pAudio, 1, 0);
        const std::string strAudio = Texts(pAudio);
        EXPECT_NE(std::string::npos, strAudio.find(c.szAudio)) << strAudio;
        EXPECT_EQ(std::string::npos, strAudio.find("Photo")) << "the image sites stay with the images";
        // Without sites there is no RadioSite item and the block is skipped, so the empty
        // szUnderSite is not compared. In the first case the search above has already shown that
        // the item is there.
        if (VXViewItem* pSite = m_spTree->FindChildByText(pAudio, u"RadioSite")) {
            // The site item was not expanded by the test: its children are in place once Audio has
            // opened.
            EXPECT_EQ(c.szUnderSite, Texts(pSite));
            EXPECT_EQ(1, m_spTree->ViewInfoOfItem(pSite)->IsValid()) << "the item holds its site";
        }
    }
    // The sites are set outside the fixture, so they are emptied again to keep them from reaching
    // other tests.
    SetWebMediaSites({});
}

class CFakeInterfacePlugins : public CInterfacePlugins {
public:
    bool SupportsLegacyPlugins() const override { return false; }
    // Returned in reverse order, so that the sorting has to be done by the tree.
    std::vector<SPlugin> GetPlugins() const override { return {{u"Zeta"}, {u"Alpha"}}; }
};

TEST_F(TreeHandlerTest, TheServicesListTheInterfacePluginsSortedAfterTheScheduler)
{
    InstallServiceViewInfos();
    // The setter is static, so the creator would outlast this test; the empty one set at the end
    // takes it away again.
    CHVToolsCore::SetToolCreator(EHVTool::InterfacePlugins,
                                 [](CHVToolsCore&, intptr_t) { return new CFakeInterfacePlugins; });
    UseOptions(u"<Option id=\"64\" value=\"1\"/><Option id=\"65\" value=\"1\"/><Option id=\"66\" value=\"1\"/>");
    MakeTree();
    VXViewItem* pServices = Top(u"Services & Plug-ins");
    ASSERT_NE(nullptr, pServices);
    m_spTree->ExpandItem(pServices, 1, 0);
    // Sorted by name, Scheduler would fall between Alpha and Zeta; its first place shows that it
    // is kept out of the plug-ins' sorting.
    EXPECT_EQ("Scheduler|Alpha|Zeta", Texts(pServices));
    VXViewItem* pAlpha = m_spTree->FindChildByText(pServices, u"Alpha");
    ASSERT_NE(nullptr, pAlpha);
    EXPECT_EQ(CWString(u"Alpha"), m_spTree->ViewInfoOfItem(pAlpha)->GetPluginName());
    CHVToolsCore::SetToolCreator(EHVTool::InterfacePlugins, {});
}

TEST_F(TreeHandlerTest, PlaylistsOpenIntoTheirGroupsAndATreeOfPlaylistsOnlyLeavesGroupsOut)
{
    // The backslash separates group from name: this makes the playlist Loud inside the group Rock,
    // and Rock alone shows at the first level.
    AddPlaylist(u"Rock\\Loud");
    AddPlaylist(u"Quiet");
    AddPlaylist(u"Smart", 2);
    MakeTree();
    VXViewItem* pPlaylists = Top(u"Playlists");
    ASSERT_NE(nullptr, pPlaylists);
    m_spTree->ExpandItem(pPlaylists, 1, 0);
    // Quiet comes before Rock by name, yet Rock leads because it is a group.
    EXPECT_EQ("Rock|Quiet|Smart", Texts(pPlaylists)) << "groups first, then by name";
    VXViewItem* pRock = m_spTree->FindChildByText(pPlaylists, u"Rock");
    EXPECT_TRUE(pRock->HasFlag(kItemExpandable));
    m_spTree->ExpandItem(pRock, 1, 0);
    EXPECT_EQ("Loud", Texts(pRock));

    // A second handler on the same window, used just for the direct call below; the tree keeps
    // working with its own.
    CHVTreeHandler only(m_spTree.get(), u"Playlists Only");
    only.m_bNestedPlaylists = 0;
    CPlaylistPlace root(0);
    CDynArray<int> anIDs;
    // The array goes into GetPlaylistIDs already filled with the root's children and comes out as
    // the result, in which Smart must be gone and Quiet still present.
    GetHVDB()->GetPLDB()->GetChildPlaylistIDs(0, anIDs, false);
    only.GetPlaylistIDs(nullptr, &root, anIDs);
    CWStringArray aNames;
    GetHVDB()->GetPLDB()->GetPlaylistNames(anIDs, aNames);
    EXPECT_FALSE(aNames.ContainsNoCase(u"Smart")) << aNames.Join(u"|").ToUtf8();
    EXPECT_TRUE(aNames.ContainsNoCase(u"Quiet"));
}

TEST_F(TreeHandlerTest, APlaceIsFoundByItsNamesEvenWhenANameHoldsABackslash)
{
    const int nID = AddScheme(u"Artists");
    // The artist's name holds a real backslash; a path split at each one would look for AC and
    // then for DC below it.
    AddSong(u"Highway", u"AC\\DC");
    MakeTree();
    CBrowserPath path(GetHVDB(), nID, 0);
    // The children have to be read before they can be counted or taken by index.
    path.GetChildren();
    ASSERT_EQ(1, path.GetChildCount());
    // The caller owns the returned child path, hence the unique_ptr.
    std::unique_ptr<CBrowserPath> spValue(path.GetChildPath(0));
    CHVLibraryViewInfo place(*spValue, u"Artist");
    // This view info is built apart from the tree and nothing has been expanded yet, so the
    // selection has to open the scheme's item itself and find the artist by name.
    ASSERT_EQ(1, m_spTree->SelectViewInfo(place));
    VXViewItem* pSelected = m_spTree->GetFirstSelectedItem(1);
    ASSERT_NE(nullptr, pSelected);
    EXPECT_EQ(u"AC\\DC", pSelected->m_strText);
}

} // namespace
} // namespace tree_test
