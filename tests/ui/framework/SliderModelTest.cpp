/*
 * Checks the arithmetic behind a slider without a host item: values and curves, the rectangles of
 * track, fill and thumb, dragging, thumb states and drawing. A model gets its sizes from the skin
 * and its place from SetRect, and the tests read back rectangles, values or the skin's draw log.
 * Two values run side by side: the stored one, and the one being tracked, which reads follow
 * during a drag. The last test covers the free functions that scroll an item into view.
 */
#include "ui/framework/SliderModel.h"

#include "KitTestSupport.h"
#include "platform/window/Keyboard.h"
#include "SliderTestSupport.h"

namespace {

using slider_test::CSliderFakeSkinning;

class SliderModelTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_skin.AddItem(u"Slider", u"HorizontalBackground", SIZE{100, 8}, 1);
        m_skin.AddItem(u"Slider", u"Fill", SIZE{1, 8}, 1);
        m_skin.AddItem(u"Slider", u"HorizontalHandle", SIZE{10, 20}, 4);
    }
    // A 110-pixel track, so a 10-pixel thumb has 100 pixels to travel.
    void SetUpModel(VXSliderModel& model)
    {
        // The names are three pairs of section and item, in the order track, fill, thumb.
        model.SetNames(u"Slider", u"HorizontalBackground", u"Slider", u"Fill", u"Slider", u"HorizontalHandle");
        model.SetRect(0, 0, 110, 20);
    }

    CSliderFakeSkinning m_skin;
};

TEST_F(SliderModelTest, TheCurveMapsTheStoredValueBothWaysWithOneExponent)
{
    struct SOut {
        float fExponent;
        int nMin;
        int nMax;
        int nStored;
        int nCurved;
        const char* szWhy;
    };
    // The result is min + range x (position / range) ^ exponent. Stored 50 with exponent 2 gives
    // 0.5 squared = 0.25 and so 25; stored 25 with 0.5 gives the root of 0.25 and so 50. In the 10
    // to 10 case the range is zero and cannot be divided by.
    const SOut kOut[] = {
        {2.0F, 0, 100, 50, 25, "the middle of the track is a quarter of the range"},
        {2.0F, 0, 100, 100, 100, "the end stays the end"},
        {0.5F, 0, 100, 25, 50, "a root curve"},
        {1.0F, 0, 100, 37, 37, "linear passes through"},
        {2.0F, 10, 10, 10, 10, "a degenerate range gives the minimum"},
    };
    for (const auto& c : kOut) {
        SCOPED_TRACE(c.szWhy);
        VXSliderModel model(&m_skin);
        model.SetRange(c.nMin, c.nMax);
        model.SetValue(c.nStored);
        EXPECT_EQ(c.nCurved, model.GetCurvedValue(c.fExponent));
    }

    struct SIn {
        float fExponent;
        int nCurved;
        int nStored;
        const char* szWhy;
    };
    // The inverse uses 1 / exponent: 25 with exponent 2 is the root of 0.25 = 0.5, so 50 is
    // stored. No range is set here, so these cases also rely on 0 to 100 being the default.
    const SIn kIn[] = {
        {2.0F, 25, 50, "a quarter of the range stands in the middle"},
        {0.5F, 50, 25, "a root curve"},
        {2.0F, 150, 100, "clamped to the maximum"},
        {1.0F, -5, 0, "clamped to the minimum"},
    };
    for (const auto& c : kIn) {
        SCOPED_TRACE(c.szWhy);
        VXSliderModel model(&m_skin);
        model.SetCurvedValue(c.nCurved, VXSliderModel::ETarget::Value, c.fExponent);
        EXPECT_EQ(c.nStored, model.GetValue());
        // Setting the Value target must leave the tracking value alone.
        EXPECT_EQ(0, model.GetTrackingValue());
    }
}

