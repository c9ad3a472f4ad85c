/*
 * Turns a task's text properties into a time window and, on each Update tick, starts or stops the
 * task's action to match it. Schedule reads the properties into a cached set of numbers, and the
 * overridden setters drop that cache. Two actions are kept apart: the one from TypeAction answers
 * questions about the type, while m_spAction exists from Start to Stop and marks the task as
 * running. Both come from CreateTaskAction, which looks the type up in a table guarded by a mutex.
 */
#include "dialogs/scheduler/SchedulerTask.h"

#include <cmath>
#include <map>
#include <mutex>

#include "core/NumberText.h"
#include "core/TextFormat.h"
#include "system/tools/Translation.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

struct STaskActionMakers {
    std::mutex mutex;
    std::map<std::u16string, TaskActionMaker> makers;
};

// A function-local static is built on first use, so a maker can be registered even from another
// module's static initialiser.
STaskActionMakers& TaskActionMakers()
{
    static STaskActionMakers s_makers;
    return s_makers;
}

int ToInt(const CWString& strText)
{
    return ParseLeadingInt(strText.View());
}

// Unset dates count as 0, so an empty start time means midnight.
double ToDate(const CWString& strText)
{
    return strText.IsEmpty() ? 0.0 : TextToDouble(strText);
}

} // namespace

void SetTaskActionMaker(const CWString& strType, TaskActionMaker fnMaker)
{
    STaskActionMakers& table = TaskActionMakers();
    std::lock_guard lock(table.mutex);
    const std::u16string strKey(strType.View());
    // A second maker for the same type replaces the first.
    if (fnMaker)
        table.makers[strKey] = std::move(fnMaker);
    else
        table.makers.erase(strKey);
}

std::unique_ptr<CSchedulerTaskAction> CreateTaskAction(CSchedulerTask* pTask, const CWString& strType)
{
    // The maker is copied under the lock and called after its release. A maker may then use the
    // table itself without locking the mutex twice, and removing its entry does not destroy the
    // function while it runs.
    TaskActionMaker fnMaker;
    {
        STaskActionMakers& table = TaskActionMakers();
        std::lock_guard lock(table.mutex);
        auto it = table.makers.find(std::u16string(strType.View()));
        if (it != table.makers.end())
            fnMaker = it->second;
    }
    if (fnMaker)
        return fnMaker(pTask);
    return std::make_unique<CSchedulerTaskAction>(pTask);
}

// ---- CSchedulerTask

CSchedulerTask::~CSchedulerTask()
{
    // Gives a running action its Stop call; destroying the pointer alone would skip it.
    if (!m_bBusy)
        (void)Stop();
}

CWString CSchedulerTask::GetProperty(const CWString& strName) const
{
    CWString strValue;
    if (HasProperty(strName)) {
        strValue = GetString(strName);
    } else if (strName == kTaskType) {
        // The type must be answered without TypeAction, which asks for this very property: falling
        // through to the last branch would recurse without end.
        strValue = kTaskTypePlay;
    } else if (strName == kTaskDuration) {
        strValue = u"1800";
    } else if (strName == kTaskOccurrenceType) {
        strValue = kOccurrenceOnce;
    } else {
        strValue = TypeAction().GetDefault(strName);
    }
    // Replaces even a stored duration. The 60 seconds give a type without a duration a window wide
    // enough for a tick to fall into.
    if (strName == kTaskDuration && !HasDuration())
        strValue = u"60";
    return strValue;
}

// This action is asked but not started. The reference holds until a call finds another type; a
// maker changed in the table later is not noticed before that.
const CSchedulerTaskAction& CSchedulerTask::TypeAction() const
{
    const CWString strType = GetProperty(kTaskType);
    if (!m_spTypeAction || strType != m_strTypeActionType) {
        m_spTypeAction = CreateTaskAction(const_cast<CSchedulerTask*>(this), strType);
        m_strTypeActionType = strType;
    }
    return *m_spTypeAction;
}

bool CSchedulerTask::HasDuration() const
{
    return TypeAction().HasDuration();
}

CWString CSchedulerTask::GetDescription() const
{
    return TypeAction().GetDescription();
}

CWString CSchedulerTask::GetStartTimeText() const
{
    return CDateTime(ToDate(GetProperty(kTaskStartTime))).GetShortTimeText();
}

CWString CSchedulerTask::GetDurationText() const
{
    // Asked first, because GetProperty would answer 60 seconds for such a type.
    if (!HasDuration())
        return u"n/a";
    return FormatDuration(ToInt(GetProperty(kTaskDuration)));
}

