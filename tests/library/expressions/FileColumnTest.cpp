/*
 * Tests the columns a file list reads, sorts, writes and saves through: over a library field, a
 * formula, a property of the record, a property of the list entry, and the entry's sequence
 * number. A column can be read as soon as it is built, but a field column compares numbers only
 * between BeginUse and EndUse. Reads take a record, a list entry or both, and either may be null.
 * SetValue returns 1 or 0, and its first argument asks for that answer without writing. The tests
 * share the fixture's database and common fields, and build their own records, columns and
 * entries.
 */
#include "library/expressions/FileColumn.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/support/LibraryTest.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Plain UTF-8 strings in a vector let a whole result be compared with a braced list in one check,
// order and count included.
std::vector<std::string> ToUtf8(const CWStringArray& a)
{
    std::vector<std::string> v;
    for (int i = 0; i < a.GetCount(); ++i)
        v.push_back(a[i].ToUtf8());
    return v;
}

// Adds the common fields but no record, so a test creates the records it needs. Fields beyond the
// common ones, such as "Disc #" or "Mood", are added by the test that uses them.
class FileColumnTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
    }

    // Each call adds a new record, so three calls give three files to compare. A refused SetString
    // is reported as a failure, but the record is still returned.
    CMediaFile* RecordWith(const CWString& strField, const CWString& strValue)
    {
        CMediaFile* pFile = AddRecord();
        EXPECT_TRUE(pFile->SetString(strField, strValue, false));
        return pFile;
    }

    // The order a bound field column decides for two files, or "none".
    std::string Decide(CFieldColumn& column, CMediaFile* pA, CMediaFile* pB, bool bAscending)
    {
        // No case expects 99, so a CompareFiles that returns true without setting the result shows
        // up as "99" instead of passing by chance.
        int nResult = 99;
        if (!column.CompareFiles(pA, pB, bAscending, &nResult))
            return "none";
        return std::to_string(nResult);
    }
};

// Each part is written as (length:text), so Artist becomes (6:Artist). After the leading 1002 come
// the name, the display name and the value kind. The next part is 0 when no properties are saved
// and 1 when this one property follows as a name and a value.
TEST_F(FileColumnTest, FieldColumnTextFormIsExact)
{
    CFieldColumn column(&Db(), u"artist");
    EXPECT_EQ(CWString(u"(4:1002)(6:Artist)(6:Artist)(1:1)(1:0)"), column.SaveToString(true))
        << "the field's own spelling is kept";

    // The property is written only when SaveToString gets true. With false the text is the same as
    // before the property was set.
    column.SetString(u"Sort Descending", u"1");
    EXPECT_EQ(CWString(u"(4:1002)(6:Artist)(6:Artist)(1:1)(1:0)"), column.SaveToString(false));
    EXPECT_EQ(CWString(u"(4:1002)(6:Artist)(6:Artist)(1:1)(1:1)(15:Sort Descending)(1:1)"), column.SaveToString(true));
}

// LoadFromString returns true even for text it cannot use, so the return value does not tell a
// caller that the column was reset. The names, the value kind and the properties have to be
// checked instead.
TEST_F(FileColumnTest, LoadingAnotherFormatLeavesTheColumnEmpty)
{
    const char16_t* const kTexts[] = {
        u"",
        u"garbage",
        u"(4:1001)(6:Artist)(6:Artist)(1:2)(1:0)",
        u"(6:Artist)(6:Artist)(1:2)(1:0)",
    };
    for (const char16_t* pszText : kTexts) {
        // The column starts with names, a property and kind 2, so that the fall back to empty
        // names, no properties and kind 1 can be seen.
        CFilePropertyColumn column(&Db(), u"Name", u"Title", 2);
        column.SetString(u"Sort Descending", u"1");
        EXPECT_TRUE(column.LoadFromString(pszText));
        EXPECT_TRUE(column.GetNameText().IsEmpty()) << CWString(pszText).ToUtf8();
        EXPECT_TRUE(column.GetDisplayName().IsEmpty());
        EXPECT_EQ(1, column.GetValueKind());
        EXPECT_EQ(0, column.GetCount()) << "properties are dropped too";
    }
}

