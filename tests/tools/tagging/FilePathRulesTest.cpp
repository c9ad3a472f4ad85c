// New paths of library files from a base folder, a directory rule and a file-name rule.

#include "tools/tagging/FilePathRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/tagging/TaggingTestSupport.h"

namespace {

// Calls BuildFilePathFromRules with defaults for the usual case, so a test names only what
// differs: type mp3, no unique name, smart option on, at most 259 characters, file type not kept.
class CFilePathRulesTest : public CTaggingTest {
protected:
    CWString Build(CMediaFile* pRecord, const CWString& strBase, const CWString& strDirectory, const CWString& strName,
                   const CWString& strExtension = u"mp3", bool bMakeUnique = false, bool bSmart = true,
                   int nMaxLength = 259, bool bKeepType = false)
    {
        CWString strResult;
        // The current path comes from the record itself, so the path given to Record is also what
        // a missing base or name rule falls back on.
        const CWString strCurrent = pRecord->GetString(kFieldFilename);
        // The result is bound to a reference, not copied, so that the address check below can tell
        // that the function returns the very string it filled.
        const CWString& strReturned = BuildFilePathFromRules(strBase, strResult, strCurrent, pRecord, strDirectory,
                                                             strName, strExtension, bMakeUnique, bSmart, nMaxLength,
                                                             bKeepType);
        EXPECT_EQ(&strReturned, &strResult);
        return strResult;
    }

