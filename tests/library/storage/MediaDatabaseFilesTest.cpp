// Adding files to the library through the tag analyzer, and taking them out again (from the
// library, into the trash, off the disk).

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "system/files/Trash.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/AnalyzerHelper.h"

namespace fs = std::filesystem;

namespace {

using CValues = std::map<std::u16string, std::u16string>;

// What the fake analyzer tells about one entry. It has its own copy of the values, so setting one
// here changes neither the fixture's table nor the entry it came from.
class CFakeListInfo : public CAnalyzerInfo {
public:
    CFakeListInfo(CWString strFileName, CValues values)
        : m_strFileName(std::move(strFileName)), m_values(std::move(values))
    {
    }
    CWString GetFileName() const override { return m_strFileName; }
    CWString GetInfoString(const CWString& strName) const override
    {
        const auto it = m_values.find(std::u16string(strName.View()));
        // A name without a value reads as an empty string, not as an error.
        return it == m_values.end() ? CWString() : CWString(it->second);
    }
    void SetInfoString(const CWString& strName, const CWString& strValue) override
    {
        m_values[std::u16string(strName.View())] = std::u16string(strValue.View());
    }
    // The fake files carry no picture, so there is no path to give.
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    CWString m_strFileName;
    CValues m_values;
};

// One row of an opened file: the name is already the path on disk, not the short fake name.
struct SFakeEntry {
    CWString m_strFileName;
    CValues m_values;
};

// Stands in for the real tag reader. It owns its entries, so it stays valid when the fixture's
// table changes after it was opened.
class CFakeListAnalyzer : public CTagAnalyzer {
public:
    explicit CFakeListAnalyzer(std::vector<SFakeEntry> aEntries) : m_aEntries(std::move(aEntries)) {}
    int GetEntryCount() const override { return int(m_aEntries.size()); }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // Valid entries run from 0 to the count less one; outside that the answer is null.
        if (nEntry < 0 || nEntry >= GetEntryCount())
            return nullptr;
        // Each call builds a new object from the stored entry, so a change to one does not show in
        // the next.
        return std::make_unique<CFakeListInfo>(m_aEntries[nEntry].m_strFileName, m_aEntries[nEntry].m_values);
    }
    // Nothing can be written back to a fake file, and the false says so.
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    std::vector<SFakeEntry> m_aEntries;
};

// Files the fake analyzer knows: their values and, for playlists, the names they list.
struct SFakeFile {
    CValues m_values;
    // Uses the same short names as the keys of the table. It is empty for a plain file, and a name
    // may occur more than once.
    std::vector<std::u16string> m_aListed;
};

