/*
 * Checks the string service of the tools module: comparing, searching, number tests, letter
 * ranges, range labels and the array sorts that use it. The base fixture resets the module, then
 * SetUp fetches the helper that the tests call. The table tests name the current row through
 * SCOPED_TRACE, so a failure tells which case broke. The options word set with SetOptions is state
 * kept in the service, so a test that depends on it sets it before comparing.
 */
#include <algorithm>
#include <random>

#include "core/WStringArray.h"
#include "system/tools/StringHelper.h"
#include "ToolsTestSupport.h"

namespace {

class StringHelperTest : public CToolsTest {
protected:
    // The base SetUp resets the module, so the helper is fetched after it. ASSERT_NE stops the
    // test here when there is none, since the test bodies use the pointer unchecked.
    void SetUp() override
    {
        CToolsTest::SetUp();
        m_pStrings = GetStringHelper();
        ASSERT_NE(nullptr, m_pStrings) << "VXTools.so must be in the module folder";
    }
    CStringHelper* m_pStrings = nullptr;
};

// Comparisons are checked for direction, not size: a result of 17 and a result of 1 both count as
// 1.
int Sign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// Each row sets the options word and passes an option of its own, because a bit may come from
// either place: "The Beatles" goes before "Cream" with kStringIgnoreArticles in the word or in the
// argument. The swapped call must give the opposite sign, which a sort relies on.
TEST_F(StringHelperTest, ComparisonTable)
{
    struct SCase {
        const char16_t* a;
        const char16_t* b;
        int nOptionsWord;
        int nOption;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"apple", u"Banana", 0, 1, -1, "letters before case: a < B"},
        {u"abc", u"ABC", 0, kStringIgnoreCase, 0, "ignoring case"},
        {u"abc", u"ABC", 0, 0, -1, "case decides last without ignoring it"},
        {u"\u00e9cole", u"ecole", 0, kStringIgnoreCase, 1, "accents still count when ignoring case"},
        {u"\u00e9cole", u"fable", 0, 1, -1, "an accented letter sorts with its base letter"},
        {u"Track 2", u"Track 10", 0, 1, 1, "digits by code without the numbers bit"},
        {u"Track 2", u"Track 10", 0, kStringPathSortMode, -1, "mode 5: numbers by value"},
        {u"The Zebras", u"Abba", 0, 1, 1, "article counts without the bit"},
        {u"The Zebras", u"Abba", kStringIgnoreArticles, 1, 1, "Zebras after Abba"},
        {u"The Beatles", u"Cream", kStringIgnoreArticles, 1, -1, "\"The \" skipped from the options word"},
        {u"The Beatles", u"Cream", 0, 1 | kStringIgnoreArticles, -1, "\"The \" skipped from the argument"},
        {u"A", u"B", kStringIgnoreArticles, 1, -1, "a lone article is the name itself"},
        {u"", u"a", 0, 1, -1, "empty first by default"},
        {u"", u"a", kStringEmptyLast, 1, 1, "empty last with the bit"},
        {u"", u"", kStringEmptyLast, 1, 0, "two empties are equal"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_pStrings->SetOptions(0, c.nOptionsWord);
        EXPECT_EQ(c.nExpected, Sign(m_pStrings->Compare(c.a, c.b, -1, c.nOption)));
        EXPECT_EQ(-c.nExpected, Sign(m_pStrings->Compare(c.b, c.a, -1, c.nOption))) << "antisymmetric";
    }
}

TEST_F(StringHelperTest, CompareLengthAndNames)
{
    // Length 3 compares "abc" with "abc"; length 4 adds d against x, and the result turns
    // negative. EXPECT_GT(0, n) reads as 0 > n.
    EXPECT_EQ(0, m_pStrings->Compare(u"abcdef", u"abcxyz", 3, 1));
    EXPECT_GT(0, m_pStrings->Compare(u"abcdef", u"abcxyz", 4, 1));
    // Compare tells case apart under option 0, as "abc" and "ABC" in the table show; CompareNames
    // ignores it under the same option.
    EXPECT_EQ(0, m_pStrings->CompareNames(u"Artist", u"ARTIST", -1, 0));
}

TEST_F(StringHelperTest, SortKeysByKindAndDirection)
{
    struct SCase {
        const char16_t* a;
        const char16_t* b;
        int nKind;
        int nDirection;
        int nOption;
        int nExpected;
        const char* szWhy;
    };
    // As numbers 9 is less than 10, as text '9' comes after '1'. With kStringEmptyLast the
    // direction does not move the empty key, so both rows expect 1. Without the bit it ranks as
    // text after the numbers, which is 1 ascending, and descending turns that to -1.
    const SCase kCases[] = {
        {u"9", u"10", eValueKindNumber, eSortAscending, 0, -1, "numbers by value"},
        {u"9", u"10", eValueKindText, eSortAscending, 0, 1, "text by characters"},
        {u"9", u"10", eValueKindNumber, eSortDescending, 0, 1, "descending turns it"},
        {u"-1.5", u"0.25", eValueKindNumber, eSortAscending, 0, -1, "signs and decimals"},
        {u"3", u"abc", eValueKindNumber, eSortAscending, 0, -1, "a number before text"},
        {u"", u"5", eValueKindNumber, eSortAscending, kStringEmptyLast, 1, "empty last ascending"},
        {u"", u"5", eValueKindNumber, eSortDescending, kStringEmptyLast, 1, "empty last descending too"},
        {u"", u"5", eValueKindNumber, eSortDescending, 0, -1, "without the bit empty is text: after numbers, turned"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, Sign(m_pStrings->CompareSortKeys(c.a, c.b, c.nKind, c.nDirection, c.nOption)));
    }
}

TEST_F(StringHelperTest, OptionMinusOneTakesTheOptionsWord)
{
    // Each comparison passes -1, so just the word differs between the two halves. With 0, "Item 9"
    // follows "Item 10" because '9' is greater than '1'; by value 9 comes before 10.
    const int nSaved = m_pStrings->GetOptions(0);
    m_pStrings->SetOptions(0, 0);
    EXPECT_EQ(1, Sign(m_pStrings->CompareSortKeys(u"Item 9", u"Item 10", eValueKindText, eSortAscending, -1)));
    EXPECT_EQ(-1, Sign(m_pStrings->CompareSortKeys(u"", u"a", eValueKindText, eSortAscending, -1)));
    m_pStrings->SetOptions(0, kStringNumbersByValue | kStringEmptyLast);
    EXPECT_EQ(-1, Sign(m_pStrings->CompareSortKeys(u"Item 9", u"Item 10", eValueKindText, eSortAscending, -1)));
    EXPECT_EQ(1, Sign(m_pStrings->CompareSortKeys(u"", u"a", eValueKindText, eSortAscending, -1)));
    m_pStrings->SetOptions(0, nSaved);
}

TEST_F(StringHelperTest, FindModes)
{
    struct SCase {
        const char16_t* szText;
        const char16_t* szNeedle;
        int nStart;
        int nMode;
        int nExpected;
        const char* szWhy;
    };
    // Positions count from the beginning of the text, not from nStart: "abc" searched from 1 in
    // "abcabc" is found at 3. A miss is -1, so 0 is a hit.
    const SCase kCases[] = {
        {u"Path [Location] here", u"[location]", 0, 3, 5, "mode 3 ignores case"},
        {u"Path [Location] here", u"[location]", 0, 0, -1, "mode 0 minds case"},
        {u"Beatles", u"bea", 0, 0x10003, 0, "0x10003: 0 means it begins with the needle"},
        {u"\u00c4rger", u"\u00e4r", 0, 3, 0, "non-ASCII letters ignore case too"},
        {u"abcabc", u"abc", 1, 0, 3, "from a start position"},
        {u"abc", u"", 2, 0, 2, "an empty needle is found at the start"},
        {u"abc", u"a", 9, 3, -1, "a start past the end"},
        {u"abc", u"a", -4, 3, 0, "a negative start is the beginning"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, m_pStrings->Find(c.szText, c.szNeedle, c.nStart, c.nMode));
    }
}

TEST_F(StringHelperTest, NumberTests)
{
    struct SCase {
        const char16_t* szText;
        bool bNumber;
        bool bWhole;
    };
    // A sign and outer spaces are allowed, an exponent is not, and a sign alone is no number.
    // U+0661 is a Unicode digit but not one of 0 to 9, so it is refused.
    const SCase kCases[] = {
        {u"42", true, true},    {u" -7 ", true, true},    {u"+3", true, true},       {u"3.25", true, false},
        {u".5", true, false},   {u"1.2.3", false, false}, {u"", false, false},       {u"-", false, false},
        {u"12a", false, false}, {u"1e5", false, false},   {u"\u0661", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        EXPECT_EQ(c.bNumber, m_pStrings->IsNumber(c.szText));
        EXPECT_EQ(c.bWhole, m_pStrings->IsWholeNumber(c.szText));
    }
}

TEST_F(StringHelperTest, LetterRanges)
{
    struct SCase {
        const char16_t* szText;
        const char16_t* szRange;
        int nOption;
        bool bExpected;
    };
    const SCase kCases[] = {
        {u"Beatles", u"a-c", -1, true},
        {u"beatles", u"A-C", -1, true},
        {u"Doors", u"a-c", -1, false},
        {u"\u00c7a va", u"a-c", -1, true},
        {u"Cream", u"c", -1, true},
        {u"The Doors", u"s-u", -1, true},
        {u"The Doors", u"d-f", kStringIgnoreArticles, true},
        {u"2Pac", u"#", -1, true},
        {u"Abba", u"#", -1, false},
        {u"", u"a-z", -1, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8() + " in " + CWString(c.szRange).ToUtf8());
        EXPECT_EQ(c.bExpected, m_pStrings->MatchLetterRange(c.szText, c.szRange, c.nOption));
    }
}

TEST_F(StringHelperTest, FormatRangeLabels)
{
    struct SCase {
        const char16_t* szValue;
        int nSize;
        int nMode;
        const char16_t* szExpected;
    };
    // Letter groups count from A in steps of nSize: M is 12 when A is 0, so size 5 gives the group
    // from 10, K to O. Z with size 3 starts at Y, and the group is cut off at Z. Number groups
    // round down, so -3 with size 10 lies in -10 to -1. Size 0 forms no group.
    const SCase kCases[] = {
        {u"Beatles", 3, eRangeLetters, u"A-C"}, {u"zappa", 3, eRangeLetters, u"Y-Z"},
        {u"\u00c9lan", 1, eRangeLetters, u"E"}, {u"2Pac", 3, eRangeLetters, u"#"},
        {u"17", 10, eRangeNumbers, u"10-19"},   {u"-3", 10, eRangeNumbers, u"-10--1"},
        {u"17", 0, eRangeNumbers, u"17"},       {u"17", 10, eRangeAuto, u"10-19"},
        {u"Mozart", 5, eRangeAuto, u"K-O"},     {u"abc", 10, eRangeNumbers, u"#"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szValue).ToUtf8());
        std::u16string strOut;
        m_pStrings->FormatRange(strOut, c.szValue, c.nSize, c.nMode);
        EXPECT_EQ(std::u16string(c.szExpected), strOut);
    }
}

TEST_F(StringHelperTest, SortStampChangesWithTheOptions)
{
    const int nStamp = m_pStrings->GetSortStamp(0);
    m_pStrings->SetOptions(0, m_pStrings->GetOptions(0));
    EXPECT_EQ(nStamp, m_pStrings->GetSortStamp(0)) << "the same options keep the stamp";
    m_pStrings->SetOptions(0, kStringIgnoreArticles);
    EXPECT_NE(nStamp, m_pStrings->GetSortStamp(0));
    EXPECT_EQ(kStringIgnoreArticles, m_pStrings->GetOptions(0));
}

TEST_F(StringHelperTest, SortStringArrayUsesTheService)
{
    // Even with case ignored, comparing digit by digit would put "Track 10" before "track 2"; the
    // order 1, 2, 10 needs numbers by value.
    CWStringArray array;
    for (const char16_t* psz : {u"Track 10", u"track 2", u"Track 1"})
        array.Add(psz);
    SortStringArray(array);
    EXPECT_EQ(CWString(u"Track 1"), array[0]);
    EXPECT_EQ(CWString(u"track 2"), array[1]) << "mode 5: no case, numbers by value";
    EXPECT_EQ(CWString(u"Track 10"), array[2]);
}

TEST_F(StringHelperTest, ThreadParallelSortEqualsSerialSort)
{
    // The fixed seed gives the same texts in every run. Nine words and 500 numbers make at most
    // 4500 different texts, so many of the 20000 are equal.
    std::mt19937 random(7);
    const char16_t* kWords[] = {u"alpha", u"Beta", u"gamma", u"\u00e9t\u00e9", u"The End", u"", u"10", u"9", u"Zulu"};
    CWStringArray array;
    for (int i = 0; i < 20000; ++i) {
        CWString str(kWords[random() % std::size(kWords)]);
        str += CWString::FormatNew(u" %d", static_cast<int>(random() % 500));
        array.Add(str);
    }
    m_pStrings->SetOptions(0, kStringIgnoreArticles | kStringEmptyLast);
    for (int nMode : {0, 1, kStringPathSortMode}) {
        SCOPED_TRACE(nMode);
        // Both sorts get a fresh copy of the unsorted array in each mode, so neither starts from
        // the order the last round left.
        CWStringArray serial = array;
        CWStringArray parallel = array;
        SortStringArray(serial, kNoValueKind, nMode);
        SortStringArrayParallel(parallel, kNoValueKind, nMode);
        ASSERT_EQ(serial.GetSize(), parallel.GetSize());
        for (int i = 0; i < serial.GetSize(); ++i)
            ASSERT_EQ(serial[i], parallel[i]) << "at " << i;
    }
}

} // namespace
