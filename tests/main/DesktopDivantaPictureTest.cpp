// The file details' picture as a user meets it: in Theater View an album's file level shows the
// highlighted song's cover beside the rows, a slab standing in the interface's 3D scene, and
// moving the highlight to a song with another cover shows that one in its place. Over the
// skin's opaque background and the rows, the file menu's result text shows for a moment in
// the middle of the screen, and Pause shows the engine's frame statistics at the top left.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPipSongs = 4;
constexpr int kPipPictureSide = 64;
// Far from the skin's blues and the list's teal: the even songs green, the odd ones magenta.
constexpr uint32_t kPipGreen = 0x20D040;
constexpr uint32_t kPipMagenta = 0xD020C0;

bool IsPipGreen(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return g > 120 && g > 2 * r && g > 2 * b;
}

bool IsPipMagenta(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r > 120 && b > 100 && r > 2 * g && b > 2 * g;
}

class DesktopDivantaPictureTest : public CDesktopTest {
protected:
    // The list rows at the left of the screen, highlighted or plain (the "ListItem" picture's
    // two halves).
    static int ListRows(const SScreenImage& screen, bool bLit)
    {
        int nBands = 0;
        bool bInBand = false;
        for (int y = 0; y < screen.nHeight; ++y) {
            int nCount = 0;
            // The background is alike across each line: what matches it is no row.
            const uint32_t nBackground = screen.At(screen.nWidth * 64 / 100, y);
            for (int x = 0; x < screen.nWidth * 27 / 100; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                if (nPixel == nBackground)
                    continue;
                const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
                nCount += bLit ? (r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180 ? 1 : 0)
                               : (r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100 ? 1 : 0);
            }
            const bool bBand = nCount >= screen.nWidth * 27 / 500;
            nBands += bBand && !bInBand ? 1 : 0;
            bInBand = bBand;
        }
        return nBands;
    }
    // The pixels of the colour in the details' part of the screen, right of the rows.
    static SIZE PictureBox(const SScreenImage& screen, bool (*fnIs)(uint32_t))
    {
        int nLeft = screen.nWidth, nTop = screen.nHeight, nRight = -1, nBottom = -1;
        for (int y = 0; y < screen.nHeight * 7 / 10; ++y)
            for (int x = screen.nWidth * 28 / 100; x < screen.nWidth * 62 / 100; ++x)
                if (fnIs(screen.At(x, y))) {
                    nLeft = std::min(nLeft, x);
                    nTop = std::min(nTop, y);
                    nRight = std::max(nRight, x);
                    nBottom = std::max(nBottom, y);
                }
        return nRight < 0 ? SIZE{0, 0} : SIZE{nRight - nLeft + 1, nBottom - nTop + 1};
    }
    // The album of songs imported, the program started, and in Theater View the album's songs
    // shown, the first one highlighted.
    void OpenAlbumSongs()
    {
        const fs::path album = HomePath() / "music" / "Album 0";
        fs::create_directories(album);
        for (int i = 0; i < kPipSongs; ++i)
            std::ofstream(album / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) +
                             Id3v2TextFrame("TPE1", "Pip Artist") + Id3v2TextFrame("TALB", "Album 0") +
                             Id3v2TextFrame("TRCK", std::to_string(i + 1)) +
                             Id3v2CoverFrame(SolidBmpBytes(i % 2 == 0 ? kPipGreen : kPipMagenta, kPipPictureSide)))
                << MpegFrames(2);
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", album.parent_path().string()})));
        {
            CSettingsKey key;
            ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        }
        CloseSettingsRegistry();
        ASSERT_TRUE(StartOnDesktop());
        Desktop().PressKey("4", {"Control_L"});
        // Home's entries are tiles, the first one selected.
        ASSERT_TRUE(WaitForScreen("home", [](const SScreenImage& screen) { return ListRows(screen, true) == 1; }))
            << "Theater View did not show its root entries";
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 1 entries"))
            << "Enter on Audio did not open the albums";
        // The level opens on its views; Up passes the player controls into the one album.
        ASSERT_TRUE(WaitForScreen("views-focused", DivantaViewRollerHasFocus))
            << "the albums' level did not open with the focus in the view roller";
        Desktop().PressKey("Up");
        ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus))
            << "Up from the view roller did not reach the player controls";
        Desktop().PressKey("Up");
        ASSERT_TRUE(WaitForScreen("albums", [](const SScreenImage& screen) {
            return ListRows(screen, true) == 1 && ListRows(screen, false) == 0 && !DivantaPlayerControlHasFocus(screen);
        })) << "Up from the player controls did not reach the one album";
        Desktop().PressKey("Return");
    }
    // The white of the engine's texts, in the part of the screen given in percent: at the top
    // left, above the location, the statistics; in the middle, between the picture and the
    // status strip, the result texts. The skin has none of that white there.
    static int WhitePixels(const SScreenImage& screen, int nLeftPercent, int nTopPercent, int nRightPercent,
                           int nBottomPercent)
    {
        return CountDivantaPixels(screen, nLeftPercent, nTopPercent, nRightPercent, nBottomPercent,
                                  [](uint32_t nPixel) { return (nPixel & 0xFFFFFF) == 0xFFFFFF; });
    }
    static int StatisticsPixels(const SScreenImage& screen) { return WhitePixels(screen, 0, 0, 45, 6); }
    // The result stands fully lit for only a third of its second: its fading in and out count
    // too, so that a busy machine's slower look at the screen still finds it.
    static int ResultPixels(const SScreenImage& screen)
    {
        return CountDivantaPixels(screen, 30, 40, 70, 60, [](uint32_t nPixel) {
            return (nPixel & 0xFF) >= 0xC0 && (nPixel >> 8 & 0xFF) >= 0xC0 && (nPixel >> 16 & 0xFF) >= 0xC0;
        });
    }
};

