#pragma once
// CMediaInfoArraySort: one stable sort of a file list by a sort description, under the
// database lock. For each of the first six columns, every distinct value is made once (files
// that share a field's stored value share its text), equal values are pooled (texts kept in
// 1 MB blocks) and the distinct values are ordered once, by binary sort keys where keys give
// the column's order exactly, else by comparing them; files then compare by the rank of their
// value, column by column, each column only within the runs of files that tie on the columns
// before it; equal files keep their order. Orders of long lists that were slow to compute are
// stored in the library's "File List Sort" key cache (written after the list has its order)
// and read back the next time.
// Thread: one sort per object; the library lock is held for the whole sort (helper threads
// that make sort keys touch no library data; those that find the records, their stored
// values and the texts of those values only read, under the sort's lock).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/BlockAllocator.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/search/SortInfo.h"
#include "system/Forward.h"

inline constexpr int kCachedSortKeys = 6;
// A list is stored when it has more entries than this and took longer than the time below.
inline constexpr int kMinCachedListSize = 32;
inline constexpr double kMinCachedSortMilliseconds = 30.0;

class CMediaInfoArraySort {
public:
    CMediaInfoArraySort(HVDB* pDatabase, const CSortInfo& description);
    ~CMediaInfoArraySort();
    CMediaInfoArraySort(const CMediaInfoArraySort&) = delete;
    CMediaInfoArraySort& operator=(const CMediaInfoArraySort&) = delete;

    // Sorts the list in place; returns 1.
    int Sort(CMediaInfoArray& list, bool bUseCache);

    // One record per list entry, in list order at the start of the sort. No initialisers: the
    // records are made unset and each is written whole.
    struct SSortRecord {
        CMediaFile* pFile;
        const SMediaInfoEntry* pEntry;
    };
    // Compares the entries at two positions of the list before the sort.
    int Compare(int nA, int nB);

    // One distinct value of a column: its sort text, the number a numeric column compares
    // by, a file that has it, and its index in the order values were met.
    struct SColumnValue {
        std::u16string_view svText;
        double dNumber = 0.0;
        CMediaFile* pFile = nullptr;
        int nIndex = 0;
    };

private:
    void FillRecords(const CMediaInfoArray& list);
    // The keys: per record in list order, its row above its position.
    void OrderVisits(uint64_t* anKeys, int nPositionBits, int nMaxRow, bool bNoRow);
    void SortRecords(std::vector<int>& anOrder);
    void StoreOrder(CKeyCache& cache, const CWString& strKey, std::vector<int> anOrder);
    int CompareTexts(CFileColumn& column, bool bAscending, std::u16string_view svA, std::u16string_view svB) const;
    // Fills every record's rank for one of the first columns.
    void RankColumn(int nColumn);
    // The value blob in the store of each record in visit order, for the records of this
    // library; records that share an equal blob share its value. Its view still constructs
    // each element where the array is made: only the other fields go unset until written.
    struct SSortBlob {
        std::string_view svBlob; // empty for no blob
        size_t nHash;
        int nFirstEqual; // the first visit whose blob is equal (itself if none)
        bool bPooled;    // a record of this library whose blob may have equals
    };
    // Each pooled visit with its blob, grouped by the blob's hash, so that the pass over a
    // group reads the blobs in order rather than at the visits' places.
    struct SGroupedBlob {
        const char* pContent;
        size_t nSize;
        size_t nHash;
        int nVisit;
    };
    // Pools the records' values of the column. m_anValueOfVisit gets the value index of each
    // visit whose value was read; aBlobs, unless the column has no blobs, the blob of each
    // visit, whose first equal visit has its value.
    std::vector<SColumnValue> CollectValues(int nColumn, const SSortBlob*& aBlobs);
    const SSortBlob* FindBlobs(CDataHolder& store);
    // Each visit whose blob has no equal before it, in visit order, with the value made from
    // its blob where the blob is pooled.
    struct SBlobValue {
        int nVisit = 0;
        bool bMade = false;
        size_t nTextAt = 0; // in the texts of its share of the visits
        size_t nLength = 0;
        double dNumber = 0.0;
        size_t nHash = 0;
    };
    struct SBlobValues {
        std::vector<std::u16string> aTexts;           // per share of the visits
        std::vector<std::vector<SBlobValue>> aValues; // per share, in visit order
    };
    SBlobValues MakeBlobValues(CLibraryField& field, CLibraryField* pNumberField, const SSortBlob* aBlobs) const;
    // The rank of each value by binary sort keys; false when keys cannot give the column's
    // order exactly.
    bool RankValuesByKeys(int nColumn, const std::vector<SColumnValue>& aValues, std::vector<int>& anRankOfValue);
    // The rank of each value by comparing values.
    void RankValuesByComparing(int nColumn, std::vector<SColumnValue>& aValues, std::vector<int>& anRankOfValue);
    std::u16string_view StoreText(std::u16string_view svText);

    HVDB* m_pDatabase;
    CStringHelper* m_pStringHelper;
    CBlockAllocator* m_pKeyTexts; // ref-counted: released in the destructor
    CSortInfo m_description;
    std::unique_ptr<SSortRecord[]> m_aRecords;
    size_t m_nRecords = 0;
    // The records in the order their files' rows lie, which the passes over values follow,
    // and their files in that order (read there without a jump to the record).
    std::vector<int> m_anVisit;
    std::vector<CMediaFile*> m_apVisitFiles;
    // Rank of each record's value among the distinct values of each of the first columns, in
    // the column's direction: column c of record i at c * records + i; one column at a time
    // keeps the comparisons within a few megabytes.
    std::unique_ptr<int[]> m_anRanks;
    // A column's working arrays, per visit, made once for every column of the sort.
    std::unique_ptr<int[]> m_anValueOfVisit;
    std::unique_ptr<SSortBlob[]> m_aBlobs;
    std::unique_ptr<SGroupedBlob[]> m_aGroupedBlobs;
    unsigned m_nRankedColumns = 0;            // bit per ranked column of the current sort
    int m_anRankCounts[kCachedSortKeys] = {}; // distinct ranks of each ranked column
    CWString m_strScratchA;
    CWString m_strScratchB;
};
