// The built program on a small library: a right click on a file of the start-up file list
// opens the file-list menu over that file, and a right click on the player bar's play button
// opens the quick-play browser.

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

constexpr int kMenuSongs = 5;

class MainMenusProcessTest : public CHalvoraTest {
protected:
    void ImportLibrary()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        for (int i = 0; i < kMenuSongs; ++i) {
            const std::string strTag = Id3v2TextFrame("TIT2", "Song " + std::to_string(i)) +
                                       Id3v2TextFrame("TPE1", "Artist " + std::to_string(i));
            std::ofstream(music / ("song" + std::to_string(i) + ".mp3"), std::ios::binary)
                << Id3v23Tag(strTag) + MpegFrames(2);
        }
        const pid_t nImport = StartProgram({"/SilentImport", music.string()});
        ASSERT_GT(nImport, 0);
        ASSERT_EQ(0, ProgramExitCode(nImport));
    }
};

TEST_F(MainMenusProcessTest, ARightClickOnAFileOrThePlayButtonOpensItsMenu)
{
    ImportLibrary();
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog(std::to_string(kMenuSongs) + " files");
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    // The second row of the list, below its column header.
    const int x = rcView.left + 120;
    const int y = rcView.top + 60;
    const fs::path menuShot = HomePath() / "menu.png";
    const bool bOpened = bShown &&
                         WriteProgramInput(input, "rclick " + std::to_string(x) + ' ' + std::to_string(y) + '\n') &&
                         WaitForProgramLog("File list menu for 1 files");
    const bool bShot = bOpened && WriteProgramInput(input, "snapshot " + menuShot.string() + '\n') &&
                       WaitForScreenshot(menuShot);
    // Escape closes the menu; the play button sits left in the player bar.
    const RECT rcPlayer = ReadScreenshotLayout(start.screenshot)["Main Frame - Player"];
    const std::string strPlay = std::to_string(rcPlayer.left + 53) + ' ' +
                                std::to_string((rcPlayer.top + rcPlayer.bottom) / 2);
    const bool bQuickPlay = bShot && WriteProgramInput(input, "press 27\nrclick " + strPlay + '\n') &&
                            WaitForProgramLog("Quick play menu");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no file list of the library";
    ASSERT_TRUE(bOpened) << "a right click on a file opened no file-list menu";
    EXPECT_TRUE(bShot);
    EXPECT_TRUE(bQuickPlay) << "a right click on the play button opened no quick-play menu";
    // The clicked row is selected, and the menu covers it right of the click point.
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(menuShot.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(pPng));
    // The selection-blue pixels of the row's line between two columns.
    auto blueCount = [&](int x0, int x1) {
        const auto* pRow = cairo_image_surface_get_data(pPng) + (y + 4) * cairo_image_surface_get_stride(pPng);
        int nBlue = 0;
        for (int xPixel = x0; xPixel < x1; ++xPixel) {
            const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[xPixel];
            nBlue += (nArgb & 0xFF) > ((nArgb >> 16) & 0xFF) + 40 && (nArgb & 0xFF) > 150 ? 1 : 0;
        }
        return nBlue;
    };
    EXPECT_GT(blueCount(x - 110, x - 10), 20) << "the clicked row is not selected";
    EXPECT_EQ(blueCount(x + 10, x + 110), 0) << "no menu over the clicked row";
    cairo_surface_destroy(pPng);
}

} // namespace
