/*
 * Exercises a store that keeps text values under case-blind keys in two files: a data file to
 * which records are appended and an index file that gives the offset of each key's record. The
 * tests drive the store through its public calls, then compare the raw bytes of both files with
 * records built by hand, so the disk layout itself is pinned. A fixture opens each store on the
 * same folder and name, which lets a second store read what a first one saved. Replaced and
 * removed values stay in the data file as dead bytes until a compaction, and several tests follow
 * that count.
 */
#include "library/storage/IndexedDataFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/storage/ContainerFile.h"
#include "support/HalvoraTest.h"
#include "system/files/DiskFile.h"

namespace {

using CBytes = std::vector<uint8_t>;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// vector, so a comparison with an expected record fails instead of throwing.
CBytes ReadIndexedBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteIndexedBytes(const std::filesystem::path& path, const CBytes& aBytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

// One data-file record as the store writes it.
CBytes Record(const std::string& strValue)
{
    // The header is 12 bytes: four signature letters, the length and four zero bytes. With the
    // closing zero byte a record takes the value's UTF-8 size plus 13, so "one" gives 3 + 13 = 16
    // bytes.
    CBytes aRecord = {'D', 'B', 'H', 'D'};
    const auto nLength = static_cast<uint32_t>(strValue.size() + 1);
    // The length is written low byte first, whatever the byte order of the machine that runs the
    // test.
    for (int i = 0; i < 4; ++i)
        aRecord.push_back(static_cast<uint8_t>(nLength >> (8 * i)));
    aRecord.insert(aRecord.end(), 4, 0);
    aRecord.insert(aRecord.end(), strValue.begin(), strValue.end());
    aRecord.push_back(0);
    return aRecord;
}

// Reading a text can change the store, since it loads the record's bytes and drops them again,
// hence the cast. A key that cannot be read fails the test with its name but does not end it.
CWString Text(const CIndexedDataFile& store, const CWString& strKey)
{
    CWString strText;
    EXPECT_TRUE(const_cast<CIndexedDataFile&>(store).GetText(strKey, &strText)) << strKey.ToUtf8();
    return strText;
}

} // namespace

// Open takes a folder with its trailing slash and a bare name, here "View", from which the two
// paths below follow. These names must match what the store builds, because the tests delete,
// damage and block the files directly.
class CIndexedDataFileTest : public CHalvoraTest {
protected:
    std::filesystem::path Folder() const { return HomePath(); }
    CWString FolderText() const { return CWString::FromUtf8(HomePath().string() + "/"); }
    std::filesystem::path IndexPath() const { return HomePath() / "View (index).zrd"; }
    std::filesystem::path DataPath() const { return HomePath() / "View (data).zrd"; }

    void OpenStore(CIndexedDataFile& store) const { ASSERT_TRUE(store.Open(FolderText(), u"View")); }

