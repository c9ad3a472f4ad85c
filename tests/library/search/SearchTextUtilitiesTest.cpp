/*
 * Checks the helpers that translate between search syntax and readable text. Values are bracketed
 * and escaped into field searches; the way back strips brackets and escapes, either for display as
 * a label with a value or for an editor as a field with separate values. The tests of pure text
 * run without a library, while the others use the search library fixture, since field names and
 * playlist IDs have to be looked up there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/support/SearchLibrary.h"

namespace {

CWStringArray MakeTextArray(std::initializer_list<const char16_t*> aItems)
{
    CWStringArray aOut;
    for (const char16_t* psz : aItems)
        aOut.Add(psz);
    return aOut;
}

TEST(SearchTextUtilities, BuildsFieldSearches)
{
    EXPECT_EQ(FieldSearchPrefix(u"Track #"), CWString(u"[Track #]="));
    // Values that differ only in case are folded into the first spelling, and a slash is doubled
    // because it is the escape character.
    EXPECT_EQ(BuildFieldSearchForValues(u"Artist", MakeTextArray({u"Up/Down", u"up/down", u"Kestrel"})),
              CWString(u"[Artist]=[Up//Down],[Kestrel]"));
    EXPECT_EQ(BuildFieldSearch(u"Name", u"Song (Live)"), CWString(u"[Name]=[Song /(Live/)]"));
    // One empty value and no value at all differ: the first is written as [], the second leaves
    // nothing after the equals sign.
    EXPECT_EQ(BuildFieldSearch(u"Name", u""), CWString(u"[Name]=[]"));
    EXPECT_EQ(BuildFieldSearchForValues(u"Name", CWStringArray()), CWString(u"[Name]="));

    struct SCase {
        std::vector<const char16_t*> m_aValues;
        const char16_t* m_pszMarker;
        bool m_bMarkerMeansEmpty;
        const char16_t* m_pszExpected;
    };
    // The marker text becomes [] only when the flag says that it means empty; otherwise it is an
    // ordinary value. ROCK is dropped as a repeat of Rock, while the blank at the end of the third
    // spelling makes it a value of its own.
    const SCase kCases[] = {
        {{u"x", u"<empty>"}, u"<empty>", true, u"[x],[]"},
        {{u"x", u"<empty>"}, u"<empty>", false, u"[x],[<empty>]"},
        {{u"a=b", u"[c]"}, u"", false, u"[a/=b],[/[c/]]"},
        {{u"Rock", u"ROCK", u"rock "}, u"", false, u"[Rock],[rock ]"},
    };
    for (const SCase& testCase : kCases) {
        CWStringArray aValues;
        for (const char16_t* psz : testCase.m_aValues)
            aValues.Add(psz);
        EXPECT_EQ(FormatValueList(aValues, testCase.m_pszMarker, testCase.m_bMarkerMeansEmpty),
                  CWString(testCase.m_pszExpected));
    }
}

TEST(SearchTextUtilities, ValueListsReadAsPlainText)
{
    struct SCase {
        const char16_t* m_pszText;
        const char16_t* m_pszSeparator;
        const char16_t* m_pszExpected;
    };
    // The separator replaces the ],[ between two values. In [x],[] the empty value has already
    // been replaced, so no ],[ is left and the plain comma stays although a semicolon was asked
    // for.
    const SCase kCases[] = {
        {u"[a],[b]", u", ", u"a, b"},
        {u"[]", u", ", u"<empty>"},
        {u"[x],[]", u"; ", u"x,<empty>"}, // "[]" is replaced before the separators
        {u"[a/[b/]]", u", ", u"a[b]"},    // escaped brackets survive and are unescaped
        {u"\"two words\"", u", ", u"two words"},
        {u"[Up//Down]", u", ", u"Up/Down"},
        {u"[a],[b]", u",", u"a,b"},
        {u"", u", ", u""},
    };
    for (const SCase& testCase : kCases)
        EXPECT_EQ(ValueListToDisplay(testCase.m_pszText, testCase.m_pszSeparator), CWString(testCase.m_pszExpected))
            << CWString(testCase.m_pszText).ToUtf8();

    CWStringArray aTexts = MakeTextArray({u"[a],[b]", u"[]"});
    // Converts the array in place, with a plain comma between values.
    ValueListsToDisplay(aTexts);
    EXPECT_EQ(aTexts[0], CWString(u"a,b"));
    EXPECT_EQ(aTexts[1], CWString(u"<empty>"));
}

// Needs a suite name of its own, because googletest does not allow TEST and TEST_F in one suite.
class SearchTextUtilitiesTest : public CSearchLibraryTest {};

TEST_F(SearchTextUtilitiesTest, TermsAreDescribed)
{
    struct SCase {
        const char16_t* m_pszToken;
        bool m_bDescribed;
        const char16_t* m_pszLabel;
        const char16_t* m_pszValue;
    };
    // A leading - reads as Not and a leading + as All. Field names match in any case, with or
    // without brackets: genre=rock gets the label of [Genre]. The playlist prefix is stricter, so
    // Playlist=x gets no description.
    const SCase kCases[] = {
        {u"-[Genre]=[rock],[pop]", true, u"Not Genre: ", u"rock, pop"},
        {u"+[Genre]=rock", true, u"All Genre: ", u"rock"},
        {u"-+genre=rock", true, u"Not All Genre: ", u"rock"},
        {u"[Keywords]=[live],", true, u"Keywords: ", u"live"},
        {u"[Genre]=[]", true, u"Genre: ", u"<empty>"},
        {u"playlist=[Road Trip]", true, u"Playlist: ", u"Road Trip"},
        {u"[Playlist]=Mix", true, u"Playlist: ", u"Mix"},
        {u"p=Mix", true, u"Playlist: ", u"Mix"},
        {u"Playlist=x", false, u"", u""}, // prefixes compare exactly here
        {u"~sort=[Name]-d", true, u"Sort: ", u"Name (descending)"},
        {u"[Date]=2020", false, u"", u""}, // dates are not described this way
        {u"and", false, u"", u""},
        {u"AND", false, u"", u""},
        {u"lumen", false, u"", u""},
    };
    // Its own search is empty; the calls below pass their token separately and use the helper for
    // its library.
    CZNSearchHelper helper(&Db(), u"");
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszToken).ToUtf8());
        // The old text shows that a failed call empties both strings.
        CWString strLabel = u"old";
        CWString strValue = u"old";
        EXPECT_EQ(DescribeSearchTerm(helper, testCase.m_pszToken, &strLabel, &strValue), testCase.m_bDescribed);
        EXPECT_EQ(strLabel, CWString(testCase.m_pszLabel));
        EXPECT_EQ(strValue, CWString(testCase.m_pszValue));
    }
}

TEST_F(SearchTextUtilitiesTest, SearchIsDescribedLineByLine)
{
    struct SCase {
        const char16_t* m_pszSearch;
        bool m_bShowUndescribed;
        const char16_t* m_pszExpected;
    };
    // Each token has its own line. One without a description leaves that line empty or, with the
    // flag set, shows its raw text, so lumen ~n=10 begins with a line break when the flag is off.
    const SCase kCases[] = {
        {u"[Artist]=a or [Artist]=b", false, u"Artist: a\r\n\r\nArtist: b"},
        {u"[Artist]=a or [Artist]=b", true, u"Artist: a\r\nor\r\nArtist: b"},
        {u"lumen ~n=10", false, u"\r\nLimit: 10 tracks"},
        {u"lumen ~n=10", true, u"lumen\r\nLimit: 10 tracks"},
        {u"", true, u""},
    };
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszSearch).ToUtf8());
        CZNSearchHelper helper(&Db(), testCase.m_pszSearch);
        EXPECT_EQ(DescribeSearch(helper, testCase.m_bShowUndescribed), CWString(testCase.m_pszExpected));
    }
}

TEST_F(SearchTextUtilitiesTest, TermsSplitForTheEditor)
{
    struct SCase {
        const char16_t* m_pszToken;
        bool m_bSplit;
        const char16_t* m_pszLabel;
        int m_nDataType;
        std::vector<const char16_t*> m_aValues;
    };
    // The signs -+ are dropped and the values come out separate and unescaped. Unlike
    // DescribeSearchTerm, this accepts a date term. The type -1 goes with terms that name no
    // library field.
    const SCase kCases[] = {
        {u"-+[Genre]=[rock],[pop]", true, u"Genre", TypeString, {u"rock", u"pop"}},
        {u"[Name]=[Song /(Live/)]", true, u"Name", TypeString, {u"Song (Live)"}},
        {u"[Date]=2020", true, u"Date", TypeDate, {u"2020"}},
        {u"playlist=[Road Trip]", true, u"Playlist: ", -1, {u"Road Trip"}},
        {u"Playlist=x", false, u"", -1, {}},
        {u"and", false, u"", -1, {}},
        {u"lumen", false, u"", -1, {}},
    };
    CZNSearchHelper helper(&Db(), u"");
    for (const SCase& testCase : kCases) {
        SCOPED_TRACE(CWString(testCase.m_pszToken).ToUtf8());
        CWString strLabel;
        int nDataType = -1;
        CWStringArray aValues;
        EXPECT_EQ(SplitTermForEditor(helper, testCase.m_pszToken, &strLabel, &nDataType, &aValues), testCase.m_bSplit);
        EXPECT_EQ(strLabel, CWString(testCase.m_pszLabel));
        EXPECT_EQ(nDataType, testCase.m_nDataType);
        ASSERT_EQ(aValues.GetCount(), int(testCase.m_aValues.size()));
        for (int i = 0; i < aValues.GetCount(); ++i)
            EXPECT_EQ(aValues[i], CWString(testCase.m_aValues[size_t(i)]));
    }
}

TEST_F(SearchTextUtilitiesTest, PlaylistIDsShowAsNamesAndPaths)
{
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    const int nGroup = playlists.CreatePlaylistByPath(u"Trips", PLAYLIST_KIND_GROUP, 0, true, false, nullptr, 0, false);
    const int nID = playlists.CreatePlaylistByPath(u"Trips\\Road", PLAYLIST_KIND_PLAYLIST, 0, true, false, nullptr, 0,
                                                   false);
    ASSERT_NE(nGroup, 0);
    ASSERT_NE(nID, 0);
    const CWString strToken = CWString::FormatNew(u"-playlistid=%d", nID);
    CZNSearchHelper helper(&Db(), u"");

    CWString strLabel;
    CWString strValue;
    ASSERT_TRUE(DescribeSearchTerm(helper, strToken, &strLabel, &strValue));
    EXPECT_EQ(strLabel, CWString(u"Not Playlist: "));
    EXPECT_EQ(strValue, CWString(u"Road"));

    CWStringArray aValues;
    int nDataType = -1;
    ASSERT_TRUE(SplitTermForEditor(helper, strToken, &strLabel, &nDataType, &aValues));
    EXPECT_EQ(strLabel, CWString(u"Playlists"));
    EXPECT_EQ(nDataType, -1);
    ASSERT_EQ(aValues.GetCount(), 1);
    // The editor gets the full path, which tells apart playlists of one name in different groups,
    // while the description above shows the name alone. The minus sign appears only in the
    // description.
    EXPECT_EQ(aValues[0], CWString(u"Trips\\Road"));
}

} // namespace
