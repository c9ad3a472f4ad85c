/*
 * Tests the array that holds a library's fields: adding and merging definitions, lookup by name,
 * display name or search keyword, selection lists, and removal or replacement. The fixture builds
 * definitions and passes them to the array, and most tests then check the fields through lookups
 * and their indexes. The later tests also cover the data stores behind the fields, which reach the
 * disk only once the library is marked as loaded. Field objects keep their identity through merges
 * and replacements, so pointers taken earlier are compared again afterwards.
 */
#include <filesystem>
#include <vector>

#include "FieldsTestSupport.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"

namespace {

// A null entry becomes "<null>", so lists that may contain gaps can be compared in one step with
// their order and length.
std::vector<CWString> FieldNames(const CDynArray<CLibraryField*>& aFields)
{
    std::vector<CWString> aNames;
    for (const CLibraryField* pField : aFields)
        aNames.push_back(pField ? pField->m_strName : CWString(u"<null>"));
    return aNames;
}

class FieldArrayTest : public CTranslatedLibraryTest {
protected:
    // A definition of the library, as the built-in table makes them.
    CLibraryField* Definition(const CWString& strName, int nDataType = TypeString,
                              const CWString& strKeywords = CWString(), bool bDefaultSearch = false,
                              uint32_t nFlags = FlagAllMedia)
    {
        // The tests hand the new object to AddField and neither delete it nor read it again, even
        // when the add is refused or ends in a merge.
        return new CLibraryField(&Db(), strName, nDataType, nFlags, strKeywords, bDefaultSearch, false, EditStandard,
                                 true, CWString(), CWString(), CWString(), false, CWString(), false);
    }

    // Name, Artist, Album and Genre with their keywords, Artist and Album searched by default.
    void AddSearchFields()
    {
        // The order fixes the indexes that several tests rely on: Name 0, Artist 1, Album 2, Genre
        // 3.
        Fields().AddField(Definition(u"Name", TypeString, u"name=;title=;n="), MergeNone);
        Fields().AddField(Definition(u"Artist", TypeString, u"artist=;ar=", true), MergeNone);
        Fields().AddField(Definition(u"Album", TypeString, u"album=;al=", true), MergeNone);
        Fields().AddField(Definition(u"Genre", TypeString, u"genre=;g="), MergeNone);
    }

    // Stores save only into a loaded library.
    void MarkLoaded() { Db().SetLoaded(true); }

