// The full-screen interface's screens, their stack, the layout's location patterns, the root
// entries, the menu list's keys, clicks, wheel and typing, and what its entries run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/WStringArray.h"
#include "DivantaTileColumn.h"
#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaActions.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaScrollBar.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

namespace fs = std::filesystem;

// The theme is a member, so it exists before SetUp and outlives TearDown. The interface's state is
// global instead and has to be put back by hand around each test.
class DivantaMenusTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The state is shared by the whole process: without this, the active position and the
        // levels left by an earlier test would carry over.
        GetDivantaState().SetActiveScreen(-1);
        (void)GetDivantaState().JumpToView(1);
        // Message boxes are answered with their default and their texts kept, so that a test can
        // compare exactly which ones came up, and how many.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return DefaultMessageBoxAnswer(request);
        });
    }
    void TearDown() override
    {
        // The responder holds this fixture's pointer, so it must be gone before the fixture is.
        SetMessageBoxResponder(nullptr);
        (void)GetDivantaState().JumpToView(1);
        GetDivantaState().SetActiveScreen(-1);
        CHalvoraTest::TearDown();
    }
    // The home list in a column of the given count of tiles at (10, 20).
    CDivantaMenuList& ListOfRows(int nRows)
    {
        // Lays the list out before giving it the focus, as a screen with an empty rectangle cannot
        // be activated. The checks are EXPECT because ASSERT works only in functions that return
        // void.
        CDivantaMenuList& list = m_theme.GetMenuList();
        EXPECT_EQ(1, list.Layout(DivantaTileColumn(m_theme, nRows)));
        EXPECT_EQ(1, m_theme.GetScreens().Activate(&list));
        return list;
    }
    // Mouse actions carry their point in one number, y in the upper 16 bits and x in the lower.
    // The point lies just inside the corner: a tile at (10, 20) gives y 22 and x 15.
    static int PointParam(const VXRect& rc) { return ((rc.top + 2) << 16) | (rc.left + 5); }
    static int IndexOfName(const CDivantaMenuList& list, int nProductText)
    {
        // Gives the first match, or -1 when no entry has the name, so callers that use the result
        // as an index must check it.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetEntry(i)->GetName() == GetProductText(nProductText))
                return i;
        return -1;
    }

    CDivantaTheme m_theme{nullptr};
    std::vector<std::string> m_astrBoxes;
};

