#pragma once
// CSchedulerTask: one scheduled task, its stored text properties and its run-time state (the
// running action, the started-in-window latch, the status text and the busy flag).
// CSchedulerTaskAction: what a task of one type does; the base is the action of an unknown
// type. Actions are made by type name from a table that the task modules fill
// (SetTaskActionMaker); the scheduler's own Play and Command Line actions are in it from the
// start.
// Rulings:
// - Date-times are CDateTime numbers (local time, days since 1899-12-30) written with
//   DoubleToText.
// - A recurring window that began yesterday and has not ended still counts: the search for
//   the next start begins with yesterday's candidate, so a window across midnight is not cut.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <optional>

#include "core/DateTime.h"
#include "core/PropertyObject.h"
#include "core/WString.h"

inline constexpr char16_t kTaskType[] = u"Task: Task Type";
inline constexpr char16_t kTaskStartTime[] = u"Time: Start Time";
inline constexpr char16_t kTaskDuration[] = u"Time: Duration";
inline constexpr char16_t kTaskOccurrenceType[] = u"Time: Occurrence Type";
inline constexpr char16_t kTaskOnceDate[] = u"Time: Once Date";
inline constexpr char16_t kTaskReoccurDays[] = u"Time: Reoccur Days";
inline constexpr char16_t kTaskLastStartDate[] = u"Time: Last Start Date";

inline constexpr char16_t kTaskTypePlay[] = u"Play";
inline constexpr char16_t kTaskTypeCommandLine[] = u"Command Line";
inline constexpr char16_t kTaskTypeRecordStream[] = u"Record Stream";
inline constexpr char16_t kOccurrenceOnce[] = u"Once";
inline constexpr char16_t kOccurrenceReoccur[] = u"Reoccur";

class CSchedulerTask;

class CSchedulerTaskAction {
public:
    explicit CSchedulerTaskAction(CSchedulerTask* pTask) : m_pTask(pTask) {}
    virtual ~CSchedulerTaskAction() = default;
    CSchedulerTaskAction(const CSchedulerTaskAction&) = delete;
    CSchedulerTaskAction& operator=(const CSchedulerTaskAction&) = delete;

    virtual int Start() { return 1; }
    virtual int Stop() { return 1; }
    virtual bool HasDuration() const { return false; }
    virtual CWString GetDefault(const CWString& strName) const
    {
        (void)strName;
        return {};
    }
    virtual CWString GetDescription() const { return u"Unknown Task"; }

protected:
    CSchedulerTask* m_pTask;
};

using TaskActionMaker = std::function<std::unique_ptr<CSchedulerTaskAction>(CSchedulerTask* pTask)>;
// The maker of a type name (case-sensitive); an empty maker removes the type.
void SetTaskActionMaker(const CWString& strType, TaskActionMaker fnMaker);
// The action of the type's maker, or the base action for a type without one.
std::unique_ptr<CSchedulerTaskAction> CreateTaskAction(CSchedulerTask* pTask, const CWString& strType);

class CSchedulerTask : public CPropertyObject {
public:
    CSchedulerTask() = default;
    ~CSchedulerTask() override;

    // The stored value; else "Play", "1800" or "Once" for the type, duration and occurrence;
    // else the action's default. "60" for the duration of a type without one.
    CWString GetProperty(const CWString& strName) const;
    // Empty text is stored, not removed.
    void SetProperty(const CWString& strName, const CWString& strValue) { SetString(strName, strValue); }
    void SetIntProperty(const CWString& strName, int nValue) { SetInt(strName, nValue); }

    bool HasDuration() const;
    CWString GetDescription() const;
    CWString GetStartTimeText() const;
    CWString GetDurationText() const;
    CWString GetOccurrenceText() const;
    // Made when asked: a tick runs for every task, the list shows only some.
    CWString GetStatusText() const;

    // The start of the window that holds now or comes next; 0 when there is none.
    double GetNextStartTime(double dNow) const;
    // One tick at the local time dNow: starts or stops the task and sets its status.
    void Update(bool bPaused, double dNow);
    void Update(bool bPaused) { Update(bPaused, GetLocalTimeAsDate()); }
    // 0 while busy; otherwise 1.
    int Start();
    int Stop();

    // Every change of a property passes here, so the schedule read from them is made again.
    void SetString(const CWString& strName, const CWString& strValue, bool bRemoveWhenEmpty = false) override;
    void SetInt(const CWString& strName, int nValue) override;
    void SetDouble(const CWString& strName, double dValue) override;
    void SetPointer(const CWString& strName, const void* pValue) override;
    void RemoveAll() override;
    bool Remove(const CWString& strName) override;
    void CopyFrom(const CPropertyObject& other) override;
    [[nodiscard]] bool LoadFromText(const CWString& strText, int& nPosition) override;
    [[nodiscard]] bool LoadFromTextAll(const CWString& strText) override;

    bool IsRunning() const { return m_spAction != nullptr; }
    bool IsBusy() const { return m_bBusy; }
    CSchedulerTaskAction* GetRunningAction() const { return m_spAction.get(); }

private:
    // The time values as the tick needs them, read from the properties once per change.
    struct SSchedule {
        double dTimeOfDay = 0;
        double dOnceDay = 0;
        int nDays = 0;
        int nDurationSeconds = 0;
        int nOccurrence = 0; // 0 once, 1 reoccur, 2 other
        bool bHasDuration = false;
    };
    const SSchedule& Schedule() const;
    double GetDurationDays() const;
    // An action of the current type that answers the type's questions; made again only when
    // the type changes (its answers depend on the type alone).
    const CSchedulerTaskAction& TypeAction() const;

    std::unique_ptr<CSchedulerTaskAction> m_spAction;
    mutable std::unique_ptr<CSchedulerTaskAction> m_spTypeAction;
    mutable CWString m_strTypeActionType;
    mutable std::optional<SSchedule> m_schedule;
    bool m_bStartedInWindow = false;
    bool m_bBusy = false;
    enum class EStatus { None, Finished, Running, Paused, Waiting };
    EStatus m_eStatus = EStatus::None;
    int64_t m_nWaitSeconds = 0;
};
