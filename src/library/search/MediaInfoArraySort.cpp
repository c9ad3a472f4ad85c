#include "library/search/MediaInfoArraySort.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/KeyCache.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/StringHelper.h"

namespace {

constexpr size_t kKeyBlockSize = 1048576;
// Below this many records a pass over them stays on the sorting thread.
constexpr int kSortMinChunk = 16384;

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

// The first visit of each value blob met, by the blob's content, which equal blobs share;
// open addressing as above. The content hashes are made beforehand, on several threads.
class CSortBlobValues {
public:
    CSortBlobValues() { m_aSlots.resize(kInitialSlots); }

    static std::string_view Content(const uint8_t* pBlob)
    {
        return pBlob ? std::string_view(reinterpret_cast<const char*>(pBlob), GetBlobSize(pBlob)) : std::string_view();
    }
    static size_t Hash(std::string_view svContent) { return std::hash<std::string_view>()(svContent); }

    // -1 when no equal blob was added.
    int Find(std::string_view svContent, size_t nHash) const
    {
        return m_aSlots[SlotOf(m_aSlots, svContent, nHash)].nValue;
    }

    void Add(std::string_view svContent, size_t nHash, int nValue)
    {
        m_aSlots[SlotOf(m_aSlots, svContent, nHash)] = SSlot{svContent, nHash, nValue};
        if (++m_nCount * 2 <= m_aSlots.size())
            return;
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

private:
    static constexpr size_t kInitialSlots = 1024;
    struct SSlot {
        std::string_view svContent;
        size_t nHash = 0;
        int nValue = -1;
    };

    // The slot of an equal blob, else the empty slot where it would go.
    static size_t SlotOf(const std::vector<SSlot>& aSlots, std::string_view svContent, size_t nHash)
    {
        const size_t nMask = aSlots.size() - 1;
        for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
            const SSlot& slot = aSlots[i];
            if (slot.nValue < 0 || slot.svContent.data() == svContent.data())
                return i;
            if (slot.nHash == nHash && slot.svContent == svContent)
                return i;
        }
    }

