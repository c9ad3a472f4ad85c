// The store file's bulk paths: the content table that finds repeated values, the buffered
// writer (entries and blobs larger than its buffer), and the key-to-row table of a load.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "ColumnStoreTestSupport.h"
#include "library/storage/StoreEntries.h"

namespace {

CBytes TextBlobBytes(const std::string& strUtf8)
{
    CBytes aBlob(strUtf8.size() + 2, 0x00);
    std::copy(strUtf8.begin(), strUtf8.end(), aBlob.begin() + 1);
    return aBlob;
}

int FindOrAdd(CBlobContentTable& table, const CBytes& aBlob, int nKey)
{
    return table.FindOrAdd(aBlob.data(), aBlob.size(), CBlobContentTable::HashOf(aBlob.data(), aBlob.size()), nKey);
}

} // namespace

TEST(CBlobContentTableTest, EqualBytesFindTheFirstKeyAcrossGrowth)
{
    // Copies live at other addresses: only the bytes make them equal.
    std::vector<CBytes> aFirst;
    for (int i = 0; i < 5000; ++i)
        aFirst.push_back(TextBlobBytes("value " + std::to_string(i)));
    const std::vector<CBytes> aCopies = aFirst;
    CBlobContentTable table;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(i, FindOrAdd(table, aFirst[size_t(i)], i));
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(i, FindOrAdd(table, aCopies[size_t(i)], 10000 + i));
    // Same blob again, by pointer.
    EXPECT_EQ(7, FindOrAdd(table, aFirst[7], 20000));

    // Only the first 256 bytes are hashed: blobs that differ after them, or only in length,
    // hash alike and must still stay apart.
    const std::string strPrefix(300, 'a');
    const struct {
        CBytes aBlob;
        int nKey;
    } aCases[] = {
        {TextBlobBytes(strPrefix + "x"), 30000},
        {TextBlobBytes(strPrefix + "y"), 30001},
        {TextBlobBytes(strPrefix + "xy"), 30002},
        {TextBlobBytes(strPrefix), 30003},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.nKey, FindOrAdd(table, c.aBlob, c.nKey));
    for (const auto& c : aCases)
        EXPECT_EQ(c.nKey, FindOrAdd(table, CBytes(c.aBlob), 40000));
}

// Against a plain model of the format: the first record of equal bytes is the reference
// target, a repeat of the last target is kind 2, key steps pick their form.
TEST_F(CColumnStoreTest, LargeStoreIsWrittenAsTheFormatModelAndReadsBack)
{
    constexpr int kRecords = 6000;
    const auto apRecords = AddRecords(kRecords);
    CDataHolder& store = Store(u"Genre");
    std::mt19937 random(7);
    std::map<int, CWString> mapTexts;
    for (int i = 0; i < kRecords; ++i) {
        if (i % 13 == 5 || (i >= 3000 && i < 3400))
            continue; // gaps: key deltas, and a step above 255
        CWString strText;
        if (i % 5 == 0)
            strText = CWString::FormatNew(u"Unique %d", i);
        else if (i % 5 == 1)
            strText = CWString::FormatNew(u"%d", i % 37); // numbers, repeated
        else
            strText = CWString::FormatNew(u"Shared %d", (i / 3) % 50);
        mapTexts[i] = strText;
    }
    // A packed text that does not compress: its blob is larger than the writer's buffer.
    CWString strLong;
    for (int i = 0; i < 100000; ++i)
        strLong += char16_t(0x100 + random() % 0xD000);
    mapTexts[4000] = mapTexts[4001] = strLong;
    for (const auto& [nIndex, strText] : mapTexts)
        store.SetValue(apRecords[size_t(nIndex)], strText, false, false, true);
    ASSERT_TRUE(store.Save());

    CStoreBytes expected;
    std::map<std::string, int> mapFirstKey;
    int nLastReference = -1;
    int nPrevious = 0;
    store.Load();
    for (CMediaFile* pRecord : apRecords) {
        const uint8_t* pBlob = store.GetBlob(pRecord);
        if (!pBlob)
            continue;
        const std::string strBlob(reinterpret_cast<const char*>(pBlob), GetBlobSize(pBlob));
        const int nKey = pRecord->GetKey();
        const auto [it, bNew] = mapFirstKey.emplace(strBlob, nKey);
        uint8_t nFlags = bNew ? 0 : it->second == nLastReference ? 2 : 1;
        if (!bNew)
            nLastReference = it->second;
        const int nDelta = nKey - nPrevious;
        nFlags |= nDelta == 1 ? 0x80 : nDelta <= 255 ? 0x40 : 0x00;
        expected.Byte(nFlags);
        if (nFlags & 0x40)
            expected.Byte(uint8_t(nDelta));
        else if (!(nFlags & 0x80))
            expected.Int(nKey);
        if ((nFlags & 3) == 1)
            expected.Int(it->second);
        else if ((nFlags & 3) == 0) {
            for (char ch : strBlob)
                expected.Byte(uint8_t(ch));
        }
        nPrevious = nKey;
    }
    expected.EndMark();
    EXPECT_GT(expected.Get().size(), 2 * size_t(65536));
    EXPECT_EQ(expected.Get(), ReadStoreBytes(store.GetFilePath()));

    store.Unload(false);
    for (int i = 0; i < kRecords; ++i) {
        const auto it = mapTexts.find(i);
        const CWString strExpected = it == mapTexts.end() ? CWString() : it->second;
        CWString strStored;
        const bool bHas = store.GetStoredText(apRecords[size_t(i)], &strStored);
        ASSERT_EQ(it != mapTexts.end(), bHas) << i;
        ASSERT_EQ(strExpected, bHas ? strStored : CWString()) << i;
    }
}

TEST_F(CColumnStoreTest, LoadFindsRecordsThatTheListOfAllFilesLeavesOut)
{
    // A record with no saved flags is in the file map but not in the list of all files.
    AddRecords(2);
    CMediaFile* pUnlisted = AddRecord(0);
    ASSERT_EQ(3, pUnlisted->GetKey());
    const CBytes aFile = CStoreBytes().Byte(0x40).Byte(2).TextBlob("Two").Byte(0x81).Int(2).EndMark();
    CDataHolder& store = Store(u"Album");
    WriteStoreBytes(store.GetFilePath(), aFile);
    EXPECT_EQ(CWString(u"Two"), TextOf(store, pUnlisted));
}
