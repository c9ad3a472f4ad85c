/*
 * Covers three ways to look into folders: CFindFile, which opens one path or steps through a
 * pattern, CFileFinder, which collects paths by type or pattern and sums their sizes, and the
 * function ListFolderFiles. The fixture turns their results into plain string lists, so one
 * comparison checks both content and order. Names are matched and sorted without regard to case,
 * even on a file system that tells case apart.
 */
#include "system/files/FindFile.h"

#include <string>
#include <unistd.h>

#include "system/files/FilesTestSupport.h"

namespace {

class CFindFileTest : public CFilesTest {
protected:
    // Keeps the order in which CFindFile delivers the names. Sorting here would hide a wrong
    // order.
    std::vector<std::string> Listing(const CWString& strPattern)
    {
        std::vector<std::string> aNames;
        CFindFile find;
        for (bool bMore = find.FindFirst(strPattern); bMore; bMore = find.FindNext())
            aNames.push_back(find.GetFileName().ToUtf8());
        return aNames;
    }
    // Takes the finder by non-const reference, as asking for the count may start the search.
    static CWStringArray Results(CFileFinder& finder)
    {
        CWStringArray aPaths;
        for (int i = 0; i < finder.GetCount(); ++i)
            aPaths.Add(finder.GetAt(i));
        return aPaths;
    }
    // Cuts off the work folder. Utf8("") ends in a separator, so what remains is "lib/a.zrd"
    // without a leading '/'. A path shorter than the prefix would make substr throw.
    std::vector<std::string> Relative(const CWStringArray& aPaths) const
    {
        std::vector<std::string> aNames;
        const std::string strPrefix = Utf8("");
        for (int i = 0; i < aPaths.GetCount(); ++i)
            aNames.push_back(aPaths[i].ToUtf8().substr(strPrefix.size()));
        return aNames;
    }
};

} // namespace

TEST_F(CFindFileTest, LooksOnePathUp)
{
    Write("a.mp3", "12345");
    SetWriteTime("a.mp3", 1700000000);
    Write("readonly.mp3", "x");
    ::chmod(Utf8("readonly.mp3").c_str(), 0444);
    Write(".hidden", "x");
    std::filesystem::create_directories(Utf8("folder"));

    CFindFile find;
    ASSERT_TRUE(find.Open(Path("a.mp3")));
    EXPECT_TRUE(find.IsFound());
    EXPECT_EQ(CWString(u"a.mp3"), find.GetFileName());
    EXPECT_EQ(Path("a.mp3"), find.GetFilePath());
    EXPECT_EQ(5, find.GetFileSize());
    // The whole attribute value is compared, here and in the table, so an extra bit fails as well.
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, find.GetAttributes());
    EXPECT_EQ(1700000000, find.GetLastWriteTime().ToUnixTime());
    EXPECT_NE(0.0, find.GetCreationTime().GetValue());

    struct SCase {
        const char* szName;
        DWORD nAttributes;
    };
    // The folder row must stay last, because the checks after the loop use what the final Open
    // found.
    const SCase kCases[] = {
        {"readonly.mp3", FILE_ATTRIBUTE_READONLY},
        {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"folder/", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        ASSERT_TRUE(find.Open(Path(c.szName)));
        EXPECT_EQ(c.nAttributes, find.GetAttributes());
    }
    // The trailing separator of "folder/" does not become part of the name, nor does it leave the
    // name empty.
    EXPECT_EQ(CWString(u"folder"), find.GetFileName());
    EXPECT_TRUE(find.IsFolder());

    // The object held a folder until now. A failed Open has to drop that earlier result.
    EXPECT_FALSE(find.Open(Path("missing.mp3")));
    EXPECT_FALSE(find.IsFound());
    EXPECT_EQ(0, find.GetFileSize());
}