    std::vector<SSlot> m_aSlots;
    size_t m_nCount = 0;
};

// The store of a field column whose sort text and number follow from a record's value blob
// alone (null for no value), so that records sharing a blob share a value; else null.
// Calculated fields have no store, album fields may change when read, and file-name blobs may
// refer to other values of their record (those blobs are read record by record).
CDataHolder* SortBlobStoreOf(CFileColumn& column)
{
    if (!dynamic_cast<CFieldColumn*>(&column))
        return nullptr;
    CLibraryField* pField = column.GetField();
    if (!pField || pField->m_bCalculated || pField->m_bAlbumInfo)
        return nullptr;
    CDataHolder* pStore = pField->GetDataHolder();
    if (pStore->IsFilenameStore())
        return nullptr;
    pStore->Load();
    return pStore;
}

// Eight bytes whose unsigned order is the numbers' order in the direction; -0 and 0 are one.
void MakeNumberSortKey(std::string& strKey, double dNumber, bool bAscending)
{
    uint64_t nBits = std::bit_cast<uint64_t>(dNumber == 0.0 ? 0.0 : dNumber);
    nBits = (nBits >> 63) ? ~nBits : nBits | (uint64_t(1) << 63);
    if (!bAscending)
        nBits = ~nBits;
    strKey.resize(8);
    for (int i = 0; i < 8; ++i)
        strKey[size_t(i)] = char((nBits >> (56 - 8 * i)) & 0xFF);
}

// A run of positions in the order whose files tie on the columns ordered so far.
struct SSortRun {
    size_t nFirst = 0;
    size_t nCount = 0;
};

// One column's part of a file's order key: its rank, in enough bits for every rank.
struct SRankKeyPart {
    const int* anRanks = nullptr;
    int nBits = 0;
};

constexpr size_t kRadixSortMinCount = 4096;
constexpr int kRadixMaxDigitBits = 16;

// Sorts the keys by their bits from nLowBit on (nBits of them), least significant digit
// first; keys equal in those bits keep their order. Each pass counts and moves the digits of
// a share of the keys on a thread of its own, the shares' places found in between.
void RadixSortKeys(uint64_t* pKeys, size_t nCount, int nLowBit, int nBits)
{
    if (nBits <= 0)
        return;
    const int nPasses = (nBits + kRadixMaxDigitBits - 1) / kRadixMaxDigitBits;
    const int nDigitBits = (nBits + nPasses - 1) / nPasses;
    const size_t nDigits = size_t(1) << nDigitBits;
    const uint64_t nDigitMask = nDigits - 1;
    const int nShares = std::clamp(int(nCount / kSortMinChunk), 1, GetUsableCoreCount());
    const auto shareBegin = [&](int nShare) { return nCount * size_t(nShare) / size_t(nShares); };
    // Left unset: each pass writes every key before the next reads it; the pages are first
    // touched by the threads that move the keys.
    const auto anOther = std::make_unique_for_overwrite<uint64_t[]>(nCount);
    std::vector<size_t> anStart(size_t(nShares) * nDigits);
    std::vector<size_t> anDigitStart(nDigits);
    uint64_t* pFrom = pKeys;
    uint64_t* pTo = anOther.get();
    for (int nShift = nLowBit; nShift < nLowBit + nBits; nShift += nDigitBits) {
        RunInChunks(nShares, 1, [&](int nFirstShare, int nEndShare) {
            for (int nShare = nFirstShare; nShare < nEndShare; ++nShare) {
                size_t* anShareStart = &anStart[size_t(nShare) * nDigits];
                std::fill(anShareStart, anShareStart + nDigits, 0);
                for (size_t i = shareBegin(nShare); i < shareBegin(nShare + 1); ++i)
                    ++anShareStart[(pFrom[i] >> nShift) & nDigitMask];
            }
        });
        // A digit's keys go share by share, so that equal digits keep their order. The counts
        // are read share after share, each in its digits' order: a digit's walk across the
        // shares would jump a share's whole table at every step.
        std::fill(anDigitStart.begin(), anDigitStart.end(), 0);
        for (int nShare = 0; nShare < nShares; ++nShare) {
            const size_t* anShareCount = &anStart[size_t(nShare) * nDigits];
            for (size_t nDigit = 0; nDigit < nDigits; ++nDigit)
                anDigitStart[nDigit] += anShareCount[nDigit];
        }
        size_t nTotal = 0;
        for (size_t& nStart : anDigitStart)
            nTotal += std::exchange(nStart, nTotal);
        for (int nShare = 0; nShare < nShares; ++nShare) {
            size_t* anShareStart = &anStart[size_t(nShare) * nDigits];
            for (size_t nDigit = 0; nDigit < nDigits; ++nDigit)
                anDigitStart[nDigit] += std::exchange(anShareStart[nDigit], anDigitStart[nDigit]);
        }
        RunInChunks(nShares, 1, [&](int nFirstShare, int nEndShare) {
            for (int nShare = nFirstShare; nShare < nEndShare; ++nShare) {
                size_t* anNext = &anStart[size_t(nShare) * nDigits];
                for (size_t i = shareBegin(nShare); i < shareBegin(nShare + 1); ++i)
                    pTo[anNext[(pFrom[i] >> nShift) & nDigitMask]++] = pFrom[i];
            }
        });
        std::swap(pFrom, pTo);
    }
    if (pFrom != pKeys)
        std::copy(pFrom, pFrom + nCount, pKeys);
}

// Orders a run by the columns' ranks, then by position (a run holds its positions in list
// order, so this keeps equal files in their order), and appends the runs of two or more
// positions that tie on every column to aTied. The parts and the position fit in 64 bits.
void SortRunByRanks(std::vector<int>& anOrder, const SSortRun& run, std::span<const SRankKeyPart> aParts,
                    int nPositionBits, std::vector<uint64_t>& anKeys, std::vector<SSortRun>& aTied)
{
    int* pOrder = &anOrder[run.nFirst];
    if (run.nCount > anKeys.size())
        anKeys.resize(run.nCount);
    int nRankBits = 0;
    for (const SRankKeyPart& part : aParts)
        nRankBits += part.nBits;
    // Most runs are short: only a long one is worth handing to other threads.
    const auto forEachOfRun = [&](const auto& fn) {
        if (run.nCount < 2 * size_t(kSortMinChunk))
            fn(0, int(run.nCount));
        else
            RunInChunks(int(run.nCount), kSortMinChunk, fn);
    };
    forEachOfRun([&](int nBegin, int nEnd) {
        for (int i = nBegin; i < nEnd; ++i) {
            const int nPosition = pOrder[i];
            uint64_t nKey = 0;
            for (const SRankKeyPart& part : aParts)
                nKey = (nKey << part.nBits) | unsigned(part.anRanks[nPosition]);
            anKeys[size_t(i)] = (nKey << nPositionBits) | unsigned(nPosition);
        }
    });
    // The keys come in position order and the radix sort keeps the order of equal ranks: it
    // need not sort by the position bits.
    if (run.nCount >= kRadixSortMinCount)
        RadixSortKeys(anKeys.data(), run.nCount, nPositionBits, nRankBits);
    else
        std::sort(anKeys.begin(), anKeys.begin() + ptrdiff_t(run.nCount));
    const uint64_t nPositionMask = (uint64_t(1) << nPositionBits) - 1;
    forEachOfRun([&](int nBegin, int nEnd) {
        for (int i = nBegin; i < nEnd; ++i)
            pOrder[i] = int(anKeys[size_t(i)] & nPositionMask);
    });
    for (size_t i = 0; i < run.nCount;) {
        size_t nEnd = i + 1;
        while (nEnd < run.nCount && (anKeys[nEnd] >> nPositionBits) == (anKeys[i] >> nPositionBits))
            ++nEnd;
        if (nEnd - i > 1)
            aTied.push_back(SSortRun{run.nFirst + i, nEnd - i});
        i = nEnd;
    }
}

// A value in the order of the sort keys, and whether its key is the one before it.
struct SKeyedValue {
    int nValue = 0;
    bool bSameKeyAsPrevious = false;
};

// Orders values by their sort keys; the first sixteen bytes are kept beside each value, so
// most comparisons never reach the keys themselves.
std::vector<SKeyedValue> SortValuesByKeys(const std::vector<std::string>& aKeys)
{
    struct SKeyed {
        uint64_t anPrefix[2];
        int nValue;
    };
    std::vector<SKeyed> aKeyed(aKeys.size());
    for (size_t i = 0; i < aKeys.size(); ++i) {
        // Zeros after a short key keep its prefix at or below every key it begins.
        unsigned char abPrefix[16] = {};
        std::copy_n(aKeys[i].data(), std::min<size_t>(aKeys[i].size(), 16), abPrefix);
        SKeyed& keyed = aKeyed[i];
        keyed.anPrefix[0] = keyed.anPrefix[1] = 0;
        for (int j = 0; j < 16; ++j)
            keyed.anPrefix[j / 8] = (keyed.anPrefix[j / 8] << 8) | abPrefix[j];
        keyed.nValue = int(i);
    }
    std::sort(aKeyed.begin(), aKeyed.end(), [&](const SKeyed& a, const SKeyed& b) {
        if (a.anPrefix[0] != b.anPrefix[0])
            return a.anPrefix[0] < b.anPrefix[0];
        if (a.anPrefix[1] != b.anPrefix[1])
            return a.anPrefix[1] < b.anPrefix[1];
        return aKeys[size_t(a.nValue)] < aKeys[size_t(b.nValue)];
    });
    std::vector<SKeyedValue> aSorted(aKeys.size());
    for (size_t i = 0; i < aKeyed.size(); ++i) {
        aSorted[i].nValue = aKeyed[i].nValue;
        // Different prefixes are different keys: only equal ones need the keys read.
        aSorted[i].bSameKeyAsPrevious = i > 0 && aKeyed[i].anPrefix[0] == aKeyed[i - 1].anPrefix[0] &&
                                        aKeyed[i].anPrefix[1] == aKeyed[i - 1].anPrefix[1] &&
                                        aKeys[size_t(aKeyed[i].nValue)] == aKeys[size_t(aKeyed[i - 1].nValue)];
    }
    return aSorted;
}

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
    m_aRecords.reset();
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
    const bool bStore = pCache && nCount > kMinCachedListSize && stopwatch.ElapsedMs() > kMinCachedSortMilliseconds;
    list.ReorderEntries(anOrder);
    if (bStore)
        StoreOrder(*pCache, strKey, std::move(anOrder));

