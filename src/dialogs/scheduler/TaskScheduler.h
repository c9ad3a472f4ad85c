#pragma once
// CTaskScheduler: the scheduler of the tools core (its CScheduler). It keeps the tasks in the
// settings key "Scheduler\Tasks", one counted-token value per task named by its index, and
// looks at every task once a second on the program's clock; without a task its timer stops.
// Rulings:
// - Saving replaces the key's values in one commit, so a failed or interrupted save never
//   leaves the list half written.
// - The task dialog is a hook (SetSchedulerTaskEditor): without one, adding and editing do
//   nothing.
// Thread: the UI thread (the timer runs from its message loop).

#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "dialogs/scheduler/SchedulerTask.h"
#include "platform/base/WinTypes.h"

inline constexpr char16_t kSchedulerTasksKey[] = u"Scheduler\\Tasks";
inline constexpr UINT kSchedulerTickMs = 1000;

// Shows the task dialog for the task; true when it ended with OK.
using SchedulerTaskEditor = std::function<bool(CSchedulerTask& task)>;
void SetSchedulerTaskEditor(SchedulerTaskEditor fnEditor);

class CTaskScheduler final : public CScheduler {
public:
    // Loads the tasks; with bTimer the one-second timer runs while there is a task.
    explicit CTaskScheduler(bool bTimer = true);
    ~CTaskScheduler() override;

    void LoadTasks();
    void SaveTasks() const;

    bool AddTask();
    bool EditTask(int nIndex);
    bool DeleteTask(int nIndex);
    int AddRecordStreamTask(int nMinutes, const CWString& strUrl, const CWString& strName,
                            const CWString& strPlayCommand);
    // Appends a task that is already filled and saves.
    void AppendTask(std::unique_ptr<CSchedulerTask> spTask);

    void OnTick();

    int GetTaskCount() const { return int(m_aspTasks.size()); }
    CSchedulerTask* GetTask(int nIndex) const;

    bool IsPaused() const override { return m_bPaused; }
    void SetPaused(bool bPaused) override { m_bPaused = bPaused; }

    bool IsTimerRunning() const { return m_nTimerId != 0; }

private:
    void UpdateTimer();

    std::vector<std::unique_ptr<CSchedulerTask>> m_aspTasks;
    bool m_bTimer;
    UINT_PTR m_nTimerId = 0;
    bool m_bPaused = false;
};

// The tools core's scheduler when it is one of ours; null otherwise.
CTaskScheduler* GetTaskScheduler();

// Registers the scheduler with the tools core, its task types and the scheduler view's list.
void InstallScheduler();
