/*
 * Drives a report list control through window messages and injected input, then compares its
 * selection, scroll position, drawn rows, menu calls and parent notices with exact expectations.
 * Tests build a list of a given length, act on it, and let queued work finish with Settle or Pump
 * before they read its state. The list under test logs the rows it draws, so painting can be
 * checked by row index. Where timing matters, the fixture's clock is moved by hand instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "ListsTestSupport.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Drawing.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"

namespace {

// Counts pass-1 draws and offers a thread count and a menu hook.
class CReportTestList : public VXReportCtrl {
public:
    // The count comes from a plain field, so a test can render the same list first with one thread
    // and then with four.
    int GetDrawThreadCount() override { return m_nThreads; }
    int DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint) override
    {
        // Only pass 1 is logged, so a row that is drawn in several passes still appears once per
        // paint.
        if (nPass == 1) {
            // With m_nThreads above 1 this can run on several threads at once, and an unguarded
            // push_back would corrupt the vector. The lock ends before the base call, so the
            // drawing itself is not serialised.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_anDrawn.push_back(pItem->m_nVisibleIndex);
        }
        return VXReportCtrl::DrawItem(nPass, pItem, paint);
    }

    int m_nThreads = 1;
    std::mutex m_mutex;
    // Visible row indexes in the order they were drawn. It grows from paint to paint until a test
    // clears it.
    std::vector<int> m_anDrawn;
};

class ReportCtrlTest : public lists_test::CListsTestFixture<CReportTestList> {};

// The row count is large enough to push the scroll range past 65535, the most that 16 bits can
// hold. A position cut to 16 bits anywhere on the way would come out at 65535 or less and fail the
// checks.
TEST_F(ReportCtrlTest, EndPageDownAndThumbDragLandExactlyBeyondSixteenBits)
{
    CreateList(100000);
    VXScrollBar& bar = m_spList->ScrollBars().Vertical();
    ASSERT_TRUE(IsWindowVisible(bar.GetHwnd()));
    ASSERT_GT(m_spList->GetMaxScrollY(), 65535);

    SetFocus(m_spList->GetHwnd());
    Key(VK_END);
    Settle();
    EXPECT_EQ(SelectedRows(), std::vector<int>{99999});
    const VXItemRect rcLast = m_spList->GetItemRect(Row(99999), 1, 1, 0);
    // Both edges are checked, so the last row must be wholly inside the items area and not just
    // partly scrolled in.
    EXPECT_GE(rcLast.top, 0);
    EXPECT_LE(rcLast.bottom, m_spList->GetItemsArea().bottom);
    EXPECT_GT(m_spList->GetScrollY(), 65535);
    EXPECT_EQ(bar.GetPos(), m_spList->GetScrollY());

    Key(VK_HOME);
    Settle();
    EXPECT_EQ(m_spList->GetScrollY(), 0);
    Key(VK_NEXT);
    Settle();
    const int nPage = m_spList->GetPageRows();
    ASSERT_GT(nPage, 1);
    // Home left row 0 selected, so one page down lands on the row whose index equals the page
    // size: with 20 rows to a page, row 20.
    EXPECT_EQ(SelectedRows(), std::vector<int>{nPage});

    // Drag the handle to the middle of the track: the view follows the bar's own position.
    RECT rcBar{};
    GetWindowRect(bar.GetHwnd(), &rcBar);
    // The handle rectangle is relative to the bar while the injected mouse uses screen
    // coordinates, hence the added rcBar.top. The extra 2 pixels put the press inside the handle
    // and not on its edge.
    const VXRect rcHandle = bar.GetHandleRect();
    const int x = rcBar.left + (rcBar.right - rcBar.left) / 2;
    CInputInjector::MoveMouse(x, rcBar.top + rcHandle.top + 2);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    CInputInjector::MoveMouse(x, rcBar.top + (rcBar.bottom - rcBar.top) / 2);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Settle();
    EXPECT_GT(bar.GetPos(), 65535);
    EXPECT_EQ(m_spList->GetScrollY(), bar.GetPos());
    // One pixel of the track stands for many scroll units, so the position is compared as a share
    // of the range, with some leeway for rounding and the grab point.
    EXPECT_NEAR(static_cast<double>(bar.GetPos()) / m_spList->GetMaxScrollY(), 0.5, 0.02);
}

TEST_F(ReportCtrlTest, PaintDrawsOnlyRowsMeetingThePaintRectangle)
{
    CreateList(1000, 300, 400);
    // Rows drawn while the list was being created would otherwise be counted too.
    m_spList->m_anDrawn.clear();
    InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
    // UpdateWindow delivers the paint message before it returns, so the log can be read at once
    // without pumping.
    UpdateWindow(m_spList->GetHwnd());
    const int nRowHeight = static_cast<int>(Row(0)->m_rect.Height());
    // Rounds up to count a partly visible last row: at 18 pixels a row, (400 + 17) / 18 gives 23.
    // The checks allow one row either way.
    const int nVisible = (400 + nRowHeight - 1) / nRowHeight;
    EXPECT_GE(static_cast<int>(m_spList->m_anDrawn.size()), nVisible - 1);
    EXPECT_LE(static_cast<int>(m_spList->m_anDrawn.size()), nVisible + 1);

    // A strip across rows 3 and 4 only.
    m_spList->m_anDrawn.clear();
    // The strip stays one pixel inside the outer edges of the two rows, so that rows 2 and 5 are
    // not touched. With 20 pixel rows it runs from 61 to 99, while row 3 starts at 60 and row 4
    // ends at 100.
    const RECT rcStrip{0, nRowHeight * 3 + 1, 100, nRowHeight * 5 - 1};
    InvalidateRect(m_spList->GetHwnd(), &rcStrip, FALSE);
    UpdateWindow(m_spList->GetHwnd());
    EXPECT_EQ(m_spList->m_anDrawn, (std::vector<int>{3, 4}));
}

TEST_F(ReportCtrlTest, PaintIsSkippedInsideABatch)
{
    CreateList(10);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 400));
    // The batch lasts as long as this object, so it has to be alive when PaintContent is called on
    // the next line.
    VXItemViewUpdate update(*m_spList);
    EXPECT_FALSE(m_spList->PaintContent(dc, VXRect(0, 0, 300, 400), VXPoint()));
}

TEST_F(ReportCtrlTest, PaintThreadWorkersGiveTheSamePixelsAsOneThread)
{
    CreateList(200, 240, 160);
    // A selected row, check boxes and one checked row give the pixel comparison more than plain
    // text to cover.
    m_spList->SelectItem(Row(2), 0, 1, 0, 0);
    m_spList->SetShowChecks(1);
    m_spList->SetCheckState(Row(1), 1);
    Settle();
    const auto render = [&](int nThreads) {
        m_spList->m_nThreads = nThreads;
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(240, 160));
        EXPECT_TRUE(m_spList->PaintContent(dc, VXRect(0, 0, 240, 160), VXPoint(-1, -1)));
        std::vector<COLORREF> aPixels;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                aPixels.push_back(GetPixel(dc.GetDC(), x, y));
        return aPixels;
    };
    const std::vector<COLORREF> aOne = render(1);
    const std::vector<COLORREF> aFour = render(4);
    EXPECT_EQ(aOne, aFour);
    // Something was drawn: the selected row differs from the background.
    EXPECT_NE(aOne[static_cast<size_t>(Row(2)->m_rect.top + 2) * 240 + 200], aOne[static_cast<size_t>(150) * 240]);
}

TEST_F(ReportCtrlTest, TypeAheadJoinsKeysWithin999MillisecondsAndRestartsAt1000)
{
    CreateList(0);
    {
        VXItemViewUpdate update(*m_spList);
        // The rows keep this order: alpha 0, bravo 1, bro 2, brz 3, bz 4. The expected selections
        // below are these indexes.
        for (const char16_t* sz : {u"alpha", u"bravo", u"bro", u"brz", u"bz"})
            m_spList->InsertItemWithText(nullptr, sz);
    }
    Settle();
    SetFocus(m_spList->GetHwnd());
    const auto type = [&](char16_t ch) {
        CInputInjector::Character(ch);
        Pump();
    };
    type(u'b');
    EXPECT_EQ(m_spList->GetTypeAheadText(), CWString(u"b"));
    Clock().Advance(999);
    type(u'r');
    EXPECT_EQ(m_spList->GetTypeAheadText(), CWString(u"br"));
    // Row 1, bravo, still matches the longer text, so the selection does not move on to bro.
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    Clock().Advance(1000);
    type(u'b');
    EXPECT_EQ(m_spList->GetTypeAheadText(), CWString(u"b"));
    // After the restart the text is a lone b. The search begins after row 1 and finds bro in row
    // 2.
    EXPECT_EQ(SelectedRows(), std::vector<int>{2}) << "a single key looks past the current item";
}

TEST_F(ReportCtrlTest, PressWithin10MillisecondsOfAClickIsDropped)
{
    CreateList(20);
    ClickRow(2);
    EXPECT_EQ(SelectedRows(), std::vector<int>{2});
    // Going past the double-click time keeps the next click from pairing with this one as a double
    // click.
    Clock().Advance(GetDoubleClickTime() + 1);
    ClickRow(5);
    EXPECT_EQ(SelectedRows(), std::vector<int>{5}) << "well after the click";
    Clock().Advance(GetDoubleClickTime() + 1);
    // Now a press 5 ms after a handled click.
    ClickRow(8);
    ASSERT_EQ(SelectedRows(), std::vector<int>{8});
    Clock().Advance(5);
    CInputInjector::MoveMouse(RowPoint(11).x, RowPoint(11).y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // The dropped press leaves no pressed item, so the release that follows has nothing to
    // complete and row 8 stays selected.
    EXPECT_EQ(m_spList->GetPressedItem(), nullptr);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_EQ(SelectedRows(), std::vector<int>{8});
}

TEST_F(ReportCtrlTest, ContextMenuAtOneOneOpensAtTheFirstSelectedRowWithAllSelectedRows)
{
    CreateList(30);
    std::vector<int> anMenuRows;
    POINT ptMenu{};
    int nMenus = 0;
    // Runs while the list is opening its menu, which is why IsMenuShowing is true in here and
    // false again after the message returns. Rows are appended, so anMenuRows must be cleared
    // before a second menu.
    m_spList->itemMenu = [&](const VXItemList& items, POINT pt, VXReportCtrl& list) {
        ++nMenus;
        for (VXViewItem* p : items)
            anMenuRows.push_back(p->m_nVisibleIndex);
        ptMenu = pt;
        EXPECT_TRUE(list.IsMenuShowing());
        return 1;
    };
    {
        VXItemViewUpdate update(*m_spList);
        for (int n : {4, 6, 9})
            m_spList->SelectItem(Row(n), 1, 1, 0, 0);
    }
    Settle();
    SendMessageW(m_spList->GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_spList->GetHwnd()), MAKELPARAM(1, 1));
    Pump();
    ASSERT_EQ(nMenus, 1);
    EXPECT_EQ(anMenuRows, (std::vector<int>{4, 6, 9}));
    const VXItemRect rc = m_spList->GetItemRect(Row(4), 1, 1, 0);
    // The menu point comes from row 4 and not from the 1,1 in the message: 4 pixels in from its
    // left edge at half its height, turned into screen coordinates. A row from 72 to 90 gives y
    // 81.
    POINT ptExpected{static_cast<LONG>(rc.left + 4), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    ClientToScreen(m_spList->GetHwnd(), &ptExpected);
    EXPECT_EQ(ptMenu.x, ptExpected.x);
    EXPECT_EQ(ptMenu.y, ptExpected.y);
    EXPECT_FALSE(m_spList->IsMenuShowing());
    EXPECT_EQ(m_spList->GetMenuItemIndex(), -1);

    // A right click on an unselected row selects it alone and the menu gets it alone.
    anMenuRows.clear();
    const POINT pt = RowPoint(12);
    CInputInjector::Click(pt.x, pt.y, EMouseButton::Right);
    Pump();
    EXPECT_EQ(anMenuRows, std::vector<int>{12});
}

TEST_F(ReportCtrlTest, ListCommandsAndTheirAvailability)
{
    CreateList(6);
    m_spList->SelectItem(Row(1), 0, 1, 0, 0);
    struct SCase {
        // A negative id asks whether the command is available and leaves the selection alone; the
        // same id without the sign carries it out.
        int nCommand;
        LRESULT nResult;
        std::vector<int> anSelected;
        const char* szWhy;
    };
    // The cases share one list and must run in this order, as each starts from the selection the
    // one before left: row 1 inverted gives the other five, then none, then all six.
    const SCase kCases[] = {
        {-21002, 1, {1}, "select all is available and changes nothing"},
        {-21015, 1, {1}, "select none is available"},
        {21003, 1, {0, 2, 3, 4, 5}, "invert"},
        {21015, 1, {}, "select none"},
        {21002, 1, {0, 1, 2, 3, 4, 5}, "select all"},
        {12345, 0, {0, 1, 2, 3, 4, 5}, "another command is not handled"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(SendMessageW(m_spList->GetHwnd(), WM_HVCOMMAND, static_cast<WPARAM>(c.nCommand), 0), c.nResult);
        EXPECT_EQ(SelectedRows(), c.anSelected);
    }
}

TEST_F(ReportCtrlTest, NoticesReachTheParent)
{
    CreateList(6);
    ClickRow(3);
    ASSERT_FALSE(m_spParent->m_anNotices.empty());
    // Only the first notice is pinned here, as a click may bring others after it. The clears that
    // follow allow the later checks to demand one exact notice.
    EXPECT_EQ(m_spParent->m_anNotices.front(), kVXListNoticeSelection);
    m_spParent->m_anNotices.clear();
    SetFocus(m_spList->GetHwnd());
    Key(VK_RETURN);
    EXPECT_EQ(m_spParent->m_anNotices, std::vector<UINT>{kVXListNoticeActivate});
    m_spParent->m_anNotices.clear();
    SetFocus(m_spParent->GetHwnd());
    Pump();
    EXPECT_EQ(m_spParent->m_anNotices, std::vector<UINT>{kVXListNoticeFocusLost});
}

TEST_F(ReportCtrlTest, WheelScrollsByTheBarsLineStep)
{
    CreateList(1000);
    VXScrollBar& bar = m_spList->ScrollBars().Vertical();
    const POINT pt = RowPoint(3);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::Wheel(-240);
    Settle();
    // A wheel value of -240 is two notches of 120 downwards, and each notch counts for three line
    // steps. A line step of 20 would give 2 * 3 * 20 = 120.
    EXPECT_EQ(m_spList->GetScrollY(), 2 * 3 * bar.lineStep);
    EXPECT_EQ(bar.GetPos(), m_spList->GetScrollY());
}

} // namespace

TEST_F(ReportCtrlTest, CreateInPlaceOfTakesThePlaceholdersPlaceAndId)
{
    const HWND hParent = m_spParent->GetHwnd();
    // Without a child of that id the call returns 0 and makes no window, so the same list object
    // can be used for the second attempt.
    EXPECT_EQ(0, m_spList->CreateInPlaceOf(VXWndRef::FromWnd(m_spParent.get()), 1876, 0)) << "no placeholder";
    EXPECT_FALSE(m_spList->IsWindow());

    const HWND hPlace = MakeForeign(WS_CHILD | WS_VISIBLE, hParent, RECT{20, 30, 220, 230});
    SetWindowLongW(hPlace, GWL_ID, 1876);
    ASSERT_EQ(1, m_spList->CreateInPlaceOf(VXWndRef::FromWnd(m_spParent.get()), 1876, 1));
    Settle();
    EXPECT_EQ(m_spList->GetHwnd(), GetDlgItem(hParent, 1876));
    // The placeholder gives up its id and is hidden but not destroyed. Had it kept 1876,
    // GetDlgItem could find two children with one id.
    EXPECT_EQ(0, GetWindowLongW(hPlace, GWL_ID));
    EXPECT_FALSE(IsWindowVisible(hPlace));
    EXPECT_TRUE(IsWindowVisible(m_spList->GetHwnd()));
    EXPECT_EQ(VXRect(20, 30, 220, 230), VXWndRef::FromWnd(m_spList.get()).GetRectInParent());
    // The 1 passed as the last argument of CreateInPlaceOf shows up here.
    EXPECT_EQ(1, m_spList->clientEdge);
}
