/*
 * Publishes bytes under a shared memory name through one mapping and reads them through another,
 * then checks what happens when the name is removed. Blocks with loose permissions, malformed
 * names and a size of zero must be refused. The fixture supplies the name and unlinks it after
 * each test.
 */
#include "platform/base/SharedMemory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

class SharedMemoryTest : public ::testing::Test {
protected:
    // A POSIX shared memory name lasts until it is unlinked, even past the end of the process, so
    // it is removed here after a failed test too.
    void TearDown() override { shm_unlink(m_strName.c_str()); }

    // Unique per process, so parallel test runs never meet.
    const std::string m_strName = MakeUserSharedMemoryName("SharedMemoryTest-" + std::to_string(getpid()));
};

TEST_F(SharedMemoryTest, TwoMappingsOfOneNameShareTheBytesUntilTheNameIsRemoved)
{
    CSharedMemoryMapping writer;
    ASSERT_TRUE(writer.Map(m_strName, 64, CSharedMemoryMapping::EOpen::OpenOrCreate));
    std::memcpy(writer.GetView(), "now playing", 12);

    CSharedMemoryMapping reader;
    ASSERT_TRUE(reader.Map(m_strName, 64, CSharedMemoryMapping::EOpen::OpenExisting));
    EXPECT_STREQ("now playing", static_cast<const char*>(reader.GetView()));

    struct stat info {};
    // Opened directly, past the mapping class, to read the mode bits.
    const int nFile = shm_open(m_strName.c_str(), O_RDONLY, 0);
    ASSERT_GE(nFile, 0);
    ASSERT_EQ(0, fstat(nFile, &info));
    close(nFile);
    EXPECT_EQ(0600u, info.st_mode & 0777) << "only the user reads what the program publishes";

    writer.Unmap(true);
    EXPECT_FALSE(writer.IsMapped());
    CSharedMemoryMapping late;
    EXPECT_FALSE(late.Map(m_strName, 64, CSharedMemoryMapping::EOpen::OpenExisting));
    EXPECT_STREQ("now playing", static_cast<const char*>(reader.GetView())) << "a mapped view outlives the name";
}

TEST_F(SharedMemoryTest, BlocksOthersCouldReachAndBadNamesAreRefused)
{
    // A block that others may write (planted, or made loosely) is not trusted.
    const int nFile = shm_open(m_strName.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(nFile, 0);
    // The mode given to shm_open is cut down by the umask; fchmod is not, so the block really
    // becomes writable for others.
    ASSERT_EQ(0, fchmod(nFile, 0666));
    close(nFile);
    CSharedMemoryMapping mapping;
    EXPECT_FALSE(mapping.Map(m_strName, 16, CSharedMemoryMapping::EOpen::OpenOrCreate));
    EXPECT_FALSE(mapping.IsMapped());

    for (const char* szName : {"", "/", "no-slash", "/a/b"}) {
        SCOPED_TRACE(szName);
        EXPECT_FALSE(mapping.Map(szName, 16, CSharedMemoryMapping::EOpen::OpenOrCreate));
    }
    // A fresh name, so that the loose block above cannot be the reason for the refusal.
    EXPECT_FALSE(mapping.Map(m_strName + "-empty", 0, CSharedMemoryMapping::EOpen::OpenOrCreate));
}

TEST_F(SharedMemoryTest, UserNamesHoldTheUserIdAndNoFurtherSlash)
{
    EXPECT_EQ("/" + std::to_string(getuid()) + "-a_b_c", MakeUserSharedMemoryName("a/b/c"));
}

} // namespace
