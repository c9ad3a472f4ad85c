/*
 * Maps row numbers to blob pointers, with one of three containers live at a time and
 * m_eRepresentation telling which. Reads and writes branch on that value, so it must change
 * together with the container it names. A write can outgrow its form, and then the whole content
 * is moved to the next one before or while the write completes; only RemoveAll leads back. The
 * index holds the pointers alone: dropping a container frees no blob.
 */
#include "library/storage/ValueIndex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/HugePages.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFileMap.h"

template <typename T>
CValueIndex::CRowArray<T>::~CRowArray()
{
    std::free(m_pRows);
}

template <typename T>
void CValueIndex::CRowArray<T>::Reserve(int nCapacity)
{
    static_assert(std::is_trivially_copyable_v<T>, "rows move by realloc");
    if (nCapacity <= m_nCapacity)
        return;
    // The result goes to a local first: when realloc fails the old array is still valid and still
    // owned by m_pRows. The added room is uninitialised until GrowTo clears it.
    void* pRows = std::realloc(m_pRows, size_t(nCapacity) * sizeof(T));
    if (!pRows)
        throw std::bad_alloc();
    AdviseHugePages(pRows, size_t(nCapacity) * sizeof(T));
    m_pRows = static_cast<T*>(pRows);
    m_nCapacity = nCapacity;
}

template <typename T>
void CValueIndex::CRowArray<T>::GrowTo(int nRow)
{
    if (nRow < m_nCount)
        return;
    // With 1,000 rows of room, row 1,000 reserves max(1001, 1500) = 1,500, while row 5,000
    // reserves exactly 5,001.
    if (nRow >= m_nCapacity)
        Reserve(std::max(nRow + 1, m_nCapacity + m_nCapacity / 2));
    // Clears the skipped rows as well as nRow, since zero stands for no value in both row types.
    // With a count of 10, row 14 clears 14 + 1 - 10 = 5 rows.
    std::memset(static_cast<void*>(m_pRows + m_nCount), 0, size_t(nRow + 1 - m_nCount) * sizeof(T));
    m_nCount = nRow + 1;
}

CValueIndex::CValueIndex(HVDB* pDatabase, const CMediaFileMap* pFileMap) : m_pDatabase(pDatabase), m_pFileMap(pFileMap)
{
}

CValueIndex::~CValueIndex() = default;

int CValueIndex::GetSizingCount() const
{
    // The map given to the constructor wins; the database is asked only without one, and with
    // neither the count is 0, which the minimum below raises.
    const CMediaFileMap* pFileMap = m_pFileMap ? m_pFileMap : m_pDatabase ? m_pDatabase->GetFileMap() : nullptr;
    const int nRecords = pFileMap ? pFileMap->GetCount() : 0;
    return std::max(nRecords, 1024);
}

void CValueIndex::RemoveAll()
{
    m_spaFlat.reset();
    m_spmapSparse.reset();
    m_spPalette.reset();
    m_eRepresentation = eEmpty;
}

const uint8_t* CValueIndex::Get(int nRow) const
{
    if (nRow < 0)
        return nullptr;
    switch (m_eRepresentation) {
    case eFlat:
        return nRow < m_spaFlat->GetCount() ? (*m_spaFlat)[nRow] : nullptr;
    case eSparse: {
        const CSparseMap::SNode* pNode = m_spmapSparse->Find(nRow);
        return pNode ? pNode->m_value : nullptr;
    }
    case ePalette: {
        if (nRow >= m_spPalette->m_aRows.GetCount())
            return nullptr;
        // Index 0 is kept for "no value", so rows cleared by GrowTo read as null without a table
        // entry.
        const uint8_t nIndex = m_spPalette->m_aRows[nRow];
        return nIndex ? m_spPalette->m_apTable[nIndex] : nullptr;
    }
    default:
        return nullptr;
    }
}

void CValueIndex::GetRows(std::span<const int> aRows, const uint8_t** pOut) const
{
    // Only the flat form gets the tight loop below; the others go through Get row by row.
    if (m_eRepresentation != eFlat) {
        for (size_t n = 0; n < aRows.size(); ++n)
            pOut[n] = Get(aRows[n]);
        return;
    }
    const int nCount = m_spaFlat->GetCount();
    for (size_t n = 0; n < aRows.size(); ++n) {
        const int nRow = aRows[n];
        pOut[n] = nRow >= 0 && nRow < nCount ? (*m_spaFlat)[nRow] : nullptr;
    }
}

void CValueIndex::Set(int nRow, const uint8_t* pBlob)
{
    if (nRow < 0)
        return;
    switch (m_eRepresentation) {
    case eEmpty:
        // Removing from an empty index allocates nothing.
        if (!pBlob)
            return;
        m_spmapSparse = std::make_unique<CSparseMap>();
        m_eRepresentation = eSparse;
        SetSparse(nRow, pBlob);
        return;
    case eSparse:
        SetSparse(nRow, pBlob);
        return;
    case ePalette:
        SetPalette(nRow, pBlob);
        return;
    case eFlat:
        SetFlat(nRow, pBlob);
        return;
    }
}

