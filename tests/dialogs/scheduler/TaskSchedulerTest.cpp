// The scheduler's windows on a manual clock in a fixed zone (Berlin, with its spring DST day),
// its stored form, and the Play and Command Line actions.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/DateTestSupport.h"
#include "core/NumberText.h"
#include "dialogs/scheduler/TaskActions.h"
#include "dialogs/scheduler/TaskScheduler.h"
#include "platform/window/WinUser.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// The tests move a manual clock and call Update or OnTick by hand, then compare a task's status,
// running state and action counts with what its window demands. Tasks build their actions through
// registered makers, so the fixture registers fakes for the Record Stream and Play types, and
// these fakes count their calls in one shared log. That log has to be cleared before each run
// whose counts matter. Later tests check the stored form of the task list, the timer's life and
// the deletion prompt, and the last one starts a real process.
struct SActionLog {
    int nStarts = 0;
    int nStops = 0;
};
// The log is global because the makers create the actions inside the tasks, where a test has no
// handle on them.
SActionLog g_log;

// The recording type as the scheduler sees it: it has a duration.
class CFakeRecordAction final : public CSchedulerTaskAction {
public:
    using CSchedulerTaskAction::CSchedulerTaskAction;
    int Start() override
    {
        ++g_log.nStarts;
        return 1;
    }
    int Stop() override
    {
        ++g_log.nStops;
        return 1;
    }
    bool HasDuration() const override { return true; }
    CWString GetDefault(const CWString& strName) const override
    {
        // With this default a task that has no stored name still gets a full description, as the
        // text test expects.
        return strName == kRecordStreamName ? CWString(u"Internet Stream") : CWString();
    }
    CWString GetDescription() const override { return u"Record Stream: " + m_pTask->GetProperty(kRecordStreamName); }
};

// HasDuration is not overridden here, so the base's answer holds. The window cases expect such a
// task to start and stop within a single Update.
class CFakePlayAction final : public CSchedulerTaskAction {
public:
    using CSchedulerTaskAction::CSchedulerTaskAction;
    int Start() override
    {
        ++g_log.nStarts;
        return 1;
    }
    int Stop() override
    {
        ++g_log.nStops;
        return 1;
    }
    CWString GetDefault(const CWString& strName) const override
    {
        return strName == kPlayType ? CWString(u"All") : CWString();
    }
    CWString GetDescription() const override { return u"Play"; }
};

class SchedulerTest : public CDateTimeTestBase {
protected:
    void SetUp() override
    {
        CDateTimeTestBase::SetUp();
        // The zone must be set before any SetLocal, since mktime converts with whatever zone is in
        // force at the call.
        Env().SetZone("Europe/Berlin");
        g_log = {};
        SetTaskActionMaker(kTaskTypeRecordStream,
                           [](CSchedulerTask* pTask) { return std::make_unique<CFakeRecordAction>(pTask); });
        SetTaskActionMaker(kTaskTypePlay,
                           [](CSchedulerTask* pTask) { return std::make_unique<CFakePlayAction>(pTask); });
    }
    void TearDown() override
    {
        // The fakes must not leak into other tests: the recording maker is emptied, and
        // InstallTaskActions then puts the regular actions back.
        SetTaskActionMaker(kTaskTypeRecordStream, {});
        InstallTaskActions();
        CDateTimeTestBase::TearDown();
    }

    void SetLocal(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0)
    {
        // mktime reads the wall time in the zone of that very day.
        std::tm tm{};
        // The tm structure counts years from 1900 and months from 0, so March 2024 becomes 124 and
        // 2.
        tm.tm_year = nYear - 1900;
        tm.tm_mon = nMonth - 1;
        tm.tm_mday = nDay;
        tm.tm_hour = nHour;
        tm.tm_min = nMinute;
        tm.tm_sec = nSecond;
        // With -1 mktime works out itself whether summer time applies. A fixed 0 would read 03:15
        // on 31 March as winter time and set the clock to 04:15 on the wall.
        tm.tm_isdst = -1;
        // The cast comes before the multiplication, so the product is formed in 64 bits.
        Clock().SetUnixTimeMicroseconds(int64_t(std::mktime(&tm)) * 1000000);
    }

