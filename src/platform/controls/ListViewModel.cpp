// The list view's selection ranges.

#include "platform/controls/ListViewModel.h"

#include <algorithm>
#include <iterator>

// Keeps the selection as a sorted map from the first index of a range to the index after its last.
// The ranges never overlap or touch: Add merges and Remove cuts to keep it so. Lookups rely on
// this, since one step back from upper_bound gives the only range that can hold an index. The two
// shift methods renumber the ranges when an item is inserted or deleted.
bool CListViewRanges::Contains(int nIndex) const
{
    auto it = m_map.upper_bound(nIndex);
    if (it == m_map.begin())
        return false;
    --it;
    return nIndex < it->second;
}

void CListViewRanges::Add(int nFrom, int nTo)
{
    if (nFrom >= nTo)
        return;
    // Merge every range that overlaps or touches [nFrom, nTo).
    auto it = m_map.upper_bound(nFrom);
    // A range that ends exactly at nFrom is joined too: adding [5, 8) to [2, 5) gives [2, 8).
    if (it != m_map.begin() && std::prev(it)->second >= nFrom)
        --it;
    while (it != m_map.end() && it->first <= nTo) {
        nFrom = std::min(nFrom, it->first);
        nTo = std::max(nTo, it->second);
        it = m_map.erase(it);
    }
    m_map.emplace(nFrom, nTo);
}

void CListViewRanges::Remove(int nFrom, int nTo)
{
    if (nFrom >= nTo)
        return;
    auto it = m_map.upper_bound(nFrom);
    if (it != m_map.begin() && std::prev(it)->second > nFrom)
        --it;
    while (it != m_map.end() && it->first < nTo) {
        const int nFirst = it->first;
        const int nEnd = it->second;
        it = m_map.erase(it);
        // What sticks out on either side is put back: removing [4, 6) from [2, 9) leaves [2, 4)
        // and [6, 9).
        if (nFirst < nFrom)
            m_map.emplace(nFirst, nFrom);
        if (nEnd > nTo)
            it = m_map.emplace(nTo, nEnd).first;
    }
}

int CListViewRanges::Count() const
{
    long long nCount = 0;
    for (const auto& [nFirst, nEnd] : m_map)
        nCount += nEnd - nFirst;
    return static_cast<int>(std::min<long long>(nCount, INT32_MAX));
}

int CListViewRanges::NextFrom(int nIndex) const
{
    if (Contains(nIndex))
        return nIndex;
    auto it = m_map.upper_bound(nIndex);
    return it == m_map.end() ? -1 : it->first;
}

int CListViewRanges::PreviousFrom(int nIndex) const
{
    auto it = m_map.upper_bound(nIndex);
    if (it == m_map.begin())
        return -1;
    --it;
    // The index may lie past the range found: with [2, 5), index 8 gives 4 and index 3 gives 3.
    return std::min(nIndex, it->second - 1);
}

void CListViewRanges::ShiftForInsert(int nIndex)
{
    std::map<int, int> mapNew;
    for (const auto& [nFirst, nEnd] : m_map) {
        if (nEnd <= nIndex) {
            mapNew.emplace(nFirst, nEnd);
        } else if (nFirst >= nIndex) {
            mapNew.emplace(nFirst + 1, nEnd + 1);
        } else {
            // The new item splits the range and is not selected.
            mapNew.emplace(nFirst, nIndex);
            mapNew.emplace(nIndex + 1, nEnd + 1);
        }
    }
    m_map = std::move(mapNew);
}

void CListViewRanges::ShiftForDelete(int nIndex)
{
    // Once the deleted index is gone no range spans it, so each lies wholly before or after. Add
    // then joins the halves: deleting 4 from [2, 9) gives [2, 4) and [4, 8), stored as [2, 8).
    Remove(nIndex, nIndex + 1);
    std::map<int, int> mapOld = std::move(m_map);
    m_map.clear();
    for (const auto& [nFirst, nEnd] : mapOld) {
        if (nEnd <= nIndex)
            Add(nFirst, nEnd);
        else
            Add(nFirst - 1, nEnd - 1);
    }
}
