/*
 * Runs worker thread objects through start, stop, restart, failure and deletion, and follows the
 * notifications they post to the UI thread. A configurable test body posts a number of messages
 * and then sleeps until its stop flag is set, while its handler records what arrives and on which
 * thread. The test's own thread plays the UI thread: nothing is delivered until it pumps messages,
 * dispatches a target or stops the thread. Time-outs run on a manual clock, so a test first waits
 * until the other side is blocked and then moves the clock.
 */
#include "system/threads/Thread.h"

#include <atomic>
#include <future>
#include <new>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/window/Message.h"
#include "support/HalvoraTest.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/threads/ThreadTestSupport.h"

using namespace thread_test;

namespace {

// One notification as the handler got it, together with the id of the thread that the handler ran
// on.
struct SReceived {
    int nCode;
    LPARAM nArgument;
    DWORD nThreadId;
};

// A body that posts its notifications, then sleeps on the wake event until told to stop
// (or ends at once), and a handler that records what reaches it.
class CTestThread : public CThread {
public:
    // With the defaults the body posts nothing and runs until it is stopped; passing false as the
    // second argument makes it return right after its posts.
    explicit CTestThread(int nPosts = 0, bool bWaitForStop = true) : m_nPosts(nPosts), m_bWaitForStop(bWaitForStop) {}
    // The stop belongs in this destructor and not in a base one: the body calls overrides and uses
    // members of this class, which are gone once this destructor is through. The flag is set after
    // the stop, so seeing it means that the body has ended too.
    ~CTestThread() override
    {
        Stop();
        if (m_pbDestroyed)
            *m_pbDestroyed = true;
    }

    // These setters open protected settings of the base class to the tests, which make them before
    // the thread starts.
    void SetDeliverOnStop(bool b) { m_bDeliverOnStop = b; }
    void SetNotify(bool b) { m_bNotify = b; }
    void SetStopTimeout(int n) { m_nStopTimeout = n; }
    // The body ignores the stop flag until this is set.
    void HoldUntil(std::shared_future<void> release) { m_release = std::move(release); }

    // Atomic because the body's thread writes these while the test's thread reads them.
    std::atomic<int> m_nRuns{0};
    std::atomic<bool> m_bEntered{false};
    std::atomic<int> m_nPostsAccepted{0};
    // Needs no lock: in these tests the handler runs on the test's own thread, which is also the
    // one that reads the list.
    std::vector<SReceived> m_aReceived;
    std::atomic<bool>* m_pbExited = nullptr;
    std::atomic<bool>* m_pbDestroyed = nullptr;
    // Posted codes count up from 0, so -1 matches none and the handler deletes nothing.
    int m_nDeleteOnCode = -1;

protected:
    int Thread() override
    {
        ++m_nRuns;
        // The argument is ten times the code, so post 3 carries 30 and a mix-up of the two shows.
        for (int i = 0; i < m_nPosts; ++i) {
            if (CThreadNotificationWindow::Post(this, i, static_cast<LPARAM>(i) * 10))
                ++m_nPostsAccepted;
        }
        // Set after the last post, so a test that sees it can rely on the final count of accepted
        // posts.
        m_bEntered = true;
        // A default future is not valid, and waiting on it would be an error; the body holds here
        // only when a test has set one.
        if (m_release.valid())
            m_release.wait();
        // A finite wait on the test's manual clock: only the wake event can end it.
        while (m_bWaitForStop && !IsStopRequested())
            WaitForWakeOrExit(60000);
        // The last act before returning. The flag lives outside the object, so it can still be
        // read when the object is gone.
        if (m_pbExited)
            *m_pbExited = true;
        // A value other than 0, so that GetResult can be seen to return what the body returned.
        return 7;
    }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override
    {
        // The record is made before a possible deletion, and after that deletion nothing here may
        // touch a member.
        m_aReceived.push_back(SReceived{nCode, nArgument, GetCurrentThreadId()});
        if (nCode == m_nDeleteOnCode)
            delete this;
    }

private:
    int m_nPosts;
    bool m_bWaitForStop;
    std::shared_future<void> m_release;
};

class ThreadTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // Notification messages left for the next test would find nothing; drop them.
        MSG msg;
        // The messages are taken out without being dispatched, so no handler runs for a thread
        // object that has already gone.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CHalvoraTest::TearDown();
    }

    // Dispatches what waits in the queue before each look at the predicate. A failed assertion
    // leaves this helper alone; the calling test goes on with its own checks.
    static void PumpUntil(const std::function<bool()>& pred)
    {
        ASSERT_TRUE(Eventually([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return pred();
        }));
    }

    // Handles what is queued now and returns without waiting, for showing that nothing more
    // arrives.
    static void PumpAll()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
};

