/*
 * Checks the geometry of the item view: where rows, tiles, columns and pages lie, which item a
 * point hits, how much room scroll bars take, and how the scroll position is limited, moved, saved
 * and kept. Layout is lazy: inserting items leaves it pending and a geometry query carries it out,
 * so tests ask such a query before they read fields like m_nRow. Content positions are 64-bit and
 * count from the top of the content; positions in the view have the scroll offset taken off. The
 * last test covers the wheel accumulator on its own.
 */
#include "ui/framework/ItemViewLayout.h"

#include "ItemViewTestSupport.h"
#include "ui/framework/ItemViewWheel.h"

namespace {

using item_view_test::CItemViewTestView;

class ItemViewLayoutTest : public item_view_test::CItemViewTest {};

constexpr int kItemViewRowHeight = 19; // line height 16 plus 3

TEST_F(ItemViewLayoutTest, AMillionRowsFlushOnceAndHitTestLikeTheIndexLookUp)
{
    constexpr int kRows = 1000000;
    CItemViewTestView view;
    Bind(view);
    view.AddRows(kRows);
    // Adding the rows as one batch must flush once, not once per row.
    EXPECT_EQ(1, view.m_nFlushes);
    EXPECT_TRUE(view.IsLayoutPending()) << "layout waits for a geometry query";
    EXPECT_EQ(VXRect(0, 0, 200, 190), view.GetItemsArea());
    EXPECT_EQ(int64_t{kRows} * kItemViewRowHeight, view.GetContentHeight());

    const int64_t nRowTop = int64_t{500000} * kItemViewRowHeight;
    view.SetScrollPosition(-1, nRowTop - 50);
    EXPECT_EQ(nRowTop - 50, view.GetScrollY());
    VXViewItem* pByIndex = view.GetItemByIndex(500000);
    ASSERT_NE(nullptr, pByIndex);
    EXPECT_EQ(500000, pByIndex->m_nData);
    // The view was scrolled to 50 pixels above the row, so the row covers 50 to 69 in the view and
    // y = 55 hits it.
    EXPECT_EQ(pByIndex, view.HitTest(10, 55, nullptr, 0));
    // 9,499,950 / 19 is a little over 499,997, so that row is the first one partly in view.
    EXPECT_EQ(view.GetItemByIndex(499997), view.NextItemInView(nullptr));

    view.SetScrollPosition(-1, INT64_C(1) << 40);
    // The request of 2 to the power of 40 is cut to 19,000,000 - 190 + 20 = 18,999,830. The extra
    // 20 pixels leave a gap under the last row.
    EXPECT_EQ(int64_t{kRows} * kItemViewRowHeight - 190 + 20, view.GetScrollY()) << "clamped to the maximum";
    // At that offset the last row covers 151 to 170 in the view, so y = 160 hits it and y = 150
    // the row before.
    EXPECT_EQ(view.GetItemByIndex(kRows - 1), view.HitTest(10, 160, nullptr, 0));
    EXPECT_EQ(view.GetItemByIndex(kRows - 2), view.HitTest(10, 150, nullptr, 0));
}

TEST_F(ItemViewLayoutTest, TheScrollMaximumHasSlackOnlyWhenTheContentOverflows)
{
    CItemViewTestView view;
    Bind(view, 200, 180);
    view.AddRows(10); // 190 pixels
    // 190 - 180 leaves 10 pixels of overflow, plus the slack of 20. Content exactly as high as the
    // view does not overflow and gets no slack.
    EXPECT_EQ(30, view.GetMaxScrollY());
    CItemViewTestView fits;
    Bind(fits, 200, 190);
    fits.AddRows(10);
    EXPECT_EQ(0, fits.GetMaxScrollY());
    fits.SetScrollPosition(-1, 50);
    EXPECT_EQ(0, fits.GetScrollY());
}

// A view with scroll bars of 15 pixels that says which it needs.
class CItemViewBarsView : public CItemViewTestView {
public:
    void GetScrollBarSizes(int& nVertical, int& nHorizontal) override { nVertical = nHorizontal = 15; }
    int NeedsVerticalBar(const VXRect&) override { return m_bNeedVertical; }
    int NeedsHorizontalBar(const VXRect&) override { return 1; }
    // Keeps the rectangles of the latest layout; an empty one means that bar was not placed.
    int PlaceScrollBars(const VXRect& rcVertical, const VXRect& rcHorizontal, const VXRect& rcCorner) override
    {
        m_rcVertical = rcVertical;
        m_rcHorizontal = rcHorizontal;
        m_rcCorner = rcCorner;
        return 1;
    }
    int m_bNeedVertical = 1;
    VXRect m_rcVertical, m_rcHorizontal, m_rcCorner;
};

TEST_F(ItemViewLayoutTest, BarsAreReservedOnlyWhereThereIsRoomAndNeed)
{
    CItemViewBarsView low;
    Bind(low, 200, 39);
    low.AddRows(3);
    // The horizontal bar is always wanted in this class, so only the height decides: 39 leaves it
    // out, while 40 reserves 15 and keeps 25 for the items.
    EXPECT_EQ(VXRect(0, 0, 185, 39), low.GetItemsArea()) << "39 pixels reserve no horizontal bar";
    EXPECT_EQ(VXRect(), low.m_rcHorizontal);

    CItemViewBarsView both;
    Bind(both, 200, 40);
    both.AddRows(3);
    EXPECT_EQ(VXRect(0, 0, 185, 25), both.GetItemsArea());
    EXPECT_EQ(VXRect(0, 25, 185, 40), both.m_rcHorizontal);
    EXPECT_EQ(VXRect(185, 25, 200, 40), both.m_rcCorner);
    EXPECT_EQ(VXRect(185, 0, 200, 25), both.m_rcVertical);

    CItemViewBarsView dropped;
    // Set before the view is bound, so that its first layout already uses the answer.
    dropped.m_bNeedVertical = 0;
    Bind(dropped, 200, 100);
    dropped.AddRows(3);
    EXPECT_EQ(VXRect(0, 0, 200, 85), dropped.GetItemsArea()) << "an unneeded bar gives its width back";
    EXPECT_EQ(VXRect(), dropped.m_rcCorner);
}

// Bars shown only where the content overflows the items area, as the scroll-bar level does.
class CItemViewOverflowView : public CItemViewBarsView {
public:
    // The area passed in is what remains beside the other bar, so one bar can bring on the other:
    // content 190 wide fits into 200, but not into the 185 a vertical bar leaves. Equal sizes need
    // no bar.
    int NeedsVerticalBar(const VXRect& rcItems) override { return GetContentHeight() > rcItems.Height(); }
    int NeedsHorizontalBar(const VXRect& rcItems) override { return GetContentWidth() > rcItems.Width(); }
};

TEST_F(ItemViewLayoutTest, TheIdealHeightShowsEveryRowWhateverBarsTheCurrentSizeShows)
{
    struct SCase {
        int nContentWidth;
        int nIdealHeight; // ten rows of 19, plus the horizontal bar's 15 when too wide
        VXRect rcHorizontal;
    };
    const SCase aCases[] = {
        {190, 190, VXRect()}, // wider than the room a vertical bar leaves, as wide as the view
        {210, 205, VXRect(0, 190, 200, 205)},
    };
    for (const SCase& c : aCases) {
        CItemViewOverflowView view;
        view.m_nMinItemWidth = c.nContentWidth;
        Bind(view, 200, 100);
        view.AddRows(10);
        // At 200 x 100 both bars show, yet the ideal height counts a horizontal bar only if the
        // content is wider than the whole 200. So 190 wide needs 190 for the rows, and 210 wide
        // needs 190 + 15 = 205.
        EXPECT_EQ(c.nIdealHeight, view.GetIdealSize().cy) << c.nContentWidth << ": while both bars show";
        EXPECT_NE(VXRect(), view.m_rcVertical) << c.nContentWidth << ": too low for the rows";
        EXPECT_NE(VXRect(), view.m_rcHorizontal) << c.nContentWidth;

        ::MoveWindow(view.m_hWnd, 0, 0, 200, c.nIdealHeight, FALSE);
        // Tells the view that its size has changed; the next query lays it out afresh.
        view.MarkDirty(kDirtySize);
        EXPECT_EQ(VXRect(0, 0, 200, 190), view.GetItemsArea()) << c.nContentWidth << ": every row shows";
        EXPECT_EQ(VXRect(), view.m_rcVertical) << c.nContentWidth;
        // For the wide case 205 - 15 leaves exactly 190 for the rows, so the horizontal bar stays
        // and the vertical one goes.
        EXPECT_EQ(c.rcHorizontal, view.m_rcHorizontal) << c.nContentWidth;
        EXPECT_EQ(c.nIdealHeight, view.GetIdealSize().cy) << c.nContentWidth << ": stable at its own height";
    }
}

// Reporting itself as a tile lets an item share its row with neighbours instead of filling the
// width.
class CItemViewTile : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    int IsTile() const override { return 1; }
};

