/*
 * Tests the list of playing entries that a media database keeps for each zone: stepping and repeat
 * modes, saving and loading, adding and removing entries, and picking out images. The fixture
 * builds a library with the needed fields, puts plain record keys into a zone's list and reads
 * them back as vectors. Many tests are tables whose rows set up the zone anew and carry a reason,
 * which SCOPED_TRACE prints on failure. The persistence tests also change the zone's file on disk
 * between calls, so they depend on the order of saving, changing and loading.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/ProductInfo.h"

namespace {

// The zones belong to the database, and the helpers reach them through Db() at each use instead of
// keeping a pointer.
class CCurPlaylistDBTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        // The base class must be set up first, as the fields are added to the library it prepares.
        // The tests set these two fields by name.
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Store Field: Store Name");
    }

    // Looks the zone up at each call, so a test that reopens the database gets the zone of the new
    // one.
    CCurPlaylistDB& Zone(int nZone = 0) { return *Db().GetCPLDB(nZone); }

    // Reduces a list to its keys, in order and with duplicates, so that an expected list can be
    // written as a vector.
    std::vector<int> Keys(const CMediaInfoArray& list) const
    {
        std::vector<int> anKeys;
        for (int i = 0; i < list.GetCount(); ++i)
            anKeys.push_back(list.GetKeyAt(i));
        return anKeys;
    }

    std::vector<int> Keys() { return Keys(Zone().GetList()); }

    // Adds a record with a media type, which the image tests use to tell pictures from sound.
    CMediaFile* AddTyped(const CWString& strType, uint32_t nFlags = kSavedInLibrary)
    {
        CMediaFile* pRecord = AddRecord(nFlags);
        pRecord->SetString(u"Media Type", strType, false);
        return pRecord;
    }

    // Replaces zone 0's list directly, without AddFile and so without preparing the records. The
    // keys need not belong to records, and -1 leaves no entry current.
    void SetList(const std::vector<int>& anKeys, int nCurrent = -1)
    {
        CMediaInfoArray& list = Zone().GetList();
        list.Clear();
        for (const int nKey : anKeys)
            list.Append(nKey);
        list.SetCurrent(nCurrent);
    }

    std::filesystem::path ZonePath(int nZone = 0) { return std::filesystem::path(Zone(nZone).GetPath().ToUtf8()); }

    static void WriteBytes(const std::filesystem::path& path, const std::string& strBytes)
    {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is complete
        // when the function returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes;
    }

    static std::string ReadBytes(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// Zone 0 has the plain name and later zones add their number in brackets. Zone -1 is another way
// to ask for zone 0 and gives the same object, not just the same file.
TEST_F(CCurPlaylistDBTest, ZoneFileNames)
{
    struct SCase {
        int nZone;
        const char16_t* szName;
    };
    const SCase kCases[] = {
        {-1, u"curplaylist.zrd"},
        {0, u"curplaylist.zrd"},
        {1, u"curplaylist (1).zrd"},
        {2, u"curplaylist (2).zrd"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nZone);
        EXPECT_EQ(LibraryFolder() + c.szName, Db().GetCPLDB(c.nZone)->GetPath());
    }
    EXPECT_EQ(Db().GetCPLDB(-1), Db().GetCPLDB(0));
    EXPECT_EQ(2, Db().GetCPLDB(2)->GetZone());
}

// The modes are 0 for off, 1 for repeating the list and 2 for repeating the entry. With 5 entries
// and entry 4 current, "+" gives 0 in mode 1, 4 in mode 2 and 5 when off. A result of 5 or -1 lies
// outside the list and means there is no next entry. An empty list and an unknown direction give
// 0, so a caller must check the count before using the index.
TEST_F(CCurPlaylistDBTest, NextIndexTable)
{
    struct SCase {
        int nCount;
        int nCurrent;
        int nMode;
        const char16_t* szDirection;
        bool bForce;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {5, 4, 1, u"+", false, 0, "repeat list wraps past the end"},
        {5, 4, 0, u"+", false, 5, "off runs past the end"},
        {5, 4, 2, u"+", false, 4, "repeat entry stays"},
        {5, 4, 2, u"+", true, 0, "forced repeat entry moves like repeat list"},
        {5, 1, 2, u"+", true, 2, "forced repeat entry steps on"},
        {5, 1, 1, u"+", false, 2, "repeat list steps on"},
        {5, 0, 0, u"-", false, -1, "off runs before the start"},
        {5, 0, 1, u"-", false, 4, "repeat list wraps to the last"},
        {5, 0, 2, u"-", false, 4, "repeat entry wraps back too"},
        {5, 3, 2, u"-", false, 2, "repeat entry steps back"},
        {5, -1, 0, u"+", false, 0, "no current entry: the first"},
        {0, -1, 1, u"+", false, 0, "empty list"},
        {5, 2, 1, u"*", false, 0, "another direction"},
        {5, 2, 1, u"", false, 0, "no direction"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<int> anKeys;
        // The keys 100, 101 and so on have no records; the next index depends on count, current
        // entry, mode, direction and force.
        for (int i = 0; i < c.nCount; ++i)
            anKeys.push_back(100 + i);
        SetList(anKeys, c.nCurrent);
        Zone().SetContinuousMode(c.nMode);
        EXPECT_EQ(c.nExpected, Zone().GetNextIndex(c.szDirection, c.bForce));
    }
}

TEST_F(CCurPlaylistDBTest, ModesArePersistedPerZone)
{
    Zone(0).SetContinuousMode(kContinuousEntry);
    Zone(0).SetShuffleMode(3);
    Zone(1).SetContinuousMode(kContinuousOff);
    EXPECT_EQ(kContinuousEntry, Zone(0).GetContinuousMode());

    // A restart reads the settings again: repeating the entry came back as repeating the list.
    const CCurPlaylistDB zone0(&Db(), 0);
    const CCurPlaylistDB zone1(&Db(), 1);
    const CCurPlaylistDB zone2(&Db(), 2);
    EXPECT_EQ(kContinuousList, zone0.GetContinuousMode());
    EXPECT_EQ(3, zone0.GetShuffleMode());
    EXPECT_EQ(kContinuousOff, zone1.GetContinuousMode());
    EXPECT_EQ(0, zone1.GetShuffleMode());
    // Zone 2 was given no mode, so the expected value is taken from the product definition, not
    // written here as a constant that a changed definition would break.
    EXPECT_EQ(GetProductDefinitionValue(u"/*/General/DefaultContinuousState", kContinuousList),
              zone2.GetContinuousMode())
        << "the product's default without a setting";

    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    // Zone 0 repeats the entry while running, yet the stored value is 1, repeating the list. The
    // second read uses the same name with further arguments and gives 0, which agrees with the
    // mode set for zone 1.
    EXPECT_EQ(1, key.ReadInt(u"Playback - Continuous Play", -1));
    EXPECT_EQ(0, key.ReadInt(u"Playback - Continuous Play", -1, 0, 1));
}

