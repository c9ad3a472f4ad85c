/*
 * Checks the mode in which rows have a record only while something needs it. The first test covers
 * VXRowSet, a set of row numbers kept as bits, at the borders of its words. The others use a list
 * whose texts come from a callback and follow scrolling, selecting and deleting, comparing the
 * number of live records with the rows that fit a page. Selection is checked by row number, since
 * most rows have no record to ask.
 */
#include <gtest/gtest.h>

#include "ListCtrlTestSupport.h"
#include "platform/window/Keyboard.h"

using listctrl_test::CListCtrlTestFixture;

namespace {

constexpr int kVirtualRowsMillion = 1000000;

class CVirtualRowsList : public VXListCtrl {
public:
    int GetCallbackText(int nRow, int nColumn, CWString& strText) override
    {
        m_nLastRowAsked = std::max(m_nLastRowAsked, nRow);
        strText = CWString::FromUtf8("v" + std::to_string(nRow) + "/" + std::to_string(nColumn));
        return 1;
    }
    int m_nLastRowAsked = -1;
};

class VirtualRowsTestFixture : public CListCtrlTestFixture<CVirtualRowsList> {
protected:
    // Virtual rows are switched on before the count is set, so that a million rows never get a
    // million records.
    void CreateVirtual(int nRows)
    {
        CreateList({120, 120}, 300, 300);
        m_spList->SetVirtualRows(1);
        m_spList->SetItemCount(nRows);
        Settle();
    }
    void Paint()
    {
        ::InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
        UpdateWindow(m_spList->GetHwnd());
    }
    // The row must be scrolled into view before its point is clicked, or the point falls outside
    // the list.
    POINT RowPoint(int nRow)
    {
        VXRect rc;
        m_spList->GetItemRectAt(nRow, rc, LVIR_BOUNDS);
        return ClientToScreenPoint(rc.left + 30, (rc.top + rc.bottom) / 2);
    }
    // The upper limit for live records: a page of rows and four more, so that rows cut off at the
    // edges do not fail the test.
    int PageRows() { return m_spList->GetRowsPerPage() + 4; }
};

// The range nFirst to nLast includes both ends. The count and the two walk results describe the
// set after the erasure, if there is one.
struct SVirtualRowsSetCase {
    const char* pszName;
    int nFirst;
    int nLast;
    int nErase; // -1: none
    int nCount;
    int nNextFrom0;
    int nPrevFromEnd;
    std::vector<int> anSet;
    std::vector<int> anClear;
};

} // namespace

TEST(VirtualRowsSetTest, RangesWalksAndErasureAcrossWords)
{
    // Words hold 64 rows, so 60 to 130 touches three of them. Erasing row 100 in that range moves
    // the later rows up by one: 71 set rows become 70 and the last is 129. Erasing row 10 shifts
    // the range 64 to 70 to 63 to 69, across a word border.
    const std::vector<SVirtualRowsSetCase> aCases = {
        {"inside one word", 3, 9, -1, 7, 3, 9, {3, 9}, {2, 10}},
        {"across three words", 60, 130, -1, 71, 60, 130, {63, 64, 127, 128, 130}, {59, 131}},
        {"up to the last row", 190, 300, -1, 10, 190, 199, {199}, {189}},
        {"erase inside the range", 60, 130, 100, 70, 60, 129, {63, 64, 129}, {130}},
        {"erase before the range moves it up", 64, 70, 10, 7, 63, 69, {63, 69}, {70}},
        {"erase the word's last bit", 62, 65, 63, 3, 62, 64, {62, 63, 64}, {65}},
        {"erase after the range keeps it", 5, 6, 150, 2, 5, 6, {5, 6}, {7}},
    };
    for (const SVirtualRowsSetCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        VXRowSet set;
        set.Resize(200);
        // SetRange cuts the end at the last row and returns the number of rows set: 190 to 300 in
        // a set of 200 gives 10.
        EXPECT_EQ(c.nLast >= 200 ? 200 - c.nFirst : c.nLast - c.nFirst + 1, set.SetRange(c.nFirst, c.nLast, true));
        if (c.nErase >= 0)
            set.Erase(c.nErase);
        EXPECT_EQ(c.nErase >= 0 ? 199 : 200, set.GetSize());
        EXPECT_EQ(c.nCount, set.GetCount());
        EXPECT_EQ(c.nNextFrom0, set.Next(0));
        EXPECT_EQ(c.nPrevFromEnd, set.Prev(set.GetSize() - 1));
        for (int n : c.anSet)
            EXPECT_TRUE(set.Test(n)) << n;
        for (int n : c.anClear)
            EXPECT_FALSE(set.Test(n)) << n;
        int nWalked = 0;
        // Next includes the row it starts from, so the walk goes on at n + 1. It must return a
        // negative number even when that start equals the size, as after row 199 of 200.
        for (int n = set.Next(0); n >= 0; n = set.Next(n + 1))
            ++nWalked;
        EXPECT_EQ(set.GetCount(), nWalked);
    }
    VXRowSet set;
    set.Resize(100);
    set.SetRange(0, 99, true);
    // The shrink has to clear the bits beyond row 49, or growing again would bring back 100
    // selected rows instead of 50.
    set.Resize(50);
    set.Resize(100);
    EXPECT_EQ(50, set.GetCount()) << "rows dropped by a shrink come back clear";
    EXPECT_FALSE(set.Test(50));
}

