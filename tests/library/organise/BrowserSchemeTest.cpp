/*
 * Tests a browse scheme: how it names itself, how it is saved and loaded, and how its search,
 * sorting, copies and sort keys behave. Record tests write fields through a save stream, commit
 * them to one file in the test's home folder and load that file into a new scheme. Every record
 * uses the same file, so its bytes must be read before the next record is written. Older layouts
 * are written by hand field by field, since the scheme's own save is used only for the round trip.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/search/SortInfo.h"
#include "library/storage/ContainerFile.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

class CBrowserSchemeTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
    }

    CRefPtr<CBrowserScheme> NewScheme() { return MakeRef<CBrowserScheme>(&Db()); }

    // The category is handed over as a raw pointer that nothing here deletes, so the scheme's list
    // is its owner from then on.
    void AddFieldCategory(CBrowserScheme& scheme, const CWString& strField)
    {
        scheme.GetCategories().Add(new CBrowserCategory(&Db(), BROWSER_CATEGORY_FIELD, strField, CWString(), false, 3));
    }

    CWString RecordPath() const { return CWString::FromUtf8((HomePath() / "record.zrd").string()); }

    // Writes a record with the writer, then loads it into a new scheme.
    CRefPtr<CBrowserScheme> LoadRecord(const std::function<void(CMediaFileIOSave&)>& fnWrite)
    {
        {
            // The writer lives in an inner block so that it is destroyed before the reader opens
            // the same path. A failed commit is reported without stopping the helper, so the load
            // below still runs.
            CMediaFileIOSave stream;
            stream.Load(RecordPath());
            fnWrite(stream);
            EXPECT_TRUE(stream.Commit());
        }
        CMediaFileIOLoad stream;
        stream.Load(RecordPath());
        auto spScheme = NewScheme();
        spScheme->Load(stream);
        return spScheme;
    }

    // Returns the raw content of the last record written. Binary mode and stream buffer iterators
    // keep zero bytes, blanks and line ends as they are, which a byte comparison needs.
    std::string RecordBytes() const
    {
        std::ifstream in(HomePath() / "record.zrd", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The fixed fields of a version 1000-1003 record up to the categories.
void WriteOldRecord(CMediaFileIOSave& stream, int nVersion, int nShowInDivanta, int nImageType)
{
    // Fields have no labels in the record, so a reader relies on their order and type alone.
    // Changing one write here shifts the meaning of everything after it.
    stream.WriteString(u"BSID");
    stream.WriteInt(nVersion);
    stream.WriteString(u"Old");
    stream.WriteInt(77);
    stream.WriteInt(0);
    stream.WriteInt(1);
    stream.WriteString(u"[Genre]=Jazz");
    stream.WriteInt(0); // Populate Tree
    stream.WriteInt(1); // Honor Parent Search
    // Only a 1001 record holds this number. For 1000 the argument is ignored, and writing it
    // anyway would make the reader take it for the image type.
    if (nVersion == 1001)
        stream.WriteInt(nShowInDivanta);
    stream.WriteInt(nImageType);
    stream.WriteInt(1500); // Sort Mode
}

// A scheme without a stored name builds one from its categories, joined by slashes, and calls
// itself "Empty" when it has none.
TEST_F(CBrowserSchemeTest, AutomaticAndStoredNames)
{
    auto spScheme = NewScheme();
    EXPECT_EQ(spScheme->GetName(), u"Empty");
    EXPECT_EQ(spScheme->IsContainer(), 0);
    AddFieldCategory(*spScheme, u"Artist");
    AddFieldCategory(*spScheme, u"Album");
    EXPECT_EQ(spScheme->GetName(), u"Artist/Album");

    // Setting exactly the automatic name stores nothing, so the name keeps growing with the
    // categories: a third one turns it into "Artist/Album/Genre".
    spScheme->SetName(u"Artist/Album");
    EXPECT_EQ(spScheme->GetStoredName(), u"");
    // Automatic names follow the categories.
    AddFieldCategory(*spScheme, u"Genre");
    EXPECT_EQ(spScheme->GetName(), u"Artist/Album/Genre");

    // A backslash in a given name is stored as a slash. Once a name is stored, the categories no
    // longer affect it.
    spScheme->SetName(u"Rock\\Pop");
    EXPECT_EQ(spScheme->GetStoredName(), u"Rock/Pop");
    EXPECT_EQ(spScheme->GetName(), u"Rock/Pop");
}

// Saves a scheme, loads it, saves the loaded one and compares both files. The second save catches
// a value that is lost or changed on loading even if no getter is checked for it.
TEST_F(CBrowserSchemeTest, RecordRoundTripIsByteStable)
{
    auto spScheme = NewScheme();
    spScheme->SetName(u"Jazz (mine)");
    spScheme->SetID(1234);
    spScheme->SetParentID(99);
    spScheme->SetContainer(1);
    spScheme->GetProperties().SetString(kSchemeExtraSearch, u"[Genre]=Jazz");
    spScheme->GetProperties().SetInt(kSchemeImageType, 5);
    spScheme->GetProperties().SetInt(kSchemeBidirectionalFiltering, 1);
    AddFieldCategory(*spScheme, u"Artist");
    spScheme->GetCategories().Add(
        new CBrowserCategory(&Db(), BROWSER_CATEGORY_LOCATION, CWString(), u"/music/", false, 3));
    spScheme->GetCategory(0)->GetSort().SetFromString(u"[Album]-d");

    auto spLoaded = LoadRecord([&](CMediaFileIOSave& stream) { spScheme->Save(stream); });
    // Taken now because the second LoadRecord call below writes over the file.
    const std::string strFirst = RecordBytes();
    // IsEqual leaves out the name, ID and parent ID, as EqualityAndCopies shows, so these are
    // compared one by one below.
    EXPECT_TRUE(spLoaded->IsEqual(*spScheme));
    EXPECT_EQ(spLoaded->GetName(), u"Jazz (mine)");
    EXPECT_EQ(spLoaded->GetID(), 1234);
    EXPECT_EQ(spLoaded->GetParentID(), 99);
    EXPECT_EQ(spLoaded->IsContainer(), 1);
    EXPECT_EQ(spLoaded->GetCategory(0)->GetSort().GetString(), u"[Album]-d");
    EXPECT_EQ(spLoaded->GetCategory(1)->GetExtra(), u"/music/");
    // Only two categories were saved; an index past the end gives null.
    EXPECT_EQ(spLoaded->GetCategory(2), nullptr);

    (void)LoadRecord([&](CMediaFileIOSave& stream) { spLoaded->Save(stream); });
    EXPECT_EQ(RecordBytes(), strFirst);
}

// A record with a foreign tag or too low a version must leave the scheme untouched. The name and
// the ID 5 follow the version, so a loader that read on would be caught by the checks for an empty
// name and ID 0.
TEST_F(CBrowserSchemeTest, RecordsThatAreNoSchemeLoadEmpty)
{
    struct SCase {
        const char16_t* pszTag;
        int nVersion;
        const char* szWhy;
    };
    // Each case breaks one condition only: the first has a valid version behind a wrong tag, the
    // second the right tag with a version just below the limit.
    const SCase kCases[] = {{u"BSIX", 1004, "another tag"}, {u"BSID", 999, "older than 1000"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spScheme = LoadRecord([&](CMediaFileIOSave& stream) {
            stream.WriteString(c.pszTag);
            stream.WriteInt(c.nVersion);
            stream.WriteString(u"Named");
            stream.WriteInt(5);
        });
        EXPECT_EQ(spScheme->GetID(), 0);
        EXPECT_EQ(spScheme->GetStoredName(), u"");
        EXPECT_EQ(spScheme->GetProperties().GetCount(), 0);
        EXPECT_TRUE(spScheme->GetCategories().IsEmpty());
    }
}

TEST_F(CBrowserSchemeTest, OldRecordVersions)
{
    struct SCase {
        int nVersion;
        int nShowInDivanta;
        int nImageType;
        int nExpectedShow;
        int nExpectedBidirectional;
    };
    // The 1000 row passes 0 for the show flag but expects 1, because that layout has no such field
    // and loading fills in 1. The 1001 rows get back what was written. Filtering in both
    // directions is not in either layout: it comes out as 1 for image type 3 and 0 for image type
    // 4.
    const SCase kCases[] = {
        {1000, 0, 3, 1, 1},
        {1001, 0, 3, 0, 1},
        {1001, 1, 4, 1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nVersion);
        auto spScheme = LoadRecord([&](CMediaFileIOSave& stream) {
            WriteOldRecord(stream, c.nVersion, c.nShowInDivanta, c.nImageType);
            // One category follows: its kind, field and extra text, then two numbers, the first
            // being the grouping flag. This layout ends there, without the prefix flag and sort
            // preset of a 1003 record, so the sort comes out as "[Name]".
            stream.WriteInt(1);
            stream.WriteInt(BROWSER_CATEGORY_FIELD);
            stream.WriteString(u"Genre");
            stream.WriteString(u"");
            stream.WriteInt(1);
            stream.WriteInt(2);
        });
        const CPropertyObject& properties = spScheme->GetProperties();
        EXPECT_EQ(spScheme->GetID(), 77);
        EXPECT_EQ(properties.GetString(kSchemeExtraSearch), u"[Genre]=Jazz");
        EXPECT_EQ(properties.GetInt(kSchemePopulateTree, 1), 0);
        EXPECT_EQ(properties.GetInt(kSchemeShowInDivanta, 1), c.nExpectedShow);
        EXPECT_EQ(properties.GetInt(kSchemeImageType), c.nImageType);
        EXPECT_EQ(properties.GetInt(kSchemeSortMode), 1500);
        // The fallback of -1 matches neither expected value, so a property that loading failed to
        // set cannot pass.
        EXPECT_EQ(properties.GetInt(kSchemeBidirectionalFiltering, -1), c.nExpectedBidirectional);
        // Must stop the test on a mismatch, since the lines below dereference the first category.
        ASSERT_EQ(spScheme->GetCategories().GetCount(), 1);
        EXPECT_EQ(spScheme->GetCategory(0)->GetField(), u"Genre");
        EXPECT_TRUE(spScheme->GetCategory(0)->GetGrouping());
        EXPECT_EQ(spScheme->GetCategory(0)->GetSort().GetString(), u"[Name]");
    }
}

// In a 1003 record the properties are one text instead of separate numbers, and each category has
// a prefix flag and a sort preset at its end.
TEST_F(CBrowserSchemeTest, Version1003CategoriesAndPropertyText)
{
    // The field has to exist with its timestamp type before the load, because whether the stored
    // grouping survives depends on the field.
    AddField(u"Date Imported", TypeTimestamp);
    auto spScheme = LoadRecord([&](CMediaFileIOSave& stream) {
        stream.WriteString(u"BSID");
        stream.WriteInt(1003);
        stream.WriteString(u"Empty");
        stream.WriteInt(8);
        stream.WriteInt(0);
        stream.WriteInt(0);
        CPropertyObject properties;
        properties.SetInt(kSchemeImageType, 3);
        properties.SetInt(kSchemeBidirectionalFiltering, 0);
        CWString strText;
        properties.SaveToText(strText);
        stream.WriteString(strText);
        stream.WriteInt(1);
        stream.WriteInt(BROWSER_CATEGORY_FIELD);
        stream.WriteString(u"Date Imported");
        stream.WriteString(u"");
        stream.WriteInt(1);
        stream.WriteInt(3);
        stream.WriteInt(1); // prefix flag
        stream.WriteInt(1); // sort preset: descending
    });
    // Image type 3 would give 1 in a 1000 or 1001 record. Here the property text says 0, and the
    // stored value wins.
    EXPECT_EQ(spScheme->GetProperties().GetInt(kSchemeBidirectionalFiltering, -1), 0);
    ASSERT_EQ(spScheme->GetCategories().GetCount(), 1);
    const CBrowserCategory* pCategory = spScheme->GetCategory(0);
    EXPECT_EQ(pCategory->GetPrefixFlag(), 1);
    EXPECT_EQ(pCategory->GetSort().GetString(), u"[Name]-d");
    // A field that cannot group drops the stored grouping.
    EXPECT_FALSE(pCategory->GetGrouping());
    // A scheme the user named "Empty" keeps that name although it has categories.
    EXPECT_EQ(spScheme->GetStoredName(), u"Empty");
}

TEST_F(CBrowserSchemeTest, DamagedCategoryCountThrows)
{
    EXPECT_THROW(LoadRecord([&](CMediaFileIOSave& stream) {
                     WriteOldRecord(stream, 1001, 1, 0);
                     // The category count comes right after the fixed fields. A negative one must
                     // raise an exception rather than pass for an empty list.
                     stream.WriteInt(-1);
                 }),
                 CFileException);
}

// With sorting requested, the search gets "~sort=default" unless it already names a sort. Without
// it, only a default sort is cut off: "[Genre]=Jazz ~sort=default" becomes "[Genre]=Jazz", while
// "~sort=[Album]-d" stays in both forms. An empty search gains no leading blank.
TEST_F(CBrowserSchemeTest, ExtraSearchWithAndWithoutSort)
{
    struct SCase {
        const char16_t* pszStored;
        const char16_t* pszWithSort;
        const char16_t* pszWithoutSort;
    };
    const SCase kCases[] = {
        {u"", u"~sort=default", u""},
        {u"[Genre]=Jazz", u"[Genre]=Jazz ~sort=default", u"[Genre]=Jazz"},
        {u"[Genre]=Jazz ~sort=[Album]-d", u"[Genre]=Jazz ~sort=[Album]-d", u"[Genre]=Jazz ~sort=[Album]-d"},
        {u"[Genre]=Jazz ~sort=default", u"[Genre]=Jazz ~sort=default", u"[Genre]=Jazz"},
        {u"~sort=default", u"~sort=default", u""},
    };
    auto spScheme = NewScheme();
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszStored).ToUtf8());
        spScheme->GetProperties().SetString(kSchemeExtraSearch, c.pszStored);
        EXPECT_EQ(spScheme->GetExtraSearch(true), c.pszWithSort);
        EXPECT_EQ(spScheme->GetExtraSearch(false), c.pszWithoutSort);
    }
}

// A scheme keeps its sorting as a "~sort=" clause inside the extra search property, so replacing
// that text also replaces the sorting.
TEST_F(CBrowserSchemeTest, SortingTravelsInTheExtraSearch)
{
    auto spScheme = NewScheme();
    spScheme->GetProperties().SetString(kSchemeExtraSearch, u"[Genre]=Jazz");
    CSortInfo sort(&Db());
    sort.SetFromString(u"[Album]-d,[Artist]");
    // Cleared first, so that a set flag afterwards can only come from SetSorting.
    Db().GetBSDB()->SetDirty(false);

    spScheme->SetSorting(sort.SaveToString());
    EXPECT_TRUE(Db().GetBSDB()->IsDirty());
    EXPECT_EQ(spScheme->GetProperties().GetString(kSchemeExtraSearch), u"[Genre]=Jazz ~sort=[Album]-d,[Artist]");
    EXPECT_EQ(SortTextFromColumnText(&Db(), spScheme->GetSorting()), u"[Album]-d,[Artist]");

    spScheme->GetProperties().SetString(kSchemeExtraSearch, u"");
    EXPECT_EQ(SortTextFromColumnText(&Db(), spScheme->GetSorting()), u"default");
}

// Equality compares properties and categories, including a category's sort, but not name, ID or
// parent ID.
TEST_F(CBrowserSchemeTest, EqualityAndCopies)
{
    auto spScheme = NewScheme();
    spScheme->SetName(u"One");
    spScheme->SetID(1);
    AddFieldCategory(*spScheme, u"Genre");
    spScheme->GetProperties().SetString(kSchemeExtraSearch, u"[Genre]=Jazz");

    auto spCopy = MakeRef<CBrowserScheme>(spScheme);
    EXPECT_EQ(spCopy->GetName(), u"One");
    EXPECT_EQ(spCopy->GetID(), 1);
    spCopy->SetName(u"Two");
    spCopy->SetID(2);
    spCopy->SetParentID(1);
    EXPECT_TRUE(spCopy->IsEqual(*spScheme));

    spCopy->GetProperties().SetInt(kSchemeHidden, 1);
    EXPECT_FALSE(spCopy->IsEqual(*spScheme));
    // Assigning must also drop the hidden property, which the source does not have, or the two
    // would still differ.
    spCopy->Assign(spScheme);
    EXPECT_TRUE(spCopy->IsEqual(*spScheme));
    spCopy->GetCategory(0)->SetSortPreset(1);
    EXPECT_FALSE(spCopy->IsEqual(*spScheme));

    // Without the name, the copy stays automatic; the categories are copies, not shared.
    auto spOther = NewScheme();
    // With both flags false, neither the name nor the ID comes along. The new scheme therefore
    // names itself "Genre" after the copied category and keeps ID 0.
    spOther->CopyFrom(*spScheme, false, false);
    EXPECT_EQ(spOther->GetName(), u"Genre");
    EXPECT_EQ(spOther->GetID(), 0);
    EXPECT_NE(spOther->GetCategory(0), spScheme->GetCategory(0));

    spOther->Reset();
    EXPECT_TRUE(spOther->GetCategories().IsEmpty());
    EXPECT_EQ(spOther->GetProperties().GetCount(), 0);
}

// The sort key is the sort mode, the image type less one and the name, with both numbers padded to
// four digits so that text order follows number order. Type 3 gives "2000-0002-Name", where 2000
// stands in for a sort mode that was not set. Types 0 and 42 have no image of their own and get
// 9999, which puts them last.
TEST_F(CBrowserSchemeTest, SortKeysAndImages)
{
    struct SCase {
        int nImageType;
        const char16_t* pszImage;
        const char16_t* pszKey;
    };
    const SCase kCases[] = {
        {1, u"BrowserSchemeGroup", u"2000-0000-Name"},
        {3, u"MediaTypeImage", u"2000-0002-Name"},
        {7, u"TVTuner", u"2000-0006-Name"},
        {0, u"BrowserScheme", u"2000-9999-Name"},
        {42, u"BrowserScheme", u"2000-9999-Name"},
    };
    auto spScheme = NewScheme();
    spScheme->SetName(u"Name");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nImageType);
        spScheme->GetProperties().SetInt(kSchemeImageType, c.nImageType);
        EXPECT_EQ(spScheme->GetImageName(), c.pszImage);
        EXPECT_EQ(spScheme->GetSortKey(), c.pszKey);
    }
    // The image type is still 42 from the last case, hence 9999. Mode 5 is padded to "0005" and so
    // sorts before the default 2000.
    spScheme->GetProperties().SetInt(kSchemeSortMode, 5);
    EXPECT_EQ(spScheme->GetSortKey(), u"0005-9999-Name");
}

} // namespace
