// Arrays, lists, pools, buffers and ownership helpers of core.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "core/BlockAllocator.h"
#include "core/ByteBuffer.h"
#include "core/CoreHooks.h"
#include "core/DynArray.h"
#include "core/LinkedList.h"
#include "core/OwnedPtr.h"
#include "core/PtrArrays.h"
#include "core/RefCounted.h"
#include "core/ScopedLock.h"
#include "core/WString.h"
#include "support/HalvoraTest.h"

namespace {

// Counts live objects and deletions, so double deletes and leaks show.
struct SCounted {
    static inline int s_nLive = 0;
    static inline int s_nDestroyed = 0;
    static void ResetCounts()
    {
        s_nLive = 0;
        s_nDestroyed = 0;
    }

    // The default argument lets arrays and SetSize create elements without a value. Such elements
    // hold 0.
    explicit SCounted(int n = 0) : m_n(n) { ++s_nLive; }
    // Declaring a copy constructor suppresses the implicit move constructor, so moves by a
    // container also land here and are counted. Assignment leaves the counts alone because no
    // object begins or ends.
    SCounted(const SCounted& other) : m_n(other.m_n) { ++s_nLive; }
    SCounted& operator=(const SCounted&) = default;
    // Virtual, so that deleting an SDerivedCounted through a base pointer runs both destructors
    // and raises both counters.
    virtual ~SCounted()
    {
        --s_nLive;
        ++s_nDestroyed;
    }
    bool operator==(const SCounted& other) const { return m_n == other.m_n; }

    int m_n;
};

struct SDerivedCounted : SCounted {
    static inline int s_nDerivedDestroyed = 0;
    using SCounted::SCounted;
    ~SDerivedCounted() override { ++s_nDerivedDestroyed; }
};

class CCountedRef : public CRefCounted {
public:
    // Atomic because several threads may drop references at the same time in the tests below.
    static inline std::atomic<int> s_nDeleted{0};

protected:
    // Protected, so test code can't delete an instance directly or put one on the stack; it has to
    // go through the reference count.
    ~CCountedRef() override { ++s_nDeleted; }
};

// Reduces text elements to numbers for short comparisons. Elements must start with a number, since
// std::stoi throws otherwise.
std::vector<int> Values(const CDynArray<std::string>& a)
{
    std::vector<int> an;
    for (const auto& str : a)
        an.push_back(std::stoi(str));
    return an;
}

} // namespace

TEST(DynArray, CalcNewCapacityFollowsStepOrSharedPolicy)
{
    struct SCase {
        int nNeeded;
        int nGrowBy;
        int nExpected;
        const char* szWhy;
    };
    // A step of -1 picks the smallest shared step that fits; above 65536 it adds 65536, so 65537
    // becomes 131073. A set step always leaves room to spare: 10 needed by tens gives 10 * (10 /
    // 10 + 1) = 20, although 10 would fit. For 2147483000 the sum would pass the int range, so it
    // is clamped.
    const SCase kCases[] = {
        {1, -1, 4, "smallest shared step"},
        {4, -1, 4, "a step that fits exactly"},
        {5, -1, 64, "next shared step"},
        {1000, -1, 1024, "middle step"},
        {65536, -1, 65536, "largest step"},
        {65537, -1, 131073, "above the steps: needed + 65536"},
        {0, -1, 0, "nothing needed"},
        {10, 10, 20, "a set step: n * (needed / n + 1)"},
        {9, 10, 10, "a set step below one step"},
        {2147483000, -1, 2147483647, "clamped to the int range"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, CDynArray<int>::CalcNewCapacity(c.nNeeded, c.nGrowBy));
    }
}

