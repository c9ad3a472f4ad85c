/*
 * Checks the texts that date values turn into: locale pictures, strftime formats, times of day,
 * the fixed GMT and ISO forms and the plain number text. Dates are mostly built with MakeDate
 * under the base fixture's UTC zone and en_US locale, then formatted and compared as UTF-8.
 * Expected results that depend on the zone, locale or translation are tested by changing that
 * setting inside the test; teardown then puts it back, so tests do not rely on their order.
 */
#include "core/DateTime.h"

#include <limits>

#include "core/CoreHooks.h"
#include "core/NumberText.h"
#include "DateTestSupport.h"

namespace {

// One second as a fraction of a day, the unit of date values. Multiples such as 0.6 place a date
// between two whole seconds to test rounding.
constexpr double kSecond = 1.0 / 86400.0;

class DateFormatTest : public CDateTimeTestBase {
protected:
    void TearDown() override
    {
        // FriendlyTimeOfDay installs its own translate hook. Resetting here rather than at the end
        // of that test also covers a test that returns early.
        ResetCoreHooks();
        CDateTimeTestBase::TearDown();
    }

    // Formats with FormatLocale and expects 1, its result for both a formatted date and no date.
    // The output starts as "stale", so a call that fails to write it shows up in the comparison.
    static CWString Locale(const CDateTime& date, const char16_t* pszDate, const char16_t* pszTime = u"",
                           bool bWithTime = false)
    {
        CWString strOut(u"stale");
        EXPECT_EQ(1, date.FormatLocale(strOut, CWString(pszDate), CWString(pszTime), CWString(u"n/a"), bWithTime));
        return strOut;
    }
};

// Tuesday 2024-03-05 14:30:15 under en_US.UTF-8.
TEST_F(DateFormatTest, WindowsPicturesUnderEnUs)
{
    const CDateTime date = MakeDate(2024, 3, 5, 14, 30, 15);
    struct SCase {
        const char16_t* szDate;
        const char16_t* szTime;
        bool bWithTime;
        const char16_t* szExpected;
    };
    // The number of letters picks the form: for this date d gives 5, dd 05, ddd Tue and dddd
    // Tuesday. Quoted text is literal, with a doubled quote standing for one. An empty picture
    // falls back to the locale's own short date or time. Hour 14 is 14 with HH, 2 with h and 02
    // with hh. The last row shows that a time picture has no effect unless the flag is set.
    const SCase kCases[] = {
        {u"yy-MMMM-dd", u"", false, u"24-March-05"},
        {u"MMMM dd, yyyy", u"", false, u"March 05, 2024"},
        {u"dddd", u"", false, u"Tuesday"},
        {u"dddd, MMMM dd", u"", false, u"Tuesday, March 05"},
        {u"dddd, MMMM d, yyyy", u"", false, u"Tuesday, March 5, 2024"},
        {u"yyyy-MM-dd", u"", false, u"2024-03-05"},
        {u"ddd d MMM y", u"", false, u"Tue 5 Mar 24"},
        {u"M/d/yy", u"", false, u"3/5/24"},
        {u"'Week' dddd 'of' yyyy", u"", false, u"Week Tuesday of 2024"},
        {u"'It''s' d", u"", false, u"It's 5"},
        {u"d.M.yyyy", u"", false, u"5.3.2024"},
        {u"", u"", false, u"3/5/2024"},
        {u"", u"", true, u"3/5/2024 2:30:15 PM"},
        {u"yyyy-MM-dd", u"HH:mm", true, u"2024-03-05 14:30"},
        {u"yyyy-MM-dd", u"h:mm:ss tt", true, u"2024-03-05 2:30:15 PM"},
        {u"yyyy-MM-dd", u"hh:mm t", true, u"2024-03-05 02:30 P"},
        {u"yyyy-MM-dd", u"HH:mm", false, u"2024-03-05"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << CWString(c.szDate).ToUtf8() << " | " << CWString(c.szTime).ToUtf8());
        EXPECT_EQ(CWString(c.szExpected).ToUtf8(), Locale(date, c.szDate, c.szTime, c.bWithTime).ToUtf8());
    }
}

TEST_F(DateFormatTest, FormatLocaleEdges)
{
    // A single "y" is the year without its century or padding.
    EXPECT_EQ("5/7", Locale(MakeDate(2005, 7, 1), u"y/M").ToUtf8());
    // No time of day: no time even when asked.
    EXPECT_EQ("3/5/2024", Locale(MakeDate(2024, 3, 5), u"", u"", true).ToUtf8());
    // Milliseconds round to the second, which can carry into the next day (and leave no time).
    const CDateTime lastInstant(MakeDate(2024, 12, 31, 23, 59, 59).GetValue() + 0.6 * kSecond);
    EXPECT_EQ("2025-01-01", Locale(lastInstant, u"yyyy-MM-dd", u"HH:mm:ss", true).ToUtf8());
    // The calendar stays Gregorian before 1582, like the day numbers.
    EXPECT_EQ("1500-06-15 Friday", Locale(MakeDate(1500, 6, 15), u"yyyy-MM-dd dddd").ToUtf8());
    // Year 100 is the lowest that SetParts keeps as written, since 99 becomes 1999; yyyy pads it
    // to four digits.
    EXPECT_EQ("0100-01-01", Locale(MakeDate(100, 1, 1), u"yyyy-MM-dd").ToUtf8());

    CWString strOut(u"stale");
    // No date counts as success and yields the caller's replacement text, even with a time
    // requested.
    EXPECT_EQ(1, CDateTime().FormatLocale(strOut, CWString(u"yyyy"), CWString(), CWString(u"n/a"), true));
    EXPECT_EQ("n/a", strOut.ToUtf8());
    // Unlike no date, values that cannot be split return 0 and clear the output. 3e6 lies above
    // 2958465 (9999-12-31) and -7e5 below -657434 (0100-01-01).
    for (double dBad : {std::numeric_limits<double>::quiet_NaN(), 3e6, -7e5}) {
        SCOPED_TRACE(dBad);
        strOut = u"stale";
        EXPECT_EQ(0, CDateTime(dBad).FormatLocale(strOut));
        EXPECT_TRUE(strOut.IsEmpty());
    }
}

// The locale comes from the environment at each call; ICU has the data of every locale.
TEST_F(DateFormatTest, LocaleFollowsTheEnvironment)
{
    const CDateTime date = MakeDate(2024, 3, 5, 14, 30, 15);
    Env().SetLocale("de_DE.UTF-8");
    EXPECT_EQ("Dienstag, 5. März 2024", Locale(date, u"dddd, d. MMMM yyyy").ToUtf8());
    EXPECT_EQ("5.3.2024 14:30:15", Locale(date, u"", u"", true).ToUtf8());
    // Digits stay ASCII where the locale's own digits differ.
    Env().SetLocale("ar_EG.UTF-8");
    EXPECT_EQ("2024-03-05", Locale(date, u"yyyy-MM-dd").ToUtf8());
    Env().SetLocale("C");
    EXPECT_EQ("Tuesday", date.GetWeekdayName().ToUtf8());
}

TEST_F(DateFormatTest, StrftimeFormat)
{
    const CDateTime date = MakeDate(2024, 3, 5, 14, 30, 15);
    struct SCase {
        const char16_t* szFormat;
        const char16_t* szExpected;
    };
    // Day of the year 065 is 31 + 29 + 5, counting the leap day. In this locale %x and %X pad
    // their fields, unlike the empty pictures of FormatLocale, which give 3/5/2024 2:30:15 PM.
    const SCase kCases[] = {
        {u"%Y-%m-%d", u"2024-03-05"},
        {u"%d %b %Y %H:%M:%S", u"05 Mar 2024 14:30:15"},
        {u"%x %X", u"03/05/2024 02:30:15 PM"},
        {u"%A %j", u"Tuesday 065"},
        {u"%Z", u"UTC"},
        {u"100%%", u"100%"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szFormat).ToUtf8());
        EXPECT_EQ(CWString(c.szExpected).ToUtf8(), date.Format(CWString(c.szFormat)).ToUtf8());
    }
    // No date formats as empty text, not as the year of day 0.
    EXPECT_TRUE(CDateTime().Format(CWString(u"%Y")).IsEmpty());
    EXPECT_TRUE(date.Format(CWString()).IsEmpty());
}