// When the named field exists, its own spelling, display name and kind replace the saved ones:
// ARTIST, Old and 8 become Artist, Artist and 1. Saved properties are kept. When the field is
// missing, the saved values stand, and GetField returns null.
TEST_F(FileColumnTest, FieldColumnLoadRefreshesAnExistingFieldAndKeepsOtherNames)
{
    CFieldColumn column(&Db(), CWString());
    column.LoadFromString(u"(4:1002)(6:ARTIST)(3:Old)(1:8)(1:1)(15:Sort Descending)(1:1)");
    EXPECT_EQ(CWString(u"Artist"), column.GetNameText());
    EXPECT_EQ(CWString(u"Artist"), column.GetDisplayName());
    EXPECT_EQ(1, column.GetValueKind());
    EXPECT_EQ(CWString(u"1"), column.GetString(u"Sort Descending"));

    // The same column is loaded a second time, so nothing of the first field may remain in its
    // names, kind or field pointer.
    column.LoadFromString(u"(4:1002)(4:Gone)(5:Title)(1:2)(1:0)");
    EXPECT_EQ(CWString(u"Gone"), column.GetNameText());
    EXPECT_EQ(CWString(u"Title"), column.GetDisplayName());
    EXPECT_EQ(2, column.GetValueKind());
    EXPECT_EQ(nullptr, column.GetField());
}

// The unknown name is not kept, and the column falls back to kind 1. It still answers as a field
// column when asked with an empty name, so code that needs the field has to check GetField for
// null. A test write is refused because there is no field to take the value.
TEST_F(FileColumnTest, FieldColumnOfAMissingFieldIsEmptyAndInvalid)
{
    CFieldColumn column(&Db(), u"No Such Field");
    EXPECT_TRUE(column.GetNameText().IsEmpty());
    EXPECT_TRUE(column.GetDisplayName().IsEmpty());
    EXPECT_EQ(1, column.GetValueKind());
    EXPECT_TRUE(column.IsFieldColumn(CWString()));
    EXPECT_EQ(nullptr, column.GetField());
    EXPECT_EQ(0, column.SetValue(true, u"x", nullptr, nullptr));
}

// A formula column uses its expression as its name, so GetName returns [Artist] and not the title
// Who. GetName can be called with a null column and then gives an empty text. Names are matched
// without regard to case, and a column answers only for its own kind, even when the name fits.
TEST_F(FileColumnTest, NamesAndIdentityByKind)
{
    CFieldColumn field(&Db(), u"Album");
    CFormulaColumn formula(&Db(), u"[Artist]", u"Who");
    CFilePropertyColumn property(&Db(), u"Cover", CWString(), 1);

    EXPECT_EQ(CWString(u"Album"), CFileColumn::GetName(&field, true));
    EXPECT_TRUE(CFileColumn::GetName(&formula, true).IsEmpty()) << "only field columns with bFieldOnly";
    EXPECT_EQ(CWString(u"[Artist]"), CFileColumn::GetName(&formula, false));
    EXPECT_TRUE(CFileColumn::GetName(nullptr, false).IsEmpty());

    EXPECT_TRUE(field.IsFieldColumn(u"ALBUM"));
    EXPECT_FALSE(field.IsFieldColumn(u"Artist"));
    EXPECT_FALSE(field.IsPropertyColumn(u"Album"));
    EXPECT_FALSE(formula.IsFieldColumn(CWString()));
    EXPECT_TRUE(property.IsPropertyColumn(u"cover"));
    EXPECT_FALSE(property.IsFieldColumn(CWString()));
    EXPECT_EQ(CWString(u"Cover"), property.GetDisplayName()) << "an empty display name takes the property name";
    EXPECT_EQ(Fields().FindField(u"Album"), field.GetField());
}

