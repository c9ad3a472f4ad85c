// The library view's modes as a user meets them: the menu of Audio in the tree offers the 3D
// mode under "View As" > "More" > "3D", which shows the view's albums as a wall of tiles with
// their pictures; a click on a tile turns its card over and Enter on "Play All" plays the album.
// "View As" > "Artist Thumbnails" lists the artists as stacks of their files' pictures, fanned
// out for an artist with several albums, each stack named and counted below its picture.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWallAlbums = 2;
constexpr int kWallSongsPerAlbum = 10;
// The albums' pictures: one colour each, far from the wall's greys and the black around it.
constexpr uint32_t kWallAlbumColours[kWallAlbums] = {0xE02020, 0x2040E0};
constexpr int kWallPictureSide = 64;
constexpr unsigned kWallWheelUp = 4;
// The card's white with the first album's red at 30 of 255 over it.
constexpr uint32_t kWallCardTint = 0xFBE5E5;

// A small song of the album with the album's picture inside its tag.
std::string WallSongBytes(int nAlbum, int nSong)
{
    return Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(nAlbum) + "-" + std::to_string(nSong)) +
                     Id3v2TextFrame("TPE1", "Wall Artist") + Id3v2TextFrame("TALB", "Album " + std::to_string(nAlbum)) +
                     Id3v2CoverFrame(SolidBmpBytes(kWallAlbumColours[nAlbum], kWallPictureSide))) +
           MpegFrames(2);
}

constexpr int kStackSongsPerAlbum = 3;
constexpr int kStackCoverSide = 64;
// Two albums of the first artist and one of the second, each picture one colour far from the
// list's greys and from each other.
struct SStackAlbum {
    const char* pszArtist;
    const char* pszAlbum;
    uint32_t nColour;
};
constexpr SStackAlbum kStackAlbums[] = {
    {"Fanned Artist", "Red Album", 0xE02020},
    {"Fanned Artist", "Blue Album", 0x2040E0},
    {"Single Artist", "Green Album", 0x20C040},
};

std::string StackSongBytes(const SStackAlbum& album, int nSong)
{
    return Id3v23Tag(Id3v2TextFrame("TIT2", std::string(album.pszAlbum) + " " + std::to_string(nSong)) +
                     Id3v2TextFrame("TPE1", album.pszArtist) + Id3v2TextFrame("TALB", album.pszAlbum) +
                     Id3v2CoverFrame(SolidBmpBytes(album.nColour, kStackCoverSide))) +
           MpegFrames(2);
}

class DesktopWallTest : public CDesktopTest {
protected:
    // Opens a menu or submenu with a click at the point and waits for it on the screen right
    // of nLeft (a submenu opens right of its item, which lights up left of it).
    // The box of the menu the click opened is kept in *prcMenu.
    bool ClickForMenu(const std::string& strName, POINT pt, unsigned nButton, int nLeft, SIZE szMin,
                      RECT* prcMenu = nullptr)
    {
        const SScreenImage before = SettledScreen();
        Desktop().Click(int(pt.x), int(pt.y), nButton);
        // The new menu is the largest patch of change there (a links bar may fill in meanwhile).
        const RECT rcRight{nLeft, 0, kDesktopWidth, kDesktopHeight};
        return WaitForScreen(strName, [&](const SScreenImage& now) {
            const RECT rcBox = FindLargestScreenChange(before, now, rcRight).rcBox;
            if (prcMenu)
                *prcMenu = rcBox;
            return rcBox.right - rcBox.left >= szMin.cx && rcBox.bottom - rcBox.top >= szMin.cy;
        });
    }

    // The music imported, played into nothing, and the program on the desktop.
    bool ImportAndStart(const fs::path& music)
    {
        if (ProgramExitCode(StartProgram({"/SilentImport", music.string()})) != 0)
            return false;
        {
            CSettingsKey key;
            if (!OpenSettingsKey(u"Playback Engine", key, kSettingsCreate) ||
                !key.WriteString(u"Audio Output", u"fakesink"))
                return false;
        }
        CloseSettingsRegistry();
        return StartOnDesktop();
    }