// The feed reader stores dates with this format and reads them back with Parse.
TEST_F(DateFormatTest, StoredFormatReadsBack)
{
    const CDateTime date = MakeDate(1987, 11, 30, 23, 5, 9);
    // Exact equality is possible because the date holds whole seconds, which is all the format
    // writes.
    EXPECT_EQ(date.GetValue(), CDateTime::Parse(date.Format(CWString(u"%d %b %Y %H:%M:%S"))).GetValue());
    // Here %X writes a 12-hour time, so 23:05:09 only comes back if Parse honours the PM.
    EXPECT_EQ(date.GetValue(), CDateTime::Parse(date.Format(CWString(u"%x %X"))).GetValue());
}

TEST_F(DateFormatTest, TimeTexts)
{
    // 14:30:14.6 must round to 14:30:15 before it is split into fields; the short form then drops
    // the seconds.
    const CDateTime date(MakeDate(2024, 3, 5, 14, 30, 14).GetValue() + 0.6 * kSecond);
    EXPECT_EQ("2:30:15 PM", date.GetTimeText().ToUtf8());
    EXPECT_EQ("2:30 PM", date.GetShortTimeText().ToUtf8());
    CWString strOut;
    GetTimeOfDayText(date, strOut);
    EXPECT_EQ("2:30:15 PM", strOut.ToUtf8());
    // Times without a date (recording rules keep them so) have texts too.
    EXPECT_EQ("6:00:00 AM", CDateTime(0.25).GetTimeText().ToUtf8());
    EXPECT_TRUE(CDateTime(std::numeric_limits<double>::quiet_NaN()).GetTimeText().IsEmpty());
}

