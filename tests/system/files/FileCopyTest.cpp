/*
 * Checks copying, moving, deleting and replacing of files and folder trees by comparing names and
 * contents on disk before and after. Moves between file systems and failing renames are simulated:
 * FailRenamesOf installs a rename function that fails for chosen sources and passes the rest to
 * the real one. That function and its marker are shared by all tests in the process, so TearDown
 * takes the function out again. MakeTree and ExpectTree form a pair, the second checking the
 * contents the first wrote.
 */
#include "system/files/FileCopy.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "system/files/FileOps.h"
#include "system/files/FilesTestSupport.h"

namespace {

// The rename that tests install: fails for sources whose path contains the marker.
std::string s_strFailMarker;
// The errno value chooses the simulated situation: EXDEV stands for a move between file systems,
// EACCES for a plain failure.
int s_nFailErrno = 0;

int RenameFailingMarked(const char* pszFrom, const char* pszTo)
{
    // The marker is looked for anywhere in the full source path and not in the target. An empty
    // marker would match every path, so one has to be set before this function is installed.
    if (std::strstr(pszFrom, s_strFailMarker.c_str()) != nullptr) {
        errno = s_nFailErrno;
        return -1;
    }
    return ::rename(pszFrom, pszTo);
}

class CFileCopyTest : public CFilesTest {
protected:
    void TearDown() override
    {
        // Without this the simulated failures would carry on into the next test that renames a
        // file.
        SetRenameFunctionForTesting(nullptr);
        CFilesTest::TearDown();
    }
    // Renames of paths holding strMarker fail with nErrno from now on.
    static void FailRenamesOf(const std::string& strMarker, int nErrno)
    {
        s_strFailMarker = strMarker;
        s_nFailErrno = nErrno;
        SetRenameFunctionForTesting(&RenameFailingMarked);
    }

    // A tree with read-only files and a read-only sub-folder.
    void MakeTree(const std::string& strRoot) const
    {
        // All files are written before the permissions change, since a folder with mode 0555 takes
        // no new entries from an ordinary user. For the same reason its files cannot be deleted as
        // it stands, which is what makes this tree a hard case for moves and deletes.
        Write(strRoot + "/a.mp3", "aaa");
        Write(strRoot + "/sub/b.mp3", "bb");
        Write(strRoot + "/sub/deeper/c.mp3", "c");
        ::chmod(Utf8(strRoot + "/a.mp3").c_str(), 0444);
        ::chmod(Utf8(strRoot + "/sub/deeper/c.mp3").c_str(), 0444);
        ::chmod(Utf8(strRoot + "/sub/deeper").c_str(), 0555);
    }
    // Compares contents only; the read-only modes are not checked here.
    void ExpectTree(const std::string& strRoot) const
    {
        EXPECT_EQ("aaa", Read(strRoot + "/a.mp3"));
        EXPECT_EQ("bb", Read(strRoot + "/sub/b.mp3"));
        EXPECT_EQ("c", Read(strRoot + "/sub/deeper/c.mp3"));
    }
};

} // namespace

