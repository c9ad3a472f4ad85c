// The built program on a small library: a right click on the file list's column header opens
// the column menu, and the file-list menu carries the library tools.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 3;

class ContextMenusProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < kSongs; ++i) {
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(i));
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(2);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
    static bool LogHas(const std::string& strText, std::chrono::seconds patience)
    {
        return WaitUntil([&] { return ReadTextFile(GetLogFilePath().ToUtf8()).find(strText) != std::string::npos; },
                         patience);
    }
};

TEST_F(ContextMenusProcessTest, ARightClickOnTheColumnHeaderOpensTheColumnMenu)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog(std::to_string(kSongs) + " files");
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    // The header sits above the first row; step down the view's top until a click meets it.
    bool bColumns = false;
    for (int y = rcView.top + 4; bShown && !bColumns && y < rcView.top + 48; y += 6) {
        if (!WriteProgramInput(input, "rclick " + std::to_string(rcView.left + 60) + ' ' + std::to_string(y) + '\n'))
            break;
        bColumns = LogHas("Column menu with", std::chrono::seconds(2));
        (void)WriteProgramInput(input, "press 27\n");
    }
    // The file-list menu below the header holds the library tools' submenu.
    const bool bFileMenu = bColumns &&
                           WriteProgramInput(input, "rclick " + std::to_string(rcView.left + 120) + ' ' +
                                                        std::to_string(rcView.top + 60) + '\n') &&
                           WaitForProgramLog("File list menu for 1 files");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no file list of the library";
    EXPECT_TRUE(bColumns) << "a right click on the column header opened no column menu";
    EXPECT_TRUE(bFileMenu);
}

} // namespace
