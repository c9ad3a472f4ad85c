#pragma once
// VXSchedulerTaskList: the scheduler view's list of scheduled tasks, one row a task (type,
// start time, duration, occurrence, status) with the texts asked of the scheduler as rows are
// painted. Activating a row edits its task; the delete command deletes the first selected one.
// Thread: the UI thread.

#include "ui/framework/filelist/ViewListCtrl.h"

inline constexpr int kSchedulerColumnCount = 5;

class VXSchedulerTaskList : public VXViewListCtrl {
public:
    const char* GetTypeName() const override { return "VXSchedulerTaskList"; }

    // A single-selection report of the scheduler's tasks with its five columns.
    bool Create(const VXWndRef& refParent, const VXRect& rc = VXRect());
    // The row count follows the scheduler's tasks.
    void RefreshTasks();

    int GetCallbackText(int nRow, int nColumn, CWString& strText) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    int OnCommand(int nCommand, LPARAM nArgument) override;
};
