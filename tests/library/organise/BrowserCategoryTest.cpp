/*
 * Exercises CBrowserCategory through its public calls: saving and loading as counted text, naming,
 * custom lists, grouping and editing rules, roots and base paths, and the text shown for a value.
 * Categories are built against the fixture's database, where the fields and playlists they refer
 * to have to exist by the time a lookup is expected to succeed. Several tests reuse one output
 * array or one category across calls, so they also check that old content is replaced, or kept
 * when a text is refused.
 */
#include <initializer_list>
#include <memory>
#include <string>

#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/support/LibraryTest.h"

namespace {

class CBrowserCategoryTest : public CLibraryTest {
protected:
    // The base set-up runs first because the fields are added to what it prepares. The three extra
    // fields bring in a timestamp, a list and an integer, whose differing grouping rules
    // GroupingHierarchyAndEditing compares.
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Date Imported", TypeTimestamp);
        AddField(u"Keywords", TypeList);
        AddField(u"Rating", TypeInteger);
    }

    // bGrouping is only a request: over a timestamp field or an unknown field GetGrouping()
    // returns false even when true was passed. The caller owns the result, and the list test gives
    // it up with release().
    std::unique_ptr<CBrowserCategory> Make(int nKind, const CWString& strField, const CWString& strExtra,
                                           bool bGrouping = false, int nGroupSize = 3)
    {
        return std::make_unique<CBrowserCategory>(&Db(), nKind, strField, strExtra, bGrouping, nGroupSize);
    }

    // Returns the new playlist's ID; the tests treat 0 as failure. Levels in the path are split by
    // a backslash, and the tests create a group such as "Mixes" before anything inside it.
    int CreatePlaylist(const CWString& strPath, int nKind)
    {
        return Db().GetPLDB()->CreatePlaylistByPath(strPath, nKind, 0, true, false, {}, 0, false);
    }
};

// Keeps the given order, which matters to SetCustomList: a name and its search belong together by
// their index in two separate arrays.
CWStringArray Strings(std::initializer_list<const char16_t*> aTexts)
{
    CWStringArray aOut;
    for (const char16_t* psz : aTexts)
        aOut.Add(psz);
    return aOut;
}

// A plain value as the value collection makes them.
CBrowserCategoryValue PlainValue(const char16_t* pszName, const char16_t* pszExtra = nullptr)
{
    // The initialisers follow the member order of the struct. The third one is the slot where
    // ValueDisplayText puts kValueNoValue or kValueOthersGroup, so a member inserted before it
    // would shift the meaning of every such list.
    return CBrowserCategoryValue{pszName, pszExtra, 1, 0, nullptr};
}

TEST_F(CBrowserCategoryTest, TextFormRoundTripKeepsEverySetting)
{
    CBrowserCategory original(&Db());
    CSortInfo sort(&Db());
    sort.SetFromString(u"[Album]-d,[Artist]");
    // The extra text has spaces and parentheses because the text form uses parentheses itself. A
    // token is stored with its length, 19 characters here, so a reader has to go by the count and
    // not stop at the first closing parenthesis.
    original.Init(&Db(), &sort, BROWSER_CATEGORY_FIELD, u"Genre", u"extra (with) parens", true, 2, 1);
    original.SetBasePath(u"Rock\\", false);

    CBrowserCategory loaded(&Db());
    ASSERT_TRUE(loaded.SetFromText(original.GetText()));
    // The original has the base path "Rock\" and the loaded category has none, so this also shows
    // that IsEqual leaves the base path out of the comparison.
    EXPECT_TRUE(loaded.IsEqual(original));
    EXPECT_EQ(loaded.GetKind(), BROWSER_CATEGORY_FIELD);
    EXPECT_EQ(loaded.GetField(), u"Genre");
    EXPECT_EQ(loaded.GetExtra(), u"extra (with) parens");
    EXPECT_TRUE(loaded.GetGrouping());
    EXPECT_EQ(loaded.GetGroupSize(), 2);
    EXPECT_EQ(loaded.GetPrefixFlag(), 1);
    EXPECT_EQ(loaded.GetSort().GetString(), u"[Album]-d,[Artist]");
    // No label was set on the original, so this is the default text. The label for the others
    // group has no such default and comes back empty below.
    EXPECT_EQ(loaded.GetUnassignedLabel(), u"Unassigned");
    // The base path belongs to a browse position, not to the text form.
    EXPECT_EQ(loaded.GetBasePath(false), u"");

    CBrowserCategory copy(original);
    EXPECT_TRUE(copy.IsEqual(original));
    EXPECT_EQ(copy.GetBasePath(false), u"Rock\\");
    EXPECT_EQ(copy.GetOthersLabel(), u"");
}

