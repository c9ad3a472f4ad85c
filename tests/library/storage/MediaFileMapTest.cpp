// The file map: its hash table, the MEDIAFILES section and finding records.

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"

namespace {

// Checks the file map in three areas: the hash table that finds records by key, the lookup by
// filename, and the MEDIAFILES section. For the section, tests write raw integers to a small file
// or let SaveMediaFiles write it, then read it raw or pass it to LoadMediaFiles, so loading and
// saving are held against the layout and not only against each other. A load replaces the records
// of the map, which lets one test load several sections in turn.
class CMediaFileMapTest : public CLibraryTest {
protected:
    CWString SectionPath() const { return LibraryFolder() + u"section.zrd"; }

    // Opens section.zrd for writing, lets fnWrite fill it and commits it. A failed ASSERT returns
    // from this helper alone: the test is marked as failed, but its body goes on.
    void WriteSection(const std::function<void(CMediaFileIOSave&)>& fnWrite)
    {
        CMediaFileIOSave stream;
        stream.Load(SectionPath());
        fnWrite(stream);
        ASSERT_TRUE(stream.Commit());
    }

    // Writes the header of a MEDIAFILES section.
    void WriteHeader(CMediaFileIOSave& stream, int nVersion, int nCount)
    {
        stream.WriteString(u"MEDIAFILES");
        stream.WriteInt(nVersion);
        stream.WriteInt(nCount);
    }

    // Returns the answer of LoadMediaFiles and lets its exceptions through, since some damaged
    // sections are expected to throw.
    bool LoadSection()
    {
        CMediaFileIOLoad stream;
        stream.Load(SectionPath());
        return FileMap().LoadMediaFiles(stream);
    }

    void SaveSection()
    {
        WriteSection([this](CMediaFileIOSave& stream) { EXPECT_TRUE(FileMap().SaveMediaFiles(stream)); });
    }
};

TEST_F(CMediaFileMapTest, TableGrowsAtThreeRecordsPerBucket)
{
    EXPECT_EQ(7, FileMap().GetBucketCount());
    // 7 buckets carry 20 records. The next one makes 21 = 3 * 7, and the table grows to 31.
    for (int i = 0; i < 20; ++i)
        AddRecord();
    EXPECT_EQ(7, FileMap().GetBucketCount());
    AddRecord();
    EXPECT_EQ(31, FileMap().GetBucketCount());
    EXPECT_EQ(21, FileMap().GetCount());
}

TEST_F(CMediaFileMapTest, GetFileFindsEveryRecordAcrossGrowth)
{
    CDynArray<CMediaFile*> aRecords;
    // At three records per bucket the table outgrows 7 buckets at 21 records and 31 buckets at 93,
    // so the first records have moved to a new table more than once.
    for (int i = 0; i < 200; ++i)
        aRecords.Add(AddRecord());
    for (CMediaFile* pRecord : aRecords)
        EXPECT_EQ(pRecord, FileMap().GetFile(pRecord->GetKey()));
    // A negative key and a key never given out must both end in null, whichever bucket they lead
    // to.
    EXPECT_EQ(nullptr, FileMap().GetFile(-1));
    EXPECT_EQ(nullptr, FileMap().GetFile(123456));
}

TEST_F(CMediaFileMapTest, CreateFileMakesLibraryRecordsAndAggregatesOnly)
{
    CMediaFile* pRecord = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary);
    CMediaFile* pAggregate = FileMap().CreateFile(kSourceAggregate, kSavedListOwn);
    ASSERT_NE(nullptr, pRecord);
    ASSERT_NE(nullptr, pAggregate);
    // 1 is neither the library nor the aggregate source, so no record is made.
    EXPECT_EQ(nullptr, FileMap().CreateFile(1, kSavedInLibrary));
    // Only the library record comes from the pool. The two kinds still must not share a key or a
    // row, as the checks below show.
    EXPECT_TRUE(pRecord->GetStateFlags() & kStateFromPool);
    EXPECT_FALSE(pAggregate->GetStateFlags() & kStateFromPool);
    EXPECT_NE(pRecord->GetKey(), pAggregate->GetKey());
    EXPECT_NE(pRecord->GetRowIndex(), pAggregate->GetRowIndex());
    EXPECT_TRUE(MFDB().IsChanged());
    EXPECT_TRUE(MFDB().NeedsFullSave());
}