    // One start value serves as both the start time and the once date, so the same helper fits
    // both occurrences. The duration is in seconds and nDays is a mask of weekdays that matters
    // for recurring tasks.
    static std::unique_ptr<CSchedulerTask> MakeTask(const char16_t* pszType, CDateTime start, int nDuration,
                                                    const char16_t* pszOccurrence, int nDays = 0)
    {
        auto spTask = std::make_unique<CSchedulerTask>();
        spTask->SetProperty(kTaskType, pszType);
        spTask->SetProperty(kTaskStartTime, DoubleToText(start));
        spTask->SetIntProperty(kTaskDuration, nDuration);
        spTask->SetProperty(kTaskOccurrenceType, pszOccurrence);
        spTask->SetProperty(kTaskOnceDate, DoubleToText(start));
        spTask->SetIntProperty(kTaskReoccurDays, nDays);
        return spTask;
    }
};

// Only the result code is set; the other parts of the answer keep their defaults.
SMessageBoxAnswer MessageBoxAnswer(int nResult)
{
    SMessageBoxAnswer answer;
    answer.m_nResult = nResult;
    return answer;
}

// The mask runs from Monday in bit 0 to Sunday in bit 6, so 0x7F selects the whole week.
constexpr int kMonday = 1 << 0;
constexpr int kWednesday = 1 << 2;
constexpr int kSunday = 1 << 6;

// One moment on the clock and what must hold after the Update made at it. The start and stop
// counts are totals since the case began, not changes since the previous tick.
struct STick {
    int nDay, nHour, nMinute, nSecond;
    bool bPaused;
    const char16_t* szStatusStart; // the status begins with this
    bool bRunning;
    int nStarts, nStops;
};

// The start day only anchors a recurring task; its mask picks the days on which it runs. A
// recurring case may therefore start on day 1 and have its first tick weeks later.
struct SWindowCase {
    const char* szWhy;
    const char16_t* szType;
    int nStartDay, nStartHour, nStartMinute; // in March 2024
    int nDuration;
    const char16_t* szOccurrence;
    int nDays;
    std::vector<STick> aTicks; // in March 2024
};

} // namespace

