/*
 * Exercises the media library's storage end to end: records are filled with seeded values, saved,
 * loaded again and compared with what went in. The shared path is to add fields and records in the
 * fixture's library, save through the database or the library around it, then reopen it or load a
 * second library from the same folder. Other tests write a library file of a chosen version or
 * next key and check what a load accepts, upgrades, repairs or marks for writing. File identities
 * on disk show whether a save really wrote anything. The last tests need no disk: they check
 * lookups by name and by field value, and the shared sorted list.
 */
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "support/ChildProcess.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

struct SFieldSpec {
    const char16_t* pszName;
    int nDataType;
};

// The order matters: AddRandomRecords pushes one value per entry in this order, and the round trip
// test reads the fields back by the same index.
const SFieldSpec kFields[] = {
    {u"Filename", TypePath},   {u"Name", TypeString},
    {u"Artist", TypeString},   {u"Album", TypeString},
    {u"Genre", TypeString},    {u"Track #", TypeInteger},
    {u"Comment", TypeString},  {u"Lyrics", TypeString},
    {u"Bitrate", TypeInteger}, {u"Store Field: Album ID", TypeString},
};

// Texts of any UTF-16 units but 0 (the end of a stored text): surrogate pairs, lone
// surrogates, and now and then a long one that the stores keep packed.
CWString RandomText(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> kind(0, 9);
    // Starting at 0x20 keeps 0 out of every branch below, so no text is cut short by its own
    // terminator.
    std::uniform_int_distribution<int> unit(0x20, 0xFFFF);
    std::u16string str;
    // One text in ten is long, from 512 up to 512 + 40 * 20 = 1312 units; the others have 0 to 40,
    // so empty texts occur here too.
    const int nLength = kind(random) == 0 ? 512 + length(random) * 20 : length(random);
    // A surrogate pair adds two units at once, so a text can end one unit over nLength.
    while (static_cast<int>(str.size()) < nLength) {
        switch (kind(random)) {
        case 0:
            // The remainder of 0x400 keeps the first unit in 0xD800 to 0xDBFF and the second in
            // 0xDC00 to 0xDFFF, which makes a valid pair.
            str += char16_t(0xD800 + unit(random) % 0x400);
            str += char16_t(0xDC00 + unit(random) % 0x400);
            break;
        case 1:
            // The wider remainder of 0x800 covers high and low halves alike, so a half may also
            // come without its partner or in the wrong order.
            str += char16_t(0xD800 + unit(random) % 0x800); // a lone surrogate
            break;
        case 2:
        case 3:
            str += char16_t(u'a' + unit(random) % 26);
            break;
        default:
            str += char16_t(unit(random));
            break;
        }
    }
    return CWString(str);
}

void SetValue(CMediaFile* pRecord, const char16_t* pszField, const CWString& strValue)
{
    pRecord->SetString(CWString(pszField), strValue, false);
}

CWString ValueOf(CMediaFile* pRecord, const char16_t* pszField)
{
    // A missing record reads as an empty text, so a test can check a value after a refused load
    // without testing the pointer first.
    return pRecord ? pRecord->GetString(CWString(pszField)) : CWString();
}

CWString RandomValue(std::mt19937& random, const SFieldSpec& field)
{
    // One value in eight is empty, whatever the type, so that unset integers are stored and read
    // back as well as unset texts.
    if (std::uniform_int_distribution<int>(0, 7)(random) == 0)
        return CWString();
    if (field.nDataType == TypeInteger)
        return CWString::FormatNew(u"%d", std::uniform_int_distribution<int>(0, 2000000)(random));
    return RandomText(random);
}

// Tells whether a file was written between two looks: a replaced file has another inode, one
// rewritten in place has a later modification time. The time counts to the nanosecond field, but
// tests still sleep between looks because file clocks tick more coarsely.
struct SFileIdentity {
    ino_t nInode = 0;
    timespec modified{};
    bool operator==(const SFileIdentity& other) const
    {
        return nInode == other.nInode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// If stat fails, the expectation records it and the zeroed struct is returned, so the test runs on
// with an identity of zeros.
SFileIdentity IdentityOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

// Stores are written only for a loaded library: every test starts with a loaded, empty one.
class CMediaDatabaseTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // library that did not load.
        ASSERT_TRUE(Db().Load());
    }

    fs::path LibraryPath() const { return HomePath() / "Library"; }
    fs::path FilePath() const { return LibraryPath() / "mediafiles.zrd"; }
    CWString FileName() const { return CWString::FromUtf8(FilePath().string()); }

