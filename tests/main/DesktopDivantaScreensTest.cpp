// Theater View's screens drawn as a user looks at them: home's tiles show the skin's folder and
// every section's button its whole name; in the lineup the opened album tells what it holds, and
// a row scrolled half out of the list keeps its preview inside the list, off the player controls
// and the title; a song's square
// cover stands square beside its album's songs; and the on-screen keyboard's key that chooses
// a keyboard asks which one in a message box and lays that one out.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/folders/Folders.h"

namespace fs = std::filesystem;

namespace {

// Far from the skin's blues, purples and teal, one for each album.
constexpr uint32_t kScreensAlbumColours[] = {0x20D040, 0xD020C0, 0x2040D0, 0xD0D020, 0x20D0D0, 0xD04020};
constexpr int kScreensAlbums = 6;

bool IsNearColour(uint32_t nPixel, uint32_t nColour, int nTolerance)
{
    for (int nShift = 0; nShift < 24; nShift += 8)
        if (std::abs(int(nPixel >> nShift & 0xFF) - int(nColour >> nShift & 0xFF)) > nTolerance)
            return false;
    return true;
}

class DesktopDivantaScreensTest : public CDesktopTest {
protected:
    // Two songs to an album, each album's cover a colour of its own; Theater View started.
    void StartWithAlbums()
    {
        const fs::path music = HomePath() / "music";
        for (int i = 0; i < 2 * kScreensAlbums; ++i) {
            const std::string strAlbum = "Album " + std::to_string(i / 2);
            fs::create_directories(music / strAlbum);
            std::ofstream(music / strAlbum / ("Song " + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) + Id3v2TextFrame("TPE1", "Artist") +
                             Id3v2TextFrame("TALB", strAlbum) +
                             Id3v2CoverFrame(SolidBmpBytes(kScreensAlbumColours[i / 2], 64)))
                << MpegFrames(2);
        }
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
        ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
        ASSERT_TRUE(WaitForScreen("home", [](const SScreenImage& screen) {
            return DivantaScreenLit(screen) && DivantaMenuEntryLit(screen);
        })) << "the interface did not show its root entries";
    }
    // Pixels of any album's cover within the rectangle (in percent of the screen).
    static int CoverPixels(const SScreenImage& screen, int nLeft, int nTop, int nRight, int nBottom)
    {
        return CountDivantaPixels(screen, nLeft, nTop, nRight, nBottom, [](uint32_t nPixel) {
            return std::any_of(std::begin(kScreensAlbumColours), std::end(kScreensAlbumColours),
                               [&](uint32_t nColour) { return IsNearColour(nPixel, nColour, 24); });
        });
    }
    // The box of the colour's pixels in the details' part of the screen, right of the songs.
    static RECT DetailsBox(const SScreenImage& screen, uint32_t nColour)
    {
        return ColourBox(screen, RECT{screen.nWidth * 28 / 100, 0, screen.nWidth * 62 / 100, screen.nHeight * 7 / 10},
                         nColour, 24);
    }
};

TEST_F(DesktopDivantaScreensTest, HomesTilesShowTheFolderAndEverySectionsButtonItsWholeName)
{
    StartWithAlbums();
    if (HasFatalFailure())
        return;
    // The selected tile (Audio) shows the skin's folder picture.
    EXPECT_TRUE(WaitForScreen("folder", [](const SScreenImage& screen) {
        return CountDivantaPixels(screen, 0, 14, 58, 75,
                                  [](uint32_t nPixel) { return IsNearColour(nPixel, 0xE8BC58, 16); }) >= 20000;
    })) << "home's tile shows no folder";

    // "Drives & Devices", the fifth button, ends in its last letter, not in the dots of a cut:
    // the rightmost columns of its text stand as tall as a small letter.
    const SScreenImage screen = SettledScreen();
    const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
    ASSERT_GE(aptButtons.size(), 5U);
    const int yCentre = int(aptButtons[4].y);
    const auto IsText = [](uint32_t nPixel) {
        return (nPixel >> 16 & 0xFF) >= 190 && (nPixel >> 8 & 0xFF) >= 200 && (nPixel & 0xFF) >= 200;
    };
    int xLast = -1;
    for (int x = screen.nWidth * 4 / 5; x < screen.nWidth; ++x)
        for (int y = yCentre - 18; y <= yCentre + 18; ++y)
            xLast = IsText(screen.At(x, y)) ? std::max(xLast, x) : xLast;
    ASSERT_GT(xLast, 0) << "the fifth button shows no text";
    int nTallest = 0;
    for (int x = xLast - 3; x <= xLast; ++x) {
        int nRows = 0;
        for (int y = yCentre - 18; y <= yCentre + 18; ++y)
            nRows += IsText(screen.At(x, y)) ? 1 : 0;
        nTallest = std::max(nTallest, nRows);
    }
    EXPECT_GE(nTallest, 10) << "the fifth button's name is cut";
}

TEST_F(DesktopDivantaScreensTest, ALineupRowHalfOutKeepsItsPreviewInTheListAndASquareCoverStandsSquare)
{
    StartWithAlbums();
    if (HasFatalFailure())
        return;
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("End");
    Desktop().PressKey("Down");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The home roller has the focus on 'Audio'"));
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album'")) << "Enter did not open Audio";
    // Views, the second button, twice: tiles, rows, the lineup.
    POINT ptViews{0, -1};
    ASSERT_TRUE(WaitForScreen("audio", [&](const SScreenImage& screen) {
        const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
        ptViews = aptButtons.size() >= 2 ? aptButtons[1] : POINT{0, -1};
        return DivantaViewRollerHasFocus(screen) && ptViews.y >= 0;
    }));
    for (int nMode : {1, 2}) {
        (void)SettledScreen();
        nMark = ProgramLogMark();
        if (nMode == 1)
            Desktop().Click(ptViews.x, ptViews.y);
        else
            Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "choices, \"Toggle Thumbnails/Details/Lineup\" chosen first"));
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The level's display mode is " + std::to_string(nMode)));
    }
    // Home, which keeps its list where it was left, and into Audio again, its albums in the
    // lineup, the focus in the view roller; Up past the player controls into the albums: the
    // first one opens out, the third is left half below the list, over the player controls'
    // row, where its preview must not show.
    Desktop().PressKey("BackSpace");
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("Home");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "View 'Library\\Audio\\Album'")) << "Enter did not open Audio again";
    ASSERT_TRUE(WaitForScreen("lineup", DivantaViewRollerHasFocus));
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus));
    Desktop().PressKey("Up");
    EXPECT_TRUE(WaitForScreen("first-album", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && CoverPixels(screen, 0, 14, 58, 68) >= 20000;
    })) << "the lineup's first album did not open out with its cover";
    const SScreenImage first = SettledScreen();
    EXPECT_EQ(0, CoverPixels(first, 0, 69, 100, 100)) << "a preview stands over the player controls";
    // Its caption's band also tells what it holds ("2 Files (...)"), at its right end.
    EXPECT_GE(CountDivantaPixels(first, 25, 13, 57, 20,
                                 [](uint32_t nPixel) {
                                     return (nPixel >> 16 & 0xFF) >= 190 && (nPixel >> 8 & 0xFF) >= 200 &&
                                            (nPixel & 0xFF) >= 200;
                                 }),
              150)
        << "the opened album does not tell what it holds";

    // Up from the first album to the last: the one above it is half out at the top, over the title.
    Desktop().PressKey("Up");
    EXPECT_TRUE(WaitForScreen("last-album", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) &&
               CountDivantaPixels(screen, 0, 14, 58, 68, [](uint32_t nPixel) {
                   return IsNearColour(nPixel, kScreensAlbumColours[kScreensAlbums - 1], 24);
               }) >= 20000;
    })) << "Up from the first album did not reach the last";
    const SScreenImage last = SettledScreen();
    EXPECT_EQ(0, CoverPixels(last, 0, 0, 100, 13)) << "a preview stands over the title";

    // Its songs: the square cover stands square beside them.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 10")) << "Enter did not open the last album";
    RECT rcCover{};
    EXPECT_TRUE(WaitForScreen("cover", [&](const SScreenImage& screen) {
        rcCover = DetailsBox(screen, kScreensAlbumColours[kScreensAlbums - 1]);
        // In the top half: the album's own preview, lower down, is gone.
        return rcCover.bottom - rcCover.top >= 120 && rcCover.bottom < screen.nHeight / 2;
    })) << "the songs' cover did not show";
    // Once it has glided into its place.
    EXPECT_TRUE(WaitForScreen("cover-settled", [&](const SScreenImage&) {
        const SScreenImage songs = SettledScreen();
        rcCover = DetailsBox(songs, kScreensAlbumColours[kScreensAlbums - 1]);
        return rcCover.bottom > rcCover.top;
    }));
    const double dShape = double(rcCover.right - rcCover.left) /
                          double(std::max<LONG>(1, rcCover.bottom - rcCover.top));
    // The slab is turned a little towards the viewer: a little narrower than high.
    EXPECT_GE(dShape, 0.7) << rcCover.right - rcCover.left << " x " << rcCover.bottom - rcCover.top;
    EXPECT_LE(dShape, 1.1) << rcCover.right - rcCover.left << " x " << rcCover.bottom - rcCover.top;
}