TEST_F(CBrowserCategoryTest, OlderAndUnknownTextVersions)
{
    // Writes the version 1 layout by hand: version, kind, field, extra, grouping, group size, a
    // zero and the number of a sort preset. It must not be built with GetText(), which would not
    // exercise the old layout.
    const auto Version1 = [](int nSortPreset) {
        CWString strText;
        for (int n : {1, 0})
            strText.AppendCountedInt(n);
        strText.AppendCountedToken(u"Artist");
        strText.AppendCountedToken(u"");
        for (int n : {1, 2, 0, nSortPreset})
            strText.AppendCountedInt(n);
        return strText;
    };
    struct SCase {
        int nPreset;
        const char16_t* pszSort;
    };
    // The old preset number has to turn into a sort string: 1 gives "[Name]-d", 0 gives "[Name]",
    // and the out-of-range -1 ends up at "[Name]" as well instead of making the load fail.
    const SCase kCases[] = {{1, u"[Name]-d"}, {0, u"[Name]"}, {-1, u"[Name]"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nPreset);
        CBrowserCategory category(&Db());
        ASSERT_TRUE(category.SetFromText(Version1(c.nPreset)));
        EXPECT_EQ(category.GetSort().GetString(), c.pszSort);
        EXPECT_EQ(category.GetField(), u"Artist");
        EXPECT_TRUE(category.GetGrouping());
        EXPECT_EQ(category.GetGroupSize(), 2);
    }

    auto spCategory = Make(BROWSER_CATEGORY_FIELD, u"Genre", u"");
    // Taken before the refused loads, since SetFromText must be all or nothing: after a false
    // result the category still has to give exactly this text.
    const CWString strBefore = spCategory->GetText();
    CWString strVersion3;
    strVersion3.AppendCountedInt(3);
    // The kind differs from that of the category being loaded, so a kind stored before the refusal
    // would show up in the final comparison.
    strVersion3.AppendCountedInt(BROWSER_CATEGORY_LOCATION);
    EXPECT_FALSE(spCategory->SetFromText(strVersion3));
    EXPECT_FALSE(spCategory->SetFromText(u"garbage"));
    EXPECT_EQ(spCategory->GetText(), strBefore);
}

