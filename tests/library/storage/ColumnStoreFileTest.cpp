// Store files: the bytes a save writes, the files a load reads (old versions, runs,
// references to records that are gone), and what happens to files that do not load.

#include <gtest/gtest.h>

#include <filesystem>

#include "ColumnStoreTestSupport.h"

namespace {

// The stores give their paths as CWString, while the checks here use std::filesystem. The narrow
// string is taken in the platform's own encoding, which is UTF-8 on Linux.
std::filesystem::path FsPath(const CWString& strPath)
{
    return std::filesystem::path(strPath.ToUtf8());
}

} // namespace

TEST_F(CColumnStoreTest, SaveWritesRepeatedValuesAsReferencesExceptForName)
{
    // Keys count up from 1, so index 4 is key 5. The assert pins this down because the expected
    // bytes below spell out key 5, first as a step and then as the target of a reference.
    const auto apRecords = AddRecords(7);
    ASSERT_EQ(5, apRecords[4]->GetKey());
    for (const char16_t* pszField : {u"Genre", u"Name"}) {
        for (int i = 4; i < 7; ++i)
            Store(pszField).SetValue(apRecords[i], u"Rock", false, true, true);
        ASSERT_TRUE(Store(pszField).Save());
    }
    // The high bits of a flag say how the key moves on, the low bits where the value comes from.
    // 0x40 adds the next byte (0 + 5 = key 5) and a blob follows. 0x81 adds 1 (key 6) and names
    // key 5 as the row to copy. 0x82 adds 1 (key 7) and repeats that last reference.
    const CBytes aGenre = CStoreBytes().Bytes({0x40, 5}).TextBlob("Rock").Byte(0x81).Int(5).Byte(0x82).EndMark();
    EXPECT_EQ(aGenre, ReadStoreBytes(Store(u"Genre").GetFilePath()));
    // Name writes its blob again for each row, so after the first row the flag is 0x80: step 1,
    // blob follows.
    const CBytes aName = CStoreBytes()
                             .Bytes({0x40, 5})
                             .TextBlob("Rock")
                             .Byte(0x80)
                             .TextBlob("Rock")
                             .Byte(0x80)
                             .TextBlob("Rock")
                             .EndMark();
    EXPECT_EQ(aName, ReadStoreBytes(Store(u"Name").GetFilePath()));
    EXPECT_TRUE(FsPath(LibraryFolder() + u"field (genre).zrd") == FsPath(Store(u"Genre").GetFilePath()));

    // Loaded again, the three rows share one blob, and each row still changes alone.
    CDataHolder& genre = Store(u"Genre");
    // With false, Unload drops the rows without saving, so Load has to read the file that was just
    // compared.
    genre.Unload(false);
    genre.Load();
    ASSERT_NE(nullptr, genre.GetBlob(apRecords[4]));
    EXPECT_EQ(genre.GetBlob(apRecords[4]), genre.GetBlob(apRecords[5]));
    EXPECT_EQ(genre.GetBlob(apRecords[4]), genre.GetBlob(apRecords[6]));
    // A change written into the shared blob itself would turn keys 5 and 7 into "Pop" as well.
    genre.SetValue(apRecords[5], u"Pop", false, true, true);
    EXPECT_EQ(CWString(u"Rock"), TextOf(genre, apRecords[4]));
    EXPECT_EQ(CWString(u"Pop"), TextOf(genre, apRecords[5]));
    EXPECT_EQ(CWString(u"Rock"), TextOf(genre, apRecords[6]));
}

TEST_F(CColumnStoreTest, SaveWritesALargeKeyStepAsAWholeKey)
{
    const auto apRecords = AddRecords(300);
    CDataHolder& store = Store(u"Artist");
    store.SetValue(apRecords[9], u"x", false, true, true);
    store.SetValue(apRecords[299], u"y", false, true, true);
    ASSERT_TRUE(store.Save());
    // Key 10 is a step of 10 from 0 and fits the one-byte form. From 10 to 300 the step is 290,
    // more than the 255 a byte can hold, so flag 0x00 is followed by the key itself as an int.
    const CBytes aExpected = CStoreBytes().Bytes({0x40, 10}).TextBlob("x").Byte(0x00).Int(300).TextBlob("y").EndMark();
    EXPECT_EQ(aExpected, ReadStoreBytes(store.GetFilePath()));
}