TEST_F(DivantaMenusTest, TheStackActivatesOnlyFocusableScreensAboveTheFloorAndFollowsRemovals)
{
    CDivantaScreenStack& stack = m_theme.GetScreens();
    // A screen joins the theme's stack when it is constructed, so the positions are a 0, b 1, c 2
    // and d 3. The first is held by pointer so that it can be destroyed in mid-test, while c never
    // gets a rectangle.
    auto spA = std::make_unique<CDivantaScreen>(&m_theme);
    CDivantaScreen b(&m_theme);
    CDivantaScreen c(&m_theme);
    CDivantaScreen d(&m_theme);
    (void)spA->SetRect(VXRect(0, 0, 100, 100));
    (void)b.SetRect(VXRect(50, 50, 150, 150));
    (void)d.SetRect(VXRect(60, 60, 70, 70));
    d.SetClickable(0);
    ASSERT_EQ(4, stack.GetCount());
    // The client rectangle has the screen's size but starts at zero: b's 50 to 150 becomes 0 to
    // 100.
    EXPECT_EQ(VXRect(0, 0, 100, 100), b.GetClientRect());

    EXPECT_EQ(0, stack.Activate(2)) << "an empty rectangle never takes the focus";
    // Past the four positions: refused with 0, like the screen without an area.
    EXPECT_EQ(0, stack.Activate(9));
    EXPECT_EQ(1, stack.Activate(1));
    EXPECT_EQ(&b, stack.GetActive());
    EXPECT_EQ(1, b.IsActive());
    EXPECT_EQ(0, spA->IsActive());

    // The topmost clickable screen: d is not clickable, c has no area.
    const struct {
        // The point (65, 65) lies in a, b and d, and b at position 1 wins as the topmost clickable
        // one. (10, 10) lies in a alone, so floor 1 leaves nothing there, as floor 2 does for b's
        // (120, 120).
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

    // b was active at position 1. With a gone from position 0 the stack is b 0, c 1, d 2, and the
    // stored position has to follow or it would point at c.
    spA.reset();
    EXPECT_EQ(0, GetDivantaState().GetActiveScreen()) << "the active position moves down with its screen";
    EXPECT_EQ(&b, stack.GetActive());
    // Being clickable matters to the hit test alone: d cannot be clicked but still takes the
    // focus.
    EXPECT_EQ(1, stack.Activate(&d));
    EXPECT_EQ(2, GetDivantaState().GetActiveScreen());
    EXPECT_EQ(0, b.IsActive());

    // Tab's step wraps around and passes over c, which has no area.
    EXPECT_EQ(1, stack.Step(1));
    // From d at position 2 the step wraps to b at 0, and the step back wraps from 0 to 2 again.
    EXPECT_EQ(&b, stack.GetActive());
    EXPECT_EQ(1, stack.Step(-1));
    EXPECT_EQ(&d, stack.GetActive());
    EXPECT_EQ(1, stack.Step(0)) << "a zero step keeps a screen that can still take the focus";
    EXPECT_EQ(&d, stack.GetActive());
    (void)d.SetRect(VXRect());
    EXPECT_EQ(1, stack.Step(0)) << "and walks forward from one that no longer can";
    EXPECT_EQ(&b, stack.GetActive());
    // Floor 1 shuts out b at position 0, and c and d above it have no area now.
    stack.SetFloor(1);
    EXPECT_EQ(0, stack.Step(1)) << "nothing at or above the floor can take the focus";
    stack.SetFloor(0);

    // Removing the active screen gives the focus to the nearest one before it.
    auto spE = std::make_unique<CDivantaScreen>(&m_theme);
    (void)spE->SetRect(VXRect(0, 0, 10, 10));
    (void)d.SetRect(VXRect(60, 60, 70, 70));
    // The new screen stands at position 3. d has its area back by now, so it can take the focus
    // when position 3 goes away.
    EXPECT_EQ(1, stack.Activate(spE.get()));
    spE.reset();
    EXPECT_EQ(&d, stack.GetActive());
    EXPECT_EQ(1, d.IsActive());
}

TEST_F(DivantaMenusTest, ALocationPatternMatchesLevelsByElementIgnoringCase)
{
    // One star stands for exactly one level, two need at least one, and three also accept none.
    // The empty pattern matches just the empty path, and it does not match a path with a level in
    // it.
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
    // The vector starts with three blank entries, yet Audio must come out in front: building the
    // root must not append to what was there.
    std::vector<CDivantaEntry> aEntries(3);
    BuildDefaultRootEntries(aEntries);
    // The checks below index back from the end by up to four, so a short list has to stop the test
    // here.
    ASSERT_GE(aEntries.size(), 6U);
    EXPECT_EQ(eDivantaEntryView, aEntries.front().m_nKind);
    EXPECT_EQ(GetProductText(kDivantaAudioText), aEntries.front().GetName());
    const CDivantaEntry& exit = aEntries.back();
    EXPECT_EQ(eDivantaEntryAction, exit.m_nKind);
    EXPECT_EQ(Translate(CWString(u"Exit")), exit.GetName());
    EXPECT_EQ(CWString(kDivantaExitValue), exit.m_strText);
    // Counted from the end the order is Exit, Playlists, Playing Now, Search. The typing test
    // relies on Search standing right before Playing Now.
    const CDivantaEntry& playlists = aEntries[aEntries.size() - 2];
    const CDivantaEntry& playingNow = aEntries[aEntries.size() - 3];
    const CDivantaEntry& search = aEntries[aEntries.size() - 4];
    EXPECT_EQ(GetProductText(kDivantaPlaylistsText), playlists.GetName());
    EXPECT_EQ(GetProductText(kDivantaPlayingNowText), playingNow.GetName());
    EXPECT_EQ(eDivantaEntrySearch, search.m_nKind);
    // Marks belong to views, files and playing-list positions only.
    CDivantaEntry view = aEntries.front();
    // Toggling adds the mark beside the flags already set. An entry that cannot be marked gives 0
    // and keeps its flags. Both are tried on copies, so the built entries stay as they are.
    EXPECT_EQ(1, view.ToggleMark());
    EXPECT_EQ(kDivantaEntryOpensLevel | kDivantaEntryMarked, view.m_nFlags);
    CDivantaEntry action = exit;
    EXPECT_EQ(0, action.ToggleMark());
    EXPECT_EQ(0U, action.m_nFlags);
}

TEST_F(DivantaMenusTest, TheMenuListShowsHomeAsTilesAndTheArrowsWalkTheirGrid)
{
    CDivantaMenuList& list = m_theme.GetMenuList();
    const CDivantaLayout& layout = m_theme.GetLayout();
    // The tile height below includes a line of this font, so a height of zero would make the
    // grid's numbers meaningless.
    ASSERT_GT(layout.GetTextHeight(kDivantaMediumFont), 0);
    for (int i = 1; i < kDivantaFontCount; ++i)
        EXPECT_GT(layout.GetTextHeight(i), layout.GetTextHeight(i - 1)) << "font " << i;
    // Three tiles of the reference width across, two down.
    const float fTileWidth = layout.m_fReferenceTileWidth;
    // A tile is its picture, the width divided by the aspect, with one line of caption under it.
    const float fTileHeight = fTileWidth / layout.m_fTileAspect + float(layout.GetTextHeight(kDivantaMediumFont));
    // The factors 3.2 and 2.5 leave part of a tile over in each direction, so three columns and
    // two rows fit with some play for rounding, but not a fourth column or a third row.
    const VXRect rcGrid(10, 20, 10 + int(3.2F * 1.05F * fTileWidth), 20 + int(2.5F * 1.05F * fTileHeight));
    ASSERT_EQ(1, list.Layout(rcGrid));
    EXPECT_EQ(0, list.GetDisplayMode());
    ASSERT_EQ(1, m_theme.GetScreens().Activate(&list));
    std::vector<CDivantaEntry> aRoot;
    BuildDefaultRootEntries(aRoot);
    ASSERT_EQ(aRoot.size(), size_t(list.GetCount()));
    // The walk below counts on exactly nine entries in three columns: rows 0 to 2, 3 to 5 and 6 to
    // 8, with the last row hidden at first.
    ASSERT_EQ(9, list.GetCount());
    EXPECT_EQ(3, list.GetColumns());
    EXPECT_EQ(2, list.GetRows());
    const VXRect rcFirst = list.GetItemRect(0);
    EXPECT_EQ(rcGrid.left, rcFirst.left);
    EXPECT_EQ(rcGrid.top, rcFirst.top);
    EXPECT_EQ(rcFirst.top, list.GetItemRect(2).top) << "a row fills first";
    EXPECT_GT(list.GetItemRect(1).left, rcFirst.right);
    EXPECT_EQ(rcFirst.left, list.GetItemRect(3).left);
    EXPECT_GT(list.GetItemRect(3).top, rcFirst.bottom);
    EXPECT_EQ(CWString(u"1-6 of 9"), list.GetPageText());

    // The arrows walk the grid; a held key stops at the edge, a fresh press wraps to the other.
    const struct {
        int nAction;
        uint64_t nAfterMs;
        int nHandled;
        int nSelected;
    } kWalk[] = {
        {eDivantaActionRight, 0, 1, 1}, {eDivantaActionDown, 0, 1, 4},  {eDivantaActionLeft, 0, 1, 3},
        {eDivantaActionUp, 0, 1, 0},    {eDivantaActionUp, 100, 1, 0},  {eDivantaActionUp, 600, 1, 6},
        {eDivantaActionRight, 0, 1, 7}, {eDivantaActionRight, 0, 1, 8}, {eDivantaActionRight, 0, 0, 8},
        {eDivantaActionUp, 0, 1, 5},    {eDivantaActionLast, 0, 1, 8},  {eDivantaActionFirst, 0, 1, 0},
    };
    for (const auto& step : kWalk) {
        Clock().Advance(step.nAfterMs);
        EXPECT_EQ(step.nHandled, list.HandleAction(step.nAction, 0)) << step.nAction << " to " << step.nSelected;
        EXPECT_EQ(step.nSelected, list.GetSelection()) << step.nAction << " after " << step.nAfterMs;
    }
    // Past the rows shown, Right at a row's end reads on into the next row, scrolling, and Left
    // at a row's start back into the row before.
    ASSERT_EQ(1, list.SetSelection(5, true));
    // Entry 6 starts the third row, which is still hidden, so this Right has to scroll as well as
    // select.
    ASSERT_FALSE(list.IsItemVisible(6, true));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionRight, 0));
    EXPECT_EQ(6, list.GetSelection());
    EXPECT_TRUE(list.IsItemVisible(6, false));
    ASSERT_EQ(1, list.SetSelection(3, true));
    // The rows shown are now the second and third, so entry 2 at the end of the first is hidden
    // and Left has to scroll back up.
    ASSERT_FALSE(list.IsItemVisible(2, true));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionLeft, 0));
    EXPECT_EQ(2, list.GetSelection());
    EXPECT_TRUE(list.IsItemVisible(2, false));

    ASSERT_EQ(1, list.HandleAction(eDivantaActionLast, 0));
    EXPECT_TRUE(list.IsItemVisible(8, false)) << "the selection is scrolled into view";
    EXPECT_FALSE(list.IsItemVisible(0, true));
    // The text counts from one: entries 3 to 8 are shown, hence 4-9.
    EXPECT_EQ(CWString(u"4-9 of 9"), list.GetPageText());

    // Laying out into nothing also drops the entries, so the action after it finds none to move to
    // and gives 0.
    ASSERT_EQ(1, list.Layout(VXRect()));
    EXPECT_TRUE(list.GetCount() == 0) << "an empty rectangle shows nothing";
    EXPECT_EQ(0, list.HandleAction(eDivantaActionDown, 0));
}

