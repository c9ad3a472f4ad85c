// The full-screen interface's library levels as a user meets them: the first start installs the
// interface's own view tree beside the library; at home the root roller under the list takes the
// focus and Enter on its Audio opens the albums, which the stock tree's first view gives, with
// the focus in the view roller; Up twice reaches the albums. From the navigation roller along the
// bottom the view roller offers the views beside it, and focusing "Artist" shows the artists at
// once, without Enter. The Views button asks how to view the media: the list styles first, then
// the views beside the one shown. Home's Playlists lists the library's playlists, and a
// playlist opens on its songs in its own order.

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

constexpr int kViewsSongsPerAlbum = 4;
struct SViewsAlbum {
    const char* pszAlbum;
    const char* pszArtist;
};
constexpr SViewsAlbum kViewsAlbums[] = {
    {"Amber Fields", "Ann Vale"}, {"Blue Hour", "Ann Vale"}, {"Cold Rain", "Ann Vale"},
    {"Deep Water", "Bo Lind"},    {"Echo Lake", "Bo Lind"},
};

class DesktopDivantaViewsTest : public CDesktopTest {
protected:
    void ImportAlbums()
    {
        const fs::path music = HomePath() / "music";
        int nSong = 0;
        for (const SViewsAlbum& album : kViewsAlbums) {
            fs::create_directories(music / album.pszAlbum);
            for (int i = 0; i < kViewsSongsPerAlbum; ++i, ++nSong) {
                const std::string strTitle = "Song " + std::to_string(nSong);
                std::ofstream(music / album.pszAlbum / (strTitle + ".mp3"), std::ios::binary)
                    << TaggedMp3Bytes(strTitle, album.pszArtist, album.pszAlbum);
            }
        }
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    }
    // The skin's list picture at 90 %, plain.
    static bool IsPlainRowPixel(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100;
    }
    // Its selected half.
    static bool IsLitRowPixel(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180;
    }
    // Rows or tiles of the menus (the left 60 %, above the rollers), drawn plain or selected.
    static size_t MenuRows(const SScreenImage& screen, bool bLit = false)
    {
        size_t nRows = 0;
        bool bInRow = false;
        for (int y = 0; y < screen.nHeight * 7 / 10; ++y) {
            int nCount = 0;
            for (int x = 0; x < screen.nWidth * 6 / 10; ++x)
                nCount += (bLit ? IsLitRowPixel(screen.At(x, y)) : IsPlainRowPixel(screen.At(x, y))) ? 1 : 0;
            const bool bRow = nCount >= screen.nWidth * 3 / 10;
            nRows += bRow && !bInRow ? 1 : 0;
            bInRow = bRow;
        }
        return nRows;
    }
    // Pale pixels of a tile's picture: the upper half of the menus' part, above the captions.
    static int NotePixels(const SScreenImage& screen)
    {
        int nPale = 0;
        for (int y = screen.nHeight / 8; y < screen.nHeight / 2; ++y)
            for (int x = 0; x < screen.nWidth * 6 / 10; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                nPale += (nPixel >> 16 & 0xFF) >= 170 && (nPixel >> 8 & 0xFF) >= 190 && (nPixel & 0xFF) >= 200 ? 1 : 0;
            }
        return nPale;
    }
    fs::path FindViewTreeFile() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(HomePath()))
            if (entry.path().filename() == "browser (divanta).zrd")
                return entry.path();
        return {};
    }
};

