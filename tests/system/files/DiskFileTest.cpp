/*
 * Checks the disk file class on real files: what each creation code does to a present or missing
 * file, which operations an access mode permits, and how two open objects on one file limit each
 * other. Refusals are expected as return values, such as false, 0 bytes or a length of -1, and not
 * as exceptions. Further tests cover offsets beyond 32 bits, deletion on close, and reopening
 * through OpenHandle, which relies on what the earlier Open call left in the object.
 */
#include "system/files/DiskFile.h"

#include <string>

#include "system/files/FilesTestSupport.h"

namespace {

class CDiskFileTest : public CFilesTest {};

} // namespace

TEST_F(CDiskFileTest, CreationCodes)
{
    struct SCase {
        int nCreation;
        bool bExists;
        bool bOpens;
        int64_t nLength; // after opening
        const char* szWhy;
    };
    // An expected length of -1 means that no file exists afterwards. The row that refuses to open
    // but expects 5 shows that a failed open leaves the old data alone.
    const SCase kCases[] = {
        {eDiskFileCreateAlways, false, true, 0, "create always: new"},
        {eDiskFileCreateAlways, true, true, 0, "create always: truncates"},
        {eDiskFileCreateNew, false, true, 0, "create new: new"},
        {eDiskFileCreateNew, true, false, 5, "create new: the file exists"},
        {eDiskFileOpenAlways, false, true, 0, "open always: created"},
        {eDiskFileOpenAlways, true, true, 5, "open always: kept"},
        {eDiskFileOpenExisting, false, false, -1, "open existing: missing"},
        {eDiskFileOpenExisting, true, true, 5, "open existing: kept"},
        {eDiskFileTruncateExisting, false, false, -1, "truncate existing: missing"},
        {eDiskFileTruncateExisting, true, true, 0, "truncate existing: cut"},
        {9, false, false, -1, "another code opens an existing file only"},
        {9, true, true, 5, "another code keeps the data"},
    };
    int nRow = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each row gets its own name, so a file created by one row cannot turn up in a later row
        // that needs it missing.
        const std::string strName = "file" + std::to_string(nRow++);
        if (c.bExists)
            Write(strName, "12345");
        CDiskFile file;
        EXPECT_EQ(c.bOpens, file.Open(Path(strName), eDiskFileRead | eDiskFileWrite, 0, c.nCreation));
        EXPECT_EQ(c.bOpens, file.IsOpen());
        // Closed first, so that the length below is read from the file on disk and not through the
        // object still holding it.
        file.Close();
        EXPECT_EQ(c.nLength, Exists(strName) ? static_cast<int64_t>(Read(strName).size()) : -1);
    }
}

TEST_F(CDiskFileTest, ReadsWritesAndGrowsPast4GB)
{
    CDiskFile file;
    ASSERT_TRUE(file.Open(Path("big.bin"), eDiskFileRead | eDiskFileWrite, 0, eDiskFileCreateNew, true));
    EXPECT_EQ(5u, file.Write("hello", 5));

    // This is 5368709127, above the 32-bit limit of 4294967296. Cut to 32 bits it would become
    // 1073741831, and the length checks would fail. The int64_t operand keeps the shift itself
    // from overflowing.
    const int64_t nFar = (int64_t{5} << 30) + 7;
    ASSERT_TRUE(file.Seek(nFar));
    // The end of file is set at the current position, which grows the file without a write. The
    // position stays at nFar, so the next write lands there and makes the length nFar + 3.
    ASSERT_TRUE(file.SetEndOfFile());
    EXPECT_EQ(nFar, file.GetLength());
    EXPECT_EQ(3u, file.Write("end", 3));
    EXPECT_EQ(nFar + 3, file.GetLength());

    char sz[8] = {};
    ASSERT_TRUE(file.Seek(nFar - 2));
    EXPECT_EQ(5u, file.Read(sz, 8)) << "fewer bytes at the end";
    // The two bytes before "end" lie in the grown gap and read as zero. Both strings need an
    // explicit length, since a plain C string would end at the first zero.
    EXPECT_EQ(std::string("\0\0end", 5), std::string(sz, 5));
    ASSERT_TRUE(file.Seek(1));
    EXPECT_EQ(4u, file.Read(sz, 4));
    EXPECT_EQ("ello", std::string(sz, 4));

    ASSERT_TRUE(file.Seek(2));
    ASSERT_TRUE(file.SetEndOfFile());
    EXPECT_EQ(2, file.GetLength()) << "set end of file also cuts";
    EXPECT_FALSE(file.Seek(-1));
}

