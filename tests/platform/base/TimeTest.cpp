/*
 * Tests the conversions between FILETIME, SYSTEMTIME and local time, then the functions that read
 * the current time and tick counts. A FILETIME counts ticks of 100 ns from the start of 1601, so a
 * millisecond is 10000 ticks. The fixture's manual clock moves only when a test sets or advances
 * it, which lets the results be compared exactly. Tests of local time also need a fixed zone, set
 * through the TZ variable for as long as a guard object lives.
 */
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/HalvoraTest.h"

namespace {

class CTimeTest : public CHalvoraTest {};

// Sets TZ for one test and puts the old value back.
class CScopedTimeZone {
public:
    explicit CScopedTimeZone(const char* pszZone)
    {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned. The environment belongs to the whole process, so no other thread should be
        // using it meanwhile.
        if (const char* pszOld = std::getenv("TZ")) {
            m_bHadZone = true;
            m_strOld = pszOld;
        }
        setenv("TZ", pszZone, 1);
        tzset();
    }
    ~CScopedTimeZone()
    {
        if (m_bHadZone)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was not set from one that was set but empty, which m_strOld alone cannot.
    bool m_bHadZone = false;
    std::string m_strOld;
};

// One instant in both forms, so that each row can be checked in either direction.
struct STimeCase {
    ULONGLONG nFileTime;
    SYSTEMTIME st;
    const char* szWhy;
};

// {wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds}
const STimeCase kTimeCases[] = {
    {0, {1601, 1, 1, 1, 0, 0, 0, 0}, "the epoch, a Monday"},
    {116444736000000000ULL, {1970, 1, 4, 1, 0, 0, 0, 0}, "the Unix epoch, a Thursday"},
    {125963012967890000ULL, {2000, 2, 2, 29, 12, 34, 56, 789}, "leap day of a 400-year century"},
    {94405824000000000ULL, {1900, 3, 4, 1, 0, 0, 0, 0}, "1900 has no 29 February"},
    {157784543999990000ULL, {2100, 12, 5, 31, 23, 59, 59, 999}, "last millisecond of a year"},
    {9223149887999990000ULL, {30827, 12, 5, 31, 23, 59, 59, 999}, "the last representable SYSTEMTIME"},
};

} // namespace

TEST_F(CTimeTest, FileTimeAndSystemTimeConvertBothWays)
{
    for (const auto& c : kTimeCases) {
        SCOPED_TRACE(c.szWhy);
        const FILETIME ft = FileTimeFromUInt64(c.nFileTime);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(c.st.wYear, st.wYear);
        EXPECT_EQ(c.st.wMonth, st.wMonth);
        EXPECT_EQ(c.st.wDay, st.wDay);
        EXPECT_EQ(c.st.wDayOfWeek, st.wDayOfWeek);
        EXPECT_EQ(c.st.wHour, st.wHour);
        EXPECT_EQ(c.st.wMinute, st.wMinute);
        EXPECT_EQ(c.st.wSecond, st.wSecond);
        EXPECT_EQ(c.st.wMilliseconds, st.wMilliseconds);

        SYSTEMTIME stIn = c.st;
        // Saturday is wrong for each row of the table, so a conversion that used the field would
        // be noticed.
        stIn.wDayOfWeek = 6; // ignored on input
        FILETIME ftBack{};
        ASSERT_TRUE(SystemTimeToFileTime(&stIn, &ftBack));
        EXPECT_EQ(c.nFileTime, FileTimeToUInt64(ftBack));
    }
}

TEST_F(CTimeTest, SubMillisecondTicksAreDroppedBySystemTime)
{
    // 9999 ticks are 0.9999 ms, one tick short of a millisecond; rounding up instead of dropping
    // would give 1.
    const FILETIME ft = FileTimeFromUInt64(kFileTimeUnixEpoch + 9999);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(0, st.wMilliseconds);
    FILETIME ftBack{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ftBack));
    EXPECT_EQ(kFileTimeUnixEpoch, FileTimeToUInt64(ftBack));
}

