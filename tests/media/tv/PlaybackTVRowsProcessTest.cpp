// The built program with a simulated tuner: Tools > Options > Playback shows the "TV Tuner"
// rows; "TV settings..." opens Television Options over the tuner, and "Reset TV settings..."
// puts the stored TV settings back to their defaults.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/tv/TVSettings.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The Playback page on the 1920 x 1080 headless desktop: its rows "TV Tuner\TV settings..." and
// "TV Tuner\Reset TV settings...".
constexpr int kRowX = 810;
// The rows are hit by position and lie 17 pixels apart, so a row added above them or another
// desktop size moves the places to click.
constexpr int kSettingsRowY = 720;
constexpr int kResetRowY = 737;

// A command is one line of text, and the line break at the end completes it.
std::string Click(int x, int y)
{
    return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
}

class PlaybackTVRowsProcessTest : public CHalvoraTest {};

// The program runs as a process of its own. Commands reach it through a named pipe, and its log
// and screenshots tell when a step is done.
TEST_F(PlaybackTVRowsProcessTest, TheTVTunerRowsOpenTelevisionOptionsAndResetTheSettings)
{
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 50)) << "no MPEG-4 encoder or transport stream muxer";
    {
        CTVSettings settings;
        // The value must differ from the default, or the comparison at the end would hold without
        // any reset.
        settings.nTimeShiftingMinutes = 180;
        ASSERT_TRUE(settings.Save());
        // The settings are closed here so that the program started below finds the changed value
        // in the store.
        CloseSettingsRegistry();
    }

    const fs::path input = HomePath() / "input";
    // The pipe must exist before the program starts, because the program is given its path in the
    // environment.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bStarted = WaitForScreenshot(start.screenshot);
    // A mark is taken before each command, so that a log line left by an earlier step can't
    // satisfy the wait.
    size_t nMark = ProgramLogMark();
    const fs::path page = HomePath() / "playback.png";
    // The steps are joined by && and end in a flag instead of an assertion. After a failure the
    // later steps are skipped, but the test still gets to the line that ends the program.
    const bool bPage = bStarted && WriteProgramInput(input, "command 23011 4\n") &&
                       WaitForProgramLogAfter(nMark, "Options page: Playback") &&
                       WriteProgramInput(input, "snapshot " + page.string() + '\n') && WaitForScreenshot(page);
    nMark = ProgramLogMark();
    const fs::path options = HomePath() / "television-options.png";
    // The line with the device count is awaited before the snapshot, so the picture shows the
    // dialog with its tuner.
    const bool bOptions = bPage && WriteProgramInput(input, Click(kRowX, kSettingsRowY)) &&
                          WaitForProgramLogAfter(nMark, "TV settings for zone 0") &&
                          WaitForProgramLogAfter(nMark, "1 devices, recording into ") &&
                          WriteProgramInput(input, "snapshot " + options.string() + '\n') && WaitForScreenshot(options);
    nMark = ProgramLogMark();
    // 27 is the code of the Escape key, and 2 is IDCANCEL, the result of a cancelled dialog.
    const bool bClosed = bOptions && WriteProgramInput(input, "type 27\n") &&
                         WaitForProgramLogAfter(nMark, "Television Options closed with 2");
    nMark = ProgramLogMark();
    const bool bReset = bClosed && WriteProgramInput(input, Click(kRowX, kResetRowY)) &&
                        WaitForProgramLogAfter(nMark, "Reset TV settings for zone 0") &&
                        WaitForProgramLogAfter(nMark, "Action reset");
    // The program is ended before the first assertion on the steps, since a failed one returns at
    // once and would leave it running.
    EXPECT_EQ(EndProgram(nProgram), 0);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        for (const fs::path& shot : {page, options}) {
            // With an error code the copy doesn't throw when a picture was never taken.
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
    }
    // The flags are checked in the order of the steps, so the message names the first one that
    // failed.
    ASSERT_TRUE(bStarted) << "the program did not start";
    ASSERT_TRUE(bPage) << "Tools > Options showed no Playback page";
    ASSERT_TRUE(bOptions) << "\"TV settings...\" did not open Television Options";
    ASSERT_TRUE(bClosed) << "Escape did not close Television Options";
    ASSERT_TRUE(bReset) << "\"Reset TV settings...\" did not reach the TV engine";
    // The other process has changed the store, so the settings are closed once more before they
    // are read for the comparison with the defaults.
    CloseSettingsRegistry();
    EXPECT_EQ(CTVSettings().nTimeShiftingMinutes, STVSettingsValues().nTimeShiftingMinutes);
}

} // namespace
