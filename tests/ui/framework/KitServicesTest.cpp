/*
 * Small window-kit helpers are checked here: comparing rectangles through pointers, sending a
 * command message to a window's handler, and mapping a float range onto a trackbar. The last two
 * run against real windows, so message results and control state are read back instead of being
 * assumed.
 */
#include "ui/framework/KitServices.h"

#include "KitTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Trackbar.h"

namespace {

class KitServicesTest : public kit_test::CKitTest {};

TEST_F(KitServicesTest, RectanglesCompareEdgeByEdgeAndAMissingOneNeverEquals)
{
    const VXRect a(1, 2, 3, 4);
    const VXRect same(1, 2, 3, 4);
    const VXRect other(1, 2, 3, 5);
    struct SCase {
        const VXRect* pA;
        const VXRect* pB;
        bool bEqual;
    };
    // A null pointer is never equal to anything, not even to another null.
    const SCase kCases[] = {{&a, &same, true}, {&a, &other, false}, {&a, nullptr, false}, {nullptr, nullptr, false}};
    for (const auto& c : kCases) {
        EXPECT_EQ(c.bEqual, VXRectEquals(c.pA, c.pB));
        EXPECT_EQ(!c.bEqual, VXRectDiffers(c.pA, c.pB));
    }
}

TEST_F(KitServicesTest, TheCommandMessageReachesTheWindowsHandler)
{
    kit_test::CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    // Multiplying one parameter and adding the other shows in a single result that both arrived
    // and that the handler's return value came back.
    wnd.m_fnOnHVCommand = [](WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam * 1000 + lParam); };
    EXPECT_EQ(22007 * 1000 + 3, SendHVCommand(wnd.GetHwnd(), 22007, 3));
    EXPECT_EQ(0, SendHVCommand(nullptr, 22007, 3));
}

TEST_F(KitServicesTest, AFloatValueStandsOnATrackbarOfOneHundredPositions)
{
    // The trackbar's window class has to be registered before a window of it can be created.
    RegisterStandardControls();
    kit_test::CRecordingWnd parent;
    ASSERT_TRUE(CreateTop(&parent));
    HWND hBar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, parent.GetHwnd(),
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hBar);
    struct SCase {
        int nSteps;
        int nPage;
    };
    // The page size is 100 divided by the steps, rounded down: 100 / 40 gives 2 and 100 / 60 gives
    // 1. With 0 steps the page is the full 100.
    const SCase kCases[] = {{0, 100}, {1, 100}, {40, 2}, {60, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nSteps);
        SetTrackbarValue(hBar, c.nSteps, 2.5F, 0.0F, 10.0F);
        EXPECT_EQ(c.nPage, SendMessageW(hBar, TBM_GETPAGESIZE, 0, 0));
    }
    EXPECT_EQ(0, SendMessageW(hBar, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(100, SendMessageW(hBar, TBM_GETRANGEMAX, 0, 0));
    // 2.5 is a quarter of the way from 0 to 10, hence position 25 of 100.
    EXPECT_EQ(25, SendMessageW(hBar, TBM_GETPOS, 0, 0));
    EXPECT_FLOAT_EQ(2.5F, GetTrackbarValue(hBar, 0.0F, 10.0F));
    SetTrackbarValue(hBar, 10, 20.0F, 0.0F, 10.0F);
    EXPECT_EQ(100, SendMessageW(hBar, TBM_GETPOS, 0, 0)) << "clamped to the range";

    EXPECT_EQ(1, TrackbarValueToPos(0.5F, 0.0F, 1.0F, 1)) << "half rounds away from zero";
    EXPECT_EQ(-1, TrackbarValueToPos(-0.5F, -1.0F, 0.0F, -2)) << "half rounds away from zero below 0";
    EXPECT_EQ(0, TrackbarValueToPos(7.0F, 3.0F, 3.0F, 100)) << "an empty range maps to the start";
}

} // namespace
