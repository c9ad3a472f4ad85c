// The built program on a small generated library: text typed into the player bar's search box
// narrows the Audio view's file list to the songs that match it.

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 24;
// Every eighth song is a zebra song.
constexpr int kZebraSongs = 3;
std::string SongTitle(int nSong)
{
    return (nSong % 8 == 0 ? "Zebra Song " : "Plain Song ") + std::to_string(nSong);
}

// The middle lines of the bands of non-background pixels in the tree column of a screenshot.
std::vector<int> TreeItemLines(const fs::path& png, const RECT& rcTree)
{
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(png.c_str());
    std::vector<int> anLines;
    if (cairo_surface_status(pPng) == CAIRO_STATUS_SUCCESS) {
        const auto fnPixel = [&](int x, int y) {
            const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
            return reinterpret_cast<const uint32_t*>(pRow)[x] & 0xFFFFFF;
        };
        const uint32_t nBackground = fnPixel(rcTree.right - 2, rcTree.bottom - 2);
        const auto fnInk = [&](int y) {
            for (int x = rcTree.left + 4; x < rcTree.left + 80; ++x)
                if (fnPixel(x, y) != nBackground)
                    return true;
            return false;
        };
        for (int y = rcTree.top; y < rcTree.bottom; ++y) {
            if (!fnInk(y))
                continue;
            const int nTop = y;
            while (y < rcTree.bottom && fnInk(y))
                ++y;
            anLines.push_back((nTop + y) / 2);
        }
    }
    cairo_surface_destroy(pPng);
    return anLines;
}

class SearchBoxProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int nSong = 0; nSong < kSongs; ++nSong) {
            const std::string strTag = Id3v2TextFrame("TIT2", SongTitle(nSong)) + Id3v2TextFrame("TPE1", "Artist") +
                                       Id3v2TextFrame("TALB", "Album");
            std::ofstream(music / ("song" + std::to_string(nSong) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(2);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
    static bool WriteInput(const fs::path& input, const std::string& strLines)
    {
        int nPipe = -1;
        if (!WaitUntil([&] { return (nPipe = open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
            return false;
        const bool bWritten = write(nPipe, strLines.data(), strLines.size()) == static_cast<ssize_t>(strLines.size());
        close(nPipe);
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(SearchBoxProcessTest, TextTypedIntoTheSearchBoxNarrowsTheViewsFilesToTheMatchingSongs)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // The tree's items are clicked top down until one shows the Audio view with all songs.
    bool bAudioShown = false;
    RECT rcPlayer{};
    if (WaitForScreenshot(start.screenshot)) {
        auto mapLayout = ReadScreenshotLayout(start.screenshot);
        rcPlayer = mapLayout["Main Frame - Player"];
        const RECT rcTree = mapLayout["Main Frame - Tree"];
        const fs::path log = HomePath() / "data" / "Log.txt";
        for (const int y : TreeItemLines(start.screenshot, rcTree)) {
            bAudioShown = WriteInput(input, Click(rcTree.left + 30, y)) &&
                          WaitUntil(
                              [&] { return ReadTextFile(log).find("View info name: Audio") != std::string::npos; },
                              std::chrono::seconds(5));
            if (bAudioShown)
                break;
        }
    }
    bAudioShown = bAudioShown &&
                  WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSongs) + " files");

    // The search box stands in the player bar's right column. Keys go to the window that has
    // the focus when they arrive: the snapshot after the click shows that the click was taken.
    bool bNarrowed = false;
    if (bAudioShown) {
        const int x = rcPlayer.right - 8 - kStandardSearchColumnWidth / 2;
        const fs::path clickedShot = HomePath() / "clicked.png";
        std::string strTyping;
        for (const char ch : std::string("ZEBRA"))
            strTyping += "type " + std::to_string(static_cast<int>(ch)) + '\n';
        bNarrowed = WriteInput(input, Click(x, (rcPlayer.top + rcPlayer.bottom) / 2) + "snapshot " +
                                          clickedShot.string() + '\n') &&
                    WaitForScreenshot(clickedShot) && WriteInput(input, strTyping) &&
                    WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kZebraSongs) + " files");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown) << "no click on the tree showed the Audio view with its " << kSongs << " songs";
    EXPECT_TRUE(bNarrowed) << "typing \"zebra\" did not narrow the files to the " << kZebraSongs << " zebra songs";
}

} // namespace
