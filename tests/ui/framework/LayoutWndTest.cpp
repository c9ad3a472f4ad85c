/*
 * Checks how a layout window sizes its children and places them in rows and columns. The children
 * report a fixed ideal size, the placement calls consume a shared layout rectangle from the top or
 * the left, and the tests read back both the child rectangles and the area left over. Further
 * tests cover the height gathered by a measuring scope, the conversion from client to window size,
 * and when a resize leads to a new layout pass.
 */
#include "ui/framework/LayoutWnd.h"

#include "KitTestSupport.h"
#include "system/tools/Image.h"

namespace {

class LayoutWndTest : public kit_test::CKitTest {};

// A kit child that states its own size.
class CLayoutSizedChild : public VXWnd {
public:
    // A component of -1 states no preference; a row then gives the child the width that is left.
    // Tests set the size before placing the child, because placement is what reads it.
    VXSize GetIdealSize() override { return m_size; }
    VXSize m_size{-1, -1};
};

struct SLayoutHeightCase {
    const char16_t* szClass;
    const char16_t* szText;
    LONG nStyle;
    int nExpected; // -2: the skin frame height, -3: one text line plus 2
    const char* szWhy;
};

TEST_F(LayoutWndTest, IdealHeightFollowsTheClassAndStyle)
{
    // Expected heights are built from live measurements, so the table holds for whatever font and
    // skin are in use. Only the differences, such as the 6 extra pixels of a sunken static, are
    // fixed.
    const int nLine = TextLinesHeight(1);
    const int nTextLine = MeasureWindowText(u"Name", nullptr, 0, 200).cy;
    const SLayoutHeightCase kCases[] = {
        {u"Static", u"", 0x10, 2, "an etched line is two pixels"},
        {u"static", u"Name", 0x1000, nTextLine + 6, "a sunken static is six taller than its text"},
        {u"Static", u"Name", 0, nTextLine, "a plain static is its text"},
        {u"Button", u"Check", 3, nLine + 2, "an auto check box is one line plus two"},
        {u"BUTTON", u"3", 6, nLine + 2, "auto three-state too"},
        {u"Button", u"Push", 0, GetSkinFrameHeight(), "a push button takes the frame height"},
        {u"Button", u"Radio", 9, GetSkinFrameHeight(), "so does a radio button"},
        {u"Vantrel Radio Class", u"r", 0, nLine + 2, "kit radios are check-like"},
        {u"Vantrel Static Class", u"x", 0, -1, "a kit static without its object has no rule"},
        {u"ComboBox", u"", 0, GetSkinFrameHeight(), "a combo box takes the frame height"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Class names match in any case, as the Static and BUTTON rows show. No window is passed,
        // so the answer rests on class, text and style; -1 means that no rule applies.
        EXPECT_EQ(c.nExpected, IdealHeightByClass(c.szClass, c.szText, c.nStyle, nullptr, 200, nullptr));
    }
    EXPECT_GE(GetSkinFrameHeight(), 23);
    // Even an empty caption gets the minimum width.
    EXPECT_GE(GetSkinFrameWidth(u""), 75);
}

TEST_F(LayoutWndTest, PlacementsCutRowsColumnsAndLeaveTheMargin)
{
    VXLayoutWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 300, 200)));
    CLayoutSizedChild a, b, c;
    for (auto* p : {&a, &b, &c})
        ASSERT_TRUE(VXWnd::CreateChildWindow(p, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, VXRect(),
                                             VXWndRef::FromWnd(&parent)));
    a.m_size = VXSize(500, 20);
    b.m_size = VXSize(40, 30);
    c.m_size = VXSize(400, 10);

    VXLayoutRect area;
    area.Init(0, 0, 100, 200);
    // The ideal width of 500 is cut to the 100 available. The row takes 20 pixels of height and a
    // gap of 8, so the next one starts at 28.
    parent.PlaceChild(area, -1, VXWndRef::FromWnd(&a), VXLayoutWnd::EWidth::Ideal);
    parent.PlaceChild(area, -1, VXWndRef::FromWnd(&b), VXLayoutWnd::EWidth::Ideal);
    EXPECT_EQ(VXRect(0, 0, 100, 20), a.GetWindowRectInParent()) << "clamped to the remaining width";
    EXPECT_EQ(VXRect(0, 28, 40, 58), b.GetWindowRectInParent()) << "8 pixels between rows";
    // 28 + 30 for the second row, plus the gap of 8. The gap is taken after the last row as well.
    EXPECT_EQ(66, area.GetArea(1).top);

    parent.PlaceChildLeft(area, 4, VXWndRef::FromWnd(&c));
    EXPECT_EQ(400, c.GetWindowRectInParent().Width()) << "a side column keeps its whole ideal width";
    // Unlike a row, the column is not clamped: the left edge moves past 400 while the right edge
    // stays at 100, so the free area is inverted from here on.
    EXPECT_GT(area.GetArea(1).left, area.GetArea(1).right);

    // Height 0 makes the row a no-op. The child gets an empty rectangle and neither the row nor
    // its gap is taken from the area.
    b.m_size = VXSize(-1, 0);
    parent.PlaceChildRow(area, -1, VXWndRef::FromWnd(&b));
    EXPECT_EQ(VXRect(), b.GetWindowRectInParent()) << "a child without height is parked";
    EXPECT_EQ(66, area.GetArea(1).top) << "and the area is left alone";
}

