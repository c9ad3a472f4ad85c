/*
 * Drives a VXListCtrl through its own calls, list-view messages and injected mouse input, then
 * checks the answers, the notices its parent got and the pixels it drew. Most tests follow one
 * path: CreateList makes the window with its columns, rows are added by count or with texts, and
 * Settle finishes layout and painting before rectangles are read. Rows made by count take their
 * texts from the callback in CListCtrlCallbackList, which also records the cells asked. Time comes
 * from the fixture's clock, so a test must advance it between clicks that should not join into a
 * double click.
 */
#include "ui/framework/lists/ListCtrl.h"

#include <gtest/gtest.h>

#include "ListCtrlTestSupport.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Monitors.h"
#include "ui/framework/lists/ItemDrawing.h"

using listctrl_test::CListCtrlTestFixture;

namespace {

// Callback texts, recording which cells were asked.
class CListCtrlCallbackList : public VXListCtrl {
public:
    // Returning 0 means that no text was given, and the list then turns to its parent with
    // LVN_GETDISPINFOW. A refused question returns before the counters, so m_nAsked and m_setAsked
    // hold answered cells only.
    int GetCallbackText(int nRow, int nColumn, CWString& strText) override
    {
        if (!m_bAnswer)
            return 0;
        // The set keeps distinct cells and the counter keeps calls, so equal numbers prove that no
        // cell was asked twice.
        m_setAsked.insert({nRow, nColumn});
        ++m_nAsked;
        strText = CWString::FromUtf8("Cell " + std::to_string(nRow) + "/" + std::to_string(nColumn));
        if (nColumn == 1 && m_strSecondColumn.IsNotEmpty())
            strText = m_strSecondColumn;
        return 1;
    }
    int FillCellInfo(VXListCellInfo& info) override
    {
        // A call with a negative column leaves nProgress as the list had it.
        if (info.nColumn >= 0)
            info.nProgress = m_nProgress;
        return 1;
    }
    using VXListCtrl::DrawProgress;

    bool m_bAnswer = true;
    CWString m_strSecondColumn;
    int m_nProgress = -1;
    int m_nAsked = 0;
    std::set<std::pair<int, int>> m_setAsked;
};

class ListCtrlTestFixture : public CListCtrlTestFixture<CListCtrlCallbackList> {
protected:
    // The screen point of a row's cell, x pixels into it.
    POINT CellPoint(int nRow, int nColumn, int x)
    {
        // The rectangle comes from the current layout in client coordinates, so the list must have
        // settled, and the row must be in view if the point is to be clicked. The middle of the
        // height keeps the point clear of the row's edges.
        VXRect rc;
        m_spList->GetCellRectAt(nRow, rc, nColumn);
        return ClientToScreenPoint(rc.left + x, (rc.top + rc.bottom) / 2);
    }
};

} // namespace

