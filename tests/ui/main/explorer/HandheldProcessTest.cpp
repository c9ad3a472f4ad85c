// The built program as a user starts it, headless, with a folder standing as a portable device:
// the device is listed in the navigation tree with its folders, and a click on it shows the
// device's view with its header and the device's media files in the list; a song dropped on the
// device joins its transfer queue and the list shows it at once.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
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

} // namespace
