/*
 * Checks the description of a sort order: a list of columns with directions, plus properties for
 * special orders such as random. It has two text forms. The short sort text names fields and marks
 * descending ones with "-d", but leaves formula columns out; the counted column text carries
 * columns and properties in full and is what saving, loading and the copy checks rely on. Names
 * are resolved against the test library, so the fields added during set-up decide what is
 * recognised. The later tests cover the column array itself: positions, lookup by name,
 * duplicates, copying and sorting.
 */
#include "library/search/SortInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/support/LibraryTest.h"

namespace {

// Gives the tests a library with the fields they sort by, along with short ways to make columns
// and descriptions.
class CSortInfoTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        // The base has to set up the library first, because the fields below are added to it.
        CLibraryTest::SetUp();
        AddCommonFields();
        // "Sub" stands beside "Sub-Genre" on purpose: the text "[Sub-Genre]" is cut at its dash,
        // and the shorter name must then find a field of its own.
        for (const char16_t* pszName :
             {u"Rating", u"Sub", u"Sub-Genre", u"Media Type", u"Album Artist (auto)", u"Disc #", u"Date"})
            AddField(pszName);
    }

    CFileColumnFactory& Factory() { return *Db().GetColumnFactory(); }
    // The caller owns the new column. Tests either hand the pointer to InsertColumn or lend it
    // with get() for a comparison, in which case the temporary lives until the call has returned.
    std::unique_ptr<CFileColumn> Field(const CWString& strName) { return Factory().CreateFieldColumn(strName); }

    // Starts from a new description, so nothing from an earlier text can show up. The result is
    // normalised: names come back in brackets and in the library's spelling, as "artist" becomes
    // "[Artist]".
    CWString RoundTrip(const CWString& strSortText)
    {
        CSortInfo sortInfo(&Db());
        sortInfo.SetFromString(strSortText);
        return sortInfo.GetString();
    }

    // Artist ascending, Album descending, the sequence column, a formula and a property of
    // the array: every kind of content the column-array text carries.
    void FillMixed(CSortInfo& sortInfo)
    {
        sortInfo.AddFieldColumn(u"Artist", false);
        sortInfo.AddFieldColumn(u"Album", true);
        // An index of -1 appends, so the columns get the positions 0 to 3 in the order written
        // here; the direction checks after loading count on that.
        sortInfo.InsertColumn(-1, Factory().CreateSequenceColumn(), false);
        sortInfo.InsertColumn(-1, Factory().CreateFormulaColumn(u"[Genre]", u"Just Genre"), true);
        sortInfo.SetString(u"Extra", u"kept");
    }
};

} // namespace

// The text is split at commas, and in each part the dash separates the name from the direction.
// Parts naming no known field are dropped without failing the rest.
TEST_F(CSortInfoTest, SortTextReadsBackColumnsAndDirections)
{
    struct SCase {
        const char16_t* szText;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // In "[Sub-Genre]" the part after the dash is "Genre]", which holds no d, so the column is
    // ascending; in "Rating-desc" the d makes it descending. Random and default count as special
    // orders when they are the whole text, not inside a list.
    const SCase kCases[] = {
        {u"[Artist],[Album]-d", u"[Artist],[Album]-d", "two columns, the second descending"},
        {u"RANDOM", u"random", "random in any case"},
        {u"[Default]", u"default", "default in brackets"},
        {u"random,[Name]", u"[Name]", "random inside a list is no field"},
        {u"[Rating]-d", u"[Rating]-d", "-d is descending"},
        {u"Rating-desc", u"[Rating]-d", "a d anywhere after the dash"},
        {u"[Rating]-a", u"[Rating]", "-a is ascending"},
        {u"[Sub-Genre]", u"[Sub]", "a dash ends the name"},
        {u"seq,[Sequence]-D", u"[Sequence],[Sequence]-d", "the sequence column by both names"},
        {u" \"artist\" ,[No Such Field]-d, [album]-D", u"[Artist],[Album]-d", "trimmed, unknown dropped"},
        {u"", u"", "empty"},
        {u"[Nothing],[Either]", u"", "nothing recognised"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), RoundTrip(c.szText));
    }
}

