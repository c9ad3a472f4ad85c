// The built program as a user starts it, headless, with a folder standing as an audio CD in a
// drive: the drive is listed in the navigation tree, and a click on it shows the disc view
// with the disc's tracks in the track list under the disc header; an empty drive's list reads
// the disc again when double-clicked. A data disc's drive opens into its folders, and a folder
// lists its own songs. An audio CD's track list opens its context menu with the
// rip and the rip selection's "Uncheck All" and "Check All".

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

class DiscProcessTest : public CHalvoraTest {
protected:
    void WriteTracks(const fs::path& disc)
    {
        std::ofstream(disc / "01 first.mp3", std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "First Track") + Id3v2TextFrame("TALB", "Blue")) + MpegFrames(4);
        std::ofstream(disc / "02 second.mp3", std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Second Track") + Id3v2TextFrame("TALB", "Blue")) + MpegFrames(4);
    }
    // Opens Drives & Devices in the tree and clicks its first place, the drive, once it lists it.
    bool ClickDrive(const fs::path& screenshot, const fs::path& input)
    {
        if (!WaitForProgramLog(kShippedTopLevel))
            return false;
        const RECT rcTree = ReadScreenshotLayout(screenshot)["Main Frame - Tree"];
        const size_t nMark = ProgramLogMark();
        return WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) &&
               WaitForProgramLogAfter(nMark, "Places: Disc (/dev/halvora-folder-disc)") &&
               WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow) + '\n');
    }
};

TEST_F(DiscProcessTest, AFolderDiscIsListedInTheTreeAndItsViewShowsItsTracks)
{
    const fs::path disc = HomePath() / "disc";
    fs::create_directories(disc);
    WriteTracks(disc);

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DISC", disc.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bListed = bShown && WaitForProgramLog(kShippedTopLevel);
    const bool bClicked = bListed && ClickDrive(start.screenshot, input);
    const bool bViewShown = bClicked && WaitForProgramLog("CCDView::Initialize\t2 tracks on Disc");
    const bool bHeader = bViewShown && WaitForProgramLog("CDiscViewHeaderWnd::InternalUpdateUI");
    const fs::path shot = HomePath() / "disc.png";
    const bool bSnapped = bViewShown && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the tree did not list the disc's drive";
    EXPECT_TRUE(bViewShown) << "the click did not show the disc's tracks";
    EXPECT_TRUE(bHeader) << "the disc's header did not update";
    EXPECT_TRUE(bSnapped) << "no snapshot of the disc's view";
}

// A folder standing as a data disc: opening its drive in the tree shows the disc's folders under
// "Data", and a click on one lists that folder's own songs.
TEST_F(DiscProcessTest, ADataDiscsDriveOpensIntoItsFoldersAndAFolderListsItsSongs)
{
    const fs::path disc = HomePath() / "disc";
    fs::create_directories(disc / "Extras" / "Live");
    WriteTracks(disc / "Extras");
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"HALVORA_FOLDER_DISC", disc.string()},
                          {"HALVORA_FOLDER_DISC_DATA", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bDrive = bShown && ClickDrive(start.screenshot, input);
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    const size_t nMark = ProgramLogMark();
    const bool bOpened = bDrive && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kFirstDeviceRow)) &&
                         WaitForProgramLogAfter(nMark, "Children of Disc (/dev/halvora-folder-disc): Data");
    // Data, then Extras below it once Data is open.
    const bool bFolders = bOpened && WriteProgramInput(input, OpenTreeGroupInput(rcTree, kFirstDeviceRow + 1)) &&
                          WaitForProgramLogAfter(nMark, "CCDView::Initialize\t0 tracks on Data") &&
                          WriteProgramInput(input, "click " + TreeRowPoint(rcTree, kFirstDeviceRow + 2) + '\n');
    const bool bListed = bFolders && WaitForProgramLogAfter(nMark, "CCDView::Initialize\t2 tracks on Extras");
    const std::string strLog = ReadTextFileFrom(HomePath() / "data" / "Log.txt", nMark);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bDrive) << "the tree did not list the disc's drive";
    ASSERT_TRUE(bOpened) << "the drive did not open into Data: " << strLog;
    ASSERT_TRUE(bFolders) << "Data did not show";
    EXPECT_TRUE(bListed) << "a click on Extras did not list its two songs: " << strLog;
}

