// The mini player as a user meets it: a classic player skin of our own is chosen as the mini
// skin and the program starts in the mini view with a tone in its playlist. The classic face
// shows where its layout puts it, a click on the play button's cell plays the tone, and a
// drag of the volume slider to its middle shows "VOLUME: 50%" in the title display. The
// equalizer window opens docked below the face; dragging its first band to the top shows the
// band's level in the title display and moves the band's thumb there. The face's shade button
// shrinks it to its bar, the docked equalizer following; the options button opens its menu, and a
// double click on the bar's left end opens the face again.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/ClassicSkinFixture.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStartupModeSetting = 11;
constexpr int kMiniViewMode = 1;

// A 24-bit bitmap as our skin tool writes it: 0xRRGGBB pixels, top row first.
struct SBitmap {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> anPixels;
    uint32_t At(int x, int y) const { return anPixels[static_cast<size_t>(y) * nWidth + x]; }
};

SBitmap ReadBitmap(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> aBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SBitmap bitmap;
    if (aBytes.size() < 54)
        return bitmap;
    const auto Get32 = [&aBytes](size_t n) {
        return static_cast<int>(aBytes[n] | aBytes[n + 1] << 8 | aBytes[n + 2] << 16 | aBytes[n + 3] << 24);
    };
    bitmap.nWidth = Get32(18);
    bitmap.nHeight = Get32(22);
    const int nStride = (bitmap.nWidth * 3 + 3) & ~3;
    if (aBytes.size() < 54 + static_cast<size_t>(nStride) * bitmap.nHeight)
        return SBitmap{};
    for (int y = 0; y < bitmap.nHeight; ++y) {
        const uint8_t* pRow = &aBytes[54 + static_cast<size_t>(bitmap.nHeight - 1 - y) * nStride];
        for (int x = 0; x < bitmap.nWidth; ++x)
            bitmap.anPixels.push_back(uint32_t(pRow[3 * x + 2]) << 16 | uint32_t(pRow[3 * x + 1]) << 8 | pRow[3 * x]);
    }
    return bitmap;
}

// Whether the screen shows the block of the bitmap at (xSource, ySource) at the point.
bool ShowsBlock(const SScreenImage& screen, POINT pt, const SBitmap& bitmap, int xSource, int ySource, int cx, int cy)
{
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if ((screen.At(pt.x + x, pt.y + y) & 0xFFFFFF) != bitmap.At(xSource + x, ySource + y))
                return false;
    return true;
}

class DesktopMiniPlayerTest : public CDesktopTest {
protected:
    static void WriteSetting(const char16_t* pszKey, const CWString& strName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(strName, strValue));
    }
    static void WriteSetting(const char16_t* pszKey, const CWString& strName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(strName, nValue));
    }
};

