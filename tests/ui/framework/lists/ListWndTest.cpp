/*
 * Checks a VXToolTipListCtrl: binding, drawing and animating row presenters, its font and
 * background, and its two kinds of tooltips. The presenter tests set a counting factory and
 * presentersEnabled, then call UpdatePresenters, and read from the row's presenter what the list
 * did with it. The tooltip tests bring the pointer over a row, step the clock past the tip's delay
 * and look at the tip's window. Time is moved with Clock().Advance and followed by Pump, so that
 * due timers are handled.
 */
#include <gtest/gtest.h>

#include "../SkinItemTestSupport.h"
#include "ListsTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Cursor.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/lists/ToolTipListCtrl.h"

namespace {

// Draws nothing. It counts the calls and keeps their last values, so a test can tell when a row's
// presenter was placed, drawn or animated.
class CListWndTestPresenter : public VXListPresenter {
public:
    void Place(int l, int t, int r, int b, int nIndex) override
    {
        m_rc = VXRect(l, t, r, b);
        m_nIndex = nIndex;
        ++m_nPlaced;
    }
    void Draw(HDC, bool bHighlighted, bool) override
    {
        ++m_nDrawn;
        m_bHighlighted = bHighlighted;
    }
    VXRect GetRect() const override { return m_rc; }
    void Animate(VXPoint, bool, uint32_t nElapsed) override { m_nElapsed += nElapsed; }
    // Only a presenter placed on row 1 names a cursor; null means it has none to offer.
    LPCWSTR GetCursorName(VXPoint) override { return m_nIndex == 1 ? IDC_HAND : nullptr; }

    VXRect m_rc;
    // Starts as something no row index can be, so that finding 0 later proves Place ran.
    int m_nIndex = -2;
    int m_nPlaced = 0;
    int m_nDrawn = 0;
    bool m_bHighlighted = false;
    uint32_t m_nElapsed = 0;
};

class CListWndTestFactory : public VXListPresenterFactory {
public:
    std::unique_ptr<VXListPresenter> CreatePresenter() override
    {
        ++m_nCreated;
        return std::make_unique<CListWndTestPresenter>();
    }
    // Tells reused presenters from new ones: reuse leaves the count as it was.
    int m_nCreated = 0;
};

// Items with a chosen desired width, for the cut-off test.
class CListWndWideItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    // Ignores both arguments; the test alone decides how much width the text asks for.
    int GetDesiredWidth(bool, bool) override { return m_nDesired; }
    int m_nDesired = 0;
};

class ListWndTest : public lists_test::CListsTestFixture<VXToolTipListCtrl> {
protected:
    CListWndTestPresenter* PresenterOf(int nRow)
    {
        // The cast holds because m_factory is the only factory these tests set. A row without a
        // bound presenter gives null.
        return static_cast<CListWndTestPresenter*>(m_spList->GetPresenter(Row(nRow)));
    }
    CListWndTestFactory m_factory;
};

TEST_F(ListWndTest, PresentersBindToRowsInViewAndRecycle)
{
    CreateList(500);
    m_spList->presenterFactory = &m_factory;
    m_spList->presentersEnabled = 1;
    // With 1 the rows in view are bound although nothing has scrolled; the calls with 0 below
    // rebind after a scroll only.
    m_spList->UpdatePresenters(1);
    const int nBound = m_spList->GetBoundPresenterCount();
    ASSERT_GT(nBound, 5);
    ASSERT_NE(PresenterOf(0), nullptr);
    EXPECT_EQ(PresenterOf(0)->m_nIndex, 0);
    EXPECT_EQ(m_spList->GetPresenter(Row(400)), nullptr);

    const int nPlaced = PresenterOf(1)->m_nPlaced;
    EXPECT_EQ(m_spList->UpdatePresenters(0), 0) << "no scroll, no rebinding";
    EXPECT_EQ(PresenterOf(1)->m_nPlaced, nPlaced);
    m_spList->Invalidate();
    EXPECT_EQ(PresenterOf(1)->m_nPlaced, nPlaced + 1) << "Invalidate always rebinds";

    // Taken before the jump to row 200. The presenters of the rows left behind have to serve the
    // new rows, so this count may not rise.
    const int nCreated = m_factory.m_nCreated;
    m_spList->SetScrollPosition(-1, Row(200)->m_rect.top);
    m_spList->UpdatePresenters(0);
    EXPECT_EQ(m_factory.m_nCreated, nCreated) << "presenters of rows that left are reused";
    EXPECT_EQ(m_spList->GetPresenter(Row(0)), nullptr);
    EXPECT_NE(m_spList->GetPresenter(Row(201)), nullptr);

    m_spList->presentersEnabled = 0;
    // The update after switching off has to drop the free presenters along with the bound ones.
    m_spList->UpdatePresenters(1);
    EXPECT_EQ(m_spList->GetBoundPresenterCount(), 0);
    EXPECT_EQ(m_spList->GetFreePresenterCount(), 0);
}