// Runs AddFile against a table of made-up files. A test fills m_files and calls Add, which puts a
// small file on disk for each local name. The library then asks the factory for an analyzer, and
// Open builds one from the table. m_aOpened notes each request, so a test can tell a read file
// from one that was left alone.
class CMediaDatabaseFilesTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Episode URL");
        AddField(u"Store Field: Album ID");
        // The lambda holds this fixture's pointer while the factory is kept outside the fixture,
        // so TearDown has to clear it before the fixture goes.
        SetTagAnalyzerFactory([this](const CWString& strFileName, bool bExpand) { return Open(strFileName, bExpand); });
    }
    void TearDown() override
    {
        SetTagAnalyzerFactory({});
        CLibraryTest::TearDown();
    }

    // The fake files' names ("/music/a.mp3") stand for files under the test's home: new
    // records of local files need their files on disk.
    CWString OnDisk(const CWString& strName) const
    {
        // Only names that start with a slash get the home folder in front: with the home /tmp/t,
        // "/music/a.mp3" becomes "/tmp/t/music/a.mp3". Addresses, volume names such as
        // "(0x1234ABCD):/a/b.mp3" and the empty name pass unchanged.
        return strName.StartsWith(u"/", ECase::Sensitive) ? CWString::FromUtf8(HomePath().string()) + strName : strName;
    }
    // The way back from OnDisk: the library hands full paths to the factory, while the table is
    // keyed by the short names. A path outside the home folder is returned as it is.
    CWString FakeName(const CWString& strPath) const
    {
        const CWString strHome = CWString::FromUtf8(HomePath().string());
        return strPath.StartsWith(strHome, ECase::Sensitive) ? strPath.MidFrom(strHome.GetLength()) : strPath;
    }

    std::unique_ptr<CTagAnalyzer> Open(const CWString& strFileName, bool bExpand)
    {
        // Noted before the look-up, so files that turn out to be unknown are counted as opened
        // too.
        m_aOpened.push_back(strFileName);
        const auto it = m_files.find(std::u16string(FakeName(strFileName).View()));
        // A name missing from the table gets no analyzer, which is how a test makes a file
        // unreadable.
        if (it == m_files.end())
            return nullptr;
        std::vector<SFakeEntry> aEntries;
        // A file gives one entry, itself, unless it lists others and expansion was asked for. Then
        // the listed files take its place and it does not appear among them.
        if (!bExpand || it->second.m_aListed.empty()) {
            aEntries.push_back({strFileName, it->second.m_values});
        } else {
            for (const std::u16string& strListed : it->second.m_aListed) {
                // A listed name that is not in the table still makes an entry, with no values.
                const auto listed = m_files.find(strListed);
                aEntries.push_back(
                    {OnDisk(CWString(strListed)), listed == m_files.end() ? CValues() : listed->second.m_values});
            }
        }
        return std::make_unique<CFakeListAnalyzer>(std::move(aEntries));
    }

    // Enters the song in the table and replaces an earlier one of that name. Its file on disk
    // appears with the next call of Add.
    void AddSong(const std::u16string& strName, const std::u16string& strArtist)
    {
        m_files[strName] = {{{u"Media Type", u"Audio"}, {u"Artist", strArtist}}, {}};
    }

    // Before adding, it creates a file for each local name in the table, not just the one being
    // added, so the entries of a playlist exist as well. A name that is not in the table gets no
    // file.
    bool Add(const CWString& strName, CMediaInfoArray* pList, uint32_t nFlags, int nListMode = kListModeOnce,
             bool bExpand = false, bool bAcceptData = true, int nAnalysis = kAnalyzeNew)
    {
        for (const auto& [strFake, file] : m_files) {
            const fs::path path = OnDisk(CWString(strFake)).ToUtf8();
            // Names that do not start with a slash are addresses and need no file. An existing
            // file is kept, such as the one the disc test writes itself.
            if (strFake.starts_with(u"/") && !fs::exists(path)) {
                fs::create_directories(path.parent_path());
                std::ofstream(path) << "fake";
            }
        }
        return MFDB().AddFile(OnDisk(strName), pList, nFlags, nListMode, bExpand, bAcceptData, nAnalysis, 0, 0, 0,
                              false);
    }

    // Takes the same short names as Add, and looks under any saved flags.
    CMediaFile* Find(const CWString& strName) { return MFDB().FindFile(OnDisk(strName), 0xFFFFFFFF); }

    std::map<std::u16string, SFakeFile> m_files;
    // Holds the paths just as the library passed them, in the order of opening. Tests clear it
    // before the step they want to watch.
    std::vector<CWString> m_aOpened;
};

TEST_F(CMediaDatabaseFilesTest, NewFileTakesItsValuesAndJoinsTheList)
{
    AddSong(u"/music/a.mp3", u"Abba");
    CMediaInfoArray list(&Db());
    ASSERT_TRUE(Add(u"/music/a.mp3", &list, kSavedInLibrary));

    CMediaFile* pRecord = Find(u"/music/a.mp3");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetSavedFlags(), kSavedInLibrary);
    EXPECT_EQ(pRecord->GetString(u"Artist"), u"Abba");
    // Values that were just read from the file must not be queued for writing back to it.
    EXPECT_EQ(pRecord->GetPendingTagWrite(), nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    // The list refers to its records by key, so the key is what is compared.
    EXPECT_EQ(list.GetKeyAt(0), pRecord->GetKey());

    // An empty name is a failure, unlike the unreadable file below, for which the call gives true.
    EXPECT_FALSE(Add(u"", &list, kSavedInLibrary));
    // A file the analyzer cannot read is handled, and makes no record.
    EXPECT_TRUE(Add(u"/music/unreadable.mp3", &list, kSavedInLibrary));
    EXPECT_EQ(Find(u"/music/unreadable.mp3"), nullptr);
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 1);
}