// Save() returns true both when it wrote and when there was nothing to write. The test tells these
// apart by deleting the file first and looking whether it comes back.
TEST_F(CCurPlaylistDBTest, SaveWritesOnlyWhenTheListChanged)
{
    SetList({1, 2, 3}, 0);
    ASSERT_TRUE(Zone().Save());
    ASSERT_TRUE(std::filesystem::exists(ZonePath()));

    // The file is gone behind our back: an unchanged list is not written again.
    std::filesystem::remove(ZonePath());
    EXPECT_TRUE(Zone().Save());
    EXPECT_FALSE(std::filesystem::exists(ZonePath()));

    // The keys are the same as before; moving the current entry alone must cause a write, because
    // the file stores it too.
    Zone().GetList().SetCurrent(1);
    EXPECT_TRUE(Zone().Save());
    EXPECT_TRUE(std::filesystem::exists(ZonePath())) << "a new current entry is a change";

    // Keys 1, 34 and 2, 1 share the hash (1 x 33 + 34 = 2 x 33 + 1): the change still counts.
    SetList({1, 34});
    ASSERT_TRUE(Zone().Save());
    std::filesystem::remove(ZonePath());
    // Both lists have two keys and no current entry, so they differ in nothing but the keys. A
    // check that compared just count, current entry and hash would take them for the same list and
    // skip the write.
    SetList({2, 1});
    EXPECT_TRUE(Zone().Save());
    EXPECT_TRUE(std::filesystem::exists(ZonePath()));
}

// A failed save must leave the list marked as changed. Otherwise the second Save() would find
// nothing to do and return true without a file, which the last check would catch.
TEST_F(CCurPlaylistDBTest, FailedSaveIsRetried)
{
    SetList({1, 2});
    // A folder in the file's place: the new file cannot be put there.
    std::filesystem::create_directory(ZonePath());
    EXPECT_FALSE(Zone().Save());
    std::filesystem::remove(ZonePath());
    EXPECT_TRUE(Zone().Save());
    EXPECT_TRUE(std::filesystem::is_regular_file(ZonePath()));
}