TEST_F(ListWndTest, APresenterNamingACursorShowsIt)
{
    CreateList(10);
    m_spList->presenterFactory = &m_factory;
    m_spList->presentersEnabled = 1;
    m_spList->UpdatePresenters(1);
    const auto shapeOverRow = [&](int nRow) {
        const POINT pt = RowPoint(nRow);
        CInputInjector::MoveMouse(pt.x, pt.y);
        Pump();
        // Set to the arrow first, so that a hand left over from another row cannot pass for this
        // row's answer. The WM_SETCURSOR sent next carries the hit test in the low word and the
        // mouse message in the high word.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        SendMessageW(m_spList->GetHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(m_spList->GetHwnd()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursorShape(GetCursor());
    };
    EXPECT_EQ(shapeOverRow(1), ECursorShape::Hand);
    EXPECT_EQ(shapeOverRow(3), ECursorShape::Arrow) << "a presenter without a cursor leaves the kit's";
}

TEST_F(ListWndTest, PresentersDrawInPassOneAndAnimateOnTheirTimer)
{
    CreateList(20);
    m_spList->presenterFactory = &m_factory;
    m_spList->presentersEnabled = 1;
    m_spList->SelectItem(Row(2), 0, 1, 0, 0);
    m_spList->UpdatePresenters(1);
    Settle();
    ASSERT_NE(PresenterOf(2), nullptr);
    // Earlier paints have counted already, so the count starts again at 0. InvalidateRect asks for
    // the paint, because the list's own Invalidate would also rebind the presenters.
    PresenterOf(2)->m_nDrawn = 0;
    InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
    UpdateWindow(m_spList->GetHwnd());
    EXPECT_EQ(PresenterOf(2)->m_nDrawn, 1) << "once a paint, not once a pass";
    EXPECT_TRUE(PresenterOf(2)->m_bHighlighted);
    EXPECT_FALSE(PresenterOf(3)->m_bHighlighted);

    SetTimer(m_spList->GetHwnd(), kVXListTimerPresenters, 50, nullptr);
    Clock().Advance(50);
    Pump();
    Clock().Advance(50);
    Pump();
    KillTimer(m_spList->GetHwnd(), kVXListTimerPresenters);
    // One of the two 50 ms steps is enough: a first tick that reports no elapsed time still lets
    // the sum reach 50.
    EXPECT_GE(PresenterOf(2)->m_nElapsed, 50u);
}

TEST_F(ListWndTest, FontSetsTheLineHeight)
{
    CreateList(3);
    EXPECT_GT(m_spList->lineHeight, 8);
    EXPECT_GT(m_spList->averageCharWidth, 2);
    EXPECT_NE(m_spList->GetFont(), nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(m_spList->GetHwnd(), WM_GETFONT, 0, 0)), m_spList->GetFont());
}

TEST_F(ListWndTest, BackgroundIsTheTreeSkinItemInTheTreeLookElseTheBackColour)
{
    CreateList(0);
    skin_item_test::CTestSkinning skinning;
    skinning.AddItem(u"Tree", u"Background", SIZE{8, 8}, 1);
    // Paints the list into a 300 by 400 context and reads the pixel at its middle. The list is
    // empty, so no row covers the background there.
    const auto paintedBackground = [&] {
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(300, 400));
        m_spList->PaintContent(dc, VXRect(0, 0, 300, 400), VXPoint(-1, -1));
        return GetPixel(dc.GetDC(), 150, 200);
    };
    m_spList->LoadSkin();
    EXPECT_EQ(m_spList->background.GetKind(), VXFillSpec::Color) << "the list look ignores the tree's item";
    EXPECT_EQ(paintedBackground(), m_spList->colours.back);
    // The look decides which background LoadSkin picks, so it is set before that call. The skin
    // item existed for the list look too, which painted the plain back colour.
    m_spList->treeLook = 1;
    m_spList->LoadSkin();
    EXPECT_EQ(m_spList->background.GetKind(), VXFillSpec::SkinItem);
    EXPECT_EQ(paintedBackground(), RGB(40, 80, 120));
    ASSERT_FALSE(skinning.drawn.empty());
    EXPECT_EQ(skinning.drawn.back().strItem, u"Background");
}