TEST_F(ListCtrlTestFixture, MillionCallbackRowsAskOnlyForThePaintedCells)
{
    CreateList({100, 120, 90}, 400, 300);
    m_spList->SetItemCount(1000000);
    Settle();
    ASSERT_EQ(1000000, ::SendMessageW(m_spList->GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
    ASSERT_FALSE(m_spList->m_setAsked.empty());
    // The set sorts by row first, so its last element holds the highest row asked. In a list 300
    // pixels high that stays below 30 unless layout or counting touches rows out of view.
    EXPECT_LT(m_spList->m_setAsked.rbegin()->first, 30) << "laying out a million rows asks none of them";
    for (int nTarget : {0, 500000, 999999}) {
        SCOPED_TRACE(nTarget);
        m_spList->EnsureIndexVisible(nTarget);
        // Scrolling and layout may ask for texts themselves. Doing both before the records are
        // cleared leaves just the questions of the repaint below.
        m_spList->RecalcLayout(0);
        m_spList->m_setAsked.clear();
        m_spList->m_nAsked = 0;
        ::InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
        // UpdateWindow paints before it returns, and the whole client area was invalidated, so the
        // counters are complete on the next line.
        UpdateWindow(m_spList->GetHwnd());
        const int nRows = m_spList->GetLastPaintItemCount();
        EXPECT_GT(nRows, 5);
        EXPECT_LT(nRows, 25);
        // The columns take 100 + 120 + 90 = 310 of the 400 pixels, so all three are in view.
        // Twelve painted rows, for example, must give 36 questions.
        EXPECT_EQ(nRows * 3, m_spList->m_nAsked) << "once per painted cell";
        EXPECT_EQ(m_spList->m_nAsked, static_cast<int>(m_spList->m_setAsked.size()));
        EXPECT_TRUE(m_spList->m_setAsked.count({nTarget, 2}));
    }
}

TEST_F(ListCtrlTestFixture, WithoutACallbackTheParentAnswersTexts)
{
    CreateList({100, 100});
    // The list's own callback must refuse first, or the question would never reach the parent.
    m_spList->m_bAnswer = false;
    m_spParent->m_bAnswerTexts = true;
    m_spList->SetItemCount(3);
    Settle();
    char16_t szText[32] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 2;
    item.iSubItem = 1;
    item.pszText = szText;
    // The size counts characters and includes the terminator; the parent's answer stops at this
    // limit.
    item.cchTextMax = 32;
    ASSERT_EQ(1, ::SendMessageW(m_spList->GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(u"r2c1"), std::u16string(szText));
    const listctrl_test::SListCtrlNotice* pAsked = m_spParent->Last(LVN_GETDISPINFOW);
    ASSERT_NE(nullptr, pAsked);
    EXPECT_EQ(2, pAsked->iItem);
    EXPECT_EQ(1, pAsked->iSubItem);
}

TEST_F(ListCtrlTestFixture, CutOffTextInAnyColumnGetsItsTooltipAsItStands)
{
    // The second column is 40 pixels wide, too narrow for the text set below, while the first has
    // room for "Cell 1/0".
    CreateList({200, 40});
    m_spList->m_strSecondColumn = u"Rhythm & Blues <live>";
    m_spList->SetItemCount(2);
    Settle();
    VXListToolTipSource* pSource = m_spList->GetTextToolTips();
    ASSERT_NE(nullptr, pSource);
    // Takes the two steps of a tooltip: the point gives a key, and the key gives the content. The
    // "(none)" answer keeps a cell without a tip apart from a tip with empty text.
    const auto fnTipAt = [&](POINT pt) {
        CWString strText;
        VXPaintImage* pImage = nullptr;
        const uint64_t nKey = pSource->GetKey(VXPoint(pt.x, pt.y));
        return pSource->GetContent(nKey, strText, pImage) ? strText : CWString(u"(none)");
    };
    EXPECT_EQ(CWString(u"(none)"), fnTipAt(CellPoint(1, 0, 5))) << "the first column's text fits";
    // The tip's text is markup, so the ampersand and the angle brackets must arrive escaped in
    // order to show as the characters of the cell.
    EXPECT_EQ(CWString(u"Rhythm &amp; Blues &lt;live&gt;"), fnTipAt(CellPoint(1, 1, 5)))
        << "the second column's text is cut off; the tip shows it as it is";
    VXRect rcText;
    ASSERT_EQ(1, m_spList->IsCellTextTruncated(m_spList->GetItemByIndex(1), 1, rcText));
    const POINT pt = CellPoint(1, 1, 5);
    VXRect rcTip(0, 0, 50, 20);
    pSource->AdjustRect(pSource->GetKey(VXPoint(pt.x, pt.y)), rcTip);
    // AdjustRect moves the tip but keeps its size of 50 by 20. Its corner goes 6 pixels left of
    // and above the cut-off text, not the cell.
    EXPECT_EQ(VXRect::FromOriginSize(rcText.left - 6, rcText.top - 6, 50, 20), rcTip) << "over that column's text";
}

TEST_F(ListCtrlTestFixture, SetItemCountShrinksFromTheEnd)
{
    CreateList({100});
    m_spList->SetItemCount(5);
    m_spList->SetItemCount(2);
    Settle();
    EXPECT_EQ(2, m_spList->GetItemCount());
    // The three rows at the end are gone and the chain of siblings stops at row 1, which still
    // answers with its own number.
    EXPECT_EQ(nullptr, m_spList->GetItemByIndex(1)->m_pNext);
    EXPECT_EQ(CWString(u"Cell 1/0"), m_spList->GetItemByIndex(1)->GetText(0));
    // A negative count is taken as zero and empties the list.
    m_spList->SetItemCount(-4);
    EXPECT_EQ(0, m_spList->GetItemCount());

    // A row with a nested row is no flat count: the rows are made afresh.
    m_spList->SetItemCount(2);
    m_spList->InsertItemWithText(m_spList->GetItemByIndex(0), u"Nested");
    // GetItemCount includes nested rows: two top rows and one nested row make three.
    ASSERT_EQ(3, m_spList->GetItemCount());
    m_spList->SetItemCount(4);
    EXPECT_EQ(4, m_spList->GetItemCount());
    // The root counts its direct children. Four here and four in total together show that the
    // nested row did not survive.
    EXPECT_EQ(4, m_spList->GetRoot()->GetChildCount());
}

TEST_F(ListCtrlTestFixture, InsertTextItemPositions)
{
    CreateList({100});
    m_spList->InsertTextItem(0, CWString(u"b"));
    m_spList->InsertTextItem(0, CWString(u"a"));
    // An index past the end appends. The order grows as b, then ab, then abd, and the last
    // insertion at 2 puts c before d.
    m_spList->InsertTextItem(99, CWString(u"d"));
    m_spList->InsertTextItem(2, CWString(u"c"));
    std::u16string strOrder;
    for (int i = 0; i < m_spList->GetItemCount(); ++i)
        strOrder += m_spList->GetItemByIndex(i)->GetText(0).View();
    EXPECT_EQ(u"abcd", strOrder);
}

TEST_F(ListCtrlTestFixture, AnswersListViewMessages)
{
    CreateList({100, 80});
    AddRows(4);
    m_spList->SetItemText(m_spList->GetItemByIndex(1), 1, CWString(u"second"));
    Settle();
    const HWND hList = m_spList->GetHwnd();
    m_spList->SelectItem(m_spList->GetItemByIndex(1), 0, 1, 0);
    EXPECT_EQ(0, ::SendMessageW(hList, LVM_GETITEMSTATE, 1, LVIS_SELECTED)) << "only the state image is answered";
    // The state image index sits in bits 12 to 15, so 0x1000 is image 1, which a new row has
    // without being given one, and 0x2000 is image 2.
    EXPECT_EQ(0x1000, ::SendMessageW(hList, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK));

    LVITEMW state{};
    // The mask limits the message to the state image bits, so the selection of row 1 made above
    // survives and is still found further down.
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = 2 << 12;
    ::SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(0x2000, ::SendMessageW(hList, LVM_GETITEMSTATE, 3, LVIS_STATEIMAGEMASK)) << "-1 means every row";
    state.state = 1 << 12;
    ::SendMessageW(hList, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
    // Row 3 goes back to image 1 while row 2 keeps image 2 from the message to every row, so a
    // single index changes just its own row.
    EXPECT_EQ(0x1000, ::SendMessageW(hList, LVM_GETITEMSTATE, 3, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(0x2000, ::SendMessageW(hList, LVM_GETITEMSTATE, 2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(0, ::SendMessageW(hList, LVM_GETITEMSTATE, 9, LVIS_STATEIMAGEMASK)) << "bad index";

    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageW(hList, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
    // Selecting by message adds to the selection: row 1 from SelectItem stays and row 3 joins it.
    // The walk hands its position to GetNextSelectedIndex, which moves it on until it tests false
    // after the last selected row.
    EXPECT_EQ((std::vector<int>{1, 3}), [&] {
        std::vector<int> an;
        VXListPosition pos = m_spList->GetFirstSelectedPosition();
        while (pos)
            an.push_back(m_spList->GetNextSelectedIndex(pos));
        return an;
    }());

    char16_t szShort[4] = {};
    LVITEMW text{};
    text.iSubItem = 1;
    text.pszText = szShort;
    text.cchTextMax = 4;
    // The buffer takes four characters, three of "second" and the terminator, and the list answers
    // with 4.
    EXPECT_EQ(4, ::SendMessageW(hList, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&text)));
    EXPECT_EQ(std::u16string(u"sec"), std::u16string(szShort)) << "cut and terminated";

    EXPECT_EQ(4, ::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(LV_VIEW_DETAILS, ::SendMessageW(hList, LVM_GETVIEW, 0, 0));
    EXPECT_EQ(reinterpret_cast<LRESULT>(Header()), ::SendMessageW(hList, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(1, ::SendMessageW(hList, LVM_SETICONSPACING, 0, 0));

    // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: top holds the column, here
    // 1, and left the part wanted, where 0 is LVIR_BOUNDS. The row, 2, goes in wParam.
    RECT rcCell{0, 1, 0, 0};
    ASSERT_EQ(1, ::SendMessageW(hList, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&rcCell)));
    EXPECT_EQ(HeaderItemInList(1).left, rcCell.left);
    LVHITTESTINFO hit{};
    hit.pt = POINT{rcCell.left + 5, rcCell.top + 2};
    EXPECT_EQ(2, ::SendMessageW(hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(1, hit.iSubItem);
    EXPECT_EQ(LVHT_ONITEM, hit.flags & LVHT_ONITEM);
    // Here too the rectangle carries the request: left names the part wanted and is overwritten by
    // the answer.
    RECT rcIcon{LVIR_ICON, 0, 0, 0};
    ASSERT_EQ(1, ::SendMessageW(hList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcIcon)));
    EXPECT_EQ(rcIcon.right - rcIcon.left, rcIcon.bottom - rcIcon.top) << "a square";
    // The point is inside the list, which is 400 pixels high, but below its four rows, so no row
    // is hit.
    hit.pt = POINT{5, 390};
    EXPECT_EQ(-1, ::SendMessageW(hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

TEST_F(ListCtrlTestFixture, ClicksSelectionAndColumnClicksReachTheParent)
{
    CreateList({100, 100});
    AddRows(3);
    Settle();
    POINT pt = CellPoint(1, 1, 60);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    const listctrl_test::SListCtrlNotice* pClick = m_spParent->Last(NM_CLICK);
    ASSERT_NE(nullptr, pClick);
    EXPECT_EQ(1, pClick->iItem);
    EXPECT_EQ(1, pClick->iSubItem);
    const listctrl_test::SListCtrlNotice* pChanged = m_spParent->Last(LVN_ITEMCHANGED);
    ASSERT_NE(nullptr, pChanged);
    // The notice of a changed selection names no row. A parent that needs the rows has to ask the
    // list for its selection.
    EXPECT_EQ(-1, pChanged->iItem);

    // Without this step the next click could count as the second half of a double click.
    Clock().Advance(GetDoubleClickTime() + 1);
    pt = CellPoint(2, 0, 60);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    // 50 milliseconds at the same point stay within the double-click time, so the second click
    // completes a double click.
    Clock().Advance(50);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    const listctrl_test::SListCtrlNotice* pDouble = m_spParent->Last(NM_DBLCLK);
    ASSERT_NE(nullptr, pDouble);
    EXPECT_EQ(2, pDouble->iItem);
    EXPECT_EQ(0, pDouble->iSubItem);

    // The header answers in its own client coordinates, so the point is converted with the
    // header's window and not the list's.
    RECT rcHeader{};
    ::SendMessageW(Header(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rcHeader));
    POINT ptHeader{(rcHeader.left + rcHeader.right) / 2, (rcHeader.top + rcHeader.bottom) / 2};
    ClientToScreen(Header(), &ptHeader);
    CInputInjector::Click(ptHeader.x, ptHeader.y);
    Pump();
    const listctrl_test::SListCtrlNotice* pColumn = m_spParent->Last(LVN_COLUMNCLICK);
    ASSERT_NE(nullptr, pColumn);
    // A column click belongs to no row, so the item is -1 and the column index travels in
    // iSubItem.
    EXPECT_EQ(-1, pColumn->iItem);
    EXPECT_EQ(1, pColumn->iSubItem);
}

TEST_F(ListCtrlTestFixture, APressOnTheTextNeverStartsADrag)
{
    CreateList({200});
    AddRows(3);
    Settle();
    m_spList->SelectItem(m_spList->GetItemByIndex(0), 0, 1, 0);
    m_spList->SelectItem(m_spList->GetItemByIndex(1), 1, 1, 0);
    // At 12 pixels the press lands on the text of "Row 1"; at 180 of the 200 pixels it lands on
    // empty space in the same cell. The row is selected beforehand and the move is the same, so
    // only the place of the press decides.
    for (const auto& [x, nDrags] : {std::pair{12, 0}, std::pair{180, 1}}) {
        SCOPED_TRACE(x);
        // The parent keeps its notices from the first run, so the test compares the growth of the
        // count and not the count itself.
        const int nBefore = m_spParent->Count(LVN_BEGINDRAG);
        const POINT pt = CellPoint(1, 0, x);
        CInputInjector::MoveMouse(pt.x, pt.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
        CInputInjector::MoveMouse(pt.x, pt.y + 40);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
        EXPECT_EQ(nDrags, m_spParent->Count(LVN_BEGINDRAG) - nBefore);
    }
}

// A press off the text, then a move of a few pixels inside the same cell starts nothing; moving
// on to the next row starts a drag of a selected row, and a lasso from a row that was not
// selected before the press (with the left button allowed).
TEST_F(ListCtrlTestFixture, AMoveInsideThePressedCellStartsNeitherADragNorALasso)
{
    struct SCase {
        const char* pszName;
        bool bPressedSelected;
        int nDrags;
        bool bLasso;
    };
    for (const SCase& c : {SCase{"selected row", true, 1, false}, SCase{"unselected row", false, 0, true}}) {
        SCOPED_TRACE(c.pszName);
        CreateList({100, 100});
        AddRows(4);
        m_spList->SetLassoEnabled(1);
        m_spList->SetLassoLeftButton(1);
        Settle();
        // The press always lands on row 0. Selecting row 0 makes it a press on a selected row, and
        // selecting row 3 instead leaves the pressed row unselected.
        m_spList->SelectItem(m_spList->GetItemByIndex(c.bPressedSelected ? 0 : 3), 0, 1, 0);
        Pump();
        const int nBefore = m_spParent->Count(LVN_BEGINDRAG);
        // 90 of the column's 100 pixels is beyond the text, where a press may start a drag or a
        // lasso.
        const POINT pt = CellPoint(0, 1, 90);
        CInputInjector::MoveMouse(pt.x, pt.y);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
        // Three pixels left and two down from the middle of the row stay inside the pressed cell.
        CInputInjector::MoveMouse(pt.x - 3, pt.y + 2);
        Pump();
        EXPECT_EQ(0, m_spParent->Count(LVN_BEGINDRAG) - nBefore) << "a jitter inside the cell started a drag";
        EXPECT_FALSE(m_spList->IsLassoActive()) << "a jitter inside the cell started a lasso";
        const POINT ptNext = CellPoint(1, 1, 90);
        CInputInjector::MoveMouse(ptNext.x, ptNext.y);
        Pump();
        EXPECT_EQ(c.nDrags, m_spParent->Count(LVN_BEGINDRAG) - nBefore);
        EXPECT_EQ(c.bLasso, m_spList->IsLassoActive());
        // The lasso grows with the moves after its start.
        CInputInjector::MoveMouse(ptNext.x + 5, ptNext.y + 1);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
        if (c.bLasso) {
            // The lasso covers rows 0 and 1 and replaces the old selection; with row 3 still
            // selected the count would be 3.
            EXPECT_EQ(2, m_spList->GetSelectedCount(0)) << "the lasso over two rows";
            EXPECT_TRUE(m_spList->GetItemByIndex(1)->IsSelected());
        }
        // The next case needs a list without rows, selection or mouse state, so the window is
        // destroyed and a new object made. The parent stays, which is why drags are counted from
        // nBefore.
        m_spList->Destroy();
        m_spList = MakeVXWnd<CListCtrlCallbackList>();
        Clock().Advance(GetDoubleClickTime() + 1);
    }
}

// Rows of a list whose texts come from callbacks get their records only while looked at: a
// second click on a cell of the selected row still opens the cell's editor half a second later.
TEST_F(ListCtrlTestFixture, ASecondClickOnACallbackRowsCellOpensItsEditor)
{
    CreateList({100, 100});
    // Virtual rows are switched on before the count is set, so the fifty rows are never built as
    // ordinary ones.
    m_spList->SetVirtualRows(1);
    m_spList->SetItemCount(50);
    m_spList->editable = 1;
    Settle();
    const POINT pt = CellPoint(2, 1, 90);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    // A full second separates the clicks, so the second is a new click on a selected row and not a
    // double click.
    Clock().Advance(1000);
    Pump();
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    // The editor opens from a delay that started with the second click. The clock has to pass the
    // half second and Pump has to run before the editor can exist.
    Clock().Advance(500);
    Pump();
    ASSERT_NE(nullptr, m_spList->GetEditor()) << "the second click opened no editor";
    EXPECT_EQ(CWString(u"Cell 2/1"), m_spList->GetEditor()->GetValueText());
}

TEST_F(ListCtrlTestFixture, ProgressBarFillsItsShareOfTheFreeArea)
{
    CreateList({300});
    m_spList->plainSelection = 1;
    VXPaintImage image;
    ASSERT_TRUE(image.SetSize(300, 20));
    const HDC hDC = image.GetDC();
    struct SCase {
        int nProgress;
        int nCellWidth;
        bool bBack;
        int nFrontRight; // -1: no front
    };
    // Text ends at 40: the free area runs from 45 to width - 5.
    const SCase kCases[] = {
        {150, 245, true, 240}, {0, 245, true, -1}, {-1, 245, false, -1}, {50, 55, false, -1}, {50, 245, true, 142}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nProgress);
        // The fill colour marks pixels that nothing has drawn on, and repainting it clears the bar
        // of the previous case.
        FillSolidRect(hDC, VXRect(0, 0, 300, 20), RGB(1, 2, 3));
        VXListCellInfo info;
        InitCellInfo(info, m_spList.get(), 0, 0);
        info.rcCell = VXRect(0, 0, c.nCellWidth, 20);
        info.nProgress = c.nProgress;
        if (c.nProgress >= 0)
            m_spList->DrawProgress(hDC, info, VXRect(5, 0, 40, 20));
        EXPECT_EQ(c.bBack, GetPixel(hDC, 45, 2) != RGB(1, 2, 3)) << "the back's frame";
        if (c.nFrontRight > 0) {
            EXPECT_NE(RGB(1, 2, 3), GetPixel(hDC, c.nFrontRight - 1, 10));
            EXPECT_EQ(GetPixel(hDC, 46, 10), GetPixel(hDC, c.nFrontRight - 1, 10));
        }
        // With a full bar the front ends at the right end of the free area, 240 of 245, and no
        // back is left to compare. At 50 the pixel at 238 must still show the back.
        if (c.nFrontRight > 0 && c.nFrontRight < c.nCellWidth - 5) {
            EXPECT_NE(GetPixel(hDC, 46, 10), GetPixel(hDC, c.nCellWidth - 7, 10)) << "the front stops short";
        }
    }
}

TEST_F(ListCtrlTestFixture, IconModeHasNoColumns)
{
    ASSERT_TRUE(m_spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), LVS_ICON, VXRect(0, 0, 400, 300), 9));
    // A tile takes its size plus the gap: 90 + 10 = 100 pixels across, so four fit into 400, and
    // 60 + 8 = 68 down, the item height expected below.
    m_spList->SetTileSize(SIZE{90, 60}, SIZE{10, 8});
    m_spList->InsertColumn(u"A", 0, HDF_LEFT, 100);
    m_spList->SetItemCount(9);
    Settle();
    EXPECT_EQ(LV_VIEW_ICON, ::SendMessageW(m_spList->GetHwnd(), LVM_GETVIEW, 0, 0));
    // The column inserted above does not count in icon mode.
    EXPECT_EQ(0, m_spList->HasColumns());
    EXPECT_EQ(4, m_spList->GetColumns()) << "400 / (90 + 10) tiles a row";
    EXPECT_EQ(68, m_spList->GetItemByIndex(0)->GetHeight());
    EXPECT_EQ(90, m_spList->GetTileSize().cx);
    EXPECT_EQ(m_spList->GetClientRect().top, m_spList->GetItemsArea().top) << "no header strip";
}

TEST_F(ListCtrlTestFixture, CheckBoxStylesBuildTheGlyphStrip)
{
    CreateList({100});
    EXPECT_EQ(nullptr, m_spList->GetImageList(kVXListImagesCheckBoxes));
    // The check boxes come from the extended style and the rest from the list style, so both are
    // set before the strip is looked for.
    m_spList->listViewExStyle = LVS_EX_CHECKBOXES;
    m_spList->SetListStyle(LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    const HIMAGELIST hStrip = m_spList->GetImageList(kVXListImagesCheckBoxes);
    ASSERT_NE(nullptr, hStrip);
    EXPECT_EQ(3, ImageList_GetImageCount(hStrip));
    EXPECT_EQ(1, m_spList->GetSingleSelect());
    EXPECT_EQ(0, m_spList->showHeader);
    // Switching the checks off drops the strip, and ImageListsChanged must still succeed without
    // one.
    m_spList->SetShowChecks(0);
    EXPECT_EQ(nullptr, m_spList->GetImageList(kVXListImagesCheckBoxes));
    EXPECT_EQ(1, m_spList->ImageListsChanged());
}

namespace {

// Where the list asks for its empty text.
class CEmptyTextList : public VXListCtrl {
public:
    // Keeps the rectangle instead of painting, so the test can compare it with the client area and
    // the header height.
    void PaintEmptyList(HDC /*hDC*/, const VXRect& rc) override { m_rcEmpty = rc; }
    int HeaderHeight() const { return m_nHeaderHeight; }
    VXRect m_rcEmpty;
};

class EmptyListFixture : public CListCtrlTestFixture<CEmptyTextList> {};

} // namespace

TEST_F(EmptyListFixture, TheEmptyTextStartsBelowTheColumnHeader)
{
    CreateList({300});
    VXPaintImage image;
    ASSERT_TRUE(image.SetSize(400, 400));
    // The background is painted straight into a bitmap. The list has a column but no rows, which
    // makes it ask for the empty text.
    m_spList->PaintListBackground(image.GetDC(), m_spList->GetClientRect());
    const VXRect rcClient = m_spList->GetClientRect();
    ASSERT_GT(m_spList->HeaderHeight(), 0) << "a report list shows its header";
    EXPECT_EQ(rcClient.top + m_spList->HeaderHeight(), m_spList->m_rcEmpty.top);
    EXPECT_EQ(rcClient.bottom, m_spList->m_rcEmpty.bottom);
}