// Loading keeps the entries whose records exist and are not removed. Of the five saved entries,
// the removed record and key 999 are dropped. Both stood before the current entry, so its index
// goes from 4 to 4 - 2 = 2.
TEST_F(CCurPlaylistDBTest, RoundTripDropsGoneAndRemovedRecords)
{
    const int nA = AddRecord()->GetKey();
    const int nB = AddRecord()->GetKey();
    CMediaFile* pRemoved = AddRecord();
    const int nGone = 999;
    const int nC = AddRecord()->GetKey();
    SetList({nA, nB, pRemoved->GetKey(), nGone, nC}, 4);
    // The flag is set after the record went into the list, so the list is saved with an entry that
    // loading must drop.
    pRemoved->SetSavedFlagsRaw(kSavedInLibrary | kSavedRemoved);
    // Zone 2 gets a list of its own, to show that the zones' files are kept apart.
    Zone(2).GetList().Append(nB);
    ASSERT_TRUE(Zone().Save());
    ASSERT_TRUE(Zone(2).Save());
    ASSERT_TRUE(MFDB().Save(true, LibraryFolder() + u"mediafiles.zrd"));

    Reopen();
    // The records must be loaded before the lists, because an entry without a record is dropped.
    ASSERT_TRUE(MFDB().Load(LibraryFolder() + u"mediafiles.zrd"));
    ASSERT_TRUE(Zone().Load());
    EXPECT_EQ((std::vector<int>{nA, nB, nC}), Keys());
    EXPECT_EQ(2, Zone().GetList().GetCurrent()) << "the current entry is found again";
    ASSERT_TRUE(Zone(2).Load());
    EXPECT_EQ((std::vector<int>{nB}), Keys(Zone(2).GetList()));
    // Zone 1 was not saved, so it has no file. That counts as success, unlike a damaged file.
    EXPECT_TRUE(Zone(1).Load()) << "no file is an empty list";
    EXPECT_EQ(0, Zone(1).GetList().GetCount());

    // Loaded and unchanged: nothing to write, so the file keeps the dropped entries.
    const std::string strBefore = ReadBytes(ZonePath());
    EXPECT_TRUE(Zone().Save());
    EXPECT_EQ(strBefore, ReadBytes(ZonePath()));
}