// A known file is not analysed again; the list mode decides whether it joins the list.
TEST_F(CMediaDatabaseFilesTest, KnownFileFollowsTheListMode)
{
    AddSong(u"/music/a.mp3", u"Abba");
    ASSERT_TRUE(Add(u"/music/a.mp3", nullptr, kSavedInLibrary));
    CMediaFile* pRecord = Find(u"/music/a.mp3");
    // This edit exists only in the library. It works as a marker, because reading the file again
    // would put "Abba" back.
    pRecord->SetString(u"Artist", u"Edited", false);
    m_aOpened.clear();

    struct SCase {
        int nListMode;
        uint32_t nFlags;
        int nAppended;
        uint32_t nSavedAfter;
    };
    // The cases share one record and one list, so the order matters. The flags build up from row
    // to row, and by the third row the song is already in the list because the second put it
    // there. The append row then adds it a second time, and the last row sets a flag without
    // touching the list.
    const SCase kCases[] = {
        {kListModeNewSources, kSavedInLibrary, 0, kSavedInLibrary}, // has the flag: left alone
        {kListModeNewSources, kSavedPlayingNow, 1, kSavedInLibrary | kSavedPlayingNow},
        {kListModeOnce, kSavedInLibrary, 0, kSavedInLibrary | kSavedPlayingNow}, // already listed
        {kListModeAppend, kSavedInLibrary, 1, kSavedInLibrary | kSavedPlayingNow},
        {kListModeNone, kSavedCD, 0, kSavedInLibrary | kSavedPlayingNow | kSavedCD},
    };
    CMediaInfoArray list(&Db());
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nListMode);
        // The list grows over the cases, so each one is judged by the difference.
        const int nBefore = list.GetCount();
        ASSERT_TRUE(Add(u"/music/a.mp3", &list, c.nFlags, c.nListMode));
        EXPECT_EQ(list.GetCount() - nBefore, c.nAppended);
        EXPECT_EQ(pRecord->GetSavedFlags(), c.nSavedAfter);
    }
    // None of the five adds opened the file, which is also why the edited artist is still there.
    EXPECT_TRUE(m_aOpened.empty());
    EXPECT_EQ(pRecord->GetString(u"Artist"), u"Edited");

    // A removed-and-remembered or temporary record comes back as a plain one.
    pRecord->SetSavedFlags(kSavedRemoved | kSavedTemporary, false);
    // The missing marks are set by hand although the file exists; the add has to clear them
    // together with the two saved flags.
    pRecord->AddStateFlags(kStateMissing | kStateMissingChecked);
    ASSERT_TRUE(Add(u"/music/a.mp3", nullptr, kSavedInLibrary));
    EXPECT_EQ(pRecord->GetSavedFlags(), kSavedInLibrary);
    EXPECT_EQ(pRecord->GetStateFlags() & (kStateMissing | kStateMissingChecked), 0u);

    // Analysis mode 1 reads the file again.
    ASSERT_TRUE(Add(u"/music/a.mp3", nullptr, kSavedInLibrary, kListModeOnce, false, true, kAnalyzeAlways));
    // Reading again replaces the edit with the value from the file.
    EXPECT_EQ(pRecord->GetString(u"Artist"), u"Abba");
}

TEST_F(CMediaDatabaseFilesTest, AddressesAddedToTheLibraryAreTemporary)
{
    m_files[u"http://radio.example/stream"] = {{{u"Media Type", u"Audio"}}, {}};
    ASSERT_TRUE(Add(u"http://radio.example/stream", nullptr, kSavedInLibrary));
    ASSERT_NE(Find(u"http://radio.example/stream"), nullptr);
    // The temporary flag takes the place of the library flag and is not added to it. Other flags,
    // as in the second half, are kept as given.
    EXPECT_EQ(Find(u"http://radio.example/stream")->GetSavedFlags(), kSavedTemporary);

    m_files[u"http://radio.example/other"] = {{{u"Media Type", u"Audio"}}, {}};
    ASSERT_TRUE(Add(u"http://radio.example/other", nullptr, kSavedPlayingNow));
    EXPECT_EQ(Find(u"http://radio.example/other")->GetSavedFlags(), kSavedPlayingNow);
}