// A play line naming the drive ("Device=") or one of its track files plays the disc's tracks.
TEST_F(DiscProcessTest, APlayLineOfTheDriveOrOfATrackFilePlaysTheDiscsTracks)
{
    const fs::path disc = HomePath() / "disc";
    fs::create_directories(disc);
    WriteTracks(disc);
    SProgramStart start;
    start.aEnvironment = {{"HALVORA_FOLDER_DISC", disc.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForProgramLog(kShippedTopLevel);
    auto playsBothTracks = [&](const std::string& strItem) {
        const size_t nMark = ProgramLogMark();
        const pid_t nSecond = StartProgram({"/Play", strItem}, start);
        return nSecond > 0 && ProgramExitCode(nSecond) == 0 && WaitForProgramLogAfter(nMark, "\tFiles: 2");
    };
    const bool bDevice = bListed && playsBothTracks("Device=/dev/halvora-folder-disc");
    const bool bTrack = bListed && playsBothTracks("/dev/halvora-folder-disc/Track02.cda");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bListed) << "the tree did not list the disc's drive";
    EXPECT_TRUE(bDevice) << "Device= did not list the disc's two tracks";
    EXPECT_TRUE(bTrack) << "a track file did not list the disc's two tracks";
}

TEST_F(DiscProcessTest, AnEmptyDrivesListReadsTheDiscAgainWhenDoubleClicked)
{
    const fs::path disc = HomePath() / "disc";
    fs::create_directories(disc);
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_FOLDER_DISC", disc.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bEmpty = bShown && ClickDrive(start.screenshot, input) &&
                        WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t0 tracks");
    WriteTracks(disc);
    // The list reads the disc at most every quarter second.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    const bool bClicked = bEmpty &&
                          WriteProgramInput(input, "dblclick " + std::to_string((rcView.left + rcView.right) / 2) +
                                                       ' ' + std::to_string(rcView.bottom - 20) + '\n');
    const bool bReadAgain = bClicked && WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t2 tracks");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bEmpty) << "the empty drive's view did not show";
    EXPECT_TRUE(bReadAgain) << "the double-click did not read the disc again";
}

TEST_F(DiscProcessTest, AnAudioCDsTrackListMenuOffersTheRipAndTheRipSelection)
{
    // Two tracks of a BIN/CUE image standing as an audio CD.
    constexpr int kImageTrackBytes = 150 * 2352;
    std::ofstream(HomePath() / "disc.bin", std::ios::binary) << std::string(2 * kImageTrackBytes, '\x11');
    std::ofstream(HomePath() / "disc.cue")
        << "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
           "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n";
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"HALVORA_CD_IMAGE", (HomePath() / "disc.cue").string()},
                          {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel);
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const bool bViewShown = bListed && ClickFirstDevicePlace(input, rcTree) &&
                            WaitForProgramLog("CCDView::Initialize\t2 tracks on");
    // The first track's row, under the disc header and the list's column header.
    const size_t nMark = ProgramLogMark();
    const bool bMenu = bViewShown && WriteProgramInput(input, "rclick 400 260\n") &&
                       WaitForProgramLogAfter(nMark, "CDiscTrackListCtrl::ShowMenuAt\tDisc to rip 1, mode 0") &&
                       WaitForProgramLogAfter(nMark, "Menu shown at depth 0");
    std::vector<std::string> astrItems;
    for (const SLoggedMenuItem& item : bMenu ? WaitForLoggedMenuLevel(nMark) : std::vector<SLoggedMenuItem>())
        astrItems.push_back((item.IsSelectable() ? "" : "(") + item.strText + (item.IsSelectable() ? "" : ")"));
    const std::string strAfter = ReadTextFileFrom(HomePath() / "data" / "Log.txt", nMark);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bViewShown) << "the image's drive showed no tracks";
    ASSERT_TRUE(bMenu) << "a right-click on the tracks opened no menu of the disc's list: " << strAfter;
    ASSERT_GE(astrItems.size(), 4u);
    // The rip, then the selection: all ticked, so "Check All" changes nothing but is offered.
    EXPECT_NE(astrItems[0].find("Rip"), std::string::npos) << astrItems[0];
    EXPECT_EQ(astrItems[1], "Uncheck All");
    EXPECT_EQ(astrItems[2], "Check All");
}

} // namespace
