/*
 * Runs the free functions for files and folders against real entries in the work folder of
 * CFilesTest: existence, size, time, writability, identity and disk space. Each test builds its
 * own files, links or open handles first and then compares the answers, mostly from tables. Much
 * of it pins the failure values, which differ between functions: false, 0, -1 or a zero time.
 */
#include "system/files/FileOps.h"

#include <unistd.h>

#include "system/files/DiskFile.h"
#include "system/files/FilesTestSupport.h"

namespace {

class CFileOpsTest : public CFilesTest {};

} // namespace

// Links are judged by their target: link.mp3 reports the 5 bytes of a.mp3, and dangling.mp3 counts
// as absent. A size of -1 is expected for a folder as well as for a missing name.
TEST_F(CFileOpsTest, ExistenceSizeAndTime)
{
    Write("a.mp3", "12345");
    SetWriteTime("a.mp3", 1700000000);
    std::filesystem::create_directories(Utf8("folder"));
    ::symlink(Utf8("a.mp3").c_str(), Utf8("link.mp3").c_str());
    ::symlink(Utf8("gone.mp3").c_str(), Utf8("dangling.mp3").c_str());

    struct SCase {
        const char* szName;
        bool bFile;
        bool bFolder;
        int64_t nSize;
    };
    const SCase kCases[] = {
        {"a.mp3", true, false, 5},    {"folder", false, true, -1},        {"missing.mp3", false, false, -1},
        {"link.mp3", true, false, 5}, {"dangling.mp3", false, false, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(c.bFile, FileExists(Path(c.szName)));
        EXPECT_EQ(c.bFolder, FolderExists(Path(c.szName)));
        EXPECT_EQ(c.nSize, GetFileSizeByName(Path(c.szName)));
    }
    EXPECT_FALSE(FileExists(CWString()));
    EXPECT_FALSE(FolderExists(CWString()));
    EXPECT_EQ(1700000000, GetFileLastWriteTime(Path("a.mp3")).ToUnixTime());
    // A missing file gives a time of zero, not an error.
    EXPECT_EQ(0.0, GetFileLastWriteTime(Path("missing.mp3")).GetValue());
}

TEST_F(CFileOpsTest, IsFolderEmptyCountsOnlyThumbsDbAsNothing)
{
    struct SCase {
        // Entries to create in the row's folder. A trailing '/' asks for a sub-folder instead of a
        // file.
        std::vector<std::string> aFiles;
        bool bEmpty;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{}, true, "nothing in it"},
        {{"Thumbs.db"}, true, "only the thumbnail cache"},
        {{"Thumbs.db", "a.jpg"}, false, "a file beside the cache"},
        {{".hidden"}, false, "a hidden file"},
        {{"sub/"}, false, "a sub-folder"},
        {{"thumbs.db"}, false, "the name is exact"},
    };
    int nRow = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The rows get separate folders, case0, case1 and so on, so files from one row cannot make
        // the next folder look filled.
        const std::string strFolder = "case" + std::to_string(nRow++);
        std::filesystem::create_directories(Utf8(strFolder));
        for (const auto& strFile : c.aFiles) {
            if (strFile.back() == '/')
                std::filesystem::create_directories(Utf8(strFolder + "/" + strFile));
            else
                Write(strFolder + "/" + strFile, "x");
        }
        EXPECT_EQ(c.bEmpty, IsFolderEmpty(Path(strFolder)));
    }
    // A folder that does not exist is not reported as empty, so callers cannot take true to mean
    // merely "nothing there".
    EXPECT_FALSE(IsFolderEmpty(Path("missing")));
    EXPECT_FALSE(IsFolderEmpty(CWString()));
}

TEST_F(CFileOpsTest, IsFolderWritableCreatesEveryMissingLevel)
{
    // None of a, b and c exists yet, so the result 1 depends on creating three levels and then
    // writing a test file in the last.
    EXPECT_EQ(1, IsFolderWritable(Path("a/b/c"), true));
    EXPECT_TRUE(std::filesystem::is_directory(Utf8("a/b/c")));
    EXPECT_TRUE(Names("a/b/c").empty()) << "the write-test file is deleted";

    EXPECT_EQ(1, IsFolderWritable(Path("d/e/"), false));
    EXPECT_TRUE(std::filesystem::is_directory(Utf8("d/e"))) << "levels are created without the write test too";

    // A plain file where a folder is needed blocks the creation of "sub", and the failure must
    // show with and without the write test.
    Write("file", "x");
    EXPECT_EQ(0, IsFolderWritable(Path("file/sub"), true)) << "a level that is a file";
    EXPECT_EQ(0, IsFolderWritable(Path("file/sub"), false));
    EXPECT_EQ(0, IsFolderWritable(CWString(), false));
    EXPECT_EQ(0, IsFolderWritable(CWString(), true));
}

TEST_F(CFileOpsTest, IsFolderWritableLeavesARelativePathAloneWithoutTheWriteTest)
{
    // The process id keeps test runs that share a current folder apart.
    const std::string strRelative = "halvora-relative-" + std::to_string(::getpid());
    // The answer is 1 although nothing was created, so without the write test a 1 for a relative
    // path does not mean that the folder exists.
    EXPECT_EQ(1, IsFolderWritable(CWString::FromUtf8(strRelative + "/x"), false));
    EXPECT_FALSE(std::filesystem::exists(strRelative));
}

