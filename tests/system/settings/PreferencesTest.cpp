/*
 * Checks the test for days elapsed since a stored time and the detection of a first run, moving
 * the fixture's clock by hand. CheckIntervalElapsed also records: when no time is stored or the
 * interval is over, it stores the current time, so the order of calls matters.
 */
#include "system/settings/Preferences.h"

#include <gtest/gtest.h>

#include "system/settings/SettingsTestSupport.h"

namespace {

class PreferencesTest : public CSettingsTest {};

constexpr uint64_t kDayMs = 86400ull * 1000;

TEST_F(PreferencesTest, CheckIntervalElapsedCountsWholeDays)
{
    EXPECT_TRUE(CheckIntervalElapsed(u"Last Update Check", 7, true)) << "never checked: due as asked";
    EXPECT_FALSE(CheckIntervalElapsed(u"Other Check", 7, false)) << "never checked: not due as asked";

    // One second short of seven days is not due; the next second reaches the limit exactly and is.
    Clock().Advance(7 * kDayMs - 1000);
    EXPECT_FALSE(CheckIntervalElapsed(u"Last Update Check", 7, true));
    Clock().Advance(1000);
    EXPECT_TRUE(CheckIntervalElapsed(u"Last Update Check", 7, true));
    EXPECT_FALSE(CheckIntervalElapsed(u"Last Update Check", 7, true)) << "the time was stored again";

    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key));
    // The stored time is in Unix seconds, the clock's in microseconds.
    EXPECT_EQ(Clock().GetUnixTimeMicroseconds() / 1000000, key.ReadInt64(u"Last Update Check", 0));
}

TEST_F(PreferencesTest, CheckIntervalElapsedLastsBeyond2038)
{
    // 2200000000 seconds is above 2147483647, the largest signed 32-bit value.
    Clock().SetUnixTimeMicroseconds(int64_t{2200000000} * 1000000);
    EXPECT_FALSE(CheckIntervalElapsed(u"Check", 1, false));
    Clock().Advance(kDayMs / 2);
    EXPECT_FALSE(CheckIntervalElapsed(u"Check", 1, false));
    Clock().Advance(kDayMs / 2);
    EXPECT_TRUE(CheckIntervalElapsed(u"Check", 1, false));
}

TEST_F(PreferencesTest, FirstRunAfterInstallReadsTheRunCount)
{
    EXPECT_TRUE(IsFirstRunAfterInstall());
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key));
    ASSERT_TRUE(key.WriteInt(u"Install - Number Runs After Last Install", 1));
    EXPECT_FALSE(IsFirstRunAfterInstall());
}

} // namespace