    void AddFields()
    {
        for (const auto& field : kFields)
            AddField(field.pszName, field.nDataType);
    }

    // nRecords records with random values; the values by key.
    std::map<int, std::vector<CWString>> AddRandomRecords(int nRecords, uint32_t nSeed)
    {
        // The fields are added here, so a test that calls this does not call AddFields itself.
        AddFields();
        std::mt19937 random(nSeed);
        std::map<int, std::vector<CWString>> mapValues;
        for (int i = 0; i < nRecords; ++i) {
            // Records 0, 5, 10 and so on are playing-now records: 400 of 2000, or 4 of 20. The
            // first record, with key 1, is one of them.
            CMediaFile* pRecord = AddRecord(i % 5 == 0 ? kSavedPlayingNow : kSavedInLibrary);
            auto& aValues = mapValues[pRecord->GetKey()];
            for (const auto& field : kFields) {
                // The record number in the folder keeps every path unique, however the random part
                // turns out.
                CWString strValue = field.nDataType == TypePath
                                        ? CWString::FormatNew(u"/music/%d/", i) + RandomText(random) + u".mp3"
                                        : RandomValue(random, field);
                SetValue(pRecord, field.pszName, strValue);
                aValues.push_back(strValue);
            }
        }
        return mapValues;
    }
};

TEST_F(CMediaDatabaseTest, RoundTripKeepsEveryValueKeyAndIdentity)
{
    const auto mapValues = AddRandomRecords(2000, 7);
    const CWString strGuid = MFDB().GetGuid();
    const int nNextFileKey = MFDB().GetNextFileKey();
    // Saving through the database itself keeps the playing-now records, which the count of 400
    // below relies on; a save through the library may leave them out.
    ASSERT_TRUE(MFDB().Save(true, FileName()));
    EXPECT_FALSE(MFDB().IsChanged());
    EXPECT_FALSE(MFDB().NeedsFullSave());

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().GetGuid(), strGuid);
    EXPECT_EQ(MFDB().GetNextFileKey(), nNextFileKey);
    EXPECT_FALSE(MFDB().IsChanged());
    // The mask with all bits set counts records of every kind. This one asserts, since comparing
    // values makes no sense if records are missing.
    ASSERT_EQ(MFDB().CountFiles(0xFFFFFFFF), 2000);
    EXPECT_EQ(MFDB().CountFiles(kSavedPlayingNow), 400);
    for (const auto& [nKey, aValues] : mapValues) {
        CMediaFile* pRecord = FileMap().GetFile(nKey);
        ASSERT_NE(pRecord, nullptr) << nKey;
        for (size_t i = 0; i < std::size(kFields); ++i)
            ASSERT_EQ(ValueOf(pRecord, kFields[i].pszName), aValues[i]) << nKey << " " << i;
    }
}