TEST_F(ItemViewLayoutTest, TilesAndColumnsShareRows)
{
    CItemViewTestView tiles;
    Bind(tiles, 200, 190);
    for (int i = 0; i < 3; ++i)
        tiles.InsertItem(nullptr, new CItemViewTile(&tiles));
    const auto rectOf = [](CItemViewTestView& view, int n) {
        return view.GetItemRect(view.GetItemByIndex(n), 0, 0, 0);
    };
    // 200 / 3 is 66, and the last tile takes the remainder, 132 to 200.
    EXPECT_EQ((VXItemRect{0, 0, 66, 19}), rectOf(tiles, 0));
    EXPECT_EQ((VXItemRect{66, 0, 132, 19}), rectOf(tiles, 1));
    EXPECT_EQ((VXItemRect{132, 0, 200, 19}), rectOf(tiles, 2)) << "the last column reaches the edge";
    EXPECT_EQ(2, tiles.GetMaxColumn());

    CItemViewTestView grid;
    Bind(grid, 200, 190);
    grid.SetColumns(4);
    grid.AddRows(6);
    EXPECT_EQ((VXItemRect{150, 0, 200, 19}), rectOf(grid, 3));
    EXPECT_EQ((VXItemRect{0, 19, 50, 38}), rectOf(grid, 4));
    // Four columns are 50 wide each. The last row has only two items, which must not be widened to
    // 100.
    EXPECT_EQ((VXItemRect{50, 19, 100, 38}), rectOf(grid, 5)) << "a short last row keeps the column width";
    EXPECT_EQ(1, grid.GetItemByIndex(5)->m_nRow);
    EXPECT_EQ(38, grid.GetContentHeight());
}