// Upper-casing makes it visible in the result that a text went through the translate hook.
CWString Shout(const CWString& strText)
{
    CWString strOut(strText);
    strOut.MakeUpper();
    return strOut;
}

TEST_F(DateFormatTest, FriendlyTimeOfDay)
{
    const CDateTime day = MakeDate(2024, 3, 5);
    EXPECT_EQ("Midnight", GetFriendlyTimeOfDayText(day).ToUtf8());
    EXPECT_EQ("Noon", GetFriendlyTimeOfDayText(CDateTime(day.GetValue() + 0.5)).ToUtf8());
    // Only exact midnight and noon have names; 12:30 falls back to the ordinary time text.
    EXPECT_EQ("12:30:00 PM", GetFriendlyTimeOfDayText(CDateTime(day.GetValue() + 12.5 / 24)).ToUtf8());
    // 0.2 s before noon is still Noon, so the value is rounded to the second before it is
    // compared.
    EXPECT_EQ("Noon", GetFriendlyTimeOfDayText(CDateTime(day.GetValue() + 0.5 - 0.2 * kSecond)).ToUtf8());

    // Starting from the current hooks and replacing one keeps the others in place.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnTranslate = &Shout;
    InstallCoreHooks(hooks);
    EXPECT_EQ("MIDNIGHT", GetFriendlyTimeOfDayText(day).ToUtf8());
    EXPECT_EQ("NOON", GetFriendlyTimeOfDayText(CDateTime(day.GetValue() + 0.5)).ToUtf8());
}

TEST_F(DateFormatTest, FixedFormTexts)
{
    const CDateTime date = MakeDate(2024, 3, 5, 14, 30, 15);
    EXPECT_EQ("Tue, 5 Mar 2024 14:30:15 GMT", FormatDateText(date).ToUtf8());
    // Day 1 of the count, so a small value is still a real date. The day of the month is unpadded,
    // but hours and minutes are padded.
    EXPECT_EQ("Sun, 31 Dec 1899 09:05:00 GMT", FormatDateText(MakeDate(1899, 12, 31, 9, 5, 0)).ToUtf8());
    EXPECT_TRUE(FormatDateText(CDateTime()).IsEmpty());
    EXPECT_TRUE(FormatDateText(CDateTime(1e300)).IsEmpty());

    EXPECT_EQ("2024-03-05T14:30:15Z", FormatIsoDateTime(date, CWString(u"Z")).ToUtf8());
    EXPECT_EQ("0987-01-02T03:04:05", FormatIsoDateTime(MakeDate(987, 1, 2, 3, 4, 5), CWString()).ToUtf8());
    // No date gives zeros plus the suffix here, whereas FormatDateText returns empty text for it.
    EXPECT_EQ("0000-00-00T00:00:00Z", FormatIsoDateTime(CDateTime(), CWString(u"Z")).ToUtf8());

    // Neither converts zones: the value is written as it is, whatever the local zone.
    Env().SetZone("Asia/Tokyo");
    EXPECT_EQ("Tue, 5 Mar 2024 14:30:15 GMT", FormatDateText(date).ToUtf8());
    EXPECT_EQ("2024-03-05T14:30:15Z", FormatIsoDateTime(date, CWString(u"Z")).ToUtf8());
}

TEST_F(DateFormatTest, LibraryTextKeepsFullPrecision)
{
    EXPECT_TRUE(CDateTime().ToLibraryText().IsEmpty());
    EXPECT_EQ("45356.5", CDateTime(45356.5).ToLibraryText().ToUtf8());
    EXPECT_EQ("-1.25", CDateTime(-1.25).ToLibraryText().ToUtf8());
    const CDateTime date = MakeDate(2024, 3, 5, 14, 30, 15);
    // 14:30:15 is 52215/86400 of a day, which has no exact binary form. Equality therefore needs
    // enough digits in the text to restore the same double.
    EXPECT_EQ(date.GetValue(), TextToDouble(date.ToLibraryText()));
}

} // namespace