// Files that exist are the same when they are one file on the disk, whatever the paths look like.
// Text is compared where neither exists.
TEST_F(CFileOpsTest, IsSameFileComparesTheFileNotTheText)
{
    Write("a.mp3", "same");
    Write("copy.mp3", "same");
    // With equal content, size and times, nothing but the identity on the disk can tell the copy
    // from its original.
    SetWriteTime("a.mp3", 1700000000);
    SetWriteTime("copy.mp3", 1700000000);
    ::link(Utf8("a.mp3").c_str(), Utf8("hard.mp3").c_str());
    ::symlink(Utf8("a.mp3").c_str(), Utf8("soft.mp3").c_str());

    struct SCase {
        CWString str1;
        CWString str2;
        int nSame;
        const char* szWhy;
    };
    // "x/../new.mp3" reduces to "new.mp3" although there is no folder x. Two empty paths are equal
    // texts and still give 0.
    const SCase kCases[] = {
        {Path("a.mp3"), Path("a.mp3"), 1, "the same text"},
        {Path("a.mp3"), Path("../work/./a.mp3"), 1, "another spelling"},
        {Path("a.mp3"), Path("hard.mp3"), 1, "a hard link"},
        {Path("a.mp3"), Path("soft.mp3"), 1, "a symbolic link"},
        {Path("a.mp3"), Path("copy.mp3"), 0, "a copy with the same size and times"},
        {Path("a.mp3"), Path("A.mp3"), 0, "case matters on Linux"},
        {Path("new.mp3"), Path("x/../new.mp3"), 1, "missing files compare normalised texts"},
        {Path("new.mp3"), Path("New.mp3"), 0, "missing files differing in case"},
        {Path("a.mp3"), Path("new.mp3"), 0, "one exists"},
        {CWString(), CWString(), 0, "empty paths"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nSame, IsSameFile(c.str1, c.str2));
    }
}

// CanWriteFile returns 0 for both obstacles, and the flag tells them apart: true for missing write
// permission, false for a file held open by someone else.
TEST_F(CFileOpsTest, CanWriteFileTellsReadOnlyFromLocked)
{
    Write("free.mp3", "x");
    Write("readonly.mp3", "x");
    ::chmod(Utf8("readonly.mp3").c_str(), 0444);
    Write("locked.mp3", "x");

    // Starts as true so that the first check proves the call clears it.
    bool bReadOnly = true;
    EXPECT_EQ(1, CanWriteFile(Path("free.mp3"), &bReadOnly));
    EXPECT_FALSE(bReadOnly);
    // A missing file and a web address both count as writable, so 1 is no proof that the file
    // exists.
    EXPECT_EQ(1, CanWriteFile(Path("missing.mp3"), &bReadOnly));
    EXPECT_EQ(1, CanWriteFile(u"http://example.com/a.mp3", &bReadOnly));

    EXPECT_EQ(0, CanWriteFile(Path("readonly.mp3"), &bReadOnly));
    EXPECT_TRUE(bReadOnly);

    // The holder lets others read but not write, which is what makes the file count as locked. The
    // flag is still true from the check before, so the call must reset it.
    CDiskFile holder;
    ASSERT_TRUE(
        holder.Open(Path("locked.mp3"), eDiskFileRead | eDiskFileWrite, eDiskFileShareRead, eDiskFileOpenExisting));
    EXPECT_EQ(0, CanWriteFile(Path("locked.mp3"), &bReadOnly));
    EXPECT_FALSE(bReadOnly) << "locked is not read-only";
    // The lock ends with the handle, and the same path must be writable at once.
    holder.Close();
    EXPECT_EQ(1, CanWriteFile(Path("locked.mp3"), &bReadOnly));

    CDiskFile sharing;
    ASSERT_TRUE(sharing.Open(Path("locked.mp3"), eDiskFileWrite, eDiskFileShareRead | eDiskFileShareWrite,
                             eDiskFileOpenExisting));
    EXPECT_EQ(1, CanWriteFile(Path("locked.mp3"))) << "a holder that shares writing does not lock";
}

TEST_F(CFileOpsTest, DiskSpaceOfAPathAndOfItsNearestFolder)
{
    int64_t nTotal = 0;
    int64_t nFree = 0;
    // Path("") is the work folder itself.
    ASSERT_EQ(1, GetDiskSpaceInfo(Path(""), nTotal, nFree));
    EXPECT_GT(nTotal, 0);
    EXPECT_GE(nFree, 0);
    EXPECT_LE(nFree, nTotal);

    // Starts at -1 so that the check below shows that a value was really stored.
    int64_t nFreeBelow = -1;
    EXPECT_TRUE(GetFreeDiskSpace(Path("not/yet/there.mp3"), nFreeBelow)) << "judged by the nearest folder";
    EXPECT_GE(nFreeBelow, 0);
    EXPECT_GE(GetFreeDiskSpace(Path("")), 0);

    // The two forms fail differently: with an output argument the result is false and the value is
    // set to 0, without one the result is -1.
    EXPECT_FALSE(GetFreeDiskSpace(CWString(), nFreeBelow));
    EXPECT_EQ(0, nFreeBelow);
    EXPECT_EQ(-1, GetFreeDiskSpace(CWString()));
    EXPECT_EQ(0, GetDiskSpaceInfo(CWString(), nTotal, nFree));
}