TEST_F(ItemViewLayoutTest, ExpandingATileCollapsesItsRowAndTakesTheSelectionFromIt)
{
    CItemViewTestView view;
    Bind(view, 300, 190);
    CItemViewTile* apTiles[3] = {};
    for (auto*& pTile : apTiles) {
        pTile = new CItemViewTile(&view);
        view.InsertItem(nullptr, pTile);
        view.Add(pTile, u"inside");
    }
    // Automatic expansion is turned off, so only the explicit ExpandItem calls below change what
    // is open.
    view.SetAutoExpandSelection(0);
    view.ExpandItem(apTiles[0], 1, 0);
    view.SelectItem(apTiles[0]->GetChild(0), 0, 1, 0);
    view.GetItemsArea(); // lays out: the three tiles share row 0
    ASSERT_EQ(apTiles[2]->m_nRow, apTiles[0]->m_nRow);
    // The first tile shares the row and has to close, which would hide its selected child; the
    // selection therefore moves to the tile being opened.
    view.ExpandItem(apTiles[2], 1, 0);
    EXPECT_FALSE(apTiles[0]->IsExpanded());
    EXPECT_TRUE(apTiles[2]->IsExpanded());
    EXPECT_EQ(apTiles[2], view.GetFirstSelectedItem(1));
    // The expanded tile's children come below the whole row.
    EXPECT_EQ(19, view.GetItemRect(apTiles[2]->GetChild(0), 0, 0, 0).top);
}

TEST_F(ItemViewLayoutTest, ChildrenAreIndentedUnlessTheLevelIsFlat)
{
    for (int bFlat : {0, 1}) {
        CItemViewTestView view;
        Bind(view);
        view.SetFlatTopLevel(bFlat);
        VXViewItem* pTop = view.Add(nullptr, u"top");
        VXViewItem* pChild = view.Add(pTop, u"child");
        VXViewItem* pGrandChild = view.Add(pChild, u"grandchild");
        view.ExpandAll(1);
        // The child is indented by 14, or by 4 when the top level is flat. The grandchild adds a
        // full 14 in both cases, giving 28 or 18.
        EXPECT_EQ(bFlat ? 4 : 14, view.GetItemRect(pChild, 0, 0, 0).left);
        EXPECT_EQ((bFlat ? 4 : 14) + 14, view.GetItemRect(pGrandChild, 0, 0, 0).left) << "nested levels are not flat";
        EXPECT_EQ(57, view.GetContentHeight());
    }
}

