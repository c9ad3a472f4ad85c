// The list view: owner data at a million rows without a record per row, painting only what
// is shown, selection by mouse and keyboard with its notices, check boxes and column clicks.

#include "platform/controls/ListView.h"

#include <algorithm>

#include "platform/controls/Header.h"
#include "platform/controls/ListViewControl.h"
#include "platform/window/ScrollBar.h"
#include "ViewsTestSupport.h"

using namespace views_test;

namespace {

// Large enough that neither the row number nor the pixel offset of the last row fits in 16 bits.
constexpr int kListViewMillion = 1000000;

// One cell the list asked its owner for. Collected in order, these show which cells a step needed.
struct SListViewDispRequest {
    int iItem;
    int iSubItem;
};

// Builds report lists in two kinds: ones that keep their items, filled by AddItems, and owner-data
// ones, where AnswerDisplayInfo plays the owner and logs what it is asked.
class ListViewTest : public CViewsTest {
protected:
    // Columns are 100 pixels wide and titled "ColumnA", "ColumnB" and so on, so column n starts at
    // x = 100 * n while the view is not scrolled sideways. The list is 400 wide, enough for four.
    HWND MakeReport(DWORD dwStyle, int nColumns)
    {
        HWND hList = MakeControl(WC_LISTVIEWW, LVS_REPORT | dwStyle, RECT{10, 10, 410, 310});
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            std::u16string strTitle = u"Column";
            strTitle.push_back(static_cast<char16_t>(u'A' + nColumn));
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 100;
            column.pszText = strTitle.data();
            EXPECT_EQ(SendMessageW(hList, LVM_INSERTCOLUMNW, nColumn, reinterpret_cast<LPARAM>(&column)), nColumn);
        }
        return hList;
    }

    // Items "Item 0", "Item 1"... in a list that keeps them.
    static void AddItems(HWND hList, int nCount)
    {
        for (int nItem = 0; nItem < nCount; ++nItem) {
            // The digit repeats after ten items, so texts are unique only in short lists. The
            // lParam, 100 plus the index, stays unique and identifies an item after sorting.
            std::u16string strText = u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + nItem % 10));
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = nItem;
            item.pszText = strText.data();
            item.lParam = 100 + nItem;
            // A fatal assertion leaves just this helper, not the test that called it.
            ASSERT_EQ(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), nItem);
        }
    }

    // Answers LVN_GETDISPINFOW with "r<row>c<column>" and records each request.
    void AnswerDisplayInfo()
    {
        ViewsResponder() = [this](NMHDR& header) -> LRESULT {
            if (header.code != LVN_GETDISPINFOW)
                return 0;
            auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
            // Logged before the mask is looked at, so a request that wants no text is counted as
            // well.
            m_aRequests.push_back({info.item.iItem, info.item.iSubItem});
            if (info.item.mask & LVIF_TEXT) {
                const std::u16string strText = u"r" + ToText(info.item.iItem) + u"c" + ToText(info.item.iSubItem);
                // Writes into the buffer supplied with the request. The longest text in these
                // tests, such as "r999999c2", takes nine characters and the terminator.
                std::copy(strText.begin(), strText.end(), info.item.pszText);
                info.item.pszText[strText.size()] = 0;
            }
            return 0;
        };
    }

    // Digits and the minus sign are ASCII, so widening character by character gives valid UTF-16.
    static std::u16string ToText(int n)
    {
        const std::string str = std::to_string(n);
        return std::u16string(str.begin(), str.end());
    }

    static RECT ItemRect(HWND hList, int nItem, int nPart = LVIR_BOUNDS)
    {
        // The part code goes in through the left field, which the message then overwrites with the
        // result.
        RECT rc{nPart, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(hList, LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    // Walks the selection the way a program does: each search starts after the last hit, -1 starts
    // before the first row, and a result of -1 ends the loop. The indexes therefore come out in
    // ascending order.
    static std::vector<int> Selected(HWND hList)
    {
        std::vector<int> anSelected;
        for (int n = static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); n >= 0;
             n = static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, n, LVNI_SELECTED)))
            anSelected.push_back(n);
        return anSelected;
    }

    // Clicks inside the label, clear of the icon and any check box, because those parts react
    // differently.
    static void ClickItem(HWND hList, int nItem, std::vector<BYTE> anKeys = {})
    {
        const RECT rc = ItemRect(hList, nItem, LVIR_LABEL);
        ClickAt(hList, rc.left + 10, (rc.top + rc.bottom) / 2, std::move(anKeys));
    }

    // Changes just the bits in nMask; an index of -1 addresses every item.
    static void SetState(HWND hList, int nItem, UINT nState, UINT nMask)
    {
        LVITEMW item{};
        item.state = nState;
        item.stateMask = nMask;
        SendMessageW(hList, LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&item));
    }

    std::vector<SListViewDispRequest> m_aRequests;
};

