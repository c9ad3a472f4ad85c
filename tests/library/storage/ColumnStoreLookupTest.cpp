// Finding records by value through a store's lookup map, and the legacy inline value block.

#include <gtest/gtest.h>

#include <vector>

#include "ColumnStoreTestSupport.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/LegacyValues.h"
#include "library/storage/LookupMap.h"

TEST_F(CColumnStoreTest, FindFirstIgnoresCaseAndFollowsChanges)
{
    const auto apRecords = AddRecords(3);
    CDataHolder& store = Store(u"Artist");
    store.SetValue(apRecords[0], u"ABBA", false, true, true);
    store.SetValue(apRecords[2], u"Abba", false, true, true);
    // The pointer is taken once and used after every later change, so SetValue has to update this
    // same map.
    CDataHolderLookupMap* pLookup = store.GetLookupMap();
    EXPECT_EQ(1, pLookup->FindFirst(u"abba", kSavedInLibrary));
    EXPECT_EQ(-1, pLookup->FindFirst(u"abba", kSavedCD)) << "no record shares a saved flag";
    EXPECT_EQ(-1, pLookup->FindFirst(u"abb", kSavedInLibrary));

    // Values set afterwards keep the map current.
    store.SetValue(apRecords[0], u"Queen", false, true, true);
    // The chain for this text was 1, 3. Key 1 leaves a -1 in its place and key 2 joins at the end,
    // giving -1, 3, 2. The answer follows the chain and is 3, not the lower key 2.
    store.SetValue(apRecords[1], u"abba", false, true, true);
    EXPECT_EQ(3, pLookup->FindFirst(u"ABBA", kSavedInLibrary)) << "the removed key leaves -1, the next key follows";
    EXPECT_EQ(1, pLookup->FindFirst(u"queen", kSavedInLibrary));
    // An empty value takes key 3 out of the chain, which leaves key 2 as the first match.
    store.SetValue(apRecords[2], CWString(), false, true, true);
    EXPECT_EQ(2, pLookup->FindFirst(u"ABBA", kSavedInLibrary));
}

TEST_F(CColumnStoreTest, FindFirstSortsOutHashCollisions)
{
    // The first letters differ by 1 and the second by 33, so a hash that multiplies by 33 per
    // character gives both the same sum: 120 * 33 + 126 = 121 * 33 + 93 = 4086. The assert makes
    // sure the pair still collides if the hash changes; without that the test would prove nothing.
    ASSERT_EQ(CDataHolderLookupMap::HashText(u"x~"), CDataHolderLookupMap::HashText(u"y]"));
    const auto apRecords = AddRecords(2);
    CDataHolder& store = Store(u"Album");
    store.SetValue(apRecords[0], u"x~", false, true, true);
    CDataHolderLookupMap* pLookup = store.GetLookupMap();
    // The one entry with this hash is "x~", so the texts themselves must be compared. UINT32_MAX
    // sets every flag bit, which keeps the saved flags from being the reason for the -1.
    EXPECT_EQ(-1, pLookup->FindFirst(u"y]", UINT32_MAX));
    store.SetValue(apRecords[1], u"y]", false, true, true);
    EXPECT_EQ(2, pLookup->FindFirst(u"y]", UINT32_MAX));
    EXPECT_EQ(1, pLookup->FindFirst(u"x~", UINT32_MAX));
}

TEST_F(CColumnStoreTest, FindAllReturnsStoreTracksInChainOrder)
{
    const auto apRecords = AddRecords(2);
    CMediaFile* pStoreTrack1 = AddRecord(kSavedStoreTrack);
    // Two flags at once: being in the library as well must not keep a store track out of the
    // result.
    CMediaFile* pStoreTrack2 = AddRecord(kSavedStoreTrack | kSavedInLibrary);
    CDataHolder& store = Store(u"Genre");
    // The values are set in the key order 1, 4, 2, 3, before the map exists, so the order of these
    // calls must not show in the result.
    for (CMediaFile* pRecord : {apRecords[0], pStoreTrack2, apRecords[1], pStoreTrack1})
        store.SetValue(pRecord, u"Pop", false, true, true);
    CDynArray<int> aKeys;
    // A leftover entry: FindAll has to empty the array first, or the count below would be 3.
    aKeys.Add(99);
    store.GetLookupMap()->FindAll(u"POP", aKeys);
    ASSERT_EQ(2, aKeys.GetCount());
    // The map is built from the file map, then SetValue appends; both give ascending keys here.
    EXPECT_EQ(pStoreTrack1->GetKey(), aKeys[0]);
    EXPECT_EQ(pStoreTrack2->GetKey(), aKeys[1]);
}

