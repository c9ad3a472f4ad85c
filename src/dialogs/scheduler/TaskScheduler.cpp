/*
 * Owns the list of scheduled tasks, stores it in the settings and drives it from a one-second
 * timer. The constructor loads the tasks, each tick calls Update on them with one shared time, and
 * changes to the list adjust the timer and save. The scheduler view reaches the same object
 * through CSchedulerListServices, which looks it up on each call. Adding and editing go through a
 * replaceable editor hook that must be installed before they can do anything.
 */
#include "dialogs/scheduler/TaskScheduler.h"

#include <cmath>

#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "dialogs/scheduler/SchedulerTaskDlg.h"
#include "dialogs/scheduler/TaskActions.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Paint.h"
#include "platform/window/WinUser.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/speciallists/SpecialListServices.h"

namespace {

// Being local to the function, the hook is constructed on first use, so it can be set during
// start-up regardless of the order in which globals are initialised.
SchedulerTaskEditor& TaskEditor()
{
    static SchedulerTaskEditor s_fnEditor;
    return s_fnEditor;
}

// A timer without a window passes no object to its callback, so the scheduler is looked up afresh.
// Without one the tick does nothing.
void CALLBACK SchedulerTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (CTaskScheduler* pScheduler = GetTaskScheduler())
        pScheduler->OnTick();
}

bool ShowTaskEditor(CSchedulerTask& task)
{
    // Works on a copy, so replacing the hook while its dialog is open does not destroy the
    // function that is still running.
    const SchedulerTaskEditor fnEditor = TaskEditor();
    return fnEditor && fnEditor(task);
}

// The scheduler view's list asks its texts and operations here.
class CSchedulerListServices final : public CSpecialListServicesLayer {
public:
    explicit CSchedulerListServices(ISpecialListServices& inner) : CSpecialListServicesLayer(inner) {}

    int GetTaskCount() override
    {
        const CTaskScheduler* pScheduler = GetTaskScheduler();
        return pScheduler ? pScheduler->GetTaskCount() : 0;
    }
    bool AddTask() override
    {
        CTaskScheduler* pScheduler = GetTaskScheduler();
        return pScheduler && pScheduler->AddTask();
    }
    // Returns false, leaving strText untouched, for an index outside the list, an unknown column
    // or an absent scheduler.
    bool GetTaskText(int nTask, int nColumn, CWString& strText) override
    {
        const CTaskScheduler* pScheduler = GetTaskScheduler();
        const CSchedulerTask* pTask = pScheduler ? pScheduler->GetTask(nTask) : nullptr;
        if (!pTask)
            return false;
        switch (nColumn) {
        case 0:
            strText = pTask->GetDescription();
            break;
        case 1:
            strText = pTask->GetStartTimeText();
            break;
        case 2:
            strText = pTask->GetDurationText();
            break;
        case 3:
            strText = pTask->GetOccurrenceText();
            break;
        case 4:
            strText = pTask->GetStatusText();
            break;
        default:
            return false;
        }
        return true;
    }
    // The scheduler saves after its own dialog's OK.
    bool EditTask(int nTask) override
    {
        CTaskScheduler* pScheduler = GetTaskScheduler();
        return pScheduler && pScheduler->EditTask(nTask);
    }
    // Adding, editing and deleting already save inside CTaskScheduler, so nothing is left to write
    // here.
    void SaveTasks() override {}
    void DeleteTask(int nTask) override
    {
        if (CTaskScheduler* pScheduler = GetTaskScheduler())
            (void)pScheduler->DeleteTask(nTask);
    }
};

} // namespace

void SetSchedulerTaskEditor(SchedulerTaskEditor fnEditor)
{
    TaskEditor() = std::move(fnEditor);
}

// m_bTimer must be set before LoadTasks, which ends by deciding from it whether the timer runs.
CTaskScheduler::CTaskScheduler(bool bTimer) : m_bTimer(bTimer)
{
    LoadTasks();
}