    // Counts bytes of UTF-8, not characters of the UTF-16 string: one character such as U+65E5 has
    // length 1 but takes 3 bytes.
    static int Utf8Bytes(const CWString& strText) { return static_cast<int>(strText.ToUtf8().size()); }
};

TEST_F(CFilePathRulesTest, RulesGiveCleanPathsUnderTheBase)
{
    struct SCase {
        const char16_t* szBase;
        const char16_t* szDirectory;
        const char16_t* szName;
        const char16_t* szExtension;
        // Values that replace those of the sample record, which has Artist "Abba", Album "Gold",
        // Name "Dancing Queen" and track 7. An empty map keeps them all.
        CValues mapValues;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Separators written in a rule make levels, those inside a value become underscores. So "../x"
    // turns into ".._x" and, without its outer dots, "_x"; a value of ".." loses everything and
    // its level vanishes. That keeps each path under its base. A base that is empty or relative
    // gives way to the present folder, and an empty name rule keeps the present file name, even
    // with its colon, while a colon in a value is replaced.
    const SCase kCases[] = {
        {u"", u"", u"", u"ogg", {}, u"/music/old/Old: Song.mp3", "no rules: the present path, untouched"},
        {u"Music", u"[Artist]", u"", u"", {}, u"/music/old/Abba/Old: Song.mp3", "a relative base: the present folder"},
        {u"", u"[Artist]", u"", u"", {}, u"/music/old/Abba/Old: Song.mp3", "an empty base: the present folder"},
        {u"/lib",
         u"[Artist]/[Album]",
         u"[Name]",
         u"mp3",
         {},
         u"/lib/Abba/Gold/Dancing Queen.mp3",
         "a slash in the directory rule is a level"},
        {u"/lib/",
         u"[Artist]\\[Album]",
         u"[Name]",
         u".mp3",
         {},
         u"/lib/Abba/Gold/Dancing Queen.mp3",
         "a backslash is a level; a leading dot of the extension is dropped"},
        {u"/lib",
         u"",
         u"[Artist] - [Name]",
         u"mp3",
         {{u"Name", u"AC/DC\\Live"}},
         u"/lib/Abba - AC_DC_Live.mp3",
         "separators inside a value of the name become underscores"},
        {u"/lib",
         u"[Album]",
         u"[Name]",
         u"mp3",
         {{u"Album", u"a\\b/c"}},
         u"/lib/a_b_c/Dancing Queen.mp3",
         "separators inside a folder value never add a level"},
        {u"/lib",
         u"[Artist]\\[Album]",
         u"[Track #] - [Artist]",
         u"mp3",
         {{kFieldMixAlbum, u"1"}},
         u"/lib/Assorted/Gold/07 - Abba.mp3",
         "a mix album goes under Assorted; the name keeps the artist"},
        {u"/lib",
         u"",
         u"[Track #] [Name]",
         u"mp3",
         {{kFieldTrackNumber, u""}},
         u"/lib/00 Dancing Queen.mp3",
         "an empty track number is 00"},
        {u"/lib",
         u"[Artist]",
         u"[Name]",
         u"mp3",
         {{kFieldArtist, u""}},
         u"/lib/Unknown Artist/Dancing Queen.mp3",
         "an empty field reads Unknown"},
        {u"/lib",
         u"[Album]\\[Artist]",
         u"[Name]",
         u"mp3",
         {{u"Album", u" .Gold. "}, {kFieldArtist, u"A:B?"}},
         u"/lib/Gold/A_B_/Dancing Queen.mp3",
         "folder names lose outer dots and blanks; colons become underscores"},
        {u"//server/share",
         u"[Artist]\\\\[Album]",
         u"[Name]",
         u"mp3",
         {},
         u"/server/share/Abba/Gold/Dancing Queen.mp3",
         "doubled separators collapse, a leading one too"},
        {u"/lib",
         u"[Album]",
         u"[Name]",
         u"mp3",
         {{u"Album", u"../x"}},
         u"/lib/_x/Dancing Queen.mp3",
         "../x stays one component under the base"},
        {u"/lib",
         u"[Album]\\[Artist]",
         u"[Name]",
         u"mp3",
         {{u"Album", u".."}, {kFieldArtist, u"/etc/x"}},
         u"/lib/_etc_x/Dancing Queen.mp3",
         ".. and an absolute value stay under the base"},
        {u"Music",
         u"..\\..\\[Album]",
         u"[Name]",
         u"mp3",
         {},
         u"/music/old/Gold/Dancing Queen.mp3",
         "a rule cannot climb out of the present folder"},
        {u"/lib", u"", u"[Name]", u"", {}, u"/lib/Dancing Queen", "no extension and keep type off: none"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // All rows share this path: /music/old is the present folder that some rows fall back on,
        // and the colon shows whether the present name was left alone.
        CMediaFile* pRecord = Record(u"/music/old/Old: Song.mp3", c.mapValues);
        EXPECT_EQ(CWString(c.szExpected), Build(pRecord, c.szBase, c.szDirectory, c.szName, c.szExtension));
    }
}

TEST_F(CFilePathRulesTest, KeepFileTypeAndTheSmartOption)
{
    // The capitals in ".MP3" show where the extension of a result came from: the rules in this
    // test pass "mp3" or nothing.
    CMediaFile* pRecord = Record(u"/music/old/x.MP3", {{kFieldMixAlbum, u"1"}});
    // With the smart option off, a mix album goes under its artist instead of Assorted. The
    // extension is empty and the type is kept, so ".MP3" comes from the present file.
    EXPECT_EQ(CWString(u"/lib/Abba/Dancing Queen.MP3"),
              Build(pRecord, u"/lib", u"[Artist]", u"[Name]", u"", false, false, 259, true));
    // The cached rules of one text follow each record's values.
    CMediaFile* pOther = Record(u"/music/old/y.mp3", {{kFieldArtist, u"Queen"}});
    // Smart is on again by default, so the same record now goes under Assorted. The empty name
    // rule keeps "x.MP3" whole and the "mp3" passed in has no effect.
    EXPECT_EQ(CWString(u"/lib/Assorted/x.MP3"), Build(pRecord, u"/lib", u"[Artist]", u""));
    // Uses the same rule text as the line before; a result stored with the rule, instead of built
    // from the record, would give Assorted again.
    EXPECT_EQ(CWString(u"/lib/Queen/y.mp3"), Build(pOther, u"/lib", u"[Artist]", u""));
}

TEST_F(CFilePathRulesTest, LongPathsAreCutInTheTitle)
{
    // The folder takes 5 + 200 + 1 = 206 characters. Of 259 that leaves 53, and ".mp3" takes 4, so
    // 49 of the 100 letters remain.
    const CWString strFolder = u"/lib/" + CWString(std::u16string(200, u'f')) + u"/";
    CMediaFile* pRecord = Record(u"/music/a.mp3", {{u"Name", std::u16string(100, u'n')}});
    const CWString strCut = Build(pRecord, strFolder, u"", u"[Name]");
    EXPECT_EQ(259, strCut.GetLength());
    EXPECT_EQ(strFolder + CWString(std::u16string(49, u'n')) + u".mp3", strCut);

    // A title of 2 characters is not cut further: the path stays too long.
    CMediaFile* pShort = Record(u"/music/a.mp3", {{u"Name", u"nn"}});
    // This folder alone has 5 + 260 + 1 = 266 characters, more than the limit of 259, so no cut of
    // the title could make the path fit.
    const CWString strLongFolder = u"/lib/" + CWString(std::u16string(260, u'f')) + u"/";
    EXPECT_EQ(strLongFolder + u"nn.mp3", Build(pShort, strLongFolder, u"", u"[Name]"));

    // 300 bytes of UTF-8 in the title: the name is cut to 255 bytes, whole characters only.
    CMediaFile* pWide = Record(u"/music/a.mp3", {{u"Name", std::u16string(100, u'\u65E5')}});
    // A limit of 4000 keeps the path length out of play, so only the byte limit of the name can
    // cut.
    const CWString strWide = Build(pWide, u"/lib", u"", u"[Name]", u"mp3", false, true, 4000);
    // Skips the 5 characters of "/lib/", because the byte limit holds for the file name and not
    // for the whole path.
    EXPECT_LE(Utf8Bytes(strWide.MidFrom(5)), kMaxFileNameBytes);
    // The extension leaves 255 - 4 = 251 bytes. At 3 bytes each, 83 characters take 249, and one
    // more would pass the limit.
    EXPECT_EQ(CWString(u"/lib/") + CWString(std::u16string(83, u'\u65E5')) + u".mp3", strWide);
    std::u16string strPairs;
    // Each of these characters is a surrogate pair: 2 units in the string but 4 bytes in UTF-8, so
    // 70 of them need 280 bytes.
    for (int i = 0; i < 70; ++i)
        strPairs += u"\U0001F3B5";
    CMediaFile* pPairs = Record(u"/music/a.mp3", {{u"Name", strPairs}});
    const CWString strEmoji = Build(pPairs, u"/lib", u"", u"[Name]", u"mp3", false, true, 4000);
    // 251 bytes hold 62 characters of 4 bytes, which are 2 * 62 units here. A cut at an odd unit
    // would split a pair.
    EXPECT_EQ(CWString(u"/lib/") + CWString(strPairs.substr(0, 2 * 62)) + u".mp3", strEmoji);
}

TEST_F(CFilePathRulesTest, MakeUniqueCountsUpOverExistingFilesOnly)
{
    // Real files are needed, since the unique name is found by looking at what exists on disk.
    const std::filesystem::path folder = HomePath() / "Out";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of its statement, so each file exists before a path
    // is built.
    std::ofstream(folder / "Dancing Queen.mp3") << "x";
    std::ofstream(folder / "Dancing Queen (1).mp3") << "x";
    std::ofstream(folder / "A.mp3") << "x";
    const CWString strFolder = CWString::FromUtf8(folder.string());
    CMediaFile* pRecord = Record(u"/music/a.mp3");
    // The plain name and "(1)" are both taken, so the count goes on to the first free number, 2.
    EXPECT_EQ(strFolder + u"/Dancing Queen (2).mp3", Build(pRecord, strFolder, u"", u"[Name]", u"mp3", true));
    // Names that differ in case are two files.
    CMediaFile* pLower = Record(u"/music/a.mp3", {{u"Name", u"a"}});
    // "A.mp3" exists but "a.mp3" does not, so no number is added. This relies on a file system
    // that tells case apart.
    EXPECT_EQ(strFolder + u"/a.mp3", Build(pLower, strFolder, u"", u"[Name]", u"mp3", true));
    // Without the option the existing file's path comes back.
    EXPECT_EQ(strFolder + u"/Dancing Queen.mp3", Build(pRecord, strFolder, u"", u"[Name]", u"mp3"));
}

} // namespace