TEST_F(SchedulerTest, TasksStartAndStopInTheirWindows)
{
    // The expected status is the one from before the tick's own start or stop. A tick that opens a
    // window thus shows "Finished" with bRunning true, and the tick that closes it still shows
    // "Running" with bRunning false. The next tick brings the text into line.
    const SWindowCase kCases[] = {
        {"a recurring task with no day never runs",
         kTaskTypeRecordStream,
         5,
         20,
         0,
         600,
         kOccurrenceReoccur,
         0,
         {{5, 20, 1, 0, false, u"Finished", false, 0, 0}}},
        {"a once window wholly past is finished and never runs",
         kTaskTypeRecordStream,
         4,
         20,
         0,
         600,
         kOccurrenceOnce,
         0,
         {{5, 12, 0, 0, false, u"Finished", false, 0, 0}}},
        {"a once window open at start-up runs until its end",
         kTaskTypeRecordStream,
         5,
         11,
         55,
         600,
         kOccurrenceOnce,
         0,
         {{5, 12, 0, 0, false, u"Finished", true, 1, 0},
          {5, 12, 1, 0, false, u"Running", true, 1, 0},
          {5, 12, 5, 1, false, u"Running", false, 1, 1},
          {5, 12, 6, 0, false, u"Finished", false, 1, 1}}},
        {"a duration of 0 never starts",
         kTaskTypeRecordStream,
         5,
         13,
         0,
         0,
         kOccurrenceOnce,
         0,
         {{5, 12, 59, 0, false, u"Waiting", false, 0, 0}, {5, 13, 0, 30, false, u"Finished", false, 0, 0}}},
        {"a once play task fires once in its first minute",
         kTaskTypePlay,
         5,
         20,
         0,
         0,
         kOccurrenceOnce,
         0,
         {{5, 19, 59, 59, false, u"Waiting", false, 0, 0},
          {5, 20, 0, 1, false, u"Finished", false, 1, 1},
          {5, 20, 0, 30, false, u"Finished", false, 1, 1},
          {5, 20, 1, 1, false, u"Finished", false, 1, 1}}},
        {"a recurring play task waits for its next day afterwards",
         kTaskTypePlay,
         5,
         20,
         0,
         0,
         kOccurrenceReoccur,
         0x7F,
         {{5, 20, 0, 10, false, u"Finished", false, 1, 1}, {5, 20, 1, 1, false, u"Waiting", false, 1, 1}}},
        {"pausing stops a recording, un-pausing in the window starts a new one",
         kTaskTypeRecordStream,
         5,
         12,
         0,
         3600,
         kOccurrenceOnce,
         0,
         {{5, 12, 0, 5, false, u"Finished", true, 1, 0},
          {5, 12, 10, 0, true, u"Running", false, 1, 1},
          {5, 12, 11, 0, true, u"Finished", false, 1, 1},
          {5, 12, 12, 0, false, u"Finished", true, 2, 1}}},
        {"a recurring window that began yesterday still runs after midnight",
         kTaskTypeRecordStream,
         1,
         23,
         0,
         7200,
         kOccurrenceReoccur,
         kSunday,
         {{3, 23, 30, 0, false, u"Finished", true, 1, 0},
          {4, 0, 30, 0, false, u"Running", true, 1, 0},
          {4, 1, 0, 1, false, u"Running", false, 1, 1}}},
        {"on the 30th a weekday that next falls on the 3rd waits across the month end",
         kTaskTypeRecordStream,
         1,
         8,
         0,
         600,
         kOccurrenceReoccur,
         kWednesday,
         {{30, 12, 0, 0, false, u"Waiting", false, 0, 0}}},
        {"on the spring DST day a window runs by the wall clock",
         kTaskTypeRecordStream,
         1,
         1,
         30,
         7200,
         kOccurrenceReoccur,
         kSunday,
         {{31, 1, 45, 0, false, u"Finished", true, 1, 0},
          {31, 3, 15, 0, false, u"Running", true, 1, 0},
          {31, 3, 30, 1, false, u"Running", false, 1, 1}}},
    };
    for (const SWindowCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The counts in the ticks start from zero in each case, and SetUp clears the log only once
        // for the whole table.
        g_log = {};
        // A window is the start plus the duration on the wall clock. 11:55 plus 600 seconds ends
        // at 12:05, so the tick at 12:05:01 stops it. Sunday 3 March 23:00 plus 7200 seconds ends
        // on Monday at 01:00, although Monday is not in the mask. On 31 March 01:30 plus 7200
        // seconds ends at 03:30, only one real hour later, because the clock skips from 02:00 to
        // 03:00.
        auto spTask = MakeTask(c.szType, MakeDate(2024, 3, c.nStartDay, c.nStartHour, c.nStartMinute), c.nDuration,
                               c.szOccurrence, c.nDays);
        // The same task goes through all ticks of a case, so each tick builds on the state the
        // last one left; their order matters.
        for (const STick& tick : c.aTicks) {
            SCOPED_TRACE(testing::Message()
                         << tick.nDay << " " << tick.nHour << ":" << tick.nMinute << ":" << tick.nSecond);
            SetLocal(2024, 3, tick.nDay, tick.nHour, tick.nMinute, tick.nSecond);
            spTask->Update(tick.bPaused);
            // Only the beginning is compared, because a waiting task adds the time left, such as
            // "(3.8 days)".
            EXPECT_TRUE(spTask->GetStatusText().View().starts_with(tick.szStatusStart))
                << spTask->GetStatusText().ToUtf8();
            EXPECT_EQ(tick.bRunning, spTask->IsRunning());
            EXPECT_EQ(tick.nStarts, g_log.nStarts);
            EXPECT_EQ(tick.nStops, g_log.nStops);
        }
    }
}

TEST_F(SchedulerTest, NextStartCrossesTheMonthEndAndTextsFollowTheTask)
{
    auto spTask = MakeTask(kTaskTypeRecordStream, MakeDate(2024, 3, 1, 8, 0), 600, kOccurrenceReoccur,
                           kWednesday | kMonday);
    // Saturday 30 March: the next Monday is 1 April, the next Wednesday 3 April.
    spTask->SetIntProperty(kTaskReoccurDays, kWednesday);
    // With the mask narrowed to Wednesday, Monday 1 April no longer counts and the search has to
    // go on to 3 April.
    EXPECT_DOUBLE_EQ(MakeDate(2024, 4, 3, 8, 0).GetValue(),
                     spTask->GetNextStartTime(MakeDate(2024, 3, 30, 12, 0).GetValue()));
    SetLocal(2024, 3, 30, 12, 0);
    spTask->Update(false);
    // From 30 March 12:00 to 3 April 08:00 is 3 days and 20 hours, or 3.83 days. The hour lost to
    // summer time makes it 3.79, which also shows as 3.8.
    EXPECT_EQ(u"Waiting (3.8 days)", spTask->GetStatusText());
    // The text has one place for each weekday from Monday on, with an underscore for a day not
    // chosen; Wednesday is the third.
    EXPECT_EQ(u"__W____", spTask->GetOccurrenceText());
    EXPECT_EQ(u"Record Stream: Internet Stream", spTask->GetDescription());
    EXPECT_EQ(u"10:00", spTask->GetDurationText());

    spTask->SetProperty(kTaskType, kTaskTypeCommandLine);
    // The task was made with 600 seconds, but a type without a duration reports 60 whatever was
    // stored. The duration text then shows "n/a" rather than that figure.
    EXPECT_EQ(u"60", spTask->GetProperty(kTaskDuration)) << "a type without duration";
    EXPECT_EQ(u"n/a", spTask->GetDurationText());
    EXPECT_EQ(u"Command Line", spTask->GetDescription());
    // No maker is registered for this type, so the task has no action to describe it and must cope
    // without one.
    spTask->SetProperty(kTaskType, u"Alarm");
    EXPECT_EQ(u"Unknown Task", spTask->GetDescription());

    // Nothing is stored in this task, so each value is a default. The type and occurrence hold for
    // a bare task, while "All" comes from the fake Play action.
    CSchedulerTask blank;
    EXPECT_EQ(u"Play", blank.GetProperty(kTaskType));
    EXPECT_EQ(u"Once", blank.GetProperty(kTaskOccurrenceType));
    EXPECT_EQ(u"All", blank.GetProperty(kPlayType));
    // An empty string that was stored differs from a property never set: only the latter falls
    // back to the action's default.
    blank.SetProperty(kPlayType, u"");
    EXPECT_EQ(u"", blank.GetProperty(kPlayType)) << "a stored empty value stays empty";
}