TEST_F(DivantaMenusTest, EntriesInNameOrderReadTheirNumbersByValueAndAViewsOwnOrderStays)
{
    const auto Names = [](const std::vector<CDivantaEntry>& aEntries) {
        std::vector<std::string> astrNames;
        for (const CDivantaEntry& entry : aEntries)
            astrNames.push_back(entry.m_strName.ToUtf8());
        return astrNames;
    };
    // Each entry's value is its place in the given order, which lets the check after sorting tell
    // where an entry came from.
    const auto Entries = [](std::initializer_list<const char16_t*> apszNames) {
        std::vector<CDivantaEntry> aEntries;
        for (const char16_t* pszName : apszNames)
            aEntries.emplace_back(eDivantaEntryView, CWString(pszName), 0, int(aEntries.size()), CWString());
        return aEntries;
    };
    // The names come in plain character order ignoring case, where Album 10 and Album 100 stand
    // before Album 2. That is the order the function recognises as sorted by name.
    std::vector<CDivantaEntry> aAlbums = Entries(
        {u"Album 0", u"album 1", u"Album 10", u"Album 100", u"Album 2", u"Album 20", u"Blue"});
    OrderEntriesNumbersByValue(aAlbums);
    EXPECT_EQ((std::vector<std::string>{"Album 0", "album 1", "Album 2", "Album 10", "Album 20", "Album 100", "Blue"}),
              Names(aAlbums));
    // Album 2 was given at place 4 and is now at place 2. Its value must still be 4, or opening it
    // would lead to another album.
    EXPECT_EQ(4, aAlbums[2].m_nValue) << "an entry keeps the child it opens";
    // Genre before Album is not name order, so the list counts as having an order of its own, and
    // even 10 before 2 is left alone.
    std::vector<CDivantaEntry> aViews = Entries({u"Genre", u"Album 10", u"Album 2"});
    OrderEntriesNumbersByValue(aViews);
    EXPECT_EQ((std::vector<std::string>{"Genre", "Album 10", "Album 2"}), Names(aViews));
}

