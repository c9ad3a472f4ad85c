// The full-screen interface as a user meets it: View > Theater View covers the whole screen
// with the interface's own skin, borderless, drawn by its 3D engine; Escape brings the standard
// window back as it was; a start with "/Divanta" opens in it. Its size is set on the Options
// dialog's "Divanta" page, and its font in the chooser that page opens; the page's
// customisation panel adds a web page that the home then lists. Its menus show the root
// entries as rows of the skin's list; the arrows move the highlight, Enter opens the audio
// library's albums (with the focus in their views, which Up twice leaves for the list), an
// album's files (the level flying in), and a file's menu beside them, whose Play All plays the album from it; Space
// then plays from the highlighted file, and a drag moves the rows. The menu's "Delete..." asks
// with a choice screen inside the interface and moves the song to the trash. Escape asks
// before leaving, with a choice screen too.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTheaterSongs = 20;
// A file level shares its height with the player controls and its width with the details; its
// selected row takes the room of two, and the plain ones are counted.
constexpr size_t kFileRowsShown = 4;
constexpr POINT kTheaterViewMenuTitle{82, 14};
// The View menu's full-screen entry, from the main window's top left corner.
constexpr POINT kTheaterViewItem{116, 94};
constexpr char kTheaterEngineStarted[] = "CDXCore::Initialize\tSuccess";
constexpr POINT kTheaterToolsTitle{169, 14};
constexpr POINT kTheaterOptionsItem{190, 269};
// In the Options dialog, from its client area's top left corner: the Divanta page in the list.
constexpr POINT kDivantaPage{61, 313};
// On the page: the "Size" row's value, and the dialog's OK button.
constexpr POINT kDivantaSizeRow{233, 83};
constexpr POINT kDivantaFontRow{233, 100};
constexpr POINT kOptionsOk{575, 534};
// The customisation panel below the rows: its "Add..." button, its list, the name edit of the
// selected item's editor; and an item of a menu, from the menu's bottom left corner.
constexpr POINT kPanelAddButton{419, 310};
constexpr RECT kPanelList{166, 300, 366, 502};
constexpr POINT kPanelNameEdit{703, 278};
constexpr POINT kPanelMenuItemFromBottom{40, 28};

// A band of rows across the screen in one of the skin list's colours: its first and last line
// and the near-white text pixels inside it.
struct SMenuRowBand {
    int nTop = -1;
    int nBottom = -1;
    int nTextPixels = 0;
};

class DesktopViewModesTest : public CDesktopTest {
protected:
    // For each line, how far the rows' part (the left 27 %) stands from the same line of the
    // first picture: the mean difference of its pixels' channels.
    static std::vector<int> ChangeByLine(const SScreenImage& screen, const SScreenImage& first)
    {
        const int x1 = screen.nWidth * 27 / 100;
        std::vector<int> anChange(size_t(screen.nHeight), 0);
        for (int y = 0; y < screen.nHeight; ++y) {
            int nSum = 0;
            for (int x = 0; x < x1; ++x)
                for (int nShift : {0, 8, 16})
                    nSum += std::abs(int(screen.At(x, y) >> nShift & 0xFF) - int(first.At(x, y) >> nShift & 0xFF));
            anChange[size_t(y)] = nSum / std::max(1, x1);
        }
        return anChange;
    }

