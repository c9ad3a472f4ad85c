// The rules file of the importer and exporter: the proposed name, the text written without a
// line end, the first line read back (UTF-8, else Windows-1252), and texts refused as too long.

#include "ui/main/editors/RulesImportExportDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// Both helpers work in the test's home folder. PathOf gives the path as the CWString the rules
// functions take, and WriteBytes puts down exact bytes, so a test decides the encoding and the
// line ends itself.
class RulesImportExportTest : public CHalvoraTest {
protected:
    CWString PathOf(const char* pszName) const { return CWString::FromUtf8((HomePath() / pszName).string()); }
    void WriteBytes(const char* pszName, const std::string& strBytes) const
    {
        // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed
        // and the file closed before a test reads it. Binary mode keeps "\r\n" as written.
        std::ofstream(HomePath() / pszName, std::ios::binary) << strBytes;
    }
};

TEST_F(RulesImportExportTest, SavedTextReadsBackAsTheFirstLine)
{
    EXPECT_EQ(ProposeRulesFile(u"/music/lists/", u"Favourite Jazz"),
              CWString(u"/music/lists/Favourite Jazz Rules.txt"));
    // A slash in the list name would be taken for a folder, so "AC/DC" turns into "AC_DC".
    EXPECT_EQ(ProposeRulesFile(u"/music/", u"AC/DC"), CWString(u"/music/AC_DC Rules.txt"));
    // A save without an extension gets ".txt", also in a folder with a dot in its name.
    EXPECT_EQ(WithDefaultRulesExtension(u"/music/my.lists/Jazz Rules", true),
              CWString(u"/music/my.lists/Jazz Rules.txt"));
    EXPECT_EQ(WithDefaultRulesExtension(u"/music/Jazz.rules", true), CWString(u"/music/Jazz.rules"));
    // With the flag false the path comes back as it was, even without an extension.
    EXPECT_EQ(WithDefaultRulesExtension(u"/music/Jazz", false), CWString(u"/music/Jazz"));

    const CWString strSearch = u"[Artist]=[Дуэт],[東京] ~n=5";
    CWString strError;
    // Nothing here creates "new folder", so the save has to do it.
    const CWString strPath = PathOf("new folder/Search Rules.txt");
    ASSERT_TRUE(SaveRulesFile(strPath, strSearch, strError)) << strError.ToUtf8();
    std::ifstream file(HomePath() / "new folder" / "Search Rules.txt", std::ios::binary);
    const std::string strBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Comparing raw bytes also rules out a byte order mark and a trailing line end, which a text
    // comparison could hide.
    EXPECT_EQ(strBytes, strSearch.ToUtf8());
    CWString strRead;
    ASSERT_TRUE(LoadRulesFile(strPath, strRead));
    EXPECT_EQ(strRead, strSearch);

    EXPECT_FALSE(SaveRulesFile(u"Rules.txt", strSearch, strError));
    EXPECT_EQ(strError, CWString(u"The output file name does not contain a path."));
}

TEST_F(RulesImportExportTest, ReadingTakesTheFirstLineOfAnyEncoding)
{
    struct SCase {
        const char* pszBytes;
        const char16_t* pszText;
    };
    const SCase kCases[] = {
        {"[Genre]=[Rock]\r\nsecond line\r\n", u"[Genre]=[Rock]"},
        {"[Genre]=[Pop]\nsecond", u"[Genre]=[Pop]"},
        {"[Artist]=[Bj\xf6rk]", u"[Artist]=[Björk]"}, // Windows-1252
        {"", u""},
    };
    for (const SCase& testCase : kCases) {
        WriteBytes("case.txt", testCase.pszBytes);
        // The starting text shows that an empty file counts as a successful read and clears the
        // result.
        CWString strText = u"before";
        ASSERT_TRUE(LoadRulesFile(PathOf("case.txt"), strText));
        EXPECT_EQ(strText, CWString(testCase.pszText));
    }
    // One character over the limit is the smallest text that must be refused.
    WriteBytes("long.txt", std::string(size_t(kMaxRulesTextLength) + 1, 'a'));
    CWString strText = u"kept";
    EXPECT_FALSE(LoadRulesFile(PathOf("long.txt"), strText));
    EXPECT_FALSE(LoadRulesFile(PathOf("missing.txt"), strText));
    EXPECT_EQ(strText, CWString(u"kept"));
}

} // namespace