    LogLine(eLogDatabase, u"CMediaInfoArraySort::Sort", u"Files: %d; Elapsed ms: %.3f", nCount, stopwatch.ElapsedMs());
    return 1;
}

void CMediaInfoArraySort::FillRecords(const CMediaInfoArray& list)
{
    CMediaFileMap* pMap = m_pDatabase ? m_pDatabase->GetFileMap() : nullptr;
    const size_t nRecords = size_t(list.GetCount());
    // Left unset: the lookups write every record, and their threads touch its pages first.
    m_nRecords = nRecords;
    m_aRecords = std::make_unique_for_overwrite<SSortRecord[]>(nRecords);
    m_nRankedColumns = 0;
    m_anValueOfVisit.reset();
    m_aBlobs.reset();
    m_aGroupedBlobs.reset();
    // Each record's visit key (its row, then its position) is made while its file is at hand;
    // a record of no row gets its slot once the last row is known.
    const int nPositionBits = std::bit_width(unsigned(std::max<size_t>(nRecords, 1) - 1));
    constexpr uint64_t kNoRowKey = ~uint64_t(0);
    const auto anKeys = std::make_unique_for_overwrite<uint64_t[]>(nRecords);
    std::atomic<int> nMaxRow{-1};
    std::atomic<bool> bNoRow{false};
    // This thread holds the lock for its helpers too: no lock per lookup.
    RunInChunks(int(nRecords), kSortMinChunk, [&](int nBegin, int nEnd) {
        int nChunkMaxRow = -1;
        bool bChunkNoRow = false;
        for (int i = nBegin; i < nEnd; ++i) {
            SSortRecord& record = m_aRecords[size_t(i)];
            record.pEntry = list.GetEntryAt(i);
            record.pFile = pMap ? pMap->GetFileLocked(record.pEntry->m_nKey) : nullptr;
            const int nRow = record.pFile ? record.pFile->GetRowIndex() : -1;
            if (nRow < 0) {
                anKeys[size_t(i)] = kNoRowKey;
                bChunkNoRow = true;
                continue;
            }
            anKeys[size_t(i)] = (uint64_t(nRow) << nPositionBits) | unsigned(i);
            nChunkMaxRow = std::max(nChunkMaxRow, nRow);
        }
        for (int nSeen = nMaxRow.load(); nSeen < nChunkMaxRow && !nMaxRow.compare_exchange_weak(nSeen, nChunkMaxRow);)
            ;
        if (bChunkNoRow)
            bNoRow.store(true);
    });
    const size_t nRankedColumns = size_t(std::min(m_description.GetColumnCount(), kCachedSortKeys));
    // Left unset: a column's ranks are all written when it is ranked, before any is read.
    m_anRanks = std::make_unique_for_overwrite<int[]>(nRankedColumns * m_nRecords);
    OrderVisits(anKeys.get(), nPositionBits, nMaxRow.load(), bNoRow.load());
}

