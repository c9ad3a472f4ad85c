// The display view as a user meets it: View > Display View (Ctrl+3) with nothing playing says
// so and how to leave; a clip played then fills it with its pictures, and Escape returns to the
// window. In Theater View, playing a clip goes to Big Screen, which shows the clip over the
// whole screen, and Escape returns to Theater View. A picture played stands on the display for
// its slide time in a slide show, which then ends as a song does; shown alone (in Theater View,
// on Big Screen) it stands until the user moves on.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTest.h"
#include "support/DivantaFocusPixels.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Far from the skins' blues, greys and teal.
constexpr uint32_t kDisplayGreen = 0x20D040;
constexpr uint32_t kDisplayMagenta = 0xD020C0;
// PrepareClip derives the clip's number of frames from this rate, 60 * 5 = 300, so a change here
// leaves the clip at 60 seconds.
constexpr int kDisplayFps = 5;
// The tab is part of the text looked for, so the log line has to hold one between the two words.
constexpr char kTheaterStarted[] = "CDXCore::Initialize\tSuccess";

// Takes light greys and white: red above 150, green and blue each within 11 of it. 0xC8C8C8
// passes; the test green fails with a red of 32, and the magenta fails because its red and green
// lie 176 apart, so the test pictures never count as text.
bool IsDisplayText(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r > 150 && std::abs(r - g) < 12 && std::abs(r - b) < 12;
}

// A channel may reach 7, so a black that is slightly off still counts.
bool IsDisplayBlack(uint32_t nPixel)
{
    return (nPixel >> 16 & 0xFF) < 8 && (nPixel >> 8 & 0xFF) < 8 && (nPixel & 0xFF) < 8;
}

// Counts the pixels of rc for which fnIs holds. The rectangle is clipped to the screen first, so
// one that hangs over an edge is counted in part and one wholly outside gives 0. Right and bottom
// are exclusive. fnIs is a plain function pointer, so a lambda with captures does not fit.
int CountIn(const SScreenImage& screen, const RECT& rc, bool (*fnIs)(uint32_t))
{
    int nCount = 0;
    for (int y = std::max(0, int(rc.top)); y < std::min(screen.nHeight, int(rc.bottom)); ++y)
        for (int x = std::max(0, int(rc.left)); x < std::min(screen.nWidth, int(rc.right)); ++x)
            nCount += fnIs(screen.At(x, y)) ? 1 : 0;
    return nCount;
}