CWString CSchedulerTask::GetOccurrenceText() const
{
    const CWString strType = GetProperty(kTaskOccurrenceType);
    CWString strText;
    if (strType == kOccurrenceOnce) {
        const CDateTime date(std::floor(ToDate(GetProperty(kTaskOnceDate))));
        (void)date.FormatLocale(strText);
    } else if (strType == kOccurrenceReoccur) {
        // Bit 0 is Monday and bit 6 Sunday: with the untranslated letters, mask 5 gives "M_W____".
        const int nMask = ToInt(GetProperty(kTaskReoccurDays));
        const CWString strLetters = Translate(u"MTWTFSS");
        for (int i = 0; i < 7; ++i) {
            if (!(nMask & (1 << i)))
                strText += u"_";
            else if (i < strLetters.GetLength())
                strText += CWString(strLetters.View().substr(size_t(i), 1));
        }
    }
    return strText;
}

// Any property drops the schedule, not just the time ones: the type decides whether there is a
// duration, and defaults can come from its action.
void CSchedulerTask::SetString(const CWString& strName, const CWString& strValue, bool bRemoveWhenEmpty)
{
    CPropertyObject::SetString(strName, strValue, bRemoveWhenEmpty);
    m_schedule.reset();
}

void CSchedulerTask::SetInt(const CWString& strName, int nValue)
{
    CPropertyObject::SetInt(strName, nValue);
    m_schedule.reset();
}

void CSchedulerTask::SetDouble(const CWString& strName, double dValue)
{
    CPropertyObject::SetDouble(strName, dValue);
    m_schedule.reset();
}

void CSchedulerTask::SetPointer(const CWString& strName, const void* pValue)
{
    CPropertyObject::SetPointer(strName, pValue);
    m_schedule.reset();
}

void CSchedulerTask::RemoveAll()
{
    CPropertyObject::RemoveAll();
    m_schedule.reset();
}

bool CSchedulerTask::Remove(const CWString& strName)
{
    m_schedule.reset();
    return CPropertyObject::Remove(strName);
}

void CSchedulerTask::CopyFrom(const CPropertyObject& other)
{
    CPropertyObject::CopyFrom(other);
    m_schedule.reset();
}

bool CSchedulerTask::LoadFromText(const CWString& strText, int& nPosition)
{
    m_schedule.reset();
    return CPropertyObject::LoadFromText(strText, nPosition);
}

bool CSchedulerTask::LoadFromTextAll(const CWString& strText)
{
    m_schedule.reset();
    return CPropertyObject::LoadFromTextAll(strText);
}

// Built on the first call after a change. The reference must not be kept across a property change,
// which destroys the object.
const CSchedulerTask::SSchedule& CSchedulerTask::Schedule() const
{
    if (m_schedule)
        return *m_schedule;
    SSchedule schedule;
    const double dStart = ToDate(GetProperty(kTaskStartTime));
    // The fraction of a day: 45000.75 gives 0.75, which is 18:00. The day part of the start time
    // is ignored.
    schedule.dTimeOfDay = dStart - std::floor(dStart);
    schedule.dOnceDay = std::floor(ToDate(GetProperty(kTaskOnceDate)));
    schedule.nDays = ToInt(GetProperty(kTaskReoccurDays));
    schedule.nDurationSeconds = ToInt(GetProperty(kTaskDuration));
    const CWString strOccurrence = GetProperty(kTaskOccurrenceType);
    schedule.nOccurrence = strOccurrence == kOccurrenceOnce ? 0 : strOccurrence == kOccurrenceReoccur ? 1 : 2;
    schedule.bHasDuration = HasDuration();
    m_schedule = schedule;
    return *m_schedule;
}

double CSchedulerTask::GetDurationDays() const
{
    return Schedule().nDurationSeconds / kSecondsPerDay;
}

