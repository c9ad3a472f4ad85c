// The full-screen interface as a user meets it around its menus: a registered full-screen
// plug-in stands at home before Exit, and Enter on it shows the plug-in's screen (the plug-in
// hears that it is visible and where, and shows its own list made through the host, which takes
// the keys) with its buttons in the navigation roller. The Search entry opens a search level
// with the on-screen keyboard; the arrows reach the navigation roller along the bottom, its
// search-field entry opens the roller of fields, and focusing "Album" searches that field at
// once; back on the keyboard, "B" typed with the arrows and Enter leaves only the albums whose
// name holds a "b".

#include <cstdio>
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

constexpr int kSearchSongsPerAlbum = 4;
const char* const kSearchAlbums[] = {"Amber Fields", "Blue Hour", "Cold Rain", "Deep Water", "Echo Lake"};
constexpr char kAlbumSearchFound[] = "Search '[Album]=\"b\"' found 8 files in 2 albums";

struct SSearchRowBand {
    int nTop = -1;
    int nBottom = -1;
};

class DesktopDivantaSearchTest : public CDesktopTest {
protected:
    static std::string ReadFileText(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The file, written by the program, comes to hold the text.
    bool WaitForFileText(const fs::path& path, const std::string& strText)
    {
        return WaitForScreen(
            "plugin", [&](const SScreenImage&) { return ReadFileText(path).find(strText) != std::string::npos; });
    }

    // The skin's list picture at 90 %: its plain half, or its selected half.
    static bool IsListPixel(uint32_t nPixel, bool bSelected)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        if (bSelected)
            return r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180;
        return r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100;
    }

    // Bands of lines across x0..x1 of which at least half the pixels are the list picture's.
    static std::vector<SSearchRowBand> Bands(const SScreenImage& screen, int x0, int x1, int y0, int y1, bool bSelected)
    {
        std::vector<SSearchRowBand> aBands;
        for (int y = y0; y < y1; ++y) {
            int nCount = 0;
            for (int x = x0; x < x1; ++x)
                nCount += IsListPixel(screen.At(x, y), bSelected) ? 1 : 0;
            if (nCount < (x1 - x0) / 2)
                continue;
            if (aBands.empty() || aBands.back().nBottom != y - 1)
                aBands.push_back({y, y});
            aBands.back().nBottom = y;
        }
        return aBands;
    }

    // The menus' rows (the left 60 %), shown plain.
    static size_t ListRows(const SScreenImage& screen)
    {
        return Bands(screen, 0, screen.nWidth * 6 / 10, 0, screen.nHeight * 8 / 10, false).size();
    }

    // The keyboard's rows of keys at the right.
    static size_t KeyRows(const SScreenImage& screen)
    {
        return Bands(screen, screen.nWidth * 65 / 100, screen.nWidth * 95 / 100, 0, screen.nHeight * 8 / 10, false)
            .size();
    }

    // A highlighted entry in the strip along the bottom, at least 60 pixels wide.
    static bool ShowsRollerHighlight(const SScreenImage& screen)
    {
        int nLines = 0;
        for (int y = screen.nHeight * 8 / 10; y < screen.nHeight; ++y) {
            int nCount = 0;
            for (int x = 0; x < screen.nWidth; ++x)
                nCount += IsListPixel(screen.At(x, y), true) ? 1 : 0;
            nLines += nCount >= 60 ? 1 : 0;
        }
        return nLines >= 10;
    }
};

