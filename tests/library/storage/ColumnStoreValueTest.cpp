// Value blobs as the stores make and read them: numbers, texts, packed texts, file names,
// and the row index with its representations.

#include <gtest/gtest.h>

#include <cstdio>

#include "ColumnStoreTestSupport.h"
#include "core/Utf8.h"
#include "library/storage/ValueIndex.h"

namespace {

// Puts the form byte in front of a number's raw memory, so the expected bytes follow the machine's
// own byte order. nTail must not exceed the size of the object at pTail.
CBytes Concat(std::initializer_list<uint8_t> anHead, const void* pTail, size_t nTail)
{
    CBytes aBytes(anHead);
    const auto* p = static_cast<const uint8_t*>(pTail);
    aBytes.insert(aBytes.end(), p, p + nTail);
    return aBytes;
}

} // namespace

// The first byte of a blob names its form. Each case writes to its own record, compares the raw
// blob and then reads the text back: a form larger than needed fails the first check, one that
// loses digits the second.
TEST_F(CColumnStoreTest, NumberFieldStoresTheSmallestFormThatGivesTheNumberBack)
{
    AddField(u"Rating", TypeDecimal);
    CDataHolder& store = Store(u"Rating");
    const int32_t n70000 = 70000;
    const float f01 = 0.1f;
    const double d1234 = 1234.5678;
    const double dLong = 0.123456789;
    struct SCase {
        const char16_t* pszText;
        CBytes aExpected;
        const char16_t* pszReadBack;
    };
    // Integers are two's complement with the low byte first: -5 is 256 - 5 = 251 = 0xFB in one
    // byte, and 300 is 0x012C, stored as 0x2C 0x01. 70000 does not fit 16 bits and takes four
    // bytes. 12abc is not a number as a whole, so it stays text.
    const SCase kCases[] = {
        {u"0", {0x51}, u"0"},
        {u"-5", {0x31, 0xFB}, u"-5"},
        {u"300", {0x21, 0x2C, 0x01}, u"300"},
        {u"70000", Concat({0x11}, &n70000, 4), u"70000"},
        {u"0.1", Concat({0x41}, &f01, 4), u"0.1"},
        {u"1234.5678", Concat({0x01}, &d1234, 8), u"1234.5678"},
        // A float would keep only seven digits of it.
        {u"0.123456789", Concat({0x01}, &dLong, 8), u"0.123456789"},
        {u"12abc", {0x00, '1', '2', 'a', 'b', 'c', 0x00}, u"12abc"},
    };
    const auto apRecords = AddRecords(int(std::size(kCases)));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(CWString(kCases[i].pszText).ToUtf8());
        store.SetValue(apRecords[i], kCases[i].pszText, false, true, true);
        EXPECT_EQ(kCases[i].aExpected, BlobBytes(store, apRecords[i]));
        EXPECT_EQ(CWString(kCases[i].pszReadBack), TextOf(store, apRecords[i]));
    }
    // Record 4 holds 0.1 as a 32-bit float. Plain widening would give about 0.10000000149, so the
    // exact comparison holds just when GetNumber returns the double nearest to the short decimal.
    double dValue = 0;
    store.GetNumber(apRecords[4], &dValue);
    EXPECT_EQ(0.1, dValue);
}

TEST_F(CColumnStoreTest, TextFieldKeepsNumbersAsTextAndPacksLongTexts)
{
    CDataHolder& store = Store(u"Genre");
    const auto apRecords = AddRecords(4);
    store.SetValue(apRecords[0], u"5", false, true, true);
    EXPECT_EQ(CBytes({0x00, '5', 0x00}), BlobBytes(store, apRecords[0]));

    store.SetValue(apRecords[1], u"\u00e9", false, true, true);
    EXPECT_EQ(CBytes({0x00, 0xC3, 0xA9, 0x00}), BlobBytes(store, apRecords[1]));

    // 511 units stay plain text and 512 are packed, so the two strings stand on either side of the
    // boundary.
    CWString str511;
    for (int i = 0; i < 511; ++i)
        str511 += char16_t(u'a' + i % 26);
    const CWString str512 = str511 + u"z";
    store.SetValue(apRecords[2], str511, false, true, true);
    store.SetValue(apRecords[3], str512, false, true, true);
    // The form is checked as well as the text, because both forms read back the same and TextOf
    // could not tell whether packing took place.
    EXPECT_EQ(eHandlerText, GetBlobHandler(store.GetBlob(apRecords[2])));
    EXPECT_EQ(eHandlerPackedText, GetBlobHandler(store.GetBlob(apRecords[3])));
    EXPECT_EQ(str511, TextOf(store, apRecords[2]));
    EXPECT_EQ(str512, TextOf(store, apRecords[3]));
}