TEST_F(DivantaMenusTest, ClicksWheelAndTypingMoveTheSelectionAndTheRowsShown)
{
    CDivantaMenuList& list = ListOfRows(3);
    const int nCount = list.GetCount();
    const int nDisc = IndexOfName(list, kDivantaDiscText);
    const int nPlayingNow = IndexOfName(list, kDivantaPlayingNowText);
    const int nSearch = nPlayingNow - 1;
    // Also stops the test when the name was not found, as -1 would then be taken for an expected
    // selection.
    ASSERT_GE(nDisc, 1);
    EXPECT_EQ(CWString::FormatNew(u"1-3 of %d", nCount), list.GetPageText());

    // The wheel moves the tiles a step at a time and stops at the ends; the selection stays.
    EXPECT_EQ(0, list.HandleAction(eDivantaActionWheel, 1)) << "the first tile is shown";
    // A negative wheel value moves down the list: one step turns 1-3 into 2-4.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionWheel, -1));
    EXPECT_EQ(CWString::FormatNew(u"2-4 of %d", nCount), list.GetPageText());
    EXPECT_EQ(0, list.GetSelection());
    // Last brings the end into view, so the wheel has nowhere further to go. First then restores
    // the start that the typing below begins from.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionLast, 0));
    EXPECT_EQ(0, list.HandleAction(eDivantaActionWheel, -1)) << "the last row is shown";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionFirst, 0));

    // Typing: letters within 1.5 s make one search text, the keypad's digits type as on a phone.
    const struct {
        // The rows build on one another. Each press of keypad 7 a second after the last takes the
        // next of its letters p, q, r, s and then p again, and a letter that matches no entry
        // leaves the selection alone. 0x60 is the keypad's zero key.
        int nKey;
        uint64_t nAfterMs;
        int nSelected;
    } kTyped[] = {
        {'E', 0, nCount - 1},          // "e": Exit
        {'D', 100, nCount - 1},        // "ed": nothing, the selection stays
        {'D', 1600, nDisc},            // a new text "d"
        {0x60 + 7, 5001, nPlayingNow}, // keypad 7 after 5 s: a new text "p"
        {0x60 + 7, 1000, nPlayingNow}, // "q": nothing
        {0x60 + 7, 1000, nPlayingNow}, // "r"
        {0x60 + 7, 1000, nSearch},     // "s": Search
        {0x60 + 7, 1000, nPlayingNow}, // "p" again after the last letter
        {0x60 + 0, 0, nCount - 1},     // 0: the last
        {'1', 0, 0},                   // 1: the first
    };
    for (const auto& typed : kTyped) {
        Clock().Advance(typed.nAfterMs);
        (void)list.HandleAction(eDivantaActionTypedKey, typed.nKey);
        EXPECT_EQ(typed.nSelected, list.GetSelection()) << "key " << typed.nKey << " after " << typed.nAfterMs;
    }
    EXPECT_EQ(0, list.HandleAction(eDivantaActionTypedKey, 0x70)) << "F1 types nothing";

    // Without hover selection a first click only selects, and switches it on; then a click
    // activates: Audio opens the library's audio level.
    list.SetHoverBehaviour(false, false);
    // The level count tells a click that only selects from one that opens something.
    const int nLevels = GetDivantaState().GetLevelCount();
    EXPECT_EQ(0, list.HandleAction(eDivantaActionClick, (400 << 16) | 5)) << "below the tiles";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, PointParam(list.GetItemRect(1))));
    EXPECT_EQ(1, list.GetSelection());
    EXPECT_EQ(nLevels, GetDivantaState().GetLevelCount()) << "the first click opened something";
    EXPECT_TRUE(list.GetHoverSelects());
    // This click lands on another tile than the selected one: with hover selection on, a tile need
    // not be selected by an earlier click to be opened.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, PointParam(list.GetItemRect(0))));
    EXPECT_EQ(nLevels + 1, GetDivantaState().GetLevelCount());
    CWStringArray astrAudio;
    astrAudio.Add(GetProductText(kDivantaLibraryText));
    astrAudio.Add(GetProductText(kDivantaAudioText));
    EXPECT_EQ(astrAudio.Join(u"\\"), GetDivantaCurrentItem().GetPath().Join(u"\\"));
}

