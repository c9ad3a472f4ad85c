#include "ui/render3d/VisRedrawHelper.h"

#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "ui/render3d/DXFrameTimerThread.h"

namespace {

using VisRedrawHelperThreadTest = CHalvoraTest;

// A rate of 0 or less runs at 30; Start again replaces the timer; Stop ends it; FrameDone
// without a timer does nothing.
TEST_F(VisRedrawHelperThreadTest, StartRestartsAndStopEndsTheFrameTimer)
{
    ASSERT_TRUE(AttachUiThread());
    CVisRedrawHelper helper;
    helper.FrameDone();
    EXPECT_EQ(0.0F, helper.GetFrameRate());
    EXPECT_NE(nullptr, helper.GetRefreshEvent());
    struct SCase {
        int nAsked;
        float fRate;
    };
    for (const SCase& test : {SCase{0, 30.0F}, SCase{-4, 30.0F}, SCase{75, 75.0F}}) {
        helper.Start(nullptr, 1, test.nAsked);
        EXPECT_EQ(test.fRate, helper.GetFrameRate());
        helper.FrameDone();
    }
    helper.Stop();
    EXPECT_EQ(0.0F, helper.GetFrameRate());
    helper.FrameDone();
    DetachUiThread();
}

} // namespace
