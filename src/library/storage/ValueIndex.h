#pragma once
// CValueIndex: the row-to-blob map of one column store. It picks its representation by how
// the column is filled: empty; sparse (a hash map of the rows that have a value); palette
// (one byte per row into a table of at most 255 distinct blobs); flat (one pointer per row).
// It moves on from sparse to palette once the map costs more than two bytes per record, and
// from palette to flat at the 256th distinct blob. A negative row reads as no value and is
// ignored on writing.
// Thread: under the database lock, like the store that owns it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/HashMap.h"
#include "library/Forward.h"

class CValueIndex {
public:
    enum ERepresentation : int {
        eEmpty = 0,
        eFlat = 1,
        eSparse = 2,
        ePalette = 3,
    };

    // With the file map given, sizing reads its count without the library's lock (which a
    // store loading on a worker thread cannot take).
    explicit CValueIndex(HVDB* pDatabase, const CMediaFileMap* pFileMap = nullptr);
    ~CValueIndex();
    CValueIndex(const CValueIndex&) = delete;
    CValueIndex& operator=(const CValueIndex&) = delete;

    // A null blob removes the row's value.
    void Set(int nRow, const uint8_t* pBlob);
    const uint8_t* Get(int nRow) const;
    // Get for every row, into pOut (one entry per row): one representation test for them all.
    void GetRows(std::span<const int> aRows, const uint8_t** pOut) const;
    // Back to empty.
    void RemoveAll();

    int GetRepresentation() const { return m_eRepresentation; }
    // The bytes the index holds (not the blobs).
    size_t GetMemoryBytes() const;

private:
    // One value per row, grown in place by realloc: a large array grows by remapping its pages
    // rather than copying them, and rows already written are never touched again while a bulk
    // import appends. Rows past the count read as no value.
    template <typename T>
    class CRowArray {
    public:
        CRowArray() = default;
        ~CRowArray();
        CRowArray(const CRowArray&) = delete;
        CRowArray& operator=(const CRowArray&) = delete;

        int GetCount() const { return m_nCount; }
        int GetCapacity() const { return m_nCapacity; }
        T& operator[](int nRow) { return m_pRows[nRow]; }
        const T& operator[](int nRow) const { return m_pRows[nRow]; }
        // At least nCapacity rows of room; throws std::bad_alloc without memory.
        void Reserve(int nCapacity);
        // Makes the count nRow + 1 (new rows read as no value), growing by half at a time.
        void GrowTo(int nRow);

    private:
        T* m_pRows = nullptr;
        int m_nCount = 0;
        int m_nCapacity = 0;
    };

    struct SPalette {
        CRowArray<uint8_t> m_aRows;
        const uint8_t* m_apTable[256] = {};
        CHashMap<const uint8_t*, int> m_mapIndexes;
        int m_nNextIndex = 1; // 1 to 255, then 0: the table is full
    };
    using CSparseMap = CHashMap<int, const uint8_t*>;

    static constexpr int kSparseCheckEvery = 1000;

    // The library's record count, at least 1,024: the size the arrays start from.
    int GetSizingCount() const;
    size_t GetSparseBytes() const;
    void SetSparse(int nRow, const uint8_t* pBlob);
    void SetPalette(int nRow, const uint8_t* pBlob);
    void SetFlat(int nRow, const uint8_t* pBlob);
    void SwitchToPalette();
    void SwitchToFlat();

    HVDB* m_pDatabase;
    const CMediaFileMap* m_pFileMap;
    ERepresentation m_eRepresentation = eEmpty;
    std::unique_ptr<CRowArray<const uint8_t*>> m_spaFlat;
    std::unique_ptr<CSparseMap> m_spmapSparse;
    std::unique_ptr<SPalette> m_spPalette;
};
