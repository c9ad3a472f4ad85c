/*
 * Checks a text item with an optional label and arrow: its drawing, its size, and how much work it
 * saves between paints. The font is built on demand by EnsureFont and kept while its description
 * stays the same, and text measures are kept per font. The build and measure counters make this
 * visible, so several tests repeat a call and expect the counter to stand still. Properties are
 * changed by name between the calls to show which of them cause new work.
 */
#include "ui/framework/SkinTextItem.h"

#include <cstdlib>

#include "KitTestSupport.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinMetrics.h"

namespace {

class SkinTextItemTest : public kit_test::CKitTest {
protected:
    static int DefaultFontHeight()
    {
        LOGFONTW logFont{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        // lfHeight is negative when it gives the character height and positive for the cell
        // height, so the sign is dropped.
        return std::abs(static_cast<int>(logFont.lfHeight));
    }
    // Whether anything was drawn in the rectangle of a fresh (transparent) image.
    static bool Drawn(const VXDrawContext& dc, const VXRect& rc)
    {
        // Relies on an image that started transparent: any alpha other than 0 then counts as
        // drawn. Right and bottom are excluded.
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (dc.GetImage()->GetAlphaAt(x, y) != 0)
                    return true;
        return false;
    }
};

TEST_F(SkinTextItemTest, TrailingControlCharactersAreNotDrawnAndNothingIsDrawnWithoutTextOrLabel)
{
    CSkinTextItem item(u"Title\n", false, false, 0, RGB(255, 255, 255), RGB(255, 255, 255), 100, 100);
    item.SetRect(VXRect(0, 0, 300, 40));
    CSkinTextItem plain(u"Title", false, false, 0, RGB(255, 255, 255), RGB(255, 255, 255), 100, 100);
    plain.SetRect(item.GetRect());
    VXDrawContext withFeed;
    VXDrawContext without;
    ASSERT_TRUE(withFeed.Prepare(300, 40));
    ASSERT_TRUE(without.Prepare(300, 40));
    item.Paint(withFeed, VXPoint(-1, -1), 0);
    plain.Paint(without, VXPoint(-1, -1), 0);
    // An ASSERT instead of an EXPECT stops at the first differing pixel rather than reporting up
    // to 12000 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(without.GetImage()->GetAlphaAt(x, y), withFeed.GetImage()->GetAlphaAt(x, y)) << x << ", " << y;
    // Two blank images would be equal as well, so this makes sure that the comparison saw some
    // text.
    EXPECT_TRUE(Drawn(without, item.GetRect()));

    CSkinTextItem empty(CWString(), true, true, 0, RGB(255, 255, 255), RGB(255, 255, 255), 100, 100);
    empty.SetRect(VXRect(0, 0, 300, 40));
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 40));
    // The pointer lies inside the item and both flags are on, so the missing text alone keeps the
    // image empty.
    empty.Paint(dc, VXPoint(5, 5), 1);
    EXPECT_FALSE(Drawn(dc, empty.GetRect())) << "not even the arrow";
}

TEST_F(SkinTextItemTest, ANegativeSizeBecomesThePercentageOfThatSizeOnFirstUse)
{
    CSkinTextItem item(u"Text", false, true, 0, 0, 0, -14, 100);
    item.EnsureFont(false);
    // The division drops the remainder: with a default font 11 high, 14 * 100 / 11 gives 127
    // percent.
    EXPECT_EQ(14 * 100 / DefaultFontHeight(), item.GetInt(u"Text Size Scale"));
    const int nFirst = item.GetInt(u"Text Size Scale");
    // The stored value is positive by now, so a second call must not convert it again.
    item.EnsureFont(false);
    EXPECT_EQ(nFirst, item.GetInt(u"Text Size Scale")) << "later reads see the percentage";
}

