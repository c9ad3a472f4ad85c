// The splash screen as a user meets it on a start without arguments: the start-up picture that
// ships with the program shows in the middle of the screen, above everything, while the program
// starts, and goes by itself once the main window is there.

#include <chrono>
#include <string>

#include "DesktopTest.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 270;

// Points of the picture, from its top left corner: the bars and the gradient.
constexpr POINT kPicturePoints[] = {{30, 240}, {240, 150}, {370, 200}, {100, 20}, {460, 260}};

std::filesystem::path StartupPicture()
{
    return std::filesystem::path(HALVORA_SOURCE_DIR) / "resources" / "data" / "Startup.png";
}

// Whether the screen shows the picture with its top left corner at pt.
bool ShowsPictureAt(const SScreenImage& screen, POINT pt)
{
    for (const POINT& ptIn : kPicturePoints) {
        if ((screen.At(pt.x + ptIn.x, pt.y + ptIn.y) & 0xFFFFFF) !=
            (PngPixel(StartupPicture(), ptIn.x, ptIn.y) & 0xFFFFFF))
            return false;
    }
    return true;
}

class DesktopSplashTest : public CDesktopTest {};

TEST_F(DesktopSplashTest, TheStartupPictureShowsInTheMiddleOfTheScreenAndGoesOnceTheProgramIsUp)
{
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Startup - Show Splash Screen", 1));
    }
    const POINT ptCentred{(kDesktopWidth - kPictureWidth) / 2, (kDesktopHeight - kPictureHeight) / 2};
    ASSERT_TRUE(LaunchOnDesktop({}));
    EXPECT_TRUE(WaitForScreen("splash", [&](const SScreenImage& now) { return ShowsPictureAt(now, ptCentred); }))
        << "the start-up picture did not show in the middle of the screen";
    RECT rcMain{};
    EXPECT_TRUE(WaitUntil([&] { return Desktop().FindWindow("Halvora", rcMain); })) << "no main window came";
    const auto tmGone = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitForScreen(
        "after-splash", [&](const SScreenImage& now) { return !ShowsPictureAt(now, ptCentred); },
        std::chrono::seconds(15)))
        << "the splash stayed over the main window";
    EXPECT_LT(std::chrono::steady_clock::now() - tmGone, std::chrono::seconds(15));
}

} // namespace
