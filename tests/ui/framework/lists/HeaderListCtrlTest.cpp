/*
 * Tests the columns of a list with a header control: sharing out widths, sizing columns from
 * sampled cells, dragging and double-clicking dividers, reordering, and the answers given to the
 * column owner's callers. Two list subclasses replace cell measuring with numbers chosen by the
 * test, so expected widths do not hang on fonts except where the title is measured. Changes go in
 * through list calls, header messages or injected mouse input. The fixture then settles pending
 * work, and many checks compare the header's width with the list's own.
 */
#include "ui/framework/lists/HeaderListCtrl.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "ListCtrlTestSupport.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/SkinMetrics.h"

using listctrl_test::CListCtrlTestFixture;

namespace {

// Cells measure what the row's data word says; the calls are counted.
class CHeaderListMeasuredList : public VXListCtrl {
public:
    // Ignores the column and the font, so a row measures the same in all columns. The count lets a
    // test see how many rows were sampled.
    int MeasureCell(int, VXViewItem* pItem, HFONT) override
    {
        ++m_nMeasured;
        return static_cast<int>(pItem->m_nData);
    }
    int GetExtraWidth(int) override { return m_nExtra; }
    int GetFitMode() override { return m_nFitMode; }

    int m_nMeasured = 0;
    int m_nExtra = 0;
    int m_nFitMode = -1;
};

class HeaderListCtrlTestFixture : public CListCtrlTestFixture<CHeaderListMeasuredList> {
protected:
    // The width travels as the row's data word, which MeasureCell hands back. The text "x" plays
    // no part in the measuring.
    void AddMeasuredRows(const std::vector<int>& anWidths)
    {
        VXItemViewUpdate update(*m_spList);
        for (int nWidth : anWidths)
            m_spList->InsertItemWithText(nullptr, CWString(u"x"), -1, nWidth);
    }
    // The width a column gets when its title is the widest thing in it: the title in the list's
    // font plus 12 pixels.
    int HeaderSample(const char16_t* pszTitle)
    {
        return MeasureWindowText(pszTitle, m_spList->GetFont(), 0, kMeasureUnlimited).cx + 12;
    }
};

} // namespace

TEST(HeaderListCtrlDistribute, FitsWidthsByMode)
{
    struct SCase {
        std::vector<int> anWidths;
        int nAvailable;
        int nMode;
        int bProportional;
        std::vector<int> anFixed;
        std::vector<int> anExpected;
        const char* szWhy;
    };
    // Proportional: 100 x 250 / 300 gives 83, and the last column gets 250 - 166 = 84. With a
    // fixed 50 in 200, the other two share 150. Pixel by pixel, 280 must lose 30: the 120 falls to
    // 100, then both lose 5 more and the 60 is untouched. In mode 0 an equal share of 300 is 150;
    // 160 exceeds it, so mode 1 adds half of the spare 100 to both, giving 90 and 210.
    const SCase kCases[] = {
        {{100, 100, 100}, 250, 1, 1, {}, {83, 83, 84}, "proportional shrink, the last column takes the rest"},
        {{100, 50, 100}, 200, 1, 1, {1}, {75, 50, 75}, "a fixed column keeps its width"},
        {{120, 100, 60}, 250, 1, 0, {}, {95, 95, 60}, "pixel by pixel off the widest"},
        {{100, 100}, 300, 1, 0, {}, {150, 150}, "mode 1 shares the room among the free columns"},
        {{100, 50}, 300, 1, 0, {0}, {100, 200}, "mode 1 gives fixed columns nothing"},
        {{40, 60}, 300, 0, 0, {}, {150, 150}, "mode 0 equal shares when they fit"},
        {{40, 160}, 300, 0, 0, {}, {90, 210}, "mode 0 falls back to mode 1"},
        {{40, 60}, 300, 2, 0, {}, {40, 260}, "mode 2 copies, then the last column fills"},
        {{40, 60}, 300, 3, 0, {}, {40, 60}, "mode 3 copies and stops"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<int> anOut;
        ASSERT_EQ(1, VXHeaderListCtrl::DistributeWidths(anOut, c.anWidths, c.nAvailable, c.nMode, c.bProportional,
                                                        c.anFixed));
        EXPECT_EQ(c.anExpected, anOut);
    }
    // The 7 marks the output: a call that returns 0 must leave the vector as it was. That happens
    // with no columns, and when the fixed columns alone need 200 of the 50 available.
    std::vector<int> anOut{7};
    EXPECT_EQ(0, VXHeaderListCtrl::DistributeWidths(anOut, {}, 100, 1, 1, {}));
    EXPECT_EQ(0, VXHeaderListCtrl::DistributeWidths(anOut, {100, 100}, 50, 1, 1, {0, 1}))
        << "every column fixed and too wide: nothing to scale";
    EXPECT_EQ(std::vector<int>{7}, anOut);
}

TEST_F(HeaderListCtrlTestFixture, AutoSizeTakesTheSampledPercentile)
{
    struct SCase {
        std::vector<int> anCells;
        int nExtra;
        int nExpectedOverHeader; // -1: the header text's sample
        int nExpected;
        const char* szWhy;
    };
    // The first case is 95 + 7 = 102. In the last one the cells measure at most 5, so the title
    // decides, and its width is taken at run time because it depends on the font.
    const SCase kCases[] = {
        {{60, 70, 95}, 7, 0, 102, "few samples: the widest, plus the extra width"},
        {[] {
             // Round brackets make 99 copies of 90; braces would make a vector of the two numbers
             // 99 and 90.
             std::vector<int> an(99, 90);
             an.push_back(400);
             return an;
         }(),
         0, 0, 90, "one outlier above the 85th percentile is ignored"},
        {{3, 4, 5}, 0, -1, 0, "cells narrower than the title: the title's width"},
    };
    CreateList({50});
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The column is shared by the cases, so the old rows have to go or they would be sampled
        // along with the new ones.
        m_spList->DeleteAllItems();
        AddMeasuredRows(c.anCells);
        m_spList->m_nExtra = c.nExtra;
        m_spList->AutoSizeColumns(0, 0, 0, -1);
        // The header and the list are compared only after pending work is done, since both have to
        // end at the same width.
        Settle();
        const int nExpected = c.nExpectedOverHeader < 0 ? HeaderSample(u"C0") : c.nExpected;
        EXPECT_EQ(nExpected, HeaderWidth(0));
        EXPECT_EQ(nExpected, m_spList->GetColumnWidth(0));
    }
}

