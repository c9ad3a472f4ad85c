// The file-list page: its height follows its list, a drop on Playing Now plays on the left
// half of a page with files and adds otherwise, a playlist page always adds, a deleted
// playlist closes its pane, and its Tools menu is its list's file menu.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "core/NumberText.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/menus/SidePanelMenuSections.h"

namespace action_test {
namespace {

TEST(FileListPageRulesTest, HeightFollowsTheList)
{
    // The first argument tells whether there is a list, the second is its height. Without one the
    // page asks for a fixed 77.
    EXPECT_EQ(77, FileListPagePreferredHeight(false, 0));
    EXPECT_EQ(93, FileListPagePreferredHeight(true, 40));
    // From a list height of 40 to one of 100 the list grows by 60 but the page only by 36, from 93
    // to 129, so the page height is not the list height plus a constant.
    EXPECT_EQ(129, FileListPagePreferredHeight(true, 100));
}

TEST(FileListPageRulesTest, PlayingNowPlaysOnTheLeftOfAFilledListAndAddsOtherwise)
{
    CSendToInfo playingNow;
    // The source target says Add, so a Play in the results below can only come from
    // FileListDropDestination. Both -1 arguments leave the zone unset, and the zone has to come
    // back as -1 in all four cases.
    playingNow.SetPlayAction(ePlayActionAdd, -1, -1);
    struct SCase {
        bool hasFiles;
        bool left;
        int action;
    } const aCases[] = {{true, true, ePlayActionPlay},
                        {true, false, ePlayActionAdd},
                        {false, true, ePlayActionAdd},
                        {false, false, ePlayActionAdd}};
    for (const SCase& test : aCases) {
        const CSendToInfo target = FileListDropDestination(playingNow, test.hasFiles, test.left);
        EXPECT_EQ(eSendToPlay, target.m_nKind);
        // The two flags are streamed so that a failure names its case; the second row, a filled
        // page hit on its right half, prints "truefalse".
        EXPECT_EQ(test.action, target.GetTargetNumber()) << test.hasFiles << test.left;
        EXPECT_EQ(-1, target.m_nZoneIndex);
    }
    CSendToInfo playlist;
    playlist.SetPlaylist(12);
    // Files present and the left half is the one combination that turned Add into Play above. A
    // playlist target must ignore it and keep both its kind and its ID, 12.
    const CSendToInfo target = FileListDropDestination(playlist, true, true);
    EXPECT_EQ(eSendToPlaylist, target.m_nKind);
    EXPECT_EQ(12, target.GetTargetNumber());
}

TEST_F(CActionWindowTest, APlaylistPaneClosesWhenItsPlaylistGoes)
{
    CActionWindows& actions = MakeActions();
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    // The playlist has to exist before the page is shown, because the page is opened by the
    // playlist's ID, passed as text.
    const int nID = playlists.CreatePlaylistByPath(u"Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    CActionWindowPane* pPane = actions.ShowPage(u"Playlist", IntToText(nID), false, false, nullptr, true);
    auto* pPage = dynamic_cast<CActionWindowPageFileList*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ("Road", strTitle.ToUtf8());
    EXPECT_NE(nullptr, pPage->GetList());
    EXPECT_EQ(1, pPage->HasTools());
    playlists.DeletePlaylist(nID);
    // The names are read only after the update and the pump, so the pane has had its chance to
    // close. From here on pPane and pPage must not be used: the pane they belong to is expected to
    // be gone.
    actions.UpdateExpandedPage(kActionPageUpdateShown);
    Pump();
    EXPECT_EQ("Navigation", PaneNames());
}

// Stands for the file list's menu: one item naming the list it was made for.
class CListProbeSection final : public VXCommandHandler {
public:
    // The section keeps a reference to the list, so it must not be used after that list is
    // destroyed.
    explicit CListProbeSection(CZNFileListCtrl& list) : m_list(list) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu&) override
    {
        // Using the list's type name as the item text lets the test tell which list the maker was
        // handed.
        pPopup->AddItem(1, CWString::FromUtf8(m_list.GetTypeName()));
        return 1;
    }

private:
    CZNFileListCtrl& m_list;
};

TEST_F(CActionWindowTest, ThePagesToolsMenuIsItsListsFileMenuAndTheDropBandAddsNothing)
{
    SMenuSectionMakers makers;
    makers.fnFileList = [](CZNFileListCtrl& list) { return std::make_unique<CListProbeSection>(list); };
    // The makers are installed for the whole process, so they go in before the page is made, and
    // the empty set at the end of the test takes the probe out again for later tests.
    InstallMenuSectionMakers(std::move(makers));
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(u"Playing Now", CWString(), false, false, nullptr, true);
    auto* pPage = dynamic_cast<CActionWindowPageFileList*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    ASSERT_NE(nullptr, pPage->GetList());
    CHVMenu menu(1, 0, VXWndRef());
    EXPECT_EQ(1, pPage->FillMenu(menu));
    VXMenuLevel* pRoot = menu.GetRootPopup();
    ASSERT_EQ(1, pRoot->GetCount()) << "the list's menu and nothing else";
    // The probe's text is the class name of the page's own list, which proves the menu was built
    // for that list and not for another one.
    EXPECT_EQ(u"CActionWindowFileListCtrl", pRoot->GetItem(0)->text);
    // The second section is the empty one. It takes a place in the menu's sections but adds no
    // item, which is why the root popup still counts 1.
    ASSERT_EQ(2, menu.GetSectionCount());
    EXPECT_NE(nullptr, dynamic_cast<CEmptyMenuSection*>(menu.GetSection(1)));
    InstallMenuSectionMakers({});
}

} // namespace
} // namespace action_test
