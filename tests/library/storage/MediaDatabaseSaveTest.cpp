// What a save after a load writes: changes that touch only the record list, values written
// without notification, fields whose store files would share a name, and a library that has
// not changed at all.

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "library/fields/FieldArray.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/files/FileCopy.h"

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A file as a save leaves it: its bytes, and which file it is (a save writes a new one).
struct SSavedFile {
    std::string strBytes;
    ino_t nInode = 0;
    int64_t nModifiedNs = 0;
};

// Every file of the folder (sub-folders too).
std::map<std::string, SSavedFile> FolderFiles(const fs::path& folder)
{
    std::map<std::string, SSavedFile> mapFiles;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        struct stat st {};
        EXPECT_EQ(::stat(entry.path().c_str(), &st), 0);
        mapFiles[fs::relative(entry.path(), folder).string()] = SSavedFile{
            ReadWholeFile(entry.path()), st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return mapFiles;
}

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

int FailRenameOntoStores(const char* pszFrom, const char* pszTo)
{
    if (std::string(pszTo).ends_with(".zrd") && std::string(pszFrom).find(".tmp") != std::string::npos) {
        errno = EIO;
        return -1;
    }
    return ::rename(pszFrom, pszTo);
}

// A save whose files are put in place behind the caller (the playlists' file with the
// records and stores): its files land before the next save, load or unload; files that did
// not land are written again by the next save.
TEST_F(CMediaDatabaseSaveTest, SaveCommittedBehindLandsAndWhatFailedIsWrittenAgain)
{
    for (const bool bRenameFails : {false, true}) {
        SCOPED_TRACE(bRenameFails ? "the rename fails" : "the rename succeeds");
        const int nKey = AddArtist(u"Abba", kSavedInLibrary)->GetKey();
        SaveAndReload();
        FileMap().GetFile(nKey)->SetString(u"Artist", u"Beck", true);
        const int nNew = AddArtist(u"Cher", kSavedInLibrary)->GetKey();
        const CWString strList = bRenameFails ? u"Lists\\Failed" : u"Lists\\Landed";
        CPlaylistsExDB& playlists = *Db().GetPLDB();
        const int nList = playlists.CreatePlaylistByPath(strList, PLAYLIST_KIND_PLAYLIST, 2, true, false, nullptr, 0,
                                                         false);
        playlists.AddFileToPlaylist(FileMap().GetFile(nNew), nList, -1, false, false);
        if (bRenameFails)
            SetRenameFunctionForTesting(FailRenameOntoStores);
        EXPECT_TRUE(Db().Save(false, false, HVDB::ECommit::Behind));
        EXPECT_FALSE(MFDB().IsChanged());
        EXPECT_FALSE(playlists.IsChanged());
        Db().FinishCommitsBehind();
        SetRenameFunctionForTesting(nullptr);
        EXPECT_EQ(MFDB().IsChanged(), bRenameFails);
        EXPECT_EQ(MFDB().NeedsFullSave(), bRenameFails);
        EXPECT_EQ(Fields().FindField(u"Artist")->GetDataHolder()->IsChanged(), bRenameFails);
        EXPECT_EQ(Db().GetPLDB()->IsChanged(), bRenameFails);
        SaveAndReload();
        ASSERT_TRUE(FileMap().GetFile(nNew));
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Artist"), u"Beck");
        EXPECT_EQ(FileMap().GetFile(nNew)->GetString(u"Artist"), u"Cher");
        const CRefPtr<CPlaylistEx> spList = Db().GetPLDB()->GetPlaylistByPath(strList);
        ASSERT_TRUE(spList);
        CMediaInfoArray listed(&Db());
        spList->GetFiles(&listed, true, false, nullptr);
        ASSERT_EQ(listed.GetCount(), 1);
        EXPECT_EQ(listed.GetFileAt(0)->GetKey(), nNew);
        const std::map<std::string, SSavedFile> mapFiles = FolderFiles(LibraryPath());
        EXPECT_TRUE(std::none_of(mapFiles.begin(), mapFiles.end(),
                                 [](const auto& file) { return file.first.find(".tmp") != std::string::npos; }));
    }
}

// The process is held still as it is about to put the record file in place: what the disk
// holds then is what a kill at that moment leaves.
struct SHeldRename {
    std::mutex mutex;
    std::condition_variable changed;
    bool bHeld = false;
    bool bReleased = false;
};
SHeldRename g_heldRename;

int HoldRenameOntoRecordFile(const char* pszFrom, const char* pszTo)
{
    if (std::string(pszTo).ends_with("/mediafiles.zrd")) {
        std::unique_lock lock(g_heldRename.mutex);
        g_heldRename.bHeld = true;
        g_heldRename.changed.notify_all();
        g_heldRename.changed.wait(lock, [] { return g_heldRename.bReleased; });
    }
    return ::rename(pszFrom, pszTo);
}

// A save killed while its files go in place loads as the whole save: the records it added
// and the values it changed, never records without their values.
TEST_F(CMediaDatabaseSaveTest, SaveKilledWhileItsFilesGoInPlaceLoadsWhole)
{
    const int nKey = AddArtist(u"Abba", kSavedInLibrary)->GetKey();
    SaveAndReload();
    FileMap().GetFile(nKey)->SetString(u"Artist", u"Beck", true);
    const int nNew = AddArtist(u"Cher", kSavedInLibrary)->GetKey();
    SetRenameFunctionForTesting(HoldRenameOntoRecordFile);
    ASSERT_TRUE(Db().Save(false, false, HVDB::ECommit::Behind));
    const fs::path killed = HomePath() / "killed";
    {
        std::unique_lock lock(g_heldRename.mutex);
        ASSERT_TRUE(g_heldRename.changed.wait_for(lock, std::chrono::seconds(60), [] { return g_heldRename.bHeld; }));
        fs::copy(LibraryPath(), killed);
        g_heldRename.bReleased = true;
        g_heldRename.changed.notify_all();
    }
    Db().FinishCommitsBehind();
    SetRenameFunctionForTesting(nullptr);

    Reopen();
    fs::remove_all(LibraryPath());
    fs::rename(killed, LibraryPath());
    ASSERT_TRUE(Db().Load());
    ASSERT_TRUE(FileMap().GetFile(nNew));
    EXPECT_EQ(FileMap().GetFile(nNew)->GetString(u"Artist"), u"Cher");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Artist"), u"Beck");
    const std::map<std::string, SSavedFile> mapFiles = FolderFiles(LibraryPath());
    EXPECT_TRUE(std::none_of(mapFiles.begin(), mapFiles.end(), [](const auto& file) {
        return file.first.find(".tmp") != std::string::npos || file.first.find(".zrl") != std::string::npos;
    }));
}

// A store dropped while a save's files are on their way (its field defined again) is made
// again from the file that save wrote, not from the one before it.
TEST_F(CMediaDatabaseSaveTest, StoreDroppedDuringASaveBehindReadsItsNewFile)
{
    const int nKey = AddArtist(u"Abba", kSavedInLibrary)->GetKey();
    SaveAndReload();
    FileMap().GetFile(nKey)->SetString(u"Artist", u"Beck", true);
    ASSERT_TRUE(Db().Save(false, false, HVDB::ECommit::Behind));
    const CLibraryField definition(*Fields().FindField(u"Artist"));
    ASSERT_TRUE(Fields().ReplaceField(u"Artist", definition, false));
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Artist"), u"Beck");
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

// Names that differ only in characters a file name cannot hold would share a store file, and
// the library file names none: a new such field is refused (by name or by renaming another),
// so the library file stays as its readers expect, with no store file in any entry.
TEST_F(CMediaDatabaseSaveTest, AFieldWhoseStoreFileWouldBeAnothersIsRefused)
{
    AddField(u"Mix: A");
    AddField(u"Other");
    for (const char16_t* pszName : {u"Mix_ A", u"Mix/ A", u"Mix? A"}) {
        SCOPED_TRACE(CWString(pszName).ToUtf8());
        auto* pField = new CLibraryField(&Db());
        pField->m_strName = pszName;
        EXPECT_FALSE(Fields().AddField(pField, MergeNone));
        EXPECT_EQ(Fields().FindField(pszName), nullptr);
        CLibraryField renamed(*Fields().FindField(u"Other"));
        renamed.m_strName = pszName;
        EXPECT_FALSE(Fields().ReplaceField(u"Other", renamed, false));
        EXPECT_NE(Fields().FindField(u"Other"), nullptr);
    }

    AddField(u"Mix? A (2)");
    const int nKey = AddRecord()->GetKey();
    FileMap().GetFile(nKey)->SetString(u"Mix: A", u"colon", false);
    FileMap().GetFile(nKey)->SetString(u"Mix? A (2)", u"question", false);
    ASSERT_TRUE(Db().Save(false, true));
    const std::string strSaved = ReadWholeFile(LibraryPath() / "mediafiles.zrd");
    const std::u16string strStorePrefix = u"field (";
    EXPECT_EQ(
        strSaved.find(std::string(reinterpret_cast<const char*>(strStorePrefix.data()), strStorePrefix.size() * 2)),
        std::string::npos)
        << "no entry names a store file";
    SaveAndReload();
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix: A"), u"colon");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix? A (2)"), u"question");
    EXPECT_EQ(Fields().FindField(u"Mix? A (2)")->GetDataHolder()->GetFilePath(),
              LibraryFolder() + u"field (mix_ a (2)).zrd");
}