// A sorted list holds its files in an order far from the one they lie in memory, and a pass
// in list order would miss the cache at nearly every file and value: passes go by row.
void CMediaInfoArraySort::OrderVisits(uint64_t* anKeys, int nPositionBits, int nMaxRow, bool bNoRow)
{
    const size_t nRecords = m_nRecords;
    m_anVisit.resize(nRecords);
    m_apVisitFiles.resize(nRecords);
    if (nMaxRow < 0 || size_t(nMaxRow) > 4 * nRecords) {
        for (size_t i = 0; i < nRecords; ++i) {
            m_anVisit[i] = int(i);
            m_apVisitFiles[i] = m_aRecords[i].pFile;
        }
        return;
    }
    // By row, and records of one row in list order: the keys come in list order. Records of
    // no row come last.
    if (bNoRow) {
        const uint64_t nNoRowSlot = (uint64_t(nMaxRow) + 1) << nPositionBits;
        RunInChunks(int(nRecords), kSortMinChunk, [&](int nBegin, int nEnd) {
            for (int i = nBegin; i < nEnd; ++i) {
                if (anKeys[size_t(i)] == ~uint64_t(0))
                    anKeys[size_t(i)] = nNoRowSlot | unsigned(i);
            }
        });
    }
    const int nRowBits = std::bit_width(unsigned(nMaxRow) + 1);
    RadixSortKeys(anKeys, nRecords, nPositionBits, nRowBits);
    const uint64_t nPositionMask = (uint64_t(1) << nPositionBits) - 1;
    RunInChunks(int(nRecords), kSortMinChunk, [&](int nBegin, int nEnd) {
        for (int nVisit = nBegin; nVisit < nEnd; ++nVisit) {
            const int i = int(anKeys[size_t(nVisit)] & nPositionMask);
            m_anVisit[size_t(nVisit)] = i;
            m_apVisitFiles[size_t(nVisit)] = m_aRecords[size_t(i)].pFile;
        }
    });
}