TEST_F(DesktopDivantaScreensTest, TheChooseKeyboardKeyAsksWhichKeyboardInAMessageBoxAndLaysItOut)
{
    // The user's own keyboards: many letters with the choosing key first, and three digits.
    const fs::path custom = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data" / "Custom Resources";
    fs::create_directories(custom);
    std::string strLetters;
    for (char c = 'a'; c <= 'x'; ++c)
        strLetters += std::string("<Key Display=\"") + char(c - 'a' + 'A') + "\" Action=\"Output: " + c + "\"/>";
    std::ofstream(custom / "Keyboards.xml")
        << "<?xml version=\"1.0\"?><Keyboards version=\"1\" Default=\"Letters\"><Keyboard Name=\"Letters\">"
           "<Key Display=\"Keyboards\" Action=\"Action: Choose Keyboard\"/>"
        << strLetters
        << "</Keyboard><Keyboard Name=\"Digits\"><Key Display=\"1\" Action=\"Output: 1\"/>"
           "<Key Display=\"2\" Action=\"Output: 2\"/><Key Display=\"3\" Action=\"Output: 3\"/></Keyboard></Keyboards>";
    StartWithAlbums();
    if (HasFatalFailure())
        return;
    // Home's Search (before Playing Now, Playlists and Exit) opens on the keyboard's first key.
    for (const char* pszKey : {"End", "Up", "Up", "Up", "Return"})
        Desktop().PressKey(pszKey);
    const auto KeyRows = [](const SScreenImage& screen) {
        int nBands = 0;
        bool bIn = false;
        for (int y = 0; y < screen.nHeight * 8 / 10; ++y) {
            int nCount = 0;
            for (int x = screen.nWidth * 65 / 100; x < screen.nWidth * 95 / 100; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
                nCount += r >= 14 && r <= 50 && g >= 45 && g <= 160 && b >= 75 && b <= 180 ? 1 : 0;
            }
            const bool bRow = nCount >= screen.nWidth * 15 / 100;
            nBands += bRow && !bIn ? 1 : 0;
            bIn = bRow;
        }
        return nBands;
    };
    int nLetterRows = 0;
    ASSERT_TRUE(WaitForScreen("letters", [&](const SScreenImage& screen) {
        nLetterRows = KeyRows(screen);
        return nLetterRows >= 3;
    })) << "Search did not open the letters' keyboard";
    (void)SettledScreen();

    // Enter on the choosing key: the keyboards and Cancel in a message box; Down, Enter: Digits.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(
        nMark, "\"Please select the keyboard you would like to use.\" offers 3 choices, \"Letters\" chosen first"))
        << "the key did not ask for the keyboard";
    EXPECT_TRUE(WaitForScreen("question", [&](const SScreenImage& screen) { return KeyRows(screen) != nLetterRows; }))
        << "the question did not show over the keyboard";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    EXPECT_TRUE(
        WaitForProgramLogAfter(nMark, "\"Please select the keyboard you would like to use.\" answered \"Digits\""));
    EXPECT_TRUE(WaitForScreen("digits", [&](const SScreenImage& screen) {
        const int nRows = KeyRows(screen);
        return nRows >= 1 && nRows < nLetterRows;
    })) << "the digits' keyboard was not laid out";
}

} // namespace