TEST_F(SchedulerTest, TasksAreStoredAsCountedTokensInOneCommit)
{
    {
        // The scope destroys the scheduler before the key is read, so the check sees what it left
        // in the settings and not its state in memory.
        CTaskScheduler scheduler(false);
        auto spTask = std::make_unique<CSchedulerTask>();
        spTask->SetProperty(kTaskType, kTaskTypePlay);
        scheduler.AppendTask(std::move(spTask));
    }
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kSchedulerTasksKey, key));
    // Each token is its length, a colon and its text in brackets. The first one holds the number
    // of properties, here 1, followed by name and value; "Task: Task Type" has 15 characters.
    // Defaults such as the occurrence are not written, only what was set.
    EXPECT_EQ(u"(1:1)(15:Task: Task Type)(4:Play)", key.ReadString(u"0"));

    // A gap ends the list; the next save leaves no stale value behind.
    ASSERT_TRUE(key.WriteString(u"1", u"(1:1)(15:Task: Task Type)(12:Command Line)"));
    // Values 0, 1 and 3 now exist. Loading stops at the missing 2, so the scheduler below must
    // find two tasks and ignore the third.
    ASSERT_TRUE(key.WriteString(u"3", u"(1:1)(15:Task: Task Type)(4:Play)"));
    key.Close();
    {
        CTaskScheduler scheduler(false);
        ASSERT_EQ(2, scheduler.GetTaskCount());
        EXPECT_EQ(u"Command Line", scheduler.GetTask(1)->GetProperty(kTaskType));
        // DeleteTask asks for confirmation through a message box. The responder answers it in
        // place of a user, and is removed again so that it does not answer boxes in later code.
        SetMessageBoxResponder([](const SMessageBoxRequest&) { return MessageBoxAnswer(IDYES); });
        EXPECT_TRUE(scheduler.DeleteTask(0));
        SetMessageBoxResponder(nullptr);
        // An index past the end is refused and leaves the list alone.
        EXPECT_FALSE(scheduler.DeleteTask(5));
    }
    ASSERT_TRUE(OpenSettingsKey(kSchedulerTasksKey, key));
    const CWStringArray astrNames = key.GetValueNames();
    // The task that was at 1 has moved to 0, and the old values 1 and 3 must both be gone. A
    // leftover 1 would come back as a task at the next load.
    ASSERT_EQ(1, astrNames.GetCount());
    EXPECT_EQ(u"0", astrNames[0]);
    EXPECT_EQ(u"(1:1)(15:Task: Task Type)(12:Command Line)", key.ReadString(u"0"));
}