// Gives the sides of the colour's box over the whole screen and drops its position; the callers
// compare the sides with a share of the window or of the desktop.
SIZE ColourBoxSize(const SScreenImage& screen, uint32_t nColour)
{
    const RECT rc = ColourBox(screen, RECT{0, 0, screen.nWidth, screen.nHeight}, nColour, 60);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

SIZE GreenBox(const SScreenImage& screen)
{
    return ColourBoxSize(screen, kDisplayGreen);
}

// The time of day, in seconds, of the first log line that holds the text, after the first that
// holds strAfter when that is given.
std::optional<double> LoggedSecondsOf(const std::string& strLog, const std::string& strText,
                                      const std::string& strAfter = {})
{
    // A strAfter that is not in the log leaves npos here, which the next line passes on, so the
    // result is empty and not a match from somewhere earlier. The search starts where strAfter
    // begins, not where it ends, so text later on that same line is found too.
    const size_t nFrom = strAfter.empty() ? 0 : strLog.find(strAfter);
    const size_t nAt = nFrom == std::string::npos ? nFrom : strLog.find(strText, nFrom);
    if (nAt == std::string::npos)
        return std::nullopt;
    // Goes back from the match to the newline before it, since the time stands at the start of the
    // line. Without such a newline the match is on the log's first line, which starts at 0.
    const size_t nLine = strLog.rfind('\n', nAt);
    int nHours = 0, nMinutes = 0;
    double dSeconds = 0;
    // All three numbers have to be read, or the result is empty. A line that starts with
    // 01:02:03.5 gives 3600 + 120 + 3.5 = 3723.5.
    if (std::sscanf(strLog.c_str() + (nLine == std::string::npos ? 0 : nLine + 1), "%d:%d:%lf", &nHours, &nMinutes,
                    &dSeconds) != 3)
        return std::nullopt;
    return nHours * 3600.0 + nMinutes * 60.0 + dSeconds;
}

// The helpers put the media in place before a test opens the program on the desktop. Each one
// imports through a run of its own and checks that run's exit code.
class DesktopDisplayViewTest : public CDesktopTest {
protected:
    // 60 seconds of green, imported, played to no sound output.
    fs::path PrepareClip()
    {
        const fs::path videos = HomePath() / "videos";
        fs::create_directories(videos);
        const fs::path clip = videos / "Green.ogv";
        // EXPECT and not ASSERT, as ASSERT's bare return does not compile in a function that
        // returns a value. A failure is recorded and the helper goes on.
        EXPECT_TRUE(WriteMediaTestColourVideo(clip, {kDisplayGreen}, 60 * kDisplayFps, kDisplayFps, 320, 240));
        EXPECT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", videos.string()})));
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        EXPECT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        CloseSettingsRegistry();
        return clip;
    }
    // Pictures of one colour each, "<i> <name>.png" in a folder of their own, imported; the
    // folder.
    fs::path PreparePictures(const std::vector<uint32_t>& anColours)
    {
        const fs::path pictures = HomePath() / "pictures";
        fs::create_directories(pictures);
        // The names count from 1, so the first colour is in "1 Picture.png"; the tests build their
        // paths from these names.
        for (size_t i = 0; i < anColours.size(); ++i) {
            SScreenImage picture;
            picture.nWidth = 400;
            picture.nHeight = 300;
            // The OR fills the top byte and leaves the colour as it is: 0xD020C0 becomes
            // 0xFFD020C0, for 400 * 300 = 120000 pixels.
            picture.anPixels.assign(size_t(picture.nWidth * picture.nHeight), 0xFF000000u | anColours[i]);
            EXPECT_TRUE(picture.SavePng(pictures / (std::to_string(i + 1) + " Picture.png")));
        }
        EXPECT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", pictures.string()})));
        return pictures;
    }
};

// The waits on the log are ASSERTs, because the later steps mean nothing if the mode did not
// change or the clip did not start. The looks at the screen are EXPECTs, so one that fails still
// lets the rest run.
TEST_F(DesktopDisplayViewTest, TheDisplayViewSaysNothingPlaysThenShowsTheClipAndEscapeReturnsToTheWindow)
{
    const fs::path clip = PrepareClip();
    ASSERT_TRUE(StartOnDesktop());
    const RECT rcMain = MainWindow();
    // Half the window's width and about a third of its height, around the centre: a window of 1000
    // x 600 at the origin gives 250, 200 to 750, 400.
    const RECT rcMiddle{rcMain.left + (rcMain.right - rcMain.left) / 4, rcMain.top + (rcMain.bottom - rcMain.top) / 3,
                        rcMain.right - (rcMain.right - rcMain.left) / 4,
                        rcMain.bottom - (rcMain.bottom - rcMain.top) / 3};
    // The mark is taken before the key is pressed. Taken after it, the mark could already lie past
    // the line that the wait looks for.
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("3", {"Control_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: 2")) << "Ctrl+3 asked for no display view";
    EXPECT_TRUE(WaitForScreen("nothing-playing", [&](const SScreenImage& screen) {
        const int nArea = (rcMiddle.right - rcMiddle.left) * (rcMiddle.bottom - rcMiddle.top);
        // Whole numbers stand in for 80 percent: of 500 x 200 = 100000 pixels at least 80000 have
        // to be black. The 200 light pixels tell a message from an empty black view.
        return CountIn(screen, rcMiddle, IsDisplayText) >= 200 &&
               CountIn(screen, rcMiddle, IsDisplayBlack) * 10 >= nArea * 8;
    })) << "the display view did not say that nothing plays";

    nMark = ProgramLogMark();
    // This run only has to end with 0; the window opened earlier is the one that shows the clip.
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", clip.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the clip did not start";
    // Declared outside the lambda so that the failure message can give the size measured last.
    SIZE sizeGreen{};
    EXPECT_TRUE(WaitForScreen("playing",
                              [&](const SScreenImage& screen) {
                                  sizeGreen = GreenBox(screen);
                                  return sizeGreen.cx >= (rcMain.right - rcMain.left) / 2 &&
                                         sizeGreen.cy >= (rcMain.bottom - rcMain.top) / 2;
                              }))
        << "the clip did not fill the display view (" << sizeGreen.cx << " x " << sizeGreen.cy << ")";

    nMark = ProgramLogMark();
    Desktop().PressKey("Escape");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: -2")) << "Escape did not leave the display view";
    EXPECT_TRUE(WaitForScreen("window", [&](const SScreenImage& screen) {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        // Both conditions are needed. A black screen between the two views has no green either, so
        // the tree also has to be less than a tenth black.
        return GreenBox(screen).cx < (rcMain.right - rcMain.left) / 2 &&
               CountIn(screen, rcTree, IsDisplayBlack) * 10 <
                   (rcTree.right - rcTree.left) * (rcTree.bottom - rcTree.top);
    })) << "Escape did not bring the window back";
}

// Played in the window (no jump to the display view), a clip shows in the action window's
// "Playback Display" page, which comes for it and goes when playback stops.
TEST_F(DesktopDisplayViewTest, AClipPlayedInTheWindowShowsInTheActionWindowsDisplayPageUntilItStops)
{
    const fs::path clip = PrepareClip();
    {
        // The inner block destroys the key before CloseSettingsRegistry runs, and all of it comes
        // before the program starts.
        CSettingsKey preferences;
        ASSERT_TRUE(OpenSettingsKey(u"Properties", preferences, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteInt(u"General - Jump On Play Mode Video", 0));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop());
    const RECT rcActions = Parts().at("Main Frame - Action Window");
    const auto fnGreenInActions = [&](const SScreenImage& screen) {
        // Asks for a box of at least 60 x 40 within the action window, so a few stray pixels do
        // not pass for the clip. The test uses it three times: for no green before playing, green
        // during it and none after the stop.
        const RECT rcGreen = ColourBox(screen, rcActions, kDisplayGreen, 60);
        return rcGreen.right - rcGreen.left >= 60 && rcGreen.bottom - rcGreen.top >= 40;
    };
    EXPECT_FALSE(fnGreenInActions(SettledScreen())) << "green in the action window before anything plays";

    size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", clip.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the clip did not start";
    EXPECT_TRUE(WaitForScreen("display-page", fnGreenInActions))
        << "the clip did not show in the action window's display page";

    Desktop().PressKey("s", {"Control_L"});
    EXPECT_TRUE(WaitForScreen("stopped", [&](const SScreenImage& screen) { return !fnGreenInActions(screen); }))
        << "the display page stayed after playback stopped";
}

TEST_F(DesktopDisplayViewTest, AClipPlayedInTheaterViewFillsBigScreenAndEscapeReturnsToTheaterView)
{
    const fs::path clip = PrepareClip();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    // The search starts at 0 because the launch is already behind; a mark taken now could lie past
    // the start line.
    size_t nMark = 0;
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kTheaterStarted)) << "Theater View did not start";
    ASSERT_TRUE(WaitForScreen("theater-first", DivantaScreenLit)) << "Theater View did not show";
    nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", clip.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: -995")) << "playing the clip did not go to Big Screen";
    SIZE sizeGreen{};
    EXPECT_TRUE(WaitForScreen("big-screen",
                              [&](const SScreenImage& screen) {
                                  sizeGreen = GreenBox(screen);
                                  // Three quarters of each side, stricter than the half asked for
                                  // in the window, since the clip is to cover the desktop.
                                  return sizeGreen.cx >= kDesktopWidth * 3 / 4 &&
                                         sizeGreen.cy >= kDesktopHeight * 3 / 4;
                              }))
        << "Big Screen did not show the clip over the screen (" << sizeGreen.cx << " x " << sizeGreen.cy << ")";

    nMark = ProgramLogMark();
    Desktop().PressKey("Escape");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Notification 34010 (-994)")) << "Escape from Big Screen went elsewhere";
    EXPECT_TRUE(WaitForScreen("theater", [&](const SScreenImage& screen) {
        // The loss of the green alone would also fit a blank screen, so Theater View has to be lit
        // as well.
        return GreenBox(screen).cx < kDesktopWidth / 2 && DivantaScreenLit(screen);
    })) << "Escape from Big Screen did not show Theater View again";
}