TEST_F(CTimeTest, OutOfRangeValuesAreRefused)
{
    // The first value with the top bit set, which would be negative as a signed 64-bit number.
    const FILETIME ftTooLarge = FileTimeFromUInt64(0x8000000000000000ULL);
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&ftTooLarge, &st));

    struct SCase {
        SYSTEMTIME st;
        const char* szWhy;
    };
    // Each row has one reason to be refused. The weekday stays 0 throughout, since it is ignored
    // on input.
    const SCase kCases[] = {
        {{1600, 12, 0, 31, 0, 0, 0, 0}, "before 1601"},
        {{30828, 1, 0, 1, 0, 0, 0, 0}, "after 30827"},
        {{2001, 2, 0, 29, 0, 0, 0, 0}, "29 February of a common year"},
        {{1900, 2, 0, 29, 0, 0, 0, 0}, "29 February of a century that is not a leap year"},
        {{2000, 4, 0, 31, 0, 0, 0, 0}, "31 April"},
        {{2000, 13, 0, 1, 0, 0, 0, 0}, "month 13"},
        {{2000, 0, 0, 1, 0, 0, 0, 0}, "month 0"},
        {{2000, 1, 0, 0, 0, 0, 0, 0}, "day 0"},
        {{2000, 1, 0, 1, 24, 0, 0, 0}, "hour 24"},
        {{2000, 1, 0, 1, 0, 60, 0, 0}, "minute 60"},
        {{2000, 1, 0, 1, 0, 0, 60, 0}, "second 60"},
        {{2000, 1, 0, 1, 0, 0, 0, 1000}, "millisecond 1000"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        FILETIME ft{123, 456};
        EXPECT_FALSE(SystemTimeToFileTime(&c.st, &ft));
    }
}

TEST_F(CTimeTest, SystemTimeFollowsTheClock)
{
    Clock().SetUnixTimeMicroseconds(1700000000LL * 1000000 + 250000);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // 1700000000 s plus the 11644473600 s from 1601 to 1970 make 13344473600 s, or
    // 133444736000000000 ticks; the 250000 microseconds add 2500000 more.
    EXPECT_EQ(133444736002500000ULL, FileTimeToUInt64(ft));

    SYSTEMTIME st{};
    GetSystemTime(&st);
    const SYSTEMTIME stExpected{2023, 11, 2, 14, 22, 13, 20, 250};
    EXPECT_EQ(stExpected.wYear, st.wYear);
    EXPECT_EQ(stExpected.wMonth, st.wMonth);
    EXPECT_EQ(stExpected.wDay, st.wDay);
    EXPECT_EQ(stExpected.wDayOfWeek, st.wDayOfWeek);
    EXPECT_EQ(stExpected.wHour, st.wHour);
    EXPECT_EQ(stExpected.wMinute, st.wMinute);
    EXPECT_EQ(stExpected.wSecond, st.wSecond);
    EXPECT_EQ(stExpected.wMilliseconds, st.wMilliseconds);

    // Advance counts in milliseconds and moves the calendar time along with the ticks.
    Clock().Advance(1500);
    GetSystemTimeAsFileTime(&ft);
    EXPECT_EQ(133444736002500000ULL + 1500 * 10000ULL, FileTimeToUInt64(ft));
}

