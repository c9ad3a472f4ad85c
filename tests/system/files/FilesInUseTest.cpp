/*
 * Checks the register of files in use and its effect on CanWriteFile, which must treat a
 * registered path as locked. Registrations are counted per path, so each one needs its own removal
 * before the file is free again. The last test does this from several threads at once.
 */
#include "system/files/FilesInUse.h"

#include <thread>
#include <vector>

#include "system/files/FileOps.h"
#include "system/files/FilesTestSupport.h"

namespace {

class FilesInUseTest : public CFilesTest {};

TEST_F(FilesInUseTest, RegisteredFileIsLockedUntilTheLastRegistrationGoes)
{
    Write("song.mp3", "audio");
    const CWString strPath = Path("song.mp3");
    bool bReadOnly = true;
    EXPECT_EQ(CanWriteFile(strPath, &bReadOnly), 1);

    // Two zones play the same file.
    RegisterFileInUse(strPath);
    RegisterFileInUse(strPath);
    EXPECT_TRUE(IsFileInUse(strPath));
    // Locked by registration, not by permission: the result is 0 and the flag is cleared.
    EXPECT_EQ(CanWriteFile(strPath, &bReadOnly), 0);
    EXPECT_FALSE(bReadOnly);

    // The count goes from 2 to 1 here and the file stays locked. The next removal brings it to 0.
    UnregisterFileInUse(strPath);
    EXPECT_EQ(CanWriteFile(strPath), 0);
    UnregisterFileInUse(strPath);
    EXPECT_FALSE(IsFileInUse(strPath));
    EXPECT_EQ(CanWriteFile(strPath), 1);
    // One registration too many is harmless and does not go negative.
    UnregisterFileInUse(strPath);
    // Had the surplus removal left the count at -1, this registration would only bring it to 0 and
    // the file would look free.
    RegisterFileInUse(strPath);
    EXPECT_TRUE(IsFileInUse(strPath));
    UnregisterFileInUse(strPath);
    EXPECT_FALSE(IsFileInUse(strPath));
}

TEST_F(FilesInUseTest, PathsCompareExactly)
{
    Write("Song.mp3", "audio");
    Write("song.mp3", "audio");
    RegisterFileInUse(Path("Song.mp3"));
    EXPECT_EQ(CanWriteFile(Path("song.mp3")), 1);
    EXPECT_EQ(CanWriteFile(Path("Song.mp3")), 0);
    UnregisterFileInUse(Path("Song.mp3"));
}

TEST_F(FilesInUseTest, ThreadRegistrationsFromManyThreadsBalance)
{
    // No such file is written, as the register works on the path text.
    const CWString strPath = Path("shared.mp3");
    std::vector<std::thread> aThreads;
    for (int i = 0; i < 8; ++i) {
        aThreads.emplace_back([&] {
            for (int j = 0; j < 200; ++j) {
                RegisterFileInUse(strPath);
                (void)IsFileInUse(strPath);
                UnregisterFileInUse(strPath);
            }
        });
    }
    // Held while the threads make 1600 balanced pairs, so exactly this one registration must
    // remain after the joins. A lost update would show in one of the last two checks.
    RegisterFileInUse(strPath);
    for (std::thread& thread : aThreads)
        thread.join();
    EXPECT_TRUE(IsFileInUse(strPath));
    UnregisterFileInUse(strPath);
    EXPECT_FALSE(IsFileInUse(strPath));
}

} // namespace