void CMediaInfoArraySort::SortRecords(std::vector<int>& anOrder)
{
    // A column is ordered only where files tie on the columns before it, so a column that
    // decides no comparison is never read (as with comparing file by file).
    const int nRankedColumns = std::min(m_description.GetColumnCount(), kCachedSortKeys);
    const int nPositionBits = std::bit_width(unsigned(anOrder.size() - 1));
    std::vector<SSortRun> aRuns{SSortRun{0, anOrder.size()}};
    std::vector<SSortRun> aTied;
    std::vector<uint64_t> anKeys;
    std::vector<SRankKeyPart> aParts;
    int nColumn = 0;
    while (nColumn < nRankedColumns && !aRuns.empty()) {
        // The first pass takes the next columns too while the columns taken have fewer
        // value combinations than there are files: those files are sure to tie.
        aParts.clear();
        int nBits = nPositionBits;
        double dCombinations = 1.0;
        do {
            if ((m_nRankedColumns & (1u << nColumn)) == 0)
                RankColumn(nColumn);
            const int nPartBits = std::bit_width(unsigned(std::max(m_anRankCounts[size_t(nColumn)] - 1, 0)));
            if (!aParts.empty() && nBits + nPartBits > 64)
                break;
            aParts.push_back(SRankKeyPart{&m_anRanks[size_t(nColumn) * m_nRecords], nPartBits});
            nBits += nPartBits;
            dCombinations *= std::max(m_anRankCounts[size_t(nColumn)], 1);
            ++nColumn;
        } while (nColumn < nRankedColumns && aRuns.size() == 1 && aRuns[0].nCount == anOrder.size() &&
                 dCombinations < double(anOrder.size()));
        aTied.clear();
        for (const SSortRun& run : aRuns)
            SortRunByRanks(anOrder, run, aParts, nPositionBits, anKeys, aTied);
        aRuns.swap(aTied);
    }
    if (m_description.GetColumnCount() <= nRankedColumns)
        return;
    // Later columns compare file by file; a merge sort stays within the run even should a
    // column's comparison not be a strict order.
    for (const SSortRun& run : aRuns) {
        const auto itFirst = anOrder.begin() + ptrdiff_t(run.nFirst);
        std::stable_sort(itFirst, itFirst + ptrdiff_t(run.nCount), [&](int nA, int nB) { return Compare(nA, nB) < 0; });
    }
}

void CMediaInfoArraySort::StoreOrder(CKeyCache& cache, const CWString& strKey, std::vector<int> anOrder)
{
    CWStringArray aNames;
    for (int i = 0; i < m_description.GetColumnCount(); ++i)
        m_description.GetColumn(i)->GetDependencies(aNames);
    aNames.RemoveDuplicates();
    cache.StoreOrder(strKey, &aNames, std::move(anOrder));
}

int CMediaInfoArraySort::Compare(int nA, int nB)
{
    const int nColumns = m_description.GetColumnCount();
    const size_t nRecords = m_nRecords;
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
    int* anRanks = &m_anRanks[size_t(nColumn) * m_nRecords];
    const SSortBlob* aBlobs = nullptr;
    std::vector<SColumnValue> aValues = CollectValues(nColumn, aBlobs);
    std::vector<int> anRankOfValue(aValues.size());
    if (!RankValuesByKeys(nColumn, aValues, anRankOfValue))
        RankValuesByComparing(nColumn, aValues, anRankOfValue);
    // A visit whose blob was met before takes the value of that visit.
    RunInChunks(int(m_anVisit.size()), kSortMinChunk, [&](int nBegin, int nEnd) {
        for (int nVisit = nBegin; nVisit < nEnd; ++nVisit) {
            const int nRead = aBlobs ? aBlobs[size_t(nVisit)].nFirstEqual : nVisit;
            anRanks[m_anVisit[size_t(nVisit)]] = anRankOfValue[size_t(m_anValueOfVisit[size_t(nRead)])];
        }
    });
    m_anRankCounts[size_t(nColumn)] = anRankOfValue.empty()
                                          ? 0
                                          : *std::max_element(anRankOfValue.begin(), anRankOfValue.end()) + 1;
}