    // The skin's list rows in the menus' part of the screen (from x0 to x1; by default the left
    // 60 %), dark or highlighted (the "ListItem" picture's two halves, drawn at 90 %), from the
    // top: lines where they take at least a fifth of the part.
    static std::vector<SMenuRowBand> MenuRows(const SScreenImage& screen, bool bHighlighted, int x0 = 0, int x1 = -1)
    {
        const auto Is = [bHighlighted](uint32_t nPixel) {
            const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
            if (bHighlighted)
                return r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180;
            return r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100;
        };
        std::vector<SMenuRowBand> aBands;
        // The rows start at the left edge; a file level's list is narrower than home's (its
        // details take the other half), so the left part of the rows is what is read.
        if (x1 < 0)
            x1 = screen.nWidth * 27 / 100;
        const int nWidth = x1 - x0;
        for (int y = 0; y < screen.nHeight; ++y) {
            int nCount = 0;
            int nText = 0;
            // The background is alike across each line: what matches it is no row.
            const uint32_t nBackground = screen.At(screen.nWidth - 1, y);
            for (int x = x0; x < x1; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                nCount += nPixel != nBackground && Is(nPixel) ? 1 : 0;
                nText += ((nPixel >> 16 & 0xFF) > 180 && (nPixel >> 8 & 0xFF) > 180 && (nPixel & 0xFF) > 180) ? 1 : 0;
            }
            if (nCount < nWidth / 5)
                continue;
            if (aBands.empty() || aBands.back().nBottom != y - 1)
                aBands.push_back({y, y, 0});
            aBands.back().nBottom = y;
            aBands.back().nTextPixels += nText;
        }
        return aBands;
    }

    // Near-white text pixels in the title band above the rows, left of the clock: the skin's
    // caption of where the level lies.
    static int LocationCaptionPixels(const SScreenImage& screen, int nRowsTop)
    {
        int nText = 0;
        for (int y = 0; y + 4 < nRowsTop; ++y)
            for (int x = 0; x < screen.nWidth * 70 / 100; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                nText += ((nPixel >> 16 & 0xFF) > 180 && (nPixel >> 8 & 0xFF) > 180 && (nPixel & 0xFF) > 180) ? 1 : 0;
            }
        return nText;
    }

    fs::path LogPath() const { return HomePath() / "data" / "Log.txt"; }

    // A library root level opens with the focus in its view roller, its entries drawn plain;
    // Up passes the player controls into them.
    void WalkFromTheViewsIntoTheList()
    {
        ASSERT_TRUE(WaitForScreen("views-focused", [](const SScreenImage& screen) {
            return DivantaViewRollerHasFocus(screen) && MenuRows(screen, true).empty();
        })) << "the level did not open with the focus in the view roller";
        Desktop().PressKey("Up");
        ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus))
            << "Up from the view roller did not reach the player controls";
        Desktop().PressKey("Up");
    }

    // Escape opens the exit menu, a choice screen inside the interface; its first choice leaves.
    void LeaveTheaterView()
    {
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey("Escape");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "\"Exit Theater View\" offers 3 choices"))
            << "Escape did not ask before leaving";
        EXPECT_TRUE(WaitForScreen("exit-menu", ShowsChoiceBox)) << "the exit menu is not drawn in the interface";
        Desktop().PressKey("Return");
    }

    // A choice screen's box: the skin's "DialogBack" violet around its message and choices, in
    // the middle of the screen (the button column and the player controls are violet too).
    static bool ShowsChoiceBox(const SScreenImage& screen)
    {
        int nViolet = 0;
        for (int y = screen.nHeight * 15 / 100; y < screen.nHeight * 70 / 100; y += 4)
            for (int x = screen.nWidth * 3 / 10; x < screen.nWidth * 7 / 10; x += 4) {
                const uint32_t nPixel = screen.At(x, y);
                const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
                nViolet += r >= 45 && r <= 70 && g >= 22 && g <= 45 && b >= 75 && b <= 105 ? 1 : 0;
            }
        return nViolet > (screen.nWidth / 4) * (screen.nHeight / 4) / 40;
    }

    // The file menu beside the rows has the focus: a highlighted entry right of the list.
    static bool ShowsFileMenuFocused(const SScreenImage& screen)
    {
        return !MenuRows(screen, true, screen.nWidth * 36 / 100, screen.nWidth * 6 / 10).empty();
    }

    // The skin's background of deep water over the whole screen: night blue at the top, teal
    // further down, a lighter band two thirds down, the same across the columns between the
    // menus (the skin gives them the left 60 %) and the navigation buttons (the right quarter,
    // whose buttons follow the home list).
    static bool ShowsDivanta(const SScreenImage& screen)
    {
        if (screen.nWidth != kDesktopWidth || screen.nHeight != kDesktopHeight)
            return false;
        const auto channel = [](uint32_t nPixel, int nShift) { return int((nPixel >> nShift) & 0xFF); };
        for (int x : {kDesktopWidth * 64 / 100, kDesktopWidth * 7 / 10, kDesktopWidth * 73 / 100}) {
            const uint32_t nTop = screen.At(x, 2);
            const uint32_t nLow = screen.At(x, kDesktopHeight - 3);
            const uint32_t nBand = screen.At(x, kDesktopHeight * 68 / 100);
            if (channel(nTop, 0) < 40 || channel(nTop, 16) > 20 || channel(nTop, 8) > 40)
                return false; // night blue
            if (channel(nLow, 8) < 80 || channel(nLow, 16) > 30)
                return false; // teal
            if (channel(nBand, 8) <= channel(nLow, 8))
                return false; // the band is lighter
            if (screen.At(x, 2) != screen.At(kDesktopWidth - 1, 2))
                return false;
        }
        return true;
    }
};

