// The album table over a real store database: its records' album ids and image texts, and the
// table file written in its folder and read back by the next start.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/giants/MGAlbumRecords.h"
#include "support/HalvoraTest.h"

namespace {

// Runs the table over a real HVDB that is given the two fields the table works with: the album id
// as an integer and the image file as a string.
class MGAlbumRecordsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "Store");
        m_spDatabase = std::make_unique<HVDB>(u"Store", CWString::FromUtf8((HomePath() / "Store").string() + "/"));
        for (const char16_t* pszName : {c_szMGAlbumIdField, u"Image File"}) {
            auto* pField = new CLibraryField(m_spDatabase.get());
            pField->m_strName = pszName;
            pField->m_strDisplayName = pszName;
            // This compares addresses and not texts. It works because the list holds that very
            // constant, so just the first pass gets the integer type.
            pField->m_nDataType = pszName == c_szMGAlbumIdField ? TypeInteger : TypeString;
            pField->m_nFlags = FlagAllMedia;
            m_spDatabase->GetFieldArray()->AddField(pField, MergeNone);
        }
    }
    void TearDown() override
    {
        // The database is released while the home folder that holds its files is still set up.
        m_spDatabase.reset();
        CHalvoraTest::TearDown();
    }

    // The default flag makes a record of the library; kSavedTemporary makes one that the table has
    // to leave out.
    CMediaFile* AddStoreRecord(const CWString& strAlbumId, const CWString& strImage, uint32_t nFlags = kSavedInLibrary)
    {
        CMediaFile* pRecord = m_spDatabase->GetFileMap()->CreateFile(kSourceLibrary, nFlags);
        pRecord->SetString(c_szMGAlbumIdField, strAlbumId, false);
        pRecord->SetString(u"Image File", strImage, false);
        return pRecord;
    }

    std::unique_ptr<HVDB> m_spDatabase;
};

// The first table builds from the records and writes the file; the second gets no records and can
// answer from that file alone.
TEST_F(MGAlbumRecordsTest, TheTableIndexesTheStoreRecordsAndTheNextStartReadsItsFile)
{
    CMediaFile* pFirst = AddStoreRecord(u"9001", u"http://img.store.example/Large/9001.jpg");
    CMediaFile* pNoAlbum = AddStoreRecord(u"", u"http://img.store.example/Large/x.jpg");
    AddStoreRecord(u"9002", u"", kSavedTemporary);
    CMediaFile* pSecond = AddStoreRecord(u"9003", u"http://img.store.example/large/9003.jpg");
    CMGStoreDatabaseRecords records(m_spDatabase.get());
    {
        MGAlbumTable table(&records);
        // The table is filled on its own thread, so lookups give settled answers only after this
        // wait.
        table.WaitForExit();
        EXPECT_EQ(table.Lookup(u"9001"), pFirst->GetKey());
        EXPECT_EQ(table.Lookup(u"9003"), pSecond->GetKey());
        EXPECT_EQ(table.Lookup(u"9002"), -1) << "only library records";
    }
    // "Large" becomes "Medium" for a record with an album id; the record without one keeps its
    // text.
    EXPECT_EQ(pFirst->GetString(u"Image File"), CWString(u"http://img.store.example/Medium/9001.jpg"));
    EXPECT_EQ(pNoAlbum->GetString(u"Image File"), CWString(u"http://img.store.example/Large/x.jpg"));
    // Two records of 8 bytes, a file key and an album id of 4 bytes each: 9001 and 9003. The
    // temporary record and the one without an album are not in the file.
    EXPECT_EQ(std::filesystem::file_size(HomePath() / "Store" / "AlbumTable.mg"), 16u);

    // The file is newer than any album-id column: the next start takes it without the records.
    struct SFolderOnly : IMGAlbumRecords {
        CWString strFolder;
        CWString GetFolder() const override { return strFolder; }
        int GetRecordCount() const override { return 0; }
        bool GetRecord(int, int&, int&, CWString&) override { return false; }
        void SetImageFile(int, const CWString&) override {}
    } folderOnly;
    folderOnly.strFolder = records.GetFolder();
    MGAlbumTable again(&folderOnly);
    again.WaitForExit();
    // With a record count of 0, this key can only have come from the file.
    EXPECT_EQ(again.Lookup(u"9003"), pSecond->GetKey());
}

} // namespace
