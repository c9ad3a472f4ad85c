// Records made in bulk (CreateFileWithValues, CreateFilesWithValues) hold exactly what CreateFile and SetFieldValue
// give, and a large import never makes a store write itself out.

#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "core/Clock.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

// Makes each record in two ways, through a bulk call and through CreateFile followed by
// SetFieldValue, and compares the text, the stored bytes and the import date of the two. The
// record made singly is the expected result, so the tests need no knowledge of the byte layout.
// The database lock is held while records are made. The last test sends a large import through a
// save, a reopen and a load to show that the stores lost nothing on the way.
class CBulkCreateTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        // A failed load is fatal here, and googletest then skips the test body, so no test runs
        // against a database that did not load.
        ASSERT_TRUE(Db().Load());
    }

    // The stored bytes of the record's value, empty for none.
    std::vector<uint8_t> BulkCreateBlobOf(CLibraryField* pField, CMediaFile* pRecord)
    {
        CDataHolder* pStore = pField->GetDataHolder();
        // Loading first means the comparison does not depend on whether the store was already in
        // memory.
        pStore->Load();
        const uint8_t* pBlob = pStore->GetBlob(pRecord);
        if (!pBlob)
            return {};
        // The bytes are copied, so a result stays valid when the store changes later, and two
        // results can be compared with ==.
        return std::vector<uint8_t>(pBlob, pBlob + GetBlobSize(pBlob));
    }
};

TEST_F(CBulkCreateTest, BatchRecordStoresWhatSetFieldValueStores)
{
    CLibraryField* pGenre = AddField(u"Genre");
    // The list is separated by semicolons. Below, "rock" matches "Rock" apart from its case and is
    // stored as listed, while "Metal" matches nothing.
    pGenre->m_strAcceptableValues = u"Rock;Jazz";
    CLibraryField* pMood = AddField(u"Mood");
    pMood->m_strEmptyText = u"(none)";
    struct SBulkCreateCase {
        CLibraryField* pField;
        CWString strValue;
        const char* szWhy;
    };
    // AddField runs while this table is built, so every field is in place before the first record
    // is made.
    const SBulkCreateCase kCases[] = {
        {AddField(u"Filename", TypePath), u"/music/a/b.mp3", "a path"},
        {AddField(u"Name"), u"Song", "a text"},
        {AddField(u"Comment"), CWString(std::u16string(600, u'x')), "a long text is packed"},
        {AddField(u"Artist"), CWString(), "an empty text stores nothing"},
        {AddField(u"Track #", TypeInteger), u"7", "a number"},
        {AddField(u"Bitrate", TypeInteger), u"abc", "a number field refuses a text"},
        {AddField(u"Rating", TypeDecimal), u"4.5", "a decimal"},
        {pGenre, u"rock", "an acceptable value takes the listed case"},
        {pGenre, u"Metal", "a value not listed is refused"},
        {pMood, u"(none)", "the empty text stands for no value"},
        {AddField(u"Album"), u"Αλμπουμ \U0001F600", "UTF-16 beyond ASCII"},
    };
    CScopedLock lock(Db().GetLock());
    for (const SBulkCreateCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pOne = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary);
        // True is expected for refused values too, such as "abc" in Bitrate, so a refusal shows
        // only in what is stored and not in the result.
        ASSERT_TRUE(pOne->SetFieldValue(c.pField, c.strValue, false));
        CLibraryField* const apFields[] = {c.pField};
        const CWString aValues[] = {c.strValue};
        CMediaFile* pBatch = FileMap().CreateFileWithValues(kSavedInLibrary, apFields, aValues);
        ASSERT_NE(pBatch, nullptr);
        // Two different keys prove that the batch made a record of its own; otherwise the checks
        // below could compare a record with itself.
        EXPECT_NE(pBatch->GetKey(), pOne->GetKey());
        EXPECT_EQ(pBatch->GetString(c.pField->m_strName), pOne->GetString(c.pField->m_strName));
        // Text alone is not enough, since a packed and a plain form of the 600 characters would
        // read the same; the bytes must match as well.
        EXPECT_EQ(BulkCreateBlobOf(c.pField, pBatch), BulkCreateBlobOf(c.pField, pOne));
        EXPECT_EQ(pBatch->GetString(u"Date Imported"), pOne->GetString(u"Date Imported"));
    }
}

