// The built program importing a folder given on its command line ("/Import"): the foreground
// import opens the action window's "Synchronize Library" page, drives it from its worker and
// closes it when done.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kImportSongs = 6;

class ImportPageProcessTest : public CHalvoraTest {};

TEST_F(ImportPageProcessTest, AForegroundImportShowsItsProgressPageAndClosesIt)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    for (int nSong = 0; nSong < kImportSongs; ++nSong)
        std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", "Song " + std::to_string(nSong))) + MpegFrames(2);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    const pid_t nProgram = StartProgram({"/Import", music.string()}, start);
    ASSERT_GT(nProgram, 0);
    const bool bOpened = WaitForProgramLog("OpenImportProgressPage\tPage opened");
    const bool bClosed = bOpened && WaitForProgramLog("The import closes its page");
    EXPECT_EQ(0, EndProgram(nProgram));
    EXPECT_TRUE(bOpened) << "the import opened no progress page";
    EXPECT_TRUE(bClosed) << "the finished import did not close its page";
}

} // namespace