// Random and default are kept as properties and add no column, so a description can have a special
// order and a column count of 0.
TEST_F(CSortInfoTest, SpecialOrdersAreProperties)
{
    CSortInfo sortInfo(&Db());
    sortInfo.SetFromString(u"[RANDOM]");
    EXPECT_TRUE(sortInfo.IsShuffle());
    EXPECT_EQ(0, sortInfo.GetColumnCount());

    sortInfo.SetFromString(u"default");
    // Reading a new text clears the flag set by the one before; without that, the shuffle flag
    // would still decide the written text.
    EXPECT_FALSE(sortInfo.IsShuffle());
    EXPECT_TRUE(sortInfo.IsDefault());

    // The special order wins over columns.
    sortInfo.SetFromString(u"[Artist]");
    // The flag is set after the text is read, since reading a text resets it. Now columns and flag
    // are both present, and GetString must look at the flag first.
    sortInfo.SetInt(kSortShuffle, 1);
    EXPECT_EQ(CWString(u"random"), sortInfo.GetString());
}

// A library may have a field with the same name as the built-in sequence column. The field then
// wins for "[Sequence]", and the short name "seq" still reaches the built-in column.
TEST_F(CSortInfoTest, LibraryFieldNamedSequenceTakesPrecedence)
{
    AddField(u"Sequence");
    CSortInfo sortInfo(&Db());
    sortInfo.SetFromString(u"[Sequence],seq");
    ASSERT_EQ(2, sortInfo.GetColumnCount());
    EXPECT_EQ(CWString(u"Field"), sortInfo.GetColumn(0)->GetKindName());
    EXPECT_EQ(CWString(u"Sequence"), sortInfo.GetColumn(1)->GetKindName());
}

// A preset starts from nothing: earlier columns and special orders go, even when the number names
// no preset, as with 3 and -1.
TEST_F(CSortInfoTest, PresetsReplaceTheDescription)
{
    struct SCase {
        int nPreset;
        const char16_t* szExpected;
    };
    const SCase kCases[] = {
        {0, u"[Media Type],[Album Artist (auto)],[Album],[Disc #],[Track #],[Name]"},
        {1, u"[Album Artist (auto)],[Album],[Disc #],[Track #],[Name]"},
        {2, u"[Date],[Name]"},
        {5, u"[Name]"},
        {6, u"[Sequence]"},
        {8, u"[Date]-d"},
        {3, u""},
        {-1, u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nPreset);
        CSortInfo sortInfo(&Db());
        // The shuffle flag and the Genre column are put in first so that leftovers would show in
        // the result. The flag alone would turn the written text into "random".
        sortInfo.SetFromString(u"random");
        sortInfo.AddFieldColumn(u"Genre", true);
        sortInfo.SetPreset(c.nPreset);
        EXPECT_EQ(CWString(c.szExpected), sortInfo.GetString());
        EXPECT_FALSE(sortInfo.IsShuffle());
    }
    CSortInfo empty(&Db());
    empty.SetInt(kSortDefault, 1);
    empty.SetPreset(3);
    EXPECT_EQ(0, empty.GetColumnCount());
    // The default flag is a property and adds no column, so the column count alone would not show
    // whether it was cleared.
    EXPECT_EQ(0, empty.GetCount());
}

TEST_F(CSortInfoTest, ColumnTextHasTheCountedTokenLayout)
{
    CSortInfo sortInfo(&Db());
    sortInfo.AddFieldColumn(u"Artist", false);
    // Tokens have the form "(length:content)" and can be nested. First come version 3, one column
    // and its kind "Field"; then the column's data, whose inner tokens take 8 + 10 + 10 + 5 + 5 =
    // 38 characters; last the properties, here the five characters "(1:0)". Changing the content
    // of an inner token can change the outer length too.
    EXPECT_EQ(CWString(u"(1:3)(1:1)(5:Field)(38:(4:1002)(6:Artist)(6:Artist)(1:1)(1:0))(5:(1:0))"),
              sortInfo.SaveToString());
}

// Saving the loaded description must give the same text again, which covers columns, directions
// and properties in one comparison.
TEST_F(CSortInfoTest, ColumnTextRoundTripsEveryKindAndDirection)
{
    CSortInfo original(&Db());
    FillMixed(original);
    const CWString strText = original.SaveToString();

    CSortInfo loaded(&Db());
    int nVersion = 0;
    ASSERT_TRUE(loaded.LoadFromString(strText, &nVersion));
    EXPECT_EQ(3, nVersion);
    EXPECT_EQ(strText, loaded.SaveToString());
    ASSERT_EQ(4, loaded.GetColumnCount());
    EXPECT_EQ(CWString(u"Formula"), loaded.GetColumn(3)->GetKindName());
    // The cast reaches the base class's GetString, which takes a property name; CSortInfo's own
    // GetString without arguments hides it.
    EXPECT_EQ(CWString(u"kept"), static_cast<const CPropertyObject&>(loaded).GetString(u"Extra"));

    // The directions are asked for between BeginSort and EndSort.
    ASSERT_TRUE(loaded.BeginSort());
    EXPECT_TRUE(loaded.IsAscending(0));
    EXPECT_FALSE(loaded.IsAscending(1));
    EXPECT_TRUE(loaded.IsAscending(2));
    EXPECT_FALSE(loaded.IsAscending(3));
    EXPECT_TRUE(loaded.EndSort());

    // The formula writes nothing into the sort text.
    EXPECT_EQ(CWString(u"[Artist],[Album]-d,[Sequence]"), SortTextFromColumnText(&Db(), strText));
}

