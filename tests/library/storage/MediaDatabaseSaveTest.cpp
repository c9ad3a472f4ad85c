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

// Names that differ only in characters a file name cannot hold get store files of their own;
// the first keeps the name a library of older builds used.
TEST_F(CMediaDatabaseSaveTest, FieldsWhoseFileNamesCollideKeepTheirValues)
{
    const char16_t* const kNames[] = {u"Mix: A", u"Mix_ A", u"Mix/ A", u"Mix? A"};
    for (const char16_t* pszName : kNames)
        AddField(pszName);
    const int nKey = AddRecord()->GetKey();
    for (const char16_t* pszName : kNames)
        FileMap().GetFile(nKey)->SetString(pszName, CWString(u"value of ") + pszName, false);
    EXPECT_EQ(Fields().FindField(u"Mix: A")->GetDataHolder()->GetFilePath(), LibraryFolder() + u"field (mix_ a).zrd");
    SaveAndReload();

    for (const char16_t* pszName : kNames)
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(pszName), CWString(u"value of ") + pszName)
            << CWString(pszName).ToUtf8();
    EXPECT_EQ(Fields().FindField(u"Mix: A")->GetDataHolder()->GetFilePath(), LibraryFolder() + u"field (mix_ a).zrd");

    // The first one's file goes with it; the others keep theirs, and the name is free again.
    ASSERT_TRUE(Fields().RemoveField(u"Mix: A"));
    FileMap().GetFile(nKey)->SetString(u"Mix_ A", u"changed", true);
    SaveAndReload();
    EXPECT_EQ(Fields().FindField(u"Mix: A"), nullptr);
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix_ A"), u"changed");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix/ A"), u"value of Mix/ A");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix? A"), u"value of Mix? A");
    AddField(u"Mix: A");
    EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix: A"), u"");
}

// Which store file holds a field comes from the library file: only a numbered form of the
// name's own file is taken from it.
TEST_F(CMediaDatabaseSaveTest, StoreFileNamesFromALibraryFileStayStoreFiles)
{
    AddField(u"Mix: A");
    AddField(u"Mix? A");
    const int nKey = AddRecord()->GetKey();
    FileMap().GetFile(nKey)->SetString(u"Mix: A", u"colon", false);
    FileMap().GetFile(nKey)->SetString(u"Mix? A", u"question", false);
    ASSERT_TRUE(Db().Save(false, true));
    const fs::path libraryFile = LibraryPath() / "mediafiles.zrd";
    const std::string strSaved = ReadWholeFile(libraryFile);
    const std::u16string strRecorded = u"field (mix_ a) (2).zrd";
    const std::string strRecordedBytes(reinterpret_cast<const char*>(strRecorded.data()), strRecorded.size() * 2);
    ASSERT_NE(strSaved.find(strRecordedBytes), std::string::npos);

    const std::u16string kForeign[] = {u"mediafiles.zrd", u"field (mix_ a) (2)/../../x.zrd", u"field (mix_ a) (2).zip",
                                       u"field (other).zrd"};
    for (const std::u16string& strForeign : kForeign) {
        SCOPED_TRACE(CWString(strForeign).ToUtf8());
        std::string strBytes = strSaved;
        std::string strForeignBytes(reinterpret_cast<const char*>(strForeign.data()), strForeign.size() * 2);
        const size_t nAt = strBytes.find(strRecordedBytes);
        const int32_t nUnits = int32_t(strForeign.size());
        strBytes.replace(nAt - 4, 4 + strRecordedBytes.size(),
                         std::string(reinterpret_cast<const char*>(&nUnits), 4) + strForeignBytes);
        Reopen();
        std::ofstream(libraryFile, std::ios::binary | std::ios::trunc) << strBytes;
        ASSERT_TRUE(Db().Load());
        EXPECT_EQ(Fields().FindField(u"Mix? A")->GetDataHolder()->GetFilePath(),
                  LibraryFolder() + u"field (mix_ a) (2).zrd");
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix? A"), u"question");
        EXPECT_EQ(FileMap().GetFile(nKey)->GetString(u"Mix: A"), u"colon");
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