// Load() returns false for a damaged file but leaves the entries it could read in the list. A
// missing file is a different case: it succeeds and empties the list.
TEST_F(CCurPlaylistDBTest, DamagedFileGivesTheEntriesReadBeforeTheDamage)
{
    const int nKey = AddRecord()->GetKey();
    SetList({nKey, nKey}, 1);
    ASSERT_TRUE(Zone().Save());
    const std::string strGood = ReadBytes(ZonePath());
    // The header is "ZND-0018" and a header word; the list's stream starts at byte 12.
    ASSERT_EQ("ZND-0018", strGood.substr(0, 8));

    // Overwrites bytes in a copy of the good file without changing its length, so the positions of
    // the other values stay valid.
    auto patched = [&strGood](size_t nAt, const std::string& strBytes) {
        std::string str = strGood;
        str.replace(nAt, strBytes.size(), strBytes);
        return str;
    };
    // Stream: "MFIA" as a counted string, then version, count, current, keys.
    const size_t nVersionAt = strGood.size() - 5 * 4;
    const size_t nCountAt = nVersionAt + 4;
    // The length 4 is given because the string holds zero bytes, at which a plain literal would
    // end. Lowest byte first, 01 00 40 00 is 0x00400001.
    const std::string strHugeCount("\x01\x00\x40\x00", 4); // 4,194,305
    struct SCase {
        std::string strBytes;
        int nKept;
        const char* szWhy;
    };
    // Cutting 3 bytes leaves one byte of the last key, so the first key alone is kept. The count
    // 00 10 00 00 is 4096; both stored keys are read before the file runs out, so 2 are kept. A
    // wrong version or an impossible count stops the load before a key is read. The patches at
    // byte 4 replace the digits of "ZND-0018".
    const SCase kCases[] = {
        {"", 0, "empty file"},
        {"garbage that is not a container", 0, "no signature"},
        {strGood.substr(0, strGood.size() - 3), 1, "cut inside the last key"},
        {strGood.substr(0, 12), 0, "no stream"},
        {patched(4, "0009"), 0, "container version 9"},
        {patched(4, "0019"), 0, "a newer container"},
        {patched(nVersionAt, std::string("\x03\x00\x00\x00", 4)), 0, "list version 3"},
        {patched(nCountAt, strHugeCount), 0, "count above the limit"},
        {patched(nCountAt, std::string("\xff\xff\xff\xff", 4)), 0, "negative count"},
        {patched(nCountAt, std::string("\x00\x10\x00\x00", 4)), 2, "count beyond the file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteBytes(ZonePath(), c.strBytes);
        // The list has an entry before the load, so in the cases that expect 0 a load that leaves
        // the old list in place is noticed.
        SetList({nKey}, 0);
        EXPECT_FALSE(Zone().Load());
        EXPECT_EQ(c.nKept, Zone().GetList().GetCount());
    }
    std::filesystem::remove(ZonePath());
    SetList({nKey}, 0);
    EXPECT_TRUE(Zone().Load()) << "no file is no failure";
    EXPECT_EQ(0, Zone().GetList().GetCount());

    // The undamaged bytes are loaded last, which shows that the failures came from the damage and
    // that a zone loads normally after them.
    WriteBytes(ZonePath(), strGood);
    EXPECT_TRUE(Zone().Load());
    EXPECT_EQ((std::vector<int>{nKey, nKey}), Keys());
    EXPECT_EQ(1, Zone().GetList().GetCurrent());
}

// A record may name several actual files, parted by "|", with an index to the one in use. With
// a|b|c and index 2, a step forward gives index 0 in roll mode 1; in mode 0 it is refused. A
// refused step that is committed clears both the index and the list of names.
TEST_F(CCurPlaylistDBTest, RollActualFilename)
{
    struct SCase {
        const char16_t* szNames;
        const char16_t* szIndex; // null: absent
        int nRollMode;
        bool bBackwards;
        bool bValid;
        const char16_t* szIndexAfter; // after a commit; empty: cleared
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"a|b|c", u"2", 1, false, true, u"0", "rolls past the end"},
        {u"a|b|c", u"2", 0, false, false, u"", "no roll: past the end is invalid"},
        {u"a|b|c", u"0", 1, true, true, u"2", "rolls before the start"},
        {u"a|b|c", u"0", 0, true, false, u"", "no roll: before the start is invalid"},
        {u"a|b|c", nullptr, 0, false, true, u"1", "no index counts as 0"},
        {u"a|b|c", u"1", 0, true, true, u"0", "steps back"},
        {u"", u"0", 1, false, false, u"", "no actual files"},
    };
    CMediaFile* pRecord = AddRecord();
    SetList({pRecord->GetKey()}, 0);
    CPropertyObject& properties = *pRecord;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The uncommitted run comes first and must return the same answer while leaving the index
        // as it was. The properties are set anew for both runs, because a commit changes them.
        for (const bool bCommit : {false, true}) {
            properties.SetString(kActualFilenameList, c.szNames);
            // The index is removed before it is set, so a row with a null index really runs
            // without one and not with the index of the row before.
            properties.Remove(kActualFilenameIndex);
            if (c.szIndex)
                properties.SetString(kActualFilenameIndex, c.szIndex);
            properties.SetInt(kActualFilenameRollMode, c.nRollMode);
            EXPECT_EQ(c.bValid, Zone().RollActualFilename(0, c.bBackwards, bCommit));
            const CWString strIndex = properties.GetString(kActualFilenameIndex);
            if (!bCommit) {
                EXPECT_EQ(CWString(c.szIndex ? c.szIndex : u""), strIndex) << "no commit: nothing changes";
                continue;
            }
            EXPECT_EQ(CWString(c.szIndexAfter), strIndex);
            EXPECT_EQ(c.bValid ? CWString(c.szNames) : CWString(), properties.GetString(kActualFilenameList));
        }
    }
    // The list has one entry, so position 5 is refused, whatever the record holds.
    EXPECT_FALSE(Zone().RollActualFilename(5, false, true)) << "outside the list";
}

