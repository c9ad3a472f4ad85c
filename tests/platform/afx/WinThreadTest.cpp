/*
 * Checks the message loop of CWinThread: when it calls OnIdle, how long a temporary window wrapper
 * lives, and how a started thread ends. The two idle tests call Run directly on the test's own
 * thread and leave it through PostQuitMessage from within OnIdle. The last test starts a real
 * thread and learns of its end through a promise that the thread object fulfils in its destructor.
 */
#include <chrono>
#include <future>
#include <vector>

#include "platform/afx/WinThread.h"
#include "platform/window/WindowTestSupport.h"

namespace {

class AfxIdleTest : public CWindowTest {};

// Idle counts, with -1 written where a message was dispatched between them.
class CAfxIdleTestThread : public CWinThread {
public:
    HWND m_hWnd = nullptr;
    std::vector<LONG> m_anCounts;
    // Counts the idle periods, each recognised by a call with count 0.
    int m_nPeriods = 0;

    BOOL OnIdle(LONG lCount) override
    {
        // The result of the base class is dropped; the return value at the end decides alone.
        CWinThread::OnIdle(lCount);
        m_anCounts.push_back(lCount);
        if (lCount == 0)
            ++m_nPeriods;
        if (m_nPeriods == 1 && lCount == 2) {
            // Activity ends the period; WM_KICKIDLE is no activity and reaches no window.
            ::PostMessageW(m_hWnd, WM_KICKIDLE, 0, 0);
            ::PostMessageW(m_hWnd, WM_USER, 0, 0);
        }
        // Ends the loop in the second period; 7 is the exit code that Run hands back to the test.
        if (m_nPeriods == 2 && lCount == 1)
            ::PostQuitMessage(7);
        // A true result asks for another idle call, so an undisturbed period would run through
        // counts 0, 1, 2 and 3.
        return lCount < 3;
    }
};

TEST_F(AfxIdleTest, OnIdleCountsUpOnlyWhileTheQueueIsEmptyAndRestartsAfterAMessage)
{
    CAfxIdleTestThread thread;
    thread.m_hWnd = MakeWindow();
    // Messages left over from creating the window would otherwise interrupt the first idle period.
    DrainQueue();
    ClearRecorded();
    EXPECT_EQ(thread.Run(), 7);
    // The posts at count 2 end the first period, so its count 3 never comes; the first count
    // of the second period is 0 again.
    EXPECT_EQ(thread.m_anCounts, (std::vector<LONG>{0, 1, 2, 0, 1}));
    EXPECT_EQ(Recorded({WM_USER}).size(), 1U);
    EXPECT_TRUE(Recorded({WM_KICKIDLE}).empty()) << "WM_KICKIDLE never reaches a window";
}

TEST_F(AfxIdleTest, ATemporaryWrapperStaysTheSameThroughTheFirstIdleTurn)
{
    class CAfxIdleTestWrapperThread : public CWinThread {
    public:
        HWND m_hWnd = nullptr;
        CWnd* m_pFirst = nullptr;
        bool m_bSameAtTurnOne = false;
        BOOL OnIdle(LONG lCount) override
        {
            // The wrapper is fetched before the base class does its idle work for count 0, so the
            // comparison at count 1 shows that this work left it in place.
            if (lCount == 0)
                m_pFirst = CWnd::FromHandle(m_hWnd);
            if (lCount == 1)
                m_bSameAtTurnOne = CWnd::FromHandle(m_hWnd) == m_pFirst;
            if (lCount == 1)
                ::PostQuitMessage(0);
            return CWinThread::OnIdle(lCount);
        }
    };
    CAfxIdleTestWrapperThread thread;
    thread.m_hWnd = MakeWindow();
    DrainQueue();
    thread.Run();
    EXPECT_TRUE(thread.m_bSameAtTurnOne);
}

class CAfxWinThreadTestUi : public CWinThread {
public:
    explicit CAfxWinThreadTestUi(std::promise<void>* pEnded) : m_pEnded(pEnded) {}
    // Runs when the thread object is deleted, so a ready future proves the deletion and not merely
    // the end of the loop.
    ~CAfxWinThreadTestUi() override { m_pEnded->set_value(); }
    BOOL InitInstance() override { return TRUE; }

private:
    // Not owned; the promise must outlive the thread object.
    std::promise<void>* m_pEnded;
};

TEST(AfxWinThreadTest, AUiThreadRunsItsLoopUntilQuitAndDeletesItself)
{
    std::promise<void> ended;
    auto endedFuture = ended.get_future();
    auto* pThread = AfxBeginThread<CAfxWinThreadTestUi>(&ended);
    ASSERT_NE(pThread, nullptr);
    // Read before the quit message is posted, because the object deletes itself once its loop
    // ends.
    const DWORD nThreadId = pThread->m_nThreadID;
    ASSERT_NE(nThreadId, 0U);
    EXPECT_TRUE(::PostThreadMessageW(nThreadId, WM_QUIT, 0, 0));
    // The time limit turns a thread that does not end into a failure instead of a hang.
    EXPECT_EQ(endedFuture.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

} // namespace
