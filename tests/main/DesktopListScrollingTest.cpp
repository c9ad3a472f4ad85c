// Scrolling a long file list as a user does, with the list's own scroll bar and with the middle
// button. The vertical bar stands at the view's right edge above the horizontal one; where its
// handle is shows on the screen as the run of the bar's column that is not the track's colour.
// An arrow click moves the rows by one equal step, a held arrow repeats it, the handle dragged
// to the foot shows the list's end (an arrow there moves nothing). A middle click opens the round
// auto-scroll window; with the pointer below it the list keeps scrolling, and the next click
// ends it and the list holds still.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kSongs = 300;
// The bars' thickness (the kit's fallback without scroll bar skin items).
constexpr int kBarThickness = 17;
// The list's rows begin below the panes and the column header, from the view's top.
constexpr int kRowsTop = 170;
// The band of row text compared between two screens, from the view's left edge.
constexpr int kBandLeft = 170;
constexpr int kBandRight = 800;
constexpr unsigned kMiddleButton = 2;

// The handle along the bar: first and last row on the screen, -1 when none shows.
struct SHandle {
    int nTop = -1;
    int nBottom = -1;
};

class DesktopListScrollingTest : public CDesktopTest {
protected:
    // Audio shown with its songs listed; false when they never were.
    bool ShowAudio()
    {
        const fs::path music = HomePath() / "music";
        WriteTaggedSongs(music, kSongs);
        if (ProgramExitCode(StartProgram({"/SilentImport", music.string()})) != 0 || !StartOnDesktop())
            return false;
        const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        Desktop().Click(ptAudio.x, ptAudio.y);
        if (!WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongs) + " files"))
            return false;
        SettledScreen();
        return true;
    }
    const RECT& View() const { return Parts().at("Main Frame - HV View 1"); }
    int BarX() const { return View().right - kBarThickness / 2 - 1; }
    // The bar's length between its arrows, on the screen: below the up arrow, above the down
    // arrow (which stands on the horizontal bar).
    int DownArrowY() const { return View().bottom - kBarThickness - kBarThickness / 2 - 1; }
    RECT Band() const
    {
        return RECT{View().left + kBandLeft, View().top + kRowsTop, View().left + kBandRight,
                    View().bottom - 2 * kBarThickness};
    }

    SHandle FindHandle(const SScreenImage& screen) const
    {
        const int x = BarX();
        const int nFrom = View().top + kRowsTop - 60;
        const int nTo = DownArrowY() - kBarThickness / 2;
        // The track's colour fills most of the bar's column.
        std::map<uint32_t, int> mapCount;
        for (int y = nFrom; y < nTo; ++y)
            ++mapCount[screen.At(x, y)];
        const uint32_t nTrack = std::max_element(mapCount.begin(), mapCount.end(), [](auto& a, auto& b) {
                                    return a.second < b.second;
                                })->first;
        // The longest run of other colours below the up arrow is the handle.
        SHandle best;
        int nRunTop = -1;
        for (int y = nFrom; y <= nTo; ++y) {
            const bool bOther = y < nTo && screen.At(x, y) != nTrack;
            if (bOther && nRunTop < 0)
                nRunTop = y;
            if (!bOther && nRunTop >= 0) {
                if (y - nRunTop > best.nBottom - best.nTop)
                    best = SHandle{nRunTop, y - 1};
                nRunTop = -1;
            }
        }
        return best;
    }
    // How far the rows moved up from `before` to `after` within the band: the k where every
    // compared row of `after` is `before`'s row k below; -1 when no such k (or none moved).
    int RowsShift(const SScreenImage& before, const SScreenImage& after) const
    {
        const RECT rc = Band();
        for (int k = 1; k < (rc.bottom - rc.top) / 2; ++k) {
            bool bSame = true;
            for (int y = rc.top; y + k < rc.bottom && bSame; y += 3)
                for (int x = rc.left; x < rc.right && bSame; x += 2)
                    bSame = after.At(x, y) == before.At(x, y + k);
            if (bSame)
                return k;
        }
        return -1;
    }
    void ClickDownArrow() { Desktop().Click(BarX(), DownArrowY()); }
};

