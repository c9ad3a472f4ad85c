#pragma once
// Reordering a list after a drop inside it: the rows move to the drop position, stay selected
// there, and every entry's order number becomes its new position + 1 (the high 8 bits of the
// word stay).
// Thread: the UI thread.

#include <vector>

class CMediaInfoArray;
class CZNFileListCtrl;

struct SMovedRows {
    int nFirst = 0; // the first moved row's new position
    int nCount = 0;
};

// The moves on the file list alone; rows in the order given.
SMovedRows MoveFileListEntries(CMediaInfoArray& files, int nTarget, const std::vector<int>& anRows);
// pRows null: the selected rows. The list's view selects the moved rows.
void MoveListItems(CZNFileListCtrl& list, int nTarget, const std::vector<int>* pRows);