TEST_F(SchedulerTest, TheOneSecondTimerRunsOnlyWhileThereIsATask)
{
    {
        CTaskScheduler scheduler;
        EXPECT_FALSE(scheduler.IsTimerRunning()) << "no task: nothing to look at every second";
        auto spTask = std::make_unique<CSchedulerTask>();
        spTask->SetProperty(kTaskType, kTaskTypePlay);
        scheduler.AppendTask(std::move(spTask));
        EXPECT_TRUE(scheduler.IsTimerRunning());
    }
    {
        // This scheduler loads the task that the first one stored, so its timer must run without
        // any call to AppendTask.
        CTaskScheduler scheduler;
        EXPECT_TRUE(scheduler.IsTimerRunning()) << "a stored task is looked at from the start";
        SetMessageBoxResponder([](const SMessageBoxRequest&) { return MessageBoxAnswer(IDYES); });
        EXPECT_TRUE(scheduler.DeleteTask(0));
        SetMessageBoxResponder(nullptr);
        EXPECT_FALSE(scheduler.IsTimerRunning());
    }
    // Passing false turns the timer off for good: even a list with a task in it does not start
    // one. Tests that call OnTick themselves use this form.
    CTaskScheduler withoutTimer(false);
    withoutTimer.AppendTask(std::make_unique<CSchedulerTask>());
    EXPECT_FALSE(withoutTimer.IsTimerRunning());
}

TEST_F(SchedulerTest, RecordStreamTaskStartsOnTheNextTickAndDeletingStopsIt)
{
    SetLocal(2024, 3, 5, 12, 0, 0);
    CTaskScheduler scheduler(false);
    // The length is given in minutes and stored in seconds, so 2 becomes 120.
    EXPECT_EQ(1, scheduler.AddRecordStreamTask(2, u"http://127.0.0.1/radio", u"Radio", u"Play"));
    CSchedulerTask* pTask = scheduler.GetTask(0);
    ASSERT_NE(nullptr, pTask);
    EXPECT_EQ(u"120", pTask->GetProperty(kTaskDuration));
    EXPECT_EQ(u"Radio", pTask->GetProperty(kRecordStreamName));
    // This call takes the place of the timer. The clock has not moved since the task was added, so
    // its window must already be open at its very first moment.
    scheduler.OnTick();
    EXPECT_TRUE(pTask->IsRunning());
    EXPECT_EQ(1, g_log.nStarts);

    SetMessageBoxResponder([](const SMessageBoxRequest&) { return MessageBoxAnswer(IDNO); });
    // Answering No must leave the recording running, which the unchanged stop count shows.
    EXPECT_FALSE(scheduler.DeleteTask(0));
    EXPECT_EQ(0, g_log.nStops);
    SetMessageBoxResponder([](const SMessageBoxRequest&) { return MessageBoxAnswer(IDYES); });
    // The scheduler owns the task, so pTask must not be used after this deletion. The running
    // recording has to be stopped before its task goes.
    EXPECT_TRUE(scheduler.DeleteTask(0));
    SetMessageBoxResponder(nullptr);
    EXPECT_EQ(1, g_log.nStops);
    EXPECT_EQ(0, scheduler.GetTaskCount());
}

TEST_F(SchedulerTest, CommandLineTaskRunsTheProgramWithLiteralArguments)
{
    // The real Command Line action is needed here, so the regular actions are installed after the
    // fixture's fakes.
    InstallTaskActions();
    // The space in the name checks that the program path is taken whole and not split like the
    // arguments.
    const std::filesystem::path pathHelper = HomePath() / "argv echo";
    const std::filesystem::path pathOut = HomePath() / "argv.txt";
    {
        std::ofstream out(pathHelper);
        // The script prints each argument in brackets to a side file and then renames it. The wait
        // below tests only that the final name exists, so the rename keeps it from reading a
        // half-written file.
        out << "#!/bin/sh\nprintf '[%s]' \"$@\" > \"" << pathOut.string() << ".part\" && mv \"" << pathOut.string()
            << ".part\" \"" << pathOut.string() << "\"\n";
    }
    // Without the owner's execute bit the script could not be started as a program.
    ASSERT_EQ(0, ::chmod(pathHelper.c_str(), 0700));
    CSchedulerTask task;
    task.SetProperty(kTaskType, kTaskTypeCommandLine);
    task.SetProperty(kCommandLineProgram, CWString::FromUtf8(pathHelper.string()));
    task.SetProperty(kCommandLineArguments, u"\"$(x)\" 'a b' ;");
    EXPECT_EQ(1, task.Start());
    EXPECT_EQ(1, task.Stop());
    // The helper runs on its own; wait for its file (a real process runs in real time).
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The steady clock bounds the wait in real time, since the fixture's own clock moves only when
    // told to. If the file never comes, the comparison fails on an empty string.
    while (!std::filesystem::exists(pathOut) && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(pathOut);
    const std::string strArguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Double quotes group and are removed, while $(x) stays as text because no shell expands it.
    // Single quotes are ordinary characters, so 'a b' falls apart into 'a and b', and the
    // semicolon is just another argument.
    EXPECT_EQ("[$(x)]['a][b'][;]", strArguments);
}