// A batch stamps "Date Imported" as a record made alone does, and a value the batch gives the
// field replaces the stamp (an empty one clears it).
TEST_F(CBulkCreateTest, BatchStampsTheImportDateLikeTheConstructor)
{
    // The second argument is the wall time in microseconds: 1700000123 seconds times 1000000,
    // which the cases expect back as 1700000123.
    CManualClock clock(1000000, 1700000123LL * 1000000);
    CClock::Install(&clock);
    // Takes the manual clock out again on every way out of the test, also when an ASSERT returns
    // early. It is declared after the clock and so destroyed before it, which keeps CClock from
    // pointing at a local that is gone.
    struct SBulkRestoreClock {
        ~SBulkRestoreClock() { CClock::Install(nullptr); }
    } restore;
    CLibraryField* pDate = AddField(u"Date Imported", TypeTimestamp);
    CLibraryField* pName = AddField(u"Name");
    struct SBulkStampCase {
        std::vector<CLibraryField*> apFields;
        std::vector<CWString> aValues;
        // Seconds since 1970 expected in the field; 0 is what the cleared field reads as.
        int64_t nDate;
        const char* szWhy;
    };
    const SBulkStampCase kCases[] = {
        {{pName}, {u"Song"}, 1700000123, "stamped when the batch has no date"},
        {{}, {}, 1700000123, "stamped without any field"},
        {{pName, pDate}, {u"Song", u"1600000000"}, 1600000000, "the batch's date wins"},
        {{pDate, pName}, {CWString(), u"Song"}, 0, "an empty date clears the stamp"},
    };
    CScopedLock lock(Db().GetLock());
    for (const SBulkStampCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pOne = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary);
        // The single record already carries its stamp from CreateFile, so a date in the case
        // replaces it here just as it must in the batch.
        for (size_t i = 0; i < c.apFields.size(); ++i)
            pOne->SetFieldValue(c.apFields[i], c.aValues[i], false);
        // Each case becomes two equal rows: for Name and the date the values are "Song",
        // "1600000000", "Song", "1600000000", which makes two records.
        std::vector<CWString> aTwoRecords = c.aValues;
        aTwoRecords.insert(aTwoRecords.end(), c.aValues.begin(), c.aValues.end());
        CDynArray<CMediaFile*> apCreated;
        // The batch call is given no record count. Without fields and values nothing tells it how
        // many records are wanted, so this case uses the call that makes one.
        if (c.apFields.empty())
            apCreated.Add(FileMap().CreateFileWithValues(kSavedInLibrary, c.apFields, c.aValues));
        else
            FileMap().CreateFilesWithValues(kSavedInLibrary, c.apFields, aTwoRecords, apCreated);
        // Without this check an empty result would skip the loop below and pass.
        ASSERT_GE(apCreated.GetCount(), 1);
        for (CMediaFile* pBatch : apCreated) {
            EXPECT_EQ(pBatch->GetString(u"Date Imported"), pOne->GetString(u"Date Imported"));
            EXPECT_EQ(BulkCreateBlobOf(pDate, pBatch), BulkCreateBlobOf(pDate, pOne));
            // The fixed number is checked too, since two records with the same wrong stamp would
            // still agree with each other.
            EXPECT_EQ(pBatch->GetInt64(u"Date Imported"), c.nDate);
        }
    }
}

