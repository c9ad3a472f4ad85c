/*
 * Tests where the fullscreen view stands and how it moves. A CDivantaState keeps a stack of levels
 * whose current CDivantaMenuItem carries a path, a kind and its own stored strings, and a
 * CDivantaStateHolder keeps two such positions and switches between them. Home is the empty path
 * at level count 0. Each test runs as one sequence on the same object, so its later expectations
 * depend on the steps before them.
 */
#include "ui/fullscreen/DivantaState.h"

#include <gtest/gtest.h>

#include "support/HalvoraTest.h"
#include "system/tools/ProductInfo.h"

namespace {

// Builds a path from its parts, outermost first. An empty list gives the empty path, which stands
// for home.
CWStringArray PathOf(std::initializer_list<CWString> aParts)
{
    CWStringArray astrPath;
    for (const CWString& str : aParts)
        astrPath.Add(str);
    return astrPath;
}

using CDivantaStateTest = CHalvoraTest;

TEST_F(CDivantaStateTest, TwoPositionsSwitchAndTheOtherIsFoundOnlyAwayFromHome)
{
    CDivantaStateHolder holder;
    EXPECT_EQ(holder.TryOther(nullptr, 0), 0) << "both at home";
    EXPECT_EQ(holder.GetCurrentIndex(), 0) << "keep 0 puts the index back";
    EXPECT_EQ(holder.TryOther(nullptr, 1), 0);
    EXPECT_EQ(holder.GetCurrentIndex(), 1) << "keep 1 stays on the other";

    // Index 1 is current here because of the call before, so this moves the second position away
    // from home while the first stays there.
    holder.GetCurrent().NavigateTo(u"No Change", PathOf({u"Audio"}));
    ASSERT_EQ(holder.SwitchTo(nullptr, true), 1);
    EXPECT_EQ(holder.GetCurrentIndex(), 0);
    EXPECT_TRUE(holder.GetCurrent().GetCurrent().GetPath().IsEmpty()) << "a fresh home position";
    EXPECT_EQ(holder.TryOther(nullptr, 0), 1);
    EXPECT_EQ(holder.GetCurrentIndex(), 0);
    EXPECT_EQ(holder.TryOther(nullptr, 1), 1);
    EXPECT_EQ(holder.GetCurrentIndex(), 1) << "keep 1 stays on the position found";
    EXPECT_EQ(holder.GetCurrent().GetCurrent().GetPath().Join(u"\\"), CWString(u"Audio"));
    EXPECT_EQ(holder.TryOther(nullptr, 0), 1) << "the current one is away from home";

    ASSERT_EQ(holder.SwitchTo(nullptr, false), 1);
    holder.GetCurrent().NavigateTo(u"No Change", PathOf({u"Video"}));
    // The position switched to was last left at Audio, so an empty path can only come from the
    // recreate and not from a position that was never used.
    ASSERT_EQ(holder.SwitchTo(nullptr, true), 1);
    EXPECT_TRUE(holder.GetCurrent().GetCurrent().GetPath().IsEmpty()) << "recreate always starts at home";
}

TEST_F(CDivantaStateTest, JumpsGoToTheFixedViewsFromAnyDepth)
{
    CDivantaState state;
    state.NavigateTo(u"No Change", PathOf({u"A"}));
    state.NavigateTo(u"No Change", PathOf({u"A", u"B"}));
    // Two levels deep before the first jump, so the count of 0 expected for kind 1 shows that the
    // old levels are dropped.
    ASSERT_EQ(state.GetLevelCount(), 2);
    struct SCase {
        int nKind;
        CWStringArray astrPath;
        const char16_t* pszCaption;
    };
    const CWString strLibrary = GetProductText(26);
    const CWString strTV = GetProductText(28);
    // The state is not reset between cases, so each jump starts where the last one ended. Kinds 9
    // and 10 share one path and differ only in the caption.
    const SCase aCases[] = {
        {1, {}, u""},
        {2, PathOf({GetProductText(30)}), u""},
        {3, PathOf({strLibrary, GetProductText(31)}), u""},
        {5, PathOf({strLibrary, GetProductText(33)}), u""},
        {9, PathOf({strTV}), u"TV: Guide"},
        {10, PathOf({strTV}), u"TV: Recordings"},
    };
    for (const SCase& c : aCases) {
        ASSERT_EQ(state.JumpToView(c.nKind), 1) << c.nKind;
        EXPECT_EQ(state.GetCurrent().GetPath().Join(u"\\"), c.astrPath.Join(u"\\")) << c.nKind;
        EXPECT_EQ(state.GetCurrent().GetCaption(1), CWString(c.pszCaption)) << c.nKind;
        // A jump adds one level however long its path is: kind 3 has a path of two parts and still
        // a count of 1.
        EXPECT_EQ(state.GetLevelCount(), c.astrPath.IsEmpty() ? 0 : 1) << "every jump starts from home";
    }
    EXPECT_TRUE(state.GetCurrent().IsTelevisionItem());
    ASSERT_EQ(state.ExitLevel(), 1);
    EXPECT_EQ(state.ExitLevel(), 0) << "home has no level above";
    EXPECT_EQ(state.JumpToView(11), 1) << "11 only redraws";
    EXPECT_EQ(state.GetLevelCount(), 0);
}

TEST_F(CDivantaStateTest, LevelsKeepTheirStateAndPlayingNowDoesNotHandItsButtonsBack)
{
    CDivantaState state;
    state.NavigateTo(u"No Change", PathOf({u"Audio"}));
    state.GetCurrent().GetState().SetString(u"Buttons", u"(1:2)");
    state.NavigateTo(u"No Change", PathOf({u"Audio", u"Albums"}));
    EXPECT_TRUE(state.GetCurrent().GetState().GetString(u"Buttons").IsEmpty()) << "a new level starts clean";
    state.GetCurrent().GetState().SetString(u"Buttons", u"(1:5)");
    // Leaving hands the inner level's buttons to the one above, so "(1:5)" replaces the "(1:2)"
    // stored there earlier.
    ASSERT_EQ(state.ExitLevel(), 1);
    EXPECT_EQ(state.GetCurrent().GetState().GetString(u"Buttons"), CWString(u"(1:5)"))
        << "the buttons keep their place";

    ASSERT_EQ(state.GoToPlayingNow(), 1);
    EXPECT_TRUE(state.GetCurrent().IsPlayingNowView());
    ASSERT_EQ(state.GoToPlayingNow(), 1);
    EXPECT_EQ(state.GetLevelCount(), 2) << "already there: no new level";
    state.GetCurrent().GetState().SetString(u"Buttons", u"(1:9)");
    ASSERT_EQ(state.ExitLevel(), 1);
    // The "(1:9)" set in the playing-now view is dropped on leaving, and the level below keeps the
    // value it had before.
    EXPECT_EQ(state.GetCurrent().GetState().GetString(u"Buttons"), CWString(u"(1:5)"));
}

TEST_F(CDivantaStateTest, MenuItemsTellTheirKindFromTheirPaths)
{
    CDivantaMenuItem item;
    // The path decides the kind, not the method called: files are handed over, yet the item
    // becomes a view.
    ASSERT_EQ(item.SetFiles(PathOf({GetProductText(30)}), PathOf({u"x"})), 1);
    EXPECT_EQ(item.GetKind(), eDivantaItemView) << "the playing-now path is the playing-now view";
    EXPECT_TRUE(item.IsPlayingNowView());
    ASSERT_EQ(item.SetFiles(PathOf({u"Search: abc"}), PathOf({GetProductText(26), u"Audio"})), 1);
    EXPECT_EQ(item.GetKind(), eDivantaItemFiles);
    EXPECT_EQ(item.GetName(), CWString(u"Search: abc"));
    CDivantaState state;
    state.GetCurrent() = item;
    // The key is built from the item's name and kind, so a mode stored under it belongs to this
    // view. GetViewMode below reads back what was saved under that key.
    EXPECT_EQ(state.GetListModeKey(), CWString(u"List Mode (1) (Search: abc) (Files)"));
    state.GetCurrent().SetSetting(state.GetListModeKey(), u"2");
    EXPECT_EQ(state.GetViewMode(), 2) << "the stored mode of the view";
    EXPECT_EQ(CDivantaMenuItem().GetName(), CWString(u"Unknown"));
    // Setting the path anew also changes the kind, so the item that held files before now answers
    // as a library view.
    item.SetPath(eDivantaItemView, PathOf({GetProductText(26), u"Audio"}));
    EXPECT_TRUE(item.IsLibraryView());
    EXPECT_TRUE(item.IsBrowsableCategory());
    EXPECT_EQ(item.GetPathText(true), GetProductText(26) + u"\\Audio");
}

} // namespace