TEST_F(DesktopViewModesTest, TheaterViewCoversTheScreenAndEscapeBringsTheWindowBack)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kTheaterSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const SScreenImage before = SettledScreen();

    const size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenMenuBarMenu("view-menu", kTheaterViewMenuTitle));
    Desktop().Click(MainWindow().left + kTheaterViewItem.x, MainWindow().top + kTheaterViewItem.y);
    EXPECT_TRUE(WaitForScreen("theater", ShowsDivanta)) << "the full-screen interface did not cover the screen";
    EXPECT_NE(ReadTextFileFrom(LogPath(), nMark).find(kTheaterEngineStarted), std::string::npos)
        << "its 3D engine did not start";

    LeaveTheaterView();
    SScreenChange change;
    EXPECT_TRUE(WaitForScreen("standard-again",
                              [&](const SScreenImage& now) {
                                  change = FindScreenChange(before, now, rcTree);
                                  return change.IsEmpty();
                              }))
        << "the standard window did not come back: " << change.nPixels << " pixels of the tree differ";

    ASSERT_TRUE(EndOnDesktop());
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    EXPECT_TRUE(WaitForScreen("started-in-theater", ShowsDivanta)) << "\"/Divanta\" did not open the interface";
    LeaveTheaterView();
    EXPECT_TRUE(WaitForScreen("started-then-standard", [&](const SScreenImage& now) { return !ShowsDivanta(now); }));
}

