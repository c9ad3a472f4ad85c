/*
 * Exercises a list of file keys together with what belongs to its entries: flags with a sequence
 * number and a current bit, and named properties. Many tests need nothing but keys and run without
 * a database; those that compare field values first add records and hand the list their database.
 * Most edits are checked for two things at once, the resulting key order and which entry is
 * current afterwards. The stream tests write to one file in the library folder, either by saving a
 * list or by laying down raw bytes, and load it back from there.
 */
#include "library/filelists/MediaInfoArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/Random.h"
#include "library/root/FieldRef.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace {

// Keeps order and repeated keys, so a comparison with the result checks both.
std::vector<int> Keys(const CMediaInfoArray& list)
{
    std::vector<int> anKeys;
    for (int i = 0; i < list.GetCount(); ++i)
        anKeys.push_back(list.GetKeyAt(i));
    return anKeys;
}

// The current entry is set after the keys are in, because an index outside the list would leave it
// with none. The database may stay null as long as a test compares nothing but keys.
CMediaInfoArray ListOf(const std::vector<int>& anKeys, int nCurrent = -1, HVDB* pDatabase = nullptr)
{
    CMediaInfoArray list(pDatabase);
    for (const int nKey : anKeys)
        list.Append(nKey);
    list.SetCurrent(nCurrent);
    return list;
}

// Uses the byte order of the machine, the order the expected stream bytes are built in.
std::string Int32Bytes(int32_t nValue)
{
    std::string str(4, '\0');
    std::memcpy(str.data(), &nValue, 4);
    return str;
}

class CMediaInfoArrayTest : public CLibraryTest {
protected:
    CWString StreamPath() const { return LibraryFolder() + u"list.zrd"; }

    void SaveList(const CMediaInfoArray& list)
    {
        CMediaFileIOSave stream;
        stream.Load(StreamPath());
        list.Save(stream);
        // ASSERT returns from this helper alone, not from the test, and needs the function to
        // return void.
        ASSERT_TRUE(stream.Commit());
    }

    // Errors from the load pass through to the caller; the test with damaged streams depends on
    // catching them.
    void LoadList(CMediaInfoArray& list)
    {
        CMediaFileIOLoad stream;
        stream.Load(StreamPath());
        list.Load(stream);
    }

    // A container file whose stream is the given bytes.
    void WriteStream(const std::string& strBody)
    {
        std::ofstream file(StreamPath().ToUtf8(), std::ios::binary | std::ios::trunc);
        // Twelve bytes stand ahead of the stream: the eight characters and a 32-bit zero. They
        // match the start of the file that StreamFormBytes expects from a real save, so both have
        // to change together.
        const std::string strAll = std::string("ZND-0018") + Int32Bytes(0) + strBody;
        file.write(strAll.data(), std::streamsize(strAll.size()));
    }

    // One library record per value of the field; returns the keys in order.
    std::vector<int> AddRecordsWith(const CWString& strField, const std::vector<CWString>& aValues,
                                    uint32_t nSavedFlags = kSavedInLibrary)
    {
        AddField(strField);
        std::vector<int> anKeys;
        for (const CWString& strValue : aValues) {
            CMediaFile* pRecord = AddRecord(nSavedFlags);
            pRecord->SetString(CFieldRef(strField), strValue, false);
            anKeys.push_back(pRecord->GetKey());
        }
        return anKeys;
    }
};

TEST_F(CMediaInfoArrayTest, StreamFormRoundTripsKeysAndCurrentWithSequenceZero)
{
    struct SCase {
        std::vector<int> anKeys;
        int nCurrent;
    };
    // In the last case key 3 occurs twice and the second one is current. That comes back right
    // only if the stream holds the position and not the key.
    const SCase kCases[] = {{{}, -1}, {{42}, -1}, {{42}, 0}, {{3, 1, 2}, -1}, {{3, 1, 3}, 2}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.anKeys.size() << " entries, current " << c.nCurrent);
        CMediaInfoArray saved;
        for (const int nKey : c.anKeys)
            saved.Append(nKey, 5); // sequence numbers are not part of the stream
        saved.SetCurrent(c.nCurrent);
        SaveList(saved);

        // Loads into a list that already has entries, a current one and a property, so whatever
        // the load fails to replace shows up below.
        CMediaInfoArray loaded = ListOf({7, 8, 9}, 1);
        loaded.SetFilePropertyAt(0, u"Old", u"value");
        LoadList(loaded);
        EXPECT_EQ(c.anKeys, Keys(loaded));
        EXPECT_EQ(c.nCurrent, loaded.GetCurrent());
        for (int i = 0; i < loaded.GetCount(); ++i) {
            // The entries were saved with sequence number 5, so flags holding the current bit or
            // nothing prove that the number came back as 0.
            EXPECT_EQ(i == c.nCurrent ? kEntryCurrent : 0u, loaded.GetFlagsAt(i));
            EXPECT_EQ(CWString(), loaded.GetFilePropertyAt(i, u"Old"));
        }
    }
}