TEST_F(CDiskFileTest, AccessIsEnforced)
{
    Write("a.bin", "abc");
    char sz[4] = {};

    CDiskFile reader;
    ASSERT_TRUE(
        reader.Open(Path("a.bin"), eDiskFileRead, eDiskFileShareRead | eDiskFileShareWrite, eDiskFileOpenExisting));
    EXPECT_EQ(0u, reader.Write("x", 1));
    EXPECT_FALSE(reader.SetEndOfFile());

    CDiskFile writer;
    ASSERT_TRUE(
        writer.Open(Path("a.bin"), eDiskFileWrite, eDiskFileShareRead | eDiskFileShareWrite, eDiskFileOpenExisting));
    EXPECT_EQ(0u, writer.Read(sz, 1));

    CDiskFile attributes;
    // It shares nothing, yet opens while reader and writer still hold the file. Such a handle can
    // ask for the length but reads no data.
    ASSERT_TRUE(attributes.Open(Path("a.bin"), eDiskFileAttributes, 0, eDiskFileOpenExisting));
    EXPECT_EQ(3, attributes.GetLength());
    EXPECT_EQ(0u, attributes.Read(sz, 1));

    CDiskFile closed;
    EXPECT_EQ(-1, closed.GetLength());
    EXPECT_EQ(0u, closed.Read(sz, 1));
    EXPECT_FALSE(closed.Seek(0));
}

TEST_F(CDiskFileTest, SharingDecidesWhoMayOpen)
{
    const DWORD R = eDiskFileRead;
    const DWORD W = eDiskFileWrite;
    const DWORD SR = eDiskFileShareRead;
    const DWORD SW = eDiskFileShareWrite;
    struct SCase {
        DWORD nAccess1, nShare1, nAccess2, nShare2;
        bool bSecondOpens;
        const char* szWhy;
    };
    // Sharing is checked both ways: the second access must be allowed by the first object's share
    // flags, and the first access by the second's. In the third row the first shares reading, but
    // the second does not share the writing already under way, so it is refused; the fourth row
    // adds SW and opens.
    const SCase kCases[] = {
        {R, SR, R, SR, true, "two readers that share reading"},
        {R, SR, W, SR, false, "a writer while a reader does not share writing"},
        {W, SR, R, SR, false, "a reader that does not share writing while a writer holds it"},
        {W, SR, R, SR | SW, true, "a reader that shares writing"},
        {R, 0, R, SR, false, "the first shares nothing"},
        {R | W, SR | SW, R | W, SR | SW, true, "two writers that share everything"},
        {W, 0, eDiskFileAttributes, 0, true, "attribute reading needs no sharing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Write("shared.bin", "data");
        CDiskFile first;
        ASSERT_TRUE(first.Open(Path("shared.bin"), c.nAccess1, c.nShare1, eDiskFileOpenExisting));
        CDiskFile second;
        EXPECT_EQ(c.bSecondOpens, second.Open(Path("shared.bin"), c.nAccess2, c.nShare2, eDiskFileOpenExisting));
        first.Close();
        // This holds for the refused rows too, so a failed Open keeps the path and settings that
        // OpenHandle needs for another try.
        EXPECT_EQ(1, second.OpenHandle()) << "free once the first is closed";
    }
}

TEST_F(CDiskFileTest, AFileInUseIsNeverTruncated)
{
    Write("used.bin", "12345");
    CDiskFile reader;
    ASSERT_TRUE(reader.Open(Path("used.bin"), eDiskFileRead, eDiskFileShareRead, eDiskFileOpenExisting));

    CDiskFile truncating;
    // Both codes would empty the file, so the sharing check has to come before any truncation. The
    // reader shares reading only, which rules out a writer.
    EXPECT_FALSE(truncating.Open(Path("used.bin"), eDiskFileWrite, 0, eDiskFileCreateAlways));
    EXPECT_FALSE(truncating.Open(Path("used.bin"), eDiskFileWrite, 0, eDiskFileTruncateExisting));
    EXPECT_EQ("12345", Read("used.bin"));
}

TEST_F(CDiskFileTest, DeleteOnCloseAndReopening)
{
    {
        CDiskFile file;
        ASSERT_TRUE(file.Open(Path("scratch.tmp"), eDiskFileWrite, 0, eDiskFileCreateNew, false, true, true));
        EXPECT_EQ(2u, file.Write("hi", 2));
        EXPECT_TRUE(Exists("scratch.tmp")) << "the name stays while the file is open";
    }
    // The inner block ends without a Close call, so it is the destructor that closes the file and
    // removes it.
    EXPECT_FALSE(Exists("scratch.tmp")) << "gone once closed, by the destructor too";

    Write("keep.bin", "abc");
    CDiskFile file;
    ASSERT_TRUE(file.Open(Path("keep.bin"), eDiskFileRead, eDiskFileShareRead, eDiskFileOpenExisting));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    // OpenHandle takes no arguments and reuses the name and access of the earlier Open. Reading
    // starts at the beginning again.
    ASSERT_EQ(1, file.OpenHandle());
    char sz[3] = {};
    EXPECT_EQ(3u, file.Read(sz, 3));
    EXPECT_EQ("abc", std::string(sz, 3));

    CDiskFile missing;
    EXPECT_FALSE(missing.Open(Path("missing.bin"), eDiskFileRead, 0, eDiskFileOpenExisting));
    EXPECT_NE(0, missing.GetLastError());
}