    // A saved store with three keys.
    void MakeSavedStore()
    {
        // The records take 16, 16 and 24 bytes, 56 together; the third text is 11 bytes long in
        // UTF-8. The store is local, so callers work with what SaveIndex left on disk.
        CIndexedDataFile store;
        OpenStore(store);
        ASSERT_TRUE(store.SetText(u"Alpha", u"one"));
        ASSERT_TRUE(store.SetText(u"Beta", u"two"));
        ASSERT_TRUE(store.SetText(u"Gamma", u"three \u00e9\u4e2d"));
        ASSERT_TRUE(store.SaveIndex(false));
    }
};

TEST_F(CIndexedDataFileTest, NewStoreStartsEmptyWithEmptyDataFileAndIsChanged)
{
    // A data file without an index is worthless, since nothing tells where its records belong.
    // Open has to empty it rather than append after the leftovers.
    WriteIndexedBytes(DataPath(), Record("left over"));
    CIndexedDataFile store;
    OpenStore(store);
    EXPECT_EQ(0, store.GetCount());
    EXPECT_TRUE(store.IsChanged());
    EXPECT_TRUE(std::filesystem::exists(DataPath()));
    EXPECT_EQ(0u, std::filesystem::file_size(DataPath()));
    // The text starts out filled so that the test can tell a failed GetText that clears its output
    // from one that leaves it alone.
    CWString strText = u"x";
    EXPECT_FALSE(store.GetText(u"Alpha", &strText));
    EXPECT_TRUE(strText.IsEmpty());
}

TEST_F(CIndexedDataFileTest, ValuesAndIndexFileHaveTheExactLayout)
{
    CIndexedDataFile store;
    OpenStore(store);
    ASSERT_TRUE(store.SetText(u"Key", u"ab\u00e9"));
    ASSERT_TRUE(store.SaveIndex(false));
    EXPECT_FALSE(store.IsChanged());

    EXPECT_EQ(Record("ab\xc3\xa9"), ReadIndexedBytes(DataPath()));
    CMediaFileIOLoad in;
    // The index is read back number by number: the version 1004 comes first, the fourth number is
    // the count of entries, and each entry is a key followed by the offset of its record. The only
    // record here starts at 0.
    in.Load(CWString::FromUtf8(IndexPath().string()));
    EXPECT_EQ(1004, in.ReadInt());
    EXPECT_EQ(1001, in.ReadInt());
    EXPECT_EQ(0, in.ReadInt());
    EXPECT_EQ(1, in.ReadInt());
    EXPECT_EQ(u"Key", in.ReadUtf8String());
    EXPECT_EQ(0, in.ReadInt());
}

TEST_F(CIndexedDataFileTest, RoundTripAndKeysIgnoreCase)
{
    MakeSavedStore();
    CIndexedDataFile store;
    OpenStore(store);
    EXPECT_FALSE(store.IsChanged());
    EXPECT_EQ(3, store.GetCount());
    EXPECT_EQ(u"one", Text(store, u"ALPHA"));
    EXPECT_EQ(u"three \u00e9\u4e2d", Text(store, u"gamma"));
    // The loaded bytes are dropped again after a text read.
    EXPECT_EQ(-1, store.GetEntry(u"gamma", false)->m_nLength);

    // A key in another case must find the existing entry, so the count stays at 3 instead of
    // growing to 4.
    ASSERT_TRUE(store.SetText(u"BETA", u"changed"));
    EXPECT_EQ(3, store.GetCount());
    EXPECT_EQ(u"changed", Text(store, u"beta"));
}

TEST_F(CIndexedDataFileTest, ReplacingAValueLeavesTheOldRecordDead)
{
    CIndexedDataFile store;
    OpenStore(store);
    ASSERT_TRUE(store.SetText(u"Key", u"first value"));
    // "first value" makes a record of 11 + 13 = 24 bytes, which is what the replacement must add
    // to the dead bytes.
    const int32_t nFirstRecord = static_cast<int32_t>(Record("first value").size());
    ASSERT_TRUE(store.SetText(u"key", u"second"));
    EXPECT_EQ(1, store.GetCount());
    EXPECT_EQ(nFirstRecord, store.GetDeadBytes());
    // Replacing appends and never overwrites: the file holds the 24 old bytes followed by the 19
    // of "second", 43 in all.
    CBytes aExpected = Record("first value");
    const CBytes aSecond = Record("second");
    aExpected.insert(aExpected.end(), aSecond.begin(), aSecond.end());
    EXPECT_EQ(aExpected, ReadIndexedBytes(DataPath()));

    // A threshold of -1 removes without compacting, so all 43 bytes are now dead but still in the
    // file.
    EXPECT_TRUE(store.Remove(u"KEY", -1));
    EXPECT_EQ(static_cast<int32_t>(aExpected.size()), store.GetDeadBytes());
    // Removing a key that is not there counts as success.
    EXPECT_TRUE(store.Remove(u"absent", 30));
}

TEST_F(CIndexedDataFileTest, CompactsOnlyAboveThirtyPercentDeadAndEightKilobytes)
{
    struct SCase {
        int nValueBytes; // of each of ten values (record = value + 1 + 12)
        int nRemoved;    // with threshold -1, then one more with 30
        bool bCompacts;
        const char* szWhy;
    };
    // Both limits must be passed. The first case ends with 4,000 of 10,000 bytes dead, which is
    // 40%. The second ends with 5,400 of 6,000 dead, 90%, but the file is below eight kilobytes.
    const SCase kCases[] = {
        {987, 3, true, "10,000 bytes with 3,000 dead: the fourth removal passes 30%"},
        {587, 8, false, "6,000 bytes: never compacted whatever is dead"},
        {987, 1, false, "10,000 bytes with 2,000 dead after the removal: 20%"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // With the index gone, Open starts an empty store and empties the data file, so no case
        // inherits bytes from the one before.
        std::filesystem::remove(IndexPath());
        CIndexedDataFile store;
        OpenStore(store);
        // Each value is a run of its own letter, so a record that compaction moved to a wrong
        // offset shows up as another key's text.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(store.SetText(CWString::FormatNew(u"K%d", i),
                                      CWString(std::u16string(c.nValueBytes, u'a' + i).c_str())));
        const auto nFullSize = std::filesystem::file_size(DataPath());
        for (int i = 0; i < c.nRemoved; ++i)
            store.Remove(CWString::FormatNew(u"K%d", i), -1);
        // Only this last removal carries the 30 percent threshold and may compact; the ones before
        // it just pile up dead bytes.
        store.Remove(CWString::FormatNew(u"K%d", c.nRemoved), 30);
        // One more key is gone than nRemoved says, hence 9 and not 10: in the first case 6 records
        // of 1,000 bytes remain.
        const auto nLive = static_cast<uintmax_t>(9 - c.nRemoved) * (c.nValueBytes + 13);
        EXPECT_EQ(c.bCompacts ? nLive : nFullSize, std::filesystem::file_size(DataPath()));
        EXPECT_EQ(c.bCompacts, store.GetDeadBytes() == 0);
        for (int i = c.nRemoved + 1; i < 10; ++i)
            EXPECT_EQ(CWString(std::u16string(c.nValueBytes, u'a' + i).c_str()),
                      Text(store, CWString::FormatNew(u"K%d", i)));
    }
}

