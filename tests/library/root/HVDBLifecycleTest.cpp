#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "library/databases/DatabaseRights.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

class CHVDBLifecycleTest : public CLibraryTest {
protected:
    fs::path Library() const { return HomePath() / "Library"; }

    static std::string ReadBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::set<std::u16string> FieldNames(HVDB& library)
    {
        std::set<std::u16string> setNames;
        const CFieldArray& fields = *library.GetFieldArray();
        for (int i = 0; i < fields.GetCount(); ++i)
            setNames.insert(fields.GetAt(i)->m_strName.GetString());
        return setNames;
    }
};

// A saved library keeps its records, the zone's current playlist and only the temporary
// records that playlist still lists.
TEST_F(CHVDBLifecycleTest, SaveKeepsWhatTheZonesListAndLoadsItBack)
{
    AddCommonFields();
    ASSERT_TRUE(Db().Load());
    CMediaFile* pKept = AddRecord(kSavedInLibrary);
    CMediaFile* pPlaying = AddRecord(kSavedPlayingNow);
    CMediaFile* pDropped = AddRecord(kSavedPlayingNow);
    pKept->SetString(u"Name", u"Kept", false);
    const int nPlaying = pPlaying->GetKey();
    const int nDropped = pDropped->GetKey();
    Db().GetCPLDB(0)->GetList().Append(nPlaying);
    Db().GetCPLDB(0)->GetList().SetCurrent(0);

    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_TRUE(fs::exists(Library() / "curplaylist.zrd"));
    EXPECT_TRUE(fs::exists(Library() / "mediafiles.zrd"));

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_NE(FileMap().GetFile(nPlaying), nullptr);
    EXPECT_EQ(FileMap().GetFile(nDropped), nullptr);
    ASSERT_EQ(Db().GetCPLDB(0)->GetList().GetCount(), 1);
    EXPECT_EQ(Db().GetCPLDB(0)->GetList().GetKeyAt(0), nPlaying);
}

// A second library object on the same folder gets a read-only copy and cannot change the
// first one's files; once the first unloads, the library is free again.
TEST_F(CHVDBLifecycleTest, SecondOpenIsReadOnlyAndChangesNothing)
{
    AddCommonFields();
    ASSERT_TRUE(Db().Load());
    AddRecord()->SetString(u"Name", u"Original", false);
    ASSERT_TRUE(Db().Save(false, true));
    const std::string strBefore = ReadBytes(Library() / "mediafiles.zrd");

    {
        HVDB second(u"Test", LibraryFolder());
        ASSERT_TRUE(second.Load());
        EXPECT_TRUE(second.GetDatabaseRights()->IsReadOnly());
        EXPECT_NE(second.GetLibraryFolder(), LibraryFolder());
        second.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary)->SetString(u"Name", u"Copy", false);
        second.Unload(true);
    }
    EXPECT_EQ(ReadBytes(Library() / "mediafiles.zrd"), strBefore);

    Db().Unload(false);
    HVDB third(u"Test", LibraryFolder());
    ASSERT_TRUE(third.Load());
    EXPECT_FALSE(third.GetDatabaseRights()->IsReadOnly());
    EXPECT_EQ(third.GetLibraryFolder(), LibraryFolder());
}

// The library folder taken away under the loaded library (removed, renamed, its disk
// unmounted): no save writes into its path while it is gone or another folder stands there, nor
// into the folder moved away, and the records wait in memory for the save that finds it back.
TEST_F(CHVDBLifecycleTest, ASaveWritesOnlyIntoTheFolderTheLoadFound)
{
    AddCommonFields();
    ASSERT_TRUE(Db().Load());
    AddRecord()->SetString(u"Name", u"Saved", false);
    ASSERT_TRUE(Db().Save(false, true));
    AddRecord()->SetString(u"Name", u"Edited", false);
    const fs::path moved = HomePath() / "Library (moved)";
    fs::rename(Library(), moved);
    auto movedFiles = [&moved] {
        std::map<fs::path, std::string> mapFiles;
        for (const auto& entry : fs::recursive_directory_iterator(moved))
            mapFiles[entry.path()] = entry.is_regular_file() ? ReadBytes(entry.path()) : std::string();
        return mapFiles;
    };
    const std::map<fs::path, std::string> mapBefore = movedFiles();

    for (const bool bReplaced : {false, true}) {
        SCOPED_TRACE(bReplaced ? "another folder in its place" : "gone");
        if (bReplaced)
            fs::create_directories(Library());
        EXPECT_FALSE(Db().Save(false, true));
        EXPECT_NE(Db().GetSaveError().Find(u"the folder is gone"), -1);
        EXPECT_EQ(fs::exists(Library()), bReplaced);
        EXPECT_TRUE(!bReplaced || fs::is_empty(Library()));
        EXPECT_EQ(movedFiles(), mapBefore);
    }

    fs::remove(Library());
    fs::rename(moved, Library());
    EXPECT_TRUE(Db().Save(false, false));
    EXPECT_TRUE(Db().GetSaveError().IsEmpty());
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(FileMap().GetCount(), 2);
}

