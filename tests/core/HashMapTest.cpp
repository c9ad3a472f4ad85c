// The chained hash table: growth, order, ownership, and the integer- and text-keyed maps.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/HashMap.h"
#include "core/HashSet64.h"
#include "core/StringMaps.h"

namespace {

// Collects the keys in the order the map's iterator visits them, so a test can compare bucket and
// chain order as one vector. begin() sits inside decltype and is not evaluated, which makes the
// function usable on an empty map.
template <typename TMap>
auto KeysInOrder(const TMap& map)
{
    std::vector<std::decay_t<decltype(map.begin()->m_key)>> aKeys;
    for (const auto& node : map)
        aKeys.push_back(node.m_key);
    return aKeys;
}

// Counts destructor calls, which lets a test see when a map deletes a value. The counter is shared
// by all objects and tests, so a test sets it to 0 before it starts.
struct SCountedValue {
    static inline int s_nDeleted = 0;
    virtual ~SCountedValue() { ++s_nDeleted; }
};

// The protected destructor keeps test code from deleting an object directly or placing one on the
// stack, so its end has to come through the reference count.
class CRefValue : public CRefCounted {
public:
    static inline int s_nDeleted = 0;

protected:
    ~CRefValue() override { ++s_nDeleted; }
};

} // namespace

TEST(HashMap, BucketCountsAreTwoToTheKMinusOne)
{
    struct SCase {
        int nCount;
        int nBuckets;
    };
    // The result is the smallest 2^k - 1 that is not below the count, with 7 as the floor, also
    // for negative counts. For example 16 is more than 15, so it gives 31, and 64 is more than 63,
    // so it gives 127.
    const SCase kCases[] = {{-3, 7}, {0, 7}, {1, 7}, {7, 7}, {8, 15}, {16, 31}, {17, 31}, {64, 127}, {100, 127}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCount);
        EXPECT_EQ(c.nBuckets, CHashMap<int>::BucketsFor(c.nCount));
    }
    EXPECT_EQ(7, CHashMap<int>().GetBucketCount());
    EXPECT_EQ(127, CHashMap<int>(100).GetBucketCount());
}

TEST(HashMap, GrowsWhenCountPassesTwiceBucketsPlusTwo)
{
    CHashMap<int> map;
    for (int i = 0; i < 16; ++i)
        map.GetOrAddIntKey(i);
    EXPECT_EQ(7, map.GetBucketCount());
    // Seven buckets hold up to 2 * 7 + 2 = 16 keys. This 17th key passes the limit, and the new
    // size is what BucketsFor gives for 17. The next limit is 2 * 31 + 2 = 64.
    map.GetOrAddIntKey(16);
    EXPECT_EQ(31, map.GetBucketCount());
    for (int i = 17; i < 64; ++i)
        map.GetOrAddIntKey(i);
    EXPECT_EQ(31, map.GetBucketCount());
    map.GetOrAddIntKey(64); // the 65th key
    EXPECT_EQ(127, map.GetBucketCount());
}

