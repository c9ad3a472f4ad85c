/*
 * Checks the search text built from the values picked in a browser category, and that such a text
 * selects the right files. Category makes a category of one kind with its field, base path or
 * name; Search packs the given rows into a value array, calls BuildValueSearch and returns the
 * text. The first two tests compare the text itself, the last two feed it to Select and compare
 * file keys, so both the spelling and the effect of the patterns are covered.
 */
#include <memory>
#include <vector>

#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserTestSupport.h"
#include "library/organise/PlaylistsDB.h"

namespace {

// One picked row. m_pszExtra holds the levels above the name: "Modal" with the extra text "Jazz"
// is searched as Jazz\Modal.
struct SValue {
    const char16_t* m_pszName;
    const char16_t* m_pszExtra;
    uint32_t m_nFlags;
};

class CValueSearchTest : public CBrowseTestBase {
protected:
    CWString Search(CBrowserCategory& category, std::initializer_list<SValue> aValues, bool bForceAll = false)
    {
        CBrowserCategoryValueArray values;
        for (const SValue& value : aValues)
            values.Append(values.NewValue(value.m_pszName, value.m_pszExtra, value.m_nFlags, 0));
        // Taken before the call because BuildValueSearch may append an "All" row when bForceAll is
        // set and has to remove it again; a row left over would change the caller's selection.
        const int nCount = values.GetCount();
        const CWString strSearch = BuildValueSearch(category, values, bForceAll);
        EXPECT_EQ(nCount, values.GetCount()) << "the temporary \"All\" row stays behind";
        return strSearch;
    }