// Older texts of version 2 must stay loadable. They are read with the same layout and saved as
// version 3.
TEST_F(CSortInfoTest, VersionTwoTextReadsAsVersionThree)
{
    CSortInfo original(&Db());
    FillMixed(original);
    const CWString strText = original.SaveToString();
    // Guards the cut in the next step: dropping five characters is right only if the text starts
    // with exactly "(1:3)".
    ASSERT_TRUE(strText.StartsWith(u"(1:3)", ECase::Sensitive));
    const CWString strVersionTwo = CWString(u"(1:2)") + strText.MidFrom(5);

    CSortInfo loaded(&Db());
    int nVersion = 0;
    ASSERT_TRUE(loaded.LoadFromString(strVersionTwo, &nVersion));
    // The reported version is the one found in the text, not the one that saving would write.
    EXPECT_EQ(2, nVersion);
    EXPECT_EQ(strText, loaded.SaveToString());
}

// A failed load must not leave the old content or half of the new one behind. With the damaged
// tail a whole valid column comes before the error, and still no column remains.
TEST_F(CSortInfoTest, UnreadableColumnTextsLeaveAnEmptyDescription)
{
    struct SCase {
        const char16_t* szText;
        bool bLoaded;
        int nVersion;
        int nColumns;
        const char* szWhy;
    };
    // The version is -1 if no version token could be read and otherwise the number found, even
    // when loading fails later. An unknown column kind or absent properties do not make the load
    // fail.
    const SCase kCases[] = {
        {u"", false, -1, 0, "empty text"},
        {u"(1:4)(1:0)(5:(1:0))", false, 4, 0, "unknown version"},
        {u"Artist", false, -1, 0, "no counted token"},
        {u"(1:3)(10:2000000000)", false, 3, 0, "a count the text does not hold"},
        {u"(1:3)(1:1)(5:Field)(38:(4:1002)(6:Artist)(6:Artist)(1:1)(1:0))junk", false, 3, 0, "damaged tail"},
        {u"(1:3)(1:1)(4:Nope)(0:)(5:(1:0))", true, 3, 0, "a kind the factory does not make is dropped"},
        {u"(1:3)(1:1)(5:Field)(38:(4:1002)(6:Artist)(6:Artist)(1:1)(1:0))", true, 3, 1, "no properties token"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSortInfo sortInfo(&Db());
        // The old column and flag are there to be cleared, and 99 is a value no case expects, so
        // an untouched version number would be noticed.
        sortInfo.AddFieldColumn(u"Album", false);
        sortInfo.SetInt(kSortShuffle, 1);
        int nVersion = 99;
        EXPECT_EQ(c.bLoaded, sortInfo.LoadFromString(c.szText, &nVersion));
        EXPECT_EQ(c.nVersion, nVersion);
        EXPECT_EQ(c.nColumns, sortInfo.GetColumnCount());
        EXPECT_FALSE(sortInfo.IsShuffle());
    }
}

// The same name may occur twice. The lookup by name ignores case, answers with the later position,
// and has to stay right as columns are inserted and removed.
TEST_F(CSortInfoTest, SameNameTwiceKeepsBothAndFindsTheLater)
{
    CFileColumnArray columns(&Db());
    EXPECT_EQ(0, columns.InsertColumn(-1, Field(u"Artist"), false));
    // An index past the end appends: with one column present, 7 becomes position 1.
    EXPECT_EQ(1, columns.InsertColumn(7, Field(u"Artist"), true));
    // Inserting at the front moves both Artist columns up, to 1 and 2. The lookup must follow, or
    // it would still answer 1.
    EXPECT_EQ(0, columns.InsertColumn(0, Field(u"Album"), false));
    ASSERT_EQ(3, columns.GetColumnCount());
    EXPECT_EQ(2, columns.IndexOfColumnName(u"ARTIST"));
    EXPECT_EQ(1, columns.GetColumn(2)->GetInt(kSortDescending));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Genre"));

    // Removing the indexed one leaves the other findable.
    EXPECT_TRUE(columns.RemoveColumn(2));
    EXPECT_EQ(1, columns.IndexOfColumnName(u"Artist"));
    // Two columns are left, so index 2 is now out of range; the call reports false and changes
    // nothing.
    EXPECT_FALSE(columns.RemoveColumn(2));
    EXPECT_FALSE(columns.RemoveColumn(-1));
    EXPECT_TRUE(columns.RemoveColumn(1));
    EXPECT_EQ(-1, columns.IndexOfColumnName(u"Artist"));
    EXPECT_EQ(0, columns.IndexOfColumnName(u"album"));
}

// Equality goes by what a column shows. The Album column made for the question is a separate
// object without the stored one's descending mark, yet it matches.
TEST_F(CSortInfoTest, EqualColumnIgnoresDirection)
{
    CFileColumnArray columns(&Db());
    columns.InsertColumn(-1, Field(u"Artist"), false);
    columns.InsertColumn(-1, Field(u"Album"), true);
    EXPECT_EQ(1, columns.IndexOfEqualColumn(Field(u"Album").get()));
    EXPECT_EQ(-1, columns.IndexOfEqualColumn(Field(u"Genre").get()));
    EXPECT_EQ(-1, columns.IndexOfEqualColumn(nullptr));
}

// The first column of a name stays and later ones go, whatever their case or direction: "artist"
// descending gives way to "Artist" ascending. The rule covers the sequence column as well.
TEST_F(CSortInfoTest, RemovesMissingFieldsAndRepeatedNames)
{
    CSortInfo sortInfo(&Db());
    sortInfo.AddFieldColumn(u"Artist", false);
    sortInfo.AddFieldColumn(u"No Such Field", false);
    sortInfo.AddFieldColumn(u"artist", true);
    sortInfo.InsertColumn(-1, Factory().CreateSequenceColumn(), false);
    sortInfo.AddFieldColumn(u"Album", false);
    sortInfo.InsertColumn(-1, Factory().CreateSequenceColumn(), true);
    sortInfo.RemoveInvalidAndDuplicateColumns();
    EXPECT_EQ(CWString(u"[Artist],[Sequence],[Album]"), sortInfo.GetString());
}

TEST_F(CSortInfoTest, CopyFromClonesColumnsAndProperties)
{
    CSortInfo original(&Db());
    FillMixed(original);
    // The copy starts without a database and with a column of its own. Copying must take over the
    // source's database and leave nothing of the old content.
    CSortInfo copy(nullptr);
    copy.AddFieldColumn(u"Genre", false);
    copy.CopyFrom(&original);
    EXPECT_EQ(&Db(), copy.GetDatabase());
    EXPECT_EQ(original.SaveToString(), copy.SaveToString());
    // Different pointers show that columns are cloned; with shared ones, changing or destroying
    // one description would affect the other.
    EXPECT_NE(original.GetColumn(0), copy.GetColumn(0));
    EXPECT_EQ(1, copy.IndexOfColumnName(u"Album"));

    // Copying onto itself must not clear the target before reading the source, as both are the
    // same object. A null source empties columns and properties.
    copy.CopyFrom(&copy);
    EXPECT_EQ(4, copy.GetColumnCount());
    copy.CopyFrom(nullptr);
    EXPECT_EQ(0, copy.GetColumnCount());
    EXPECT_EQ(0, copy.GetCount());
}

// A plain comparison of character codes would put the lower-case "album" behind "Track #".
TEST_F(CSortInfoTest, SortColumnsByNameIgnoresCase)
{
    CFileColumnArray columns(&Db());
    for (const char16_t* pszName : {u"Track #", u"Genre", u"album", u"Artist", u"Name"})
        columns.InsertColumn(-1, Field(pszName), false);
    columns.SortColumnsByName();
    CWString strOrder;
    for (int i = 0; i < columns.GetColumnCount(); ++i)
        strOrder += CFileColumn::GetName(columns.GetColumn(i), false) + u";";
    EXPECT_EQ(CWString(u"Album;Artist;Genre;Name;Track #;"), strOrder);
    // Sorting moves the columns, so the lookup by name must be brought up to date: Name was
    // inserted last, at 4, and is now found at 3.
    EXPECT_EQ(3, columns.IndexOfColumnName(u"name"));
}