// The library at the size users have: 100,000 records x 30 fields of any UTF-16 (pairs, lone
// surrogates, empty values, now and then a text of 512 units and more) come back whole, and
// a save with nothing changed writes nothing.
TEST_F(CMediaDatabaseTest, LargeLibraryRoundTripsExactly)
{
    constexpr int kRecords = ScaledUnderSanitizers(100000);
    constexpr int kFieldCount = 30;
    CLibraryField* apFields[kFieldCount];
    for (int nField = 0; nField < kFieldCount; ++nField) {
        // Field 0 is the path, fields 1, 7, 13, 19 and 25 are integers, and the remaining 24 are
        // strings.
        const int nType = nField == 0 ? TypePath : nField % 6 == 1 ? TypeInteger : TypeString;
        apFields[nField] = AddField(nField == 0 ? CWString(u"Filename") : CWString::FormatNew(u"Field %d", nField),
                                    nType);
    }
    // Every record's values come from its own seed, so they can be made again to compare.
    auto valueOf = [](int nRecord, int nField, std::mt19937& random) {
        // The path takes nothing from the generator, so the first draw of each record belongs to
        // field 1.
        if (nField == 0)
            return CWString::FormatNew(u"/music/%d/track.mp3", nRecord);
        // One draw of 0 to 399 picks the shape of the value: below 50 it is empty, 50 and 51 give
        // a long text in a string field, and the rest give a short one.
        const int nKind = std::uniform_int_distribution<int>(0, 399)(random);
        if (nKind < 50)
            return CWString();
        if (nField % 6 == 1)
            return CWString::FormatNew(u"%d", std::uniform_int_distribution<int>(-1000000, 1000000)(random));
        std::u16string str;
        // The long texts have 512 + 50 * 7 = 862 or 512 + 51 * 7 = 869 units, the short ones 0 to
        // 23. A kind of 72 gives 72 % 24 = 0, one more way to an empty text.
        const int nLength = nKind < 52 ? 512 + nKind * 7 : nKind % 24;
        while (int(str.size()) < nLength) {
            const char16_t ch = char16_t(std::uniform_int_distribution<int>(1, 0xFFFF)(random));
            str += ch;
            // An even kind completes each high half with a low one: 0xD801 is followed by 0xDC00 +
            // 1 = 0xDC01. With an odd kind the next unit is random, so the half usually stays
            // alone.
            if (ch >= 0xD800 && ch < 0xDC00 && nKind % 2 == 0)
                str += char16_t(0xDC00 + ch % 0x400); // mostly pairs, sometimes lone halves
        }
        return CWString(str);
    };
    {
        CScopedLock lock(Db().GetLock());
        for (int nRecord = 0; nRecord < kRecords; ++nRecord) {
            // One generator serves all fields of a record, and each value moves it on. The
            // comparison after the load must therefore ask for the fields in the same order and
            // skip none, or every later value would differ.
            std::mt19937 random(nRecord);
            CMediaFile* pRecord = AddRecord(nRecord % 7 == 0 ? kSavedCD : kSavedInLibrary);
            for (int nField = 0; nField < kFieldCount; ++nField)
                pRecord->SetFieldValue(apFields[nField], valueOf(nRecord, nField, random), false);
        }
    }
    const CWString strGuid = MFDB().GetGuid();
    const int nNextFileKey = MFDB().GetNextFileKey();
    ASSERT_TRUE(Db().Save(false, true));

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().GetGuid(), strGuid);
    EXPECT_EQ(MFDB().GetNextFileKey(), nNextFileKey);
    ASSERT_EQ(MFDB().CountFiles(0xFFFFFFFF), kRecords);
    // The division rounds up because record 0 is a CD record too: 100000 records give 100006 / 7 =
    // 14286. This holds for a scaled count as well.
    EXPECT_EQ(MFDB().CountFiles(kSavedCD), (kRecords + 6) / 7);
    {
        CScopedLock lock(Db().GetLock());
        // The fields are looked up again by name, as the pointers from before Reopen belong to the
        // library that was closed.
        for (int nField = 0; nField < kFieldCount; ++nField)
            apFields[nField] = Fields().FindField(nField == 0 ? CWString(u"Filename")
                                                              : CWString::FormatNew(u"Field %d", nField));
        // Stops after the record in which the fifth mismatch is reached, so that a broken store
        // does not flood the log with millions of failures.
        int nMismatches = 0;
        for (int nRecord = 0; nRecord < kRecords && nMismatches < 5; ++nRecord) {
            std::mt19937 random(nRecord);
            // Keys are given from 1 in the order of creation, so record 0 has key 1.
            CMediaFile* pRecord = FileMap().GetFile(nRecord + 1);
            ASSERT_NE(pRecord, nullptr) << nRecord;
            for (int nField = 0; nField < kFieldCount; ++nField) {
                CWString strValue;
                pRecord->GetFieldValue(apFields[nField], &strValue, nullptr, kValueStored);
                const CWString strExpected = valueOf(nRecord, nField, random);
                if (strValue != strExpected) {
                    ADD_FAILURE() << "record " << nRecord << " field " << nField;
                    ++nMismatches;
                }
            }
        }
    }

    // Takes in everything in the folder, so the stores of the fields are checked along with the
    // library file.
    std::map<fs::path, SFileIdentity> mapBefore;
    for (const auto& entry : fs::directory_iterator(LibraryPath()))
        mapBefore[entry.path()] = IdentityOf(entry.path());
    // Gives the file clock time to move on; without the pause a file rewritten in place could keep
    // the same time and pass as untouched.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Db().Save(false, false));
    // A file that the save newly created has no entry in the map, gets an identity of zeros there
    // and fails the comparison.
    for (const auto& entry : fs::directory_iterator(LibraryPath()))
        EXPECT_EQ(IdentityOf(entry.path()), mapBefore[entry.path()]) << entry.path();
}

