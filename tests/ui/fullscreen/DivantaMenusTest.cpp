// The full-screen interface's screens, their stack, the layout's location patterns, the root
// entries and the menu list's keys.

#include <gtest/gtest.h>

#include <vector>

#include "core/WStringArray.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

class DivantaMenusTest : public ::testing::Test {
protected:
    void SetUp() override { GetDivantaState().SetActiveScreen(-1); }
    void TearDown() override { GetDivantaState().SetActiveScreen(-1); }

    CDivantaTheme m_theme{nullptr};
};

TEST_F(DivantaMenusTest, TheStackActivatesOnlyFocusableScreensAboveTheFloorAndFollowsRemovals)
{
    CDivantaScreenStack& stack = m_theme.GetScreens();
    auto spA = std::make_unique<CDivantaScreen>(&m_theme);
    CDivantaScreen b(&m_theme);
    CDivantaScreen c(&m_theme);
    CDivantaScreen d(&m_theme);
    (void)spA->SetRect(VXRect(0, 0, 100, 100));
    (void)b.SetRect(VXRect(50, 50, 150, 150));
    (void)d.SetRect(VXRect(60, 60, 70, 70));
    d.SetClickable(0);
    ASSERT_EQ(4, stack.GetCount());
    EXPECT_EQ(VXRect(0, 0, 100, 100), b.GetClientRect());

    EXPECT_EQ(0, stack.Activate(2)) << "an empty rectangle never takes the focus";
    EXPECT_EQ(0, stack.Activate(9));
    EXPECT_EQ(1, stack.Activate(1));
    EXPECT_EQ(&b, stack.GetActive());
    EXPECT_EQ(1, b.IsActive());
    EXPECT_EQ(0, spA->IsActive());

    // The topmost clickable screen: d is not clickable, c has no area.
    const struct {
        POINT pt;
        int nFloor;
        int nExpected;
    } kHits[] = {{{65, 65}, 0, 1}, {{10, 10}, 0, 0}, {{10, 10}, 1, -1}, {{120, 120}, 2, -1}, {{200, 200}, 0, -1}};
    for (const auto& hit : kHits) {
        stack.SetFloor(hit.nFloor);
        EXPECT_EQ(hit.nExpected, stack.HitTest(hit.pt)) << hit.pt.x << "," << hit.pt.y << " floor " << hit.nFloor;
    }
    stack.SetFloor(2);
    EXPECT_EQ(0, stack.Activate(0)) << "below the floor";
    stack.SetFloor(0);

    spA.reset();
    EXPECT_EQ(0, GetDivantaState().GetActiveScreen()) << "the active position moves down with its screen";
    EXPECT_EQ(&b, stack.GetActive());
    EXPECT_EQ(1, stack.Activate(&d));
    EXPECT_EQ(2, GetDivantaState().GetActiveScreen());
    EXPECT_EQ(0, b.IsActive());
}

TEST_F(DivantaMenusTest, ALocationPatternMatchesLevelsByElementIgnoringCase)
{
    const struct {
        const char16_t* pszPattern;
        std::vector<const char16_t*> apszPath;
        bool bMatches;
    } kCases[] = {
        {u"", {}, true},
        {u"", {u"Audio"}, false},
        {u"***", {}, true},
        {u"***", {u"A", u"B", u"C"}, true},
        {u"Audio\\**", {u"Audio"}, false},
        {u"Audio\\**", {u"audio", u"Album 0"}, true},
        {u"Audio\\***", {u"AUDIO"}, true},
        {u"*", {u"x"}, true},
        {u"*", {}, false},
        {u"Audio\\*", {u"Audio", u"A", u"B"}, false},
        {u"Video\\*", {u"Audio", u"A"}, false},
    };
    for (const auto& test : kCases) {
        CWStringArray astrPath;
        for (const char16_t* psz : test.apszPath)
            astrPath.Add(CWString(psz));
        EXPECT_EQ(test.bMatches, MatchLocationPattern(CWString(test.pszPattern), astrPath))
            << CWString(test.pszPattern).ToUtf8() << " against " << astrPath.Join(u"\\").ToUtf8();
    }
}

