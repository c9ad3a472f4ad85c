/*
 * Selection calls on a list item view are run here and the outcome compared as a string of
 * selected row indices. Tests that need layout or pixel positions bind the view to a window first;
 * the others work on a view without one. The lasso tests share one path: a helper fills the
 * lasso's press record by hit testing, then mouse moves decide whether that press becomes a lasso
 * or a drag. The press has to be recorded before the first move, and any starting selection before
 * the press.
 */
#include "ui/framework/ItemViewLasso.h"

#include "ItemViewTestSupport.h"

namespace {

using item_view_test::CItemViewTestView;

class ItemViewSelectionTest : public item_view_test::CItemViewTest {};

// Rows come out in display order, not in the order they were selected: picking 3 and 8 and then 0
// to 2 and 4 gives "0 1 2 3 4 8". No selection gives an empty string.
std::string ItemViewSelectedRows(CItemViewTestView& view)
{
    std::string str;
    for (VXViewItem* p = view.GetFirstSelectedItem(0); p; p = view.GetNextSelectedItem(p, 1))
        str += (str.empty() ? "" : " ") + std::to_string(view.GetItemIndex(p));
    return str;
}

TEST_F(ItemViewSelectionTest, SelectRangeBackwardsKeepsTheAnchor)
{
    CItemViewTestView view;
    view.AddRows(20);
    VXViewItem* pTen = view.GetItemByIndex(10);
    view.SelectItem(pTen, 0, 1, 0);
    EXPECT_EQ(pTen, view.GetAnchorItem());
    // The range runs from the anchor to the given row with both ends included. Row 10 stays the
    // anchor although the range grows upwards, and row 5 becomes the range end.
    view.SelectRange(view.GetItemByIndex(5), 0);
    EXPECT_EQ("5 6 7 8 9 10", ItemViewSelectedRows(view));
    EXPECT_EQ(pTen, view.GetAnchorItem());
    EXPECT_EQ(view.GetItemByIndex(5), view.GetRangeEndItem());

    // A stale anchor falls back to a single selection.
    view.SetSelectNeighbourOnDelete(0);
    // With neighbour selection switched off, deleting row 10 puts no other item in its place, so
    // the next range has no valid start.
    view.DeleteItem(pTen);
    view.SelectRange(view.GetItemByIndex(2), 0);
    EXPECT_EQ("2", ItemViewSelectedRows(view));
}

// One request made against a known starting selection, with the rows expected afterwards.
struct SItemViewSelectCase {
    int bSingleSelect;
    std::vector<int> anItems;
    int bKeepOthers;
    // 1 selects the listed items, -1 flips them and 0 leaves their state alone, so with 0 just
    // bKeepOthers has an effect.
    int nMode;
    const char* szExpected; // rows 0 and 1 selected beforehand when bSingleSelect is 0, row 0 otherwise
    const char* szWhy;
};

TEST_F(ItemViewSelectionTest, SetSelectionModesAndTheSingleSelectionRule)
{
    // The toggle case traced: rows 0 and 1 start selected and the request names 1 and 2. Row 1
    // goes off, row 2 comes on and row 0 is unlisted but kept, which gives "0 2".
    const SItemViewSelectCase kCases[] = {
        {0, {2}, 1, 1, "0 1 2", "adding keeps the others"},
        {0, {2}, 0, 1, "2", "replacing deselects the others"},
        {0, {1}, 0, 0, "1", "mode 0 without keeping deselects the others and leaves the item as it was"},
        {0, {2}, 0, 0, "", "...so a deselected item stays deselected"},
        {0, {1, 2}, 1, -1, "0 2", "toggling flips each item"},
        {0, {}, 0, 0, "", "an empty array clears the selection"},
        {1, {1, 2}, 1, 1, "0", "single selection refuses a request that leaves two selected"},
        {1, {2}, 1, 1, "0", "...also together with the item already selected"},
        {1, {2}, 0, 1, "2", "replacing the only selected item is allowed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CItemViewTestView view;
        view.AddRows(4);
        VXItemList before{view.GetItemByIndex(0)};
        if (!c.bSingleSelect)
            before.push_back(view.GetItemByIndex(1));
        // The starting selection is made before the single-selection rule is switched on, so the
        // rule is tested by the second SetSelection alone. In single mode the start is just row 0,
        // which already obeys the rule.
        view.SetSelection(before, 0, 1, 0, 0);
        view.SetSingleSelect(c.bSingleSelect);
        VXItemList items;
        for (int n : c.anItems)
            items.push_back(view.GetItemByIndex(n));
        view.SetSelection(items, c.bKeepOthers, c.nMode, 0, 0);
        EXPECT_EQ(c.szExpected, ItemViewSelectedRows(view));
    }
}

TEST_F(ItemViewSelectionTest, HiddenItemsAreNeverSelected)
{
    CItemViewTestView view;
    view.AddRows(3);
    VXViewItem* pHidden = view.NewItem(nullptr);
    // The flag is set before insertion, so the view meets the item as a hidden one from the start.
    pHidden->m_nFlags |= kItemHidden;
    view.InsertItem(nullptr, pHidden, kItemInsertFirst);
    view.SetSelection({pHidden}, 1, -1, 0, 0);
    EXPECT_FALSE(pHidden->IsSelected()) << "toggled";
    view.SelectItem(pHidden, 0, 1, 0);
    EXPECT_FALSE(pHidden->IsSelected()) << "selected directly";
    view.SelectAll(1);
    EXPECT_FALSE(pHidden->IsSelected()) << "select all";
    EXPECT_EQ(3, view.GetSelectedCount(0));
    view.SelectAll(0);
    EXPECT_EQ(3, view.GetSelectedCount(1)) << "nothing selected falls back to the visible items";
    // A hidden item has no row index, even though this one was inserted ahead of the visible rows.
    EXPECT_EQ(-1, view.GetItemIndex(pHidden));
}

TEST_F(ItemViewSelectionTest, ReselectingOnlyMovesTheAnchorUnlessTheItemAsksForMore)
{
    CItemViewTestView view;
    view.AddRows(3);
    VXViewItem* pA = view.GetItemByIndex(0);
    VXViewItem* pB = view.GetItemByIndex(1);
    view.SetSelection({pA, pB}, 0, 1, 0, 0);
    // Both counters are read after the setup selection, so its own calls do not enter the
    // comparison.
    const int nAllowCalls = view.m_nAllowSelectCalls;
    const int nNotices = view.m_nSelectionNotices;
    // pA is already selected and the others are kept, so nothing changes: the view neither asks
    // AllowSelect nor sends a notice.
    view.SelectItem(pA, 1, 1, 0);
    EXPECT_EQ(nAllowCalls, view.m_nAllowSelectCalls);
    EXPECT_EQ(nNotices, view.m_nSelectionNotices);
    EXPECT_EQ(pA, view.GetAnchorItem());

    // With this flag an item that is already selected goes through AllowSelect again, hence
    // exactly one more call.
    pB->m_nFlags |= kItemReselect;
    view.SelectItem(pB, 1, 1, 0);
    EXPECT_EQ(nAllowCalls + 1, view.m_nAllowSelectCalls);

    // A veto leaves the item as it was.
    view.m_fnAllowSelect = [](VXViewItem*, int) { return 0; };
    EXPECT_EQ(0, view.SelectItem(view.GetItemByIndex(2), 1, 1, 0));
    EXPECT_FALSE(view.GetItemByIndex(2)->IsSelected());
}

TEST_F(ItemViewSelectionTest, SelectionExpandsItsWayAndCollapsesItAgain)
{
    CItemViewTestView view;
    VXViewItem* pA = view.Add(nullptr, u"a");
    VXViewItem* pA1 = view.Add(pA, u"a1");
    VXViewItem* pA11 = view.Add(pA1, u"a11");
    VXViewItem* pA12 = view.Add(pA1, u"a12");
    VXViewItem* pB = view.Add(nullptr, u"b");
    VXViewItem* pB1 = view.Add(pB, u"b1");

    // Both ancestors start collapsed. Selecting a11 opens a and a1, and the view remembers the two
    // so that it can close them later.
    view.SelectItem(pA11, 0, 1, 0);
    EXPECT_TRUE(pA->IsExpanded());
    EXPECT_TRUE(pA1->IsExpanded());
    EXPECT_EQ(2u, view.GetAutoExpanded().size());

    view.SelectItem(pA12, 0, 1, 0);
    EXPECT_TRUE(pA1->IsExpanded()) << "ancestors of the new selection stay open";

    // b1 lies in another branch, so neither a nor a1 is an ancestor of the selection any more and
    // both close.
    view.SelectItem(pB1, 0, 1, 0);
    EXPECT_FALSE(pA->IsExpanded());
    EXPECT_FALSE(pA1->IsExpanded());
    EXPECT_TRUE(pB->IsExpanded());

    view.SetAutoCollapse(0);
    view.SelectItem(pA11, 0, 1, 0);
    view.SelectItem(pB, 0, 1, 0);
    EXPECT_TRUE(pA->IsExpanded()) << "without auto-collapse";
}

TEST_F(ItemViewSelectionTest, TypeAheadWrapsOnceAndStopsWithoutAMatch)
{
    CItemViewTestView view;
    for (const char16_t* sz : {u"Bach", u"Cage", u"Byrd", u"Berg"})
        view.Add(nullptr, sz);
    VXViewItem* pBach = view.GetItemByIndex(0);
    VXViewItem* pByrd = view.GetItemByIndex(2);
    VXViewItem* pBerg = view.GetItemByIndex(3);
    // A one-letter prefix starts after the current item: from Bach the search passes Cage and
    // stops at Byrd.
    EXPECT_EQ(pByrd, view.FindNextByPrefix(pBach, u"b")) << "one key looks past the current item";
    EXPECT_EQ(pBach, view.FindNextByPrefix(pBerg, u"b")) << "wraps to the first b...";
    // A longer prefix tests the current item first, so Berg is kept. The match ignores case.
    EXPECT_EQ(pBerg, view.FindNextByPrefix(pBerg, u"BE")) << "more keys keep a matching item";
    EXPECT_EQ(nullptr, view.FindNextByPrefix(pBach, u"x"));
    // Without a current item the search begins at the first row.
    EXPECT_EQ(pBach, view.FindNextByPrefix(nullptr, u"b"));
}

TEST_F(ItemViewSelectionTest, StepsMoveByLaidOutItemsAndByGridRows)
{
    CItemViewTestView view;
    Bind(view, 400, 190);
    view.SetColumns(4);
    view.AddRows(10); // rows of four: 0-3, 4-7, 8-9
    VXViewItem* pOne = view.GetItemByIndex(1);
    EXPECT_EQ(view.GetItemByIndex(5), view.StepRows(1, pOne));
    EXPECT_EQ(view.GetItemByIndex(9), view.StepRows(2, pOne));
    // Five rows down from item 1 passes 5 and 9 and then runs out of rows, so the result stays at
    // 9.
    EXPECT_EQ(view.GetItemByIndex(9), view.StepRows(5, pOne)) << "the last counted item when the walk ends";
    EXPECT_EQ(view.GetItemByIndex(4), view.StepItems(pOne, 3));
    // Stepping past the start stops at the first item, while a step of zero returns null and not
    // the item itself.
    EXPECT_EQ(view.GetItemByIndex(0), view.StepItems(pOne, -5));
    EXPECT_EQ(nullptr, view.StepItems(pOne, 0));
    view.SelectItem(pOne, 0, 1, 0);
    view.MoveSelection(2);
    EXPECT_EQ("3", ItemViewSelectedRows(view));
}

TEST_F(ItemViewSelectionTest, RectangleSelectionTakesTheItemsItMeets)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(10);
    // With rows 19 pixels high the corners lie at y = 113 and y = 43. Row 2 covers 38 to 56 and
    // row 5 covers 95 to 113, so both edge rows are met and row 6, starting at 114, is not.
    view.SelectItemsInRect(VXItemRect{50, 19 * 6 - 1, 10, 19 * 2 + 5}, 0, 1); // corners in any order
    EXPECT_EQ("2 3 4 5", ItemViewSelectedRows(view));
}

// A lasso host that records drags.
class CItemViewTestLasso : public VXItemViewLasso {
public:
    using VXItemViewLasso::VXItemViewLasso;
    int BeginDrag(const VXItemList& items) override
    {
        m_nDragged = static_cast<int>(items.size());
        return 1;
    }
    // -1 means no drag was begun, which keeps that apart from a drag with an empty list.
    int m_nDragged = -1;
};

// Fills the press record directly instead of sending a button message. The mouse moves that follow
// read this record.
void ItemViewPress(CItemViewTestView& view, CItemViewTestLasso& lasso, POINT pt)
{
    VXItemViewPress& press = lasso.Press();
    int nPart = 0;
    press.pItem = view.HitTest(pt.x, pt.y, &nPart, 0);
    press.nPart = nPart;
    // The state is taken at press time, and a press that hits no item counts as not selected.
    press.bWasSelected = press.pItem && press.pItem->IsSelected();
    press.pt = pt;
    press.bPending = 1;
}

TEST_F(ItemViewSelectionTest, MovingOffThePressedItemStartsALassoOrADrag)
{
    struct SCase {
        int bLassoEnabled;
        int bLeftButtonLasso;
        bool bPressSelected;
        WPARAM nButtons;
        bool bLasso;
        int nDragged;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {1, 0, false, MK_RBUTTON, true, -1, "a right-button drag starts a lasso"},
        {1, 1, true, MK_LBUTTON, false, 1, "a left drag on a selected item drags even with left-button lassos"},
        {1, 1, false, MK_LBUTTON, true, -1, "a left drag on an unselected item lassos when allowed"},
        {0, 0, false, MK_RBUTTON, false, -1, "no lasso when not enabled, and nothing selected to drag"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CItemViewTestView view;
        Bind(view);
        view.AddRows(10);
        CItemViewTestLasso lasso(view);
        lasso.SetLassoEnabled(c.bLassoEnabled);
        lasso.SetLassoLeftButton(c.bLeftButtonLasso);
        if (c.bPressSelected)
            view.SelectItem(view.GetItemByIndex(1), 0, 1, 0);
        // y = 25 falls in row 1 (19 to 37), the row selected above for the drag case. The first
        // move to y = 26 stays in that row, so nothing starts yet.
        ItemViewPress(view, lasso, POINT{20, 25});
        lasso.OnMouseMove(c.nButtons, POINT{22, 26});
        EXPECT_FALSE(lasso.IsLassoActive()) << "still on the pressed item";
        lasso.OnMouseMove(c.nButtons, POINT{30, 90});
        EXPECT_EQ(c.bLasso, lasso.IsLassoActive());
        lasso.OnMouseMove(c.nButtons, POINT{30, 90}); // a running lasso follows every move
        EXPECT_EQ(c.nDragged, lasso.m_nDragged);
        if (c.bLasso) {
            // From y = 25 to y = 90 the lasso meets rows 1 to 4, as row 4 covers 76 to 94.
            EXPECT_EQ("1 2 3 4", ItemViewSelectedRows(view));
            EXPECT_TRUE(lasso.OnButtonUp());
            EXPECT_TRUE(lasso.Press().bClickConsumed);
            EXPECT_FALSE(lasso.IsLassoActive());
        }
    }
}

TEST_F(ItemViewSelectionTest, AnAddingLassoDeselectsWhatLeavesIt)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(10);
    view.SetSelection({view.GetItemByIndex(3), view.GetItemByIndex(8)}, 0, 1, 0, 0);
    CItemViewTestLasso lasso(view);
    lasso.SetLassoEnabled(1);
    ItemViewPress(view, lasso, POINT{20, 5});
    // Holding Shift makes the lasso add to the selection, so row 8, which it never reaches, stays
    // selected throughout.
    lasso.OnMouseMove(MK_RBUTTON | MK_SHIFT, POINT{30, 90});
    ASSERT_TRUE(lasso.GetLassoAdds());
    lasso.OnMouseMove(MK_RBUTTON | MK_SHIFT, POINT{30, 90});
    EXPECT_EQ("0 1 2 3 4 8", ItemViewSelectedRows(view));
    // Shrinking to y = 30 leaves rows 0 and 1 inside. Rows 2 to 4 are deselected on leaving,
    // whatever their state was before the lasso.
    lasso.OnMouseMove(MK_RBUTTON | MK_SHIFT, POINT{30, 30});
    EXPECT_EQ("0 1 8", ItemViewSelectedRows(view)) << "row 3 was selected before and left the lasso";
    const VXRect rc = lasso.GetOverlayRect();
    EXPECT_EQ(VXRect(20, 5, 30, 30), rc);
    EXPECT_EQ(1, lasso.EndLasso());
    // The return value tells whether a lasso was running, so a second call gives 0.
    EXPECT_EQ(0, lasso.EndLasso());
}

TEST_F(ItemViewSelectionTest, ThrottledAutoScrollAdvancesOneStepPer40MsWithoutSleeping)
{
    CItemViewTestView view;
    Bind(view);
    view.AddRows(100);
    CItemViewTestLasso lasso(view);
    // Ten pixels below the client area, which is 190 high.
    const POINT ptBelow{20, 200};
    EXPECT_EQ(1, lasso.AutoScrollTo(ptBelow, 1));
    const int64_t nFirst = view.GetScrollY();
    Clock().Advance(39);
    EXPECT_EQ(0, lasso.AutoScrollTo(ptBelow, 1)) << "within 40 ms";
    EXPECT_EQ(nFirst, view.GetScrollY());
    // 39 + 1 makes exactly 40 ms, and the limit itself already allows the next step. The clock is
    // the test's own, so no real time passes.
    Clock().Advance(1);
    EXPECT_EQ(1, lasso.AutoScrollTo(ptBelow, 1));
    EXPECT_GT(view.GetScrollY(), nFirst);
    EXPECT_EQ(1, lasso.AutoScrollTo(ptBelow, 0)) << "unthrottled";
}

} // namespace
