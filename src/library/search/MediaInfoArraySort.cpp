#include "library/search/MediaInfoArraySort.h"

#include <algorithm>
#include <cstdio>
#include <bit>
#include <functional>
#include <new>
#include <optional>
#include <unordered_map>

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

bool IsNumberValueKind(int nColumnValueKind)
{
    return nColumnValueKind == ValueKindNumber || nColumnValueKind == ValueKindDisc;
}

// Value kinds of a column as the string helper compares them.
int ToHelperValueKind(int nColumnValueKind)
{
    return IsNumberValueKind(nColumnValueKind) ? eValueKindNumber : eValueKindText;
}

// The sorter's comparator for the record pointers of one sort.
class CRecordComparator final : public IParallelSortComparator<CMediaInfoArraySort::SSortRecord*> {
public:
    explicit CRecordComparator(CMediaInfoArraySort& sort) : m_sort(sort) {}
    int Compare(CMediaInfoArraySort::SSortRecord* const* pA, CMediaInfoArraySort::SSortRecord* const* pB) override
    {
        return m_sort.Compare(*pA, *pB);
    }

private:
    CMediaInfoArraySort& m_sort;
};

// A column value as the pool tells values apart: the text and the number's exact bits, so
// that values a numeric column might order differently are never pooled.
struct SValueKey {
    std::u16string_view svText;
    uint64_t nNumberBits = 0;
    bool operator==(const SValueKey&) const = default;
};

struct SValueKeyHash {
    size_t operator()(const SValueKey& key) const
    {
        return std::hash<std::u16string_view>()(key.svText) ^ std::hash<uint64_t>()(key.nNumberBits);
    }
};

}  // namespace

// The sorter's comparator for the distinct values of one column.
class CMediaInfoArraySort::CValueComparator final : public IParallelSortComparator<int> {
public:
    CValueComparator(CMediaInfoArraySort& sort, int nColumn, const std::vector<SColumnValue>& aValues)
        : m_sort(sort), m_nColumn(nColumn), m_aValues(aValues)
    {
    }
    int Compare(const int* pA, const int* pB) override
    {
        return m_sort.CompareValues(m_nColumn, m_aValues[size_t(*pA)], m_aValues[size_t(*pB)]);
    }

private:
    CMediaInfoArraySort& m_sort;
    int m_nColumn;
    const std::vector<SColumnValue>& m_aValues;
};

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
    CStopwatch sw;
    m_description.EndSort();
    m_pKeyTexts->Release();
    fprintf(stderr, "TMP destroyed %.1f\n", sw.ElapsedMs());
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
    fprintf(stderr, "TMP fill %.1f\n", stopwatch.ElapsedMs());
    std::vector<SSortRecord*> apOrder(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        apOrder[size_t(i)] = &m_aRecords[size_t(i)];
    SortRecords(apOrder);
    fprintf(stderr, "TMP sorted %.1f\n", stopwatch.ElapsedMs());

    std::vector<int> anOrder(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        anOrder[size_t(i)] = apOrder[size_t(i)]->nPosition;
    if (pCache && nCount > kMinCachedListSize && stopwatch.ElapsedMs() > kMinCachedSortMilliseconds)
        StoreOrder(*pCache, strKey, anOrder);
    list.ReorderEntries(anOrder);
    fprintf(stderr, "TMP reordered %.1f\n", stopwatch.ElapsedMs());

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
        record.nPosition = i;
    }
}

