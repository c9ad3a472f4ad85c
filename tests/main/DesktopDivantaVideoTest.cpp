// The playing video in the file details as a user meets it: in Theater View the video level's
// file shows its picture beside the rows; played with Space, the picture gives way to the
// moving video, whose colours the screen shows in its place as they change. One level up,
// where no details stand, the video plays on in the playing-now button.

#include <algorithm>
#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Far from the skin's blues and the list's teal.
constexpr uint32_t kDesktopVideoGreen = 0x20D040;
constexpr uint32_t kDesktopVideoMagenta = 0xD020C0;
constexpr int kDesktopVideoFps = 5;

bool IsDesktopVideoGreen(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return g > 150 && g > 3 * r && g > 2 * b;
}

bool IsDesktopVideoMagenta(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r > 150 && b > 130 && r > 3 * g && b > 3 * g;
}

bool IsDesktopVideoSlab(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return std::abs(r - 0x40) < 8 && std::abs(g - 0x40) < 8 && std::abs(b - 0x40) < 8;
}

// The box of the colour's pixels in a band of the screen's width (in percent), by default the
// details' part, right of the rows.
SIZE DesktopVideoBox(const SScreenImage& screen, bool (*fnIs)(uint32_t), int nFromPercent = 28, int nToPercent = 62)
{
    int nLeft = screen.nWidth, nTop = screen.nHeight, nRight = -1, nBottom = -1;
    for (int y = 0; y < screen.nHeight * 7 / 10; ++y)
        for (int x = screen.nWidth * nFromPercent / 100; x < screen.nWidth * nToPercent / 100; ++x)
            if (fnIs(screen.At(x, y))) {
                nLeft = std::min(nLeft, x);
                nTop = std::min(nTop, y);
                nRight = std::max(nRight, x);
                nBottom = std::max(nBottom, y);
            }
    return nRight < 0 ? SIZE{0, 0} : SIZE{nRight - nLeft + 1, nBottom - nTop + 1};
}

class DesktopDivantaVideoTest : public CDesktopTest {};

TEST_F(DesktopDivantaVideoTest, ThePlayingVideoTakesThePicturesPlaceAndShowsItsColoursAsTheyChange)
{
    const fs::path videos = HomePath() / "videos";
    fs::create_directories(videos);
    // 15 seconds of green, then 30 of magenta.
    ASSERT_TRUE(WriteMediaTestColourVideo(videos / "Colours.ogv",
                                          {kDesktopVideoGreen, kDesktopVideoMagenta, kDesktopVideoMagenta},
                                          15 * kDesktopVideoFps, kDesktopVideoFps, 320, 240));
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", videos.string()})));
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        // The interface's own choice: a video played in it stays there, not in the display view.
        CSettingsKey divanta;
        ASSERT_TRUE(OpenSettingsKey(u"Divanta", divanta, kSettingsCreate));
        ASSERT_TRUE(divanta.WriteInt(u"Jump On Play Mode Video", 0));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("home", DivantaScreenLit)) << "the interface did not show its root entries";
    // Video opens by genre with the focus in its views; Up passes the player controls into the
    // genres, where the one "Unassigned" holds the file.
    const size_t nOpen = ProgramLogMark();
    for (const char* pszKey : {"Down", "Down", "Return"})
        Desktop().PressKey(pszKey);
    ASSERT_TRUE(WaitForProgramLogAfter(nOpen, "View 'Library\\Video\\")) << "Enter on Video did not open its genres";
    ASSERT_TRUE(WaitForScreen("views-focused", DivantaViewRollerHasFocus))
        << "the video level did not open with the focus in the view roller";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("controls", DivantaPlayerControlHasFocus))
        << "Up from the view roller did not reach the player controls";
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("genres", [](const SScreenImage& screen) {
        return DivantaMenuEntryLit(screen) && !DivantaPlayerControlHasFocus(screen);
    })) << "Up from the player controls did not reach the genres";
    Desktop().PressKey("Return");
    // The file's slab stands in the details at first: its picture, or its dark grey while it has none.
    ASSERT_TRUE(WaitForScreen("file", [](const SScreenImage& screen) {
        return DesktopVideoBox(screen, IsDesktopVideoGreen).cx >= 60 ||
               DesktopVideoBox(screen, IsDesktopVideoSlab).cx >= 60;
    })) << "Video did not open its file level";
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("space");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Video at")) << "Space did not put the playing video in the details";
    SIZE sizeGreen{};
    EXPECT_TRUE(WaitForScreen("green",
                              [&](const SScreenImage& screen) {
                                  sizeGreen = DesktopVideoBox(screen, IsDesktopVideoGreen);
                                  return sizeGreen.cx >= 120 && sizeGreen.cy >= 90;
                              }))
        << "the video's first colour did not show in the details (" << sizeGreen.cx << " x " << sizeGreen.cy << ")";
    SIZE sizeMagenta{};
    EXPECT_TRUE(WaitForScreen("magenta",
                              [&](const SScreenImage& screen) {
                                  sizeMagenta = DesktopVideoBox(screen, IsDesktopVideoMagenta);
                                  return sizeMagenta.cx >= 120 && sizeMagenta.cy >= 90 &&
                                         DesktopVideoBox(screen, IsDesktopVideoGreen).cx == 0;
                              }))
        << "the video's second colour did not take the first one's place (" << sizeMagenta.cx << " x " << sizeMagenta.cy
        << ")";
    // The picture keeps the video's shape.
    EXPECT_NEAR(double(sizeMagenta.cx) / double(sizeMagenta.cy), 4.0 / 3.0, 0.1);

    // The genres' level has no details: the playing-now button in the column of buttons right
    // of the list grows a 16:9 room below its caption, and the video settles into it.
    const size_t nBack = ProgramLogMark();
    Desktop().PressKey("BackSpace");
    ASSERT_TRUE(WaitForProgramLogAfter(nBack, "Video at")) << "BackSpace did not leave the file's level";
    SIZE sizeButton{};
    EXPECT_TRUE(WaitForScreen("button",
                              [&](const SScreenImage& screen) {
                                  sizeButton = DesktopVideoBox(screen, IsDesktopVideoMagenta, 62, 100);
                                  // A caption's band alone is not half as high.
                                  return sizeButton.cx >= 160 && sizeButton.cy >= 120 &&
                                         DesktopVideoBox(screen, IsDesktopVideoMagenta).cx == 0;
                              }))
        << "the video did not show in the playing-now button (" << sizeButton.cx << " x " << sizeButton.cy << ")";
    EXPECT_NEAR(double(sizeButton.cx) / double(sizeButton.cy), 4.0 / 3.0, 0.1);
}

} // namespace