TEST_F(DivantaMenusTest, TheScrollBarPlacesItsPartsAndGreysTheArrowThatCannotStep)
{
    // 2 % of the width at full size, rounded.
    EXPECT_EQ(26, CDivantaScrollBar::GetThickness(1280, 1.0));
    EXPECT_EQ(13, CDivantaScrollBar::GetThickness(1280, 0.5));
    CDivantaScrollBar bar;
    bar.Place(VXRect(100, 0, 120, 228), 20, 0.5);
    EXPECT_EQ(VXRect(100, 0, 120, 20), bar.GetPart(eDivantaScrollUp));
    EXPECT_EQ(VXRect(100, 208, 120, 228), bar.GetPart(eDivantaScrollDown));
    // The track runs from 28 to 200: a handle of 17 halfway along what is left.
    EXPECT_EQ(VXRect(100, 28 + 77, 120, 28 + 77 + 17), bar.GetPart(eDivantaScrollHandle));
    // A pointer that reaches either arrow's edge stands for the very start or end of the list,
    // which the drag further down relies on.
    EXPECT_DOUBLE_EQ(0.0, bar.FractionAt(20)) << "the up arrow's lower edge";
    EXPECT_DOUBLE_EQ(1.0, bar.FractionAt(208)) << "the down arrow's top edge";
    // x 99 is one pixel left of the bar and hits nothing. The point at y 50 lies above the
    // handle's top at 105, so it hits the track.
    EXPECT_EQ(-1, bar.HitTest(POINT{99, 50}));
    EXPECT_EQ(eDivantaScrollTrack, bar.HitTest(POINT{110, 50}));
    // Too low for both arrows and the gap: the up arrow gets what is left.
    bar.Place(VXRect(0, 0, 10, 40), 20, 0.0);
    // Of the 40 pixels the down arrow keeps its full 20 and the gap takes 8, which leaves 12 for
    // the up arrow.
    EXPECT_EQ(20, bar.GetPart(eDivantaScrollDown).Height());
    EXPECT_EQ(12, bar.GetPart(eDivantaScrollUp).Height());

    // The flags say whether the list can step up and down. With neither, the whole bar is
    // invisible; with one, the arrow of the other direction is dimmed to 0.2 and the handle stays
    // full.
    const struct {
        bool bUp, bDown;
        double fUp, fDown, fHandle;
    } kOpacities[] = {
        {false, false, 0, 0, 0}, {false, true, 0.2, 1, 1}, {true, false, 1, 0.2, 1}, {true, true, 1, 1, 1}};
    for (const auto& row : kOpacities) {
        EXPECT_DOUBLE_EQ(row.fUp, CDivantaScrollBar::GetOpacity(eDivantaScrollUp, row.bUp, row.bDown));
        EXPECT_DOUBLE_EQ(row.fDown, CDivantaScrollBar::GetOpacity(eDivantaScrollDown, row.bUp, row.bDown));
        EXPECT_DOUBLE_EQ(row.fHandle, CDivantaScrollBar::GetOpacity(eDivantaScrollHandle, row.bUp, row.bDown));
    }

    // The home list in a column of three tiles has the bar; its down arrow steps to the next
    // tile, a click low on the track goes to the end, and the tiles leave the bar its place.
    CDivantaMenuList& list = ListOfRows(3);
    ASSERT_TRUE(list.ShowsScrollBar());
    const int nCount = list.GetCount();
    EXPECT_LE(list.GetItemRect(0).right, list.GetScrollBar().GetArea().left);
    EXPECT_EQ(0, list.CanStep(-1));
    const VXRect rcDownArrow = list.GetScrollBar().GetPart(eDivantaScrollDown);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, (rcDownArrow.top << 16) | rcDownArrow.left));
    EXPECT_EQ(CWString::FormatNew(u"2-4 of %d", nCount), list.GetPageText());
    // One pixel above the down arrow is the lowest point of the track. With nine entries the click
    // there shows 7-9 of 9.
    const VXRect rcTrack = list.GetScrollBar().GetArea();
    const VXRect rcDown = list.GetScrollBar().GetPart(eDivantaScrollDown);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionClick, ((rcDown.top - 1) << 16) | rcTrack.left));
    EXPECT_EQ(CWString::FormatNew(u"%d-%d of %d", nCount - 2, nCount, nCount), list.GetPageText());
    // Dragged down to the arrow, the handle takes the list to its very end.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDragStart, ((rcDown.top - 1) << 16) | rcTrack.left));
    // One pixel further, on the arrow's own top edge, the drag is still the handle's and not a
    // press of the arrow.
    EXPECT_EQ(1, list.HandleAction(eDivantaActionDrag, (rcDown.top << 16) | rcTrack.left));
    EXPECT_EQ(0, list.CanStep(1));
    ASSERT_EQ(1, list.Layout(VXRect(10, 20, 4010, 2780)));
    EXPECT_FALSE(list.ShowsScrollBar()) << "every entry fits";
}

