/*
 * Runs a slider item inside a real host window and feeds it injected mouse input. Input goes from
 * the injector through the message pump to the host and on to the item, whose slider changes its
 * value and reports back through the host's OnItemEvent. The tests compare the slider's value with
 * the list of recorded events, so a missing report and a surplus one both show up. Painting is
 * checked through the draw log of the fake skin.
 */
#include "ui/framework/SliderItem.h"

#include "KitTestSupport.h"
#include "SliderTestSupport.h"
#include "ui/framework/ItemHostWnd.h"

namespace {

using slider_test::CSliderFakeSkinning;

// The defaulted comparison lets a test compare a whole list of events at once, order and count
// included.
struct SSliderItemEvent {
    int nCode;
    int nIndex;
    int nValue;
    bool operator==(const SSliderItemEvent&) const = default;
};

class CSliderItemHostWnd : public VXItemHostWnd {
public:
    // Keeps only the two slider events, so that other notices from the item do not disturb the
    // exact comparisons.
    int OnItemEvent(int nCode, int nFirst, int nSecond) override
    {
        if (nCode == VXSliderItem::c_nEventTracking || nCode == VXSliderItem::c_nEventChanged)
            m_aEvents.push_back({nCode, nFirst, nSecond});
        return 0;
    }
    std::vector<SSliderItemEvent> m_aEvents;
};

class SliderItemTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_skin.AddItem(u"Slider", u"HorizontalBackground", SIZE{100, 8}, 1);
        m_skin.AddItem(u"Slider", u"HorizontalHandle", SIZE{10, 20}, 4);
        ASSERT_TRUE(CreateTop(&m_host, VXRect(0, 0, 300, 200)));
        // A 110-pixel track from x 10: the thumb travels 100 pixels.
        m_pItem = new VXSliderItem(&m_host, &m_skin);
        m_pItem->SetRect(VXRect(10, 10, 120, 30));
        m_host.AddChild(VXWndRef::FromItem(m_pItem));
    }
    // The wheel acts on the item under the pointer, so the pointer is moved first. The default
    // point (50, 20) lies inside the item's rectangle.
    void Wheel(int nDelta, int x = 50, int y = 20)
    {
        CInputInjector::MoveMouse(x, y);
        CInputInjector::Wheel(nDelta);
        Pump();
    }

    // Declared before the host, so it is destroyed after it: the item in the host holds a pointer
    // to this skin.
    CSliderFakeSkinning m_skin;
    CSliderItemHostWnd m_host;
    VXSliderItem* m_pItem = nullptr;
};

TEST_F(SliderItemTest, TheWheelMovesFourPerNotchClampedAndTellsTheHost)
{
    struct SCase {
        int nStart;
        int nDelta;
        int nExpected;
        const char* szWhy;
    };
    // A full notch is a delta of 120 and moves 4, so the step is delta x 4 / 120. A delta of 30
    // gives 1, 119 gives 3.97 and is cut to 3, and 99 + 4 = 103 is held at 100.
    const SCase kCases[] = {
        {50, 30, 51, "a quarter notch moves 1"},
        {50, 119, 53, "truncated toward zero"},
        {50, -120, 46, "a notch down"},
        {99, 120, 100, "clamped to the maximum"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_pItem->GetSlider().SetValue(c.nStart);
        m_host.m_aEvents.clear();
        Wheel(c.nDelta);
        EXPECT_EQ(c.nExpected, m_pItem->GetSlider().GetValue());
        EXPECT_EQ((std::vector<SSliderItemEvent>{{VXSliderItem::c_nEventChanged, 0, c.nExpected}}), m_host.m_aEvents);
    }

    m_host.m_aEvents.clear();
    // The point (200, 100) is in the host but outside the item, and 100 is the value left by the
    // last case.
    Wheel(120, 200, 100);
    EXPECT_EQ(100, m_pItem->GetSlider().GetValue());
    EXPECT_TRUE(m_host.m_aEvents.empty()) << "a turn outside the item is not its";
    m_pItem->SetInt(u"Visible", 0);
    m_pItem->GetSlider().SetValue(50);
    Wheel(120);
    EXPECT_EQ(50, m_pItem->GetSlider().GetValue()) << "a hidden item takes no turns";
}

TEST_F(SliderItemTest, ADragCapturesTheMouseReportsItsStepsAndCommitsOnRelease)
{
    // The 10-pixel thumb centres on x 95, so its left edge comes to 90. That is 80 pixels from the
    // track's start at 10, and with 100 pixels of travel the value is 80.
    CInputInjector::MoveMouse(95, 20);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    EXPECT_EQ(m_host.GetHwnd(), GetCapture());
    EXPECT_EQ(80, m_pItem->GetCurrentValue()) << "a press on the track brings the thumb's centre";
    EXPECT_EQ(50, m_pItem->GetSlider().GetValue());

    // The pointer is now far below the item and reaches it only through the capture. Its x still
    // counts: 45 - 5 - 10 = 30.
    CInputInjector::MoveMouse(45, 150);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    // The list was not cleared after the press, so it also shows that the press itself reported
    // nothing.
    const std::vector<SSliderItemEvent> aExpected{{VXSliderItem::c_nEventTracking, 0, 30},
                                                  {VXSliderItem::c_nEventChanged, 0, 30}};
    EXPECT_EQ(aExpected, m_host.m_aEvents);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(m_pItem->GetSlider().IsTracking());
    EXPECT_EQ(30, m_pItem->GetSlider().GetValue()) << "the thumb stays where it was dropped";
}

TEST_F(SliderItemTest, OnlyAVisibleItemIsLaidOutAndDrawn)
{
    EXPECT_EQ(VXSize(-1, 20), m_pItem->GetIdealSize());
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(300, 200));
    m_pItem->SetInt(u"Visible", 0);
    // Drops whatever earlier painting has logged, so the log holds this Paint call alone.
    m_skin.m_aDraws.clear();
    m_pItem->Paint(dc, VXPoint(0, 0), 0);
    EXPECT_TRUE(m_skin.m_aDraws.empty());

    m_pItem->SetInt(u"Visible", 1);
    m_pItem->Paint(dc, VXPoint(0, 0), 0);
    ASSERT_EQ(2u, m_skin.m_aDraws.size()) << "track and thumb; the item has no fill";
    EXPECT_EQ(VXRect(10, 10, 120, 30), VXRect(m_skin.m_aDraws[0].rc));
    // The slider still has its starting value of 50, so the thumb begins at 10 + 50 = 60.
    EXPECT_EQ(VXRect(60, 10, 70, 30), VXRect(m_skin.m_aDraws[1].rc)) << "no taller than the track";
}

} // namespace