TEST_F(ListViewTest, AMillionOwnerDataRowsAnswerNextItemAndHitTestsWithoutARecordPerRow)
{
    HWND hList = MakeReport(LVS_OWNERDATA, 2);
    AnswerDisplayInfo();
    SendMessageW(hList, LVM_SETITEMCOUNT, kListViewMillion, 0);
    ASSERT_EQ(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), kListViewMillion);
    // Two selected rows far apart: a search that steps through every row between them would have
    // nearly a million to visit.
    SetState(hList, 10, LVIS_SELECTED, LVIS_SELECTED);
    SetState(hList, 999998, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // From here on the log must stay empty, which shows that none of the queries below asks the
    // owner for a row.
    m_aRequests.clear();

    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 10);
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, 10, LVNI_SELECTED), 999998);
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, 999998, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), 999998);
    // In a report the row below is simply the next index, and the last row has none.
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, 500000, LVNI_BELOW), 500001);
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, 999999, LVNI_BELOW), -1);
    EXPECT_EQ(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0), 2);

    // The bottom of the list, far beyond 65,535 pixels: the scroll position counts rows.
    ASSERT_TRUE(SendMessageW(hList, LVM_ENSUREVISIBLE, 999999, FALSE));
    const int nTop = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
    const int nPerPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
    // The last row sits fully at the bottom of the page, so top index plus page size minus one is
    // the last index.
    EXPECT_EQ(nTop + nPerPage - 1, 999999);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hList, SB_VERT, &info));
    EXPECT_EQ(info.nPos, nTop);
    EXPECT_EQ(info.nMax, kListViewMillion - 1);

    const RECT rcRow = ItemRect(hList, 999990);
    // Columns are 100 wide, so x 50 falls in column 0 and x 150, used below, in column 1.
    LVHITTESTINFO hit{{50, (rcRow.top + rcRow.bottom) / 2}, 0, -1, 0};
    EXPECT_EQ(SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 999990);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // The sub-item starts at -1, so the 1 checked below must have been written by the message.
    LVHITTESTINFO sub{{150, (rcRow.top + rcRow.bottom) / 2}, 0, -1, -1};
    EXPECT_EQ(SendMessageW(hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&sub)), 999990);
    EXPECT_EQ(sub.iSubItem, 1);

    EXPECT_TRUE(m_aRequests.empty()) << "answered without asking the owner";
    auto* pList = dynamic_cast<CListView*>(CStandardControl::FromHandle(hList));
    ASSERT_NE(pList, nullptr);
    // Selecting and focusing rows must not create a stored row either; the states have to be held
    // in some other form.
    EXPECT_EQ(pList->GetStoredRowCount(), 0U);
}