TEST_F(CFindFileTest, ListsAPatternSortedWithoutDotEntries)
{
    Write("b.mp3", "x");
    Write("A.MP3", "x");
    Write("c.txt", "x");
    Write("README", "x");
    std::filesystem::create_directories(Utf8("sub.mp3"));

    EXPECT_EQ((std::vector<std::string>{"A.MP3", "b.mp3", "sub.mp3"}), Listing(Path("*.mp3")));
    // README stands between c.txt and sub.mp3 because case is ignored. Sorting by bytes would put
    // it second.
    const std::vector<std::string> aAll{"A.MP3", "b.mp3", "c.txt", "README", "sub.mp3"};
    EXPECT_EQ(aAll, Listing(Path("*")));
    EXPECT_EQ(aAll, Listing(Path("*.*"))) << "also names without a dot";
    EXPECT_EQ(aAll, Listing(Path("")));
    // A pattern without wildcards also ignores case, and the name comes back as it is spelled on
    // the disk.
    EXPECT_EQ(std::vector<std::string>{"README"}, Listing(Path("readme")));
    EXPECT_TRUE(Listing(Path("missing/*")).empty());
}

TEST_F(CFindFileTest, FileFinderByTypesWithAndWithoutSubFolders)
{
    // The files have 1, 2, 3 and 4 bytes, so a total shows which were counted: 1 + 2 = 3 in lib,
    // and 1 + 2 + 4 = 7 with the sub-folder.
    Write("lib/a.zrd", "1");
    Write("lib/B.XML", "22");
    Write("lib/c.txt", "333");
    Write("lib/sub/d.zrd", "4444");
    // Two traps: a folder whose name matches the type, and a link that leads from the sub-folder
    // back to lib, where the same files would be found again.
    std::filesystem::create_directories(Utf8("lib/folder.zrd"));
    ::symlink(Utf8("lib").c_str(), Utf8("lib/sub/loop").c_str());

    // Types are accepted with or without a leading dot.
    CFileFinder finder(Path("lib"), u"zrd");
    finder.AddType(u".xml");
    EXPECT_EQ(2, finder.GetCount()) << "searched at the first question";
    EXPECT_EQ((std::vector<std::string>{"lib/a.zrd", "lib/B.XML"}), Relative(Results(finder)));
    EXPECT_EQ(3, finder.GetTotalSize());

    // A new search replaces the earlier result: the count is 3, not 2 + 3.
    EXPECT_EQ(3, finder.FindAll(eFileFinderSubFolders)) << "the loop link is not followed";
    EXPECT_EQ(Path("lib/sub/d.zrd"), finder.GetAt(2));
    EXPECT_EQ(7, finder.GetTotalSize());
    // An index beyond either end gives an empty path.
    EXPECT_TRUE(finder.GetAt(3).IsEmpty());
    EXPECT_TRUE(finder.GetAt(-1).IsEmpty());

    CFileFinder pattern(Path("lib/"), u"*.txt", eFileFinderSubFolders);
    EXPECT_EQ(1, pattern.FindAll());

    // Sub-folders were not asked for, so d.zrd is left out and a.zrd, B.XML and c.txt make three.
    CFileFinder every(Path("lib"));
    EXPECT_EQ(3, every.GetCount()) << "no pattern: every file, no folders";
}

TEST_F(CFindFileTest, ListFolderFilesGivesMatchingFilesOnly)
{
    Write("art/Front.JPG", "x");
    Write("art/back.jpg", "x");
    Write("art/notes.txt", "x");
    std::filesystem::create_directories(Utf8("art/dir.jpg"));

    EXPECT_EQ((std::vector<std::string>{"art/back.jpg", "art/Front.JPG"}),
              Relative(ListFolderFiles(Path("art"), u"*.jpg")));
    EXPECT_EQ(0, ListFolderFiles(Path("missing"), u"*.jpg").GetCount());
    // An empty folder name gives an empty list and does not fall back to some default folder.
    EXPECT_EQ(0, ListFolderFiles(CWString(), u"*").GetCount());
}