TEST(DynArray, AddInsertAndRemoveKeepOrderAndClampIndexes)
{
    CDynArray<std::string> a;
    EXPECT_EQ(0, a.Add("1"));
    EXPECT_EQ(1, a.Add("2"));
    EXPECT_EQ(4, a.GetCapacity());
    // Indexes outside the array are clamped: -5 inserts at the front, and 100 with three elements
    // appends at index 3. The returned index is the one really used.
    EXPECT_EQ(0, a.InsertAt(-5, "0"));
    EXPECT_EQ(3, a.InsertAt(100, "3"));
    EXPECT_EQ(2, a.InsertAt(2, "9"));
    EXPECT_EQ((std::vector<int>{0, 1, 9, 2, 3}), Values(a));
    // The fifth element no longer fits the capacity of 4, so the next shared step applies.
    EXPECT_EQ(64, a.GetCapacity());

    a.RemoveAtOne(2);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Values(a));
    // A count past the end is cut to what is there. Below, a start past the end removes nothing.
    a.RemoveRange(1, 100);
    EXPECT_EQ((std::vector<int>{0}), Values(a));
    a.RemoveRange(5, 1);
    EXPECT_EQ(1, a.GetCount());

    a.RemoveAll();
    EXPECT_EQ(0, a.GetCount());
    // Removing all elements gives the storage back too, not just the count.
    EXPECT_EQ(0, a.GetCapacity());
}

TEST(DynArray, AddOfOwnElementSurvivesGrowth)
{
    CDynArray<std::string> a;
    // Four elements fill the first capacity exactly, so the next Add has to move the storage while
    // its argument still refers to the old one.
    for (int i = 0; i < 4; ++i) {
        std::string str = std::to_string(i);
        str += " and a text long enough to live on the heap";
        a.Add(str);
    }
    a.Add(a[0]); // the storage moves during this call
    // There is room now, so nothing is reallocated, but the elements shift while the argument
    // refers to one of them. The value has to be taken before the shift. Afterwards indexes 0, 1
    // and 5 hold the same text.
    a.InsertAt(0, a[4]);
    EXPECT_EQ(a[1], a[5]);
    EXPECT_EQ(a[0], a[1]);
}

TEST(DynArray, ElementsAreConstructedAndDestroyedExactlyOnce)
{
    // The counters are static and keep their values from earlier tests.
    SCounted::ResetCounts();
    {
        CDynArray<SCounted> a;
        for (int i = 0; i < 70; ++i) // crosses the 4 -> 64 -> 256 growth
            a.Add(SCounted(i));
        a.InsertAt(3, SCounted(100));
        // 70 added plus 1 inserted. The temporaries are gone by now, so a higher number would mean
        // elements left behind in old storage.
        EXPECT_EQ(71, SCounted::s_nLive);
        a.RemoveAtOne(0);
        a.RemoveRange(10, 5);
        // 71 - 1 - 5 = 65: removed elements must be destroyed at once, not when the array goes.
        EXPECT_EQ(65, SCounted::s_nLive);
        a.SetSize(2);
        EXPECT_EQ(2, SCounted::s_nLive);
        // Growing creates three default elements, which is why the last one holds 0.
        a.SetSize(5);
        EXPECT_EQ(5, SCounted::s_nLive);
        EXPECT_EQ(0, a[4].m_n);
        CDynArray<SCounted> b(a);
        // The copy has five elements of its own beside the five originals.
        EXPECT_EQ(10, SCounted::s_nLive);
    }
    EXPECT_EQ(0, SCounted::s_nLive);
}

TEST(DynArray, ReserveAndSetSize)
{
    CDynArray<int> a;
    // The second argument asks for exactly this capacity. Without it a need of 6 is rounded up to
    // 64 below, and a smaller request never shrinks the array.
    a.Reserve(5, true);
    EXPECT_EQ(5, a.GetCapacity());
    EXPECT_EQ(0, a.GetCount());
    a.Reserve(3);
    EXPECT_EQ(5, a.GetCapacity());
    a.Reserve(6);
    EXPECT_EQ(64, a.GetCapacity());

    a.SetSize(3);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(a.begin(), a.end()));

    // The constructor argument overrides the shared steps: one element would otherwise get a
    // capacity of 4.
    CDynArray<int> b(10);
    b.Add(1);
    EXPECT_EQ(10, b.GetCapacity());
}

TEST(DynArray, ContainsAndFind)
{
    CDynArray<int> a;
    for (int n : {5, 7, 5})
        a.Add(n);
    EXPECT_TRUE(a.Contains(7));
    EXPECT_FALSE(a.Contains(8));
    // With duplicates the first index is returned. The optional last argument of Find replaces -1
    // as the answer for a missing value.
    EXPECT_EQ(0, a.Find(5));
    EXPECT_EQ(-1, a.Find(8));
    EXPECT_EQ(42, a.Find(8, 42));
}