TEST_F(DesktopListScrollingTest, TheBarsArrowStepsHoldingItRepeatsAndTheHandleDraggedDownShowsTheEnd)
{
    ASSERT_TRUE(ShowAudio()) << "Audio listed no songs";
    const SScreenImage first = SettledScreen();
    const SHandle handleAtTop = FindHandle(first);
    ASSERT_GE(handleAtTop.nTop, 0) << "no handle shows in the bar";

    ClickDownArrow();
    const SScreenImage second = SettledScreen();
    const int nStep = RowsShift(first, second);
    ASSERT_GT(nStep, 0) << "a click on the down arrow did not move the rows up";
    ClickDownArrow();
    EXPECT_EQ(RowsShift(second, SettledScreen()), nStep) << "each arrow click moves the rows one equal step";
    const SHandle handleStepped = FindHandle(SettledScreen());
    EXPECT_GT(handleStepped.nTop, handleAtTop.nTop) << "the handle did not follow the rows";

    // Held, the arrow repeats: after its first 350 ms every 25 ms, some 40 steps in 1.5 s. A busy
    // machine gives the program fewer turns; more than four steps are a repeat all the same.
    Desktop().MovePointer(BarX(), DownArrowY());
    Desktop().Button(true);
    std::this_thread::sleep_for(1500ms);
    Desktop().Button(false);
    const SHandle handleHeld = FindHandle(SettledScreen());
    EXPECT_GT(handleHeld.nTop - handleStepped.nTop, 2 * (handleStepped.nTop - handleAtTop.nTop))
        << "holding the arrow moved the handle from " << handleStepped.nTop << " only to " << handleHeld.nTop;

    // The handle dragged past the bar's foot: the list's end, where the arrow moves nothing.
    const int yGrab = (handleHeld.nTop + handleHeld.nBottom) / 2;
    Desktop().Drag(POINT{BarX(), yGrab}, POINT{BarX(), View().bottom + 40}, 1);
    const SScreenImage atEnd = SettledScreen();
    const SHandle handleAtEnd = FindHandle(atEnd);
    EXPECT_GE(handleAtEnd.nBottom, DownArrowY() - kBarThickness) << "the handle stopped short of the foot";
    ClickDownArrow();
    EXPECT_TRUE(FindScreenChange(atEnd, SettledScreen(), Band()).IsEmpty()) << "the rows moved past the list's end";
}

TEST_F(DesktopListScrollingTest, AMiddleClickScrollsTowardsThePointerUntilTheNextClick)
{
    ASSERT_TRUE(ShowAudio()) << "Audio listed no songs";
    const RECT rcBand = Band();
    const POINT ptStart{(rcBand.left + rcBand.right) / 2, rcBand.top + 60};
    // The pointer rests on the row first: its hover highlight is not the window.
    Desktop().MovePointer(ptStart.x, ptStart.y);
    const SScreenImage before = SettledScreen();
    const SHandle handleBefore = FindHandle(before);
    Desktop().Click(ptStart.x, ptStart.y, kMiddleButton);
    // The round window under the pointer: 36 pixels across, its corners left as they were.
    RECT rcRound{};
    ASSERT_TRUE(WaitForScreen("round-window", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{ptStart.x - 40, ptStart.y - 40, ptStart.x + 40, ptStart.y + 40},
                          SIZE{30, 30}, &rcRound);
    })) << "no auto-scroll window opened under the pointer";
    EXPECT_LE(rcRound.right - rcRound.left, 36);
    EXPECT_LE(rcRound.left, ptStart.x - 15);
    EXPECT_GE(rcRound.right, ptStart.x + 15);

    // 100 pixels below the start: 20 units every 30 ms, and on until the next click. The handle
    // is watched as a user does: it goes down, and further down still without a click.
    Desktop().MovePointer(ptStart.x, ptStart.y + 100);
    SHandle handleMoving;
    EXPECT_TRUE(WaitForScreen("scrolling", [&](const SScreenImage& now) {
        handleMoving = FindHandle(now);
        return handleMoving.nTop > handleBefore.nTop;
    })) << "the list did not scroll towards the pointer";
    EXPECT_TRUE(WaitForScreen("scrolling-on", [&](const SScreenImage& now) {
        return FindHandle(now).nTop > handleMoving.nTop;
    })) << "the list stopped scrolling before a click";

    // The handle tells: the row under the resting pointer may show its tooltip meanwhile.
    Desktop().Click(ptStart.x, ptStart.y + 100);
    const SHandle handleEnded = FindHandle(SettledScreen());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(FindHandle(Desktop().Capture()).nTop, handleEnded.nTop) << "the list went on scrolling";
}

} // namespace
