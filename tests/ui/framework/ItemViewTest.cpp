/*
 * The item tree behind the view is exercised here: where items are inserted, what deletion leaves
 * behind, how update batches nest, and how expansion, paths, check states, sorting and walks
 * behave. Each test builds its own small tree and reads the result back as joined texts, counts or
 * sibling links. Flushes and requests for children are seen through the counters and hooks of the
 * test view, whose FlushChanges does nothing but count. A window is bound just where a batch has
 * to lose one.
 */
#include "ui/framework/ItemView.h"

#include "ItemViewTestSupport.h"

namespace {

using item_view_test::CItemViewTestView;

class ItemViewEngineTest : public item_view_test::CItemViewTest {};

// One insertion into a parent that already holds "b" and "d".
struct SItemViewInsertCase {
    const char16_t* szText;
    // An integer of pointer size, because the same argument carries either a position code or the
    // address of the item to insert after.
    intptr_t nPosition; // kItemViewAfterFirst: after the first child; kItemViewAfterStranger: after a non-child
    const char* szExpected;
    const char* szWhy;
};

// These two values stand in the table because the items do not exist when it is built. The test
// swaps them for real item addresses, so the view is not given the numbers themselves.
constexpr intptr_t kItemViewAfterFirst = 1001;
constexpr intptr_t kItemViewAfterStranger = 1002;

TEST_F(ItemViewEngineTest, InsertionPlacesItemsByPosition)
{
    const SItemViewInsertCase kCases[] = {
        {u"c", kItemInsertSorted, "b c d", "sorted goes before the first greater text"},
        {u"a", kItemInsertSorted, "a b d", "sorted before everything"},
        {u"e", kItemInsertSorted, "b d e", "sorted after everything"},
        {u"B", kItemInsertSorted, "b B d", "an equal text goes after the existing one"},
        {u"x", kItemInsertFirst, "x b d", "first"},
        {u"x", kItemInsertAppend, "b d x", "append"},
        {u"x", kItemViewAfterFirst, "b x d", "after a child"},
        {u"x", kItemViewAfterStranger, "b d x", "after an item of another parent appends"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CItemViewTestView view;
        // A top-level item, and so not a child of pParent, which makes it an invalid sibling to
        // insert after.
        VXViewItem* pStranger = view.Add(nullptr, u"other");
        VXViewItem* pParent = view.Add(nullptr, u"parent");
        VXViewItem* pFirst = view.Add(pParent, u"b");
        view.Add(pParent, u"d");
        intptr_t nPosition = c.nPosition;
        if (nPosition == kItemViewAfterFirst)
            nPosition = reinterpret_cast<intptr_t>(pFirst);
        if (nPosition == kItemViewAfterStranger)
            nPosition = reinterpret_cast<intptr_t>(pStranger);
        view.Add(pParent, c.szText, nPosition);
        EXPECT_EQ(c.szExpected, view.Texts(pParent));
        // The two top-level items, "b", "d" and the new one. Children count even though their
        // parent was never expanded.
        EXPECT_EQ(5, view.GetItemCount());
        // The sibling links follow the array.
        for (int i = 0; i + 1 < pParent->GetChildCount(); ++i) {
            // Order is held twice, in the child array and in the sibling links, and an insertion
            // has to keep both in step.
            EXPECT_EQ(pParent->GetChild(i + 1), pParent->GetChild(i)->m_pNext);
            EXPECT_EQ(pParent->GetChild(i), pParent->GetChild(i + 1)->m_pPrev);
        }
    }
}

// Says which child is selected and then deleted, and whose text should be selected afterwards.
struct SItemViewDeleteCase {
    int nSelected; // index among a, b, c; 3 = an only child
    const char* szNowSelected;
    const char* szWhy;
};

TEST_F(ItemViewEngineTest, DeletingTheSelectedItemSelectsANeighbour)
{
    const SItemViewDeleteCase kCases[] = {
        {1, "c", "the middle child gives way to its next sibling"},
        {2, "b", "the last child to its previous sibling"},
        {3, "parent", "an only child to its parent"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CItemViewTestView view;
        VXViewItem* pParent = view.Add(nullptr, u"parent");
        VXViewItem* pVictim = nullptr;
        if (c.nSelected == 3) {
            VXViewItem* pOther = view.Add(nullptr, u"other");
            pVictim = view.Add(pOther, u"only");
            pParent = pOther;
            // Renaming the second top-level item lets this case compare texts like the others. The
            // victim is its one child, so with no sibling left the selection moves up to it.
            pParent->SetText(u"parent", 0);
        } else {
            const char16_t* aszNames[] = {u"a", u"b", u"c"};
            for (int i = 0; i < 3; ++i) {
                VXViewItem* pItem = view.Add(pParent, aszNames[i]);
                if (i == c.nSelected)
                    pVictim = pItem;
            }
        }
        view.SelectItem(pVictim, 0, 1, 0);
        const int nBefore = view.GetItemCount();
        EXPECT_EQ(1, view.DeleteItem(pVictim));
        EXPECT_EQ(nBefore - 1, view.GetItemCount());
        // The order of choice is next sibling, then previous sibling, then parent. Deleting "b"
        // from a, b, c therefore selects "c", and deleting "c" selects "b".
        EXPECT_EQ(c.szNowSelected, view.GetFirstSelectedText().ToUtf8());
        // The pointer is stale now: it is recognised without being touched.
        EXPECT_EQ(0, view.DeleteItem(pVictim));
    }
}

TEST_F(ItemViewEngineTest, DeletingASubtreeSubtractsItsItemsAndHiddenOnes)
{
    CItemViewTestView view;
    VXViewItem* pTop = view.Add(nullptr, u"top");
    VXViewItem* pChild = view.Add(pTop, u"child");
    VXViewItem* pHidden = view.NewItem(nullptr);
    pHidden->m_nFlags |= kItemHidden;
    view.InsertItem(pChild, pHidden);
    view.Add(nullptr, u"keep");
    // top, child, the hidden item and keep: hidden items are part of the item count and are also
    // counted on their own.
    EXPECT_EQ(4, view.GetItemCount());
    EXPECT_EQ(1, view.GetHiddenCount());
    // The caret is put inside the subtree about to go, so the deletion has to clear it or it would
    // point at a freed item.
    view.SetCaretItem(pChild, 0, 0);
    EXPECT_EQ(1, view.DeleteItem(pTop));
    // Deleting top removes three of the four items, the hidden one among them.
    EXPECT_EQ(1, view.GetItemCount());
    EXPECT_EQ(0, view.GetHiddenCount());
    EXPECT_EQ(nullptr, view.GetCaretItem());
    // "keep" is now first, so its back link must no longer lead to the deleted top.
    EXPECT_EQ(nullptr, view.GetFirstItem()->m_pPrev);
}

TEST_F(ItemViewEngineTest, NestedBatchesFlushOnceAtTheOutermostEnd)
{
    CItemViewTestView view;
    std::vector<VXItemViewLock> aLocks;
    for (int i = 0; i < 10; ++i)
        aLocks.push_back(view.BeginUpdate());
    view.AddRows(3);
    // The locks are ended innermost first. The count is checked before each end, so the single
    // flush can come from nothing but the tenth, outermost one.
    for (auto it = aLocks.rbegin(); it != aLocks.rend(); ++it) {
        EXPECT_EQ(0, view.m_nFlushes);
        view.EndUpdate(*it);
    }
    EXPECT_EQ(1, view.m_nFlushes);
    // The test's FlushChanges merely counts, so the dirty flags are cleared by the view around
    // that call.
    EXPECT_EQ(0u, view.GetDirtyFlags());
    EXPECT_EQ(0, view.GetUpdateDepth());
}

TEST_F(ItemViewEngineTest, ABatchWhoseWindowWentAwayLeavesTheViewAlone)
{
    CItemViewTestView view;
    // The view needs a window before the batch begins, so that there is one to lose while the lock
    // is held.
    Bind(view);
    VXItemViewLock lock = view.BeginUpdate();
    DestroyWindow(view.m_hWnd);
    // With the window gone, ending the batch changes nothing: the depth stays at 1 and no flush
    // follows.
    view.EndUpdate(lock);
    EXPECT_EQ(1, view.GetUpdateDepth());
    EXPECT_EQ(0, view.m_nFlushes);
}

TEST_F(ItemViewEngineTest, ClearingFlushesOnlyAFullView)
{
    CItemViewTestView view;
    // Clearing an empty view still reports success but has nothing to flush.
    EXPECT_EQ(1, view.DeleteAllItems());
    EXPECT_EQ(0, view.m_nFlushes);
    view.AddRows(5);
    // Selection and caret give the view pointers to an item that the clearing removes. The caret,
    // the anchor and the range end must all be null afterwards.
    view.SelectItem(view.GetFirstItem(), 0, 1, 0);
    view.SetCaretItem(view.GetFirstItem(), 0, 0);
    // Read after the setup, since adding rows and selecting may flush as well.
    const int nFlushes = view.m_nFlushes;
    EXPECT_EQ(1, view.DeleteAllItems());
    EXPECT_EQ(nFlushes + 1, view.m_nFlushes);
    EXPECT_EQ(0, view.GetItemCount());
    EXPECT_EQ(nullptr, view.GetFirstItem());
    EXPECT_EQ(nullptr, view.GetCaretItem());
    EXPECT_EQ(nullptr, view.GetAnchorItem());
    EXPECT_EQ(nullptr, view.GetRangeEndItem());
    // The root outlives the clearing and stays expanded, ready for new top-level items.
    EXPECT_TRUE(view.GetRoot()->IsExpanded());
}

TEST_F(ItemViewEngineTest, ExpandingAnExpandableItemWithoutChildrenEndsCollapsed)
{
    CItemViewTestView view;
    VXViewItem* pItem = view.Add(nullptr, u"lazy");
    EXPECT_EQ(0, view.ExpandItem(pItem, 1, 0)) << "neither children nor the expandable flag";
    view.SetExpandable(pItem, 1);
    view.ExpandItem(pItem, 1, 0);
    // A count of 1 shows that the refused attempt above never asked for children. This attempt
    // did, got none, and so the item ends collapsed and loses its expandable flag.
    EXPECT_EQ(1, view.m_nPrepareCalls);
    EXPECT_FALSE(pItem->IsExpanded());
    EXPECT_FALSE(pItem->HasFlag(kItemExpandable));

    // A view that makes the children on demand keeps the item expanded.
    VXViewItem* pOther = view.Add(nullptr, u"made");
    view.SetExpandable(pOther, 1);
    view.m_fnPrepare = [&](VXViewItem* p) {
        // The check for existing children keeps the hook from adding a second child if it is asked
        // again for the same item.
        if (p->GetChildCount() == 0)
            view.Add(p, u"child");
        return 1;
    };
    EXPECT_EQ(1, view.ExpandItem(pOther, 1, 0));
    EXPECT_TRUE(pOther->IsExpanded());
    EXPECT_EQ(1, view.ExpandItem(pOther, -1, 0)) << "-1 toggles";
    EXPECT_FALSE(pOther->IsExpanded());
}

TEST_F(ItemViewEngineTest, PathsJoinTopDownAndFindTheItemAgain)
{
    CItemViewTestView view;
    VXViewItem* pTop = view.Add(nullptr, u"Top");
    VXViewItem* pChild = view.Add(pTop, u"Child");
    EXPECT_EQ(u"Top\\Child", view.GetItemPath(pChild).View());
    EXPECT_EQ(pChild, view.FindItemByPath(u"Top\\Child"));
    // The search gives up at the first part it cannot find, even though Top does have a Child.
    EXPECT_EQ(nullptr, view.FindItemByPath(u"Top\\Missing\\Child"));
    // Top-level items have depth 0.
    EXPECT_EQ(1, view.GetItemDepth(pChild));
    EXPECT_EQ(1, view.IsDescendant(pChild, pTop));
    // "child" clashes with the existing "Child" because the comparison ignores case, so a number
    // is appended.
    EXPECT_EQ(u"child (2)", view.MakeUniqueChildText(u"child", pTop).View());

    view.ExpandItem(pTop, 1, 0);
    CWStringArray list;
    view.GetExpandedPaths(list, 1);
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(u"Top", list[0].View());
}

TEST_F(ItemViewEngineTest, TheDataWordHoldsA64BitKey)
{
    CItemViewTestView view;
    // Wider than 32 bits, so storing or comparing it in a narrower type would lose the upper half.
    constexpr VXItemData kKey = static_cast<VXItemData>(0x1234567890ABCDEFLL);
    // An item with another key comes first, so the lookup has to pass over it.
    view.InsertItemWithText(nullptr, u"a", -1, 7);
    VXViewItem* pItem = view.InsertItemWithText(nullptr, u"b", -1, kKey);
    EXPECT_EQ(pItem, view.FindTopLevelItemByData(kKey));
    EXPECT_EQ(kKey, pItem->m_nData);
}

TEST_F(ItemViewEngineTest, AggregatingParentsTakeTheirChildrensCombinedState)
{
    CItemViewTestView view;
    view.m_bAggregateParents = true;
    VXViewItem* pParent = view.Add(nullptr, u"parent");
    VXViewItem* pA = view.Add(pParent, u"a");
    view.Add(pParent, u"b");
    view.SetCheckState(pA, 1);
    view.UpdateCheckStates();
    // One of the two children is checked, and the parent shows this mixed state as 2.
    EXPECT_EQ(2, pParent->GetCheckBits());
    // Setting an aggregating parent sets its children.
    view.SetCheckState(pParent, 1);
    view.UpdateCheckStates();
    EXPECT_EQ(1, pParent->GetCheckBits());
    // The toggle takes a to 0, which shows that setting the parent had set a to 1.
    view.ToggleCheck(pA);
    EXPECT_EQ(0, pA->GetCheckBits());

    // Without aggregation every item keeps its own state.
    view.m_bAggregateParents = false;
    // a is now 0 and b is 1, which would combine to 2. The parent keeps its 1 because the update
    // no longer derives it from the children.
    view.UpdateCheckStates();
    EXPECT_EQ(1, pParent->GetCheckBits());
}

TEST_F(ItemViewEngineTest, SortingOrdersAndRelinksEachLevel)
{
    CItemViewTestView view;
    // Holds "delta", the first item added, which gets children of its own so that a second level
    // can be sorted.
    VXViewItem* pTop = nullptr;
    for (const char16_t* sz : {u"delta", u"alpha", u"charlie", u"bravo"}) {
        VXViewItem* pItem = view.Add(nullptr, sz);
        if (!pTop)
            pTop = pItem;
    }
    for (const char16_t* sz : {u"z", u"x", u"y"})
        view.Add(pTop, sz);
    // The null item sorts from the root, the first 1 asks for ascending order and the last 1
    // includes the levels below.
    EXPECT_EQ(1, view.SortItems(nullptr, 1, 0, 1, 1));
    EXPECT_EQ("alpha bravo charlie delta", view.Texts());
    EXPECT_EQ("x y z", view.Texts(pTop));
    // Sorting must also relink the siblings: the first item leads to the second, and the last has
    // no next.
    EXPECT_EQ(view.GetRoot()->GetChild(1), view.GetFirstItem()->m_pNext);
    EXPECT_EQ(nullptr, view.GetRoot()->GetChild(3)->m_pNext);
    view.SortItems(nullptr, 0, 0, 1, 0);
    EXPECT_EQ("delta charlie bravo alpha", view.Texts());
    EXPECT_EQ("x y z", view.Texts(pTop)) << "not recursive";
    EXPECT_EQ(0, view.CompareItems(pTop, pTop));
    EXPECT_EQ(0, view.SortItems(pTop->GetChild(0), 0, 0, 1, 1)) << "no children";
}

TEST_F(ItemViewEngineTest, WalksFollowDisplayOrder)
{
    CItemViewTestView view;
    VXViewItem* pA = view.Add(nullptr, u"a");
    VXViewItem* pA1 = view.Add(pA, u"a1");
    view.Add(pA1, u"a11");
    view.Add(nullptr, u"b");
    std::string strAll;
    // Starting from null gives the first item, and the 1 walks into children even where the parent
    // is collapsed.
    for (VXViewItem* p = view.NextItem(nullptr, 1, 0); p; p = view.NextItem(p, 1, 0))
        strAll += p->GetText(0).ToUtf8() + " ";
    EXPECT_EQ("a a1 a11 b ", strAll);
    EXPECT_EQ(u"b", view.NextItem(pA, 0, 0)->GetText(0).View()) << "a is collapsed";
    EXPECT_EQ(u"b", view.GetLastItem(1)->GetText(0).View());
    // Among visible items the one before b is a, since a is collapsed. Counting collapsed children
    // as well, it is a11, the deepest last descendant.
    EXPECT_EQ(pA, view.PrevItem(view.GetLastItem(0), 0, 0));
    EXPECT_EQ(u"a11", view.PrevItem(view.GetLastItem(1), 1, 0)->GetText(0).View());
}

} // namespace