TEST_F(ThreadTest, ThreadStopIsPromptWhileTheBodyWaits)
{
    CTestThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetStartCount(), 0);
    ASSERT_TRUE(thread.Start(THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_TRUE(Eventually([&] { return thread.m_bEntered.load(); }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_NE(thread.GetThreadId(), GetCurrentThreadId());

    BOOL bStopped = FALSE;
    // The stop runs on a helper thread so that a hang fails the test instead of blocking it. The
    // result is read after the helper has reported its end, so the plain BOOL is not shared at the
    // same time.
    ASSERT_TRUE(FinishesWithin([&] { bStopped = thread.Stop(); }));
    EXPECT_TRUE(bStopped);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetResult(), 7);
    EXPECT_EQ(thread.GetStartCount(), 1);
}

TEST_F(ThreadTest, ThreadStartKeepsARunningBodyUnlessRestartIsAsked)
{
    CTestThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(Eventually([&] { return thread.m_bEntered.load(); }));

    // With FALSE as its second argument, Start reports success for a body already running and
    // leaves it alone, as the unchanged counts show.
    EXPECT_TRUE(thread.Start(THREAD_PRIORITY_NORMAL, FALSE));
    EXPECT_EQ(thread.m_nRuns.load(), 1);
    EXPECT_EQ(thread.GetStartCount(), 1);

    // Cleared before the restart so that the next wait sees the second body. The first one is past
    // its own store and cannot set the flag again.
    thread.m_bEntered = false;
    ASSERT_TRUE(FinishesWithin([&] { EXPECT_TRUE(thread.Start(THREAD_PRIORITY_LOWEST, TRUE)); }));
    ASSERT_TRUE(Eventually([&] { return thread.m_bEntered.load(); }));
    EXPECT_EQ(thread.m_nRuns.load(), 2);
    EXPECT_EQ(thread.GetStartCount(), 2);
    EXPECT_FALSE(thread.IsStopRequested()) << "a restart clears the stop flag";
    ASSERT_TRUE(FinishesWithin([&] { thread.Stop(); }));
}

TEST_F(ThreadTest, ThreadThatEndedKeepsItsHandleUntilStoppedAndStartsAgain)
{
    // This body returns at once, so the object is left with an ended run that nobody has stopped
    // yet.
    CTestThread thread(0, false);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
    EXPECT_TRUE(thread.IsRunning()) << "the handle exists until Stop";
    // The state tells an ended body, 0, from one still running, 1, while the handle exists in both
    // cases.
    EXPECT_EQ(thread.GetThreadState(), 0);
    EXPECT_TRUE(thread.WaitForWakeOrExit(0)) << "the body has ended";

    ASSERT_TRUE(thread.Start()) << "a finished run does not block a new one";
    ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
    EXPECT_EQ(thread.m_nRuns.load(), 2);
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, ThreadDestructorStopsTheBody)
{
    std::atomic<bool> bExited{false};
    auto* pThread = new CTestThread;
    pThread->m_pbExited = &bExited;
    ASSERT_TRUE(pThread->Start());
    ASSERT_TRUE(Eventually([&] { return pThread->m_bEntered.load(); }));
    ASSERT_TRUE(FinishesWithin([&] { delete pThread; }));
    EXPECT_TRUE(bExited);
}

TEST_F(ThreadTest, ThreadStopTimeOutLeavesTheBodyRunningAndNeverStartsASecondOne)
{
    std::promise<void> release;
    CTestThread thread;
    thread.SetNotify(false);
    thread.SetStopTimeout(50);
    thread.HoldUntil(release.get_future().share());
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(Eventually([&] { return thread.m_bEntered.load(); }));

    // One blocked waiter more than now means that Stop has reached its wait. Moving the clock
    // earlier would be lost, as the limit counts from the start of the wait. The body itself is
    // held by a standard future meanwhile, not by a wait on the manual clock.
    const size_t nWaitersBefore = GetBlockedWaiterCount();
    auto stopped = std::async(std::launch::async, [&] { return thread.Stop(100); });
    ASSERT_TRUE(WaitForBlockedWaiters(nWaitersBefore + 1, kRealLimit));
    Clock().Advance(100);
    ASSERT_EQ(stopped.wait_for(kRealLimit), std::future_status::ready);
    EXPECT_FALSE(stopped.get());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadState(), 1);

    // Start takes no time limit of its own, so the stop inside a restart uses the one set on the
    // object: a move of 50 ends it. Starting a second body would put two threads on the same
    // members, so the restart has to fail.
    auto restarted = std::async(std::launch::async, [&] { return thread.Start(THREAD_PRIORITY_NORMAL, TRUE); });
    ASSERT_TRUE(WaitForBlockedWaiters(nWaitersBefore + 1, kRealLimit));
    Clock().Advance(50);
    ASSERT_EQ(restarted.wait_for(kRealLimit), std::future_status::ready);
    EXPECT_FALSE(restarted.get()) << "the old body still runs on this object";
    EXPECT_EQ(thread.m_nRuns.load(), 1);

    // The body can see its stop flag only after it has been released, so this has to come before
    // the stop without a time limit.
    release.set_value();
    ASSERT_TRUE(FinishesWithin([&] { EXPECT_TRUE(thread.Stop(-1)); }));
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(ThreadTest, ThreadStopAndDeleteLeavesABodyPastItsTimeOutTheObject)
{
    std::promise<void> release;
    std::atomic<bool> bExited{false};
    std::atomic<bool> bDestroyed{false};
    auto spThread = std::make_unique<CTestThread>();
    spThread->SetNotify(false);
    // The owner's wait is limited by this value, which the move of the clock by 50 matches
    // exactly.
    spThread->SetStopTimeout(50);
    spThread->HoldUntil(release.get_future().share());
    spThread->m_pbExited = &bExited;
    spThread->m_pbDestroyed = &bDestroyed;
    ASSERT_TRUE(spThread->Start());
    ASSERT_TRUE(Eventually([&] { return spThread->m_bEntered.load(); }));

    const size_t nWaitersBefore = GetBlockedWaiterCount();
    // Ownership goes with the call, so from here on the test may watch the object only through the
    // two flags outside it.
    auto deleted = std::async(std::launch::async, [&] { CThread::StopAndDelete(std::move(spThread)); });
    ASSERT_TRUE(WaitForBlockedWaiters(nWaitersBefore + 1, kRealLimit));
    Clock().Advance(50);
    ASSERT_EQ(deleted.wait_for(kRealLimit), std::future_status::ready) << "the owner waits no longer than the time-out";
    EXPECT_FALSE(bExited) << "the body runs on";
    EXPECT_FALSE(bDestroyed) << "the object stays while its body runs";

    release.set_value();
    ASSERT_TRUE(Eventually([&] { return bDestroyed.load(); })) << "the body's thread deletes it once the body returns";
    // The destructor sets its flag after the body has returned, and the body set this one before
    // returning, so it must be true by now.
    EXPECT_TRUE(bExited);
}

TEST_F(ThreadTest, ThreadStopAndDeleteOfAPromptBodyDeletesAtOnce)
{
    std::atomic<bool> bDestroyed{false};
    auto spThread = std::make_unique<CTestThread>();
    spThread->SetNotify(false);
    // The object is gone when the call returns, so its destructor reports through a flag on the
    // test's stack.
    spThread->m_pbDestroyed = &bDestroyed;
    ASSERT_TRUE(spThread->Start());
    ASSERT_TRUE(Eventually([&] { return spThread->m_bEntered.load(); }));
    ASSERT_TRUE(FinishesWithin([&] { CThread::StopAndDelete(std::move(spThread)); }));
    EXPECT_TRUE(bDestroyed);
}

TEST_F(ThreadTest, ThreadWaitForWakeOrExitEndsWhenWoken)
{
    CTestThread thread(0, false);
    thread.SetNotify(false);
    // No thread has been started here: setting the stop flag is enough to wake a waiter, even one
    // that asks with a limit of 0.
    thread.SetStopFlag(TRUE);
    EXPECT_TRUE(thread.WaitForWakeOrExit(0));
    thread.SetStopFlag(FALSE);
    EXPECT_FALSE(thread.IsStopRequested());
}

TEST_F(ThreadTest, ThreadNotificationsArriveOnTheUiThreadInOrder)
{
    constexpr int kPosts = 200;
    CTestThread thread(kPosts);
    ASSERT_TRUE(thread.Start());
    // The test pumps nothing until the body has made its 200 posts, so posting may not wait for
    // the receiver.
    ASSERT_TRUE(Eventually([&] { return thread.m_bEntered.load(); }));
    EXPECT_EQ(thread.m_nPostsAccepted.load(), kPosts);
    EXPECT_EQ(CThreadNotificationWindow::GetUiThreadId(), GetCurrentThreadId());

    PumpUntil([&] { return thread.m_aReceived.size() >= static_cast<size_t>(kPosts); });
    ASSERT_EQ(thread.m_aReceived.size(), static_cast<size_t>(kPosts));
    // Code, argument and thread are checked by position, so a lost, doubled or swapped
    // notification shows at its index.
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(thread.m_aReceived[i].nCode, i);
        EXPECT_EQ(thread.m_aReceived[i].nArgument, static_cast<LPARAM>(i) * 10);
        EXPECT_EQ(thread.m_aReceived[i].nThreadId, GetCurrentThreadId());
    }
    ASSERT_TRUE(FinishesWithin([&] { thread.Stop(); }));
}

TEST_F(ThreadTest, ThreadThatDoesNotReportCannotPost)
{
    CTestThread thread(3, false);
    thread.SetNotify(false);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
    // Without notification turned on, Post refuses each of the three, so none is left pending
    // either.
    EXPECT_EQ(thread.m_nPostsAccepted.load(), 0);
    EXPECT_EQ(CThreadNotificationWindow::GetPendingCount(&thread), 0);
}

TEST_F(ThreadTest, ThreadStopDeliversOrWithdrawsPendingNotifications)
{
    struct SCase {
        bool bDeliverOnStop;
        size_t nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, 3, "delivered at once by Stop, without pumping"},
        {false, 0, "withdrawn: they never arrive"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CTestThread thread(3, false);
        thread.SetDeliverOnStop(c.bDeliverOnStop);
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
        // Nobody has pumped since the start, so the three posts still wait when Stop is called;
        // that is what lets the two cases differ.
        EXPECT_EQ(CThreadNotificationWindow::GetPendingCount(&thread), 3);

        EXPECT_TRUE(thread.Stop());
        EXPECT_EQ(thread.m_aReceived.size(), c.nExpected);
        EXPECT_EQ(CThreadNotificationWindow::GetPendingCount(&thread), 0);
        EXPECT_FALSE(CThreadNotificationWindow::IsRegistered(&thread));
        // Pumping after the stop proves that messages still in the queue no longer reach the
        // handler, either for the first time or again.
        PumpAll();
        EXPECT_EQ(thread.m_aReceived.size(), c.nExpected) << "nothing more arrives after Stop";
    }
}

TEST_F(ThreadTest, ThreadDispatchDeliversOneTargetsNotificationsAtOnce)
{
    CTestThread first(3, false);
    CTestThread second(2, false);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // Both bodies have ended before the dispatch, so the number pending for each is final.
    ASSERT_TRUE(FinishesWithin([&] {
        first.WaitForExit();
        second.WaitForExit();
    }));

    CThreadNotificationWindow::Dispatch(&first);
    ASSERT_EQ(first.m_aReceived.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first.m_aReceived[i].nCode, i);
    EXPECT_TRUE(second.m_aReceived.empty());
    EXPECT_EQ(CThreadNotificationWindow::GetPendingCount(&second), 2);

    PumpUntil([&] { return second.m_aReceived.size() == 2; });
    EXPECT_EQ(first.m_aReceived.size(), 3u) << "what Dispatch delivered is not delivered again";
}

TEST_F(ThreadTest, ThreadHandlerMayDeleteItsOwnTarget)
{
    std::atomic<bool> bDestroyed{false};
    auto* pThread = new CTestThread(3, false);
    // Of the codes 0, 1 and 2, the first is handled, the second deletes the object inside its own
    // handler, and the third must be dropped.
    pThread->m_nDeleteOnCode = 1;
    pThread->m_pbDestroyed = &bDestroyed;
    ASSERT_TRUE(pThread->Start());
    ASSERT_TRUE(FinishesWithin([&] { pThread->WaitForExit(); }));

    PumpUntil([&] { return bDestroyed.load(); });
    // The object is gone by now, so the pointer may serve as a lookup key here and nothing more.
    EXPECT_EQ(CThreadNotificationWindow::GetPendingCount(pThread), 0) << "the rest was withdrawn with the target";
    PumpAll();
}

// A body that runs out of memory on its first run; it ends normally on the next.
class COutOfMemoryThread final : public CThread {
public:
    COutOfMemoryThread() { m_bNotify = false; }
    ~COutOfMemoryThread() override { Stop(); }

protected:
    int Thread() override
    {
        // The counter goes up before the throw, so the next start of the same object takes the
        // normal way.
        if (m_nRuns++ == 0)
            throw std::bad_alloc();
        return 7;
    }

private:
    std::atomic<int> m_nRuns{0};
};

TEST_F(ThreadTest, ThreadThatRunsOutOfMemoryEndsItsJobNotTheProcess)
{
    COutOfMemoryThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
    EXPECT_EQ(thread.GetResult(), kThreadResultOutOfMemory);
    // The failed run is followed by a new start without a stop in between, and the later result
    // replaces the special one.
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(FinishesWithin([&] { thread.WaitForExit(); }));
    EXPECT_EQ(thread.GetResult(), 7);
    EXPECT_TRUE(thread.Stop());
}

TEST(ThreadPriorityTest, WindowsPrioritiesMapToNiceValues)
{
    struct SCase {
        int nPriority;
        int nNice;
    };
    // From lowest to highest each Windows step is worth 5 nice steps with the sign turned round,
    // so -2 gives 10 and 2 gives -10. Idle and time-critical go to the ends of the nice range, 19
    // and -20.
    const SCase kCases[] = {
        {THREAD_PRIORITY_NORMAL, 0},          {THREAD_PRIORITY_BELOW_NORMAL, 5},  {THREAD_PRIORITY_LOWEST, 10},
        {THREAD_PRIORITY_IDLE, 19},           {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
        {THREAD_PRIORITY_TIME_CRITICAL, -20},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nPriority);
        EXPECT_EQ(NiceValueForThreadPriority(c.nPriority), c.nNice);
    }
}

} // namespace
