// The full-screen interface's tiles and a song's details walked with a remote's arrows, at a
// size that puts two album tiles side by side in one row: Right on the second, the last one
// shown, reads on to the third and scrolls it in instead of leaving for the buttons beside the
// list; Left on it goes back. In a song's details, Down from the file menu highlights the first
// detail row and Down again the next one, so the focus is always seen. A web page on the home
// list shows its page where the list stood.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRemoteAlbums = 12;

class DesktopDivantaRemoteTest : public CDesktopTest {
protected:
    bool PressSelects(const std::string& strKey, int nIndex, int nCount, const std::string& strName)
    {
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey(strKey);
        return WaitForProgramLogAfter(nMark, "The list selects entry " + std::to_string(nIndex) + " of " +
                                                 std::to_string(nCount) + ", '" + strName + "'");
    }
    // The lit list picture over the details' rows (below the file menu, beside the songs): its
    // pixel count and their mean line.
    static std::pair<int, int> RowHighlight(const SScreenImage& screen)
    {
        int nCount = 0;
        long long nLines = 0;
        for (int y = screen.nHeight * 37 / 100; y < screen.nHeight * 62 / 100; ++y)
            for (int x = screen.nWidth * 30 / 100; x < screen.nWidth * 60 / 100; ++x)
                if (IsDivantaLitListPixel(screen.At(x, y))) {
                    ++nCount;
                    nLines += y;
                }
        return {nCount, nCount > 0 ? int(nLines / nCount) : -1};
    }
};

TEST_F(DesktopDivantaRemoteTest, RightReadsOnPastTheTilesShownAndTheDetailsRowsShowTheirFocus)
{
    const fs::path music = HomePath() / "music";
    for (int a = 0; a < kRemoteAlbums; ++a)
        for (int s = 0; s < 3; ++s) {
            const std::string strAlbum = "Album " + std::to_string(a);
            fs::create_directories(music / strAlbum);
            std::ofstream(music / strAlbum / ("Song " + std::to_string(s) + ".mp3"), std::ios::binary)
                << TaggedMp3Bytes("Song " + std::to_string(s), "Walker", strAlbum);
        }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Divanta", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Size", 80));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    Desktop().MovePointer(kDesktopWidth - 1, 0);
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";

    // Audio, then Up past the player controls into the albums.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Tiles of ")) << "Audio did not open";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, ", 2 across and 1 down"))
        << "the albums are not two tiles in a row: " << [&] {
               std::string strTiles, strLine;
               std::istringstream log(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark));
               while (std::getline(log, strLine))
                   if (strLine.find("Tiles of") != std::string::npos || strLine.find("Size") != std::string::npos)
                       strTiles += strLine + "\n";
               return strTiles;
           }();
    ASSERT_TRUE(WaitForScreen("views-focused", DivantaViewRollerHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("albums", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && !DivantaPlayerControlHasFocus(screen);
    })) << "Up did not reach the albums";

    // Right to the second tile, Right on past it to the third, which scrolls in; Left back.
    EXPECT_TRUE(PressSelects("Right", 1, kRemoteAlbums, "Album 1"));
    EXPECT_TRUE(PressSelects("Right", 2, kRemoteAlbums, "Album 2")) << "Right on the last tile shown did not read on";
    // Scrolled in, the third tile stands lit at the left of its row, the fourth beside it unlit.
    (void)SettledScreen();
    EXPECT_TRUE(WaitForScreen("third-tile", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 14, 28, 68, IsDivantaLitListPixel) >= 3000 &&
               CountDivantaPixels(screen, 31, 14, 58, 68, IsDivantaLitListPixel) < 500;
    })) << "the third tile is not shown lit at the left of its row";
    EXPECT_TRUE(PressSelects("Left", 1, kRemoteAlbums, "Album 1"));
    EXPECT_TRUE(PressSelects("Right", 2, kRemoteAlbums, "Album 2"));

    // Into the album and a song's details: Enter on the song opens its file menu.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 0")) << "Enter did not open the album's songs";
    (void)SettledScreen();
    Desktop().PressKey("Return");
    (void)SettledScreen();
    EXPECT_LT(RowHighlight(SettledScreen()).first, 500) << "a detail row is lit before it has the focus";
    // Down into the rows: the first is lit; Down again: the next one below it.
    Desktop().PressKey("Down");
    std::pair<int, int> first{0, -1};
    EXPECT_TRUE(WaitForScreen("first-row", [&](const SScreenImage& screen) {
        first = RowHighlight(screen);
        return first.first >= 2000;
    })) << "Down from the file menu left no detail row lit";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("second-row", [&](const SScreenImage& screen) {
        const std::pair<int, int> second = RowHighlight(screen);
        return second.first >= 2000 && second.second > first.second + 10;
    })) << "Down in the rows did not light the next row";
}

// A counted token, as the interface stores its entries.
std::string Counted(const std::string& strText)
{
    return "(" + std::to_string(strText.size()) + ":" + strText + ")";
}

TEST_F(DesktopDivantaRemoteTest, AWebPageOnTheHomeListShowsItsPageWhereTheListStood)
{
    CHttpTestServer server;
    server.SetAnswer("/page.html", "<html><body style=\"margin:0;background:#C83296\"></body></html>",
                     "Content-Type: text/html\r\n");
    // The user's home list: the page, then Exit.
    const std::string strPage = Counted("KXE") + Counted("3") + Counted("5") + Counted("Magenta Page") + Counted("0") +
                                Counted("0") + Counted(server.Url("/page.html"));
    const std::string strExit = Counted("KXE") + Counted("3") + Counted("1") + Counted("Exit") + Counted("0") +
                                Counted("0") + Counted("-999");
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Divanta", key, kSettingsCreate));
        ASSERT_TRUE(
            key.WriteString(u"Visible Items (English)",
                            CWString::FromUtf8(Counted("16") + Counted("2") + Counted(strPage) + Counted(strExit))));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    Desktop().MovePointer(kDesktopWidth - 1, 0);
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    const auto IsPagePixel = [](uint32_t nPixel) {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return std::abs(r - 0xC8) < 12 && std::abs(g - 0x32) < 12 && std::abs(b - 0x96) < 12;
    };
    ASSERT_EQ(0, CountDivantaPixels(SettledScreen(), 0, 0, 100, 100, IsPagePixel));
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The level shows the web page")) << "Enter did not open the page";
    // The page fills the list's place, the left part of the screen below the title.
    EXPECT_TRUE(WaitForScreen("page", [&](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 5, 20, 50, 60, IsPagePixel) >= screen.nWidth * screen.nHeight / 10;
    })) << "the page is not shown where the list stood";
    // The remote's Back leaves the page for home, and the page goes.
    (void)SettledScreen();
    Desktop().PressKey("BackSpace");
    EXPECT_TRUE(WaitForScreen("home-again", [&](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 0, 100, 100, IsPagePixel) == 0 && DivantaMenuEntryLit(screen);
    })) << "Back did not leave the page";
}

} // namespace