TEST_F(CColumnStoreTest, LoadFollowsRunsAndReferencesToRecordsThatAreGone)
{
    const auto apRecords = AddRecords(5);
    // Keys need not ascend: flag 0x00 sets key 100 first, and 0x01 then goes back to key 1 with a
    // reference to 100. 0x82 moves on to key 2, the run covers 3 and 4, and 0xA0 with a run of 0
    // acts like 0x80, a step to key 5 with a blob of its own.
    const CBytes aFile = CStoreBytes()
                             .Byte(0x00)
                             .Int(100)
                             .TextBlob("Gone") // no record 100: kept for references only
                             .Byte(0x01)
                             .Int(1)
                             .Int(100)
                             .Byte(0x82)
                             .Bytes({0x20, 2}) // keys 3 and 4 repeat the last reference
                             .Bytes({0xA0, 0})
                             .TextBlob("Five") // a run of 0 is an ordinary flag
                             .EndMark();
    CDataHolder& store = Store(u"Album");
    WriteStoreBytes(store.GetFilePath(), aFile);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CWString(u"Gone"), TextOf(store, apRecords[i])) << i;
    EXPECT_EQ(CWString(u"Five"), TextOf(store, apRecords[4]));
    // Leaving out the row of a missing record does not count as a change, so reading such a file
    // does not mark the store for saving.
    EXPECT_FALSE(store.IsChanged());
}

TEST_F(CColumnStoreTest, OldVersionsLoadAndAreRewrittenAsVersion4)
{
    const auto apRecords = AddRecords(3);
    CDataHolder& genre = Store(u"Genre");
    // Version 3 writes each key as a whole int, then a kind byte: 0 for a blob, 1 for a reference,
    // 2 for a repeat of the last reference. A key of -1 ends the list. Here key 1 holds the text,
    // key 2 refers to key 1 and key 3 repeats that.
    const CBytes aVersion3 =
        CStoreBytes(3).Int(1).Byte(0).Int(0).TextBlob("Rock").Int(2).Byte(1).Int(1).Int(3).Byte(2).Int(-1);
    WriteStoreBytes(genre.GetFilePath(), aVersion3);
    EXPECT_EQ(CWString(u"Rock"), TextOf(genre, apRecords[2]));
    // No value was set. The load of an old version marks the store by itself, and the Save below
    // then writes version 4.
    EXPECT_TRUE(genre.IsChanged());
    ASSERT_TRUE(genre.Save());
    const CBytes aVersion4 = CStoreBytes().Byte(0x80).TextBlob("Rock").Byte(0x81).Int(1).Byte(0x82).EndMark();
    EXPECT_EQ(aVersion4, ReadStoreBytes(genre.GetFilePath()));

    // Version 2 kept every number as a 64-bit float.
    CDataHolder& track = Store(u"Track #");
    WriteStoreBytes(track.GetFilePath(), CStoreBytes(2).Int(2).Byte(0).Int(0).Byte(0x01).Double(5.0).Int(-1));
    // The float 5.0 is converted while loading: key 2 now holds a two-byte number blob, not the
    // eight bytes of the old form.
    EXPECT_EQ(CBytes({0x31, 5}), BlobBytes(track, apRecords[1]));
    EXPECT_TRUE(track.IsChanged());
}