TEST_F(DivantaMenusTest, TheRootStartsWithAudioHasSearchAndEndsWithExit)
{
    std::vector<CDivantaEntry> aEntries(3);
    BuildDefaultRootEntries(aEntries);
    ASSERT_GE(aEntries.size(), 6U);
    EXPECT_EQ(eDivantaEntryView, aEntries.front().m_nKind);
    EXPECT_EQ(GetProductText(kDivantaAudioText), aEntries.front().GetName());
    const CDivantaEntry& exit = aEntries.back();
    EXPECT_EQ(eDivantaEntryAction, exit.m_nKind);
    EXPECT_EQ(Translate(CWString(u"Exit")), exit.GetName());
    EXPECT_EQ(CWString(kDivantaExitValue), exit.m_strText);
    const CDivantaEntry& playlists = aEntries[aEntries.size() - 2];
    const CDivantaEntry& playingNow = aEntries[aEntries.size() - 3];
    const CDivantaEntry& search = aEntries[aEntries.size() - 4];
    EXPECT_EQ(GetProductText(kDivantaPlaylistsText), playlists.GetName());
    EXPECT_EQ(GetProductText(kDivantaPlayingNowText), playingNow.GetName());
    EXPECT_EQ(eDivantaEntrySearch, search.m_nKind);
    // Marks belong to views, files and playing-list positions only.
    CDivantaEntry view = aEntries.front();
    EXPECT_EQ(1, view.ToggleMark());
    EXPECT_EQ(kDivantaEntryMarked, view.m_nFlags);
    CDivantaEntry action = exit;
    EXPECT_EQ(0, action.ToggleMark());
    EXPECT_EQ(0U, action.m_nFlags);
}

TEST_F(DivantaMenusTest, TheMenuListShowsHomeInRowsAndTheKeysMoveItsSelectionWithinTheEntries)
{
    CDivantaMenuList& list = m_theme.GetMenuList();
    const CDivantaLayout& layout = m_theme.GetLayout();
    ASSERT_GT(layout.GetTextHeight(kDivantaMediumFont), 0);
    for (int i = 1; i < kDivantaFontCount; ++i)
        EXPECT_GT(layout.GetTextHeight(i), layout.GetTextHeight(i - 1)) << "font " << i;
    ASSERT_EQ(1, list.Layout(VXRect(10, 20, 410, 20 + 3 * (list.GetRowHeight() + layout.GetListSpacing()))));
    std::vector<CDivantaEntry> aRoot;
    BuildDefaultRootEntries(aRoot);
    ASSERT_EQ(aRoot.size(), list.GetEntries().size());
    EXPECT_EQ(0, list.GetSelection());
    EXPECT_EQ(VXRect(10, 20, 410, 20 + list.GetRowHeight()), list.GetItemRect(0));
    EXPECT_TRUE(list.GetItemRect(3).IsRectEmpty()) << "three rows fit";

    EXPECT_EQ(0, list.HandleAction(eDivantaActionUp, 0)) << "nothing above the first";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDown, 0));
    EXPECT_EQ(1, list.GetSelection());
    EXPECT_EQ(1, list.HandleAction(eDivantaActionLast, 0));
    EXPECT_EQ(int(aRoot.size()) - 1, list.GetSelection());
    EXPECT_EQ(0, list.HandleAction(eDivantaActionDown, 0)) << "nothing below the last";
    EXPECT_FALSE(list.GetItemRect(list.GetSelection()).IsRectEmpty()) << "the selection is scrolled into view";
    EXPECT_TRUE(list.GetItemRect(0).IsRectEmpty());
    EXPECT_EQ(1, list.HandleAction(eDivantaActionFirst, 0));
    EXPECT_EQ(VXRect(10, 20, 410, 20 + list.GetRowHeight()), list.GetItemRect(0));

    ASSERT_EQ(1, list.Layout(VXRect()));
    EXPECT_TRUE(list.GetEntries().empty()) << "an empty rectangle shows nothing";
    EXPECT_EQ(0, list.HandleAction(eDivantaActionDown, 0));
}

} // namespace
