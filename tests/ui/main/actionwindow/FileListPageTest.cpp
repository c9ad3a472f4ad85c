// The file-list page: its height follows its list, a drop on Playing Now plays on the left
// half of a page with files and adds otherwise, a playlist page always adds, and a deleted
// playlist closes its pane.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "core/NumberText.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"

namespace action_test {
namespace {

TEST(FileListPageRulesTest, HeightFollowsTheList)
{
    EXPECT_EQ(77, FileListPagePreferredHeight(false, 0));
    EXPECT_EQ(93, FileListPagePreferredHeight(true, 40));
    EXPECT_EQ(129, FileListPagePreferredHeight(true, 100));
}

TEST(FileListPageRulesTest, PlayingNowPlaysOnTheLeftOfAFilledListAndAddsOtherwise)
{
    CSendToInfo playingNow;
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
        EXPECT_EQ(test.action, target.GetTargetNumber()) << test.hasFiles << test.left;
        EXPECT_EQ(-1, target.m_nZoneIndex);
    }
    CSendToInfo playlist;
    playlist.SetPlaylist(12);
    const CSendToInfo target = FileListDropDestination(playlist, true, true);
    EXPECT_EQ(eSendToPlaylist, target.m_nKind);
    EXPECT_EQ(12, target.GetTargetNumber());
}

TEST_F(CActionWindowTest, APlaylistPaneClosesWhenItsPlaylistGoes)
{
    CActionWindows& actions = MakeActions();
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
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
    actions.UpdateExpandedPage(kActionPageUpdateShown);
    Pump();
    EXPECT_EQ("Navigation", PaneNames());
}

// Stands for the file list's menu: one item.
class CListMenuProbe final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/) override
    {
        pPopup->AddItem(1, u"List item");
        return 1;
    }
};

TEST_F(CActionWindowTest, ThePagesToolsMenuIsItsListsOwnMenu)
{
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(u"Playing Now", CWString(), false, false, nullptr, true);
    auto* pPage = dynamic_cast<CActionWindowPageFileList*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    ASSERT_NE(nullptr, pPage->GetList());
    CZNFileListCtrl* pAsked = nullptr;
    SMenuSectionMakers makers;
    makers.fnFileList = [&pAsked](CZNFileListCtrl& list) {
        pAsked = &list;
        return std::make_unique<CListMenuProbe>();
    };
    InstallMenuSectionMakers(std::move(makers));
    CHVMenu menu(1, 1, VXWndRef::FromWnd(pPage));
    EXPECT_EQ(1, pPage->FillMenu(menu));
    InstallMenuSectionMakers({});
    EXPECT_EQ(static_cast<CZNFileListCtrl*>(pPage->GetList()), pAsked);
}

} // namespace
} // namespace action_test