// The effective mode, asked for with true, turns repeating off for store streams. A record counts
// as one if it has a store name and its file name is empty, an address, a volume path or a
// television file. Repeating the list is turned off just for a single entry, as longer lists may
// repeat; repeating the entry is turned off for any count. Asked with false, the zone gives the
// mode as it was set.
TEST_F(CCurPlaylistDBTest, StoreStreamsDoNotRepeat)
{
    struct SCase {
        const char16_t* szFilename;
        const char16_t* szStoreName;
        int nEntries;
        int nMode;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"", u"Store", 1, 1, 0, "single store stream"},
        {u"http://store/stream", u"Store", 1, 1, 0, "an address"},
        {u"(0x1234ABCD):/a.mp3", u"Store", 1, 1, 0, "a volume path"},
        {u"/music/rec.zkv", u"Store", 1, 1, 0, "a television file"},
        {u"/music/a.mp3", u"Store", 1, 1, 1, "a local file"},
        {u"", u"", 1, 1, 1, "no store name"},
        {u"", u"Store", 2, 1, 1, "more entries repeat the list"},
        {u"", u"Store", 2, 2, 0, "repeating the entry checks any count"},
        {u"", u"Store", 1, 0, 0, "off stays off"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddRecord();
        pRecord->SetString(u"Filename", c.szFilename, false);
        pRecord->SetString(u"Store Field: Store Name", c.szStoreName, false);
        // The same record fills the list nEntries times, as the count is what matters here.
        SetList(std::vector<int>(size_t(c.nEntries), pRecord->GetKey()), 0);
        Zone().SetContinuousMode(c.nMode);
        EXPECT_EQ(c.nExpected, Zone().GetEffectiveContinuousMode(true));
        EXPECT_EQ(c.nMode, Zone().GetEffectiveContinuousMode(false));
    }
}

// A next or previous step exists if the list has a further entry, the mode wraps round, or the
// current record has another actual file in that direction. With the last of 3 entries current,
// mode off and x|y at index 0, a next step is possible because y is left; at index 1 it is not.
// With the first entry current, repeating the entry allows no previous step, although GetNextIndex
// gives the last index there.
TEST_F(CCurPlaylistDBTest, CanPlayNextAndPrevious)
{
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(u"Filename", u"/music/a.mp3", false);
    const int nKey = pRecord->GetKey();
    struct SCase {
        int nCount;
        int nCurrent;
        int nMode;
        const char16_t* szActualNames; // on the current record
        const char16_t* szActualIndex;
        bool bNext;
        bool bPrevious;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0, -1, 1, u"", u"", false, false, "empty list"},
        {3, 1, 0, u"", u"", true, true, "middle"},
        {3, 2, 0, u"", u"", false, true, "last entry, off"},
        {3, 0, 0, u"", u"", true, false, "first entry, off"},
        {3, 2, 1, u"", u"", true, true, "repeat list"},
        {3, 0, 2, u"", u"", true, false, "repeat entry goes back only inside the list"},
        {3, 2, 0, u"x|y", u"0", true, true, "the last entry has a later actual file"},
        {3, 0, 0, u"x|y", u"1", true, true, "the first entry has an earlier actual file"},
        {3, 2, 0, u"x|y", u"1", false, true, "the last actual file of the last entry"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The actual file names are set again for each row, because one record serves the whole
        // table and fills each position in the list.
        static_cast<CPropertyObject*>(pRecord)->SetString(kActualFilenameList, c.szActualNames);
        static_cast<CPropertyObject*>(pRecord)->SetString(kActualFilenameIndex, c.szActualIndex);
        SetList(std::vector<int>(size_t(c.nCount), nKey), c.nCurrent);
        Zone().SetContinuousMode(c.nMode);
        EXPECT_EQ(c.bNext, Zone().CanPlayNext());
        EXPECT_EQ(c.bPrevious, Zone().CanPlayPrevious());
    }
}

// Preparing a record for playback adds the playing-now flag and clears the temporary and removed
// flags. With automatic import the record also joins the library, but not if it is an address, a
// CD track or a podcast; these keep their own flag. For example, a temporary local file ends as
// playing now plus in library.
TEST_F(CCurPlaylistDBTest, PrepareRecord)
{
    struct SCase {
        uint32_t nFlags;
        const char16_t* szFilename;
        bool bAutoImport;
        uint32_t nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kSavedTemporary, u"/music/a.mp3", false, kSavedPlayingNow, "temporary becomes playing now"},
        {kSavedTemporary, u"/music/a.mp3", true, kSavedPlayingNow | kSavedInLibrary, "auto import"},
        {kSavedTemporary, u"http://x/a.mp3", true, kSavedPlayingNow, "an address is not imported"},
        {kSavedCD, u"/cd/1.wav", true, kSavedCD | kSavedPlayingNow, "a CD track is not imported"},
        {kSavedPodcast, u"/p/1.mp3", true, kSavedPodcast | kSavedPlayingNow, "a podcast is not imported"},
        {kSavedInLibrary | kSavedRemoved, u"/music/b.mp3", false, kSavedInLibrary | kSavedPlayingNow,
         "no longer removed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName));
        // The setting is written for each row and flushed before PrepareRecord runs, so a row does
        // not depend on the value left by the one before.
        key.WriteInt(u"General - Automatically Import Files", c.bAutoImport ? 1 : 0);
        key.Flush();
        CMediaFile* pRecord = AddRecord(c.nFlags);
        pRecord->SetString(u"Filename", c.szFilename, false);
        Zone().PrepareRecord(pRecord);
        EXPECT_EQ(c.nExpected, pRecord->GetSavedFlags());
    }
}

