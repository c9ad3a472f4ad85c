/*
 * Finds media records by the text of one field, using a hash map from case-folded text hash to a
 * chain of record keys. A chain keeps its first key in the map node and further keys as
 * index-linked entries in one shared array, with -1 marking a vacant key or the end of the links.
 * Adding and removing only touch the chain for the given text. Lookups first unlink dead keys from
 * the chain, then compare each remaining record's current text, because a hash match alone proves
 * nothing.
 */
#include "library/storage/LookupMap.h"

#include <cassert>
#include <vector>

#include "core/CharCase.h"
#include "core/Stopwatch.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

// pOwner is dereferenced here, so it must already be valid; the case mode is read once and then
// used for every text comparison.
CDataHolderLookupMap::CDataHolderLookupMap(HVDB* pDatabase, CDataHolder* pOwner)
    : m_pDatabase(pDatabase), m_pOwner(pOwner), m_bExactCase(pOwner->IsFilenameStore())
{
}

// Units are folded before hashing so that one chain serves both exact and case-insensitive
// comparison: "Ab" and "ab" both give 97 * 33 + 98 = 3299. Overflow simply wraps, as the
// arithmetic is unsigned.
uint32_t CDataHolderLookupMap::HashText(std::u16string_view svText)
{
    uint32_t nHash = 0;
    for (char16_t ch : svText)
        nHash = nHash * 33 + ToLowerUnit(ch);
    return nHash;
}

void CDataHolderLookupMap::Load()
{
    CStopwatch stopwatch;
    CMediaFileMap* pFileMap = m_pDatabase->GetFileMap();
    Clear(pFileMap->GetCount());
    CDynArray<CMediaFile*> aRecords;
    pFileMap->GetAllFiles(aRecords, UINT32_MAX);
    AddRecords(std::span<CMediaFile* const>(aRecords.GetData(), size_t(aRecords.GetCount())));
    LogLine(eLogDatabase, u"CDataHolderLookupMap::Load", u"Field: %s; Elapsed ms: %.3f; Data bytes: %d",
            m_pOwner->GetFieldName(), stopwatch.ElapsedMs(), int(GetMemoryBytes()));
}

void CDataHolderLookupMap::Clear(int nRecords)
{
    m_mapChains.RemoveAll();
    m_aLinks.RemoveAll();
    // Sizing the map for the expected record count up front spares repeated rehashing while Load
    // fills it.
    m_mapChains.Rehash(nRecords);
}

void CDataHolderLookupMap::AddRecords(std::span<CMediaFile* const> apRecords)
{
    CWString strText;
    for (CMediaFile* pRecord : apRecords) {
        if (m_pOwner->GetStoredText(pRecord, &strText) && strText.IsNotEmpty())
            AppendKey(HashText(strText.View()), pRecord->GetKey());
    }
}

// Appends at the tail, so keys stay in the order they were added. Starting with no links, keys 5,
// 7 and 9 under one hash put 5 in the node, 7 in link 0 and 9 in link 1. Duplicates are not
// checked.
void CDataHolderLookupMap::AppendKey(uint32_t nHash, int nKey)
{
    SChain& chain = m_mapChains.GetOrAdd(nHash)->m_value;
    int& nLastKey = chain.m_nLastLink < 0 ? chain.m_nFirstKey : m_aLinks[chain.m_nLastLink].m_nKey;
    // A vacant tail slot, in a new chain or left by RemoveRecord, is refilled instead of growing
    // the array.
    if (nLastKey == -1) {
        nLastKey = nKey;
        return;
    }
    const int nLink = m_aLinks.Add(SLink{nKey, -1});
    if (chain.m_nLastLink < 0)
        chain.m_nFirstLink = nLink;
    else
        m_aLinks[chain.m_nLastLink].m_nNext = nLink;
    chain.m_nLastLink = nLink;
}

