// The display's visualisation as a user meets it: a song played and View > Display View
// (Ctrl+3) shows the 3D spectrum bars under the sky, drawn by the software renderer and moving
// with the music; Player > Display Options > Display Settings... lists the visualisations, and
// "No Visualization" brings the song's name back in the display's place. In Theater View a song
// played goes to Big Screen (as the user chose), which shows the visualisation over the screen,
// and Escape returns to Theater View.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The "Player" title of the menu bar, from the main window's top left corner.
constexpr POINT kVisPlayerTitle{125, 14};

// nSeconds of a 440 Hz tone whose loudness swells twice a second, in both channels.
void WriteSwellingToneWav(const fs::path& path, int nSeconds)
{
    const int nFrames = kTestWavSampleRate * nSeconds;
    std::ofstream out(path, std::ios::binary);
    WriteTestWavHeader(out, uint32_t(nFrames));
    for (int i = 0; i < nFrames; ++i) {
        const double dTime = double(i) / kTestWavSampleRate;
        const double dLevel = 2000 + 9000 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 2 * dTime));
        const auto nSample = int16_t(std::lround(dLevel * std::sin(2 * std::numbers::pi * 440 * dTime)));
        PutTestWavValue(out, uint16_t(nSample), 2);
        PutTestWavValue(out, uint16_t(nSample), 2);
    }
}

bool IsBlack(uint32_t nPixel)
{
    return (nPixel >> 16 & 0xFF) < 8 && (nPixel >> 8 & 0xFF) < 8 && (nPixel & 0xFF) < 8;
}

bool IsNameText(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
    return r > 150 && std::abs(r - g) < 12 && std::abs(r - b) < 12;
}

// The logo's night blues, which the sky and the bars wear.
bool IsSkyBlue(uint32_t nPixel)
{
    const int r = int(nPixel >> 16 & 0xFF), b = int(nPixel & 0xFF);
    return b >= 40 && b > r + 15;
}

int CountIn(const SScreenImage& screen, const RECT& rc, bool (*fnIs)(uint32_t))
{
    int nCount = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            nCount += fnIs(screen.At(x, y)) ? 1 : 0;
    return nCount;
}

int ChangedIn(const SScreenImage& first, const SScreenImage& second, const RECT& rc)
{
    int nCount = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            nCount += first.At(x, y) != second.At(x, y) ? 1 : 0;
    return nCount;
}

class DesktopVisualizationTest : public CDesktopTest {
protected:
    void SetUp() override
    {
        CDesktopTest::SetUp();
        SetProgramEnvironment("HALVORA_LOG_MENUS", "1");
    }
    // Home, then Down over the selectable items to the one with the text, and Return (or Right
    // into a submenu); false when the level has no such item.
    bool ChooseInLevel(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText, bool bOpenSubmenu)
    {
        int nDowns = 0;
        for (const SLoggedMenuItem& item : aItems) {
            std::string strItem = item.strText;
            std::erase(strItem, '&');
            if (!item.IsSelectable())
                continue;
            if (strItem == strText) {
                Desktop().PressKey("Home");
                for (int i = 0; i < nDowns; ++i)
                    Desktop().PressKey("Down");
                Desktop().PressKey(bOpenSubmenu ? "Right" : "Return");
                return true;
            }
            ++nDowns;
        }
        return false;
    }
    static std::string Texts(const std::vector<SLoggedMenuItem>& aItems)
    {
        std::string strTexts;
        for (const SLoggedMenuItem& item : aItems)
            strTexts += item.strState + "|" + item.strText + "\n";
        return strTexts;
    }
    fs::path PrepareSong()
    {
        const fs::path music = HomePath() / "music";
        fs::create_directories(music);
        WriteSwellingToneWav(music / "Swell.wav", 120);
        {
            CSettingsKey key;
            EXPECT_TRUE(OpenSettingsKey(u"Playback Engine", key, kSettingsCreate));
            EXPECT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        }
        CloseSettingsRegistry();
        EXPECT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
        return music / "Swell.wav";
    }
    // The middle of the main window, where the display view shows.
    RECT Middle() const
    {
        const RECT rcMain = MainWindow();
        const int nWidth = rcMain.right - rcMain.left, nHeight = rcMain.bottom - rcMain.top;
        return RECT{rcMain.left + nWidth / 4, rcMain.top + nHeight / 3, rcMain.right - nWidth / 4,
                    rcMain.bottom - nHeight / 3};
    }
};