TEST_F(CMediaInfoArrayTest, StreamFormBytes)
{
    SaveList(ListOf({5, -7}, 1));
    std::ifstream file(StreamPath().ToUtf8(), std::ios::binary);
    const std::string strFile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // After the twelve bytes of the container come the tag, as a length of 4 and four 16-bit
    // characters, then version 2, count 2, current index 1 and the two keys: 44 bytes in all. The
    // tag needs its explicit size of 8, since the literal would otherwise end at its first zero
    // byte.
    const std::string strExpected = std::string("ZND-0018") + Int32Bytes(0) + Int32Bytes(4) +
                                    std::string("M\0F\0I\0A\0", 8) + Int32Bytes(2) + Int32Bytes(2) + Int32Bytes(1) +
                                    Int32Bytes(5) + Int32Bytes(-7);
    EXPECT_EQ(strExpected, strFile);
}

TEST_F(CMediaInfoArrayTest, StreamLoadRefusesDamageAndKeepsOnlyTheKeysReadWhole)
{
    const std::string strTag = Int32Bytes(4) + std::string("M\0F\0I\0A\0", 8);
    struct SCase {
        const char* szWhy;
        std::string strBody;
        std::vector<int> anKept;
    };
    // The first four bodies fail in the head, before a key is read, and must leave the list empty.
    // The last one promises three keys, has current index 0 and holds just the key 1; that key is
    // kept and stays current. One above kMaxStreamEntries is the smallest count refused for its
    // size.
    const SCase kCases[] = {
        {"another tag",
         Int32Bytes(4) + std::string("M\0F\0I\0B\0", 8) + Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(-1),
         {}},
        {"version 3", strTag + Int32Bytes(3) + Int32Bytes(0) + Int32Bytes(-1), {}},
        {"count above the limit", strTag + Int32Bytes(2) + Int32Bytes(kMaxStreamEntries + 1) + Int32Bytes(-1), {}},
        {"negative count", strTag + Int32Bytes(2) + Int32Bytes(-1) + Int32Bytes(-1), {}},
        {"fewer keys than counted", strTag + Int32Bytes(2) + Int32Bytes(3) + Int32Bytes(0) + Int32Bytes(1), {1}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        WriteStream(c.strBody);
        // Old contents that must not survive a refused load. In the last case {1} is expected, so
        // an untouched {1, 2} would be noticed too.
        CMediaInfoArray list = ListOf({1, 2}, 0);
        EXPECT_THROW(LoadList(list), CFileException);
        EXPECT_EQ(c.anKept, ListKeys(list));
        EXPECT_EQ(c.anKept.empty() ? -1 : 0, list.GetCurrent());
    }
}

TEST_F(CMediaInfoArrayTest, HashFollowsTheFormula)
{
    struct SCase {
        std::vector<int> anKeys;
        int nCurrent;
        uint64_t nHash;
        uint64_t nHashWithCurrent;
    };
    // Fixed results, so a change to the formula shows here even if it is consistent with itself.
    // The two columns differ even for the empty list, where the current index is -1. The last case
    // mixes a negative key with the largest 32-bit one to cover sign and overflow.
    const SCase kCases[] = {
        {{}, -1, 0xFFFFFFFFFFFFFFDFull, 0xFFFFFFFFFFFFFBBEull},
        {{5, 7, 100}, 1, 0xFFFFFFFFFFEFA332ull, 0xFFFFFFFFFDE1C3D3ull},
        {{-5, 2147483647}, 0, 0x7FFF7B7Bull, 0x7FEEFF9Bull},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.anKeys.size() << " entries");
        const CMediaInfoArray list = ListOf(c.anKeys, c.nCurrent);
        EXPECT_EQ(c.nHash, list.GetHash(false));
        EXPECT_EQ(c.nHashWithCurrent, list.GetHash(true));
    }
}

