#pragma once
// CHashSet64: a set of 64-bit keys (hashes, addresses) with open addressing, for sets of a
// million entries where a chained table's nodes cost a cache miss each along the chain: a
// lookup here costs about one. It keeps no order and never shrinks.
// Thread: the owner's.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CHashSet64 {
public:
    explicit CHashSet64(size_t nExpected = 0) { Reserve(nExpected); }

    // True when the key was not in the set before.
    bool Insert(uint64_t nKey)
    {
        if (nKey == 0) {
            const bool bNew = !m_bHasZero;
            m_bHasZero = true;
            return bNew;
        }
        if ((m_nCount + 1) * 2 > m_aSlots.size())
            Grow(m_aSlots.size() * 2);
        if (!Place(m_aSlots, nKey))
            return false;
        ++m_nCount;
        return true;
    }

    // Room for nExpected keys without growing.
    void Reserve(size_t nExpected)
    {
        size_t nSlots = kMinSlots;
        while (nSlots < nExpected * 2)
            nSlots *= 2;
        if (nSlots > m_aSlots.size())
            Grow(nSlots);
    }

    void Clear()
    {
        m_aSlots.assign(m_aSlots.size(), 0);
        m_nCount = 0;
        m_bHasZero = false;
    }

private:
    static constexpr size_t kMinSlots = 16;

    // Addresses are aligned and hashes may share low bits; the slot is taken from the low bits,
    // so every bit of the key must reach them. (A multiply alone carries only upwards: keys whose
    // low 40 bits were zero all fell on one slot and a run of them grew quadratically.)
    static size_t Spread(uint64_t nKey)
    {
        nKey ^= nKey >> 33;
        nKey *= 0xFF51AFD7ED558CCDull;
        nKey ^= nKey >> 33;
        nKey *= 0xC4CEB9FE1A85EC53ull;
        return size_t(nKey ^ (nKey >> 33));
    }

    // False when the key was there already.
    static bool Place(std::vector<uint64_t>& aSlots, uint64_t nKey)
    {
        const size_t nMask = aSlots.size() - 1;
        for (size_t i = Spread(nKey) & nMask;; i = (i + 1) & nMask) {
            if (aSlots[i] == nKey)
                return false;
            if (aSlots[i] == 0) {
                aSlots[i] = nKey;
                return true;
            }
        }
    }

    void Grow(size_t nSlots)
    {
        std::vector<uint64_t> aSlots(std::max(nSlots, kMinSlots), 0);
        for (uint64_t nKey : m_aSlots)
            if (nKey != 0)
                Place(aSlots, nKey);
        m_aSlots.swap(aSlots);
    }

    std::vector<uint64_t> m_aSlots = std::vector<uint64_t>(kMinSlots, 0);
    size_t m_nCount = 0;
    bool m_bHasZero = false;
};
