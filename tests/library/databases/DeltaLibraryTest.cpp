// A store's catalog brought forward from a delta library: records meet by album id, new ones
// are made, fields the catalog lacks are added, and a folder without a whole delta changes
// nothing.

#include <filesystem>
#include <fstream>

#include "library/databases/DeltaLibrary.h"
#include "library/fields/FieldArray.h"
#include "library/fields/FieldDefinitionRow.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

// Both the catalog and the delta keep the id in this field; the merge pairs records by it, and the
// tests find them by it.
constexpr char16_t kDeltaAlbumId[] = u"Store Field: Album ID";

struct SDeltaRow {
    const char16_t* pszAlbumId;
    const char16_t* pszName;
    const char16_t* pszLabel; // a field only the delta declares; may be empty
};

void DeclareDeltaTestField(HVDB& database, const char16_t* pszName)
{
    const SFieldDefinitionRow row = {pszName, TypeString, 0x4001f, u"", false, false, EditStandard, false};
    (void)database.GetFieldArray()->AddField(MakeFieldDefinition(&database, row), MergeNone);
}

// Writes a delta library with the rows into the folder, as the store's build makes one.
void WriteDeltaLibrary(const fs::path& folder, std::initializer_list<SDeltaRow> rows)
{
    fs::create_directories(folder);
    HVDB delta(kDeltaLibraryName, CWString::FromUtf8(folder.string() + "/"));
    // ASSERT_TRUE needs a void function and leaves only this helper, so a failure here does not
    // stop the calling test by itself.
    ASSERT_TRUE(delta.Load());
    // Artist is not among the fields declared here, which is why the catalog's own artist has to
    // survive the merge.
    for (const char16_t* pszField : {u"Name", kDeltaAlbumId, u"Store Field: Label"})
        DeclareDeltaTestField(delta, pszField);
    for (const SDeltaRow& row : rows) {
        CMediaFile* pRecord = delta.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        ASSERT_NE(pRecord, nullptr);
        pRecord->SetString(kDeltaAlbumId, row.pszAlbumId, false);
        pRecord->SetString(u"Name", row.pszName, false);
        pRecord->SetString(u"Store Field: Label", row.pszLabel, false);
    }
    // The merge reads the delta from its folder, so the rows must be on disk before this function
    // returns and the database object goes away.
    ASSERT_TRUE(delta.Save(false, true));
}

class DeltaLibraryTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddField(u"Name");
        AddField(u"Artist");
        AddField(kDeltaAlbumId);
        // The catalog starts with this single record, album 100; the counts of 2 and 1 expected
        // below build on it.
        CMediaFile* pOld = AddRecord(kSavedInLibrary);
        pOld->SetString(kDeltaAlbumId, u"100", false);
        pOld->SetString(u"Name", u"Old title", false);
        pOld->SetString(u"Artist", u"Kept Artist", false);
    }
    CMediaFile* Album(const CWString& strId)
    {
        // Searches by album id because the key of a record made by the merge is not known to the
        // test.
        return Db().GetMFDB()->FindFileByFieldValue(kDeltaAlbumId, strId, 0xFFFFFFFF);
    }
    fs::path DeltaFolder() const { return HomePath() / "Delta"; }
};

TEST_F(DeltaLibraryTest, RecordsMeetByAlbumIdAndNewOnesAreMadeWithTheDeltasFields)
{
    // Album 100 meets the existing record and renames it, while 200 has no partner and is made: 1
    // + 1 = 2 records.
    WriteDeltaLibrary(DeltaFolder(), {{u"100", u"New title", u""}, {u"200", u"Second album", u"Own Label"}});
    // The folder is passed without a closing slash here and with one in the next test, so both
    // forms are used.
    ASSERT_TRUE(MergeDeltaLibrary(CWString::FromUtf8(DeltaFolder().string()), Db()));
    EXPECT_EQ(Db().GetFileMap()->GetCount(), 2);
    ASSERT_NE(Album(u"100"), nullptr);
    EXPECT_EQ(Album(u"100")->GetString(u"Name"), CWString(u"New title"));
    // A value the delta leaves empty stays as it was.
    EXPECT_EQ(Album(u"100")->GetString(u"Artist"), CWString(u"Kept Artist"));
    ASSERT_NE(Album(u"200"), nullptr);
    EXPECT_EQ(Album(u"200")->GetString(u"Name"), CWString(u"Second album"));
    // SetUp never adds this field to the catalog, so finding it shows that the merge brought the
    // definition over as well as the value.
    ASSERT_NE(Db().GetFieldArray()->FindField(u"Store Field: Label"), nullptr);
    EXPECT_EQ(Album(u"200")->GetString(u"Store Field: Label"), CWString(u"Own Label"));
    EXPECT_NE(Album(u"200")->GetSavedFlags() & kSavedInLibrary, 0U);
}

TEST_F(DeltaLibraryTest, AFolderWithoutAWholeDeltaChangesNothing)
{
    const fs::path empty = HomePath() / "Empty";
    fs::create_directories(empty);
    const fs::path damaged = HomePath() / "Damaged";
    fs::create_directories(damaged);
    // The file has the right name but the wrong content, so the refusal has to come from reading
    // it and not from its absence.
    std::ofstream(damaged / "mediafiles.zrd", std::ios::binary) << "not a library at all";
    // The folder "Missing" is never created. All three folders are tried on the same catalog, so
    // anything one attempt left behind would show up in the checks.
    for (const fs::path& folder : {empty, damaged, HomePath() / "Missing"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_FALSE(MergeDeltaLibrary(CWString::FromUtf8(folder.string() + "/"), Db()));
        EXPECT_EQ(Db().GetFileMap()->GetCount(), 1);
        EXPECT_EQ(Album(u"100")->GetString(u"Name"), CWString(u"Old title"));
    }
}

} // namespace