// A batch of records: each record takes its own row of values, in order, as a record set
// field by field would; a field named twice ends with its second value.
TEST_F(CBulkCreateTest, BatchOfRecordsTakesEachRowInOrder)
{
    CLibraryField* pName = AddField(u"Name");
    CLibraryField* pTrack = AddField(u"Track #", TypeInteger);
    CLibraryField* pGenre = AddField(u"Genre");
    pGenre->m_strAcceptableValues = u"Rock;Jazz";
    // Name stands in columns 0 and 3, so a row is four values wide and value i of record r is
    // aValues[r * 4 + i].
    CLibraryField* const apFields[] = {pName, pTrack, pGenre, pName};
    const CWString aValues[] = {
        u"First",  u"1", u"rock", u"First again", // the second Name wins
        u"Second", u"x", u"Jazz", u"",            // a text refused by a number field; Name emptied
        u"Third",  u"3", u"Pop",  u"Third",       // a value not listed is refused
    };
    CScopedLock lock(Db().GetLock());
    CDynArray<CMediaFile*> apCreated;
    apCreated.Add(nullptr); // the batch appends after what is there
    FileMap().CreateFilesWithValues(kSavedInLibrary, apFields, aValues, apCreated);
    // The null put in beforehand and three records make 4, so record r of the batch is at index r
    // + 1.
    ASSERT_EQ(apCreated.GetCount(), 4);
    EXPECT_EQ(apCreated[0], nullptr);
    for (int nRecord = 0; nRecord < 3; ++nRecord) {
        SCOPED_TRACE(nRecord);
        CMediaFile* pOne = FileMap().CreateFile(kSourceLibrary, kSavedInLibrary);
        for (int nField = 0; nField < 4; ++nField)
            pOne->SetFieldValue(apFields[nField], aValues[nRecord * 4 + nField], false);
        CMediaFile* pBatch = apCreated[nRecord + 1];
        ASSERT_NE(pBatch, nullptr);
        // The lookup by key shows that the record was entered in the file map and not merely
        // returned.
        EXPECT_EQ(FileMap().GetFile(pBatch->GetKey()), pBatch);
        for (CLibraryField* pField : {pName, pTrack, pGenre}) {
            EXPECT_EQ(pBatch->GetString(pField->m_strName), pOne->GetString(pField->m_strName));
            EXPECT_EQ(BulkCreateBlobOf(pField, pBatch), BulkCreateBlobOf(pField, pOne));
        }
    }
    // Fixed texts guard against both ways of making a record going wrong alike. "Pop" is not among
    // the acceptable values, so the third Genre is empty.
    EXPECT_EQ(apCreated[1]->GetString(u"Name"), u"First again");
    EXPECT_EQ(apCreated[3]->GetString(u"Genre"), u"");
}

// An import of many records into stores that started empty: they never unload and write
// themselves to make room (which would make the import quadratic), yet a save writes them
// and a reload reads every value back.
TEST_F(CBulkCreateTest, LargeImportKeepsStoresInMemoryUntilTheSave)
{
    constexpr int kBulkCreateRecords = 20000;
    CLibraryField* const apFields[] = {AddField(u"Filename", TypePath), AddField(u"Comment"),
                                       AddField(u"Track #", TypeInteger)};
    // The values follow from the record number, so they can be made again after the reload instead
    // of being kept. Record 25 gives "/music/album 2/track 25.mp3" and track number 25 % 12 + 1 =
    // 2.
    auto valuesOf = [](int nRecord) {
        return std::vector<CWString>{
            CWString::FormatNew(u"/music/album %d/track %d.mp3", nRecord / 10, nRecord),
            CWString::FormatNew(u"A comment long enough to fill the store quickly, number %d", nRecord),
            CWString::FormatNew(u"%d", nRecord % 12 + 1),
        };
    };
    std::vector<int> anKeys;
    {
        CScopedLock lock(Db().GetLock());
        for (int nRecord = 0; nRecord < kBulkCreateRecords; ++nRecord) {
            const std::vector<CWString> aValues = valuesOf(nRecord);
            // Keys are kept rather than pointers, because the records are looked up afresh after
            // Reopen. The field names are collected below for the same purpose.
            anKeys.push_back(FileMap().CreateFileWithValues(kSavedInLibrary, apFields, aValues)->GetKey());
        }
    }
    std::vector<CWString> astrNames;
    for (CLibraryField* pField : apFields) {
        astrNames.push_back(pField->m_strName);
        EXPECT_TRUE(pField->GetDataHolder()->IsLoaded()) << pField->m_strName.ToUtf8();
        // A store that had made room during the import would have left its file here. Loaded and
        // without a file means that it never wrote itself out.
        EXPECT_FALSE(fs::exists(pField->GetDataHolder()->GetFilePath().ToUtf8())) << pField->m_strName.ToUtf8();
    }
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());
    // Every seventh record is a sample large enough to trust and quick to read. As 7 shares no
    // factor with 10 or 12, it still reaches every place in an album and every track number.
    for (int nRecord = 0; nRecord < kBulkCreateRecords; nRecord += 7) {
        CMediaFile* pRecord = FileMap().GetFile(anKeys[size_t(nRecord)]);
        ASSERT_NE(pRecord, nullptr);
        const std::vector<CWString> aValues = valuesOf(nRecord);
        for (size_t i = 0; i < astrNames.size(); ++i)
            ASSERT_EQ(pRecord->GetString(astrNames[i]), aValues[i]) << nRecord << " " << i;
    }
}

} // namespace