// A view open on the library keeps its path while the library loads again (party mode loads
// its copy, leaving loads the owner's): the path finds its scheme in what was loaded.
TEST_F(CHVDBLifecycleTest, AnOpenViewsPathFindsItsSchemeAfterTheLibraryLoadsAgain)
{
    AddCommonFields();
    ASSERT_TRUE(Db().Load());
    CBrowserDB* pSchemes = Db().GetBSDB();
    const int nAudio = pSchemes->GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO);
    ASSERT_NE(nAudio, 0);
    CBrowserPath path(&Db(), nAudio, 0);
    ASSERT_TRUE(Db().Save(false, true));

    Db().Unload(false);
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Db().GetBSDB(), pSchemes);
    const CRefPtr<CBrowserScheme> spScheme = path.GetSchemeNode();
    ASSERT_TRUE(spScheme);
    EXPECT_EQ(spScheme->GetID(), nAudio);
    EXPECT_EQ(spScheme.Get(), pSchemes->GetScheme(nAudio).Get()) << "the scheme loaded now, not the one before";
}

// Clearing the library takes out every record (and so the zones' and playlists' entries) and
// leaves the media files on disk; the library reads back empty, with the field set of a new
// library when the fields were reverted and with the user's own field otherwise. A read-only
// copy of the library may not be cleared.
TEST_F(CHVDBLifecycleTest, ClearLibraryKeepsTheMediaFilesAndReadsBackEmpty)
{
    HVDB fresh(u"Fresh", CWString::FromUtf8((HomePath() / "Fresh").string()) + u"/");
    ASSERT_TRUE(fresh.Load());
    const std::set<std::u16string> setDefaults = FieldNames(fresh);
    fresh.Unload(false);
    ASSERT_GT(setDefaults.size(), 100u);
    ASSERT_EQ(setDefaults.count(u"My Notes"), 0u);

    for (const bool bRevert : {false, true}) {
        SCOPED_TRACE(bRevert ? "fields reverted" : "fields kept");
        Reopen();
        Db().SetMergeBuiltInFields(true);
        ASSERT_TRUE(Db().Load());
        AddField(u"My Notes");
        std::vector<fs::path> aMedia;
        CMediaInfoArray files(&Db());
        for (const char* pszName : {"a.mp3", "b.flac"}) {
            aMedia.push_back(HomePath() / "Media" / pszName);
            fs::create_directories(aMedia.back().parent_path());
            std::ofstream(aMedia.back()) << "sound";
            CMediaFile* pRecord = AddRecord();
            pRecord->SetString(u"Filename", CWString::FromUtf8(aMedia.back().string()), false);
            pRecord->SetString(u"My Notes", u"mine", false);
            files.Append(pRecord->GetKey());
        }
        const int nPlaylist = Db().GetPLDB()->CreatePlaylistByPath(
            bRevert ? u"Second Mix" : u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        ASSERT_NE(nPlaylist, 0);
        Db().GetPLDB()->AddFilesToPlaylist(nPlaylist, files, false);
        Db().GetCPLDB(0)->SetFiles(files);
        ASSERT_TRUE(Db().Save(false, true));

        {
            HVDB readOnly(u"Test", LibraryFolder());
            ASSERT_TRUE(readOnly.Load());
            EXPECT_FALSE(readOnly.IsClearable());
            EXPECT_FALSE(readOnly.ClearLibrary(true));
            EXPECT_EQ(readOnly.GetFileMap()->GetCount(), 2);
            readOnly.Unload(false);
        }
        ASSERT_TRUE(Db().IsClearable());
        ASSERT_TRUE(Db().ClearLibrary(bRevert));
        EXPECT_EQ(FileMap().GetCount(), 0);

        Reopen();
        ASSERT_TRUE(Db().Load());
        EXPECT_EQ(FileMap().GetCount(), 0);
        EXPECT_EQ(Db().GetCPLDB(0)->GetList().GetCount(), 0);
        CMediaInfoArray listed(&Db());
        ASSERT_TRUE(Db().GetPLDB()->GetPlaylistByID(nPlaylist)) << "the playlist stays";
        Db().GetPLDB()->GetPlaylistFiles(nPlaylist, listed);
        EXPECT_EQ(listed.GetCount(), 0);
        for (const fs::path& media : aMedia)
            EXPECT_EQ(ReadBytes(media), "sound") << media;
        const std::set<std::u16string> setNames = FieldNames(Db());
        if (bRevert)
            EXPECT_EQ(setNames, setDefaults);
        else
            EXPECT_EQ(setNames.count(u"My Notes"), 1u);
    }
}

} // namespace