TEST_F(CColumnStoreTest, FileNamesThatDifferOnlyInCaseAreDifferentFiles)
{
    const auto apRecords = AddRecords(2);
    CDataHolder& store = Store(u"Filename");
    store.SetValue(apRecords[0], u"/m/a.mp3", false, true, true);
    store.SetValue(apRecords[1], u"/m/A.mp3", false, true, true);
    // Artist and Genre lookups ignore case, but the Filename store has to tell these two paths
    // apart, in the folder part as well.
    CDataHolderLookupMap* pLookup = store.GetLookupMap();
    EXPECT_EQ(2, pLookup->FindFirst(u"/m/A.mp3", kSavedInLibrary));
    EXPECT_EQ(1, pLookup->FindFirst(u"/m/a.mp3", kSavedInLibrary));
    EXPECT_EQ(-1, pLookup->FindFirst(u"/M/a.mp3", kSavedInLibrary));
}

TEST_F(CColumnStoreTest, FindFirstOfEachAnswersAsFindFirst)
{
    // More values than the finds fetch ahead, with upper case inside and beyond ASCII, a
    // collision, a cleared value and names no record holds.
    const auto apRecords = AddRecords(40);
    CDataHolder& store = Store(u"Artist");
    for (int i = 0; i < 40; ++i)
        store.SetValue(apRecords[size_t(i)], CWString::FormatNew(u"Band %d", i), false, true, true);
    store.SetValue(apRecords[3], u"\u00C4ther", false, true, true);
    store.SetValue(apRecords[4], u"x~", false, true, true);
    store.SetValue(apRecords[5], CWString(), false, true, true);
    std::vector<CWString> aQueries;
    // The queries run backwards, so the one for value i sits at index 39 - i. Odd numbers ask in
    // upper case and even ones in lower case, and neither is spelled as it was stored.
    for (int i = 39; i >= 0; --i)
        aQueries.push_back(CWString::FormatNew(i % 2 ? u"BAND %d" : u"band %d", i));
    // These land at indexes 40 to 44: a match beyond ASCII, a text that merely shares the hash of
    // "x~", "x~" itself, a number one past the last band, and an empty text, which must not find
    // the cleared record.
    for (const char16_t* szQuery : {u"\u00E4THER", u"y]", u"x~", u"Band 40", u""})
        aQueries.emplace_back(szQuery);
    CDataHolderLookupMap* pLookup = store.GetLookupMap();
    // 99 is no key in this library, so a slot that is never filled in shows up.
    std::vector<int> anKeys(aQueries.size(), 99);
    pLookup->FindFirstOfEach(aQueries, kSavedInLibrary, anKeys);
    for (size_t i = 0; i < aQueries.size(); ++i)
        EXPECT_EQ(pLookup->FindFirst(aQueries[i], kSavedInLibrary), anKeys[i]) << aQueries[i].ToUtf8();
    // The loop above shows just that both functions agree. These fixed answers catch a mistake
    // they might share.
    EXPECT_EQ(apRecords[0]->GetKey(), anKeys[39]);
    EXPECT_EQ(-1, anKeys[39 - 5]) << "the cleared value";
    EXPECT_EQ(apRecords[3]->GetKey(), anKeys[40]);
    EXPECT_EQ((std::vector<int>{-1, apRecords[4]->GetKey(), -1, -1}),
              std::vector<int>(anKeys.begin() + 41, anKeys.end()));
}