TEST(PtrOwningArray, DeletesEachElementExactlyOnce)
{
    SCounted::ResetCounts();
    SDerivedCounted::s_nDerivedDestroyed = 0;
    {
        CPtrOwningArray<SCounted> a;
        for (int i = 0; i < 5; ++i)
            a.Add(new SDerivedCounted(i));
        a.InsertAt(0, new SCounted(9));
        // After the insert the values are 9, 0, 1, 2, 3, 4, so this deletes the 1 and the 2 moves
        // to index 2.
        a.RemoveAt(2);
        EXPECT_EQ(1, SCounted::s_nDestroyed);
        EXPECT_EQ(5, a.GetCount());
        EXPECT_EQ(9, a[0]->m_n);
        EXPECT_EQ(2, a[2]->m_n);
        a.RemoveAll();
        EXPECT_EQ(6, SCounted::s_nDestroyed);
        a.Add(new SCounted(1));
    }
    EXPECT_EQ(0, SCounted::s_nLive);
    // One by RemoveAt, five by RemoveAll and one by the array's own destructor. Five of the seven
    // were derived objects.
    EXPECT_EQ(7, SCounted::s_nDestroyed);
    EXPECT_EQ(5, SDerivedCounted::s_nDerivedDestroyed);
}

TEST(PtrOwningArray, NotOwningLeavesElementsAlone)
{
    SCounted::ResetCounts();
    SCounted a1(1), a2(2);
    {
        // The elements live on the stack, so deleting them would be undefined. The count is read
        // while both are still alive.
        CPtrOwningArray<SCounted> a(EOwnership::NotOwned);
        a.Add(&a1);
        a.Add(&a2);
        a.RemoveAt(0);
    }
    EXPECT_EQ(0, SCounted::s_nDestroyed);
}

TEST(RefPtrArray, HoldsItsOwnReferences)
{
    CCountedRef::s_nDeleted = 0;
    // Adopt takes over the reference a new object starts with, so the count stays 1.
    auto sp = CRefPtr<CCountedRef>::Adopt(new CCountedRef);
    CRefPtrArray<CCountedRef> a;
    EXPECT_EQ(0, a.Add(sp.Get()));
    EXPECT_EQ(1, a.Add(sp));
    // One reference is held by sp and one by each of the two entries. Adding a raw pointer takes a
    // reference just as adding a smart pointer does.
    EXPECT_EQ(3, sp->GetRefCount());
    a.RemoveAt(0);
    EXPECT_EQ(2, sp->GetRefCount());
    a.RemoveAll();
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(1, sp->GetRefCount());
    a.Add(sp.Get());
    // The array now holds the last reference, so the object must live until RemoveAll.
    sp.Reset();
    EXPECT_EQ(0, CCountedRef::s_nDeleted);
    a.RemoveAll();
    EXPECT_EQ(1, CCountedRef::s_nDeleted);
}

TEST(LinkedList, AppendAndRemove)
{
    CLinkedList<int> list;
    // Clearing an empty list still reports success.
    EXPECT_EQ(1, list.RemoveAll());
    auto* p1 = list.Append(1);
    auto* p2 = list.Append(2);
    auto* p3 = list.Append(3);
    list.Append(4);
    EXPECT_EQ(4, list.GetCount());
    EXPECT_EQ(p1, list.GetHead());
    EXPECT_EQ(p2, p3->m_pPrev);

    // Null is refused with 0, while a removed node gives 1.
    EXPECT_EQ(0, list.Remove(nullptr));
    EXPECT_EQ(1, list.Remove(p1));
    EXPECT_EQ(p2, list.GetHead());
    EXPECT_EQ(nullptr, p2->m_pPrev);

    // The flag also removes the nodes behind the given one. Of the values 2, 3, 4 only 2 remains,
    // and it has to become the tail with no next node.
    EXPECT_EQ(1, list.Remove(p3, true));
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(p2, list.GetTail());
    EXPECT_EQ(nullptr, p2->m_pNext);

    EXPECT_EQ(1, list.RemoveAll());
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetHead());
    EXPECT_EQ(nullptr, list.GetTail());
}