// Each column's cells measure what the table gives it; the fixed columns keep their widths.
class CHeaderListFixedColumnsList : public VXListCtrl {
public:
    // The index is not checked, so m_anCells needs an entry for each column before AutoSizeColumns
    // runs.
    int MeasureCell(int nColumn, VXViewItem*, HFONT) override { return m_anCells[static_cast<size_t>(nColumn)]; }
    bool IsFixedWidthColumn(int nColumn) override
    {
        return std::find(m_anFixed.begin(), m_anFixed.end(), nColumn) != m_anFixed.end();
    }

    std::vector<int> m_anCells;
    std::vector<int> m_anFixed;
};

class HeaderListFitTestFixture : public CListCtrlTestFixture<CHeaderListFixedColumnsList> {};

TEST_F(HeaderListFitTestFixture, ShrinkToFitScalesTheFreeColumnsAndWidensTheLast)
{
    struct SCase {
        std::vector<int> anCells;
        std::vector<int> anFixed;
        int nLast;
        int nAvailable;
        std::vector<int> anExpected;
        const char* szWhy;
    };
    // The columns are fitted to one pixel less than nAvailable. With 401 the target is 400: the
    // fixed 100 and 60 leave 240 for 200 + 300, so these become 200 x 240 / 500 = 96 and 144. With
    // 251 the last column takes the remainder, 250 - 166 = 84. With 501 the total of 360 fits and
    // is not stretched. In the last case only columns 0 and 1 are sized, so column 2 stays at its
    // initial 50.
    const SCase kCases[] = {
        {{100, 60, 200, 300}, {0, 1}, -1, 401, {100, 60, 96, 144}, "fixed columns keep theirs, the others scale"},
        {{100, 100, 100}, {}, -1, 251, {83, 83, 84}, "rounding leaves room: the last column takes it"},
        {{100, 60, 200}, {0}, -1, 501, {100, 60, 200}, "measured widths that fit are kept as they are"},
        {{100, 60, 200}, {}, -1, 0, {50, 50, 50}, "no width: nothing changes"},
        {{100, 60, 200}, {}, 1, 101, {100, 60, 50}, "not every column: measured, not fitted"},
    };
    CreateList({});
    m_spList->InsertTextItem(0, CWString(u"x"));
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // New columns of 50 for each case, so an unchanged width shows as 50 and nothing carries
        // over from the case before.
        m_spList->DeleteAllColumns();
        for (size_t i = 0; i < c.anCells.size(); ++i)
            m_spList->InsertColumn(u"C", static_cast<int>(i), HDF_LEFT, 50);
        m_spList->m_anCells = c.anCells;
        m_spList->m_anFixed = c.anFixed;
        // An nLast of -1 runs to the last column. Only then does the fit to nAvailable apply.
        m_spList->AutoSizeColumns(0, c.nLast, 2, c.nAvailable);
        Settle();
        std::vector<int> anWidths;
        for (size_t i = 0; i < c.anCells.size(); ++i)
            anWidths.push_back(m_spList->GetColumnWidth(static_cast<int>(i)));
        EXPECT_EQ(c.anExpected, anWidths);
    }
}