// ---- Legacy inline value blocks

class CLegacyValueBlockTest : public CColumnStoreTest {
protected:
    // A container file holding int32 n and the block's bytes, opened for reading.
    std::unique_ptr<CMediaFileIOLoad> OpenBlock(int32_t nCount, const CBytes& aBlock)
    {
        // The 12 bytes of a container header: the signature and four zero bytes. The count follows
        // directly.
        CBytes aFile = {'Z', 'N', 'D', '-', '0', '0', '1', '8', 0, 0, 0, 0};
        // Copies the count in the machine's own byte order.
        const auto* pCount = reinterpret_cast<const uint8_t*>(&nCount);
        aFile.insert(aFile.end(), pCount, pCount + 4);
        aFile.insert(aFile.end(), aBlock.begin(), aBlock.end());
        const CWString strPath = LibraryFolder() + u"block.zrd";
        WriteStoreBytes(strPath, aFile);
        auto pStream = std::make_unique<CMediaFileIOLoad>();
        pStream->Load(strPath);
        return pStream;
    }
};

TEST_F(CLegacyValueBlockTest, ReadsEachEncodingAndCountsFromEitherHalf)
{
    struct SCase {
        const char* pszWhy;
        bool bNarrow;
        int nSectionVersion;
        int32_t nCount;
        CBytes aBlock;
        std::vector<CWString> aExpected;
    };
    // The first half of a surrogate pair without its second half. It is not valid text, yet it
    // must come back unchanged. The explicit length 1 makes the string exactly this one unit.
    const CWString strLoneSurrogate(u"\xD83D", 1);
    const std::vector<CWString> aWide = {u"a", u"", u"\u00e9", u"c", u"d", strLoneSurrogate, u"", u""};
    // The count is in stored units, not strings: the first block has 22 bytes but a count of 11,
    // as each unit takes two. Version 1001 holds UTF-8, where ED A0 BD is the three-byte form of
    // D83D. The last block ends without a zero after 'b', and the string still counts.
    const SCase kCases[] = {
        {"UTF-16 units",
         false,
         1000,
         11,
         {'a', 0, 0, 0, 0, 0, 0xE9, 0, 0, 0, 'c', 0, 0, 0, 'd', 0, 0, 0, 0x3D, 0xD8, 0, 0},
         aWide},
        {"UTF-8 bytes", false, 1001, 14, {'a', 0, 0, 0xC3, 0xA9, 0, 'c', 0, 'd', 0, 0xED, 0xA0, 0xBD, 0}, aWide},
        {"8-bit characters",
         true,
         1000,
         9,
         {'a', 0, 0, 0xE9, 0, 'c', 0, 'd', 0},
         {u"a", u"", u"\u00e9", u"c", u"d", u""}},
        {"fewer strings than fields", false, 1001, 3, {'a', 0, 'b'}, {u"a", u"b", u"", u"", u"", u""}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        auto pStream = OpenBlock(c.nCount, c.aBlock);
        pStream->m_bNarrowStrings = c.bNarrow;
        SLegacyValueBlock block;
        ReadLegacyValueBlock(*pStream, block, c.nSectionVersion, 5);
        // The expected lists go on past the last stored string, so an index with nothing behind it
        // has to give an empty text.
        for (int i = 0; i < int(c.aExpected.size()); ++i)
            EXPECT_EQ(c.aExpected[i], GetLegacyValue(block, i)) << i;
    }
}

TEST_F(CLegacyValueBlockTest, BadCountsThrow)
{
    SLegacyValueBlock block;
    EXPECT_THROW(ReadLegacyValueBlock(*OpenBlock(-1, {}), block, 1001, 5), CFileException);
    // Version 1000 uses two bytes per unit, so this count asks for 4294967294 bytes, which does
    // not fit a signed 32-bit int. It has to be refused with an exception, not wrapped to a small
    // or negative size.
    EXPECT_THROW(ReadLegacyValueBlock(*OpenBlock(INT32_MAX, {'a', 0}), block, 1000, 5), CFileException);
}