    std::unique_ptr<CBrowserCategory> Category(int nKind, const CWString& strField, const CWString& strExtra,
                                               bool bGrouping = false, int nGroupSize = 3, int nPrefix = 0)
    {
        auto pCategory = std::make_unique<CBrowserCategory>(&Db());
        pCategory->Init(&Db(), nullptr, nKind, strField, strExtra, bGrouping, nGroupSize, nPrefix);
        return pCategory;
    }
};

constexpr uint32_t kPlain = 1;
constexpr uint32_t kDeeper = 1 | kValueHasSubLevels;

TEST_F(CValueSearchTest, ValuesBecomeTheirSearchTexts)
{
    auto pGenre = Category(BROWSER_CATEGORY_FIELD, u"Genre", u"");
    auto pGenrePlus = Category(BROWSER_CATEGORY_FIELD, u"Genre", u"", false, 3, 1);
    auto pKeywords = Category(BROWSER_CATEGORY_FIELD, u"Keywords", u"");
    auto pArtistLetters = Category(BROWSER_CATEGORY_FIELD, u"Artist", u"", true, 1);
    auto pLocation = Category(BROWSER_CATEGORY_LOCATION, u"", u"/music/");
    auto pPlaylists = Category(BROWSER_CATEGORY_PLAYLIST, u"", u"");
    auto pFormula = Category(BROWSER_CATEGORY_FORMULA, u"[Artist] - [Album]", u"Pairs");
    auto pSearch = Category(BROWSER_CATEGORY_SEARCH, u"", u"");
    // The expected texts for Keywords and for the letter groups only hold if the categories took
    // up these settings, so a wrong setup stops the test here.
    ASSERT_TRUE(pKeywords->IsHierarchical());
    ASSERT_TRUE(pArtistLetters->GetGrouping());

    // aValues is a view of rows that live as long as kCases, because the cases are initialised in
    // place; a case copied out must not outlive the table. pCategory is owned by the pointers
    // above.
    struct SCase {
        CBrowserCategory* pCategory;
        std::initializer_list<SValue> aValues;
        const char16_t* pszExpected;
        const char* szWhy;
        bool bForceAll = false;
    };
    // A value with lower levels gives three patterns: the value, the value with a separator, and
    // an open form ending in a quote for what lies deeper. In these texts / escapes special
    // characters, so the base /music/ and Live become //music//Live. The this-folder entry lacks
    // the open form and so leaves subfolders out. Two rows of a field share one list, but a
    // negated no-value search cannot, so there the parts are put in parentheses and joined with
    // or.
    const SCase kCases[] = {
        {pGenre.get(), {{u"Rock", u"", kPlain}, {u"Pop", u"", kPlain}}, u"[Genre]=[Rock],[Pop]", "two field values"},
        {pGenrePlus.get(), {{u"Rock", u"", kPlain}, {u"Pop", u"", kPlain}}, u"+[Genre]=[Rock],[Pop]", "prefix flag"},
        {pGenre.get(), {{u"Live [Disc 1]", u"", kPlain}}, u"[Genre]=[Live /[Disc 1/]]", "brackets are escaped"},
        {pKeywords.get(),
         {{u"Jazz", u"", kDeeper}},
         u"[Keywords]=[Jazz],[Jazz\\],[Jazz\\\"",
         "list value with sub-levels"},
        {pKeywords.get(), {{u"Jazz", u"", kPlain}}, u"[Keywords]=[Jazz]", "list value without sub-levels"},
        {pKeywords.get(), {{u"Modal", u"Jazz", kPlain}}, u"[Keywords]=[Jazz\\Modal]", "a level below its prefix"},
        {pGenre.get(),
         {{u"Rock", u"", kPlain}, {u"", u"", kValueNoValue}},
         u"[Genre]=[Rock],[]",
         "no-value entry of a field"},
        {pArtistLetters.get(), {{u"B", u"", kPlain}}, u"[Artist]=[B-B]", "a one-letter group is a range"},
        {pArtistLetters.get(), {{u"Others", u"", kValueOthersGroup}}, u"[Artist]=?-?", "the others group"},
        {pLocation.get(),
         {{u"Live", u"", kPlain}},
         u"[Filename (path)]=[//music//Live],[//music//Live//],[//music//Live//\"",
         "a folder always carries all three patterns, its slashes escaped"},
        {pLocation.get(),
         {{u"2001", u"Live/", kPlain}},
         u"[Filename (path)]=[//music//Live//2001],[//music//Live//2001//],[//music//Live//2001//\"",
         "a folder below the base path"},
        {pLocation.get(),
         {{u"", u"", kValueNoValue}},
         u"-[Filename (path)]=[//music//\"",
         "no-value entry of a location"},
        {pLocation.get(),
         {{u"This Folder", u"Live/", kValueThisFolder}},
         u"[Filename (path)]=[//music//Live],[//music//Live//]",
         "this-folder entry"},
        {pLocation.get(), {}, u"[Filename (path)]=[//music],[//music//],[//music//\"", "no value: the root"},
        {pGenre.get(), {}, u"", "no value, no root: everything"},
        {pGenre.get(),
         {{u"Rock", u"", kPlain}},
         u"[Genre]=[Rock]",
         "a forced \"All\" row of a field adds nothing",
         true},
        {pLocation.get(),
         {{u"Live", u"", kPlain}},
         u"[Filename (path)]=[//music//Live],[//music//Live//],[//music//Live//\",[//music],[//music//],"
         u"[//music//\"",
         "forced \"All\" row after the values",
         true},
        {pPlaylists.get(), {{u"", u"Mixes\\", kValueNoValue}}, u"-playlist=[Mixes\\\"", "no-value entry of playlists"},
        {pPlaylists.get(),
         {{u"Party", u"Mixes", kPlain}},
         u"playlist=[Mixes\\Party],[Mixes\\Party\\],[Mixes\\Party\\\"",
         "a playlist"},
        {pFormula.get(), {{u"Abba - Gold", u"", kPlain}}, u"[=[Artist] - [Album]]=[Abba - Gold]", "formula result"},
        {pSearch.get(), {{u"ab_c", u"", kPlain}}, u"ab c", "typed prefix"},
        {pLocation.get(),
         {{u"", u"", kValueNoValue}, {u"Live", u"", kPlain}},
         u"((-[Filename (path)]=[//music//\") or ([Filename (path)]=[//music//Live],[//music//Live//],"
         u"[//music//Live//\"))",
         "a joined search and a condition"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.pszExpected), Search(*c.pCategory, c.aValues, c.bForceAll));
    }
}

