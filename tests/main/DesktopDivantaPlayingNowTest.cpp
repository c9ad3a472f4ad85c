// The full-screen interface's Playing Now as a user meets it while songs play: its button in
// home's column opens it, and of its rows the playing song's stands out while the
// others stand back; when the first song ends and the next plays, the next one's row stands out
// instead.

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
    const fs::path album = HomePath() / "music" / "Album 0";
    fs::create_directories(album);
    for (int i = 0; i < 3; ++i)
        std::ofstream(album / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Title " + std::to_string(i)) + Id3v2TextFrame("TPE1", "Now Artist") +
                         Id3v2TextFrame("TALB", "Album 0") + Id3v2TextFrame("TRCK", std::to_string(i + 1)))
            << MpegFrames(i == 0 ? kPlayingNowFirstFrames : kPlayingNowFrames);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", album.parent_path().string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", album.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the songs did not start";

    // Home's column: Audio, Images, Video, Television, Drives & Devices, Search, Playing Now,
    // Playlists, Exit.
    constexpr size_t kPlayingNowButton = 6;
    const std::vector<POINT> aptButtons = DivantaButtonCentres(SettledScreen());
    ASSERT_EQ(aptButtons.size(), 9u) << "home does not show its column of buttons";
    const POINT ptPlayingNow = aptButtons[kPlayingNowButton];
    nMark = ProgramLogMark();
    Desktop().Click(ptPlayingNow.x, ptPlayingNow.y);
    EXPECT_TRUE(WaitForScreen("first", [](const SScreenImage& screen) { return OnlyRowStandsOut(screen, 0); }))
        << "the first song's row does not stand out alone";
    EXPECT_TRUE(WaitForScreen(
        "second", [](const SScreenImage& screen) { return OnlyRowStandsOut(screen, 1); }, std::chrono::seconds(40)))
        << "the second song's row did not take over when it began";
}

} // namespace