TEST_F(SliderModelTest, TheThumbStandsLinearlyOnTheTrackLessTheDeadSpaces)
{
    // The dead spaces are looked up in a section made of the track's section and item name, joined
    // by two colons.
    m_skin.SetInt(u"Slider::HorizontalBackground", u"LeftDeadSpace", 5);
    m_skin.SetInt(u"Slider::HorizontalBackground", u"RightDeadSpace", 7);
    VXSliderModel model(&m_skin);
    model.SetNames(u"Slider", u"HorizontalBackground", u"", u"", u"Slider", u"HorizontalHandle");
    model.SetRect(0, 0, 122, 30);
    model.SetValue(30);
    const VXSliderModel::SRects rects = model.GetRects();
    // The track runs from 5 to 122 - 7 = 115, which is 110 pixels. Less the 10-pixel thumb, 100
    // pixels of travel remain.
    EXPECT_EQ(VXRect(5, 0, 115, 30), rects.rcTrack);
    // The left edge is 5 + 30 = 35, and the 20-pixel thumb is centred in the height of 30, leaving
    // 5 above and below.
    EXPECT_EQ(VXRect(35, 5, 45, 25), rects.rcThumb) << "30 % of the 100 pixels the thumb travels";
    EXPECT_EQ(VXRect(5, 0, 40, 30), rects.rcFilled) << "filled up to the thumb's centre";

    // Now the rectangle is lower than the thumb: 12 against 20. A free thumb sticks out, while a
    // bound one is cut to the 12 pixels.
    model.SetRect(0, 0, 122, 12);
    EXPECT_EQ(20, model.GetRects().rcThumb.Height()) << "a free thumb keeps its height";
    model.SetFreeThumbHeight(false);
    EXPECT_EQ(VXRect(35, 0, 45, 12), model.GetRects().rcThumb);
}

TEST_F(SliderModelTest, ADragHoldsTheThumbWhereItWasGrabbedAndJumpsOnTransparentPixels)
{
    VXSliderModel model(&m_skin);
    SetUpModel(model);
    model.SetValue(50);
    ASSERT_EQ(VXRect(50, 0, 60, 20), model.GetRects().rcThumb);

    // The grab is 7 pixels right of the thumb's left edge at 50, and the drag keeps that distance:
    // at x 67 the edge is at 60.
    model.BeginDrag(VXPoint(57, 10));
    EXPECT_TRUE(model.IsTracking());
    EXPECT_EQ(50, model.GetCurvedValue(1.0F)) << "grabbed off-centre, the thumb does not move";
    model.DragTo(VXPoint(67, 10));
    EXPECT_EQ(60, model.GetCurvedValue(1.0F)) << "reads follow the drag";
    EXPECT_EQ(50, model.GetValue()) << "the stored value waits for the owner";
    // EndDrag hands back the value without storing it, so the next drag starts again from the
    // stored 50.
    EXPECT_EQ(60, model.EndDrag());
    EXPECT_FALSE(model.IsTracking());

    // The point lies within the thumb's rectangle but on its transparent 2 x 2 corner. The centre
    // moves to x 50, the left edge to 45, and so the value is 45.
    model.BeginDrag(VXPoint(50, 0));
    EXPECT_EQ(45, model.EndDrag()) << "the transparent corner is track: the centre jumps to the point";

    // A width of 200 on a track of 110 leaves no travel, so no position can be worked out from the
    // point.
    model.SetThumbWidth(200);
    model.BeginDrag(VXPoint(100, 10));
    EXPECT_EQ(0, model.EndDrag()) << "a thumb wider than the track gives the minimum";
}

TEST_F(SliderModelTest, ThumbStatesFollowThePointerTheButtonsAndTheStateCount)
{
    kit_test::CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 200, 100)));
    VXSliderModel model(&m_skin);
    SetUpModel(model);
    model.SetValue(50);
    // At value 50 the thumb covers x 50 to 60, so the first point is on it and the second is well
    // to its left.
    const VXPoint ptOnThumb(55, 10);
    const VXPoint ptAway(5, 10);

    // The arguments are disabled, hover allowed and the pointer's position. With four states the
    // results are 0 normal, 1 hover, 2 pressed and 3 disabled.
    model.UpdateThumbState(false, true, ptOnThumb);
    EXPECT_EQ(1, model.GetThumbState()) << "hover";
    model.UpdateThumbState(false, false, ptOnThumb);
    EXPECT_EQ(0, model.GetThumbState()) << "hover not allowed";
    model.UpdateThumbState(true, true, ptOnThumb);
    EXPECT_EQ(3, model.GetThumbState()) << "disabled wins";
    model.UpdateThumbState(false, true, VXPoint(50, 0));
    EXPECT_EQ(0, model.GetThumbState()) << "a transparent pixel is not the thumb";

    // Whether a button is down is not passed in, so it has to be injected and pumped before the
    // state is updated.
    CInputInjector::MoveMouse(ptOnThumb.x, ptOnThumb.y);
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Press);
    Pump();
    model.UpdateThumbState(false, true, ptOnThumb);
    EXPECT_EQ(2, model.GetThumbState()) << "the right button presses too";
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Release);
    Pump();
    // The button is up again by now, so the drag alone accounts for the hover state below; a held
    // button would blur the result.
    model.BeginDrag(ptOnThumb);
    model.UpdateThumbState(false, true, ptAway);
    EXPECT_EQ(1, model.GetThumbState()) << "a drag keeps the hover away from the thumb";
    model.EndDrag();

    // Replaces the handle under the same name, so the same model sees the new state count at its
    // next update.
    m_skin.AddItem(u"Slider", u"HorizontalHandle", SIZE{10, 20}, 2);
    model.UpdateThumbState(true, true, ptOnThumb);
    EXPECT_EQ(1, model.GetThumbState()) << "two states: disabled";
    model.UpdateThumbState(false, true, ptOnThumb);
    EXPECT_EQ(0, model.GetThumbState());
    m_skin.AddItem(u"Slider", u"HorizontalHandle", SIZE{10, 20}, 3);
    model.UpdateThumbState(true, true, ptOnThumb);
    EXPECT_EQ(0, model.GetThumbState()) << "other state counts: always normal";
}