TEST_F(CMediaInfoArrayTest, EditsClampIndexesAndKeepTheCurrentEntry)
{
    struct SMoveCase {
        int nFrom, nTo, nResult;
        std::vector<int> anKeys;
    };
    // The target is the index the entry has after the move: taking 1 out of {1, 2, 3, 4} leaves
    // {2, 3, 4}, and putting it in at 2 gives {2, 3, 1, 4}. Targets are clamped, 99 to 3 and -5 to
    // 0, but a source outside the list moves nothing and returns -1.
    const SMoveCase kMoves[] = {
        {0, 2, 2, {2, 3, 1, 4}},  {3, 1, 1, {1, 4, 2, 3}},  {1, 99, 3, {1, 3, 4, 2}},
        {2, -5, 0, {3, 1, 2, 4}}, {4, 0, -1, {1, 2, 3, 4}}, {-1, 0, -1, {1, 2, 3, 4}},
    };
    for (const SMoveCase& c : kMoves) {
        SCOPED_TRACE(testing::Message() << "Move " << c.nFrom << " to " << c.nTo);
        CMediaInfoArray list = ListOf({1, 2, 3, 4}, 0);
        EXPECT_EQ(c.nResult, list.Move(c.nFrom, c.nTo));
        EXPECT_EQ(c.anKeys, Keys(list));
        // Key 1 is current from the start and must stay so whether it is moved itself or pushed
        // along by another entry.
        EXPECT_EQ(1, list.GetCurrentKey());
    }

    struct SRangeCase {
        int nFirst, nLast;
        std::vector<int> anKeys;
    };
    // Both ends are included. A range reaching past an end is cut to the list, so -3 to 0 gives
    // the first entry and 3 to 10 the last; a reversed range, or one wholly outside, gives an
    // empty list.
    const SRangeCase kRanges[] = {
        {0, kRangeToEnd, {1, 2, 3, 4}}, {1, 2, {2, 3}}, {-3, 0, {1}}, {3, 10, {4}}, {2, 1, {}}, {9, 12, {}},
    };
    const CMediaInfoArray source = ListOf({1, 2, 3, 4}, 2);
    for (const SRangeCase& c : kRanges) {
        SCOPED_TRACE(testing::Message() << "CopyRange " << c.nFirst << ".." << c.nLast);
        // The 9 must disappear in each case, even when the range is empty: copying a range
        // replaces the contents.
        CMediaInfoArray list = ListOf({9});
        list.CopyRange(source, c.nFirst, c.nLast);
        EXPECT_EQ(c.anKeys, Keys(list));
        // Key 3 is current in the source. The copy has a current entry just when the range took
        // key 3 along.
        EXPECT_EQ(std::find(c.anKeys.begin(), c.anKeys.end(), 3) != c.anKeys.end() ? 3 : -1, list.GetCurrentKey());
    }

    CMediaInfoArray list = ListOf({1, 2, 1, 3}, 3);
    // Insert positions are clamped to the front and the end, while the key -1 given to Append is
    // not taken in at all.
    list.InsertAt(-4, 8);
    list.InsertAt(99, 9);
    list.Append(-1);
    EXPECT_EQ((std::vector<int>{8, 1, 2, 1, 3, 9}), Keys(list));
    // Removes both entries with key 1. Key 3 slides from position 4 to 2 and is still current.
    EXPECT_EQ(2, list.RemoveKey(1));
    EXPECT_EQ(0, list.RemoveKey(1));
    EXPECT_EQ((std::vector<int>{8, 2, 3, 9}), Keys(list));
    EXPECT_EQ(3, list.GetCurrentKey());
    // Four entries are left, so 4 is the first index outside the list.
    EXPECT_FALSE(list.RemoveAt(4));
    // Position 2 holds key 3, the current entry. Removing it leaves no current entry; the
    // neighbour does not inherit it.
    EXPECT_TRUE(list.RemoveAt(2));
    EXPECT_EQ(-1, list.GetCurrent());

    // The flags word carries the current bit and the sequence number side by side, so an appended
    // entry can become current through its flags.
    list.Append(5, kEntryCurrent | 77);
    list.Renumber();
    // Numbers run from 1 in list order and replace the 77, while the current bit of the last entry
    // is left alone.
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 3, kEntryCurrent | 4}),
              (std::vector<uint32_t>{list.GetFlagsAt(0), list.GetFlagsAt(1), list.GetFlagsAt(2), list.GetFlagsAt(3)}));
    // An index outside the list clears the current entry and its bit but leaves the sequence
    // number 4.
    list.SetCurrent(7);
    EXPECT_EQ(-1, list.GetCurrent());
    EXPECT_EQ(4u, list.GetFlagsAt(3));
}