// An index inside the list inserts before that entry, while -1 and an index past the end append.
// Call the keys 0 to 3: the list 0 1 becomes 2 0 1, then 2 0 3 1, and the last two calls append 2
// and 0. The current entry, key 1, moves from index 1 to 3 along the way.
TEST_F(CCurPlaylistDBTest, AddFileInsertsOrAppends)
{
    std::vector<int> anKeys;
    for (int i = 0; i < 4; ++i)
        anKeys.push_back(AddRecord()->GetKey());
    SetList({anKeys[0], anKeys[1]}, 1);
    // A null record is refused and must leave the list alone, which the comparison of the whole
    // list below confirms.
    EXPECT_FALSE(Zone().AddFile(0, nullptr));
    EXPECT_TRUE(Zone().AddFile(0, Db().GetFileMap()->GetFile(anKeys[2])));
    EXPECT_TRUE(Zone().AddFile(2, Db().GetFileMap()->GetFile(anKeys[3])));
    EXPECT_TRUE(Zone().AddFile(-1, Db().GetFileMap()->GetFile(anKeys[2])));
    EXPECT_TRUE(Zone().AddFile(99, Db().GetFileMap()->GetFile(anKeys[0])));
    EXPECT_EQ((std::vector<int>{anKeys[2], anKeys[0], anKeys[3], anKeys[1], anKeys[2], anKeys[0]}), Keys());
    EXPECT_EQ(anKeys[1], Zone().GetList().GetCurrentKey()) << "the current entry moves with inserts";
    // Adding also prepares the record, so it carries the playing-now flag although it was not set
    // here.
    EXPECT_TRUE(Db().GetFileMap()->GetFile(anKeys[3])->GetSavedFlags() & kSavedPlayingNow);
}

// Stands in for the tag analyzer: "/lists/two.m3u" holds the listed files, any other name is
// a file.
class CListInfo : public CAnalyzerInfo {
public:
    // Carries one file name and answers other questions with empty strings, so new records get no
    // tags from it.
    explicit CListInfo(CWString strFileName) : m_strFileName(std::move(strFileName)) {}
    CWString GetFileName() const override { return m_strFileName; }
    CWString GetInfoString(const CWString&) const override { return CWString(); }
    void SetInfoString(const CWString&, const CWString&) override {}
    CWString ExtractPictureToFile() override { return CWString(); }

private:
    CWString m_strFileName;
};

// The names are fixed in the constructor. The playlist is expanded only if bExpand is set; without
// it the playlist's own name is the single entry.
class CListAnalyzer : public CTagAnalyzer {
public:
    CListAnalyzer(const CWString& strFileName, bool bExpand, const std::vector<CWString>& aListed)
    {
        if (bExpand && strFileName == u"/lists/two.m3u")
            m_aNames = aListed;
        else
            m_aNames = {strFileName};
    }
    int GetEntryCount() const override { return int(m_aNames.size()); }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        // An entry outside the list gives null. Otherwise a new info object is handed to the
        // caller, who owns it.
        if (nEntry < 0 || nEntry >= GetEntryCount())
            return nullptr;
        return std::make_unique<CListInfo>(m_aNames[size_t(nEntry)]);
    }
    bool SaveInfo(CAnalyzerInfo&) override { return false; }

private:
    std::vector<CWString> m_aNames;
};

