#pragma once
// What the list view keeps about its items: a set of index ranges (the selection, cheap for a
// million owner-data rows) and, for lists that own their items, one record per row.
// Thread: the control's window thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/ListView.h"

// Disjoint, non-touching half-open ranges [first, second) of item indexes.
class CListViewRanges {
public:
    bool Contains(int nIndex) const;
    // Adds or removes [nFrom, nTo).
    void Add(int nFrom, int nTo);
    void Remove(int nFrom, int nTo);
    void Clear() { m_map.clear(); }
    bool IsEmpty() const { return m_map.empty(); }
    int Count() const;
    // The first index >= nIndex in the set, -1 when none.
    int NextFrom(int nIndex) const;
    // The last index <= nIndex in the set, -1 when none.
    int PreviousFrom(int nIndex) const;
    // An item inserted at nIndex moves the later ones up; a deleted one moves them down.
    void ShiftForInsert(int nIndex);
    void ShiftForDelete(int nIndex);
    // Drops every index >= nCount.
    void Truncate(int nCount) { Remove(nCount, INT32_MAX); }
    const std::map<int, int>& Ranges() const { return m_map; }

private:
    std::map<int, int> m_map; // first -> end (exclusive)
};

struct SListViewRow {
    std::vector<std::u16string> astrTexts; // by sub-item; missing ones are empty
    std::vector<bool> abTextCallback;      // by sub-item: ask the parent for the text
    int iImage = 0;
    UINT nState = 0; // the bits other than selected and focused
    LPARAM lParam = 0;
    int iIndent = 0;
};

struct SListViewColumn {
    int fmt = LVCFMT_LEFT;
    int iSubItem = 0;
    int iImage = 0;
    std::u16string strText;
};