TEST_F(CMediaFileMapTest, InsertMarksAlbumAnalysisOnlyForLibraryAndCDRecords)
{
    struct SCase {
        uint32_t nFlags;
        bool bPending;
    };
    const SCase kCases[] = {
        {kSavedInLibrary, true}, {kSavedCD, true}, {kSavedExplorer, false}, {kSavedTemporary, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nFlags);
        // Cleared for each case, because the flag would otherwise still be set from the library
        // record before it.
        MFDB().SetAlbumAnalysisPending(false);
        AddRecord(c.nFlags);
        EXPECT_EQ(c.bPending, MFDB().IsAlbumAnalysisPending());
    }
}

TEST_F(CMediaFileMapTest, CreateFileCopiesTheTemplatesValuesWithoutNotification)
{
    AddCommonFields();
    CMediaFile* pTemplate = AddRecord();
    pTemplate->SetString(u"Artist", u"Abba", false);
    pTemplate->SetString(u"Album", u"Gold", false);
    CMediaFile* pCopy = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary, pTemplate);
    EXPECT_EQ(CWString(u"Abba"), pCopy->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Gold"), pCopy->GetString(u"Album"));
    // A pending tag write would mean that the copy was treated like a user's edit, with a write to
    // the file to follow.
    EXPECT_EQ(nullptr, pCopy->GetPendingTagWrite());
}

TEST_F(CMediaFileMapTest, CreateFileTakesAnotherLibrarysTemplateByFieldName)
{
    AddCommonFields();
    HVDB other(u"Other", LibraryFolder() + u"Other/");
    // These fields come in the order Name, Artist, while the common fields begin with Filename. A
    // copy by position would put the values in the wrong fields. Album does not exist here, so it
    // must stay empty in the copy.
    for (const char16_t* pszName : {u"Name", u"Artist"}) {
        auto* pField = new CLibraryField(&other);
        pField->m_strName = pszName;
        other.GetFieldArray()->AddField(pField, MergeNone);
    }
    CMediaFile* pTemplate = other.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pTemplate->SetString(u"Artist", u"Abba", false);
    pTemplate->SetString(u"Name", u"Waterloo", false);
    CMediaFile* pCopy = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary, pTemplate);
    EXPECT_EQ(CWString(u"Abba"), pCopy->GetString(u"Artist"));
    EXPECT_EQ(CWString(u"Waterloo"), pCopy->GetString(u"Name"));
    EXPECT_TRUE(pCopy->IsFieldEmpty(u"Album"));
    // The records of the second library go before the library itself, which is a local and ends
    // with the test.
    other.GetFileMap()->RemoveAll();
}

TEST_F(CMediaFileMapTest, RemoveFileTakesTheRecordOutAndMarksItTemporary)
{
    CMediaFile* pKept = AddRecord();
    CMediaFile* pRecord = AddRecord();
    // Read before the removal, for the lookup after it.
    const int nKey = pRecord->GetKey();
    EXPECT_TRUE(FileMap().RemoveFile(pRecord, false));
    // Destruction is deferred: the record can still be read.
    EXPECT_EQ(kSavedTemporary, pRecord->GetSavedFlags());
    EXPECT_EQ(nullptr, FileMap().GetFile(nKey));
    EXPECT_EQ(1, FileMap().GetCount());
    // A record that is already out and a null pointer are both answered with false.
    EXPECT_FALSE(FileMap().RemoveFile(pRecord, true));
    EXPECT_FALSE(FileMap().RemoveFile(nullptr, true));
    EXPECT_TRUE(FileMap().RemoveFile(pKept, true));
    EXPECT_EQ(0, FileMap().GetCount());
}

