// Skin effects as a user meets them: View > Skins > Skin Effects... opens the dialog over the
// main window; choosing "Negative" in its effect list reloads the standard skin at once, and the
// player bar's display, a picture of the skin, shows its colours turned over.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "DesktopTest.h"

namespace {

constexpr POINT kViewTitle{82, 14};
constexpr POINT kSkinsItem{94, 122};
constexpr int kMenuRowHeight = 18;
// A point of the player bar's display, away from its texts.
constexpr POINT kDisplayPoint{700, 50};
// The effect list, after the two track bars and their reset buttons.
constexpr int kTabsToEffectList = 4;
constexpr int kNegativeEffect = 5;

bool IsNear(uint32_t nA, uint32_t nB)
{
    for (int nShift : {0, 8, 16})
        if (std::abs(static_cast<int>(nA >> nShift & 0xFF) - static_cast<int>(nB >> nShift & 0xFF)) > 3)
            return false;
    return true;
}

class DesktopSkinEffectsTest : public CDesktopTest {};

TEST_F(DesktopSkinEffectsTest, ANegativeEffectTurnsTheSkinsPicturesOver)
{
    ASSERT_TRUE(StartOnDesktop());
    const SScreenImage start = SettledScreen();
    const POINT ptDisplay{MainWindow().left + kDisplayPoint.x, MainWindow().top + kDisplayPoint.y};
    const uint32_t nDisplayBefore = start.At(ptDisplay.x, ptDisplay.y) & 0xFFFFFF;

    Desktop().Click(MainWindow().left + kViewTitle.x, MainWindow().top + kViewTitle.y);
    RECT rcMenu{};
    ASSERT_TRUE(WaitForScreen("view-menu", [&](const SScreenImage& now) {
        return ShowsPopup(start, now, MainWindow(), kMenuSize, &rcMenu);
    }));
    const SScreenImage withMenu = SettledScreen();
    Desktop().Click(MainWindow().left + kSkinsItem.x, MainWindow().top + kSkinsItem.y);
    RECT rcSkins{};
    const RECT rcBeside{rcMenu.right - 8, rcMenu.top, rcMenu.right + 400, rcMenu.bottom + 200};
    ASSERT_TRUE(WaitForScreen("skins-menu", [&](const SScreenImage& now) {
        return ShowsPopup(withMenu, now, rcBeside, SIZE{80, 30}, &rcSkins);
    }));
    // The submenu's rows start beside "Skins": the skin manager's, then "Skin Effects...".
    Desktop().Click(rcMenu.right + 50, MainWindow().top + kSkinsItem.y + kMenuRowHeight);
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("effects", "Skin Effects", rcDialog));

    for (int i = 0; i < kTabsToEffectList; ++i)
        Desktop().PressKey("Tab");
    for (int i = 0; i < kNegativeEffect; ++i)
        Desktop().PressKey("Down");
    EXPECT_TRUE(WaitForScreen("negative",
                              [&](const SScreenImage& now) {
                                  return IsNear(now.At(ptDisplay.x, ptDisplay.y) & 0xFFFFFF,
                                                ~nDisplayBefore & 0xFFFFFF);
                              }))
        << "the display's colour " << std::hex << nDisplayBefore << " turned over";
    Desktop().PressKey("Escape");
}

} // namespace
