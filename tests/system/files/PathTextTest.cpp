/*
 * Pins the functions that take paths apart, join them, clean them and make them unique. Most are
 * pure text work and run from tables; the fixture tests at the end need real files, mounts or a
 * program folder. Many functions take the separator as an argument, and it decides more than the
 * join: with '\\' a drive letter is recognised and '/' separates too, while with '/' a backslash
 * is an ordinary character. Several functions change their argument in place, so those tests start
 * from a fresh copy.
 */
#include "system/files/PathText.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/ThreadId.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"

namespace fs = std::filesystem;

namespace {

class CPathTextTest : public CHalvoraTest {
protected:
    // Ends in a separator, so tests can append a name directly.
    CWString Folder() const { return CWString::FromUtf8(HomePath().string() + "/"); }
    // The file is closed when the statement ends, so the function under test sees it on the disk.
    void Touch(const CWString& strPath) const { std::ofstream(strPath.ToUtf8()) << "x"; }
};

} // namespace

TEST(PathText, PartsOfAPath)
{
    // One row splits a path in six ways. In every row szFolder is szDrive followed by szDirectory,
    // and a new row should keep to that.
    struct SCase {
        const char16_t* szPath;
        char16_t chSeparator;
        const char16_t* szDrive;
        const char16_t* szDirectory;
        const char16_t* szFolder;
        const char16_t* szFileName;
        const char16_t* szTitle;
        const char16_t* szType;
    };
    // The type is what follows the last dot of the file name, in lower case: Archive.tar.GZ gives
    // the title Archive.tar and the type gz. Dots in folders or in a host name do not count.
    // C:/Music/x.mp3 appears twice, with drive C: for '\\' and with no drive for '/', where "C:"
    // is just the start of the folder. For an address the drive is scheme, host and port, but
    // "music:/" with a single slash is an ordinary folder.
    const SCase kCases[] = {
        {u"/music/a.mp3", u'/', u"", u"/music/", u"/music/", u"a.mp3", u"a", u"mp3"},
        {u"a.mp3", u'/', u"", u"", u"", u"a.mp3", u"a", u"mp3"},
        {u"/music/", u'/', u"", u"/music/", u"/music/", u"", u"", u""},
        {u"/music/Archive.tar.GZ", u'/', u"", u"/music/", u"/music/", u"Archive.tar.GZ", u"Archive.tar", u"gz"},
        {u"/music.d/readme", u'/', u"", u"/music.d/", u"/music.d/", u"readme", u"readme", u""},
        {u"C:\\Music.d\\readme", u'\\', u"C:", u"\\Music.d\\", u"C:\\Music.d\\", u"readme", u"readme", u""},
        {u"x.zks.mp3", u'/', u"", u"", u"", u"x.zks.mp3", u"x.zks", u"mp3"},
        {u"(0x1234ABCD):/Music/x.flac", u'/', u"(0x1234ABCD):", u"/Music/", u"(0x1234ABCD):/Music/", u"x.flac", u"x",
         u"flac"},
        {u"(Install Drive):/Music/x.ogg", u'/', u"(Install Drive):", u"/Music/", u"(Install Drive):/Music/", u"x.ogg",
         u"x", u"ogg"},
        {u"http://host:80/a/b.mp3", u'/', u"http://host:80", u"/a/", u"http://host:80/a/", u"b.mp3", u"b", u"mp3"},
        {u"http://host.example", u'/', u"http://host.example", u"", u"http://host.example", u"", u"", u""},
        {u"music:/a.mp3", u'/', u"", u"music:/", u"music:/", u"a.mp3", u"a", u"mp3"},
        {u"svn+ssh://host/a.mp3", u'/', u"svn+ssh://host", u"/", u"svn+ssh://host/", u"a.mp3", u"a", u"mp3"},
        {u"C:\\Music\\x.MP3", u'\\', u"C:", u"\\Music\\", u"C:\\Music\\", u"x.MP3", u"x", u"mp3"},
        {u"C:/Music/x.mp3", u'\\', u"C:", u"/Music/", u"C:/Music/", u"x.mp3", u"x", u"mp3"},
        {u"C:/Music/x.mp3", u'/', u"", u"C:/Music/", u"C:/Music/", u"x.mp3", u"x", u"mp3"},
        {u"(0x1234ABCD):\\Music\\x.wma", u'\\', u"(0x1234ABCD):", u"\\Music\\", u"(0x1234ABCD):\\Music\\", u"x.wma",
         u"x", u"wma"},
        {u"/music/a\\b.mp3", u'/', u"", u"/music/", u"/music/", u"a\\b.mp3", u"a\\b", u"mp3"},
    };
    for (const auto& c : kCases) {
        // The separators used are ASCII, so narrowing them to char for the trace loses nothing.
        SCOPED_TRACE(CWString(c.szPath).ToUtf8() + " with '" + static_cast<char>(c.chSeparator) + "'");
        EXPECT_EQ(CWString(c.szDrive), GetPathDrive(c.szPath, c.chSeparator));
        EXPECT_EQ(CWString(c.szDirectory), GetPathDirectory(c.szPath, c.chSeparator));
        EXPECT_EQ(CWString(c.szFolder), GetPathFolder(c.szPath, c.chSeparator));
        EXPECT_EQ(CWString(c.szFileName), GetPathFileName(c.szPath, c.chSeparator));
        EXPECT_EQ(CWString(c.szTitle), GetPathTitle(c.szPath, c.chSeparator));
        EXPECT_EQ(CWString(c.szType), GetFileTypeOfPath(c.szPath, c.chSeparator));
    }
}

