/*
 * Checks the ~ modifiers of a search text from parsing to effect. ParseSearchModifiers takes the
 * tokens it knows out of a token array and turns them into typed entries, which
 * ApplySearchModifiers then runs in the order typed, so the place of a sort relative to a limit
 * decides the result. The plain tests parse, describe and apportion without a library; the fixture
 * tests run over one and compare record indexes. Random picks come from the library's own
 * generator, so the tests that compare draws seed it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "core/ApportionCounts.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"
#include "library/search/SortInfo.h"
#include "library/support/SearchLibrary.h"

namespace {

// One expected entry: the text after the first equals sign, and its value in base units (seconds,
// bytes, a fraction). The value is 0 for modifiers that carry no single number and for text that
// is not one.
struct SParsedModifier {
    int m_nType;
    const char16_t* m_pszText;
    double m_dValue;
};

struct SParseCase {
    const char16_t* m_pszSearch;
    std::vector<SParsedModifier> m_aExpected;
    std::vector<const char16_t*> m_aRemaining;
};

// Meant for texts whose tokens hold no blank. A token such as ~seq=[Track #] would be cut in two
// and is added to the array directly instead.
CWStringArray SplitAtBlanks(const CWString& strText)
{
    CWStringArray aTokens;
    aTokens.Split(strText.View(), u" ", false, ESplitEmpty::DropAll);
    return aTokens;
}

TEST(SearchModifiersParse, TokensBecomeEntriesInOrder)
{
    // Modifier names ignore case, time units do not: 2h is 2 * 3600 = 7200 seconds, while 2H falls
    // back to minutes, 2 * 60 = 120. A size counts units of 1048576 bytes, so 700 gives 734003200.
    // A sort directly after another is dropped, but kept once a count stands between them. Only
    // the first equals sign separates, so ~seq==x keeps =x. ~ab, ~d and ~x make no entry and stay
    // in the token array.
    const SParseCase kCases[] = {
        {u"~n=10 rock", {{eModifierCount, u"10", 10}}, {u"rock"}},
        {u"~N=3", {{eModifierCount, u"3", 3}}, {}},
        {u"~n=x", {{eModifierCount, u"x", 0}}, {}},
        {u"~t=90", {{eModifierTime, u"90", 5400}}, {}},
        {u"~t=2h", {{eModifierTime, u"2h", 7200}}, {}},
        {u"~t=30s", {{eModifierTime, u"30s", 30}}, {}},
        {u"~t=2H", {{eModifierTime, u"2H", 120}}, {}},
        {u"~t=1w", {{eModifierTime, u"1w", 604800}}, {}},
        {u"~t=1d", {{eModifierTime, u"1d", 86400}}, {}},
        // Beyond 32 bits: the true number of seconds.
        {u"~t=100y", {{eModifierTime, u"100y", 3153600000.0}}, {}},
        {u"~s=700", {{eModifierSize, u"700", 734003200}}, {}},
        {u"~%=10", {{eModifierPercent, u"10", 0.1}}, {}},
        {u"~A", {{eModifierAlbums, u"", 0}}, {}},
        {u"~ab", {}, {u"~ab"}},
        {u"~nodup=[Artist] ~dup=Album",
         {{eModifierNoDuplicates, u"[Artist]", 0}, {eModifierDuplicates, u"Album", 0}},
         {}},
        {u"~seq ~seq==x", {{eModifierSequence, u"", 0}, {eModifierSequence, u"=x", 0}}, {}},
        {u"~sort=[Album] ~sort=[Name]", {{eModifierSort, u"[Album]", 0}}, {}},
        {u"~sort=[Album] ~n=5 ~sort=[Name]",
         {{eModifierSort, u"[Album]", 0}, {eModifierCount, u"5", 5}, {eModifierSort, u"[Name]", 0}},
         {}},
        {u"~limit=3,2,[Artist]", {{eModifierLimit, u"3,2,[Artist]", 0}}, {}},
        {u"~mix=20,1,{a},3,{b}", {{eModifierMix, u"20,1,{a},3,{b}", 0}}, {}},
        {u"~fill=Player", {{eModifierFill, u"Player", 0}}, {}},
        {u"a ~d=mc ~x b", {}, {u"a", u"~d=mc", u"~x", u"b"}},
    };
    for (const SParseCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszSearch).ToUtf8());
        CWStringArray aTokens = SplitAtBlanks(testCase.m_pszSearch);
        CSearchModifierList list(nullptr);
        ParseSearchModifiers(list, aTokens);
        // Fatal on purpose: the loop indexes the expected entries by the list's own count and
        // would run past their end on a mismatch.
        ASSERT_EQ(list.GetCount(), int(testCase.m_aExpected.size()));
        for (int i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(list.GetAt(i).m_nType, testCase.m_aExpected[size_t(i)].m_nType);
            EXPECT_EQ(list.GetAt(i).m_strText, CWString(testCase.m_aExpected[size_t(i)].m_pszText));
            EXPECT_DOUBLE_EQ(list.GetAt(i).m_dValue, testCase.m_aExpected[size_t(i)].m_dValue);
        }
        ASSERT_EQ(aTokens.GetCount(), int(testCase.m_aRemaining.size()));
        for (int i = 0; i < aTokens.GetCount(); ++i)
            EXPECT_EQ(aTokens[i], CWString(testCase.m_aRemaining[size_t(i)]));
    }
}

// ParseSearchModifiers empties the list before filling it: the second call leaves 1 entry, where
// adding to the two of the first would leave 3.
TEST(SearchModifiersParse, ParsingAgainStartsFromAnEmptyList)
{
    CSearchModifierList list(nullptr);
    CWStringArray aTokens = SplitAtBlanks(u"~n=1 ~a");
    ParseSearchModifiers(list, aTokens);
    aTokens = SplitAtBlanks(u"~sort=[Name]");
    ParseSearchModifiers(list, aTokens);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0).m_nType, eModifierSort);
    EXPECT_FALSE(list.HasTypeOtherThan(eModifierSort));
    EXPECT_TRUE(list.HasTypeOtherThan(eModifierCount));
}

// With limits considered, a count or a mix decides the order too and yields random, so
// ~sort=[Album] ~n=5 reads as random; with limits left out the same text yields [Album]. Entries
// such as ~a, ~dup and ~seq are passed over in the search for the last deciding one.
TEST(SearchModifiersParse, EffectiveSortReadsFromTheLastDecidingEntry)
{
    struct SCase {
        const char16_t* m_pszSearch;
        bool m_bConsiderLimits;
        bool m_bExpected;
        const char16_t* m_pszSort;
    };
    const SCase kCases[] = {
        {u"~sort=[Album] ~n=5", true, true, u"random"},
        {u"~sort=[Album] ~n=5", false, true, u"[Album]"},
        {u"~n=5 ~sort=[Name]-d", true, true, u"[Name]-d"},
        {u"~n=5", false, false, u"untouched"},
        {u"~sort=[Album] ~a ~dup=x ~seq", true, true, u"[Album]"},
        {u"~mix=1,1,{a}", true, true, u"random"},
        {u"~a ~dup=Artist", true, false, u"untouched"},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszSearch).ToUtf8());
        CWStringArray aTokens = SplitAtBlanks(testCase.m_pszSearch);
        CSearchModifierList list(nullptr);
        ParseSearchModifiers(list, aTokens);
        // Shows that a false return leaves the caller's string as it was.
        CWString strSort = u"untouched";
        EXPECT_EQ(list.GetEffectiveSort(&strSort, testCase.m_bConsiderLimits), testCase.m_bExpected);
        EXPECT_EQ(strSort, CWString(testCase.m_pszSort));
    }
}

// Works on one raw token, not on parsed entries, so ~d is described although the parser makes no
// entry of it. Its letters are listed in a fixed order: etcm and mc both begin with Main, CD. ~d=s
// is described with an empty value, so only the return value tells whether a token was handled.
// ~seq and ~limit give a fixed word in place of their arguments.
TEST(SearchModifiersDescribe, TokensGiveLabelAndValue)
{
    struct SCase {
        const char16_t* m_pszToken;
        bool m_bDescribed;
        const char16_t* m_pszLabel;
        const char16_t* m_pszValue;
    };
    const SCase kCases[] = {
        {u"~seq=[Track #]", true, u"Sequence: ", u"renumber"},
        {u"~sort=[Name]-d", true, u"Sort: ", u"Name (descending)"},
        {u"~SORT=[Artist],[Album]-d", true, u"Sort: ", u"Artist,Album (descending)"},
        {u"~limit=3,2,[Artist]", true, u"Limit: ", u"advanced"},
        {u"~dup=[Artist]", true, u"Duplicates: ", u"[Artist]"},
        {u"~nodup=Album", true, u"No Duplicates: ", u"Album"},
        {u"~n=10", true, u"Limit: ", u"10 tracks"},
        {u"~t=30s", true, u"Limit: ", u"30 seconds"},
        {u"~t=90", true, u"Limit: ", u"90 minutes"},
        {u"~t=2H", true, u"Limit: ", u"2 minutes"},
        {u"~t=3y", true, u"Limit: ", u"3 years"},
        {u"~s=700", true, u"Limit: ", u"700 megabytes"},
        {u"~%=10", true, u"Limit: ", u"10% of hits"},
        {u"~A", true, u"Modifier: ", u"Full Albums"},
        {u"~d=mc", true, u"DB: ", u"Main, CD"},
        {u"~d=etcm", true, u"DB: ", u"Main, CD, Playing Now, Explorer"},
        {u"~d=a", true, u"DB: ", u"All"},
        {u"~d=s", true, u"DB: ", u""},
        {u"~mix=20,1,{a}", false, u"", u""},
        {u"~fill=Player", false, u"", u""},
        {u"rock", false, u"", u""},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszToken).ToUtf8());
        CWString strLabel;
        CWString strValue;
        EXPECT_EQ(DescribeSearchModifiers(testCase.m_pszToken, &strLabel, &strValue), testCase.m_bDescribed);
        EXPECT_EQ(strLabel, CWString(testCase.m_pszLabel));
        EXPECT_EQ(strValue, CWString(testCase.m_pszValue));
    }
}

// A proportional share is total * count / sum, rounded, and the last element takes what is left,
// so the shares add up to the total: 10 over {1, 1, 1} gives 3, 3 and 10 - 6 = 4. Otherwise the
// difference is spread evenly: {1, 2, 3} sums to 6, so a total of 12 adds 6 / 3 = 2 to each. An
// empty array stays empty.
TEST(ApportionCounts, SharesTheTotal)
{
    struct SCase {
        std::vector<int> m_anCounts;
        int m_nTotal;
        bool m_bProportional;
        std::vector<int> m_anExpected;
    };
    const SCase kCases[] = {
        {{1, 3}, 20, true, {5, 15}},
        {{1, 1}, 5, true, {3, 2}}, // 2.5 rounds away from zero
        {{1, 1, 1}, 10, true, {3, 3, 4}},
        {{1, 1}, -5, true, {-3, -2}}, // and so does -2.5
        {{0, 0}, 10, true, {0, 10}},  // no proportion without a sum
        {{7}, 4, true, {4}},
        {{1, 2, 3}, 12, false, {3, 4, 5}},
        {{0, 0, 0}, 10, false, {3, 3, 4}},
        {{}, 10, true, {}},
    };
    for (const SCase& testCase : kCases) {
        CDynArray<int> anCounts;
        for (const int n : testCase.m_anCounts)
            anCounts.Add(n);
        ApportionCounts(anCounts, testCase.m_nTotal, testCase.m_bProportional);
        EXPECT_EQ(std::vector<int>(anCounts.begin(), anCounts.end()), testCase.m_anExpected)
            << "total " << testCase.m_nTotal;
    }
}

// ---- Over the 50-record library

class SearchModifiersTest : public CSearchLibraryTest {
protected:
    // The Main files in file map order.
    CMediaInfoArray MainFiles() { return ListOf(MainIndexes()); }

    CMediaInfoArray ListOf(const std::vector<int>& anIndexes)
    {
        CMediaInfoArray list(&Db());
        for (const int i : anIndexes)
            list.Append(Key(i));
        return list;
    }

    // Applies the modifiers of the text to the list, the list itself being the working list.
    std::vector<int> Apply(const CWString& strText, CMediaInfoArray list)
    {
        CWStringArray aTokens;
        // The search's own tokenizer is needed because quotes and braces may hold blanks, as in
        // ~fill="My /(Player/)". Tokens that are no modifiers stay in aTokens and have no effect:
        // a plain word does not filter the list.
        TokenizeSearchText(strText, aTokens);
        CSearchModifierList modifiers(&Db());
        ParseSearchModifiers(modifiers, aTokens);
        // A separate object, so that list can lose files to one modifier while the working list
        // still offers them, which ~a relies on.
        CMediaInfoArray working(list);
        EXPECT_EQ(ApplySearchModifiers(modifiers, &working, &list), 1);
        return Indexes(list);
    }

    // Starts from a new list of the Main files, but the library's random generator carries on from
    // call to call.
    std::vector<int> Apply(const CWString& strText) { return Apply(strText, MainFiles()); }

    int Number(int nIndex, const char16_t* pszField) { return Record(nIndex)->GetInt(CFieldRef(pszField)); }

    // The leading files of the list whose values of the field add up to at most the limit.
    std::vector<int> PrefixWithin(const std::vector<int>& anIndexes, const char16_t* pszField, double dLimit)
    {
        // Stops at the first file that goes over the limit and does not try smaller ones after it,
        // so the result is a true prefix. A sum equal to the limit still fits. The sum is a double
        // because limits such as 3153600000 exceed a 32-bit int.
        std::vector<int> anOut;
        double dSum = 0;
        for (const int i : anIndexes) {
            dSum += Number(i, pszField);
            if (dSum > dLimit)
                break;
            anOut.push_back(i);
        }
        return anOut;
    }

    // Comes from the sort modifier itself, so comparing with it checks what a later modifier does
    // to that order, not the order.
    std::vector<int> ByName() { return Apply(u"~sort=[Name]"); }
};

TEST_F(SearchModifiersTest, CountPicksRandomFilesUnlessOrderedBefore)
{
    Db().GetRandom().Seed(kSearchSeed);
    const std::vector<int> anRandom = Apply(u"~n=10");
    ASSERT_EQ(anRandom.size(), 10u);
    std::vector<int> anFirstTen = MainIndexes();
    anFirstTen.resize(10);
    EXPECT_NE(anRandom, anFirstTen); // the source order does not count

    // The same draw, then sorted: the same ten files by name.
    Db().GetRandom().Seed(kSearchSeed);
    std::vector<int> anSorted = Apply(u"~n=10 ~sort=[Name]");
    std::vector<int> anExpected = anRandom;
    // Names are unique among the Main files, as the empty ~dup=[Name] result further down shows,
    // so this order has no ties.
    std::sort(anExpected.begin(), anExpected.end(), [this](int a, int b) {
        return Record(a)->GetString(CFieldRef(u"Name")) < Record(b)->GetString(CFieldRef(u"Name"));
    });
    EXPECT_EQ(anSorted, anExpected);

    // Sorted first: the ten most played (six Main files played 6 times, then 5 times).
    const std::vector<int> anTop = Apply(u"~sort=[Number Plays]-d ~n=10");
    ASSERT_EQ(anTop.size(), 10u);
    for (size_t i = 0; i < anTop.size(); ++i)
        EXPECT_EQ(Number(anTop[i], u"Number Plays"), i < 6 ? 6 : 5) << i;

    // The text x has the value 0 and keeps nothing; a count above the number of files keeps them
    // all.
    EXPECT_TRUE(Apply(u"~n=x").empty());
    EXPECT_EQ(Apply(u"~n=100").size(), MainIndexes().size());
}

TEST_F(SearchModifiersTest, TimeAndSizeKeepTheLeadingFilesWithinTheLimit)
{
    const std::vector<int> anByName = ByName();
    struct SCase {
        const char16_t* m_pszModifier;
        const char16_t* m_pszField;
        double m_dLimit;
    };
    const SCase kCases[] = {
        {u"~t=90", u"Duration", 5400},
        {u"~t=2h", u"Duration", 7200},
        {u"~t=30s", u"Duration", 30},
        {u"~t=2H", u"Duration", 120}, // the first file reaches it exactly and stays
        {u"~t=100y", u"Duration", 3153600000.0},
        {u"~s=1", u"File Size", 1048576},
        {u"~s=700", u"File Size", 734003200},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszModifier).ToUtf8());
        const std::vector<int> anExpected = PrefixWithin(anByName, testCase.m_pszField, testCase.m_dLimit);
        // The sort has to come first so that the files are walked in the order from which the
        // expected prefix was computed.
        EXPECT_EQ(Apply(CWString(u"~sort=[Name] ") + testCase.m_pszModifier), anExpected);
    }
    // Fixed sizes back up the computed prefixes: the first file lasts 120 seconds, so 2H keeps
    // just that one, and 100y keeps the whole list.
    EXPECT_EQ(Apply(u"~sort=[Name] ~t=2H").size(), 1u);
    EXPECT_EQ(Apply(u"~sort=[Name] ~t=100y").size(), anByName.size());
}

// The share is cut, not rounded: 25 * 0.1 = 2.5 keeps 2 files. A negative percentage keeps none.
TEST_F(SearchModifiersTest, PercentKeepsTheTruncatedShare)
{
    std::vector<int> anIndexes = MainIndexes();
    anIndexes.resize(25);
    EXPECT_EQ(Apply(u"~%=10", ListOf(anIndexes)).size(), 2u);
    EXPECT_EQ(Apply(u"~%=100", ListOf(anIndexes)).size(), 25u);
    EXPECT_TRUE(Apply(u"~%=-5", ListOf(anIndexes)).empty());
}

TEST_F(SearchModifiersTest, DuplicateModifiersThinOrKeepByValue)
{
    // "Lumen" and "LUMEN" are one value: nine artists, the empty one included.
    const std::vector<int> anNoDup = Apply(u"~nodup=[Artist]");
    EXPECT_EQ(anNoDup.size(), 9u);

    // No two Main files share a name, so nothing is left here; each shares its album with another,
    // so ~dup=[Album] keeps them all.
    EXPECT_TRUE(Apply(u"~dup=[Name]").empty());
    EXPECT_EQ(Apply(u"~dup=[Album]").size(), MainIndexes().size());

    // Three artists, two files each, in the (ordered) walk.
    const std::vector<int> anLimited = Apply(u"~sort=[Name] ~limit=3,2,[Artist]");
    // "Lumen" and "LUMEN" are one artist.
    EXPECT_EQ(anLimited, (std::vector<int>{0, 1, 2, 3, 12, 13}));
    // One part only: nothing but the shuffle.
    const std::vector<int> anOnePart = Apply(u"~sort=[Name] ~limit=3");
    // The sort before it rules out even that shuffle, so the full list stays in name order.
    EXPECT_EQ(anOnePart, ByName());
}

TEST_F(SearchModifiersTest, SequenceNumbersFromPositionOrField)
{
    struct SCase {
        const char16_t* m_pszModifier;
        bool m_bByTrack;
    };
    for (const SCase& testCase :
         {SCase{u"~seq", false}, SCase{u"~seq=[Track #]", true}, SCase{u"~seq=\"Track #\"", true}}) {
        SCOPED_TRACE(CWString(testCase.m_pszModifier).ToUtf8());
        CWStringArray aTokens;
        aTokens.Add(testCase.m_pszModifier);
        CSearchModifierList modifiers(&Db());
        ParseSearchModifiers(modifiers, aTokens);
        CMediaInfoArray list = MainFiles();
        // The current flag lies in the same flags word as the sequence number. Setting it first
        // shows that numbering changes only the masked bits.
        list.SetCurrent(3);
        ApplySearchModifiers(modifiers, &list, &list);
        const std::vector<int> anIndexes = Indexes(list);
        ASSERT_EQ(anIndexes, MainIndexes()); // numbering does not reorder
        for (int i = 0; i < list.GetCount(); ++i) {
            // With a field the number is the file's own value; without one, or with the field left
            // out, it is the position counted from 1.
            const uint32_t nExpected = testCase.m_bByTrack ? uint32_t(Number(anIndexes[size_t(i)], u"Track #"))
                                                           : uint32_t(i + 1);
            EXPECT_EQ(list.GetFlagsAt(i) & kEntrySequenceMask, nExpected) << i;
        }
        EXPECT_EQ(list.GetCurrent(), 3);
        EXPECT_NE(list.GetFlagsAt(3) & kEntryCurrent, 0u);
    }

    // An unknown field leaves the numbers, but still orders: a later limit picks no random files.
    CMediaInfoArray list = MainFiles();
    CWStringArray aTokens = SplitAtBlanks(u"~seq=[Nope] ~n=3");
    CSearchModifierList modifiers(&Db());
    ParseSearchModifiers(modifiers, aTokens);
    ApplySearchModifiers(modifiers, &list, &list);
    // The first three files in source order, where ~n=3 alone would draw at random.
    EXPECT_EQ(Indexes(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.GetFlagsAt(0) & kEntrySequenceMask, 0u);
}

TEST_F(SearchModifiersTest, AlbumsAreCompletedFromTheWorkingList)
{
    CMediaInfoArray working = MainFiles();
    // The result starts with one file of the album, so 0, 10 and 30 can only come from the working
    // list.
    CMediaInfoArray result = ListOf({20});
    CWStringArray aTokens = SplitAtBlanks(u"~a");
    CSearchModifierList modifiers(&Db());
    ParseSearchModifiers(modifiers, aTokens);
    ApplySearchModifiers(modifiers, &working, &result);
    // "First Light": the audio files by track; the video file 40 of the album stays out.
    EXPECT_EQ(Indexes(result), (std::vector<int>{0, 10, 20, 30}));
}

TEST_F(SearchModifiersTest, MixFillsSharesFromSubSearches)
{
    struct SCase {
        const char16_t* m_pszModifier;
        int m_nRock;
        int m_nJazz;
    };
    // Shares follow the weights: 20 * 1 / 4 = 5 rock and 20 * 3 / 4 = 15 jazz. The source holds
    // ten files of each genre, so 15 jazz entries need repeats. A share whose sub-search finds
    // nothing is not handed to the others, hence 5 entries and not 10.
    const SCase kCases[] = {
        {u"~mix=20,1,{[Genre]=rock},3,{[Genre]=jazz}", 5, 15},
        {u"~mix=20,1,{ [Genre]=rock },3,{[Genre]=jazz},7", 5, 15}, // a trailing piece is ignored
        {u"~mix=10,0,{[Genre]=rock},0,{[Genre]=jazz}", 5, 5},      // no weights: equal shares
        {u"~mix=10,-4,{[Genre]=rock},2,{[Genre]=jazz}", 0, 10},    // a negative weight has no share
        {u"~mix=10,1,{[Genre]=nothing},1,{[Genre]=jazz}", 0, 5},   // an empty sub-search adds nothing
        {u"~mix=-5,1,{[Genre]=rock},1,{[Genre]=jazz}", 0, 0},      // no negative total
        {u"~mix=10,1", 10, 10},                                    // too few pieces: unchanged
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszModifier).ToUtf8());
        std::vector<int> anIndexes = Apply(testCase.m_pszModifier,
                                           ListOf(IndexesWhere([](int i) { return i % 5 == 0 || i % 5 == 2; })));
        std::map<CWString, int> mapGenres;
        for (const int i : anIndexes)
            ++mapGenres[Record(i)->GetString(CFieldRef(u"Genre"))];
        EXPECT_EQ(mapGenres[u"Rock"], testCase.m_nRock);
        EXPECT_EQ(mapGenres[u"Jazz"], testCase.m_nJazz);
    }
}

TEST_F(SearchModifiersTest, MixRepeatsASmallSubSearch)
{
    // Two rock files for a share of five: each appears two or three times.
    std::vector<int> anIndexes{0, 5};
    for (int i = 2; i < 40; i += 5)
        anIndexes.push_back(i);
    const std::vector<int> anResult = Apply(u"~mix=20,1,{[Genre]=rock},3,{[Genre]=jazz}", ListOf(anIndexes));
    ASSERT_EQ(anResult.size(), 20u);
    const auto nZero = std::count(anResult.begin(), anResult.end(), 0);
    const auto nFive = std::count(anResult.begin(), anResult.end(), 5);
    // Five entries over two files, neither below 2, can only be 2 and 3: repeats are spread evenly
    // instead of being drawn freely.
    EXPECT_EQ(nZero + nFive, 5);
    EXPECT_GE(std::min(nZero, nFive), 2);
}

TEST_F(SearchModifiersTest, MixTotalIsBoundByTheLibrarySize)
{
    // A typed total far beyond the library's 50 records gives as many entries as it has.
    const std::vector<int> anResult = Apply(u"~mix=2000000000,1,{[Genre]=rock},1,{[Genre]=jazz}",
                                            ListOf(IndexesWhere([](int) { return true; })));
    // The source has ten rock and ten jazz files, so the bound counts entries, repeats included,
    // and not distinct files.
    EXPECT_EQ(anResult.size(), size_t(kSearchRecordCount));
}

TEST_F(SearchModifiersTest, FillStopsAtTheDeviceCapacity)
{
    // Plays the host: it answers the capacity question and notes the device name asked for. The
    // callback reaches it through the context pointer, so it must outlive the searches that may
    // call back.
    struct SHost {
        CWString m_strAsked;
        int64_t m_nCapacity;
    };
    SHost host{CWString(), 4 * 262144};
    Db().SetHostCallback(
        [](void* pContext, int nCode, intptr_t nValue1, intptr_t) -> int64_t {
            auto* pHost = static_cast<SHost*>(pContext);
            // Other codes get 0. For the capacity code, nValue1 carries a pointer to the device
            // name.
            if (nCode != eHostDeviceCapacity)
                return 0;
            pHost->m_strAsked = reinterpret_cast<const char16_t*>(nValue1);
            return pHost->m_nCapacity;
        },
        &host);
    const std::vector<int> anByName = ByName();
    EXPECT_EQ(Apply(u"~sort=[Name] ~fill=\"My /(Player/)\""), PrefixWithin(anByName, u"File Size", 4 * 262144));
    // Quotes are removed and escapes resolved before the name reaches the host: /( becomes (.
    EXPECT_EQ(host.m_strAsked, CWString(u"My (Player)"));

    // Beyond 32 bits.
    host.m_nCapacity = int64_t(1) << 40;
    // The capacity of 2 to the power of 40 bytes holds the whole list; cut to 32 bits it would be
    // 0 and keep nothing, like the zero capacity below.
    EXPECT_EQ(Apply(u"~sort=[Name] ~fill=Player"), anByName);
    host.m_nCapacity = 0;
    EXPECT_TRUE(Apply(u"~fill=Player").empty());

    // Damaged sizes do not wrap the running sum around.
    Record(0)->SetInt64(u"File Size", 5000000000000000000, false);
    Record(1)->SetInt64(u"File Size", 5000000000000000000, false);
    // Two sizes of 5 * 10^18 make 10^19, above the int64 maximum of about 9.22 * 10^18. A wrapped
    // sum would be negative and seem to fit this capacity, and file 1 would stay as well.
    host.m_nCapacity = 9200000000000000000;
    EXPECT_EQ(Apply(u"~sort=[Name] ~fill=Player"), (std::vector<int>{0}));
}

TEST_F(SearchModifiersTest, ShufflesAreReproducibleFromTheLibrarySeed)
{
    Db().GetRandom().Seed(kSearchSeed);
    const std::vector<int> anFirst = Apply(u"~n=20");
    // Drawn without a new seed, so it continues the generator's sequence; reseeding brings the
    // first draw back.
    const std::vector<int> anOther = Apply(u"~n=20");
    Db().GetRandom().Seed(kSearchSeed);
    EXPECT_EQ(Apply(u"~n=20"), anFirst);
    EXPECT_NE(anOther, anFirst);
}

TEST_F(SearchModifiersTest, SearchesApplyTheirModifiers)
{
    EXPECT_EQ(Search(u"[Genre]=rock ~sort=[Name] ~n=3"), (std::vector<int>{0, 5, 10}));
    const auto text = [this](int i, const char16_t* pszField) { return Record(i)->GetString(CFieldRef(pszField)); };
    // Only the first of two adjacent sorts counts: "Bark" is the first album.
    const std::vector<int> anFirst = Search(u"~sort=[Album] ~sort=[Name] ~n=2");
    ASSERT_EQ(anFirst.size(), 2u);
    // Two hits stay within the four Main files of "Bark", so both must come from that album.
    for (const int i : anFirst)
        EXPECT_EQ(text(i, u"Album"), CWString(u"Bark"));
    // A sort after a limit orders what the limit kept: the four Main files of "Bark" and one
    // of "Bright", by name.
    const std::vector<int> anKept = Search(u"~sort=[Album] ~n=5 ~sort=[Name]");
    ASSERT_EQ(anKept.size(), 5u);
    EXPECT_EQ(std::count_if(anKept.begin(), anKept.end(), [&](int i) { return text(i, u"Album") == u"Bark"; }), 4);
    for (size_t i = 1; i < anKept.size(); ++i)
        EXPECT_LT(text(anKept[i - 1], u"Name"), text(anKept[i], u"Name"));
}

TEST_F(SearchModifiersTest, SortOfSearchComesFromTheSortModifierOnly)
{
    // A count alone gives no sort here, whereas GetEffectiveSort reports random for it when limits
    // are considered.
    EXPECT_EQ(GetSortOfSearch(&Db(), u"[Genre]=rock ~n=10"), CWString());
    EXPECT_EQ(GetSortOfSearch(&Db(), u"rock"), CWString());

    // The result is in the saved form of CSortInfo, not the typed one, so the expected text is
    // made the same way. The ~n=10 after the sort does not hide it.
    CSortInfo expected(&Db());
    expected.SetFromString(u"[Artist],[Album]-d");
    EXPECT_EQ(GetSortOfSearch(&Db(), u"[Genre]=rock ~sort=[Artist],[Album]-d ~n=10"), expected.SaveToString());
}

TEST_F(SearchModifiersTest, SetSortInSearchReplacesTheTrailingSort)
{
    CSortInfo sortInfo(&Db());
    sortInfo.AddFieldColumn(u"Artist", false);
    sortInfo.AddFieldColumn(u"Album", true);
    const CWString strColumns = sortInfo.SaveToString();
    struct SCase {
        const char16_t* m_pszSearch;
        CWString m_strColumns;
        const char16_t* m_pszExpected;
    };
    // Sorts at the end go as a group, whatever their letter case. A sort before another modifier
    // stays, because it decides what that limit keeps: ~sort=[Name] ~n=5 survives. Empty columns
    // only remove; otherwise the new sort is appended, even where there was none.
    const SCase kCases[] = {
        {u"[Genre]=rock ~sort=[Name]", strColumns, u"[Genre]=rock ~sort=[Artist],[Album]-d"},
        {u"[Genre]=rock ~sort=[Name]", CWString(), u"[Genre]=rock"},
        {u"[Genre]=rock", strColumns, u"[Genre]=rock ~sort=[Artist],[Album]-d"},
        {u"~sort=[Name] ~n=5 ~SORT=[Date] ~sort=[Rating]", CWString(), u"~sort=[Name] ~n=5"},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszSearch).ToUtf8());
        EXPECT_EQ(SetSortInSearch(&Db(), testCase.m_pszSearch, testCase.m_strColumns),
                  CWString(testCase.m_pszExpected));
    }
}

} // namespace