TEST_F(VirtualRowsTestFixture, AMillionRowsHaveRecordsOnlyWhileShown)
{
    CreateVirtual(kVirtualRowsMillion);
    ASSERT_EQ(kVirtualRowsMillion, ::SendMessageW(m_spList->GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_LE(m_spList->GetLiveRowCount(), PageRows());
    VXViewItem* pFirst = m_spList->GetRowItem(0);
    ASSERT_TRUE(pFirst);
    // Rows share one pitch, the height plus the space after it, so the content height is a product
    // and needs no walk over the rows.
    const int64_t nPitch = pFirst->m_rect.Height() + pFirst->GetSpaceAfter();
    EXPECT_EQ(nPitch * kVirtualRowsMillion, m_spList->GetContentHeight());
    for (int nTarget : {500000, kVirtualRowsMillion - 1, 10}) {
        SCOPED_TRACE(nTarget);
        m_spList->EnsureIndexVisible(nTarget);
        Paint();
        EXPECT_LE(m_spList->GetLiveRowCount(), PageRows()) << "rows scrolled away lose their records";
        // FindRowItem looks for an existing record. It has to come before GetRowItem, which can
        // make one and would hide a missing record.
        EXPECT_TRUE(m_spList->FindRowItem(nTarget));
        EXPECT_EQ(m_spList->GetRowText(m_spList->GetRowItem(nTarget), 1),
                  CWString::FromUtf8("v" + std::to_string(nTarget) + "/1"));
        VXRect rc;
        ASSERT_TRUE(m_spList->GetItemRectAt(nTarget, rc, LVIR_BOUNDS));
        UINT nFlags = 0;
        EXPECT_EQ(nTarget, m_spList->HitTestPoint(POINT{rc.left + 5, (rc.top + rc.bottom) / 2}, &nFlags));
    }
    m_spList->SetItemCount(20);
    Settle();
    EXPECT_EQ(20 * nPitch, m_spList->GetContentHeight());
    EXPECT_LE(m_spList->GetLiveRowCount(), 20);
    // Twenty rows are numbered 0 to 19, so row 20 gives null.
    EXPECT_FALSE(m_spList->GetRowItem(20));
}

TEST_F(VirtualRowsTestFixture, ClickShiftClickAndKeysSelectRowsWithoutARecordEach)
{
    CreateVirtual(kVirtualRowsMillion);
    POINT pt = RowPoint(2);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    EXPECT_EQ(1, m_spList->GetSelectedCount(0));
    EXPECT_TRUE(m_spList->IsRowSelected(2));
    // Scrolling a little past row 600000 leaves it in view with rows below it, which the Down key
    // needs later.
    m_spList->EnsureIndexVisible(600005);
    Settle();
    pt = RowPoint(600000);
    Clock().Advance(GetDoubleClickTime() + 1);
    CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
    Pump();
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
    Pump();
    // The range from the first click to the Shift click includes both ends: 600000 - 2 + 1 =
    // 599999.
    EXPECT_EQ(599999, m_spList->GetSelectedCount(0));
    EXPECT_TRUE(m_spList->IsRowSelected(2));
    EXPECT_TRUE(m_spList->IsRowSelected(600000));
    EXPECT_FALSE(m_spList->IsRowSelected(600001));
    EXPECT_LE(m_spList->GetLiveRowCount(), PageRows() + 3) << "a range selects bits, not records";
    EXPECT_TRUE(m_spList->GetRowItem(600000)->IsSelected()) << "a record shows its row's bit";

    CInputInjector::TypeKey(VK_DOWN);
    Pump();
    EXPECT_EQ(1, m_spList->GetSelectedCount(0));
    EXPECT_TRUE(m_spList->IsRowSelected(600001));
    // Row 2 is far out of view and may have no record, so null passes. A record that does exist
    // must no longer show the selection.
    EXPECT_FALSE(m_spList->FindRowItem(2) && m_spList->FindRowItem(2)->IsSelected());

    m_spList->SelectAll(1);
    EXPECT_EQ(kVirtualRowsMillion, m_spList->GetSelectedCount(0));
    m_spList->SelectAll(0);
    EXPECT_EQ(0, m_spList->GetSelectedCount(0));
    EXPECT_LE(m_spList->GetLiveRowCount(), PageRows() + 3);
}

TEST_F(VirtualRowsTestFixture, DeletingARowMovesLaterRowsAndTheirSelectionUp)
{
    CreateVirtual(10);
    m_spList->SelectRows(3, 3, 1, 0);
    // The last argument adds to the selection, so row 3 stays selected beside row 5.
    m_spList->SelectRows(5, 5, 1, 1);
    VXViewItem* pFive = m_spList->GetRowItem(5);
    // Row 4 is the unselected row between them. Deleting it leaves row 3 alone and turns row 5,
    // with its record and its selection, into row 4.
    ASSERT_EQ(1, m_spList->DeleteItemAt(4));
    EXPECT_EQ(9, m_spList->GetItemCount());
    EXPECT_TRUE(m_spList->IsRowSelected(3));
    EXPECT_TRUE(m_spList->IsRowSelected(4));
    EXPECT_FALSE(m_spList->IsRowSelected(5));
    EXPECT_EQ(pFive, m_spList->GetRowItem(4)) << "the record moves with its row";
    EXPECT_EQ(4, m_spList->GetRowIndex(pFive));
    // Clearing the list must drop the records and the selection bits as well as the count. The
    // pointer pFive is not to be used after this.
    m_spList->DeleteAllItems();
    EXPECT_EQ(0, m_spList->GetItemCount());
    EXPECT_EQ(0, m_spList->GetLiveRowCount());
    EXPECT_EQ(0, m_spList->GetSelectedCount(0));
}