TEST_F(CMediaDatabaseTest, UnchangedLibraryIsNotWrittenAgain)
{
    AddRandomRecords(20, 1);
    // As the library saves: without the playing-now records that no zone lists.
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());
    const SFileIdentity before = IdentityOf(FilePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The two saves report an idle run differently: the database returns false when it had nothing
    // to write, the library returns true because nothing went wrong.
    EXPECT_FALSE(MFDB().Save(false, FileName()));
    EXPECT_TRUE(Db().Save(false, false));
    EXPECT_EQ(IdentityOf(FilePath()), before);

    // The mark alone is enough to have the file written, though no value differs from what is on
    // disk.
    MFDB().SetChangedFull();
    EXPECT_TRUE(Db().Save(false, false));
    EXPECT_FALSE(IdentityOf(FilePath()) == before);
}

// A load leaves the library file to be written whole: the first save after one field change
// writes it, not only the field's store.
TEST_F(CMediaDatabaseTest, OneFieldChangeAfterALoadWritesTheWholeFile)
{
    AddRandomRecords(20, 1);
    // Record 1, changed below, is a playing-now record. Saving through the database makes sure
    // that it is in the file.
    ASSERT_TRUE(MFDB().Save(true, FileName()));
    Reopen();
    ASSERT_TRUE(Db().Load());
    const SFileIdentity before = IdentityOf(FilePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    FileMap().GetFile(1)->SetString(u"Artist", u"Changed", true);
    EXPECT_TRUE(MFDB().Save(false, FileName()));
    EXPECT_FALSE(IdentityOf(FilePath()) == before);
    EXPECT_FALSE(MFDB().IsChanged());
    EXPECT_FALSE(MFDB().NeedsFullSave());
}

// A file that cannot be put in place (a folder in its way) is a failed save: the marks stay,
// and the save succeeds once the way is clear.
TEST_F(CMediaDatabaseTest, FailedWriteKeepsTheMarks)
{
    AddRandomRecords(10, 2);
    CDataHolder* pArtistStore = Fields().FindField(u"Artist")->GetDataHolder();
    // Two targets are blocked in turn: the library file itself and the separate file that holds
    // the Artist values. A failure in either must fail the whole save.
    const fs::path aBlocked[] = {FilePath(), fs::path(pArtistStore->GetFilePath().ToUtf8())};
    for (const fs::path& blocked : aBlocked) {
        SCOPED_TRACE(blocked.filename().string());
        fs::remove_all(blocked);
        // A file cannot be renamed over a folder, and the folder inside keeps this one from being
        // removed as an empty one could be.
        fs::create_directories(blocked / "in the way");
        MFDB().SetChangedFull();
        // The text differs in each round, so the check after Reopen can tell that the save of the
        // second round is the one on disk.
        SetValue(FileMap().GetFile(1), u"Artist", u"Changed " + CWString(blocked.filename().u16string()));

        EXPECT_FALSE(MFDB().Save(false, FileName()));
        // Save also returns false when there is nothing to write, so the mark that is still set is
        // what shows a real failure here.
        EXPECT_TRUE(MFDB().IsChanged());

        fs::remove_all(blocked);
        EXPECT_TRUE(MFDB().Save(false, FileName()));
        EXPECT_FALSE(MFDB().NeedsFullSave());
    }
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(ValueOf(FileMap().GetFile(1), u"Artist"), u"Changed " + CWString(aBlocked[1].filename().u16string()));
}

// New records take the rows of the old ones: they must not take their values too.
TEST_F(CMediaDatabaseTest, ResetLeavesNoValuesBehind)
{
    AddFields();
    SetValue(AddRecord(), u"Artist", u"Old");
    const CWString strGuid = MFDB().GetGuid();

    MFDB().Reset(false);
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);
    EXPECT_NE(MFDB().GetGuid(), strGuid);
    EXPECT_TRUE(MFDB().IsChanged());
    CMediaFile* pRecord = AddRecord();
    // Keys start again from 1, so the new record has the very key of the old one, and a value left
    // in the store would show up in the next check.
    EXPECT_EQ(pRecord->GetKey(), 1);
    EXPECT_EQ(ValueOf(pRecord, u"Artist"), u"");
}

TEST_F(CMediaDatabaseTest, MissingFileGivesAnEmptyLibrary)
{
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);
    EXPECT_EQ(MFDB().GetNextFileKey(), 1);
    // The form is upper-case hex digits in braces, in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(std::regex_match(MFDB().GetGuid().ToUtf8(),
                                 std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")))
        << MFDB().GetGuid().ToUtf8();
}