TEST_F(DesktopMiniPlayerTest, TheChosenClassicSkinShowsPlaysAndSetsTheVolume)
{
    const fs::path skin = HomePath() / "Harbor";
    ASSERT_TRUE(MakeClassicSkin(skin, true)) << "lower-case file names, as some skins come";
    const fs::path tone = HomePath() / "tone.wav";
    WriteTestWav(tone, kTestWavSampleRate * 30);
    WriteSetting(kPreferencesKeyName, u"Mini View Skin", CWString::FromUtf8(skin.string() + "/"));
    WriteSetting(kPreferencesKeyName, CSettingsHelper::GetName(kStartupModeSetting), kMiniViewMode);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    CloseSettingsRegistry();

    ASSERT_TRUE(LaunchOnDesktop({"/Append", tone.string()}));
    RECT rc{};
    ASSERT_TRUE(WaitForWindow("mini-view", "Halvora Mini View", rc)) << ReadTextFile(HomePath() / "errors.txt");
    ASSERT_EQ(275, rc.right - rc.left);
    ASSERT_EQ(116, rc.bottom - rc.top);
    const POINT ptFace{rc.left, rc.top};
    const auto At = [&](int x, int y) { return POINT{ptFace.x + x, ptFace.y + y}; };

    const SBitmap main = ReadBitmap(skin / "main.bmp");
    const SBitmap buttons = ReadBitmap(skin / "cbuttons.bmp");
    const SBitmap states = ReadBitmap(skin / "playpaus.bmp");
    const SBitmap glyphs = ReadBitmap(skin / "text.bmp");
    ASSERT_EQ(275, main.nWidth);
    ASSERT_FALSE(glyphs.anPixels.empty());
    // The background's time display and the five control buttons from their cells.
    EXPECT_TRUE(WaitForScreen("face", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, At(24, 42), main, 24, 42, 70, 14) &&
               ShowsBlock(screen, At(16, 88), buttons, 0, 0, 114, 18);
    }));

    // A click on the play button's cell: the tone plays and the play-state light shows it.
    Desktop().Click(ptFace.x + 16 + 23 + 11, ptFace.y + 97);
    EXPECT_TRUE(WaitForScreen("playing", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, At(26, 28), states, 0, 0, 9, 9);
    })) << "the play-state light turned to playing";

    // Dragging the volume thumb to the slider's middle shows the volume in the title display.
    Desktop().MovePointer(ptFace.x + 107 + 3, ptFace.y + 63);
    Desktop().Button(true);
    Desktop().MovePointer(ptFace.x + 107 + 7 + 26, ptFace.y + 63);
    const auto ShowsText = [&](const std::string& strText) {
        return [&, strText](const SScreenImage& screen) {
            const std::string strSigns = "~.:()-'!_+\\/[]^&%";
            for (size_t i = 0; i < strText.size(); ++i) {
                const char ch = strText[i];
                POINT ptCell{145, 0};
                if (ch >= 'A' && ch <= 'Z')
                    ptCell = POINT{5 * (ch - 'A'), 0};
                else if (ch >= '0' && ch <= '9')
                    ptCell = POINT{5 * (ch - '0'), 6};
                else if (strSigns.find(ch) != std::string::npos)
                    ptCell = POINT{5 * (10 + static_cast<int>(strSigns.find(ch))), 6};
                if (!ShowsBlock(screen, At(110 + 5 * static_cast<int>(i), 27), glyphs, ptCell.x, ptCell.y, 5, 6))
                    return false;
            }
            return true;
        };
    };
    EXPECT_TRUE(WaitForScreen("volume", ShowsText("VOLUME: 50%")));
    Desktop().Button(false);

    // The equalizer, docked below the face: its face and its ON button from their cells.
    const RECT rcEqualizer{rc.left, rc.bottom, rc.right, rc.bottom + 116};
    const SBitmap equalizer = ReadBitmap(skin / "eqmain.bmp");
    ASSERT_EQ(275, equalizer.nWidth);
    const auto AtEqualizer = [&](int x, int y) { return POINT{rcEqualizer.left + x, rcEqualizer.top + y}; };
    EXPECT_TRUE(WaitForScreen("equalizer-face", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, AtEqualizer(14, 18), equalizer, 10, 119, 24, 12) &&
               ShowsBlock(screen, AtEqualizer(2, 40), equalizer, 2, 40, 10, 40);
    }));

    // The first band dragged to the top: its level in the title, its thumb at the top.
    Desktop().MovePointer(rcEqualizer.left + 78 + 5, rcEqualizer.top + 80);
    Desktop().Button(true);
    Desktop().MovePointer(rcEqualizer.left + 78 + 5, rcEqualizer.top + 36);
    EXPECT_TRUE(WaitForScreen("band-level", ShowsText("EQ: 60HZ: +20.0 DB")));
    Desktop().Button(false);
    EXPECT_TRUE(WaitForScreen("band-at-top", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, AtEqualizer(79, 38), equalizer, 0, 164, 11, 11);
    }));
}