TEST_F(CBrowserCategoryTest, CategoryListForm)
{
    CBrowserCategoryArray aCategories;
    // release() ends the unique_ptr's ownership, so from here on the raw pointer is left to the
    // array.
    aCategories.Add(Make(BROWSER_CATEGORY_FIELD, u"Genre", u"", true, 1).release());
    aCategories.Add(Make(BROWSER_CATEGORY_LOCATION, u"", u"/music/").release());
    aCategories.Add(Make(BROWSER_CATEGORY_FORMULA, u"FirstLetter([Artist])", u"Letter").release());
    const CWString strText = SaveCategoryList(aCategories);

    CBrowserCategoryArray aLoaded;
    // An entry that is already there shows that loading replaces the array: the count afterwards
    // is 3, not 4.
    aLoaded.Add(Make(BROWSER_CATEGORY_SEARCH, u"", u"").release());
    LoadCategoryList(strText, &Db(), aLoaded);
    ASSERT_EQ(aLoaded.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(aLoaded[i]->IsEqual(*aCategories[i])) << i;

    // Another version, another tag: nothing; a refused entry is skipped; a count larger than
    // the entries present reads what is there.
    CWString strVersion2 = strText;
    // The tag is part of the search text so that only the list's own version number is changed. A
    // bare "(1:1)" could also match a number inside one of the categories.
    strVersion2.Replace(u"(3:BCA)(1:1)", u"(3:BCA)(1:2)");
    CWString strOtherTag = strText;
    strOtherTag.Replace(u"(3:BCA)", u"(3:BCB)");
    CWString strMixed;
    strMixed.AppendCountedToken(u"BCA");
    strMixed.AppendCountedInt(1);
    // The count promises a million entries while two follow, so the loop has to end with the text
    // and the count cannot be relied on for the size.
    strMixed.AppendCountedInt(1000000);
    // Each entry is a category text wrapped in a counted token. This one claims version 9 and is
    // refused, but its outer length still tells the reader where the next entry begins, so the
    // Genre entry is loaded and the count is 1.
    strMixed.AppendCountedToken(u"(1:9)(1:0)");
    strMixed.AppendCountedToken(aCategories[0]->GetText());
    struct SCase {
        CWString strText;
        int nCount;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {strVersion2, 0, "list version 2"},
        {strOtherTag, 0, "another tag"},
        {strMixed, 1, "refused entry skipped, count beyond the text"},
    };
    // The array is deliberately not emptied between cases. It enters the first one with three
    // categories, so the expected 0 shows that a refused list also clears what was loaded before.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        LoadCategoryList(c.strText, &Db(), aLoaded);
        EXPECT_EQ(aLoaded.GetCount(), c.nCount);
    }
}