// Uses no map state, so hashing can be done apart from insertion; AddHashes skips entries whose
// key is -1.
CDataHolderLookupMap::SKeyHash CDataHolderLookupMap::HashOf(int nKey, const CWString& strText)
{
    return strText.IsEmpty() ? SKeyHash() : SKeyHash{nKey, HashText(strText.View())};
}

void CDataHolderLookupMap::AddHashes(std::span<const SKeyHash> aHashes)
{
    for (const SKeyHash& hashed : aHashes) {
        if (hashed.m_nKey != -1)
            AppendKey(hashed.m_nHash, hashed.m_nKey);
    }
}

void CDataHolderLookupMap::AddRecord(CMediaFile* pRecord, const CWString& strText)
{
    if (pRecord && strText.IsNotEmpty())
        AppendKey(HashText(strText.View()), pRecord->GetKey());
}

// strText must be the text the record was added under, since it selects the chain. Keys are only
// blanked to -1; the links stay in place until a lookup visits the chain.
void CDataHolderLookupMap::RemoveRecord(CMediaFile* pRecord, const CWString& strText)
{
    if (!pRecord || strText.IsEmpty())
        return;
    auto* pNode = m_mapChains.Find(HashText(strText.View()));
    if (!pNode)
        return;
    const int nKey = pRecord->GetKey();
    SChain& chain = pNode->m_value;
    if (chain.m_nFirstKey == nKey)
        chain.m_nFirstKey = -1;
    for (int nLink = chain.m_nFirstLink; nLink >= 0; nLink = m_aLinks[nLink].m_nNext) {
        if (m_aLinks[nLink].m_nKey == nKey)
            m_aLinks[nLink].m_nKey = -1;
    }
}

// Unlinks blanked keys and keys the file map no longer knows, preserving order. It edits the chain
// and links although it is const, so lookups do modify the index. Dropped links keep their array
// slots until Clear.
void CDataHolderLookupMap::DropGoneKeys(SChain& chain) const
{
    const CMediaFileMap* pFileMap = m_pDatabase->GetFileMap();
    const auto fnGone = [pFileMap](int nKey) { return nKey == -1 || !pFileMap->GetFileLocked(nKey); };
    int nPrevious = -1;
    for (int nLink = chain.m_nFirstLink; nLink >= 0;) {
        const int nNext = m_aLinks[nLink].m_nNext;
        if (!fnGone(m_aLinks[nLink].m_nKey)) {
            nPrevious = nLink;
        } else {
            (nPrevious < 0 ? chain.m_nFirstLink : m_aLinks[nPrevious].m_nNext) = nNext;
            if (chain.m_nLastLink == nLink)
                chain.m_nLastLink = nPrevious;
        }
        nLink = nNext;
    }
    // With 5 gone from the node and links 7 and 9 alive, 7 moves into the node and 9 becomes the
    // first link. The node key is thus -1 only when the whole chain is empty.
    if (!fnGone(chain.m_nFirstKey) || chain.m_nFirstLink < 0) {
        chain.m_nFirstKey = fnGone(chain.m_nFirstKey) ? -1 : chain.m_nFirstKey;
        return;
    }
    // The first link's key moves into the node.
    const int nFirst = chain.m_nFirstLink;
    chain.m_nFirstKey = m_aLinks[nFirst].m_nKey;
    chain.m_nFirstLink = m_aLinks[nFirst].m_nNext;
    // The promoted link was the only one, so the tail must return to the node or AppendKey would
    // extend an unlinked entry.
    if (chain.m_nLastLink == nFirst)
        chain.m_nLastLink = -1;
}

// The visitor returns true to continue and false to stop.
template <typename TVisit>
void CDataHolderLookupMap::ForEachKey(SChain& chain, TVisit visit) const
{
    DropGoneKeys(chain);
    if (chain.m_nFirstKey != -1 && !visit(chain.m_nFirstKey))
        return;
    for (int nLink = chain.m_nFirstLink; nLink >= 0; nLink = m_aLinks[nLink].m_nNext) {
        if (m_aLinks[nLink].m_nKey != -1 && !visit(m_aLinks[nLink].m_nKey))
            return;
    }
}

