#include "system/ipc/VisualizationBlock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/SharedMemory.h"
#include "platform/base/ThreadId.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

class VisualizationBlockSweepTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        for (const std::string& strName : m_astrMade)
            RemoveSharedMemoryBlock(strName);
        CHalvoraTest::TearDown();
    }
    // A block left behind under the name, as its maker's exit leaves it.
    std::string LeaveBlock(const std::string& strName)
    {
        CSharedMemoryMapping block;
        EXPECT_TRUE(block.Map(strName, kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate));
        block.Unmap(false);
        m_astrMade.push_back(strName);
        return strName;
    }
    static std::string BlockName(int nProcess, int nZone)
    {
        return GetUserSharedMemoryName(GetVisualizationBlockName(nProcess, nZone));
    }
    static bool Exists(const std::string& strName)
    {
        CSharedMemoryMapping block;
        return block.Map(strName, kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenExisting);
    }
    // The id of a process that has run and ended.
    static int EndedProcess()
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        int nStatus = 0;
        waitpid(child, &nStatus, 0);
        return int(child);
    }

    std::vector<std::string> m_astrMade;
};

} // namespace

// Only blocks of exactly the block's name whose process has ended go; ours, a running
// process's and other names that merely begin alike stay.
TEST_F(VisualizationBlockSweepTest, BlocksOfEndedProcessesAreRemovedAndNoOthers)
{
    const int nEnded = EndedProcess();
    ASSERT_FALSE(IsProcessAlive(DWORD(nEnded)));
    const int nOwn = int(GetCurrentProcessId());
    const std::string strEnded0 = LeaveBlock(BlockName(nEnded, 0));
    const std::string strEnded3 = LeaveBlock(BlockName(nEnded, 3));
    const std::string strOwn = LeaveBlock(BlockName(nOwn, 0));
    const std::string strRunning = LeaveBlock(BlockName(int(getppid()), 1));
    // The same readable start with another checksum: not a name the program made.
    std::string strForged = BlockName(nEnded, 1);
    strForged.back() = strForged.back() == 'k' ? 'x' : 'k';
    LeaveBlock(strForged);

    EXPECT_EQ(2, RemoveDeadVisualizationBlocks());
    EXPECT_FALSE(Exists(strEnded0));
    EXPECT_FALSE(Exists(strEnded3));
    EXPECT_TRUE(Exists(strOwn));
    EXPECT_TRUE(Exists(strRunning));
    EXPECT_TRUE(Exists(strForged));
    EXPECT_EQ(0, RemoveDeadVisualizationBlocks()) << "nothing left to sweep";
}

TEST(ProcessAliveTest, RunningEndedAndImpossibleIds)
{
    EXPECT_TRUE(IsProcessAlive(GetCurrentProcessId()));
    EXPECT_TRUE(IsProcessAlive(1)) << "another user's process counts";
    EXPECT_FALSE(IsProcessAlive(0));
    EXPECT_FALSE(IsProcessAlive(0xFFFFFFFF));
}
