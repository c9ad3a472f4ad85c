#pragma once
// The chained hash table of the program, and its integer-keyed maps.
//
// Order rules (saved texts show the iteration order, so they are exact):
// - Ruling: a table made for 1 expected entry has 7 buckets. After an insert, when
//   count > 2 * buckets + 2, it rehashes to 2^k - 1 buckets for the smallest 2^k >= 8
//   with 2^k > count; Rehash(n) uses the same rule with n (never fewer than the count needs).
// - Ruling: a new node goes at the end of its bucket's chain; a rehash walks the old
//   table in iteration order and appends, so the order follows from the insertion sequence.
// - Iteration goes bucket by bucket, then along the chain; the end is {-1, null}.
// - RemoveAll frees every node but keeps the bucket count.
// - Ruling: an integer key's bucket is its low 32 bits mod the bucket count (both
//   halves of a 64-bit key are compared); a pointer key hashes as the low 32 bits of its value.
// Nodes come from a pool whose blocks grow from a few nodes to 64 KB, so a small map
// stays small; removed nodes are reused. An owning table deletes a pointer value when
// its entry is removed, replaced or the table is destroyed.
// Thread: the owner's.

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/BlockAllocator.h"
#include "core/OwnedPtr.h"
#include "core/RefCounted.h"
#include "core/WString.h"

template <typename TKey>
struct SHashKeyTraits;

template <std::integral TKey>
struct SHashKeyTraits<TKey> {
    static uint32_t Hash(TKey key) { return uint32_t(uint64_t(key)); }
    static bool Equal(TKey a, TKey b) { return a == b; }
};

template <typename TKey>
    requires std::is_pointer_v<TKey>
struct SHashKeyTraits<TKey> {
    static uint32_t Hash(TKey key) { return uint32_t(reinterpret_cast<uintptr_t>(key)); }
    static bool Equal(TKey a, TKey b) { return a == b; }
};

template <typename TKey, typename TValue, typename TTraits = SHashKeyTraits<TKey>>
class CHashTable {
public:
    struct SNode {
        SNode* m_pNext;
        TKey m_key;
        TValue m_value;
    };

    struct SPosition {
        int m_nBucket = -1;
        SNode* m_pNode = nullptr;
        bool IsEnd() const { return m_pNode == nullptr; }
    };

    // Only pointers to objects that may be deleted from outside can be owned.
    static constexpr bool kCanDeleteValues = std::is_pointer_v<TValue> &&
                                             std::is_destructible_v<std::remove_pointer_t<TValue>>;

    explicit CHashTable(int nExpected = 1, EOwnership eOwnership = EOwnership::NotOwned)
        : m_nBuckets(BucketsFor(nExpected)), m_eOwnership(eOwnership)
    {
        assert((kCanDeleteValues || eOwnership == EOwnership::NotOwned) && "these values cannot be owned");
    }
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;
    CHashTable(CHashTable&& other) noexcept { Swap(other); }
    CHashTable& operator=(CHashTable&& other) noexcept
    {
        if (this != &other) {
            CHashTable old(std::move(other));
            Swap(old);
        }
        return *this;
    }
    ~CHashTable() { RemoveAll(); }

