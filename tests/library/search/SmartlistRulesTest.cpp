// The rule form of searches: reading into rules and modifiers, and writing back, over the
// fixed search library (its built-in fields: Last Played a timestamp, Rating a number, Genre
// text, Keywords a list).

#include "library/search/SmartlistRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/support/SearchLibrary.h"

namespace {

// The fixture adds one helper for reading and writing back; the database comes from the base
// class. What a search turns into depends on the fields that library holds and on their types, so
// a change to the base library can change results here.
class SmartlistRulesTest : public CSearchLibraryTest {
protected:
    // Reads the text into a temporary rule set and composes it again. An error made alike in both
    // directions would cancel out here, which is why later tests look at the rules' own members as
    // well.
    CWString RoundTrip(const CWString& strSearch)
    {
        const CSmartlistRules rules(&Db(), strSearch);
        return ComposeSearchText(rules);
    }
};

// Writing back may normalise a search but must not change its meaning. A time limit without a unit
// gets its "m", a group around a single term loses its parentheses, and "~d" moves behind the
// rules: "~d=cm [Genre]=[Jazz]" comes back as "[Genre]=[Jazz] ~d=cm".
TEST_F(SmartlistRulesTest, SearchesRoundTripExactly)
{
    struct SCase {
        const char16_t* m_pszSearch;
        const char16_t* m_pszWritten; // null: written as read
    };
    // Groups nested three deep are still held by the marks here; the case with four levels is in
    // GroupingTheMarksCannotHoldStaysCustom. An unknown modifier such as "~unknown" is kept and
    // written back as typed.
    const SCase kCases[] = {
        {u"[Last Played]=<1d", nullptr},
        {u"[Last Played]=>7d", nullptr},
        {u"[Rating]=4-5", nullptr},
        {u"-[Genre]=[Rock]", nullptr},
        {u"[Artist]=abc,def", nullptr},
        {u"~sort=Random", nullptr},
        {u"~t=60", u"~t=60m"},
        {u"~t=1.5h", nullptr},
        {u"([Genre]=[Rock] or [Genre]=[Pop]) [Rating]=>3", nullptr},
        {u"((([Genre]=[Rock] or [Genre]=[Pop]) and [Rating]=5) or [Artist]=[Echo])", nullptr},
        {u"([Genre]=[Rock])", u"[Genre]=[Rock]"},
        {u"[Artist]=\"lum\" -[Name]=[song\" [Album]=\"ash]", nullptr},
        {u"+[Keywords]=[rock],[pop] -[Keywords]=[live]", nullptr},
        {u"[Keywords]=[rock],[]", nullptr},
        {u"[Bitrate]=>=192 [Duration]=<=300", nullptr},
        {u"[File Size]=>10MB", nullptr},
        {u"[Artist]=[Echo] ~n=10 ~s=100 ~%=50 ~a ~seq ~limit=x ~mix=y ~nodup=[Artist],[Album] ~sort=[Artist]", nullptr},
        {u"~d=cm [Genre]=[Jazz]", u"[Genre]=[Jazz] ~d=cm"},
        {u"~d=a", nullptr},
        {u"~fill=[My Player]", nullptr},
        {u"[Genre]=[Rock] ~unknown", nullptr},
        // A size without unit is in bytes: kept as typed, never given "MB".
        {u"[File Size]=>0.5", nullptr},
        // A group of one keeps no mark that could end the group around it.
        {u"(([Genre]=[Rock]) or [Genre]=[Pop])", u"([Genre]=[Rock] or [Genre]=[Pop])"},
        {u"(([Genre]=[Rock] or [Genre]=[Pop]) [Rating]=5)", u"([Genre]=[Rock] or [Genre]=[Pop]) [Rating]=5"},
        {u"", nullptr},
    };
    for (const SCase& testCase : kCases) {
        const CWString strExpected = testCase.m_pszWritten ? testCase.m_pszWritten : testCase.m_pszSearch;
        EXPECT_EQ(RoundTrip(testCase.m_pszSearch), strExpected) << CWString(testCase.m_pszSearch).ToUtf8();
    }
}

// Builds one rule from one term, without the splitting into groups and modifiers. A leading minus
// is folded into the comparison, so a row needs no separate negation: "-[Rating]=>3" becomes "less
// or equal" with the value 3.
TEST_F(SmartlistRulesTest, RulesShowFieldComparisonValuesAndUnits)
{
    struct SCase {
        const char16_t* m_pszTerm;
        const char16_t* m_pszField;
        int m_nComparison;
        // The values as a row shows them, without brackets or quotes; the empty entry "[]" appears
        // as "<empty>".
        std::vector<const char16_t*> m_aValues;
        const char16_t* m_pszUnits;
    };
    // The unit is split from the number and normalised: "10mb" gives the value "10" and the unit
    // "MB", and "2w" gives "2" and "weeks". Terms the rows cannot express, such as "abc,def"
    // without brackets or a bare word, become a Custom rule holding the whole term as its one
    // value.
    const SCase kCases[] = {
        {u"[Last Played]=<1d", u"Last Played", eRuleInLast, {u"1"}, u"days"},
        {u"[Last Played]=>7d", u"Last Played", eRuleNotInLast, {u"7"}, u"days"},
        {u"-[Last Played]=<2w", u"Last Played", eRuleNotInLast, {u"2"}, u"weeks"},
        {u"[Date Imported]=>1/2/2020", u"Date Imported", eRuleAfter, {u"1/2/2020"}, u""},
        {u"[Rating]=4-5", u"Rating", eRuleInRange, {u"4", u"5"}, u""},
        {u"-[Genre]=[Rock]", u"Genre", eRuleIsNot, {u"Rock"}, u""},
        {u"[Genre]=\"ro\"", u"Genre", eRuleContains, {u"ro"}, u""},
        {u"-[Genre]=\"ro]", u"Genre", eRuleDoesNotEndWith, {u"ro"}, u""},
        {u"[Keywords]=[rock],[]", u"Keywords", eRuleIsAny, {u"rock", u"<empty>"}, u""},
        {u"-[Rating]=>3", u"Rating", eRuleLessOrEqual, {u"3"}, u""},
        {u"[File Size]=>10mb", u"File Size", eRuleGreater, {u"10"}, u"MB"},
        {u"[Artist]=abc,def", u"Custom", eRuleIs, {u"[Artist]=abc,def"}, u""},
        {u"lumen", u"Custom", eRuleIs, {u"lumen"}, u""},
    };
    for (const SCase& testCase : kCases) {
        const CSmartlistRule rule(&Db(), testCase.m_pszTerm);
        SCOPED_TRACE(CWString(testCase.m_pszTerm).ToUtf8());
        EXPECT_EQ(rule.m_strField, CWString(testCase.m_pszField));
        EXPECT_EQ(rule.m_nComparison, testCase.m_nComparison);
        // This has to stop the test on a mismatch: the loop below runs to the rule's count and
        // would read past the end of a shorter expected list.
        ASSERT_EQ(rule.m_aValues.GetCount(), int(testCase.m_aValues.size()));
        for (int i = 0; i < rule.m_aValues.GetCount(); ++i)
            EXPECT_EQ(rule.m_aValues[i], CWString(testCase.m_aValues[size_t(i)]));
        EXPECT_EQ(rule.m_strUnits, CWString(testCase.m_pszUnits));
    }
}

// A group is not an object of its own: its first rule carries the opening mark and its last rule
// the closing one. Rules outside the group, like the third here, carry none.
TEST_F(SmartlistRulesTest, GroupsBecomeMarks)
{
    const CSmartlistRules rules(&Db(), u"([Genre]=[Rock] or [Genre]=[Pop]) [Rating]=>3");
    ASSERT_EQ(rules.m_aRules.size(), 3u);
    EXPECT_EQ(rules.m_aRules[0]->GetOpenMarks(), CWString(u"("));
    EXPECT_EQ(rules.m_aRules[1]->GetCloseMarks(), CWString(u")"));
    EXPECT_EQ(rules.m_aRules[2]->GetOpenMarks(), CWString());

    // Open and close marks on one rule cancel; "and" groups use "[" and "]".
    SRuleRowText row = RowTextOfRule(*rules.m_aRules[2]);
    row.strOpenMarks = u"(";
    row.strCloseMarks = u")";
    EXPECT_EQ(ComposeRulesText(&Db(), {row}), CWString(u"[Rating]=>3"));
    // The rows are local copies whose marks can be edited while the parsed rules stay const. The
    // following checks therefore concern composing alone.
    SRuleRowText first = RowTextOfRule(*rules.m_aRules[0]);
    SRuleRowText second = RowTextOfRule(*rules.m_aRules[1]);
    first.strOpenMarks = u"[";
    second.strCloseMarks = u"]";
    // The shape of the mark picks the joining word, "(" for "or" and "[" for "and"; in the written
    // search both come out as parentheses.
    EXPECT_EQ(ComposeRulesText(&Db(), {first, second}), CWString(u"([Genre]=[Rock] and [Genre]=[Pop])"));
    // "is true" and "is false" drop the rule.
    second.nComparison = eRuleIsTrue;
    // The dropped row carried the closing "]", yet the group opened by the first row is still
    // closed. Composing must balance the marks after rows have fallen out.
    EXPECT_EQ(ComposeRulesText(&Db(), {first, second}), CWString(u"([Genre]=[Rock])"));
}

// If the structure does not fit the marks, the whole rule part becomes a single Custom rule
// instead of being read in part. That keeps the search's meaning, since the text is written back
// unchanged.
TEST_F(SmartlistRulesTest, GroupingTheMarksCannotHoldStaysCustom)
{
    // Reasons for falling back include "or" or "and" outside a group, four levels of nesting, "or"
    // mixed with "and" in one group, a group that opens after the first member, a joining word
    // with nothing behind it, and parentheses that do not pair up.
    const char16_t* const kSearches[] = {
        u"[Genre]=[Rock] or [Genre]=[Pop]",
        u"[Genre]=[Rock] and [Genre]=[Pop]",
        u"[Genre]=[Rock]) [Genre]=[Pop]",
        u"(((([Genre]=[Rock] or [Genre]=[Pop]) or [Rating]=5) or [Rating]=4) or [Rating]=3)",
        u"([Genre]=[Rock] or [Genre]=[Pop] and [Rating]=5)",
        u"([Genre]=[Rock] or [Genre]=[Pop] [Rating]=5)",
        u"([Genre]=[Rock] or)",
        u"([Genre]=[Rock] or ([Genre]=[Pop] [Rating]=5))",
        u"(([Genre]=[Rock] [Genre]=[Pop]) or [Rating]=5)",
        u"([Genre]=[Rock] or [Genre]=[Pop]",
    };
    for (const char16_t* pszSearch : kSearches) {
        // The added "~n=5" shows that modifiers are still split off when the rules fall back.
        // CWString is needed around the first operand because two raw character pointers cannot be
        // joined with +.
        const CSmartlistRules rules(&Db(), CWString(pszSearch) + u" ~n=5");
        SCOPED_TRACE(CWString(pszSearch).ToUtf8());
        ASSERT_EQ(rules.m_aRules.size(), 1u);
        EXPECT_EQ(rules.m_aRules[0]->m_strField, CWString(u"Custom"));
        ASSERT_EQ(rules.m_aModifiers.size(), 1u);
        EXPECT_EQ(ComposeSearchText(rules), CWString(pszSearch) + u" ~n=5");
    }
}

// A term becomes a normal row when that row would write the same meaning again. Take "-[Track
// #]=>==12": negating ">=" gives "less than", and "<" written before the value "=12" would read as
// "<=" with 12, a different comparison.
TEST_F(SmartlistRulesTest, ATermWhoseRowWouldReadBackAsAnotherStaysAsWritten)
{
    struct SCase {
        const char16_t* pszSearch;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {u"-[Track #]=>==12", "the value's own \"=\" would join the operator"},
        {u"-[Bitrate]==1-3", "an exact text would be written as a range"},
        {u"-[Track #]=>=Pop", "an order between a number field and a word"},
        {u"-[Date Imported]=4-5", "the rows have no \"is not in the range\""},
        {u"[Date Imported]=>>7d", "a second \">\" belongs to the value"},
        {u"[Number Plays]==<empty>", "a typed \"<empty>\" would be written as no value"},
        {u"[Keywords]=[", "an empty value with one anchor matches everything"},
        {u"-[File Size]=>=1\t1mb", "a size that is no number"},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(testCase.pszWhy);
        const CSmartlistRules rules(&Db(), testCase.pszSearch);
        ASSERT_EQ(rules.m_aRules.size(), 1u);
        // Custom is the fallback for single terms too, although the field names in these cases are
        // known to the library.
        EXPECT_EQ(rules.m_aRules[0]->m_strField, CWString(u"Custom"));
        EXPECT_EQ(ComposeSearchText(rules), CWString(testCase.pszSearch));
    }
}

// Modifier rows keep the order of the search apart from "~d", which moves to the front: typed
// third here, it is row 0, and the time limit and the shuffle follow as rows 1 and 2.
TEST_F(SmartlistRulesTest, ModifiersBecomeRows)
{
    const CSmartlistRules rules(&Db(), u"~t=60 ~sort=Random ~d=tm ~nodup=[Artist],[Album] ~fill=[Pod]");
    ASSERT_EQ(rules.m_aModifiers.size(), 5u);
    // "~d" rows come first.
    EXPECT_EQ(rules.m_aModifiers[0]->m_nKind, eModifyLimitDatabase);
    // The two letters of "~d=tm" become two readable values in the row.
    EXPECT_EQ(rules.m_aModifiers[0]->m_aValues.Join(u","), CWString(u"Playing Now,Main"));
    EXPECT_EQ(rules.m_aModifiers[1]->m_nKind, eModifyLimitTime);
    EXPECT_EQ(rules.m_aModifiers[1]->m_aValues[0], CWString(u"60"));
    // The unit missing from "~t=60" is filled in as minutes, in line with the "~t=60m" that is
    // written back.
    EXPECT_EQ(rules.m_aModifiers[1]->m_strUnits, CWString(u"minutes"));
    // "~sort=Random" gets a kind of its own with no value; it is not a "Sort by" row with the
    // value Random.
    EXPECT_EQ(rules.m_aModifiers[2]->m_nKind, eModifyShuffle);
    EXPECT_EQ(rules.m_aModifiers[2]->m_aValues.GetCount(), 0);
    // The brackets around the names in "~nodup" are removed, and the names become separate entries
    // of a list value.
    EXPECT_EQ(rules.m_aModifiers[3]->m_nValueKind, kModifierValueList);
    EXPECT_EQ(rules.m_aModifiers[3]->m_aValues.Join(u","), CWString(u"Artist,Album"));
    EXPECT_EQ(rules.m_aModifiers[4]->m_aValues[0], CWString(u"Pod"));
    EXPECT_EQ(FindModifierKind(u"Sort by"), eModifySortBy);
    EXPECT_EQ(FindModifierKind(u"nonsense"), eModifyNothing);
    EXPECT_EQ(FindComparison(u"is in the last"), eRuleInLast);
    // An unknown comparison gives -1 and not 0, because 0 is itself a comparison, as the kinds
    // offered for Genre show.
    EXPECT_EQ(FindComparison(u"nonsense"), -1);
}

// What a row offers depends on the field's type, and for units on the comparison as well.
TEST_F(SmartlistRulesTest, OffersFollowTheField)
{
    // Copies the returned kinds into a std::vector, which the test framework can compare and print
    // as a whole.
    const auto Kinds = [this](const char16_t* pszField) {
        std::vector<int> an;
        for (const int n : GetComparisonKinds(&Db(), pszField))
            an.push_back(n);
        return an;
    };
    // The numbers are the values of the comparison constants in the order offered. Both a
    // renumbered constant and a changed order make these checks fail.
    EXPECT_EQ(Kinds(u"Last Played"), (std::vector<int>{17, 18, 0, 1, 15, 16, 14}));
    EXPECT_EQ(Kinds(u"Rating"), (std::vector<int>{0, 1, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Kinds(u"Genre"), (std::vector<int>{0, 1, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Kinds(u"Keywords"), (std::vector<int>{19, 20, 21}));
    EXPECT_EQ(Kinds(u"Playlists"), (std::vector<int>{19, 20, 21}));
    EXPECT_EQ(Kinds(u"Complete Album"), (std::vector<int>{0}));
    // A name without a field cannot narrow the choice by type, so it gets 22 kinds, more than the
    // known fields above.
    EXPECT_EQ(Kinds(u"No Such Field").size(), 22u);

    // Units go with the comparison: "in the last" needs a span of time and offers six, while
    // "after" takes a date and offers none.
    EXPECT_EQ(GetFieldUnits(&Db(), u"Last Played", eRuleInLast).GetCount(), 6);
    EXPECT_EQ(GetFieldUnits(&Db(), u"Last Played", eRuleAfter).GetCount(), 0);
    EXPECT_EQ(GetFieldUnits(&Db(), u"Rating", eRuleIs).Join(u","), CWString(u"stars"));
    EXPECT_EQ(GetFieldUnits(&Db(), u"File Size", eRuleIs).Join(u","), CWString(u"MB,GB"));
    // The suffix is what a search term holds for a unit shown in a row; it may be shortened, as
    // "days" to "d", or stay the same, as "GB".
    EXPECT_EQ(GetUnitSuffix(u"days"), CWString(u"d"));
    EXPECT_EQ(GetUnitSuffix(u"GB"), CWString(u"GB"));
    EXPECT_EQ(GetUnitSuffix(u"items"), CWString(u"i"));
}

// Searches name playlists by ID while rows show their names. A row must therefore carry the ID
// along, or renaming a playlist would change the search it writes.
TEST_F(SmartlistRulesTest, PlaylistTermsKeepTheirIDs)
{
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    const int nA = playlists.CreatePlaylistByPath(u"Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0, false);
    const int nB = playlists.CreatePlaylistByPath(u"Home", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0, false);
    ASSERT_NE(nA, 0);
    ASSERT_NE(nB, 0);
    // With the IDs 12 and 34 this gives "-playlistid==12,=34": a list in which both entries have
    // their own "=", with the minus negating the whole list.
    const CWString strSearch = CWString::FormatNew(u"-playlistid==%d,=%d", nA, nB);
    const CSmartlistRules rules(&Db(), strSearch);
    ASSERT_EQ(rules.m_aRules.size(), 1u);
    EXPECT_EQ(rules.m_aRules[0]->m_strField, CWString(u"Playlists"));
    // The minus and the list together give "is not any" as one comparison.
    EXPECT_EQ(rules.m_aRules[0]->m_nComparison, eRuleIsNotAny);
    EXPECT_EQ(rules.m_aRules[0]->m_aValues.Join(u","), CWString(u"Road,Home"));
    EXPECT_EQ(ComposeSearchText(rules), strSearch);

    // A playlist renamed away after reading keeps its ID; an unknown ID stays as typed.
    const SRuleRowText row = RowTextOfRule(*rules.m_aRules[0]);
    // From here on the name "Road" in the row finds no playlist. The text can still be written
    // exactly because it comes from the kept ID and not from looking up the name.
    playlists.GetPlaylistByID(nA)->SetName(u"Elsewhere");
    EXPECT_EQ(FormatRuleText(&Db(), row), strSearch);
    const CSmartlistRules unknown(&Db(), u"-playlistid=99999");
    // With no playlist behind the ID there is no name to show, so the term becomes Custom instead
    // of a Playlists row with a gap.
    EXPECT_EQ(unknown.m_aRules[0]->m_strField, CWString(u"Custom"));
    EXPECT_EQ(ComposeSearchText(unknown), CWString(u"-playlistid=99999"));

    // An ID of ten digits (above those drawn for new playlists) is read whole.
    const int nLong = playlists.CreatePlaylistByPath(u"Long", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr,
                                                     1999999999, false);
    // Makes sure the requested ID was really given; otherwise the search below would name a
    // playlist that does not exist.
    ASSERT_EQ(nLong, 1999999999);
    const CSmartlistRules longID(&Db(), u"playlistid=1999999999");
    EXPECT_EQ(longID.m_aRules[0]->m_strField, CWString(u"Playlists"));
    EXPECT_EQ(longID.m_aRules[0]->m_aValues.Join(u","), CWString(u"Long"));
}

} // namespace
