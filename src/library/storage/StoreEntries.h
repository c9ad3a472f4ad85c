#pragma once
// Helpers of the column store's file walk, private to CDataHolder: the content table that
// finds the first record holding equal blob bytes when a store is written (readers that fold
// equal values use it too), the buffered entry writer, and the key-to-row table a load looks
// its records up in.
// Thread: one store at a time, under the database lock; a content table is its owner's.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/DynArray.h"
#include "core/LittleEndian.h"
#include "library/Forward.h"

// Blob content to the key of the first record with that content. Open addressing, with the
// content hash kept in the slot: a probe reads blob bytes only when the hashes agree.
// Blobs are equal when they are the same blob, or of the same size and bytes.
class CBlobContentTable {
public:
    CBlobContentTable();

    // The content hash of a blob of nSize bytes, over its first 256 bytes.
    static uint32_t HashOf(const uint8_t* pBlob, size_t nSize);
    // Brings the slot of that hash towards the cache before FindOrAdd needs it.
    void Prefetch(uint32_t nHash) const { __builtin_prefetch(&m_aSlots[SlotOf(nHash)]); }
    // The key first stored for equal content; a new content takes nKey, which is returned.
    int FindOrAdd(const uint8_t* pBlob, size_t nSize, uint32_t nHash, int nKey);

private:
    struct SSlot {
        const uint8_t* m_pBlob; // null: the slot is free
        uint32_t m_nHash;
        int32_t m_nKey;
    };

    size_t SlotOf(uint32_t nHash) const { return (uint32_t(nHash * 0x9E3779B1u) >> m_nShift) & m_nMask; }
    void Grow();

    std::vector<SSlot> m_aSlots;
    size_t m_nMask = 0;
    int m_nShift = 0;
    size_t m_nCount = 0;
};

// Gathers the entries of a store file in large pieces before the container stream gets them.
class CStoreEntryWriter {
public:
    explicit CStoreEntryWriter(CMediaFileIOSave& stream) : m_stream(stream), m_spBuffer(new uint8_t[kBufferSize]) {}
    CStoreEntryWriter(const CStoreEntryWriter&) = delete;
    CStoreEntryWriter& operator=(const CStoreEntryWriter&) = delete;

    // Room for a flag, a key, a reference and a blob of nBlobSize bytes written after it.
    void Reserve(size_t nBlobSize)
    {
        if (m_nUsed + nBlobSize + kMaxEntryHead > kBufferSize)
            Flush();
    }
    void PutByte(uint8_t nValue) { m_spBuffer[m_nUsed++] = nValue; }
    void PutInt(int32_t nValue)
    {
        WriteLE(m_spBuffer.get() + m_nUsed, nValue);
        m_nUsed += sizeof(nValue);
    }
    // A blob larger than the buffer goes to the stream directly, after what came before it.
    void PutBytes(const uint8_t* pData, size_t nBytes);
    // Everything gathered goes to the stream.
    void Flush();

private:
    static constexpr size_t kBufferSize = 65536;
    static constexpr size_t kMaxEntryHead = 9; // flag, int32 key, int32 reference

    CMediaFileIOSave& m_stream;
    std::unique_ptr<uint8_t[]> m_spBuffer;
    size_t m_nUsed = 0;
};

// The row of every record by key, read once per load from the file map, so that each entry
// costs an array read instead of a locked map lookup. Keys the table does not cover, or
// records the list of all files leaves out, are asked of the file map itself.
class CRecordRowTable {
public:
    explicit CRecordRowTable(CMediaFileMap* pFileMap);

    // False when the library has no record of that key; else its row (which may be negative).
    bool FindRow(int64_t nKey, int& nRow) const
    {
        if (nKey >= 0 && nKey < int64_t(m_aRows.size()) && m_aRows[size_t(nKey)] != kUnknown) {
            nRow = m_aRows[size_t(nKey)];
            return true;
        }
        return FindRowInMap(nKey, nRow);
    }

private:
    static constexpr int32_t kUnknown = INT32_MIN;

    bool FindRowInMap(int64_t nKey, int& nRow) const;

    CMediaFileMap* m_pFileMap;
    std::vector<int32_t> m_aRows; // by key; kUnknown: ask the file map
};