TEST_F(CBrowserCategoryTest, DisplayNames)
{
    // Singular and plural names for Genre. They differ from the field's own name, so the rows
    // expecting "Style" and "Styles" can tell a display name from the raw one.
    Fields().FindField(u"Genre")->SetDisplayNames(u"Style", u"Styles");
    auto spCustom = Make(BROWSER_CATEGORY_CUSTOM_LIST, u"", u"My Picks");
    spCustom->SetCustomList(Strings({u"Loud", u"Quiet"}), Strings({u"[Genre]=Rock", u"[Genre]=Folk"}));
    const int nGroupID = CreatePlaylist(u"Mixes", PLAYLIST_KIND_GROUP);
    ASSERT_NE(nGroupID, 0);

    struct SCase {
        int nKind;
        const char16_t* pszField;
        CWString strExtra;
        const char16_t* pszPath;
        int nFlags;
        const char16_t* pszExpected;
    };
    // A base path replaces the root in the brackets and loses its closing separator:
    // "/music/Jazz/" shows as "/music/Jazz", while the root "/music/" alone keeps it. For a field,
    // "Jazz\Modal\" is shown with forward slashes. A field that does not exist falls back to its
    // raw name, and an unknown playlist ID to the name of the kind.
    const SCase kCases[] = {
        {BROWSER_CATEGORY_LOCATION, u"", u"", u"", 0, u"Location (root)"},
        {BROWSER_CATEGORY_LOCATION, u"", u"", u"", kCategoryNamePlural, u"Locations (root)"},
        {BROWSER_CATEGORY_LOCATION, u"", u"/music/", u"", 0, u"Location (/music/)"},
        {BROWSER_CATEGORY_LOCATION, u"", u"/music/", u"/music/Jazz/", 0, u"Location (/music/Jazz)"},
        {BROWSER_CATEGORY_FIELD, u"Genre", u"", u"", 0, u"Style"},
        {BROWSER_CATEGORY_FIELD, u"Genre", u"", u"", kCategoryNamePlural, u"Styles"},
        {BROWSER_CATEGORY_FIELD, u"Genre", u"", u"Jazz\\Modal\\", 0, u"Style (Jazz/Modal)"},
        {BROWSER_CATEGORY_FIELD, u"Gone Field", u"", u"", 0, u"Gone Field"},
        {BROWSER_CATEGORY_FIELD, u"Album Artist (auto)", u"", u"", kCategoryNameArtistForAlbumArtist, u"Artist"},
        {BROWSER_CATEGORY_PLAYLIST, u"", IntToText(nGroupID), u"", 0, u"Mixes"},
        {BROWSER_CATEGORY_PLAYLIST, u"", u"987654", u"", 0, u"Playlist"},
        {BROWSER_CATEGORY_PLAYLIST, u"", u"987654", u"", kCategoryNamePlural, u"Playlists"},
        {BROWSER_CATEGORY_PLAYLIST, u"", u"", u"Mixes\\", 0, u"Mixes"},
        {BROWSER_CATEGORY_SEARCH, u"", u"", u"", 0, u"Search"},
        {BROWSER_CATEGORY_FORMULA, u"Left([Artist],1)", u"First Letter", u"", 0, u"First Letter"},
        {BROWSER_CATEGORY_EMPTY, u"", u"", u"", 0, u"Empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nKind << " " << CWString(c.pszField).ToUtf8());
        EXPECT_EQ(Make(c.nKind, c.pszField, c.strExtra)->GetDisplayName(c.pszPath, c.nFlags), c.pszExpected);
    }
    // The name comes from the extra text alone; the entries set with SetCustomList have no part in
    // it.
    EXPECT_EQ(spCustom->GetDisplayName(u"", 0), u"My Picks");
}

TEST_F(CBrowserCategoryTest, CustomListText)
{
    auto spCategory = Make(BROWSER_CATEGORY_CUSTOM_LIST, u"", u"Moods");
    // Names and searches are paired by index. "Quiet" has an empty search and is kept, while "No
    // search" has no partner at index 2 and is dropped, which leaves two pairs.
    spCategory->SetCustomList(Strings({u"Loud", u"Quiet", u"No search"}), Strings({u"[Genre]=Rock", u""}));
    CWStringArray aNames;
    CWStringArray aSearches;
    spCategory->GetCustomList(aNames, aSearches);
    ASSERT_EQ(aNames.GetCount(), 2);
    EXPECT_EQ(aNames[1], u"Quiet");
    EXPECT_EQ(aSearches[0], u"[Genre]=Rock");
    CWString strSearch;
    // Names are looked up without regard to case: "LOUD" finds "Loud".
    EXPECT_TRUE(spCategory->FindCustomSearch(u"LOUD", strSearch));
    EXPECT_EQ(strSearch, u"[Genre]=Rock");
    EXPECT_FALSE(spCategory->FindCustomSearch(u"No search", strSearch));

    // Reading stops at the first empty name; other kinds have no list.
    CWString strText;
    // The list travels in the argument that other kinds use for the field: a leading 1, then name
    // and search by turns.
    strText.AppendCountedInt(1);
    for (const char16_t* psz : {u"A", u"[Genre]=A", u"", u"", u"B", u"[Genre]=B"})
        strText.AppendCountedToken(psz);
    auto spStopped = Make(BROWSER_CATEGORY_CUSTOM_LIST, strText, u"");
    spStopped->GetCustomList(aNames, aSearches);
    EXPECT_EQ(aNames.GetCount(), 1);
    // The arrays still hold the pair "A" from the call before, so a count of 0 shows that the
    // outputs are emptied even for a kind without a list.
    Make(BROWSER_CATEGORY_FIELD, strText, u"")->GetCustomList(aNames, aSearches);
    EXPECT_EQ(aNames.GetCount(), 0);
}

TEST_F(CBrowserCategoryTest, GroupingHierarchyAndEditing)
{
    struct SCase {
        int nKind;
        const char16_t* pszField;
        bool bGroupingKept;
        bool bEditable;
    };
    // Grouping is requested in every row. Text, integer and list fields keep it; the timestamp
    // field, the unknown field and the kinds without a field drop it.
    const SCase kCases[] = {
        {BROWSER_CATEGORY_FIELD, u"Artist", true, true},       {BROWSER_CATEGORY_FIELD, u"Rating", true, true},
        {BROWSER_CATEGORY_FIELD, u"Keywords", true, true},     {BROWSER_CATEGORY_FIELD, u"Date Imported", false, true},
        {BROWSER_CATEGORY_FIELD, u"Gone Field", false, false}, {BROWSER_CATEGORY_LOCATION, u"", false, false},
        {BROWSER_CATEGORY_SEARCH, u"", false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszField).ToUtf8() + " kind " + std::to_string(c.nKind));
        auto spGrouped = Make(c.nKind, c.pszField, u"", true);
        EXPECT_EQ(spGrouped->GetGrouping(), c.bGroupingKept);
        // A category that is really grouped cannot be edited. Artist keeps its grouping, so true
        // && !true expects false; Date Imported dropped it, so true && !false expects true.
        EXPECT_EQ(spGrouped->CanEdit(nullptr, true), c.bEditable && !c.bGroupingKept);
        EXPECT_EQ(Make(c.nKind, c.pszField, u"")->CanEdit(nullptr, false), c.bEditable);
    }
    // The field's own edit type has the last word: the same kind of category is editable over
    // Artist in the table above.
    Fields().FindField(u"Genre")->m_nEditType = EditCannotEdit;
    EXPECT_FALSE(Make(BROWSER_CATEGORY_FIELD, u"Genre", u"")->CanEdit(nullptr, false));

    EXPECT_TRUE(Make(BROWSER_CATEGORY_LOCATION, u"", u"")->IsHierarchical());
    EXPECT_TRUE(Make(BROWSER_CATEGORY_PLAYLIST, u"", u"")->IsHierarchical());
    EXPECT_FALSE(Make(BROWSER_CATEGORY_FIELD, u"Artist", u"")->IsHierarchical());
    EXPECT_FALSE(Make(BROWSER_CATEGORY_FORMULA, u"[Artist]", u"")->IsHierarchical());
}

