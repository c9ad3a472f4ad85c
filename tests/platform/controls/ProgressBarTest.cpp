// msctls_progress32: the position kept in the range, the step that starts over, the fill.

#include "platform/controls/ProgressBar.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class ProgressBarTest : public CSmallControlTest {};

TEST_F(ProgressBarTest, PositionStaysInTheRange)
{
    struct SCase {
        UINT nMessage;
        WPARAM wParam;
        LRESULT nReturned; // the old position
        int nAfter;
        const char* szWhy;
    };
    // The rows run in order on one control, so each row's old position is the position the row
    // before left; reordering them breaks the checks. The wrap row starts at 200 with a step of
    // 25: it is not held at 200 but expected at 35, the low end 10 plus the step.
    const SCase aCases[] = {
        {PBM_SETPOS, 250, 10, 200, "past the high end"},
        {PBM_SETPOS, static_cast<WPARAM>(-5), 200, 10, "below the low end"},
        {PBM_DELTAPOS, 30, 10, 40, "a delta"},
        {PBM_DELTAPOS, 1000, 40, 200, "a delta past the end"},
        {PBM_STEPIT, 0, 200, 35, "a step past the end starts over"},
        {PBM_STEPIT, 0, 35, 60, "a step"},
    };
    HWND hBar = MakeControl(PROGRESS_CLASSW, 0, {10, 10, 210, 30});
    SendMessageW(hBar, PBM_SETRANGE32, 10, 200);
    SendMessageW(hBar, PBM_SETSTEP, 25, 0);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(SendMessageW(hBar, c.nMessage, c.wParam, 0), c.nReturned);
        EXPECT_EQ(SendMessageW(hBar, PBM_GETPOS, 0, 0), c.nAfter);
    }
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(hBar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
    EXPECT_EQ(range.iHigh, 200);
    // The position is 60 here, left by the last row, so the new high end of 20 has to pull it
    // down.
    SendMessageW(hBar, PBM_SETRANGE32, 0, 20);
    EXPECT_EQ(SendMessageW(hBar, PBM_GETPOS, 0, 0), 20) << "a narrower range pulls the position in";
}

TEST_F(ProgressBarTest, FillFollowsThePosition)
{
    HWND hBar = MakeControl(PROGRESS_CLASSW, PBS_SMOOTH, {10, 10, 210, 30});
    SendMessageW(hBar, PBM_SETRANGE32, 0, 100);
    // The bar is 200 pixels wide, so half of the range fills to about x = 100: x = 60 lies in the
    // fill and x = 150 beyond it.
    SendMessageW(hBar, PBM_SETPOS, 50, 0);
    EXPECT_EQ(PixelAt(hBar, {60, 10}), SysColourPixel(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(hBar, {150, 10}), SysColourPixel(COLOR_BTNFACE));
    SendMessageW(hBar, PBM_SETBARCOLOR, 0, RGB(0, 128, 0));
    SendMessageW(hBar, PBM_SETPOS, 100, 0);
    EXPECT_EQ(PixelAt(hBar, {150, 10}), ArgbFromColorRef(RGB(0, 128, 0)));
}

} // namespace