TEST_F(CMediaInfoArrayTest, KeyIndexOfALongListAgreesWithALinearSearchAfterEveryEdit)
{
    CMediaInfoArray list;
    // The keys 0 to 96 come once and 0 to 52 a second time, so the lookup has to give the first of
    // two positions.
    for (int i = 0; i < 150; ++i)
        list.Append(i % 97); // some keys twice
    CMediaInfoArray other = ListOf({5, 6, 500, 501});
    // A fixed seed makes the shuffle the same in every run.
    CRandom random(7);
    // The edits run in this order on one list, each on what the previous one left, so moving or
    // dropping one changes the input of those after it. Each must really change the list, because
    // the change count is expected to rise.
    const std::vector<std::pair<const char*, std::function<void()>>> kEdits = {
        {"append", [&] { list.Append(300); }},
        {"insert", [&] { list.InsertAt(3, 301); }},
        {"remove at", [&] { list.RemoveAt(0); }},
        {"remove key", [&] { list.RemoveKey(10); }},
        {"move", [&] { list.Move(140, 1); }},
        {"shuffle", [&] { list.Shuffle(CWString(), &random); }},
        {"union", [&] { list.Union(other); }},
        {"append list", [&] { list.Append(other); }},
        {"append itself", [&] { list.Append(list); }},
        {"remove duplicates", [&] { list.RemoveDuplicates(true, CWString(), 1, -1); }},
        {"intersect",
         [&] {
             list.Intersect(ListOf({1, 2, 3, 300, 301, 500, 97 - 1}));
         }},
    };
    for (const auto& [szWhy, edit] : kEdits) {
        SCOPED_TRACE(szWhy);
        (void)list.FindKey(0); // builds the index before the edit
        const int nChanges = list.GetChangeCount();
        edit();
        // Greater than, not one more: a single edit may count several changes.
        EXPECT_GT(list.GetChangeCount(), nChanges);
        const std::vector<int> anKeys = Keys(list);
        // The range covers the highest key in use, 501, and takes in -1 and many absent keys, for
        // which the lookup has to give -1.
        for (int nKey = -1; nKey < 505; ++nKey) {
            const auto it = std::find(anKeys.begin(), anKeys.end(), nKey);
            ASSERT_EQ(it == anKeys.end() ? -1 : int(it - anKeys.begin()), list.FindKey(nKey)) << "key " << nKey;
        }
    }
}

TEST_F(CMediaInfoArrayTest, SetAlgebraComparesKeys)
{
    // Key 3, at index 2, is current. Order and repeats count when two lists are compared, as the
    // two mismatches show.
    CMediaInfoArray list = ListOf({1, 2, 3, 2}, 2);
    EXPECT_TRUE(list.HasSameKeys(ListOf({1, 2, 3, 2})));
    EXPECT_FALSE(list.HasSameKeys(ListOf({1, 2, 3})));
    EXPECT_FALSE(list.HasSameKeys(ListOf({1, 3, 2, 2})));

    // Keeps the order and the repeats of this list, so both entries with key 2 stay. Key 3 moves
    // up to index 1 and remains current.
    list.Intersect(ListOf({2, 3, 9}));
    EXPECT_EQ((std::vector<int>{2, 3, 2}), Keys(list));
    EXPECT_EQ(1, list.GetCurrent());

    // Adds the keys not yet present, 4 once although it is given twice, then 5. The current entry
    // of the other list, key 4, is not taken over.
    list.Union(ListOf({4, 3, 4, 5}, 0));
    EXPECT_EQ((std::vector<int>{2, 3, 2, 4, 5}), Keys(list));
    EXPECT_EQ(3, list.GetCurrentKey());
}

TEST_F(CMediaInfoArrayTest, FilePropertiesBelongToTheEntryAndTravelWithCopies)
{
    CMediaInfoArray list = ListOf({1, 2});
    list.SetFilePropertyAt(1, u"Note", u"x");
    // Property names ignore case. A name that was not set and an index outside the list both read
    // as empty text.
    EXPECT_EQ(CWString(u"x"), list.GetFilePropertyAt(1, u"NOTE"));
    EXPECT_EQ(CWString(), list.GetFilePropertyAt(0, u"Note"));
    EXPECT_EQ(CWString(), list.GetFilePropertyAt(5, u"Note"));

    CMediaInfoArray copy(list);
    // The copy has properties of its own: changing them must not reach back into the source.
    copy.SetFilePropertyAt(1, u"Note", u"changed");
    EXPECT_EQ(CWString(u"x"), list.GetFilePropertyAt(1, u"Note"));

    CMediaInfoArray range;
    range.CopyRange(list, 1, 1);
    EXPECT_EQ(CWString(u"x"), range.GetFilePropertyAt(0, u"Note"));

    // The property goes with its entry from index 1 to 0 instead of staying at the position.
    list.Move(1, 0);
    EXPECT_EQ(CWString(u"x"), list.GetFilePropertyAt(0, u"Note"));
    list.SetFilePropertyAt(0, u"note", CWString());
    EXPECT_EQ(CWString(), list.GetFilePropertyAt(0, u"Note"));
}

