// Cue sheets beside whole-disc rips: index times from the track lengths, the disc lines only
// for one album and artist, escaped quotes and the text's encoding.

#include <filesystem>

#include "disc/rip/CueSheet.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// The sheet is read back from disk and compared as bytes, so line ends and encoding are part of
// what the tests check.
class CueSheetTest : public CHalvoraTest {
protected:
    CWString CuePath() const { return CWString::FromUtf8((HomePath() / "disc.cue").string()); }
    std::string Written() const { return ReadTextFile(HomePath() / "disc.cue"); }
};

TEST_F(CueSheetTest, TracksStartWhereTheLengthsBeforeThemEnd)
{
    const std::vector<SCueTrack> aTracks = {
        {u"One", u"Band", u"Album"}, {u"Two", u"Band", u"Album"}, {CWString(), u"Band", u"Album"}};
    // Lengths are in sectors, 75 to the second. Track two starts at 1000 = 13 * 75 + 25, hence
    // 00:13:25; track three at 16,000 = 213 * 75 + 25, hence 03:33:25. The last length moves no
    // index. FILE takes only the last part of the path, and the empty title gets no TITLE line.
    ASSERT_TRUE(WriteCueSheetFile(CuePath(), u"/music/Band/Album/Band - Album", aTracks, u"1000,15000,300"));
    EXPECT_EQ(Written(), "TITLE \"Album\"\r\nPERFORMER \"Band\"\r\nFILE \"Band - Album\"\r\n"
                         "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 00:00:00\r\n"
                         "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 00:13:25\r\n"
                         "  TRACK 03 AUDIO\r\n    PERFORMER \"Band\"\r\n    INDEX 01 03:33:25\r\n");
}

TEST_F(CueSheetTest, TracksKeepTheDiscsOwnNumbers)
{
    // The fourth member is the track's number on the disc; entries without it, as in the test
    // above, count from 1.
    const std::vector<SCueTrack> aTracks = {{u"Four", u"Band", u"Album", 4}, {u"Five", u"Band", u"Album", 5}};
    ASSERT_TRUE(WriteCueSheetFile(CuePath(), u"/m/x", aTracks, u"150,150"));
    const std::string strSheet = Written();
    EXPECT_NE(strSheet.find("  TRACK 04 AUDIO\r\n    TITLE \"Four\""), std::string::npos) << strSheet;
    EXPECT_NE(strSheet.find("  TRACK 05 AUDIO\r\n    TITLE \"Five\""), std::string::npos) << strSheet;
    EXPECT_EQ(strSheet.find("TRACK 01"), std::string::npos) << strSheet;
}

TEST_F(CueSheetTest, MixedAlbumsQuotesAndCharactersOutsideWindows1252)
{
    const std::vector<SCueTrack> aLatin = {{u"Say \"Hi\"", u"Café", u"A"}, {u"B", u"Café", u"Other"}};
    ASSERT_TRUE(WriteCueSheetFile(CuePath(), u"/m/x", aLatin, u"75,75"));
    const std::string strLatin = Written();
    // No track is called A, so this line could only come from the disc's title, which two
    // different albums must suppress.
    EXPECT_EQ(strLatin.find("TITLE \"A\""), std::string::npos);
    // Everything here fits Windows-1252, so é is the single byte E9 rather than the two bytes of
    // UTF-8.
    EXPECT_NE(strLatin.find("PERFORMER \"Caf\xE9\"\r\n"), std::string::npos);
    EXPECT_NE(strLatin.find("TITLE \"Say \\\"Hi\\\"\""), std::string::npos);

    // Omega has no place in Windows-1252, which turns the whole sheet to UTF-8 with a byte order
    // mark.
    const std::vector<SCueTrack> aWide = {{u"Ωmega", u"Band", u"Album"}};
    ASSERT_TRUE(WriteCueSheetFile(CuePath(), u"/m/x", aWide, u"75"));
    // rfind() with position 0 can only match at the start, so this tests that the mark comes
    // first.
    EXPECT_EQ(Written().rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(Written().find("TITLE \"\xCE\xA9mega\""), std::string::npos);
}

TEST_F(CueSheetTest, LengthsThatDoNotMatchTheTracksWriteNothing)
{
    const std::vector<SCueTrack> aTracks = {{u"One", u"", u""}, {u"Two", u"", u""}};
    // One length for two tracks, then none at all: both are refused before the file is created, as
    // the last check shows.
    EXPECT_FALSE(WriteCueSheetFile(CuePath(), u"/m/x", aTracks, u"1000"));
    EXPECT_FALSE(WriteCueSheetFile(CuePath(), u"/m/x", aTracks, u""));
    EXPECT_FALSE(fs::exists(HomePath() / "disc.cue"));
}

} // namespace