TEST_F(DesktopMiniPlayerTest, TheClassicFaceShadesToItsBarAndOpensItsOptionsMenu)
{
    const fs::path skin = HomePath() / "Harbor";
    ASSERT_TRUE(MakeClassicSkin(skin));
    WriteSetting(kPreferencesKeyName, u"Mini View Skin", CWString::FromUtf8(skin.string() + "/"));
    WriteSetting(kPreferencesKeyName, CSettingsHelper::GetName(kStartupModeSetting), kMiniViewMode);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    CloseSettingsRegistry();

    ASSERT_TRUE(LaunchOnDesktop({}));
    RECT rc{};
    ASSERT_TRUE(WaitForWindow("mini-view", "Halvora Mini View", rc)) << ReadTextFile(HomePath() / "errors.txt");
    const auto At = [&](int x, int y) { return POINT{rc.left + x, rc.top + y}; };
    const SBitmap main = ReadBitmap(skin / "Main.bmp");
    const SBitmap titlebar = ReadBitmap(skin / "Titlebar.bmp");
    const SBitmap equalizer = ReadBitmap(skin / "EQMain.bmp");
    ASSERT_EQ(275, main.nWidth);
    ASSERT_FALSE(titlebar.anPixels.empty());
    // The shaded bar's background, active or not, between the options button and the display.
    const auto ShowsBar = [&](const SScreenImage& screen) {
        return ShowsBlock(screen, At(20, 0), titlebar, 27 + 20, 29, 50, 14) ||
               ShowsBlock(screen, At(20, 0), titlebar, 27 + 20, 42, 50, 14);
    };
    const auto ShowsEqualizerAt = [&](int y) {
        return [&, y](const SScreenImage& screen) {
            return ShowsBlock(screen, POINT{rc.left + 2, rc.top + y + 40}, equalizer, 2, 40, 10, 40);
        };
    };
    EXPECT_TRUE(WaitForScreen("face", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, At(24, 42), main, 24, 42, 70, 14) && ShowsEqualizerAt(116)(screen);
    }));

    Desktop().Click(rc.left + 258, rc.top + 7);
    EXPECT_TRUE(WaitForScreen("shaded", [&](const SScreenImage& screen) {
        return ShowsBar(screen) && ShowsEqualizerAt(14)(screen);
    })) << "the bar, and the equalizer moved up under it";

    const SScreenImage before = SettledScreen();
    Desktop().Click(rc.left + 8, rc.top + 7);
    RECT rcMenu{};
    EXPECT_TRUE(WaitForScreen("options-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{rc.left, rc.top, rc.left + 400, rc.top + 400}, kMenuSize, &rcMenu);
    })) << "the options menu did not show";
    Desktop().PressKey("Escape");

    Desktop().Click(rc.left + 50, rc.top + 7);
    Desktop().Click(rc.left + 50, rc.top + 7);
    EXPECT_TRUE(WaitForScreen("face-again", [&](const SScreenImage& screen) {
        return ShowsBlock(screen, At(24, 42), main, 24, 42, 70, 14) && ShowsEqualizerAt(116)(screen);
    })) << "a double click on the bar's left end opens the face";
}

