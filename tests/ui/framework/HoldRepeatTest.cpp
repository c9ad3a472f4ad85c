/*
 * Drives a hold timer through tables of time steps and pointer positions and checks after each
 * step whether it fired and how often. It fires once the pointer has stayed longer than the delay,
 * then at the interval, and once more with the count back at 0 when the pointer leaves or a cancel
 * comes.
 */
#include "ui/framework/HoldRepeat.h"

#include "support/HalvoraTest.h"

namespace {

class HoldRepeatTest : public CHalvoraTest {};

TEST_F(HoldRepeatTest, FiresAfterTheDelayThenEveryIntervalAndOnceOnLeaving)
{
    // nAdvance is added before Update, so times within a case add up: 500 and then 1 make 501, the
    // first moment past a delay of 500.
    struct SStep {
        uint64_t nAdvance;
        int x;
        bool bCancel;
        bool bFires;
        int nCount;
        const char* szWhy;
    };
    struct SCase {
        // A value of -1 means no repeats during one stay.
        int nInterval;
        std::vector<SStep> aSteps;
    };
    const SCase kCases[] = {
        {-1,
         {
             {0, 5, false, false, 0, "entering"},
             {500, 5, false, false, 0, "not before the delay has passed"},
             {1, 5, false, true, 1, "after the delay"},
             {1000, 5, false, false, 1, "no repeat"},
             {0, 50, false, true, 0, "leaving"},
             {0, 50, false, false, 0, "outside"},
             {0, 5, false, false, 0, "entering again"},
             {501, 5, false, true, 1, "once per stay"},
             {0, 5, true, true, 0, "a cancel leaves"},
         }},
        {100,
         {
             {0, 5, false, false, 0, "entering"},
             {501, 5, false, true, 1, "after the delay"},
             {100, 5, false, false, 1, "not before the interval has passed"},
             {1, 5, false, true, 2, "repeats"},
             {101, 5, false, true, 3, "repeats"},
         }},
    };
    for (const auto& c : kCases) {
        // Steps build on each other, so each case starts with a fresh object.
        VXHoldRepeat hold;
        hold.SetRect(VXRect(0, 0, 10, 10));
        hold.SetDelays(500, c.nInterval);
        for (const auto& step : c.aSteps) {
            SCOPED_TRACE(step.szWhy);
            Clock().Advance(step.nAdvance);
            EXPECT_EQ(step.bFires, hold.Update(step.bCancel, step.x, 5));
            EXPECT_EQ(step.nCount, hold.GetFireCount());
        }
    }
}

} // namespace