TEST_F(CColumnStoreTest, EmptyStoreFilesLoadEmptyAndAreReplacedWithoutABackup)
{
    CMediaFile* pRecord = AddRecord();
    struct SCase {
        const char16_t* pszField;
        CBytes aFile; // empty: no file
    };
    // Three ways to hold nothing: a current file with just its end mark, a version 3 file whose
    // list ends at once, and no file at all. The byte left over after the -1 must not make the
    // second one count as damaged.
    const SCase kCases[] = {
        {u"Artist", CStoreBytes().EndMark()},
        {u"Album", CStoreBytes(3).Int(-1).Byte(0)},
        {u"Genre", {}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszField).ToUtf8());
        CDataHolder& store = Store(c.pszField);
        if (!c.aFile.empty())
            WriteStoreBytes(store.GetFilePath(), c.aFile);
        store.Load();
        // A store that found no rows, or no file, is still loaded. It must accept values and save
        // them like any other.
        EXPECT_TRUE(store.IsLoaded());
        EXPECT_EQ(nullptr, store.GetBlob(pRecord));
        store.SetValue(pRecord, u"v", false, true, true);
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(std::filesystem::exists(FsPath(store.GetFilePath() + u".damaged")));
        store.Unload(false);
        EXPECT_EQ(CWString(u"v"), TextOf(store, pRecord));
    }
}

TEST_F(CColumnStoreTest, StoreFileThatDoesNotLoadWholeIsKeptAsideAtOnceAndWrittenAgainWithWhatWasRead)
{
    const auto apRecords = AddRecords(2);
    struct SCase {
        const char* pszWhy;
        CBytes aFile;
        const char16_t* pszLoadedValue; // what the first record reads before the damage
    };
    // The first five cases fail at the header, so no row is read. The last three give key 1 the
    // value "A" before the bytes go wrong, and that row must survive. "no end mark" stops exactly
    // between two entries, which shows that a clean cut is noticed too.
    const SCase kCases[] = {
        {"shorter than a header", CBytes{'Z', 'N', 'D', '-', '0', '0', '1', '8'}, u""},
        {"no signature", CStoreBytes(4, "ZNX-0018").EndMark(), u""},
        {"newer container", CStoreBytes(4, "ZND-0019").EndMark(), u""},
        {"store version 1", CStoreBytes(1).EndMark(), u""},
        {"newer store version", CStoreBytes(5).EndMark(), u""},
        {"blob runs past the end", CStoreBytes().Byte(0x80).TextBlob("A").Bytes({0x80, 0x00, 'b'}), u"A"},
        {"blob of no known kind", CStoreBytes().Byte(0x80).TextBlob("A").Bytes({0x80, 0x07, 0, 0}), u"A"},
        {"no end mark", CStoreBytes().Byte(0x80).TextBlob("A"), u"A"},
    };
    int nField = 0;
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // A new field for each case means a new store file and a new .damaged name, so no case
        // meets the leftovers of the one before.
        const CWString strField = CWString::FormatNew(u"Damaged %d", ++nField);
        AddField(strField);
        CDataHolder& store = Store(strField);
        WriteStoreBytes(store.GetFilePath(), c.aFile);
        // Reading a value is what loads the store here, so this has to come before the damage
        // report is taken.
        EXPECT_EQ(CWString(c.pszLoadedValue), TextOf(store, apRecords[0]));
        const std::optional<CDataHolder::SLoadDamage> oDamage = store.TakeLoadDamage();
        ASSERT_TRUE(oDamage);
        // 0 stands for "no key read", since record keys start at 1.
        EXPECT_EQ(oDamage->m_nLastKeyRead, *c.pszLoadedValue ? apRecords[0]->GetKey() : 0);
        EXPECT_EQ(oDamage->m_strKeptAs, store.GetFilePath() + u".damaged");
        EXPECT_EQ(c.aFile, ReadStoreBytes(store.GetFilePath() + u".damaged"));

        // What was read replaces the file at the next save; the copy stays as it was.
        store.Unload(true);
        // The report is handed out once. The second check, after the reload, shows that the
        // damaged bytes no longer sit in the store's own place.
        EXPECT_FALSE(store.TakeLoadDamage());
        EXPECT_EQ(CWString(c.pszLoadedValue), TextOf(store, apRecords[0]));
        EXPECT_FALSE(store.TakeLoadDamage());
        store.SetValue(apRecords[1], u"new", false, true, true);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(c.aFile, ReadStoreBytes(store.GetFilePath() + u".damaged"));
        // A second copy would have taken this numbered name.
        EXPECT_FALSE(std::filesystem::exists(FsPath(store.GetFilePath() + u" (1).damaged")));
        store.Unload(false);
        EXPECT_EQ(CWString(u"new"), TextOf(store, apRecords[1]));
        EXPECT_EQ(CWString(c.pszLoadedValue), TextOf(store, apRecords[0]));
    }
}

