/*
 * Checks a label that draws a separator line after its text: the text rectangle is only as wide as
 * the text, and the line starts four pixels past it and runs to the label's right edge.
 */
#include "ui/framework/controls/StaticText.h"

#include "platform/gdi/Drawing.h"
#include "ui/framework/KitTestSupport.h"

namespace {

class StaticTextTestFixture : public kit_test::CKitTest {};

TEST_F(StaticTextTestFixture, TextBoundsAndTheSeparatorStartFourPixelsAfterTheText)
{
    kit_test::CRecordingWnd parent;
    ASSERT_TRUE(CreateTop(&parent, VXRect(0, 0, 300, 100)));
    VXStatic label;
    ASSERT_TRUE(label.Create(VXWndRef::FromWnd(&parent), u"Artist", 5));
    label.separatorLine = true;
    label.MoveToRect(VXRect(10, 10, 250, 40));
    Pump();
    EXPECT_EQ(5, GetWindowLongPtrW(label.GetHwnd(), GWL_ID));
    EXPECT_EQ(0, label.textRect.left);
    EXPECT_GT(label.textRect.right, 0);
    EXPECT_LT(label.textRect.right, 100);
    // The frame's dark edge starts 4 pixels after the text, centred vertically.
    HDC hDC = label.GetDrawContext().GetDC();
    ASSERT_NE(nullptr, hDC);
    label.PaintToDC(nullptr, VXRect());
    const int y = (30 - 2) / 2;
    const int x = label.textRect.right + 4;
    EXPECT_EQ(GetPixel(hDC, x, y), GetPixel(hDC, 239, y));
    EXPECT_NE(GetPixel(hDC, x - 2, y), GetPixel(hDC, x, y)) << "nothing between the text and the line";
    label.Destroy();
    parent.Destroy();
}

} // namespace