// A relative name is joined to the folder and its '.' and '..' parts are resolved. A name that has
// its own root, drive or scheme replaces the folder altogether.
TEST(PathText, CombinePath)
{
    struct SCase {
        const char16_t* szFolder;
        const char16_t* szName;
        char16_t chSeparator;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // In "x/../../c.mp3" the first '..' cancels x and the second removes b, which turns /a/b/ into
    // /a/c.mp3. Under an absolute folder surplus '..' parts are dropped at the root. Under "rel/"
    // the first one uses up rel and the second has to stay, as nothing is known about the folder
    // above. Television names are handed back without the folder, but the last extension decides,
    // so show.zks.mp3 is joined normally.
    const SCase kCases[] = {
        {u"/a/b/", u"c.mp3", u'/', u"/a/b/c.mp3", "plain join"},
        {u"/a/b", u"./c.mp3", u'/', u"/a/b/c.mp3", "a separator is added and '.' dropped"},
        {u"/a/b/", u"../c.mp3", u'/', u"/a/c.mp3", "'..' removes the folder before it"},
        {u"/a/b/", u"x/../../c.mp3", u'/', u"/a/c.mp3", "'..' inside the name"},
        {u"/a/", u"../../../c.mp3", u'/', u"/c.mp3", "'..' stops at the root"},
        {u"/a/b/", u"c/", u'/', u"/a/b/c/", "a trailing separator stays"},
        {u"rel/", u"../../c.mp3", u'/', u"../c.mp3", "a relative folder keeps the '..' it cannot resolve"},
        {u"", u"x/./y.mp3", u'/', u"x/y.mp3", "no folder"},
        {u"/a/", u"/etc/x.mp3", u'/', u"/etc/x.mp3", "an absolute name"},
        {u"/a/", u"(0x1234ABCD):/x.mp3", u'/', u"(0x1234ABCD):/x.mp3", "a volume-id name"},
        {u"/a/", u"(Install Drive):/x.mp3", u'/', u"(Install Drive):/x.mp3", "an install-drive name"},
        {u"/a/", u"http://h/x.mp3", u'/', u"http://h/x.mp3", "an address"},
        {u"/a/", u"show.zks", u'/', u"show.zks", "a television name"},
        {u"/a/", u"show.zks.mp3", u'/', u"/a/show.zks.mp3", "not a television name"},
        {u"(0x1234ABCD):/A/", u"../x.mp3", u'/', u"(0x1234ABCD):/x.mp3", "the drive stays"},
        {u"http://h/a/", u"../b.mp3", u'/', u"http://h/b.mp3", "an address folder"},
        {u"C:\\a\\", u"..\\b.mp3", u'\\', u"C:\\b.mp3", "drive letter with backslashes"},
        {u"C:\\a\\", u"D:\\x.mp3", u'\\', u"D:\\x.mp3", "a name with its own drive"},
        {u"C:\\a\\", u"\\x.mp3", u'\\', u"\\x.mp3", "a name from the root"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), CombinePath(c.szFolder, c.szName, c.chSeparator));
    }
}