TEST_F(ListViewTest, APaintAsksTheOwnerOnlyForTheRowsAndColumnsShown)
{
    HWND hList = MakeReport(LVS_OWNERDATA, 3);
    AnswerDisplayInfo();
    int nHintFrom = -1, nHintTo = -1;
    // Assigning a responder replaces the old one, so the display answers are copied first and
    // called from the new one, which also watches for the cache hint.
    auto answer = ViewsResponder();
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_ODCACHEHINT) {
            nHintFrom = reinterpret_cast<NMLVCACHEHINT&>(header).iFrom;
            nHintTo = reinterpret_cast<NMLVCACHEHINT&>(header).iTo;
        }
        return answer(header);
    };
    SendMessageW(hList, LVM_SETITEMCOUNT, kListViewMillion, 0);
    UpdateWindow(hList);
    SendMessageW(hList, LVM_ENSUREVISIBLE, 600000, FALSE);
    // The log starts empty just before a forced full repaint, so it holds the requests of one
    // paint and none from filling or scrolling.
    m_aRequests.clear();
    RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    const int nTop = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
    const int nPerPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(nPerPage, 3);
    // An empty log would make the iterators below point at the end, so the test has to stop here.
    ASSERT_FALSE(m_aRequests.empty());
    const auto [itLow, itHigh] = std::minmax_element(
        m_aRequests.begin(), m_aRequests.end(),
        [](const SListViewDispRequest& a, const SListViewDispRequest& b) { return a.iItem < b.iItem; });
    // The lowest row asked for is the top row, and the highest may be one past the full page where
    // a row is cut off.
    EXPECT_EQ(itLow->iItem, nTop);
    EXPECT_LE(itHigh->iItem, nTop + nPerPage) << "at most one partly shown row below the page";
    const int nRows = itHigh->iItem - itLow->iItem + 1;
    // With three columns, twelve rows shown would mean exactly 36 requests; more would mean that
    // some cell was asked for twice.
    EXPECT_EQ(static_cast<int>(m_aRequests.size()), nRows * 3) << "one request per cell shown";
    // The hint must name the same rows the paint goes on to ask for, so that an owner can load
    // them in one go.
    EXPECT_EQ(nHintFrom, itLow->iItem);
    EXPECT_EQ(nHintTo, itHigh->iItem);
}

TEST_F(ListViewTest, ShiftAndControlClicksSelectRangesAndTellTheParent)
{
    HWND hList = MakeReport(0, 1);
    AddItems(hList, 8);
    int nChangedToSelected = 0;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_ITEMCHANGED) {
            const auto& nm = reinterpret_cast<NMLISTVIEW&>(header);
            // Counts steps from unselected to selected, leaving out focus changes and
            // deselections.
            if ((nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED)) {
                ++nChangedToSelected;
                // The notice carries the item's own lParam, so a parent can find its record
                // without another message.
                EXPECT_EQ(nm.lParam, 100 + nm.iItem);
            }
        }
        return 0;
    };
    ClickItem(hList, 2);
    EXPECT_EQ(Selected(hList), (std::vector<int>{2}));
    ClickItem(hList, 5, {VK_SHIFT});
    EXPECT_EQ(Selected(hList), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(SendMessageW(hList, LVM_GETSELECTIONMARK, 0, 0), 2) << "the range grows from the mark";
    // Control flips item 3 alone. The focus moves to it even though it ends up unselected.
    ClickItem(hList, 3, {VK_CONTROL});
    EXPECT_EQ(Selected(hList), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), 3);
    ClickItem(hList, 7);
    EXPECT_EQ(Selected(hList), (std::vector<int>{7}));
    // One for item 2, three for items 3 to 5 (2 was selected already), none for the Control click
    // that deselects, and one for item 7.
    EXPECT_EQ(nChangedToSelected, 5);
    EXPECT_EQ(CountOf(NM_CLICK), 4);

    // A parent that refuses the change keeps the selection as it is.
    ViewsResponder() = [](NMHDR& header) -> LRESULT { return header.code == LVN_ITEMCHANGING ? 1 : 0; };
    // An ordinary click would select 1 and clear 7. The refusal has to stop both halves of that
    // change.
    ClickItem(hList, 1);
    EXPECT_EQ(Selected(hList), (std::vector<int>{7}));
}

TEST_F(ListViewTest, OwnerDataRangeSelectionIsOneNoticeForTheWholeRange)
{
    HWND hList = MakeReport(LVS_OWNERDATA, 1);
    AnswerDisplayInfo();
    SendMessageW(hList, LVM_SETITEMCOUNT, kListViewMillion, 0);
    int nFrom = -1, nTo = -1;
    // The earlier responder is kept, so the list still gets its texts while the range notice is
    // recorded.
    auto answer = ViewsResponder();
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_ODSTATECHANGED) {
            nFrom = reinterpret_cast<NMLVODSTATECHANGE&>(header).iFrom;
            nTo = reinterpret_cast<NMLVODSTATECHANGE&>(header).iTo;
        }
        return answer(header);
    };
    ClickItem(hList, 1);
    // Extends the selection from the clicked row 1 to the last row in a single step.
    PressKey(VK_END, {VK_SHIFT});
    EXPECT_EQ(nFrom, 1);
    EXPECT_EQ(nTo, kListViewMillion - 1);
    // Rows 1 to 999,999 are selected, which is a million less the unselected row 0. The focus
    // check below has the same number, but there it is the index of the last row.
    EXPECT_EQ(SendMessageW(hList, LVM_GETSELECTEDCOUNT, 0, 0), kListViewMillion - 1);
    EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), kListViewMillion - 1);
    auto* pList = dynamic_cast<CListView*>(CStandardControl::FromHandle(hList));
    // Even with almost every row selected, no row is stored.
    EXPECT_EQ(pList->GetStoredRowCount(), 0U);
}