TEST_F(CMediaFileMapTest, GetAllFilesSelectsBySavedFlagMask)
{
    CMediaFile* pLibrary = AddRecord(kSavedInLibrary);
    CMediaFile* pExplorer = AddRecord(kSavedExplorer);
    CMediaFile* pBoth = AddRecord(kSavedInLibrary | kSavedPlayingNow);
    CDynArray<CMediaFile*> aFiles;
    // A record is selected when it shares a bit with the mask, so pBoth is found although it has a
    // second flag.
    FileMap().GetAllFiles(aFiles, kSavedInLibrary);
    EXPECT_EQ(2, aFiles.GetCount());
    EXPECT_TRUE(aFiles.Contains(pLibrary));
    EXPECT_TRUE(aFiles.Contains(pBoth));
    FileMap().GetAllFiles(aFiles, 0xFFFFFFFF);
    // The array still held two records from the first call; 3 and not 5 shows that GetAllFiles
    // replaces its content.
    EXPECT_EQ(3, aFiles.GetCount());
    EXPECT_TRUE(aFiles.Contains(pExplorer));
}

TEST_F(CMediaFileMapTest, RemoveAllEmptiesTableHistoryAndRows)
{
    AddCommonFields();
    CMediaFile* pRecord = AddRecord();
    // A confirmed change group gives the map something to undo, so the checks below show that
    // RemoveAll clears the history.
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    pRecord->SetString(u"Artist", u"Abba", true);
    ASSERT_TRUE(FileMap().ConfirmChangeGroup(-1));
    // Leaves a removed record behind whose destruction may still be waiting, so RemoveAll has to
    // cope with that as well.
    FileMap().RemoveFile(AddRecord(), false);
    FileMap().RemoveAll();
    EXPECT_EQ(0, FileMap().GetCount());
    // Row numbers start again at 0, which is possible only because no record is left to hold one.
    EXPECT_EQ(0, FileMap().GetNextRowIndex());
    EXPECT_FALSE(FileMap().CanUndo());
    EXPECT_EQ(0, FileMap().GetHistoryCount());
}

TEST_F(CMediaFileMapTest, FindFileByFilenameComparesCaseExactly)
{
    AddCommonFields();
    CMediaFile* pLower = AddRecord();
    CMediaFile* pUpper = AddRecord();
    pLower->SetString(u"Filename", u"/music/a.mp3", true);
    pUpper->SetString(u"Filename", u"/music/A.mp3", true);
    // Two files on Linux: neither name was numbered to keep it apart from the other.
    EXPECT_EQ(CWString(u"/music/A.mp3"), pUpper->GetString(u"Filename"));
    EXPECT_EQ(pLower, FileMap().FindFileByFilename(u"/music/a.mp3", kSavedInLibrary));
    EXPECT_EQ(pUpper, FileMap().FindFileByFilename(u"/music/A.mp3", kSavedInLibrary));
    EXPECT_EQ(nullptr, FileMap().FindFileByFilename(u"/music/a.MP3", kSavedInLibrary));
    // The name exists, but the saved flags must match too, and this record is in the library only.
    EXPECT_EQ(nullptr, FileMap().FindFileByFilename(u"/music/a.mp3", kSavedExplorer));
}

TEST_F(CMediaFileMapTest, FindFileByFilenameWithoutTheFieldFindsNothing)
{
    AddRecord();
    // No Filename field was added, so even a mask of all flags must lead to null.
    EXPECT_EQ(nullptr, FileMap().FindFileByFilename(u"/music/a.mp3", 0xFFFFFFFF));
}

// Enough records that a build beside other work overlaps it, and reads names on two threads.
constexpr int kLookupRecords = 20000;

// Storing and looking up both build their names here, so the two cannot drift apart.
CWString NumberedName(const char16_t* pszFolder, int nRecord)
{
    return CWString::FormatNew(u"%s/%d.mp3", pszFolder, nRecord);
}