void CMediaInfoArraySort::SortRecords(std::vector<SSortRecord*>& apOrder)
{
    CRecordComparator comparator(*this);
    CParallelSorter<SSortRecord*> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(false);
    sorter.Sort(&apOrder.front(), &apOrder.back());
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

int CMediaInfoArraySort::Compare(SSortRecord* pA, SSortRecord* pB)
{
    const int nColumns = m_description.GetColumnCount();
    for (int i = 0; i < nColumns; ++i) {
        if (i < kCachedSortKeys) {
            if ((m_nRankedColumns & (1u << i)) == 0)
                RankColumn(i);
            if (pA->anRanks[i] != pB->anRanks[i])
                return pA->anRanks[i] < pB->anRanks[i] ? -1 : 1;
            continue;
        }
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
    return pA->nPosition - pB->nPosition;
}

int CMediaInfoArraySort::CompareValues(int nColumn, const SColumnValue& a, const SColumnValue& b)
{
    CFileColumn* pColumn = m_description.GetColumn(nColumn);
    const bool bAscending = m_description.IsAscending(nColumn);
    int nResult = 0;
    if (pColumn->CompareFiles(a.pFile, b.pFile, bAscending, &nResult))
        return nResult;
    return CompareTexts(*pColumn, bAscending, a.svText, b.svText);
}

int CMediaInfoArraySort::CompareTexts(
    CFileColumn& column, bool bAscending, std::u16string_view svA, std::u16string_view svB) const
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
    CStopwatch sw;
    const std::vector<SColumnValue> aValues = CollectValues(nColumn);
    fprintf(stderr, "TMP collect %d: %.1f\n", nColumn, sw.ElapsedMs());
    std::vector<int> anSorted(aValues.size());
    for (size_t i = 0; i < anSorted.size(); ++i)
        anSorted[i] = int(i);
    if (anSorted.size() > 1) {
        CValueComparator comparator(*this, nColumn, aValues);
        CParallelSorter<int> sorter;
        sorter.SetComparator(&comparator);
        sorter.SetUseWorker(false);
        sorter.Sort(&anSorted.front(), &anSorted.back());
        sorter.Stop();
    }
    // Values the column holds equal share a rank.
    std::vector<int> anRankOfValue(aValues.size());
    int nRank = 0;
    for (size_t i = 1; i < anSorted.size(); ++i) {
        const size_t nPrevious = size_t(anSorted[i - 1]);
        const size_t nValue = size_t(anSorted[i]);
        if (CompareValues(nColumn, aValues[nPrevious], aValues[nValue]) != 0)
            ++nRank;
        anRankOfValue[nValue] = nRank;
    }
    for (SSortRecord& record : m_aRecords)
        record.anRanks[nColumn] = anRankOfValue[size_t(record.anRanks[nColumn])];
    fprintf(stderr, "TMP rank %d: %zu values %.1f\n", nColumn, aValues.size(), sw.ElapsedMs());
}

std::vector<CMediaInfoArraySort::SColumnValue> CMediaInfoArraySort::CollectValues(int nColumn)
{
    CFileColumn* pColumn = m_description.GetColumn(nColumn);
    // Only a field's number can decide a comparison besides the text.
    CLibraryField* pNumberField = IsNumberValueKind(pColumn->GetValueKind()) ? pColumn->GetField() : nullptr;
    std::vector<SColumnValue> aValues;
    std::unordered_map<SValueKey, int, SValueKeyHash> mapValues;
    for (SSortRecord& record : m_aRecords) {
        pColumn->GetSortText(m_strScratchA, record.pFile, record.pEntry, kColumnModeSort);
        double dNumber = 0.0;
        if (pNumberField && record.pFile)
            record.pFile->GetFieldValue(pNumberField, nullptr, &dNumber, kValueStored);
        const SValueKey key{m_strScratchA.View(), std::bit_cast<uint64_t>(dNumber)};
        const auto it = mapValues.find(key);
        if (it != mapValues.end()) {
            record.anRanks[nColumn] = it->second;
            continue;
        }
        const int nIndex = int(aValues.size());
        const std::u16string_view svText = StoreText(key.svText);
        aValues.push_back(SColumnValue{svText, dNumber, record.pFile});
        mapValues.emplace(SValueKey{svText, key.nNumberBits}, nIndex);
        record.anRanks[nColumn] = nIndex;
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
