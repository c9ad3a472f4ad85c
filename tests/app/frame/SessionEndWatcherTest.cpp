/*
 * Ends the session through the frame and checks the recorded shutdown calls: first the query, then
 * the real end, and none for a null frame.
 */
#include "app/frame/SessionEndWatcher.h"

#include <gtest/gtest.h>

#include "MainFrameTestSupport.h"

namespace {

using SessionEndWatcherTest = CMainFrameTest;

TEST_F(SessionEndWatcherTest, TheEndOfTheSessionAsksTheFrameThenEndsIt)
{
    EndSessionThroughFrame(m_hFrame, u"signal");
    ASSERT_EQ(2u, m_aShutdowns.size());
    EXPECT_EQ("CMainFrame - OnQueryEndSession(...)", m_aShutdowns[0].strReason);
    EXPECT_FALSE(m_aShutdowns[0].bEndSession);
    EXPECT_EQ("CMainFrame - OnEndSession(...)", m_aShutdowns[1].strReason);
    EXPECT_TRUE(m_aShutdowns[1].bEndSession);

    // Emptied so that a record from the second call would stand out.
    m_aShutdowns.clear();
    EndSessionThroughFrame(nullptr, u"signal");
    EXPECT_TRUE(m_aShutdowns.empty()) << "no frame, nothing to ask";
}

} // namespace