TEST(HashMap, IterationOrderFollowsInsertionSequenceAcrossGrowth)
{
    // 32, 1 and 63 share bucket 1 of 31 but sit in buckets 4, 1 and 0 of 7.
    CHashMap<int> map;
    for (int n : {32, 1, 63})
        map.GetOrAddIntKey(n);
    // These 13 keys bring the count to 16, the most that 7 buckets hold, so the first check still
    // sees the small table.
    for (int n = 2; n <= 14; ++n)
        map.GetOrAddIntKey(n);
    EXPECT_EQ((std::vector<int>{63, 7, 14, 1, 8, 2, 9, 3, 10, 32, 4, 11, 5, 12, 6, 13}), KeysInOrder(map))
        << "7 buckets: bucket order, then insertion order along each chain";

    map.GetOrAddIntKey(15); // the 17th key: rehash to 31
    map.GetOrAddIntKey(94); // bucket 1 again, after the rehash: end of the chain
    // The old walk met 63, then 1, then 32, so bucket 1 of 31 now holds them in that order
    // although 32 was inserted first. 94 is 3 * 31 + 1 and joins the end of the same chain.
    EXPECT_EQ((std::vector<int>{63, 1, 32, 94, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), KeysInOrder(map))
        << "the rehash appends in the old iteration order";
}

TEST(HashMap, WalkByPositionEndsAtMinusOneNull)
{
    CHashMap<int> map;
    // On an empty map the start position already equals the end position, so a walk does not enter
    // its loop.
    auto pos = map.GetStartPosition();
    EXPECT_EQ(-1, pos.m_nBucket);
    EXPECT_EQ(nullptr, pos.m_pNode);

    // 3 and 10 share bucket 3 of 7, so the walk below has to step along a chain as well as between
    // buckets.
    for (int n : {3, 10, 5})
        map.SetAtIntKey(n, uintptr_t(n * 2));
    std::vector<int> aKeys;
    for (pos = map.GetStartPosition(); !pos.IsEnd();) {
        // The call returns the current node and moves pos on to the following one before the loop
        // body runs. That is why the returned node may be removed: after 3 is gone, pos already
        // stands at 10.
        auto* pNode = map.GetNextPosition(pos);
        aKeys.push_back(pNode->m_key);
        map.RemoveKey(pNode->m_key); // removing the node just returned is safe
    }
    EXPECT_EQ((std::vector<int>{3, 10, 5}), aKeys);
    EXPECT_EQ(-1, pos.m_nBucket);
    EXPECT_EQ(0, map.GetCount());
}

TEST(HashMap, IntegerKeysUseTheirLow32BitsUnsigned)
{
    // -1 is 0xFFFFFFFF: bucket 3 of 7, behind 2 in bucket 2.
    CHashMap<int> map;
    for (int n : {-1, 3, 2})
        map.GetOrAddIntKey(n);
    // The bucket comes from the unsigned value: 4294967295 % 7 is 3. A signed remainder would be
    // -1, which is no bucket. -1 was added before 3, so it comes first in their chain.
    EXPECT_EQ((std::vector<int>{2, -1, 3}), KeysInOrder(map));

    // Both halves of a 64-bit key are compared, though only the low half picks the bucket.
    CHashMap<int64_t> map64;
    // The low half is 5, so this key lands in the bucket of plain 5, and only a comparison of the
    // whole key keeps the two apart.
    const int64_t nHigh = (int64_t(1) << 32) + 5;
    map64.SetAtIntKey(5, 1);
    map64.SetAtIntKey(nHigh, 2);
    EXPECT_EQ(2, map64.GetCount());
    EXPECT_EQ(1u, map64.FindIntKey(5)->m_value);
    EXPECT_EQ(2u, map64.FindIntKey(nHigh)->m_value);
    EXPECT_EQ((std::vector<int64_t>{5, nHigh}), KeysInOrder(map64));
}

TEST(HashMap, FindGetOrAddSetAndRemove)
{
    CHashMap<int, int> map;
    bool bNew = false;
    map.GetOrAddIntKey(4, &bNew)->m_value = 40;
    EXPECT_TRUE(bNew);
    // bNew is still true from the first call, so the check after this one proves that the flag is
    // also written when the key already exists.
    EXPECT_EQ(40, map.GetOrAddIntKey(4, &bNew)->m_value);
    EXPECT_FALSE(bNew);
    map.SetAtIntKey(4, 41);
    EXPECT_EQ(41, map.FindIntKey(4)->m_value);
    EXPECT_EQ(nullptr, map.FindIntKey(5));
    EXPECT_FALSE(map.RemoveKey(5));
    // The node was added through an IntKey method but is removed and looked up through the general
    // ones, so both ways must reach the same bucket.
    EXPECT_TRUE(map.RemoveKey(4));
    EXPECT_EQ(nullptr, map.Find(4));
    EXPECT_EQ(0, map.GetCount());
}

TEST(HashMap, PointerKeysSurviveRepeatedAddAndRemove)
{
    // Only the addresses serve as keys; the array's contents are not read.
    int a[100];
    CHashMap<int*> set;
    for (int round = 0; round < 3; ++round) {
        // From the second round on, the 50 odd entries are still present, so this loop adds back
        // the 50 even ones and the count returns to 100.
        for (auto& n : a)
            set.GetOrAdd(&n);
        EXPECT_EQ(100, set.GetCount());
        for (int i = 0; i < 100; i += 2)
            EXPECT_TRUE(set.RemoveKey(&a[i]));
        EXPECT_EQ(50, set.GetCount());
        EXPECT_EQ(nullptr, set.Find(&a[0]));
        EXPECT_NE(nullptr, set.Find(&a[1]));
    }
}

TEST(HashMap, RemoveAllKeepsBucketsAndRehashSizesForCount)
{
    CHashMap<int> map;
    for (int i = 0; i < 20; ++i)
        map.GetOrAddIntKey(i);
    map.RemoveAll();
    EXPECT_EQ(0, map.GetCount());
    EXPECT_EQ(31, map.GetBucketCount());
    map.GetOrAddIntKey(33);
    map.GetOrAddIntKey(2);
    // Both keys fall into bucket 2 of 31 and keep their insertion order. Had RemoveAll gone back
    // to 7 buckets, 33 would sit in bucket 5 and come after 2.
    EXPECT_EQ((std::vector<int>{33, 2}), KeysInOrder(map)) << "33 is bucket 2 of 31";

    map.Rehash(100);
    EXPECT_EQ(127, map.GetBucketCount());
    for (int i = 0; i < 40; ++i)
        map.GetOrAddIntKey(i);
    // The 40 keys in the map outweigh the requested 0, and 63 is the smallest size not below 40.
    map.Rehash(0);
    EXPECT_EQ(63, map.GetBucketCount()) << "never fewer buckets than the count needs";
    EXPECT_EQ(40, map.GetCount());
}

TEST(HashMap, OwningMapDeletesValuesExactlyOnce)
{
    SCountedValue::s_nDeleted = 0;
    {
        CIntToObjectMap<SCountedValue> map;
        auto* pKept = new SCountedValue;
        map.SetAt(1, pKept);
        // Storing the pointer that is already there must not delete it, or the map would be left
        // holding a dead object.
        map.SetAt(1, pKept); // the same object again: kept
        EXPECT_EQ(0, SCountedValue::s_nDeleted);
        // Replacing the value deletes the old object, so pKept must not be used from here on.
        map.SetAt(1, new SCountedValue);
        EXPECT_EQ(1, SCountedValue::s_nDeleted);
        map.SetAt(2, new SCountedValue);
        map.SetAt(3, new SCountedValue);
        EXPECT_TRUE(map.RemoveKey(2));
        EXPECT_EQ(2, SCountedValue::s_nDeleted);
        // Keys 1 and 3 are left, so the count goes from 2 to 4. The object added next is deleted
        // by the map's destructor, which makes 5.
        map.RemoveAll();
        EXPECT_EQ(4, SCountedValue::s_nDeleted);
        map.SetAt(4, new SCountedValue);
    }
    EXPECT_EQ(5, SCountedValue::s_nDeleted);

    // This object lives on the stack, so a map that deleted it would break the program. Removal
    // and the map's destructor both have to leave it alone, and the count is checked before value
    // itself is destroyed.
    SCountedValue value;
    {
        CIntToObjectMap<SCountedValue> map(EOwnership::NotOwned);
        map.SetAt(1, &value);
        map.RemoveKey(1);
        map.SetAt(2, &value);
    }
    EXPECT_EQ(5, SCountedValue::s_nDeleted);
}

TEST(HashMap, ReleaseRefCountedValuesReleasesEach)
{
    CRefValue::s_nDeleted = 0;
    // Adopt takes over the reference the new object starts with. The map stores bare pointers, so
    // the test adds a second reference by hand for the map to give up.
    auto spKept = CRefPtr<CRefValue>::Adopt(new CRefValue);
    CHashMap<int, CRefValue*> map;
    spKept->AddRef();
    map.SetAt(1, spKept.Get());
    map.SetAt(2, new CRefValue);
    // One release per value: the kept object falls from 2 references to 1 and survives, while the
    // other loses its single reference and is deleted. The map ends up empty, so no stale pointers
    // stay behind.
    map.ReleaseRefCountedValues();
    EXPECT_EQ(0, map.GetCount());
    EXPECT_EQ(1, CRefValue::s_nDeleted);
    EXPECT_EQ(1, spKept->GetRefCount());
}

TEST(HashMap, IntToStringMapStartsWithEmptyValues)
{
    CIntToStringMap map;
    bool bNew = false;
    auto* pNode = map.GetOrAdd(7, &bNew);
    EXPECT_TRUE(bNew);
    EXPECT_TRUE(pNode->m_value.IsEmpty());
    pNode->m_value = u"seven";
    map.SetAt(7, u"SEVEN");
    EXPECT_EQ(CWString(u"SEVEN"), map.Find(7)->m_value);
}

TEST(StringMaps, HashKeyIsTimes33PlusUnit)
{
    struct SCase {
        const char16_t* szKey;
        uint32_t nOrdinal;
        uint32_t nNoCase;
    };
    // The hash starts at 0 and each step multiplies by 33 and adds the unit: "abc" gives ((97 *
    // 33) + 98) * 33 + 99 = 108966. The no-case form folds each unit to lower case first, beyond
    // ASCII too, as 0xC9 counts as 0xE9.
    const SCase kCases[] = {
        {u"", 0, 0},
        {u"a", 97, 97},
        {u"Ab", 65 * 33 + 98, 97 * 33 + 98},
        {u"abc", 108966, 108966},
        {u"\u00C9", 0xC9, 0xE9},
        // 33^7 * 'z' overflows 32 bits: the hash wraps.
        {u"zzzzzzzz", 1813671632u, 1813671632u},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szKey).ToUtf8());
        EXPECT_EQ(c.nOrdinal, CStringMap<>::HashKey(c.szKey));
        EXPECT_EQ(c.nNoCase, CStringMapNoCase<>::HashKey(c.szKey));
    }
}

