/*
 * Checks a slider that shows a position and a page inside a range as three stacked parts.
 * Position, page and range are scaled to the item's width to give the part rectangles, and
 * painting then draws track, page and progress from back to front. The tests compare the
 * rectangles, the drawings recorded by a test skin and the pixels painted without one.
 */
#include "ui/framework/SkinSliderItem.h"

#include "SkinItemTestSupport.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"

namespace {

class SkinSliderItemTest : public CHalvoraTest {
protected:
    // The names come in pairs of window and item, for progress, page and track in this order.
    CSkinSliderItem m_slider{u"Bar", u"Progress", u"Bar", u"Page", u"Bar", u"Track"};
};

TEST_F(SkinSliderItemTest, PositionsAreClampedToTheRange)
{
    const struct {
        int nValue;
        int nStored;
    } kCases[] = {{150, 100}, {-5, 0}, {40, 40}, {100, 100}};
    // No range is set here, so the default of 0 to 100 does the clamping.
    for (const auto& c : kCases) {
        m_slider.SetPosition(c.nValue);
        EXPECT_EQ(c.nStored, m_slider.GetPosition()) << c.nValue;
    }
}

TEST_F(SkinSliderItemTest, PartsGrowFromTheLeftByThePositionAndThePage)
{
    m_slider.SetRect(VXRect(10, 5, 110, 15));
    // Set before the position, because a position is clamped to the range in force.
    m_slider.SetRange(0, 200);
    m_slider.SetPosition(50);
    m_slider.SetPage(30);
    SSkinSliderParts parts = m_slider.GetPartRects();
    EXPECT_EQ(VXRect(10, 5, 110, 15), parts.whole);
    EXPECT_EQ(VXRect(10, 5, 35, 15), parts.progress);
    // The width of 100 stands for 200 units: position 50 ends at 10 + 25 = 35, and the page at 50
    // + 30 = 80 units ends at 10 + 40 = 50. Both parts begin at the left edge.
    EXPECT_EQ(VXRect(10, 5, 50, 15), parts.page);

    // A range of zero length would mean dividing by zero when scaling, so the parts must come out
    // empty.
    m_slider.SetRange(7, 7);
    m_slider.SetPosition(7);
    parts = m_slider.GetPartRects();
    EXPECT_EQ(0, parts.progress.Width()) << "no range: empty parts";
    EXPECT_EQ(0, parts.page.Width());
}

TEST_F(SkinSliderItemTest, TrackPageAndProgressAreDrawnInThatOrderAndPlainlyWithoutASkin)
{
    m_slider.SetRect(VXRect(0, 0, 100, 10));
    m_slider.SetPosition(30);
    m_slider.SetPage(10);
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(120, 10));
    {
        // The inner block ends the engine's life, so the second paint below runs without a skin.
        skin_item_test::CTestSkinning skin;
        skin.AddItem(u"Bar", u"Track", SIZE{10, 10}, 1);
        skin.AddItem(u"Bar", u"Page", SIZE{10, 10}, 1);
        skin.AddItem(u"Bar", u"Progress", SIZE{10, 10}, 1);
        m_slider.Paint(dc, VXPoint(), 0);
        ASSERT_EQ(3U, skin.drawn.size());
        EXPECT_EQ(u"Track", skin.drawn[0].strItem);
        EXPECT_EQ(u"Page", skin.drawn[1].strItem);
        // The page reaches from the left to 30 + 10, which is why progress has to be drawn after
        // it to stay visible.
        EXPECT_EQ(40, skin.drawn[1].rc.right);
        EXPECT_EQ(u"Progress", skin.drawn[2].strItem);
        EXPECT_EQ(30, skin.drawn[2].rc.right);
    }
    VXDrawContext plain;
    ASSERT_TRUE(plain.Prepare(120, 10));
    m_slider.Paint(plain, VXPoint(), 0);
    EXPECT_EQ(255, plain.GetImage()->GetAlphaAt(99, 5)) << "the track fills the item";
    EXPECT_EQ(0, plain.GetImage()->GetAlphaAt(110, 5));
}

} // namespace
