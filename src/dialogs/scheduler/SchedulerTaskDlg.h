#pragma once
// CSchedulerTaskDlg (dialog 707): edits one scheduled task in place: the start time or "Now",
// the duration, once on a date or on weekdays, and the task's type, whose editor
// (CSchedulerTaskPlayDlg 7090, CSchedulerTaskCommandLineDlg 708, CSchedulerTaskRecordDlg 7094)
// sits in the "Task" group and stores its own properties on OK.
// Ruling: the play editor's search is a plain text box in the search placeholder.
// Thread: the UI thread.

#include <memory>

#include "dialogs/scheduler/SchedulerTask.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kSchedulerTaskDlgId = 707;
inline constexpr int kTaskNowId = 2018;
inline constexpr int kTaskTimeId = 1025;
inline constexpr int kTaskDurationId = 1073;
inline constexpr int kTaskOnceId = 1069;
inline constexpr int kTaskDateId = 1024;
inline constexpr int kTaskReoccurId = 1068;
inline constexpr int kTaskFirstDayId = 1061;
inline constexpr int kTaskGroupId = 1979;
inline constexpr int kTaskTypeId = 1005;

// A type editor: a child dialog that stores its task's own properties.
class CSchedulerTaskEditorDlg : public CDialog {
public:
    CSchedulerTaskEditorDlg(UINT nTemplate, CSchedulerTask& task, CWnd* pParent)
        : CDialog(nTemplate, pParent), m_task(task)
    {
    }
    virtual void Store() = 0;

protected:
    CSchedulerTask& m_task;
};

class CSchedulerTaskDlg : public CDialog {
public:
    explicit CSchedulerTaskDlg(CSchedulerTask& task, CWnd* pParentWnd = nullptr);
    ~CSchedulerTaskDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;

    CSchedulerTaskEditorDlg* GetEditor() const { return m_spEditor.get(); }
    // The type combo's choice (also for tests); -1 for none.
    void SelectType(int nIndex);

private:
    void BuildEditor();
    bool IsChecked(int nId) const;
    void SetChecked(int nId, bool bChecked);

    CSchedulerTask& m_task;
    std::unique_ptr<CSchedulerTaskEditorDlg> m_spEditor;
};

// Makes the dialog the scheduler shows for adding and editing tasks.
void InstallSchedulerTaskDialog();
