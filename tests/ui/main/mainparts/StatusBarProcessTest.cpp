// The built program on a library of 12 generated songs: the status bar along the bottom of the
// main window shows "Ready" first, and once the Audio view lists the songs it shows their
// count, size and time, drawn in the bar's own strip.

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace {

// Imports twelve generated songs, starts the program and judges its status bar in two ways: by the
// status line in the log and by the pixels in the bar's part of a screenshot. The first screenshot
// serves as the measure for the short text. Clicks then go down the tree until the log reports all
// twelve songs, and further snapshots are taken until the bar holds more ink than in the first.
// The checks on these results follow once the program has ended.
constexpr int kStatusBarSongs = 12;

class StatusBarProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < kStatusBarSongs; ++i) {
            // The remainder spreads the songs over three artists, four songs each: songs 0, 3, 6
            // and 9 get "Artist 0".
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) +
                                       Id3v2TextFrame("TPE1", "Artist " + std::to_string(i % 3));
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(40);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
    // How many pixels of the rectangle differ from its top-left pixel: the text drawn on it.
    static int InkPixels(const fs::path& png, const RECT& rc)
    {
        // Cairo returns a surface object even when the file cannot be read, so the status tells
        // success from failure and the surface is destroyed in both cases.
        cairo_surface_t* pPng = cairo_image_surface_create_from_png(png.c_str());
        // Stays -1 for an unreadable image, which is below any real count, so such a snapshot
        // never counts as having more ink.
        int nInk = -1;
        if (cairo_surface_status(pPng) == CAIRO_STATUS_SUCCESS) {
            const auto* pData = cairo_image_surface_get_data(pPng);
            const int nStride = cairo_image_surface_get_stride(pPng);
            const auto Pixel = [&](int x, int y) {
                // The stride is in bytes, so the row is found before the cast to 32-bit pixels.
                // The mask drops the top byte and compares the colours alone.
                return reinterpret_cast<const uint32_t*>(pData + y * nStride)[x] & 0xFFFFFF;
            };
            // The reference colour is taken one pixel in from the corner, and pixels of exactly
            // that colour do not count as ink.
            const uint32_t nBackground = Pixel(rc.left + 1, rc.top + 1);
            nInk = 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    nInk += Pixel(x, y) != nBackground ? 1 : 0;
        }
        cairo_surface_destroy(pPng);
        return nInk;
    }
};

TEST_F(StatusBarProcessTest, TheStatusBarShowsTheViewsFileCount)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const bool bShot = WaitForScreenshot(start.screenshot);
    const std::map<std::string, RECT> mapParts = bShot ? ReadScreenshotLayout(start.screenshot) : decltype(mapParts){};
    // Both parts are checked here, so the at() calls below cannot throw for a missing name.
    const bool bHasBar = mapParts.count("Main Frame - Status") && mapParts.count("Main Frame - Tree");
    RECT rcStatus{};
    bool bCounted = false;
    fs::path counted;
    if (bHasBar) {
        rcStatus = mapParts.at("Main Frame - Status");
        // The tree's items from the top: one of them is the Audio view, which lists every song.
        const RECT rcTree = mapParts.at("Main Frame - Tree");
        // Clicks at 8, 21, 34 and so on up to 112 below the tree's top, nine at most, and stops at
        // the first that brings the status. A click that hits another view costs up to three
        // seconds of waiting.
        for (int y = rcTree.top + 8; y < rcTree.top + 120 && !bCounted; y += 13) {
            bCounted = WriteProgramInput(input, "click " + std::to_string(rcTree.left + 30) + ' ' + std::to_string(y) +
                                                    '\n') &&
                       WaitUntil(
                           [&] {
                               return ReadTextFile(HomePath() / "data" / "Log.txt")
                                          .find("Status: " + std::to_string(kStatusBarSongs) + " Files (") !=
                                      std::string::npos;
                           },
                           std::chrono::seconds(3));
        }
        // Snapshots until the bar shows the longer text.
        int nShot = 0;
        // The log line alone does not prove that the bar is already drawn, so snapshots are
        // repeated. Each gets a new name, counted1.png, counted2.png and so on, so that an earlier
        // file cannot satisfy the wait.
        bCounted = bCounted && WaitUntil([&] {
                       counted = HomePath() / ("counted" + std::to_string(++nShot) + ".png");
                       return WriteProgramInput(input, "snapshot " + counted.string() + '\n') &&
                              WaitForScreenshot(counted) &&
                              InkPixels(counted, rcStatus) > InkPixels(start.screenshot, rcStatus);
                   });
    }
    // Comes before the assertions, since a failing ASSERT returns at once and would leave the
    // program running.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bHasBar) << "the main window has no status bar";
    EXPECT_GT(rcStatus.bottom - rcStatus.top, 10);
    EXPECT_GT(InkPixels(start.screenshot, rcStatus), 20) << "\"Ready\" is drawn in the bar";
    // Must stop the test here on failure, because the path in counted may still be empty.
    ASSERT_TRUE(bCounted) << "the status bar never showed the 12 songs";
    EXPECT_GT(InkPixels(counted, rcStatus), InkPixels(start.screenshot, rcStatus)) << "the longer text is drawn";
}

} // namespace
