// Day counts of the proleptic Gregorian calendar.

#include <gtest/gtest.h>

#include "core/Calendar.h"

namespace {

struct SCalendarCase {
    int64_t nYear;
    int nMonth;
    int nDay;
    int64_t nDays;
    const char* szWhy;
};

// Each row is used in both directions, so its date must be a real one: an overflowing day such as
// 30 February would not come back from the reverse conversion.
const SCalendarCase kCalendarCases[] = {
    {1970, 1, 1, 0, "the origin"},
    {1969, 12, 31, -1, "the day before the origin"},
    {2000, 2, 29, 11016, "a leap day of a year divisible by 400"},
    {1900, 3, 1, -25508, "1900 has no 29 February"},
    {1899, 12, 30, -25569, "the origin of stored dates"},
    {1601, 1, 1, -134774, "the origin of file times"},
    {9999, 12, 31, 2932896, "the last valid stored date"},
    {0, 3, 1, -719468, "the first day of an era"},
    {0, 1, 1, -719528, "year 0 is a leap year"},
    {-1, 12, 31, -719529, "a negative year"},
};

TEST(CalendarTest, DaysFromCivilAndBack)
{
    for (const auto& c : kCalendarCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nDays, DaysFromCivil(c.nYear, c.nMonth, c.nDay));
        // Starts from the table's count rather than the result above, so an error in one direction
        // can't cancel out an error in the other.
        const SCivilDate date = CivilFromDays(c.nDays);
        EXPECT_EQ(c.nYear, date.m_nYear);
        EXPECT_EQ(c.nMonth, date.m_nMonth);
        EXPECT_EQ(c.nDay, date.m_nDay);
    }
}

// Walks every day of a whole era on either side of year 0: each is the day after the one before.
TEST(CalendarTest, ConsecutiveDaysFollowTheMonths)
{
    // The day before the range seeds the comparison, so the first pass already has a predecessor.
    // The walk ends on 31 December 400, about 293,000 days later.
    SCivilDate previous = CivilFromDays(DaysFromCivil(-401, 1, 1) - 1);
    for (int64_t nDays = DaysFromCivil(-401, 1, 1); nDays < DaysFromCivil(401, 1, 1); ++nDays) {
        const SCivilDate date = CivilFromDays(nDays);
        SCivilDate expected = previous;
        // The expected date comes from month lengths alone. After 29 February of year 0 the day
        // becomes 30, exceeds 29 and turns into 1 March.
        if (++expected.m_nDay > DaysInMonth(expected.m_nYear, expected.m_nMonth)) {
            expected.m_nDay = 1;
            if (++expected.m_nMonth > 12) {
                expected.m_nMonth = 1;
                ++expected.m_nYear;
            }
        }
        // Fatal, so that one wrong day doesn't report a failure for each day after it.
        ASSERT_TRUE(date.m_nYear == expected.m_nYear && date.m_nMonth == expected.m_nMonth &&
                    date.m_nDay == expected.m_nDay)
            << "day " << nDays;
        ASSERT_EQ(nDays, DaysFromCivil(date.m_nYear, date.m_nMonth, date.m_nDay));
        previous = date;
    }
}

TEST(CalendarTest, MonthLengthsAndOverflowingDays)
{
    EXPECT_EQ(29, DaysInMonth(2024, 2));
    EXPECT_EQ(28, DaysInMonth(1900, 2));
    EXPECT_EQ(29, DaysInMonth(2000, 2));
    EXPECT_EQ(31, DaysInMonth(2023, 12));
    // A month outside the year gives 0 rather than an error.
    EXPECT_EQ(0, DaysInMonth(2023, 13));
    // Days past the month's end count onwards: 30 February 2024 is one day after the 29th, which
    // is 1 March.
    EXPECT_EQ(DaysFromCivil(2024, 3, 1), DaysFromCivil(2024, 2, 30));
}

} // namespace
