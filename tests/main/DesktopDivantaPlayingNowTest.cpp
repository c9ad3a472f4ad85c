// The full-screen interface's Playing Now as a user meets it while songs play: its button in
// home's column opens it, and of its rows the playing song's stands out while the
// others stand back; when the first song ends and the next plays, the next one's row stands out
// instead. The column of buttons beside it scrolls to the transport buttons that "Show
// Controls" adds below its fold: the arrows reach "Next", which plays the next song.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// A few seconds for the first song, long ones after it.
constexpr int kPlayingNowFirstFrames = 250;
constexpr int kPlayingNowFrames = 4000;

class DesktopDivantaPlayingNowTest : public CDesktopTest {
protected:
    // The skin's list picture, plain, as the rows show it.
    static bool IsRowPixel(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100;
    }
    // The focused navigation button's amber.
    static bool IsFocusedButtonPixel(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 140 && r <= 210 && g >= 80 && g <= 140 && b <= 60;
    }
    // The index of the amber button among the column's buttons from the top; -1 for none.
    static int FocusedButton(const SScreenImage& screen, const std::vector<POINT>& aptButtons)
    {
        for (size_t i = 0; i < aptButtons.size(); ++i) {
            int nAmber = 0;
            for (int x = screen.nWidth * 4 / 5; x < screen.nWidth; ++x)
                nAmber += IsFocusedButtonPixel(screen.At(x, int(aptButtons[i].y))) ? 1 : 0;
            if (nAmber >= 40)
                return int(i);
        }
        return -1;
    }
    void WriteAlbum(const fs::path& album, int nFirstFrames)
    {
        fs::create_directories(album);
        for (int i = 0; i < 3; ++i)
            std::ofstream(album / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Title " + std::to_string(i)) +
                             Id3v2TextFrame("TPE1", "Now Artist") + Id3v2TextFrame("TALB", "Album 0") +
                             Id3v2TextFrame("TRCK", std::to_string(i + 1)))
                << MpegFrames(i == 0 ? nFirstFrames : kPlayingNowFrames);
    }
    // The album imported, Theater View on Playing Now, then the album played (its first song
    // nFirstFrames long); false when it did not come. Playing Now opens before the album plays:
    // the first song's time is then not spent on the way there (a slow machine takes long to
    // show a screen), and its row can stand out before it ends.
    bool PlayingNowWhilePlaying(const fs::path& album, int nFirstFrames)
    {
        WriteAlbum(album, nFirstFrames);
        if (ProgramExitCode(StartProgram({"/SilentImport", album.parent_path().string()})) != 0)
            return false;
        {
            CSettingsKey key;
            if (!OpenSettingsKey(u"Playback Engine", key, kSettingsCreate) ||
                !key.WriteString(u"Audio Output", u"fakesink"))
                return false;
        }
        CloseSettingsRegistry();
        // Home's column: Audio, Images, Video, Television, Drives & Devices, Search, Playing Now,
        // Playlists, Exit. A busy machine draws home's list before its buttons.
        constexpr size_t kPlayingNowButton = 6;
        std::vector<POINT> aptButtons;
        if (!LaunchOnDesktop({"/Divanta"}) || !WaitForScreen("home", [&](const SScreenImage& screen) {
                aptButtons = DivantaButtonCentres(screen);
                return DivantaMenuEntryLit(screen) && aptButtons.size() == 9;
            }))
            return false;
        SettledScreen();
        size_t nMark = ProgramLogMark();
        Desktop().Click(aptButtons[kPlayingNowButton].x, aptButtons[kPlayingNowButton].y);
        if (!WaitForProgramLogAfter(nMark, "FillPlayingNow\tPlaying Now shows 0 entries"))
            return false;
        SettledScreen();
        nMark = ProgramLogMark();
        if (ProgramExitCode(StartProgram({"/Play", album.string()})) != 0 ||
            !WaitForProgramLogAfter(nMark, "Play succeeded"))
            return false;
        return WaitForScreen("playing-now", [](const SScreenImage& screen) { return OnlyRowStandsOut(screen, 0); });
    }
    // The list text colour at full strength.
    static bool IsBrightTextPixel(uint32_t nPixel)
    {
        return (nPixel >> 16 & 0xFF) >= 170 && (nPixel >> 8 & 0xFF) >= 190 && (nPixel & 0xFF) >= 200;
    }
    // Of each row down the list's left fifth, from the top, the count of its bright text pixels.
    static std::vector<int> RowTexts(const SScreenImage& screen)
    {
        std::vector<int> anRows;
        bool bIn = false;
        for (int y = screen.nHeight / 8; y < screen.nHeight * 7 / 10; ++y) {
            int nRow = 0, nText = 0;
            for (int x = 0; x < screen.nWidth / 5; ++x) {
                nRow += IsRowPixel(screen.At(x, y)) ? 1 : 0;
                nText += IsBrightTextPixel(screen.At(x, y)) ? 1 : 0;
            }
            const bool bRow = nRow >= screen.nWidth / 20;
            if (bRow && !bIn)
                anRows.push_back(0);
            if (bRow)
                anRows.back() += nText;
            bIn = bRow;
        }
        return anRows;
    }
    // Three rows, only the one at the index drawn bright.
    static bool OnlyRowStandsOut(const SScreenImage& screen, size_t nRow)
    {
        const std::vector<int> anRows = RowTexts(screen);
        if (anRows.size() != 3)
            return false;
        for (size_t i = 0; i < anRows.size(); ++i)
            if ((i == nRow) != (anRows[i] >= 100))
                return false;
        return true;
    }
};