    // The tree's Audio clicked and its menu's "View As" opened; its box in rcViewAs.
    bool OpenViewAs(POINT& ptAudio, RECT& rcViewAs)
    {
        ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        Desktop().Click(ptAudio.x, ptAudio.y);
        // Each submenu opens right of its parent, as wide as its entries' names.
        return ClickForMenu("audio-menu", ptAudio, 3, ptAudio.x, kMenuSize) &&
               ClickForMenu("view-as", {ptAudio.x + 40, ptAudio.y + 223}, 1, ptAudio.x + 192, {80, 40}, &rcViewAs);
    }
};

TEST_F(DesktopWallTest, TheThreeDModeShowsTheAlbumsAsTilesAndTheCardPlaysOne)
{
    const fs::path music = HomePath() / "music";
    for (int a = 0; a < kWallAlbums; ++a) {
        fs::create_directories(music / ("Album " + std::to_string(a)));
        for (int i = 0; i < kWallSongsPerAlbum; ++i)
            std::ofstream(music / ("Album " + std::to_string(a)) / ("Song " + std::to_string(i) + ".mp3"),
                          std::ios::binary)
                << WallSongBytes(a, i);
    }
    ASSERT_TRUE(ImportAndStart(music));

    // The tree's Audio, its menu's "View As", "More" and "3D".
    POINT ptAudio{};
    RECT rcViewAs{};
    ASSERT_TRUE(OpenViewAs(ptAudio, rcViewAs));
    RECT rcMore{};
    ASSERT_TRUE(ClickForMenu("more", {ptAudio.x + 219, ptAudio.y + 242}, 1, rcViewAs.right, {80, 30}, &rcMore));
    Desktop().Click(int(rcMore.left) + 18, ptAudio.y + 278);

    // Two tiles, each with its album's picture, on the wall's black (the grouped list before it
    // shows the albums' covers one above the other too).
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const RECT rcWall{rcTree.right, MainWindow().top + 130, MainWindow().right, MainWindow().bottom - 30};
    RECT rcFirst{};
    EXPECT_TRUE(WaitForScreen("wall", [&](const SScreenImage& screen) {
        if (screen.ShareOfColour(rcWall, 0x000000) < 0.5)
            return false;
        rcFirst = ColourBox(screen, rcWall, kWallAlbumColours[0]);
        const RECT rcSecond = ColourBox(screen, rcWall, kWallAlbumColours[1]);
        const auto Tile = [](const RECT& rc) { return rc.right - rc.left >= 16 && rc.bottom - rc.top >= 16; };
        return Tile(rcFirst) && Tile(rcSecond) && rcFirst.bottom <= rcSecond.top;
    })) << "the 3D mode did not show the two albums' tiles with their pictures";
    ASSERT_GT(rcFirst.right, rcFirst.left);

    // The wheel zooms in: the tiles come nearer and stay there.
    const int nFarWidth = int(rcFirst.right - rcFirst.left);
    Desktop().Click(int(rcWall.left + rcWall.right) / 2, int(rcWall.bottom) - 20, kWallWheelUp);
    RECT rcLast{};
    EXPECT_TRUE(WaitForScreen("zoomed", [&](const SScreenImage& screen) {
        const RECT rcNow = ColourBox(screen, rcWall, kWallAlbumColours[0]);
        const bool bSettled = rcNow.left == rcLast.left && rcNow.top == rcLast.top && rcNow.right == rcLast.right &&
                              rcNow.bottom == rcLast.bottom;
        rcLast = rcNow;
        return bSettled && rcNow.right - rcNow.left > nFarWidth + 4;
    })) << "the wheel did not zoom in";
    rcFirst = rcLast;

    // A click on the first album's tile turns its card over; Enter on "Play All" plays it.
    size_t nMark = ProgramLogMark();
    Desktop().Click(int(rcFirst.left + rcFirst.right) / 2, int(rcFirst.top + rcFirst.bottom) / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CDXCarouselMesh::ShowCard")) << "the click opened no card";
    // The card turns over to the front: the album's picture faint behind its rows.
    EXPECT_TRUE(WaitForScreen("card", [&](const SScreenImage& screen) {
        const RECT rcCard = ColourBox(screen, rcWall, kWallCardTint);
        return rcCard.right - rcCard.left >= 200 && rcCard.bottom - rcCard.top >= 200;
    })) << "the card did not show";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Album 0/Song 0.mp3'")) << "\"Play All\" did not play the album";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded"));
}

TEST_F(DesktopWallTest, TheArtistListShowsEachArtistAsAStackOfItsAlbumsPictures)
{
    const fs::path music = HomePath() / "music";
    for (const SStackAlbum& album : kStackAlbums) {
        fs::create_directories(music / album.pszAlbum);
        for (int i = 0; i < kStackSongsPerAlbum; ++i)
            std::ofstream(music / album.pszAlbum / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
                << StackSongBytes(album, i);
    }
    ASSERT_TRUE(ImportAndStart(music));

    POINT ptAudio{};
    RECT rcViewAs{};
    ASSERT_TRUE(OpenViewAs(ptAudio, rcViewAs));
    // "Artist Thumbnails", the third entry.
    Desktop().Click(int(rcViewAs.left) + 40, ptAudio.y + 260);

    // The first artist's stack shows both albums' pictures fanned out, one over the other; the
    // second artist's stack beside it shows its one album.
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const RECT rcList{rcTree.right, MainWindow().top + 100, MainWindow().right, MainWindow().top + 400};
    RECT rcRed{}, rcBlue{}, rcGreen{};
    EXPECT_TRUE(WaitForScreen("stacks", [&](const SScreenImage& screen) {
        // The picture below is drawn translucent over the list's back.
        rcRed = ColourBox(screen, rcList, kStackAlbums[0].nColour, 72);
        rcBlue = ColourBox(screen, rcList, kStackAlbums[1].nColour);
        rcGreen = ColourBox(screen, rcList, kStackAlbums[2].nColour);
        const auto Shown = [](const RECT& rc) { return rc.right - rc.left >= 32 && rc.bottom - rc.top >= 32; };
        return Shown(rcRed) && Shown(rcBlue) && Shown(rcGreen);
    })) << "the artists are not shown as stacks of their albums' pictures";
    const RECT rcFanned{std::min(rcRed.left, rcBlue.left), std::min(rcRed.top, rcBlue.top),
                        std::max(rcRed.right, rcBlue.right), std::max(rcRed.bottom, rcBlue.bottom)};
    EXPECT_LT(std::max(rcRed.left, rcBlue.left), std::min(rcRed.right, rcBlue.right))
        << "the first artist's two pictures are not one stack";
    EXPECT_NE(rcRed.top, rcBlue.top) << "the pictures are not fanned out";
    EXPECT_LE(rcFanned.right, rcGreen.left) << "the second artist's stack is not beside the first";
    EXPECT_LT(std::abs(int(rcGreen.top + rcGreen.bottom) - int(rcFanned.top + rcFanned.bottom)), 40)
        << "the stacks are not on one row";

    // Below each picture: the name and the number of files, dark text on the list's light back.
    const SScreenImage screen = SettledScreen();
    const RECT rcText{rcFanned.left - 20, rcFanned.bottom + 2, rcGreen.right + 20, rcFanned.bottom + 46};
    int nDark = 0;
    for (int y = int(rcText.top); y < int(rcText.bottom); ++y)
        for (int x = int(rcText.left); x < int(rcText.right); ++x)
            nDark += (screen.At(x, y) & 0xFF) < 100 && (screen.At(x, y) >> 8 & 0xFF) < 100 ? 1 : 0;
    EXPECT_GT(nDark, 200) << "no names under the stacks";
}

} // namespace
