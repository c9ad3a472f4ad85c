#pragma once
// CDataHolderLookupMap: finds the records of one column store by value. It keeps a 32-bit
// hash of each value's text (lower-cased unit by unit) with the chain of record keys that
// hold a value of that hash, never the texts: a find compares each candidate's current value,
// which also sorts out hash collisions. A removed record leaves -1 in its chain; the next key
// of that chain takes the place. A find drops from the chain it walks the keys of records
// that left the library (keys are never reused), so that a value whose records are made and
// removed again and again keeps a short chain.
// Values compare ignoring case, except file names: on Linux two names that differ only in case
// are two files.
// Thread: under the database lock.

#include <cstdint>
#include <span>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/WString.h"
#include "library/Forward.h"

class CDataHolderLookupMap {
public:
    CDataHolderLookupMap(HVDB* pDatabase, CDataHolder* pOwner);
    CDataHolderLookupMap(const CDataHolderLookupMap&) = delete;
    CDataHolderLookupMap& operator=(const CDataHolderLookupMap&) = delete;

    // Rebuilds the map from every record of the library.
    void Load();
    // A record's key with the hash of its value's text; no value: key -1.
    struct SKeyHash {
        int m_nKey = -1;
        uint32_t m_nHash = 0;
    };
    static SKeyHash HashOf(int nKey, const CWString& strText);

    // A build in steps: Clear sizes the empty map for that many records, then AddRecords adds
    // the stored values of its records (under the database lock), or AddHashes the hashes read
    // earlier (a map no reader sees yet needs no lock).
    void Clear(int nRecords);
    void AddRecords(std::span<CMediaFile* const> apRecords);
    void AddHashes(std::span<const SKeyHash> aHashes);
    // The key of the first record with that value whose saved flags share a bit with the
    // mask; -1 when none.
    int FindFirst(const CWString& strText, uint32_t nSavedMask) const;
    // FindFirst for each text, into the key of the same index: the memory of the finds ahead is
    // fetched while one find runs.
    void FindFirstOfEach(std::span<const CWString> aTexts, uint32_t nSavedMask, std::span<int> anKeys) const;
    // Empties the array, then adds the key of every record with that value that is a store
    // track (saved flag 0x8000), in chain order.
    void FindAll(const CWString& strText, CDynArray<int>& aKeys) const;
    // Nothing happens for an empty text or a null record.
    void AddRecord(CMediaFile* pRecord, const CWString& strText);
    void RemoveRecord(CMediaFile* pRecord, const CWString& strText);

    static uint32_t HashText(std::u16string_view svText);
    size_t GetMemoryBytes() const;

private:
    // The first key lives in the node; further keys in links {key, next link}.
    struct SChain {
        int m_nFirstKey = -1;
        int m_nFirstLink = -1;
        int m_nLastLink = -1;
    };
    struct SLink {
        int m_nKey;
        int m_nNext;
    };

    static constexpr int kLinkGrowBy = 65536;

    void AppendKey(uint32_t nHash, int nKey);
    int FindFirstInChain(CHashMap<uint32_t, SChain>::SNode* pNode, const CWString& strText, uint32_t nSavedMask) const;
    // The record of the key when it is in the library and holds the text; else null.
    CMediaFile* GetMatchingRecord(int nKey, const CWString& strText) const;
    void DropGoneKeys(SChain& chain) const;
    template <typename TVisit>
    void ForEachKey(SChain& chain, TVisit visit) const;

    HVDB* m_pDatabase;
    CDataHolder* m_pOwner;
    bool m_bExactCase;
    // Mutable: finds drop gone keys, under the database lock as every other use.
    mutable CHashMap<uint32_t, SChain> m_mapChains;
    mutable CDynArray<SLink> m_aLinks{kLinkGrowBy};
};
