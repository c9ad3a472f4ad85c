// "Tune TV" (30006) in the built program with a simulated tuner: the keypad's 1 and Enter put
// the channels into the current zone's playlist and play the second one, which the tuner shows;
// the display then shows its number. Before that, the pad's Options open Television Options
// through an engine made for the action. The channel's picture fills the main window and the
// pad stays above it; there "Watch TV" starts and stops recording the channel. While the channel
// plays, the media remote's Scan Next Track held scans at once and again with a growing step,
// until the report of its release.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/root/HVDB.h"
#include "media/tv/TVRecords.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTuneScanSent = "Sending HVC (10034, ";

class TuneTVProcessTest : public CHalvoraTest {
protected:
    // The step of the last scan the hot-key helper sent past the mark; 0 when none.
    static int LastScanStep(size_t nMark)
    {
        const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
        const size_t nAt = strLog.rfind(kTuneScanSent);
        return nAt == std::string::npos ? 0 : std::atoi(strLog.c_str() + nAt + std::strlen(kTuneScanSent));
    }
    // "click x y" at the point that follows the label in the last log line past the mark that
    // holds the prefix; empty when there is none.
    static std::string ClickAfter(size_t nMark, const std::string& strPrefix, const std::string& strLabel)
    {
        const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
        const size_t nLine = strLog.rfind(strPrefix);
        const size_t nAt = nLine == std::string::npos ? nLine : strLog.find(strLabel, nLine);
        int x = 0;
        int y = 0;
        if (nAt == std::string::npos || std::sscanf(strLog.c_str() + nAt + strLabel.size(), "%d,%d", &x, &y) != 2)
            return std::string();
        return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
};

TEST_F(TuneTVProcessTest, TheKeypadPlaysTheChannelOfTheTypedNumberOnTheTuner)
{
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 50)) << "no MPEG-4 encoder or transport stream muxer";
    const fs::path libraryFolder = HomePath() / "data" / "Library";
    fs::create_directories(libraryFolder);
    {
        HVDB library(u"Library", CWString::FromUtf8(libraryFolder.string() + "/"));
        ASSERT_TRUE(library.Load());
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Halvora One", u"DVB-T", &library));
        ASSERT_TRUE(AddTVChannel(u"DTV 8 (8-1)", u"Halvora Two", u"DVB-T", &library));
        ASSERT_TRUE(library.Save(false, true));
    }

    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bStarted = WaitForScreenshot(start.screenshot);
    size_t nMark = ProgramLogMark();
    const bool bOpen = bStarted && WriteProgramInput(input, "command 30006\n") &&
                       WaitForProgramLogAfter(nMark, "Keys: 1 at ");
    const std::string strOne = ClickAfter(nMark, "Keys: ", "1 at ");
    const std::string strEnter = ClickAfter(nMark, "Keys: ", "Enter at ");
    const std::string strOptions = ClickAfter(nMark, "Keys: ", "Options at ");
    // Options before anything plays: an engine made for the action opens Television Options.
    const fs::path options = HomePath() / "options.png";
    nMark = ProgramLogMark();
    const bool bOptions = bOpen && !strOptions.empty() && WriteProgramInput(input, strOptions) &&
                          WaitForProgramLogAfter(nMark, "1 devices, recording into ") &&
                          WriteProgramInput(input, "snapshot " + options.string() + "\ntype 27\n") &&
                          WaitForScreenshot(options);
    nMark = ProgramLogMark();
    const bool bTuned = bOptions && !strOne.empty() && !strEnter.empty() &&
                        WriteProgramInput(input, strOne + strEnter) &&
                        WaitForProgramLogAfter(nMark, "Position 1: playing, the display shows \"1\"");
    const bool bWatching = bTuned && WaitForProgramLogAfter(
                                         nMark, "Watching DTV 8 (8-1)|Halvora Two on Simulated DVB-T Tuner: started");
    // The picture fills the main window; the pad stays above it.
    const fs::path watching = HomePath() / "watching.png";
    const bool bShot = bWatching && WriteProgramInput(input, "snapshot " + watching.string() + '\n') &&
                       WaitForScreenshot(watching);
    // "Watch TV" in the display view records what the tuner shows, and again stops it.
    nMark = ProgramLogMark();
    const bool bRecording = bShot && WriteProgramInput(input, "command 23023\n") &&
                            WaitForProgramLogAfter(nMark, "Recording channel DTV 8 (8-1), name Halvora Two ");
    nMark = ProgramLogMark();
    const bool bStopped = bRecording && WriteProgramInput(input, "command 23023\n") &&
                          WaitForProgramLogAfter(nMark, "Stop recording DTV 8 (8-1)");
    // The remote's window comes with the hot keys, late in the start-up.
    nMark = ProgramLogMark();
    const bool bScanned = bStopped && WaitForProgramLog("Media hot keys registered: ") &&
                          WriteProgramInput(input, "hid 0xFFBC 0x88 2 0xB5 0\n") &&
                          WaitForProgramLogAfter(nMark, std::string(kTuneScanSent) + "30000)") &&
                          WaitUntil([&] { return LastScanStep(nMark) > 30000; }) &&
                          WriteProgramInput(input, "hid 0xFFBC 0x88 2 0 0\n");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bStarted) << "the program did not start";
    ASSERT_TRUE(bOpen) << "Tune TV did not open";
    ASSERT_TRUE(bOptions) << "the pad's Options did not open Television Options";
    ASSERT_TRUE(bTuned) << "the keypad did not play the second channel";
    ASSERT_TRUE(bWatching) << "the tuner did not show the channel";
    ASSERT_TRUE(bShot);
    int x = 0;
    int y = 0;
    ASSERT_EQ(std::sscanf(strOne.c_str(), "click %d %d", &x, &y), 2);
    const RECT rcDisplay = ReadScreenshotLayout(watching)["Main Frame - Playback Display"];
    ASSERT_LT(rcDisplay.left, x) << "the display view fills the main window";
    ASSERT_GT(rcDisplay.bottom, y);
    EXPECT_NE(PngPixel(watching, x, y), PngPixel(watching, rcDisplay.right - 2, rcDisplay.bottom - 2))
        << "the display covers the pad's keys";
    EXPECT_TRUE(bRecording) << "Watch TV did not record the channel shown";
    EXPECT_TRUE(bStopped) << "Watch TV again did not stop the recording";
    EXPECT_TRUE(bScanned) << "a held scan button did not scan on with a growing step";
}

} // namespace