// A reorder takes the entries where the indexes say, with their properties; an index given
// twice copies its entry, properties too, and only the first copy stays current; indexes
// outside the list are left out.
TEST_F(CMediaInfoArrayTest, ReorderMovesEntriesAndCopiesRepeatedOnes)
{
    CMediaInfoArray list = ListOf({10, 20, 30}, 1);
    list.SetFilePropertyAt(1, u"Note", u"b");
    list.SetFilePropertyAt(2, u"Note", u"c");
    // Index 7 and -1 drop out of the six given, and index 1 comes twice, which leaves four
    // entries: 30, 20, 20, 10.
    list.ReorderEntries({2, 1, 7, 1, 0, -1});
    EXPECT_EQ((std::vector<int>{30, 20, 20, 10}), Keys(list));
    EXPECT_EQ(CWString(u"c"), list.GetFilePropertyAt(0, u"Note"));
    EXPECT_EQ(CWString(u"b"), list.GetFilePropertyAt(1, u"Note"));
    EXPECT_EQ(CWString(u"b"), list.GetFilePropertyAt(2, u"Note"));
    EXPECT_EQ(CWString(), list.GetFilePropertyAt(3, u"Note"));
    EXPECT_EQ(1, list.GetCurrent());
    list.SetFilePropertyAt(2, u"Note", u"changed");
    EXPECT_EQ(CWString(u"b"), list.GetFilePropertyAt(1, u"Note")) << "the copy holds properties of its own";
}

// A long list reorders on several threads when every index comes once; an index given twice
// (or one outside the list) in a list as long still copies, and leaves out, as above.
TEST_F(CMediaInfoArrayTest, ReorderOfALongListMovesEntriesOnceOrCopiesRepeatedOnes)
{
    constexpr int kEntries = 50000;
    std::vector<int> anKeys(kEntries);
    for (int i = 0; i < kEntries; ++i)
        anKeys[size_t(i)] = 100 + i;
    std::vector<int> anReversed(kEntries);
    for (int i = 0; i < kEntries; ++i)
        anReversed[size_t(i)] = kEntries - 1 - i;
    std::vector<int> anRepeated = anReversed;
    // Index 49999 now comes twice and 49998 is missing, so the count stays at 50000 and the list
    // starts 50099, 50099, 50097.
    anRepeated[1] = anRepeated[0];
    std::vector<int> anOutside = anReversed;
    // One past the last index. It is left out, so the list is one entry shorter and starts 50099,
    // 50097, 50096.
    anOutside[1] = kEntries;
    struct SCase {
        const char* szWhy;
        // A reference to the vectors above, which therefore have to outlive the cases.
        const std::vector<int>& anIndices;
        std::vector<int> anExpectedFirstKeys;
        int nExpectedCount;
    };
    const SCase aCases[] = {
        {"each index once", anReversed, {100 + kEntries - 1, 100 + kEntries - 2, 100 + kEntries - 3}, kEntries},
        {"an index twice", anRepeated, {100 + kEntries - 1, 100 + kEntries - 1, 100 + kEntries - 3}, kEntries},
        {"an index outside", anOutside, {100 + kEntries - 1, 100 + kEntries - 3, 100 + kEntries - 4}, kEntries - 1},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaInfoArray list = ListOf(anKeys, kEntries - 1);
        list.SetFilePropertyAt(kEntries - 1, u"Note", u"last");
        list.ReorderEntries(c.anIndices);
        // Stops this test on a wrong count, before the first three keys are read from a list that
        // might be too short.
        ASSERT_EQ(c.nExpectedCount, list.GetCount());
        const std::vector<int> anGot = Keys(list);
        EXPECT_EQ(c.anExpectedFirstKeys, std::vector<int>(anGot.begin(), anGot.begin() + 3));
        EXPECT_EQ(100, anGot.back());
        // The last entry was current and carried the note. Reversing the order brings both to the
        // front.
        EXPECT_EQ(0, list.GetCurrent());
        EXPECT_EQ(CWString(u"last"), list.GetFilePropertyAt(0, u"Note"));
    }
}