// The classic face's close button and its options menu's "Exit" end the whole program.
TEST_F(DesktopMiniPlayerTest, TheClassicFacesCloseButtonAndExitEndTheProgram)
{
    const fs::path skin = HomePath() / "Harbor";
    ASSERT_TRUE(MakeClassicSkin(skin));
    WriteSetting(kPreferencesKeyName, u"Mini View Skin", CWString::FromUtf8(skin.string() + "/"));
    WriteSetting(kPreferencesKeyName, CSettingsHelper::GetName(kStartupModeSetting), kMiniViewMode);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    CloseSettingsRegistry();

    for (const bool bMenu : {false, true}) {
        SCOPED_TRACE(bMenu ? "Exit in the options menu" : "close button");
        ASSERT_TRUE(LaunchOnDesktop({}));
        RECT rc{};
        ASSERT_TRUE(WaitForWindow("mini-view", "Halvora Mini View", rc)) << ReadTextFile(HomePath() / "errors.txt");
        if (bMenu) {
            const SScreenImage before = SettledScreen();
            Desktop().Click(rc.left + 8, rc.top + 7);
            RECT rcMenu{};
            ASSERT_TRUE(WaitForScreen("options-menu", [&](const SScreenImage& now) {
                return ShowsPopup(before, now, RECT{rc.left, rc.top, rc.left + 400, rc.top + 400}, kMenuSize, &rcMenu);
            }));
            // "Exit" is the menu's last item.
            const POINT ptExit{rcMenu.left + 30, rcMenu.bottom - 12};
            Desktop().MovePointer(ptExit.x, ptExit.y);
            SettledScreen();
            Desktop().Click(ptExit.x, ptExit.y);
        } else {
            Desktop().Click(rc.left + 268, rc.top + 7);
        }
        EXPECT_EQ(0, WaitForProgramEnd()) << ReadTextFile(HomePath() / "errors.txt");
        ASSERT_TRUE(EndOnDesktop());
    }
}

// The options menu's "Skin Manager..." opens the Skin Manager on the screen, with its links and
// Help beside Close.
TEST_F(DesktopMiniPlayerTest, TheClassicFacesOptionsMenuOpensTheSkinManager)
{
    const fs::path skin = HomePath() / "Harbor";
    ASSERT_TRUE(MakeClassicSkin(skin));
    WriteSetting(kPreferencesKeyName, u"Mini View Skin", CWString::FromUtf8(skin.string() + "/"));
    WriteSetting(kPreferencesKeyName, CSettingsHelper::GetName(kStartupModeSetting), kMiniViewMode);
    WriteSetting(kPreferencesKeyName, u"SkinmanLastTab", 1);
    WriteSetting(u"Playback Engine", u"Audio Output", u"fakesink");
    CloseSettingsRegistry();

    ASSERT_TRUE(LaunchOnDesktop({}));
    RECT rc{};
    ASSERT_TRUE(WaitForWindow("mini-view", "Halvora Mini View", rc)) << ReadTextFile(HomePath() / "errors.txt");
    const SScreenImage before = SettledScreen();
    Desktop().Click(rc.left + 8, rc.top + 7);
    RECT rcMenu{};
    ASSERT_TRUE(WaitForScreen("options-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{rc.left, rc.top, rc.left + 400, rc.top + 400}, kMenuSize, &rcMenu);
    }));
    // "Skin Manager..." follows the two open items and a separator.
    const POINT ptItem{rcMenu.left + 40, rcMenu.top + 57};
    Desktop().MovePointer(ptItem.x, ptItem.y);
    SettledScreen();
    Desktop().Click(ptItem.x, ptItem.y);
    RECT rcManager{};
    ASSERT_TRUE(WaitForWindow("skin-manager", "Skin Manager", rcManager)) << ReadTextFile(HomePath() / "errors.txt");
    EXPECT_GT(rcManager.right - rcManager.left, 300);
    EXPECT_GT(rcManager.bottom - rcManager.top, 250);
    EXPECT_TRUE(rcManager.left >= 0 && rcManager.top >= 0 && rcManager.right <= kDesktopWidth &&
                rcManager.bottom <= kDesktopHeight)
        << "the whole dialog on the screen, though the main window is hidden";
}

