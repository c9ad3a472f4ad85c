// The family skin's player bar as a user meets it while a tone plays: a right click on the
// now-playing lines opens the display menu, choosing "Classical" turns the first line round (the
// album before the name), and the choice is still stored after the program ends.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/WavFixture.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"

namespace fs = std::filesystem;

namespace {

// The skin's colour of the first line (MakeSkinArt's "ArtistTextColor").
constexpr uint32_t kFirstLineColour = 0xe8eef4;
// The bar's measures: the display row starts 30 pixels down (28 above it, its own 80 high in a
// 82-pixel band), the lines start 10 further down, the first one is 13 high. The transport
// column (204) and the search column (179) stand beside it, 45 pixels off each.
constexpr int kFirstLineTop = 40;
constexpr int kFirstLineHeight = 13;
constexpr int kTextLeft = 249;
constexpr int kTextRightMargin = 226;
constexpr SIZE kDisplayMenuSize{60, 30};

// Whether the line shows text in its colour: at least a short word's width of it.
bool ShowsText(const SScreenImage& screen, const RECT& rcLine)
{
    const RECT rc = ColourBox(screen, rcLine, kFirstLineColour, 40);
    return rc.right - rc.left >= 10;
}

class DesktopFamilyBarTest : public CDesktopTest {};

TEST_F(DesktopFamilyBarTest, ChoosingClassicalInTheDisplayMenuTurnsTheFirstLineRoundAndIsKept)
{
    const fs::path tone = HomePath() / "tone.wav";
    WriteTestWav(tone, kTestWavSampleRate * 120);
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Standard View Skin", u"Orvelle Family/"));
        ASSERT_TRUE(key.WriteInt(kAlternateDisplaySetting, 0));
        CSettingsKey engine;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", engine, kSettingsCreate));
        ASSERT_TRUE(engine.WriteString(u"Audio Output", u"fakesink"));
    }
    CloseSettingsRegistry();
    ASSERT_TRUE(StartOnDesktop({"/Play", tone.string()}));
    ASSERT_EQ(1u, Parts().count("Main Frame - Player"));
    const RECT rcBar = Parts().at("Main Frame - Player");
    const RECT rcFirstLine{rcBar.left + kTextLeft, rcBar.top + kFirstLineTop, rcBar.right - kTextRightMargin,
                           rcBar.top + kFirstLineTop + kFirstLineHeight};
    ASSERT_LT(rcFirstLine.left, rcFirstLine.right) << "the bar is too narrow for its display";

    ASSERT_TRUE(WaitForScreen("popular", [&](const SScreenImage& now) { return ShowsText(now, rcFirstLine); }))
        << "the first line shows nothing while the tone plays";
    const SScreenImage popular = SettledScreen();

    const POINT ptDisplay{(rcFirstLine.left + rcFirstLine.right) / 2, rcFirstLine.bottom + 8};
    Desktop().Click(ptDisplay.x, ptDisplay.y, 3);
    RECT rcMenu{};
    const RECT rcMenuPlace{ptDisplay.x - 24, ptDisplay.y - 200, ptDisplay.x + 400, ptDisplay.y + 200};
    ASSERT_TRUE(WaitForScreen("display-menu", [&](const SScreenImage& now) {
        return ShowsPopup(popular, now, rcMenuPlace, kDisplayMenuSize, &rcMenu);
    })) << "a right click on the lines showed no display menu";
    // Two items, "Popular Music" and "Classical": the second one's middle.
    Desktop().Click((rcMenu.left + rcMenu.right) / 2, rcMenu.top + (rcMenu.bottom - rcMenu.top) * 3 / 4);

    // The name moves from the line's start to its end, after the empty album and " - ".
    EXPECT_TRUE(WaitForScreen("classical", [&](const SScreenImage& now) {
        return !FindScreenChange(popular, now, rcFirstLine).IsEmpty() && ShowsText(now, rcFirstLine);
    })) << "choosing Classical left the first line as it was";
    ASSERT_TRUE(EndOnDesktop());

    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, 0));
    EXPECT_EQ(1, key.ReadInt(kAlternateDisplaySetting, -1)) << "the choice was not kept";
}

} // namespace