TEST_F(CMediaInfoArrayTest, RemoveDuplicatesByFieldValue)
{
    const std::vector<int> k = AddRecordsWith(u"Artist", {u"A", u"b", u"B", u"a", u"C", u"A", u"D"});
    // The field exists but no record has a value in it, so the records all read as empty and count
    // as duplicates of one another.
    AddField(u"Album");
    struct SCase {
        const char* szWhy;
        // When false, the current entry is kept and its value is counted ahead of the others. With
        // one per value, the "a" at index 3 therefore pushes out the "A" at 0, which would
        // otherwise win as the first.
        bool bAllAlike;
        // The name works with or without brackets. An empty or unknown name makes the comparison
        // go by key.
        const char16_t* pszFields;
        // How many entries a value may keep, -1 for no limit. With 2, A keeps 0 and 3 and loses 5,
        // while b keeps both 1 and 2.
        int nPerValue;
        // How many different values may stay, -1 for no limit. With 2, A and b use up the places
        // and leave {0, 1}; with the current entry counted first, a and b leave {1, 3}.
        int nDistinct;
        std::vector<int> anKeptIndexes;
    };
    // The list's current entry is index 3 ("a").
    const SCase kCases[] = {
        {"first of each value, any case", true, u"Artist", 1, -1, {0, 1, 4, 6}},
        {"two per value", true, u"[Artist]", 2, -1, {0, 1, 2, 3, 4, 6}},
        {"two distinct values", true, u"Artist", 1, 2, {0, 1}},
        {"unlimited keeps all", true, u"Artist", -1, -1, {0, 1, 2, 3, 4, 5, 6}},
        {"current value counted first", false, u"Artist", 1, -1, {1, 3, 4, 6}},
        {"current counts as a distinct value", false, u"Artist", 1, 2, {1, 3}},
        {"an empty field makes all alike", true, u"Album", 1, -1, {0}},
        {"no field: by key", true, u"Nothing", 1, -1, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaInfoArray list = ListOf(k, 3, &Db());
        const int nRemoved = list.RemoveDuplicates(c.bAllAlike, c.pszFields, c.nPerValue, c.nDistinct);
        std::vector<int> anExpected;
        for (const int i : c.anKeptIndexes)
            anExpected.push_back(k[size_t(i)]);
        EXPECT_EQ(anExpected, Keys(list));
        // The result is the number of entries removed, not of those kept.
        EXPECT_EQ(int(k.size() - anExpected.size()), nRemoved);
    }

    // Without a field the keys are compared: k[0] comes three times, so two entries go.
    CMediaInfoArray doubled = ListOf({k[0], k[1], k[0], k[0]}, -1, &Db());
    EXPECT_EQ(2, doubled.RemoveDuplicates(true, CWString(), 1, -1));
    EXPECT_EQ((std::vector<int>{k[0], k[1]}), Keys(doubled));
}

TEST_F(CMediaInfoArrayTest, KeepDuplicatesKeepsRepeatedValuesIgnoringCase)
{
    const std::vector<int> k = AddRecordsWith(u"Artist", {u"Abba", u"Queen", u"ABBA", u"Yes", u"queen", u"Cher"});
    CMediaInfoArray list = ListOf(k, -1, &Db());
    // Both spellings of Abba and of Queen stay, the first of each included. Yes and Cher occur
    // once and are the two removed.
    EXPECT_EQ(2, list.KeepDuplicates(u"[Artist]"));
    EXPECT_EQ((std::vector<int>{k[0], k[1], k[2], k[4]}), Keys(list));

    CMediaInfoArray byKey = ListOf({k[3], k[5], k[3]}, -1, &Db());
    byKey.KeepDuplicates(CWString());
    EXPECT_EQ((std::vector<int>{k[3], k[3]}), Keys(byKey));
}

TEST_F(CMediaInfoArrayTest, ShuffleSpreadsEqualValuesApart)
{
    // Four artists with five records each, in a regular cycle.
    std::vector<CWString> aArtists;
    for (int i = 0; i < 20; ++i)
        aArtists.push_back(CWString::FormatNew(u"Artist %d", i % 4));
    const std::vector<int> k = AddRecordsWith(u"Artist", aArtists);
    // A table from key to artist, indexed by the key itself and so sized one above the largest
    // key.
    std::vector<CWString> aByKey(size_t(*std::max_element(k.begin(), k.end()) + 1));
    for (size_t i = 0; i < k.size(); ++i)
        aByKey[size_t(k[i])] = aArtists[i];

    // Totals over the 40 lists. A list has 19 neighbouring pairs, and in a plain shuffle a pair is
    // equal with a chance of 4 in 19, so about 4 per list and 160 in total. The bounds of 80 and
    // 10 at the end leave wide room on either side.
    int nEqualNeighbours = 0;
    int nPlainEqualNeighbours = 0;
    for (uint32_t nSeed = 1; nSeed <= 40; ++nSeed) {
        CRandom random(nSeed);
        CMediaInfoArray list = ListOf(k, 5, &Db());
        list.Shuffle(u"Artist", &random);
        std::vector<int> anSorted = Keys(list);
        std::sort(anSorted.begin(), anSorted.end());
        // The sorted keys are compared with k as it stands, which relies on records getting
        // ascending keys.
        ASSERT_EQ(k, anSorted) << "a permutation";
        EXPECT_EQ(k[5], list.GetCurrentKey());
        for (int i = 1; i < list.GetCount(); ++i)
            nEqualNeighbours += aByKey[size_t(list.GetKeyAt(i))] == aByKey[size_t(list.GetKeyAt(i - 1))];

        CMediaInfoArray plain = ListOf(k, -1, &Db());
        // An empty field name asks for a plain shuffle, the measure the spreading is compared
        // with. It draws on the same generator, so the order of the two shuffles affects both
        // results.
        plain.Shuffle(CWString(), &random);
        for (int i = 1; i < plain.GetCount(); ++i)
            nPlainEqualNeighbours += aByKey[size_t(plain.GetKeyAt(i))] == aByKey[size_t(plain.GetKeyAt(i - 1))];
    }
    // A plain permutation has about 4 equal neighbours per list; the spreading leaves almost none.
    EXPECT_GT(nPlainEqualNeighbours, 80);
    EXPECT_LT(nEqualNeighbours, 10);
}

TEST_F(CMediaInfoArrayTest, ShuffleAfterKeepsThePrefix)
{
    std::vector<int> anKeys(30);
    for (int i = 0; i < 30; ++i)
        anKeys[size_t(i)] = 100 + i;
    CRandom random(3);
    CMediaInfoArray list = ListOf(anKeys, 4);
    // The index given is the last one that stays, so positions 0 to 4 are kept, five entries, and
    // the 25 after them are mixed.
    list.ShuffleAfter(4, CWString(), &random);
    const std::vector<int> anAfter = Keys(list);
    EXPECT_TRUE(std::equal(anKeys.begin(), anKeys.begin() + 5, anAfter.begin()));
    // Holds because 25 entries practically never fall back into their old order, and the fixed
    // seed keeps the outcome the same from run to run.
    EXPECT_NE(anKeys, anAfter);
    EXPECT_EQ(4, list.GetCurrent());

    CMediaInfoArray same = ListOf({1, 1, 1}, -1, &Db());
    same.Shuffle(u"Artist", &random); // nothing to spread: must still end
    EXPECT_EQ((std::vector<int>{1, 1, 1}), Keys(same));
}

TEST_F(CMediaInfoArrayTest, FillFromFileMapSelectsBySavedFlagsAndValue)
{
    AddField(u"Artist");
    const std::vector<int> k1 = AddRecordsWith(u"Artist", {u"ABBA", u"Queen"}, kSavedInLibrary);
    const std::vector<int> k4 = AddRecordsWith(u"Artist", {u"abba"}, kSavedCD);
    // Has the wanted artist but a saved flag outside the mask used below, so it must not turn up
    // in the results.
    AddRecordsWith(u"Artist", {u"Abba"}, kSavedTemporary);

    CDynArray<CMediaFile*> aRecords;
    // One of the two flags is enough for a record to be chosen.
    FileMap().GetAllFiles(aRecords, kSavedInLibrary | kSavedCD);
    std::vector<int> anMapOrder;
    for (CMediaFile* pRecord : aRecords)
        anMapOrder.push_back(pRecord->GetKey());

    // The 999 must be gone afterwards: filling replaces the list.
    CMediaInfoArray list = ListOf({999});
    CMediaInfoArray::FillFromFileMap(list, &FileMap(), kSavedInLibrary | kSavedCD);
    EXPECT_EQ(anMapOrder, Keys(list));

    const CWString strField(u"Artist");
    const CWString strValue(u"Abba");
    // The value is matched ignoring case, so "Abba" finds both "ABBA" and "abba" but not "Queen".
    CMediaInfoArray::FillFromFileMap(list, &FileMap(), kSavedInLibrary | kSavedCD, &strField, &strValue);
    // Sorted so that the check does not depend on the order in which the map hands out its
    // records.
    std::vector<int> anSorted = Keys(list);
    std::sort(anSorted.begin(), anSorted.end());
    EXPECT_EQ((std::vector<int>{k1[0], k4[0]}), anSorted);

    // A mask of 0 fits no record, and the list comes out empty rather than unchanged.
    CMediaInfoArray::FillFromFileMap(list, &FileMap(), 0);
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(CMediaInfoArrayTest, MediaTypeMaskCollectsTheTypesPresent)
{
    const std::vector<int> k = AddRecordsWith(u"Media Type",
                                              {u"Audio", u"Image", u"Video", u"Data", u"TV", u"Playlist", u""});
    struct SCase {
        std::vector<int> anIndexes;
        uint32_t nMask;
    };
    // The numbers index the types above. Audio is 0x1 and Video 0x4, so {0, 2, 0} gives 0x5, with
    // a repeated type counted once. Image, Data and TV together give 0x1A, and the playlist and
    // the empty type add nothing.
    const SCase kCases[] = {
        {{}, 0}, {{0}, 0x1}, {{0, 2, 0}, 0x5}, {{1, 3, 4}, 0x1A}, {{5, 6}, 0}, {{0, 1, 2, 3, 4}, 0x1F},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.nMask);
        CMediaInfoArray list(&Db());
        for (const int i : c.anIndexes)
            list.Append(k[size_t(i)]);
        EXPECT_EQ(c.nMask, list.GetMediaTypeMask());
    }
}

TEST_F(CMediaInfoArrayTest, RemoveMissingFilesDropsKeysWithoutFittingRecords)
{
    AddCommonFields();
    const int nLibrary = AddRecord(kSavedInLibrary)->GetKey();
    const int nRemoved = AddRecord(kSavedInLibrary | kSavedRemoved)->GetKey();
    const int nAggregate = FileMap().CreateFile(kSourceAggregate, kSavedTemporary)->GetKey();
    const int nNoRecord = 987654;
    const std::vector<int> anAll = {nLibrary, nNoRecord, nRemoved, nAggregate};

    CMediaInfoArray any = ListOf(anAll, -1, &Db());
    // A source of -1 accepts every source, and with false a record marked as removed may stay.
    // That leaves the key without a record as the one dropped.
    EXPECT_EQ(1, any.RemoveMissingFiles(-1, false));
    EXPECT_EQ((std::vector<int>{nLibrary, nRemoved, nAggregate}), Keys(any));

    CMediaInfoArray library = ListOf(anAll, -1, &Db());
    // Now the source must be the library's and the record must not be marked as removed, so three
    // of the four keys go.
    EXPECT_EQ(3, library.RemoveMissingFiles(kSourceLibrary, true));
    EXPECT_EQ(std::vector<int>{nLibrary}, Keys(library));

    CMediaInfoArray record = ListOf({nLibrary}, -1, &Db());
    EXPECT_EQ(nLibrary, record.GetFileAt(0)->GetKey());
    // An entry may hold a key with no record behind it, so callers of GetFileAt have to expect
    // null.
    EXPECT_EQ(nullptr, ListOf({nNoRecord}, -1, &Db()).GetFileAt(0));
    // Index 3 is outside the one-entry list and reads as empty text.
    EXPECT_EQ(CWString(), record.GetFieldByNameAt(3, u"Artist"));
}

} // namespace

