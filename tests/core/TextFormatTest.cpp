/*
 * Checks the functions that turn numbers and names into display text: byte sizes, durations,
 * counted nouns, numbered copies, plurals and grouped lists. Words pass through a translation hook
 * that belongs to the whole process. Most tests run without a translator and expect English, while
 * one fixture installs a small table and resets the hooks afterwards. The tables concentrate on
 * the values where a unit, a rounding or a plural form changes.
 */
#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "core/CoreHooks.h"

namespace {

std::string U8(const CWString& str)
{
    return str.ToUtf8();
}

// A German-like table; "%.1f days" loses its placeholder on purpose.
CWString FakeTranslate(const CWString& strText)
{
    // Built on the first call and kept, since the hook is called for one word or format at a time.
    static const std::map<std::string, std::string> s_map = {
        {"file", "Datei"},    {"files", "Dateien"},   {"hour", "Stunde"},          {"hours", "Stunden"},
        {"minute", "Minute"}, {"minutes", "Minuten"}, {"%.1f hours", "%.1f Std."}, {"%.1f days", "Tage"},
    };
    // Unlisted text comes back unchanged, so a word without an entry stays English.
    const auto it = s_map.find(strText.ToUtf8());
    return it == s_map.end() ? strText : CWString::FromUtf8(it->second);
}

class TextFormatTranslated : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the current hooks and replaces one, so that the others keep working.
        SCoreHooks hooks = GetCoreHooks();
        hooks.pfnTranslate = &FakeTranslate;
        InstallCoreHooks(hooks);
    }
    // The tests without this fixture expect English words and would fail if the table stayed
    // installed.
    void TearDown() override { ResetCoreHooks(); }
};

} // namespace

TEST(TextFormatSizes, FormatByteSizeBoundariesAndNegatives)
{
    struct SCase {
        int64_t nBytes;
        const char* szExpected;
    };
    // The unit is chosen from the exact size before rounding, so 1048575 stays in KB and shows as
    // 1024.0. GB is the largest unit, which is why 5 * 2^40 bytes read 5120.0 GB. The smallest
    // int64_t has no positive counterpart in 64 bits, so its size cannot be found by negating it
    // as an int64_t. It gives -2^63 / 2^30 = -8589934592.
    const SCase kCases[] = {
        {0, "0 bytes"},           {1, "1 bytes"},
        {1023, "1023 bytes"},     {1024, "1.0 KB"},
        {1536, "1.5 KB"},         {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},      {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},   {int64_t(5) << 40, "5120.0 GB"},
        {-1, "-1 bytes"},         {-1536, "-1.5 KB"},
        {-1073741824, "-1.0 GB"}, {std::numeric_limits<int64_t>::min(), "-8589934592.0 GB"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nBytes);
        EXPECT_EQ(c.szExpected, U8(FormatByteSize(c.nBytes)));
    }
}

TEST(TextFormatDurations, FormatDuration2ClockForm)
{
    struct SCase {
        int64_t nSeconds;
        // Counted in hours: the hour field appears once the duration has at least this many.
        int nThreshold;
        const char* szExpected;
        const char* szWhy;
    };
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, so they read 01:02:05, or 62:05 when the threshold
    // is 2. Minutes get a leading zero when hours are shown and none otherwise.
    const SCase kCases[] = {
        {0, 1, "0:00", "zero"},
        {59, 1, "0:59", "seconds only"},
        {225, 1, "3:45", "minutes and seconds"},
        {3599, 1, "59:59", "just under an hour"},
        {3600, 1, "01:00:00", "hours from one hour on"},
        {3725, 1, "01:02:05", "hours, minutes and seconds padded"},
        {360000, 1, "100:00:00", "hours past two digits"},
        {-225, 1, "-3:45", "negative"},
        {-3725, 1, "-01:02:05", "negative with hours"},
        {3725, 2, "62:05", "below the threshold the minutes run on"},
        {225, 0, "00:03:45", "threshold 0 always shows hours"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, U8(FormatDuration2(c.nSeconds, c.nThreshold)));
    }
    EXPECT_EQ("01:02:05", U8(FormatDuration2(3725))) << "the default threshold is one hour";
}

