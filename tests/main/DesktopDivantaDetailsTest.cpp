// A picture's level as a user meets it in Theater View: Images opens at the folder of a 1600 x
// 1200 picture just imported, the details beside the list and the status bar below them. The
// status bar shows its messages one at a time: when it moves on, the message that goes is not
// read through the next one.

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

void WriteDetailsPicture(const fs::path& path, int nWidth, int nHeight)
{
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, nWidth, nHeight);
    cairo_t* pCairo = cairo_create(pSurface);
    cairo_set_source_rgb(pCairo, 0.9, 0.5, 0.1);
    cairo_paint(pCairo);
    cairo_destroy(pCairo);
    (void)cairo_surface_write_to_png(pSurface, path.c_str());
    cairo_surface_destroy(pSurface);
}

// The status bar's text, bright over the water, in its strip above the player controls.
int StatusInk(const SScreenImage& screen)
{
    int nInk = 0;
    for (int y = screen.nHeight * 625 / 1000; y < screen.nHeight * 67 / 100; ++y)
        for (int x = screen.nWidth / 5; x < screen.nWidth * 4 / 5; ++x) {
            const uint32_t n = screen.At(x, y);
            nInk += (n >> 16 & 0xFF) > 150 && (n >> 8 & 0xFF) > 170 && (n & 0xFF) > 180 ? 1 : 0;
        }
    return nInk;
}

class DesktopDivantaDetailsTest : public CDesktopTest {};

TEST_F(DesktopDivantaDetailsTest, TheStatusBarsMessagesTakeTurnsWithoutOneShowingThroughTheNext)
{
    const fs::path pictures = HomePath() / "pictures";
    fs::create_directories(pictures);
    WriteDetailsPicture(pictures / "Big.png", 1600, 1200);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", pictures.string()})));
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", DivantaMenuEntryLit)) << "the interface did not show its root entries";
    // Home's second entry, Images, opens at the folder of the pictures just imported.
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForScreen("picture", [](const SScreenImage& screen) { return StatusInk(screen) > 200; }))
        << "Images did not open on the picture's level with its status bar";

    // Once the level has settled, two turns of the messages, every frame the screen shows.
    (void)SettledScreen();
    std::vector<int> anInk;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(7000);
    while (std::chrono::steady_clock::now() < tEnd)
        anInk.push_back(StatusInk(Desktop().Capture()));
    // A message standing still shows the same ink in captures that follow one another.
    std::vector<int> anStill;
    for (size_t i = 0; i + 2 < anInk.size(); ++i)
        if (anInk[i] == anInk[i + 1] && anInk[i] == anInk[i + 2] &&
            std::find(anStill.begin(), anStill.end(), anInk[i]) == anStill.end())
            anStill.push_back(anInk[i]);
    ASSERT_GE(anStill.size(), 2U) << "the status bar did not move on to another message";
    // Between two messages a capture may catch the frame being drawn, not a message fading out
    // over the next one for a number of frames.
    int nSwitches = 0;
    int nBetween = 0;
    int nLast = anInk.front();
    for (int nInk : anInk) {
        const bool bStill = std::find(anStill.begin(), anStill.end(), nInk) != anStill.end();
        nBetween += bStill ? 0 : 1;
        nSwitches += bStill && nInk != nLast ? 1 : 0;
        nLast = bStill ? nInk : nLast;
    }
    EXPECT_LE(nBetween, nSwitches) << nBetween << " captures over " << nSwitches
                                   << " turns show one message through the next";
}

} // namespace
