// What a save after a load writes: changes that touch only the record list, and values
// written without notification.

#include <filesystem>
#include <functional>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

class CMediaDatabaseSaveTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
    }

    fs::path LibraryPath() const { return HomePath() / "Library"; }

    // Saves as the program does (not forced), opens the library anew and loads it.
    void SaveAndReload()
    {
        ASSERT_TRUE(Db().Save(false, false));
        Reopen();
        ASSERT_TRUE(Db().Load());
    }

    CMediaFile* AddArtist(const CWString& strArtist, uint32_t nFlags)
    {
        CMediaFile* pRecord = AddRecord(nFlags);
        pRecord->SetString(u"Artist", strArtist, false);
        return pRecord;
    }
};

// A change of the record list alone (no value written) reaches the file, right after a load
// and after a save that wrote the whole file.
TEST_F(CMediaDatabaseSaveTest, RecordListChangesWithoutValuesReachTheFile)
{
    struct SCase {
        uint32_t nFlags;
        std::function<void(CMediaDatabase&, CMediaFile*)> change;
        uint32_t nExpected; // 0: the record is gone
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kSavedInLibrary | kSavedPlaylistFile,
         [](CMediaDatabase& db, CMediaFile* p) { EXPECT_TRUE(db.RemovePlaylistFile(p)); }, kSavedInLibrary,
         "a playlist file that is also a library file keeps its record"},
        {kSavedPlaylistFile, [](CMediaDatabase& db, CMediaFile* p) { EXPECT_TRUE(db.RemovePlaylistFile(p)); },
         kSavedPlaylistFile | kSavedRemoved, "a playlist file only: its removal is remembered"},
        {kSavedRemoved,
         [](CMediaDatabase& db, CMediaFile* p) { EXPECT_TRUE(db.RemoveFileAbsolute(p, kRemoveFromLibrary, false)); }, 0,
         "a remembered record is forgotten"},
        {kSavedInLibrary | kSavedPodcast,
         [](CMediaDatabase& db, CMediaFile* p) { EXPECT_TRUE(db.RemoveFileAbsolute(p, kRemoveFromLibrary, true)); },
         kSavedRemoved, "a removal is remembered"},
        {kSavedTVLibrary,
         [](CMediaDatabase&, CMediaFile* p) { p->SetSavedFlags(kSavedTVLibrary | kSavedRecommendation, true); },
         kSavedTVLibrary | kSavedRecommendation, "a lasting flag outside the main library"},
    };
    for (const bool bAfterFullSave : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.szWhy) + (bAfterFullSave ? ", after a full save" : ", after a load"));
            const int nKey = AddArtist(u"Abba", c.nFlags)->GetKey();
            const int nOther = AddArtist(u"Beck", kSavedInLibrary)->GetKey();
            SaveAndReload();
            ASSERT_FALSE(MFDB().IsChanged());
            if (bAfterFullSave) {
                FileMap().GetFile(nOther)->SetString(u"Artist", u"Bjork", true);
                ASSERT_TRUE(Db().Save(false, false));
                ASSERT_FALSE(MFDB().NeedsFullSave());
            }
            c.change(MFDB(), FileMap().GetFile(nKey));
            SaveAndReload();
            CMediaFile* pRecord = FileMap().GetFile(nKey);
            EXPECT_EQ(pRecord ? pRecord->GetSavedFlags() : 0u, c.nExpected);
            EXPECT_EQ(FileMap().GetFile(nOther)->GetString(u"Artist"), bAfterFullSave ? u"Bjork" : u"Beck");
        }
    }
}

// Reading a file's information, refreshing it and the thumbnail offsets write without
// notification: a save after a clean one still writes them, and clears the marks.
TEST_F(CMediaDatabaseSaveTest, ValuesWrittenWithoutNotificationAreSaved)
{
    const int nKey = AddArtist(u"Abba", kSavedInLibrary)->GetKey();
    SaveAndReload();
    ASSERT_TRUE(Db().Save(false, false));

    FileMap().GetFile(nKey)->SetString(u"Album", u"Arrival", false);
    EXPECT_TRUE(MFDB().IsChanged());
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_FALSE(MFDB().IsChanged());
    EXPECT_FALSE(MFDB().NeedsFullSave());

    FileMap().GetFile(nKey)->SetString(u"Genre", u"Pop", false);
    ASSERT_TRUE(MFDB().Save(false, LibraryFolder() + u"mediafiles.zrd"));
    EXPECT_FALSE(MFDB().IsChanged()) << "the stores held all that changed";

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Album"), u"Arrival");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Genre"), u"Pop");
}

} // namespace