size_t CValueIndex::GetSparseBytes() const
{
    return sizeof(CSparseMap) + size_t(m_spmapSparse->GetBucketCount()) * sizeof(void*) +
           size_t(m_spmapSparse->GetCount()) * sizeof(CSparseMap::SNode);
}

void CValueIndex::SetSparse(int nRow, const uint8_t* pBlob)
{
    if (!pBlob) {
        m_spmapSparse->RemoveKey(nRow);
        return;
    }
    // The size is tested only when the count is a multiple of kSparseCheckEvery, which keeps the
    // sum out of most writes.
    m_spmapSparse->SetAt(nRow, pBlob);
    if (m_spmapSparse->GetCount() % kSparseCheckEvery != 0)
        return;
    // At the first test, with 1,000 entries, an index sized at the minimum of 1,024 has a limit of
    // 2,048 bytes; the 8-byte blob pointers of a 64-bit build already take 8,000, so it moves on.
    if (GetSparseBytes() > 2 * size_t(GetSizingCount()))
        SwitchToPalette();
}

void CValueIndex::SwitchToPalette()
{
    std::unique_ptr<CSparseMap> pmapOld = std::move(m_spmapSparse);
    m_spPalette = std::make_unique<SPalette>();
    m_spPalette->m_aRows.Reserve(GetSizingCount() + 32);
    // Must be set before the loop, because Set picks its target by it. The old map lives in a
    // local, so the loop stays valid even if the palette gives way to flat halfway.
    m_eRepresentation = ePalette;
    // Each move may itself overflow into flat.
    for (const auto& node : *pmapOld)
        Set(node.m_key, node.m_value);
}

void CValueIndex::SetPalette(int nRow, const uint8_t* pBlob)
{
    SPalette& palette = *m_spPalette;
    if (!pBlob) {
        // A row past the end already reads as no value, so removing it need not grow the array.
        if (nRow < palette.m_aRows.GetCount())
            palette.m_aRows[nRow] = 0;
        return;
    }
    int nIndex;
    if (const auto* pNode = palette.m_mapIndexes.Find(pBlob)) {
        nIndex = pNode->m_value;
    } else {
        if (palette.m_nNextIndex == 0) {
            // This destroys the palette that the local reference names, so nothing may use it
            // afterwards; the pending write goes to the flat array instead.
            SwitchToFlat();
            SetFlat(nRow, pBlob);
            return;
        }
        // Indexes are never given back, even when no row uses their blob any more.
        nIndex = palette.m_nNextIndex;
        // Index 255 is the last a byte can hold. Handing it out sets the next index to 0, and the
        // next blob not yet in the table then triggers the move to flat.
        palette.m_nNextIndex = nIndex == 255 ? 0 : nIndex + 1;
        palette.m_apTable[nIndex] = pBlob;
        palette.m_mapIndexes.SetAt(pBlob, nIndex);
    }
    palette.m_aRows.GrowTo(nRow);
    palette.m_aRows[nRow] = uint8_t(nIndex);
}

void CValueIndex::SwitchToFlat()
{
    std::unique_ptr<SPalette> pOld = std::move(m_spPalette);
    m_spaFlat = std::make_unique<CRowArray<const uint8_t*>>();
    m_spaFlat->Reserve(std::max(GetSizingCount() + 32, pOld->m_aRows.GetCount()));
    // GrowTo takes a row number, not a count, hence the - 1. It leaves the rows null, so the loop
    // writes only those with an index.
    if (pOld->m_aRows.GetCount() > 0)
        m_spaFlat->GrowTo(pOld->m_aRows.GetCount() - 1);
    for (int nRow = 0; nRow < pOld->m_aRows.GetCount(); ++nRow) {
        if (const uint8_t nIndex = pOld->m_aRows[nRow])
            (*m_spaFlat)[nRow] = pOld->m_apTable[nIndex];
    }
    m_eRepresentation = eFlat;
}

void CValueIndex::SetFlat(int nRow, const uint8_t* pBlob)
{
    CRowArray<const uint8_t*>& aFlat = *m_spaFlat;
    if (nRow >= aFlat.GetCount()) {
        // Rows past the count read as null anyway, so a removal there leaves the size alone.
        if (!pBlob)
            return;
        aFlat.GrowTo(nRow);
    }
    aFlat[nRow] = pBlob;
}

size_t CValueIndex::GetMemoryBytes() const
{
    switch (m_eRepresentation) {
    case eFlat:
        // Counts the reserved room, not just the rows in use.
        return size_t(m_spaFlat->GetCapacity()) * sizeof(const uint8_t*);
    case eSparse:
        return GetSparseBytes();
    case ePalette:
        return sizeof(SPalette) + size_t(m_spPalette->m_aRows.GetCapacity()) +
               size_t(m_spPalette->m_mapIndexes.GetCount()) * sizeof(CHashMap<const uint8_t*, int>::SNode);
    default:
        return 0;
    }
}