TEST_F(ListWndTest, TreeLookNeverShowsAHorizontalBar)
{
    CreateList(3);
    m_spList->treeLook = 1;
    m_spList->LoadSkin();
    EXPECT_EQ(m_spList->horizontalBarMode, 3);
    EXPECT_EQ(m_spList->CanScrollHorizontally(), 0);
}

TEST_F(ListWndTest, CellTextTooltipOnlyForCutOffText)
{
    CreateList(0);
    auto* pItem = new CListWndWideItem(m_spList.get());
    {
        VXItemViewUpdate update(*m_spList);
        m_spList->InsertItem(nullptr, pItem);
        pItem->SetText(u"a long title", 0);
    }
    // The update object's scope has ended, so the new item can be laid out before its cell is
    // measured.
    Settle();
    VXRect rcScreen;
    // Called for rcScreen alone: its width is the room the text has. With a room of 100, a desired
    // width of 100 would fit and 101 would count as cut off.
    m_spList->IsCellTextTruncated(pItem, 0, rcScreen);
    const int nTextWidth = rcScreen.Width();
    ASSERT_GT(nTextWidth, 0);
    pItem->m_nDesired = nTextWidth;
    EXPECT_EQ(m_spList->IsCellTextTruncated(pItem, 0, rcScreen), 0) << "fits";
    pItem->m_nDesired = nTextWidth + 1;
    EXPECT_EQ(m_spList->IsCellTextTruncated(pItem, 0, rcScreen), 1) << "one pixel too narrow";

    VXListToolTipSource* pSource = m_spList->GetTextToolTips();
    ASSERT_NE(pSource, nullptr);
    POINT pt = RowPoint(0);
    const uint64_t nKey = pSource->GetKey(VXPoint(pt.x, pt.y));
    ASSERT_NE(nKey, 0u);
    CWString strText;
    VXPaintImage* pImage = nullptr;
    EXPECT_EQ(pSource->GetContent(nKey, strText, pImage), 1);
    EXPECT_EQ(strText, CWString(u"a long title"));
    VXRect rcTip(0, 0, 50, 20);
    pSource->AdjustRect(nKey, rcTip);
    // The tip keeps its size of 50 by 20 and moves to 6 pixels left of and above the cell's text.
    EXPECT_EQ(rcTip, VXRect::FromOriginSize(rcScreen.left - 6, rcScreen.top - 6, 50, 20));
    // The row is as wide as the items area: the tip goes near the cursor.
    EXPECT_EQ(pSource->GetAnchorRect(nKey, VXPoint(pt.x, pt.y)), VXRect(pt.x, pt.y, pt.x + 1, pt.y + 1));
}