TEST_F(DesktopDisplayViewTest, ASlideShowsPicturesFillTheDisplayEachForItsSlideTimeAndThenItEnds)
{
    const fs::path pictures = PreparePictures({kDisplayMagenta, kDisplayGreen});
    ASSERT_TRUE(StartOnDesktop());
    const RECT rcMain = MainWindow();
    const auto fnFills = [&](const SScreenImage& screen, uint32_t nColour) {
        const SIZE size = ColourBoxSize(screen, nColour);
        return size.cx >= (rcMain.right - rcMain.left) / 2 && size.cy >= (rcMain.bottom - rcMain.top) / 2;
    };
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("3", {"Control_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: 2")) << "Ctrl+3 asked for no display view";
    nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram(
                     {"/Play", (pictures / "1 Picture.png").string(), (pictures / "2 Picture.png").string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the slide show did not start";
    // 0 means no picture seen yet, which works because neither colour is 0. The second wait then
    // looks for whichever colour did not come first.
    uint32_t nFirst = 0;
    ASSERT_TRUE(WaitForScreen("first", [&](const SScreenImage& screen) {
        for (const uint32_t nColour : {kDisplayMagenta, kDisplayGreen})
            if (fnFills(screen, nColour))
                nFirst = nColour;
        return nFirst != 0;
    })) << "the first picture did not fill the display";
    const uint32_t nSecond = nFirst == kDisplayMagenta ? kDisplayGreen : kDisplayMagenta;
    ASSERT_TRUE(WaitForScreen("second", [&](const SScreenImage& screen) { return fnFills(screen, nSecond); }))
        << "the second picture did not follow the first";
    EXPECT_TRUE(WaitForScreen("ended", [&](const SScreenImage& screen) {
        // The second picture's going could be a blank moment, so light text has to be back in the
        // window too.
        return !fnFills(screen, nSecond) && CountIn(screen, rcMain, IsDisplayText) >= 200;
    })) << "the slide show did not end after the last picture's time";

    // Each stood for its slide time (five seconds), as the player timed it: from its stream's
    // start to the play of the next or the show's end. Screen captures of a busy machine can
    // come late by more than a second, and so can opening a picture.
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const std::string strFirst = "Processing play for '" + (pictures / "1 Picture.png").string();
    const std::string strSecond = "Processing play for '" + (pictures / "2 Picture.png").string();
    // The OnNewStream text does not name its picture, so each start is taken as the first one
    // after that picture's own play line. The second picture's play line holds its path and needs
    // no such anchor.
    const std::optional<double> dFirstShown = LoggedSecondsOf(strLog, "CPlayerZone::OnNewStream", strFirst);
    const std::optional<double> dFirstEnd = LoggedSecondsOf(strLog, strSecond);
    const std::optional<double> dSecondShown = LoggedSecondsOf(strLog, "CPlayerZone::OnNewStream", strSecond);
    const std::optional<double> dEnd = LoggedSecondsOf(strLog, "CPlayerZone::Stop\tStart", strSecond);
    // Has to come before the subtractions, as reading an empty optional is undefined.
    ASSERT_TRUE(dFirstShown && dFirstEnd && dSecondShown && dEnd)
        << "the log names no start of a picture or no end of the show";
    // Passes from 4.5 to 5.5 seconds: a stream that starts at 10:00:01.2 and a next play at
    // 10:00:06.3 give 5.1.
    EXPECT_NEAR(*dFirstEnd - *dFirstShown, 5.0, 0.5);
    EXPECT_NEAR(*dEnd - *dSecondShown, 5.0, 0.5);
}

TEST_F(DesktopDisplayViewTest, APictureShownAloneInTheaterViewFillsBigScreenUntilTheUserMovesOn)
{
    const fs::path picture = PreparePictures({kDisplayMagenta}) / "1 Picture.png";
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForScreen("theater-first", DivantaScreenLit)) << "Theater View did not show";
    const size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", picture.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the picture did not start";
    // Used for the wait and again after the pause, so both ask for the same size.
    const auto fnShown = [](const SScreenImage& screen) {
        const SIZE size = ColourBoxSize(screen, kDisplayMagenta);
        return size.cx >= kDesktopWidth * 3 / 4 && size.cy >= kDesktopHeight * 3 / 4;
    };
    ASSERT_TRUE(WaitForScreen("picture", fnShown)) << "the picture did not fill the screen";
    // Past a slide show's time it still stands.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    // Seven seconds lie beyond the 5.5 that the slide show test allows, so a picture on a slide's
    // time would be gone by now. One capture is checked and not a wait, because the picture has to
    // be there at this moment.
    EXPECT_TRUE(fnShown(Desktop().Capture())) << "the picture shown alone went by itself";
}

} // namespace