// Makes a path relative to a base folder and reports 1, or returns 0 and leaves the path untouched
// if the two share no more than a root.
TEST(PathText, CanonicalizePath)
{
    struct SCase {
        const char16_t* szPath;
        const char16_t* szBase;
        char16_t chSeparator;
        int nResult;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // For /music/a/x.mp3 against /music/b/ the common part is /music/, so one '..' leaves b and
    // a/x.mp3 follows, all behind a leading "./". The base /music/b/c counts c as a folder even
    // without a trailing separator and needs two '..' parts. Case matters with '/' but not with
    // '\\', and in the latter case the result keeps the spelling of the path.
    const SCase kCases[] = {
        {u"/music/a/x.mp3", u"/music/b/", u'/', 1, u"./../a/x.mp3", "one level up"},
        {u"/music/a/x.mp3", u"/music/", u'/', 1, u"./a/x.mp3", "below the base"},
        {u"/music/a/x.mp3", u"/music/b/c", u'/', 1, u"./../../a/x.mp3", "base without trailing separator"},
        {u"/music/x.mp3", u"/Music/", u'/', 0, u"/music/x.mp3", "case differs: another folder on Linux"},
        {u"/home/x.mp3", u"/media/", u'/', 0, u"/home/x.mp3", "only the root in common"},
        {u"C:\\Music\\A\\x.mp3", u"c:\\music\\", u'\\', 1, u".\\A\\x.mp3", "backslashes ignore case"},
        {u"D:\\x.mp3", u"C:\\y\\", u'\\', 0, u"D:\\x.mp3", "another drive"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The function rewrites its argument, so it gets a copy, which must equal the original
        // text when the result is 0.
        CWString strPath = c.szPath;
        EXPECT_EQ(c.nResult, CanonicalizePath(strPath, c.szBase, c.chSeparator));
        EXPECT_EQ(CWString(c.szExpected), strPath);
    }
}

TEST(PathText, NormalizeDriveSpec)
{
    // The letter keeps its case, a missing colon is added and whatever follows the colon is cut
    // off. An empty text stays empty and does not become ":".
    EXPECT_EQ(CWString(u"e:"), NormalizeDriveSpec(u"e"));
    EXPECT_EQ(CWString(u"E:"), NormalizeDriveSpec(u"E:\\Music"));
    EXPECT_EQ(CWString(), NormalizeDriveSpec(u""));
}

// The two modes differ in what they treat as structure. eSafeName sees a single name and replaces
// separators too, while eSafePath cleans the parts between separators one by one.
TEST(PathText, MakeSafePath)
{
    struct SCase {
        const char16_t* szPath;
        EMakeSafePathMode eMode;
        char16_t chReplacement;
        char16_t chSeparator;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Blanks and dots are trimmed after the replacement, so "a:b:" with replacement 1 first
    // becomes "a b " and then "a b". Parts made of dots vanish but leave their separators, as in
    // a//b//c. At the front that would turn "../../etc/passwd" into an absolute path, so there the
    // separators go as well. In path mode a volume drive keeps its colon, whereas in name mode its
    // colon and slash become "__".
    const SCase kCases[] = {
        {u"AC/DC: Live?", eSafeName, u'_', u'/', u"AC_DC_ Live_", "illegal characters"},
        {u"a\\b*c\"d<e>f|g", eSafeName, u'_', u'/', u"a_b_c_d_e_f_g", "every illegal character"},
        {u"  ..Hello.. ", eSafeName, u'_', u'/', u"Hello", "blanks and dots at the ends"},
        {u"a\tb\nc", eSafeName, u'_', u'/', u"a b c", "control characters become blanks"},
        {u"a:b:", eSafeName, u'\x01', u'/', u"a b", "a replacement of 1 gives blanks, trimmed at the end"},
        {u"..", eSafeName, u'_', u'/', u"", "nothing is left of dots"},
        {u"C:\\x", eSafeName, u'_', u'\\', u"C__x", "name mode replaces the separator and the drive colon"},
        {u"/music/AC:DC/ .hidden /x.", eSafePath, u'_', u'/', u"/music/AC_DC/hidden/x", "boundaries of every folder"},
        {u"../../etc/passwd", eSafePath, u'_', u'/', u"etc/passwd", "no climbing, and a relative path stays relative"},
        {u"a/./b/../c", eSafePath, u'_', u'/', u"a//b//c", "'.' and '..' components vanish, empty ones stay"},
        {u"/music/a\\b.mp3", eSafePath, u'_', u'/', u"/music/a_b.mp3", "a backslash is no separator here"},
        {u"(0x1234ABCD):/Music/a:b", eSafePath, u'_', u'/', u"(0x1234ABCD):/Music/a_b", "a volume drive stays"},
        {u"(0x1234ABCD):/Music/a:b", eSafeName, u'_', u'/', u"(0x1234ABCD)__Music_a_b", "name mode keeps no drive"},
        {u"C:/x", eSafePath, u'_', u'/', u"C_/x", "no drive letters with '/'"},
        {u"C:\\Music\\AC/DC\\x?.mp3", eSafePath, u'_', u'\\', u"C:\\Music\\AC_DC\\x_.mp3",
         "drive colon kept with '\\'"},
        {u"C:\\Music \\ .x.\\y", eSafePath, u'_', u'\\', u"C:\\Music\\x\\y", "boundaries with '\\'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(CWString(c.szExpected), MakeSafePath(c.szPath, c.eMode, c.chReplacement, c.chSeparator));
    }
}

// The quick looks answer as MakeSafePath does: safe exactly when it gives the text back.
TEST(PathText, SafeNamesAndPathsAreTheOnesMakeSafePathKeeps)
{
    // The rows carry no expected answer because MakeSafePath itself is the reference. A change to
    // its rules therefore has to be made in IsSafeName and IsSafePath too, or this test fails.
    const struct {
        const char16_t* szText;
        char16_t chSeparator;
    } kCases[] = {
        {u"Song 1", u'/'},
        {u"AC/DC: Live?", u'/'},
        {u"a\\b*c\"d<e>f|g", u'/'},
        {u" Lead", u'/'},
        {u"Two.", u'/'},
        {u"a\tb", u'/'},
        {u"\u00e9t\u00e9 \u2013 \u65e5", u'/'},
        {u"", u'/'},
        {u"..", u'/'},
        {u"/music/AC_DC/x.mp3", u'/'},
        {u"/music/AC:DC/ .hidden /x.", u'/'},
        {u"a//b//c", u'/'},
        {u"/music/a\\b.mp3", u'/'},
        {u"(0x1234ABCD):/Music/a b", u'/'},
        {u"http://host/a:b", u'/'},
        {u"C:\\Music\\x.mp3", u'\\'},
        {u"C:\\Music\\AC/DC\\x.mp3", u'\\'},
        {u"C:\\Music \\x", u'\\'},
    };
    for (const auto& c : kCases) {
        const CWString strText(c.szText);
        SCOPED_TRACE(strText.ToUtf8());
        // IsSafeName takes no separator, so it is compared only in the rows for '/', where
        // MakeSafePath runs with its default arguments.
        if (c.chSeparator == u'/')
            EXPECT_EQ(MakeSafePath(strText, eSafeName) == strText, IsSafeName(strText.View()));
        EXPECT_EQ(MakeSafePath(strText, eSafePath, u'_', c.chSeparator) == strText, IsSafePath(strText, c.chSeparator));
    }
}

// Removes characters from the end of the title and keeps folder and extension. The result is 0,
// with the path unchanged, when the cut is refused.
TEST(PathText, ShortenFileTitle)
{
    struct SCase {
        const char16_t* szPath;
        int nCount;
        int nResult;
        const char16_t* szExpected;
    };
    // Taking 3 from abcde leaves two characters and is done. Taking 3 from abcd would leave one
    // and is refused, as is a negative count. In /m.d/abcd the dot belongs to the folder, so the
    // cut falls at the end of the text.
    const SCase kCases[] = {
        {u"/m/abcdef.mp3", 3, 1, u"/m/abc.mp3"}, {u"/m/abcde.mp3", 3, 1, u"/m/ab.mp3"},
        {u"/m/abcd.mp3", 3, 0, u"/m/abcd.mp3"},  {u"/m.d/abcd", 2, 1, u"/m.d/ab"},
        {u"/m/abcd.mp3", -1, 0, u"/m/abcd.mp3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szPath).ToUtf8() + " by " + std::to_string(c.nCount));
        CWString strPath = c.szPath;
        EXPECT_EQ(c.nResult, ShortenFileTitle(strPath, c.nCount));
        EXPECT_EQ(CWString(c.szExpected), strPath);
    }
}

// The three questions are separate. Every DVD path in the table is also a DVD file name, but a
// .dvd file in a folder is only the latter.
TEST(PathText, TelevisionAndDvdNames)
{
    struct SCase {
        const char16_t* szName;
        bool bTV;
        bool bDVDPath;
        bool bDVDFile;
    };
    // The television types are recognised in either case and with ';' data behind them, but they
    // must be the last extension: x.zks.mp3 is music, and a file called just "zks" has no
    // extension. "dvd" counts as a whole word, so "dvdx" is neither.
    const SCase kCases[] = {
        {u"/tv/show.zks", true, false, false},
        {u"/tv/show.ZKV", true, false, false},
        {u"/tv/show.zks;5", true, false, false},
        {u"/music/x.zks.mp3", false, false, false},
        {u"/music/zks", false, false, false},
        {u"dvd", false, true, true},
        {u"DVD;1;2", false, true, true},
        {u"dvdx", false, false, false},
        {u"/dvd/VIDEO_TS.dvd;1", false, false, true},
        {u"/dvd/VIDEO_TS/VTS_01_1.VOB", false, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szName).ToUtf8());
        EXPECT_EQ(c.bTV, IsTVFileName(c.szName));
        EXPECT_EQ(c.bDVDPath, IsDVDPath(c.szName));
        EXPECT_EQ(c.bDVDFile, IsDVDFilename(c.szName));
    }
}

TEST(PathText, SplitPackedFileNames)
{
    // The packed name contains '|', blanks and quotes, which outside it would separate or enclose
    // names. It must still come out as one piece.
    const CWString strPacked = u"<XMLFN version=\"1.0\"><Item Name=\"Filename\">/c|d \"e\".mp3</Item></XMLFN>";
    // Mixes the ways to separate names: a quoted name, '|', CR LF and LF, with stray blanks and
    // empty lines that must not yield entries.
    const CWString strText = u"\"/a b.mp3\" " + strPacked + u"|/e.mp3\r\n  /f g.mp3  \n\n";
    const CWStringArray aNames = SplitPackedFileNames(strText);
    ASSERT_EQ(4, aNames.GetCount());
    EXPECT_EQ(CWString(u"/a b.mp3"), aNames[0]);
    EXPECT_EQ(strPacked, aNames[1]);
    EXPECT_EQ(CWString(u"/e.mp3"), aNames[2]);
    // Blanks around the name are trimmed, the one inside is kept even without quotes.
    EXPECT_EQ(CWString(u"/f g.mp3"), aNames[3]);
    EXPECT_EQ(0, SplitPackedFileNames(u" | \n").GetCount());
}

// Works in place: a free path is left alone, otherwise a number in brackets is put before the
// extension and raised until no entry has that name.
TEST_F(CPathTextTest, MakeFileNameUniqueCountsUpInTheTitle)
{
    const CWString strFolder = Folder();
    CWString strPath = strFolder + u"a.mp3";
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"a.mp3", strPath) << "a free path is unchanged";

    // strPath still holds a.mp3, which is now taken, so the next call has to move on to number 1.
    Touch(strFolder + u"a.mp3");
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"a (1).mp3", strPath);

    Touch(strFolder + u"a (1).mp3");
    // Creates a folder, not a file, under the name that would come next. Checking for files alone
    // would return a path that cannot be created as a file.
    fs::create_directory((strFolder + u"a (2).mp3").ToUtf8());
    strPath = strFolder + u"a.mp3";
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"a (3).mp3", strPath) << "a folder of that name counts as taken";

    // The title already ends in a number, so counting goes on from there: 1 and 2 are taken and 3
    // is free. The result is not "a (1) (1)".
    strPath = strFolder + u"a (1).mp3";
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"a (3).mp3", strPath) << "an existing number counts on";

    // "(live)" is no number and remains part of the title, so a new number is added behind it.
    Touch(strFolder + u"x (live).mp3");
    Touch(strFolder + u"noext");
    strPath = strFolder + u"x (live).mp3";
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"x (live) (1).mp3", strPath);
    strPath = strFolder + u"noext";
    MakeFileNameUnique(strPath);
    EXPECT_EQ(strFolder + u"noext (1)", strPath);
}