TEST(StringMaps, NoCaseMapsMatchAnyCase)
{
    CStringMapNoCase<> map;
    bool bNew = false;
    map.GetOrAdd(u"Title", &bNew)->m_value = 1;
    EXPECT_TRUE(bNew);
    map.GetOrAdd(u"TITLE", &bNew);
    EXPECT_FALSE(bNew);
    EXPECT_EQ(1, map.Find(u"title")->m_value);
    EXPECT_EQ(CWString(u"Title"), map.Find(u"tItLe")->m_key) << "the first spelling stays";
    EXPECT_NE(nullptr, map.Find(u"title"));

    CStringSetNoCase set;
    set.Rehash(50);
    EXPECT_EQ(63, set.GetBucketCount());
    // Add returns whether the text was new. Case is folded for accented letters as well, but the
    // accents themselves count, so "Ete" is a separate entry.
    EXPECT_TRUE(set.Add(u"\u00C9t\u00E9"));
    EXPECT_FALSE(set.Add(u"\u00E9T\u00C9"));
    EXPECT_TRUE(set.Add(u"Ete"));
    EXPECT_EQ(2, set.GetCount());
    set.RemoveAll();
    EXPECT_EQ(0, set.GetCount());

    CStringMap<int> ordinal;
    ordinal.SetAt(u"a", 1);
    ordinal.SetAt(u"A", 2);
    EXPECT_EQ(2, ordinal.GetCount());
}

