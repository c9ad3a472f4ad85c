// The full-screen interface's showroom as a user meets it: Audio's views along the bottom end
// with "Showroom", and focusing it shows the songs as a 3D wall of their albums, each tile with
// its album's picture, drawn by Mesa's software renderer where the list stood. Up twice from the
// views reaches the wall; Up selects the first album, Enter turns its card over and Enter again
// plays the album.

#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kShowroomAlbums = 2;
constexpr int kShowroomSongsPerAlbum = 3;
// One colour each, far from the skin's blues and the wall's greys.
constexpr uint32_t kShowroomColours[kShowroomAlbums] = {0xE02020, 0x20C040};
constexpr int kShowroomPictureSide = 64;

std::string ShowroomSongBytes(int nAlbum, int nSong)
{
    return Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(nAlbum) + "-" + std::to_string(nSong)) +
                     Id3v2TextFrame("TPE1", "Room Artist") +
                     Id3v2TextFrame("TALB", "Room Album " + std::to_string(nAlbum)) +
                     Id3v2CoverFrame(SolidBmpBytes(kShowroomColours[nAlbum], kShowroomPictureSide))) +
           MpegFrames(2);
}

class DesktopDivantaShowroomTest : public CDesktopTest {
protected:
    // The menus' part of the screen, left of the side menu and above the rollers.
    static RECT ViewPart(const SScreenImage& screen)
    {
        return RECT{0, 0, screen.nWidth * 7 / 10, screen.nHeight * 7 / 10};
    }
    static bool IsTile(const RECT& rc) { return rc.right - rc.left >= 16 && rc.bottom - rc.top >= 16; }
};

TEST_F(DesktopDivantaShowroomTest, TheShowroomShowsTheAlbumsAsAWallWhoseCardPlaysOne)
{
    const fs::path music = HomePath() / "music";
    for (int a = 0; a < kShowroomAlbums; ++a) {
        const fs::path folder = music / ("Room Album " + std::to_string(a));
        fs::create_directories(folder);
        for (int i = 0; i < kShowroomSongsPerAlbum; ++i)
            std::ofstream(folder / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary) << ShowroomSongBytes(a, i);
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";

    // Home, then Down from the last root entry into the root roller and Enter on its Audio: the
    // level opens with the focus on its views.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"));
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 2 entries"));
    ASSERT_TRUE(WaitForScreen("views", DivantaViewRollerHasFocus)) << "the level did not open on its views";

    // Album, Artist, Genre, Showroom.
    nMark = ProgramLogMark();
    for (int i = 0; i < 3; ++i)
        Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Showroom 'Library\\Audio\\Showroom' shows 6 files"))
        << "the view roller did not reach the showroom";
    RECT rcFirst{}, rcSecond{};
    EXPECT_TRUE(WaitForScreen("wall", [&](const SScreenImage& screen) {
        rcFirst = ColourBox(screen, ViewPart(screen), kShowroomColours[0]);
        rcSecond = ColourBox(screen, ViewPart(screen), kShowroomColours[1]);
        return IsTile(rcFirst) && IsTile(rcSecond) && rcFirst.bottom <= rcSecond.top;
    })) << "the showroom did not show the two albums' tiles one above the other";
    // The wall's black stands where the list stood, its tiles in the middle of it.
    const SScreenImage wall = Desktop().Capture();
    const RECT rcBlack = ColourBox(wall, ViewPart(wall), 0x000000, 8);
    const int nTilesMiddle = int(rcFirst.left + rcFirst.right) / 2;
    EXPECT_NEAR(int(rcBlack.left + rcBlack.right) / 2, nTilesMiddle, int(rcBlack.right - rcBlack.left) / 10)
        << "the tiles do not stand in the middle of the wall";

    // The wall starts on its second tile, which stands out grown. Up past the player controls
    // into the wall, and Up again selects the first album, which grows in its turn.
    EXPECT_GT(rcSecond.right - rcSecond.left, (rcFirst.right - rcFirst.left) * 3 / 2)
        << "the second album's tile is not the selected one";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("wall-focused", [](const SScreenImage& screen) {
        return !DivantaPlayerControlHasFocus(screen) && !DivantaViewRollerHasFocus(screen);
    })) << "Up from the player controls did not leave them";
    Desktop().PressKey("Up");
    EXPECT_TRUE(WaitForScreen("first", [&](const SScreenImage& screen) {
        const RECT rcNow = ColourBox(screen, ViewPart(screen), kShowroomColours[0]);
        return rcNow.right - rcNow.left > (rcFirst.right - rcFirst.left) * 3 / 2 &&
               !DivantaPlayerControlHasFocus(screen);
    })) << "Up in the wall did not select the first album";

    // Enter turns its card over; Enter on the card's first row, "Play All", plays the album.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CDXCarouselMesh::ShowCard\t'Room Artist - Room Album 0'"))
        << "Enter opened no card of the first album";
    EXPECT_TRUE(WaitForScreen("card", [&](const SScreenImage& screen) {
        // The card is white with the album's red faint over it.
        const RECT rcCard = ColourBox(screen, ViewPart(screen), 0xFBE5E5, 12);
        return rcCard.right - rcCard.left >= 100 && rcCard.bottom - rcCard.top >= 100;
    })) << "the card did not show";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Room Album 0/Song 0.mp3'")) << "\"Play All\" did not play the album";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded"));
}

} // namespace
