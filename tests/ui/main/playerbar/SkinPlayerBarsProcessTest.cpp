// The built program started headless with each of the player bars' test skins, playing a
// tone: the skin family picks the bar (its height in the screenshot's layout, the now-playing
// title drawn in it), and the panel bar never stores its own display choice over the user's.

#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/PanelPlayerBarWnd.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"

namespace fs = std::filesystem;

namespace {

class SkinPlayerBarsProcessTest : public CHalvoraTest {
protected:
    static void WriteSettings(const std::map<std::u16string, CWString>& mapStrings, int nAlternate)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate));
        for (const auto& [strName, strValue] : mapStrings)
            key.WriteString(CWString(strName), strValue);
        key.WriteInt(kAlternateDisplaySetting, nAlternate);
        key.Close();
        CloseSettingsRegistry();
    }
    static int ReadAlternateSetting()
    {
        CSettingsKey key;
        EXPECT_TRUE(OpenSettingsKey(kPreferencesKeyName, key, 0));
        const int nValue = key.ReadInt(kAlternateDisplaySetting, -1);
        key.Close();
        CloseSettingsRegistry();
        return nValue;
    }

    struct SRun {
        RECT rcBar{};
        int nTextPixels = 0;
        bool bShot = false;
        bool bMenuStrip = false;
    };
    // Starts the program on the skin playing a tone; the bar's rectangle and how many of its
    // pixels are the skin's light text colour. With bKill the program is killed, not ended.
    SRun RunWithSkin(const char* pszSkin, int nAlternate, bool bKill)
    {
        SRun run;
        const fs::path tone = HomePath() / "tone.wav";
        WriteTestWav(tone, kTestWavSampleRate * 30);
        WriteSettings({{u"Standard View Skin", CWString::FromUtf8(std::string(pszSkin) + "/")}}, nAlternate);
        CSettingsKey engine;
        EXPECT_TRUE(OpenSettingsKey(u"Playback Engine", engine, kSettingsCreate));
        engine.WriteString(u"Audio Output", u"fakesink");
        engine.Close();
        CloseSettingsRegistry();
        const fs::path later = HomePath() / (std::string(pszSkin) + ".png");
        std::error_code error;
        fs::remove(later, error);
        const pid_t nProgram = StartProgram(
            {"/Play", tone.string()},
            {.screenshot = HomePath() / "first.png", .aEnvironment = {{"HALVORA_SCREENSHOT_LATER", later.string()}}});
        EXPECT_GT(nProgram, 0);
        run.bShot = WaitForScreenshot(later);
        if (bKill) {
            kill(nProgram, SIGKILL);
            waitpid(nProgram, nullptr, 0);
        } else {
            EXPECT_EQ(0, EndProgram(nProgram));
        }
        if (!run.bShot)
            return run;
        const auto mapRects = ReadScreenshotLayout(later);
        const auto it = mapRects.find("Main Frame - Player");
        if (it == mapRects.end())
            return run;
        run.rcBar = it->second;
        run.bMenuStrip = mapRects.count("Main Frame - Menu Bar") != 0;
        cairo_surface_t* pSurface = cairo_image_surface_create_from_png(later.c_str());
        const auto* pData = cairo_image_surface_get_data(pSurface);
        const int nStride = cairo_image_surface_get_stride(pSurface);
        for (int y = run.rcBar.top; y < run.rcBar.bottom; ++y) {
            for (int x = run.rcBar.left; x < run.rcBar.right; ++x) {
                const uint32_t n = reinterpret_cast<const uint32_t*>(pData + y * nStride)[x] & 0xFFFFFF;
                run.nTextPixels += n == 0xE8EEF4 ? 1 : 0;
            }
        }
        cairo_surface_destroy(pSurface);
        return run;
    }
};

} // namespace

TEST_F(SkinPlayerBarsProcessTest, EachSkinFamilyGetsItsOwnPlayerBarShowingWhatPlays)
{
    // Skinned: the frame's top item (84) is the bar's height; family: 130; both hold the menu
    // bar. The panel stands at the left, 168 wide and at least its 250 high, under the menu
    // bar's own strip.
    const struct {
        const char* pszSkin;
        int nWidth;
        int nHeight;
    } aCases[] = {{"Orvelle Slate", -1, 84}, {"Orvelle Family", -1, 130}, {"Orvelle Tembry", kPanelBarWidth, 250}};
    for (const auto& test : aCases) {
        SCOPED_TRACE(test.pszSkin);
        const SRun run = RunWithSkin(test.pszSkin, 0, false);
        ASSERT_TRUE(run.bShot) << "the program wrote no snapshot";
        if (test.nWidth > 0) {
            EXPECT_EQ(test.nWidth, run.rcBar.right - run.rcBar.left);
            EXPECT_GE(run.rcBar.bottom - run.rcBar.top, test.nHeight);
        } else {
            EXPECT_EQ(test.nHeight, run.rcBar.bottom - run.rcBar.top);
        }
        EXPECT_EQ(test.nWidth > 0, run.bMenuStrip);
        // Smoothed glyphs reach the exact colour only at their cores: the panel's small title
        // and time give 8 to 20 such pixels, depending on the digits shown.
        EXPECT_GE(run.nTextPixels, 4) << "the bar draws the playing file's lines in the skin's text colour";
    }
}

TEST_F(SkinPlayerBarsProcessTest, KillingTheProgramWhileThePanelBarLivesKeepsTheStoredDisplayChoice)
{
    const SRun run = RunWithSkin("Orvelle Tembry", 1, true);
    ASSERT_TRUE(run.bShot);
    EXPECT_EQ(1, ReadAlternateSetting());
}
