// The action window host and its panes in a window: the navigation page opens expanded,
// ShowPage reuses a pane (handing it the new parameter) unless forced, expanding moves a pane
// to the top keeping the others' order, closing the expanded pane expands the one that takes
// its place unless the user minimised it, a refused file list is given back deleted, and the
// pane's update, save and blink rules.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "platform/window/Input.h"
#include "system/commands/HVCommand.h"

namespace action_test {
namespace {

TEST_F(CActionWindowTest, CreateShowsTheNavigationPageExpanded)
{
    CActionWindows& actions = MakeActions();
    EXPECT_EQ("Navigation", PaneNames());
    EXPECT_EQ(0, actions.GetExpandedIndex());
    CWString strTitle;
    actions.GetPane(0)->GetTitle(strTitle);
    EXPECT_EQ("Action Window", strTitle.ToUtf8());
    EXPECT_EQ(&actions, GetActionWindows());
    // The main page has no Close button: Minimize instead.
    const RECT rcMinimize = actions.GetPane(0)->GetItemRect(PaneItemMinimize);
    EXPECT_LT(rcMinimize.left, rcMinimize.right);
}

TEST_F(CActionWindowTest, ShowPageReusesAPaneUnlessForcedAndExpandingMovesItToTheTop)
{
    CActionWindows& actions = MakeActions();
    actions.ShowPage(u"A", CWString(), false, false, nullptr, false);
    actions.ShowPage(u"B", CWString(), false, false, nullptr, false);
    EXPECT_EQ("Navigation|A|B", PaneNames());
    actions.ExpandPane(2, false);
    EXPECT_EQ("B|Navigation|A", PaneNames());
    EXPECT_EQ(0, actions.GetExpandedIndex());
    CActionWindowPane* pA = actions.ShowPage(u"A", u"again", false, false, nullptr, true);
    EXPECT_EQ("A|B|Navigation", PaneNames());
    ASSERT_NE(nullptr, PageOf(pA));
    EXPECT_EQ(std::vector<std::string>{"again"}, PageOf(pA)->m_astrParameters);
    actions.ShowPage(u"A", CWString(), true, false, nullptr, false);
    EXPECT_EQ("A|B|Navigation|A", PaneNames());
    EXPECT_EQ(pA, actions.FindPane(u"A"));
    EXPECT_EQ(nullptr, actions.FindPane(u"a"));
}

TEST_F(CActionWindowTest, ClosingTheExpandedPaneExpandsItsSuccessorUnlessTheUserMinimisedIt)
{
    CActionWindows& actions = MakeActions();
    actions.ShowPage(u"A", CWString(), false, false, nullptr, true);
    actions.ShowPage(u"B", CWString(), false, false, nullptr, false);
    EXPECT_EQ("A|Navigation|B", PaneNames());
    EXPECT_EQ(1, actions.ClosePane(0));
    EXPECT_EQ("Navigation|B", PaneNames());
    EXPECT_EQ(0, actions.GetExpandedIndex());
    // Minimize: no pane stays expanded, and the minimised pane is not expanded by a close.
    actions.GetPane(0)->OnHeaderItem(PaneItemMinimize);
    EXPECT_EQ(-1, actions.GetExpandedIndex());
    actions.ShowPage(u"C", CWString(), false, false, nullptr, true);
    EXPECT_EQ("C|Navigation|B", PaneNames());
    actions.ClosePane(0);
    EXPECT_EQ("Navigation|B", PaneNames());
    EXPECT_EQ(-1, actions.GetExpandedIndex());
    EXPECT_EQ(0, actions.ClosePane(7));
}

TEST_F(CActionWindowTest, TheCloseMessageClosesOnlyAPaneStillInTheStack)
{
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pA = actions.ShowPage(u"A", CWString(), false, false, nullptr, false);
    int nUnrelated = 0;
    ::PostMessageW(actions.GetHwnd(), CActionWindowPage::GetCloseMessage(), reinterpret_cast<WPARAM>(&nUnrelated), 0);
    Pump();
    EXPECT_EQ("Navigation|A", PaneNames());
    EXPECT_EQ(1, pA->RequestClose());
    Pump();
    EXPECT_EQ("Navigation", PaneNames());
    // A page asks through the kit, naming its owner.
    CActionWindowPane* pC = actions.ShowPage(u"C", CWString(), false, false, nullptr, false);
    PageOf(pC)->CActionWindowPage::RequestClose();
    Pump();
    EXPECT_EQ("Navigation", PaneNames());
    // A page that cannot close stays.
    CActionWindowPane* pB = actions.ShowPage(u"B", CWString(), false, false, nullptr, false);
    PageOf(pB)->m_bCanClose = false;
    EXPECT_EQ(0, pB->RequestClose());
}

TEST_F(CActionWindowTest, ARefusedFileListLeavesTheHostsListAndSavingComesFirst)
{
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pA = actions.ShowPage(u"A", CWString(), false, false, nullptr, true);
    CRecordingPage* pPage = PageOf(pA);
    ASSERT_NE(nullptr, pPage);
    auto* pFiles = new CMediaInfoArray(GetHVDB());
    pFiles->Append(1);
    pPage->m_bAcceptFiles = false;
    // The owned list is deleted on refusal (a leak would show under the sanitizers).
    EXPECT_FALSE(actions.SetFileList(pFiles, true));
    EXPECT_EQ(0, actions.GetFiles().GetCount());
    pPage->m_bAcceptFiles = true;
    const int nSavesBefore = pPage->m_nSaves;
    CMediaInfoArray files(GetHVDB());
    EXPECT_TRUE(actions.SetFileList(&files, false));
    EXPECT_EQ(nSavesBefore + 1, pPage->m_nSaves);
    EXPECT_EQ(kActionPageUpdateFiles, pPage->m_anUpdates.back());
}

TEST_F(CActionWindowTest, UpdateViewsReachesTheExpandedPageOnlyWithBitTwo)
{
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pA = actions.ShowPage(u"A", CWString(), false, false, nullptr, true);
    CRecordingPage* pPage = PageOf(pA);
    const size_t nBefore = pPage->m_anUpdates.size();
    ::SendMessageW(pA->GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 1);
    EXPECT_EQ(nBefore, pPage->m_anUpdates.size());
    ::SendMessageW(pA->GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 2);
    ASSERT_EQ(nBefore + 1, pPage->m_anUpdates.size());
    EXPECT_EQ(kActionPageUpdateViews, pPage->m_anUpdates.back());
}

TEST_F(CActionWindowTest, PaneHeightTitleClicksAndTooltips)
{
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pA = actions.ShowPage(u"A", CWString(), false, false, nullptr, true);
    PageOf(pA)->m_nPreferred = 10;
    EXPECT_EQ(24 + 32 + 4, pA->GetHeight());
    CActionWindowPane* pNavigation = actions.FindPane(u"Navigation");
    EXPECT_EQ(24, pNavigation->GetHeight());
    // The expanded title does nothing and has no tooltip; a collapsed one expands its pane.
    pA->OnHeaderItem(PaneItemTitle);
    EXPECT_EQ(pA, actions.GetExpandedPane());
    EXPECT_EQ("", pA->GetItemToolTip(PaneItemTitle).ToUtf8());
    EXPECT_EQ("Show 'Action Window'", pNavigation->GetItemToolTip(PaneItemTitle).ToUtf8());
    EXPECT_EQ("Minimize", pA->GetItemToolTip(PaneItemMinimize).ToUtf8());
    pNavigation->OnHeaderItem(PaneItemTitle);
    EXPECT_EQ(pNavigation, actions.GetExpandedPane());
}

TEST_F(CActionWindowTest, TheHeaderBlinkStopsAfterItsTime)
{
    CActionWindows& actions = MakeActions();
    // The blink stops at once while the cursor is over the pane.
    ::SetCursorPos(1000, 1000);
    CActionWindowPane* pA = actions.ShowPage(u"A", CWString(), false, true, nullptr, true);
    EXPECT_EQ(0, pA->GetBlinkClock());
    EXPECT_FALSE(pA->IsHeaderDim());
    pA->OnBlinkTick();
    EXPECT_TRUE(pA->IsHeaderDim());
    for (int i = 0; i < 4; ++i)
        pA->OnBlinkTick();
    EXPECT_EQ(2500, pA->GetBlinkClock());
    pA->OnBlinkTick();
    EXPECT_EQ(-1, pA->GetBlinkClock());
    EXPECT_FALSE(pA->IsHeaderDim());
}

TEST_F(CActionWindowTest, PlaylistCommandsOpenOnlyPlainPlaylists)
{
    CActionWindows& actions = MakeActions();
    CPlaylistsExDB& playlists = *GetHVDB()->GetPLDB();
    const int nPlaylist = playlists.CreatePlaylistByPath(u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
    const int nSmartlist = playlists.CreatePlaylistByPath(u"Smart", PLAYLIST_KIND_SMARTLIST, 0, true, false, {}, 0,
                                                          false);
    ::SendMessageW(actions.GetHwnd(), WM_HVCOMMAND, 21023, nSmartlist);
    EXPECT_EQ("Navigation", PaneNames());
    ::SendMessageW(actions.GetHwnd(), WM_HVCOMMAND, 21023, nPlaylist);
    EXPECT_EQ("Playlist|Navigation", PaneNames());
    EXPECT_EQ(IntToText(nPlaylist), actions.GetPane(0)->GetParameter());
    ::SendMessageW(actions.GetHwnd(), WM_HVCOMMAND, 21024, 0);
    EXPECT_EQ("Playing Now|Navigation", PaneNames());
    // A page name without a page gets a page that says so.
    actions.ShowPage(u"Camera", CWString(), false, false, nullptr, true);
    CWString strTitle;
    actions.GetPane(0)->GetTitle(strTitle);
    EXPECT_EQ("Camera", strTitle.ToUtf8());
}

} // namespace
} // namespace action_test