TEST_F(CMediaDatabaseFilesTest, PlaylistsExpandIntoTheirEntries)
{
    AddSong(u"/music/a.mp3", u"Abba");
    AddSong(u"/music/b.mp3", u"Beck");
    // The list names b.mp3 twice, which tells appending from adding once.
    m_files[u"/lists/mix.m3u"] = {{{u"Media Type", u"Playlist"}}, {u"/music/b.mp3", u"/music/a.mp3", u"/music/b.mp3"}};

    // A new playlist file expands through the analyzer.
    CMediaInfoArray list(&Db());
    // Append mode keeps the repeated entry and the order of the file: b, a, b.
    ASSERT_TRUE(Add(u"/lists/mix.m3u", &list, kSavedInLibrary, kListModeAppend, true));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetFileAt(0), Find(u"/music/b.mp3"));
    EXPECT_EQ(list.GetFileAt(1), Find(u"/music/a.mp3"));
    EXPECT_EQ(list.GetFileAt(2), Find(u"/music/b.mp3"));
    EXPECT_EQ(Find(u"/lists/mix.m3u"), nullptr);

    // A playlist file the library knows expands too, entry by entry.
    ASSERT_TRUE(Add(u"/lists/mix.m3u", nullptr, kSavedInLibrary));
    CMediaFile* pPlaylist = Find(u"/lists/mix.m3u");
    ASSERT_NE(pPlaylist, nullptr);
    EXPECT_EQ(pPlaylist->GetString(u"Media Type"), u"Playlist");
    CMediaInfoArray again(&Db());
    // The once mode drops the second b.mp3, so two entries remain where appending gave three.
    ASSERT_TRUE(Add(u"/lists/mix.m3u", &again, kSavedInLibrary, kListModeOnce, true));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetFileAt(0), Find(u"/music/b.mp3"));
    EXPECT_EQ(again.GetFileAt(1), Find(u"/music/a.mp3"));
    // Two songs and the playlist's own record; expanding it twice made no further ones.
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 3);
}

TEST_F(CMediaDatabaseFilesTest, DataFilesComeInOnlyWhenAccepted)
{
    m_files[u"/docs/a.pdf"] = {{{u"Media Type", u"Data"}}, {}};
    // A refused data file counts as handled: the call gives true and there is no record.
    ASSERT_TRUE(Add(u"/docs/a.pdf", nullptr, kSavedInLibrary, kListModeOnce, false, false));
    EXPECT_EQ(Find(u"/docs/a.pdf"), nullptr);
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);

    // A flag other than the library's is used so that the last check can tell whether the refused
    // add changed the record.
    ASSERT_TRUE(Add(u"/docs/a.pdf", nullptr, kSavedPlayingNow, kListModeOnce, false, true));
    CMediaFile* pRecord = Find(u"/docs/a.pdf");
    ASSERT_NE(pRecord, nullptr);
    // Known but not accepted: left as it is.
    ASSERT_TRUE(Add(u"/docs/a.pdf", nullptr, kSavedInLibrary, kListModeOnce, false, false));
    EXPECT_EQ(pRecord->GetSavedFlags(), kSavedPlayingNow);
}

