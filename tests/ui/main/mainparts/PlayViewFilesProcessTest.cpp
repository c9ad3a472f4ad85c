// The built program on a library of songs: with Audio shown and nothing in Playing Now, Play
// plays the view's files, the first of them first.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

namespace fs = std::filesystem;

// Runs the program twice on one home folder: first to import generated songs silently, then with
// its window, driven through a named pipe. The second run clicks the tree, waits for the log to
// report the three files, sends the play command and waits for the log to report playback. A
// failed step makes the later ones skip, and the results are kept in flags until the program has
// ended.
constexpr int kSongs = 3;
constexpr int kPlayPauseCommand = 10000;
// Audio in the tree, from the tree's top left corner.
constexpr POINT kAudioInTree{24, 43};

class PlayViewFilesProcessTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    void ImportSongs()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < kSongs; ++i)
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(i))) + MpegFrames(800);
        // The import has to finish before the next start, which expects the songs in the library.
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        // GStreamer's fakesink discards the sound, so playback needs no audio device.
        key.WriteString(u"Audio Output", u"fakesink");
        key.Close();
        CloseSettingsRegistry();
    }
};

TEST_F(PlayViewFilesProcessTest, PlayWithNothingInPlayingNowPlaysTheViewsFiles)
{
    ImportSongs();
    // The pipe must exist before the start, as its path is handed over in the environment.
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("CLoaderThread::Thread\tFinish");
    const RECT rcTree = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    // Marked before the click, so a reload logged during startup cannot pass for the answer to it.
    size_t nMark = ProgramLogMark();
    const bool bAudio = bShown &&
                        WriteProgramInput(Input(), "click " + std::to_string(rcTree.left + kAudioInTree.x) + ' ' +
                                                       std::to_string(rcTree.top + kAudioInTree.y) + '\n') &&
                        WaitForProgramLogAfter(nMark,
                                               "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongs) + " files");
    nMark = ProgramLogMark();
    const bool bPlayed = bAudio && WriteProgramInput(Input(), "command " + std::to_string(kPlayPauseCommand) + '\n') &&
                         WaitForProgramLogAfter(nMark, "Playing: <XMLFN");
    // The program is ended before the assertions, because a failing ASSERT leaves the test at once
    // and would leave the program running.
    EXPECT_EQ(0, EndProgram(nProgram));

    ASSERT_TRUE(bShown) << "the main window did not come";
    ASSERT_TRUE(bAudio) << "Audio did not show the songs";
    EXPECT_TRUE(bPlayed) << "Play played none of the view's files";
}

} // namespace
