// The file list's keys on the desktop, with the list scrolled sideways as a user with many
// columns has it: F2 opens the cell editor over the cell last clicked, Delete asks the list's
// own delete question and its answer takes the rows off the screen at once (the tip of the row
// under the pointer too), and Ctrl+A selects every row; a second, slower click on the selected
// row's cell opens the same editor. Deleting every song of an artist chosen
// in the Artist pane takes the artist out of the pane, and the view shows what is left; a search
// that finds nothing inside the pane's choice says so.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongCount = 3;
// In the view, from its top left corner: the first row's vertical middle, and a point on the
// list's rows to the right of the first columns.
constexpr int kFirstRowY = kFirstSongInAudio.y;
constexpr int kCellX = 150;
constexpr int kRowHeight = 17;
// Where an empty list's explanation ends, from the view's left: the Artist column is right of it.
constexpr int kExplanationRight = 335;
// Sideways scrolls of the wheel (X buttons 6 and 7).
constexpr unsigned kWheelRight = 7;
constexpr int kSidewaysSteps = 3;
constexpr SIZE kEditorLeast{30, 10};

class DesktopFileListKeysTest : public CDesktopTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    void WriteSongs()
    {
        fs::create_directories(Music());
        for (int i = 0; i < kSongCount; ++i)
            std::ofstream(Music() / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << TaggedMp3Bytes("Song " + std::to_string(i), "Artist", "Album");
    }
    POINT InView(int x, int y) const { return PointIn("Main Frame - HV View 1", POINT{x, y}); }
    // The Artist pane's "All" row, from the view's top left corner; "Artist A" below it.
    POINT AllArtistsRow() const { return InView(4, 63); }
    // Two songs by each of two artists, Audio shown and "Artist A" chosen in its Artist pane.
    void ChooseArtistA();
    // Audio shown and its list scrolled sideways; false when the list never showed the songs.
    bool ShowScrolledList()
    {
        const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
        Desktop().Click(ptAudio.x, ptAudio.y);
        if (!WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongCount) + " files"))
            return false;
        SettledScreen();
        const POINT ptList = InView(kCellX, kFirstRowY + kRowHeight * 4);
        Desktop().MovePointer(ptList.x, ptList.y);
        for (int i = 0; i < kSidewaysSteps; ++i)
            Desktop().Click(ptList.x, ptList.y, kWheelRight);
        SettledScreen();
        return true;
    }
};

TEST_F(DesktopFileListKeysTest, F2OpensTheEditorOverTheClickedCellOfAListScrolledSideways)
{
    WriteSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(ShowScrolledList()) << "Audio listed no songs";
    const POINT ptCell = InView(kCellX, kFirstRowY);
    Desktop().Click(ptCell.x, ptCell.y);
    const SScreenImage before = SettledScreen();
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("F2");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "StartUniversalEdit\t")) << "F2 opened no editor";
    const RECT& rcView = Parts().at("Main Frame - HV View 1");
    RECT rcEditor{};
    EXPECT_TRUE(WaitForScreen("cell-editor", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, rcView, kEditorLeast, &rcEditor);
    })) << "no editor showed in the list";
    EXPECT_TRUE(rcEditor.left <= ptCell.x && ptCell.x < rcEditor.right && rcEditor.top <= ptCell.y &&
                ptCell.y < rcEditor.bottom)
        << "the editor (" << rcEditor.left << ", " << rcEditor.top << ") - (" << rcEditor.right << ", "
        << rcEditor.bottom << ") is not over the clicked cell at " << ptCell.x << ", " << ptCell.y;
    EXPECT_GE(rcEditor.top, ptCell.y - kRowHeight) << "the editor starts above the row";
    Desktop().PressKey("Escape");
}

TEST_F(DesktopFileListKeysTest, ASecondSlowClickOnTheSelectedRowsCellOpensItsEditor)
{
    WriteSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(ShowScrolledList()) << "Audio listed no songs";
    const POINT ptCell = InView(kCellX, kFirstRowY);
    Desktop().MovePointer(ptCell.x, ptCell.y);
    SettledScreen();
    Desktop().Click(ptCell.x, ptCell.y);
    // Slower than a double click, within the two seconds a second click may open the editor.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const SScreenImage before = Desktop().Capture();
    const size_t nMark = ProgramLogMark();
    Desktop().Click(ptCell.x, ptCell.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "StartUniversalEdit\t")) << "the second click opened no editor";
    RECT rcEditor{};
    EXPECT_TRUE(WaitForScreen("second-click-editor", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, Parts().at("Main Frame - HV View 1"), kEditorLeast, &rcEditor);
    })) << "no editor showed in the list";
    EXPECT_TRUE(rcEditor.left <= ptCell.x && ptCell.x < rcEditor.right) << "the editor is not over the clicked cell";
    Desktop().PressKey("Escape");
}

