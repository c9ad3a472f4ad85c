/*
 * Feeds texts to CDateTime::Parse and to the narrower parsers for month names, years, durations
 * and year-or-date fields, using tables of accepted and refused input. Accepted dates are split
 * into parts or compared as day numbers, while refused ones must give the parser's neutral value.
 * The fixture's locale decides the order of slashed dates and its clock supplies a missing year,
 * so both are part of the expected results.
 */
#include "core/DateTime.h"

#include <climits>
#include <vector>

#include "DateTestSupport.h"

namespace {

class DateParseTest : public CDateTimeTestBase {};

// Splits a date in the field order of the expected arrays. Passing false keeps the milliseconds
// instead of rounding them into the seconds. The result of the split is not checked: a date that
// cannot be split shows up as year 0.
std::vector<int> PartsOf(const CDateTime& date)
{
    SSystemTime st;
    DateToSystemTime(date, false, st);
    return {st.m_nYear, st.m_nMonth, st.m_nDay, st.m_nHour, st.m_nMinute, st.m_nSecond, st.m_nMilliseconds};
}

// The clock says 2024-03-05 (UTC); the locale is en_US (month first).
TEST_F(DateParseTest, AcceptedForms)
{
    SetClockUtc(2023, 8, 20, 12, 0, 0); // so that a missing year shows as 2023
    struct SCase {
        const char16_t* szText;
        std::vector<int> anParts; // year, month, day, hour, minute, second, ms
        const char* szWhy;
    };
    // A zone offset is subtracted to reach UTC: 14:30:15+01:00 is 13:30:15, and 22:30 at -05:00 is
    // 03:30 the next day. EST counts as -5 hours. Slashes and hyphens follow the locale, month
    // first here, unless the first number cannot be a month, as in 25/12/2024. Dots mean day
    // first. A missing day becomes the 1st.
    const SCase kCases[] = {
        {u"2024-03-05", {2024, 3, 5, 0, 0, 0, 0}, "ISO date"},
        {u"2024-03-05T14:30:15", {2024, 3, 5, 14, 30, 15, 0}, "ISO date and time"},
        {u"2024-03-05 14:30:15.250", {2024, 3, 5, 14, 30, 15, 250}, "fraction of a second"},
        {u"2024-03-05T14:30:15Z", {2024, 3, 5, 14, 30, 15, 0}, "ISO in UTC"},
        {u"2024-03-05T14:30:15+01:00", {2024, 3, 5, 13, 30, 15, 0}, "ISO offset east"},
        {u"2024-03-05T22:30:00-05:00", {2024, 3, 6, 3, 30, 0, 0}, "ISO offset west crosses midnight"},
        {u"Tue, 05 Mar 2024 14:30:15 GMT", {2024, 3, 5, 14, 30, 15, 0}, "RFC 1123"},
        {u"Tue, 5 Mar 2024 14:30:15 +0100", {2024, 3, 5, 13, 30, 15, 0}, "RFC 822 numeric zone"},
        {u"Tue, 05 Mar 2024 14:30:15 EST", {2024, 3, 5, 19, 30, 15, 0}, "RFC 822 zone name"},
        {u"5 Mar 2024 14:30 GMT+0100", {2024, 3, 5, 13, 30, 0, 0}, "zone name with an offset"},
        {u"Tuesday, 05-Mar-24 14:30:15 GMT", {2024, 3, 5, 14, 30, 15, 0}, "RFC 850"},
        {u"Tue Mar  5 14:30:15 2024", {2024, 3, 5, 14, 30, 15, 0}, "asctime"},
        {u"Mar 5, 2024 2:30 PM", {2024, 3, 5, 14, 30, 0, 0}, "month name first, PM"},
        {u"March 5th, 2024", {2024, 3, 5, 0, 0, 0, 0}, "ordinal day"},
        {u"5 march 2024 12:00 AM", {2024, 3, 5, 0, 0, 0, 0}, "12 AM is midnight"},
        {u"5 MARCH 2024 12:15 pm", {2024, 3, 5, 12, 15, 0, 0}, "12 PM is noon"},
        {u"2024 Sept 5", {2024, 9, 5, 0, 0, 0, 0}, "year first with a month name"},
        {u"3/5/2024", {2024, 3, 5, 0, 0, 0, 0}, "slashes in the locale's order"},
        {u"3-5-24", {2024, 3, 5, 0, 0, 0, 0}, "hyphens and a two-digit year"},
        {u"3/5/26", {1926, 3, 5, 0, 0, 0, 0}, "two-digit year 26 is 19xx"},
        {u"25/12/2024", {2024, 12, 25, 0, 0, 0, 0}, "a month above 12 swaps with the day"},
        {u"05.03.2024", {2024, 3, 5, 0, 0, 0, 0}, "dots are day first"},
        {u"2024/3/5 8:05:09", {2024, 3, 5, 8, 5, 9, 0}, "year first with slashes"},
        {u"2024-03", {2024, 3, 1, 0, 0, 0, 0}, "year and month"},
        {u"March 2024", {2024, 3, 1, 0, 0, 0, 0}, "month name and year"},
        {u"Mar 5", {2023, 3, 5, 0, 0, 0, 0}, "no year: the current one"},
        {u"3/5", {2023, 3, 5, 0, 0, 0, 0}, "numbers without a year"},
        {u"  5 Mar 2024  ", {2024, 3, 5, 0, 0, 0, 0}, "surrounding blanks"},
        {u"1899-12-29 18:00", {1899, 12, 29, 18, 0, 0, 0}, "before the epoch"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << CWString(c.szText).ToUtf8() << ": " << c.szWhy);
        CDateTime date;
        // The overload with an output parameter reports success, while the other returns only the
        // date; both must agree on the value.
        EXPECT_EQ(1, CDateTime::Parse(CWString(c.szText), date));
        EXPECT_EQ(c.anParts, PartsOf(date));
        EXPECT_EQ(date.GetValue(), CDateTime::Parse(CWString(c.szText)).GetValue());
    }
}

TEST_F(DateParseTest, TimeWithoutADateIsTheFractionOfDayZero)
{
    struct SCase {
        const char16_t* szText;
        double dExpected;
    };
    const SCase kCases[] = {
        {u"14:30", 14.5 / 24},
        {u"2 pm", 14.0 / 24},
        {u"6:00:00 AM", 0.25},
        {u"00:00", 0.0}, // recognised, although its value is the no-date 0
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        // Starting from -1 shows that "00:00" really writes its 0.0.
        CDateTime date(-1);
        // For "00:00" only this result tells success from refusal, because a refused text leaves 0
        // as well.
        EXPECT_EQ(1, CDateTime::Parse(CWString(c.szText), date));
        EXPECT_NEAR(c.dExpected, date.GetValue(), 1e-9);
    }
}

TEST_F(DateParseTest, Rejections)
{
    // Parse is stricter than SetParts: 2024-02-30 is refused here, not rolled over to 1 March. A
    // part may not occur twice, be it month name, weekday, time or zone, and unknown words are
    // refused. A year alone is no date; ParseYearOrDate accepts that. "Dec 31 9999 23:00 -0500" is
    // well formed, but in UTC it falls on 1 January 10000, past the last valid day.
    const char16_t* const kTexts[] = {
        u"",
        u"   ",
        u"hello",
        u"2024",
        u"2024-13-01",
        u"2024-02-30",
        u"2023-02-29",
        u"32 Mar 2024",
        u"0 Mar 2024",
        u"25:00",
        u"12:60",
        u"12:30:61",
        u"13 PM",
        u"0 AM",
        u"5 Mar 2024 foo",
        u"1/2/3/4",
        u"Mar Apr 5 2024",
        u"Mon Tue 5 Mar 2024",
        u"0024-01-01",
        u"14:30 15:30",
        u"5 Mar 2024 14:30 GMT UTC",
        u"5 Mar 2024 (GMT)",
        u"5 Mar 2024 14:30 +2500",
        u"12345-01-01",
        u"Dec 31 9999 23:00 -0500",
        u"March",
        u"PM",
    };
    for (const char16_t* psz : kTexts) {
        SCOPED_TRACE(CWString(psz).ToUtf8());
        // Starts from a real date, so a refusal has to reset the output to 0 and cannot leave an
        // old date behind.
        CDateTime date(45000.0);
        EXPECT_EQ(0, CDateTime::Parse(CWString(psz), date));
        EXPECT_EQ(0.0, date.GetValue());
    }
}

// A zone makes the result that moment in UTC whatever the local zone; no zone keeps the
// wall-clock time as written.
TEST_F(DateParseTest, ZonesGiveUtcWithoutLocalConversion)
{
    Env().SetZone("Europe/Berlin");
    // Berlin is an hour ahead at the clock's date, so a conversion to local time would show as
    // 15:30:15.
    EXPECT_EQ(MakeDate(2024, 3, 5, 14, 30, 15).GetValue(),
              CDateTime::Parse(CWString(u"Tue, 05 Mar 2024 14:30:15 GMT")).GetValue());
    EXPECT_EQ(MakeDate(2024, 3, 5, 14, 30, 15).GetValue(),
              CDateTime::Parse(CWString(u"2024-03-05 14:30:15")).GetValue());
    // The guide's "last refresh" is written as local time with " GMT" and read back unchanged.
    const CDateTime refresh = MakeDate(2024, 3, 5, 13, 0, 0);
    EXPECT_EQ(refresh.GetValue(), CDateTime::Parse(FormatDateText(refresh)).GetValue());
}

TEST_F(DateParseTest, MonthNames)
{
    struct SCase {
        const char16_t* szText;
        int nMonth;
    };
    // Full names and abbreviations match in any case, but nothing in between ("Marc") and nothing
    // with a trailing dot. 0 means that the text is no month name.
    const SCase kCases[] = {
        {u"January", 1},   {u"mar", 3},  {u"MARCH", 3}, {u"Sept", 9}, {u"sep", 9},
        {u"December", 12}, {u"Marc", 0}, {u"", 0},      {u"Mar.", 0}, {u"13", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        EXPECT_EQ(c.nMonth, ParseMonthName(CWString(c.szText)));
    }
}

TEST_F(DateParseTest, Years)
{
    struct SCase {
        const char16_t* szText;
        int nYear;
    };
    // Only two or four digits count, with no blanks or sign; the letter O in "2O24" is refused. 01
    // to 25 become 20xx and 26 to 99 become 19xx. "00" gives 0, the value for no year, although
    // SetParts turns year 0 into 2000.
    const SCase kCases[] = {
        {u"24", 2024},   {u"25", 2025}, {u"26", 1926}, {u"99", 1999}, {u"01", 2001}, {u"00", 0},  {u"2024", 2024},
        {u"1899", 1899}, {u"024", 0},   {u"20245", 0}, {u"2O24", 0},  {u" 24", 0},   {u"-24", 0}, {u"", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        EXPECT_EQ(c.nYear, ParseYear(CWString(c.szText)));
    }
}

TEST_F(DateParseTest, DurationSeconds)
{
    struct SCase {
        const char16_t* szText;
        int nSeconds;
        const char* szWhy;
    };
    // Fields are taken from the right: 1:02:03 is 3600 + 120 + 3 = 3723. With a fourth field the
    // seconds are 04, the minutes 03, and the rest "1:02" reads as 1 hour: 3600 + 180 + 4 = 3784.
    // Overflow stops at INT_MAX, or at -INT_MAX rather than INT_MIN, so the result can still be
    // negated. Text without a number gives 0, the same as an empty text.
    const SCase kCases[] = {
        {u"", 0, "empty"},
        {u"5", 5, "seconds alone"},
        {u"45", 45, "two digits of seconds"},
        {u"2:05", 125, "minutes and seconds"},
        {u"1:02:03", 3723, "hours, minutes and seconds"},
        {u"-1:02:03", -3723, "negative"},
        {u"10:00:00", 36000, "two-digit hours"},
        {u"100:00:00", 360000, "three-digit hours"},
        {u"1:2:3", 3723, "unpadded fields"},
        {u"3600", 3600, "a plain count of seconds"},
        {u"-", 0, "a sign alone"},
        {u"abc", 0, "no number"},
        {u"1:02:03:04", 3784, "extra fields: the rest reads as hours (1)"},
        {u"999999999:00:00", INT_MAX, "saturates"},
        {u"-999999999:00:00", -INT_MAX, "saturates negative"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nSeconds, ParseDurationSeconds(CWString(c.szText)));
    }
}

TEST_F(DateParseTest, DateTextIsTheLibraryForm)
{
    // 45356 is the day number of 2024-03-05, and noon adds one half.
    EXPECT_EQ("45356.5", ParseDateText(CWString(u"2024-03-05 12:00")).ToUtf8());
    EXPECT_EQ("45356", ParseDateText(CWString(u"5 Mar 2024")).ToUtf8());
    EXPECT_EQ("", ParseDateText(CWString(u"not a date")).ToUtf8());
    // "00:00" parses, but its value 0 is also the value of no date, so the text is empty.
    EXPECT_EQ("", ParseDateText(CWString(u"00:00")).ToUtf8());
}

TEST_F(DateParseTest, AYearAloneIsItsFirstDayAndNotADayCount)
{
    // Taken as a day count, 2019 would be a day in 1905. Parse refuses a bare year, so this
    // function has to treat it separately.
    EXPECT_EQ("43466", ParseYearOrDate(CWString(u"2019")).ToLibraryText().ToUtf8()) << "2019-01-01";
    EXPECT_EQ("23743", ParseYearOrDate(CWString(u"1965")).ToLibraryText().ToUtf8()) << "1965-01-01";
    EXPECT_EQ("45356", ParseYearOrDate(CWString(u"2024-03-05")).ToLibraryText().ToUtf8()) << "a date as it is";
    EXPECT_EQ("", ParseYearOrDate(CWString(u"not a date")).ToLibraryText().ToUtf8());
}

} // namespace
