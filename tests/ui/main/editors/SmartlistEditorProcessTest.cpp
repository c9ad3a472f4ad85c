// The built program on a small generated library: the search box's menu opens the search
// editor ("Wizard..."); a rule typed into its row and confirmed with OK becomes the box's
// search, which narrows the Audio view's file list to the songs that match.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEditorSongs = 24;
// Every eighth song is a zebra song.
constexpr int kZebraSongs = 3;
// Where the search box's menu puts "Wizard..." from the right click.
constexpr int kWizardItemDx = -152;
constexpr int kWizardItemDy = 11;
// The editor over an empty search (one rule row, one modifier row) stands centred on the
// 1920 x 1080 headless desktop: the value field of its rule row and its OK button.
constexpr int kRuleValueX = 1000;
constexpr int kRuleValueY = 477;
constexpr int kOkButtonX = 1111;
constexpr int kOkButtonY = 642;
constexpr auto kEditorClickSettling = std::chrono::milliseconds(500);

std::string SongTitle(int nSong)
{
    return (nSong % 8 == 0 ? "Zebra Song " : "Plain Song ") + std::to_string(nSong);
}

class SmartlistEditorProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int nSong = 0; nSong < kEditorSongs; ++nSong) {
            const std::string strTag = Id3v2TextFrame("TIT2", SongTitle(nSong)) + Id3v2TextFrame("TPE1", "Artist") +
                                       Id3v2TextFrame("TALB", "Album");
            std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(2);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
    // Each step settles before the next one is written.
    static bool WriteInput(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kEditorClickSettling);
        return bWritten;
    }
    static std::string At(const char* pszVerb, int x, int y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
};

TEST_F(SmartlistEditorProcessTest, ARuleBuiltInTheSearchEditorNarrowsTheViewsFiles)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // The Audio view with all songs: the tree's second item.
    bool bAudioShown = false;
    size_t nBeforeAudio = 0;
    RECT rcPlayer{};
    if (WaitForScreenshot(start.screenshot)) {
        auto mapLayout = ReadScreenshotLayout(start.screenshot);
        rcPlayer = mapLayout["Main Frame - Player"];
        const RECT rcTree = mapLayout["Main Frame - Tree"];
        const fs::path log = HomePath() / "data" / "Log.txt";
        for (int y = rcTree.top + 10; y < rcTree.top + 80 && !bAudioShown; y += 17) {
            nBeforeAudio = ProgramLogMark();
            bAudioShown = WriteInput(input, At("click", rcTree.left + 30, y)) &&
                          WaitUntil(
                              [&] { return ReadTextFile(log).find("View info name: Audio") != std::string::npos; },
                              std::chrono::seconds(5));
        }
    }
    bAudioShown = bAudioShown && WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t" +
                                                                          std::to_string(kEditorSongs) + " files");

    bool bEditorShown = false;
    bool bNarrowed = false;
    const fs::path editorShot = HomePath() / "editor.png";
    if (bAudioShown) {
        const int x = rcPlayer.right - 8 - kStandardSearchColumnWidth / 2;
        const int y = (rcPlayer.top + rcPlayer.bottom) / 2;
        bEditorShown = WriteInput(input, At("rclick", x, y)) &&
                       WriteInput(input, At("click", x + kWizardItemDx, y + kWizardItemDy)) &&
                       WriteInput(input, "snapshot " + editorShot.string() + '\n') && WaitForScreenshot(editorShot);
        std::string strTyping;
        for (const char ch : std::string("ZEBRA"))
            strTyping += "type " + std::to_string(static_cast<int>(ch)) + '\n';
        bNarrowed = bEditorShown && WriteInput(input, At("click", kRuleValueX, kRuleValueY)) &&
                    WriteInput(input, strTyping) && WriteInput(input, At("click", kOkButtonX, kOkButtonY)) &&
                    WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kZebraSongs) + " files");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown) << "no click on the tree showed the Audio view with its " << kEditorSongs << " songs";
    EXPECT_TRUE(bEditorShown) << "the search box's Wizard item showed no editor";
    EXPECT_TRUE(bNarrowed) << "the rule \"zebra\" did not narrow the files to the " << kZebraSongs << " zebra songs";
}

} // namespace
