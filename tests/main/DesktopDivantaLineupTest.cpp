// The full-screen interface's lineup style as a user meets it: Views twice at the Audio level
// turns its albums to the lineup, rows with preview strips; back home and into Audio again, Up
// walks from the view roller through the player controls into the albums and round from the
// first to the last. Its songs stand beside their details; Right goes into the details, and
// Backspace out of them goes back to the albums.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLineupSongs = 10;

class DesktopDivantaLineupTest : public CDesktopTest {
protected:
    // The details' row text, the list's text colour a little dimmed.
    static bool IsRowTextPixel(uint32_t nPixel)
    {
        return (nPixel >> 16 & 0xFF) >= 120 && (nPixel >> 8 & 0xFF) >= 130 && (nPixel & 0xFF) >= 130;
    }
    // The details' dark grey slab of a song without a picture.
    static bool IsSlabPixel(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return std::abs(r - 0x40) < 8 && std::abs(g - 0x40) < 8 && std::abs(b - 0x40) < 8;
    }
};

TEST_F(DesktopDivantaLineupTest, TheLineupStaysAndUpWalksThroughItsAlbumsAndBackspaceLeavesTheSongsDetails)
{
    const fs::path music = HomePath() / "music";
    for (int i = 0; i < kLineupSongs; ++i) {
        const fs::path album = music / ("Album " + std::to_string(i / 2));
        fs::create_directories(album);
        std::ofstream(album / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary) << TaggedMp3Bytes(
            "Song " + std::to_string(i), "Artist " + std::to_string(i / 4), "Album " + std::to_string(i / 2));
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaMenuEntryLit(screen);
    })) << "the interface did not show its root entries";

    // The root roller's first entry, Audio, opens with the focus in the view roller.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"))
        << "Down did not reach the root roller";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album'")) << "Enter did not open Audio";
    // Views is the second button, under Back.
    POINT ptViews{0, -1};
    ASSERT_TRUE(WaitForScreen("audio", [&](const SScreenImage& screen) {
        const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
        ptViews = aptButtons.size() >= 2 ? aptButtons[1] : POINT{0, -1};
        return DivantaViewRollerHasFocus(screen) && ptViews.y >= 0;
    })) << "the Audio level did not show its buttons";
    // Views twice, each time taking the display modes' toggle: tiles, rows, the lineup.
    for (int nMode : {1, 2}) {
        // The first time a click once the level holds still, then Enter: the focus stays on Views.
        (void)SettledScreen();
        nMark = ProgramLogMark();
        if (nMode == 1)
            Desktop().Click(ptViews.x, ptViews.y);
        else
            Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "choices, \"Toggle Thumbnails/Details/Lineup\" chosen first"))
            << "Views did not offer the display modes";
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The level's display mode is " + std::to_string(nMode)));
    }

    // Home, which keeps its list where it was (on Exit, after End), and into Audio again, its
    // albums now in the lineup; Up three times.
    Desktop().PressKey("BackSpace");
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("Home");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album'")) << "Enter did not open Audio again";
    ASSERT_TRUE(WaitForScreen("lineup", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaViewRollerHasFocus(screen);
    })) << "the lineup's level did not open with the focus in the view roller";
    // Up: from the view roller to the player controls, into the albums, and round from the
    // first album to the last.
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaPlayerControlHasFocus(screen);
    })) << "Up from the view roller did not reach the player controls";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("albums", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaMenuEntryLit(screen) && !DivantaPlayerControlHasFocus(screen);
    })) << "Up from the player controls did not reach the lineup's albums";
    Desktop().PressKey("Up");
    (void)SettledScreen();
    EXPECT_TRUE(WaitForScreen("last-album", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaMenuEntryLit(screen);
    })) << "Up from the first album left the lineup";

    // The last album's songs stand beside their details; Backspace leaves them for the albums.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 8")) << "Enter did not open the last album's songs";
    (void)SettledScreen();
    // Right into the details: they open out, their slab shrinks to the top and their rows (the
    // artist and the album) show below the file menu.
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForScreen("details", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && CountDivantaPixels(screen, 30, 33, 60, 45, IsSlabPixel) == 0 &&
               CountDivantaPixels(screen, 30, 38, 60, 52, IsRowTextPixel) >= 150;
    })) << "Right did not take the focus into the song's details";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("BackSpace");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 5 entries"))
        << "BackSpace did not go back to the albums";
    EXPECT_TRUE(WaitForScreen("albums-again", [](const SScreenImage& screen) {
        return DivantaScreenLit(screen) && DivantaMenuEntryLit(screen);
    })) << "the albums did not show again";
    // Back stands on the album it left: Enter opens the last album again.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 8")) << "Back lost the album the user was on";
}

} // namespace