TEST_F(DivantaMenusTest, TheDisplayModeCyclesAndMarksBelongToViewsAndFiles)
{
    CDivantaMenuList& list = ListOfRows(3);
    // The display mode cycles through its three and is kept for the level.
    CDivantaState& state = GetDivantaState();
    (void)state.PushLevel();
    // The mode is changed on a level of its own above home, with the path of the library's audio
    // view, so that home's level is left out of it.
    CWStringArray astrAudio;
    astrAudio.Add(GetProductText(kDivantaLibraryText));
    astrAudio.Add(GetProductText(kDivantaAudioText));
    (void)state.GetCurrent().SetPath(eDivantaItemView, astrAudio);
    // The mode starts at 0, so three presses give 1, 2 and 0 again.
    for (int nExpected : {1, 2, 0}) {
        EXPECT_EQ(1, list.HandleAction(eDivantaActionDisplayMode, 0));
        EXPECT_EQ(nExpected, state.GetViewMode());
    }
    (void)state.JumpToView(1);
    (void)list.Fill();
    EXPECT_EQ(1, list.IsNothingMarked());
    list.MarkAll();
    EXPECT_EQ(0, list.IsNothingMarked());
    for (int nEntry = 0; nEntry < list.GetCount(); ++nEntry) {
        const CDivantaEntry& entry = *list.GetEntry(nEntry);
        // The comparison works both ways: each view must be marked, and an entry of another kind
        // must not be.
        EXPECT_EQ(entry.m_nKind == eDivantaEntryView, (entry.m_nFlags & kDivantaEntryMarked) != 0)
            << entry.GetName().ToUtf8();
    }
    // The result tells whether the mark changed, so both a repeated mark and an entry that cannot
    // have one give 0.
    EXPECT_EQ(0, list.SetMarked(0, true)) << "already marked";
    EXPECT_EQ(0, list.SetMarked(list.GetCount() - 1, true)) << "Exit is no view";
    list.UnmarkAll();
    EXPECT_EQ(1, list.IsNothingMarked());
}