// Builds a path from folder, title and type. The first flag adds the thread id to the title, the
// second asks for a name not yet in use.
TEST_F(CPathTextTest, MakeUniqueFileName)
{
    const CWString strFolder = Folder();
    CWString strOut;
    MakeUniqueFileName(strOut, u"cover", u"jpg", false, true, strFolder);
    EXPECT_EQ(strFolder + u"cover.jpg", strOut);

    // With cover.jpg and number 1 both taken, the search has to reach 2. The number follows " - "
    // here, unlike the brackets of MakeFileNameUnique.
    Touch(strFolder + u"cover.jpg");
    Touch(strFolder + u"cover - 1.jpg");
    // Drops the trailing separator of the folder and gives the type with its dot. Neither may
    // change the form of the result.
    MakeUniqueFileName(strOut, u"cover", u".jpg", false, true, Folder().Left(Folder().GetLength() - 1));
    EXPECT_EQ(strFolder + u"cover - 2.jpg", strOut) << "counted up; a missing separator is added";
    // Without the second flag the path may name a file that already exists, as it does here.
    MakeUniqueFileName(strOut, u"cover", u"jpg", false, false, strFolder);
    EXPECT_EQ(strFolder + u"cover.jpg", strOut) << "not asked to be unique";

    // An empty folder stands for the temporary one, and the thread id keeps two threads that ask
    // for the same title apart. The expected text also relies on GetTempFolder ending in a
    // separator.
    MakeUniqueFileName(strOut, u"job", u"tmp", true, true, CWString());
    EXPECT_EQ(GetTempFolder() + CWString::FormatNew(u"job - %d.tmp", static_cast<int>(GetCurrentThreadId())), strOut)
        << "the temporary folder and the thread id";

    // Both title and type contain separators. Only the folder of the result is checked, which
    // leaves the exact replacement open.
    MakeUniqueFileName(strOut, u"../../etc/passwd", u"x/y", false, true, strFolder);
    EXPECT_EQ(strFolder, GetPathFolder(strOut)) << "a name from outside stays in the folder: " << strOut.ToUtf8();
}

