/*
 * Checks zipping of folders and file lists, and unzipping into a folder, against real files in the
 * test's work folder. Archives made by ZipFolder and ZipFiles are listed with libzip through
 * Entries, so the writer is not judged only by its own reader. MakeZip builds the archives that
 * UnzipFile must handle or refuse, such as ones with escaping names, links or damaged data. The
 * calls return 1 for success and 0 for failure, and the failure tests also look at the disk,
 * because a failed call must leave no partial result.
 */
#include "system/archive/Zip.h"
#include "system/archive/Unzip.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "system/files/FilesTestSupport.h"

namespace {

// One entry of an archive that a test builds itself.
struct SRawEntry {
    std::string strName;
    std::string strData;
    bool bLink = false;
};

class ZipTest : public CFilesTest {
protected:
    // Builds an archive entry by entry with libzip, names taken as they are; entries are stored
    // uncompressed so a test can find and damage their bytes.
    void MakeZip(const std::string& strName, const std::vector<SRawEntry>& aEntries)
    {
        // ZIP_TRUNCATE empties an archive of the same name, which matters where a test rebuilds
        // one file for each of its cases.
        int nError = 0;
        zip_t* pZip = ::zip_open(Utf8(strName).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
        ASSERT_NE(nullptr, pZip);
        for (const auto& entry : aEntries) {
            // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
            // zip_close. The strings of aEntries must stay alive and unchanged until then, which
            // holds because the archive is closed before this method returns.
            zip_source_t* pSource = ::zip_source_buffer(pZip, entry.strData.data(), entry.strData.size(), 0);
            const zip_int64_t nIndex = ::zip_file_add(pZip, entry.strName.c_str(), pSource, ZIP_FL_ENC_RAW);
            ASSERT_GE(nIndex, 0) << entry.strName;
            ::zip_set_file_compression(pZip, nIndex, ZIP_CM_STORE, 0);
            // The upper 16 bits of the external attributes hold the Unix mode: S_IFLNK | 0777 is
            // 0xA1FF, shifted to 0xA1FF0000. The entry's data then serves as the link's target.
            if (entry.bLink)
                ::zip_file_set_external_attributes(pZip, nIndex, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        }
        // Only here is the archive written to disk, so an error in an entry's data can first show
        // up at this call.
        ASSERT_EQ(0, ::zip_close(pZip));
    }

    // The entry names of an archive, sorted; empty when it cannot be opened.
    std::vector<std::string> Entries(const std::string& strName)
    {
        std::vector<std::string> aNames;
        int nError = 0;
        zip_t* pZip = ::zip_open(Utf8(strName).c_str(), ZIP_RDONLY, &nError);
        if (pZip == nullptr)
            return aNames;
        // The names belong to libzip and end with the archive, so they are copied into strings
        // before zip_discard, which closes without writing.
        for (zip_int64_t i = 0; i < ::zip_get_num_entries(pZip, 0); ++i)
            aNames.push_back(::zip_get_name(pZip, i, 0));
        ::zip_discard(pZip);
        std::sort(aNames.begin(), aNames.end());
        return aNames;
    }

    // Every path below a folder of the work folder, relative and sorted, with "/" after folders.
    std::vector<std::string> Tree(const std::string& strFolder)
    {
        // The folder must exist, since the iterator throws otherwise. Its order is unspecified, so
        // the paths are sorted before tests compare them.
        std::vector<std::string> aPaths;
        const std::filesystem::path root = Utf8(strFolder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string strPath = std::filesystem::relative(entry.path(), root).string();
            aPaths.push_back(entry.is_directory() ? strPath + "/" : strPath);
        }
        std::sort(aPaths.begin(), aPaths.end());
        return aPaths;
    }
};

} // namespace

TEST_F(ZipTest, FolderRoundTripKeepsFilesFoldersAndBytes)
{
    // The length is given because the data starts with a null byte; built from the literal alone,
    // the string would be empty.
    const std::string strBinary("\0\1\2\xFF zero \0 inside", 17);
    Write("src/a.txt", "alpha");
    Write("src/sub/b.bin", strBinary);
    Write("src/sub/deeper/Motörhead.txt", std::string(10000, 'm'));
    std::filesystem::create_directories(Utf8("src/empty"));

    // Each level writes over the out.zip of the pass before, so replacing an archive is tested
    // along the way. dst is removed each time, so files from an earlier level cannot hide a
    // missing one.
    for (int nLevel : {0, 5, 9}) {
        SCOPED_TRACE(nLevel);
        ASSERT_EQ(1, ZipFolder(Path("src"), u"*.*", Path("out.zip"), nLevel));
        // Only files become entries, so src/empty leaves no trace in the archive or in the
        // unpacked tree. The folders sub/ and deeper/ come back because UnzipFile creates the
        // parents of the files it writes.
        EXPECT_EQ((std::vector<std::string>{"a.txt", "sub/b.bin", "sub/deeper/Motörhead.txt"}), Entries("out.zip"));

        std::filesystem::remove_all(Utf8("dst"));
        ASSERT_EQ(1, UnzipFile(Path("out.zip"), Path("dst/new"), eUnzipOverwrite));
        EXPECT_EQ((std::vector<std::string>{"a.txt", "sub/", "sub/b.bin", "sub/deeper/", "sub/deeper/Motörhead.txt"}),
                  Tree("dst/new"));
        EXPECT_EQ("alpha", Read("dst/new/a.txt"));
        EXPECT_EQ(strBinary, Read("dst/new/sub/b.bin"));
        EXPECT_EQ(std::string(10000, 'm'), Read("dst/new/sub/deeper/Motörhead.txt"));
    }
}

TEST_F(ZipTest, FolderPatternsSelectByRelativePath)
{
    Write("store/Soap Cache/q1.xml", "1");
    Write("store/Editorial/list.MPL", "2");
    Write("store/other.xml", "3");
    Write("store/notes.txt", "4");

    struct SCase {
        const char16_t* szPattern;
        std::vector<std::string> aExpected;
        const char* szWhy;
    };
    // Patterns are separated by spaces, and quotes keep a space inside one pattern. "Soap
    // Cache*.xml" matches "Soap Cache/q1.xml" because '*' also takes the '/'. Expected names are
    // in byte order, capitals before small letters.
    const SCase kCases[] = {
        {u"\"Soap Cache*.xml\" *.mpl",
         {"Editorial/list.MPL", "Soap Cache/q1.xml"},
         "a quoted pattern and a second one"},
        {u"*.XML", {"Soap Cache/q1.xml", "other.xml"}, "case is ignored and '*' crosses folders"},
        {u"", {"Editorial/list.MPL", "Soap Cache/q1.xml", "notes.txt", "other.xml"}, "empty means every file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        ASSERT_EQ(1, ZipFolder(Path("store"), c.szPattern, Path("store.zip"), 5));
        EXPECT_EQ(c.aExpected, Entries("store.zip"));
    }
}

TEST_F(ZipTest, FolderZipReplacesAnOldArchiveAndNeverHoldsItself)
{
    Write("src/a.txt", "alpha");
    Write("src/self.zip", "an old archive, not a zip at all");
    Write("old.zip", "not a zip either");

    // The target lies in the folder being zipped and matches *.* itself, yet must not become an
    // entry. Its old content is no archive, so it has to be replaced rather than opened and added
    // to.
    ASSERT_EQ(1, ZipFolder(Path("src"), u"*.*", Path("src/self.zip"), 9));
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), Entries("src/self.zip"));
    ASSERT_EQ(1, ZipFolder(Path("src"), u"*.txt", Path("old.zip"), 9));
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), Entries("old.zip"));
    // Besides the source file only the new archive may be there: a temporary file left in the
    // folder would show up here.
    EXPECT_EQ((std::vector<std::string>{"a.txt", "self.zip"}), Names("src"));
}