TEST_F(CColumnStoreTest, EmptyTextRemovesTheValueAndReadsTheDefault)
{
    // The default belongs to the field, so it answers for a record without a blob, as text and as
    // a number. 7 differs from the 3 written first, which tells it from a stale value.
    Fields().FindField(u"Track #")->m_strDefaultValue = u"7";
    CDataHolder& store = Store(u"Track #");
    CMediaFile* pRecord = AddRecord();
    store.SetValue(pRecord, u"3", false, true, true);
    store.SetValue(pRecord, CWString(), false, true, true);
    EXPECT_EQ(nullptr, store.GetBlob(pRecord));
    EXPECT_EQ(CWString(u"7"), TextOf(store, pRecord));
    double dValue = 0;
    store.GetNumber(pRecord, &dValue);
    EXPECT_EQ(7.0, dValue);
}

TEST_F(CColumnStoreTest, FilenameIsStoredAgainstTheRecordsOwnValues)
{
    const auto apRecords = AddRecords(2);
    CMediaFile* pSong = apRecords[0];
    for (auto [pszField, pszValue] :
         {std::pair{u"Name", u"Song"}, {u"Artist", u"Band"}, {u"Album", u"Live"}, {u"Track #", u"5"}})
        Store(pszField).SetValue(pSong, pszValue, false, true, true);
    CDataHolder& filenames = Store(u"Filename");
    filenames.SetValue(pSong, u"/Band/Live/05 Song.mp3", false, true, true);
    // U+0001 is the escape unit: a name holding it keeps it, doubled.
    filenames.SetValue(apRecords[1], u"/x\u0001y.mp3", false, true, true);
    ASSERT_TRUE(filenames.Save());

    // Traced through: 0x03 marks a file name and byte 1 opens a reference. 1 3 gives Artist Band,
    // 1 4 Album Live, 1 6 the track number and 1 2 Name Song; the rest is plain text. The track
    // value is 5 while the path has 05, so reference 6 reads with two digits.
    const CBytes aExpected = {0x03, '/', 1, 3, '/', 1, 4, '/', 1, 6, ' ', 1, 2, '.', 'm', 'p', '3', 0};
    EXPECT_EQ(aExpected, BlobBytes(filenames, pSong));
    EXPECT_EQ(CWString(u"/Band/Live/05 Song.mp3"), TextOf(filenames, pSong));
    EXPECT_EQ(CBytes({0x03, '/', 'x', 1, 1, 'y', '.', 'm', 'p', '3', 0}), BlobBytes(filenames, apRecords[1]));
    EXPECT_EQ(CWString(u"/x\u0001y.mp3"), TextOf(filenames, apRecords[1]));

    // The record's SET turns the stored name into plain text before the Artist changes.
    ASSERT_TRUE(pSong->SetFieldValue(Fields().FindField(u"Artist"), u"Other", false));
    // Left as references, the name would read /Other/Live/05 Song.mp3 after the change. Plain text
    // with the old Artist shows that the conversion came first.
    EXPECT_EQ(eHandlerText, GetBlobHandler(filenames.GetBlob(pSong)));
    EXPECT_EQ(CWString(u"/Band/Live/05 Song.mp3"), TextOf(filenames, pSong));
}

// A file-name blob has its meaning only together with its record: the reference to Name reads Song
// for the first record and Other for the second. A blob reused for equal text would turn the
// second name into /m/Other.mp3.
TEST_F(CColumnStoreTest, FilenameBlobIsNeverSharedWithAnotherRecord)
{
    const auto apRecords = AddRecords(2);
    Store(u"Name").SetValue(apRecords[0], u"Song", false, true, true);
    Store(u"Name").SetValue(apRecords[1], u"Other", false, true, true);
    CDataHolder& filenames = Store(u"Filename");
    filenames.SetValue(apRecords[0], u"/m/Song.mp3", false, true, true);
    ASSERT_TRUE(filenames.Save());
    // Stops here unless the first blob holds references; sharing a plain-text blob would do no
    // harm, and the checks below would prove nothing.
    ASSERT_EQ(eHandlerFilename, GetBlobHandler(filenames.GetBlob(apRecords[0])));

    // The same text for a record with another Name must not reuse the first record's blob.
    filenames.SetValue(apRecords[1], u"/m/Song.mp3", false, true, true);
    EXPECT_EQ(CWString(u"/m/Song.mp3"), TextOf(filenames, apRecords[1]));
    ASSERT_TRUE(filenames.Save());
    EXPECT_EQ(CWString(u"/m/Song.mp3"), TextOf(filenames, apRecords[0]));
    EXPECT_EQ(CWString(u"/m/Song.mp3"), TextOf(filenames, apRecords[1]));
}

