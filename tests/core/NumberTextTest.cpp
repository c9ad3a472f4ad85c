/*
 * Checks the conversions between numbers and UTF-16 text, and the rounding, mapping, rectangle,
 * GUID and version helpers next to them. Most tests walk a table of rows: the loop names the row
 * with SCOPED_TRACE, makes the call and compares with EXPECT, so one bad row does not stop the
 * others. Results that are CWString mostly go through one helper to UTF-8, so that they compare
 * with plain literals. Where a function writes or reads back its own text, the tests check both
 * directions together. The tests share no objects; only the locale test changes process-wide
 * state, and it puts that state back.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Returning std::string makes EXPECT_EQ against a const char* compare contents instead of
// addresses, and a failure prints readable text.
std::string NumberUtf8(const CWString& str)
{
    return str.ToUtf8();
}

// Compares the stored bytes, because == calls -0.0 and 0.0 equal and would hide a lost sign.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(NumberTextIntegers, IntToTextSignAndPadding)
{
    struct SCase {
        int nValue;
        int nMinDigits;
        const char* szExpected;
    };
    // The minimum counts digits without the sign, so -7 with 3 gives "-007", four characters. It
    // pads but never cuts: 12345 with 2 stays whole. The smallest int has no positive counterpart
    // in int, so an implementation that simply negates the value would overflow on that row.
    const SCase kCases[] = {
        {0, 0, "0"},
        {42, 0, "42"},
        {-42, 0, "-42"},
        {7, 1, "7"},
        {7, 3, "007"},
        {-7, 3, "-007"},
        {12345, 2, "12345"},
        {std::numeric_limits<int>::min(), 0, "-2147483648"},
        {std::numeric_limits<int>::max(), 0, "2147483647"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szExpected);
        EXPECT_EQ(c.szExpected, NumberUtf8(IntToText(c.nValue, c.nMinDigits)));
    }
}

TEST(NumberTextIntegers, Int64ToTextRadixAndDigits)
{
    struct SCase {
        int64_t nValue;
        int nRadix;
        int nMinDigits;
        const char* szExpected;
        const char* szWhy;
    };
    // Only radix 10 is shown with a minus sign; -1 in radix 16 comes out as the two's complement
    // pattern, sixteen F digits. Radix 1 and radix 17 lie just outside the accepted range 2 to 16
    // and give empty text, which no valid number does, so callers can tell the refusal from "0".
    const SCase kCases[] = {
        {0, 10, 0, "0", "zero"},
        {-1, 10, 0, "-1", "decimal keeps the sign"},
        {std::numeric_limits<int64_t>::min(), 10, 0, "-9223372036854775808", "most negative"},
        {std::numeric_limits<int64_t>::max(), 10, 0, "9223372036854775807", "most positive"},
        {42, 10, 5, "00042", "zero-padded decimal"},
        {255, 16, 0, "FF", "upper-case letters"},
        {255, 16, 16, "00000000000000FF", "16 hex digits"},
        {-1, 16, 16, "FFFFFFFFFFFFFFFF", "hex writes the 64-bit pattern"},
        {5, 2, 8, "00000101", "binary"},
        {8, 8, 0, "10", "octal"},
        {5, 1, 0, "", "radix below 2"},
        {5, 17, 0, "", "radix above 16"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, NumberUtf8(Int64ToText(c.nValue, c.nRadix, c.nMinDigits)));
    }
}

TEST(NumberTextIntegers, Int64ToTextBufferAppendsAndRefusesOverflow)
{
    char16_t aBuffer[8];
    // The filler makes untouched units visible: any '#' that survives was not written by a call.
    std::fill(std::begin(aBuffer), std::end(aBuffer), u'#');
    int nPos = 0;
    // The buffer form takes the minimum digits before the radix, the reverse of the form that
    // returns a string. Swapping 0 and 10 here would still compile.
    ASSERT_TRUE(Int64ToText(aBuffer, 8, nPos, 12, 0, 10));
    // Writing starts at nPos, on top of the previous terminator. "12" leaves nPos at 2 with a
    // terminator there; "-3" then fills units 2 and 3 and moves nPos to 4. The position counts
    // text only, never the terminator.
    ASSERT_TRUE(Int64ToText(aBuffer, 8, nPos, -3, 0, 10));
    EXPECT_EQ(4, nPos);
    EXPECT_EQ(std::u16string(u"12-3"), std::u16string(aBuffer, 4));
    EXPECT_EQ(u'\0', aBuffer[4]);

    // Four units are left: "ABCD" and its terminator need five.
    EXPECT_FALSE(Int64ToText(aBuffer, 8, nPos, 0xABCD, 0, 16));
    EXPECT_EQ(4, nPos);
    // Unit 5 still holds the filler after the refused call, so the text was not written up to the
    // point where it ran out of room.
    EXPECT_EQ(u'#', aBuffer[5]);
    // "ABC" and its terminator take units 4 to 7, exactly the four that are left. This is the
    // largest text that still fits, so an off-by-one in the room check shows up here or in the
    // refused call before it.
    EXPECT_TRUE(Int64ToText(aBuffer, 8, nPos, 0xABC, 0, 16));
    EXPECT_EQ(7, nPos);
    EXPECT_EQ(std::u16string(u"12-3ABC"), std::u16string(aBuffer, 7));
    EXPECT_EQ(u'\0', aBuffer[7]);

    // Back to the start, so that the next two refusals can only come from the bad radix and the
    // null buffer, not from a full one.
    nPos = 0;
    EXPECT_FALSE(Int64ToText(aBuffer, 8, nPos, 1, 0, 1));
    EXPECT_FALSE(Int64ToText(nullptr, 8, nPos, 1, 0, 10));
}

TEST(NumberTextIntegers, UIntToTextRadix)
{
    struct SCase {
        uint32_t nValue;
        int nRadix;
        const char* szExpected;
    };
    // The value is unsigned: all 32 bits set reads 4294967295 in decimal, not -1. 35 in radix 16
    // is 2 * 16 + 3, hence "23". Radix 36 gives empty text although 35 would be a single digit
    // there.
    const SCase kCases[] = {
        {0, 2, "0"},  {10, 2, "1010"}, {0xFFFFFFFFu, 16, "FFFFFFFF"}, {0xFFFFFFFFu, 10, "4294967295"}, {35, 16, "23"},
        {35, 36, ""}, {35, 0, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nValue) + " radix " + std::to_string(c.nRadix));
        EXPECT_EQ(c.szExpected, NumberUtf8(UIntToTextRadix(c.nValue, c.nRadix)));
    }
}

TEST(NumberTextDoubles, ShortestTextReadsBackExactly)
{
    // The values sit where a short text easily loses bits. 0.30000000000000004 needs 17
    // significant digits to stay apart from 0.3, 5e-324 is the smallest positive double, and
    // 9007199254740993 is 2^53 + 1, which the literal itself already rounds to 9007199254740992.
    // The two zeros differ only in their sign bit.
    const double kValues[] = {0.1,
                              1e-7,
                              1e20,
                              -0.0,
                              0.0,
                              1.0 / 3,
                              -2.5,
                              123456.789,
                              0.30000000000000004,
                              45000.123456789,
                              1e-20,
                              1.2345678901234567e-10,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::min(),
                              9007199254740993.0};
    for (double d : kValues) {
        const CWString str = DoubleToText(d);
        SCOPED_TRACE(NumberUtf8(str));
        EXPECT_EQ(std::string::npos, NumberUtf8(str).find_first_of("eE")) << "never an exponent";
        // Starts at a value no successful read can give, so a call that forgets to set the end is
        // noticed.
        int nEnd = -1;
        const double dBack = TextToDouble(str, &nEnd);
        EXPECT_TRUE(SameBits(d, dBack)) << "read back " << dBack;
        // The reader must consume the whole text; equal bits alone would not show that it stopped
        // before trailing digits.
        EXPECT_EQ(str.GetLength(), nEnd);
    }
}

TEST(NumberTextDoubles, DoubleToTextForms)
{
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct SCase {
        double dValue;
        int nDecimals;
        const char* szExpected;
        const char* szWhy;
    };
    // With -1 decimals the text is the shortest that reads back; otherwise the count is fixed.
    // 1.25 is exact in binary, so one decimal is a true tie, and it goes to the even digit: "1.2",
    // not "1.3". Trailing zeros stay in "45000.50000", yet 3.0 with two decimals is written as
    // "3", without a point.
    const SCase kCases[] = {
        {0.1, -1, "0.1", "shortest"},
        {1e-7, -1, "0.0000001", "small values in plain notation"},
        {1e20, -1, "100000000000000000000", "large values in plain notation"},
        {-0.0, -1, "-0", "negative zero keeps its sign"},
        {1e-20, -1, "0.00000000000000000001", "beyond 16 decimals"},
        {1.25, 1, "1.2", "one decimal (a version)"},
        {45000.5, 5, "45000.50000", "five decimals (a date)"},
        {-2.75, 2, "-2.75", "negative"},
        {3.0, 2, "3", "a whole number has no point"},
        {kNan, -1, "0", "NaN has no number text"},
        {kInf, 2, "0", "infinity has no number text"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, NumberUtf8(DoubleToText(c.dValue, c.nDecimals)));
    }
}

TEST(NumberTextDoubles, TextToDoubleReadsLeadingNumber)
{
    struct SCase {
        const char16_t* pszText;
        int nMaxLength;
        double dExpected;
        int nEnd;
        const char* szWhy;
    };
    // The end is an offset from the start of the text and includes skipped blanks: in "  12.5x"
    // two blanks and four characters give 6. When no number is found both value and end are 0, so
    // the end tells "abc" from a real zero. An exponent counts only once a digit follows: "2e+x"
    // falls back to 2 and ends at 1, before the e.
    const SCase kCases[] = {
        {u"", -1, 0, 0, "empty"},
        {u"abc", -1, 0, 0, "no digits"},
        {u"-", -1, 0, 0, "sign alone"},
        {u".", -1, 0, 0, "point alone"},
        {u"  12.5x", -1, 12.5, 6, "leading blanks, stops at the first non-number"},
        {u"\t7", -1, 7, 2, "a tab is a blank"},
        {u"-3,25", -1, -3.25, 5, "comma as decimal point"},
        {u"+.5", -1, 0.5, 3, "plus sign, no integer digits"},
        {u"5.", -1, 5, 2, "point without decimals"},
        {u"1.5.3", -1, 1.5, 3, "a second point ends the number"},
        {u"1e3", -1, 1000, 3, "exponent"},
        {u"1E-2", -1, 0.01, 4, "negative exponent"},
        {u"2e", -1, 2, 1, "an exponent needs digits"},
        {u"2e+x", -1, 2, 1, "an exponent sign needs digits"},
        {u"12345", 3, 123, 3, "maximum length"},
        {u"1e5", 2, 1, 1, "maximum length cuts the exponent"},
        {u"1e400", -1, std::numeric_limits<double>::infinity(), 5, "overflow"},
        {u"1e-400", -1, 0, 6, "underflow"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        int nEnd = -1;
        // Exact comparison is intended: the result must be the same double the compiler makes of
        // the literal, and infinity equals itself.
        EXPECT_EQ(c.dExpected, TextToDouble(c.pszText, &nEnd, 0, c.nMaxLength));
        EXPECT_EQ(c.nEnd, nEnd);
    }
    // -0.0 == 0.0 holds, so a table row could not show a lost sign.
    EXPECT_TRUE(std::signbit(TextToDouble(u"-0")));
    EXPECT_EQ(0.0, TextToDouble(static_cast<const char16_t*>(nullptr)));
}

TEST(NumberTextDoubles, IgnoresTheUserLocale)
{
    const char* pszOld = std::setlocale(LC_ALL, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string strOld = pszOld ? pszOld : "C";
    bool bSet = false;
    // Systems spell the same locale differently. Once one name is accepted the || skips the
    // remaining calls, so that locale stays active.
    for (const char* pszLocale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        bSet = bSet || std::setlocale(LC_ALL, pszLocale) != nullptr;
    // A failed setlocale leaves the locale as it was, so there is nothing to restore before
    // skipping.
    if (!bSet)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Both conversions run while the decimal comma is active and only their results are kept. The
    // checks follow after the locale is restored, so failure messages and later tests do not run
    // under the foreign one.
    const std::string strDouble = NumberUtf8(DoubleToText(1.5, 2));
    const double dRead = TextToDouble(u"2.25");
    std::setlocale(LC_ALL, strOld.c_str());
    EXPECT_EQ("1.50", strDouble);
    EXPECT_EQ(2.25, dRead);
}

TEST(NumberTextParsing, TextToInt64WithUnits)
{
    struct SCase {
        const char16_t* pszText;
        int64_t nExpected;
        const char* szWhy;
    };
    // -1 means "no number" and cannot be confused with a value, since a sign is refused. The units
    // are uneven: k is 1024 but m is 1000 * 1024, so 2m gives 2048000. 9007199254740993k is (2^53
    // + 1) * 1024, just above the 64-bit maximum: the digits fit and only the multiplication would
    // overflow.
    const SCase kCases[] = {
        {u"", -1, "empty"},
        {u"abc", -1, "not a number"},
        {u" 5", -1, "must start with a digit"},
        {u"-5", -1, "unsigned only"},
        {u"0", 0, "zero"},
        {u"123", 123, "plain"},
        {u"7x", 7, "other letters are no unit"},
        {u"4k", 4096, "k"},
        {u"4 K", 4096, "blank then K"},
        {u"2m", 2048000, "m is 1,024,000"},
        {u"2M ", 2048000, "M"},
        {u"99999999999999999999", std::numeric_limits<int64_t>::max(), "saturates"},
        {u"9007199254740993k", std::numeric_limits<int64_t>::max(), "unit saturates"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, TextToInt64(c.pszText));
    }
}

TEST(NumberTextParsing, ParseIntListAppends)
{
    struct SCase {
        const char16_t* pszText;
        std::vector<int> anExpected;
        const char* szWhy;
    };
    // Pieces count by position, so an inner empty piece or one without a number becomes 0 instead
    // of vanishing: "1;;2" gives 1, 0, 2. Only an empty piece at the very end is dropped, so a
    // closing separator does not add a value.
    const SCase kCases[] = {
        {u"55;45", {9, 55, 45}, "appends after what is there"},
        {u"", {9}, "empty text adds nothing"},
        {u"1;;2", {9, 1, 0, 2}, "an inner empty piece keeps its place"},
        {u"1;2;", {9, 1, 2}, "no trailing empty piece"},
        {u" 3; -4", {9, 3, -4}, "blanks and signs"},
        {u"x;5", {9, 0, 5}, "a piece without a number is 0"},
        {u"99999999999", {9, std::numeric_limits<int>::max()}, "saturates"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The 9 already in the list shows that parsing appends; a caller that wants only the new
        // values must start with an empty list.
        std::vector<int> anValues = {9};
        ParseIntList(anValues, c.pszText, u';');
        EXPECT_EQ(c.anExpected, anValues);
    }
}

TEST(NumberTextParsing, JoinIntegersIsReadBackByParseIntList)
{
    // Separators go only between values, so an empty list gives empty text and a single value
    // stands alone. Parsing that empty text adds nothing, which keeps the round trip true for an
    // empty list as well.
    EXPECT_EQ(CWString(), JoinIntegers({}, u";"));
    EXPECT_EQ(CWString(u"-3"), JoinIntegers({-3}, u";"));
    const std::vector<int> anValues = {3, 5, -1, 1000000};
    const CWString strText = JoinIntegers(anValues, u";");
    EXPECT_EQ(CWString(u"3;5;-1;1000000"), strText);
    std::vector<int> anRead;
    ParseIntList(anRead, strText, u';');
    EXPECT_EQ(anValues, anRead);
}

TEST(NumberTextGuid, ParsesWithOrWithoutBracesAndWritesUpperCase)
{
    // Each brace is optional by itself: the third text lacks the closing one and the fourth the
    // opening one. Letter case in the input is ignored.
    for (const char16_t* pszText :
         {u"{6B29FC40-CA47-1067-B31D-00DD010662DA}", u"6b29fc40-ca47-1067-b31d-00dd010662da",
          u"{6b29fc40-ca47-1067-b31d-00dd010662da", u"6B29FC40-CA47-1067-B31D-00DD010662DA}"}) {
        SCOPED_TRACE(NumberUtf8(pszText));
        SGuid guid;
        ASSERT_TRUE(GuidFromText(pszText, guid));
        EXPECT_EQ(0x6B29FC40u, guid.m_nData1);
        EXPECT_EQ(0xCA47, guid.m_nData2);
        EXPECT_EQ(0x1067, guid.m_nData3);
        // The last two groups are kept as eight bytes in reading order, B31D and then
        // 00DD010662DA, while the first three groups are numbers.
        const uint8_t abData4[8] = {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};
        EXPECT_EQ(0, std::memcmp(abData4, guid.m_abData4, 8));
        EXPECT_EQ("{6B29FC40-CA47-1067-B31D-00DD010662DA}", NumberUtf8(GuidToText(guid)));
    }
    EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", NumberUtf8(GuidToText(SGuid{})));
}

TEST(NumberTextGuid, BadTextGivesTheNullGuid)
{
    const char16_t* kBad[] = {
        u"",
        u"{6B29FC40-CA47-1067-B31D-00DD010662D}",  // one digit short
        u"{6B29FC40-CA47-1067-B31D-00DD010662DG}", // not hex
        u"{6B29FC40-CA47-1067-B31D000DD010662DA}", // dash missing
        u"6B29FC40CA471067B31D00DD010662DA",       // no dashes
        u"{+B29FC40-CA47-1067-B31D-00DD010662DA}", // sign
    };
    for (const char16_t* pszText : kBad) {
        SCOPED_TRACE(NumberUtf8(pszText));
        SGuid guid;
        // A non-zero field before the call, so that IsNull afterwards proves a failed parse clears
        // the result instead of leaving old contents.
        guid.m_nData1 = 1;
        EXPECT_FALSE(GuidFromText(pszText, guid));
        EXPECT_TRUE(guid.IsNull());
    }
}

TEST(NumberTextParsing, ParseHexColor)
{
    struct SCase {
        const char16_t* pszText;
        int32_t nExpected;
        const char* szWhy;
    };
    // The text is in RRGGBB order and the result has red in the low byte: "#123456" has red 0x12,
    // green 0x34 and blue 0x56, giving 0x563412. Colours use 24 bits, so -1 is free to mean
    // failure. "12G456" fails because only the two digits before the G count, fewer than the six
    // required.
    const SCase kCases[] = {
        {u"FF0000", 0x0000FF, "red goes to the low byte"},
        {u"00FF00", 0x00FF00, "green stays"},
        {u"0000ff", 0xFF0000, "blue goes to the high byte"},
        {u"#123456", 0x563412, "leading #"},
        {u" 0x123456", 0x563412, "blanks and 0x prefix"},
        {u"AB123456", 0x563412, "more digits: the last six count"},
        {u"12345", -1, "five digits"},
        {u"12G456", -1, "a non-digit ends the number early"},
        {u"", -1, "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, ParseHexColor(c.pszText));
    }
}

TEST(NumberTextMaths, RoundToIntHalvesAwayFromZero)
{
    struct SCase {
        double dValue;
        int nExpected;
    };
    // 2.5 gives 3, where rounding to even would give 2. Values beyond the int range stop at its
    // limits and NaN gives 0; a plain cast would be undefined for these.
    const SCase kCases[] = {
        {0.5, 1},
        {-0.5, -1},
        {1.49, 1},
        {-1.5, -2},
        {2.5, 3},
        {-2.4, -2},
        {1e20, std::numeric_limits<int>::max()},
        {-1e20, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.dValue);
        EXPECT_EQ(c.nExpected, RoundToInt(c.dValue));
    }
}

TEST(NumberTextMaths, TruncationTowardZeroSaturates)
{
    struct SCase {
        double dValue;
        int64_t nExpected64;
        int nExpected;
    };
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    // 9223372036854775808.0 is 2^63, one above the 64-bit maximum. That maximum has no exact
    // double and rounds up to 2^63, so a range check has to treat equality as too large. At the
    // other end -2^63 is exact and valid. The 5e9 rows fit 64 bits but not int, so the two
    // functions must differ there.
    const SCase kCases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {5e9, 5000000000, std::numeric_limits<int>::max()},
        {-5e9, -5000000000, std::numeric_limits<int>::min()},
        {9223372036854775808.0, kMax64, std::numeric_limits<int>::max()},
        {-9223372036854775808.0, kMin64, std::numeric_limits<int>::min()},
        {1e300, kMax64, std::numeric_limits<int>::max()},
        {-std::numeric_limits<double>::infinity(), kMin64, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.dValue);
        EXPECT_EQ(c.nExpected64, TruncateToInt64(c.dValue));
        EXPECT_EQ(c.nExpected, TruncateToInt(c.dValue));
    }
}

TEST(NumberTextMaths, MapLinearClampsAndHandlesEmptyRange)
{
    struct SCase {
        float fX, fInLow, fInHigh, fOutLow, fOutHigh, fExpected;
        const char* szWhy;
    };
    // Either range may run downwards. For 2 in 10..0 the fraction is (2 - 10) / (0 - 10) = 0.8, so
    // the output is 80; 3 in 0..10 onto 20..10 gives 20 - 3 = 17. With equal input ends the
    // fraction would divide by zero, so the low output is returned.
    const SCase kCases[] = {
        {5, 0, 10, 0, 100, 50, "middle"},          {-5, 0, 10, 0, 100, 0, "clamped below"},
        {15, 0, 10, 0, 100, 100, "clamped above"}, {3, 0, 10, 20, 10, 17, "falling output"},
        {2, 10, 0, 0, 100, 80, "falling input"},   {7, 4, 4, 1, 9, 1, "empty input range gives the low output"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_FLOAT_EQ(c.fExpected, MapLinear(c.fX, c.fInLow, c.fInHigh, c.fOutLow, c.fOutHigh));
    }
}

TEST(NumberTextMaths, MapRangeRoundedEqualizerBands)
{
    // An equalizer band: value -100..100 to position 62..0 and back.
    struct SCase {
        int nValue, nLowIn, nHighIn, nOutAtLow, nOutAtHigh, nExpected;
        const char* szWhy;
    };
    // Rounding applies to the final position, not to the offset. For 50 the offset is 150 / 200 *
    // -62 = -46.5 and the position 62 - 46.5 = 15.5, which gives 16; rounding the offset first
    // would give 62 - 47 = 15. In the last row both spans are 2^32 - 1, and their product exceeds
    // even a signed 64-bit integer.
    const SCase kCases[] = {
        {-100, -100, 100, 62, 0, 62, "low end"},
        {100, -100, 100, 62, 0, 0, "high end"},
        {0, -100, 100, 62, 0, 31, "middle"},
        {50, -100, 100, 62, 0, 16, "15.5 rounds away from zero"},
        {-150, -100, 100, 62, 0, 62, "clamped"},
        {31, 0, 62, 100, -100, 0, "position back to value"},
        {1, 0, 62, 100, -100, 97, "96.8 rounds to 97"},
        {1, 0, 4, 0, -2, -1, "-0.5 rounds away from zero"},
        {5, 3, 3, 7, 9, 7, "empty input range"},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
         "full int range does not overflow"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, MapRangeRounded(c.nValue, c.nLowIn, c.nHighIn, c.nOutAtLow, c.nOutAtHigh));
    }
}

TEST(NumberTextMaths, Rectangles)
{
    EXPECT_EQ("1,2,3,4", NumberUtf8(RectToText(1, 2, 3, 4)));
    EXPECT_EQ("-10,-20,30,40", NumberUtf8(RectToText(-10, -20, 30, 40)));
    // The test looks at a single rectangle, given as left, top, right and bottom: the result is
    // true when right does not exceed left, or bottom does not exceed top, as in the two rows
    // below.
    EXPECT_FALSE(IsOutsideBounds(0, 0, 1, 1));
    EXPECT_TRUE(IsOutsideBounds(5, 0, 5, 10)) << "zero width";
    EXPECT_TRUE(IsOutsideBounds(0, 5, 10, 4)) << "negative height";
}

TEST(NumberTextVersions, ParseAndFormat)
{
    struct SCase {
        const char16_t* pszText;
        uint64_t nExpected;
        const char* szFormatted;
        const char* szWhy;
    };
    // Four 16-bit parts are packed with the first one highest, so comparing the numbers orders the
    // versions. "12.0.1" becomes 000C 0000 0001 0000. Formatting writes at least three parts and
    // adds the fourth only when it is not 0, so "1.2" comes back as "1.2.0". A part above 65535 is
    // capped, since 70000 would otherwise spill into its neighbour or wrap.
    const SCase kCases[] = {
        {u"1.2.3.4", 0x0001000200030004ull, "1.2.3.4", "four parts"},
        {u"12.0.1", 0x000C000000010000ull, "12.0.1", "three parts; the last is 0"},
        {u"1.2", 0x0001000200000000ull, "1.2.0", "missing parts are 0"},
        {u"", 0, "0.0.0", "empty"},
        {u"1.2.3.4.5", 0x0001000200030004ull, "1.2.3.4", "a fifth part is ignored"},
        {u"70000.1", 0xFFFF000100000000ull, "65535.1.0", "a part stays within 16 bits"},
        {u"a.2", 0x0000000200000000ull, "0.2.0", "a non-numeric part is 0"},
        {u"65535.65535.65535.65535", 0xFFFFFFFFFFFFFFFFull, "65535.65535.65535.65535", "largest"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, ParseVersionNumber(c.pszText));
        EXPECT_EQ(c.nExpected, GetFileVersionNumber(c.pszText));
        // Formats the expected number rather than the parsed one, so a parsing error does not also
        // show up as a formatting error.
        EXPECT_EQ(c.szFormatted, NumberUtf8(FormatVersionNumber(c.nExpected)));
    }
}