TEST_F(ZipTest, FolderZipFailuresLeaveNoArchive)
{
    Write("src/a.txt", "alpha");
    std::filesystem::create_directories(Utf8("empty"));
    struct SCase {
        std::string strFolder;
        const char16_t* szPattern;
        int nLevel;
        const char* szWhy;
    };
    // The cases share one target name, which works because each must leave no out.zip behind.
    const SCase kCases[] = {
        {"empty", u"*.*", 9, "nothing to zip"},
        {"src", u"*.mp3", 9, "no file matches"},
        {"missing", u"*.*", 9, "no such folder"},
        {"src", u"*.*", 10, "a level above 9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(0, ZipFolder(Path(c.strFolder), c.szPattern, Path("out.zip"), c.nLevel));
        EXPECT_FALSE(Exists("out.zip"));
    }
}

TEST_F(ZipTest, FilesAreZippedByNameAndNamesMustDiffer)
{
    Write("one/cover.jpg", "c1");
    Write("two/track.mp3", "t2");
    Write("two/cover.jpg", "c2");

    CWStringArray aPaths;
    aPaths.Add(Path("one/cover.jpg"));
    aPaths.Add(Path("two/track.mp3"));
    ASSERT_EQ(1, ZipFiles(Path("mail.zip"), aPaths, 9));
    // Entries carry the bare file name without its folder. That is why one/cover.jpg and
    // two/cover.jpg would collide, and the second list below is refused instead of losing a file.
    EXPECT_EQ((std::vector<std::string>{"cover.jpg", "track.mp3"}), Entries("mail.zip"));
    ASSERT_EQ(1, UnzipFile(Path("mail.zip"), Path("back"), eUnzipOverwrite));
    EXPECT_EQ("c1", Read("back/cover.jpg"));
    EXPECT_EQ("t2", Read("back/track.mp3"));

    CWStringArray aSameName = aPaths;
    aSameName.Add(Path("two/cover.jpg"));
    EXPECT_EQ(0, ZipFiles(Path("same.zip"), aSameName, 9));
    CWStringArray aMissing = aPaths;
    aMissing.Add(Path("two/missing.mp3"));
    EXPECT_EQ(0, ZipFiles(Path("missing.zip"), aMissing, 9));
    EXPECT_FALSE(Exists("same.zip"));
    EXPECT_FALSE(Exists("missing.zip"));
}

TEST_F(ZipTest, UnzipRefusesEntriesThatLeaveTheFolder)
{
    struct SCase {
        SRawEntry entry;
        const char* szWhy;
    };
    // Seen from dst/inner, both parent names lead to dst/x: "sub/../../x" goes down one folder and
    // up two. The absolute name points at x in the work folder itself. The checks below look in
    // both places.
    const SCase kCases[] = {
        {{"../x", "escaped"}, "a parent part"},
        {{"sub/../../x", "escaped"}, "a parent part further in"},
        {{Utf8("x"), "escaped"}, "an absolute name"},
        {{"x", Utf8("target"), true}, "a symbolic link"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The bad entry stands between two good ones. Since dst/inner must not even exist
        // afterwards, all names have to be checked before good.txt is written; checking entry by
        // entry would fail here.
        MakeZip("bad.zip", {{"good.txt", "fine"}, c.entry, {"later.txt", "fine"}});
        EXPECT_EQ(0, UnzipFile(Path("bad.zip"), Path("dst/inner"), eUnzipOverwrite));
        EXPECT_FALSE(Exists("x"));
        EXPECT_FALSE(Exists("dst/x"));
        EXPECT_FALSE(Exists("dst/inner")) << "nothing is written when a name is refused";
    }
}

TEST_F(ZipTest, UnzipNeverWritesThroughALinkInTheFolder)
{
    std::filesystem::create_directories(Utf8("outside"));
    std::filesystem::create_directories(Utf8("dst"));
    // The entry name sub/x.txt is harmless by itself; it is the link already on disk that would
    // carry the write into outside. Checking names alone cannot catch this, so the folders on disk
    // must be checked too.
    std::filesystem::create_directory_symlink(Utf8("outside"), Utf8("dst/sub"));
    MakeZip("link.zip", {{"sub/x.txt", "escaped"}});

    EXPECT_EQ(0, UnzipFile(Path("link.zip"), Path("dst"), eUnzipOverwrite));
    EXPECT_TRUE(Names("outside").empty());
}

TEST_F(ZipTest, UnzipOverwritesOnlyWhenAsked)
{
    MakeZip("new.zip", {{"a.txt", "new"}, {"b.txt", "added"}});
    struct SCase {
        EUnzipMode eMode;
        const char* szExpectedA;
        const char* szWhy;
    };
    // Keeping an existing file is no failure: the call still returns 1 and b.txt is added in both
    // modes. Only the content of a.txt differs.
    const SCase kCases[] = {
        {eUnzipKeepExisting, "old", "an existing file stays"},
        {eUnzipOverwrite, "new", "an existing file is replaced"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::filesystem::remove_all(Utf8("dst"));
        Write("dst/a.txt", "old");
        ASSERT_EQ(1, UnzipFile(Path("new.zip"), Path("dst"), c.eMode));
        EXPECT_EQ(c.szExpectedA, Read("dst/a.txt"));
        EXPECT_EQ("added", Read("dst/b.txt"));
        EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt"}), Names("dst"));
    }
}

TEST_F(ZipTest, UnzipOfADamagedEntryKeepsTheOldFile)
{
    const std::string strContent = "NEW CONTENT THAT WILL BE DAMAGED";
    MakeZip("damaged.zip", {{"a.txt", strContent}});
    // The entry is stored uncompressed, so its text can be found in the raw archive. Changing the
    // first 'N' to 'X' keeps every size and offset valid, and only the CRC-32 no longer fits.
    std::string strBytes = Read("damaged.zip");
    const size_t nAt = strBytes.find(strContent);
    ASSERT_NE(std::string::npos, nAt);
    strBytes[nAt] = 'X';
    Write("damaged.zip", strBytes);
    Write("dst/a.txt", "old");

    // The mismatch is known only once the whole entry has been read, so the old file may not be
    // touched before that point.
    EXPECT_EQ(0, UnzipFile(Path("damaged.zip"), Path("dst"), eUnzipOverwrite));
    EXPECT_EQ("old", Read("dst/a.txt"));
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), Names("dst")) << "no half-written file is left";
}

TEST_F(ZipTest, UnzipOfAMissingOrBrokenArchiveFails)
{
    Write("text.zip", "this is not an archive");
    EXPECT_EQ(0, UnzipFile(Path("missing.zip"), Path("dst"), eUnzipOverwrite));
    EXPECT_EQ(0, UnzipFile(Path("text.zip"), Path("dst"), eUnzipOverwrite));
    EXPECT_FALSE(Exists("dst"));
}