TEST_F(CBrowserCategoryTest, EditingThroughPlaylistAndFormulaCategories)
{
    const int nGroupID = CreatePlaylist(u"Mixes", PLAYLIST_KIND_GROUP);
    ASSERT_NE(CreatePlaylist(u"Mixes\\Plain", PLAYLIST_KIND_PLAYLIST), 0);
    ASSERT_NE(CreatePlaylist(u"Mixes\\Smart", PLAYLIST_KIND_SMARTLIST), 0);
    auto spCategory = Make(BROWSER_CATEGORY_PLAYLIST, u"", IntToText(nGroupID));

    // The values carry just a name, without the group. The category has to look it up below its
    // own root, so "Plain" stands for "Mixes\Plain".
    const CBrowserCategoryValue plain = PlainValue(u"Plain");
    const CBrowserCategoryValue smart = PlainValue(u"Smart");
    const CBrowserCategoryValue missing = PlainValue(u"Missing");
    // Without a value the question is about the category as a whole.
    EXPECT_TRUE(spCategory->CanEdit(nullptr, false));
    EXPECT_TRUE(spCategory->CanEdit(&plain, false));
    // The second argument decides for a smartlist: false refuses it and true allows it. It does
    // not help a name that has no playlist, as "Missing" shows.
    EXPECT_FALSE(spCategory->CanEdit(&smart, false));
    EXPECT_TRUE(spCategory->CanEdit(&smart, true));
    EXPECT_FALSE(spCategory->CanEdit(&missing, true));

    // A formula that is one bare field can be edited like that field. A text joined from two
    // fields cannot be.
    EXPECT_TRUE(Make(BROWSER_CATEGORY_FORMULA, u"[Artist]", u"Who")->CanEdit(nullptr, false));
    EXPECT_FALSE(Make(BROWSER_CATEGORY_FORMULA, u"[Artist] - [Album]", u"Both")->CanEdit(nullptr, false));
}

