// A long list of the full-screen interface walked as from the sofa, with the keys a remote
// sends: 120 numbered albums and three named ones. The albums' level opens on its views, and Up
// reaches the first album; the numbers sort as numbers; End and Home reach the ends, the page
// keys move a page, a letter jumps to the first album that starts with it, the digits 1 and 0
// reach the ends; Back from an album comes back to it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWalkNumberedAlbums = 120;
constexpr const char* kWalkNamedAlbums[] = {"Blue Hour", "Bright Lights", "Cold Rain"};
constexpr int kWalkAlbums = kWalkNumberedAlbums + 3;

class DesktopDivantaWalkTest : public CDesktopTest {
protected:
    // Dark grey in the bottom strip, where the rollers' entries away from the focus lie over
    // the skin's water: they show it through them, so no grey of their own is drawn there.
    // The amber of a focused navigation button down the right fifth.
    static bool ButtonHasFocus(const SScreenImage& screen)
    {
        return CountDivantaPixels(screen, 80, 0, 100, 75, [](uint32_t nPixel) {
                   const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
                   return r >= 140 && r <= 210 && g >= 80 && g <= 140 && b <= 60;
               }) >= 2000;
    }
    static int DarkGreyStripPixels(const SScreenImage& screen)
    {
        return CountDivantaPixels(screen, 0, 88, 100, 100, [](uint32_t nPixel) {
            const int r = int((nPixel >> 16) & 0xFF), g = int((nPixel >> 8) & 0xFF), b = int(nPixel & 0xFF);
            return std::max({r, g, b}) < 110 && std::max({r, g, b}) - std::min({r, g, b}) < 16;
        });
    }

    // Presses the key and waits until the list reports that it selected the entry.
    bool PressSelects(const std::string& strKey, int nIndex, const std::string& strName)
    {
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey(strKey);
        return WaitForProgramLogAfter(nMark, "The list selects entry " + std::to_string(nIndex) + " of " +
                                                 std::to_string(kWalkAlbums) + ", '" + strName + "'");
    }
};

TEST_F(DesktopDivantaWalkTest, TheRemoteKeysWalkALongListOfAlbums)
{
    const fs::path music = HomePath() / "music";
    std::vector<std::string> astrAlbums;
    for (int i = 0; i < kWalkNumberedAlbums; ++i)
        astrAlbums.push_back("Album " + std::to_string(i));
    astrAlbums.insert(astrAlbums.end(), std::begin(kWalkNamedAlbums), std::end(kWalkNamedAlbums));
    for (const std::string& strAlbum : astrAlbums) {
        fs::create_directories(music / strAlbum);
        std::ofstream(music / strAlbum / "Song.mp3", std::ios::binary) << TaggedMp3Bytes("Song", "Walker", strAlbum);
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    // The pointer rests off the tiles, so that it hovers over none.
    Desktop().MovePointer(kDesktopWidth - 1, 0);
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";

    // End takes the home list to Exit, Down the focus to the home roller on Audio. Down there
    // opens Audio, not what the list has selected: the albums, with the focus in its views; Up
    // passes the player controls into the albums, the first one focused.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"));
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows " + std::to_string(kWalkAlbums) +
                                                  " entries"));
    ASSERT_TRUE(WaitForScreen("views-focused", DivantaViewRollerHasFocus))
        << "the albums' level did not open with the focus in the view roller";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("albums", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && !DivantaViewRollerHasFocus(screen) &&
               !DivantaPlayerControlHasFocus(screen);
    })) << "Up did not reach the albums";
    EXPECT_EQ(0, DarkGreyStripPixels(SettledScreen())) << "the bottom roller's entries are drawn dark grey";
    // Right from the one tile across goes over to the navigation buttons, and Left comes back
    // the way it went, to the list beside them.
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForScreen("buttons", ButtonHasFocus)) << "Right did not reach the navigation buttons";
    Desktop().PressKey("Left");
    EXPECT_TRUE(WaitForScreen("albums-again", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && !ButtonHasFocus(screen) && !DivantaPlayerControlHasFocus(screen);
    })) << "Left from the navigation buttons did not come back to the list";

    // The tiles stand one under the other. Numbers as numbers: Album 2 follows Album 1.
    EXPECT_TRUE(PressSelects("Down", 1, "Album 1"));
    EXPECT_TRUE(PressSelects("End", kWalkAlbums - 1, "Cold Rain"));
    EXPECT_TRUE(PressSelects("Home", 0, "Album 0"));
    // A page forward and back.
    EXPECT_TRUE(PressSelects("Next", 1, "Album 1"));
    EXPECT_TRUE(PressSelects("Next", 2, "Album 2"));
    EXPECT_TRUE(PressSelects("Prior", 1, "Album 1"));
    // A letter; the digits 1 and 0 reach the ends.
    EXPECT_TRUE(PressSelects("b", kWalkNumberedAlbums, "Blue Hour"));
    EXPECT_TRUE(PressSelects("1", 0, "Album 0"));
    EXPECT_TRUE(PressSelects("0", kWalkAlbums - 1, "Cold Rain"));

    // Into the last album and back: its tile is focused again.
    EXPECT_TRUE(PressSelects("b", kWalkNumberedAlbums, "Blue Hour"));
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status lines")) << "Enter did not open the album's songs";
    EXPECT_TRUE(PressSelects("BackSpace", kWalkNumberedAlbums, "Blue Hour")) << "Back lost the album's place";
}

} // namespace