// A library file written before such fields were refused records the later one's numbered
// store file in its entry: it is still found there, and only a numbered form of the name's own
// file is taken from the entry. The pair is made here from a saved library of two fields whose
// entry of the second is then edited as that build wrote it.
TEST_F(CMediaDatabaseSaveTest, StoreFileNamesFromALibraryFileStayStoreFiles)
{
    AddField(u"Mix: A");
    CLibraryField* pSecond = AddField(u"Mix? Z");
    pSecond->m_strUnitPrefix = u"PREFIX";
    const int nKey = AddRecord()->GetKey();
    FileMap().GetFile(nKey)->SetString(u"Mix: A", u"colon", false);
    FileMap().GetFile(nKey)->SetString(u"Mix? Z", u"question", false);
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    const fs::path libraryFile = LibraryPath() / "mediafiles.zrd";
    const std::string strSaved = ReadWholeFile(libraryFile);
    auto bytes = [](const std::u16string& str) {
        return std::string(reinterpret_cast<const char*>(str.data()), str.size() * 2);
    };
    auto stringItem = [&](const std::u16string& str) {
        const auto nUnits = static_cast<int32_t>(str.size());
        return std::string(reinterpret_cast<const char*>(&nUnits), 4) + bytes(str);
    };
    fs::rename(LibraryPath() / "field (mix_ z).zrd", LibraryPath() / "field (mix_ a) (2).zrd");

    const std::u16string kRecorded[] = {u"field (mix_ a) (2).zrd", u"mediafiles.zrd", u"field (mix_ a) (2)/../../x.zrd",
                                        u"field (mix_ a) (2).zip", u"field (other).zrd"};
    for (const std::u16string& strRecorded : kRecorded) {
        SCOPED_TRACE(CWString(strRecorded).ToUtf8());
        std::string strBytes = strSaved;
        for (size_t nAt; (nAt = strBytes.find(bytes(u"Mix? Z"))) != std::string::npos;)
            strBytes.replace(nAt, 12, bytes(u"Mix? A"));
        const std::string strPrefix = stringItem(u"PREFIX");
        const size_t nAt = strBytes.find(strPrefix);
        ASSERT_NE(nAt, std::string::npos);
        ASSERT_EQ(strBytes.substr(nAt + strPrefix.size(), 4), std::string(4, '\0')) << "the retired item is empty";
        strBytes.replace(nAt + strPrefix.size(), 4, stringItem(strRecorded));
        std::ofstream(libraryFile, std::ios::binary | std::ios::trunc) << strBytes;
        ASSERT_TRUE(Db().Load());
        EXPECT_EQ(Fields().FindField(u"Mix? A")->GetDataHolder()->GetFilePath(),
                  LibraryFolder() + u"field (mix_ a) (2).zrd");
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix? A"), u"question");
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix: A"), u"colon");
        Reopen();
    }
}

