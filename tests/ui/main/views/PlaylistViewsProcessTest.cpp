// The built program on a small generated library whose songs were appended to Playing Now from
// the command line: the tree lists Playing Now and the playlists root, and a click on Playing
// Now shows its view: the zone's list under the Playing Now header.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Drives the real program from outside: one run imports generated songs and exits, a second
// appends them and stays open for input. Commands go in through a named pipe, and the results come
// back through the log, the screenshots and the layout saved with them. Each step is chained to
// the one before with &&, so after a failure the later steps are skipped rather than left to wait
// for their time limits.
constexpr int kPlayingNowSongs = 4;
// The tree's rows in the list font of the headless desktop; Playing Now is the second.
constexpr int kPlaylistTreeRowHeight = 17;

class PlaylistViewsProcessTest : public CHalvoraTest {
protected:
    std::vector<std::string> ImportSongs()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        std::vector<std::string> astrPaths;
        for (int nSong = 0; nSong < kPlayingNowSongs; ++nSong) {
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(nSong)) +
                                       Id3v2TextFrame("TPE1", "Artist") + Id3v2TextFrame("TALB", "Album");
            const fs::path song = music / ("song" + std::to_string(nSong) + ".mp3");
            std::ofstream(song, std::ios::binary) << Id3v23Tag(strTag) + MpegFrames(2);
            astrPaths.push_back(song.string());
        }
        // The import has to exit before the songs are returned, so the library already holds them
        // when the test starts the program again.
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        EXPECT_GT(nImport, 0);
        EXPECT_EQ(0, ProgramExitCode(nImport));
        return astrPaths;
    }
    bool LogHas(const std::string& strText)
    {
        // The log is read afresh on each poll, for up to ten seconds. The text may stand anywhere
        // in it, so a line written before the call counts too.
        return WaitUntil(
            [&] { return ReadTextFile(HomePath() / "data" / "Log.txt").find(strText) != std::string::npos; },
            std::chrono::seconds(10));
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(PlaylistViewsProcessTest, AClickOnPlayingNowShowsTheZonesListUnderItsHeader)
{
    std::vector<std::string> aArguments{"/Append"};
    for (const std::string& strPath : ImportSongs())
        aArguments.push_back(strPath);
    const fs::path input = HomePath() / "desktop-input";
    // The pipe is made before the program starts, because the program is given its path in the
    // environment.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram(aArguments, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog(
                            "Top level: Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists");
    const std::map<std::string, RECT> mapParts = bShown ? ReadScreenshotLayout(start.screenshot)
                                                        : std::map<std::string, RECT>{};
    const RECT rcTree = mapParts.count("Main Frame - Tree") ? mapParts.at("Main Frame - Tree") : RECT{};
    // 17 * 3 / 2 is 25 in whole numbers, which falls in the second row (17 to 33), where Playing
    // Now stands.
    const bool bPlayingNow =
        bShown && WriteProgramInput(input, Click(rcTree.left + 40, rcTree.top + kPlaylistTreeRowHeight * 3 / 2)) &&
        LogHas("Showing Playing Now") && LogHas("Playing Now View: list, header");
    const fs::path shown = HomePath() / "playing-now.png";
    const bool bSnapshot = bPlayingNow && WriteProgramInput(input, "snapshot " + shown.string() + '\n') &&
                           WaitForScreenshot(shown);
    // The program is ended before the first ASSERT on the results, since a failing ASSERT leaves
    // the test at once and would skip this.
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the tree never listed Playing Now";
    ASSERT_TRUE(bPlayingNow) << "Playing Now showed no view with its list and header";
    EXPECT_TRUE(bSnapshot);
}

} // namespace
