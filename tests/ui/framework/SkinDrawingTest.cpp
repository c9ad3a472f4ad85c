/*
 * Checks the drawing helpers that choose between a skin item and a plain GDI look, together with
 * the metrics they share. Without a CTestSkinning object in scope the helpers find no engine;
 * declaring one installs it until the test ends, so the place of that declaration decides which
 * path runs. Skinned results are read from the engine's drawing record, plain ones from the pixels
 * of an image. The last tests cover the reusable offscreen image and an image item without a
 * picture.
 */
#include "ui/framework/SkinDrawing.h"

#include "KitTestSupport.h"
#include "platform/gdi/Text.h"
#include "platform/window/Monitors.h"
#include "SkinItemTestSupport.h"
#include "system/tools/Image.h"
#include "ui/framework/OffscreenImage.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinMetrics.h"

using skin_item_test::CTestSkinning;

namespace {

// Each test gets a new fixture object, so m_image has no size until the test calls SetSize.
class SkinDrawingTest : public kit_test::CKitTest {
protected:
    VXPaintImage m_image;
};

TEST_F(SkinDrawingTest, ASelectionPicksTheSkinFrameByItsState)
{
    CTestSkinning skin;
    skin.AddItem(u"List", u"Selection", SIZE{8, 8}, 4);
    ASSERT_TRUE(m_image.SetSize(40, 20));
    const struct {
        bool bSelected;
        bool bFocused;
        bool bHover;
        int nFrame;
    } kCases[] = {{true, true, false, 0}, {true, false, true, 1}, {false, true, true, 2}, {false, false, false, 3}};
    // Selected with focus gives frame 0 and selected without it frame 1, even while hovered. An
    // unselected row takes frame 2 when hovered, although its focus flag is set, and frame 3
    // otherwise.
    for (const auto& c : kCases) {
        skin.drawn.clear();
        EXPECT_EQ(1, DrawSkinnedSelection(CLR_INVALID, m_image.GetDC(), c.bSelected, c.bFocused, c.bHover, 0, 0, 0,
                                          u"List", u"Selection", false, VXRect(0, 0, 40, 20)));
        ASSERT_EQ(1U, skin.drawn.size());
        EXPECT_EQ(c.nFrame, skin.drawn[0].nFrame);
    }
    // The result tells whether the skin did the drawing: 1 above, 0 without a device context.
    EXPECT_EQ(0, DrawSkinnedSelection(CLR_INVALID, nullptr, true, true, false, 0, 0, 0, u"List", u"Selection", false,
                                      VXRect(0, 0, 40, 20)))
        << "no image to draw into";
}

TEST_F(SkinDrawingTest, WithoutTheSkinItemASelectionIsFilledAndAnIdleRowLeftAlone)
{
    CTestSkinning skin; // a skin without "Selection": drawn as without any skin
    ASSERT_TRUE(m_image.SetSize(40, 20));
    const VXRect rc(0, 0, 40, 20);
    DrawSkinnedSelection(CLR_INVALID, m_image.GetDC(), false, false, false, RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3),
                         u"List", u"Selection", false, rc);
    EXPECT_EQ(0, m_image.GetAlphaAt(5, 5)) << "neither selected, hovered nor filled: untouched";
    DrawSkinnedSelection(CLR_INVALID, m_image.GetDC(), true, false, false, RGB(0, 0, 0), RGB(200, 100, 0), 0, u"List",
                         u"Selection", false, rc);
    // 200 * 63 / 128 is 98.4 and 100 * 63 / 128 is 49.2; the fractions are dropped.
    EXPECT_EQ(RGB(98, 49, 0), GetPixel(m_image.GetDC(), 5, 5)) << "a selection without focus blends 63/128";
    EXPECT_EQ(0xFF000000U | RGB(98, 49, 0), BlendSelectionColour(RGB(0, 0, 0), RGB(200, 100, 0)));
    // The first colour weighs 65 of 128 and the second 63. Red is 200 * 65 / 128 = 101.56, kept as
    // 101, and green 50.78, kept as 50. Blue is 255 in both and stays 255 because the weights add
    // up to 128.
    EXPECT_EQ(0xFF000000U | RGB(101, 50, 255), BlendSelectionColour(RGB(200, 100, 255), RGB(0, 0, 255)))
        << "the shift rounds down";
}