// Options > Divanta > "Add..." > "Webpage" adds a page before the selected item; the name
// typed into its editor names it in the list, OK stores it, and the home lists one row more.
TEST_F(DesktopViewModesTest, AWebPageAddedOnTheCustomisationPanelIsStoredAndListedAtHome)
{
    ASSERT_TRUE(StartOnDesktop());
    // The home's selected first tile (home shows its entries as tiles).
    const auto ReadHomeRows = [&](const std::string& strName) {
        std::vector<SMenuRowBand> aRows;
        Desktop().PressKey("4", {"Control_L"});
        EXPECT_TRUE(WaitForScreen(strName, [&](const SScreenImage& screen) {
            aRows = MenuRows(screen, true);
            return ShowsDivanta(screen) && aRows.size() == 1 && aRows[0].nTextPixels >= 20;
        })) << "Theater View did not show its home";
        LeaveTheaterView();
        EXPECT_TRUE(WaitForScreen(strName + "-left", [&](const SScreenImage& now) { return !ShowsDivanta(now); }));
        return aRows;
    };
    const std::vector<SMenuRowBand> aBefore = ReadHomeRows("home-before");
    ASSERT_EQ(aBefore.size(), 1U);

    ASSERT_TRUE(OpenMenuBarMenu("tools-menu", kTheaterToolsTitle));
    Desktop().Click(MainWindow().left + kTheaterOptionsItem.x, MainWindow().top + kTheaterOptionsItem.y);
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("options", "Options", rcDialog));
    Desktop().Click(rcDialog.left + kDivantaPage.x, rcDialog.top + kDivantaPage.y);
    // The panel's list with its first item selected.
    ASSERT_TRUE(WaitForScreen("panel", [&](const SScreenImage& screen) {
        const uint32_t nPixel = screen.At(rcDialog.left + kPanelList.right - 20, rcDialog.top + kPanelList.top + 8);
        return (nPixel & 0xFF) > 200 && (nPixel >> 16 & 0xFF) < 200;
    })) << "the Divanta page shows no customisation panel";
    const SScreenImage page = SettledScreen();
    Desktop().Click(rcDialog.left + kPanelAddButton.x, rcDialog.top + kPanelAddButton.y);
    RECT rcMenu{};
    ASSERT_TRUE(WaitForScreen("add-menu", [&](const SScreenImage& screen) {
        const RECT rcBelowAdd{rcDialog.left + kPanelList.right, rcDialog.top + kPanelAddButton.y + 10, rcDialog.right,
                              rcDialog.bottom};
        // The menu is drawn in the dialog's own grey: its frame and items are what changes.
        const SScreenChange change = FindScreenChange(page, screen, rcBelowAdd);
        rcMenu = change.rcBox;
        return rcMenu.right - rcMenu.left >= kMenuSize.cx && rcMenu.bottom - rcMenu.top >= kMenuSize.cy;
    })) << "Add... did not open its menu";
    // "Webpage" is the last item but one.
    const SScreenImage menu = SettledScreen();
    Desktop().Click(rcMenu.left + kPanelMenuItemFromBottom.x, rcMenu.bottom - kPanelMenuItemFromBottom.y);
    const RECT rcEditor{rcDialog.left + kPanelNameEdit.x - 150, rcDialog.top + kPanelNameEdit.y - 40, rcDialog.right,
                        rcDialog.top + kPanelNameEdit.y + 40};
    ASSERT_TRUE(WaitForScreen("web-page-editor", [&](const SScreenImage& screen) {
        return !FindScreenChange(menu, screen, rcEditor).IsEmpty() &&
               FindScreenChange(page, screen, rcMenu).nPixels < 500;
    })) << "the new page's editor did not show";
    const SScreenImage editor = SettledScreen();
    Desktop().Click(rcDialog.left + kPanelNameEdit.x, rcDialog.top + kPanelNameEdit.y);
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("Radio Page");
    const RECT rcList{rcDialog.left + kPanelList.left, rcDialog.top + kPanelList.top, rcDialog.left + kPanelList.right,
                      rcDialog.top + kPanelList.bottom};
    EXPECT_TRUE(WaitForScreen("renamed", [&](const SScreenImage& screen) {
        return !FindScreenChange(editor, screen, rcList).IsEmpty();
    })) << "the typed name did not reach the list";
    SettledScreen();
    Desktop().Click(rcDialog.left + kOptionsOk.x, rcDialog.top + kOptionsOk.y);
    RECT rcGone{};
    ASSERT_TRUE(
        WaitForScreen("options-closed", [&](const SScreenImage&) { return !Desktop().FindWindow("Options", rcGone); }));

    // The new page comes first: a longer name on the selected tile than "Audio".
    const std::vector<SMenuRowBand> aAfter = ReadHomeRows("home-after");
    ASSERT_EQ(aAfter.size(), 1U);
    EXPECT_GT(aAfter[0].nTextPixels, aBefore[0].nTextPixels * 3 / 2) << "the home does not start with the new page";
    ASSERT_TRUE(EndOnDesktop());
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Divanta", key));
    // The list's form, then the first entry: kind 5, the name, flags 0, number 0, the address.
    const std::string strStored = key.ReadString(u"Visible Items (English)").ToUtf8();
    EXPECT_EQ(strStored.rfind("(2:16)", 0), 0U) << strStored;
    EXPECT_NE(strStored.find("(3:KXE)(1:3)(1:5)(10:Radio Page)(1:0)(1:0)(11:about:blank)"), std::string::npos)
        << strStored;
}

