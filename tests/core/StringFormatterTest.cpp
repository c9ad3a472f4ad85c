/*
 * Checks printf-style formatting into UTF-16 strings. Matching arguments go through the string
 * class's own functions, which return a new string, append, or replace the text. Mismatched ones
 * go straight to the engine underneath, which writes a marker in place of the bad placeholder and
 * returns how many were bad. Going through the string class with a mismatch trips an assert in
 * debug builds, which the last test expects. Results are compared as UTF-8.
 */
#include "core/StringFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/WString.h"

namespace {

std::string ShowText(const CWString& str)
{
    return str.ToUtf8();
}

// The engine alone, so that a bad placeholder can be checked without the debug assert.
template <typename... TArgs>
std::pair<std::string, int> Engine(const char16_t* pszFormat, const TArgs&... args)
{
    CWString strOut;
    int nBad;
    // C++ has no arrays of length zero, so a call without arguments passes a null pointer and a
    // count of 0.
    if constexpr (sizeof...(TArgs) == 0) {
        nBad = FormatAppend(strOut, pszFormat, nullptr, 0);
    } else {
        // The pack expands to one SFormatArg per argument in call order, which is the order in
        // which placeholders use them up.
        const SFormatArg aArgs[] = {SFormatArg(args)...};
        nBad = FormatAppend(strOut, pszFormat, aArgs, static_cast<int>(sizeof...(TArgs)));
    }
    return {ShowText(strOut), nBad};
}

TEST(StringFormatterTest, Placeholders)
{
    const CWString strName(u"Caf\u00E9");
    const std::u16string strView(u"view");
    // Exists for its address, which the pointer width row prints.
    int nLocal = 0;
    struct SCase {
        // Holds finished text, because the argument lists differ in number and type from row to
        // row and could not share a field.
        CWString strGot;
        const char* szExpected;
        const char* szWhy;
    };
    // Cut and reinterpreted integers follow from their bits: %hd of 70000 gives 70000 - 65536 =
    // 4464, %I32d of 0x100000001 keeps the low 32 bits and gives 1, and %u of -1 gives 2^32 - 1
    // for an int but 2^64 - 1 for an int64_t. A zero with precision 0 prints no digits at all.
    // 0.25 lies exactly between 0.2 and 0.3 and goes to the even digit. The address of nLocal
    // varies between runs, so that row checks the length of 16. In the characters row "Az" is a
    // separate literal, because the hex escape before it would swallow the A.
    const SCase kCases[] = {
        {CWString::FormatNew(u"%d. %s", 3, strName), "3. Caf\xC3\xA9", "number and string"},
        {CWString::FormatNew(u"[%5d][%-5d][%05d]", 42, 42, -42), "[   42][42   ][-0042]", "width, left, zeros"},
        {CWString::FormatNew(u"[%+d][% d][%.3d][%.0d]", 5, 5, 7, 0), "[+5][ 5][007][]", "sign, space, precision"},
        {CWString::FormatNew(u"%i %d", INT_MIN, INT_MAX), "-2147483648 2147483647", "int limits"},
        {CWString::FormatNew(u"%x %X %#x %08X", 255, 255, 255, 0xBEEFu), "ff FF 0xff 0000BEEF", "hex"},
        {CWString::FormatNew(u"%u", -1), "4294967295", "%u of an int reads 32 bits"},
        {CWString::FormatNew(u"%u", int64_t{-1}), "18446744073709551615", "%u of a 64-bit int"},
        {CWString::FormatNew(u"%I64u", UINT64_MAX), "18446744073709551615", "I64"},
        {CWString::FormatNew(u"%I64d", -5), "-5", "I64 widens a 32-bit argument"},
        {CWString::FormatNew(u"%lld %ld", INT64_MIN, 7L), "-9223372036854775808 7", "ll and l"},
        {CWString::FormatNew(u"%hd", 70000), "4464", "h cuts to 16 bits"},
        {CWString::FormatNew(u"%I32d", int64_t{0x100000001}), "1", "I32 cuts to 32 bits"},
        {CWString::FormatNew(u"%02d:%02d", 5, 7), "05:07", "clock"},
        {CWString::FormatNew(u"%c%c%c", u'\u00E9', 65, 'z'),
         "\xC3\xA9"
         "Az",
         "characters"},
        {CWString::FormatNew(u"%d", u'A'), "65", "a character as a number"},
        {CWString::FormatNew(u"%s|%s|%s|%s", u"wide", "na\xC3\xAFve", strView, std::string("std")),
         "wide|na\xC3\xAFve|view|std", "text kinds"},
        {CWString::FormatNew(u"[%.2s][%-4s][%4s]", u"abc", u"ab", u"ab"), "[ab][ab  ][  ab]",
         "text precision and width"},
        {CWString::FormatNew(u"%s", static_cast<const char16_t*>(nullptr)), "(null)", "null text"},
        {CWString::FormatNew(u"%f %.1f %.3f", 1.5, 0.25, 2.0), "1.500000 0.2 2.000", "fixed"},
        {CWString::FormatNew(u"%08.2f|%-8.1f|%+.1f", -3.14159, 2.5, 1.0), "-0003.14|2.5     |+1.0", "fixed with flags"},
        {CWString::FormatNew(u"%e %E", 12345.678, 0.0), "1.234568e+04 0.000000E+00", "exponent"},
        {CWString::FormatNew(u"%g %g %G", 0.0001, 1234567.0, 1e-10), "0.0001 1.23457e+06 1E-10", "general"},
        {CWString::FormatNew(u"%.1f", 1e300).Left(5), "10000", "a huge value in fixed"},
        {CWString::FormatNew(u"%*d|%-*d|%.*f", 4, 7, 3, 7, 2, 3.14159), "   7|7  |3.14", "star width and precision"},
        {CWString::FormatNew(u"%p", reinterpret_cast<void*>(0x1234)), "0000000000001234", "pointer"},
        {CWString::FormatNew(u"%p", &nLocal).GetLength() == 16 ? CWString(u"16") : CWString(u"?"), "16",
         "pointer width"},
        {CWString::FormatNew(u"100%% %s", u"done"), "100% done", "percent"},
        {CWString::FormatNew(u"no placeholders"), "no placeholders", "plain text"},
        {CWString::FormatNew(u"%d", 1, 2, 3), "1", "extra arguments are ignored"},
        {CWString::FormatNew(u"%d %d", true, false), "1 0", "bool"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, ShowText(c.strGot));
    }
}

TEST(StringFormatterTest, AppendFormatAndFormatReplace)
{
    CWString str(u"a");
    str.AppendFormat(u"-%d", 1);
    str.AppendFormat(u"-%s", u"b");
    EXPECT_EQ("a-1-b", ShowText(str));
    // str is both target and argument, so the result has to be complete before the old text is
    // given up.
    str.Format(u"[%s]", str);
    EXPECT_EQ("[a-1-b]", ShowText(str));
    str.Format(u"%d", 2);
    EXPECT_EQ("2", ShowText(str));
}

// The marker is "<!", the placeholder as written, a colon, the kind of argument found or
// "missing", and ">". The text around it is formatted as usual.
TEST(StringFormatterTest, ArgumentsThatDoNotFitGiveAMarker)
{
    struct SCase {
        std::pair<std::string, int> got;
        const char* szExpected;
        const char* szWhy;
    };
    // In the star row the text u"x" cannot serve as a width. The whole placeholder %*d is then
    // reported once as missing, although the integer 1 is still in the list.
    const SCase kCases[] = {
        {Engine(u"n=%d.", u"text"), "n=<!%d:text>.", "text for a number"},
        {Engine(u"%s", 5), "<!%s:int>", "a number for text"},
        {Engine(u"%f", 5), "<!%f:int>", "an int for a double"},
        {Engine(u"%d", 1.5), "<!%d:double>", "a double for an int"},
        {Engine(u"%p", 5), "<!%p:int>", "an int for a pointer"},
        {Engine(u"%c", u"ab"), "<!%c:text>", "text for a character"},
        {Engine(u"%d and %s", 1), "1 and <!%s:missing>", "a missing argument"},
        {Engine(u"%*d", u"x", 1), "<!%*d:missing>", "a star without an integer"},
        {Engine(u"%n", 1), "<!%n:int>", "%n is not supported"},
        {Engine(u"%q", 1), "<!%q:int>", "unknown conversion"},
        {Engine(u"50%"), "50<!%:missing>", "a lone percent at the end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.szExpected, c.got.first);
        // Each row has exactly one bad placeholder, however many arguments it passes.
        EXPECT_EQ(1, c.got.second);
    }
    EXPECT_EQ(0, Engine(u"%d", 1).second);
}

TEST(StringFormatterTest, FrontAssertsOnAMismatchInDebugBuilds)
{
    // In a debug build the statement must end the process with a message that matches the pattern.
    // With NDEBUG defined, gtest simply runs it, and the cast discards the result.
    EXPECT_DEBUG_DEATH((void)CWString::FormatNew(u"%d", u"text"), "format placeholder");
}

} // namespace