TEST_F(ListWndTest, ItemTooltipsComeAndGo)
{
    CreateList(3);
    ASSERT_NE(m_spList->GetItemToolTips(), nullptr);
    // The tip object exists once the list does, but its window is created only when the mouse
    // moves over the list.
    EXPECT_EQ(m_spList->GetItemToolTips()->Window().GetHwnd(), nullptr) << "a tip's window before the pointer came";
    ::SendMessageW(m_spList->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_NE(m_spList->GetItemToolTips()->Window().GetHwnd(), nullptr) << "no tip's window under the pointer";
    m_spList->EnableItemToolTips(0);
    EXPECT_EQ(m_spList->GetItemToolTips(), nullptr);
    m_spList->EnableItemToolTips(1);
    EXPECT_NE(m_spList->GetItemToolTips(), nullptr);
}

// A cut-off cell's tip, shown under the pointer, goes when the pointer leaves the list and when
// the list is hidden: nothing else would take it off the screen while the pointer stays put.
TEST_F(ListWndTest, CellTextTooltipGoesWhenThePointerLeavesOrTheListIsHidden)
{
    CreateList(0);
    auto* pItem = new CListWndWideItem(m_spList.get());
    {
        VXItemViewUpdate update(*m_spList);
        m_spList->InsertItem(nullptr, pItem);
        pItem->SetText(u"a long title", 0);
    }
    pItem->m_nDesired = 10000;
    Settle();
    VXListToolTipSource* pSource = m_spList->GetTextToolTips();
    ASSERT_NE(pSource, nullptr);
    // Each hover at a point of its own: a pointer that has not moved is not looked at again.
    int nHover = 0;
    auto hover = [&] {
        // Gives x offsets of 20, 24 and 28 for the three cases and 32 for the hover after them.
        const POINT pt = RowPoint(0, 20 + 4 * nHover++);
        CInputInjector::MoveMouse(pt.x, pt.y);
        Pump();
        ::SendMessageW(m_spList->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
        // 80 steps of 10 ms, each one pumped, so that a timer started by an earlier step can also
        // come due within the 800 ms.
        for (int n = 0; n < 800; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    };
    struct SGoneCase {
        UINT nMessage;
        WPARAM wParam;
        const char* szWhy;
    };
    // The messages are sent by hand: the window is not really hidden or disabled, so the next
    // hover works on the same list. The real ShowWindow comes last, because no hover follows it.
    const SGoneCase kCases[] = {
        {WM_MOUSELEAVE, 0, "the pointer left the list"},
        {WM_SHOWWINDOW, FALSE, "the list was hidden"},
        {WM_ENABLE, FALSE, "the list was disabled"},
    };
    for (const SGoneCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        hover();
        ASSERT_TRUE(pSource->Window().IsShown()) << "no tip over the cut-off cell";
        ::SendMessageW(m_spList->GetHwnd(), c.nMessage, c.wParam, 0);
        EXPECT_FALSE(pSource->Window().IsShown());
    }
    hover();
    ASSERT_TRUE(pSource->Window().IsShown());
    ::ShowWindow(m_spList->GetHwnd(), SW_HIDE);
    EXPECT_FALSE(pSource->Window().IsShown()) << "hiding the list leaves its tip on the screen";
}

// A list whose rows' tip says what the test makes it say.
class CListWndTipList : public VXToolTipListCtrl {
public:
    // The same text for each row. An empty text returns 0, which tells the list that there is no
    // tip.
    int GetItemToolTipText(VXViewItem*, int, CWString& strText, int) override
    {
        strText = m_strTip;
        return strText.IsEmpty() ? 0 : 1;
    }
    CWString m_strTip;
};

class ListWndItemTipTest : public lists_test::CListsTestFixture<CListWndTipList> {};

// A row's tip stays on the screen while the pointer rests on the row; what the row tells may
// change meanwhile (a download ends): the row repainted, the tip tells it too, or goes.
TEST_F(ListWndItemTipTest, AShownTipFollowsItsRowWhenTheRowIsRepainted)
{
    CreateList(3);
    m_spList->m_strTip = u"Click to cancel the download.";
    const POINT pt = RowPoint(1);
    CInputInjector::MoveMouse(pt.x, pt.y);
    Pump();
    ::SendMessageW(m_spList->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
    for (int n = 0; n < 800; n += 10) {
        Clock().Advance(10);
        Pump();
    }
    // Refers into the item tooltip object, so it holds only while item tooltips stay enabled.
    VXToolTipWnd& tip = m_spList->GetItemToolTips()->Window();
    ASSERT_TRUE(tip.IsShown()) << "no tip over the row";
    EXPECT_EQ(tip.GetShownText(), u"Click to cancel the download.");

    // No mouse input follows from here on, so the repaint is what has to bring the new text to the
    // tip.
    m_spList->m_strTip = u"Downloaded.";
    ::InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
    ::UpdateWindow(m_spList->GetHwnd());
    Pump();
    EXPECT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetShownText(), u"Downloaded.") << "the tip still tells what the row was";

    // GetItemToolTipText now returns 0, and the repaint has to take the tip off the screen.
    m_spList->m_strTip = CWString();
    ::InvalidateRect(m_spList->GetHwnd(), nullptr, FALSE);
    ::UpdateWindow(m_spList->GetHwnd());
    Pump();
    EXPECT_FALSE(tip.IsShown()) << "a row with nothing to tell keeps its old tip";
}

} // namespace