TEST_F(DesktopVisualizationTest, APlayingSongMovesTheSpectrumBarsInTheDisplayUntilNoVisualizationIsChosen)
{
    const fs::path song = PrepareSong();
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(WaitForProgramLog("CLoaderThread::Thread\tFinish"));

    size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", song.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Play succeeded")) << "the song did not start";
    nMark = ProgramLogMark();
    Desktop().PressKey("3", {"Control_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: 2")) << "Ctrl+3 asked for no display view";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CDXVisDisplay::Start\tShowing scene 1"))
        << "the display started no visualisation";
    const RECT rcMiddle = Middle();
    const int nArea = (rcMiddle.right - rcMiddle.left) * (rcMiddle.bottom - rcMiddle.top);
    SScreenImage first;
    // The scene's camera moves over the bars; a slow renderer takes long to come to a view of the sky.
    EXPECT_TRUE(WaitForScreen(
        "visualization",
        [&](const SScreenImage& screen) {
            first = screen;
            return CountIn(screen, rcMiddle, IsSkyBlue) * 2 >= nArea && CountIn(screen, rcMiddle, IsNameText) < 50;
        },
        std::chrono::seconds(60)))
        << "the display view showed no sky around the bars";
    EXPECT_TRUE(WaitForScreen("visualization-moves", [&](const SScreenImage& screen) {
        return ChangedIn(first, screen, rcMiddle) * 10 >= nArea;
    })) << "the visualisation stood still";

    nMark = ProgramLogMark();
    Desktop().PressKey("Escape");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: -2")) << "Escape did not leave the display view";
    SettledScreen();
    nMark = ProgramLogMark();
    ASSERT_TRUE(OpenMenuBarMenu("player-menu", kVisPlayerTitle));
    const std::vector<SLoggedMenuItem> aPlayer = WaitForLoggedMenuLevel(nMark);
    nMark = ProgramLogMark();
    ASSERT_TRUE(ChooseInLevel(aPlayer, "Display Options", true)) << Texts(aPlayer);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Menu shown at depth 1"));
    const std::vector<SLoggedMenuItem> aDisplay = WaitForLoggedMenuLevel(nMark);
    nMark = ProgramLogMark();
    ASSERT_TRUE(ChooseInLevel(aDisplay, "Display Settings...", false)) << Texts(aDisplay);
    const std::vector<SLoggedMenuItem> aScenes = WaitForLoggedMenuLevel(nMark);
    ASSERT_GE(aScenes.size(), 15U) << Texts(aScenes);
    EXPECT_EQ("Spectrum Bars", aScenes[3].strText) << Texts(aScenes);
    ASSERT_TRUE(ChooseInLevel(aScenes, "No Visualization", false)) << Texts(aScenes);
    SettledScreen();

    nMark = ProgramLogMark();
    Desktop().PressKey("3", {"Control_L"});
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: 2"));
    EXPECT_TRUE(WaitForScreen("name", [&](const SScreenImage& screen) {
        return CountIn(screen, rcMiddle, IsNameText) >= 200 && CountIn(screen, rcMiddle, IsBlack) * 10 >= nArea * 8;
    })) << "without a visualisation the display did not show the song's name";
    ASSERT_TRUE(EndOnDesktop());
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", key));
    EXPECT_EQ(-1, key.ReadInt(u"Display - Visualization", 1));
}

TEST_F(DesktopVisualizationTest, ASongPlayedInTheaterViewMovesTheBarsOverBigScreenUntilEscape)
{
    const fs::path song = PrepareSong();
    {
        CSettingsKey divanta;
        ASSERT_TRUE(OpenSettingsKey(u"Divanta", divanta, kSettingsCreate));
        // "Display View": a song played in Theater View goes to Big Screen.
        ASSERT_TRUE(divanta.WriteInt(u"Jump On Play Mode Audio", 3));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForProgramLogAfter(0, "CDXCore::Initialize\tSuccess")) << "Theater View did not start";
    SettledScreen();
    size_t nMark = ProgramLogMark();
    EXPECT_EQ(0, ProgramExitCode(StartProgram({"/Play", song.string()})));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Setting UI mode: -995")) << "playing the song did not go to Big Screen";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CDXVisDisplay::Start\tShowing scene 1"))
        << "Big Screen started no visualisation";
    const RECT rcMiddle{kDesktopWidth / 4, kDesktopHeight / 3, kDesktopWidth * 3 / 4, kDesktopHeight * 2 / 3};
    const int nArea = (rcMiddle.right - rcMiddle.left) * (rcMiddle.bottom - rcMiddle.top);
    SScreenImage first;
    EXPECT_TRUE(WaitForScreen("big-screen", [&](const SScreenImage& screen) {
        first = screen;
        return CountIn(screen, rcMiddle, IsSkyBlue) * 2 >= nArea;
    })) << "Big Screen showed no sky around the bars";
    EXPECT_TRUE(WaitForScreen("big-screen-moves", [&](const SScreenImage& screen) {
        return ChangedIn(first, screen, rcMiddle) * 10 >= nArea;
    })) << "the visualisation stood still";

    nMark = ProgramLogMark();
    Desktop().PressKey("Escape");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Notification 34010 (-994)")) << "Escape from Big Screen went elsewhere";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "CDXVisDisplay::Stop\tStopped"))
        << "the visualisation ran on behind Theater View";
}

} // namespace
