// The scroll container's placement: bars only where the content is larger than the view and
// the strip is more than 40 pixels, the grip between two bars, clamped positions, and the
// hosted window stretched to the view; the wheel scrolls the vertical bar, else the horizontal.

#include <gtest/gtest.h>

#include "platform/window/Message.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/actionwindow/ScrollContainerWnd.h"

namespace {

// Checks the layout arithmetic on plain rectangles first, then a real container window with a
// hosted child. The layout takes the view, the content's width and height (-1 stretches that
// direction to the view), the scroll position and the thickness of the two bars. The position is
// passed by reference and corrected in place, so a test reads it back after the call. A bar that
// is not wanted comes back as a rectangle without area, which is what the helper here tests for.
bool IsEmpty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

TEST(ScrollContainerTest, ContentThatFitsHasNoBarAndIsStretchedToTheView)
{
    // Start values other than 0 show that the layout resets them when nothing can scroll.
    int x = 5;
    int y = 7;
    const SScrollContainerPlacement placement = ScrollContainerLayout(RECT{0, 0, 100, 200}, -1, 150, x, y, 12, 12);
    EXPECT_TRUE(IsEmpty(placement.vBar));
    EXPECT_TRUE(IsEmpty(placement.hBar));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(100, placement.hosted.cx);
    EXPECT_EQ(200, placement.hosted.cy);
    // The range is 0 and not the content's 150, as 150 fits into 200.
    EXPECT_EQ(0, placement.vertical.range);
}

TEST(ScrollContainerTest, TallContentGetsAVerticalBarAndAClampedPosition)
{
    int x = 0;
    int y = 900;
    const SScrollContainerPlacement placement = ScrollContainerLayout(RECT{0, 0, 100, 200}, -1, 500, x, y, 12, 12);
    // The furthest position is content less view: 500 - 200 = 300, so 900 is cut to 300.
    EXPECT_EQ(300, y);
    EXPECT_EQ((RECT{88, 0, 100, 200}.left), placement.vBar.left);
    EXPECT_EQ(200, placement.vBar.bottom);
    EXPECT_EQ(88, placement.inner.right);
    EXPECT_EQ(500, placement.vertical.range);
    EXPECT_EQ(200, placement.vertical.page);
    EXPECT_EQ(300, placement.vertical.position);
    EXPECT_EQ(-300, placement.hostedAt.y);
    EXPECT_EQ(500, placement.hosted.cy);
    // Growing the view past the content puts the position back to 0.
    const SScrollContainerPlacement grown = ScrollContainerLayout(RECT{0, 0, 100, 600}, -1, 500, x, y, 12, 12);
    // The position still held 300 from the first layout; a view of 600 leaves nothing to scroll in
    // 500.
    EXPECT_EQ(0, y);
    EXPECT_TRUE(IsEmpty(grown.vBar));
}

TEST(ScrollContainerTest, AContainerOf40PixelsOrLessGetsNoBarStripButKeepsItsRange)
{
    int x = 0;
    int y = 10;
    const SScrollContainerPlacement placement = ScrollContainerLayout(RECT{0, 0, 100, 40}, -1, 300, x, y, 12, 12);
    // 40 is not more than 40, so no strip is cut off and the inner width stays 100 instead of 88.
    // Position 10 is kept, being below 300 - 40 = 260.
    EXPECT_TRUE(IsEmpty(placement.vBar));
    EXPECT_EQ(300, placement.vertical.range);
    EXPECT_EQ(10, placement.vertical.position);
    EXPECT_EQ(100, placement.inner.right);
}

TEST(ScrollContainerTest, TwoBarsShareTheCornerWithTheGrip)
{
    int x = 0;
    int y = 0;
    const SScrollContainerPlacement placement = ScrollContainerLayout(RECT{0, 0, 100, 200}, 400, 500, x, y, 12, 10);
    // The vertical bar is 12 wide and the horizontal one 10 high, so the corner starts at 100 - 12
    // = 88 and 200 - 10 = 190. Each bar stops there.
    EXPECT_EQ((RECT{88, 190, 100, 200}.top), placement.grip.top);
    EXPECT_EQ(88, placement.grip.left);
    EXPECT_EQ(190, placement.vBar.bottom);
    EXPECT_EQ(88, placement.hBar.right);
    EXPECT_EQ(190, placement.inner.bottom);
}

} // namespace

namespace action_test {
namespace {

class ScrollContainerWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 300)));
        ASSERT_TRUE(VXWnd::CreateChildWindow(&m_hosted, CWString(), kit_test::kKitClass, WS_CHILD | WS_VISIBLE,
                                             VXRect(), VXWndRef::FromWnd(&m_parent)));
        m_spContainer = MakeVXWnd<CScrollContainerWnd>();
        m_spContainer->Create(VXWndRef::FromWnd(&m_parent), VXWndRef::FromWnd(&m_hosted));
    }
    void TearDown() override
    {
        // The container goes first, as it was created over the parent and the hosted window.
        // Destroying the parent then takes the hosted child with it.
        m_spContainer.reset();
        m_parent.Destroy();
        Pump();
        CKitTest::TearDown();
    }
    // The delta travels as a signed 16-bit number in the high word; one notch is 120, and a
    // negative one scrolls down.
    void Wheel(int nDelta)
    {
        ::SendMessageW(m_spContainer->GetHwnd(), WM_MOUSEWHEEL,
                       MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(nDelta))), 0);
    }

    kit_test::CRecordingWnd m_parent;
    kit_test::CRecordingWnd m_hosted;
    VXWndPtr<CScrollContainerWnd> m_spContainer;
};

TEST_F(ScrollContainerWndTest, TheWheelScrollsTheVerticalBarElseTheHorizontalOne)
{
    m_spContainer->SetContentSize(-1, 1000);
    m_spContainer->SetRect(VXRect(0, 0, 100, 200));
    ASSERT_TRUE(m_spContainer->GetVerticalBar()->IsVisible());
    // The hosted window gets the content's full height, not the view's 200; scrolling then moves
    // it upwards inside the container.
    EXPECT_EQ(1000, m_hosted.GetClientRect().Height());
    Wheel(-120);
    EXPECT_GT(m_spContainer->GetScrollY(), 0);
    EXPECT_EQ(-m_spContainer->GetScrollY(), m_hosted.GetWindowRectInParent().top);
    // Content that fits vertically but not across: the wheel moves the horizontal bar.
    m_spContainer->SetContentSize(500, -1);
    // The rectangle has not changed, so the new content size is laid out by an explicit call.
    m_spContainer->Layout();
    EXPECT_EQ(0, m_spContainer->GetScrollY());
    EXPECT_FALSE(m_spContainer->GetVerticalBar()->IsVisible());
    Wheel(-120);
    EXPECT_GT(m_spContainer->GetScrollX(), 0);
}

} // namespace
} // namespace action_test