TEST_F(CTimeTest, LocalTimeUsesTheZoneOffsetInForceNow)
{
    // Central Europe: +1 h in winter, +2 h in summer.
    CScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const FILETIME ftWinter = FileTimeFromUInt64(133444736000000000ULL); // 2023-11-14 22:13:20 UTC
    constexpr ULONGLONG kHour = 36000000000ULL;

    Clock().SetUnixTimeMicroseconds(1700000000LL * 1000000); // November
    FILETIME ftLocal{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&ftWinter, &ftLocal));
    EXPECT_EQ(FileTimeToUInt64(ftWinter) + kHour, FileTimeToUInt64(ftLocal));
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // 22:13:20 UTC plus the winter hour.
    EXPECT_EQ(23, st.wHour);

    // In summer the same winter date moves by two hours: the bias is today's, not the date's.
    Clock().SetUnixTimeMicroseconds(1689000000LL * 1000000); // July 2023
    ASSERT_TRUE(FileTimeToLocalFileTime(&ftWinter, &ftLocal));
    EXPECT_EQ(FileTimeToUInt64(ftWinter) + 2 * kHour, FileTimeToUInt64(ftLocal));
    FILETIME ftBack{};
    // The way back undoes the shift only because the clock still stands in July; with a November
    // clock it would take off one hour instead of two.
    ASSERT_TRUE(LocalFileTimeToFileTime(&ftLocal, &ftBack));
    EXPECT_EQ(FileTimeToUInt64(ftWinter), FileTimeToUInt64(ftBack));
}

TEST_F(CTimeTest, LocalConversionRefusesToLeaveTheRange)
{
    // POSIX counts the offset westwards, so the plus sign means that local time is earlier than
    // UTC.
    CScopedTimeZone zone("UTC+5"); // five hours behind UTC
    const FILETIME ftEpoch{0, 0};
    FILETIME ftOut{};
    // Five hours before tick 0 would be negative, which a FILETIME cannot hold; the opposite
    // conversion adds the five hours and succeeds.
    EXPECT_FALSE(FileTimeToLocalFileTime(&ftEpoch, &ftOut));
    ASSERT_TRUE(LocalFileTimeToFileTime(&ftEpoch, &ftOut));
    EXPECT_EQ(5 * 36000000000ULL, FileTimeToUInt64(ftOut));
}

TEST_F(CTimeTest, CompareFileTimeOrdersBothHalves)
{
    // The low half comes first: these are 0x1FFFFFFFF and 0x200000000, neighbours that would
    // change places if the low halves were compared first.
    const FILETIME ftLowHigh{0xFFFFFFFF, 1};
    const FILETIME ftHighLow{0, 2};
    EXPECT_EQ(-1, CompareFileTime(&ftLowHigh, &ftHighLow));
    EXPECT_EQ(1, CompareFileTime(&ftHighLow, &ftLowHigh));
    EXPECT_EQ(0, CompareFileTime(&ftLowHigh, &ftLowHigh));
}

TEST_F(CTimeTest, TickCountWrapsAndDifferencesStayRight)
{
    // Starts at 0xFFFFFFF5; 30 ms later the full count is 0x100000013, of which GetTickCount keeps
    // 0x13, or 19. Unsigned subtraction wraps as well, so 19 minus 0xFFFFFFF5 is still 30.
    Clock().SetTicks(0xFFFFFFFFULL - 10);
    const DWORD dwBefore = GetTickCount();
    Clock().Advance(30);
    const DWORD dwAfter = GetTickCount();
    EXPECT_LT(dwAfter, dwBefore);
    EXPECT_EQ(30u, dwAfter - dwBefore);
    EXPECT_EQ(0xFFFFFFFFULL + 20, GetTickCount64());
}

TEST_F(CTimeTest, PerformanceCounterAdvancesWithTheClock)
{
    LARGE_INTEGER frequency{};
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Clock().Advance(250);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 250 ms are a quarter of a second, and the frequency is the count for a full one.
    EXPECT_EQ(frequency.QuadPart / 4, after.QuadPart - before.QuadPart);
}

TEST_F(CTimeTest, SleepDoesNotMoveAManualClock)
{
    const ULONGLONG nBefore = GetTickCount64();
    // The call has to return although the manual clock stands still, so it cannot be waiting for
    // that clock to move.
    Sleep(1);
    Sleep(0);
    EXPECT_EQ(nBefore, GetTickCount64());
}
