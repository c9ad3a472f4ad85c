// The view tab row above the Start page as a user meets it: the Start tab is one cell with its
// name on it, and the cell beside it that opens a new tab says so with a "+".

#include <algorithm>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"

namespace {

constexpr uint32_t kCellFace = 0xffffff;
constexpr int kTabRowBand = 24; // from the view's top: where the tab row's cells stand

// The longest run of pixels in the colour on the row from x on; its start in nStart.
int RunOfColour(const SScreenImage& screen, int y, int xFrom, int xTo, uint32_t nColour, int& nStart)
{
    int nBest = 0;
    for (int x = xFrom, nRun = 0; x < xTo; ++x) {
        nRun = (screen.At(x, y) & 0xffffff) == nColour ? nRun + 1 : 0;
        if (nRun > nBest) {
            nBest = nRun;
            nStart = x - nRun + 1;
        }
    }
    return nBest;
}

// The widest run of the cell face on the rows of the tab band (the active tab's face); its start
// in nStart.
int ActiveCell(const SScreenImage& screen, const RECT& rcView, int& nStart)
{
    int nWidest = 0;
    for (int y = rcView.top + 1; y < rcView.top + kTabRowBand; ++y) {
        int nRowStart = 0;
        const int nRun = RunOfColour(screen, y, rcView.left, rcView.right, kCellFace, nRowStart);
        if (nRun > nWidest) {
            nWidest = nRun;
            nStart = nRowStart;
        }
    }
    return nWidest;
}

class DesktopViewTabTest : public CDesktopTest {};

TEST_F(DesktopViewTabTest, TheStartTabIsOneNamedCellAndTheNewTabCellShowsAPlus)
{
    ASSERT_TRUE(StartOnDesktop());
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    const SScreenImage screen = SettledScreen();
    // The cell's face above the name's letters runs unbroken across the tab.
    int nWidest = 0;
    int nCellLeft = rcView.left;
    for (int y = rcView.top + 1; y < rcView.top + kTabRowBand; ++y) {
        int nStart = 0;
        const int nRun = RunOfColour(screen, y, rcView.left, rcView.left + 300, kCellFace, nStart);
        if (nRun > nWidest) {
            nWidest = nRun;
            nCellLeft = nStart;
        }
    }
    EXPECT_GT(nWidest, 40) << "the Start tab is split into pieces of " << nWidest << " pixels";
    // Right of the tab, the new-tab cell holds a dark mark.
    const int xNew = nCellLeft + nWidest;
    int nDark = 0;
    for (int y = rcView.top + 1; y < rcView.top + kTabRowBand; ++y)
        for (int x = xNew; x < xNew + 30; ++x)
            nDark += (screen.At(x, y) & 0xffffff) < 0x606060 ? 1 : 0;
    EXPECT_GT(nDark, 4) << "the cell beside the tab is empty";
    EXPECT_TRUE(EndOnDesktop());
}

// A click on the "+" cell opens a second tab beside the first and makes it the active one.
TEST_F(DesktopViewTabTest, TheNewTabCellOpensASecondTabThatBecomesActive)
{
    ASSERT_TRUE(StartOnDesktop());
    const RECT rcView = Parts().at("Main Frame - HV View 1");
    int nFirstStart = 0;
    const int nFirstWidth = ActiveCell(SettledScreen(), rcView, nFirstStart);
    ASSERT_GT(nFirstWidth, 20) << "no Start tab";
    // The "+" cell lies right of the Start tab.
    Desktop().Click(nFirstStart + nFirstWidth + 10, rcView.top + kTabRowBand / 2);
    EXPECT_TRUE(WaitForScreen("second-tab", [&](const SScreenImage& shown) {
        int nStart = 0;
        return ActiveCell(shown, rcView, nStart) > 20 && nStart >= nFirstStart + nFirstWidth;
    })) << "no second tab opened beside the first";
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