// Fills the map for the tests of the prepared lookup. Record n is at index n of the returned
// vector, so the number in a name leads straight to the record expected for it.
class CFilenameLookupTest : public CMediaFileMapTest {
protected:
    // kLookupRecords records named "/music/<n>.mp3", n counting from 0.
    std::vector<CMediaFile*> AddNamedRecords()
    {
        AddCommonFields();
        std::vector<CMediaFile*> apRecords;
        for (int i = 0; i < kLookupRecords; ++i) {
            apRecords.push_back(AddRecord());
            apRecords.back()->SetString(u"Filename", NumberedName(u"/music", i), true);
        }
        return apRecords;
    }
};

TEST_F(CFilenameLookupTest, PreparedLookupFindsRecordsOfEveryBlockAndFollowsLaterChanges)
{
    const std::vector<CMediaFile*> apRecords = AddNamedRecords();
    FileMap().PrepareFindByFilename();
    // 4095 and 4096, like 8191 and 8192, lie on both sides of a multiple of 4096, where a record
    // could be lost between two blocks. 0 and 19999 are the two ends.
    for (int i : {0, 4095, 4096, 8191, 8192, kLookupRecords - 1})
        EXPECT_EQ(apRecords[i], FileMap().FindFileByFilename(NumberedName(u"/music", i), kSavedInLibrary)) << i;
    // The name changes after the lookup was prepared. The lookup must learn the new name and
    // forget the old one without being prepared again.
    apRecords[5000]->SetString(u"Filename", u"/moved/5000.mp3", true);
    EXPECT_EQ(apRecords[5000], FileMap().FindFileByFilename(u"/moved/5000.mp3", kSavedInLibrary));
    EXPECT_EQ(nullptr, FileMap().FindFileByFilename(NumberedName(u"/music", 5000), kSavedInLibrary));
}

// Saved names are stored against their records' own values (escaped); a prepared lookup reads
// them as the records do, on several threads for a large library, and a name holding the
// escape unit itself still reads as typed.
TEST_F(CFilenameLookupTest, PreparedLookupFindsSavedNamesThatEscapeTheirRecordsValues)
{
    std::vector<CMediaFile*> apRecords = AddNamedRecords();
    // Each Name is the number that also stands in the filename, which lets the saved filename
    // refer to the Name instead of repeating it.
    for (int i = 0; i < kLookupRecords; ++i)
        apRecords[size_t(i)]->SetString(u"Name", CWString::FormatNew(u"%d", i), true);
    struct SCase {
        const char16_t* pszName;
        const char16_t* pszArtist;
        const char16_t* pszFilename;
    };
    // The names contain both values, one value twice, no value at all, and the unit \x01. That
    // literal is split because a hex escape takes in all hex digits that follow, and "b" is one.
    const SCase kCases[] = {
        {u"Blue", u"Ann", u"/music/Ann/Blue.mp3"},
        {u"Red", u"", u"/music/Red - Red.flac"},
        {u"", u"", u"/music/plain.ogg"},
        {u"Odd", u"",
         u"/music/a\x01"
         u"b Odd.mp3"},
    };
    for (const SCase& test : kCases) {
        apRecords.push_back(AddRecord());
        apRecords.back()->SetString(u"Name", test.pszName, true);
        apRecords.back()->SetString(u"Artist", test.pszArtist, true);
        apRecords.back()->SetString(u"Filename", test.pszFilename, true);
    }
    CDataHolder* pStore = Fields().FindField(u"Filename")->GetDataHolder();
    Db().SetLoaded(true);
    ASSERT_TRUE(pStore->Save());
    // Makes sure that the test has its subject: if nothing had been escaped, the lookups below
    // would pass without reading a single escaped name.
    ASSERT_NE(0u, CFilenameValueHandler::GetEscapedFields(pStore->GetBlob(apRecords[1])));

    FileMap().PrepareFindByFilename();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        // The cases were added after the numbered records, so case i is at kLookupRecords + i.
        EXPECT_EQ(apRecords[size_t(kLookupRecords) + i],
                  FileMap().FindFileByFilename(kCases[i].pszFilename, kSavedInLibrary))
            << i;
    }
    for (int i : {0, 1, kLookupRecords / 2, kLookupRecords - 1})
        EXPECT_EQ(apRecords[size_t(i)], FileMap().FindFileByFilename(NumberedName(u"/music", i), kSavedInLibrary)) << i;
}

