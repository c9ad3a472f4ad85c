#include "platform/base/NamedEvent.h"

#include <unistd.h>

#include <thread>

#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"

namespace {

class NamedEventThreadTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        RemoveSharedMemoryBlock(MakeUserSharedMemoryName(m_strName));
        CHalvoraTest::TearDown();
    }
    // Apart from any running program's events.
    const std::string m_strName = "Halvora Test Event " + std::to_string(getpid());
};

// Another process that opens the event by its name releases a wait here; each object of the
// event sees every set once, a set made while nobody waits is kept for the next wait, and a
// set before the open does not count.
TEST_F(NamedEventThreadTest, ASetByNameReleasesEveryWaiterOnce)
{
    CNamedEvent early;
    ASSERT_TRUE(early.Open(m_strName));
    early.Set();
    CNamedEvent first;
    CNamedEvent second;
    ASSERT_TRUE(first.Open(m_strName));
    ASSERT_TRUE(second.Open(m_strName));
    EXPECT_FALSE(first.Wait(0)) << "set before the open";

    const std::string strName = m_strName;
    const pid_t nChild = StartChildProcess([strName] {
        CNamedEvent event;
        if (!event.Open(strName))
            return 2;
        event.Set();
        return 0;
    });
    ASSERT_GT(nChild, 0);
    EXPECT_TRUE(first.Wait(30000)) << "the other process's set";
    const int nStatus = WaitForChildProcess(nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(0, WEXITSTATUS(nStatus));
    EXPECT_TRUE(second.Wait(0)) << "kept for the second waiter as well";
    EXPECT_FALSE(first.Wait(0)) << "seen once";
    EXPECT_FALSE(second.Wait(0));
}

// A wait without limit ends when the object is interrupted (as its thread is told to stop),
// answering no set; the others take the interruption for a set.
TEST_F(NamedEventThreadTest, AnInterruptEndsAWaitWithoutLimit)
{
    CNamedEvent waiting;
    CNamedEvent other;
    ASSERT_TRUE(waiting.Open(m_strName));
    ASSERT_TRUE(other.Open(m_strName));
    bool bSet = true;
    std::thread waiter([&] { bSet = waiting.Wait(INFINITE); });
    waiting.Interrupt();
    waiter.join();
    EXPECT_FALSE(bSet);
    EXPECT_TRUE(other.Wait(0));

    CNamedEvent closed;
    EXPECT_FALSE(closed.Wait(0)) << "not open";
    closed.Set();
}

} // namespace
