// The file list under the mouse, as a user works it: a right-button drag across rows draws a
// lasso that selects the rows it meets; a row chosen, another place and Back bring the row
// back, while the place chosen afresh in the tree starts with none.

#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace file_list_mouse {

constexpr int kSongCount = 3;
constexpr int kFirstRowY = kFirstSongInAudio.y;
constexpr int kCellX = 150;
constexpr int kRowHeight = 17;
constexpr unsigned kRightButton = 3;

class DesktopFileListMouseTest : public CDesktopTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    POINT InView(int x, int y) const { return PointIn("Main Frame - HV View 1", POINT{x, y}); }
    // Three songs imported, the program on the desktop and Audio listing them.
    void ShowAudio()
    {
        fs::create_directories(Music());
        for (int i = 0; i < kSongCount; ++i)
            std::ofstream(Music() / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << TaggedMp3Bytes("Song " + std::to_string(i), "Artist", "Album");
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
        ASSERT_TRUE(StartOnDesktop());
        const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        Desktop().Click(ptAudio.x, ptAudio.y);
        ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongCount) + " files"));
        SettledScreen();
    }
};

TEST_F(DesktopFileListMouseTest, ARightButtonLassoSelectsTheRowsItMeets)
{
    ShowAudio();
    const POINT ptFrom = InView(kCellX, kFirstRowY);
    const POINT ptTo = InView(kCellX + 40, kFirstRowY + kRowHeight);
    const size_t nMark = ProgramLogMark();
    Desktop().Drag(ptFrom, ptTo, kRightButton);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: 2 Files ("))
        << "the lasso over two rows did not select them both";
    SettledScreen();
    // The lasso ends with the button: no row menu opens over the list.
    Desktop().PressKey("Escape");
}

TEST_F(DesktopFileListMouseTest, BackBringsTheChosenRowBackAndTheTreeOpensThePlaceAfresh)
{
    ShowAudio();
    const POINT ptSecond = InView(kCellX, kFirstRowY + kRowHeight);
    size_t nMark = ProgramLogMark();
    Desktop().Click(ptSecond.x, ptSecond.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status: Song 1 (")) << "the click did not choose the second song";

    const POINT ptImages = PointIn("Main Frame - Tree", POINT{kAudioInTree.x, kAudioInTree.y + 17});
    nMark = ProgramLogMark();
    Desktop().Click(ptImages.x, ptImages.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t0 files"));
    SettledScreen();

    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    ASSERT_TRUE(
        WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongCount) + " files"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: Song 1 (")) << "Back did not bring the chosen song back";
    SettledScreen();

    Desktop().Click(ptImages.x, ptImages.y);
    SettledScreen();
    nMark = ProgramLogMark();
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(
        WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongCount) + " files"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: " + std::to_string(kSongCount) + " Files ("))
        << "the place opened afresh from the tree kept a chosen song";
}

} // namespace file_list_mouse
