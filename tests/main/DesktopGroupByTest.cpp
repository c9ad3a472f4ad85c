// The library's file list grouped as a user groups it: Audio opens grouped by album, as the
// place's own grouping says; a right-click on Audio in the tree, "Group By" and "None" take the
// album headings away, and "Group By" and "Album" put them back: one heading per album, each
// closed by a line across the list.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongsPerAlbum = 3;
constexpr int kAlbums = 2;
// In the tree's right-click menu, from its top left corner: "Group By"; in its submenu, from
// the submenu's top left corner, the first choice ("None"), and the height of a choice.
constexpr POINT kGroupByItem{60, 242};
constexpr POINT kFirstGrouping{40, 11};
constexpr int kMenuItemHeight = 18;
constexpr int kNoneChoice = 0;
constexpr int kAlbumChoice = 1;
constexpr SIZE kMenuLeast{60, 40};

class DesktopGroupByTest : public CDesktopTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    void WriteSongs()
    {
        for (int a = 1; a <= kAlbums; ++a) {
            const std::string strAlbum = "Album " + std::to_string(a);
            fs::create_directories(Music() / strAlbum);
            for (int i = 0; i < kSongsPerAlbum; ++i)
                std::ofstream(Music() / strAlbum / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                    << TaggedMp3Bytes("Song " + std::to_string(i), "Artist " + std::to_string(a), strAlbum);
        }
    }
    POINT Audio() const { return PointIn("Main Frame - Tree", kAudioInTree); }

    // Group headings in the view: runs of lines dark across nearly all of its width (rows,
    // column headers and the panes draw no such line); the first line of each.
    std::vector<int> HeadingLineRows(const SScreenImage& screen) const
    {
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        const int x0 = int(rcView.left) + 16;
        const int x1 = int(rcView.right) - 16;
        std::vector<int> anRows;
        bool bInLine = false;
        for (int y = int(rcView.top); y < int(rcView.bottom); ++y) {
            int nDark = 0;
            for (int x = x0; x < x1; ++x)
                nDark += IsDark(screen.At(x, y), 64) ? 1 : 0;
            const bool bLine = nDark * 10 >= (x1 - x0) * 9;
            if (bLine && !bInLine)
                anRows.push_back(y);
            bInLine = bLine;
        }
        return anRows;
    }
    int HeadingLines(const SScreenImage& screen) const { return int(HeadingLineRows(screen).size()); }
    static bool IsDark(uint32_t n, int nBelow)
    {
        return int(n >> 16 & 0xFF) < nBelow && int(n >> 8 & 0xFF) < nBelow && int(n & 0xFF) < nBelow;
    }

    // Right-click on Audio, "Group By", then the choice at that place of its submenu.
    void ChooseGrouping(const std::string& strName, int nChoice)
    {
        const POINT ptAudio = Audio();
        // The row under the pointer is drawn hot; the pointer leaves it before the menu opens.
        Desktop().MovePointer(ptAudio.x, ptAudio.y);
        const SScreenImage before = SettledScreen();
        Desktop().Click(ptAudio.x, ptAudio.y, 3);
        RECT rcMenu{};
        ASSERT_TRUE(WaitForScreen(strName + "-menu", [&](const SScreenImage& now) {
            return ShowsPopup(before, now, RECT{ptAudio.x - 24, ptAudio.y, ptAudio.x + 400, ptAudio.y + 400},
                              kMenuLeast, &rcMenu);
        })) << "a right-click on Audio showed no menu";
        const SScreenImage menuShown = SettledScreen();
        Desktop().MovePointer(int(rcMenu.left) + kGroupByItem.x, int(rcMenu.top) + kGroupByItem.y);
        RECT rcGroupings{};
        ASSERT_TRUE(WaitForScreen(strName + "-group-by", [&](const SScreenImage& now) {
            return ShowsPopup(menuShown, now,
                              RECT{rcMenu.right - 8, rcMenu.top, rcMenu.right + 400, rcMenu.bottom + 300}, kMenuLeast,
                              &rcGroupings);
        })) << "\"Group By\" opened no choices";
        const POINT ptChoice{int(rcGroupings.left) + kFirstGrouping.x,
                             int(rcGroupings.top) + kFirstGrouping.y + nChoice * kMenuItemHeight};
        Desktop().MovePointer(ptChoice.x, ptChoice.y);
        SettledScreen();
        Desktop().Click(ptChoice.x, ptChoice.y);
    }
};