// Names are added through the analyzer: a playlist becomes the files it lists, and a name the
// library already knows becomes its existing record instead of a new one.
TEST_F(CCurPlaylistDBTest, AddFilesByName)
{
    // New records of local files need the files.
    std::vector<CWString> aListed;
    for (const char* pszName : {"x.mp3", "y.mp3"}) {
        const std::filesystem::path path = HomePath() / "music" / pszName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "tune";
        aListed.push_back(CWString::FromUtf8(path.string()));
    }
    // The lambda holds its own copy of the two paths, so it does not depend on the local vector.
    SetTagAnalyzerFactory([aListed](const CWString& strFileName, bool bExpand) -> std::unique_ptr<CTagAnalyzer> {
        return std::make_unique<CListAnalyzer>(strFileName, bExpand, aListed);
    });
    CMediaFile* pKnown = AddRecord();
    pKnown->SetString(u"Filename", u"/music/known.mp3", false);
    const int nKnown = pKnown->GetKey();
    // Five entries with the last one current, so an insert before it must move the current index.
    SetList({nKnown, nKnown, nKnown, nKnown, nKnown}, 4);

    // Two files go in at 3 and 4, which moves the current entry from 4 to 6. The known file is
    // then appended at index 7, making 8 entries.
    EXPECT_TRUE(Zone().AddFilesByName(u"/lists/two.m3u", 3));
    EXPECT_TRUE(Zone().AddFilesByName(u"/music/known.mp3", -1));
    EXPECT_TRUE(Zone().AddFilesByName(u"", 0)) << "nothing to add";
    SetTagAnalyzerFactory({});

    CMediaInfoArray& list = Zone().GetList();
    ASSERT_EQ(8, list.GetCount());
    EXPECT_EQ(aListed[0], list.GetFieldByNameAt(3, u"Filename"));
    EXPECT_EQ(aListed[1], list.GetFieldByNameAt(4, u"Filename"));
    EXPECT_EQ(nKnown, list.GetKeyAt(7)) << "a known name adds its record";
    EXPECT_EQ(6, list.GetCurrent());
    // The known record and the two new ones; adding the known name made no further record.
    EXPECT_EQ(3, FileMap().GetCount());
    EXPECT_EQ(kSavedPlayingNow, list.GetFileAt(3)->GetSavedFlags()) << "made temporary, then prepared";
}

// The host is told to stop a zone when its current entry is removed, but not when another entry
// goes.
TEST_F(CCurPlaylistDBTest, RemovingTheCurrentEntryStopsTheZone)
{
    struct SCall {
        int nCode;
        intptr_t nValue;
    };
    std::vector<SCall> aCalls;
    Db().SetHostCallback(
        [](void* pContext, int nCode, intptr_t nValue1, intptr_t) -> int64_t {
            static_cast<std::vector<SCall>*>(pContext)->push_back({nCode, nValue1});
            return 0;
        },
        &aCalls);
    CCurPlaylistDB& zone = *Db().GetCPLDB(3);
    zone.GetList().Append(11);
    zone.GetList().Append(12);
    zone.GetList().Append(13);
    zone.GetList().SetCurrent(1);

    // Position 2 comes after the current entry, so neither the current index nor playback is
    // affected.
    EXPECT_TRUE(zone.RemoveAt(2));
    EXPECT_TRUE(aCalls.empty()) << "the current entry stayed";
    // Removing the current entry 1 of two leaves one entry, so the current index falls back to 0.
    // The host gets one stop call with the zone's number, 3.
    EXPECT_TRUE(zone.RemoveAt(1));
    ASSERT_EQ(1u, aCalls.size());
    EXPECT_EQ(eHostStopZone, aCalls[0].nCode);
    EXPECT_EQ(3, aCalls[0].nValue);
    EXPECT_EQ(0, zone.GetList().GetCurrent());

    zone.EnsureCurrent();
    EXPECT_EQ(1u, aCalls.size()) << "an entry is current";
    zone.GetList().SetCurrent(-1);
    // With nothing current, EnsureCurrent selects the first entry and calls the host once more.
    // The call before, with an entry current, did neither.
    zone.EnsureCurrent();
    EXPECT_EQ(2u, aCalls.size());
    EXPECT_EQ(0, zone.GetList().GetCurrent());
}

