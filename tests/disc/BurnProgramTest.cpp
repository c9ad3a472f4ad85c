// The built program as a user starts it, headless, with a libburn stdio: pseudo-drive as its
// writer: detection at start-up lists the writer in the tree, three songs dropped on it join its
// queue on disc 1 with the list-order prefixes "1-" to "3-", and the drive's view lists them.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRowHeight = 17;
// The writer's row: after Start, Playing Now, Audio, Images, Video and Playlists.
constexpr int kWriterRow = 6;

class BurnProgramTest : public CHalvoraTest {};

TEST_F(BurnProgramTest, SongsDroppedOnAStdioWriterAreQueuedOnDiscOneWithListOrderPrefixes)
{
    const fs::path writer = HomePath() / "writer.iso";
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - CD Type", 1));
        ASSERT_TRUE(preferences.WriteInt(u"Burning - Prefix List Order", 1));
        ASSERT_TRUE(preferences.Flush());
        CSettingsKey writerKey;
        ASSERT_TRUE(writerKey.Open(u"CD Writer", kSettingsCreate));
        ASSERT_TRUE(writerKey.WriteString(u"Filename Template", u"$CUSTOM_FILENAME$"));
        ASSERT_TRUE(writerKey.Flush());
        CloseSettingsRegistry();
    }
    std::string strSongs;
    for (int i = 1; i <= 3; ++i) {
        const fs::path song = HomePath() / ("Song " + std::to_string(i) + ".mp3");
        std::ofstream(song, std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(4);
        strSongs += (strSongs.empty() ? "" : "\t") + song.string();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_STDIO_WRITER", writer.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bDetected = bShown && WaitForProgramLog("Writer drives detected");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const std::string strPoint = std::to_string(rcTree.left + 40) + ' ' +
                                 std::to_string(rcTree.top + kRowHeight * kWriterRow + kRowHeight / 2);
    // The writer's item is chosen first (the tree drops on its current item); its name is longer
    // than the tree is wide, so a tooltip may stand where the songs are dropped.
    const bool bClicked = bDetected && WriteProgramInput(input, "click " + strPoint + '\n');
    const bool bViewShown = bClicked && WaitForProgramLog("CDiscView::Initialize\t0 tracks on");
    const bool bDropped = bViewShown && WriteProgramInput(input, "drop " + strPoint + ' ' + strSongs + '\n');
    const bool bQueued = bDropped && WaitForProgramLog("CBurnQueue::AddFiles\t3 files queued on " + writer.string() +
                                                       ", 1 discs: 1:1-Song 1.mp3, 1:2-Song 2.mp3, 1:3-Song 3.mp3");
    const bool bListed = bQueued &&
                         WaitForProgramLog("CDiscTrackListCtrl::AnalyseIfDue\t3 tracks in " + writer.string());
    // The Burner page of the action window tells what the queue holds.
    const bool bStatus = bListed && WriteProgramInput(input, "command 23002 0\n") &&
                         WaitForProgramLog("CActionWindowPageStartBurner::RefreshState\tStatus: 3 files - 1 MB - ");
    const fs::path shot = HomePath() / "queue.png";
    const bool bSnapped = bStatus && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bDetected) << "the writer was not detected";
    ASSERT_TRUE(bViewShown) << "the writer's view did not open";
    ASSERT_TRUE(bQueued) << "the dropped songs were not queued on one disc";
    EXPECT_TRUE(bListed) << "the writer's view did not list the queue";
    EXPECT_TRUE(bStatus) << "the Burner page did not show the queue's status";
    EXPECT_TRUE(bSnapped) << "no snapshot of the writer's view";
}

} // namespace
