/*
 * Checks how a fill spec paints a rectangle as nothing, a colour, a skin item or an image. Each
 * test draws onto a white 100 x 100 context and reads pixels back, or looks at the draws the fake
 * skin recorded. Only the colour is cut to the clip; skin items and images cover the whole
 * rectangle.
 */
#include "ui/framework/FillSpec.h"

#include "platform/gdi/Drawing.h"
#include "SliderTestSupport.h"
#include "support/HalvoraTest.h"

namespace {

constexpr COLORREF kFillWhite = RGB(255, 255, 255);
constexpr COLORREF kFillGreen = RGB(0, 160, 0);

class FillSpecTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(m_dc.Prepare(100, 100));
        m_dc.FillRect(VXRect(0, 0, 100, 100), kFillWhite);
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc.GetDC(), x, y); }

    VXDrawContext m_dc;
    slider_test::CSliderFakeSkinning m_skin;
};

TEST_F(FillSpecTest, AColourFillsOnlyWhereTheRectangleMeetsTheClip)
{
    VXFillSpec fill(&m_skin);
    // A spec with nothing set still reports 1, though it leaves the pixels alone.
    EXPECT_EQ(1, fill.Draw(m_dc, VXRect(0, 0, 50, 50), VXRect()));
    EXPECT_EQ(kFillWhite, Pixel(10, 10)) << "nothing to fill";

    fill.SetColor(kFillGreen);
    // The two rectangles meet in (40, 40) to (50, 50), so 45 is painted while 10 and 60 are not.
    fill.Draw(m_dc, VXRect(0, 0, 50, 50), VXRect(40, 40, 90, 90));
    EXPECT_EQ(kFillGreen, Pixel(45, 45));
    EXPECT_EQ(kFillWhite, Pixel(10, 10)) << "outside the clip";
    EXPECT_EQ(kFillWhite, Pixel(60, 60)) << "outside the rectangle";
    fill.Draw(m_dc, VXRect(0, 0, 50, 50), VXRect());
    EXPECT_EQ(kFillGreen, Pixel(10, 10)) << "an empty clip is the whole rectangle";
}

TEST_F(FillSpecTest, ASkinItemCoversTheWholeRectangleWhenTheSkinHasIt)
{
    m_skin.AddItem(u"List", u"Background", SIZE{4, 4}, 1);
    VXFillSpec fill(&m_skin);
    fill.SetColor(kFillGreen);
    // The later call wins: the colour set before it no longer decides the kind.
    EXPECT_EQ(1, fill.SetSkinItem(u"List", u"Background"));
    EXPECT_EQ(VXFillSpec::SkinItem, fill.GetKind());
    fill.Draw(m_dc, VXRect(10, 10, 60, 60), VXRect(0, 0, 20, 20));
    ASSERT_EQ(1u, m_skin.m_aDraws.size());
    EXPECT_EQ(VXRect(10, 10, 60, 60), VXRect(m_skin.m_aDraws[0].rc));
    EXPECT_EQ(0, m_skin.m_aDraws[0].nState);

    // Neither an item the skin lacks nor a spec without a skin may add a draw, so the count stays
    // at 1.
    fill.SetSkinItem(u"List", u"Missing");
    fill.Draw(m_dc, VXRect(10, 10, 60, 60), VXRect());
    VXFillSpec noSkin(nullptr);
    noSkin.SetSkinItem(u"List", u"Background");
    noSkin.Draw(m_dc, VXRect(10, 10, 60, 60), VXRect());
    EXPECT_EQ(1u, m_skin.m_aDraws.size());
}

TEST_F(FillSpecTest, AnImageIsStretchedOverTheRectangle)
{
    auto spImage = std::make_unique<VXPaintImage>();
    ASSERT_TRUE(spImage->SetSize(2, 2));
    const RECT rc{0, 0, 2, 2};
    HBRUSH hBrush = CreateSolidBrush(kFillGreen);
    FillRect(spImage->GetDC(), &rc, hBrush);
    DeleteObject(hBrush);
    VXFillSpec fill(nullptr);
    fill.SetImage(std::move(spImage));
    // The clip does not even touch the rectangle, yet the 2 x 2 image is stretched to 60 x 60.
    fill.Draw(m_dc, VXRect(20, 20, 80, 80), VXRect(0, 0, 1, 1));
    EXPECT_EQ(kFillGreen, Pixel(75, 75));
    EXPECT_EQ(kFillWhite, Pixel(85, 85));
}

} // namespace