double CSchedulerTask::GetNextStartTime(double dNow) const
{
    const SSchedule& schedule = Schedule();
    const double dTimeOfDay = schedule.dTimeOfDay;
    // Returned even when it lies in the past; Update sees from the time that the task is over.
    if (schedule.nOccurrence == 0)
        return schedule.dOnceDay + dTimeOfDay;
    if (schedule.nOccurrence != 1)
        return 0.0;
    const int nMask = schedule.nDays;
    const double dDuration = GetDurationDays();
    // Sunday (1) becomes 6 and Monday (2) becomes 0, matching the bits of the mask.
    const double dToday = std::floor(dNow);
    // Monday 0 ... Sunday 6; GetDayOfWeek counts Sunday as 1.
    const int nWeekday = (CDateTime(dToday).GetDayOfWeek() + 5) % 7;
    // Day 7 is needed when today is the one chosen day and its window has passed. The + 7 keeps
    // the index from going negative for yesterday on a Monday.
    for (int nDay = -1; nDay <= 7; ++nDay) {
        if (!(nMask & (1 << ((nWeekday + nDay + 7) % 7))))
            continue;
        const double dCandidate = dToday + nDay + dTimeOfDay;
        // Takes the first window that ends after now. With Monday 23:00 and two hours, Tuesday
        // 00:30 still finds Monday's start, since it ends at 01:00.
        if (dNow < dCandidate + dDuration)
            return dCandidate;
    }
    return 0.0;
}

void CSchedulerTask::Update(bool bPaused, double dNow)
{
    // A tick that arrives while Start or Stop is at work changes nothing, the status included.
    if (m_bBusy)
        return;
    m_eStatus = EStatus::None;
    const double dNext = GetNextStartTime(dNow);
    if (dNext == 0.0) {
        m_eStatus = EStatus::Finished;
        return;
    }
    const double dEnd = dNext + GetDurationDays();
    // A window of no length holds no moment (a recording of 0 minutes never starts).
    const bool bInWindow = dNext < dEnd && dNext <= dNow && dNow <= dEnd && !bPaused;
    // The state before this tick acts. The status below is chosen from it, so a fresh start shows
    // as Running from the next tick.
    const bool bRunning = IsRunning();
    if (bInWindow && !bRunning) {
        // One start per window: an action stopped by hand is not started again at the next tick.
        if (!m_bStartedInWindow) {
            m_bStartedInWindow = true;
            (void)Start();
            // The schedule is asked for again because Start wrote the last start date, which
            // dropped the cached one. A type without a duration is stopped at once.
            if (!Schedule().bHasDuration)
                (void)Stop();
        }
    } else if (!bInWindow && bRunning) {
        (void)Stop();
    }
    // Pausing also counts as leaving the window: it stops the task and clears the latch, so a task
    // resumed inside its window starts again.
    if (!bInWindow)
        m_bStartedInWindow = false;

    if (bRunning) {
        m_eStatus = EStatus::Running;
    } else if (dNext < dNow) {
        // The start has passed and nothing was running; this is tested before the pause, so such a
        // task shows Finished even while paused.
        m_eStatus = EStatus::Finished;
    } else if (bPaused) {
        m_eStatus = EStatus::Paused;
    } else {
        m_eStatus = EStatus::Waiting;
        // Not negative here, since starts before now were handled above. A start 0.5 days ahead
        // gives 43200.
        m_nWaitSeconds = int64_t(std::llround((dNext - dNow) * kSecondsPerDay));
    }
}

CWString CSchedulerTask::GetStatusText() const
{
    switch (m_eStatus) {
    case EStatus::Finished:
        return Translate(u"Finished");
    case EStatus::Running:
        return Translate(u"Running");
    case EStatus::Paused:
        return Translate(u"Paused");
    case EStatus::Waiting: {
        CWString strStatus;
        // The translated text is the format itself, so each translation has to keep its %s.
        strStatus.Format(Translate(u"Waiting (%s)").GetString(), FormatDuration(m_nWaitSeconds));
        return strStatus;
    }
    case EStatus::None:
        break;
    }
    return CWString();
}

int CSchedulerTask::Start()
{
    if (m_bBusy)
        return 0;
    // Set around all calls into the action, so a Start or Stop made from inside them returns 0 and
    // m_spAction is not replaced under a running call.
    m_bBusy = true;
    // Stored before the action is made, so the action can already read it.
    SetProperty(kTaskLastStartDate, DoubleToText(GetLocalTimeAsDate()));
    // The task counts as running until Stop, whatever the action's own Start returns.
    m_spAction = CreateTaskAction(this, GetProperty(kTaskType));
    (void)m_spAction->Start();
    m_bBusy = false;
    return 1;
}

int CSchedulerTask::Stop()
{
    if (m_bBusy)
        return 0;
    m_bBusy = true;
    // With nothing running this still returns 1. The action is released after its Stop has
    // returned, so IsRunning stays true during that call.
    if (m_spAction) {
        (void)m_spAction->Stop();
        m_spAction.reset();
    }
    m_bBusy = false;
    return 1;
}