// Rejects hash collisions, such as "aa" and "b@", which both hash to 3298, and records whose text
// has changed since they were added.
CMediaFile* CDataHolderLookupMap::GetMatchingRecord(int nKey, const CWString& strText) const
{
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFileLocked(nKey);
    if (!pRecord)
        return nullptr;
    CWString strValue;
    m_pOwner->GetText(pRecord, &strValue);
    const bool bEqual = m_bExactCase ? strValue == strText : EqualsNoCaseUnits(strValue.View(), strText.View());
    return bEqual ? pRecord : nullptr;
}

int CDataHolderLookupMap::FindFirst(const CWString& strText, uint32_t nSavedMask) const
{
    return FindFirstInChain(m_mapChains.Find(HashText(strText.View())), strText, nSavedMask);
}

void CDataHolderLookupMap::FindFirstOfEach(std::span<const CWString> aTexts, uint32_t nSavedMask,
                                           std::span<int> anKeys) const
{
    // Each text gets its result at the same index, -1 when nothing matches.
    assert(anKeys.size() >= aTexts.size());
    std::vector<uint32_t> anHashes(aTexts.size());
    for (size_t i = 0; i < aTexts.size(); ++i)
        anHashes[i] = HashText(aTexts[i].View());
    // Most finds in a large map wait on the bucket, then on the node: both are asked for ahead.
    constexpr size_t kBucketAhead = 16;
    // The node distance is shorter because reaching a node needs its bucket: the bucket for text
    // 16 is requested at i = 0, its node at i = 8.
    constexpr size_t kNodeAhead = 8;
    for (size_t i = 0; i < aTexts.size(); ++i) {
        if (i + kBucketAhead < anHashes.size())
            m_mapChains.PrefetchBucket(anHashes[i + kBucketAhead]);
        if (i + kNodeAhead < anHashes.size())
            m_mapChains.PrefetchFirstNode(anHashes[i + kNodeAhead]);
        anKeys[i] = FindFirstInChain(m_mapChains.Find(anHashes[i]), aTexts[i], nSavedMask);
    }
}

int CDataHolderLookupMap::FindFirstInChain(CHashMap<uint32_t, SChain>::SNode* pNode, const CWString& strText,
                                           uint32_t nSavedMask) const
{
    if (!pNode)
        return -1;
    int nFound = -1;
    ForEachKey(pNode->m_value, [&](int nKey) {
        CMediaFile* pRecord = GetMatchingRecord(nKey, strText);
        // One shared bit is enough to qualify; a mask of 0 matches no record.
        if (!pRecord || !(pRecord->GetSavedFlags() & nSavedMask))
            return true;
        nFound = nKey;
        return false;
    });
    return nFound;
}

void CDataHolderLookupMap::FindAll(const CWString& strText, CDynArray<int>& aKeys) const
{
    // Cleared before the search, so a miss leaves the list empty rather than holding earlier
    // results.
    aKeys.RemoveAll();
    auto* pNode = m_mapChains.Find(HashText(strText.View()));
    if (!pNode)
        return;
    ForEachKey(pNode->m_value, [&](int nKey) {
        CMediaFile* pRecord = GetMatchingRecord(nKey, strText);
        if (pRecord && (pRecord->GetSavedFlags() & kSavedStoreTrack))
            aKeys.Add(nKey);
        return true;
    });
}

// Counts the links' reserved capacity, not just those in use.
size_t CDataHolderLookupMap::GetMemoryBytes() const
{
    return size_t(m_mapChains.GetBucketCount()) * sizeof(void*) +
           size_t(m_mapChains.GetCount()) * sizeof(CHashMap<uint32_t, SChain>::SNode) +
           size_t(m_aLinks.GetCapacity()) * sizeof(SLink);
}
