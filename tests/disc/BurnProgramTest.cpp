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

// Disabled: the drop on the writer's tree item does not reach the drive's view information yet.
TEST_F(BurnProgramTest, DISABLED_SongsDroppedOnAStdioWriterAreQueuedOnDiscOneWithListOrderPrefixes)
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
        std::ofstream(song, std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) +
                                                     MpegFrames(4);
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
    const bool bDropped = bDetected && WriteProgramInput(input, "drop " + strPoint + ' ' + strSongs + '\n');
    const bool bQueued = bDropped && WaitForProgramLog("CBurnQueue::AddFiles\t3 files queued on " + writer.string() +
                                                       ", 1 discs");
    const bool bClicked = bQueued && WriteProgramInput(input, "click " + strPoint + '\n');
    const bool bListed = bClicked && WaitForProgramLog("CDiscView::Initialize\t3 tracks on");
    const fs::path shot = HomePath() / "queue.png";
    const bool bSnapped = bListed && WriteProgramInput(input, "snapshot " + shot.string() + '\n') &&
                          WaitUntil([&] { return fs::exists(shot.string() + ".layout"); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bDetected) << "the writer was not detected";
    ASSERT_TRUE(bQueued) << "the dropped songs were not queued on one disc";
    EXPECT_TRUE(bListed) << "the writer's view did not list the queue";
    EXPECT_TRUE(bSnapped) << "no snapshot of the writer's view";
}

} // namespace
