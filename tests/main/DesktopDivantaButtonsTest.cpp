// The full-screen interface's navigation buttons and player controls as a user meets them: at
// home the column of buttons at the right holds the home entries; a click on the first goes
// into that level, whose column offers Back, Views, the playing-now button and "Show
// Controls"; a click on the toggle adds the transport buttons; the row of player controls
// above the navigation roller takes a click on its Home control back home. Views twice, each
// time taking its first choice, turns the level's rows to rows with preview strips.

#include <filesystem>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kButtonsSongs = 20;

struct SButtonBand {
    int nTop = -1;
    int nBottom = -1;
    int nLeft = 1 << 30;
};

class DesktopDivantaButtonsTest : public CDesktopTest {
protected:
    // The buttons down the right fifth of the screen: bands of lines at least 40 pixels of
    // which are the button picture's.
    static std::vector<SButtonBand> ButtonBands(const SScreenImage& screen)
    {
        std::vector<SButtonBand> aBands;
        const int x0 = screen.nWidth * 4 / 5;
        for (int y = 0; y < screen.nHeight * 3 / 4; ++y) {
            int nCount = 0;
            int nLeft = screen.nWidth;
            for (int x = x0; x < screen.nWidth; ++x)
                if (IsDivantaButtonPixel(screen.At(x, y))) {
                    ++nCount;
                    nLeft = std::min(nLeft, x);
                }
            if (nCount < 40)
                continue;
            if (aBands.empty() || aBands.back().nBottom != y - 1)
                aBands.push_back({y, y, nLeft});
            aBands.back().nBottom = y;
            aBands.back().nLeft = std::min(aBands.back().nLeft, nLeft);
        }
        return aBands;
    }

    // The centres of the 9 round controls in the row above the navigation roller (below the
    // button column): the lowest line that crosses 9 discs below their symbols.
    static bool FindControls(const SScreenImage& screen, int& nRowY, std::vector<int>& anCentres)
    {
        const int x0 = 0, x1 = screen.nWidth;
        for (int y = screen.nHeight - 1; y > screen.nHeight * 3 / 4; --y) {
            std::vector<int> anStarts, anEnds;
            bool bIn = false;
            for (int x = x0; x < x1; ++x) {
                const bool bDisc = IsDivantaButtonPixel(screen.At(x, y));
                if (bDisc && !bIn)
                    anStarts.push_back(x);
                if (!bDisc && bIn)
                    anEnds.push_back(x);
                bIn = bDisc;
            }
            if (anStarts.size() == 9 && anEnds.size() == 9) {
                nRowY = y;
                anCentres.clear();
                for (size_t i = 0; i < 9; ++i)
                    anCentres.push_back((anStarts[i] + anEnds[i]) / 2);
                return true;
            }
        }
        return false;
    }
};

TEST_F(DesktopDivantaButtonsTest, TheButtonColumnFollowsTheLevelAndThePlayerControlsGoHome)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kButtonsSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));

    std::vector<SButtonBand> aHome;
    EXPECT_TRUE(WaitForScreen("home", [&](const SScreenImage& screen) {
        aHome = ButtonBands(screen);
        return aHome.size() >= 5;
    })) << "the home level shows no column of home entries";
    // Counted once the intro's fade from black is over.
    aHome = ButtonBands(SettledScreen());
    ASSERT_GE(aHome.size(), 5U);

    // The first home entry's button opens its level: Back, Views, the playing-now button and
    // the controls toggle.
    size_t nMark = ProgramLogMark();
    Desktop().Click(aHome[0].nLeft + 20, (aHome[0].nTop + aHome[0].nBottom) / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Button 'Audio'")) << "the click did not reach the first button";
    std::vector<SButtonBand> aLevel;
    EXPECT_TRUE(WaitForScreen("level", [&](const SScreenImage& screen) {
        aLevel = ButtonBands(screen);
        return aLevel.size() == 4;
    })) << "the Audio level does not show its four buttons";
    ASSERT_EQ(4U, aLevel.size());

    // Views offers the display modes first: from tiles to rows, then to rows with the albums'
    // preview strips, one song of each album.
    for (int nMode : {1, 2}) {
        // The first time a click, then Enter: the focus stays on Views.
        nMark = ProgramLogMark();
        if (nMode == 1)
            Desktop().Click(aLevel[1].nLeft + 20, (aLevel[1].nTop + aLevel[1].nBottom) / 2);
        else
            Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Button 'Views'")) << "Views was not pressed";
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "choices, \"Toggle Thumbnails/Details/Lineup\" chosen first"))
            << "Views did not offer the display modes first";
        Desktop().PressKey("Return");
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "The level's display mode is " + std::to_string(nMode)));
    }
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "The preview of 'Album 0' shows 1 files"))
        << "the rows do not draw the albums' preview strips";

    nMark = ProgramLogMark();
    Desktop().Click(aLevel[3].nLeft + 20, (aLevel[3].nTop + aLevel[3].nBottom) / 2);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Button 'Show Controls'"));
    // As many transport buttons as the column has room for follow the toggle.
    EXPECT_TRUE(WaitForScreen("controls", [&](const SScreenImage& screen) { return ButtonBands(screen).size() >= 7; }))
        << "Show Controls added no transport buttons";

    // The player controls' Home goes back home.
    int nRowY = -1;
    std::vector<int> anCentres;
    EXPECT_TRUE(WaitForScreen("player-controls", [&](const SScreenImage& screen) {
        return FindControls(screen, nRowY, anCentres);
    })) << "no row of nine player controls";
    ASSERT_EQ(9U, anCentres.size());
    nMark = ProgramLogMark();
    Desktop().Click(anCentres[1], nRowY - 4);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Player control 1")) << "the click did not reach the Home control";
    size_t nBands = 0;
    EXPECT_TRUE(WaitForScreen("home-again",
                              [&](const SScreenImage& screen) {
                                  nBands = ButtonBands(screen).size();
                                  return nBands == aHome.size();
                              }))
        << "the Home control did not go home: " << nBands << " buttons, " << aHome.size() << " at home";
}

} // namespace