TEST_F(DesktopViewModesTest, TheArrowsAndEnterWalkTheMenusToAFilesMenuThatPlaysTheAlbumFromIt)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kTheaterSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());
    Desktop().PressKey("4", {"Control_L"});

    // Home: the first root entry's tile selected, with its caption in it.
    SMenuRowBand first;
    EXPECT_TRUE(WaitForScreen("home", [&](const SScreenImage& screen) {
        const std::vector<SMenuRowBand> aLit = MenuRows(screen, true);
        if (!ShowsDivanta(screen) || aLit.size() != 1)
            return false;
        first = aLit[0];
        return first.nTextPixels >= 20;
    })) << "Theater View did not show the root entries";
    EXPECT_TRUE(WaitForScreen("home-no-caption", [&](const SScreenImage& screen) {
        return LocationCaptionPixels(screen, first.nTop) == 0;
    })) << "home has no level above it to name";

    const auto HighlightAt = [&](int nTop) {
        return [&, nTop](const SScreenImage& screen) {
            const std::vector<SMenuRowBand> aLit = MenuRows(screen, true);
            return aLit.size() == 1 && std::abs(aLit[0].nTop - nTop) <= 1 && aLit[0].nTextPixels >= 20;
        };
    };

    // Audio opens the library's albums on its views; Up twice reaches the one album of the
    // songs, alone.
    Desktop().PressKey("Return");
    WalkFromTheViewsIntoTheList();
    EXPECT_TRUE(WaitForScreen("albums", [&](const SScreenImage& screen) {
        return HighlightAt(first.nTop)(screen) && MenuRows(screen, false).empty() &&
               !DivantaPlayerControlHasFocus(screen);
    })) << "Enter on Audio did not open the albums";

    // The album opens its songs by name, as many rows as fit: "Song 0", "Song 1", "Song 10"...
    // The title band names the level above, faded in: "Audio".
    Desktop().PressKey("Return");
    std::vector<SMenuRowBand> aFiles;
    int nFileTop = -1;
    // How each picture's lines differ from the first one's, to see the level fly in.
    SScreenImage beforeFiles;
    std::vector<std::vector<int>> aanChange;
    std::vector<std::chrono::steady_clock::time_point> aSeenAt;
    EXPECT_TRUE(WaitForScreen("files", [&](const SScreenImage& screen) {
        if (beforeFiles.IsEmpty())
            beforeFiles = screen;
        aanChange.push_back(ChangeByLine(screen, beforeFiles));
        aSeenAt.push_back(std::chrono::steady_clock::now());
        const std::vector<SMenuRowBand> aLit = MenuRows(screen, true);
        aFiles = MenuRows(screen, false);
        if (aLit.size() != 1 || aLit[0].nTextPixels < 20 || aFiles.size() < kFileRowsShown)
            return false;
        nFileTop = aLit[0].nTop;
        return LocationCaptionPixels(screen, nFileTop) >= 40;
    })) << "Enter on the album did not open its files under the caption of where they lie";
    // The highlight glides into its place: the rows are read again once it has come there.
    {
        const SScreenImage settled = SettledScreen();
        const std::vector<SMenuRowBand> aLit = MenuRows(settled, true);
        if (aLit.size() == 1) {
            nFileTop = aLit[0].nTop;
            aFiles = MenuRows(settled, false);
        }
    }
    ASSERT_GE(aFiles.size(), kFileRowsShown);
    {
        // Where the album's level had no row, the files' level flies in: its last plain row
        // comes up through shades from faint to whole over the flight's second (its items' own
        // fade-in alone takes 175 ms), not at once.
        const SScreenImage settled = SettledScreen();
        const std::vector<SMenuRowBand> aPlain = MenuRows(settled, false);
        ASSERT_FALSE(aPlain.empty());
        const size_t y = size_t(aPlain.back().nTop + aPlain.back().nBottom) / 2;
        const int nWhole = ChangeByLine(settled, beforeFiles)[y];
        std::string strSeen;
        int nShades = 0;
        std::optional<std::chrono::steady_clock::time_point> firstShade;
        std::chrono::milliseconds shadesLast{0};
        for (size_t i = 0; i < aanChange.size(); ++i) {
            strSeen += std::to_string(aanChange[i][y]) + " ";
            if (aanChange[i][y] <= nWhole / 10 || aanChange[i][y] >= nWhole * 9 / 10)
                continue;
            ++nShades;
            firstShade = firstShade.value_or(aSeenAt[i]);
            shadesLast = std::chrono::duration_cast<std::chrono::milliseconds>(aSeenAt[i] - *firstShade);
        }
        EXPECT_GE(nWhole, 20) << "no row came where the album's level had none";
        // The captures see the rise from 10% to 90% for at most as long as it lasts, and less when
        // they come far apart: the items' own fade alone rises in 140 ms.
        EXPECT_TRUE(nShades >= 2 && shadesLast.count() >= 250)
            << "the new level did not fly in: " << strSeen << "whole " << nWhole << ", shades for "
            << shadesLast.count() << " ms";
    }
    // The selected row is taller; the next one takes the top when it is selected.
    const int nPitch = aFiles[1].nTop - aFiles[0].nTop;
    ASSERT_GT(nPitch, 0);

    Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("second-file", HighlightAt(nFileTop + nPitch)));
    Desktop().PressKey("BackSpace");
    EXPECT_TRUE(WaitForScreen("back-to-albums", [&](const SScreenImage& screen) {
        return HighlightAt(first.nTop)(screen) && MenuRows(screen, false).empty();
    })) << "Backspace did not go back to the albums";
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("files-again", [&](const SScreenImage& screen) {
        return HighlightAt(nFileTop)(screen) && MenuRows(screen, false).size() >= kFileRowsShown;
    })) << "Enter on the album did not open its files again";
    Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("second-file-again", HighlightAt(nFileTop + nPitch)));

    // Enter on a song gives the focus to its file menu beside the rows; the menu's first action,
    // Play All, plays the album from that song.
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("file-menu", ShowsFileMenuFocused)) << "Enter on the second song did not open its menu";
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    // The odd songs are FLAC files.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Processing play for '" + (music / "Album 0" / "Song 1.flac").string()))
        << "Play All did not play the album from the second song";

    // Space is the interface's own key: with the menu gone it plays the album again from the
    // highlighted song, where the main window's play/pause shortcut would pause it. The songs
    // hold no audio, so the zone skips through them to the end and stops; Space on the song
    // that plays would show the display instead.
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Next track not playable")) << "the album did not play to its end";
    const size_t nSpaceMark = ProgramLogMark();
    Desktop().PressKey("space");
    EXPECT_TRUE(
        WaitForProgramLogAfter(nSpaceMark, "Processing play for '" + (music / "Album 0" / "Song 1.flac").string()))
        << "Space did not play from the highlighted song";
    EXPECT_EQ(ReadTextFileFrom(LogPath(), nSpaceMark).find("Shortcut Space"), std::string::npos)
        << "the main window's shortcut took Space";

    // A drag up the rows moves them up, slowly with the pointer or flicked on: the highlighted
    // second song leaves its place.
    const int nRowX = kDesktopWidth / 4;
    Desktop().Drag(POINT{nRowX, aFiles[3].nTop + 5}, POINT{nRowX, first.nTop + 5}, 1);
    EXPECT_TRUE(WaitForScreen("dragged", [&](const SScreenImage& screen) {
        return !HighlightAt(nFileTop + nPitch)(screen) && MenuRows(screen, false).size() >= kFileRowsShown;
    })) << "the drag did not move the rows";

    // Each row is an effect object of its own that follows its place: End takes the list to its
    // last song, and the rows rise there from where they stood while hidden rather than jump.
    const auto WholeRowTops = [](const std::vector<SMenuRowBand>& aBands, int nRowHeight) {
        std::vector<int> anTops;
        for (const SMenuRowBand& band : aBands)
            if (band.nBottom - band.nTop >= nRowHeight * 8 / 10)
                anTops.push_back(band.nTop);
        return anTops;
    };
    const std::vector<SMenuRowBand> aStill = MenuRows(SettledScreen(), false);
    ASSERT_FALSE(aStill.empty());
    const int nRowHeight = aStill[0].nBottom - aStill[0].nTop;
    const std::vector<int> anStill = WholeRowTops(aStill, nRowHeight);
    std::vector<std::vector<int>> aanSeen;
    int nSame = 0;
    Desktop().PressKey("End");
    EXPECT_TRUE(WaitForScreen("last-song", [&](const SScreenImage& screen) {
        std::vector<int> anTops = WholeRowTops(MenuRows(screen, false), nRowHeight);
        nSame = !aanSeen.empty() && aanSeen.back() == anTops ? nSame + 1 : 0;
        aanSeen.push_back(std::move(anTops));
        return nSame >= 10 && aanSeen.back() != anStill;
    })) << "End did not take the rows to the last song";
    const std::vector<int> anLast = aanSeen.back();
    const auto OnGrid = [](int nTop, const std::vector<int>& anGrid) {
        return std::any_of(anGrid.begin(), anGrid.end(), [nTop](int nRow) { return std::abs(nTop - nRow) <= 2; });
    };
    // Seen on their way: three rows or more together between the two places (one odd band can
    // be the highlight passing under a row).
    int nRising = 0;
    for (const std::vector<int>& anTops : aanSeen)
        nRising += std::count_if(anTops.begin(), anTops.end(),
                                 [&](int nTop) { return !OnGrid(nTop, anStill) && !OnGrid(nTop, anLast); }) >= 3
                       ? 1
                       : 0;
    EXPECT_GT(nRising, 0) << "the rows jumped to their places";
}

