// The built program as a user starts it, headless, with a folder standing as a portable device:
// the device is listed in the navigation tree with its folders, and a click on it shows the
// device's view with its header and the device's media files in the list; a song dropped on the
// device joins its transfer queue and the list shows it at once. The device's filter panes beside
// the list narrow it to the artist clicked in them.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/SnapshotPanes.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

class HandheldProcessTest : public CHalvoraTest {};

TEST_F(HandheldProcessTest, AFolderDeviceIsListedInTheTreeAndItsViewListsItsFilesAndItsQueue)
{
    const fs::path device = HomePath() / "player";
    fs::create_directories(device / "ALBUMS");
    std::ofstream(device / "ALBUMS" / "song.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "Pocket Song")) + MpegFrames(4);

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DEVICE", device.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bListed = bShown && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The device is the first place of Drives & Devices.
    // The place shown first, then its group opened: keys after the click go to the tree still.
    const size_t nMark = ProgramLogMark();
    const bool bClicked = bListed &&
                          WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kDrivesAndDevicesRow) + '\n') &&
                          WaitForProgramLogAfter(nMark, "View info name: Drives & Devices") &&
                          WriteProgramInput(input, "type 39\nclick " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n');
    const bool bViewShown = bClicked && WaitForProgramLog("CHandheldView::Initialize\t1 files on player");
    const bool bHeader = bViewShown && WaitForProgramLog("CHandheldViewHeaderWnd::InternalUpdateUI");
    // A song dropped on the device's item joins its transfer queue, and the open list shows it.
    const fs::path song = HomePath() / "Queued.mp3";
    std::ofstream(song, std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", "Queued")) + MpegFrames(4);
    const std::string strDrop = "drop " + TreeRowPoint(rcTree, kFirstDeviceRow) + ' ' + song.string() + '\n';
    const bool bQueued = bHeader && WriteProgramInput(input, strDrop) &&
                         WaitForProgramLog("CHandheldView::Refresh\t2 files on player");
    const fs::path shot = HomePath() / "device.png";
    const bool bSnapped = bQueued && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the tree did not list the device";
    EXPECT_TRUE(bViewShown) << "the click did not show the device's files";
    EXPECT_TRUE(bHeader) << "the device's header did not update";
    EXPECT_TRUE(bQueued) << "the list did not show the song dropped on the device";
    EXPECT_TRUE(bSnapped) << "no snapshot of the device's view";
}

TEST_F(HandheldProcessTest, AClickOnAnArtistInTheDevicesPanesListsOnlyThatArtistsSongs)
{
    const fs::path device = HomePath() / "player";
    fs::create_directories(device / "ALBUMS");
    for (const char* pszArtist : {"Alder", "Birch", "Cedar"}) {
        const std::string strTag = Id3v2TextFrame("TIT2", std::string(pszArtist) + " Song") +
                                   Id3v2TextFrame("TPE1", pszArtist);
        std::ofstream(device / "ALBUMS" / (std::string(pszArtist) + ".mp3"), std::ios::binary)
            << Id3v23Tag(strTag) + MpegFrames(4);
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DEVICE", device.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const size_t nMark = ProgramLogMark();
    const bool bViewShown =
        bListed && WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kDrivesAndDevicesRow) + '\n') &&
        WaitForProgramLogAfter(nMark, "View info name: Drives & Devices") &&
        WriteProgramInput(input, "type 39\nclick " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n') &&
        WaitForProgramLog("CHandheldView::Initialize\t3 files on player");
    // The artist pane, once painted, starts with its selected "All" row.
    SPaneRows artists;
    RECT rcView{};
    int nShot = 0;
    const bool bPanes = bViewShown && WaitUntil([&] {
                            const fs::path shot = HomePath() / ("device" + std::to_string(++nShot) + ".png");
                            if (!WriteProgramInput(input, "snapshot " + shot.string() + '\n') ||
                                !WaitForScreenshot(shot))
                                return false;
                            const CSnapshot snapshot(shot);
                            artists = PaneRows(snapshot, kArtistPane);
                            rcView = snapshot.IsValid() ? snapshot.Part("Main Frame - HV View 1") : RECT{};
                            return artists.nTop >= 0;
                        });
    // Rows: All, Alder, Birch, Cedar.
    const int yBirch = artists.ClickLine(2);
    const size_t nClickMark = ProgramLogMark();
    const bool bNarrowed = bPanes && yBirch >= 0 &&
                           WriteProgramInput(input, "click " + std::to_string(artists.rcPane.left + 20) + ' ' +
                                                        std::to_string(yBirch) + '\n') &&
                           WaitForProgramLogAfter(nClickMark, "CHandheldView::ShowFiles\t1 files listed");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bViewShown) << "the click did not show the device's files";
    ASSERT_TRUE(bPanes) << "the device's view shows no artist pane";
    EXPECT_GE(artists.rcPane.left, rcView.left) << "the artist pane lies outside the device's view";
    EXPECT_LT(artists.rcPane.right, rcView.left + (rcView.right - rcView.left) / 2)
        << "the panes are not at the left of the list";
    ASSERT_GE(yBirch, 0) << "the artist pane does not show the third row";
    EXPECT_TRUE(bNarrowed) << "a click on an artist in the device's panes did not list that artist's one song";
}

} // namespace