TEST_F(DesktopFileListKeysTest, DeleteAsksTheListsQuestionAndCtrlASelectsEveryRow)
{
    WriteSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(ShowScrolledList()) << "Audio listed no songs";
    const POINT ptCell = InView(kCellX, kFirstRowY);
    Desktop().Click(ptCell.x, ptCell.y);
    SettledScreen();

    size_t nMark = ProgramLogMark();
    Desktop().PressKey("a", {"Control_L"});
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Status: " + std::to_string(kSongCount) + " Files ("))
        << "Ctrl+A did not select every row";

    Desktop().PressKey("Delete");
    RECT rcQuestion{};
    ASSERT_TRUE(WaitForWindow("delete-question", "Confirm Action", rcQuestion)) << "Delete asked nothing";
    Desktop().PressKey("Escape");
    SettledScreen();
    for (int i = 0; i < kSongCount; ++i)
        EXPECT_TRUE(fs::exists(Music() / ("song" + std::to_string(i) + ".mp3"))) << "the question's Escape deleted";
}

// Whether the list row through ptRowStart (on the screen) shows text: dark pixels across its cells.
bool RowShowsText(const SScreenImage& screen, POINT ptRowStart)
{
    int nDark = 0;
    for (int x = ptRowStart.x; x < ptRowStart.x + 300; ++x) {
        for (int y = ptRowStart.y - 5; y <= ptRowStart.y + 5; ++y) {
            const uint32_t n = screen.At(x, y);
            if (((n >> 16) & 0xff) + ((n >> 8) & 0xff) + (n & 0xff) < 3 * 0x60)
                ++nDark;
        }
    }
    return nDark > 20;
}

TEST_F(DesktopFileListKeysTest, DeletedRowsLeaveTheScreenAtOnceTheirTipWithThem)
{
    WriteSongs();
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongCount) + " files"));
    const auto anyRowShows = [&](const SScreenImage& screen) {
        for (int i = 0; i < kSongCount; ++i)
            if (RowShowsText(screen, InView(kCellX - 100, kFirstRowY + kRowHeight * i)))
                return true;
        return false;
    };
    ASSERT_TRUE(anyRowShows(SettledScreen())) << "the songs' rows show no text";
    // The emptied library's list explains itself over its first rows, as far as the Name column
    // reaches: from then on the rows are looked at from the Artist column on.
    const auto anyRowShowsRightOfTheExplanation = [&](const SScreenImage& screen) {
        for (int i = 0; i < kSongCount; ++i)
            if (RowShowsText(screen, InView(kExplanationRight, kFirstRowY + kRowHeight * i)))
                return true;
        return false;
    };
    ASSERT_TRUE(anyRowShowsRightOfTheExplanation(SettledScreen())) << "the songs' artists and albums show no text";

    const POINT ptCell = InView(kCellX, kFirstRowY);
    Desktop().Click(ptCell.x, ptCell.y);
    SettledScreen();
    Desktop().PressKey("a", {"Control_L"});
    SettledScreen();
    Desktop().PressKey("Delete");
    RECT rcQuestion{};
    ASSERT_TRUE(WaitForWindow("delete-question", "Confirm Action", rcQuestion)) << "Delete asked nothing";
    // The question's default: remove from the library only. The emptied library's Audio view then
    // offers an import, which the user declines.
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(DismissImportOffer(nMark)) << "the emptied Audio view offered no import";
    EXPECT_TRUE(WaitForScreen("row-gone", [&](const SScreenImage& now) {
        return !anyRowShowsRightOfTheExplanation(now);
    })) << "a deleted row (or its tip) still shows on the list";
    EXPECT_TRUE(fs::exists(Music() / "song0.mp3")) << "removing from the library deleted the disk file";
}

// The rows of the Artist pane (the view's first pane, at its top left) that show anything: its
// "All" row and one per artist, the chosen one drawn in the selection's colour.
int ArtistPaneRows(const SScreenImage& screen, POINT ptFirstRow)
{
    constexpr int kPaneRowHeight = 17;
    constexpr int kPaneRowsShown = 4;
    int nRows = 0;
    for (int i = 0; i < kPaneRowsShown; ++i) {
        int nDrawn = 0;
        for (int y = ptFirstRow.y + i * kPaneRowHeight - 5; y <= ptFirstRow.y + i * kPaneRowHeight + 5; ++y)
            for (int x = ptFirstRow.x; x < ptFirstRow.x + 120; ++x) {
                const uint32_t n = screen.At(x, y);
                nDrawn += ((n >> 16) & 0xff) + ((n >> 8) & 0xff) + (n & 0xff) < 3 * 0xC0 ? 1 : 0;
            }
        nRows += nDrawn > 10 ? 1 : 0;
    }
    return nRows;
}