TEST_F(SkinTextItemTest, TheFontIsRebuiltOnlyWhenItsDescriptionChanges)
{
    CSkinTextItem item(u"Text", false, true, 0, 0, 0, 100, 100);
    item.EnsureFont(false);
    ASSERT_EQ(1, item.GetFontBuildCount());
    item.SetInt(u"Text Color", RGB(1, 2, 3));
    item.EnsureFont(false);
    EXPECT_EQ(1, item.GetFontBuildCount()) << "a colour is no part of the font";
    item.SetInt(u"Text Weight Scale", 175);
    item.EnsureFont(false);
    EXPECT_EQ(2, item.GetFontBuildCount());
    item.SetInt(u"Text Underline On Mouse Over", 1);
    // The changed setting costs one build for the plain state, the third, and the hovered state
    // needs another, the fourth.
    item.EnsureFont(false);
    item.EnsureFont(true);
    EXPECT_EQ(4, item.GetFontBuildCount()) << "underline off, then on while hovered";
}

TEST_F(SkinTextItemTest, ARepaintOfUnchangedTextMeasuresNothing)
{
    CSkinTextItem item(u"0:01", true, true, 0, 0, 0, 100, 100);
    item.SetString(u"Text Label", u"Time");
    item.SetRect(VXRect(0, 0, 300, 40));
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 40));
    item.Paint(dc, VXPoint(-1, -1), 0);
    const int nFirst = item.GetMeasureCount();
    ASSERT_EQ(2, nFirst) << "the label and the text";
    item.Paint(dc, VXPoint(-1, -1), 0);
    // Asking for the size uses the measures kept by the paint before, so the counter must not
    // move.
    item.GetSize();
    EXPECT_EQ(nFirst, item.GetMeasureCount());
    item.SetString(u"Text", u"0:02");
    item.Paint(dc, VXPoint(-1, -1), 0);
    // The label did not change, so its measure is still used and the new text adds one.
    EXPECT_EQ(nFirst + 1, item.GetMeasureCount()) << "a new text";
    item.SetInt(u"Text Weight Scale", 175);
    item.Paint(dc, VXPoint(-1, -1), 0);
    // The other weight means another font, for which both the label and the text are measured: 1 +
    // 2 = 3.
    EXPECT_EQ(nFirst + 3, item.GetMeasureCount()) << "a new font";
    item.SetInt(u"Text Weight Scale", 100);
    // "0:02" was already measured at weight 100 before the change to 175, and that result must
    // have survived.
    item.MeasureText(u"0:02");
    EXPECT_EQ(nFirst + 3, item.GetMeasureCount()) << "each font keeps its own measure";
}

TEST_F(SkinTextItemTest, SizeIsTheTextWithTheLabelAndTheArrow)
{
    CSkinTextItem item(u"Value", true, true, 0, 0, 0, 100, 100);
    const int nText = item.MeasureText(u"Value").cx;
    EXPECT_EQ(nText + kSkinTextArrowWidth, item.GetSize().cx);
    item.SetString(u"Text Label", u"Caption");
    item.SetInt(u"Text Label Width", 50);
    item.SetInt(u"Text Label Left Gap", 3);
    item.SetInt(u"Text Label Right Gap", 4);
    // The label adds its set width and both gaps, 50 + 3 + 4 = 57; the length of "Caption" does
    // not matter.
    EXPECT_EQ(nText + kSkinTextArrowWidth + 57, item.GetSize().cx);
    EXPECT_EQ(50, item.GetLabelWidth(false));
    // Without a label text the label takes no width.
    EXPECT_EQ(0, CSkinTextItem(u"x", false, true, 0, 0, 0, 100, 100).GetLabelWidth(true));
}

TEST_F(SkinTextItemTest, EnabledItemsShowAHandAndScaledFontsReportWholeMultiples)
{
    CSkinTextItem link(u"Link", false, true, 0, 0, 0, 100, 100);
    link.SetRect(VXRect(0, 0, 50, 20));
    EXPECT_EQ(kVXCursorHandId, link.GetCursor(VXPoint(5, 5)));
    link.SetInt(u"Enabled", 0);
    EXPECT_EQ(0, link.GetCursor(VXPoint(5, 5)));
    // The scale is rounded down to a multiple of 100, so 150 gives 100 while 200 stays 200.
    EXPECT_EQ(100, CSkinTextItem(u"x", false, true, 0, 0, 0, 150, 100).GetFontScale()) << "150 % counts as 100";
    EXPECT_EQ(200, CSkinTextItem(u"x", false, true, 0, 0, 0, 200, 100).GetFontScale());
}

} // namespace