bool CMediaInfoArraySort::RankValuesByKeys(int nColumn, const std::vector<SColumnValue>& aValues,
                                           std::vector<int>& anRankOfValue)
{
    if (!m_pStringHelper)
        return false;
    CFileColumn& column = *m_description.GetColumn(nColumn);
    const bool bAscending = m_description.IsAscending(nColumn);
    const int nKind = column.GetValueKind();
    // A field's numbers decide the comparisons CompareFiles decides: every one for disc
    // numbers (none counting as the first disc), those of two non-zero numbers otherwise.
    const bool bNumbers = IsNumberValueKind(nKind) && column.GetField();
    std::vector<std::string> aKeys(aValues.size());
    if (bNumbers && nKind == ValueKindDisc) {
        for (size_t i = 0; i < aValues.size(); ++i) {
            if (std::isnan(aValues[i].dNumber))
                return false;
            MakeNumberSortKey(aKeys[i], aValues[i].dNumber == 0.0 ? 1.0 : aValues[i].dNumber, bAscending);
        }
    } else {
        std::vector<std::u16string_view> aTexts(aValues.size());
        for (size_t i = 0; i < aValues.size(); ++i)
            aTexts[i] = aValues[i].svText;
        if (!MakeSortKeys(*m_pStringHelper, aTexts, ToHelperValueKind(nKind),
                          bAscending ? eSortAscending : eSortDescending, -1, aKeys))
            return false;
    }
    const std::vector<SKeyedValue> aSorted = SortValuesByKeys(aKeys);
    if (bNumbers && nKind != ValueKindDisc) {
        // The text keys stand for two non-zero numbers only where they order them alike.
        const SColumnValue* pPrevious = nullptr;
        for (const SKeyedValue& keyed : aSorted) {
            const SColumnValue& value = aValues[size_t(keyed.nValue)];
            if (value.dNumber == 0.0)
                continue;
            if (pPrevious) {
                const bool bSameKey = aKeys[size_t(pPrevious->nIndex)] == aKeys[size_t(value.nIndex)];
                const bool bInOrder = bAscending ? pPrevious->dNumber < value.dNumber
                                                 : pPrevious->dNumber > value.dNumber;
                if (bSameKey ? !(pPrevious->dNumber == value.dNumber) : !bInOrder)
                    return false;
            }
            pPrevious = &value;
        }
    }
    int nRank = 0;
    for (size_t i = 0; i < aSorted.size(); ++i) {
        if (i > 0 && !aSorted[i].bSameKeyAsPrevious)
            ++nRank;
        anRankOfValue[size_t(aSorted[i].nValue)] = nRank;
    }
    return true;
}

void CMediaInfoArraySort::RankValuesByComparing(int nColumn, std::vector<SColumnValue>& aValues,
                                                std::vector<int>& anRankOfValue)
{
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
    int nRank = 0;
    for (size_t i = 0; i < aValues.size(); ++i) {
        if (i > 0 && compare(aValues[i - 1], aValues[i]) != 0)
            ++nRank;
        anRankOfValue[size_t(aValues[i].nIndex)] = nRank;
    }
}

