// The keyed tree list: registered with the router while it lives, a drag resting on a closed
// node for more than a second opens it (moving on restarts the wait), a drag or drop answers for
// the item under its point, and marked items are refreshed until they are gone or five seconds
// old.

#include <algorithm>
#include <memory>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/treelist/KeyedTreeListCtrl.h"

namespace {

// Counts the refreshes each item gets; takes drops on "Jazz" only, noting where they went.
class CCountingTree : public CKeyedTreeListCtrl {
public:
    int RefreshItemData(VXViewItem* pItem) override
    {
        // Only the pointer is noted. It may outlive its item, so tests compare these pointers and
        // do not follow them.
        m_apRefreshed.push_back(pItem);
        return 1;
    }
    int FillTransferChoices(CTransferData& transfer) override
    {
        // Choices are cleared on each call, so that Copy offered over Jazz does not remain when
        // the drag moves to another item. The drag item can be null, hence the check before its
        // text is read.
        transfer.ClearActions();
        if (GetDragItem() && GetDragItem()->m_strText == u"Jazz")
            transfer.AddAction(u"Copy", kDropEffectCopy);
        return 1;
    }
    int ExecuteTransfer(CTransferData& transfer) override
    {
        // A call with m_bQuery set only asks what would happen, so it is not counted as a drop.
        if (!transfer.m_bQuery)
            m_apDroppedOn.push_back(GetDragItem());
        return 1;
    }
    std::vector<VXViewItem*> m_apRefreshed;
    std::vector<VXViewItem*> m_apDroppedOn;
};

class KeyedTreeListCtrlTest : public kit_test::CKitTest {
protected:
    // The router has to exist before the tree is created, since the tree registers with it. Five
    // items are added: Music and Jazz each have a child and can therefore be opened, while the
    // last has none.
    void SetUp() override
    {
        CKitTest::SetUp();
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateRouter());
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 400)));
        m_spTree = MakeVXWnd<CCountingTree>();
        ASSERT_TRUE(m_spTree->Create(VXWndRef::FromWnd(&m_parent), VXRect(0, 0, 300, 400), 5));
        // Lives until SetUp ends, so all the inserts fall within one update.
        VXItemViewUpdate update(*m_spTree);
        m_pMusic = m_spTree->InsertItemWithText(nullptr, u"Music");
        m_pRock = m_spTree->InsertItemWithText(m_pMusic, u"Rock");
        m_pJazz = m_spTree->InsertItemWithText(nullptr, u"Jazz");
        m_spTree->InsertItemWithText(m_pJazz, u"Bebop");
        // The backslash is deliberate: marked items are found again by their path, and a name with
        // this character must not break the search.
        m_pOdd = m_spTree->InsertItemWithText(nullptr, u"AC\\DC");
    }
    // The tree goes before the core that holds its router. The tool creators are static, so they
    // are emptied here for the sake of the next test.
    void TearDown() override
    {
        m_spTree.reset();
        Pump();
        DestroyHVCore();
        CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper, {});
        CHVToolsCore::SetToolCreator(EHVTool::Clipboard, {});
        CKitTest::TearDown();
    }
    // The layout is recalculated on each call because opening a node moves the rows below it: once
    // Music is open, Jazz lies further down. The point is 10 in from the left edge and halfway
    // down the row.
    POINT CentreOf(VXViewItem* pItem)
    {
        m_spTree->RecalcLayout(1);
        const VXItemRect rc = m_spTree->GetItemRect(pItem, 1, 1, 0);
        return POINT{static_cast<LONG>(rc.left + 10), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }
    // Time passes only on the test's clock, so no test really waits; the pump afterwards lets
    // timers that have come due do their work.
    void Tick(uint64_t nMs)
    {
        Clock().Advance(nMs);
        Pump();
    }
    bool IsRegistered(HWND hWnd) const
    {
        // The entry list can hold empty places, which are skipped before the window is compared.
        for (const auto& spEntry : GetRouter()->GetEntries())
            if (spEntry && spEntry->window == hWnd)
                return true;
        return false;
    }

    kit_test::CRecordingWnd m_parent;
    VXWndPtr<CCountingTree> m_spTree;
    VXViewItem* m_pMusic = nullptr;
    VXViewItem* m_pRock = nullptr;
    VXViewItem* m_pJazz = nullptr;
    VXViewItem* m_pOdd = nullptr;
};

TEST_F(KeyedTreeListCtrlTest, TheRouterKnowsTheTreeWhileItLives)
{
    const HWND hWnd = m_spTree->GetHwnd();
    EXPECT_TRUE(IsRegistered(hWnd));
    EXPECT_TRUE(m_spTree->IsDropEnabled());
    // The handle was saved beforehand, as the tree can no longer be asked for it after the reset.
    m_spTree.reset();
    EXPECT_FALSE(IsRegistered(hWnd));
}

TEST_F(KeyedTreeListCtrlTest, TheOwnedChildGoesWithTheTree)
{
    auto spChild = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spChild.get()));
    const HWND hChild = spChild->GetHwnd();
    // Ownership moves to the tree here and spChild is left empty, so the test follows the child by
    // its saved handle.
    m_spTree->SetOwnedChild(std::move(spChild));
    m_spTree.reset();
    EXPECT_FALSE(::IsWindow(hChild));
}

