#include "library/search/MediaInfoArraySort.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <new>
#include <optional>

#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/KeyCache.h"
#include "library/search/ParallelSorter.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/StringHelper.h"

namespace {

constexpr size_t kKeyBlockSize = 1048576;

// The sorter's comparator for the record positions of one sort.
class CRecordComparator final : public IParallelSortComparator<int> {
public:
    explicit CRecordComparator(CMediaInfoArraySort& sort) : m_sort(sort) {}
    int Compare(const int* pA, const int* pB) override { return m_sort.Compare(*pA, *pB); }

private:
    CMediaInfoArraySort& m_sort;
};

// Pools equal values of a column: open addressing over the values' indices, so that a lookup
// in a large pool costs about one cache miss.
class CValuePool {
public:
    explicit CValuePool(std::vector<CMediaInfoArraySort::SColumnValue>& aValues) : m_aValues(aValues)
    {
        m_aSlots.resize(kInitialSlots);
    }

    // The index of an equal value, or -1 with the slot for a new one in *pnSlot.
    int Find(std::u16string_view svText, double dNumber, size_t nHash, size_t* pnSlot) const
    {
        const size_t nMask = m_aSlots.size() - 1;
        for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
            const SSlot& slot = m_aSlots[i];
            if (slot.nValue < 0) {
                *pnSlot = i;
                return -1;
            }
            const CMediaInfoArraySort::SColumnValue& value = m_aValues[size_t(slot.nValue)];
            if (slot.nHash == nHash && value.svText == svText &&
                std::bit_cast<uint64_t>(value.dNumber) == std::bit_cast<uint64_t>(dNumber))
                return slot.nValue;
        }
    }

    // Adds the value last appended to the values at the slot Find gave.
    void Add(size_t nSlot, size_t nHash)
    {
        m_aSlots[nSlot] = SSlot{nHash, int(m_aValues.size() - 1)};
        if (m_aValues.size() * 2 > m_aSlots.size())
            Grow();
    }

    // Texts and the exact bits of the number, so that values a numeric column might order
    // differently are never pooled.
    static size_t Hash(std::u16string_view svText, double dNumber)
    {
        return std::hash<std::u16string_view>()(svText) ^ (std::bit_cast<uint64_t>(dNumber) * 0x9E3779B97F4A7C15ull);
    }

private:
    static constexpr size_t kInitialSlots = 1024;
    struct SSlot {
        size_t nHash = 0;
        int nValue = -1;
    };

    void Grow()
    {
        std::vector<SSlot> aOld(m_aSlots.size() * 2);
        aOld.swap(m_aSlots);
        const size_t nMask = m_aSlots.size() - 1;
        for (const SSlot& slot : aOld) {
            if (slot.nValue < 0)
                continue;
            size_t i = slot.nHash & nMask;
            while (m_aSlots[i].nValue >= 0)
                i = (i + 1) & nMask;
            m_aSlots[i] = slot;
        }
    }

    std::vector<CMediaInfoArraySort::SColumnValue>& m_aValues;
    std::vector<SSlot> m_aSlots;
};

} // namespace

CMediaInfoArraySort::CMediaInfoArraySort(HVDB* pDatabase, const CSortInfo& description)
    : m_pDatabase(pDatabase),
      m_pStringHelper(GetStringHelper()),
      m_pKeyTexts(new CBlockAllocator(kKeyBlockSize)),
      m_description(pDatabase)
{
    m_description.CopyFrom(&description);
    m_description.BeginSort();
}

CMediaInfoArraySort::~CMediaInfoArraySort()
{
    m_aRecords.clear();
    m_description.EndSort();
    m_pKeyTexts->Release();
}