TEST_F(CValueSearchTest, CustomListValuesUseTheirSearches)
{
    auto pList = Category(BROWSER_CATEGORY_CUSTOM_LIST, u"", u"Moods");
    CWStringArray aNames;
    CWStringArray aSearches;
    for (const char16_t* psz : {u"Calm", u"Loud"})
        aNames.Add(psz);
    for (const char16_t* psz : {u"[Genre]=Ambient", u"[Genre]=Metal"})
        aSearches.Add(psz);
    // Names and searches belong together by position, so both arrays need the same order.
    pList->SetCustomList(aNames, aSearches);
    // The value is looked up by name ignoring case, and its stored search is used as it stands.
    EXPECT_EQ(CWString(u"[Genre]=Ambient"), Search(*pList, {{u"calm", u"", kPlain}}));
    EXPECT_EQ(CWString(u"(([Genre]=Ambient) or ([Genre]=Metal))"),
              Search(*pList, {{u"Calm", u"", kPlain}, {u"Loud", u"", kPlain}}));
    EXPECT_EQ(CWString(), Search(*pList, {{u"Unknown", u"", kPlain}}));

    // The last argument is the prefix flag: with it the two searches are joined by a space instead
    // of or.
    auto pPlus = Category(BROWSER_CATEGORY_CUSTOM_LIST, u"", u"Moods", false, 3, 1);
    pPlus->SetCustomList(aNames, aSearches);
    EXPECT_EQ(CWString(u"[Genre]=Ambient [Genre]=Metal"),
              Search(*pPlus, {{u"Calm", u"", kPlain}, {u"Loud", u"", kPlain}}));
}

// The texts select the files they stand for: folders by their paths, including paths with
// characters the search language uses itself.
TEST_F(CValueSearchTest, LocationSearchesSelectTheirFolders)
{
    // Lively starts with the same letters as Live and must not be caught by it; the odd name has
    // brackets and parentheses, which must be matched as plain text.
    const int nLive = AddSong(u"/music/Live/a.mp3", u"A")->GetKey();
    const int nDeep = AddSong(u"/music/Live/2001/b.mp3", u"B")->GetKey();
    const int nLively = AddSong(u"/music/Lively/c.mp3", u"C")->GetKey();
    const int nTop = AddSong(u"/music/d.mp3", u"D")->GetKey();
    const int nElsewhere = AddSong(u"/other/e.mp3", u"E")->GetKey();
    const int nOdd = AddSong(u"/music/Odd (1) [x]/f.mp3", u"F")->GetKey();
    auto pLocation = Category(BROWSER_CATEGORY_LOCATION, u"", u"/music/");

    struct SCase {
        std::initializer_list<SValue> aValues;
        std::vector<int> anExpected;
        const char* szWhy;
    };
    // Expected keys follow the order in which the songs were added, and the comparison is not
    // sorted. The root case takes in five files and leaves out only /other/e.mp3.
    const SCase kCases[] = {
        {{{u"Live", u"", kDeeper}}, {nLive, nDeep}, "a folder and its subfolders, not a longer name"},
        {{{u"2001", u"Live/", kPlain}}, {nDeep}, "a subfolder"},
        {{{u"This Folder", u"", kValueThisFolder}}, {nTop}, "files right in the root"},
        {{{u"", u"", kValueNoValue}}, {nElsewhere}, "files outside the root"},
        {{{u"Odd (1) [x]", u"", kPlain}}, {nOdd}, "a folder name with brackets and parentheses"},
        {{}, {nLive, nDeep, nLively, nTop, nOdd}, "the whole root"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.anExpected, Select(Search(*pLocation, c.aValues)));
    }
}

TEST_F(CValueSearchTest, ListLevelsSelectTheirEntries)
{
    // Each file gets the same path, so Keywords alone tells them apart.
    const auto AddTagged = [this](const char16_t* pszKeywords) {
        CMediaFile* pFile = AddSong(u"/m/x.mp3", u"X");
        pFile->SetString(u"Keywords", pszKeywords, false);
        return pFile->GetKey();
    };
    const int nJazz = AddTagged(u"Jazz");
    const int nModal = AddTagged(u"Jazz\\Modal");
    const int nJazzy = AddTagged(u"Jazzy");
    auto pKeywords = Category(BROWSER_CATEGORY_FIELD, u"Keywords", u"");
    // With lower levels the search takes Jazz and Jazz\Modal; Jazzy stays out because the patterns
    // demand either the end of the value or a separator after Jazz.
    EXPECT_EQ((std::vector<int>{nJazz, nModal}), Select(Search(*pKeywords, {{u"Jazz", u"", kDeeper}})));
    EXPECT_EQ((std::vector<int>{nModal}), Select(Search(*pKeywords, {{u"Modal", u"Jazz", kPlain}})));
    EXPECT_EQ((std::vector<int>{nJazzy}), Select(Search(*pKeywords, {{u"Jazzy", u"", kPlain}})));
}

} // namespace