// Records removed while the lookup is built outside the lock: the build reads no removed
// record (the address sanitizer would see it), and the lookup knows the records that stay.
TEST_F(CFilenameLookupTest, LookupPreparedWhileRecordsGoFindsTheRecordsThatStay)
{
    const std::vector<CMediaFile*> apRecords = AddNamedRecords();
    // Written by the builder thread and read by this one, hence atomic.
    std::atomic<bool> bBuilt{false};
    std::thread builder([&] {
        FileMap().PrepareFindByFilename();
        bBuilt = true;
    });
    // Every other record goes, from the end, while the build runs.
    int nRemoved = 0;
    // Stops when the build is done, but takes out at least one record even if the build was
    // faster. It starts at 19999 and goes down in steps of two, so only odd numbers go.
    for (int i = kLookupRecords - 1; i >= 0 && (!bBuilt || nRemoved == 0); i -= 2, ++nRemoved) {
        ASSERT_TRUE(FileMap().RemoveFile(apRecords[i], true));
        // Gives the builder a chance to run between two removals, so that the two really overlap.
        std::this_thread::yield();
    }
    // From here on one thread is left, and the checks see the finished lookup.
    builder.join();
    for (int i = 0; i < kLookupRecords; ++i) {
        // After three removals 19999, 19997 and 19995 are gone: the odd numbers from 20000 - 2 * 3
        // = 19994 up.
        const bool bRemoved = i % 2 == 1 && i >= kLookupRecords - 2 * nRemoved;
        ASSERT_EQ(bRemoved ? nullptr : apRecords[i],
                  FileMap().FindFileByFilename(NumberedName(u"/music", i), kSavedInLibrary))
            << i;
    }
}

// ---- The MEDIAFILES section

TEST_F(CMediaFileMapTest, LoadingSizesTheTableBeforeInserting)
{
    struct SCase {
        int nRecords;
        int nBuckets;
    };
    // 100 records need more than the 93 that 31 buckets carry, so the table gets 127. Going on to
    // 0 and 5 records gives 31 again, which shows that each load sizes the table anew and drops
    // the records of the one before.
    for (const SCase& c : {SCase{100, 127}, SCase{0, 31}, SCase{5, 31}}) {
        SCOPED_TRACE(c.nRecords);
        WriteSection([&](CMediaFileIOSave& stream) {
            WriteHeader(stream, 1004, c.nRecords);
            for (int i = 0; i < c.nRecords; ++i) {
                // A library record of version 1004 is three integers: its kind, its key and its
                // saved flags.
                stream.WriteInt(kSourceLibrary);
                stream.WriteInt(i + 1);
                stream.WriteInt(kSavedInLibrary);
            }
        });
        ASSERT_TRUE(LoadSection());
        EXPECT_EQ(c.nRecords, FileMap().GetCount());
        EXPECT_EQ(c.nBuckets, FileMap().GetBucketCount());
    }
}

