// Rows and tab sets of layout cells: sizes fitted to a new extent within the minimums, the
// cells placed one after the other, and only the active view's cell of a tab set shown.

#include "ui/main/uicore/LayoutRow.h"

#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/window/Monitors.h"

namespace {

constexpr const char16_t* kRowTestClass = u"Halvora Layout Row Test";

class LayoutRowTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The class is registered with no instance handle, and TearDown must pass the same null
        // when it unregisters it.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kRowTestClass;
        RegisterClassW(&wc);
        // The host is visible from the start, because IsWindowVisible answers false for a child
        // whose parent is hidden.
        m_hHost = CreateWindowExW(0, kRowTestClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    void TearDown() override
    {
        // Destroying the host takes its remaining children along. This has to come first, as a
        // class cannot be unregistered while windows of it exist.
        DestroyWindow(m_hHost);
        UnregisterClassW(kRowTestClass, nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Children are hidden unless a style is given, so a child that is visible after a layout was
    // shown by that layout.
    HWND Child(DWORD dwStyle = WS_CHILD)
    {
        return CreateWindowExW(0, kRowTestClass, u"", dwStyle, 0, 0, 10, 10, m_hHost, nullptr, nullptr, nullptr);
    }
    // GetWindowRect answers in screen coordinates, while the layout works in those of the parent.
    // The top left corner is converted and the width and height are added to it.
    static RECT RectIn(HWND hWnd)
    {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        POINT pt{rc.left, rc.top};
        ScreenToClient(GetParent(hWnd), &pt);
        return RECT{pt.x, pt.y, pt.x + rc.right - rc.left, pt.y + rc.bottom - rc.top};
    }
    // Left, top, right, bottom, for comparing.
    static std::vector<long> Edges(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

    HWND m_hHost = nullptr;
};

TEST_F(LayoutRowTest, ARowFitsItsSizesToTheExtentAndPlacesItsCells)
{
    struct SCase {
        std::vector<int> anSizes;
        std::vector<int> anMinimums;
        int nExtent;
        std::vector<int> anExpected;
        const char* szWhy;
    };
    // In the first case 100 too many are shared by three cells: 33 each leaves 67 and 167, and the
    // last gets 300 - 67 - 167 = 66. In the fourth the first cell can give only 10 and stops at
    // 90, the second gives 33, and the last is left with 200 - 90 - 67 = 43.
    const SCase kCases[] = {
        {{100, 200, 100}, {50, 50, 50}, 300, {67, 167, 66}, "each flexible cell gives 33, the last the rest"},
        {{100, 200, 100}, {50, 50, 50}, 430, {110, 210, 110}, "growing shares the room"},
        {{100, 60, 100}, {50, 60, 50}, 200, {70, 60, 70}, "a cell at its minimum keeps it"},
        {{100, 100, 100},
         {90, 20, 20},
         200,
         {90, 67, 43},
         "shrinking stops at a minimum, the last changed cell "
         "takes what is left"},
        {{100, 100, 100}, {120, 120, 120}, 240, {80, 80, 80}, "minimums above the extent are not kept"},
        {{50, 50, 50}, {50, 50, 80}, 200, {66, 66, 68}, "minimums above the sizes: equal shares, the rest last"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The first argument sets the direction, true for side by side and false for stacked. The
        // second makes the row proportional, which these cases are not.
        CLayoutRow row(true, false);
        std::vector<HWND> ahCells;
        for (size_t i = 0; i < c.anSizes.size(); ++i) {
            ahCells.push_back(Child());
            row.AddCell(SLayoutCell{ahCells.back()}, c.anSizes[i], c.anMinimums[i]);
        }
        // The row starts at 10 and 20 instead of the origin, so a layout that forgot its offset
        // would fail.
        ASSERT_EQ(1, row.Layout(10, 20, 10 + c.nExtent, 70, m_hHost, kLayoutCellShow));
        EXPECT_EQ(c.anExpected, row.GetSizes());
        int nLeft = 10;
        for (size_t i = 0; i < ahCells.size(); ++i) {
            const RECT rc = RectIn(ahCells[i]);
            EXPECT_EQ(nLeft, rc.left);
            EXPECT_EQ(nLeft + c.anExpected[i], rc.right);
            EXPECT_EQ(20, rc.top) << "the row's full breadth";
            EXPECT_EQ(70, rc.bottom);
            EXPECT_TRUE(IsWindowVisible(ahCells[i]));
            // Each cell must begin exactly where the last one ended, with no gap or overlap.
            nLeft = rc.right;
            DestroyWindow(ahCells[i]);
        }
    }
}

TEST_F(LayoutRowTest, AProportionalRowStartsAgainFromItsDefaultsAndAStackedRowGoesDown)
{
    const HWND hTop = Child();
    const HWND hBottom = Child();
    CLayoutRow row(false, true);
    row.AddCell(SLayoutCell{hTop}, 40, 10);
    row.AddCell(SLayoutCell{hBottom}, 60, 10);
    // These sizes add up to 100 like the defaults but differ from them, so the result shows which
    // of the two the layout started from.
    row.SetSizes({90, 10});
    ASSERT_EQ(1, row.Layout(0, 0, 200, 150, m_hHost, 0));
    // The defaults 40 and 60 fill 100 of the 150; the first keeps its 40 and the last grows by 50
    // to 110. Starting from the sizes set above would have given the first cell 90.
    EXPECT_EQ((std::vector<int>{40, 110}), row.GetSizes()) << "defaults copied, the last takes the rest";
    EXPECT_EQ((std::vector<long>{0, 0, 200, 40}), Edges(RectIn(hTop)));
    EXPECT_EQ((std::vector<long>{0, 40, 200, 150}), Edges(RectIn(hBottom)));
    EXPECT_EQ(0, CLayoutRow(true, false).Layout(0, 0, 10, 10, m_hHost, 0)) << "no cells";
    EXPECT_EQ(0, row.Layout(0, 0, 10, 10, nullptr, 0)) << "no parent";
}

TEST_F(LayoutRowTest, ATabSetShowsTheActiveViewsCellOnlyAndRowsNestInCells)
{
    int nActive = 0;
    // The tab set asks this function for the active view, so changing nActive is enough and the
    // next layout picks it up. The variable is captured by reference and must outlive the tab set.
    CLayoutTabSet tabs([&nActive] { return nActive; });
    const HWND hFirst = Child(WS_CHILD | WS_VISIBLE);
    const HWND hSecond = Child(WS_CHILD | WS_VISIBLE);
    tabs.AddCell(SLayoutCell{hFirst});
    tabs.AddCell(SLayoutCell{hSecond});
    const HWND hSide = Child();
    CLayoutRow row(true, false);
    row.AddCell(SLayoutCell{hSide}, 100, 0);
    // The cell holds a plain pointer to the tab set, which is declared before the row and so is
    // destroyed after it. The sizes 100 and 300 already fill the 400, so nothing is fitted.
    row.AddCell(SLayoutCell{nullptr, nullptr, nullptr, &tabs}, 300, 0);

    ASSERT_EQ(1, row.Layout(0, 0, 400, 300, m_hHost, kLayoutCellShow));
    EXPECT_TRUE(IsWindowVisible(hFirst));
    EXPECT_FALSE(IsWindowVisible(hSecond));
    EXPECT_EQ((std::vector<long>{100, 0, 400, 300}), Edges(RectIn(hFirst)));
    // The hidden cell is placed too, so it already has the right size when its view becomes
    // active.
    EXPECT_EQ((std::vector<long>{100, 0, 400, 300}), Edges(RectIn(hSecond))) << "every cell on the whole rectangle";

    nActive = 1;
    ASSERT_EQ(1, row.Layout(0, 0, 400, 300, m_hHost, kLayoutCellShow));
    EXPECT_FALSE(IsWindowVisible(hFirst));
    EXPECT_TRUE(IsWindowVisible(hSecond));

    // Hiding the row reaches through the nested tab set as well: hSecond was visible just before.
    row.Show(false);
    EXPECT_FALSE(IsWindowVisible(hSide));
    EXPECT_FALSE(IsWindowVisible(hSecond));
}

} // namespace