TEST_F(CIndexedDataFileTest, CompactionKeepsLiveRecordsInIndexOrderAndSavesTheIndex)
{
    MakeSavedStore();
    CIndexedDataFile store;
    OpenStore(store);
    // Leaves the 16-byte record of "two" dead in the middle of the file, so compaction has to move
    // what lies behind it.
    ASSERT_TRUE(store.SetText(u"Beta", u"two again"));
    ASSERT_TRUE(store.Compact());
    EXPECT_EQ(0, store.GetDeadBytes());

    // The data file holds exactly the live records, in the order the index walks them.
    CBytes aExpected;
    // Reading the index file straight after Compact, with no SaveIndex between, shows that
    // compaction saves the index itself.
    CMediaFileIOLoad in;
    in.Load(CWString::FromUtf8(IndexPath().string()));
    in.ReadInt();
    in.ReadInt();
    EXPECT_EQ(0, in.ReadInt());
    const int nCount = in.ReadInt();
    ASSERT_EQ(3, nCount);
    for (int i = 0; i < nCount; ++i) {
        const CWString strKey = in.ReadUtf8String();
        // Each offset must equal the summed size of the records before it, which proves there are
        // no gaps. The key order is taken from the file, so the test does not depend on how the
        // index sorts or hashes.
        EXPECT_EQ(static_cast<int32_t>(aExpected.size()), in.ReadInt());
        const CBytes aRecord = Record(Text(store, strKey).ToUtf8());
        aExpected.insert(aExpected.end(), aRecord.begin(), aRecord.end());
    }
    EXPECT_EQ(aExpected, ReadIndexedBytes(DataPath()));
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "View (data).tmp"));

    // Without a further index save the files on disk agree.
    CIndexedDataFile reopened;
    OpenStore(reopened);
    EXPECT_EQ(u"one", Text(reopened, u"Alpha"));
    EXPECT_EQ(u"two again", Text(reopened, u"Beta"));
    EXPECT_EQ(u"three \u00e9\u4e2d", Text(reopened, u"Gamma"));
}