int CMediaInfoArraySort::Sort(CMediaInfoArray& list, bool bUseCache)
{
    CStopwatch stopwatch;
    const int nCount = list.GetCount();
    if (nCount <= 1)
        return 1;
    // A list of no library has no records and no cache, but entry values still sort it.
    std::optional<CScopedLock> lock;
    if (m_pDatabase)
        lock.emplace(m_pDatabase->GetLock());

    CWString strKey;
    CKeyCache* pCache = nullptr;
    if (bUseCache && m_pDatabase) {
        strKey = CWString::FormatNew(u"%d|%llu|%s|%d", nCount, static_cast<unsigned long long>(list.GetHash(true)),
                                     m_description.SaveToString(),
                                     m_pStringHelper ? m_pStringHelper->GetSortStamp(0) : 0);
        pCache = m_pDatabase->GetCache(kFileListSortCache);
        const CWString strPath = pCache ? pCache->Lookup(strKey) : CWString();
        if (strPath.IsNotEmpty() && LoadCachedOrder(list, strPath))
            return 1;
    }

    FillRecords(list);
    std::vector<int> anOrder(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        anOrder[size_t(i)] = i;
    SortRecords(anOrder);
    if (pCache && nCount > kMinCachedListSize && stopwatch.ElapsedMs() > kMinCachedSortMilliseconds)
        StoreOrder(*pCache, strKey, anOrder);
    list.ReorderEntries(anOrder);

    LogLine(eLogDatabase, u"CMediaInfoArraySort::Sort", u"Files: %d; Elapsed ms: %.3f", nCount, stopwatch.ElapsedMs());
    return 1;
}

void CMediaInfoArraySort::FillRecords(const CMediaInfoArray& list)
{
    CMediaFileMap* pMap = m_pDatabase ? m_pDatabase->GetFileMap() : nullptr;
    m_aRecords.assign(size_t(list.GetCount()), SSortRecord());
    m_nRankedColumns = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        SSortRecord& record = m_aRecords[size_t(i)];
        record.pEntry = list.GetEntryAt(i);
        record.pFile = pMap ? pMap->GetFile(record.pEntry->m_nKey) : nullptr;
    }
    const size_t nRankedColumns = size_t(std::min(m_description.GetColumnCount(), kCachedSortKeys));
    m_anRanks.assign(nRankedColumns * m_aRecords.size(), 0);
}

void CMediaInfoArraySort::SortRecords(std::vector<int>& anOrder)
{
    CRecordComparator comparator(*this);
    CParallelSorter<int> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(false);
    sorter.Sort(&anOrder.front(), &anOrder.back());
    sorter.Stop();
}

void CMediaInfoArraySort::StoreOrder(CKeyCache& cache, const CWString& strKey, const std::vector<int>& anOrder)
{
    CWStringArray aNames;
    for (int i = 0; i < m_description.GetColumnCount(); ++i)
        m_description.GetColumn(i)->GetDependencies(aNames);
    aNames.RemoveDuplicates();
    const CWString strPath = cache.Add(strKey, &aNames);
    if (strPath.IsNotEmpty())
        SaveCachedOrder(strPath, anOrder);
}

int CMediaInfoArraySort::Compare(int nA, int nB)
{
    const int nColumns = m_description.GetColumnCount();
    const size_t nRecords = m_aRecords.size();
    for (int i = 0; i < nColumns; ++i) {
        if (i < kCachedSortKeys) {
            if ((m_nRankedColumns & (1u << i)) == 0)
                RankColumn(i);
            const int* anRanks = &m_anRanks[size_t(i) * nRecords];
            if (anRanks[nA] != anRanks[nB])
                return anRanks[nA] < anRanks[nB] ? -1 : 1;
            continue;
        }
        const SSortRecord* pA = &m_aRecords[size_t(nA)];
        const SSortRecord* pB = &m_aRecords[size_t(nB)];
        CFileColumn* pColumn = m_description.GetColumn(i);
        const bool bAscending = m_description.IsAscending(i);
        int nResult = 0;
        if (!pColumn->CompareFiles(pA->pFile, pB->pFile, bAscending, &nResult)) {
            pColumn->GetSortText(m_strScratchA, pA->pFile, pA->pEntry, kColumnModeSort);
            pColumn->GetSortText(m_strScratchB, pB->pFile, pB->pEntry, kColumnModeSort);
            nResult = CompareTexts(*pColumn, bAscending, m_strScratchA.View(), m_strScratchB.View());
        }
        if (nResult != 0)
            return nResult;
    }
    return nA - nB;
}