TEST_F(CBrowserCategoryTest, RootsAndBasePaths)
{
    const int nGroupID = CreatePlaylist(u"Mixes", PLAYLIST_KIND_GROUP);
    const int nSubID = CreatePlaylist(u"Mixes\\Party", PLAYLIST_KIND_GROUP);
    ASSERT_NE(nSubID, 0);

    auto spLocation = Make(BROWSER_CATEGORY_LOCATION, u"", u"/music");
    EXPECT_EQ(spLocation->GetLevelSeparator(), u'/');
    EXPECT_EQ(spLocation->GetRoot(), u"/music/");
    // With true the path is a full one and the root is cut off: "/music/Jazz" below "/music/"
    // leaves "Jazz/". GetBasePath(true) puts the root back in front.
    spLocation->SetBasePath(u"/music/Jazz", true);
    EXPECT_EQ(spLocation->GetBasePath(false), u"Jazz/");
    EXPECT_EQ(spLocation->GetBasePath(true), u"/music/Jazz/");
    // Folder names differ by case on this system: "/Music" is not below "/music".
    spLocation->SetBasePath(u"/Music/Jazz", true);
    // Nothing is cut off here, so the whole path is kept and only gains its closing separator.
    EXPECT_EQ(spLocation->GetBasePath(false), u"/Music/Jazz/");

    auto spPlaylist = Make(BROWSER_CATEGORY_PLAYLIST, u"", IntToText(nSubID));
    EXPECT_EQ(spPlaylist->GetLevelSeparator(), u'\\');
    EXPECT_EQ(spPlaylist->GetRoot(), u"Mixes\\Party\\");
    // Playlist paths are compared without regard to case, unlike folders. Only "Late\" remains
    // after the root, and the full path then takes the root's own spelling, "Mixes\Party\".
    spPlaylist->SetBasePath(u"mixes\\party\\Late", true);
    EXPECT_EQ(spPlaylist->GetBasePath(true), u"Mixes\\Party\\Late\\");
    // ID 0 names no playlist, so the root is empty rather than a lone separator. The extra text of
    // a field category is not a root either.
    EXPECT_EQ(Make(BROWSER_CATEGORY_PLAYLIST, u"", u"0")->GetRoot(), u"");
    EXPECT_EQ(Make(BROWSER_CATEGORY_PLAYLIST, u"", IntToText(nGroupID))->GetRoot(), u"Mixes\\");
    EXPECT_EQ(Make(BROWSER_CATEGORY_FIELD, u"Genre", u"x")->GetRoot(), u"");
    EXPECT_EQ(Make(BROWSER_CATEGORY_FIELD, u"Genre", u"")->GetBasePath(true), u"");
}

TEST_F(CBrowserCategoryTest, ValueDisplayText)
{
    // A percentage field makes formatting visible: the raw text "0.5" becomes "50%" only where the
    // field's format is applied.
    AddField(u"Share", TypePercentage);
    auto spShare = Make(BROWSER_CATEGORY_FIELD, u"Share", u"");
    const CBrowserCategoryValue noValue{u"", nullptr, kValueNoValue, 0, nullptr};
    // Same raw text as the plain value, but the flag marks a group label, which is shown as it
    // stands and not formatted as a percentage.
    const CBrowserCategoryValue others{u"0.5", nullptr, kValueOthersGroup, 0, nullptr};
    const CBrowserCategoryValue plain = PlainValue(u"0.5");
    EXPECT_EQ(spShare->GetValueDisplayText(&noValue), u"Unassigned");
    EXPECT_EQ(spShare->GetValueDisplayText(&others), u"0.5");
    EXPECT_EQ(spShare->GetValueDisplayText(&plain), u"50%");
    EXPECT_EQ(spShare->GetValueDisplayText(nullptr), u"");
    // A search category has no field to format with, so the raw text comes through.
    EXPECT_EQ(Make(BROWSER_CATEGORY_SEARCH, u"", u"")->GetValueDisplayText(&plain), u"0.5");
}

} // namespace
