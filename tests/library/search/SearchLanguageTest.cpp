// The search language: text pieces, values, the string matcher and searches over the fixed
// 50-record library (SearchLibrary.h describes its records).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "library/support/SearchLibrary.h"
#include "platform/base/ThreadId.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/StringHelper.h"

namespace {

// Copies the texts into a standard vector so that one EXPECT_EQ can compare them with a brace list
// from a case table. Count and order both matter: a missing, extra or swapped text fails.
std::vector<CWString> TextsOf(const CWStringArray& a)
{
    std::vector<CWString> aOut;
    for (int i = 0; i < a.GetCount(); ++i)
        aOut.push_back(a[i]);
    return aOut;
}

// Takes the matches by value and sorts that copy, so the caller's list keeps its order. It is for
// cases that ask which records match; where the order is the point, compare the unsorted indexes
// instead.
std::vector<int> SortedMatches(std::vector<int> an)
{
    std::sort(an.begin(), an.end());
    return an;
}

} // namespace

// ---- Text pieces

TEST(SearchTextTest, TokenizerKeepsQuotesBracketsAndBracesTogether)
{
    // Spaces split only outside quotes, square brackets and braces, while round brackets outside
    // them become tokens of their own. A slash keeps the next character as text: in "a/ b" it
    // holds the space, so one token remains, but in "a// b" the first slash is spent on the second
    // and the space splits. Tokens keep their slashes and quotes. A quote that is not closed runs
    // to the end of the text.
    const struct {
        const char16_t* m_pszText;
        std::vector<CWString> m_aExpected;
    } kCases[] = {
        {u"a  b", {u"a", u"b"}},
        {u"a (b or c)", {u"a", u"(", u"b", u"or", u"c", u")"}},
        {u"((a))", {u"(", u"(", u"a", u")", u")"}},
        {u"[Name]=\"song 05\" x", {u"[Name]=\"song 05\"", u"x"}},
        {u"[Artist]=[The Lumen] y", {u"[Artist]=[The Lumen]", u"y"}},
        {u"{a b} c", {u"{a b}", u"c"}},
        {u"a/ b", {u"a/ b"}},
        {u"a// b", {u"a//", u"b"}},
        {u"\"x y", {u"\"x y"}},
        {u"[=Math(1 + 2)]=3 z", {u"[=Math(1 + 2)]=3", u"z"}},
    };
    for (const auto& c : kCases) {
        CWStringArray aTokens;
        TokenizeSearchText(c.m_pszText, aTokens);
        EXPECT_EQ(TextsOf(aTokens), c.m_aExpected) << CWString(c.m_pszText).ToUtf8();
    }
}

TEST(SearchTextTest, ValueListsSplitUnescapeAndFlagBrackets)
{
    // Each value has a flag number: 1 for an opening bracket, 2 for a closing one, 3 for both.
    // "[]" and the part before the comma in ",a" both give an empty value, and only the flags 3
    // and 0 tell them apart. In "x/]" the slash makes the bracket plain text, so it stays in the
    // value and sets no flag. Commas inside quotes or brackets do not split.
    const struct {
        const char16_t* m_pszText;
        std::vector<CWString> m_aValues;
        std::vector<int> m_anFlags;
    } kCases[] = {
        {u"rock,pop", {u"rock", u"pop"}, {0, 0}},
        {u"[lumen]", {u"lumen"}, {3}},
        {u"[the", {u"the"}, {1}},
        {u"lane]", {u"lane"}, {2}},
        {u"[]", {u""}, {3}},
        {u",a", {u"", u"a"}, {0, 0}},
        {u"\"a,b\",c", {u"a,b", u"c"}, {0, 0}},
        {u"[a,b]", {u"a,b"}, {3}},
        {u"x/]", {u"x]"}, {0}},
        {u"a/=b//c", {u"a=b/c"}, {0}},
    };
    for (const auto& c : kCases) {
        CWStringArray aValues;
        CDynArray<int> anFlags;
        SplitSearchValues(c.m_pszText, aValues, &anFlags);
        EXPECT_EQ(TextsOf(aValues), c.m_aValues) << CWString(c.m_pszText).ToUtf8();
        // Comparing whole vectors also checks that there are exactly as many flags as values,
        // which callers need in order to pair them by index.
        std::vector<int> anGot;
        for (int i = 0; i < anFlags.GetCount(); ++i)
            anGot.push_back(anFlags[i]);
        EXPECT_EQ(anGot, c.m_anFlags) << CWString(c.m_pszText).ToUtf8();
    }
}

TEST(SearchTextTest, EscapesRoundTripAndEscapedCharacters)
{
    // The text holds a slash of its own, which has to be doubled on the way out. Left single,
    // "a/b" would lose its slash when unescaped and the round trip would give "ab". Both calls
    // change the string in place.
    CWString strText = u"a/b \"[x]\" {y} (z) =";
    CZNSearchHelper::EscapeSearchText(strText);
    EXPECT_EQ(strText, CWString(u"a//b /\"/[x/]/\" /{y/} /(z/) /="));
    CZNSearchHelper::UnescapeSearchText(strText);
    EXPECT_EQ(strText, CWString(u"a/b \"[x]\" {y} (z) ="));

    // What counts is the run of slashes just before the index. One slash before "(" escapes it; in
    // "a//(" the two slashes pair up and leave "(" plain. Index 0 has nothing before it and must
    // give false.
    EXPECT_TRUE(IsSearchCharEscaped(u"a/(", 2));
    EXPECT_FALSE(IsSearchCharEscaped(u"a//(", 3));
    EXPECT_FALSE(IsSearchCharEscaped(u"(", 0));
    EXPECT_TRUE(IsSearchCharEscaped(u"/(", 1));
}