// The order matters: the timer goes first so that no tick meets a shrinking list, and saving comes
// before the list is emptied, or an empty list would be stored.
CTaskScheduler::~CTaskScheduler()
{
    if (m_nTimerId)
        ::KillTimer(nullptr, m_nTimerId);
    SaveTasks();
    // Each task stops its running action as it goes.
    while (!m_aspTasks.empty()) {
        // The task leaves the vector before it is destroyed at the end of the pass, so code that
        // runs while it stops does not find it in the list.
        std::unique_ptr<CSchedulerTask> spTask = std::move(m_aspTasks.back());
        m_aspTasks.pop_back();
    }
}

// Reads the values "0", "1", "2" and so on up to the first empty one, so the names must have no
// gaps. A text that does not parse is skipped without ending the loop: if "1" of three is
// unreadable, the list holds two tasks, and the next save names them "0" and "1".
void CTaskScheduler::LoadTasks()
{
    CSettingsKey key;
    (void)OpenSettingsKey(kSchedulerTasksKey, key);
    for (int nIndex = 0;; ++nIndex) {
        CWString strName;
        strName.SetInt(nIndex);
        const CWString strValue = key.ReadString(strName);
        if (strValue.IsEmpty())
            break;
        auto spTask = std::make_unique<CSchedulerTask>();
        if (spTask->LoadFromTextAll(strValue))
            m_aspTasks.push_back(std::move(spTask));
    }
    UpdateTimer();
}

// Brings the timer in line with the list and may be called at any time, since it does nothing when
// the state already fits. A failed SetTimer returns 0, which also means "no timer", so the next
// call tries again.
void CTaskScheduler::UpdateTimer()
{
    const bool bWanted = m_bTimer && !m_aspTasks.empty();
    if (bWanted && !m_nTimerId) {
        m_nTimerId = ::SetTimer(nullptr, 0, kSchedulerTickMs, SchedulerTimerProc);
    } else if (!bWanted && m_nTimerId) {
        ::KillTimer(nullptr, m_nTimerId);
        m_nTimerId = 0;
    }
}

// Collects all texts first and then replaces the key's whole content. Removing old values matters:
// after going from three tasks to two, a leftover "2" would be loaded as a task again.
void CTaskScheduler::SaveTasks() const
{
    CSettingsKey key;
    if (!OpenSettingsKey(kSchedulerTasksKey, key, kSettingsCreate))
        return;
    std::vector<CRegistryKeyNode::SNamedValue> aValues;
    aValues.reserve(m_aspTasks.size());
    for (size_t i = 0; i < m_aspTasks.size(); ++i) {
        CWString strName;
        strName.SetInt(int(i));
        CWString strText;
        m_aspTasks[i]->SaveToText(strText, true);
        aValues.push_back({strName, SRegistryValue::FromString(strText)});
    }
    (void)key.ReplaceAllValues(std::move(aValues));
    (void)key.Flush();
}

bool CTaskScheduler::AddTask()
{
    // The new task belongs to this function until the dialog ends with OK; on cancel it is freed
    // and the list stays as it was.
    auto spTask = std::make_unique<CSchedulerTask>();
    if (!ShowTaskEditor(*spTask))
        return false;
    AppendTask(std::move(spTask));
    return true;
}

// The dialog works directly on the listed task, so after OK only saving remains.
bool CTaskScheduler::EditTask(int nIndex)
{
    CSchedulerTask* pTask = GetTask(nIndex);
    if (!pTask || !ShowTaskEditor(*pTask))
        return false;
    SaveTasks();
    return true;
}

