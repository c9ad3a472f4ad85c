/*
 * Checks that the byte keys from GetSortKey sort just as CompareSortKeys orders the texts
 * themselves. For each mode, kind and direction the test makes one key per text, then holds the
 * two orders against each other for every pair. CompareSortKeys is the reference, and the keys are
 * compared by plain code in this file. The options word is shared state, so the keys and
 * comparisons of a round must be made under the same word.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "system/tools/StringHelper.h"
#include "ToolsTestSupport.h"

namespace {

class SortKeyTest : public CToolsTest {
protected:
    void SetUp() override
    {
        CToolsTest::SetUp();
        m_pStrings = GetStringHelper();
        ASSERT_NE(nullptr, m_pStrings) << "VXTools.so must be in the module folder";
    }
    // The word is cleared before the base TearDown resets the module; m_pStrings must not be used
    // after that.
    void TearDown() override
    {
        m_pStrings->SetOptions(0, 0);
        CToolsTest::TearDown();
    }
    CStringHelper* m_pStrings = nullptr;
};

int SortKeySign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// Byte order, a key that is a prefix of another first.
int SortKeyCompareBytes(const std::string& a, const std::string& b)
{
    // memcmp takes bytes as unsigned and, being given a length, does not stop at a zero byte. For
    // "ab" and "abc" the common part gives 0 and the sizes decide below.
    const int nResult = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (nResult != 0)
        return SortKeySign(nResult);
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Texts where collation, numbers, articles and empty values meet their edge cases.
const std::u16string kSortKeyTexts[] = {
    u"",
    u"a",
    u"A",
    u"ab",
    u"Ab",
    u"aB",
    u"\u00e4",
    u"a\u0308", // the same letter, decomposed
    u"\u00c4",
    u"\u00e9cole",
    u"ecole",
    u"Ecole",
    u"\u00df",
    u"ss",
    u"The Beatles",
    u"the beatles",
    u"Beatles",
    u"A",
    u"An Apple",
    u"Apple",
    u"The ",
    u"Track 2",
    u"Track 10",
    u"track 02",
    u"0",
    u"-0",
    u"0.0",
    u"2",
    u"10",
    u" 7 ",
    u"+3",
    u"3.0",
    u"3",
    u"-1.5",
    u"-10",
    u".5",
    u"1e5",
    u"1.2.3",
    u"12345678901234567890",
    std::u16string(400, u'9'), // too large for a double: compared as text
    u"  ",
    u"\t5",
    u"\U0001F3B5 music",
    u"\xD800 lone",
    u"x\u0000y",
    u"\u4E2D\u6587",
    u"zzz",
};

TEST_F(SortKeyTest, KeyOrderIsTheComparisonOrderInEveryMode)
{
    struct SMode {
        int nOptionsWord;
        int nOption;
        const char* szWhy;
    };
    const SMode kModes[] = {
        {0, -1, "the options word, plain"},
        {kStringIgnoreCase | kStringNumbersByValue, -1, "the word: case ignored, numbers by value"},
        {kStringIgnoreArticles | kStringEmptyLast, -1, "the word: articles skipped, empty last"},
        {kStringIgnoreCase | kStringNumbersByValue | kStringIgnoreArticles | kStringEmptyLast, -1, "every bit"},
        {0, 0, "option 0"},
        {0, kStringIgnoreCase, "option: case ignored"},
        {kStringEmptyLast, kStringPathSortMode, "path mode with the word's empty-last bit"},
        {kStringIgnoreArticles, kStringNumbersByValue, "numbers by value with the word's articles"},
    };
    std::vector<std::string> aKeys(std::size(kSortKeyTexts));
    for (const auto& mode : kModes) {
        m_pStrings->SetOptions(0, mode.nOptionsWord);
        for (const int nKind : {int(eValueKindText), int(eValueKindNumber)}) {
            for (const int nDirection : {int(eSortAscending), int(eSortDescending)}) {
                SCOPED_TRACE(::testing::Message() << mode.szWhy << "; kind " << nKind << "; direction " << nDirection);
                // All keys are made before any is compared, since keys can be compared only within
                // one mix of word, kind, direction and option. The strings are reused, so each
                // call has to replace the key of the round before.
                for (size_t i = 0; i < aKeys.size(); ++i)
                    ASSERT_TRUE(m_pStrings->GetSortKey(aKeys[i], kSortKeyTexts[i], nKind, nDirection, mode.nOption));
                for (size_t i = 0; i < aKeys.size(); ++i) {
                    // j runs over all texts and not just those after i, so each pair is tested
                    // both ways round and each text against itself, where both sides must give 0.
                    for (size_t j = 0; j < aKeys.size(); ++j) {
                        const int nExpected = SortKeySign(m_pStrings->CompareSortKeys(
                            kSortKeyTexts[i], kSortKeyTexts[j], nKind, nDirection, mode.nOption));
                        ASSERT_EQ(nExpected, SortKeyCompareBytes(aKeys[i], aKeys[j])) << "texts " << i << " and " << j;
                    }
                }
            }
        }
    }
}

} // namespace