// Each case writes the same two records in the form of one version and loads them into a separate
// library, so the records in the fixture's own library stay intact for the next case.
TEST_F(CMediaDatabaseTest, VersionsDecideWhatLoadsAndWhatIsWrittenAgain)
{
    struct SCase {
        int nVersion;
        bool bLoads;
        // Read only for versions that load; in the refused cases it has no effect.
        bool bRewrite;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {18, true, false, "the current version loads unchanged"},
        {17, true, true, "an older version is written again in the current form"},
        {8, true, true, "the oldest version with the pending flag"},
        {7, true, true, "the oldest version with a GUID"},
        {6, false, false, "version 6 was never a library"},
        {5, true, true, "the oldest version: no GUID, no pending flag"},
        {19, false, false, "a newer version"},
    };
    AddFields();
    SetValue(AddRecord(), u"Artist", u"Abba");
    SetValue(AddRecord(), u"Artist", u"Beck");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The second argument is the next key to store: 3 fits records with the keys 1 and 2, so
        // no repair of the key can set the change mark.
        WriteLibraryFile(c.nVersion, 3);
        HVDB library(u"Other", LibraryFolder());
        // Merging adds fields that the file does not hold, as the Date field in
        // OldVersionsRevertStockFields shows. Without it, the results depend on the file alone.
        library.SetMergeBuiltInFields(false);
        EXPECT_EQ(library.Load(), c.bLoads);
        CMediaDatabase& database = *library.GetMFDB();
        EXPECT_EQ(database.CountFiles(0xFFFFFFFF), c.bLoads ? 2 : 0);
        EXPECT_EQ(ValueOf(database.GetFileMap()->GetFile(2), u"Artist"), c.bLoads ? CWString(u"Beck") : CWString());
        if (c.bLoads) {
            // The two marks are separate: version 18 loads as unchanged, so nothing calls for a
            // save, yet it still needs a full one when a save comes.
            EXPECT_EQ(database.IsChanged(), c.bRewrite);
            // Whatever changes first, the whole file is written.
            EXPECT_TRUE(database.NeedsFullSave());
        } else {
            EXPECT_EQ(database.GetFieldArray()->GetCount(), 0);
            EXPECT_FALSE(library.GetLastError().IsEmpty());
        }
    }
}

TEST_F(CMediaDatabaseTest, LibraryOfANewerProgramSaysSo)
{
    // The length is given because the text holds zero bytes and would otherwise end at the first:
    // 8 characters and 4 zeros make 12. The temporary stream is closed at the end of the
    // statement, so the file is complete before the load.
    std::ofstream(FilePath(), std::ios::binary) << std::string("ZND-0019\0\0\0\0", 12);
    EXPECT_FALSE(Db().Load());
    EXPECT_NE(Db().GetLastError().Find(u"different version"), -1) << Db().GetLastError().ToUtf8();
}

// The flat format of old containers is imported only when the user agrees (LegacyImportTest):
// refused, the load fails with a reason and the file stays.
TEST_F(CMediaDatabaseTest, LibraryOfTheOldFormatIsRefusedWithAReason)
{
    SetMessageBoxResponder([](const SMessageBoxRequest&) {
        SMessageBoxAnswer answer;
        answer.m_nResult = IDNO;
        return answer;
    });
    std::ofstream(FilePath(), std::ios::binary) << std::string("ZND-0009\0\0\0\0", 12);
    EXPECT_FALSE(Db().Load());
    // The responder is set outside this test's library, so it is cleared here to keep its answer
    // from reaching later tests.
    SetMessageBoxResponder({});
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 0);
    EXPECT_FALSE(Db().GetLastError().IsEmpty());
    EXPECT_TRUE(fs::exists(FilePath()));
}

TEST_F(CMediaDatabaseTest, ClonedLibraryTakesANewIdentity)
{
    AddFields();
    AddRecord();
    WriteLibraryFile(18, 2, u"{11111111-2222-3333-4444-555555555555}");
    // An empty file is enough: its presence makes the load replace the GUID. The load also deletes
    // it, as otherwise every later load would take yet another identity.
    std::ofstream(LibraryPath() / "Clone.flg") << "";

    ASSERT_TRUE(Db().Load());
    EXPECT_NE(MFDB().GetGuid(), u"{11111111-2222-3333-4444-555555555555}");
    EXPECT_TRUE(MFDB().IsChanged());
    EXPECT_TRUE(MFDB().NeedsFullSave());
    EXPECT_FALSE(fs::exists(LibraryPath() / "Clone.flg"));
    const CWString strNewGuid = MFDB().GetGuid();

    // An unforced save must write here because the load marked the library as changed. The load
    // after it finds no flag file and must keep the new GUID.
    ASSERT_TRUE(Db().Save(false, false));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().GetGuid(), strNewGuid);
}