TEST_F(CColumnStoreTest, FailedSaveKeepsTheValuesAndTheChangedMark)
{
    CMediaFile* pRecord = AddRecord();
    CDataHolder& store = Store(u"Genre");
    store.SetValue(pRecord, u"Rock", false, true, true);
    // A folder in the file's place: the new file cannot replace it.
    const auto blocker = FsPath(store.GetFilePath());
    // The inner folder keeps the blocker from being empty, so a plain remove could not clear it
    // out of the way either.
    std::filesystem::create_directories(blocker / "inside");

    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsChanged());
    // Unload(true) has to save before it may drop the rows. That save fails as well, so the store
    // must stay loaded, or the sole copy of "Rock" would be lost.
    store.Unload(true);
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(CWString(u"Rock"), TextOf(store, pRecord));

    std::filesystem::remove_all(blocker);
    // The values and the changed mark were kept, so the retry needs no new SetValue.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsChanged());
    store.Unload(false);
    EXPECT_EQ(CWString(u"Rock"), TextOf(store, pRecord));
}

TEST_F(CColumnStoreTest, StoreUnloadsAfterMuchNewDataAndReadsItBackFromItsFile)
{
    const auto apRecords = AddRecords(700);
    CDataHolder& store = Store(u"Artist");
    // The leading number makes each text different, so no row can be stored as a reference to
    // another. At 402 to 404 characters each, 256 KB (262144 bytes) is passed near the 650th
    // value, and 700 values stay far below a second 256 KB.
    auto valueOf = [](int i) { return CWString::FormatNew(u"%d ", i) + CWString(std::u16string(400, u'x')); };
    int nUnloads = 0;
    for (int i = 0; i < 700; ++i) {
        store.SetValue(apRecords[i], valueOf(i), false, true, true);
        // The next SetValue loads the store again, so the count rises just for the call that
        // unloaded it.
        nUnloads += store.IsLoaded() ? 0 : 1;
    }
    EXPECT_EQ(1, nUnloads) << "about 280 KB of new text: one unload past 256 KB";
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(valueOf(i), TextOf(store, apRecords[i])) << i;
}

TEST_F(CColumnStoreTest, EveryKindOfValueComesBackFromTheFile)
{
    const auto apRecords = AddRecords(3);
    // 600 characters but 1200 bytes in UTF-8, so a length counted in the wrong unit would show.
    const CWString strLong = CWString(std::u16string(600, u'\u00e9'));
    Store(u"Name").SetValue(apRecords[0], u"Song", false, true, true);
    Store(u"Track #").SetValue(apRecords[0], u"12", false, true, true);
    Store(u"Track #").SetValue(apRecords[1], u"-2.5", false, true, true);
    Store(u"Genre").SetValue(apRecords[0], strLong, false, true, true);
    Store(u"Genre").SetValue(apRecords[1], u"\U0001F600 Jazz", false, true, true);
    Store(u"Filename").SetValue(apRecords[0], u"/m/12 Song.mp3", false, true, true);
    // Unload(true) writes each store and drops its rows, so the reads below have to come from the
    // files.
    for (const char16_t* pszField : {u"Name", u"Track #", u"Genre", u"Filename"})
        Store(pszField).Unload(true);

    EXPECT_EQ(CWString(u"12"), TextOf(Store(u"Track #"), apRecords[0]));
    EXPECT_EQ(CWString(u"-2.5"), TextOf(Store(u"Track #"), apRecords[1]));
    EXPECT_EQ(strLong, TextOf(Store(u"Genre"), apRecords[0]));
    EXPECT_EQ(CWString(u"\U0001F600 Jazz"), TextOf(Store(u"Genre"), apRecords[1]));
    EXPECT_EQ(CWString(u"/m/12 Song.mp3"), TextOf(Store(u"Filename"), apRecords[0]));
    EXPECT_EQ(nullptr, Store(u"Genre").GetBlob(apRecords[2]));
}