// Loading merges the built-in fields: an unchanged library stays unchanged, and a new one is
// written the same way by its first save and by a save after a load.
TEST_F(CMediaDatabaseSaveTest, NewLibraryIsWrittenAlikeBeforeAndAfterALoad)
{
    Reopen();
    Db().SetMergeBuiltInFields(true);
    ASSERT_TRUE(Db().Load());
    AddField(u"My Field");
    CMediaFile* pAbba = AddArtist(u"Abba", kSavedInLibrary);
    pAbba->SetString(u"My Field", u"mine", true);
    AddArtist(u"Beck", kSavedInLibrary | kSavedPlayingNow);
    CPlaylistsExDB& playlists = *Db().GetPLDB();
    const int nPlaylist = playlists.CreatePlaylistByPath(u"Lists\\Mine", PLAYLIST_KIND_PLAYLIST, 2, true, false,
                                                         nullptr, 0, false);
    playlists.AddFileToPlaylist(pAbba, nPlaylist, -1, false, false);
    const int nSmartlist = playlists.CreatePlaylistByPath(u"Lists\\Abba", PLAYLIST_KIND_SMARTLIST, 2, true, false,
                                                          nullptr, 0, false);
    playlists.GetPlaylistByID(nSmartlist)->SetProperty(u"Search", u"[Artist]=Abba ~sort=[Name]");
    ASSERT_TRUE(Db().Save(false, true));
    const auto mapFirst = FolderFiles(LibraryPath());

    Reopen();
    Db().SetMergeBuiltInFields(true);
    ASSERT_TRUE(Db().Load());
    EXPECT_FALSE(MFDB().IsChanged());
    const auto mapLoaded = FolderFiles(LibraryPath());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Db().Save(false, false));
    const auto mapUnchanged = FolderFiles(LibraryPath());
    ASSERT_EQ(mapUnchanged.size(), mapLoaded.size());
    for (const auto& [strName, file] : mapLoaded) {
        const SSavedFile& now = mapUnchanged.at(strName);
        EXPECT_TRUE(now.nInode == file.nInode && now.nModifiedNs == file.nModifiedNs) << strName << " was written";
    }

    ASSERT_TRUE(Db().Save(false, true));
    const auto mapSecond = FolderFiles(LibraryPath());
    ASSERT_EQ(mapSecond.size(), mapFirst.size());
    for (const auto& [strName, file] : mapFirst) {
        // The lock names the process that loaded the library, not the library.
        if (strName != "lock.zrd") {
            EXPECT_TRUE(mapSecond.at(strName).strBytes == file.strBytes) << strName;
        }
    }
}

} // namespace

