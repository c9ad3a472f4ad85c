// The file-list page: its height follows its list, a drop on Playing Now plays on the left
// half of a page with files and adds otherwise, a playlist page always adds, and a deleted
// playlist closes its pane.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "core/NumberText.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"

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

} // namespace
} // namespace action_test