TEST_F(SkinDrawingTest, EditFramesTakeTheirStateColoursAndTheSkinBackground)
{
    // The flags are ranked: a false first flag gives frame 3 even with both others set, then the
    // second flag gives 2 and the third 1.
    EXPECT_EQ(3, GetEditStateColors(false, true, true).nFrame);
    EXPECT_EQ(2, GetEditStateColors(true, true, false).nFrame);
    EXPECT_EQ(1, GetEditStateColors(true, false, true).nFrame);
    EXPECT_EQ(0, GetEditStateColors(true, false, false).nFrame);
    // The right margin contains the system's scroll bar width, so it has to be computed rather
    // than written as a fixed number.
    EXPECT_EQ(VXRect(5, 3, 5 + GetSystemMetrics(SM_CXHSCROLL), 3), GetEditTextMargins());
    const VXRect margins(5, 3, 20, 3);
    // The margins rectangle holds four distances, not corners: 10 + 5, 20 + 3, 100 - 20 and 50 -
    // 3. A null pointer means no margins.
    EXPECT_EQ(VXRect(15, 23, 80, 47), DeflateRectByMargins(VXRect(10, 20, 100, 50), &margins));
    EXPECT_EQ(VXRect(10, 20, 100, 50), DeflateRectByMargins(VXRect(10, 20, 100, 50), nullptr));

    ASSERT_TRUE(m_image.SetSize(100, 30));
    // Has to run before the engine below is declared, since it checks the result without one.
    EXPECT_EQ(0, DrawSkinnedEditFrame(0, m_image.GetDC(), u"x", false, true, false, false, false, false,
                                      VXRect(0, 0, 100, 30)))
        << "no skinning engine";
    CTestSkinning skin;
    skin.AddItem(u"Frame::Edit", u"Background", SIZE{10, 10}, 4);
    skin.AddItem(u"Frame", u"ComboBox", SIZE{10, 10}, 4);
    EXPECT_EQ(
        1, DrawSkinnedEditFrame(0, m_image.GetDC(), u"x", true, true, false, true, true, false, VXRect(0, 0, 100, 30)));
    ASSERT_EQ(2U, skin.drawn.size());
    EXPECT_EQ(u"Background", skin.drawn[0].strItem) << "a combo box falls back to the edit background";
    EXPECT_EQ(1, skin.drawn[0].nFrame);
    // The second drawing is the combo box arrow, set in by 2 from the right and top edges of the
    // 100 by 30 frame.
    const RECT rcArrow = skin.drawn[1].rc;
    EXPECT_EQ(98, rcArrow.right);
    EXPECT_EQ(2, rcArrow.top);
}

TEST_F(SkinDrawingTest, MinimumSizesAndGroupBoxBorders)
{
    EXPECT_EQ(VXSize(0, 0), GetSkinItemMinSize(false, u"No", u"Such", u""));
    // The first argument asks for the standard button minimum, which holds even though no skin is
    // installed. A larger size is accepted.
    const VXSize standard = GetSkinItemMinSize(true, u"Frame", u"Button", u"");
    EXPECT_GE(standard.cx, 75);
    EXPECT_GE(standard.cy, 23);
    const SIZE text = MeasureText(u"Wide caption", nullptr, kTextWordWrap, kMeasureUnlimited);
    EXPECT_EQ(text.cx + 20, GetSkinItemMinSize(false, u"No", u"Such", u"Wide caption").cx);

    // An empty text still has the height of one line; without a skin the top border is that height
    // plus 2.
    const int nLine = MeasureText(u"", nullptr, kTextWordWrap, kMeasureUnlimited).cy;
    EXPECT_EQ(VXRect(0, nLine + 2, 0, 0), GetGroupBoxBorders()) << "without a skin";
    CTestSkinning skin;
    // Width and height differ in each border, so using the wrong one would show. Left and right
    // contribute their widths 3 and 4, top and bottom their heights 40 and 6.
    skin.AddItem(u"Groupbox", u"LeftBorder", SIZE{3, 5}, 1);
    skin.AddItem(u"Groupbox", u"TopBorder", SIZE{5, 40}, 1);
    skin.AddItem(u"Groupbox", u"RightBorder", SIZE{4, 5}, 1);
    skin.AddItem(u"Groupbox", u"BottomBorder", SIZE{5, 6}, 1);
    EXPECT_EQ(VXRect(3, 40, 4, 6), GetGroupBoxBorders());
}

TEST_F(SkinDrawingTest, TheOffscreenImageIsReusedAndDrawsNothingWithoutAnImage)
{
    COffscreenImage buffer;
    VXPaintImage target;
    ASSERT_TRUE(target.SetSize(20, 20));
    // Nothing has been created yet, so this call must leave the target transparent.
    buffer.DrawTo(target.GetDC(), VXRect(0, 0, 20, 20));
    EXPECT_EQ(0, target.GetAlphaAt(5, 5));

    ASSERT_TRUE(buffer.CreateForSize(20, 20, true));
    // Kept for comparing addresses only; the failed creation at the end leaves the buffer without
    // an image.
    const VXPaintImage* pFirst = buffer.GetImage();
    buffer.FillRect(VXRect(0, 0, 20, 20), RGB(9, 9, 9));
    ASSERT_TRUE(buffer.CreateForRect(VXRect(0, 0, 20, 20)));
    EXPECT_EQ(pFirst, buffer.GetImage()) << "the same image object";
    EXPECT_EQ(0, buffer.GetImage()->GetAlphaAt(5, 5)) << "blank again";
    EXPECT_FALSE(buffer.CreateForSize(0, 20));
    EXPECT_EQ(nullptr, buffer.GetImage()) << "a failed creation leaves no image";
}

TEST_F(SkinDrawingTest, AnImageItemWithoutPictureHasNoSizeAndDrawsNothing)
{
    CSkinImageItem item(u"No", u"Such");
    item.SetRect(VXRect(0, 0, 10, 10));
    // Unlike a button without its skin item, an image item does not fall back to the rectangle
    // that was set.
    EXPECT_EQ(VXSize(0, 0), item.GetSize());
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(10, 10));
    item.Paint(dc, VXPoint(), 0);
    EXPECT_EQ(0, dc.GetImage()->GetAlphaAt(5, 5));
    EXPECT_EQ(0, item.GetCursor(VXPoint(5, 5)));
    CSkinImageItem clickable(CWString(), kDrawStretch, true);
    // The hand depends on the clickable flag and visibility; this item has neither a picture nor a
    // rectangle.
    EXPECT_EQ(kVXCursorHandId, clickable.GetCursor(VXPoint()));
    clickable.SetInt(u"Visible", 0);
    EXPECT_EQ(0, clickable.GetCursor(VXPoint()));
}

} // namespace