// The thumbnail offsets go with the blob files they point into, in the thumbnail folder. A
// library whose offsets an earlier build kept in the library folder reads them from there
// until they are written beside the thumbnails; then the out-of-date file goes.
TEST_F(CMediaDatabaseSaveTest, ThumbnailOffsetsLieWithTheThumbnails)
{
    AddField(u"Thumbnail Offset Small", TypeInteger);
    AddField(u"Thumbnail Info (Local)", TypeInteger);
    const int nKey = AddRecord()->GetKey();
    FileMap().GetFile(nKey)->SetString(u"Thumbnail Offset Small", u"4096", false);
    FileMap().GetFile(nKey)->SetString(u"Thumbnail Info (Local)", u"257", false);
    FileMap().GetFile(nKey)->SetString(u"Artist", u"Abba", false);
    SaveAndReload();
    const fs::path thumbnails(Db().GetThumbnailsDB()->GetThumbnailFolder().ToUtf8());
    const fs::path library(LibraryFolder().ToUtf8());
    for (const char* szFile : {"field (thumbnail offset small).zrd", "field (thumbnail info (local)).zrd"}) {
        SCOPED_TRACE(szFile);
        EXPECT_TRUE(fs::exists(thumbnails / szFile));
        EXPECT_FALSE(fs::exists(library / szFile));
    }
    EXPECT_TRUE(fs::exists(library / "field (artist).zrd"));
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Thumbnail Offset Small"), u"4096");

    // The library as an earlier build left it: the same file, in the library folder; and a
    // save killed while writing beside the thumbnails.
    Db().Unload(false);
    fs::rename(thumbnails / "field (thumbnail offset small).zrd", library / "field (thumbnail offset small).zrd");
    std::ofstream(thumbnails / "field (thumbnail info (local)).zrd.tmp") << "half";
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_FALSE(fs::exists(thumbnails / "field (thumbnail info (local)).zrd.tmp"));
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Thumbnail Offset Small"), u"4096");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Thumbnail Info (Local)"), u"257");
    SaveAndReload();
    EXPECT_TRUE(fs::exists(thumbnails / "field (thumbnail offset small).zrd"));
    EXPECT_FALSE(fs::exists(library / "field (thumbnail offset small).zrd"));
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Thumbnail Offset Small"), u"4096");

    // Read-only, the library starts from the thumbnails' offsets and writes only its copy.
    Db().Unload(false);
    const std::string strShared = ReadWholeFile(thumbnails / "field (thumbnail offset small).zrd");
    Reopen();
    Db().SetRequestedRights(true, -1);
    ASSERT_TRUE(Db().Load());
    ASSERT_EQ(HVDB::GetReadOnlyFolder(), Db().GetLibraryFolder());
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Thumbnail Offset Small"), u"4096");
    FileMap().GetFile(nKey)->SetString(u"Thumbnail Offset Small", u"8192", false);
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_EQ(strShared, ReadWholeFile(thumbnails / "field (thumbnail offset small).zrd"));
    EXPECT_TRUE(fs::exists(fs::path(HVDB::GetReadOnlyFolder().ToUtf8()) / "field (thumbnail offset small).zrd"));
}
