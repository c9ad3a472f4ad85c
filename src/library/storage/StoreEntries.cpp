#include "library/storage/StoreEntries.h"

#include <algorithm>
#include <bit>

#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"

namespace {

constexpr size_t kInitialSlots = 1024;
constexpr size_t kMaxContentBytesHashed = 256;
// Keys are handed out in order, so the table is dense; far-flung keys are left to the map.
constexpr int64_t kRowTableSlack = 4096;

} // namespace

// ---- CBlobContentTable

CBlobContentTable::CBlobContentTable()
    : m_aSlots(kInitialSlots), m_nMask(kInitialSlots - 1), m_nShift(32 - std::countr_zero(kInitialSlots))
{
}

uint32_t CBlobContentTable::HashOf(const uint8_t* pBlob, size_t nSize)
{
    // Eight bytes a step: the hash is only ever compared within one save.
    const size_t nBytes = std::min(nSize, kMaxContentBytesHashed);
    uint64_t nHash = nBytes;
    size_t i = 0;
    for (; i + 8 <= nBytes; i += 8) {
        uint64_t nWord;
        std::memcpy(&nWord, pBlob + i, 8);
        nHash = (nHash ^ nWord) * 0x9E3779B97F4A7C15ull;
        nHash ^= nHash >> 29;
    }
    uint64_t nTail = 0;
    std::memcpy(&nTail, pBlob + i, nBytes - i);
    nHash = (nHash ^ nTail) * 0x9E3779B97F4A7C15ull;
    return uint32_t(nHash >> 32);
}

int CBlobContentTable::FindOrAdd(const uint8_t* pBlob, size_t nSize, uint32_t nHash, int nKey)
{
    for (size_t nSlot = SlotOf(nHash);; nSlot = (nSlot + 1) & m_nMask) {
        SSlot& slot = m_aSlots[nSlot];
        if (!slot.m_pBlob) {
            slot = SSlot{pBlob, nHash, nKey};
            // At most three quarters full: the hashes in the slots keep longer runs cheap.
            if (++m_nCount * 4 > m_aSlots.size() * 3)
                Grow();
            return nKey;
        }
        if (slot.m_nHash != nHash)
            continue;
        if (slot.m_pBlob == pBlob ||
            (GetBlobSize(slot.m_pBlob) == nSize && std::memcmp(slot.m_pBlob, pBlob, nSize) == 0))
            return slot.m_nKey;
    }
}

void CBlobContentTable::Grow()
{
    std::vector<SSlot> aOld(m_aSlots.size() * 2);
    aOld.swap(m_aSlots);
    m_nMask = m_aSlots.size() - 1;
    --m_nShift;
    for (const SSlot& slot : aOld) {
        if (!slot.m_pBlob)
            continue;
        size_t nSlot = SlotOf(slot.m_nHash);
        while (m_aSlots[nSlot].m_pBlob)
            nSlot = (nSlot + 1) & m_nMask;
        m_aSlots[nSlot] = slot;
    }
}

// ---- CStoreEntryWriter

void CStoreEntryWriter::PutBytes(const uint8_t* pData, size_t nBytes)
{
    if (m_nUsed + nBytes > kBufferSize) {
        Flush();
        m_stream.WriteBytes(pData, nBytes);
        return;
    }
    std::memcpy(m_spBuffer.get() + m_nUsed, pData, nBytes);
    m_nUsed += nBytes;
}

void CStoreEntryWriter::Flush()
{
    if (m_nUsed > 0)
        m_stream.WriteBytes(m_spBuffer.get(), m_nUsed);
    m_nUsed = 0;
}

// ---- CRecordRowTable

CRecordRowTable::CRecordRowTable(CMediaFileMap* pFileMap) : m_pFileMap(pFileMap)
{
    // Two walks over the records themselves: no list of them and no copy is made first.
    int64_t nMaxKey = -1;
    pFileMap->ForEachFileLocked(
        [&nMaxKey](const CMediaFile* pRecord) { nMaxKey = std::max<int64_t>(nMaxKey, pRecord->GetKey()); });
    const int64_t nSize = std::min(nMaxKey + 1, 4 * int64_t(pFileMap->GetCount()) + kRowTableSlack);
    m_aRows.assign(size_t(std::max<int64_t>(nSize, 0)), kUnknown);
    pFileMap->ForEachFileLocked([this, nSize](const CMediaFile* pRecord) {
        const int nKey = pRecord->GetKey();
        const int nRow = pRecord->GetRowIndex();
        if (nKey >= 0 && nKey < nSize)
            m_aRows[size_t(nKey)] = nRow == kUnknown ? -1 : nRow;
    });
}

bool CRecordRowTable::FindRowInMap(int64_t nKey, int& nRow) const
{
    if (nKey < INT32_MIN || nKey > INT32_MAX)
        return false;
    // The load that made the table holds the lock; stores loading on its workers rely on that.
    const CMediaFile* pRecord = m_pFileMap->GetFileLocked(int(nKey));
    if (!pRecord)
        return false;
    nRow = pRecord->GetRowIndex();
    return true;
}