TEST(StringMaps, StringToStringSetAtGetValueAndGetOrAdd)
{
    CStringToStringMap map;
    // The last argument says whether an existing value may be replaced, and the result says
    // whether the value was stored. A new key is stored even with false.
    EXPECT_TRUE(map.SetAt(u"k", u"1", false));
    EXPECT_FALSE(map.SetAt(u"k", u"2", false));
    EXPECT_EQ(CWString(u"1"), map.GetValue(u"k"));
    EXPECT_TRUE(map.SetAt(u"k", u"3", true));
    EXPECT_EQ(CWString(u"3"), map.GetValue(u"k"));
    EXPECT_EQ(CWString(u"none"), map.GetValue(u"K", u"none")) << "ordinal keys";

    bool bNew = false;
    // The reference leads to the value inside the map, so assigning to it changes the entry
    // without a second lookup.
    CWString& strSlot = map.GetOrAddValue(u"new", &bNew);
    EXPECT_TRUE(bNew);
    EXPECT_TRUE(strSlot.IsEmpty());
    strSlot = u"filled";
    EXPECT_EQ(CWString(u"filled"), map.GetValue(u"new"));

    CStringToStringMapNoCase noCase;
    noCase.SetValue(u"Key", u"a");
    noCase.SetValue(u"KEY", u"b");
    EXPECT_EQ(1, noCase.GetCount());
    EXPECT_EQ(CWString(u"b"), noCase.GetValue(u"key"));
}

TEST(StringMaps, StringToObjectMapOwnsItsObjects)
{
    SCountedValue::s_nDeleted = 0;
    {
        CStringToObjectMapNoCase<SCountedValue> map;
        map.SetAt(u"one", new SCountedValue);
        // "ONE" matches the entry "one", so this replaces its object and deletes the first one.
        // The entry left at the end of the scope brings the count to 3.
        map.SetAt(u"ONE", new SCountedValue);
        EXPECT_EQ(1, SCountedValue::s_nDeleted);
        map.SetAt(u"two", new SCountedValue);
        map.RemoveKey(u"Two");
        EXPECT_EQ(2, SCountedValue::s_nDeleted);
    }
    EXPECT_EQ(3, SCountedValue::s_nDeleted);
}

TEST(HashSet64Test, KeepsEachKeyOnceThroughGrowthWithZeroAndAlignedKeys)
{
    CHashSet64 set;
    // Zero has to work as an ordinary key, new once and then present, and must not be mistaken for
    // an unused slot.
    EXPECT_TRUE(set.Insert(0));
    EXPECT_FALSE(set.Insert(0));
    // Addresses share their low bits; hashes their high ones.
    for (uint64_t n = 1; n <= 20000; ++n) {
        // The two series cannot meet: n * 64 stays at or below 1280000, while n << 40 starts at
        // 2^40. With zero that makes 40001 different keys, enough to force growth.
        ASSERT_TRUE(set.Insert(n * 64));
        ASSERT_TRUE(set.Insert(n << 40));
    }
    // Inserting everything again must fail each time, which shows that no key was lost while the
    // set grew.
    for (uint64_t n = 1; n <= 20000; ++n) {
        ASSERT_FALSE(set.Insert(n * 64));
        ASSERT_FALSE(set.Insert(n << 40));
    }
    // Both keys tried next were present before, so they count as new only if Clear really empties
    // the set, zero included.
    set.Clear();
    EXPECT_TRUE(set.Insert(64));
    EXPECT_TRUE(set.Insert(0));
}