TEST_F(DesktopViewModesTest, TheFileMenuDeletesASongToTheTrashAfterAChoiceScreenAndTheDetailsShowItsTags)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kTheaterSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());
    Desktop().PressKey("4", {"Control_L"});
    SMenuRowBand first;
    ASSERT_TRUE(WaitForScreen("home", [&](const SScreenImage& screen) {
        const std::vector<SMenuRowBand> aLit = MenuRows(screen, true);
        if (!ShowsDivanta(screen) || aLit.size() != 1)
            return false;
        first = aLit[0];
        return true;
    })) << "Theater View did not show the root entries";
    Desktop().PressKey("Return");
    WalkFromTheViewsIntoTheList();
    EXPECT_TRUE(WaitForScreen("albums", [&](const SScreenImage& screen) {
        return MenuRows(screen, true).size() == 1 && MenuRows(screen, false).empty() &&
               !DivantaPlayerControlHasFocus(screen);
    })) << "Enter on Audio did not open the albums";
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("files", [&](const SScreenImage& screen) {
        return MenuRows(screen, true).size() == 1 && MenuRows(screen, false).size() >= 4;
    })) << "Enter on the album did not open its files";

    // The file menu takes the focus, and the details of the first song show below it: rows of
    // text right of the list, under the menu.
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("details", [&](const SScreenImage& screen) {
        if (!ShowsFileMenuFocused(screen))
            return false;
        const SMenuRowBand menu = MenuRows(screen, true, screen.nWidth * 36 / 100, screen.nWidth * 6 / 10)[0];
        int nTextLines = 0;
        for (int y = menu.nBottom + 8; y < screen.nHeight * 85 / 100; ++y) {
            int nText = 0;
            for (int x = screen.nWidth * 32 / 100; x < screen.nWidth * 6 / 10; ++x) {
                const uint32_t nPixel = screen.At(x, y);
                nText += (nPixel >> 16 & 0xFF) > 110 && (nPixel >> 8 & 0xFF) > 110 && (nPixel & 0xFF) > 110 ? 1 : 0;
            }
            nTextLines += nText > 0 ? 1 : 0;
        }
        return nTextLines >= 60;
    })) << "the file menu did not take the focus with the song's details below it";

    // Back, Play All, Play, More Play Options..., Select, Tag..., Delete...: five steps right.
    for (int i = 0; i < 5; ++i)
        Desktop().PressKey("Right");
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "\"Please select type of delete:\" offers 4 choices"))
        << "Delete... did not ask for the type of delete";
    EXPECT_TRUE(WaitForScreen("delete-question", ShowsChoiceBox)) << "the question is not drawn in the interface";
    // Cancel, Remove From Library, Recycle File.
    Desktop().PressKey("Down");
    Desktop().PressKey("Down");
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "answered \"Recycle File\"")) << ReadTextFileFrom(LogPath(), nMark);
    const fs::path song = music / "Album 0" / "Song 0.mp3";
    const fs::path trashed = HomePath() / "data" / "Trash" / "files" / "Song 0.mp3";
    EXPECT_TRUE(WaitForScreen("after-delete", [&](const SScreenImage& screen) {
        return !ShowsChoiceBox(screen) && fs::exists(trashed) && !fs::exists(song);
    })) << "the song did not go to the trash";

    // The level no longer lists it: its first song is now Song 1, which Play All plays from.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen("file-menu-again", ShowsFileMenuFocused));
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Processing play for '" + (music / "Album 0" / "Song 1.flac").string()))
        << "the deleted song is still in the level";
}