// One request to scroll a content rectangle into view, with the scroll position expected
// afterwards.
struct SItemViewScrollCase {
    VXItemRect rc;
    int nMode;
    int nMargin;
    int64_t nExpectedX;
    int64_t nExpectedY;
    const char* szWhy;
};

// The expected values follow from the area of 200 x 190. Just far enough: 819 + 12 - 190 = 641.
// Centring the tall rectangle: its middle 1200 less 95 is 1105. Centring the small one: 320 - 100
// = 220 across, and 809 - 95 = 714 down. The rectangle from 400 to 800 is higher than the view but
// already overlaps 500 to 690, so it stays.
TEST_F(ItemViewLayoutTest, ScrollRectIntoViewFollowsItsMode)
{
    // Items area 200 x 190, content 1000 x 1900, starting at (100, 500).
    const SItemViewScrollCase kCases[] = {
        {{150, 550, 250, 600}, 0, 0, 100, 500, "mode 0: in view changes nothing"},
        {{150, 800, 250, 819}, 0, 12, 100, 641, "mode 0: below scrolls just far enough, margin included"},
        {{150, 1000, 250, 1400}, 0, 0, 100, 1105, "mode 0: too tall and out of view centres"},
        {{150, 400, 250, 800}, 0, 0, 100, 500, "mode 0: too tall but overlapping stays"},
        {{300, 800, 340, 819}, 1, 0, 220, 714, "mode 1 centres both ways"},
        {{300, 800, 340, 819}, 2, 0, 300, 800, "mode 2 puts the rectangle at the top left"},
        {{50, 1000, 450, 1400}, 3, 0, 50, 1000, "mode 3 shows the leading edges of an oversized rectangle"},
        {{300, 800, 340, 819}, 4, 0, 100, 714, "mode 4 centres vertically only"},
        {{0, 0, 0, 0}, 1, 0, 100, 500, "an all-zero rectangle does nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CItemViewTestView view;
        Bind(view);
        // Widens the content to 1000, without which the view could not be scrolled sideways to
        // 100.
        view.m_nMinItemWidth = 1000;
        view.AddRows(100);
        view.SetScrollPosition(100, 500);
        view.ScrollRectIntoView(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom, c.nMode, c.nMargin);
        EXPECT_EQ(c.nExpectedX, view.GetScrollX());
        EXPECT_EQ(c.nExpectedY, view.GetScrollY());
    }
}

TEST_F(ItemViewLayoutTest, EnsureItemVisibleExpandsAncestorsAndKeepsTheMargin)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(30);
    VXViewItem* pChild = view.Add(view.GetItemByIndex(20), u"child");
    // The child sits under a collapsed row and has no place in the layout until its parent is
    // expanded, so expansion has to come before scrolling.
    view.EnsureItemVisible(pChild, 0, 0);
    EXPECT_TRUE(view.GetItemByIndex(20)->IsExpanded());
    // The child's row spans 399..418; with the 12-pixel margin the bottom is 430.
    EXPECT_EQ(430 - 190, view.GetScrollY());
    EXPECT_EQ(1, view.IsItemInView(pChild, 1));
}

TEST_F(ItemViewLayoutTest, AViewWithoutRoomIsNotScrolledAndShowsItsFirstRowOnceSized)
{
    CItemViewTestView view;
    Bind(view, 200, 0);
    view.AddRows(30);
    // With no height no row can ever fit, so bringing one into view by scrolling would push the
    // first row out above the top once the view gets a size.
    view.SelectItem(view.GetItemByIndex(0), 0, 1, 1, 0);
    EXPECT_EQ(0, view.GetScrollY()) << "a view with no height was scrolled";
    view.EnsureItemVisible(view.GetItemByIndex(0), 0, 1);
    EXPECT_EQ(0, view.GetScrollY());
}

