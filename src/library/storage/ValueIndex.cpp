#include "library/storage/ValueIndex.h"

#include <algorithm>

#include "library/root/HVDB.h"
#include "library/storage/MediaFileMap.h"

CValueIndex::CValueIndex(HVDB* pDatabase, const CMediaFileMap* pFileMap) : m_pDatabase(pDatabase), m_pFileMap(pFileMap)
{
}

CValueIndex::~CValueIndex() = default;

int CValueIndex::GetSizingCount() const
{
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
        const uint8_t nIndex = m_spPalette->m_aRows[nRow];
        return nIndex ? m_spPalette->m_apTable[nIndex] : nullptr;
    }
    default:
        return nullptr;
    }
}

void CValueIndex::Set(int nRow, const uint8_t* pBlob)
{
    if (nRow < 0)
        return;
    switch (m_eRepresentation) {
    case eEmpty:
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
    m_spmapSparse->SetAt(nRow, pBlob);
    if (m_spmapSparse->GetCount() % kSparseCheckEvery != 0)
        return;
    if (GetSparseBytes() > 2 * size_t(GetSizingCount()))
        SwitchToPalette();
}

void CValueIndex::SwitchToPalette()
{
    std::unique_ptr<CSparseMap> pmapOld = std::move(m_spmapSparse);
    m_spPalette = std::make_unique<SPalette>();
    m_spPalette->m_aRows.Reserve(GetSizingCount() + 32, true);
    m_eRepresentation = ePalette;
    // Each move may itself overflow into flat.
    for (const auto& node : *pmapOld)
        Set(node.m_key, node.m_value);
}

void CValueIndex::SetPalette(int nRow, const uint8_t* pBlob)
{
    SPalette& palette = *m_spPalette;
    if (!pBlob) {
        if (nRow < palette.m_aRows.GetCount())
            palette.m_aRows[nRow] = 0;
        return;
    }
    int nIndex;
    if (const auto* pNode = palette.m_mapIndexes.Find(pBlob)) {
        nIndex = pNode->m_value;
    } else {
        if (palette.m_nNextIndex == 0) {
            SwitchToFlat();
            SetFlat(nRow, pBlob);
            return;
        }
        // Indexes are never given back, even when no row uses their blob any more.
        nIndex = palette.m_nNextIndex;
        palette.m_nNextIndex = nIndex == 255 ? 0 : nIndex + 1;
        palette.m_apTable[nIndex] = pBlob;
        palette.m_mapIndexes.SetAt(pBlob, nIndex);
    }
    if (nRow >= palette.m_aRows.GetCount())
        GrowRows(palette.m_aRows, nRow);
    palette.m_aRows[nRow] = uint8_t(nIndex);
}

void CValueIndex::SwitchToFlat()
{
    std::unique_ptr<SPalette> pOld = std::move(m_spPalette);
    m_spaFlat = std::make_unique<CDynArray<const uint8_t*>>(kGrowRows);
    m_spaFlat->Reserve(std::max(GetSizingCount() + 32, pOld->m_aRows.GetCount()), true);
    m_spaFlat->SetSize(pOld->m_aRows.GetCount());
    for (int nRow = 0; nRow < pOld->m_aRows.GetCount(); ++nRow) {
        if (const uint8_t nIndex = pOld->m_aRows[nRow])
            (*m_spaFlat)[nRow] = pOld->m_apTable[nIndex];
    }
    m_eRepresentation = eFlat;
}

// Rows arrive one past the end while records are made: growing by half the array at a time
// keeps a bulk import linear where a fixed step would copy the whole array every few rows.
template <typename T>
void CValueIndex::GrowRows(CDynArray<T>& aRows, int nRow)
{
    if (nRow >= aRows.GetCapacity())
        aRows.Reserve(std::max(nRow + 1, aRows.GetCapacity() + aRows.GetCapacity() / 2), true);
    aRows.SetSize(nRow + 1);
}

void CValueIndex::SetFlat(int nRow, const uint8_t* pBlob)
{
    CDynArray<const uint8_t*>& aFlat = *m_spaFlat;
    if (nRow >= aFlat.GetCount()) {
        if (!pBlob)
            return;
        GrowRows(aFlat, nRow);
    }
    aFlat[nRow] = pBlob;
}

size_t CValueIndex::GetMemoryBytes() const
{
    switch (m_eRepresentation) {
    case eFlat:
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