TEST(SearchTextTest, FileSourceMaskLetters)
{
    // The letters combine as bits and their case is ignored: "m" alone gives 0x1 and "mc" gives
    // 0x5. An unknown letter adds nothing, so "mx" is still 0x1. An "a" anywhere gives -1, all
    // bits set, and "~d" without letters gives 0, which selects no files.
    const struct {
        const char16_t* m_pszToken;
        int m_nMask;
    } kCases[] = {
        {u"~d", 0},        {u"~d=mc", 0x5}, {u"~dMC", 0x5}, {u"~d=te", 0xA},
        {u"~d=s", 0x8000}, {u"~d=a", -1},   {u"~D=ma", -1}, {u"~d=mx", 0x1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ParseFileSourceMask(c.m_pszToken), c.m_nMask) << CWString(c.m_pszToken).ToUtf8();
}

TEST(SearchTextTest, JoinSearchesWithOr)
{
    // Without the or flag the two texts are set side by side, and a side that contains an "or" is
    // bracketed first. Otherwise "a OR b c" would read as a or (b and c), since "and" binds
    // tighter. Equal texts collapse into one, but the comparison is exact, so "x" and "X" both
    // stay. An empty side gives the other one, trimmed.
    const struct {
        const char16_t* m_pszA;
        const char16_t* m_pszB;
        bool m_bOr;
        const char16_t* m_pszExpected;
    } kCases[] = {
        {u"a or b", u"c", true, u"(((a or b)) or (c))"},
        {u"x", u"x", false, u"x"},
        {u"", u"c", false, u"c"},
        {u"a  ", u"", true, u"a"},
        {u"a", u"b", false, u"a b"},
        {u"a", u"b", true, u"((a) or (b))"},
        {u"a OR b", u"c", false, u"(a OR b) c"},
        {u"x", u"X", false, u"x X"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(JoinSearchesWithOr(c.m_pszA, c.m_pszB, c.m_bOr), CWString(c.m_pszExpected))
            << CWString(c.m_pszA).ToUtf8() << " | " << CWString(c.m_pszB).ToUtf8();
}

// ---- The string matcher

TEST(StringMatcherTest, AnchorsAndCaseIncludingNonAscii)
{
    // These options mirror what CSearchValue produces for a value: no brackets must give 0x100003,
    // and both brackets a number that ends in 1 instead of 3. That is why kWhole has a base of its
    // own and is not built from kContains.
    constexpr int kContains = 0x100003;
    constexpr int kStart = kContains | kMatchAnchorStart;
    constexpr int kEnd = kContains | kMatchAnchorEnd;
    constexpr int kWhole = 0x100001 | kMatchAnchorStart | kMatchAnchorEnd;
    // The expected number is the index where the match starts, also for the end anchor: "lumen" at
    // the end of "The Lumen" gives 4. -1 means no match. In "lulumen" the first two letters begin
    // a match that fails, and the search must still find the one at 2. An empty needle is found at
    // 0 in any text when unanchored, but as a whole value it matches only an empty text.
    const struct {
        const char16_t* m_pszText;
        const char16_t* m_pszNeedle;
        int m_nOptions;
        int m_nExpected;
    } kCases[] = {
        {u"The Lumen", u"lumen", kContains, 4},
        {u"lulumen", u"lumen", kContains, 2},
        {u"The Lumen", u"lumen", kStart, -1},
        {u"Lumen Days", u"lumen", kStart, 0},
        {u"The Lumen", u"lumen", kEnd, 4},
        {u"Lumen Days", u"lumen", kEnd, -1},
        {u"LUMEN", u"lumen", kWhole, 0},
        {u"LUMENS", u"lumen", kWhole, -1},
        {u"", u"", kWhole, 0},
        {u"x", u"", kWhole, -1},
        {u"abc", u"", kContains, 0},
        {u"Ab", u"abc", kContains, -1},
        {u"ÉCOLE", u"école", kWhole, 0},
        {u"Straße Ärger", u"ärger", kEnd, 7},
        {u"xxÄy", u"äy", kContains, 2},
        {u"ΑΒΓ", u"βγ", kContains, 1},
    };
    // An assert rather than an expect, because the loop below calls through this pointer.
    CStringHelper* pHelper = GetStringHelper();
    ASSERT_NE(pHelper, nullptr);
    for (const auto& c : kCases) {
        // The matcher is built from a needle and options, and the search is then given the same
        // pair again. Keep the two calls in step when changing either.
        auto pMatcher = pHelper->CreateMatcher(c.m_pszNeedle, c.m_nOptions);
        EXPECT_EQ(pHelper->FindWithMatcher(c.m_pszText, c.m_pszNeedle, pMatcher.get(), c.m_nOptions), c.m_nExpected)
            << CWString(c.m_pszText).ToUtf8() << " / " << CWString(c.m_pszNeedle).ToUtf8();
    }
}

// ---- Values

TEST(SearchValueTest, ComparisonTypesNumbersUnitsAndDates)
{
    // The reference time is counted in days and passed in, so ages such as "3d" give fixed numbers
    // whatever the clock says.
    constexpr double kRef = 45000.25;
    CDateTime jan2000;
    jan2000.SetParts(2000, 1, 1);
    CDateTime dec2000;
    dec2000.SetParts(2000, 12, 31);
    // An age turns the comparison round: "<3d" means younger than three days, so the date must be
    // greater than 45000.25 - 3 = 44997.25. Range ends are put in order, so "240-180" becomes 180
    // to 240. "3:30" is 3 * 60 + 30 = 210, and "5mb" is 5 * 1024 * 1024 = 5242880. An opening
    // bracket makes a bare number an exact one. A number with an unknown ending, as in "5xmb",
    // falls back to text.
    const struct {
        const char16_t* m_pszText;
        int m_nFlags;
        int m_nType;
        double m_dLow;
        double m_dHigh;
    } kCases[] = {
        {u"3", 0, eCompareBare, 3, 0},
        {u"=3", 0, eCompareEqual, 3, 0},
        {u"3", kValueOpenBracket, eCompareEqual, 3, 0},
        {u"", kValueOpenBracket | kValueCloseBracket, eCompareEqual, 0, 0},
        {u">3", 0, eCompareGreater, 3, 0},
        {u">=3", 0, eCompareGreaterOrEqual, 3, 0},
        {u"<3", 0, eCompareLess, 3, 0},
        {u"<=3.5", 0, eCompareLessOrEqual, 3.5, 0},
        {u"-5", 0, eCompareBare, -5, 0},
        {u"180-240", 0, eCompareRange, 180, 240},
        {u"240-180", 0, eCompareRange, 180, 240},
        {u"3:30", 0, eCompareBare, 210, 0},
        {u">3:30", 0, eCompareGreater, 210, 0},
        {u"5mb", 0, eCompareBare, 5242880, 0},
        {u">1GB", 0, eCompareGreater, 1073741824, 0},
        {u"<3d", 0, eCompareGreater, kRef - 3, 0},
        {u">2w", 0, eCompareLess, kRef - 14, 0},
        {u"<=12h", 0, eCompareGreaterOrEqual, kRef - 0.5, 0},
        {u"1y", 0, eCompareBare, kRef - 31556735.15625 / 86400, 0},
        {u"lumen", 0, eCompareText, 0, 0},
        {u"lumens", 0, eCompareText, 0, 0},
        {u"the", kValueOpenBracket, eCompareText, 0, 0},
        {u"5xmb", 0, eCompareText, 0, 0},
        {u"1/1/2000-12/31/2000", 0, eCompareRange, jan2000.GetValue(), dec2000.GetValue()},
        {u">1/1/2000", 0, eCompareGreater, jan2000.GetValue(), 0},
    };
    for (const auto& c : kCases) {
        const CSearchValue value(c.m_pszText, c.m_nFlags, kRef, GetStringHelper());
        SCOPED_TRACE(CWString(c.m_pszText).ToUtf8());
        EXPECT_EQ(value.m_nComparison, c.m_nType);
        // Only values read as numbers have their limits checked; the zeros in the text rows are
        // fillers. For the other types the high limit is 0 unless the value is a range.
        if (c.m_nType != eCompareText) {
            EXPECT_NEAR(value.m_dLow, c.m_dLow, 1e-6);
            EXPECT_NEAR(value.m_dHigh, c.m_dHigh, 1e-6);
        }
    }
}

TEST(SearchValueTest, NumericComparisonAndMatchOptions)
{
    // Both ends of a range belong to it. Equality allows a tiny rounding difference: 1e-12 away
    // from 3 still matches, 0.001 away does not. A text value matches no number, not even 0, which
    // is why "[Rating]=lumen" selects nothing further down.
    const CSearchValue range(u"180-240", 0, 0.0, GetStringHelper());
    EXPECT_TRUE(range.MatchNumber(180));
    EXPECT_TRUE(range.MatchNumber(240));
    EXPECT_FALSE(range.MatchNumber(240.5));
    const CSearchValue equal(u"3", 0, 0.0, GetStringHelper());
    EXPECT_TRUE(equal.MatchNumber(3.0 + 1e-12));
    EXPECT_FALSE(equal.MatchNumber(3.001));
    const CSearchValue text(u"Lumen", 0, 0.0, GetStringHelper());
    EXPECT_FALSE(text.MatchNumber(0));
    EXPECT_EQ(text.m_strLower, CWString(u"lumen"));

    // The bracket flags 1 and 2 each add one bit to the options. With both set the low digit also
    // changes from 3 to 1, so the last number is not simply the two before it combined.
    EXPECT_EQ(CSearchValue(u"x", 0, 0.0, GetStringHelper()).m_nMatchOptions, 0x100003);
    EXPECT_EQ(CSearchValue(u"x", 1, 0.0, GetStringHelper()).m_nMatchOptions, 0x110003);
    EXPECT_EQ(CSearchValue(u"x", 2, 0.0, GetStringHelper()).m_nMatchOptions, 0x120003);
    EXPECT_EQ(CSearchValue(u"x", 3, 0.0, GetStringHelper()).m_nMatchOptions, 0x130001);
}

// ---- Searches over the fixed library

class SearchLanguageTest : public CSearchLibraryTest {
protected:
    // Four of the fifty records belong to other kinds of file, so a search with mask 1 leaves them
    // out and can return at most 46. Record 47 stays in although it also counts as a disc.
    static bool IsMain(int i) { return i != 45 && i != 46 && i != 48 && i != 49; }
    // The search over all records in index order (the file map has an order of its own).
    std::vector<int> SearchInOrder(const CWString& strSearch)
    {
        // Giving the records as an explicit source fixes the order in which they are read, so
        // tests can compare the order of the result and not just its members.
        CMediaInfoArray source(&Db());
        for (int i = 0; i < kSearchRecordCount; ++i)
            source.Append(Key(i));
        CMediaInfoArray result(&Db());
        GetSearchResults(&Db(), strSearch, &result, false, &source, true, 1, nullptr);
        return Indexes(result);
    }
};

TEST_F(SearchLanguageTest, TermsSelectTheExpectedFiles)
{
    using Pred = std::function<bool(int)>;
    // Artists repeat every ten records, so a list of remainders describes which records match. The
    // inner lambda must copy the list: the parameter is gone by the time the predicate is called.
    const auto Artist = [](std::vector<int> an) {
        return Pred([an](int i) { return std::find(an.begin(), an.end(), i % 10) != an.end(); });
    };
    // The predicates ignore the kind of file, which the loop adds. An empty value without brackets
    // is no condition, so even "-[Artist]=" selects everything, while "[]" asks for a record whose
    // field is empty. Malformed text is read as far as it makes sense: a trailing "or" is dropped,
    // a stray ")" ends the search so the echo term after it is ignored, and doubled "and" counts
    // once. Record 17 satisfies "lumen dune" because each word may be found in a different field.
    const struct {
        const char16_t* m_pszSearch;
        Pred m_fnExpected;
    } kCases[] = {
        {u"lumen", [](int i) { return i % 10 <= 2 || i == 17; }},
        {u"[Artist]=lumen", Artist({0, 1, 2})},
        {u"artist=lumen", Artist({0, 1, 2})},
        {u"AR=Lumen", Artist({0, 1, 2})},
        {u"[Artist]=[Lumen]", Artist({0, 1})},
        {u"[Artist]=[The", Artist({2, 3})},
        {u"[Artist]=lane]", Artist({6})},
        {u"[Artist]=[]", Artist({8})},
        {u"[Artist]=lumen,dune", Artist({0, 1, 2, 7})},
        {u"-[Artist]=lumen", Artist({3, 4, 5, 6, 7, 8, 9})},
        {u"-[Artist]=", [](int) { return true; }},
        {u"[Artist]=a-c", Artist({4, 5, 6})},
        {u"[Name]=\"song 05\"", [](int i) { return i == 5; }},
        {u"[Name]=under lumen", [](int i) { return i == 17; }},
        {u"lumen dune", [](int i) { return i == 17; }},
        {u"lumen AND dune", [](int i) { return i == 17; }},
        {u"[Genre]=rock", [](int i) { return i % 5 == 0; }},
        {u"[Keywords]=rock,pop", [](int i) { return i % 4 != 3; }},
        {u"+[Keywords]=rock,pop", [](int i) { return i % 4 == 0; }},
        {u"[Keywords]=[live]", [](int i) { return i % 4 == 2; }},
        {u"[Keywords]=[]", [](int i) { return i % 4 == 3; }},
        {u"[Rating]=>3", [](int i) { return i % 6 > 3; }},
        {u"r=3", [](int i) { return i % 6 == 3; }},
        {u"[Rating]=[3]", [](int i) { return i % 6 == 3; }},
        {u"[Rating]=lumen", [](int) { return false; }},
        {u"[File Size]=>5mb", [](int i) { return i >= 20; }},
        {u"[Duration]=>3:30", [](int i) { return i > 18; }},
        {u"[Duration]=180-240", [](int i) { return i >= 12 && i <= 24; }},
        {u"[Duration]=240-180", [](int i) { return i >= 12 && i <= 24; }},
        {u"[Date Imported]=<3d", [](int i) { return i <= 2; }},
        {u"[Date Imported]=>3d", [](int i) { return i >= 3; }},
        {u"[Last Played]=<1d", [](int i) { return i < 24 && i % 5 != 4; }},
        {u"[Date]=>1/1/2000", [](int i) { return i >= 30; }},
        {u"[Date]=1/1/1980-12/31/1989", [](int i) { return i >= 10 && i <= 19; }},
        {u"[Media Type]=[video]", [](int i) { return i >= 40 && i < 45; }},
        {u"[Width]=>1000", [](int i) { return i >= 40 && i < 45; }},
        {u"[Number Plays]=0", [](int i) { return i % 7 == 0; }},
        {u"320", [](int i) { return i < 40 && i % 3 == 2; }},
        {u"[=[Track #]]=3", [](int i) { return i / 10 + 1 == 3; }},
        {u"-[=[Track #]]=3", [](int i) { return i / 10 + 1 != 3; }},
        {u"", [](int) { return true; }},
        {u"(", [](int) { return true; }},
        {u"[Artist]=dune or", Artist({7})},
        {u"[Artist]=dune ) [Artist]=echo", Artist({7})},
        {u"[Artist]=dune or [Artist]=echo [Rating]=1",
         [](int i) { return i % 10 == 7 || (i % 10 == 9 && i % 6 == 1); }},
        {u"([Artist]=dune or [Artist]=echo) [Rating]=1",
         [](int i) { return (i % 10 == 7 || i % 10 == 9) && i % 6 == 1; }},
        {u"() [Artist]=echo and and [Rating]=1", [](int i) { return i % 10 == 9 && i % 6 == 1; }},
    };
    for (const auto& c : kCases) {
        // Narrowing to the main files here keeps the predicates short, but it also means a new
        // case in this table cannot test the other kinds of file.
        const std::vector<int> anExpected = IndexesWhere([&](int i) { return IsMain(i) && c.m_fnExpected(i); });
        EXPECT_EQ(SortedMatches(Search(c.m_pszSearch)), anExpected) << CWString(c.m_pszSearch).ToUtf8();
    }
}

TEST_F(SearchLanguageTest, DeepBracketsParseUpToTheCapAndEndTheParseBeyondIt)
{
    // Builds balanced brackets around one term, so the depth is the only thing that differs
    // between the two searches.
    const auto Nested = [](int nLevels, const char16_t* pszInner) {
        CWString str;
        for (int i = 0; i < nLevels; ++i)
            str += u"(";
        str += pszInner;
        for (int i = 0; i < nLevels; ++i)
            str += u")";
        return str;
    };
    // 200 levels must still parse and find the five records whose index ends in 7. The cap
    // therefore has to lie at 200 or above, and below the 100000 levels of the next search, which
    // must end normally instead of using up the stack.
    EXPECT_EQ(SortedMatches(Search(Nested(200, u"[Artist]=dune"))), (std::vector<int>{7, 17, 27, 37, 47}));
    // Past the cap the text reads as malformed from its first bracket: like "(" alone, every file.
    EXPECT_EQ(Search(Nested(100000, u"[Artist]=dune")), Search(u"("));
}

TEST_F(SearchLanguageTest, KeyTermsCompareTheFileKey)
{
    // Key() turns a record index into its file key, the number this term compares. Values after a
    // comma are alternatives. The field name is also accepted in lower case, and the term can be
    // negated and combined like others.
    EXPECT_EQ(Search(CWString::FormatNew(u"[Key]=%d,%d", Key(3), Key(7))), (std::vector<int>{3, 7}));
    EXPECT_EQ(SearchInOrder(CWString::FormatNew(u"-[key]=%d [Artist]=dune", Key(7))),
              (std::vector<int>{17, 27, 37, 47}));
}

TEST_F(SearchLanguageTest, OrAppendsInOperandOrderAndAndNarrowsInLeftOrder)
{
    // The left operand's matches come first and the right operand's follow, each in source order.
    // Record 49 would be an echo record too, but it is not a main file.
    EXPECT_EQ(SearchInOrder(u"[Artist]=echo or [Artist]=dune"), (std::vector<int>{9, 19, 29, 39, 7, 17, 27, 37, 47}));
    EXPECT_EQ(SearchInOrder(u"([Artist]=echo or [Artist]=dune) [Rating]=>2"),
              (std::vector<int>{9, 29, 39, 17, 27, 47}));
    // Record 17 satisfies both sides of the "or": it is a dune record and its track is 17 / 10 + 1
    // = 2. It must appear once, at the place where the left side put it.
    EXPECT_EQ(SearchInOrder(u"[Artist]=dune or [Track #]=2 [Artist]=dune"), (std::vector<int>{7, 17, 27, 37, 47}));
}

TEST_F(SearchLanguageTest, FileSourceMaskFromArgumentAndToken)
{
    // A "~d" token in the text replaces the mask argument wherever it stands. With two tokens the
    // first one counts: "te" then "s" gives 48 and 49, and not 45, which mask 0x8000 would bring
    // in. A bare "~d" means mask 0 and finds nothing.
    const struct {
        const char16_t* m_pszSearch;
        int m_nMask;
        std::vector<int> m_anExpected;
    } kCases[] = {
        {u"[Media Type]=image", 1, {47}},
        {u"[Media Type]=image ~d=mc", 1, {46, 47}},
        {u"~d=a [Media Type]=image", 1, {45, 46, 47, 48, 49}},
        {u"~d=te ~d=s [Media Type]=image", 1, {48, 49}},
        {u"[Media Type]=image ~d", 1, {}},
        {u"[Media Type]=image", 0x2, {48}},
        {u"", 0x8000, {45}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SortedMatches(Search(c.m_pszSearch, c.m_nMask)), c.m_anExpected) << CWString(c.m_pszSearch).ToUtf8();
}

TEST_F(SearchLanguageTest, SourceListKeepsOrderEntryValuesAndEmptySourceLeavesResult)
{
    CMediaInfoArray source(&Db());
    // The order is deliberately unsorted, and 7 is the sequence number stored with each entry.
    // Records 22, 2 and 12 match "the" and record 5 does not, so the result must be the first
    // three entries unchanged.
    for (int i : {22, 2, 12, 5})
        source.Append(Key(i), 7);
    // The note belongs to record 2 at position 1. Record 22 before it also matches, so the note is
    // expected at position 1 of the result again.
    source.SetFilePropertyAt(1, u"Note", u"kept");
    source.SetInt(u"Sorted", 1);

    CMediaInfoArray result(&Db());
    EXPECT_EQ(GetSearchResults(&Db(), u"[Artist]=the", &result, false, &source, true, 1, nullptr), 3);
    EXPECT_EQ(Indexes(result), (std::vector<int>{22, 2, 12}));
    EXPECT_EQ(result.GetFilePropertyAt(1, u"Note"), CWString(u"kept"));
    EXPECT_EQ(result.GetFlagsAt(0) & kEntrySequenceMask, 7u);
    EXPECT_EQ(result.GetInt(u"Sorted"), 1);
    EXPECT_EQ(result.GetInt(u"Has Sequence"), 0);

    // A file key without a record is skipped.
    source.Append(999999);
    // The term excludes nothing, so all four real entries of the five are expected.
    EXPECT_EQ(GetSearchResults(&Db(), u"-[Artist]=zzz", &result, false, &source, true, 1, nullptr), 4);

    // An empty source is not the same as none: a null pointer searches the library, an empty list
    // finds nothing. The call then returns 0 and leaves the result as it was, with the four
    // entries of the search before, so callers must not take the result's count for the return
    // value.
    CMediaInfoArray empty(&Db());
    EXPECT_EQ(GetSearchResults(&Db(), u"lumen", &result, false, &empty, true, 1, nullptr), 0);
    EXPECT_EQ(result.GetCount(), 4);
}

// The search reads its source where it is: one that is also the result must still be read
// whole, not after the result was cleared.
TEST_F(SearchLanguageTest, ASourceThatIsAlsoTheResultIsSearchedWhole)
{
    CMediaInfoArray list(&Db());
    for (int i : {31, 1, 21, 4})
        list.Append(Key(i));
    EXPECT_EQ(GetSearchResults(&Db(), u"[Artist]=lumen", &list, false, &list, true, 1, nullptr), 3);
    EXPECT_EQ(Indexes(list), (std::vector<int>{31, 1, 21}));
}

TEST_F(SearchLanguageTest, SeveralSearchesAndTheGlobalFilterNarrowTogether)
{
    // Artist and track alone leave 0, 1, 2, 10, 11, 12, 20, 21 and 22. The filter wants i % 6
    // above 2, which keeps 10, 11, 21 and 22. The blank search in the list must not narrow
    // anything.
    Db().SetGlobalFilter(true, u"[Rating]=>2");
    CWStringArray aSearches;
    aSearches.Add(u"[Artist]=lumen");
    aSearches.Add(u"  ");
    aSearches.Add(u"[Track #]=1-3");
    CMediaInfoArray result(&Db());
    EXPECT_EQ(GetSearchResultsForArray(&Db(), &aSearches, &result, true, nullptr, true, 1, nullptr), 4);
    EXPECT_EQ(SortedMatches(Indexes(result)), (std::vector<int>{10, 11, 21, 22}));
    // The fourth argument decides whether the global filter applies. With false the same searches
    // give all nine records although the filter is still set.
    EXPECT_EQ(GetSearchResultsForArray(&Db(), &aSearches, &result, false, nullptr, true, 1, nullptr), 9);
}

TEST_F(SearchLanguageTest, MergeSearchesJoinsWhereNoModifierForbids)
{
    // Joined searches come out with the later one in front. Blank ones and repeats are dropped
    // after trimming, and one that contains "or" gets brackets. Position matters for "~n": an
    // earlier search can be joined into the one that has it, but a later one stays separate, as
    // "c" does in the last case. "~sort" does not prevent joining.
    const struct {
        std::vector<CWString> m_aIn;
        std::vector<CWString> m_aOut;
    } kCases[] = {
        {{u"a", u"b"}, {u"b a"}},
        {{u" a ", u"", u"a", u"b or c"}, {u"(b or c) a"}},
        {{u"a ~n=5", u"b"}, {u"a ~n=5", u"b"}},
        {{u"a ~sort=[Artist]", u"b", u"c"}, {u"c b a ~sort=[Artist]"}},
        {{u"a", u"b ~n=5", u"c"}, {u"b ~n=5 a", u"c"}},
    };
    for (const auto& c : kCases) {
        CWStringArray aSearches;
        for (const CWString& str : c.m_aIn)
            aSearches.Add(str);
        MergeSearches(aSearches, &Db());
        EXPECT_EQ(TextsOf(aSearches), c.m_aOut) << c.m_aIn[0].ToUtf8();
    }
}

TEST_F(SearchLanguageTest, CanonicalTextAndLetterRanges)
{
    // The canonical text has single spaces between tokens and none just inside round brackets.
    // Quoted text is left alone, and a bracket that touches a value is split off as its own token.
    const struct {
        const char16_t* m_pszSearch;
        const char16_t* m_pszCanonical;
    } kCases[] = {
        {u"  a   b ", u"a b"},
        {u"( a or b ) c", u"(a or b) c"},
        {u"x ~n=10 ~d=m", u"x ~n=10 ~d=m"},
        {u"[Name]=\"a b\"(c)", u"[Name]=\"a b\" (c)"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CZNSearchHelper(&Db(), c.m_pszSearch).GetSearchText(), CWString(c.m_pszCanonical));

    // Only ranges in terms of the named field count: "x" is no range, "g-h" belongs to Name, and
    // the loose "a-c" has no field. Ranges come back in lower case, but the field name must match
    // exactly, so "artist" gives nothing.
    CZNSearchHelper helper(&Db(), u"[Artist]=A-C,x,d-f [Name]=g-h a-c");
    CWStringArray aRanges;
    helper.GetLetterRanges(u"Artist", aRanges);
    EXPECT_EQ(TextsOf(aRanges), (std::vector<CWString>{u"a-c", u"d-f"}));
    // Emptied so that the count of 0 below can come only from the second call.
    aRanges.RemoveAll();
    helper.GetLetterRanges(u"artist", aRanges);
    EXPECT_EQ(aRanges.GetCount(), 0);
}

TEST_F(SearchLanguageTest, CompiledHelperRunsAgainWithItsReferenceTime)
{
    // The search is compiled once here and run twice. "<3d" becomes a fixed date at this point,
    // which is what the later change of the clock tests.
    CZNSearchHelper helper(&Db(), u"[Date Imported]=<3d");
    CMediaInfoArray result(&Db());
    helper.GetResults(nullptr, &result, true);
    EXPECT_EQ(Indexes(result), (std::vector<int>{0, 1, 2}));
    // Relative dates stay measured from the compile time.
    Clock().SetUnixTimeMicroseconds((kSearchNow + 2 * 86400) * 1000000);
    helper.GetResults(nullptr, &result, true);
    EXPECT_EQ(Indexes(result), (std::vector<int>{0, 1, 2}));
    // A newly compiled search measures from the moved clock. Two more days have passed, so of
    // records 0, 1 and 2 only record 0 is still younger than three days.
    EXPECT_EQ(Search(u"[Date Imported]=<3d"), (std::vector<int>{0}));
}

TEST_F(SearchLanguageTest, CancelledThreadGetsAnEmptyResult)
{
    const uint64_t nThread = GetCurrentThreadId();
    Db().RegisterSearchThread(nThread);
    Db().CancelSearchThread(nThread);
    CMediaInfoArray result(&Db());
    // One entry goes in first, so a cancelled search that merely kept the result and returned its
    // count would give 1 and fail.
    result.Append(Key(1));
    EXPECT_EQ(GetSearchResults(&Db(), u"lumen", &result, false, nullptr, false, 1, nullptr), 0);
    // An empty search has no term to evaluate, so the cancel must also be noticed when the library
    // is simply listed.
    EXPECT_EQ(GetSearchResults(&Db(), u"", &result, false, nullptr, false, 1, nullptr), 0);
    Db().UnregisterSearchThread(nThread);
    EXPECT_EQ(GetSearchResults(&Db(), u"", &result, false, nullptr, true, 1, nullptr), 46);
}

TEST_F(SearchLanguageTest, FilterBySearchNarrowsTheListItself)
{
    CMediaInfoArray list(&Db());
    for (int i : {31, 1, 21, 4})
        list.Append(Key(i));
    // The list is both source and result. Its remaining entries keep their places relative to each
    // other, and only record 4, by another artist, goes.
    list.FilterBySearch(u"[Artist]=lumen", -1, nullptr);
    EXPECT_EQ(Indexes(list), (std::vector<int>{31, 1, 21}));
}

// ---- Playlist terms

class SearchPlaylistTermsTest : public SearchLanguageTest {
protected:
    // A plain playlist of the records at the path (groups made along it).
    int AddPlaylist(const CWString& strPath, std::initializer_list<int> anRecords)
    {
        const int nID = Db().GetPLDB()->CreatePlaylistByPath(strPath, PLAYLIST_KIND_PLAYLIST, 0, true, false,
                                                             CRefPtr<CPlaylistEx>(), 0, false);
        CMediaInfoArray files(&Db());
        for (int i : anRecords)
            files.Append(Key(i));
        Db().GetPLDB()->SetPlaylistFiles(nID, files, false);
        return nID;
    }
    int AddSmartlist(const CWString& strPath, const CWString& strSearch)
    {
        // Only the search text is stored; nothing is run yet. A smartlist may therefore name a
        // playlist that is created after it, which the tests with circular names rely on.
        const int nID = Db().GetPLDB()->CreatePlaylistByPath(strPath, PLAYLIST_KIND_SMARTLIST, 0, true, false,
                                                             CRefPtr<CPlaylistEx>(), 0, false);
        Db().GetPLDB()->GetPlaylistByID(nID)->SetProperty(u"Search", strSearch);
        return nID;
    }
};

TEST_F(SearchPlaylistTermsTest, PlaylistsByPathIdAndAllValues)
{
    AddPlaylist(u"Rock\\Best", {1, 2, 3});
    AddPlaylist(u"Rock\\Live", {3, 4});
    const int nPop = AddPlaylist(u"Pop", {5, 6});
    AddSmartlist(u"Lumen Rock", u"[Artist]=lumen playlist=[\\rock\\best]");
    // Paths are compared without regard to case. With the closing bracket left off, a path matches
    // everything that starts with it, so "[\\rock\\" covers both playlists in that group and lists
    // record 3 once. Commas mean any of the playlists, a leading "+" means all of them. A path
    // that matches no playlist gives no files, rather than dropping the condition.
    const struct {
        CWString m_strSearch;
        std::vector<int> m_anExpected;
    } kCases[] = {
        {u"playlist=[\\rock\\", {1, 2, 3, 4}},
        {u"p=[\\rock\\best],[\\pop]", {1, 2, 3, 5, 6}},
        {u"+playlist=[\\rock\\best],[\\rock\\live]", {3}},
        {CWString::FormatNew(u"playlistid=%d", nPop), {5, 6}},
        {CWString::FormatNew(u"[Playlist ID]=%d -[Artist]=birch", nPop), {6}},
        {u"-[Playlist]=[\\rock\\", IndexesWhere([](int i) { return (i == 0 || i > 4) && IsMain(i); })},
        {u"playlist=[\\lumen rock]", {1, 2}},
        {u"playlist=[\\nothing]", {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SortedMatches(Search(c.m_strSearch)), c.m_anExpected) << c.m_strSearch.ToUtf8();
}

TEST_F(SearchPlaylistTermsTest, SmartlistsNamingThemselvesEndEmpty)
{
    // A smartlist reached again while it is being evaluated counts as empty there, and the rest of
    // its search still applies. Self therefore gives just the echo records. Searching A runs B,
    // whose reference back to A adds nothing, so the dune records remain.
    AddSmartlist(u"Self", u"playlist=[\\self] or [Artist]=echo");
    AddSmartlist(u"A", u"playlist=[\\b]");
    AddSmartlist(u"B", u"playlist=[\\a] or [Artist]=dune");
    EXPECT_EQ(SortedMatches(Search(u"playlist=[\\self]")), (std::vector<int>{9, 19, 29, 39}));
    EXPECT_EQ(SortedMatches(Search(u"playlist=[\\a]")), (std::vector<int>{7, 17, 27, 37, 47}));
}

// Smartlists inside a search read the list of the library it made, but only for their own
// kinds of file: one for another kind lists the library anew, and keeps what it found.
TEST_F(SearchPlaylistTermsTest, NestedSmartlistsSearchTheirOwnKindsOfFile)
{
    // Discs sets its own kind of file with "~d=c" and holds records 46 and 47. The plain search
    // after it still lists main files only, so it keeps 47 alone, while asking the playlist
    // directly gives both.
    const int nDiscs = AddSmartlist(u"Discs", u"-[Media Type]=video ~d=c");
    AddSmartlist(u"Outer\\Inner", u"playlist=[\\discs] or [Artist]=dune");
    EXPECT_EQ(SortedMatches(Search(u"playlist=[\\discs]")), (std::vector<int>{47}));
    CMediaInfoArray discs(&Db());
    Db().GetPLDB()->GetPlaylistByID(nDiscs)->GetFiles(&discs, true, false, nullptr);
    EXPECT_EQ(SortedMatches(Indexes(discs)), (std::vector<int>{46, 47}));
    // Inner lists the main files alone, so its disc term keeps only the disc that is one.
    EXPECT_EQ(SortedMatches(Search(u"playlist=[\\outer\\inner] ~d=mc")), (std::vector<int>{7, 17, 27, 37, 47}));
}

TEST_F(SearchPlaylistTermsTest, MergeKeepsSmartlistSearchesApart)
{
    AddPlaylist(u"Pop", {5, 6});
    AddSmartlist(u"Smart", u"[Artist]=lumen");
    CWStringArray aSearches;
    aSearches.Add(u"playlist=[\\smart]");
    aSearches.Add(u"playlist=[\\pop]");
    aSearches.Add(u"[Rating]=5");
    MergeSearches(aSearches, &Db());
    // The search that names a smartlist stays alone, while the one that names a plain playlist is
    // joined with the rating term as usual.
    EXPECT_EQ(TextsOf(aSearches), (std::vector<CWString>{u"playlist=[\\smart]", u"[Rating]=5 playlist=[\\pop]"}));
}

TEST_F(SearchLanguageTest, ModifiersMarkTheResultSortedOrSequenced)
{
    // "~n" marks the result as sorted even when no sort order is given. "~seq=none" sets the
    // sequence mark to 1 despite its wording. A search without modifiers leaves both at 0.
    const struct {
        const char16_t* m_pszSearch;
        int m_nSorted;
        int m_nSequence;
    } kCases[] = {
        {u"lumen", 0, 0},
        {u"lumen ~n=3", 1, 0},
        {u"lumen ~sort=[Name]", 1, 0},
        {u"lumen ~seq=none", 0, 1},
    };
    for (const auto& c : kCases) {
        CMediaInfoArray result(&Db());
        GetSearchResults(&Db(), c.m_pszSearch, &result, false, nullptr, true, 1, nullptr);
        EXPECT_EQ(result.GetInt(u"Sorted"), c.m_nSorted) << CWString(c.m_pszSearch).ToUtf8();
        EXPECT_EQ(result.GetInt(u"Has Sequence"), c.m_nSequence) << CWString(c.m_pszSearch).ToUtf8();
    }
}
