/*
 * Builds small libraries and checks which values a field offers for choosing. The tests add
 * records, name some of them as the edited files by their keys, and compare the text list that
 * comes back, entry by entry. Values of edited files that differ from one another form a first
 * part, set off by a separator from the library's other values. The same list is then reached
 * through the two routines around it, the collector that skips values already seen and the filler
 * of a combo. The tools module has to be loaded before the choices are built, because the sorts
 * depend on it.
 */
#include "library/fields/ValueChoices.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/StringMaps.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/support/LibraryTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"

namespace {

using CFieldValues = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// Compared as an ordinary entry of the result, standing between the values of the edited files and
// the rest.
constexpr char16_t kSeparator[] = u"-------------------------";

std::vector<CWString> ChoicesOf(const CWStringArray& aTexts)
{
    return std::vector<CWString>(aTexts.begin(), aTexts.end());
}

class CValueChoicesTest : public CLibraryTest {
protected:
    // The typed comparisons of the sorts are the tools module's.
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // Reset before loading, so the load does not build on a module state left by an earlier
        // test.
        CToolsModule::ResetForTests();
        // A failed load ends SetUp here, and the framework then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(CToolsModule::Load());
        AddCommonFields();
        AddField(u"Media Type");
        // These five values are offered even when no record holds them.
        AddField(u"Rating", TypeInteger)->m_strAcceptableValues = u"1;2;3;4;5";
        AddField(u"Keywords", TypeList);
        AddField(u"Date", TypeDate);
    }
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CLibraryTest::TearDown();
    }

    // Returns the key and not the record, because the lists of edited files are built from keys.
    int AddFile(CFieldValues values)
    {
        CMediaFile* pFile = AddRecord();
        for (const auto& [pszField, pszValue] : values)
            EXPECT_TRUE(pFile->SetString(pszField, pszValue, false));
        return pFile->GetKey();
    }
    int AddAudio(const char16_t* pszArtist) { return AddFile({{u"Media Type", u"Audio"}, {u"Artist", pszArtist}}); }

    CMediaInfoArray List(std::initializer_list<int> anKeys)
    {
        CMediaInfoArray list(&Db());
        for (int nKey : anKeys)
            list.Append(nKey);
        return list;
    }

    // The field must be one that SetUp has added, since the result of FindField is used unchecked.
    // The default limit of 0 cuts nothing from the lists below.
    std::vector<CWString> Choices(const char16_t* pszField, const CMediaInfoArray* pEdited, int nLimit = 0)
    {
        CWStringArray aOut;
        EXPECT_TRUE(Fields().FindField(pszField)->BuildValueChoices(nullptr, pEdited, aOut, nLimit));
        return ChoicesOf(aOut);
    }
};

TEST_F(CValueChoicesTest, EditedValuesComeFirstUnlessTheyAgree)
{
    const int nAbba = AddAudio(u"Abba");
    // The same artist in another case. The expected lists hold "Abba" once, so case alone makes no
    // second choice.
    AddAudio(u"abba");
    const int nCher = AddAudio(u"Cher");
    AddAudio(u"Blondie");
    const int nDoors = AddAudio(u"Doors");
    AddAudio(u"Eno");
    // Offered when no files are edited, but kept out once the edited files are audio.
    AddFile({{u"Media Type", u"Image"}, {u"Artist", u"Ansel"}});

    const CMediaInfoArray one = List({nAbba});
    EXPECT_EQ(Choices(u"Artist", &one), (std::vector<CWString>{u"Abba", u"Blondie", u"Cher", u"Doors", u"Eno"}))
        << "one shared value: listed once among the others, no separator; no picture's artist";

    // Doors, Abba and Cher go in unsorted. They come back sorted as the first part, and the part
    // after the separator leaves them out.
    const CMediaInfoArray three = List({nDoors, nAbba, nCher});
    EXPECT_EQ(Choices(u"Artist", &three),
              (std::vector<CWString>{u"Abba", u"Cher", u"Doors", kSeparator, u"Blondie", u"Eno"}));

    EXPECT_EQ(Choices(u"Artist", nullptr),
              (std::vector<CWString>{u"Abba", u"Ansel", u"Blondie", u"Cher", u"Doors", u"Eno"}))
        << "no edited files: every file of the library";
}

TEST_F(CValueChoicesTest, AcceptableValuesJoinTheLibraryValues)
{
    // The library holds just 3 and 5; 1, 2 and 4 come from the acceptable values, and 3 and 5,
    // found in both places, are listed once.
    AddFile({{u"Rating", u"3"}});
    AddFile({{u"Rating", u"5"}});
    EXPECT_EQ(Choices(u"Rating", nullptr), (std::vector<CWString>{u"1", u"2", u"3", u"4", u"5"}));
}

