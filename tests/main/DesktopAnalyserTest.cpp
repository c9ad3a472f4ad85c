// The player bar's analysers on the desktop: a 1 kHz tone the user double-clicks in the file
// list plays to the test output, and both analysers show their tallest bar in the column of the
// tone's bin (bin 23 of 1024 at 44100 Hz), the left one mirrored. A click on Stop drops the
// bars within a second.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr POINT kToneInView = kFirstSongInAudio;
constexpr double kAnalyserToneHz = 1000;

// nSeconds of a sine at kAnalyserToneHz in both channels, at a level that leaves the spectrum unclipped.
void WriteToneWav(const fs::path& path, int nSeconds)
{
    const int nFrames = kTestWavSampleRate * nSeconds;
    std::ofstream out(path, std::ios::binary);
    WriteTestWavHeader(out, uint32_t(nFrames));
    for (int i = 0; i < nFrames; ++i) {
        const auto nSample = int16_t(
            std::lround(3000 * std::sin(2 * std::numbers::pi * kAnalyserToneHz * i / kTestWavSampleRate)));
        PutTestWavValue(out, uint16_t(nSample), 2);
        PutTestWavValue(out, uint16_t(nSample), 2);
    }
}

// The bar of n whose bins (320 x (i/n)^2.2 up to 320 x ((i+1)/n)^2.2) take the tone's bin.
int AnalyserToneBar(int nBars)
{
    const int nBin = int(kAnalyserToneHz * kVisualizationSamples / kTestWavSampleRate);
    return int(std::ceil(nBars * std::pow((nBin + 1) / 320.0, 1 / 2.2))) - 1;
}

// Whether two pixels differ by more than a gradient's step.
bool DiffersFromGap(uint32_t nFirst, uint32_t nSecond)
{
    for (int nShift : {0, 8, 16})
        if (std::abs(int((nFirst >> nShift) & 0xFF) - int((nSecond >> nShift) & 0xFF)) > 24)
            return true;
    return false;
}

// The height of each bar column of an analyser on the screen: the rows where the column's pixel
// differs from the gap beside it, which shows the background.
std::vector<int> AnalyserColumns(const SScreenImage& screen, const RECT& rc)
{
    std::vector<int> anHeights;
    for (int x = rc.left; x + 1 < rc.right; x += 2) {
        int nHeight = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            nHeight += DiffersFromGap(screen.At(x, y), screen.At(x + 1, y)) ? 1 : 0;
        anHeights.push_back(nHeight);
    }
    return anHeights;
}

int TallestColumn(const std::vector<int>& anHeights)
{
    return int(std::max_element(anHeights.begin(), anHeights.end()) - anHeights.begin());
}

class DesktopAnalyserTest : public CDesktopTest {};

TEST_F(DesktopAnalyserTest, AToneDoubleClickedPeaksAtItsColumnAndStopDropsTheBars)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    WriteToneWav(music / "tone.wav", 60);
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    const pid_t nImport = StartProgram({"/SilentImport", music.string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    ASSERT_TRUE(StartOnDesktop());
    const size_t nBeforeAudio = ProgramLogMark();
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nBeforeAudio, "CFileViewListCtrl::ReloadFiles\t1 file"))
        << "Audio listed no file";
    SettledScreen();
    const POINT ptFile = PointIn("Main Frame - HV View 1", kToneInView);
    Desktop().Click(ptFile.x, ptFile.y);
    Desktop().Click(ptFile.x, ptFile.y);

    const RECT rcBar = Parts().at("Main Frame - Player");
    const SStandardPlayerBarLayout layout = StandardPlayerBarLayout(
        VXRect(0, 0, rcBar.right - rcBar.left, rcBar.bottom - rcBar.top), true, true);
    ASSERT_FALSE(layout.rcLeftAnalyser.IsRectEmpty());
    const auto OnScreen = [&](const VXRect& rc) {
        return RECT{rcBar.left + rc.left, rcBar.top + rc.top, rcBar.left + rc.right, rcBar.top + rc.bottom};
    };
    const RECT rcLeft = OnScreen(layout.rcLeftAnalyser);
    const RECT rcRight = OnScreen(layout.rcRightAnalyser);
    const int nBars = (rcRight.right - rcRight.left) / 2;
    const int nHeight = rcRight.bottom - rcRight.top;
    const int nToneBar = AnalyserToneBar(nBars);
    // Either side of the tone's bar, within one bar: a bin between two bars feeds both.
    const auto PeaksAt = [&](const std::vector<int>& anHeights, int nColumn) {
        return std::abs(TallestColumn(anHeights) - nColumn) <= 1 &&
               anHeights[size_t(TallestColumn(anHeights))] > nHeight / 2;
    };
    EXPECT_TRUE(WaitForScreen("peak",
                              [&](const SScreenImage& screen) {
                                  return PeaksAt(AnalyserColumns(screen, rcRight), nToneBar) &&
                                         PeaksAt(AnalyserColumns(screen, rcLeft), nBars - 1 - nToneBar);
                              }))
        << "the tone's bar is the tallest in both analysers, column " << nToneBar;

    const POINT ptStop{rcBar.left + (layout.arcTransport[2].left + layout.arcTransport[2].right) / 2,
                       rcBar.top + (layout.arcTransport[2].top + layout.arcTransport[2].bottom) / 2};
    Desktop().Click(ptStop.x, ptStop.y);
    const auto NoBars = [&](const SScreenImage& screen) {
        for (const RECT& rc : {rcLeft, rcRight})
            for (int nColumn : AnalyserColumns(screen, rc))
                if (nColumn != 0)
                    return false;
        return true;
    };
    EXPECT_TRUE(WaitForScreen("stopped", NoBars)) << "the bars stayed after Stop";
}

} // namespace