TEST(LinkedList, FreesNodesButNotWhatValuesPointTo)
{
    SCounted::ResetCounts();
    SCounted target(7);
    {
        CLinkedList<SCounted*> list;
        // The same pointer is added twice on purpose: a list that deleted its targets would
        // destroy this stack object twice.
        list.Append(&target);
        list.Append(&target);
    }
    EXPECT_EQ(0, SCounted::s_nDestroyed);
    {
        CLinkedList<SCounted> list; // values held by value die with their nodes
        list.Append(SCounted(1));
        list.Append(SCounted(2));
    }
    // Only the stack object is left; both nodes' values and the temporaries they were copied from
    // are gone.
    EXPECT_EQ(1, SCounted::s_nLive);
}

TEST(LinkedList, RefusesAnotherListsNode)
{
    CLinkedList<int> a, b;
    auto* p = a.Append(1);
    b.Append(2);
    // In debug builds the statement runs in a child process, which must die with a matching
    // message. With NDEBUG it runs in this process instead, and the inner check demands a return
    // value of 0. Either way both lists must be unchanged afterwards.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(0, b.Remove(p)), "another list");
    EXPECT_EQ(1, a.GetCount());
    EXPECT_EQ(1, b.GetCount());
    EXPECT_EQ(p, a.GetHead());
}

TEST(BlockAllocator, CarvesAlignedPiecesFromBlocks)
{
    // 256 is the block size and 24 the item size, which is what Alloc without arguments hands out
    // below.
    auto sp = MakeRef<CBlockAllocator>(256, 24);
    struct SCase {
        size_t nBytes;
        size_t nAlign;
        const char* szWhy;
    };
    // The expected alignment is the largest power of two that divides the size, up to 16: 6 = 2 *
    // 3 gives 2, 48 = 16 * 3 gives 16, and 64 is capped at 16.
    const SCase kCases[] = {
        {1, 1, "a byte"},
        {6, 2, "a short text"},
        {24, 8, "a record of pointers"},
        {40, 8, "a 40-byte record"},
        {48, 16, "a size with 16 in it"},
        {3, 1, "odd bytes"},
        {64, 16, "capped at max_align_t"},
    };
    std::vector<std::pair<uintptr_t, size_t>> aPieces;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        void* p = sp->Alloc(c.nBytes);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.nAlign);
        std::memset(p, 0xAB, c.nBytes);
        aPieces.emplace_back(reinterpret_cast<uintptr_t>(p), c.nBytes);
    }
    void* pItem = sp->Alloc();
    ASSERT_NE(nullptr, pItem);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pItem) % 8);
    aPieces.emplace_back(reinterpret_cast<uintptr_t>(pItem), 24);

    // Pieces needn't come in address order, so they are sorted first. After that, comparing each
    // end with the next start is enough to find an overlap.
    std::sort(aPieces.begin(), aPieces.end());
    for (size_t i = 1; i < aPieces.size(); ++i)
        EXPECT_LE(aPieces[i - 1].first + aPieces[i - 1].second, aPieces[i].first) << "pieces overlap";
}

TEST(BlockAllocator, CopiesSourceAndServesLargePieces)
{
    auto sp = MakeRef<CBlockAllocator>(64);
    const char szText[] = "a text copied into the pool";
    auto* p = static_cast<char*>(sp->Alloc(szText, sizeof(szText)));
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ(szText, p);

    // A piece larger than a block gets its own block; the current one keeps carving.
    std::vector<char> aBig(1000, 'x');
    auto* pBig = static_cast<char*>(sp->Alloc(aBig.data(), aBig.size()));
    ASSERT_NE(nullptr, pBig);
    EXPECT_EQ(0, std::memcmp(aBig.data(), pBig, aBig.size()));
    auto* pNext = static_cast<char*>(sp->Alloc(4));
    // The text takes 27 characters plus its terminator, 28 bytes. As 28 is a multiple of 4, no
    // padding is needed, and the large piece in between must not have replaced the current block.
    EXPECT_EQ(p + 28, pNext); // right behind the text, aligned to 4
    EXPECT_STREQ(szText, p);

    // Reserving little doesn't limit later requests: 64 bytes are still served. After FreeAll the
    // earlier pointers are invalid, but the allocator can be used again.
    ASSERT_TRUE(sp->ReserveBlock(10));
    EXPECT_NE(nullptr, sp->Alloc(64));
    sp->FreeAll();
    EXPECT_NE(nullptr, sp->Alloc(8));
}