TEST_F(DivantaMenusTest, EntriesRunByTheirKindAndTheOnesWithoutEffectGiveZero)
{
    CDivantaState& state = GetDivantaState();
    const auto PathOf = [](const CDivantaMenuItem& item) { return item.GetPath().Join(u"\\").ToUtf8(); };
    const std::string strPlayingNow = GetProductText(kDivantaPlayingNowText).ToUtf8();
    // Each row has the entry, the result and the path of the level the state stands on afterwards.
    // An empty path means home or a level the entry left untouched. A list's name is split at its
    // comma into path elements, so Radio,Live becomes Radio\Live.
    const struct {
        CDivantaEntry entry;
        int nResult;
        std::string strPath;
    } kEntries[] = {
        {{eDivantaEntrySearch, u"Search", 0, 0, CWString()}, 1, "Search: _"},
        {{eDivantaEntryCommand, u"Clear", 0, 25014, u"0"}, 1, ""},
        {{eDivantaEntryPlugin, u"Plug-in", 0, 0, u"x"}, 1, "x"},
        {{eDivantaEntryList, u"Radio,Live", 0, 0, u"https://radio.example/"}, 1, "Radio\\Live"},
        {{eDivantaEntryPluginCommand, u"Radar", 0, 0, u"radar"}, 0, ""},
        // No disc comes (no drive here): home again.
        {{eDivantaEntryView, u"Disc", kDivantaEntryOpensLevel, -1, GetProductText(kDivantaDiscText)}, 1, ""},
        {{eDivantaEntryView, u"Now", kDivantaEntryOpensLevel, -1, GetProductText(kDivantaPlayingNowText)},
         1,
         strPlayingNow},
        {{eDivantaEntryView, u"Plain", 0, 0, CWString()}, 0, ""},
        {{eDivantaEntryProgram, u"Missing", 0, 0, MakeExternalProgramValue(u"/nonexistent/tool", u"", 1)}, 0, ""},
    };
    // Each entry runs on a new, empty level above home, so no path from the row before can pass
    // for its result.
    for (const auto& test : kEntries) {
        (void)state.JumpToView(1);
        (void)state.PushLevel();
        EXPECT_EQ(test.nResult, DivantaExecuteItem(state, test.entry, VXRect(), false, false, false))
            << test.entry.GetName().ToUtf8();
        EXPECT_EQ(test.strPath, PathOf(state.GetCurrent())) << test.entry.GetName().ToUtf8();
    }
    // One message for the whole table: the missing program reports its failure, while the other
    // entries that give 0 do so silently.
    EXPECT_EQ(std::vector<std::string>{"Error starting external program."}, m_astrBoxes);
    (void)state.JumpToView(1);
    EXPECT_EQ(0, DivantaDeletePlaylist()) << "outside the playlists";
}