std::vector<CMediaInfoArraySort::SColumnValue> CMediaInfoArraySort::CollectValues(int nColumn, const SSortBlob*& aBlobs)
{
    CFileColumn* pColumn = m_description.GetColumn(nColumn);
    // Only a field's number can decide a comparison besides the text.
    CLibraryField* pNumberField = IsNumberValueKind(pColumn->GetValueKind()) ? pColumn->GetField() : nullptr;
    std::vector<SColumnValue> aValues;
    CValuePool pool(aValues);
    // Left unset, and kept for the next column: only the visits whose value was read are read.
    if (!m_anValueOfVisit)
        m_anValueOfVisit = std::make_unique_for_overwrite<int[]>(m_anVisit.size());
    const auto addValue = [&](int nVisit, std::u16string_view svText, double dNumber, size_t nHash) {
        int& nValue = m_anValueOfVisit[size_t(nVisit)];
        size_t nSlot = 0;
        nValue = pool.Find(svText, dNumber, nHash, &nSlot);
        if (nValue < 0) {
            nValue = int(aValues.size());
            aValues.push_back(
                SColumnValue{StoreText(svText), dNumber, m_apVisitFiles[size_t(nVisit)], int(aValues.size())});
            pool.Add(nSlot, nHash);
        }
    };
    const auto readValue = [&](int nVisit) {
        const SSortRecord& record = m_aRecords[size_t(m_anVisit[size_t(nVisit)])];
        pColumn->GetSortText(m_strScratchA, record.pFile, record.pEntry, kColumnModeSort);
        double dNumber = 0.0;
        if (pNumberField && record.pFile)
            record.pFile->GetFieldValue(pNumberField, nullptr, &dNumber, kValueStored);
        addValue(nVisit, m_strScratchA.View(), dNumber, CValuePool::Hash(m_strScratchA.View(), dNumber));
    };
    // Records of the library that share a value blob share the value, read once.
    CDataHolder* pStore = m_pDatabase ? SortBlobStoreOf(*pColumn) : nullptr;
    if (!pStore) {
        for (int nVisit = 0; nVisit < int(m_anVisit.size()); ++nVisit)
            readValue(nVisit);
        return aValues;
    }
    aBlobs = FindBlobs(*pStore);
    const SBlobValues blobValues = MakeBlobValues(*pColumn->GetField(), pNumberField, aBlobs);
    // Pooled in visit order, so that the values' order is the same however they were made.
    for (size_t nShare = 0; nShare < blobValues.aValues.size(); ++nShare) {
        const std::u16string_view svTexts = blobValues.aTexts[nShare];
        for (const SBlobValue& value : blobValues.aValues[nShare]) {
            if (value.bMade)
                addValue(value.nVisit, svTexts.substr(value.nTextAt, value.nLength), value.dNumber, value.nHash);
            else
                readValue(value.nVisit);
        }
    }
    return aValues;
}

// The records' blobs are far apart in memory: finding them, hashing their contents and
// telling which hold the value of a record visited before them is most of a column's cost, so
// it runs on several threads, which only read: first each finds and hashes a stretch of the
// blobs, then each finds the first equal blob for the blobs of its own share of the hashes.
// A name blob's text is the record's own: it has no equal.
const CMediaInfoArraySort::SSortBlob* CMediaInfoArraySort::FindBlobs(CDataHolder& store)
{
    const int nRecords = int(m_nRecords);
    // Left unset, and kept for the next column (its pages are then mapped already): the first
    // pass writes every blob, on the threads that read them.
    if (!m_aBlobs) {
        m_aBlobs = std::make_unique_for_overwrite<SSortBlob[]>(m_nRecords);
        m_aGroupedBlobs = std::make_unique_for_overwrite<SGroupedBlob[]>(m_nRecords);
    }
    SSortBlob* aBlobs = m_aBlobs.get();
    SGroupedBlob* aGrouped = m_aGroupedBlobs.get();
    // The pooled visits are grouped by share first, each share's in visit order: a thread then
    // reads only the visits of its own shares, not every visit.
    constexpr int kShares = 1024;
    const auto shareOf = [](const SSortBlob& blob) { return size_t((blob.nHash >> 40) % kShares); };
    const int nChunks = std::clamp(nRecords / kSortMinChunk, 1, GetUsableCoreCount());
    const auto chunkBegin = [&](int nChunk) { return int(int64_t(nRecords) * nChunk / nChunks); };
    // Per chunk, its visits of each share, counted as the blobs are found; then where they go
    // in the grouped order.
    std::vector<int> anCounts(size_t(nChunks) * kShares, 0);
    RunInChunks(nChunks, 1, [&](int nFirstChunk, int nEndChunk) {
        for (int nChunk = nFirstChunk; nChunk < nEndChunk; ++nChunk) {
            int* anChunkCounts = &anCounts[size_t(nChunk) * kShares];
            for (int nVisit = chunkBegin(nChunk); nVisit < chunkBegin(nChunk + 1); ++nVisit) {
                CMediaFile* pFile = m_apVisitFiles[size_t(nVisit)];
                SSortBlob& blob = aBlobs[size_t(nVisit)];
                blob = SSortBlob{std::string_view(), 0, nVisit, false};
                if (!pFile || pFile->GetDatabase() != m_pDatabase || typeid(*pFile) != typeid(CLibraryMediaFile))
                    continue;
                const uint8_t* pBlob = store.GetBlob(pFile);
                blob.svBlob = CSortBlobValues::Content(pBlob);
                blob.nHash = CSortBlobValues::Hash(blob.svBlob);
                blob.bPooled = !pBlob || GetBlobHandler(pBlob) != eHandlerFilename;
                if (blob.bPooled)
                    ++anChunkCounts[shareOf(blob)];
            }
        }
    });
    std::vector<int> anShareStart(kShares + 1, 0);
    int nTotal = 0;
    for (size_t nShare = 0; nShare < kShares; ++nShare) {
        anShareStart[nShare] = nTotal;
        for (int nChunk = 0; nChunk < nChunks; ++nChunk)
            nTotal += std::exchange(anCounts[size_t(nChunk) * kShares + nShare], nTotal);
    }
    anShareStart[kShares] = nTotal;
    RunInChunks(nChunks, 1, [&](int nFirstChunk, int nEndChunk) {
        for (int nChunk = nFirstChunk; nChunk < nEndChunk; ++nChunk) {
            int* anNext = &anCounts[size_t(nChunk) * kShares];
            for (int nVisit = chunkBegin(nChunk); nVisit < chunkBegin(nChunk + 1); ++nVisit) {
                const SSortBlob& blob = aBlobs[size_t(nVisit)];
                if (blob.bPooled)
                    aGrouped[size_t(anNext[shareOf(blob)]++)] = SGroupedBlob{blob.svBlob.data(), blob.svBlob.size(),
                                                                             blob.nHash, nVisit};
            }
        }
    });
    RunInChunks(kShares, kShares / nChunks, [&](int nFirstShare, int nEndShare) {
        CSortBlobValues shareBlobs;
        for (int nAt = anShareStart[size_t(nFirstShare)]; nAt < anShareStart[size_t(nEndShare)]; ++nAt) {
            const SGroupedBlob& grouped = aGrouped[size_t(nAt)];
            const std::string_view svBlob(grouped.pContent, grouped.nSize);
            const int nEqual = shareBlobs.Find(svBlob, grouped.nHash);
            if (nEqual >= 0)
                aBlobs[size_t(grouped.nVisit)].nFirstEqual = nEqual;
            else
                shareBlobs.Add(svBlob, grouped.nHash, grouped.nVisit);
        }
    });
    return aBlobs;
}