TEST(BlockAllocator, SharedPoolLivesWhileAnyHolderDoes)
{
    auto sp = MakeRef<CBlockAllocator>(4096);
    CRefPtr<CBlockAllocator> spOther = sp;
    auto* p = static_cast<int*>(sp->Alloc(sizeof(int)));
    *p = 42;
    // Dropping one holder must not free the pool, because the int lives in the pool's own memory
    // and is read next.
    sp.Reset();
    EXPECT_EQ(42, *p);
    EXPECT_EQ(1, spOther->GetRefCount());
}

TEST(ByteBuffer, AppendGrowsByStepAndZeroes)
{
    CByteBuffer buffer;
    const uint8_t ab[] = {1, 2, 3};
    // The arguments are growth step, source and length. From an empty buffer, 0 + 100 exceeds the
    // 3 bytes needed, so the step sets the capacity.
    uint8_t* p = buffer.Append(100, ab, 3);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(3u, buffer.GetLength());
    EXPECT_EQ(100u, buffer.GetCapacity());

    // The need is 3 + 200 = 203 against 100 + 10 = 110. Growth may move the storage, so the
    // returned pointer replaces the old one. There is no source here; the last argument asks for
    // zeroes.
    p = buffer.Append(10, nullptr, 200, true);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(buffer.GetData() + 3, p);
    EXPECT_EQ(203u, buffer.GetCapacity()); // the need beats old + step
    EXPECT_TRUE(std::all_of(p, p + 200, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(2, buffer.GetData()[1]);

    // Shrinking and growing again must not bring back the 3 that was stored at index 2.
    ASSERT_TRUE(buffer.SetLength(1));
    ASSERT_TRUE(buffer.SetLength(3));
    EXPECT_EQ(0, buffer.GetData()[2]); // grown bytes are zero, not the old ones

    buffer.Clear();
    EXPECT_EQ(0u, buffer.GetLength());
    EXPECT_EQ(0u, buffer.GetCapacity());
}

TEST(ByteBuffer, FindPattern)
{
    CByteBuffer buffer;
    const char sz[] = "abcabcd";
    (void)buffer.Append(0, sz, 7);
    struct SCase {
        const char* szPattern;
        size_t nStart;
        int64_t nExpected;
        const char* szWhy;
    };
    // The start may equal the length of 7, where an empty pattern still matches, but not exceed
    // it. For "cd" from index 6 only the "d" is left, so there is no match.
    const SCase kCases[] = {
        {"abc", 0, 0, "at the start"},
        {"abc", 1, 3, "from a later start"},
        {"abcd", 0, 3, "at the end"},
        {"cd", 6, -1, "runs past the end"},
        {"x", 0, -1, "absent"},
        {"", 7, 7, "empty pattern at the end"},
        {"", 8, -1, "start past the end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, buffer.Find(c.szPattern, std::strlen(c.szPattern), c.nStart));
    }
}

TEST(ByteBuffer, DecodeBase64ReplacesContentsOrKeepsThem)
{
    CByteBuffer buffer;
    ASSERT_TRUE(buffer.DecodeBase64(u"aGVsbG8=").IsOk());
    ASSERT_EQ(5u, buffer.GetLength());
    EXPECT_EQ(0, std::memcmp("hello", buffer.GetData(), 5));

    // An asterisk is not in the Base64 alphabet. The old contents must survive, so the buffer
    // can't be overwritten before the whole text has proved valid.
    EXPECT_FALSE(buffer.DecodeBase64(u"a*b=").IsOk());
    ASSERT_EQ(5u, buffer.GetLength());
    EXPECT_EQ(0, std::memcmp("hello", buffer.GetData(), 5));
}

class ByteBufferFileTest : public CHalvoraTest {
protected:
    CWString PathOf(const char* szName) const { return CWString::FromUtf8((HomePath() / szName).string()); }
    // Counts direct entries of the home folder, so a leftover temporary file shows as an extra
    // one.
    size_t FilesInHome() const { return size_t(std::distance(std::filesystem::directory_iterator(HomePath()), {})); }
};

TEST_F(ByteBufferFileTest, SaveThenLoadRoundTrips)
{
    CByteBuffer buffer;
    std::vector<uint8_t> aBytes(200000);
    for (size_t i = 0; i < aBytes.size(); ++i)
        aBytes[i] = uint8_t(i * 7);
    (void)buffer.Append(0, aBytes.data(), aBytes.size());
    ASSERT_TRUE(buffer.SaveToFile(PathOf("data.bin")).IsOk());

    CByteBuffer loaded;
    ASSERT_TRUE(loaded.LoadFromFileOrUrl(PathOf("data.bin")));
    ASSERT_EQ(aBytes.size(), loaded.GetLength());
    EXPECT_EQ(0, std::memcmp(aBytes.data(), loaded.GetData(), aBytes.size()));
    EXPECT_EQ(1u, FilesInHome()) << "no temporary file is left";
}

TEST_F(ByteBufferFileTest, SaveReplacesWholeFileAndKeepsItsMode)
{
    const auto path = HomePath() / "old.txt";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before its mode is changed and it is replaced.
    std::ofstream(path) << "a much longer old content than the new one";
    ::chmod(path.c_str(), 0640);

    CByteBuffer buffer;
    (void)buffer.Append(0, "new", 3);
    ASSERT_TRUE(buffer.SaveToFile(PathOf("old.txt")).IsOk());
    EXPECT_EQ(3u, std::filesystem::file_size(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // The mask drops the file type bits. 0640 differs from the 0644 that a common umask gives new
    // files, so a replacement with default rights would be noticed.
    EXPECT_EQ(0640u, st.st_mode & 0777);
    EXPECT_EQ(1u, FilesInHome());
}

TEST_F(ByteBufferFileTest, FailuresLeaveNoFilesAndAnEmptyBuffer)
{
    CByteBuffer buffer;
    (void)buffer.Append(0, "abc", 3);
    EXPECT_FALSE(buffer.SaveToFile(PathOf("missing/folder/file.bin")).IsOk());
    EXPECT_FALSE(buffer.SaveToFile(CWString::FromUtf8(HomePath().string())).IsOk()) << "a folder";
    // Missing parent folders must not be created, and neither failed save may leave a partial
    // file.
    EXPECT_EQ(0u, FilesInHome());

    EXPECT_FALSE(buffer.LoadFromFileOrUrl(PathOf("absent.bin")));
    // A failed load empties the buffer, unlike a failed Base64 decode, which keeps the old bytes.
    EXPECT_EQ(0u, buffer.GetLength());
    EXPECT_FALSE(buffer.LoadFromFileOrUrl(CWString::FromUtf8(HomePath().string())));
}

TEST_F(ByteBufferFileTest, EmptyFileLoadsAsEmpty)
{
    std::ofstream(HomePath() / "empty.bin");
    CByteBuffer buffer;
    (void)buffer.Append(0, "abc", 3);
    // An empty file counts as success, and the three old bytes must still go.
    EXPECT_TRUE(buffer.LoadFromFileOrUrl(PathOf("empty.bin")));
    EXPECT_EQ(0u, buffer.GetLength());
}

TEST(ByteBuffer, UrlsGoThroughTheHook)
{
    // Starts from a copy of the current hooks so that only the URL loader changes.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnLoadUrl = [](const CWString& strUrl, CByteBuffer& buffer) {
        if (strUrl != CWString(u"http://example.test/a"))
            return false;
        return buffer.Append(0, "page", 4) != nullptr;
    };
    InstallCoreHooks(hooks);
    CByteBuffer buffer;
    EXPECT_TRUE(buffer.LoadFromFileOrUrl(u"http://example.test/a"));
    EXPECT_EQ(4u, buffer.GetLength());
    EXPECT_FALSE(buffer.LoadFromFileOrUrl(u"http://example.test/b"));
    // The "page" bytes of the first load must not remain after the second one fails.
    EXPECT_EQ(0u, buffer.GetLength());
    // Hooks are global, so they are restored before the test ends; the checks above are non-fatal
    // and can't skip this. Afterwards the same URL fails to load.
    ResetCoreHooks();
    EXPECT_FALSE(buffer.LoadFromFileOrUrl(u"http://example.test/a"));
}

TEST(RefCounted, ThreadsReleasingSharedObjectDeleteItOnce)
{
    CCountedRef::s_nDeleted = 0;
    constexpr int kRounds = 50;
    constexpr int kThreads = 8;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        auto sp = CRefPtr<CCountedRef>::Adopt(new CCountedRef);
        std::vector<std::thread> aThreads;
        for (int i = 0; i < kThreads; ++i) {
            // The copy is captured on the main thread, before sp is reset below. Each thread
            // therefore works on its own pointer, and only the reference count is shared; mutable
            // allows it to reset its copy.
            aThreads.emplace_back([spMine = sp]() mutable {
                for (int j = 0; j < 50; ++j) {
                    CRefPtr<CCountedRef> spCopy = spMine;
                    spCopy.Reset();
                }
                spMine.Reset();
            });
        }
        // Released while the threads may still run, so the last reference can be dropped by any of
        // them.
        sp.Reset();
        for (auto& thread : aThreads)
            thread.join();
        // Read after all joins, so one deletion per round must have happened: a smaller number is
        // a leak, a larger one a double delete.
        ASSERT_EQ(nRound + 1, CCountedRef::s_nDeleted);
    }
}

TEST(RefCounted, AdoptAndShareCountDifferently)
{
    CCountedRef::s_nDeleted = 0;
    auto* p = new CCountedRef;
    {
        // Share adds a reference that goes with the scope, while Adopt below takes over the
        // existing one without adding. Sharing there too would leave the first reference
        // unreleased.
        auto spShared = CRefPtr<CCountedRef>::Share(p);
        EXPECT_EQ(2, p->GetRefCount());
    }
    EXPECT_EQ(1, p->GetRefCount());
    auto spAdopted = CRefPtr<CCountedRef>::Adopt(p);
    EXPECT_EQ(1, p->GetRefCount());
    // Releasing null is allowed and does nothing.
    CRefCounted::Release(nullptr);
    spAdopted.Reset();
    EXPECT_EQ(1, CCountedRef::s_nDeleted);
}

TEST(OwnedPtr, DeletesOnlyWhatItOwns)
{
    SCounted::ResetCounts();
    SCounted local(1);
    {
        COwnedPtr<SCounted> sp;
        // The two flags say whether the object is owned and whether it is an array. This one is on
        // the stack, so replacing it below must not delete it.
        sp.Attach(&local, false, false);
        EXPECT_FALSE(sp.IsOwned());
        sp.Reset(new SCounted(2));
        EXPECT_EQ(0, SCounted::s_nDestroyed);
        EXPECT_TRUE(sp.IsOwned());
        SCounted* pSame = sp.Get();
        sp.Reset(pSame); // the same object: kept alive
        EXPECT_EQ(0, SCounted::s_nDestroyed);
        EXPECT_EQ(2, sp->m_n);
        // Replacing the owned object destroys it, giving 1. The three array elements follow at the
        // end of the scope and need delete[], which is why the array flag must be right.
        sp.Attach(new SCounted[3], true, true);
        EXPECT_EQ(1, SCounted::s_nDestroyed);
        EXPECT_TRUE(sp.IsArray());
    }
    EXPECT_EQ(4, SCounted::s_nDestroyed);
    EXPECT_EQ(1, SCounted::s_nLive);
}

TEST(ScopedLock, ReentersOnOneThreadAndExcludesOthers)
{
    CCriticalSection cs;
    CScopedLock lock(cs);
    {
        CScopedLock again(cs);
        // Starts as true so that the check fails if the thread never stores a result.
        bool bOtherGotIt = true;
        // The attempt needs another thread because the owner could simply lock again. Joining at
        // once makes the flag readable, and a lock gained by mistake is given back before the
        // thread ends.
        std::thread([&] {
            bOtherGotIt = cs.TryLock();
            if (bOtherGotIt)
                cs.Unlock();
        }).join();
        EXPECT_FALSE(bOtherGotIt);
    }
}