TEST_F(HeaderListCtrlTestFixture, AutoSizeSamplesEveryFiftiethOfTheRows)
{
    struct SCase {
        int nRows;
        int nHidden;
        int nMeasured;
    };
    // Hidden rows count for the step but are never measured.
    const SCase kCases[] = {{1000, 0, 50}, {30, 0, 30}, {1000, 500, 25}, {40, 10, 30}};
    CreateList({50});
    // A thousand rows give a step of 1000 / 50 = 20 and so 50 samples. Thirty rows are fewer than
    // fifty, so all of them are measured.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nRows) + " rows, " + std::to_string(c.nHidden) + " hidden");
        m_spList->DeleteAllItems();
        AddMeasuredRows(std::vector<int>(static_cast<size_t>(c.nRows - c.nHidden), 40));
        // The hidden rows go in front of the visible ones. Of 1000 rows the first 500 are then
        // hidden, so 25 of the 50 samples fall on them and are skipped, leaving 25. With 40 rows
        // the step is 1 and only the 30 visible ones count.
        for (int i = 0; i < c.nHidden; ++i) {
            VXViewItem* pItem = m_spList->NewItem(nullptr);
            // Set before the insertion, so the list never holds the row as a visible one.
            pItem->m_nFlags |= kItemHidden;
            m_spList->InsertItem(nullptr, pItem, kItemInsertFirst);
        }
        // Cleared after the rows are in, so that only the measuring done by AutoSizeColumns is
        // counted. That call measures at once, and the count is read without settling.
        m_spList->m_nMeasured = 0;
        m_spList->AutoSizeColumns(0, -1, 0, -1);
        EXPECT_EQ(c.nMeasured, m_spList->m_nMeasured);
    }
}