// Up to version 16 the stock fields revert to their definitions; later a user's display name
// stays.
TEST_F(CMediaDatabaseTest, OldVersionsRevertStockFields)
{
    // A new library in a folder of its own supplies the stock definitions to compare with.
    HVDB stock(u"Stock", CWString::FromUtf8((HomePath() / "Stock").string() + "/"));
    ASSERT_TRUE(stock.Load());
    ASSERT_NE(stock.GetFieldArray()->FindField(u"Artist"), nullptr);
    const CWString strStockName = stock.GetFieldArray()->FindField(u"Artist")->m_strDisplayName;
    // Guards the premise: if the stock name were also Performer, a reverted field and a kept one
    // would look the same.
    ASSERT_NE(strStockName, u"Performer");

    CLibraryField* pArtist = AddField(u"Artist");
    pArtist->m_bStock = true;
    pArtist->m_strDisplayName = u"Performer";
    SetValue(AddRecord(), u"Artist", u"Abba");
    // The two versions lie on either side of the limit: 16 reverts the name, 17 keeps it. The
    // record's value must survive both.
    for (const int nVersion : {16, 17}) {
        SCOPED_TRACE(nVersion);
        WriteLibraryFile(nVersion, 2);
        HVDB library(u"Other", LibraryFolder());
        ASSERT_TRUE(library.Load());
        CLibraryField* pLoaded = library.GetFieldArray()->FindField(u"Artist");
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_EQ(pLoaded->m_strDisplayName, nVersion == 16 ? strStockName : CWString(u"Performer"));
        EXPECT_NE(library.GetFieldArray()->FindField(u"Date"), nullptr);
        EXPECT_EQ(ValueOf(library.GetFileMap()->GetFile(1), u"Artist"), u"Abba");
    }
}

// Three records cover the cases: an audio file with a year, an image with only a creation date,
// and a video with a year but no album. They are written as version 8, the last one for which the
// album is filled in from the date.
TEST_F(CMediaDatabaseTest, UpgradeTurnsYearIntoDate)
{
    AddFields();
    AddField(u"Year", TypeInteger)->m_bStock = true;
    AddField(u"Disk Lookup Key");
    AddField(u"Date", TypeDate);
    AddField(u"Date Created", TypeTimestamp);
    AddField(u"Media Type");
    const fs::path picture = HomePath() / "picture.jpg";
    std::ofstream(picture) << "jpeg";

    CMediaFile* pSong = AddRecord();
    SetValue(pSong, u"Media Type", u"Audio");
    SetValue(pSong, u"Year", u"1999");
    CMediaFile* pImage = AddRecord();
    SetValue(pImage, u"Media Type", u"Image");
    SetValue(pImage, u"Filename", CWString::FromUtf8(picture.string()));
    SetValue(pImage, u"Date Created", u"86400");
    CMediaFile* pVideo = AddRecord();
    SetValue(pVideo, u"Media Type", u"Video");
    SetValue(pVideo, u"Year", u"2004");
    WriteLibraryFile(8, 4);

    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Fields().FindField(u"Year"), nullptr);
    EXPECT_EQ(Fields().FindField(u"Disk Lookup Key"), nullptr);
    CDateTime date;
    // A bare year becomes the first of January of that year.
    ASSERT_TRUE(date.SetParts(1999, 1, 1));
    EXPECT_EQ(ValueOf(FileMap().GetFile(1), u"Date"), date.ToLibraryText());
    // Audio files are left out of filing by date, so the album stays empty.
    EXPECT_EQ(ValueOf(FileMap().GetFile(1), u"Album"), u"");
    CMediaFile* pLoadedImage = FileMap().GetFile(2);
    // The image has no year, so its date comes from the stored creation time: 86400 seconds is one
    // day after the start of 1970. The creation time itself is then replaced by a later one.
    EXPECT_EQ(ValueOf(pLoadedImage, u"Date"), CDateTime::FromUnixTime(86400).ToLibraryText());
    EXPECT_GT(pLoadedImage->GetInt64(u"Date Created"), 86400);
    // Up to version 8 a non-audio file without an album is filed under its date.
    ASSERT_TRUE(date.SetParts(2004, 1, 1));
    CWString strDateText;
    ASSERT_TRUE(date.FormatLocale(strDateText));
    EXPECT_EQ(ValueOf(FileMap().GetFile(3), u"Album"), strDateText);
}