TEST(TextFormatDurations, FormatDurationClockThenUnits)
{
    struct SCase {
        int64_t nSeconds;
        int nStyle;
        const char* szExpected;
        const char* szWhy;
    };
    // The size without its sign picks the form: clock below 86400 seconds, hours below 172800,
    // days below 31536000, which is 365 days, and years from there. The choice comes before
    // rounding, so one second short of a year still reads 365.0 days.
    const SCase kCases[] = {
        {60, 0, "1:00", "under a day: clock form"},
        {3725, 0, "01:02:05", "clock form with hours"},
        {86399, 0, "23:59:59", "last second of the clock form"},
        {86400, 0, "24.0 hours", "one day in hours"},
        {129600, 0, "36.0 hours", "a day and a half"},
        {172800, 0, "2.0 days", "two days"},
        {31535999, 0, "365.0 days", "just under a year"},
        {31536000, 0, "1.00 years", "one year"},
        {47304000, 0, "1.50 years", "a year and a half"},
        {-60, 0, "-1:00", "negative clock form"},
        {-100000, 0, "-27.8 hours", "negative hours"},
        {100000, 7, "27.8 hours", "any style but 1 is style 0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, U8(FormatDuration(c.nSeconds, c.nStyle)));
    }
}

TEST(TextFormatDurations, FormatDurationInWords)
{
    struct SCase {
        int64_t nSeconds;
        const char* szExpected;
        const char* szWhy;
    };
    // Rounding to whole minutes comes before the split into hours. With half a minute added, 3569
    // gives 3599 and so 59 minutes, while 3570 gives 3600 and turns into 1 hour. A part that is
    // zero is left out unless nothing else remains. The sign goes in front once, and is dropped
    // when the result rounds to zero.
    const SCase kCases[] = {
        {0, "0 minutes", "zero"},
        {29, "0 minutes", "rounds down below half a minute"},
        {30, "1 minute", "half a minute rounds up"},
        {90, "2 minutes", "plural"},
        {3569, "59 minutes", "under an hour"},
        {3570, "1 hour", "rounds up to the hour"},
        {5400, "1 hour 30 minutes", "hours and minutes"},
        {7260, "2 hours 1 minute", "plural hours, singular minute"},
        {-5400, "-1 hour 30 minutes", "negative"},
        {-20, "0 minutes", "no negative zero"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, U8(FormatDuration(c.nSeconds, 1)));
    }
}

TEST(TextFormatCounts, FormatCountAlwaysWritesTheNumber)
{
    struct SCase {
        int64_t nCount;
        const char16_t* pszNoun;
        const char16_t* pszEnding;
        const char* szExpected;
    };
    // The ending is added for each count except exactly 1, so 0 and -1 take the plural as well.
    // The last row needs more than 32 bits.
    const SCase kCases[] = {
        {1, u"file", u"s", "1 file"},      {0, u"file", u"s", "0 files"},
        {2, u"file", u"s", "2 files"},     {-1, u"file", u"s", "-1 files"},
        {3, u"match", u"es", "3 matches"}, {5000000000, u"byte", u"s", "5000000000 bytes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szExpected);
        EXPECT_EQ(c.szExpected, U8(FormatCount(c.nCount, c.pszNoun, c.pszEnding)));
        // The last argument turns translation off. No translator is installed here, so both calls
        // must agree.
        EXPECT_EQ(c.szExpected, U8(FormatCount(c.nCount, c.pszNoun, c.pszEnding, false)));
    }
}

TEST_F(TextFormatTranslated, WordsGoThroughTranslation)
{
    EXPECT_EQ("1 Datei", U8(FormatCount(1, u"file", u"s")));
    // The finished plural "files" is what gets looked up. Adding the ending to the translated noun
    // would give "Dateis".
    EXPECT_EQ("3 Dateien", U8(FormatCount(3, u"file", u"s")));
    EXPECT_EQ("3 files", U8(FormatCount(3, u"file", u"s", false)));
    EXPECT_EQ("1 Stunde 30 Minuten", U8(FormatDuration(5400, 1)));
    EXPECT_EQ("27.8 Std.", U8(FormatDuration(100000)));
    // 200000 / 86400 is 2.3 days. The table turns "%.1f days" into "Tage", which would lose the
    // number, so the English format is used instead.
    EXPECT_EQ("2.3 days", U8(FormatDuration(200000))) << "a translation without the number falls back";
}

TEST(TextFormatNames, MakeNextNumberedName)
{
    struct SCase {
        const char16_t* pszName;
        const char* szExpected;
        const char* szWhy;
    };
    // A number counts if it has one to four digits, stands in parentheses after a blank and has a
    // name before it. "Name (9999)" therefore becomes "Name (10000)", but a five-digit number is
    // treated as part of the name and gets " (2)" added. Leading zeros are not kept: 007 turns
    // into 8.
    const SCase kCases[] = {
        {u"Name", "Name (2)", "plain name"},
        {u"Name (2)", "Name (3)", "numbered name"},
        {u"Name (9999)", "Name (10000)", "four digits"},
        {u"Name (12345)", "Name (12345) (2)", "five digits are no number"},
        {u"Name (007)", "Name (8)", "leading zeros"},
        {u"Name(3)", "Name(3) (2)", "needs a blank before the parenthesis"},
        {u"Name ()", "Name () (2)", "no digits"},
        {u"Name (x1)", "Name (x1) (2)", "not only digits"},
        {u"(3)", "(3) (2)", "nothing before the number"},
        {u"", " (2)", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, U8(MakeNextNumberedName(c.pszName)));
    }
    CWString str = u"Playlist";
    // Feeding each result back in must raise the number, giving (2), (3) and (4), and not pile up
    // suffixes.
    for (int i = 0; i < 3; ++i)
        str = MakeNextNumberedName(str);
    EXPECT_EQ("Playlist (4)", U8(str));
}

TEST(TextFormatNames, MakePlural)
{
    struct SCase {
        const char16_t* pszName;
        const char* szExpected;
        const char* szWhy;
    };
    // The search runs from the end to the last letter, and the ending goes right after it, so
    // "Track #" becomes "Tracks #". If a backslash is met first the name stays as it is, as in
    // "Name\#", while in "Key\Name" the letter e is found before the backslash. The ending for
    // gallery follows the case of the word.
    const SCase kCases[] = {
        {u"Track", "Tracks", "plain word"},
        {u"Track #", "Tracks #", "s goes after the last letter"},
        {u"Genres", "Genres", "already ends in s"},
        {u"BITS", "BITS", "capital S"},
        {u"People", "People", "people stays"},
        {u"PEOPLE", "PEOPLE", "people in any case"},
        {u"Other People", "Other People", "people as the last word"},
        {u"Gallery", "Galleries", "gallery"},
        {u"GALLERY", "GALLERIES", "gallery in capitals"},
        {u"Web Gallery", "Web Galleries", "gallery as the last word"},
        {u"Category", "Categorys", "only gallery takes ies"},
        {u"Caf\u00e9", "Caf\u00e9s", "a non-ASCII letter"},
        {u"Key\\Name", "Key\\Names", "a backslash before the last letter does not matter"},
        {u"Name\\", "Name\\", "a backslash after the last letter leaves it"},
        {u"Name\\#", "Name\\#", "a backslash met from the end"},
        {u"123", "123", "no letter"},
        {u"", "", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str = c.pszName;
        MakePlural(str);
        EXPECT_EQ(c.szExpected, U8(str));
    }
}

TEST(TextFormatGroups, JoinsNonEmptyTextsByGroup)
{
    // The first text joins entries inside a group and the second joins the groups.
    CGroupedTextList list(u" \u2022 ", u"\r\n");
    EXPECT_EQ("", U8(list.Join()));
    list.Add(u"Artist");
    // An empty text is dropped on Add or Join, so no doubled bullet appears between Artist and
    // Album.
    list.Add(u"");
    list.Add(u"Album");
    list.NewGroup();
    list.Add(u"2001");
    EXPECT_EQ("Artist \u2022 Album\r\n2001", U8(list.Join()));

    CGroupedTextList emptyGroup(u", ", u"\n");
    emptyGroup.Add(u"a");
    emptyGroup.NewGroup();
    emptyGroup.Add(u"");
    // Closes a group that holds nothing but an empty text. It still takes its place between the
    // line breaks, unlike an empty text inside a group.
    emptyGroup.NewGroup();
    emptyGroup.Add(u"c");
    EXPECT_EQ("a\n\nc", U8(emptyGroup.Join())) << "a group without text keeps its line";
}
