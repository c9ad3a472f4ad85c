/*
 * Checks the arithmetic of date values: conversion to and from Unix time, zones, calendar parts
 * and weekdays, as well as rounding, changing the day or month, and comparing time ranges. A value
 * counts days from 1899-12-30 with the time of day as its fraction, and 0 means no date. MakeDate
 * supplies most expected values, so the tests of SetParts and of the fixed day numbers underpin
 * the others. Results of day-fraction arithmetic are mostly compared with a small tolerance; whole
 * days and rounded values are compared exactly.
 */
#include "core/DateTime.h"

#include <cmath>
#include <limits>

#include "DateTestSupport.h"

namespace {

// An hour and a second as fractions of a day, for offsets added directly to date values.
constexpr double kHour = 1.0 / 24.0;
constexpr double kOneSecond = 1.0 / 86400.0;

class DateTimeTest : public CDateTimeTestBase {};

TEST_F(DateTimeTest, UnixEpochIsDay25569)
{
    EXPECT_EQ(25569.0, MakeDate(1970, 1, 1).GetValue());
    // FromUnixTime gives local time. The fixture's zone is UTC, so the bias adds nothing here; the
    // Berlin test below shows it.
    EXPECT_EQ(25569.0, CDateTime::FromUnixTime(0).GetValue());
    EXPECT_EQ(0, CDateTime(25569.0).ToUnixTime());

    const CDateTime date = CDateTime::FromUnixTime(1709649015); // 2024-03-05 14:30:15 UTC
    EXPECT_NEAR(MakeDate(2024, 3, 5, 14, 30, 15).GetValue(), date.GetValue(), 1e-9);
    // Dividing seconds into days can be off in the last bits, but ToUnixTime rounds to whole
    // seconds, so the round trip is exact.
    EXPECT_EQ(1709649015, date.ToUnixTime());
}

TEST_F(DateTimeTest, UnixTimeOfNoDateIsZeroAndSecondsRound)
{
    // Without a special case, no date would come out as 25569 days before the Unix epoch, that is
    // -2209161600 seconds.
    EXPECT_EQ(0, CDateTime().ToUnixTime());
    EXPECT_EQ(0, CDateTime(std::numeric_limits<double>::quiet_NaN()).ToUnixTime());
    EXPECT_EQ(11, CDateTime(25569.0 + 10.6 * kOneSecond).ToUnixTime());
    EXPECT_EQ(10, CDateTime(25569.0 + 10.4 * kOneSecond).ToUnixTime());
}

// UTC <-> local uses the bias in force now, not the bias at the date.
TEST_F(DateTimeTest, ZoneConversionUsesTheCurrentBias)
{
    Env().SetZone("Europe/Berlin");
    const CDateTime summer = MakeDate(2024, 7, 1, 10, 0, 0);

    SetClockUtc(2024, 3, 5, 12, 0, 0); // winter time: +1 h
    EXPECT_NEAR(kHour, GetLocalTimeZoneOffset(), 1e-12);
    CDateTime date = summer;
    // The July date gains only one hour, because the clock says March; its own summer time plays
    // no part. As long as the clock stays put, LocalToUtc undoes the step.
    date.UtcToLocal();
    EXPECT_NEAR(summer.GetValue() + kHour, date.GetValue(), 1e-9);
    date.LocalToUtc();
    EXPECT_NEAR(summer.GetValue(), date.GetValue(), 1e-9);
    EXPECT_NEAR(25569.0 + kHour, CDateTime::FromUnixTime(0).GetValue(), 1e-9);

    SetClockUtc(2024, 7, 1, 12, 0, 0); // summer time: +2 h
    EXPECT_NEAR(2 * kHour, GetLocalTimeZoneOffset(), 1e-12);
    date = summer;
    date.UtcToLocal();
    EXPECT_NEAR(summer.GetValue() + 2 * kHour, date.GetValue(), 1e-9);
    // FromUnixTime adds the current bias and ToUnixTime takes it off again, so the second survives
    // in a zone that is not UTC.
    EXPECT_EQ(0, CDateTime::FromUnixTime(0).ToUnixTime());

    // No date must stay 0 through both conversions. Adding the two-hour bias would turn it into
    // 2/24, a valid 02:00 on day 0.
    CDateTime noDate;
    noDate.UtcToLocal();
    EXPECT_EQ(0.0, noDate.GetValue());
    noDate.LocalToUtc();
    EXPECT_EQ(0.0, noDate.GetValue());
}

TEST_F(DateTimeTest, NowFollowsTheClockInLocalTime)
{
    EXPECT_NEAR(MakeDate(2024, 3, 5, 12, 0, 0).GetValue(), GetLocalTimeAsDate().GetValue(), 1e-9);
    Env().SetZone("America/New_York");
    EXPECT_NEAR(MakeDate(2024, 3, 5, 7, 0, 0).GetValue(), GetLocalTimeAsDate().GetValue(), 1e-9);

    // Local time, one second after the clock's 07:00:00 in New York. IsPastTime compares with
    // local time; measured against 12:00 UTC this would already be past.
    const CDateTime soon = MakeDate(2024, 3, 5, 7, 0, 1);
    EXPECT_FALSE(IsPastTime(soon));
    // 1001 ms moves the clock one millisecond beyond that instant, so the test does not depend on
    // how equal times are treated.
    Clock().Advance(1001);
    EXPECT_TRUE(IsPastTime(soon));
}

TEST_F(DateTimeTest, SetPartsRulesAndRollover)
{
    struct SCase {
        int anParts[6];
        int anExpected[6]; // all 0: refused
        const char* szWhy;
    };
    // Days up to 31 are accepted in any month and the surplus rolls over: 31 February 2023 is
    // three days past the 28th, so 3 March. Any other field out of range refuses the whole date,
    // as does a day above 31. Years 0 to 25 mean 20xx and 26 to 99 mean 19xx, so 100 is the first
    // year taken literally.
    const SCase kCases[] = {
        {{2024, 3, 5, 14, 30, 15}, {2024, 3, 5, 14, 30, 15}, "an ordinary date"},
        {{2023, 4, 31, 0, 0, 0}, {2023, 5, 1, 0, 0, 0}, "day 31 of a 30-day month rolls over"},
        {{2023, 2, 31, 8, 0, 0}, {2023, 3, 3, 8, 0, 0}, "day 31 of February rolls over"},
        {{2024, 2, 30, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, "leap February has 29 days"},
        {{2024, 1, 32, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "a day above 31 gives 0"},
        {{2024, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "day 0"},
        {{2024, 13, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "month 13"},
        {{2024, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "month 0"},
        {{2024, 1, 1, 24, 0, 0}, {0, 0, 0, 0, 0, 0}, "hour 24"},
        {{2024, 1, 1, 0, 60, 0}, {0, 0, 0, 0, 0, 0}, "minute 60"},
        {{2024, 1, 1, 0, 0, 60}, {0, 0, 0, 0, 0, 0}, "second 60"},
        {{24, 6, 1, 0, 0, 0}, {2024, 6, 1, 0, 0, 0}, "two-digit year 24"},
        {{25, 6, 1, 0, 0, 0}, {2025, 6, 1, 0, 0, 0}, "two-digit year 25 is the last of 20xx"},
        {{26, 6, 1, 0, 0, 0}, {1926, 6, 1, 0, 0, 0}, "two-digit year 26 is 19xx"},
        {{0, 6, 1, 0, 0, 0}, {2000, 6, 1, 0, 0, 0}, "year 0 is 2000"},
        {{99, 6, 1, 0, 0, 0}, {1999, 6, 1, 0, 0, 0}, "year 99"},
        {{100, 1, 1, 0, 0, 0}, {100, 1, 1, 0, 0, 0}, "the first valid year"},
        {{9999, 12, 31, 23, 59, 59}, {9999, 12, 31, 23, 59, 59}, "the last valid second"},
        {{10000, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "year 10000"},
        {{9999, 12, 32, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "no rollover past the last day"},
        {{-1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "a negative year"},
        {{1899, 12, 29, 6, 0, 0}, {1899, 12, 29, 6, 0, 0}, "before the epoch"},
        {{1600, 2, 29, 0, 0, 0}, {1600, 2, 29, 0, 0, 0}, "a leap century, before any Julian switch"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A nonzero start value shows that a refused call resets the date to 0 instead of keeping
        // the old one.
        CDateTime date(123.0);
        const bool bOk = date.SetParts(c.anParts[0], c.anParts[1], c.anParts[2], c.anParts[3], c.anParts[4],
                                       c.anParts[5]);
        // Left unset on purpose of the check below: after a refusal GetParts must still write
        // zeros to all six.
        int anGot[6];
        date.GetParts(anGot[0], anGot[1], anGot[2], anGot[3], anGot[4], anGot[5]);
        // Year 0 can mark a refusal because SetParts stores year 0 as 2000, so no accepted row
        // expects it.
        EXPECT_EQ(c.anExpected[0] != 0, bOk);
        EXPECT_EQ((std::vector<int>(c.anExpected, c.anExpected + 6)), (std::vector<int>(anGot, anGot + 6)));
        if (!bOk) {
            EXPECT_EQ(0.0, date.GetValue());
        }
    }
}

// Before 1899-12-30 the day is negative and the fraction still counts forwards.
TEST_F(DateTimeTest, DatesBeforeTheEpochKeepAForwardFraction)
{
    // The whole part gives the day and the size of the fraction gives the time: 06:00 on day -1 is
    // -1.25 and 18:00 is -1.75. Within such a day the later time is therefore the smaller number,
    // so values there cannot simply be subtracted or ordered.
    EXPECT_EQ(-1.25, MakeDate(1899, 12, 29, 6, 0, 0).GetValue());
    EXPECT_EQ(-1.75, MakeDate(1899, 12, 29, 18, 0, 0).GetValue());
    EXPECT_EQ(0.25, MakeDate(1899, 12, 30, 6, 0, 0).GetValue());
    // These two days bound the valid range; the next test uses the values one day outside them.
    EXPECT_EQ(-657434.0, MakeDate(100, 1, 1).GetValue());
    EXPECT_EQ(2958465.0, MakeDate(9999, 12, 31).GetValue());
}

TEST_F(DateTimeTest, PartsOfNoDateOrABadValueAreZero)
{
    for (double dValue : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -657435.0, 2958466.0, 1e300}) {
        SCOPED_TRACE(dValue);
        const CDateTime date(dValue);
        // Filled with nines so that the zeros must come from GetParts itself, even when it returns
        // false.
        int anParts[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(date.GetParts(anParts[0], anParts[1], anParts[2], anParts[3], anParts[4], anParts[5]));
        EXPECT_EQ((std::vector<int>(6, 0)), (std::vector<int>(anParts, anParts + 6)));
        EXPECT_FALSE(date.IsValid());
        EXPECT_EQ(-1, date.GetDayOfWeek());
    }
    EXPECT_TRUE(MakeDate(2024, 3, 5).IsValid());
    EXPECT_TRUE(CDateTime(0.5).IsValid()); // a time on day 0 is a value
}

// Values built by arithmetic sit a hair off whole seconds; parts must not show 59.999.
TEST_F(DateTimeTest, PartsRoundToTheNearestSecond)
{
    // 1e-9 of a day is about 0.09 ms. Cutting off instead of rounding would show 11:59:59.
    const CDateTime noonish(45356.5 - 1e-9);
    EXPECT_EQ(12, noonish.GetHour());
    EXPECT_EQ(0, noonish.GetMinute());
    EXPECT_EQ(0, noonish.GetSecond());

    // 23:59:59.6 rounds up to midnight, and the carry has to reach the day, month and year as well
    // as the hour.
    const CDateTime lastInstant(MakeDate(2024, 12, 31, 23, 59, 59).GetValue() + 0.6 * kOneSecond);
    EXPECT_EQ(2025, lastInstant.GetYear());
    EXPECT_EQ(1, lastInstant.GetMonth());
    EXPECT_EQ(1, lastInstant.GetDay());
    EXPECT_EQ(0, lastInstant.GetHour());

    const CDateTime date(MakeDate(2024, 3, 5, 14, 30, 15).GetValue() + 0.4 * kOneSecond);
    SSystemTime st;
    // With false the fraction is kept, giving 15 s and 400 ms. With true, as below, the value is
    // rounded first: 15.6 s becomes 16 s and 0 ms.
    ASSERT_TRUE(DateToSystemTime(date, false, st));
    EXPECT_EQ(15, st.m_nSecond);
    EXPECT_EQ(400, st.m_nMilliseconds);
    // This field numbers Tuesday 2, while GetDayOfWeek returns 3 for the same day; the two must
    // not be mixed.
    EXPECT_EQ(2, st.m_nDayOfWeek); // Tuesday
    ASSERT_TRUE(DateToSystemTime(CDateTime(date.GetValue() + 0.2 * kOneSecond), true, st));
    EXPECT_EQ(16, st.m_nSecond);
    EXPECT_EQ(0, st.m_nMilliseconds);
    EXPECT_EQ((std::vector<int>{2024, 3, 5, 14, 30}),
              (std::vector<int>{st.m_nYear, st.m_nMonth, st.m_nDay, st.m_nHour, st.m_nMinute}));

    // A failed split clears the structure, which still held the previous date.
    EXPECT_FALSE(DateToSystemTime(CDateTime(), true, st));
    EXPECT_EQ(0, st.m_nYear);
}

TEST_F(DateTimeTest, WeekdayAndTimeOfWeek)
{
    struct SCase {
        double dDate;
        int nWeekday;
        double dTimeOfWeek;
        const char* szWhy;
    };
    // Weekdays run from 1 for Sunday to 7 for Saturday, and the time of the week is weekday - 1
    // plus the time of day: Tuesday 18:00 is 3 - 1 + 0.75 = 2.75. Before the epoch the fraction
    // still adds forwards, so -1.25 gives 5 + 0.25. Without a weekday the results are -1 and -2,
    // and callers must test for them before using either as an index or offset.
    const SCase kCases[] = {
        {MakeDate(2024, 3, 3).GetValue(), 1, 0.0, "Sunday"},
        {MakeDate(2024, 3, 5, 18, 0, 0).GetValue(), 3, 2.75, "Tuesday evening"},
        {MakeDate(2024, 3, 9, 6, 0, 0).GetValue(), 7, 6.25, "Saturday morning"},
        {MakeDate(1899, 12, 29, 6, 0, 0).GetValue(), 6, 5.25, "a Friday before the epoch"},
        {0.5, 7, 6.5, "noon on day 0, a Saturday"},
        {0.0, -1, -2.0, "no date"},
        {1e300, -1, -2.0, "a value that cannot be split"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nWeekday, CDateTime(c.dDate).GetDayOfWeek());
        EXPECT_NEAR(c.dTimeOfWeek, CDateTime(c.dDate).GetTimeOfWeek(), 1e-9);
    }
}

TEST_F(DateTimeTest, RoundToMinuteNeverChangesTheHourOrDay)
{
    struct SCase {
        int anTime[3];
        int anExpected[2];
        const char* szWhy;
    };
    // From 30 seconds on the minute goes up, except in minute 59, where the seconds are just
    // dropped. Carrying there would change the hour and, at 23:59, the day.
    const SCase kCases[] = {
        {{10, 20, 29}, {10, 20}, "under 30 s drops"},
        {{10, 20, 30}, {10, 21}, "30 s adds a minute"},
        {{10, 59, 30}, {10, 59}, "minute 59 keeps its hour"},
        {{23, 59, 59}, {23, 59}, "the last minute keeps its day"},
        {{0, 0, 0}, {0, 0}, "midnight"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CDateTime date = MakeDate(2024, 3, 5, c.anTime[0], c.anTime[1], c.anTime[2]);
        date.RoundToMinute();
        EXPECT_EQ(MakeDate(2024, 3, 5, c.anExpected[0], c.anExpected[1], 0).GetValue(), date.GetValue());
    }
    // 23:59:59.9 rounds to midnight of the next day if it is first rounded to whole seconds. The
    // result must still be 23:59 of the same day.
    CDateTime almost(MakeDate(2024, 3, 5, 23, 59, 59).GetValue() + 0.9 * kOneSecond);
    almost.RoundToMinute();
    EXPECT_EQ(MakeDate(2024, 3, 5, 23, 59, 0).GetValue(), almost.GetValue());
    CDateTime noDate;
    noDate.RoundToMinute();
    EXPECT_EQ(0.0, noDate.GetValue());
}

TEST_F(DateTimeTest, SetDayAndSetMonth)
{
    // Differs from the year of the test date, so a row shows whether the year came from the date
    // or from the clock.
    SetClockUtc(2023, 8, 20, 12, 0, 0); // the current year is 2023
    const double dDate = MakeDate(2024, 4, 5, 10, 30, 15).GetValue();
    struct SCase {
        double dDate;
        bool bMonth;
        int nValue;
        double dExpected;
        const char* szWhy;
    };
    // Value 0 for the day or month resets the date to 1 January of its year and drops the time.
    // Otherwise the remaining fields are kept, and day 31 of April rolls over to 1 May as in
    // SetParts. Only the value 0 borrows the clock's year; a value that cannot be split, such as
    // 1e300 or NaN, becomes 0 instead.
    const SCase kCases[] = {
        {dDate, false, 15, MakeDate(2024, 4, 15, 10, 30, 15).GetValue(), "day kept with the time"},
        {dDate, false, 0, MakeDate(2024, 1, 1).GetValue(), "day 0 keeps only the year"},
        {dDate, false, 31, MakeDate(2024, 5, 1, 10, 30, 15).GetValue(), "day 31 of April rolls over"},
        {dDate, false, 32, 0.0, "day 32"},
        {0.0, false, 10, MakeDate(2023, 1, 10).GetValue(), "no date: the current year, January"},
        {0.0, false, 0, MakeDate(2023, 1, 1).GetValue(), "no date, day 0"},
        {1e300, false, 10, 0.0, "a value without a year"},
        {dDate, true, 6, MakeDate(2024, 6, 5, 10, 30, 15).GetValue(), "month kept with day and time"},
        {dDate, true, 0, MakeDate(2024, 1, 1).GetValue(), "month 0 keeps only the year"},
        {dDate, true, 13, 0.0, "month 13"},
        {0.0, true, 7, MakeDate(2023, 7, 1).GetValue(), "no date: the current year, the 1st"},
        {std::numeric_limits<double>::quiet_NaN(), true, 7, 0.0, "NaN"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CDateTime date(c.dDate);
        if (c.bMonth)
            date.SetMonth(c.nValue);
        else
            date.SetDay(c.nValue);
        EXPECT_NEAR(c.dExpected, date.GetValue(), 1e-9);
    }
    // Milliseconds of the time survive.
    CDateTime precise(dDate + 0.25 * kOneSecond);
    // The fraction below a second must be carried over separately, because SetParts takes only
    // whole seconds.
    precise.SetDay(6);
    SSystemTime st;
    ASSERT_TRUE(DateToSystemTime(precise, false, st));
    EXPECT_EQ(6, st.m_nDay);
    EXPECT_EQ(250, st.m_nMilliseconds);
}

TEST_F(DateTimeTest, CompareTimeRangesClasses)
{
    const CDateTime aStart = MakeDate(2024, 3, 5, 10, 0, 0);
    const CDateTime aEnd = MakeDate(2024, 3, 5, 11, 0, 0);
    auto at = [](int nHour, int nMinute, int nSecond = 0) { return MakeDate(2024, 3, 5, nHour, nMinute, nSecond); };
    struct SCase {
        CDateTime bStart;
        CDateTime bEnd;
        int nClass;
        int nOverlap;
        const char* szWhy;
    };
    // With A from 10:00 to 11:00 and a tolerance of 60 s, B is class 1 if it ends by 9:59 and
    // class 2 if it starts at 11:01 or later, both with overlap 0. Otherwise, reaching 11:01 makes
    // it 4, starting by 9:59 makes it 3, and anything else is 5. A range that covers A meets both
    // conditions and is 4.
    const SCase kCases[] = {
        {at(9, 0), at(9, 59), 1, 0, "B ends exactly at A start - tolerance"},
        {at(9, 0), at(9, 59, 1), 3, -59, "B ends a second into the tolerance: A has not begun"},
        {at(11, 1), at(12, 0), 2, 0, "B starts exactly at A end + tolerance"},
        {at(11, 0, 59), at(12, 0), 4, -59, "B starts inside the end tolerance"},
        {at(10, 30), at(11, 30), 4, 1800, "B runs past A's end"},
        {at(10, 30), at(11, 1), 4, 1800, "B ends exactly at A end + tolerance"},
        {at(10, 30), at(11, 0, 59), 5, 1859, "B ends just inside the end tolerance"},
        {at(10, 15), at(10, 45), 5, 1800, "B inside A"},
        {at(9, 59, 1), at(10, 45), 5, 2759, "B starts just inside the start tolerance"},
        {at(9, 59), at(10, 45), 3, 2700, "B starts exactly at A start - tolerance"},
        {at(9, 30), at(10, 30), 3, 1800, "B runs into A"},
        {at(9, 0), at(12, 0), 4, 7200, "B covers A: A end - B start"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // An unlikely start value shows that the overlap is written for each class, including the
        // 0 of classes 1 and 2. The overlap is B's end - A's start in class 3, A's end - B's start
        // in class 4 and B's own length in class 5. It turns negative when the ranges meet only
        // within the tolerance, as in 11:00:00 - 11:00:59 = -59.
        int nOverlap = -12345;
        EXPECT_EQ(c.nClass, CompareTimeRanges(aStart, aEnd, c.bStart, c.bEnd, 60, nOverlap));
        EXPECT_EQ(c.nOverlap, nOverlap);
    }
}

// An instant lies strictly within (start - tolerance, end + tolerance) exactly when the
// class is 5; overlaps are whole seconds even when the day fractions are inexact.
TEST_F(DateTimeTest, CompareTimeRangesInstantsAndWholeSeconds)
{
    const CDateTime aStart = MakeDate(2024, 3, 5, 10, 0, 0);
    const CDateTime aEnd = MakeDate(2024, 3, 5, 11, 0, 0);
    int nOverlap = 0;
    // Steps through each second from two minutes before A to two minutes after it, so both edges
    // are crossed. Seconds 35940 (9:59:00) and 39660 (11:01:00) lie exactly on the tolerance and
    // must count as outside.
    for (int nSecond = 3600 * 10 - 120; nSecond <= 3600 * 11 + 120; nSecond += 1) {
        // Built by adding a fraction rather than with MakeDate, so the value may be slightly off
        // the whole second. Comparing raw day fractions could then put an edge second on the wrong
        // side.
        const CDateTime t(MakeDate(2024, 3, 5).GetValue() + nSecond * kOneSecond);
        const bool bInside = nSecond > 3600 * 10 - 60 && nSecond < 3600 * 11 + 60;
        ASSERT_EQ(bInside, CompareTimeRanges(aStart, aEnd, t, t, 60, nOverlap) == 5) << nSecond;
    }
    // B starts 300 s before A ends and runs past it, so this is class 4. The difference of the two
    // fractions may fall just short of 300 s, and cutting it off would report 299.
    const CDateTime bStart(aEnd.GetValue() - 300 * kOneSecond);
    EXPECT_EQ(4, CompareTimeRanges(aStart, aEnd, bStart, MakeDate(2024, 3, 5, 12, 0, 0), 60, nOverlap));
    EXPECT_EQ(300, nOverlap);
}

} // namespace