// Asks first, with No as the default answer, and returns false if the index is invalid or the user
// declines.
bool CTaskScheduler::DeleteTask(int nIndex)
{
    const CSchedulerTask* pTask = GetTask(nIndex);
    if (!pTask)
        return false;
    CWString strText;
    strText.Format(Translate(u"Are you sure you want to delete the task '%s'?").GetString(), pTask->GetDescription());
    if (AskMessageBox(strText, Translate(u"Confirm Delete Task"), MB_YESNO, IDNO) != IDYES)
        return false;
    // Out of the list first: stopping may take a while and ticks may come meanwhile.
    std::unique_ptr<CSchedulerTask> spTask = std::move(m_aspTasks[size_t(nIndex)]);
    m_aspTasks.erase(m_aspTasks.begin() + nIndex);
    spTask.reset();
    // Runs after the erase, so deleting the last task also stops the timer.
    UpdateTimer();
    SaveTasks();
    return true;
}

// Builds a one-time recording that starts now, without showing the dialog. Minutes become seconds,
// so 30 is stored as 1800, and the result is always 1.
int CTaskScheduler::AddRecordStreamTask(int nMinutes, const CWString& strUrl, const CWString& strName,
                                        const CWString& strPlayCommand)
{
    auto spTask = std::make_unique<CSchedulerTask>();
    // One clock reading serves both the start time and the date, so they cannot fall on different
    // days around midnight.
    const double dNow = GetLocalTimeAsDate();
    spTask->SetProperty(kTaskType, kTaskTypeRecordStream);
    spTask->SetProperty(kRecordStreamName, strName);
    spTask->SetProperty(kRecordStreamUrl, strUrl);
    spTask->SetIntProperty(kTaskDuration, nMinutes * 60);
    spTask->SetProperty(kRecordStreamPlayCommand, strPlayCommand);
    spTask->SetIntProperty(kTaskReoccurDays, 0);
    spTask->SetProperty(kTaskOccurrenceType, kOccurrenceOnce);
    spTask->SetProperty(kTaskStartTime, DoubleToText(std::floor(dNow * 86400.0) / 86400.0));
    spTask->SetProperty(kTaskOnceDate, DoubleToText(dNow));
    AppendTask(std::move(spTask));
    return 1;
}

// The task must be in the list before the other two calls: UpdateTimer starts the timer for the
// first task, and SaveTasks writes what the list holds.
void CTaskScheduler::AppendTask(std::unique_ptr<CSchedulerTask> spTask)
{
    m_aspTasks.push_back(std::move(spTask));
    UpdateTimer();
    SaveTasks();
}

void CTaskScheduler::OnTick()
{
    // By index: an action's start or stop may let a delete through meanwhile. One "now" for
    // the tick.
    const double dNow = GetLocalTimeAsDate();
    // The size is read again on each pass, so the index stays in bounds if the list shrinks. Tasks
    // are updated while paused too and are told so through the flag.
    for (size_t i = 0; i < m_aspTasks.size(); ++i)
        m_aspTasks[i]->Update(m_bPaused, dNow);
}

// Gives null for an index outside the list. The list keeps ownership, so the pointer is valid only
// until that task is deleted.
CSchedulerTask* CTaskScheduler::GetTask(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTaskCount() ? m_aspTasks[size_t(nIndex)].get() : nullptr;
}

// The tools core may hold a different scheduler class, or none; the cast turns both cases into
// null, which callers check for.
CTaskScheduler* GetTaskScheduler()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CTaskScheduler*>(pTools->GetScheduler()) : nullptr;
}

// Registers the task types, the dialog hook, the scheduler's creator and the list services. The
// scheduler itself is made only when the creator is called, and its constructor then loads the
// tasks.
void InstallScheduler()
{
    InstallTaskActions();
    InstallSchedulerTaskDialog();
    CHVToolsCore::SetToolCreator(EHVTool::Scheduler,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CTaskScheduler(); });
    // Static because its address is handed over and must stay valid after this function returns.
    // It wraps the services that were in place before it takes over.
    static CSchedulerListServices s_lists(GetSpecialListServices());
    SetSpecialListServices(&s_lists);
}