TEST_F(HeaderListCtrlTestFixture, DividerDragStopsAtTheWidthLimits)
{
    CreateList({100, 100});
    // Dragged far left: never below 16.
    POINT pt = DividerPoint(0);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // Moving 95 to the left would leave 100 - 95 = 5 pixels, below the minimum. The button is
    // still down, so the limit has to hold during the drag and not just at its end.
    CInputInjector::MoveMouse(pt.x - 95, pt.y);
    Pump();
    EXPECT_EQ(kVXColumnMinWidth, HeaderWidth(0)) << "while dragging";
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Settle();
    EXPECT_EQ(kVXColumnMinWidth, HeaderWidth(0));
    EXPECT_EQ(kVXColumnMinWidth, m_spList->GetColumnWidth(0));
    // Back to -1 once the button is released: no drag is in progress.
    EXPECT_EQ(-1, m_spList->GetTrackingStartWidth());

    // A width the header is told to take is limited too, above.
    HDITEMW item{};
    // This goes straight to the header control, past the list's own methods, and the limit must
    // still apply to both the header and the list.
    item.mask = HDI_WIDTH;
    item.cxy = 2600;
    ::SendMessageW(Header(), HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    Settle();
    EXPECT_EQ(kVXColumnMaxWidth, HeaderWidth(1));
    EXPECT_EQ(kVXColumnMaxWidth, m_spList->GetColumnWidth(1));
}

TEST_F(HeaderListCtrlTestFixture, DividerDoubleClickSizesTheColumnToItsContent)
{
    // Both columns would measure 90, as cells ignore the column. Column 1 still having 60
    // afterwards shows that it was left alone.
    CreateList({200, 60});
    std::vector<int> an(99, 90);
    an.push_back(400);
    AddMeasuredRows(an);
    Settle();
    const POINT pt = DividerPoint(0);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    // The test clock moves on a little between the clicks, close enough for the pair to count as a
    // double click.
    Clock().Advance(50);
    CInputInjector::Click(pt.x, pt.y);
    Settle();
    EXPECT_EQ(90, HeaderWidth(0));
    EXPECT_EQ(60, HeaderWidth(1)) << "only the double-clicked column";
}

TEST_F(HeaderListCtrlTestFixture, CellsStayUnderTheirColumnsWhenReorderedAndScrolled)
{
    CreateList({50, 80, 120, 300}, 300);
    AddRows(5);
    Settle();
    // Moving column 2 to the front gives 2, 0, 1, 3; moving column 0 to position 3 then gives 2,
    // 1, 3, 0.
    ASSERT_EQ(1, m_spList->MoveColumnToPosition(2, 0));
    ASSERT_EQ(1, m_spList->MoveColumnToPosition(0, 3));
    Settle();
    // The columns are 550 wide in a list of 300, so there is room to scroll by 70. Cells and
    // header items must shift by the same amount.
    m_spList->SetScrollPosition(70, -1);
    m_spList->RecalcLayout(1);
    Settle();
    std::vector<int> anOrder;
    m_spList->GetColumnOrder(anOrder);
    EXPECT_EQ((std::vector<int>{2, 1, 3, 0}), anOrder);
    VXViewItem* pItem = m_spList->GetItemByIndex(1);
    // nColumn is the column's index, which a reorder does not change; its place on screen is the
    // order.
    for (int nColumn = 0; nColumn < 4; ++nColumn) {
        SCOPED_TRACE(nColumn);
        VXRect rcCell;
        ASSERT_EQ(1, m_spList->GetCellRect(pItem, nColumn, rcCell));
        const VXRect rcHeader = HeaderItemInList(nColumn);
        EXPECT_EQ(rcHeader.left, rcCell.left);
        EXPECT_EQ(rcHeader.right, rcCell.right);
    }
    EXPECT_EQ(2, m_spList->OrderToIndex(0));
    EXPECT_EQ(3, m_spList->IndexToOrder(0));
    // Position 4 lies past the last of four columns, and column 9 does not exist. Both calls
    // refuse by their return value.
    EXPECT_EQ(-1, m_spList->OrderToIndex(4));
    EXPECT_EQ(0, m_spList->MoveColumnToPosition(9, 0));
}

TEST_F(HeaderListCtrlTestFixture, WithoutHeaderOneColumnFillsTheWidth)
{
    CreateList({50}, 320);
    // Without the header the column gives up its 50 and follows the width of the items area, also
    // after the window is resized below.
    m_spList->SetListStyle(LVS_REPORT | LVS_NOCOLUMNHEADER);
    AddRows(3);
    Settle();
    const VXRect rcItems = m_spList->GetItemsArea();
    EXPECT_EQ(rcItems.Width(), m_spList->GetColumnWidth(0));
    EXPECT_EQ(0, rcItems.top - m_spList->GetClientRect().top) << "no header strip";
    ::SetWindowPos(m_spList->GetHwnd(), nullptr, 0, 0, 250, 300, SWP_NOZORDER | SWP_NOMOVE);
    Settle();
    EXPECT_EQ(m_spList->GetItemsArea().Width(), m_spList->GetColumnWidth(0));
}

TEST_F(HeaderListCtrlTestFixture, FitModeRefitsOnResizeAndADragLeavesIt)
{
    // Set before CreateList, so the list has the mode from its creation on.
    m_spList->m_nFitMode = 1;
    CreateList({100, 100, 100}, 400);
    AddMeasuredRows({40, 40});
    ::SetWindowPos(m_spList->GetHwnd(), nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_NOMOVE);
    Settle();
    int nBar = 0;
    int nUnused = 0;
    m_spList->GetScrollBarSizes(nBar, nUnused);
    const int nTotal = HeaderWidth(0) + HeaderWidth(1) + HeaderWidth(2);
    // One pixel is kept free besides the bar, the same as in the fit test above.
    EXPECT_EQ(300 - nBar - 1, nTotal) << "the columns fill the width less the bar";

    // The press on the divider alone, before any movement, changes the mode from 3 to 1.
    m_spList->horizontalBarMode = 3;
    const POINT pt = DividerPoint(0);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_EQ(1, m_spList->horizontalBarMode);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Settle();
}

TEST_F(HeaderListCtrlTestFixture, AnswersTheColumnOwnerAndKeepsColumnTexts)
{
    CreateList({60, 70});
    // The message returns the interface pointer as its result. The list still owns the object, so
    // it is not released here.
    auto* pOwner = reinterpret_cast<IVXColumnOwner*>(::SendMessageW(m_spList->GetHwnd(), WM_VX_GETCOLUMNOWNER, 0, 0));
    ASSERT_NE(nullptr, pOwner);
    int nLevel = 0;
    int nDirection = 0;
    pOwner->GetSortColumn(1, nLevel, nDirection);
    // With no sorting set, the column has level -1 and the default direction 1.
    EXPECT_EQ(-1, nLevel);
    EXPECT_EQ(1, nDirection);
    // Each BSTR returned belongs to the caller, who frees it with SysFreeString.
    BSTR strSection = pOwner->GetHeaderSkinSection();
    EXPECT_EQ(std::u16string(u"HeaderBar"), std::u16string(strSection));
    SysFreeString(strSection);
    strSection = pOwner->GetSkinSection();
    EXPECT_EQ(std::u16string(u"List"), std::u16string(strSection));
    SysFreeString(strSection);

    CWString strText;
    EXPECT_EQ(1, m_spList->GetColumnText(1, strText));
    EXPECT_EQ(CWString(u"C1"), strText);
    // strText still holds "C1" here, so the call must also empty it when the column does not
    // exist.
    EXPECT_EQ(0, m_spList->GetColumnText(5, strText));
    EXPECT_TRUE(strText.IsEmpty());
    // Filled with x so that both writes show. cchTextMax includes the terminator, so a buffer of 2
    // holds one letter of "C1" and the zero.
    char16_t szShort[2] = {u'x', u'x'};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_ORDER;
    column.pszText = szShort;
    column.cchTextMax = 2;
    ASSERT_EQ(1, m_spList->GetColumn(1, column));
    EXPECT_EQ(u'C', szShort[0]);
    EXPECT_EQ(0, szShort[1]) << "cut and terminated";
    EXPECT_EQ(70, column.cx);
    EXPECT_EQ(1, m_spList->DeleteAllColumns());
    EXPECT_EQ(0, m_spList->GetColumnCount());
}

TEST_F(HeaderListCtrlTestFixture, SetItemTextsReplacesTheRowsAndSelectsOne)
{
    // Created without columns, since SetItemTexts is expected to add the one it needs.
    ASSERT_TRUE(m_spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), LVS_REPORT, VXRect(0, 0, 200, 200), 3));
    AddRows(4);
    // The tick is put on an old row so that the check below can tell a new row 0 from a reused one
    // that kept its state.
    m_spList->GetItemByIndex(0)->SetCheckBits(1);
    CWStringArray texts;
    for (const char16_t* psz : {u"one", u"two", u"three"})
        texts.Add(CWString(psz));
    const int anImages[] = {5, 6, 7};
    // The 1 is the row to select. The images run parallel to the texts, so the array needs as many
    // entries as there are texts.
    m_spList->SetItemTexts(texts, 1, anImages);
    Settle();
    EXPECT_EQ(1, m_spList->GetColumnCount()) << "a column is made for the texts";
    ASSERT_EQ(3, m_spList->GetItemCount());
    EXPECT_EQ(CWString(u"three"), m_spList->GetItemByIndex(2)->GetText(0));
    EXPECT_EQ(6, m_spList->GetItemByIndex(1)->m_nImage);
    EXPECT_EQ(0, m_spList->GetItemByIndex(0)->GetCheckBits());
    VXItemList selected;
    m_spList->GetSelectedItems(selected);
    ASSERT_EQ(1u, selected.size());
    EXPECT_EQ(m_spList->GetItemByIndex(1), selected.front());
}

