/*
 * These tests run CShellFileOperation against real files in a per-test work folder and check both
 * its numeric result and what is left on disk. Run builds one operation from names relative to
 * that folder, and the tests read back the copied, moved, renamed or trashed items. Trash contents
 * and their info files are looked up below the test home, where the trash folder lies while
 * HALVORA_HOME is set. The last two tests call the path escaping and the trash folder lookup
 * directly. Steps within a test build on each other, so reordering them changes which names are
 * already taken.
 */
#include "system/files/ShellFileOperation.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "system/files/FilesTestSupport.h"
#include "system/files/Trash.h"

namespace {

class CShellFileOperationTest : public CFilesTest {
protected:
    // An empty name yields the trash folder itself with a trailing slash, because joining a path
    // with "" appends a separator.
    std::string TrashUtf8(const std::string& strName) const { return (HomePath() / "data/Trash" / strName).string(); }
    // A file that cannot be opened reads as an empty string, so an absent item shows up as a text
    // mismatch.
    std::string ReadTrash(const std::string& strName) const
    {
        std::ifstream file(TrashUtf8(strName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Runs one operation on names in the work folder; aborted must come back false.
    int Run(UINT nOperation, UINT nFlags, const std::vector<std::string>& aSources,
            const std::vector<std::string>& aDestinations = {})
    {
        CShellFileOperation op(nOperation, nullptr, nFlags);
        for (const auto& strSource : aSources)
            op.AddSource(Path(strSource));
        for (const auto& strDestination : aDestinations)
            op.AddDestination(Path(strDestination));
        // Starts as true so that the check below passes only if Execute itself writes false.
        bool bAborted = true;
        const int nResult = op.Execute(&bAborted);
        EXPECT_FALSE(bAborted);
        return nResult;
    }
    // Formats in the machine's own time zone, since the trash info file records local time; a
    // fixed string would fail in other zones.
    static std::string LocalDate(time_t nUnixSeconds)
    {
        struct tm local {};
        ::localtime_r(&nUnixSeconds, &local);
        char sz[32];
        std::strftime(sz, sizeof(sz), "%Y-%m-%dT%H:%M:%S", &local);
        return sz;
    }
};

} // namespace

TEST_F(CShellFileOperationTest, CopyIntoAFolderReplacesOnlyWithoutConfirmation)
{
    Write("a.mp3", "a");
    Write("b.mp3", "b");
    Write("target/b.mp3", "old");

    // The result is 0 although a.mp3 was copied: one item left undone is enough to fail the whole
    // operation, but it does not stop the others.
    EXPECT_EQ(0, Run(FO_COPY, 0, {"a.mp3", "b.mp3"}, {"target"})) << "no one can be asked about the existing file";
    EXPECT_EQ("a", Read("target/a.mp3")) << "the other items are still copied";
    EXPECT_EQ("old", Read("target/b.mp3"));

    // A trailing slash on the destination still names the same existing folder.
    EXPECT_EQ(1, Run(FO_COPY, FOF_NOCONFIRMATION, {"b.mp3"}, {"target/"}));
    EXPECT_EQ("b", Read("target/b.mp3"));
    EXPECT_EQ("b", Read("b.mp3"));
}

TEST_F(CShellFileOperationTest, DestinationsNameFoldersNewNamesOrPairs)
{
    Write("one.mp3", "1");
    Write("two.mp3", "2");
    Write("tree/inner.mp3", "in");

    EXPECT_EQ(1, Run(FO_MOVE, 0, {"one.mp3"}, {"renamed.mp3"})) << "one source, no such folder: a new name";
    EXPECT_EQ("1", Read("renamed.mp3"));
    EXPECT_FALSE(Exists("one.mp3"));

    // Equal counts of sources and destinations are matched by position. Neither p nor q exists
    // yet, so the copy has to create them.
    EXPECT_EQ(1, Run(FO_COPY, 0, {"renamed.mp3", "two.mp3"}, {"p/x.mp3", "q/y.mp3"})) << "pairs";
    EXPECT_EQ("1", Read("p/x.mp3"));
    EXPECT_EQ("2", Read("q/y.mp3"));

    // With two sources and one destination, new/place cannot be a new name, so it is created as a
    // folder and each item keeps its own name inside it.
    EXPECT_EQ(1, Run(FO_MOVE, 0, {"tree", "two.mp3"}, {"new/place"})) << "several sources: into a folder";
    EXPECT_EQ("in", Read("new/place/tree/inner.mp3"));
    EXPECT_EQ("2", Read("new/place/two.mp3"));

    // An absent source, an empty source list and an absent destination all give 0.
    EXPECT_EQ(0, Run(FO_COPY, 0, {"missing.mp3"}, {"x"}));
    EXPECT_EQ(0, Run(FO_COPY, 0, {}, {"x"}));
    EXPECT_EQ(0, Run(FO_COPY, 0, {"renamed.mp3"}, {})) << "a copy needs a destination";
}

TEST_F(CShellFileOperationTest, CollisionsTakeNewNames)
{
    Write("music/Albums/Abba/one.mp3", "1");
    Write("a.mp3", "a");
    Write("target/a.mp3", "old");
    Write("target/a (2).mp3", "older");
    const UINT nFlags = FOF_NOCONFIRMMKDIR | FOF_RENAMEONCOLLISION;

    // Both a.mp3 and a (2).mp3 are taken in the target, so the first free number is 3. The
    // existing files stay as they were.
    EXPECT_EQ(1, Run(FO_COPY, nFlags, {"a.mp3"}, {"target/a.mp3"}));
    EXPECT_EQ("a", Read("target/a (3).mp3"));
    EXPECT_EQ("old", Read("target/a.mp3"));

    // A folder dropped on the folder that holds it.
    EXPECT_EQ(1, Run(FO_COPY, nFlags, {"music/Albums"}, {"music/Albums"}));
    // A copy beside its own source gets " - Copy" first and a number only when that is taken as
    // well, so the next one becomes "Albums - Copy (2)".
    EXPECT_EQ("1", Read("music/Albums - Copy/Abba/one.mp3"));
    EXPECT_EQ(1, Run(FO_COPY, 0, {"music/Albums"}, {"music/Albums"})) << "a copy onto itself always gets a name";
    EXPECT_EQ("1", Read("music/Albums - Copy (2)/Abba/one.mp3"));
    // Two pairs in one call. A move numbers the wanted name without " - Copy": Albums is taken and
    // becomes "Albums (2)", while a.mp3 finds itself, (2) and (3) taken and becomes "a (4)".
    EXPECT_EQ(1, Run(FO_MOVE, nFlags, {"music/Albums - Copy", "a.mp3"}, {"music/Albums", "target/a.mp3"}));
    EXPECT_EQ("1", Read("music/Albums (2)/Abba/one.mp3")) << "moves onto taken names";
    EXPECT_EQ("a", Read("target/a (4).mp3"));

    // The destination lies inside the source, so the copy would have to contain itself. Both
    // operations give 0 and leave the tree unchanged.
    EXPECT_EQ(0, Run(FO_COPY, nFlags, {"music"}, {"music/Albums"})) << "never into itself";
    EXPECT_EQ(0, Run(FO_MOVE, nFlags, {"music"}, {"music/Albums/Abba"}));
    EXPECT_FALSE(Exists("music/Albums/music"));
    EXPECT_EQ("1", Read("music/Albums/Abba/one.mp3"));
}

TEST_F(CShellFileOperationTest, DeleteWithoutUndoIsForGood)
{
    Write("a.mp3", "a");
    Write("tree/sub/b.mp3", "b");
    EXPECT_EQ(1, Run(FO_DELETE, FOF_NOCONFIRMATION | FOF_SILENT, {"a.mp3", "tree"}));
    EXPECT_FALSE(Exists("a.mp3"));
    EXPECT_FALSE(Exists("tree"));
    // A permanent delete does not even create the trash folder.
    EXPECT_FALSE(std::filesystem::exists(TrashUtf8("")));
}

TEST_F(CShellFileOperationTest, DeleteWithUndoGoesToTheTrash)
{
    // The clock is fixed so that DeletionDate is predictable. The product, 1.7e15, needs the
    // 64-bit operand.
    Clock().SetUnixTimeMicroseconds(int64_t{1700000000} * 1000000);
    Write("My Song.mp3", "first");
    Write("again/My Song.mp3", "second");
    Write("tree/inner.mp3", "in");

    EXPECT_EQ(1, Run(FO_DELETE, 0x254, {"My Song.mp3", "again/My Song.mp3", "tree"}));
    EXPECT_FALSE(Exists("My Song.mp3"));
    EXPECT_FALSE(Exists("tree"));

    EXPECT_EQ("first", ReadTrash("files/My Song.mp3"));
    // Numbering in the trash starts at (1), unlike the (2) used for collisions in a copy or move.
    EXPECT_EQ("second", ReadTrash("files/My Song (1).mp3")) << "a second item of the same name gets a free one";
    EXPECT_EQ("in", ReadTrash("files/tree/inner.mp3"));
    // The work folder's own path goes through the same escaping, so the expected text holds
    // wherever the test home lies.
    const std::string strWork = EscapeTrashInfoPath(Path("")).ToUtf8();
    EXPECT_EQ("[Trash Info]\nPath=" + strWork + "My%20Song.mp3\nDeletionDate=" + LocalDate(1700000000) + "\n",
              ReadTrash("info/My Song.mp3.trashinfo"));
    // The info file is named after the item's new name in the trash, while its Path line keeps the
    // original name.
    EXPECT_EQ("[Trash Info]\nPath=" + strWork + "again/My%20Song.mp3\nDeletionDate=" + LocalDate(1700000000) + "\n",
              ReadTrash("info/My Song (1).mp3.trashinfo"));
    EXPECT_TRUE(std::filesystem::exists(TrashUtf8("info/tree.trashinfo")));

    EXPECT_EQ(0, Run(FO_DELETE, 0x254, {"missing.mp3"}));
    // The three files are those of the earlier delete; the absent item added none.
    EXPECT_EQ(
        3, std::distance(std::filesystem::directory_iterator(TrashUtf8("info")), std::filesystem::directory_iterator()))
        << "a failed item leaves no info file";
}

TEST_F(CShellFileOperationTest, TrashEscapesThePathAsAUrl)
{
    struct SCase {
        const char16_t* szPath;
        const char16_t* szEscaped;
    };
    // Slashes and the marks - _ . ~ stay as they are; other characters are escaped byte by byte
    // from their UTF-8 form. For example, U+00E9 is the bytes C3 A9 and becomes %C3%A9.
    const SCase kCases[] = {
        {u"/music/a-b_c.~d.mp3", u"/music/a-b_c.~d.mp3"},
        {u"/my music/50% \u00E9\u20AC.mp3", u"/my%20music/50%25%20%C3%A9%E2%82%AC.mp3"},
        {u"/a#b?c&d+e\"f", u"/a%23b%3Fc%26d%2Be%22f"},
        {u"/line\nbreak", u"/line%0Abreak"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szPath).ToUtf8());
        EXPECT_EQ(CWString(c.szEscaped), EscapeTrashInfoPath(c.szPath));
    }
}

TEST_F(CShellFileOperationTest, TrashFolderFollowsHalvoraHomeOrXdgDataHome)
{
    EXPECT_EQ(CWString::FromUtf8(TrashUtf8("")), GetTrashFolder());

    const char* pszOldXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because later setenv calls may invalidate the pointer that getenv returned.
    const std::string strOldXdg = pszOldXdg ? pszOldXdg : "";
    ::unsetenv("HALVORA_HOME");
    ::setenv("XDG_DATA_HOME", Utf8("xdg").c_str(), 1);
    const CWString strTrash = GetTrashFolder();
    ::setenv("HALVORA_HOME", HomePath().c_str(), 1);
    // An unset variable must be unset again rather than set to an empty value, which is a
    // different state for later tests.
    if (pszOldXdg)
        ::setenv("XDG_DATA_HOME", strOldXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    // Without HALVORA_HOME the trash sits directly in XDG_DATA_HOME, with no product folder in
    // between.
    EXPECT_EQ(Path("xdg/Trash/"), strTrash);
}