TEST_F(FileColumnTest, FieldColumnReadsTheRecordBoundOrNot)
{
    CMediaFile* pFile = RecordWith(u"Artist", u"Miles");
    CFieldColumn column(&Db(), u"Artist");
    // Starting from a filled string shows that GetSortText clears its output when there is no
    // file, rather than leaving the caller's old text in place.
    CWString strValue = u"stale";
    column.GetSortText(strValue, nullptr, nullptr, 0);
    EXPECT_TRUE(strValue.IsEmpty()) << "no file, no value";

    column.GetSortText(strValue, pFile, nullptr, 0);
    EXPECT_EQ(CWString(u"Miles"), strValue);
    // Binding must not change what is read: the same text has to come back before and after
    // BeginUse.
    column.BeginUse();
    column.GetSortText(strValue, pFile, nullptr, 0);
    EXPECT_EQ(CWString(u"Miles"), strValue);
    column.EndUse();
}

// A bound number column decides the order only when both numbers are non-zero; otherwise it
// returns false and leaves the order open. The "Disc #" column differs: a 0 or a missing file
// counts as disc 1, so it can decide for those too.
TEST_F(FileColumnTest, NumericCompareOnlyDecidesForNonZeroNumbers)
{
    AddField(u"Disc #", TypeInteger);
    CMediaFile* p0 = RecordWith(u"Track #", u"0");
    CMediaFile* p2 = RecordWith(u"Track #", u"2");
    // As plain text "10" sorts before "2", so the result -1 for 2 against 10 shows that numbers
    // are being compared.
    CMediaFile* p10 = RecordWith(u"Track #", u"10");
    p0->SetString(u"Disc #", u"0", false);
    p2->SetString(u"Disc #", u"1", false);
    p10->SetString(u"Disc #", u"2", false);

    CFieldColumn track(&Db(), u"Track #");
    CFieldColumn disc(&Db(), u"Disc #");
    // The table below rests on these two kinds, so the test stops here if either is different.
    ASSERT_EQ(2, track.GetValueKind());
    ASSERT_EQ(6, disc.GetValueKind());
    EXPECT_EQ("none", Decide(track, p2, p10, true)) << "unbound columns leave it to the texts";

    track.BeginUse();
    disc.BeginUse();
    struct Case {
        CFieldColumn* pColumn;
        CMediaFile* pA;
        CMediaFile* pB;
        bool bAscending;
        const char* pszExpected;
    };
    // In the last row the missing file counts as disc 1 against disc 2. That would be -1
    // ascending, and the descending order turns it into 1. With p0 against p2, both sides count as
    // disc 1 and the result is 0.
    const Case kCases[] = {
        {&track, p2, p10, true, "-1"},       {&track, p2, p10, false, "1"},
        {&track, p10, p10, true, "0"},       {&track, p0, p10, true, "none"},
        {&track, p2, nullptr, true, "none"}, {&disc, p0, p2, true, "0"}, // no disc number is disc 1
        {&disc, p2, p10, true, "-1"},        {&disc, p10, p0, true, "1"},
        {&disc, nullptr, p10, false, "1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.pszExpected, Decide(*c.pColumn, c.pA, c.pB, c.bAscending))
            << c.pColumn->GetNameText().ToUtf8() << " " << (c.pA ? c.pA->GetKey() : 0) << " vs "
            << (c.pB ? c.pB->GetKey() : 0);

    // Being bound is not enough: a column over a text field still leaves the decision open.
    CFieldColumn text(&Db(), u"Artist");
    text.BeginUse();
    EXPECT_EQ("none", Decide(text, p2, p10, true));
    track.EndUse();
    EXPECT_EQ("none", Decide(track, p2, p10, true)) << "EndUse unbinds";
}

// A value may be a small XML holder with one text to show and another to sort by. Modes 0 and 1
// give Text, and mode 2 gives SortData, or Text when there is no SortData. Adding 0x100 returns
// the holder's XML untouched. A value that is not a holder passes through as it is.
TEST_F(FileColumnTest, ValueHolderShowsTextAndSortsBySortData)
{
    CXmlPropertyHolder holder;
    holder.SetString(u"Text", u"Shown");
    holder.SetString(u"SortData", u"0042");
    const CWString strHolder = holder.ToXml();
    CXmlPropertyHolder textOnly;
    textOnly.SetString(u"Text", u"Only");
    const CWString strTextOnly = textOnly.ToXml();

    struct Case {
        CWString strValue;
        int nMode;
        CWString strExpected;
    };
    const Case kCases[] = {
        {strHolder, 1, u"Shown"},
        {strHolder, 0, u"Shown"},
        {strHolder, 2, u"0042"},
        {strHolder, 0x100 | 2, strHolder},
        {strTextOnly, 2, u"Only"},
        {u"<xmlph version=broken", 1, u""}, // the prefix ignores case; a damaged holder reads empty
        {u"plain", 2, u"plain"},
    };
    CFileArrayPropertyColumn column(&Db(), u"Value", CWString(), 1);
    for (const Case& c : kCases) {
        // The entry carries the value itself and the file pointer passed below is null, so its key
        // needs no matching record.
        SMediaInfoEntry entry(1, 0);
        entry.SetValue(u"Value", c.strValue);
        CWString strOut;
        column.GetSortText(strOut, nullptr, &entry, c.nMode);
        EXPECT_EQ(c.strExpected, strOut) << c.strValue.ToUtf8() << " mode " << c.nMode;
    }

    CMediaFile* pFile = RecordWith(u"Name", strHolder);
    CFieldColumn field(&Db(), u"Name");
    CWString strOut;
    field.GetSortText(strOut, pFile, nullptr, 2);
    EXPECT_EQ(CWString(u"0042"), strOut) << "field columns unpack holders too";
}

// Kind 8 splits at semicolons, trims the space after them and drops empty parts, so "Rock;;Pop;"
// gives Rock and Pop. An empty value still gives one empty text, so callers find at least one
// value in these cases. Kind 1 keeps "Rock; Pop" whole.
TEST_F(FileColumnTest, ListKindSplitsValuesOtherKindsKeepOne)
{
    struct Case {
        int nKind;
        const char16_t* pszValue;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {8, u"Rock; Pop", {"Rock", "Pop"}},
        {8, u"Rock;;Pop;", {"Rock", "Pop"}},
        {8, u"", {""}},
        {1, u"Rock; Pop", {"Rock; Pop"}},
        {1, u"", {""}},
    };
    for (const Case& c : kCases) {
        CFileArrayPropertyColumn column(&Db(), u"Genres", CWString(), c.nKind);
        SMediaInfoEntry entry(1, 0);
        entry.SetValue(u"Genres", c.pszValue);
        CWStringArray aValues;
        // Three old values are more than any row expects, so leftovers would show if GetValues
        // appended to the array or overwrote only its first places.
        aValues.Add(u"left");
        aValues.Add(u"over");
        aValues.Add(u"values");
        column.GetValues(aValues, nullptr, &entry, 1);
        EXPECT_EQ(c.expected, ToUtf8(aValues)) << c.nKind << " " << CWString(c.pszValue).ToUtf8();
    }
}

// The sequence number shares m_nFlags with the entry's flags. Reading must mask the flags out, and
// writing must replace only the low 24 bits, or an entry would lose its current mark when it is
// renumbered.
TEST_F(FileColumnTest, SequenceColumnReadsAndWritesTheLow24Bits)
{
    CSequenceColumn column(&Db());
    EXPECT_EQ(CWString(kSequenceColumnName), column.GetNameText());
    EXPECT_EQ(2, column.GetValueKind());

    CWString strOut;
    // Without an entry the column reads "0" rather than an empty text.
    column.GetSortText(strOut, nullptr, nullptr, 2);
    EXPECT_EQ(CWString(u"0"), strOut);

    SMediaInfoEntry entry(7, kEntryCurrent | 5);
    column.GetSortText(strOut, nullptr, &entry, 2);
    EXPECT_EQ(CWString(u"5"), strOut);

    EXPECT_EQ(1, column.SetValue(true, u"99", nullptr, &entry));
    EXPECT_EQ(kEntryCurrent | 5, entry.m_nFlags) << "a test write changes nothing";
    EXPECT_EQ(1, column.SetValue(false, u"12", nullptr, &entry));
    EXPECT_EQ(kEntryCurrent | 12, entry.m_nFlags) << "the current flag stays";
    // 16777217 is 2 to the power of 24, plus 1. The part above 24 bits is cut off, which leaves 1,
    // and the current flag is not touched by the overflow.
    EXPECT_EQ(1, column.SetValue(false, u"16777217", nullptr, &entry));
    EXPECT_EQ(kEntryCurrent | 1, entry.m_nFlags) << "only 24 bits are the sequence";
    // With no entry there is nothing to store, but the write still counts as done.
    EXPECT_EQ(1, column.SetValue(false, u"12", nullptr, nullptr));
}

// Only EditCannotEdit refuses a write; the other listed edit types accept it. The answer depends
// on the field alone, so it is the same for a test write and for a real write without a file.
TEST_F(FileColumnTest, FieldColumnWritesOnlyEditableFields)
{
    struct Case {
        int nEditType;
        int nExpected;
    };
    const Case kCases[] = {
        {EditStandard, 1},   {EditClearOnly, 1}, {EditLargeValue, 1},
        {EditCannotEdit, 0}, {EditFilename, 1},  {EditFiveStars, 1},
    };
    CLibraryField* pField = AddField(u"Mood");
    for (const Case& c : kCases) {
        // The edit type is set before the column is built, so each row works with a column made
        // for that type.
        pField->m_nEditType = c.nEditType;
        CFieldColumn column(&Db(), u"Mood");
        EXPECT_EQ(c.nExpected, column.SetValue(true, u"Calm", nullptr, nullptr)) << c.nEditType;
        EXPECT_EQ(c.nExpected, column.SetValue(false, u"Calm", nullptr, nullptr)) << "no file: " << c.nEditType;
    }

    pField->m_nEditType = EditStandard;
    CMediaFile* pFile = AddRecord();
    CFieldColumn column(&Db(), u"Mood");
    EXPECT_EQ(1, column.SetValue(false, u"Calm", pFile, nullptr));
    EXPECT_EQ(CWString(u"Calm"), pFile->GetString(u"Mood"));
}

// The record holds a field and an object property that are both called Name, and the two must not
// mix. The property column reads empty while the field has a value, and writing the property
// leaves the field as it was.
TEST_F(FileColumnTest, PropertyColumnsUseTheRecordObjectAndTheEntry)
{
    CMediaFile* pFile = RecordWith(u"Name", u"Field Value");
    CFilePropertyColumn property(&Db(), u"Name", CWString(), 1);
    CWString strOut = u"stale";
    property.GetSortText(strOut, pFile, nullptr, 1);
    EXPECT_TRUE(strOut.IsEmpty()) << "a record property, not the field";
    EXPECT_EQ(1, property.SetValue(true, u"Prop", pFile, nullptr));
    // The qualified call uses the base class's own HasProperty, so it asks for the object property
    // even if the record class answers differently for fields.
    EXPECT_FALSE(pFile->CPropertyObject::HasProperty(u"Name"));
    EXPECT_EQ(1, property.SetValue(false, u"Prop", pFile, nullptr));
    property.GetSortText(strOut, pFile, nullptr, 1);
    EXPECT_EQ(CWString(u"Prop"), strOut);
    EXPECT_EQ(CWString(u"Field Value"), pFile->GetString(u"Name"));
    EXPECT_EQ(1, property.SetValue(false, u"Prop", nullptr, nullptr));

    // This column keeps its value in the list entry and not in the record. Passing the record
    // without the entry therefore reads empty, even right after a write.
    CFileArrayPropertyColumn entryValue(&Db(), u"Pick", CWString(), 1);
    SMediaInfoEntry entry(pFile->GetKey(), 0);
    EXPECT_EQ(1, entryValue.SetValue(false, u"yes", nullptr, &entry));
    entryValue.GetSortText(strOut, pFile, &entry, 1);
    EXPECT_EQ(CWString(u"yes"), strOut);
    entryValue.GetSortText(strOut, pFile, nullptr, 1);
    EXPECT_TRUE(strOut.IsEmpty()) << "no entry, no value";
    // Writing an empty text removes the value. Since Pick was the only one, m_spValues becomes
    // null, so code that uses the map must allow for that.
    EXPECT_EQ(1, entryValue.SetValue(false, CWString(), nullptr, &entry));
    EXPECT_EQ(nullptr, entry.m_spValues) << "the last value takes the map with it";
}

// The DataType tail is cut from the text and sets the kind, here 2 for [Number]. The column's name
// is then the bare expression, and a test write to it is refused.
TEST_F(FileColumnTest, FormulaColumnTakesItsDeclaredKind)
{
    CFormulaColumn column(&Db(), u"FormatDate(Year)&DataType=[Number]", u"Year");
    EXPECT_EQ(CWString(u"FormatDate(Year)"), column.GetNameText());
    EXPECT_EQ(2, column.GetValueKind());
    EXPECT_EQ(0, column.SetValue(true, u"2001", nullptr, nullptr));

    CExpression* pCompiled = column.GetExpression();
    // SetFormula takes the title first and the formula second, the reverse of the constructor. As
    // both are strings, swapping them would still compile.
    column.SetFormula(u"New Title", u"FormatDate(Year)");
    EXPECT_EQ(pCompiled, column.GetExpression()) << "the same text keeps the compiled form";
    EXPECT_EQ(CWString(u"New Title"), column.GetDisplayName());
    // New text has to reach the compiled form as well, so GetExpression must now return [Artist].
    // The kind stays 2 although this text declares none.
    column.SetFormula(u"New Title", u"[Artist]");
    EXPECT_EQ(CWString(u"[Artist]"), column.GetExpression()->GetText());
    EXPECT_EQ(2, column.GetValueKind()) << "the kind is not read again";
}

// A formula column follows the rules of the expression it holds. [Artist] - [Album] can be read
// but not written, while a formula that is just [Artist] passes the value on to the record's
// field.
TEST_F(FileColumnTest, FormulaColumnEvaluatesForTheFile)
{
    CMediaFile* pFile = RecordWith(u"Artist", u"Miles");
    pFile->SetString(u"Album", u"Kind of Blue", false);
    CFormulaColumn column(&Db(), u"[Artist] - [Album]", u"Both");
    column.BeginUse();
    CWString strOut;
    column.GetSortText(strOut, pFile, nullptr, 1);
    column.EndUse();
    EXPECT_EQ(CWString(u"Miles - Kind of Blue"), strOut);
    EXPECT_EQ(0, column.SetValue(true, u"x", pFile, nullptr)) << "two fields cannot take one value";

    CFormulaColumn artist(&Db(), u"[Artist]", u"Who");
    EXPECT_EQ(1, artist.SetValue(false, u"Coltrane", pFile, nullptr));
    EXPECT_EQ(CWString(u"Coltrane"), pFile->GetString(u"Artist"));
}

// Names are collected depth first, each one before the fields it uses. Outer leads to Loop A, then
// Loop B; Loop B's reference back to Loop A is already listed and is skipped, so Artist follows,
// then Album from Loop A and Genre from Outer. Without that check the two loop fields would call
// each other without end.
TEST_F(FileColumnTest, DependenciesFollowCalculatedFields)
{
    AddCalculatedField(u"Loop A", u"[Loop B] [Album]");
    AddCalculatedField(u"Loop B", u"[Loop A] [Artist]");
    AddCalculatedField(u"Outer", u"[Loop A] [Genre]");

    struct Case {
        // Storing functions lets different column classes share one table, and each column is
        // built only when its row runs.
        std::function<std::unique_ptr<CFileColumn>()> make;
        std::vector<std::string> expected;
    };
    HVDB* pDb = &Db();
    // In the formula row, [outer] repeats [Outer] in another case and adds nothing, and the
    // column's own title F is not listed. Columns whose values do not come from fields report a
    // single marker instead of a field name.
    const Case kCases[] = {
        {[pDb] { return std::make_unique<CFieldColumn>(pDb, u"Artist"); }, {"Artist"}},
        {[pDb] { return std::make_unique<CFieldColumn>(pDb, u"Outer"); },
         {"Outer", "Loop A", "Loop B", "Artist", "Album", "Genre"}},
        {[pDb] { return std::make_unique<CFormulaColumn>(pDb, u"[Outer][Artist][outer]", u"F"); },
         {"Outer", "Loop A", "Loop B", "Artist", "Album", "Genre"}},
        {[pDb] { return std::make_unique<CSequenceColumn>(pDb); }, {"~!% Not Cacheable ~!%"}},
        {[pDb] { return std::make_unique<CFilePropertyColumn>(pDb, u"P", u"P", 1); }, {"~!% Not Cacheable ~!%"}},
        {[pDb] { return std::make_unique<CFileArrayPropertyColumn>(pDb, u"P", u"P", 1); }, {"~!% Not Cacheable ~!%"}},
    };
    for (const Case& c : kCases) {
        std::unique_ptr<CFileColumn> pColumn = c.make();
        CWStringArray aNames;
        EXPECT_TRUE(pColumn->GetDependencies(aNames));
        EXPECT_EQ(c.expected, ToUtf8(aNames))
            << pColumn->GetKindName().ToUtf8() << " " << pColumn->GetNameText().ToUtf8();
    }
}

TEST_F(FileColumnTest, BuiltInAutoAlbumArtistDependsOnArtist)
{
    // The built-in fields must be added before the column is created, because a field column looks
    // up its field by name.
    Fields().AddBuiltInFields(MergeEverything);
    CFieldColumn column(&Db(), u"Album Artist (auto)");
    CWStringArray aNames;
    column.GetDependencies(aNames);
    // Only membership is checked, so the list may hold further names and their order does not
    // matter.
    EXPECT_TRUE(aNames.ContainsNoCase(u"Album Artist (auto)"));
    EXPECT_TRUE(aNames.ContainsNoCase(u"Artist")) << aNames.Join(u", ").ToUtf8();
}

// The source columns are put into the states a clone must not take over: the field column is bound
// and the formula has been compiled. All five kinds then go through the same checks.
TEST_F(FileColumnTest, CloneCopiesEverythingButBindingAndCompiledForm)
{
    CMediaFile* p1 = RecordWith(u"Track #", u"1");
    CMediaFile* p2 = RecordWith(u"Track #", u"2");
    auto pField = std::make_unique<CFieldColumn>(&Db(), u"Track #");
    // This binding lasts through the move into the list, since only the owning pointer changes. It
    // is ended through columns[0] on the last line.
    pField->BeginUse();
    auto pFormula = std::make_unique<CFormulaColumn>(&Db(), u"[Album]&DataType=[List]", u"Albums");
    pFormula->GetExpression();
    std::vector<std::unique_ptr<CFileColumn>> columns;
    columns.push_back(std::move(pField));
    columns.push_back(std::move(pFormula));
    columns.push_back(std::make_unique<CSequenceColumn>(&Db()));
    columns.push_back(std::make_unique<CFilePropertyColumn>(&Db(), u"P", u"Prop", 7));
    columns.push_back(std::make_unique<CFileArrayPropertyColumn>(&Db(), u"Q", u"Entry", 5));

    for (const std::unique_ptr<CFileColumn>& pColumn : columns) {
        // Values that differ from the starting ones are set first, so a clone that was merely
        // built anew would not match. User data is compared on its own because it is not among the
        // parts seen in the saved text.
        pColumn->SetUserData(1234);
        pColumn->SetString(u"Column Width", u"80");
        pColumn->SetDisplayName(u"Renamed");
        std::unique_ptr<CFileColumn> pClone = pColumn->Clone();
        EXPECT_EQ(pColumn->GetKindName(), pClone->GetKindName());
        EXPECT_EQ(pColumn->SaveToString(true), pClone->SaveToString(true)) << pColumn->GetKindName().ToUtf8();
        EXPECT_EQ(1234, pClone->GetUserData());
    }
    int nResult = 0;
    // Tracks 1 and 2 are both non-zero, so a bound column does decide their order. The clone's
    // false can therefore only mean that it is not bound.
    EXPECT_TRUE(columns[0]->CompareFiles(p1, p2, true, &nResult));
    EXPECT_FALSE(columns[0]->Clone()->CompareFiles(p1, p2, true, &nResult)) << "a clone is unbound";
    columns[0]->EndUse();
}

} // namespace