// A next key at or below a stored key would give a new record the key of an old one.
TEST_F(CMediaDatabaseTest, NextKeyBelowTheRecordsIsRepaired)
{
    AddFields();
    for (int i = 0; i < 6; ++i)
        AddRecord();
    // The keys in use are 1 to 6. The stored values cover one far too low, one equal to the
    // highest key, zero and a negative one; each must become 6 + 1 = 7.
    for (const int32_t nStoredNextKey : {1, 6, 0, -5}) {
        SCOPED_TRACE(nStoredNextKey);
        WriteLibraryFile(18, nStoredNextKey);
        HVDB library(u"Other", LibraryFolder());
        ASSERT_TRUE(library.Load());
        EXPECT_EQ(library.GetMFDB()->GetNextFileKey(), 7);
        EXPECT_TRUE(library.GetMFDB()->NeedsFullSave());
        EXPECT_EQ(library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary)->GetKey(), 7);
    }
}

// A save killed at any moment leaves the previous file whole.
TEST_F(CMediaDatabaseTest, SaveKilledMidwayLeavesTheOldFile)
{
    AddRandomRecords(2000, 3);
    ASSERT_TRUE(MFDB().Save(true, FileName()));
    for (const int nDelayMs : {5, 30, 80}) {
        SCOPED_TRACE(nDelayMs);
        const pid_t nChild = StartChildProcess([this]() {
            // The first argument forces a write though nothing has changed, so the child is saving
            // nearly all the time and the kill is likely to land inside a save. The return below
            // is not reached; it gives the lambda its int result.
            for (;;)
                (void)MFDB().Save(true, FileName());
            return 0;
        });
        ASSERT_GT(nChild, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. Waiting for it
        // afterwards makes sure that nothing is still writing when the file is loaded.
        kill(nChild, SIGKILL);
        WaitForChildProcess(nChild);

        HVDB library(u"Other", LibraryFolder());
        ASSERT_TRUE(library.Load());
        EXPECT_EQ(library.GetMFDB()->CountFiles(0xFFFFFFFF), 2000);
    }
    // Whatever the killed children left behind must not stop the next save.
    EXPECT_TRUE(MFDB().Save(true, FileName()));
}

TEST_F(CMediaDatabaseTest, FindFileComparesNamesExactly)
{
    AddFields();
    CMediaFile* pLower = AddRecord();
    SetValue(pLower, u"Filename", u"/music/a.mp3");
    CMediaFile* pUpper = AddRecord();
    SetValue(pUpper, u"Filename", u"/music/A.mp3");
    CMediaFile* pOther = AddRecord(kSavedPlayingNow);
    SetValue(pOther, u"Filename", u"/music/b.mp3");

    EXPECT_EQ(MFDB().FindFile(u"/music/a.mp3", 0xFFFFFFFF), pLower);
    EXPECT_EQ(MFDB().FindFile(u"/music/A.mp3", 0xFFFFFFFF), pUpper);
    // The name exists, but its record is a playing-now one, so the mask hides it.
    EXPECT_EQ(MFDB().FindFile(u"/music/b.mp3", kSavedInLibrary), nullptr);
    EXPECT_EQ(MFDB().FindFile(u"/music/b.mp3", kSavedPlayingNow), pOther);
    EXPECT_EQ(MFDB().FindFile(u"", 0xFFFFFFFF), nullptr);
    const CWString strPacked = CWString::FormatNew(
        u"<XMLFN version=\"1.0\"><Item Name=\"Filename\">/elsewhere.mp3</Item><Item Name=\"DatabaseKey\">%d</Item></XMLFN>",
        pOther->GetKey());
    // The key in the packed name decides: the file name in it matches no record, and the record is
    // found although the mask would leave it out.
    EXPECT_EQ(MFDB().FindFile(strPacked, kSavedInLibrary), pOther);

    // Looked up together, each name finds what FindFile finds for it.
    const std::vector<CWString> astrNames = {u"/music/a.mp3", u"/music/A.mp3", u"/music/b.mp3", u"",
                                             strPacked,       u"/music/c.mp3"};
    std::vector<CMediaFile*> apFound;
    MFDB().FindFiles(astrNames, kSavedInLibrary, apFound);
    // There is one result per name, in the order of the names, with nullptr for a name not found,
    // so callers can match the two lists by index.
    EXPECT_EQ(apFound, (std::vector<CMediaFile*>{pLower, pUpper, nullptr, nullptr, pOther, nullptr}));
}

TEST_F(CMediaDatabaseTest, FindFileByFieldValueIgnoresCaseAndHonoursTheMask)
{
    AddFields();
    // A record with another value in the same field, made first, so a find that ignored the value
    // would return the wrong one.
    SetValue(AddRecord(), u"Store Field: Album ID", u"X-1");
    CMediaFile* pTrack = AddRecord(kSavedStoreTrack);
    SetValue(pTrack, u"Store Field: Album ID", u"alb-7");

    EXPECT_EQ(MFDB().FindFileByFieldValue(u"Store Field: Album ID", u"ALB-7", 0xFFFFFFFF), pTrack);
    EXPECT_EQ(MFDB().FindFileByFieldValue(u"Store Field: Album ID", u"alb-7", kSavedInLibrary), nullptr);
    EXPECT_EQ(MFDB().FindFileByFieldValue(u"Store Field: Album ID", u"alb-8", 0xFFFFFFFF), nullptr);
    EXPECT_EQ(MFDB().FindFileByFieldValue(u"No Such Field", u"alb-7", 0xFFFFFFFF), nullptr);
}

// Records of one value made and removed again and again, as a store's catalog does with the
// tracks of each search: a find sees the live records only, in the order they were made,
// whichever of them went first.
TEST_F(CMediaDatabaseTest, FindFileByFieldValueSeesOnlyRecordsStillInTheLibrary)
{
    AddFields();
    const auto fnFind = [&] { return MFDB().FindFileByFieldValue(u"Store Field: Album ID", u"alb-7", 0xFFFFFFFF); };
    const auto fnRemove = [&](CMediaFile* pRecord) {
        // A failed assertion leaves only this lambda; the test itself goes on.
        ASSERT_TRUE(MFDB().RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false));
    };
    // Each round ends with no matching record left, so the later rounds show whether removals
    // leave anything behind that disturbs new records.
    for (int nRound = 0; nRound < 3; ++nRound) {
        CMediaFile* apRecords[3] = {};
        for (CMediaFile*& pRecord : apRecords) {
            pRecord = AddRecord(kSavedStoreTrack);
            SetValue(pRecord, u"Store Field: Album ID", u"alb-7");
        }
        ASSERT_EQ(fnFind(), apRecords[0]) << "round " << nRound;
        // The middle record goes first, then the first one, so the find must get past both gaps to
        // reach the last.
        fnRemove(apRecords[1]);
        EXPECT_EQ(fnFind(), apRecords[0]);
        fnRemove(apRecords[0]);
        EXPECT_EQ(fnFind(), apRecords[2]) << "the last record left is not found";
        CMediaFile* pNext = AddRecord(kSavedStoreTrack);
        SetValue(pNext, u"Store Field: Album ID", u"ALB-7");
        // The new record matches too, as case is ignored, but the older one comes first as long as
        // it is there.
        EXPECT_EQ(fnFind(), apRecords[2]);
        fnRemove(apRecords[2]);
        EXPECT_EQ(fnFind(), pNext) << "a record made after the removals is not found";
        fnRemove(pNext);
        EXPECT_EQ(fnFind(), nullptr) << "a removed record is still found";
    }
}

TEST_F(CMediaDatabaseTest, SortedListIsSharedUntilTheLastUserLetsGo)
{
    AddFields();
    for (int i = 0; i < 50; ++i)
        AddRecord();
    // Each call needs its own release. The references must not be used after the last one, since
    // the list may then be built anew.
    const CDynArray<CMediaFile*>& aFirst = MFDB().GetAllFilesSorted();
    const CDynArray<CMediaFile*>& aSecond = MFDB().GetAllFilesSorted();
    EXPECT_EQ(&aFirst, &aSecond);
    ASSERT_EQ(aFirst.GetCount(), 50);
    for (int i = 0; i < aFirst.GetCount(); ++i)
        EXPECT_EQ(aFirst[i]->GetKey(), i + 1);
    MFDB().ReleaseAllFilesSorted();
    MFDB().ReleaseAllFilesSorted();

    AddRecord();
    // With both users gone, the list is made again and includes the new record: 50 + 1 = 51.
    EXPECT_EQ(MFDB().GetAllFilesSorted().GetCount(), 51);
    MFDB().ReleaseAllFilesSorted();
}

} // namespace