TEST_F(CMediaFileMapTest, LoadKeepsOnlyLastingFlagsAndSkipsAggregates)
{
    WriteSection([&](CMediaFileIOSave& stream) {
        // The 6 covers the four records of the table, the aggregate and the record with key 5.
        WriteHeader(stream, 1004, 6);
        // Pairs of key and saved flags. 0x8 and 0x10 hold no lasting flag, so records 1 and 4 are
        // dropped.
        const int kRecords[][2] = {{1, 0x8}, {2, 0x400}, {3, 0x401}, {4, 0x10}};
        for (const auto& record : kRecords) {
            stream.WriteInt(kSourceLibrary);
            stream.WriteInt(record[0]);
            stream.WriteInt(record[1]);
        }
        stream.WriteInt(kSourceAggregate); // nothing follows
        stream.WriteInt(kSourceLibrary);
        stream.WriteInt(5);
        // Of 0x8081 only 0x1 lasts. 0x8000 and 0x80 are taken off while loading, and the record
        // stays with the rest.
        stream.WriteInt(0x8081);
    });
    // Cleared first, so the flag checked at the end must come from the load.
    MFDB().SetAlbumAnalysisPending(false);
    ASSERT_TRUE(LoadSection());
    EXPECT_EQ(3, FileMap().GetCount());
    EXPECT_EQ(nullptr, FileMap().GetFile(1));
    EXPECT_EQ(nullptr, FileMap().GetFile(4));
    // A feed's episode lasts, downloaded or not.
    ASSERT_NE(nullptr, FileMap().GetFile(2));
    EXPECT_EQ(0x400u, FileMap().GetFile(2)->GetSavedFlags());
    ASSERT_NE(nullptr, FileMap().GetFile(3));
    EXPECT_EQ(0x401u, FileMap().GetFile(3)->GetSavedFlags());
    ASSERT_NE(nullptr, FileMap().GetFile(5));
    EXPECT_EQ(0x1u, FileMap().GetFile(5)->GetSavedFlags());
    EXPECT_TRUE(FileMap().GetFile(5)->GetStateFlags() & kStateFromPool);
    EXPECT_TRUE(MFDB().IsChanged());
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());
}

TEST_F(CMediaFileMapTest, LoadedRecordsTakeRowsInFileOrderAndLaterRecordsComeAfterThem)
{
    // Records past a dropped one, and records made after the load, must not share its row.
    WriteSection([&](CMediaFileIOSave& stream) {
        WriteHeader(stream, 1004, 5);
        // The keys are not in ascending order, so rows given out by key would show. Key 3 has no
        // saved flags and is the dropped record in the middle.
        const int kRecords[][2] = {{7, 0x1}, {3, 0x0}, {9, 0x1}, {2, 0x1}};
        for (const auto& record : kRecords) {
            stream.WriteInt(kSourceLibrary);
            stream.WriteInt(record[0]);
            stream.WriteInt(record[1]);
        }
        stream.WriteInt(kSourceAggregate);
    });
    ASSERT_TRUE(LoadSection());
    ASSERT_EQ(3, FileMap().GetCount());
    const int kKept[] = {7, 9, 2};
    std::vector<int> anRows;
    for (const int nKey : kKept) {
        const CMediaFile* pRecord = FileMap().GetFile(nKey);
        ASSERT_NE(nullptr, pRecord) << nKey;
        EXPECT_EQ(nKey, pRecord->GetKey());
        anRows.push_back(pRecord->GetRowIndex());
    }
    // Only the order of the rows is checked and not their numbers, so a dropped record may leave a
    // gap.
    EXPECT_LT(anRows[0], anRows[1]);
    EXPECT_LT(anRows[1], anRows[2]);
    const CMediaFile* pNew = AddRecord(kSavedInLibrary);
    // The new record must come after the last loaded one; a row counter that ignored the load
    // would give it a row already in use.
    EXPECT_GT(pNew->GetRowIndex(), anRows[2]);
}

TEST_F(CMediaFileMapTest, SaveWritesAscendingKeysAndAggregatesAsTheirKindAlone)
{
    CMediaFile* pFirst = AddRecord(kSavedInLibrary);
    CMediaFile* pAggregate = FileMap().CreateFile(kSourceAggregate, kSavedListOwn);
    CMediaFile* pLast = AddRecord(kSavedInLibrary | kSavedCD);
    SaveSection();

    CMediaFileIOLoad stream;
    stream.Load(SectionPath());
    EXPECT_EQ(CWString(u"MEDIAFILES"), stream.ReadString());
    EXPECT_EQ(1004, stream.ReadInt());
    // The aggregate is counted, although almost nothing is written for it.
    EXPECT_EQ(3, stream.ReadInt());
    EXPECT_EQ(kSourceLibrary, stream.ReadInt());
    EXPECT_EQ(pFirst->GetKey(), stream.ReadInt());
    EXPECT_EQ(int(kSavedInLibrary), stream.ReadInt());
    // The aggregate takes this one integer. The next one is already the kind of the following
    // record, so a key or flags written here would shift all that comes after.
    EXPECT_EQ(kSourceAggregate, stream.ReadInt());
    EXPECT_EQ(kSourceLibrary, stream.ReadInt());
    EXPECT_EQ(pLast->GetKey(), stream.ReadInt());
    EXPECT_EQ(int(kSavedInLibrary | kSavedCD), stream.ReadInt());
    // Shows that the order read above, first, aggregate, last, is the order of ascending keys.
    EXPECT_LT(pFirst->GetKey(), pAggregate->GetKey());
    EXPECT_LT(pAggregate->GetKey(), pLast->GetKey());
}