TEST_F(CIndexedDataFileTest, DamagedIndexKeepsTheDataFile)
{
    struct SCase {
        int nCut; // bytes cut from the end of the index file; -1: wrong version number
        int nKept;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {-1, 0, "an index of another version empties the store"},
        {2, 2, "a cut index keeps the entries read before the damage"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::filesystem::remove(IndexPath());
        // Removed so that a copy kept by the previous case cannot pass for one made by this case.
        std::filesystem::remove(IndexPath().string() + ".damaged");
        std::filesystem::remove(DataPath());
        MakeSavedStore();
        const CBytes aData = ReadIndexedBytes(DataPath());
        CBytes aIndex = ReadIndexedBytes(IndexPath());
        // 1004 is 0x03EC and is stored low byte first, so 0xEB in its first byte turns it into
        // 1003. In the other case the cut leaves the last entry incomplete, and the two before it
        // survive.
        if (c.nCut < 0)
            aIndex[12] = 0xEB; // the first number after the container header: 1004 -> 1003
        else
            aIndex.resize(aIndex.size() - static_cast<size_t>(c.nCut));
        WriteIndexedBytes(IndexPath(), aIndex);

        CIndexedDataFile store;
        OpenStore(store);
        EXPECT_EQ(c.nKept, store.GetCount());
        EXPECT_TRUE(store.IsChanged());
        // Unlike a missing index, a damaged one must not cost the user the data: the file stays
        // byte for byte the same.
        EXPECT_EQ(aData, ReadIndexedBytes(DataPath()));
        // Told for the owner to report, and kept beside itself as it was.
        ASSERT_EQ(1u, store.GetLoadDamage().size());
        EXPECT_EQ(store.GetIndexPath(), store.GetLoadDamage()[0].m_strPath);
        EXPECT_EQ(aIndex, ReadIndexedBytes(IndexPath().string() + ".damaged"));
        int nLiveBytes = 0;
        for (const char16_t* pszKey : {u"Alpha", u"Beta", u"Gamma"}) {
            CWString strText;
            if (store.GetText(pszKey, &strText))
                nLiveBytes += static_cast<int>(Record(strText.ToUtf8()).size());
        }
        // What no kept entry points to counts as dead. With the wrong version nothing is kept, so
        // all 56 bytes are dead.
        EXPECT_EQ(static_cast<int32_t>(aData.size()) - nLiveBytes, store.GetDeadBytes());
    }
}

TEST_F(CIndexedDataFileTest, DamagedRecordIsDroppedWhenRead)
{
    MakeSavedStore();
    CBytes aData = ReadIndexedBytes(DataPath());
    aData[0] = 'X'; // the first record's signature
    WriteIndexedBytes(DataPath(), aData);
    CIndexedDataFile store;
    OpenStore(store);
    // Asking for an entry with its bytes loaded is what checks the record. The test counts
    // failures over all three keys instead of naming the one whose record comes first.
    const int nDropped = (store.GetEntry(u"Alpha", true) ? 0 : 1) + (store.GetEntry(u"Beta", true) ? 0 : 1) +
                         (store.GetEntry(u"Gamma", true) ? 0 : 1);
    EXPECT_EQ(1, nDropped);
    EXPECT_EQ(2, store.GetCount());
    // Dropping the entry marks the store as changed, because the index on disk still lists it.
    EXPECT_TRUE(store.IsChanged());
}

TEST_F(CIndexedDataFileTest, FailedWriteKeepsTheOldValue)
{
    MakeSavedStore();
    CIndexedDataFile store;
    OpenStore(store);
    // The data file cannot be opened for writing while another holder has it.
    CDiskFile holder;
    ASSERT_TRUE(
        holder.Open(CWString::FromUtf8(DataPath().string()), eDiskFileRead, eDiskFileShareRead, eDiskFileOpenExisting));
    // The old record may be given up only once the new one is written. The failed call therefore
    // leaves the entry on its old record and adds no dead bytes.
    EXPECT_FALSE(store.SetText(u"Alpha", u"lost"));
    holder.Close();
    EXPECT_EQ(u"one", Text(store, u"Alpha"));
    EXPECT_EQ(0, store.GetDeadBytes());
}

TEST_F(CIndexedDataFileTest, FailedIndexSaveStaysChanged)
{
    CIndexedDataFile store;
    OpenStore(store);
    ASSERT_TRUE(store.SetText(u"Key", u"value"));
    std::filesystem::create_directory(IndexPath()); // the index file cannot be put in place
    // Only a successful save may clear the changed flag; otherwise the unsaved entries would be
    // taken for saved. Once the directory is out of the way, the same call succeeds.
    EXPECT_FALSE(store.SaveIndex(false));
    EXPECT_TRUE(store.IsChanged());
    std::filesystem::remove(IndexPath());
    EXPECT_TRUE(store.SaveIndex(false));
    EXPECT_FALSE(store.IsChanged());
}