    std::filesystem::path StorePath(const CWString& strField)
    {
        // A temporary holder is asked for the path, so the field's own store isn't touched by the
        // question.
        return std::filesystem::path(CDataHolder(&Db(), strField).GetFilePath().ToUtf8());
    }
};

TEST_F(FieldArrayTest, AddFieldRefusesEmptyAndDuplicateNames)
{
    EXPECT_FALSE(Fields().AddField(Definition(CWString()), MergeNone));
    EXPECT_EQ(0, Fields().GetCount());

    ASSERT_TRUE(Fields().AddField(Definition(u"Artist"), MergeNone));
    // A new field changes the library's structure, so adding one must mark the database as changed
    // and as needing a full save.
    EXPECT_TRUE(MFDB().IsChanged());
    EXPECT_TRUE(MFDB().NeedsFullSave());
    CLibraryField* pArtist = Fields().FindField(u"Artist");
    ASSERT_NE(nullptr, pArtist);
    EXPECT_EQ(&Db(), pArtist->m_pDatabase);
    EXPECT_EQ(0, pArtist->m_nIndex);

    // Names that differ only in case count as the same field. The add returns false, and the
    // integer type of the second definition isn't taken over.
    EXPECT_FALSE(Fields().AddField(Definition(u"ARTIST", TypeInteger), MergeNone));
    EXPECT_EQ(1, Fields().GetCount());
    EXPECT_EQ(TypeString, pArtist->m_nDataType) << "mode 0 leaves the existing field alone";
}

TEST_F(FieldArrayTest, DeferredAddIsFoundAfterRebuild)
{
    Fields().AddField(Definition(u"First"), MergeNone);
    // The last argument postpones the indexing. The field is already at position 1 of the array,
    // but its index is -1 and a lookup can't find it until RebuildIndex has run.
    ASSERT_TRUE(Fields().AddField(Definition(u"Orvelle:Price"), MergeNone, true));
    EXPECT_EQ(nullptr, Fields().FindField(u"Orvelle:Price"));
    EXPECT_EQ(-1, Fields().GetAt(1)->m_nIndex);

    Fields().RebuildIndex();
    Fields().UpdateDerived();
    CLibraryField* pField = Fields().FindField(u"orvelle:price");
    ASSERT_NE(nullptr, pField);
    EXPECT_EQ(1, pField->m_nIndex);
    EXPECT_TRUE(pField->HasFlag(FlagStoreField));
}

TEST_F(FieldArrayTest, MergeModesKeepOrRevertTheUsersChoices)
{
    // Holds the members that depend on the mode. The technical members must come out the same in
    // all three cases and are checked directly in the loop.
    struct SCase {
        int nMode;
        bool bHiddenDefinition;
        const char16_t* szDisplay;
        const char16_t* szPlural;
        bool bSavedInTag;
        int nKeywords;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {MergeTechnical, false, u"Performer", u"Performers", false, 1, "mode 1 keeps what a user chose"},
        {MergeTechnical, true, u"Artist", u"Performers", false, 1, "mode 1 resets the name of a hidden field"},
        {MergeEverything, false, u"Artist", u"Artists", true, 2, "mode 2 reverts everything"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each case needs an Artist field that still has the user's choices, which the previous
        // merge may have overwritten.
        Fields().RemoveAll();
        Fields().AddField(Definition(u"Artist", TypeString, u"performer="), MergeNone);
        CLibraryField* pArtist = Fields().FindField(u"Artist");
        // With an empty plural the array's field gets one derived from the singular, here
        // "Performers".
        pArtist->SetDisplayNames(u"Performer", CWString());

        CLibraryField* pDefinition = Definition(u"artist", TypeList, u"artist=;ar=", true,
                                                FlagAudio | (c.bHiddenDefinition ? FlagHidden : 0));
        pDefinition->SetDisplayNames(u"Artist", CWString());
        pDefinition->m_bSavedInTag = true;
        pDefinition->m_nEditType = EditClearOnly;
        pDefinition->m_strEmptyText = u"nobody";
        pDefinition->SetUnits(true, u"<", u" a", u" as", u"a", true);
        // False means that no field was added. The merge has still taken place, as the checks
        // below show.
        EXPECT_FALSE(Fields().AddField(pDefinition, c.nMode));

        ASSERT_EQ(pArtist, Fields().FindField(u"Artist")) << "merged into the existing object";
        EXPECT_EQ(1, Fields().GetCount());
        // The definition spells the name "artist", but the existing spelling is kept in all modes.
        EXPECT_EQ(CWString(u"Artist"), pArtist->m_strName);
        EXPECT_EQ(TypeList, pArtist->m_nDataType);
        EXPECT_EQ(EditClearOnly, pArtist->m_nEditType);
        EXPECT_EQ(CWString(u"nobody"), pArtist->m_strEmptyText);
        EXPECT_EQ(CWString(u" as"), pArtist->m_strUnitPlural);
        EXPECT_TRUE(pArtist->m_bUnitsWhenEmpty);
        EXPECT_EQ(1, pArtist->m_nMatchMode) << "derived members follow the new type";
        EXPECT_EQ(CWString(c.szDisplay), pArtist->m_strDisplayName);
        EXPECT_EQ(CWString(c.szPlural), pArtist->m_strDisplayNamePlural);
        EXPECT_EQ(c.bSavedInTag, pArtist->m_bSavedInTag);
        EXPECT_EQ(c.nKeywords, pArtist->m_aSearchKeywords.GetCount());
    }
}

TEST_F(FieldArrayTest, LookupsIgnoreCase)
{
    AddSearchFields();
    // Gives Genre a display name unlike its name, so the two kinds of lookup can be told apart.
    Fields().FindField(u"Genre")->SetDisplayNames(u"Style", CWString());
    EXPECT_EQ(Fields().GetAt(1), Fields().FindField(u"ARTIST"));
    EXPECT_EQ(nullptr, Fields().FindField(u"Artists"));
    EXPECT_EQ(3, Fields().FindIndexByDisplayName(u"STYLE"));
    EXPECT_EQ(-1, Fields().FindIndexByDisplayName(u"Genre")) << "the display name, not the name";
    EXPECT_EQ(Fields().GetAt(2), Fields().FindFieldByDisplayName(u"album"));
    EXPECT_EQ(nullptr, Fields().FindFieldByDisplayName(u"Nothing"));
}

TEST_F(FieldArrayTest, DisplayNameLookupTakesTheTranslatedForm)
{
    if (!UseSpanish())
        GTEST_SKIP() << "the tools module is not built";
    AddSearchFields();
    // The translated name is found in small letters too, and the untranslated one keeps working
    // beside it.
    EXPECT_EQ(Fields().FindField(u"Artist"), Fields().FindFieldByDisplayName(u"intérprete"));
    EXPECT_EQ(Fields().FindField(u"Artist"), Fields().FindFieldByDisplayName(u"artist"));
}

// The term is both input and output. A match cuts the keyword off, so "ar=Abba" yields Artist and
// leaves "Abba"; without a match the term stays whole, even when the fallback supplies the fields.
TEST_F(FieldArrayTest, ResolveSearchKeyword)
{
    AddSearchFields();
    struct SCase {
        const char16_t* szTerm;
        bool bFallback;
        std::vector<CWString> aFields;
        const char16_t* szRest;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"[artist]=Abba", false, {u"Artist"}, u"Abba", "bracket form in small letters"},
        {u"[Artist]=", false, {u"Artist"}, u"", "bracket form alone"},
        {u"ar=Abba", false, {u"Artist"}, u"Abba", "short keyword"},
        {u"AL=Gold", false, {u"Album"}, u"Gold", "keyword in capitals"},
        {u"title=Hey", false, {u"Name"}, u"Hey", "second keyword of a field"},
        {u"Abba", true, {u"Artist", u"Album"}, u"Abba", "fallback: the default-search fields"},
        {u"Abba", false, {}, u"Abba", "no fallback"},
        {u"[Artist]Abba", false, {}, u"[Artist]Abba", "the bracket form needs its ="},
        {u"[Nope]=x", true, {u"Artist", u"Album"}, u"[Nope]=x", "an unknown field falls back"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CDynArray<CLibraryField*> aOut;
        CWString strTerm = c.szTerm;
        // The result is true whenever fields were delivered, including those from the fallback.
        EXPECT_EQ(!c.aFields.empty(), Fields().ResolveSearchKeyword(aOut, strTerm, c.bFallback));
        EXPECT_EQ(c.aFields, FieldNames(aOut));
        EXPECT_EQ(CWString(c.szRest), strTerm);
    }
}

TEST_F(FieldArrayTest, GetFieldsLeavesOutCalculatedUnlessAsked)
{
    AddSearchFields();
    CLibraryField* pFormula = Definition(u"Formula");
    pFormula->m_bCalculated = true;
    Fields().AddField(pFormula, MergeNone);
    CDynArray<CLibraryField*> aOut;
    // The leftover null shows that GetFields empties the list before filling it. The second call
    // relies on this too: four plain fields and the formula make 5, where appending would give 9.
    aOut.Add(nullptr);
    Fields().GetFields(aOut, false);
    EXPECT_EQ((std::vector<CWString>{u"Name", u"Artist", u"Album", u"Genre"}), FieldNames(aOut));
    Fields().GetFields(aOut, true);
    EXPECT_EQ(5, aOut.GetCount());
}

TEST_F(FieldArrayTest, FieldSelectionModes)
{
    AddSearchFields();
    Fields().AddField(Definition(u"Zoom", TypeInteger, CWString(), false, FlagImage), MergeNone);
    Fields().AddField(Definition(u"Secret", TypeString, CWString(), false, FlagAllMedia | FlagHidden), MergeNone);
    Fields().AddField(Definition(u"Bitrate", TypeInteger, CWString(), false, FlagAudio), MergeNone);
    // Separates name from display name: Name now sorts as "Title", between Genre and Zoom, and
    // mode 3 can find it as "title".
    Fields().FindField(u"Name")->SetDisplayNames(u"Title", CWString());

    struct SCase {
        int nMode;
        const char16_t* szNames;
        uint32_t nMask;
        std::vector<CWString> aFields;
        const char* szWhy;
    };
    // Mode 1 keeps a null in the place of a browse field the library lacks, so positions stay
    // fixed. Mode 2 with the image mask drops Artist, Album and Genre as browse fields and Bitrate
    // by its flag, which leaves Name and Zoom. Mode 3 skips empty and unknown names, yet delivers
    // the hidden Secret, which mode 0 leaves out.
    const SCase kCases[] = {
        {0, u"", 0, {u"Album", u"Artist", u"Bitrate", u"Genre", u"Name", u"Zoom"}, "all shown fields by display name"},
        {0, u"", FlagAudio, {u"Album", u"Artist", u"Bitrate", u"Genre", u"Name"}, "media mask"},
        {2, u"", FlagImage, {u"Name", u"Zoom"}, "without the browse fields"},
        {1, u"", 0, {u"Artist", u"Album", u"Genre", u"<null>"}, "browse fields in order, absent ones null"},
        {3, u"Zoom, title ,nope,,ARTIST,Secret", 0, {u"Zoom", u"Name", u"Artist", u"Secret"}, "named, in list order"},
        {4, u"Artist", 0, {}, "unknown mode"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CDynArray<CLibraryField*> aOut;
        // The call reports success even for an unknown mode, so a caller has to look at the list
        // to see that it is empty.
        EXPECT_TRUE(Fields().GetFieldSelection(aOut, c.nMode, c.szNames, c.nMask));
        EXPECT_EQ(c.aFields, FieldNames(aOut));
    }
}

TEST_F(FieldArrayTest, SortByDisplayNamePutsNullLast)
{
    AddSearchFields();
    CDynArray<CLibraryField*> aFields;
    aFields.Add(nullptr);
    aFields.Add(Fields().FindField(u"Name"));
    aFields.Add(Fields().FindField(u"album"));
    aFields.Add(nullptr);
    aFields.Add(Fields().FindField(u"Artist"));
    CFieldArray::SortByDisplayName(aFields);
    EXPECT_EQ((std::vector<CWString>{u"Album", u"Artist", u"Name", u"<null>", u"<null>"}), FieldNames(aFields));
    // Two nulls must compare as equal and a null as greater than any field from both sides; a sort
    // needs such a consistent order.
    EXPECT_EQ(0, CompareFieldsByDisplayName(nullptr, nullptr));
    EXPECT_GT(CompareFieldsByDisplayName(nullptr, aFields[0]), 0);
    EXPECT_LT(CompareFieldsByDisplayName(aFields[0], nullptr), 0);
}

TEST_F(FieldArrayTest, RemovedFieldStaysAliveAndItsNameCanReturn)
{
    AddSearchFields();
    // Without this the save below would write no file and there would be nothing for the removal
    // to delete.
    MarkLoaded();
    CMediaFile* pRecord = AddRecord();
    ASSERT_TRUE(pRecord->SetString(u"Genre", u"Pop", false));
    ASSERT_TRUE(Fields().SaveDataHolders());
    // The path is taken while the field still exists, because it is needed again after the
    // removal.
    const std::filesystem::path storeFile = StorePath(u"Genre");
    ASSERT_TRUE(std::filesystem::exists(storeFile));
    CLibraryField* pOld = Fields().FindField(u"Genre");

    EXPECT_FALSE(Fields().RemoveField(u"Nope"));
    ASSERT_TRUE(Fields().RemoveField(u"GENRE"));
    EXPECT_EQ(nullptr, Fields().FindField(u"Genre"));
    EXPECT_EQ(3, Fields().GetCount());
    EXPECT_FALSE(std::filesystem::exists(storeFile)) << "the store's file is deleted";
    EXPECT_EQ(nullptr, pOld->GetLoadedDataHolder());
    EXPECT_EQ(CWString(u"Genre"), pOld->m_strName) << "a removed field lives on for pointers to it";
    EXPECT_FALSE(Fields().RemoveField(u"Genre"));

    ASSERT_TRUE(Fields().AddField(Definition(u"Genre"), MergeNone));
    CLibraryField* pNew = Fields().FindField(u"Genre");
    ASSERT_NE(nullptr, pNew);
    EXPECT_NE(pOld, pNew);
    // The three remaining fields occupy 0 to 2, so the new Genre is appended at 3.
    EXPECT_EQ(3, pNew->m_nIndex);
    // The record itself is unchanged, so an old value showing up here would mean that the new
    // field had picked up the former store.
    EXPECT_EQ(CWString(), pRecord->GetString(u"Genre")) << "the old values went with the old store";
}

TEST_F(FieldArrayTest, RemovingANamePartKeepsStoredFileNames)
{
    AddCommonFields();
    MarkLoaded();
    CMediaFile* pRecord = AddRecord();
    ASSERT_TRUE(pRecord->SetString(u"Artist", u"Abba", false));
    ASSERT_TRUE(pRecord->SetString(u"Album", u"Gold", false));
    ASSERT_TRUE(pRecord->SetString(u"Name", u"Waterloo", false));
    ASSERT_TRUE(pRecord->SetString(u"Filename", u"/music/Abba/Gold/Waterloo.mp3", false));
    // Saving packs the file name against the record's other values.
    ASSERT_TRUE(Fields().SaveDataHolders());

    // The packed file name refers to the value of Artist, so removing that field must not take
    // away what is needed to put the path together again.
    ASSERT_TRUE(Fields().RemoveField(u"Artist"));
    CDataHolder* pStore = Fields().FindField(u"Filename")->GetDataHolder();
    // Drops the values held in memory, so the read below has to rebuild the path from what was
    // stored.
    pStore->Unload(false);
    EXPECT_EQ(CWString(u"/music/Abba/Gold/Waterloo.mp3"), pRecord->GetString(u"Filename"));
}

TEST_F(FieldArrayTest, ReplaceField)
{
    AddSearchFields();
    CLibraryField definition(&Db(), u"Genre", TypeList, FlagAudio, u"style=", true, true, EditStandard, false,
                             CWString(), CWString(), CWString(), false, CWString(), false);
    definition.SetDisplayNames(u"Style", CWString());
    CLibraryField* pGenre = Fields().FindField(u"Genre");
    // The definition lives on the stack and is copied into the existing object. Pointers to Genre
    // therefore stay valid and its index remains 3, while the type and the derived match mode
    // change.
    ASSERT_TRUE(Fields().ReplaceField(u"genre", definition, false));
    EXPECT_EQ(pGenre, Fields().FindField(u"Genre"));
    EXPECT_EQ(CWString(u"Style"), pGenre->m_strDisplayName);
    EXPECT_EQ(TypeList, pGenre->m_nDataType);
    EXPECT_EQ(1, pGenre->m_nMatchMode);
    EXPECT_EQ(3, pGenre->m_nIndex);

    CLibraryField missing(definition);
    missing.m_strName = u"Mood";
    // The last argument decides what happens when the name is unknown: false refuses, true adds
    // the definition as a new field at the end.
    EXPECT_FALSE(Fields().ReplaceField(u"Mood", missing, false));
    EXPECT_EQ(nullptr, Fields().FindField(u"Mood"));
    EXPECT_TRUE(Fields().ReplaceField(u"Mood", missing, true));
    ASSERT_NE(nullptr, Fields().FindField(u"Mood"));
    EXPECT_EQ(4, Fields().FindField(u"Mood")->m_nIndex);

    CLibraryField clash(definition);
    clash.m_strName = u"Artist";
    // A replacement may not take the name of another field, and a refusal must leave the target as
    // it was.
    EXPECT_FALSE(Fields().ReplaceField(u"Genre", clash, false)) << "two fields would share one name";
    EXPECT_EQ(CWString(u"Genre"), pGenre->m_strName);
    CLibraryField nameless(definition);
    nameless.m_strName.Empty();
    EXPECT_FALSE(Fields().ReplaceField(u"Genre", nameless, false));
}

TEST_F(FieldArrayTest, DataHoldersSaveAndRelease)
{
    AddSearchFields();
    MarkLoaded();
    CMediaFile* pRecord = AddRecord();
    ASSERT_TRUE(pRecord->SetString(u"Artist", u"Abba", false));
    ASSERT_TRUE(pRecord->SetString(u"Album", u"Gold", false));
    // A folder where the store file belongs cannot be replaced by it.
    std::filesystem::create_directories(StorePath(u"Album"));
    // One store that can't be written makes the result false but doesn't stop the others from
    // being saved.
    EXPECT_FALSE(Fields().SaveDataHolders());
    EXPECT_TRUE(std::filesystem::is_regular_file(StorePath(u"Artist"))) << "the other stores are still saved";

    // Clears the way for the file, so the release below can write the store that failed before.
    std::filesystem::remove(StorePath(u"Album"));
    Fields().ReleaseDataHolders();
    EXPECT_EQ(nullptr, Fields().FindField(u"Artist")->GetLoadedDataHolder());
    EXPECT_EQ(nullptr, Fields().FindField(u"Album")->GetLoadedDataHolder());
    EXPECT_TRUE(std::filesystem::is_regular_file(StorePath(u"Album"))) << "released stores save themselves";
    // The holder was released above, so this read has to load the store again from its file.
    EXPECT_EQ(CWString(u"Gold"), pRecord->GetString(u"Album"));
}

} // namespace