TEST_F(CMediaFileMapTest, SavedSectionLoadsBackWithoutTheAggregate)
{
    // Keys are kept and not pointers, since the load replaces the records.
    const int nFirst = AddRecord(kSavedInLibrary)->GetKey();
    const int nAggregate = FileMap().CreateFile(kSourceAggregate, kSavedListOwn)->GetKey();
    const int nLast = AddRecord(kSavedCD)->GetKey();
    SaveSection();
    ASSERT_TRUE(LoadSection());
    EXPECT_EQ(2, FileMap().GetCount());
    ASSERT_NE(nullptr, FileMap().GetFile(nFirst));
    ASSERT_NE(nullptr, FileMap().GetFile(nLast));
    EXPECT_EQ(kSavedCD, FileMap().GetFile(nLast)->GetSavedFlags());
    // The file holds no key for an aggregate, so nothing can come back under the old one.
    EXPECT_EQ(nullptr, FileMap().GetFile(nAggregate));
}

TEST_F(CMediaFileMapTest, OldSectionsCarryMembershipsAndInlineValues)
{
    AddCommonFields(); // Filename, Name, Artist, Album, Genre, Track #
    // The values in field order, each ended by a zero byte. Album and Genre are empty, which is
    // why two more zeros follow the one that ends "Abba". The zeros are added as characters, since
    // a literal would be cut at the first of them when turned into a string.
    const std::string strBlock = std::string("/music/a.mp3") + '\0' + "Waterloo" + '\0' + "Abba" + '\0' + '\0' + '\0' +
                                 "3" + '\0';
    // Writes a record in the old layout, which has no kind in front. Version 1001 puts playlist
    // memberships between the flags and the values; version 1002 leaves them out.
    auto writeRecord = [&](CMediaFileIOSave& stream, int nKey, bool bMemberships) {
        stream.WriteInt(nKey);
        stream.WriteInt(kSavedInLibrary);
        if (bMemberships) {
            // Two memberships follow, each a playlist id and a position: playlist 11 at 0 and
            // playlist 12 at 4.
            stream.WriteInt(2);
            for (int n : {11, 0, 12, 4})
                stream.WriteInt(n);
        }
        // The length goes first because the block contains zero bytes and so cannot be ended by
        // one.
        stream.WriteInt(int(strBlock.size()));
        stream.WriteBytes(strBlock.data(), strBlock.size());
    };
    WriteSection([&](CMediaFileIOSave& stream) {
        WriteHeader(stream, 1001, 1);
        writeRecord(stream, 7, true);
    });
    ASSERT_TRUE(LoadSection());
    CMediaFile* pRecord = FileMap().GetFile(7);
    ASSERT_NE(nullptr, pRecord);
    EXPECT_EQ(CWString(u"/music/a.mp3"), pRecord->GetString(u"Filename"));
    EXPECT_EQ(CWString(u"Waterloo"), pRecord->GetString(u"Name"));
    EXPECT_EQ(CWString(u"Abba"), pRecord->GetString(u"Artist"));
    EXPECT_TRUE(pRecord->IsFieldEmpty(u"Album"));
    EXPECT_EQ(3, pRecord->GetInt(u"Track #"));
    const auto& aMemberships = FileMap().GetLegacyMemberships();
    ASSERT_EQ(2, aMemberships.GetCount());
    EXPECT_EQ(7, aMemberships[0].m_nKey);
    EXPECT_EQ(11, aMemberships[0].m_nPlaylistId);
    EXPECT_EQ(0, aMemberships[0].m_nPosition);
    EXPECT_EQ(12, aMemberships[1].m_nPlaylistId);
    EXPECT_EQ(4, aMemberships[1].m_nPosition);

    WriteSection([&](CMediaFileIOSave& stream) {
        WriteHeader(stream, 1002, 1);
        writeRecord(stream, 8, false);
    });
    ASSERT_TRUE(LoadSection());
    ASSERT_NE(nullptr, FileMap().GetFile(8));
    EXPECT_EQ(CWString(u"Abba"), FileMap().GetFile(8)->GetString(u"Artist"));
    // The two memberships of the load before must not remain, as this section has none.
    EXPECT_EQ(0, FileMap().GetLegacyMemberships().GetCount());
}