TEST_F(SliderModelTest, DrawingUsesTheSkinItemsAndSkipsMissingOnes)
{
    VXSliderModel model(&m_skin);
    SetUpModel(model);
    model.SetValue(20);
    model.UpdateThumbState(false, true, VXPoint(25, 10));
    // Clears the log just before drawing, so that the count of three comes from Draw alone.
    m_skin.m_aDraws.clear();
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(200, 40));
    model.Draw(dc);
    ASSERT_EQ(3u, m_skin.m_aDraws.size());
    EXPECT_EQ(u"HorizontalBackground", m_skin.m_aDraws[0].strName);
    EXPECT_EQ(VXRect(0, 0, 110, 20), VXRect(m_skin.m_aDraws[0].rc));
    EXPECT_EQ(u"Fill", m_skin.m_aDraws[1].strName);
    // At value 20 the thumb starts at 20, and the fill ends at its centre, 20 + 5 = 25.
    EXPECT_EQ(VXRect(0, 0, 25, 20), VXRect(m_skin.m_aDraws[1].rc));
    EXPECT_EQ(u"HorizontalHandle", m_skin.m_aDraws[2].strName);
    EXPECT_EQ(VXRect(20, 0, 30, 20), VXRect(m_skin.m_aDraws[2].rc));
    EXPECT_EQ(1, m_skin.m_aDraws[2].nState);

    // A model without a skin must survive every call here. The shared log still holds three
    // entries, so it drew nothing.
    VXSliderModel bare(nullptr);
    SetUpModel(bare);
    bare.Draw(dc);
    EXPECT_EQ(3u, m_skin.m_aDraws.size());
    EXPECT_EQ(0, bare.GetThumbWidth());
    EXPECT_EQ(-1, bare.GetTrackHeight());
    EXPECT_EQ(0, bare.HitTestThumbPixel(0, VXRect(0, 0, 10, 10), VXPoint(5, 5)));
    // The height comes from the background item's size of 8, not from the rectangle's 20.
    EXPECT_EQ(8, model.GetTrackHeight());
}

TEST_F(SliderModelTest, ScrollIntoViewKeepsTheItemInViewAndTheLowerLimitWins)
{
    struct SCase {
        int nOffset;
        int nMargin;
        int nStart;
        int nLength;
        int nView;
        int nUpper;
        bool bCentre;
        int nExpected;
        const char* szWhy;
    };
    // The offset is held between start + length + margin - view and upper - margin. For the item
    // at 500 these limits are 320 and 500, so 0 becomes 320, 600 becomes 500, and centring gives
    // (320 + 500) / 2 = 410. With length 400 the lower limit is 700, beyond the upper one, and
    // wins. A negative result becomes 0.
    const SCase kCases[] = {
        {100, 0, 150, 20, 200, 150, false, 100, "already in view: unchanged"},
        {0, 0, 500, 20, 200, 500, false, 320, "below the view: its end at the bottom"},
        {600, 0, 500, 20, 200, 500, false, 500, "above the view: its start at the top"},
        {0, 0, 500, 20, 200, 500, true, 410, "centred between the limits"},
        {0, 0, 500, 400, 200, 500, false, 700, "longer than the view: the lower limit wins"},
        {50, 0, 0, 10, 200, 0, false, 0, "never negative"},
        {0, 10, 500, 20, 200, 500, false, 330, "a margin after the end"},
        {600, 10, 500, 20, 200, 500, false, 490, "a margin before the start"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected,
                  ScrollIntoViewWithMargin(c.nOffset, c.nMargin, c.nStart, c.nLength, c.nView, c.nUpper, c.bCentre));
        if (c.nMargin == 0) {
            // Where the margin is zero, the plain function must agree with the one that takes a
            // margin.
            EXPECT_EQ(c.nExpected, ScrollIntoView(c.nOffset, c.nStart, c.nLength, c.nView, c.nUpper, c.bCentre));
        }
    }
}

} // namespace