TEST_F(DesktopDivantaPictureTest, AFileLevelShowsTheHighlightedSongsCoverAndTheNextSongsCoverTakesItsPlace)
{
    OpenAlbumSongs();
    if (HasFatalFailure())
        return;

    // The first song's green cover stands right of the rows, large, and nothing magenta.
    SIZE sizeGreen{};
    EXPECT_TRUE(WaitForScreen("first-cover",
                              [&](const SScreenImage& screen) {
                                  sizeGreen = PictureBox(screen, IsPipGreen);
                                  return sizeGreen.cx >= 120 && sizeGreen.cy >= 120 &&
                                         PictureBox(screen, IsPipMagenta).cx == 0;
                              }))
        << "the file level did not show the first song's cover (" << sizeGreen.cx << " x " << sizeGreen.cy << ")";

    // The next song's magenta cover takes its place.
    Desktop().PressKey("Down");
    SIZE sizeMagenta{};
    EXPECT_TRUE(WaitForScreen("second-cover",
                              [&](const SScreenImage& screen) {
                                  sizeMagenta = PictureBox(screen, IsPipMagenta);
                                  return sizeMagenta.cx >= 120 && sizeMagenta.cy >= 120 &&
                                         PictureBox(screen, IsPipGreen).cx == 0;
                              }))
        << "the second song's cover did not take the first one's place (" << sizeMagenta.cx << " x " << sizeMagenta.cy
        << ")";
}

// The file menu's result and the engine's statistics are drawn over the 2D layers, the skin's
// opaque background and the rows included.
TEST_F(DesktopDivantaPictureTest, TheFileMenusResultAndPausesStatisticsShowOverTheRows)
{
    OpenAlbumSongs();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForScreen("songs", [](const SScreenImage& screen) {
        return PictureBox(screen, IsPipGreen).cx > 0;
    })) << "the album's songs did not show";
    const SScreenImage before = SettledScreen();
    EXPECT_EQ(0, StatisticsPixels(before));
    EXPECT_EQ(0, ResultPixels(before));

    // Pause: the frame rate and the drawing time at the top left, in the texture font.
    Desktop().PressKey("Pause");
    EXPECT_TRUE(WaitForScreen("statistics", [](const SScreenImage& screen) { return StatisticsPixels(screen) >= 150; }))
        << "Pause did not show the statistics at the top left";
    for (int i = 0; i < 3; ++i)
        Desktop().PressKey("Pause");
    EXPECT_TRUE(WaitForScreen("statistics-off", [](const SScreenImage& screen) {
        return StatisticsPixels(screen) == 0;
    })) << "the fourth Pause did not take the statistics away";

    // The song's file menu; its first entry plays the album, and says so across the middle of
    // the screen for a second.
    Desktop().PressKey("Return");
    (void)SettledScreen();
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen(
        "result-text", [](const SScreenImage& screen) { return ResultPixels(screen) >= 400; }, std::chrono::seconds(5)))
        << "the file menu's result did not show";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CDivantaFileRoller::ExecuteEntry\tPlay All"));
    EXPECT_TRUE(WaitForScreen("result-gone", [](const SScreenImage& screen) { return ResultPixels(screen) == 0; }))
        << "the result text stayed";
}

} // namespace
