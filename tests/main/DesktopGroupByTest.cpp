// The library's file list grouped as a user groups it: Audio opens grouped by album, as the
// place's own grouping says; a right-click on Audio in the tree, "Group By" and "None" take the
// album headings away, and "Group By" and "Album" put them back: one heading per album, each
// closed by a line across the list.

#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongsPerAlbum = 3;
constexpr int kAlbums = 2;
// In the tree's right-click menu, from its top left corner: "Group By"; in its submenu, from
// the submenu's top left corner, the first choice ("None"), and the height of a choice.
constexpr POINT kGroupByItem{60, 150};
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
    // column headers and the panes draw no such line).
    int HeadingLines(const SScreenImage& screen) const
    {
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        const int x0 = int(rcView.left) + 16;
        const int x1 = int(rcView.right) - 16;
        int nLines = 0;
        bool bInLine = false;
        for (int y = int(rcView.top); y < int(rcView.bottom); ++y) {
            int nDark = 0;
            for (int x = x0; x < x1; ++x) {
                const uint32_t n = screen.At(x, y);
                nDark += (n >> 16 & 0xFF) < 64 && (n >> 8 & 0xFF) < 64 && (n & 0xFF) < 64 ? 1 : 0;
            }
            const bool bLine = nDark * 10 >= (x1 - x0) * 9;
            nLines += bLine && !bInLine ? 1 : 0;
            bInLine = bLine;
        }
        return nLines;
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

} // namespace