TEST_F(LayoutWndTest, LabeledRowUsesTheWiderOfColumnAndLabel)
{
    VXLayoutWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 300, 200)));
    CLayoutSizedChild label, control;
    for (auto* p : {&label, &control})
        ASSERT_TRUE(VXWnd::CreateChildWindow(p, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, VXRect(),
                                             VXWndRef::FromWnd(&parent)));
    label.m_size = VXSize(60, 10);
    control.m_size = VXSize(-1, 30);
    VXLayoutRect area;
    area.Init(0, 0, 300, 200);
    // The label wants 60 and the column offers 40, so 60 wins and the control starts at 60 + 8 =
    // 68. The control's 30 pixels set the row height, and the label of 10 is centred in it at (30
    // - 10) / 2 = 10.
    parent.PlaceLabeledRow(area, -1, VXWndRef::FromWnd(&label), 40, VXWndRef::FromWnd(&control));
    EXPECT_EQ(VXRect(0, 10, 60, 20), label.GetWindowRectInParent());
    EXPECT_EQ(VXRect(68, 0, 300, 30), control.GetWindowRectInParent());
    // Row height 30 plus the gap of 8.
    EXPECT_EQ(38, area.GetArea(1).top);
}

TEST_F(LayoutWndTest, HeightScopeAddsWhatTheRowsUsed)
{
    VXLayoutWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 300, 200)));
    CLayoutSizedChild a, b;
    for (auto* p : {&a, &b})
        ASSERT_TRUE(VXWnd::CreateChildWindow(p, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, VXRect(),
                                             VXWndRef::FromWnd(&parent)));
    a.m_size = VXSize(-1, 20);
    b.m_size = VXSize(-1, 30);
    {
        VXLayoutHeightScope scope(&parent);
        parent.GetMeasureArea(scope, 200);
        parent.PlaceChildRow(scope, 8, VXWndRef::FromWnd(&a));
        parent.PlaceChildRow(scope, 8, VXWndRef::FromWnd(&b));
    }
    // 20 + 8 + 30. The gap behind the last row is not part of the height, although placing rows
    // one by one does move the area past it.
    EXPECT_EQ(58, parent.idealSize.cy);
    EXPECT_GE(parent.idealSize.cx, 216);
}

TEST_F(LayoutWndTest, ClientToWindowSizeMeasuresTheFrame)
{
    VXLayoutWnd bordered;
    ASSERT_TRUE(CreateTop(&bordered, VXRect(0, 0, 100, 100), true, WS_POPUP | WS_BORDER));
    const VXRect rcWindow = bordered.GetWindowRect();
    const VXRect rcClient = bordered.GetClientRect();
    // The border thickness is taken from the live window, because it depends on the system
    // metrics.
    const int nFrameX = rcWindow.Width() - rcClient.Width();
    const int nFrameY = rcWindow.Height() - rcClient.Height();
    EXPECT_EQ(VXSize(300 + nFrameX, 200 + nFrameY), bordered.ClientToWindowSize(VXSize(300, 200), false));
    // The margin adds 8 on each side, hence 16 more in both directions.
    EXPECT_EQ(VXSize(316 + nFrameX, 216 + nFrameY), bordered.ClientToWindowSize(VXSize(300, 200), true));
    // Without a real border the two comparisons above would also pass for a conversion that
    // ignores the frame.
    EXPECT_GT(nFrameX, 0);
}

// Lays out one child as a full row; counts the passes.
class CLayoutRowWnd : public VXLayoutWnd {
public:
    void LayoutChildren(VXLayoutRect& area) override
    {
        ++m_nPasses;
        // The spacing arrives already set to 8, so an override can place rows with -1 and get the
        // usual gap.
        EXPECT_EQ(8, area.spacing);
        // A pass can run before a test has assigned the child.
        if (m_pChild)
            PlaceChildRow(area, -1, VXWndRef::FromWnd(m_pChild));
    }
    int m_nPasses = 0;
    VXBasicWnd* m_pChild = nullptr;
};

TEST_F(LayoutWndTest, ResizingLaysTheChildrenOutAgain)
{
    CLayoutRowWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 300, 200), true, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
    CLayoutSizedChild child;
    ASSERT_TRUE(VXWnd::CreateChildWindow(&child, u"", kit_test::kKitClass, WS_CHILD | WS_VISIBLE, VXRect(),
                                         VXWndRef::FromWnd(&parent)));
    child.m_size = VXSize(-1, 25);
    // Assigned after the child has its size, so the pass caused by the move below finds both
    // ready.
    parent.m_pChild = &child;
    parent.MoveToRect(VXRect(0, 0, 250, 120));
    EXPECT_EQ(VXRect(0, 0, 250, 25), child.GetWindowRectInParent());
    EXPECT_TRUE(parent.GetStyle() & WS_CLIPCHILDREN) << "the style comes back after the invalidation";

    // Compared relative to this value, because the number of passes so far depends on how many the
    // creation and the first move caused.
    const int nPasses = parent.m_nPasses;
    parent.MoveToRect(VXRect(0, 0, 0, 120));
    EXPECT_EQ(nPasses, parent.m_nPasses) << "a window without width keeps its children";
    // A forced recalculation runs a pass even at the zero width that made the resize skip it.
    parent.RecalcLayout(true);
    EXPECT_EQ(nPasses + 1, parent.m_nPasses);
}

} // namespace