TEST_F(DesktopDivantaPlayingNowTest, ThePlayingSongsRowStandsOutAndTheNextOneTakesItOver)
{
    ASSERT_TRUE(PlayingNowWhilePlaying(HomePath() / "music" / "Album 0", kPlayingNowFirstFrames))
        << "Playing Now did not open on the first song's row standing out alone";
    EXPECT_TRUE(WaitForScreen(
        "second", [](const SScreenImage& screen) { return OnlyRowStandsOut(screen, 1); }, std::chrono::seconds(40)))
        << "the second song's row did not take over when it began";
}

TEST_F(DesktopDivantaPlayingNowTest, TheArrowsScrollTheButtonsToNextWhichPlaysTheNextSong)
{
    // The first song lasts: only Next moves on.
    ASSERT_TRUE(PlayingNowWhilePlaying(HomePath() / "music" / "Album 0", kPlayingNowFrames))
        << "Playing Now did not open on the first song's row standing out alone";
    // Back, Big Screen, Views, Clear, Save As Playlist, Show Controls.
    constexpr size_t kToggle = 5;
    std::vector<POINT> aptLevel;
    ASSERT_TRUE(WaitForScreen("buttons", [&](const SScreenImage& screen) {
        aptLevel = DivantaButtonCentres(screen);
        return aptLevel.size() == kToggle + 1;
    })) << "Playing Now does not show its six buttons";
    SettledScreen();
    size_t nMark = ProgramLogMark();
    Desktop().Click(aptLevel[kToggle].x, aptLevel[kToggle].y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Button 'Show Controls'"));
    std::vector<POINT> aptFull;
    ASSERT_TRUE(WaitForScreen("controls", [&](const SScreenImage& screen) {
        aptFull = DivantaButtonCentres(screen);
        return aptFull.size() > kToggle + 2 && FocusedButton(screen, aptFull) == int(kToggle);
    })) << "Show Controls added no transport buttons below the focused toggle";
    // Pause, Stop, Previous, Next: Next lies below the column's fold.
    for (int i = 0; i < 4; ++i)
        Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("next-focused", [&](const SScreenImage& screen) {
        const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
        return aptButtons.size() == aptFull.size() && FocusedButton(screen, aptButtons) == int(aptButtons.size()) - 1;
    })) << "the column did not scroll to show the focused button at its foot";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Button 'Next'")) << "Enter did not press the Next button";
    EXPECT_TRUE(WaitForScreen("next-song", [](const SScreenImage& screen) { return OnlyRowStandsOut(screen, 1); }))
        << "Next did not play the second song";
}

} // namespace