// Mini View entered from the standard view and left again, by their keys: the main window comes
// back where it stood, at its size, maximized on a first start or in the place an earlier session left it.
TEST_F(DesktopMiniPlayerTest, LeavingMiniViewPutsTheMainWindowBackInItsPlace)
{
    for (const bool bStoredPlace : {false, true}) {
        SCOPED_TRACE(bStoredPlace ? "stored place" : "maximized");
        if (bStoredPlace)
            StoreMainWindowPlace(RECT{140, 60, 1140, 700});
        ASSERT_TRUE(StartOnDesktop());
        RECT rcBefore{};
        ASSERT_TRUE(Desktop().FindWindow("Halvora", rcBefore));
        EXPECT_EQ(bStoredPlace, rcBefore.right - rcBefore.left < kDesktopWidth);

        Desktop().PressKey("2", {"Control_L"});
        RECT rcMini{};
        ASSERT_TRUE(WaitForScreen("mini-view", [&](const SScreenImage&) {
            return Desktop().FindWindow("Halvora", rcMini) && rcMini.bottom - rcMini.top < 200;
        })) << "Ctrl+2 showed no Mini View";
        Desktop().PressKey("1", {"Control_L"});
        // The window manager may show the window restored before it maximizes it again: the
        // window is waited for in its place.
        RECT rcAfter{};
        (void)WaitForScreen("standard-view", [&](const SScreenImage&) {
            return Desktop().FindWindow("Halvora", rcAfter) && rcAfter.left == rcBefore.left &&
                   rcAfter.top == rcBefore.top && rcAfter.right == rcBefore.right && rcAfter.bottom == rcBefore.bottom;
        });
        ASSERT_GE(rcAfter.bottom - rcAfter.top, 200) << "Ctrl+1 did not bring the standard view back";
        EXPECT_EQ(rcBefore.left, rcAfter.left);
        EXPECT_EQ(rcBefore.top, rcAfter.top);
        EXPECT_EQ(rcBefore.right, rcAfter.right);
        EXPECT_EQ(rcBefore.bottom, rcAfter.bottom);
        ASSERT_TRUE(EndOnDesktop());
    }
}

// Mini View's own menu bar leads back: View > Standard View brings the main window back in its place.
TEST_F(DesktopMiniPlayerTest, MiniViewsViewMenuLeadsBackToTheStandardView)
{
    StoreMainWindowPlace(RECT{140, 60, 1140, 700});
    ASSERT_TRUE(StartOnDesktop());
    RECT rcBefore{};
    ASSERT_TRUE(Desktop().FindWindow("Halvora", rcBefore));
    Desktop().PressKey("2", {"Control_L"});
    RECT rcMini{};
    ASSERT_TRUE(WaitForScreen("mini-view", [&](const SScreenImage&) {
        return Desktop().FindWindow("Halvora", rcMini) && rcMini.bottom - rcMini.top < 200;
    })) << "Ctrl+2 showed no Mini View";
    const SScreenImage before = SettledScreen();
    const POINT ptView{rcMini.left + 50, rcMini.top + 14};
    Desktop().Click(ptView.x, ptView.y);
    RECT rcMenu{};
    ASSERT_TRUE(WaitForScreen("mini-view-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{ptView.x - 24, ptView.y, ptView.x + 400, ptView.y + 400}, kMenuSize,
                          &rcMenu);
    })) << "the Mini View's View title opened no menu";
    // "Standard View", the menu's first item, below the title.
    const POINT ptStandard{ptView.x + 36, ptView.y + 26};
    Desktop().MovePointer(ptStandard.x, ptStandard.y);
    SettledScreen();
    Desktop().Click(ptStandard.x, ptStandard.y);
    RECT rcAfter{};
    ASSERT_TRUE(WaitForScreen("mini-view-left", [&](const SScreenImage&) {
        return Desktop().FindWindow("Halvora", rcAfter) && rcAfter.bottom - rcAfter.top >= 200;
    })) << "View > Standard View did not bring the standard view back";
    EXPECT_EQ(rcBefore.left, rcAfter.left);
    EXPECT_EQ(rcBefore.top, rcAfter.top);
    EXPECT_EQ(rcBefore.right, rcAfter.right);
    EXPECT_EQ(rcBefore.bottom, rcAfter.bottom);
}

} // namespace