TEST_F(DesktopGroupByTest, GroupByNoneAndAlbumTakeTheAlbumHeadingsAwayAndBack)
{
    WriteSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAudio = Audio();
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog("ReloadFiles\t" + std::to_string(kSongsPerAlbum * kAlbums) + " files"));
    int nLines = -1;
    EXPECT_TRUE(
        WaitForScreen("opened", [&](const SScreenImage& now) { return (nLines = HeadingLines(now)) == kAlbums; }))
        << "Audio opened with " << nLines << " headings, not one per album";

    ChooseGrouping("none", kNoneChoice);
    EXPECT_TRUE(WaitForScreen("ungrouped", [&](const SScreenImage& now) { return (nLines = HeadingLines(now)) == 0; }))
        << "\"None\" left " << nLines << " headings";

    ChooseGrouping("album", kAlbumChoice);
    EXPECT_TRUE(
        WaitForScreen("grouped", [&](const SScreenImage& now) { return (nLines = HeadingLines(now)) == kAlbums; }))
        << "\"Album\" showed " << nLines << " headings, not one per album";
}

// Albums of one song each: the album's cover (the picture a song without one gets) stands in
// the cover column below the heading at its own shape, filling the room the short group keeps
// for it, rather than pressed into the song's row with the room left empty.
TEST_F(DesktopGroupByTest, AOneSongAlbumShowsItsCoverAtItsShapeInTheRoomBelowItsRow)
{
    for (int a = 1; a <= 4; ++a) {
        const std::string strAlbum = "Single " + std::to_string(a);
        fs::create_directories(Music() / strAlbum);
        std::ofstream(Music() / strAlbum / "song.mp3", std::ios::binary)
            << TaggedMp3Bytes("Song " + std::to_string(a), "Artist", strAlbum);
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAudio = Audio();
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog("ReloadFiles\t4 files"));
    // The first group's room: below its heading's line, above the next heading, in the cover
    // column (the view's first, about 148 wide); the box of what is drawn there, not the
    // white of the list nor the light grey of the row.
    constexpr int kHeadingHeight = 36;
    constexpr int kCoverColumn = 140;
    RECT rcDrawn{};
    const bool bShown = WaitForScreen("covers", [&](const SScreenImage& now) {
        const std::vector<int> anLines = HeadingLineRows(now);
        if (anLines.size() < 2)
            return false;
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        const RECT rcRoom{rcView.left + 2, anLines[0] + 2, rcView.left + kCoverColumn, anLines[1] - kHeadingHeight};
        rcDrawn = RECT{rcRoom.right, rcRoom.bottom, rcRoom.left, rcRoom.top};
        for (int y = int(rcRoom.top); y < int(rcRoom.bottom); ++y)
            for (int x = int(rcRoom.left); x < int(rcRoom.right); ++x)
                if (IsDark(now.At(x, y), 220)) {
                    rcDrawn.left = std::min<LONG>(rcDrawn.left, x);
                    rcDrawn.top = std::min<LONG>(rcDrawn.top, y);
                    rcDrawn.right = std::max<LONG>(rcDrawn.right, x + 1);
                    rcDrawn.bottom = std::max<LONG>(rcDrawn.bottom, y + 1);
                }
        const long nWidth = rcDrawn.right - rcDrawn.left;
        const long nHeight = rcDrawn.bottom - rcDrawn.top;
        return nWidth >= 100 && nHeight * 10 >= nWidth * 8 && nHeight * 10 <= nWidth * 12;
    });
    EXPECT_TRUE(bShown) << "the cover's room holds a drawing of " << rcDrawn.right - rcDrawn.left << " x "
                        << rcDrawn.bottom - rcDrawn.top << ", not the square cover";
}

} // namespace