    void Swap(CHashTable& other) noexcept
    {
        std::swap(m_apBuckets, other.m_apBuckets);
        std::swap(m_nBuckets, other.m_nBuckets);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_eOwnership, other.m_eOwnership);
        std::swap(m_pool, other.m_pool);
    }

    // 2^k - 1 for the smallest 2^k >= 8 with 2^k > nCount.
    static int BucketsFor(int nCount)
    {
        int nPower = 8;
        while (nPower <= nCount && nPower < (1 << 30))
            nPower <<= 1;
        return nPower - 1;
    }

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    int GetBucketCount() const { return m_nBuckets; }
    bool OwnsValues() const { return m_eOwnership == EOwnership::Owned; }

    SNode* Find(const TKey& key) const
    {
        if (!m_apBuckets)
            return nullptr;
        for (SNode* p = m_apBuckets[BucketOf(key)]; p; p = p->m_pNext) {
            if (TTraits::Equal(p->m_key, key))
                return p;
        }
        return nullptr;
    }
    bool Contains(const TKey& key) const { return Find(key) != nullptr; }
    // For a run of finds: a find some keys ahead fetches the key's bucket, one a few keys
    // nearer (the bucket there by then) its first node.
    void PrefetchBucket(const TKey& key) const
    {
        if (m_apBuckets)
            __builtin_prefetch(&m_apBuckets[BucketOf(key)]);
    }
    void PrefetchFirstNode(const TKey& key) const
    {
        if (m_apBuckets)
            __builtin_prefetch(m_apBuckets[BucketOf(key)]);
    }

    // The key's node, added with a value-initialised value when absent.
    SNode* GetOrAdd(const TKey& key, bool* pbNew = nullptr)
    {
        if (SNode* p = Find(key)) {
            if (pbNew)
                *pbNew = false;
            return p;
        }
        if (pbNew)
            *pbNew = true;
        return AddNew(key);
    }

    // Stores the value under the key; a replaced value is released (deleted when owned).
    SNode* SetAt(const TKey& key, TValue value)
    {
        bool bNew = false;
        SNode* p = GetOrAdd(key, &bNew);
        TValue old = std::exchange(p->m_value, std::move(value));
        if (!bNew && !SameObject(old, p->m_value))
            DeleteIfOwned(old);
        return p;
    }

    // False when the key is absent.
    bool RemoveKey(const TKey& key)
    {
        if (!m_apBuckets)
            return false;
        SNode** ppLink = &m_apBuckets[BucketOf(key)];
        for (; *ppLink; ppLink = &(*ppLink)->m_pNext) {
            SNode* p = *ppLink;
            if (!TTraits::Equal(p->m_key, key))
                continue;
            *ppLink = p->m_pNext;
            --m_nCount;
            TValue value = std::move(p->m_value);
            m_pool.Free(p);
            DeleteIfOwned(value);
            return true;
        }
        return false;
    }

    // Frees every node (deleting owned values); the bucket count stays. The table is
    // empty before any value is deleted, so a destructor that looks back sees it empty.
    void RemoveAll()
    {
        std::unique_ptr<SNode*[]> apBuckets = std::move(m_apBuckets);
        SNodePool pool = std::move(m_pool);
        const int nCount = std::exchange(m_nCount, 0);
        if (!apBuckets || nCount == 0)
            return;
        for (int i = 0; i < m_nBuckets; ++i) {
            for (SNode* p = apBuckets[i]; p;) {
                SNode* pNext = p->m_pNext;
                TValue value = std::move(p->m_value);
                std::destroy_at(p);
                DeleteIfOwned(value);
                p = pNext;
            }
        }
    }

    // Releases every value (pointers to reference-counted objects), then removes all nodes.
    void ReleaseRefCountedValues() requires std::is_pointer_v<TValue>
    {
        for (SPosition pos = GetStartPosition(); !pos.IsEnd();) {
            SNode* p = GetNextPosition(pos);
            if (auto* pValue = std::exchange(p->m_value, nullptr))
                pValue->Release();
        }
        RemoveAll();
    }

    // Rebuilds the bucket table for nExpected entries (at least the current count).
    void Rehash(int nExpected) { RehashTo(BucketsFor(std::max(nExpected, m_nCount))); }

    // Sizes an empty table as nCount inserts into a new one would have grown it, so that
    // entries loaded in a saved order come back in that same order.
    void PresizeForInserts(int nCount)
    {
        assert(m_nCount == 0 && "PresizeForInserts on a table with entries");
        if (m_nCount != 0)
            return;
        int nBuckets = BucketsFor(1);
        while (nCount > 2 * nBuckets + 2 && nBuckets < (1 << 29))
            nBuckets = BucketsFor(2 * nBuckets + 3);
        RehashTo(nBuckets);
    }

    SPosition GetStartPosition() const
    {
        SPosition pos;
        pos.m_nBucket = 0;
        SeekFrom(pos);
        return pos;
    }
    // Returns the node at pos and moves pos on; removing that node afterwards is safe.
    SNode* GetNextPosition(SPosition& pos) const
    {
        SNode* p = pos.m_pNode;
        if (!p)
            return nullptr;
        if (p->m_pNext) {
            pos.m_pNode = p->m_pNext;
            return p;
        }
        ++pos.m_nBucket;
        SeekFrom(pos);
        return p;
    }

    class CIterator {
    public:
        CIterator(const CHashTable* pTable, SPosition pos) : m_pTable(pTable), m_pos(pos) {}
        SNode& operator*() const { return *m_pos.m_pNode; }
        SNode* operator->() const { return m_pos.m_pNode; }
        CIterator& operator++()
        {
            m_pTable->GetNextPosition(m_pos);
            return *this;
        }
        bool operator==(const CIterator& other) const { return m_pos.m_pNode == other.m_pos.m_pNode; }

    private:
        const CHashTable* m_pTable;
        SPosition m_pos;
    };
    CIterator begin() const { return CIterator(this, GetStartPosition()); }
    CIterator end() const { return CIterator(this, SPosition{}); }

