// The built program, headless: Tools > Options > File Types sets "MPEG Audio" to play with an
// external program of the test's; a file played afterwards reaches that program as exactly one
// argument, its path, though the path holds a blank.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/AudioFixtures.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// Where the menu bar shows "Tools" and where its menu shows "Options..." on the 1920 x 1080
// headless desktop.
constexpr int kTypesToolsX = 169;
constexpr int kTypesToolsY = 13;
constexpr int kTypesOptionsItemX = 190;
constexpr int kTypesOptionsItemY = 268;
// In the dialog centred on the main window: the page list's "File Types", the list's "MPEG
// Audio" row, the pane's method choice with its "External Program (custom)" entry, the program
// and arguments fields, and OK.
constexpr int kTypesFileTypesItemX = 601;
constexpr int kTypesFileTypesItemY = 384;
constexpr int kTypesMp3RowX = 783;
constexpr int kTypesMp3RowY = 335;
constexpr int kTypesMethodX = 1094;
constexpr int kTypesMethodY = 637;
constexpr int kTypesCustomProgramX = 938;
constexpr int kTypesCustomProgramY = 725;
constexpr int kTypesProgramX = 1055;
constexpr int kTypesProgramY = 665;
constexpr int kTypesArgumentsX = 1094;
constexpr int kTypesArgumentsY = 694;
constexpr int kTypesOkX = 1142;
constexpr int kTypesOkY = 794;
constexpr auto kTypesSettling = std::chrono::milliseconds(400);

class FileTypesProcessTest : public CHalvoraTest {
protected:
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kTypesSettling);
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    static bool Snapshot(const fs::path& input, const fs::path& shot)
    {
        return Input(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
    }
    // The recorded arguments: their count, then one per line.
    fs::path WriteArgumentRecorder() const
    {
        const fs::path recorder = HomePath() / "record-arguments";
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \""
                                << (HomePath() / "arguments.tmp").string() << "\"\nmv \""
                                << (HomePath() / "arguments.tmp").string() << "\" \""
                                << (HomePath() / "arguments.txt").string() << "\"\n";
        fs::permissions(recorder, fs::perms::owner_all);
        return recorder;
    }
};

TEST_F(FileTypesProcessTest, AFileOfTheTypePlaysInTheChosenExternalProgram)
{
    const SAudioFormat& mp3 = AudioFormats()[0];
    if (const std::string strMissing = MissingGstElement(mp3); !strMissing.empty())
        GTEST_SKIP() << "no GStreamer element " << strMissing;
    const fs::path music = HomePath() / "my music";
    fs::create_directories(music);
    ASSERT_TRUE(MakeAudioFile(music, mp3));
    const fs::path song = music / "tone.mp3";
    const fs::path recorder = WriteArgumentRecorder();

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const fs::path pageShot = HomePath() / "file-types.png";
    const fs::path methodShot = HomePath() / "file-types-method.png";
    const fs::path programShot = HomePath() / "file-types-program.png";
    const bool bOpened = WaitForScreenshot(start.screenshot) && Input(input, Click(kTypesToolsX, kTypesToolsY)) &&
                         Input(input, Click(kTypesOptionsItemX, kTypesOptionsItemY)) &&
                         WaitForProgramLog("Options page: Burning") &&
                         Input(input, Click(kTypesFileTypesItemX, kTypesFileTypesItemY)) &&
                         WaitForProgramLog("Options page: File Types") &&
                         Input(input, Click(kTypesMp3RowX, kTypesMp3RowY)) && Snapshot(input, pageShot);
    const bool bChosen = bOpened && Input(input, Click(kTypesMethodX, kTypesMethodY)) && Snapshot(input, methodShot) &&
                         Input(input, Click(kTypesCustomProgramX, kTypesCustomProgramY)) &&
                         Input(input, Click(kTypesProgramX, kTypesProgramY)) &&
                         Input(input, "text " + recorder.string() + '\n') &&
                         Input(input, Click(kTypesArgumentsX, kTypesArgumentsY)) &&
                         Input(input, "text \"[Filename]\"\n") && Snapshot(input, programShot);
    const size_t nMark = ProgramLogMark();
    const bool bConfirmed = bChosen && Input(input, Click(kTypesOkX, kTypesOkY)) &&
                            WaitForProgramLogAfter(nMark, "OnClose\tCommand: 1");
    // A later start hands the file to the running program, which plays it.
    const bool bHanded = bConfirmed && ProgramExitCode(StartProgram({"/Play", song.string()})) == 0;
    const fs::path arguments = HomePath() / "arguments.txt";
    const bool bRecorded = bHanded && WaitUntil([&] { return fs::exists(arguments); }, std::chrono::seconds(20));
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
        for (const fs::path& shot : {pageShot, methodShot, programShot, HomePath() / "data" / "Log.txt"}) {
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bOpened) << "Tools > Options showed no File Types page";
    EXPECT_TRUE(bChosen) << "the method and the program could not be set";
    EXPECT_TRUE(bConfirmed) << "OK did not end the dialog";
    EXPECT_TRUE(bHanded) << "the second start did not hand the file over";
    ASSERT_TRUE(bRecorded) << "the external program was not started";
    EXPECT_EQ("1\n" + song.string() + "\n", ReadTextFile(arguments));
}

} // namespace