TEST_F(ListViewTest, ArrowHomeEndAndPageKeysMoveFocusAndSelection)
{
    HWND hList = MakeReport(0, 1);
    AddItems(hList, 40);
    ClickItem(hList, 0);
    const int nPerPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
    // The page must be larger than two rows and smaller than the list, or the page keys would not
    // reach the rows computed below.
    ASSERT_GT(nPerPage, 2);
    ASSERT_LT(nPerPage, 39);
    struct SListViewKeyCase {
        BYTE nKey;
        int nExpected;
    };
    // Each case goes on from the row the one before reached. Page Down goes to the last full row,
    // then on by a page less one row, so that one row stays in view. With ten rows per page that
    // gives 9, then 18, and Page Up returns to 9.
    const SListViewKeyCase aCases[] = {
        {VK_DOWN, 1},
        {VK_DOWN, 2},
        {VK_UP, 1},
        {VK_END, 39},
        {VK_HOME, 0},
        {VK_NEXT, nPerPage - 1},
        {VK_NEXT, 2 * nPerPage - 2},
        {VK_PRIOR, 2 * nPerPage - 2 - nPerPage + 1},
    };
    for (const auto& c : aCases) {
        PressKey(c.nKey);
        EXPECT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), c.nExpected) << "key " << int(c.nKey);
        // Without modifier keys the selection moves along with the focus, leaving one selected
        // row.
        EXPECT_EQ(Selected(hList), (std::vector<int>{c.nExpected}));
    }
    // The focused row is always scrolled into view.
    PressKey(VK_END);
    // The last page is full: with 40 items and ten rows per page, the top row is 30.
    EXPECT_EQ(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0), 40 - nPerPage);
    // Eight keys from the table and the last End make nine.
    EXPECT_GE(CountOf(LVN_KEYDOWN), 9);
}