void DesktopFileListKeysTest::ChooseArtistA()
{
    for (const char* pszArtist : {"Artist A", "Artist B"}) {
        const fs::path folder = Music() / pszArtist;
        fs::create_directories(folder);
        for (int i = 0; i < 2; ++i)
            std::ofstream(folder / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << TaggedMp3Bytes("Song " + std::to_string(i), pszArtist, std::string(pszArtist) + " Album");
    }
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", Music().string()})));
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t4 files"));
    const POINT ptAllArtists = AllArtistsRow();
    int nRows = 0;
    ASSERT_TRUE(WaitForScreen(
        "artists", [&](const SScreenImage& now) { return (nRows = ArtistPaneRows(now, ptAllArtists)) == 3; }))
        << "the Artist pane shows " << nRows << " rows, not All and two artists";
    const size_t nMark = ProgramLogMark();
    Desktop().Click(ptAllArtists.x + 30, ptAllArtists.y + 17);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t2 files"))
        << "choosing Artist A did not list its two songs";
}

TEST_F(DesktopFileListKeysTest, DeletingEveryFileOfAnArtistTakesTheArtistOutOfThePane)
{
    ASSERT_NO_FATAL_FAILURE(ChooseArtistA());
    const POINT ptAllArtists = AllArtistsRow();
    int nRows = 0;
    size_t nMark = 0;
    const POINT ptCell = InView(kCellX, kFirstRowY);
    Desktop().Click(ptCell.x, ptCell.y);
    SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("a", {"Control_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Status: 2 Files (")) << "Ctrl+A did not select both songs";
    Desktop().PressKey("Delete");
    RECT rcQuestion{};
    ASSERT_TRUE(WaitForWindow("delete-question", "Confirm Action", rcQuestion)) << "Delete asked nothing";
    // The question's default: remove from the library only.
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForScreen(
        "artist-gone", [&](const SScreenImage& now) { return (nRows = ArtistPaneRows(now, ptAllArtists)) == 2; }))
        << "the Artist pane still shows " << nRows << " rows after Artist A's songs went";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t2 files"))
        << "the view does not show Artist B's songs, all that is left";
}

// Lines of text in the list's empty area below its column headers (bands of dark pixels).
int EmptyListTextLines(const SScreenImage& screen, POINT ptTopLeft)
{
    int nLines = 0;
    bool bInLine = false;
    for (int y = ptTopLeft.y; y < ptTopLeft.y + 100; ++y) {
        int nDark = 0;
        for (int x = ptTopLeft.x; x < ptTopLeft.x + 600; ++x) {
            const uint32_t n = screen.At(x, y);
            nDark += ((n >> 16) & 0xff) + ((n >> 8) & 0xff) + (n & 0xff) < 3 * 0x60 ? 1 : 0;
        }
        const bool bLine = nDark > 0;
        nLines += bLine && !bInLine ? 1 : 0;
        bInLine = bLine;
    }
    return nLines;
}

// A search for Artist B's songs while Artist A is chosen finds nothing: the list says that the
// search ran inside the panes' choice (two lines: that, and what a double-click does), and the
// double-click clears the choice, which finds the songs.
TEST_F(DesktopFileListKeysTest, ASearchThatFindsNothingInsideThePanesChoiceSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(ChooseArtistA());
    // The search box, left of its button at the main window's top right.
    const POINT ptSearch{MainWindow().right - 60, MainWindow().top + 61};
    Desktop().Click(ptSearch.x, ptSearch.y);
    SettledScreen();
    size_t nMark = ProgramLogMark();
    Desktop().TypeText("Artist B");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t0 files"))
        << "the search inside Artist A found something";
    const POINT ptText = InView(8, 170);
    int nLines = 0;
    EXPECT_TRUE(WaitForScreen("no-results-in-panes",
                              [&](const SScreenImage& now) { return (nLines = EmptyListTextLines(now, ptText)) == 2; }))
        << "the empty list shows " << nLines << " lines of text, not the two about the panes' choice";

    nMark = ProgramLogMark();
    const POINT ptLine = InView(100, 184);
    Desktop().Click(ptLine.x, ptLine.y);
    Desktop().Click(ptLine.x, ptLine.y);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CFileViewListCtrl::ReloadFiles\t2 files"))
        << "the double-click did not search the whole view";
}

} // namespace
