// The class-library worker thread runs its body like any worker and stops it when it goes:
// deleting a running thread waits for the body, which sees the stop flag.

#include "system/threads/MFCThread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "ThreadTestSupport.h"

namespace {

class CWaitingThread : public CMFCThread {
public:
    explicit CWaitingThread(std::atomic<int>* pEnded) : m_pEnded(pEnded) { m_bNotify = false; }
    // The body uses this class's members: it ends before they go.
    ~CWaitingThread() override { (void)Stop(-1); }

    std::atomic<bool> m_bStarted{false};

protected:
    int Thread() override
    {
        m_bStarted = true;
        while (!IsStopRequested())
            (void)WaitForWakeOrExit(1000);
        ++*m_pEnded;
        return 7;
    }

private:
    std::atomic<int>* m_pEnded;
};

TEST(MFCThreadTest, DeletingARunningThreadStopsItsBody)
{
    std::atomic<int> nEnded{0};
    auto* pThread = new CWaitingThread(&nEnded);
    ASSERT_EQ(TRUE, pThread->Start());
    EXPECT_TRUE(thread_test::Eventually([&] { return pThread->m_bStarted.load(); }));
    EXPECT_TRUE(thread_test::FinishesWithin([pThread] { delete pThread; }));
    EXPECT_EQ(nEnded.load(), 1);
}

TEST(MFCThreadTest, AStoppedThreadKeepsItsResultAndStartsAgain)
{
    std::atomic<int> nEnded{0};
    CWaitingThread thread(&nEnded);
    for (int nRun = 1; nRun <= 2; ++nRun) {
        ASSERT_EQ(TRUE, thread.Start());
        EXPECT_EQ(TRUE, thread.Stop(-1));
        thread.SetStopFlag(FALSE);
        EXPECT_EQ(thread.GetResult(), 7);
        EXPECT_EQ(nEnded.load(), nRun);
    }
}

} // namespace