TEST_F(CValueChoicesTest, ListValuesAreSplitIntoItems)
{
    // The blank after a semicolon is dropped, the semicolon at the end of "red;Green;" adds no
    // empty item, and "red" merges with "Red", leaving three items from four.
    const int nFirst = AddFile({{u"Media Type", u"Audio"}, {u"Keywords", u"Blue; Red"}});
    AddFile({{u"Media Type", u"Audio"}, {u"Keywords", u"red;Green;"}});
    const CMediaInfoArray edited = List({nFirst});
    EXPECT_EQ(Choices(u"Keywords", &edited), (std::vector<CWString>{u"Blue", u"Green", u"Red"}))
        << "a list field has no part of its own for the edited files";
}

TEST_F(CValueChoicesTest, DatesSortByDayNumberBeforeTheyAreFormatted)
{
    // As text the order would be 36526, 40000, 7000. Sorting by number puts 7000 first, which is
    // what the expected list is built from.
    for (const char16_t* pszDay : {u"36526", u"7000", u"40000"})
        AddFile({{u"Date", pszDay}});
    std::vector<CWString> aExpected;
    for (const char16_t* pszDay : {u"7000", u"36526", u"40000"}) {
        CWString strText = pszDay;
        // The field's own formatting makes the expected texts, in place, so the test does not
        // depend on how a date is written.
        Fields().FindField(u"Date")->FormatValue(strText, OptionDisplay);
        aExpected.push_back(strText);
    }
    EXPECT_EQ(Choices(u"Date", nullptr), aExpected);
}

TEST_F(CValueChoicesTest, APartReachingTheLimitBecomesOneEntry)
{
    CMediaInfoArray edited(&Db());
    // 150 different artists, more than the limit of 100 and fewer than the limit of 200 used
    // below.
    for (int i = 0; i < 150; ++i)
        edited.Append(AddAudio(CWString::FormatNew(u"Artist %03d", i).GetString()));
    // A single edited file has one value and so gets no part of its own. That is why the count
    // below is exactly 150, with no separator added.
    const CMediaInfoArray one = List({edited.GetKeyAt(0)});
    const std::vector<CWString> aTooMany = {Translate(u"<too many items to list>")};
    EXPECT_EQ(Choices(u"Artist", nullptr, 100), aTooMany) << "the library part";
    EXPECT_EQ(Choices(u"Artist", &edited, 100), aTooMany) << "the edited part: nothing else is listed";
    EXPECT_EQ(Choices(u"Artist", &one, 200).size(), 150u) << "below the limit";
}

TEST_F(CValueChoicesTest, CollectValuesSkipsWhatWasSeen)
{
    const int nAbba = AddAudio(u"Abba");
    const int nCher = AddAudio(u"Cher");
    // 12345 stands for a key without a record; it must be passed over without ending the
    // collection.
    const CMediaInfoArray list = List({nAbba, 12345, nCher});
    CLibraryField* pArtist = Fields().FindField(u"Artist");
    CStringSetNoCase setSeen;
    // The set ignores case, so "CHER" keeps the artist "Cher" out of the result.
    setSeen.Add(u"CHER");
    CWStringArray aOut;
    // Must be gone after the call: the output is replaced, not added to.
    aOut.Add(u"left over");
    EXPECT_TRUE(pArtist->CollectValues(&list, aOut, setSeen, 0));
    EXPECT_EQ(ChoicesOf(aOut), std::vector<CWString>{u"Abba"});
    // Without a list nothing can be collected. The result is false, and the output is emptied of
    // the "Abba" from the call before.
    EXPECT_FALSE(pArtist->CollectValues(nullptr, aOut, setSeen, 0));
    EXPECT_TRUE(aOut.IsEmpty());
}

TEST_F(CValueChoicesTest, ComboIsFilledOnlyWhenItExists)
{
    const int nAbba = AddAudio(u"Abba");
    AddAudio(u"Cher");
    const CMediaInfoArray edited = List({nAbba});
    CLibraryField* pArtist = Fields().FindField(u"Artist");
    // No combo to fill gives false and not a failure, so callers may pass null.
    EXPECT_FALSE(FillValueChoiceCombo(nullptr, pArtist, &edited, nullptr));
    CWStringArray aCombo;
    // An old entry that the filling must clear first.
    aCombo.Add(u"stale");
    EXPECT_TRUE(FillValueChoiceCombo(&aCombo, pArtist, &edited, nullptr));
    EXPECT_EQ(ChoicesOf(aCombo), (std::vector<CWString>{u"Abba", u"Cher"}));
    EXPECT_EQ(GetVariesText(), u"[Varies]");
}

} // namespace