// A file on a disc is stored by the disc's volume number, and its mounted path finds that record.
TEST_F(CMediaDatabaseFilesTest, FileOnDiscAddedTwiceKeepsOneRecord)
{
    CSimulatedVolumeProvider provider;
    // Declared after the provider and so destroyed before it, which means that the provider
    // outlives its use.
    CScopedVolumeProvider scoped(&provider);
    const fs::path mount = HomePath() / "cdrom";
    fs::create_directories(mount / "a");
    std::ofstream(mount / "a" / "b.mp3") << "tune";
    const CWString strMount = CWString::FromUtf8(mount.string());
    provider.SetOpticalDisc(u"/dev/sr0", strMount, 0x1234ABCD, u"Disc");
    // The removable database has to look at the drives again after the disc was put in, and before
    // the first add, or it would not know the volume behind the path.
    Db().GetRMDB()->RescanDrives();
    const CWString strPath = strMount + u"/a/b.mp3";
    // The fixture's names are relative to the test's home.
    const CWString strName = FakeName(strPath);
    AddSong(std::u16string(strName.View()), u"Abba");

    CMediaInfoArray list(&Db());
    ASSERT_TRUE(Add(strName, &list, kSavedInLibrary, kListModeAppend));
    ASSERT_TRUE(Add(strName, &list, kSavedInLibrary, kListModeAppend));
    // Reading the file again takes a different way through AddFile than the plain second add, and
    // it has to find the stored name as well.
    ASSERT_TRUE(Add(strName, &list, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeAlways));
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 1);
    CMediaFile* pRecord = Find(strName);
    ASSERT_NE(pRecord, nullptr);
    // The volume number takes the place of the mount folder, so the name does not depend on where
    // the disc is mounted.
    EXPECT_EQ(pRecord->GetString(u"Filename"), u"(0x1234ABCD):/a/b.mp3");
    // Each of the three adds appended an entry, and all three point to the one record.
    EXPECT_EQ(ListKeys(list), std::vector<int>(3, pRecord->GetKey()));

    // The stored name is read where the disc is mounted now.
    m_aOpened.clear();
    // This name does not start with a slash, so the fixture passes it on unchanged and the library
    // itself has to turn it into the mounted path.
    ASSERT_TRUE(Add(u"(0x1234ABCD):/a/b.mp3", nullptr, kSavedInLibrary, kListModeOnce, false, true, kAnalyzeAlways));
    EXPECT_EQ(m_aOpened, std::vector<CWString>{strPath});
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 1);
}

// ---- Removing

class CMediaDatabaseRemoveTest : public CMediaDatabaseFilesTest {
protected:
    // Makes a record directly, without the analyzer and without a file on disk, so a test can
    // choose any mix of flags.
    CMediaFile* AddNamed(const CWString& strName, uint32_t nFlags)
    {
        CMediaFile* pRecord = AddRecord(nFlags);
        pRecord->SetString(u"Filename", strName, false);
        return pRecord;
    }
    // Writes a real file, for the tests that check what happens on disk.
    CWString MakeDiskFile(const std::string& strName)
    {
        const fs::path path = HomePath() / "music" / strName;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "tune";
        return CWString::FromUtf8(path.string());
    }
    // The context is the test's own vector. It keeps the event code and the first value, and
    // leaves out the second value.
    static int64_t RecordEvent(void* pContext, int nCode, intptr_t nValue1, intptr_t)
    {
        static_cast<std::vector<std::pair<int, intptr_t>>*>(pContext)->push_back({nCode, nValue1});
        return 0;
    }
};

