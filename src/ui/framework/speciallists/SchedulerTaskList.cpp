/*
 * Shows the scheduler's tasks as a virtual list that stores no texts of its own. The row count
 * comes from RefreshTasks and each cell is asked of the services through GetCallbackText, with the
 * row index serving as the task index. Edits and deletions go to the services by that index, and
 * the list is refreshed afterwards so that count and indexes match the tasks again.
 */
#include "ui/framework/speciallists/SchedulerTaskList.h"

#include "platform/controls/ListView.h"
#include "system/tools/Translation.h"
#include "ui/framework/speciallists/SpecialListServices.h"

namespace {

constexpr int kSchedulerDelete = 21004;
// LVS_OWNERDATA makes the control keep only a row count and ask for the texts, which is why
// RefreshTasks sets a count and inserts no items.
constexpr DWORD kSchedulerListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                      LVS_OWNERDATA;

struct SSchedulerColumn {
    const char16_t* szHeader;
    int nWidth;
};

const SSchedulerColumn kSchedulerColumns[kSchedulerColumnCount] = {
    {u"Task", 220}, {u"Start Time", 90}, {u"Duration", 70}, {u"Date", 90}, {u"Status", 150},
};

} // namespace

bool VXSchedulerTaskList::Create(const VXWndRef& refParent, const VXRect& rc)
{
    if (!CreateWithStyle(refParent, kSchedulerListStyle, rc, 0))
        return false;
    editable = 0;
    for (int i = 0; i < kSchedulerColumnCount; ++i) {
        const CWString strHeader = Translate(kSchedulerColumns[i].szHeader);
        InsertColumn(strHeader.GetString(), i, 0, kSchedulerColumns[i].nWidth);
    }
    RefreshTasks();
    return true;
}

void VXSchedulerTaskList::RefreshTasks()
{
    SetItemCount(GetSpecialListServices().GetTaskCount());
    if (GetHwnd())
        Invalidate();
}

int VXSchedulerTaskList::GetCallbackText(int nRow, int nColumn, CWString& strText)
{
    // Always answered: a task that went or a column of none shows an empty cell.
    strText.Empty();
    // The column is checked first, so the services are never asked for one outside 0 to 4.
    if (nColumn >= 0 && nColumn < kSchedulerColumnCount &&
        !GetSpecialListServices().GetTaskText(nRow, nColumn, strText))
        strText.Empty();
    return 1;
}

int VXSchedulerTaskList::OnItemActivate(VXViewItem* pItem, VXPoint /*pt*/)
{
    if (!pItem)
        return 0;
    ISpecialListServices& services = GetSpecialListServices();
    // Tasks are saved only when the edit was accepted, but the list is refreshed either way.
    if (services.EditTask(GetRowIndex(pItem)))
        services.SaveTasks();
    RefreshTasks();
    return 1;
}

int VXSchedulerTaskList::OnCommand(int nCommand, LPARAM nArgument)
{
    if (nCommand == kSchedulerDelete) {
        VXListPosition position = GetFirstSelectedPosition();
        // Without a selection the row is -1 and nothing is deleted, yet the command still counts
        // as handled.
        const int nRow = position ? GetNextSelectedIndex(position) : -1;
        if (nRow >= 0) {
            GetSpecialListServices().DeleteTask(nRow);
            RefreshTasks();
        }
        return 1;
    }
    if (nCommand == -kSchedulerDelete)
        return 1;
    return VXViewListCtrl::OnCommand(nCommand, nArgument);
}