TEST_F(DesktopDivantaViewsTest, TheRootRollerOpensTheAlbumsOfTheInstalledViewTreeAndTheViewRollerShowsTheArtists)
{
    ImportAlbums();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    // Home's entries are tiles, the first one selected (lit round the skin's folder picture).
    EXPECT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    const fs::path tree = FindViewTreeFile();
    EXPECT_FALSE(tree.empty()) << "the first start did not install the view tree";
    EXPECT_GT(tree.empty() ? 0 : fs::file_size(tree), 32U);

    // Down from the last root entry reaches the root roller; Enter on its first entry, Audio.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"))
        << "Down did not reach the root roller";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 5 entries"))
        << "Enter on the root roller's Audio did not open the albums of the stock view";
    // The level opens on its views: the view roller at the bottom right has the focus, and the
    // albums' tiles stand in place of the root entries', drawn plain, their pictures the audio
    // placeholder's pale note above the captions (the songs have no covers).
    ASSERT_TRUE(WaitForScreen("views-focused", [](const SScreenImage& screen) {
        return DivantaViewRollerHasFocus(screen) && MenuRows(screen, false) == 1 && MenuRows(screen, true) == 0 &&
               NotePixels(screen) >= 100;
    })) << "the albums' level did not open with the focus in the view roller";

    // Up from the views to the player controls right above them, and Up again into the albums,
    // the first one selected.
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", [](const SScreenImage& screen) {
        return DivantaPlayerControlHasFocus(screen) && !DivantaViewRollerHasFocus(screen);
    })) << "Up from the view roller did not reach the player controls";
    Desktop().PressKey("Up");
    EXPECT_TRUE(WaitForScreen("albums", [](const SScreenImage& screen) {
        return MenuRows(screen, true) == 1 && NotePixels(screen) >= 100 && !DivantaPlayerControlHasFocus(screen);
    })) << "Up from the player controls did not reach the albums' tiles";

    // Down from the last album past the player controls into the navigation roller, whose
    // focused entry is the view; Enter opens the view roller ("Back", a blank, "Album",
    // "Artist", "Genre").
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    Desktop().PressKey("Down");
    nMark = ProgramLogMark();
    for (const char* pszKey : {"Return", "Right", "Right"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Artist' shows 2 entries"))
        << "focusing Artist in the view roller did not show the artists";
    // The first artist's tile, drawn plain while the view roller has the focus.
    EXPECT_TRUE(WaitForScreen("artists", [](const SScreenImage& screen) { return MenuRows(screen, false) == 1; }))
        << "the level does not show the artists";

    // Up twice into the artists, and Left off the first one opens the view roller again.
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("artist-controls", DivantaPlayerControlHasFocus))
        << "Up from the view roller did not reach the player controls";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("artists-focused", [](const SScreenImage& screen) {
        return MenuRows(screen, true) == 1;
    })) << "Up from the player controls did not reach the artists";
    Desktop().PressKey("Left");
    EXPECT_TRUE(WaitForScreen("views-again", [](const SScreenImage& screen) {
        return DivantaViewRollerHasFocus(screen) && MenuRows(screen, true) == 0 && MenuRows(screen, false) == 1;
    })) << "Left off the first artist did not open the view roller";
}

TEST_F(DesktopDivantaViewsTest, TheViewsButtonOffersTheStylesThenTheViewsBesideTheOneShown)
{
    ImportAlbums();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"));
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album' shows 5 entries"));
    // Views is the second button, under Back.
    POINT ptViews{0, -1};
    ASSERT_TRUE(WaitForScreen("buttons", [&](const SScreenImage& screen) {
        const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
        ptViews = aptButtons.size() >= 2 ? aptButtons[1] : POINT{0, -1};
        return DivantaViewRollerHasFocus(screen) && ptViews.y >= 0;
    })) << "the Audio level did not show its buttons";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(ptViews.x, ptViews.y);
    // The styles, Album, Artist, Genre, Showroom and Cancel.
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "offers 6 choices, \"Toggle Thumbnails/Details/Lineup\" chosen first"))
        << "Views did not offer the styles and the views";
    (void)SettledScreen();
    nMark = ProgramLogMark();
    for (const char* pszKey : {"Down", "Down", "Return"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Artist' shows 2 entries"))
        << "choosing Artist did not show the artists";
}

TEST_F(DesktopDivantaViewsTest, HomesPlaylistsOpenAPlaylistOnItsSongsInItsOwnOrder)
{
    ImportAlbums();
    // A playlist file beside the songs is imported as a playlist: the fourth song, then the first.
    const fs::path music = HomePath() / "music";
    std::ofstream(music / "mix.m3u") << "Amber Fields/Song 3.mp3\nAmber Fields/Song 0.mp3\n";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    // Home's column: Audio, Images, Video, Television, Drives & Devices, Search, Playing Now,
    // Playlists, Exit. A busy machine draws home's list before its buttons.
    constexpr size_t kPlaylistsButton = 7;
    std::vector<POINT> aptButtons;
    ASSERT_TRUE(WaitForScreen("home", [&](const SScreenImage& screen) {
        aptButtons = DivantaButtonCentres(screen);
        return DivantaMenuEntryLit(screen) && aptButtons.size() == 9;
    })) << "the interface did not show its root entries with their column of buttons";
    (void)SettledScreen();
    size_t nMark = ProgramLogMark();
    Desktop().Click(aptButtons[kPlaylistsButton].x, aptButtons[kPlaylistsButton].y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Playlists' shows"));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The preview of 'Imported Playlists' shows 1 files"))
        << "the Playlists level does not start at the imported playlists' group";
    (void)SettledScreen();
    // Into the group, which holds one playlist alone: it is passed over, and the playlist opens
    // on its songs.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 3")) << "the playlist did not open on its first song";
}

} // namespace
