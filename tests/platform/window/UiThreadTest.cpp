/*
 * Checks that tasks posted from any thread run on the attached UI thread, in order, when that
 * thread dispatches its messages. A test attaches the current thread, posts tasks that note what
 * ran, then empties the message queue by hand; posting before an attach or after a detach is
 * refused. Tasks are kept apart from the messages that announce them, so a lost message delays a
 * task but does not drop it.
 */
#include "platform/window/UiThread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/ThreadId.h"
#include "WindowTestSupport.h"

namespace {

class CUiThreadTest : public CWindowTest {
protected:
    void TearDown() override
    {
        // The attachment is shared by the process, so it is undone even when a test failed midway.
        DetachUiThread();
        CWindowTest::TearDown();
    }

    static void DispatchAll()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
};

TEST_F(CUiThreadTest, ThreadTasksFromWorkersRunOnTheUiThreadInPostingOrder)
{
    ASSERT_TRUE(AttachUiThread());
    EXPECT_TRUE(IsUiThread());
    EXPECT_TRUE(AttachUiThread()) << "attaching again is harmless";

    std::vector<int> anRan;
    std::vector<DWORD> anThreads;
    std::thread worker([&] {
        EXPECT_FALSE(IsUiThread());
        EXPECT_FALSE(AttachUiThread()) << "another thread is the UI thread";
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(PostToUiThread([&, i] {
                anRan.push_back(i);
                anThreads.push_back(GetCurrentThreadId());
            }));
    });
    // After the join the worker is finished, so anRan can be read here without a lock.
    worker.join();
    EXPECT_TRUE(anRan.empty()) << "tasks wait for the UI thread's messages";
    DispatchAll();
    ASSERT_EQ(50u, anRan.size());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(i, anRan[i]);
    // Fifty copies of this thread's id: no task ran on the worker that posted it.
    EXPECT_EQ(std::vector<DWORD>(50, GetCurrentThreadId()), anThreads);
}

TEST_F(CUiThreadTest, ATaskThatRunsAModalLoopLetsTheTasksQueuedBehindItRunInThatLoop)
{
    ASSERT_TRUE(AttachUiThread());
    std::vector<int> anRan;
    bool bAnswered = false;
    // A menu's loop waits for the key that the task queued next brings.
    ASSERT_TRUE(PostToUiThread([&] {
        anRan.push_back(1);
        MSG msg;
        // Bounded to 100 messages and ended by an empty queue, so a task that is held back yields
        // -1 below and not a hang.
        for (int nGuard = 0; nGuard < 100 && !bAnswered && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
            DispatchMessageW(&msg);
        anRan.push_back(bAnswered ? 3 : -1);
    }));
    ASSERT_TRUE(PostToUiThread([&] {
        anRan.push_back(2);
        bAnswered = true;
    }));
    DispatchAll();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), anRan);
}

TEST_F(CUiThreadTest, TasksSurviveADrainedQueueAndADestroyedWindowButNotADetach)
{
    EXPECT_FALSE(PostToUiThread([] {})) << "no UI thread yet";
    ASSERT_TRUE(AttachUiThread());
    int nRan = 0;
    ASSERT_TRUE(PostToUiThread([&] { ++nRan; }));
    // Throws away the first task's wake-up message while the task itself stays queued.
    DrainQueue();
    ASSERT_TRUE(PostToUiThread([&] { ++nRan; }));
    DispatchAll();
    EXPECT_EQ(2, nRan) << "the second wake-up runs the first task too";

    // A window system reset takes the task window; the next attach makes a new one.
    ASSERT_TRUE(PostToUiThread([&] { ++nRan; }));
    // A message-only window is not found among ordinary top-level windows, hence HWND_MESSAGE as
    // the parent.
    DestroyWindow(FindWindowExW(HWND_MESSAGE, nullptr, u"Halvora UI Tasks", nullptr));
    DrainQueue();
    ASSERT_TRUE(AttachUiThread());
    DispatchAll();
    EXPECT_EQ(3, nRan);

    ASSERT_TRUE(PostToUiThread([&] { ++nRan; }));
    DetachUiThread();
    EXPECT_EQ(0u, GetUiThreadId());
    EXPECT_FALSE(PostToUiThread([&] { ++nRan; }));
    ASSERT_TRUE(AttachUiThread());
    // Neither the task pending at the detach nor the refused one may run after attaching again, so
    // the count stays at 3.
    DispatchAll();
    EXPECT_EQ(3, nRan) << "a detach drops what had not run";
}

} // namespace
