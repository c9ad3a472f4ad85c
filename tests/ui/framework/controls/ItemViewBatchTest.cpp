/*
 * Checks how nested update batches on a view collapse into a single refresh, what happens when the
 * view's window dies inside a batch, and which values its numbered settings start with. The tests
 * pair BeginUpdate and EndUpdate through the returned lock, then read the public counter and the
 * number of refreshes.
 */
#include "ui/framework/controls/ItemViewBatch.h"

#include "ui/framework/KitTestSupport.h"

namespace {

// A view that counts its refreshes and opens a batch of its own while refreshing.
class CItemViewBatchTestView : public VXItemViewBatch {
public:
    HWND GetViewHwnd() const override { return m_hWnd; }
    void Refresh() override
    {
        ++m_nRefreshes;
        // This pair must end without another Refresh, or the refresh would recurse without end.
        VXItemViewBatchLock lock = BeginUpdate();
        EndUpdate(lock);
    }
    HWND m_hWnd = nullptr;
    int m_nRefreshes = 0;
};

class ItemViewBatchTestFixture : public kit_test::CKitTest {};

TEST_F(ItemViewBatchTestFixture, NestedBatchesRefreshOnceAtTheEndOfTheOuterOne)
{
    CItemViewBatchTestView view;
    view.m_hWnd = MakeForeign();
    VXItemViewBatchLock outer = view.BeginUpdate();
    VXItemViewBatchLock inner = view.BeginUpdate();
    view.pendingChange = true;
    view.EndUpdate(inner);
    EXPECT_EQ(0, view.m_nRefreshes);
    view.EndUpdate(outer);
    EXPECT_EQ(1, view.m_nRefreshes);
    EXPECT_EQ(0, view.updateCounter);
    EXPECT_FALSE(view.pendingChange);
}

TEST_F(ItemViewBatchTestFixture, ABatchWhoseWindowWasDestroyedLeavesTheViewAlone)
{
    CItemViewBatchTestView view;
    view.m_hWnd = MakeForeign();
    VXItemViewBatchLock lock = view.BeginUpdate();
    // With the window gone, EndUpdate skips both the refresh and the decrement, so the counter
    // stays at 1.
    DestroyWindow(view.m_hWnd);
    view.EndUpdate(lock);
    EXPECT_EQ(0, view.m_nRefreshes);
    EXPECT_EQ(1, view.updateCounter);
}

TEST_F(ItemViewBatchTestFixture, AViewWithoutAWindowStillCountsAndRefreshes)
{
    CItemViewBatchTestView view;
    VXItemViewBatchLock lock = view.BeginUpdate();
    EXPECT_EQ(1, view.updateCounter);
    view.EndUpdate(lock);
    EXPECT_EQ(1, view.m_nRefreshes);
    EXPECT_EQ(0, view.updateCounter);
}

TEST_F(ItemViewBatchTestFixture, SettingsStartAtTheirDefaults)
{
    CItemViewBatchTestView view;
    // Settings count from 1, so kExpected[n - 1] holds setting n: setting 7 starts at 1.
    const int kExpected[] = {1, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(kExpected[n - 1], view.GetSetting(n)) << "setting " << n;
    view.SetSetting(9, 5);
    EXPECT_EQ(5, view.GetSetting(9));
    EXPECT_EQ(0, view.GetSetting(10));
}

} // namespace