TEST_F(CPathTextTest, InstallDriveForms)
{
    const fs::path program = HomePath() / "stick" / "halvora";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "x";
    const CWString strProgram = CWString::FromUtf8(program.string());
    // Describes the program before Portable.dat is written beside it. The second object further
    // down is made from the same path afterwards, and the test needs this order to have one of
    // each kind.
    CProcessInfo installed(strProgram);
    const CWString strMount = installed.GetInstallDriveFolder();
    ASSERT_FALSE(strMount.IsEmpty());
    const CWString strOnDrive = Folder() + u"Music/x.mp3";
    // The test makes sense only if the home folder lies on the mount of the program. Otherwise no
    // prefix could be replaced below.
    ASSERT_TRUE(strOnDrive.StartsWith(strMount.View(), ECase::Sensitive));

    EXPECT_EQ(strOnDrive, MakeInstallDriveRelative(strOnDrive, installed)) << "only in portable mode";

    std::ofstream((HomePath() / "stick" / "Portable.dat").string()) << "";
    CProcessInfo portable(strProgram);
    // Stops here if the marker file was not noticed, as the conversion would then leave the path
    // alone and the later checks would mislead.
    ASSERT_TRUE(portable.IsPortable());
    const CWString strRelative = MakeInstallDriveRelative(strOnDrive, portable);
    EXPECT_TRUE(strRelative.StartsWith(u"(Install Drive):/", ECase::Sensitive)) << strRelative.ToUtf8();
    // An address lies on no drive, so it is returned unchanged even in portable mode.
    EXPECT_EQ(CWString(u"http://h/x.mp3"), MakeInstallDriveRelative(u"http://h/x.mp3", portable));

    CWString strExpanded = strRelative;
    // Expands in place and reports whether the prefix was there. Turning the path back proves that
    // the shortened form lost nothing.
    EXPECT_TRUE(ExpandInstallDrive(strExpanded, portable));
    EXPECT_EQ(strOnDrive, strExpanded) << "the two forms turn back into each other";

    // Expansion ignores the case of the prefix and, unlike shortening, also works when the program
    // is not portable. The mount folder already ends in a separator, so Music follows it directly.
    CWString strAnyCase = u"(install drive):/Music/x.mp3";
    EXPECT_TRUE(ExpandInstallDrive(strAnyCase, installed));
    EXPECT_EQ(strMount + u"Music/x.mp3", strAnyCase);

    CWString strPlain = u"/music/x.mp3";
    // Without the prefix the result is false and the text must stay as it was.
    EXPECT_FALSE(ExpandInstallDrive(strPlain, installed));
    EXPECT_EQ(CWString(u"/music/x.mp3"), strPlain);
}

TEST_F(CPathTextTest, IsRemotePath)
{
    // A path that starts with two backslashes and a server name counts as remote.
    EXPECT_TRUE(IsRemotePath(u"\\\\server\\share\\x.mp3"));
    // Expects the home folder of the tests to be on a local disk. On a network mount this check
    // and the next could fail without a fault in the function.
    EXPECT_FALSE(IsRemotePath(Folder()));
    EXPECT_FALSE(IsRemotePath(Folder() + u"missing/below/x.mp3")) << "judged by the nearest existing folder";
    // Relative and empty paths are reported as local.
    EXPECT_FALSE(IsRemotePath(u"relative/x.mp3"));
    EXPECT_FALSE(IsRemotePath(u""));
}