TEST_F(HeaderListCtrlTestFixture, ANestedRowsFirstCellStartsAtItsIndent)
{
    CreateList({120, 80}, 300);
    VXViewItem* pChild = nullptr;
    {
        VXItemViewUpdate update(*m_spList);
        VXViewItem* pParent = m_spList->InsertItemWithText(nullptr, u"Parent", -1, 0);
        pChild = m_spList->InsertItemWithText(pParent, u"Child", -1, 0);
        // The parent has to be expanded, or the child has no row to measure.
        m_spList->ExpandItem(pParent, 1, 0);
    }
    Settle();
    const VXItemRect rcItem = m_spList->GetItemRect(pChild, 1, 1, 0);
    ASSERT_GT(rcItem.left, HeaderItemInList(0).left) << "the child is indented";
    VXRect rcCell;
    // Only the left edge of column 0 follows the indent. Its right edge and the whole of column 1
    // stay in line with the header, so nesting narrows the first cell without shifting the others.
    ASSERT_EQ(1, m_spList->GetCellRect(pChild, 0, rcCell));
    EXPECT_EQ(rcItem.left, rcCell.left);
    EXPECT_EQ(HeaderItemInList(0).right, rcCell.right);
    ASSERT_EQ(1, m_spList->GetCellRect(pChild, 1, rcCell));
    EXPECT_EQ(HeaderItemInList(1).left, rcCell.left);
}