TEST_F(DivantaMenusTest, AnExternalProgramGetsItsArgumentsAsWrittenWithoutAShell)
{
    // The script writes each argument it got between brackets, then moves its file in place.
    const fs::path script = HomePath() / "record args.sh";
    const fs::path out = HomePath() / "args.txt";
    {
        // The inner block closes the file before it is run. Unflushed text would be missing from
        // the script, and a file still open for writing may be refused by the system.
        std::ofstream file(script);
        // The rename makes the result appear under its final name only when it is complete, so the
        // waiting loop below cannot read half of it.
        file << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.tmp\"\n"
             << "mv \"$0.tmp\" '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // This file gets no permission to execute, which makes starting it fail further down.
    const fs::path plain = HomePath() / "plain.txt";
    std::ofstream(plain) << "not a program";

    // Quotes keep blanks and line breaks inside one argument, and a doubled quote within them
    // stands for one quote. A shell would expand $HOME, split at the semicolon and run id; here
    // they must arrive as plain characters.
    const CWString strArguments = CWString::FromUtf8("\"a b\" \"c\r\nd\" $HOME;x `id` \"say \"\"hi\"\"\"");
    EXPECT_EQ(
        1, RunDivantaExternalProgram(MakeExternalProgramValue(CWString::FromUtf8(script.string()), strArguments, 0)));
    // The script runs in real time, so this waits on the real clock and not the test's own. If it
    // never writes, the loop ends after 30 seconds and the comparison fails on an empty text.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string strGot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("[a b][c\r\nd][$HOME;x][`id`][say \"hi\"]", strGot);

    EXPECT_EQ(0, RunDivantaExternalProgram(MakeExternalProgramValue(CWString::FromUtf8(plain.string()), u"", 1)));
    // Exactly one message also shows that the successful run before it put up none.
    EXPECT_EQ(std::vector<std::string>{"Error starting external program."}, m_astrBoxes)
        << "a file that may not run gives the message";
}

} // namespace