// A pooled blob's value follows from the blob alone, and reading it only reads the store: the
// values are made on several threads, under the sort's lock, as a field column makes its sort
// text and number (which would take the lock for each).
CMediaInfoArraySort::SBlobValues CMediaInfoArraySort::MakeBlobValues(CLibraryField& field, CLibraryField* pNumberField,
                                                                     const SSortBlob* aBlobs) const
{
    const int nVisits = int(m_anVisit.size());
    const int nShares = std::clamp(nVisits / kSortMinChunk, 1, GetUsableCoreCount());
    SBlobValues values;
    values.aTexts.resize(size_t(nShares));
    values.aValues.resize(size_t(nShares));
    RunInChunks(nShares, 1, [&](int nFirstShare, int nEndShare) {
        CWString strText;
        for (int nShare = nFirstShare; nShare < nEndShare; ++nShare) {
            std::u16string& strTexts = values.aTexts[size_t(nShare)];
            std::vector<SBlobValue>& aShareValues = values.aValues[size_t(nShare)];
            const int nEnd = int(int64_t(nVisits) * (nShare + 1) / nShares);
            for (int nVisit = int(int64_t(nVisits) * nShare / nShares); nVisit < nEnd; ++nVisit) {
                const SSortBlob& blob = aBlobs[size_t(nVisit)];
                if (blob.nFirstEqual != nVisit)
                    continue;
                // Another record's value, or a name blob, is read on the sorting thread.
                if (!blob.bPooled) {
                    aShareValues.push_back(SBlobValue{nVisit});
                    continue;
                }
                CMediaFile* pFile = m_apVisitFiles[size_t(nVisit)];
                CFieldColumn::ReadSortTextLocked(field, *pFile, kColumnModeSort, strText);
                SBlobValue value{nVisit, true, strTexts.size(), size_t(strText.GetLength())};
                if (pNumberField)
                    pFile->GetFieldValue(pNumberField, nullptr, &value.dNumber, kValueStored);
                value.nHash = CValuePool::Hash(strText.View(), value.dNumber);
                strTexts.append(strText.View());
                aShareValues.push_back(value);
            }
        }
    });
    return values;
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