private:
    // Free list over a CBlockAllocator whose blocks double up to 64 KB.
    class SNodePool {
    public:
        SNodePool() = default;
        SNodePool(SNodePool&& other) noexcept { Swap(other); }
        SNodePool& operator=(SNodePool&& other) noexcept
        {
            SNodePool old(std::move(other));
            Swap(old);
            return *this;
        }
        void Swap(SNodePool& other) noexcept
        {
            m_spAllocator.Swap(other.m_spAllocator);
            std::swap(m_pFree, other.m_pFree);
            std::swap(m_nLeftInBlock, other.m_nLeftInBlock);
            std::swap(m_nBlockNodes, other.m_nBlockNodes);
        }

        void* Alloc()
        {
            if (m_pFree) {
                void* p = m_pFree;
                m_pFree = *static_cast<void**>(p);
                return p;
            }
            if (m_nLeftInBlock == 0)
                NewBlock();
            void* p = m_spAllocator->Alloc();
            if (!p)
                throw std::bad_alloc();
            --m_nLeftInBlock;
            return p;
        }
        void Free(SNode* p)
        {
            std::destroy_at(p);
            // The free storage holds the link of the free list.
            m_pFree = ::new (static_cast<void*>(p)) void*(m_pFree);
        }

    private:
        static constexpr int kMaxBlockBytes = 65536;
        static constexpr int kFirstBlockNodes = 8;

        void NewBlock()
        {
            if (!m_spAllocator)
                m_spAllocator = MakeRef<CBlockAllocator>(sizeof(SNode), sizeof(SNode));
            const int nMaxNodes = std::max<int>(1, kMaxBlockBytes / int(sizeof(SNode)));
            m_nBlockNodes = m_nBlockNodes == 0 ? kFirstBlockNodes : std::min(2 * m_nBlockNodes, nMaxNodes);
            // Nodes pack without padding: a piece's alignment divides its size.
            if (!m_spAllocator->ReserveBlock(size_t(m_nBlockNodes) * sizeof(SNode)))
                throw std::bad_alloc();
            m_nLeftInBlock = m_nBlockNodes;
        }

        CRefPtr<CBlockAllocator> m_spAllocator;
        void* m_pFree = nullptr;
        int m_nLeftInBlock = 0;
        int m_nBlockNodes = 0;
    };

    uint32_t BucketOf(const TKey& key) const { return TTraits::Hash(key) % uint32_t(m_nBuckets); }

    SNode* AddNew(const TKey& key)
    {
        if (!m_apBuckets)
            m_apBuckets = std::make_unique<SNode*[]>(size_t(m_nBuckets));
        SNode* pNode = ::new (m_pool.Alloc()) SNode{nullptr, key, TValue{}};
        SNode** ppLink = &m_apBuckets[BucketOf(key)];
        while (*ppLink)
            ppLink = &(*ppLink)->m_pNext;
        *ppLink = pNode;
        ++m_nCount;
        if (m_nCount > 2 * m_nBuckets + 2)
            RehashTo(BucketsFor(m_nCount));
        return pNode;
    }

    void RehashTo(int nBuckets)
    {
        if (nBuckets == m_nBuckets)
            return;
        if (!m_apBuckets) {
            m_nBuckets = nBuckets;
            return;
        }
        auto apNew = std::make_unique<SNode*[]>(size_t(nBuckets));
        auto apTails = std::make_unique<SNode*[]>(size_t(nBuckets));
        const int nOld = std::exchange(m_nBuckets, nBuckets);
        for (int i = 0; i < nOld; ++i) {
            for (SNode* p = m_apBuckets[i]; p;) {
                SNode* pNext = p->m_pNext;
                const uint32_t nBucket = BucketOf(p->m_key);
                p->m_pNext = nullptr;
                if (apTails[nBucket])
                    apTails[nBucket]->m_pNext = p;
                else
                    apNew[nBucket] = p;
                apTails[nBucket] = p;
                p = pNext;
            }
        }
        m_apBuckets = std::move(apNew);
    }

    void SeekFrom(SPosition& pos) const
    {
        for (; m_apBuckets && pos.m_nBucket < m_nBuckets; ++pos.m_nBucket) {
            if (SNode* p = m_apBuckets[pos.m_nBucket]) {
                pos.m_pNode = p;
                return;
            }
        }
        pos = SPosition{};
    }

    static bool SameObject(const TValue& a, const TValue& b)
    {
        if constexpr (std::is_pointer_v<TValue>)
            return a == b;
        else
            return false;
    }

    void DeleteIfOwned(TValue& value)
    {
        if constexpr (kCanDeleteValues) {
            if (OwnsValues())
                delete value;
        }
    }

    std::unique_ptr<SNode*[]> m_apBuckets;
    int m_nBuckets = 7;
    int m_nCount = 0;
    EOwnership m_eOwnership = EOwnership::NotOwned;
    SNodePool m_pool;
};

// Integer (32- or 64-bit) or pointer keys. Also serves as a set of keys.
template <typename TKey, typename TValue = uintptr_t>
class CHashMap : public CHashTable<TKey, TValue> {
    using CBase = CHashTable<TKey, TValue>;

public:
    using CBase::CBase;
    using typename CBase::SNode;

    SNode* FindIntKey(TKey key) const { return this->Find(key); }
    SNode* GetOrAddIntKey(TKey key, bool* pbNew = nullptr) { return this->GetOrAdd(key, pbNew); }
    SNode* SetAtIntKey(TKey key, TValue value) { return this->SetAt(key, std::move(value)); }
};

// Pointer-size integer keys to objects; when it owns them (the default) it deletes an
// object whose entry is removed or replaced, and all of them with the map.
template <typename T>
class CIntToObjectMap : public CHashTable<intptr_t, T*> {
    using CBase = CHashTable<intptr_t, T*>;

public:
    explicit CIntToObjectMap(EOwnership eOwnership = EOwnership::Owned, int nExpected = 1)
        : CBase(nExpected, eOwnership)
    {
    }
};

// Pointer-size integer keys to texts; a new entry's value is the empty text.
class CIntToStringMap : public CHashTable<intptr_t, CWString> {
public:
    using CHashTable::CHashTable;
};
