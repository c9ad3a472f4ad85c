// The full-screen interface's popup menus and status strip as a user meets them: on an album's
// file level the strip under the rows describes the highlighted song, and moving the highlight
// describes the next one; while a song plays, the navigation roller's "Player..." opens the
// controls' popup menu, drawn in the skin's menu style (its wine-red back), which closes on
// "Cancel".

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMenusSongs = 3;

// The skin's menu back, seen between the menu's items and round its edge.
bool IsMenuBackPixel(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r >= 100 && r <= 140 && g <= 40 && b >= 30 && b <= 70;
}

// The list text colour of the skin (D8E8F0) and what anti-aliasing leaves of it.
bool IsListTextPixel(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r >= 170 && g >= 190 && b >= 200;
}

class DesktopDivantaMenusTest : public CDesktopTest {};

TEST_F(DesktopDivantaMenusTest, TheStatusStripFollowsTheSongsAndTheControlsMenuWearsTheSkinAndCancels)
{
    const fs::path album = HomePath() / "music" / "Album 0";
    fs::create_directories(album);
    for (int i = 0; i < kMenusSongs; ++i)
        std::ofstream(album / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) + Id3v2TextFrame("TPE1", "Strip Artist") +
                         Id3v2TextFrame("TALB", "Album 0") + Id3v2TextFrame("TRCK", std::to_string(i + 1)) +
                         Id3v2TextFrame("TYER", std::to_string(2001 + i)))
            << MpegFrames(2000);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", album.parent_path().string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));

    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    // A song plays; then into the album's songs: Audio, past the view roller and the player
    // controls to the album.
    size_t nMark = ProgramLogMark();
    const pid_t nPlay = StartProgram({"/Play", (album / "Song 2.mp3").string()});
    EXPECT_EQ(0, ProgramExitCode(nPlay));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the song did not start";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 1 entries"));
    ASSERT_TRUE(WaitForScreen("views-focused", DivantaViewRollerHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("album", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && !DivantaPlayerControlHasFocus(screen);
    }));
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");

    // The strip across the screen above the player controls describes the first song, then the
    // second.
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "2001 | Rating")) << "the first song's status lines were not given";
    EXPECT_TRUE(WaitForScreen("status-first", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 61, 75, 68, IsListTextPixel) >= 150;
    })) << "the status strip shows no text";
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "2002 | Rating"))
        << "moving the highlight did not describe the next song";
    EXPECT_TRUE(WaitForScreen("status-second", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 61, 75, 68, IsListTextPixel) >= 150;
    }));

    // While a song plays the level's options end in "Player...", the popup of the controls:
    // down past the player controls into the navigation roller, then into its options.
    ASSERT_FALSE(CountDivantaPixels(SettledScreen(), 0, 0, 100, 100, IsMenuBackPixel) > 0)
        << "the wine-red of the menu back shows before any menu opens";
    nMark = ProgramLogMark();
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "2003 | Rating"));
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForScreen("player-controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Down");
    ASSERT_TRUE(
        WaitForScreen("roller", [](const SScreenImage& screen) { return !DivantaPlayerControlHasFocus(screen); }));
    // Right twice from the level's place to its options ("More", before "Playing Now"), which
    // open their own roller; then one step at a time along it to its last entry, so that no step
    // passes the end and wraps.
    for (int i = 0; i < 2; ++i)
        Desktop().PressKey("Right");
    Desktop().PressKey("Return");
    (void)SettledScreen();
    bool bOnPlayer = false;
    for (int i = 0; i < 40 && !bOnPlayer; ++i) {
        nMark = ProgramLogMark();
        Desktop().PressKey("Right");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Roller entry '")) << "step " << i << " moved no roller";
        bOnPlayer = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark).find("Roller entry 'Player...'") !=
                    std::string::npos;
    }
    ASSERT_TRUE(bOnPlayer) << "the options roller has no \"Player...\" entry";
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("controls-menu", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 0, 100, 100, IsMenuBackPixel) >= 400;
    })) << "the controls menu is not drawn on the skin's menu back";

    // Cancel, the menu's last item, closes it.
    nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Menu closed, 'Cancel' chosen"));
    EXPECT_TRUE(WaitForScreen("menu-closed", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 0, 100, 100, IsMenuBackPixel) == 0;
    })) << "the controls menu stayed on the screen";
}

} // namespace