TEST_F(DesktopViewModesTest, TheDivantaPageOfTheOptionsSetsTheInterfacesSize)
{
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(OpenMenuBarMenu("tools-menu", kTheaterToolsTitle));
    Desktop().Click(MainWindow().left + kTheaterOptionsItem.x, MainWindow().top + kTheaterOptionsItem.y);
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("options", "Options", rcDialog));
    Desktop().Click(rcDialog.left + kDivantaPage.x, rcDialog.top + kDivantaPage.y);
    SettledScreen();
    Desktop().Click(rcDialog.left + kDivantaSizeRow.x, rcDialog.top + kDivantaSizeRow.y);
    SettledScreen();
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("150");
    Desktop().PressKey("Return");
    SettledScreen();
    // "Select Font..." opens the font chooser; its OK stores the font.
    Desktop().Click(rcDialog.left + kDivantaFontRow.x, rcDialog.top + kDivantaFontRow.y);
    RECT rcFont{};
    ASSERT_TRUE(WaitForWindow("font-chooser", "Select Font", rcFont)) << "Select Font... opened no chooser";
    Desktop().PressKey("Return");
    RECT rcFontGone{};
    ASSERT_TRUE(WaitForScreen("font-chosen",
                              [&](const SScreenImage&) { return !Desktop().FindWindow("Select Font", rcFontGone); }));
    Desktop().Click(rcDialog.left + kOptionsOk.x, rcDialog.top + kOptionsOk.y);
    RECT rcGone{};
    EXPECT_TRUE(
        WaitForScreen("options-closed", [&](const SScreenImage&) { return !Desktop().FindWindow("Options", rcGone); }));
    ASSERT_TRUE(EndOnDesktop());
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Divanta", key));
    EXPECT_EQ(key.ReadInt(u"Size", 0), 150) << "the page did not save the size";
    uint8_t abFont[100] = {};
    EXPECT_EQ(key.ReadBinary(u"Font", abFont, int(sizeof(abFont))), 92) << "the chooser's OK stored no font";
}

} // namespace
