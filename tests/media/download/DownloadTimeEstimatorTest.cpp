// The download queue's time left: nothing in the first five seconds or before bytes come in,
// then the bytes left at the mean rate, with files added on the way counted from the start.

#include <gtest/gtest.h>

#include "media/download/DownloadTimeEstimator.h"

TEST(DownloadTimeEstimatorTest, BytesLeftAtTheMeanRateAfterFiveSeconds)
{
    CDownloadTimeEstimator estimator;
    estimator.Restart(1000, 10'000'000);
    EXPECT_EQ(estimator.GetSecondsRemaining(6000, 9'000'000), -1);   // five seconds are not enough
    EXPECT_EQ(estimator.GetSecondsRemaining(11000, 10'000'000), -1); // nothing came in
    // Rates of 0, then 50,000 and 100,000 bytes a second: means of 25,000 and 50,000.
    EXPECT_EQ(estimator.GetSecondsRemaining(21000, 9'000'000), 360);
    EXPECT_EQ(estimator.GetSecondsRemaining(21000, 8'000'000), 160);

    CDownloadTimeEstimator added;
    added.Restart(0, 1'000'000);
    added.AddBytes(1'000'000); // a file added while the queue runs
    EXPECT_EQ(added.GetSecondsRemaining(10000, 1'000'000), 10);

    // A clock that goes back starts over from there.
    CDownloadTimeEstimator back;
    back.Restart(50000, 1'000'000);
    EXPECT_EQ(back.GetSecondsRemaining(10000, 1'000'000), -1);
    EXPECT_EQ(back.GetSecondsRemaining(20000, 500'000), 10);
}