TEST_F(CFileCopyTest, CopyFileReplacesOnlyWhenAsked)
{
    Write("src.mp3", "new data");
    ::chmod(Utf8("src.mp3").c_str(), 0640);
    // The time is set after the data is written, because writing would replace it. The copy named
    // fresh.mp3 must later carry this time and the mode 0640.
    SetWriteTime("src.mp3", 1600000000);
    Write("dst.mp3", "old");

    // TRUE as the last argument means that an existing target makes the copy fail; FALSE lets it
    // be replaced.
    EXPECT_EQ(FALSE, CopyFileW(Path("src.mp3"), Path("dst.mp3"), TRUE));
    EXPECT_EQ("old", Read("dst.mp3"));

    EXPECT_EQ(TRUE, CopyFileW(Path("src.mp3"), Path("dst.mp3"), FALSE));
    EXPECT_EQ("new data", Read("dst.mp3"));

    EXPECT_EQ(TRUE, CopyFileW(Path("src.mp3"), Path("fresh.mp3"), TRUE));
    EXPECT_EQ("new data", Read("fresh.mp3"));
    struct stat st;
    ASSERT_EQ(0, ::stat(Utf8("fresh.mp3").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1600000000, st.st_mtime);

    std::filesystem::create_directories(Utf8("folder"));
    EXPECT_EQ(FALSE, CopyFileW(Path("missing.mp3"), Path("x.mp3"), FALSE));
    EXPECT_EQ(FALSE, CopyFileW(Path("folder"), Path("x.mp3"), FALSE));
    EXPECT_EQ(FALSE, CopyFileW(Path("src.mp3"), Path("folder"), FALSE)) << "a folder is never replaced";
    // The exact listing also proves that the failed copies from missing.mp3 and from the folder
    // created no x.mp3.
    EXPECT_EQ((std::vector<std::string>{"dst.mp3", "folder", "fresh.mp3", "src.mp3"}), Names(""))
        << "no temporary file is left behind";
}

TEST_F(CFileCopyTest, MovePathReplacesOnlyWhenAsked)
{
    Write("a.mp3", "a");
    Write("b.mp3", "b");
    CResult<void> refused = MovePath(Path("a.mp3"), Path("b.mp3"), EReplace::No);
    ASSERT_FALSE(refused);
    EXPECT_EQ(EEXIST, refused.Error().m_nCode);
    EXPECT_EQ("a", Read("a.mp3"));
    EXPECT_EQ("b", Read("b.mp3"));

    EXPECT_TRUE(MovePath(Path("a.mp3"), Path("b.mp3"), EReplace::Yes));
    EXPECT_FALSE(Exists("a.mp3"));
    EXPECT_EQ("a", Read("b.mp3"));

    Write("folder/keep.mp3", "keep");
    // EReplace::Yes covers files only: a folder in the target's place makes the move fail and
    // keeps its contents.
    EXPECT_FALSE(MovePath(Path("b.mp3"), Path("folder"), EReplace::Yes));
    EXPECT_EQ("keep", Read("folder/keep.mp3"));
}

TEST_F(CFileCopyTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    Write("cross/a.mp3", "file");
    MakeTree("cross/tree");
    Write("taken.mp3", "old");
    // The slashes limit the failure to sources below the cross folder. A rename that starts
    // elsewhere in the test folder still reaches the real function.
    FailRenamesOf("/cross/", EXDEV);

    EXPECT_TRUE(MovePath(Path("cross/a.mp3"), Path("moved.mp3"), EReplace::No));
    EXPECT_EQ("file", Read("moved.mp3"));
    EXPECT_FALSE(Exists("cross/a.mp3"));

    Write("cross/b.mp3", "b");
    // The copying path must honour EReplace::No as well. After the refusal both files are
    // unchanged, so the source is not deleted unless its copy succeeded.
    EXPECT_FALSE(MovePath(Path("cross/b.mp3"), Path("taken.mp3"), EReplace::No));
    EXPECT_EQ("old", Read("taken.mp3"));
    EXPECT_EQ("b", Read("cross/b.mp3"));

    EXPECT_TRUE(MovePath(Path("cross/tree"), Path("tree"), EReplace::No));
    ExpectTree("tree");
    EXPECT_FALSE(Exists("cross/tree"));
}

TEST_F(CFileCopyTest, CopyFolderTreeCopiesEverythingAndReplacesFiles)
{
    MakeTree("src");
    ::symlink("a.mp3", Utf8("src/link").c_str());
    // With the target folder already present the copy merges: sub/b.mp3 is overwritten with "bb",
    // while other.mp3, which the source lacks, remains.
    Write("dst/sub/b.mp3", "old");
    Write("dst/other.mp3", "other");

    EXPECT_EQ(1, CopyFolderTree(Path("src"), Path("dst")));
    ExpectTree("dst");
    EXPECT_EQ("other", Read("dst/other.mp3"));
    EXPECT_EQ("a.mp3", std::filesystem::read_symlink(Utf8("dst/link")).string()) << "a link is copied as a link";
    ExpectTree("src");

    // Neither new nor deep exists yet, so the missing parent folders are created, and the trailing
    // slash makes no difference.
    EXPECT_EQ(1, CopyFolderContents(Path("src"), Path("new/deep/target/")));
    ExpectTree("new/deep/target");
}

TEST_F(CFileCopyTest, CopyFolderTreeIntoItselfEnds)
{
    Write("src/a.mp3", "a");
    // The target lies inside the source, so a walk that also entered the new backup folder would
    // keep copying its own output. The files are expected there once, with no second level.
    EXPECT_EQ(1, CopyFolderTree(Path("src"), Path("src/backup")));
    EXPECT_EQ("a", Read("src/backup/a.mp3"));
    EXPECT_FALSE(Exists("src/backup/backup"));
}

TEST_F(CFileCopyTest, MoveFolderTreeRenamesOrMerges)
{
    MakeTree("one");
    EXPECT_EQ(1, MoveFolderTree(Path("one"), Path("two")));
    ExpectTree("two");
    EXPECT_FALSE(Exists("one"));

    Write("three/sub/b.mp3", "old");
    Write("three/mine.mp3", "mine");
    // Now the target exists, so the trees are merged instead of the folder simply taking a new
    // name. The source must vanish completely, including its read-only sub-folder.
    EXPECT_EQ(1, MoveFolderTree(Path("two"), Path("three")));
    ExpectTree("three");
    EXPECT_EQ("mine", Read("three/mine.mp3"));
    EXPECT_FALSE(Exists("two"));

    EXPECT_EQ(0, MoveFolderTree(Path("missing"), Path("four")));
}

TEST_F(CFileCopyTest, MoveFolderTreeKeepsTheSourceWhenSomethingCannotMove)
{
    Write("src/a.mp3", "a");
    Write("src/b/inner.mp3", "inner");
    Write("dst/b", "a file where the folder would go");

    // A result of 0 does not mean that nothing happened: a.mp3 has already moved, and only the
    // blocked sub-folder stays behind. Callers cannot count on the source being untouched.
    EXPECT_EQ(0, MoveFolderTree(Path("src"), Path("dst")));
    EXPECT_EQ("a", Read("dst/a.mp3"));
    EXPECT_EQ("inner", Read("src/b/inner.mp3")) << "what could not move stays in the source";
    EXPECT_EQ("a file where the folder would go", Read("dst/b"));
}

TEST_F(CFileCopyTest, DeleteFolderTreeRemovesReadOnlyPartsButNeverFollowsLinks)
{
    MakeTree("tree");
    Write("outside/keep.mp3", "keep");
    ::symlink(Utf8("outside").c_str(), Utf8("tree/sub/to-outside").c_str());
    ::symlink(Utf8("outside/keep.mp3").c_str(), Utf8("tree/file-link").c_str());

    EXPECT_EQ(1, DeleteFolderTree(Path("tree/")));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_EQ("keep", Read("outside/keep.mp3"));

    ::symlink(Utf8("outside").c_str(), Utf8("folder-link").c_str());
    EXPECT_EQ(1, DeleteFolderTree(Path("folder-link")));
    EXPECT_FALSE(Exists("folder-link"));
    EXPECT_EQ("keep", Read("outside/keep.mp3")) << "the link itself goes, not what it points to";

    // A missing folder counts as deleted and gives 1, unlike MoveFolderTree, which gives 0 for a
    // missing source. An empty path and the root, also when written with several slashes, are
    // refused with 0.
    EXPECT_EQ(1, DeleteFolderTree(Path("missing")));
    EXPECT_EQ(0, DeleteFolderTree(CWString()));
    EXPECT_EQ(0, DeleteFolderTree(u"/"));
    EXPECT_EQ(0, DeleteFolderTree(u"///"));
}

TEST_F(CFileCopyTest, DeleteEmptyFolderAndParentsStopsAtTheFirstFolderInUse)
{
    // Thumbs.db does not count as content, so c goes despite it, then b and a. The climb ends at
    // keep, which still holds note.txt.
    Write("keep/a/b/c/Thumbs.db", "cache");
    Write("keep/note.txt", "x");

    DeleteEmptyFolderAndParents(Path("keep/a/b/c/"));
    EXPECT_FALSE(Exists("keep/a"));
    EXPECT_EQ("x", Read("keep/note.txt"));

    Write("busy/a/song.mp3", "x");
    RemoveEmptyFolderTree(Path("busy/a"));
    EXPECT_EQ("x", Read("busy/a/song.mp3"));
}

TEST_F(CFileCopyTest, ReplaceFileSafely)
{
    struct SCase {
        bool bTargetExists;
        int64_t nMinimumSize;
        const char* szFailRenameOf; // a rename from this name fails
        int nResult;
        const char* szTargetAfter; // nullptr: no target
        const char* szWhy;
    };
    // The source holds "new", which is 3 bytes: a minimum of 3 accepts it and 4 rejects it. In the
    // last row a rename starting from target.mp3 would fail, so success there shows that none was
    // attempted.
    const SCase kCases[] = {
        {false, 0, nullptr, 1, "new", "no target yet"},
        {true, 0, nullptr, 1, "new", "an existing target is replaced"},
        {true, 4, nullptr, 0, "old", "a source under the minimum"},
        {true, 3, nullptr, 1, "new", "a source of exactly the minimum"},
        {true, 0, "source.tmp", 0, "old", "a failed rename restores the old file"},
        {false, 0, "source.tmp", 0, nullptr, "a failed rename with no old file"},
        {true, 0, "target.mp3", 1, "new", "on one file system the target is never moved aside"},
    };
    int nRow = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::string strFolder = "case" + std::to_string(nRow++) + "/";
        Write(strFolder + "source.tmp", "new");
        if (c.bTargetExists)
            Write(strFolder + "target.mp3", "old");
        // Installed after the files are written, and removed again right after the call, so that
        // rows without a marker run with the real rename.
        if (c.szFailRenameOf)
            FailRenamesOf(c.szFailRenameOf, EACCES);

        EXPECT_EQ(c.nResult,
                  ReplaceFileSafely(Path(strFolder + "target.mp3"), Path(strFolder + "source.tmp"), c.nMinimumSize));
        SetRenameFunctionForTesting(nullptr);
        // This holds for the failing rows too: the new data is then lost, and a caller cannot
        // retry with the same source file.
        EXPECT_FALSE(Exists(strFolder + "source.tmp")) << "the source is gone either way";
        if (c.szTargetAfter) {
            EXPECT_EQ(c.szTargetAfter, Read(strFolder + "target.mp3"));
            EXPECT_EQ(std::vector<std::string>{"target.mp3"}, Names(strFolder)) << "no aside file is left";
        } else {
            EXPECT_TRUE(Names(strFolder).empty());
        }
    }
}

TEST_F(CFileCopyTest, ReplaceFileSafelyRefusesAFolderAndMovesAcrossFileSystems)
{
    Write("folder/inside.mp3", "keep");
    Write("source.tmp", "new");
    EXPECT_EQ(0, ReplaceFileSafely(Path("folder"), Path("source.tmp"), 0));
    EXPECT_EQ("keep", Read("folder/inside.mp3"));

    Write("other-fs/source.tmp", "new");
    Write("target.mp3", "old");
    // Renaming the source now fails as it would between file systems, so the replacement has to
    // arrive by copying, after which the source is deleted.
    FailRenamesOf("other-fs", EXDEV);
    EXPECT_EQ(1, ReplaceFileSafely(Path("target.mp3"), Path("other-fs/source.tmp"), 0));
    EXPECT_EQ("new", Read("target.mp3"));
    EXPECT_FALSE(Exists("other-fs/source.tmp"));

    // The missing source is noticed without harm to the target, which keeps the data from the
    // replacement before.
    EXPECT_EQ(0, ReplaceFileSafely(Path("target.mp3"), Path("missing.tmp"), 0));
    EXPECT_EQ("new", Read("target.mp3"));
}