TEST_F(ListViewTest, CheckBoxesToggleWithSpaceAndAClickOnTheBox)
{
    HWND hList = MakeReport(0, 1);
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    AddItems(hList, 3);
    // The check is held in the state image bits: image 1 is an empty box, image 2 a ticked one.
    auto checked = [&](int nItem) {
        return SendMessageW(hList, LVM_GETITEMSTATE, nItem, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    };
    EXPECT_EQ(SendMessageW(hList, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    // Selects and focuses row 1, which is the row the space bar then acts on.
    ClickItem(hList, 1);
    PressKey(VK_SPACE);
    EXPECT_TRUE(checked(1));
    PressKey(VK_SPACE);
    EXPECT_FALSE(checked(1));

    const RECT rcIcon = ItemRect(hList, 2, LVIR_ICON);
    // The box stands to the left of the icon. The hit test confirms that this point lies on the
    // box before the click below relies on it.
    LVHITTESTINFO hit{{rcIcon.left - 8, (rcIcon.top + rcIcon.bottom) / 2}, 0, -1, 0};
    SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
    ClickAt(hList, hit.pt.x, hit.pt.y);
    EXPECT_TRUE(checked(2));
    EXPECT_EQ(Selected(hList), (std::vector<int>{1})) << "a click on the box does not select";
    // Index -1 sets all rows at once, including row 0, which had not been ticked before.
    SetState(hList, -1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    EXPECT_TRUE(checked(0) && checked(1) && checked(2));
}

TEST_F(ListViewTest, HeaderClicksBecomeColumnClicksAndDoubleClicksActivate)
{
    HWND hList = MakeReport(LVS_SHOWSELALWAYS, 3);
    AddItems(hList, 3);
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
    ASSERT_NE(hHeader, nullptr);
    int nColumn = -1;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_COLUMNCLICK)
            nColumn = reinterpret_cast<NMLISTVIEW&>(header).iSubItem;
        return 0;
    };
    RECT rcColumn{};
    SendMessageW(hHeader, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rcColumn));
    // The middle of the column, so that the click does not land on a divider and start sizing.
    ClickAt(hHeader, (rcColumn.left + rcColumn.right) / 2, 5);
    EXPECT_EQ(nColumn, 2);
    EXPECT_EQ(CountOf(HDN_ITEMCLICKW), 1) << "the header's own notice reaches the parent too";

    const RECT rc = ItemRect(hList, 1, LVIR_LABEL);
    // Two clicks on one spot with no clock step between them form a double-click. It must give
    // both notices once each, with NM_DBLCLK first.
    ClickAt(hList, rc.left + 5, rc.top + 3);
    ClickAt(hList, rc.left + 5, rc.top + 3);
    EXPECT_EQ(NoticesAmong({NM_DBLCLK, LVN_ITEMACTIVATE}), (std::vector<UINT>{NM_DBLCLK, LVN_ITEMACTIVATE}));
}

TEST_F(ListViewTest, DraggingAnItemBeyondTheDragRectangleStartsADrag)
{
    HWND hList = MakeReport(0, 1);
    AddItems(hList, 5);
    int nDragged = -1;
    ViewsResponder() = [&](NMHDR& header) -> LRESULT {
        if (header.code == LVN_BEGINDRAG)
            nDragged = reinterpret_cast<NMLISTVIEW&>(header).iItem;
        return 0;
    };
    const RECT rc = ItemRect(hList, 3, LVIR_LABEL);
    // Moves 55 pixels right and 37 down, well beyond the small distance allowed for an unsteady
    // click.
    DragFrom(hList, POINT{rc.left + 5, rc.top + 3}, POINT{rc.left + 60, rc.top + 40});
    EXPECT_EQ(nDragged, 3);
    EXPECT_EQ(CountOf(NM_CLICK), 0) << "a drag is not a click";
}

TEST_F(ListViewTest, ItemsKeepTextsSortAndFind)
{
    HWND hList = MakeReport(0, 2);
    AddItems(hList, 4);
    LVITEMW sub{};
    std::u16string strSub = u"second";
    sub.iSubItem = 1;
    sub.pszText = strSub.data();
    // The row travels in wParam and the column in iSubItem. A text in column 1 shows later that
    // the sort moves whole rows, not just labels.
    ASSERT_TRUE(SendMessageW(hList, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&sub)));
    SetState(hList, 2, LVIS_SELECTED, LVIS_SELECTED);
    // Reverse order by lParam; the selection moves with its item.
    ASSERT_TRUE(SendMessageW(hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) -> int {
                                 // Returns 1 when a is smaller, which puts larger values first.
                                 // Comparing instead of subtracting avoids cutting a wide
                                 // difference down to int.
                                 return a < b ? 1 : (a > b ? -1 : 0);
                             })));
    // Room for three characters and the terminator.
    WCHAR szText[4] = {};
    LVITEMW get{};
    get.iSubItem = 1;
    get.pszText = szText;
    get.cchTextMax = 4;
    // Four items in reverse order put the old row 2 at 3 - 2 = 1. The returned length counts the
    // characters copied, not those of the full text.
    EXPECT_EQ(SendMessageW(hList, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get)), 3) << "cut to the buffer";
    EXPECT_EQ(std::u16string(szText), u"sec");
    EXPECT_EQ(Selected(hList), (std::vector<int>{1}));
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = u"item 0";
    // Starting from -1 searches from the first row, and case is ignored. "Item 0" has moved from
    // the first row to the last.
    EXPECT_EQ(SendMessageW(hList, LVM_FINDITEMW, -1, reinterpret_cast<LPARAM>(&find)), 3);
    find.flags = LVFI_PARAM;
    // The value 101 belonged to row 1, which the sort moved to row 2.
    find.lParam = 101;
    EXPECT_EQ(SendMessageW(hList, LVM_FINDITEMW, -1, reinterpret_cast<LPARAM>(&find)), 2);
    // Removes the row above the selected one, so the selection must follow its item from index 1
    // to 0.
    ASSERT_TRUE(SendMessageW(hList, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(Selected(hList), (std::vector<int>{0}));
    EXPECT_EQ(CountOf(LVN_DELETEITEM), 1);
}

} // namespace