// SetFiles replaces the list of a zone, takes the entries' properties along and prepares the
// records. CopyTo hands the list out again with its entries numbered.
TEST_F(CCurPlaylistDBTest, SetFilesAndCopyTo)
{
    CMediaFile* pA = AddRecord(kSavedTemporary);
    CMediaFile* pB = AddRecord(kSavedInLibrary);
    CMediaInfoArray files(&Db());
    // The second arguments 7 and 9 are chosen unlike 1 and 2, so the numbers found after CopyTo
    // must have been set anew.
    files.Append(pA->GetKey(), 7);
    files.Append(pB->GetKey(), 9);
    files.SetFilePropertyAt(1, u"Note", u"kept");

    Zone().SetFiles(files);
    EXPECT_EQ((std::vector<int>{pA->GetKey(), pB->GetKey()}), Keys());
    // The given list had no current entry, so the first one becomes current.
    EXPECT_EQ(0, Zone().GetList().GetCurrent());
    EXPECT_EQ(CWString(u"kept"), Zone().GetList().GetFilePropertyAt(1, u"Note"));
    // The temporary flag is gone, and the library record keeps its flag and gains playing now, as
    // PrepareRecord does it.
    EXPECT_EQ(kSavedPlayingNow, pA->GetSavedFlags());
    EXPECT_EQ(kSavedInLibrary | kSavedPlayingNow, pB->GetSavedFlags());

    files.SetCurrent(1);
    Zone().SetFiles(files);
    EXPECT_EQ(1, Zone().GetList().GetCurrent()) << "a current entry is kept";

    CMediaInfoArray copy(&Db());
    Zone().CopyTo(copy);
    EXPECT_EQ(Keys(), Keys(copy));
    // The mask takes the sequence number out of the entry's flags. Numbering starts at 1, not at
    // 0.
    EXPECT_EQ(1u, copy.GetFlagsAt(0) & kEntrySequenceMask);
    EXPECT_EQ(2u, copy.GetFlagsAt(1) & kEntrySequenceMask);
}

// Images are copied out in list order, duplicates included, and can be removed from the zone at
// the same time. HasImagesAndAudio needs both kinds, so it is false for the empty list and again
// after the images are gone.
TEST_F(CCurPlaylistDBTest, ExtractImages)
{
    const int nAudio1 = AddTyped(u"Audio")->GetKey();
    const int nImage1 = AddTyped(u"Image")->GetKey();
    const int nAudio2 = AddTyped(u"Audio")->GetKey();
    const int nImage2 = AddTyped(u"Image")->GetKey();
    EXPECT_FALSE(Zone().HasImagesAndAudio());
    // Key 999 has no record and so no media type. It is not taken as an image, but the extraction
    // with removal drops it too.
    SetList({nAudio1, nImage1, 999, nAudio2, nImage2, nImage1}, 3);
    Zone().GetList().SetFilePropertyAt(4, u"Note", u"image two");
    EXPECT_TRUE(Zone().HasImagesAndAudio());

    CMediaInfoArray images(&Db());
    // The target starts with an audio entry, to show that extraction replaces its content instead
    // of adding to it.
    images.Append(nAudio1);
    // The last argument is the key to make current in the target: the second image stands at index
    // 1 of the three. Its property comes along from position 4 of the zone.
    EXPECT_TRUE(Zone().ExtractImages(images, false, nImage2));
    EXPECT_EQ((std::vector<int>{nImage1, nImage2, nImage1}), Keys(images));
    EXPECT_EQ(1, images.GetCurrent());
    EXPECT_EQ(CWString(u"image two"), images.GetFilePropertyAt(1, u"Note"));
    EXPECT_EQ(6, Zone().GetList().GetCount()) << "without remove the list stays";

    // Removing the image at 1 and the key 999 at 2 moves the current audio entry from index 3 to
    // 1. The target is filled anew, so it has 3 entries and not 6.
    EXPECT_TRUE(Zone().ExtractImages(images, true, -1));
    EXPECT_EQ(3, images.GetCount());
    EXPECT_EQ((std::vector<int>{nAudio1, nAudio2}), Keys());
    EXPECT_EQ(1, Zone().GetList().GetCurrent()) << "the current entry stays current";
    EXPECT_FALSE(Zone().HasImagesAndAudio());
}

TEST_F(CCurPlaylistDBTest, ShuffleKeepingPlayedEntries)
{
    std::vector<int> anKeys;
    for (int i = 0; i < 40; ++i)
        anKeys.push_back(AddRecord()->GetKey());
    // Entry 9 is current, so with true the first ten entries, 0 to 9, must keep their places and
    // the current index must not move. The order of the rest is not checked, as a shuffle may give
    // any order.
    SetList(anKeys, 9);
    Zone().Shuffle(true);
    std::vector<int> anAfter = Keys();
    EXPECT_TRUE(std::equal(anKeys.begin(), anKeys.begin() + 10, anAfter.begin())) << "played entries stay";
    EXPECT_EQ(9, Zone().GetList().GetCurrent());
    Zone().Shuffle(false);
    anAfter = Keys();
    // Sorting undoes the shuffle for the comparison. This relies on AddRecord giving rising keys,
    // so that anKeys is already sorted; a lost or doubled entry then shows as a difference.
    std::sort(anAfter.begin(), anAfter.end());
    EXPECT_EQ(anKeys, anAfter) << "every entry is still there";
}

} // namespace