namespace {

// A list may take new names only when every file's record is there and is not a CD track, a
// file on a disc written by its volume number or a television pseudo-file.
TEST_F(CMediaInfoArrayTest, CanRenameAllOnlyWhenEveryFileMayTakeANewName)
{
    AddField(u"Filename");
    AddField(u"File Type");
    struct SCase {
        const char* szWhy;
        uint32_t nSavedFlags;
        const char16_t* pszFilename;
        const char16_t* pszFileType;
        // When false, the record is removed before the check while its key stays in the list.
        bool bRecord;
        bool bCanRename;
    };
    const SCase kCases[] = {
        {"a library file", kSavedInLibrary, u"/music/a.mp3", u"mp3", true, true},
        {"a CD track", kSavedInLibrary | kSavedCD, u"/music/b.mp3", u"mp3", true, false},
        {"a volume-number path", kSavedInLibrary, u"(0x1234ABCD):/music/c.mp3", u"mp3", true, false},
        {"a television pseudo-file", kSavedInLibrary, u"/tv/d.tvlb", u"TVLB", true, false},
        {"a record that is gone", kSavedInLibrary, u"/music/e.mp3", u"mp3", false, false},
    };
    // Renamable itself and part of each list below, so a false result shows that one unsuitable
    // file is enough to refuse the whole list.
    CMediaFile* pPlain = AddRecord(kSavedInLibrary);
    pPlain->SetString(CFieldRef(u"Filename"), u"/music/plain.mp3", false);
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddRecord(c.nSavedFlags);
        pRecord->SetString(CFieldRef(u"Filename"), c.pszFilename, false);
        pRecord->SetString(CFieldRef(u"File Type"), c.pszFileType, false);
        // Read while the record still exists, since the list is built from the key after a
        // possible removal.
        const int nKey = pRecord->GetKey();
        if (!c.bRecord)
            ASSERT_TRUE(Db().GetFileMap()->RemoveFile(pRecord, true));
        // The list names just the plain file and the record of this case, so records left over
        // from earlier cases have no influence.
        EXPECT_EQ(c.bCanRename, ListOf({pPlain->GetKey(), nKey}, -1, &Db()).CanRenameAll());
    }
}

} // namespace
