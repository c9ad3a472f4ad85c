#pragma once
// The guide's programme order and the file-list sorter that applies it. A programme running
// at the reference time counts as starting then; starts less than a minute apart go by the
// channel's name (the tools module's string comparison; without the module, ignoring case).
// CMediaInfoSorter sorts ranges by median-of-three partitioning with a stack of pending
// ranges, short ranges (<= 16) by a shell sort with gaps n/2, x*5/11, 1.
// Ruling: the comparator reads each entry's record once before the sort (effective start and
// channel name) instead of twice per comparison; the order is the same.
// Thread: the caller's; the sort starts no thread.

#include <functional>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"

class CMediaInfoArray;

// Sorts positions [0, n) with a three-way comparator of two positions.
class CMediaInfoSorter {
public:
    using FCompare = std::function<int(int nA, int nB)>;
    explicit CMediaInfoSorter(FCompare fnCompare) : m_fnCompare(std::move(fnCompare)) {}

    // The order: aOrder[i] is the position that goes to place i.
    std::vector<int> Sort(int nCount);

private:
    void SortRange(std::vector<int>& aItems, int nFirst, int nLast);
    void ShellSort(std::vector<int>& aItems, int nFirst, int nLast);
    int Compare(const std::vector<int>& aItems, int nA, int nB) const { return m_fnCompare(aItems[nA], aItems[nB]); }

    FCompare m_fnCompare;
};

struct SProgramSortKey {
    double dEffectiveStart = 0;
    CWString strChannelName;
    bool bFound = false;
};

class CTVProgramComparator {
public:
    explicit CTVProgramComparator(const CDateTime& reference) : m_reference(reference) {}
    // The key of one programme record's values.
    SProgramSortKey MakeKey(const CDateTime& start, const CDateTime& end, const CWString& strChannelName) const;
    int Compare(const SProgramSortKey& a, const SProgramSortKey& b) const;

private:
    CDateTime m_reference;
};

// Sorts the list in programme order with the reference time. 1.
int SortByProgramOrder(CMediaInfoArray& list, const CDateTime& reference);