TEST_F(KeyedTreeListCtrlTest, ADragRestingOnAClosedNodeOpensItAfterOneSecond)
{
    ASSERT_FALSE(m_pMusic->IsExpanded());
    m_spTree->DragOver(nullptr, CentreOf(m_pMusic));
    EXPECT_EQ(m_spTree->GetCaretItem(), m_pMusic);
    // The wait began with the first drag over Music. At 1000 ms it is not yet over, and one more
    // millisecond makes 1001, which is.
    Tick(1000);
    m_spTree->DragOver(nullptr, CentreOf(m_pMusic));
    EXPECT_FALSE(m_pMusic->IsExpanded()) << "one second is not more than one second";
    Tick(1);
    m_spTree->DragOver(nullptr, CentreOf(m_pMusic));
    EXPECT_TRUE(m_pMusic->IsExpanded());
    EXPECT_TRUE(m_spTree->WasOpenedByHover());
    // Moving to another node restarts the wait.
    m_spTree->DragOver(nullptr, CentreOf(m_pJazz));
    // The flag tells of the node under the drag now, not of Music, which was opened before.
    EXPECT_FALSE(m_spTree->WasOpenedByHover());
    // Two steps of 600 ms: after the first Jazz stays closed, and after the second the total of
    // 1200 ms is past the limit. Had time over Music counted, Jazz would have opened at the first
    // step.
    Tick(600);
    m_spTree->DragOver(nullptr, CentreOf(m_pJazz));
    EXPECT_FALSE(m_pJazz->IsExpanded());
    Tick(600);
    m_spTree->DragOver(nullptr, CentreOf(m_pJazz));
    EXPECT_TRUE(m_pJazz->IsExpanded());
}

TEST_F(KeyedTreeListCtrlTest, LeavingTheDragGivesTheCurrentItemBackToTheSelection)
{
    // The selected item and the one hovered over must differ, or the test could not tell whether
    // the current item came back.
    m_spTree->SelectItem(m_pOdd, 0, 1, 0);
    m_spTree->DragOver(nullptr, CentreOf(m_pJazz));
    EXPECT_TRUE(m_pOdd->IsSelected()) << "hovering does not change the selection";
    m_spTree->OnDragLeave();
    EXPECT_EQ(m_spTree->GetDragItem(), nullptr);
    EXPECT_EQ(m_spTree->GetCaretItem(), m_pOdd);
}

TEST_F(KeyedTreeListCtrlTest, ADragOrADropAnswersForTheItemUnderItsPoint)
{
    // The tools are needed here because the returned effect is checked, which the hover tests
    // leave out. Music is selected first so that the last check has an item to return to.
    ASSERT_TRUE(g_pCore->CreateTools());
    InstallTransferTools();
    m_spTree->SelectItem(m_pMusic, 0, 1, 0);
    EXPECT_EQ(DWORD{DROPEFFECT_NONE}, m_spTree->DragOver(nullptr, CentreOf(m_pMusic)));
    EXPECT_EQ(DWORD{DROPEFFECT_COPY}, m_spTree->DragOver(nullptr, CentreOf(m_pJazz))) << "not the item left";
    // Going back to Music must withdraw the Copy effect that was offered for Jazz one call
    // earlier.
    EXPECT_EQ(DWORD{DROPEFFECT_NONE}, m_spTree->DragOver(nullptr, CentreOf(m_pMusic)));
    m_spTree->OnDragLeave();
    // A drop from the desktop comes with no drag over the tree first.
    EXPECT_EQ(1, m_spTree->Drop(nullptr, CentreOf(m_pJazz)));
    // No action is offered for this item, so the drop answers 0 and the list below still holds
    // Jazz alone.
    EXPECT_EQ(0, m_spTree->Drop(nullptr, CentreOf(m_pOdd)));
    EXPECT_EQ(std::vector<VXViewItem*>{m_pJazz}, m_spTree->m_apDroppedOn);
    EXPECT_EQ(m_pMusic, m_spTree->GetCaretItem()) << "the current item is given back";
}

TEST_F(KeyedTreeListCtrlTest, MarkedItemsAreRefreshedForFiveSecondsOrUntilTheyAreGone)
{
    // Rock lies under Music, which is never opened here, so the test also shows that an item out
    // of sight is refreshed.
    m_spTree->MarkItemForRefresh(m_pRock);
    m_spTree->MarkItemForRefresh(m_pJazz);
    m_spTree->MarkItemForRefresh(m_pOdd);
    EXPECT_EQ(m_spTree->GetMarkedCount(), 3);
    EXPECT_TRUE(m_spTree->IsRefreshTimerRunning());
    Tick(CKeyedTreeListCtrl::c_nRefreshPeriodMs);
    std::vector<VXViewItem*> apRefreshed = m_spTree->m_apRefreshed;
    // Both lists are sorted because the order of the refreshes is not part of the rule; only the
    // set of items counts.
    std::sort(apRefreshed.begin(), apRefreshed.end());
    std::vector<VXViewItem*> apMarked{m_pRock, m_pJazz, m_pOdd};
    std::sort(apMarked.begin(), apMarked.end());
    EXPECT_EQ(apRefreshed, apMarked) << "a name with a backslash still finds its item";

    // Jazz goes: its path is dropped at the next tick.
    m_spTree->DeleteItem(m_pJazz);
    // Clears the first round, including the pointer to the deleted Jazz, so that the next count
    // covers one tick: Rock and the item with the backslash.
    m_spTree->m_apRefreshed.clear();
    Tick(CKeyedTreeListCtrl::c_nRefreshPeriodMs);
    EXPECT_EQ(m_spTree->GetMarkedCount(), 2);
    EXPECT_EQ(m_spTree->m_apRefreshed.size(), 2u);

    // Past 4999 ms a path is refreshed once more and then forgotten; the timer stops after.
    Tick(5000);
    EXPECT_EQ(m_spTree->GetMarkedCount(), 0);
    // The list is already empty, but the timer is only expected to have stopped after this further
    // tick.
    Tick(CKeyedTreeListCtrl::c_nRefreshPeriodMs);
    EXPECT_FALSE(m_spTree->IsRefreshTimerRunning());
}

} // namespace