TEST_F(CColumnStoreTest, ConvertAllFilenamesToTextKeepsNamesWhenAFieldGoes)
{
    CMediaFile* pRecord = AddRecord();
    Store(u"Album").SetValue(pRecord, u"Live", false, true, true);
    CDataHolder& filenames = Store(u"Filename");
    filenames.SetValue(pRecord, u"/Live/a.mp3", false, true, true);
    ASSERT_TRUE(filenames.Save());
    ASSERT_EQ(eHandlerFilename, GetBlobHandler(filenames.GetBlob(pRecord)));

    // The conversion must come before Album is emptied. In the other order the reference to Album
    // would no longer find Live and the name would lose that part.
    filenames.ConvertAllFilenamesToText();
    Store(u"Album").SetValue(pRecord, CWString(), false, true, true);
    EXPECT_EQ(CWString(u"/Live/a.mp3"), TextOf(filenames, pRecord));
}

TEST_F(CColumnStoreTest, FilenameDecodingWithoutARecordTakesEscapesAsText)
{
    CRefPtr<CBlockAllocator> pPool = MakeRef<CBlockAllocator>(4096);
    CValueHandlerSet handlers(&Db());
    const uint8_t aBlob[] = {0x03, 'a', 1, 2, 'b', 0};
    CWString strText;
    handlers.GetText(aBlob, &strText, nullptr);
    EXPECT_EQ(CWString(u"a\u0001\u0002b"), strText);
    // With a record, an escape followed by an unknown byte is dropped.
    const uint8_t aStray[] = {0x03, 'a', 1, 'z', 0};
    handlers.GetText(aStray, &strText, AddRecord());
    EXPECT_EQ(CWString(u"az"), strText);
}

TEST_F(CColumnStoreTest, FilenameThatRefersBackToItselfReadsWithoutTheReference)
{
    // A damaged "Name" store holding a file-name blob whose escape stands for the Name.
    CMediaFile* pRecord = AddRecord();
    // Name is unloaded before its file is replaced, so that the next TextOf loads the hand-made
    // bytes.
    Store(u"Name").Unload(false);
    WriteStoreBytes(Store(u"Name").GetFilePath(), CStoreBytes().Byte(0x80).Bytes({0x03, 'a', 1, 2, 'b', 0}).EndMark());
    // Resolving the reference would ask for the Name, whose blob holds the same reference, without
    // end. The inner lookup has to give nothing, which leaves a and b.
    EXPECT_EQ(CWString(u"ab"), TextOf(Store(u"Name"), pRecord));
    // The record's other values still read.
    Store(u"Artist").SetValue(pRecord, u"Band", false, true, true);
    EXPECT_EQ(CWString(u"Band"), TextOf(Store(u"Artist"), pRecord));
}

TEST_F(CColumnStoreTest, BlobSizesAreBoundedByTheData)
{
    // With a length given, GetBlobSize answers 0 for a blob that does not end within it, so a
    // caller must test for 0 before stepping on by the result.
    const uint8_t aText[] = {0x00, 'a', 'b'};
    EXPECT_EQ(0u, GetBlobSize(aText, sizeof(aText))); // no terminator before the end
    const uint8_t aNumber[] = {0x11, 1, 2};
    EXPECT_EQ(0u, GetBlobSize(aNumber, sizeof(aNumber)));
    // 0xFF 0xFF 0xFF 0x7F is 2147483647 with the low byte first, while a single byte is left after
    // it. The bound has to hold even for a length this close to overflow.
    const uint8_t aPacked[] = {0x02, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0};
    EXPECT_EQ(0u, GetBlobSize(aPacked, sizeof(aPacked)));
    const uint8_t aUnknown[] = {0x07, 0, 0, 0};
    EXPECT_EQ(0u, GetBlobSize(aUnknown, sizeof(aUnknown)));
    const uint8_t aDouble[9] = {0x61}; // unknown forms read as a 64-bit float
    EXPECT_EQ(9u, GetBlobSize(aDouble, sizeof(aDouble)));
}