TEST_F(ItemViewLayoutTest, PageModeSnapsToTheItemAtTheTopAndSelectsIt)
{
    CItemViewTestView view;
    Bind(view);
    view.SetPageMode(1);
    view.AddRows(10);
    view.GetItemsArea();
    // In page mode every item is as high as the items area, 190.
    EXPECT_EQ(10 * 190, view.GetContentHeight());
    // 665 lies halfway into the fourth page. The view snaps back to the start of that page, 570,
    // and does not round up.
    view.SetScrollPosition(-1, 3 * 190 + 95);
    EXPECT_EQ(3 * 190, view.GetScrollY());
    EXPECT_EQ(view.GetItemByIndex(3), view.GetFirstSelectedItem(1));
}

TEST_F(ItemViewLayoutTest, TheViewStateRoundTrips)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(40);
    view.Add(view.Add(view.GetItemByIndex(5), u"inner"), u"leaf");
    view.Add(view.GetItemByIndex(30), u"other");
    view.ExpandItem(view.GetItemByIndex(5), 1, 0);
    // Once row 5 is open, index 6 is its child "inner", so this expands the nested level.
    view.ExpandItem(view.GetItemByIndex(6), 1, 0);
    view.SetScrollPosition(-1, 333);
    CWStringArray saved;
    view.SaveViewState(saved, 1);
    // Two scroll positions come first, then one path for each of the two expanded items. A path
    // joins the names from the top level down with backslashes.
    ASSERT_EQ(4, saved.GetCount());
    EXPECT_EQ(u"333", saved[1].View());
    EXPECT_EQ(u"Row 5\\inner", saved[3].View());

    // Everything is closed and scrolled back, so the second save can match the first only if
    // restoring did the work.
    view.ExpandAll(0);
    view.SetScrollPosition(-1, 0);
    view.RestoreViewState(saved, 1, 1, 1);
    CWStringArray again;
    view.SaveViewState(again, 1);
    EXPECT_EQ(saved.Join(u"|").View(), again.Join(u"|").View());
    // This row has a child but was closed when the state was saved, so restoring must not open it.
    EXPECT_FALSE(view.FindItemByPath(u"Row 30")->IsExpanded());

    CWStringArray damaged;
    damaged.Add(u"x");
    view.RestoreViewState(damaged, 1, 0, 1);
    EXPECT_EQ(0, view.GetScrollY()) << "unreadable or missing positions read as 0";
}

TEST_F(ItemViewLayoutTest, TheUsersPlaceIsKeptWhenRowsAreInsertedAbove)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(100);
    VXViewItem* pFifty = view.GetItemByIndex(50);
    view.SelectItem(pFifty, 0, 1, 0);
    // 950 - 100 = 850 puts the selected row 100 pixels below the top. The five rows added above it
    // push it down by 95, so the view has to scroll to 945 to hold it in place.
    view.SetScrollPosition(-1, 50 * kItemViewRowHeight - 100);
    ASSERT_EQ(100, view.GetItemRect(pFifty, 1, 1, 0).top);
    {
        // The update object lives for this block only, so its batch is closed before the row is
        // looked up again.
        VXItemViewUpdate update(view);
        for (int i = 0; i < 5; ++i)
            view.Add(nullptr, u"new", kItemInsertFirst);
    }
    EXPECT_EQ(100, view.GetItemRect(pFifty, 1, 1, 0).top);
    EXPECT_EQ(55, view.GetItemIndex(pFifty));
}

// A view whose header hook takes a strip of a chosen height off the top.
class CItemViewHeaderView : public CItemViewTestView {
public:
    // Moving the top edge down leaves less room for the items, whose area then starts below the
    // strip.
    int LayoutHeader(VXRect& rcArea) override
    {
        rcArea.top += m_nHeaderHeight;
        return 1;
    }
    int m_nHeaderHeight = 0;
};