TEST_F(CMediaDatabaseRemoveTest, LibraryModesRememberOrForget)
{
    struct SCase {
        uint32_t nFlags;
        int nMode;
        bool bRemember;
        bool bEpisode;
        bool bStays;
        uint32_t nFlagsAfter;
        const char16_t* pszFilenameAfter;
        const char* szWhy;
    };
    // The flags are bit masks: 0x801 remembered becomes 0x100, so both old bits are cleared and
    // the removed mark is set. With that mark already there, as in 0x101, a second removal takes
    // the record out. An episode at 0x1 keeps its flags and just changes its name to the address,
    // while the extra bit in 0x401 prevents this.
    const SCase kCases[] = {
        {0x801, 0, true, false, true, 0x100, u"/m/x.mp3", "remembered: library and podcast bits go"},
        {0x801, 0, false, false, false, 0, u"", "forgotten: the record leaves"},
        {0x101, 0, true, false, false, 0, u"", "already remembered: leaves"},
        {0x1, 1, false, true, true, 0x1, u"http://feed/x.mp3", "an episode falls back to its address"},
        {0x401, 1, false, true, false, 0, u"", "a feed item does not fall back"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddNamed(u"/m/x.mp3", c.nFlags);
        if (c.bEpisode)
            pRecord->SetString(u"Episode URL", u"http://feed/x.mp3", false);
        // The key is read beforehand because the record may be gone after the call. The look-up by
        // key then tells whether it stayed, without using the old pointer.
        const int nKey = pRecord->GetKey();
        EXPECT_TRUE(MFDB().RemoveFileAbsolute(pRecord, c.nMode, c.bRemember));
        CMediaFile* pAfter = FileMap().GetFile(nKey);
        EXPECT_EQ(pAfter != nullptr, c.bStays);
        if (pAfter) {
            EXPECT_EQ(pAfter->GetSavedFlags(), c.nFlagsAfter);
            EXPECT_EQ(pAfter->GetString(u"Filename"), c.pszFilenameAfter);
            // The next case uses the same file name, so a record that stayed is taken out first.
            FileMap().RemoveFile(pAfter, true);
        }
    }
    EXPECT_FALSE(MFDB().RemoveFileAbsolute(nullptr, 0, true));
}

TEST_F(CMediaDatabaseRemoveTest, TrashAndDeleteTakeTheFileOffTheDisk)
{
    std::vector<std::pair<int, intptr_t>> aEvents;
    Db().SetHostCallback(&RecordEvent, &aEvents);
    const CWString strTrashed = MakeDiskFile("to trash.mp3");
    const CWString strDeleted = MakeDiskFile("to delete.mp3");
    CMediaFile* pTrashed = AddNamed(strTrashed, kSavedInLibrary);
    CMediaFile* pDeleted = AddNamed(strDeleted, kSavedInLibrary);
    const int nTrashedKey = pTrashed->GetKey();

    // Remembering needs a feed item in these modes.
    ASSERT_TRUE(MFDB().RemoveFileAbsolute(pTrashed, kRemoveToTrash, true));
    // The record leaves although remembering was asked for, since it has no feed item flag.
    EXPECT_EQ(FileMap().GetFile(nTrashedKey), nullptr);
    EXPECT_FALSE(fs::exists(strTrashed.ToUtf8()));
    const fs::path trash = GetTrashFolder().ToUtf8();
    // A search from position 0 backwards can match only at the very start, so this checks that the
    // trash folder lies below the test's home.
    EXPECT_EQ(trash.string().rfind(HomePath().string(), 0), 0u) << trash;
    EXPECT_TRUE(fs::exists(trash / "files" / "to trash.mp3"));
    // The freedesktop.org trash layout: the file goes to "files", and a description with the same
    // name plus ".trashinfo" goes to "info". Its Path line holds the original place in escaped
    // form.
    std::ifstream info(trash / "info" / "to trash.mp3.trashinfo");
    std::string strInfo((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(strInfo.find("Path=" + EscapeTrashInfoPath(strTrashed).ToUtf8()), std::string::npos) << strInfo;

    ASSERT_TRUE(MFDB().RemoveFileAbsolute(pDeleted, kRemoveDelete, false));
    EXPECT_FALSE(fs::exists(strDeleted.ToUtf8()));
    // Deleting does not pass through the trash.
    EXPECT_FALSE(fs::exists(trash / "files" / "to delete.mp3"));

    // A file that is gone already still takes its record out.
    CMediaFile* pGone = AddNamed(u"/nowhere/gone.mp3", kSavedInLibrary);
    EXPECT_TRUE(MFDB().RemoveFileAbsolute(pGone, kRemoveDelete, false));
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);
    // A file that was missing to begin with is not an error, so nothing was kept to report.
    EXPECT_EQ(MFDB().TakeFileErrors().GetCount(), 0);

    // Each removal sends the host a 1 before the work and a 0 after it, giving six events for
    // three files. The file that was already gone sends its pair too.
    const std::vector<std::pair<int, intptr_t>> aExpected = {{eHostFileOperation, 1}, {eHostFileOperation, 0},
                                                             {eHostFileOperation, 1}, {eHostFileOperation, 0},
                                                             {eHostFileOperation, 1}, {eHostFileOperation, 0}};
    EXPECT_EQ(aEvents, aExpected);
}

// A trash that cannot take the file: the failure is reported and kept, the file stays.
TEST_F(CMediaDatabaseRemoveTest, FailedTrashIsReported)
{
    const fs::path trash = GetTrashFolder().ToUtf8();
    fs::create_directories(trash);
    // A plain file sits where the trash needs its "files" folder, so the move cannot succeed.
    std::ofstream(trash / "files") << "in the way";
    const CWString strFile = MakeDiskFile("kept.mp3");
    CMediaFile* pRecord = AddNamed(strFile, kSavedInLibrary);

    EXPECT_FALSE(MFDB().RemoveFileAbsolute(pRecord, kRemoveToTrash, false));
    EXPECT_TRUE(fs::exists(strFile.ToUtf8()));
    // The record has left the library even though its file could not be moved; the false result
    // and the error text are what remains of the failure.
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);
    const CWStringArray aErrors = MFDB().TakeFileErrors();
    ASSERT_EQ(aErrors.GetCount(), 1);
    EXPECT_NE(aErrors[0].Find(strFile), -1) << aErrors[0].ToUtf8();
    // Taking the errors also empties them, so each is handed out once.
    EXPECT_EQ(MFDB().TakeFileErrors().GetCount(), 0);
}

TEST_F(CMediaDatabaseRemoveTest, PlaylistFilesAndTemporaryRecords)
{
    CMediaFile* pBoth = AddNamed(u"/l/both.m3u", kSavedPlaylistFile | kSavedInLibrary);
    CMediaFile* pOnly = AddNamed(u"/l/only.m3u", kSavedPlaylistFile);
    EXPECT_TRUE(MFDB().RemovePlaylistFile(pBoth));
    // Another flag keeps the record in the library, so just the playlist flag goes.
    EXPECT_EQ(pBoth->GetSavedFlags(), kSavedInLibrary);
    EXPECT_TRUE(MFDB().RemovePlaylistFile(pOnly));
    // With no other flag the record stays and is marked as removed, with the playlist flag still
    // set.
    EXPECT_EQ(pOnly->GetSavedFlags(), kSavedPlaylistFile | kSavedRemoved);

    const int nTemporary = AddNamed(u"/t/1.mp3", kSavedTemporary)->GetKey();
    // A record that is also in the library loses its temporary and store track flags and stays,
    // while one with the temporary flag alone leaves.
    CMediaFile* pMixed = AddNamed(u"/t/2.mp3", kSavedTemporary | kSavedInLibrary | kSavedStoreTrack);
    CMediaFile* pKept = AddNamed(u"/t/3.mp3", kSavedPlayingNow);
    CMediaInfoArray keep(&Db());
    // The playing-now record survives the first call because its key is in this list.
    keep.Append(pKept->GetKey());
    MFDB().RemoveTemporaryFiles(&keep);
    EXPECT_EQ(FileMap().GetFile(nTemporary), nullptr);
    EXPECT_EQ(pMixed->GetSavedFlags(), kSavedInLibrary);
    EXPECT_EQ(pKept->GetSavedFlags(), kSavedPlayingNow);
    // Null means that nothing is to be kept, so a record flagged just as playing now goes as well.
    MFDB().RemoveTemporaryFiles(nullptr);
    EXPECT_EQ(FileMap().GetFile(pKept->GetKey()), nullptr);
}

// A file leaves every zone's current playlist with the library; a zone that loses its current
// entry is stopped and starts again at entry 0.
TEST_F(CMediaDatabaseRemoveTest, RemovedFileLeavesTheZonesCurrentPlaylistsAtOnce)
{
    std::vector<std::pair<int, intptr_t>> aEvents;
    Db().SetHostCallback(&RecordEvent, &aEvents);
    const int nA = AddNamed(u"/m/a.mp3", kSavedInLibrary)->GetKey();
    const int nB = AddNamed(u"/m/b.mp3", kSavedInLibrary)->GetKey();
    const int nC = AddNamed(u"/m/c.mp3", kSavedInLibrary)->GetKey();
    // Fills a zone's playlist and returns a pointer to the zone's own list, not a copy, so the
    // later checks see what the removals did to it. The current entry is set after the files
    // because it is an index into them.
    const auto setList = [&](int nZone, std::vector<int> anKeys, int nCurrent) {
        CMediaInfoArray files(&Db());
        for (const int nKey : anKeys)
            files.Append(nKey);
        CCurPlaylistDB* pPlaylist = Db().GetCPLDB(nZone);
        pPlaylist->SetFiles(files);
        pPlaylist->GetList().SetCurrent(nCurrent);
        return &pPlaylist->GetList();
    };
    const CMediaInfoArray* pZone0 = setList(0, {nC}, 0);
    // The current entry is 1, so zone 2 is at file B.
    const CMediaInfoArray* pZone2 = setList(2, {nA, nB, nC}, 1);

    // Remembered or not, the record leaves the lists.
    ASSERT_TRUE(MFDB().RemoveFileAbsolute(FileMap().GetFile(nA), kRemoveFromLibrary, true));
    ASSERT_NE(FileMap().GetFile(nA), nullptr);
    EXPECT_EQ(ListKeys(*pZone2), (std::vector<int>{nB, nC}));
    // Removing A moves B from index 1 to 0, and the current entry has to follow the file, not the
    // number. The zone is still at B, so no stop is sent.
    EXPECT_EQ(pZone2->GetCurrentKey(), nB);
    EXPECT_TRUE(aEvents.empty());

    ASSERT_TRUE(MFDB().RemoveFileAbsolute(FileMap().GetFile(nB), kRemoveFromLibrary, false));
    EXPECT_EQ(ListKeys(*pZone2), std::vector<int>{nC});
    EXPECT_EQ(pZone2->GetCurrent(), 0);
    // The value sent with the event is the zone's number. Zone 0 does not hold B and gets no
    // event.
    const std::vector<std::pair<int, intptr_t>> aStopZone2 = {{eHostStopZone, 2}};
    EXPECT_EQ(aEvents, aStopZone2);
    // A zone whose list did not hold the file is left alone.
    EXPECT_EQ(ListKeys(*pZone0), std::vector<int>{nC});
    EXPECT_EQ(pZone0->GetCurrent(), 0);
}

TEST_F(CMediaDatabaseFilesTest, FilesByAlbumIdFindsEveryTrack)
{
    CMediaFile* pA = AddRecord(kSavedStoreTrack);
    pA->SetString(u"Store Field: Album ID", u"alb-1", false);
    AddRecord(kSavedStoreTrack)->SetString(u"Store Field: Album ID", u"alb-2", false);
    // A second flag beside the store track flag does not keep a record out of the album.
    CMediaFile* pC = AddRecord(kSavedStoreTrack | kSavedInLibrary);
    pC->SetString(u"Store Field: Album ID", u"alb-1", false);
    // Only store tracks belong to a store album.
    AddRecord(kSavedInLibrary)->SetString(u"Store Field: Album ID", u"alb-1", false);

    CMediaInfoArray list(&Db());
    // A key left over from earlier use: the call replaces the list's contents, so it must not be
    // among the two results.
    list.Append(99);
    MFDB().GetFilesByAlbumID(list, u"alb-1");
    ASSERT_EQ(list.GetCount(), 2);
    // The order of the tracks is left open, so each is looked up by key.
    EXPECT_NE(list.FindKey(pA->GetKey()), -1);
    EXPECT_NE(list.FindKey(pC->GetKey()), -1);
}

TEST_F(CMediaDatabaseFilesTest, TagUpdateSettingDefaultsToOn)
{
    // Nothing has been written for this setting yet, so this is the default.
    EXPECT_TRUE(CMediaDatabase::IsTagUpdateEnabled());
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
    ASSERT_TRUE(key.WriteInt(u"Tagging - Update Tags", 0));
    // The setting is read again on this call, so a change takes effect without a restart.
    EXPECT_FALSE(CMediaDatabase::IsTagUpdateEnabled());
}

} // namespace
