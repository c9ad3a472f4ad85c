/*
 * Checks how commands are sent and posted: what runs at once, what waits for the message loop, and
 * what is dropped. Commands go through the router to the fixture's recording handlers and windows,
 * and m_log keeps the order they were reached in. A posted command shows up there only after Pump,
 * so the tests look at the log before and after pumping. The query of a command is the same code
 * with its sign turned, such as -23001 for 23001.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/core/Router.h"
#include "RouterTestSupport.h"

namespace {

using HVCommandBusTest = CRouterTest;

} // namespace

TEST_F(HVCommandBusTest, AnAskFirstPostAsksAtOnceAndRunsLater)
{
    const HWND hWnd = MakeWindow(1);
    SetAnswer(hWnd, [](int nCode, intptr_t) -> LRESULT { return nCode == -23001 ? kHVQueryEnabled : 0; });
    m_log.clear();
    EXPECT_TRUE(PostHVCommandArgs(23001, 0, -1, nullptr, 1));
    EXPECT_EQ((CRouterTestLog{"tools -23001 0", "window 1 -23001"}), m_log);
    m_log.clear();
    Pump();
    EXPECT_EQ((CRouterTestLog{"tools 23001 0", "window 1 23001"}), m_log);
}

TEST_F(HVCommandBusTest, AskFirstRunsOnlyWhatItsQueryEnables)
{
    const HWND hWnd = MakeWindow(1);
    struct SAskRow {
        LRESULT nQueryAnswer;
        bool bRuns;
        const char* szWhy;
    };
    const SAskRow kRows[] = {
        {kHVQueryDisabled, false, "disabled"},
        {kHVQueryDisabled | kHVQueryChecked, false, "disabled and checked"},
        {kHVQueryEnabled | kHVQueryChecked, true, "enabled and checked"},
        {0, true, "a query nobody answers counts as enabled"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szWhy);
        // Negative codes are the query and get the row's answer; the command itself returns 3. A
        // sent command therefore gives 3 when it ran and 0 when its query held it back.
        SetAnswer(hWnd, [&row](int nCode, intptr_t) -> LRESULT { return nCode < 0 ? row.nQueryAnswer : 3; });
        EXPECT_EQ(row.bRuns ? 3 : 0, SendHVCommandArgs(23001, 0, -1, nullptr, 1));
        EXPECT_EQ(row.bRuns, PostHVCommandArgs(23001, 0, -1, nullptr, 1) != 0);
        // Runs the command just posted before the next row replaces the window's answer, which
        // refers to this row.
        Pump();
    }
}

TEST_F(HVCommandBusTest, AQueryWithAskFirstIsSentOnce)
{
    MakeWindow(1);
    m_log.clear();
    // The code is already a query, so the last argument, which asks for a query first, must not
    // add a second one.
    EXPECT_EQ(kHVQueryEnabled, SendHVCommandArgs(-23001, 0, -1, nullptr, 1));
    EXPECT_EQ((CRouterTestLog{"tools -23001 0", "window 1 -23001"}), m_log);
}

TEST_F(HVCommandBusTest, CommandsAreDroppedWithoutAFrameOrCoreAndPostsOnceShutdownBegan)
{
    MakeWindow(1);
    m_log.clear();
    SetShutdownStarted(true);
    EXPECT_FALSE(PostHVCommandArgs(23001));
    EXPECT_EQ(kHVQueryEnabled, SendHVCommandArgs(-23001)) << "a sent command still runs";
    EXPECT_FALSE(m_log.empty());
    SetShutdownStarted(false);

    SetCommandFrameWindow(nullptr);
    m_log.clear();
    EXPECT_FALSE(PostHVCommandArgs(23001));
    EXPECT_EQ(0, SendHVCommandArgs(23001));
    SetCommandFrameWindow(m_hFrame);

    DestroyHVCore();
    EXPECT_FALSE(PostHVCommandArgs(23001));
    EXPECT_EQ(0, SendHVCommandArgs(23001));
    Pump();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(HVCommandBusTest, APostedRecordIsFreedWhenTheCoreWentFirst)
{
    MakeWindow(1);
    EXPECT_TRUE(PostHVCommandArgs(23001));
    // The post was accepted while a core existed, but is delivered after the core is gone: it must
    // run nothing and still free its record.
    DestroyHVCore();
    m_log.clear();
    Pump(); // the leak checker fails the run when the record stays
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(0, RunHVCommandRecord(0, 1)) << "a null record";
}

TEST_F(HVCommandBusTest, ArgumentFormsReachVisibleWindowsOnlyButNoticesReachAll)
{
    MakeWindow(1);
    MakeWindow(2, false);
    m_log.clear();
    SendHVCommandArgs(23001);
    EXPECT_EQ((CRouterTestLog{"tools 23001 0", "window 1 23001"}), m_log);
    m_log.clear();
    // A notice in the 34000 range differs twice from the command above: the hidden window 2 gets
    // it and the tools handler does not.
    SendHVCommandArgs(34001);
    EXPECT_EQ((CRouterTestLog{"window 1 34001", "window 2 34001"}), m_log);
}

TEST_F(HVCommandBusTest, WorkerThreadPostsRunOnTheUIThreadInOrder)
{
    MakeWindow(1);
    m_log.clear();
    std::thread worker([] {
        for (int nParam = 0; nParam < 3; ++nParam)
            PostHVCommandArgs(23001, nParam);
    });
    // Joining first puts all three posts in the queue before anything is pumped. The parameters 0,
    // 1 and 2 in the tools lines then prove the order.
    worker.join();
    EXPECT_TRUE(m_log.empty()) << "nothing runs on the worker";
    Pump();
    EXPECT_EQ((CRouterTestLog{"tools 23001 0", "window 1 23001", "tools 23001 1", "window 1 23001", "tools 23001 2",
                              "window 1 23001"}),
              m_log);
}