// A strip growing from 0 to 20 moves the items area down by 20, so the scroll position has to rise
// by 20, from 850 to 870, for the row to stay on its pixel. A strip that goes away needs the
// opposite.
TEST_F(ItemViewLayoutTest, TheUsersPlaceStaysOnItsPixelWhenAHeaderStripComesOrGoes)
{
    struct Case {
        int nBefore;
        int nAfter;
    };
    for (const Case c : {Case{0, 20}, Case{20, 0}, Case{10, 30}}) {
        SCOPED_TRACE(testing::Message() << c.nBefore << " -> " << c.nAfter);
        CItemViewHeaderView view;
        view.m_nHeaderHeight = c.nBefore;
        Bind(view);
        view.AddRows(100);
        VXViewItem* pFifty = view.GetItemByIndex(50);
        view.SelectItem(pFifty, 0, 1, 0);
        view.SetScrollPosition(-1, 50 * kItemViewRowHeight - 100);
        const int64_t nTop = view.GetItemRect(pFifty, 1, 1, 0).top;
        view.m_nHeaderHeight = c.nAfter;
        // The height is a plain field the view does not watch, so the layout has to be marked
        // dirty by hand.
        view.MarkDirty(kDirtyLayout);
        EXPECT_EQ(nTop, view.GetItemRect(pFifty, 1, 1, 0).top);
        EXPECT_EQ(c.nAfter, view.GetItemsArea().top);
    }
}

// An item whose exact width is its data word, counting the exact measurements.
class CItemViewWidthItem : public VXViewItem {
public:
    using VXViewItem::VXViewItem;
    // Returns the same width for rough and exact requests, but counts only the exact ones.
    int GetDesiredWidth(bool bExact, bool) override
    {
        s_nExactCalls += bExact ? 1 : 0;
        return static_cast<int>(m_nData);
    }
    // Shared by all items of this class, so a test has to reset it before it counts.
    static inline int s_nExactCalls = 0;
};

TEST_F(ItemViewLayoutTest, TheWidthPercentileSamplesEveryStepthItem)
{
    CItemViewTestView view;
    Bind(view);
    {
        VXItemViewUpdate update(view);
        for (int i = 0; i < 100; ++i) {
            auto* pItem = new CItemViewWidthItem(&view);
            pItem->m_nData = i;
            view.InsertItem(nullptr, pItem);
        }
    }
    CItemViewWidthItem::s_nExactCalls = 0;
    // Samples 0, 5, ... 95; index round(19 x 0.85) = 16.
    EXPECT_EQ(80, view.GetContentWidthPercentile(20, 0.85));
    // Sample 16 is item 16 * 5 = 80, whose width is also 80. Only the 20 samples may be measured
    // exactly, which keeps the cost down on long lists.
    EXPECT_EQ(20, CItemViewWidthItem::s_nExactCalls);
}

// The view is never bound to a window here. It still takes rows, but geometry queries must answer
// with null or an empty rectangle.
TEST_F(ItemViewLayoutTest, WithoutAWindowQueriesAnswerEmpty)
{
    CItemViewTestView view;
    view.AddRows(5);
    EXPECT_EQ(nullptr, view.HitTest(5, 5, nullptr, 0));
    EXPECT_TRUE(view.GetItemRect(view.GetItemByIndex(1), 1, 1, 0).IsEmpty());
    EXPECT_EQ(nullptr, view.NextItemInView(nullptr));
    EXPECT_EQ(VXRect(), view.ContentRectToScreen(VXItemRect{0, 0, 10, 10}));
}

// anNotches holds what Add must return for the delta at the same index.
struct SItemViewWheelCase {
    std::vector<int> anDeltas;
    std::vector<int> anNotches;
    const char* szWhy;
};

// A notch is 120 units. In the third case 100 gives nothing, 200 gives one and leaves 80, and 180
// gives one and leaves 60. In the last case the -30 throws away the 90 collected so far, so -30 -
// 90 reaches -120; with the 90 kept, the sum would be -30 and no notch would come.
TEST_F(ItemViewLayoutTest, WheelDeltasUnderANotchAccumulate)
{
    const SItemViewWheelCase kCases[] = {
        {{240}, {2}, "two notches at once"},
        {{40, 40, 40}, {0, 0, 1}, "three thirds make a notch"},
        {{100, 100, 100}, {0, 1, 1}, "the remainder carries over"},
        {{-60, -60, -30}, {0, -1, 0}, "downwards too"},
        {{90, -30, -90}, {0, 0, -1}, "a reversal starts afresh"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The remainder lives in the accumulator, so each case needs its own.
        VXWheelAccumulator wheel;
        std::vector<int> anNotches;
        for (int nDelta : c.anDeltas)
            anNotches.push_back(wheel.Add(nDelta));
        EXPECT_EQ(c.anNotches, anNotches);
    }
}

} // namespace