int CMediaInfoArraySort::CompareTexts(CFileColumn& column, bool bAscending, std::u16string_view svA,
                                      std::u16string_view svB) const
{
    // Equal texts are equal in every collation; most comparisons in a library meet them.
    if (svA == svB)
        return 0;
    const int nDirection = bAscending ? eSortAscending : eSortDescending;
    if (m_pStringHelper)
        return m_pStringHelper->CompareSortKeys(svA, svB, ToHelperValueKind(column.GetValueKind()), nDirection, -1);
    const int nResult = svA.compare(svB);
    return bAscending ? nResult : -nResult;
}

// The column's comparison depends only on a file's value, so it runs once per pair of
// distinct values instead of once per pair of files; a file's rank then stands for its value.
void CMediaInfoArraySort::RankColumn(int nColumn)
{
    m_nRankedColumns |= 1u << nColumn;
    int* anRanks = &m_anRanks[size_t(nColumn) * m_aRecords.size()];
    std::vector<SColumnValue> aValues = CollectValues(nColumn, anRanks);
    CFileColumn& column = *m_description.GetColumn(nColumn);
    const bool bAscending = m_description.IsAscending(nColumn);
    const auto compare = [&](const SColumnValue& a, const SColumnValue& b) {
        int nResult = 0;
        if (column.CompareFiles(a.pFile, b.pFile, bAscending, &nResult))
            return nResult;
        return CompareTexts(column, bAscending, a.svText, b.svText);
    };
    // The values themselves are sorted, not indices to them, so that a comparison finds both
    // at hand. A merge sort needs the fewest comparisons, and each one may be a collation; it
    // stays within the array even should a column's comparison not be a strict order.
    std::stable_sort(aValues.begin(), aValues.end(),
                     [&](const SColumnValue& a, const SColumnValue& b) { return compare(a, b) < 0; });
    // Values the column holds equal share a rank.
    std::vector<int> anRankOfValue(aValues.size());
    int nRank = 0;
    for (size_t i = 0; i < aValues.size(); ++i) {
        if (i > 0 && compare(aValues[i - 1], aValues[i]) != 0)
            ++nRank;
        anRankOfValue[size_t(aValues[i].nIndex)] = nRank;
    }
    for (size_t i = 0; i < m_aRecords.size(); ++i)
        anRanks[i] = anRankOfValue[size_t(anRanks[i])];
}

std::vector<CMediaInfoArraySort::SColumnValue> CMediaInfoArraySort::CollectValues(int nColumn, int* anValueOf)
{
    CFileColumn* pColumn = m_description.GetColumn(nColumn);
    // Only a field's number can decide a comparison besides the text.
    CLibraryField* pNumberField = IsNumberValueKind(pColumn->GetValueKind()) ? pColumn->GetField() : nullptr;
    std::vector<SColumnValue> aValues;
    CValuePool pool(aValues);
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        const SSortRecord& record = m_aRecords[i];
        pColumn->GetSortText(m_strScratchA, record.pFile, record.pEntry, kColumnModeSort);
        double dNumber = 0.0;
        if (pNumberField && record.pFile)
            record.pFile->GetFieldValue(pNumberField, nullptr, &dNumber, kValueStored);
        const size_t nHash = CValuePool::Hash(m_strScratchA.View(), dNumber);
        size_t nSlot = 0;
        anValueOf[i] = pool.Find(m_strScratchA.View(), dNumber, nHash, &nSlot);
        if (anValueOf[i] >= 0)
            continue;
        anValueOf[i] = int(aValues.size());
        aValues.push_back(SColumnValue{StoreText(m_strScratchA.View()), dNumber, record.pFile, int(aValues.size())});
        pool.Add(nSlot, nHash);
    }
    return aValues;
}

std::u16string_view CMediaInfoArraySort::StoreText(std::u16string_view svText)
{
    auto* pText = static_cast<char16_t*>(m_pKeyTexts->Alloc((svText.size() + 1) * sizeof(char16_t)));
    if (!pText)
        throw std::bad_alloc();
    std::copy(svText.begin(), svText.end(), pText);
    pText[svText.size()] = u'\0';
    return std::u16string_view(pText, svText.size());
}