TEST_F(CColumnStoreTest, ValueIndexMovesFromSparseToPaletteToFlatWithoutChangingValues)
{
    static uint8_t s_aBlobs[300];
    CValueIndex index(&Db());
    std::vector<const uint8_t*> apExpected;
    // Writes to the index and to a plain vector alike. resize fills skipped rows with null, which
    // the index must also return for rows that were not set.
    auto set = [&](int nRow, const uint8_t* pBlob) {
        index.Set(nRow, pBlob);
        if (int(apExpected.size()) <= nRow)
            apExpected.resize(nRow + 1);
        apExpected[nRow] = pBlob;
    };
    auto check = [&] {
        for (int nRow = 0; nRow < int(apExpected.size()) + 10; ++nRow)
            ASSERT_EQ(nRow < int(apExpected.size()) ? apExpected[nRow] : nullptr, index.Get(nRow)) << nRow;
    };

    index.Set(-1, &s_aBlobs[0]);
    EXPECT_EQ(CValueIndex::eEmpty, index.GetRepresentation());
    for (int nRow = 0; nRow < 999; ++nRow)
        set(nRow, &s_aBlobs[nRow % 3]);
    EXPECT_EQ(CValueIndex::eSparse, index.GetRepresentation());
    set(999, &s_aBlobs[0]); // the 1,000th node costs more than two bytes per record
    EXPECT_EQ(CValueIndex::ePalette, index.GetRepresentation());
    check();

    set(5, nullptr);
    // i runs from 3 to 254, which adds 252 blobs to the three in use: 255 in all. Rows 1000 to
    // 1002 are skipped and must read as null.
    for (int i = 3; i < 255; ++i)
        set(1000 + i, &s_aBlobs[i]);
    EXPECT_EQ(CValueIndex::ePalette, index.GetRepresentation()) << "the 255th distinct blob still fits";
    check();
    set(3000, &s_aBlobs[255]);
    // The 256th distinct blob brings the flat form. Row 3000 also leaves rows 1255 to 2999 unset,
    // so the move has to keep a long gap of nulls.
    EXPECT_EQ(CValueIndex::eFlat, index.GetRepresentation());
    check();
    EXPECT_EQ(nullptr, index.Get(-1));
}

TEST_F(CColumnStoreTest, ValueSnapshotOutlivesTheStoresUnload)
{
    const auto apRecords = AddRecords(3);
    CDataHolder& store = Store(u"Genre");
    store.SetValue(apRecords[0], u"Rock", false, true, true);
    store.SetValue(apRecords[2], u"Jazz", false, true, true);
    CDynArray<CMediaFile*> aRecords;
    for (CMediaFile* pRecord : apRecords)
        aRecords.Add(pRecord);
    CDynArray<const uint8_t*> aBlobs;
    // Holds the memory that the pointers in aBlobs lead into, so it must live as long as they are
    // read; the store is unloaded in between.
    CRefPtr<CBlockAllocator> pPool;
    store.GetValueSnapshot(aRecords, aBlobs, pPool);
    store.Unload(true);
    ASSERT_FALSE(store.IsLoaded());

    CValueHandlerSet handlers(&Db());
    ASSERT_EQ(3, aBlobs.GetCount());
    EXPECT_EQ(nullptr, aBlobs[1]);
    CWString strText;
    handlers.GetText(aBlobs[0], &strText, apRecords[0]);
    EXPECT_EQ(CWString(u"Rock"), strText);
    handlers.GetText(aBlobs[2], &strText, apRecords[2]);
    EXPECT_EQ(CWString(u"Jazz"), strText);
}

TEST_F(CColumnStoreTest, ValuesReadFromTheFileOutliveTheFileAndTheStoresUnload)
{
    const auto apRecords = AddRecords(2);
    CDataHolder& store = Store(u"Album");
    WriteStoreBytes(store.GetFilePath(),
                    CStoreBytes().Byte(0x80).TextBlob("Abbey Road").Byte(0x80).TextBlob("Help").EndMark());
    store.Load();
    store.SetValue(apRecords[1], u"Revolver", false, true, true);
    EXPECT_EQ(CWString(u"Abbey Road"), TextOf(store, apRecords[0]));
    CDynArray<CMediaFile*> aRecords;
    for (CMediaFile* pRecord : apRecords)
        aRecords.Add(pRecord);
    CDynArray<const uint8_t*> aBlobs;
    CRefPtr<CBlockAllocator> pPool;
    store.GetValueSnapshot(aRecords, aBlobs, pPool);
    // With the file gone and the store unloaded, the texts below have to come from the memory that
    // pPool keeps.
    ASSERT_EQ(0, std::remove(store.GetFilePath().ToUtf8().c_str()));
    store.Unload(false);

    CValueHandlerSet handlers(&Db());
    CWString strText;
    handlers.GetText(aBlobs[0], &strText, apRecords[0]);
    EXPECT_EQ(CWString(u"Abbey Road"), strText);
    handlers.GetText(aBlobs[1], &strText, apRecords[1]);
    EXPECT_EQ(CWString(u"Revolver"), strText);
}
