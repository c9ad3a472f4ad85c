#include "app/frame/SessionEndWatcher.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "MainFrameTestSupport.h"

namespace {

using SessionEndThreadTest = CMainFrameTest;

TEST_F(SessionEndThreadTest, SigtermEndsTheSessionThroughTheFrame)
{
    ASSERT_EQ(0, raise(SIGTERM)) << "the frame's watcher takes the signal";
    for (int i = 0; i < 2000 && m_aShutdowns.size() < 2; ++i) {
        MainFrameTestPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(2u, m_aShutdowns.size());
    EXPECT_EQ("CMainFrame - OnQueryEndSession(...)", m_aShutdowns[0].strReason);
    EXPECT_EQ("CMainFrame - OnEndSession(...)", m_aShutdowns[1].strReason);
    EXPECT_TRUE(m_aShutdowns[1].bEndSession);
}

TEST_F(SessionEndThreadTest, AWatcherGoesAwayCleanlyWhileASignalIsPending)
{
    {
        CSessionEndWatcher watcher(m_hFrame); // the frame's watcher keeps the handler
        EXPECT_EQ(0, raise(SIGTERM));
    }
    for (int i = 0; i < 2000 && m_aShutdowns.empty(); ++i) {
        MainFrameTestPump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(2u, m_aShutdowns.size()) << "the frame's own watcher still answers";
}

} // namespace
