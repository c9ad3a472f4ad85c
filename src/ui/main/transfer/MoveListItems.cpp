/*
 * Moves the chosen rows of a file list to a drop position one at a time, correcting the indices as
 * each move shifts the rest. MoveListItems then selects the block those moves report.
 */
#include "ui/main/transfer/MoveListItems.h"

#include "library/filelists/MediaInfoArray.h"
#include "platform/controls/ListView.h"
#include "ui/framework/filelist/FileListCtrl.h"

SMovedRows MoveFileListEntries(CMediaInfoArray& files, int nTarget, const std::vector<int>& anRows)
{
    SMovedRows moved;
    if (anRows.empty())
        return moved;
    int nStart = anRows.front() < nTarget - 1 ? nTarget - 1 : nTarget;
    int nDestination = nStart;
    int nPrevious = -1;
    int nShift = 0;
    // nPrevious holds the target of the last move, not its row. Rows taken from above the target
    // slide later ones up: rows 1 and 2 to target 5 become Move(1, 4) twice, and nStart drops from
    // 4 to 3.
    for (int nRow : anRows) {
        nShift = nPrevious > nRow ? nShift + 1 : 0;
        if (nPrevious != -1 && nPrevious < nRow) {
            ++nTarget;
            ++nDestination;
        }
        if (nPrevious != -1 && nPrevious > nRow)
            --nStart;
        files.Move(nRow - nShift, nDestination);
        nPrevious = nTarget;
    }
    files.Renumber();
    moved.nFirst = nStart;
    moved.nCount = static_cast<int>(anRows.size());
    return moved;
}

void MoveListItems(CZNFileListCtrl& list, int nTarget, const std::vector<int>* pRows)
{
    const std::vector<int> anRows = pRows ? *pRows : list.GetSelectedRows();
    if (anRows.empty())
        return;
    const SMovedRows moved = MoveFileListEntries(list.GetShownFiles(), nTarget, anRows);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int i = 0; i < moved.nCount; ++i)
        list.SetItemState(moved.nFirst + i, LVIS_SELECTED, LVIS_SELECTED);
}