TEST_F(CMediaFileMapTest, LoadRefusesAnotherTagOrAnOldVersion)
{
    WriteSection([&](CMediaFileIOSave& stream) { stream.WriteString(u"FIELDS"); });
    EXPECT_FALSE(LoadSection());
    // 999 is lower than the versions 1001, 1002 and 1004 that the other tests load. Like the wrong
    // tag, it is refused by a result of false and not by an exception.
    WriteSection([&](CMediaFileIOSave& stream) { WriteHeader(stream, 999, 0); });
    EXPECT_FALSE(LoadSection());
    EXPECT_EQ(0, FileMap().GetCount());
}

TEST_F(CMediaFileMapTest, DamagedCountsThrowOrEndTheRecords)
{
    struct SCase {
        int nVersion;
        int nRecordCount;
        int nMembershipCount;
        bool bThrows; // else the damaged record is the first unread one
        const char* szWhy;
    };
    // The record count belongs to the header and is needed before any record is read, so a bad one
    // throws. A bad membership count turns up inside a record, and there only the reading of
    // records ends.
    const SCase kCases[] = {
        {1004, -1, 0, true, "negative record count"},
        {1004, 0x7FFFFFFF, 0, true, "absurd record count"},
        {1001, 1, -5, false, "negative membership count"},
        {1001, 1, 0x40000000, false, "absurd membership count"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteSection([&](CMediaFileIOSave& stream) {
            WriteHeader(stream, c.nVersion, c.nRecordCount);
            // The start of a version 1001 record: key, flags and membership count, with nothing
            // after them.
            stream.WriteInt(7);
            stream.WriteInt(kSavedInLibrary);
            stream.WriteInt(c.nMembershipCount);
        });
        if (c.bThrows) {
            EXPECT_THROW(LoadSection(), CFileException);
            continue;
        }
        EXPECT_NO_THROW(LoadSection());
        EXPECT_EQ(0, FileMap().GetCount());
        // The header promised one record and none was read whole, so 1 - 0 = 1 is reported as
        // unread.
        EXPECT_EQ(1, FileMap().GetUnreadRecordCount());
    }
}

TEST_F(CMediaFileMapTest, TruncatedSectionKeepsTheRecordsReadWhole)
{
    WriteSection([&](CMediaFileIOSave& stream) {
        WriteHeader(stream, 1004, 3);
        stream.WriteInt(kSourceLibrary);
        stream.WriteInt(1);
        stream.WriteInt(kSavedInLibrary);
        // The second record breaks off after its key, and the third is not there at all.
        stream.WriteInt(kSourceLibrary);
        stream.WriteInt(2);
    });
    EXPECT_NO_THROW(LoadSection());
    EXPECT_EQ(1, FileMap().GetCount());
    EXPECT_NE(nullptr, FileMap().GetFile(1));
    // Of the 3 records in the header one was read whole, which leaves 2: the one cut short and the
    // one that never came.
    EXPECT_EQ(2, FileMap().GetUnreadRecordCount());
}

} // namespace