TEST_F(DesktopDivantaSearchTest, APluginAtHomeAndTheSearchFieldRollerAndKeyboardLeavingTheMatchingAlbums)
{
    const fs::path music = HomePath() / "music";
    int nSong = 0;
    for (const char* pszAlbum : kSearchAlbums) {
        fs::create_directories(music / pszAlbum);
        for (int i = 0; i < kSearchSongsPerAlbum; ++i, ++nSong) {
            const std::string strTitle = "Song " + std::to_string(nSong);
            std::ofstream(music / pszAlbum / (strTitle + ".mp3"), std::ios::binary)
                << TaggedMp3Bytes(strTitle, "Artist", pszAlbum);
        }
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Plugins\\Divanta\\Weather", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Path", CWString::FromUtf8(HALVORA_TEST_DIVANTA_ONE)));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    // Home shows its entries as tiles, the first one selected.
    EXPECT_TRUE(WaitForScreen("home", [](const SScreenImage& screen) {
        return !Bands(screen, 0, screen.nWidth * 6 / 10, 0, screen.nHeight * 8 / 10, true).empty();
    })) << "the interface did not show its root entries";

    // The plug-in's entry stands before Exit; Enter shows its screen.
    const fs::path pluginLog = HomePath() / "DivantaPlugin.txt";
    for (const char* pszKey : {"End", "Up", "Return"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForFileText(pluginLog, "Visible Mode=0")) << "Enter on the plug-in's entry did not show it";
    const std::string strHeard = ReadFileText(pluginLog);
    const size_t nShown = strHeard.find("Location=Weather\nVisible Mode=0\nDraw Rectangle=");
    ASSERT_NE(nShown, std::string::npos) << strHeard;
    EXPECT_NE(strHeard.compare(strHeard.find("Draw Rectangle=", nShown), 22, "Draw Rectangle=0,0,0,0"), 0)
        << "the plug-in's screen has no room: " << strHeard;

    // The plug-in's own list, made through the host, shows its tile (the skin's selected list
    // picture) over the plug-in's rectangle; Up past the player controls gives it the keys, and
    // Enter on the tile reaches the plug-in's sink.
    RECT rcPlugin{};
    ASSERT_EQ(4, std::sscanf(strHeard.c_str() + strHeard.find("Draw Rectangle=", nShown), "Draw Rectangle=%d,%d,%d,%d",
                             &rcPlugin.left, &rcPlugin.top, &rcPlugin.right, &rcPlugin.bottom));
    EXPECT_TRUE(WaitForScreen("plugin-list",
                              [&](const SScreenImage& screen) {
                                  const std::vector<SSearchRowBand> aTile = Bands(screen, rcPlugin.left + 8,
                                                                                  rcPlugin.right - 8, rcPlugin.top,
                                                                                  rcPlugin.bottom, true);
                                  return aTile.size() == 1 &&
                                         aTile[0].nBottom - aTile[0].nTop >= (rcPlugin.bottom - rcPlugin.top) / 2;
                              }))
        << "the plug-in's list did not show its tile in " << rcPlugin.left << "," << rcPlugin.top << ","
        << rcPlugin.right << "," << rcPlugin.bottom;
    for (const char* pszKey : {"Up", "Up"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForFileText(pluginLog, "List Active=1")) << "Up did not give the plug-in's list the keys";
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForFileText(pluginLog, "List Command=5,0")) << "Enter did not reach the plug-in's list";
    for (const char* pszKey : {"Down", "Down"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForFileText(pluginLog, "List Active=0")) << "Down did not leave the plug-in's list";

    // Its screen starts in the navigation roller: Enter opens the plug-in's buttons ("Back", a
    // blank, "Forecast", "Radar"), and Enter on "Radar" sends it to the plug-in.
    for (const char* pszKey : {"Return", "Right", "Right", "Return"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForFileText(pluginLog, "Plugin Command=radar")) << "the plug-in's button did not reach it";

    // Back home; the right-hand buttons list the home entries, Search the sixth (after Audio,
    // Images, Video, Television and Drives & Devices): a click on it opens the search.
    Desktop().PressKey("BackSpace");
    POINT ptSearch{0, -1};
    ASSERT_TRUE(WaitForScreen("home-buttons", [&](const SScreenImage& screen) {
        const std::vector<POINT> aptButtons = DivantaButtonCentres(screen);
        ptSearch = aptButtons.size() >= 6 ? aptButtons[5] : POINT{0, -1};
        return ptSearch.y >= 0;
    })) << "home did not show its buttons";
    (void)SettledScreen();
    Desktop().Click(ptSearch.x, ptSearch.y);
    EXPECT_TRUE(WaitForScreen("keyboard", [](const SScreenImage& screen) {
        return KeyRows(screen) >= 3 && ListRows(screen) == 0;
    })) << "the Search button did not open a level with the on-screen keyboard";

    // Left off the keyboard's first key into the (empty) list, Down into the navigation roller.
    Desktop().PressKey("Left");
    Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("roller", ShowsRollerHighlight)) << "Down did not reach the navigation roller";

    // Right onto the search field, Enter into its roller ("Back", a blank, "All Fields", "Name",
    // "Artist", "Album"): each field focused searches at once.
    size_t nMark = ProgramLogMark();
    for (const char* pszKey : {"Right", "Return", "Right", "Right", "Right", "Right"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "The level searches '[Album]=\"\"'"))
        << "focusing Album did not search the field";

    // Up to the keyboard, Right onto "B", Enter types it.
    nMark = ProgramLogMark();
    for (const char* pszKey : {"Up", "Right", "Return"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, kAlbumSearchFound)) << "typing B did not search the albums for it";
    EXPECT_TRUE(WaitForScreen("two-albums", [](const SScreenImage& screen) { return ListRows(screen) == 2; }))
        << "the level does not show just the two albums with a B";

    // Left twice, off the keyboard into the albums; Enter opens the first, Amber Fields, with the
    // four songs that the search found in it.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    for (const char* pszKey : {"Left", "Left", "Return"})
        Desktop().PressKey(pszKey);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status lines 'Song 0")) << "the album opened without its songs";
}

} // namespace
