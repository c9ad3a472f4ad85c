// The About box as a user opens it: Help, then its last item, About. The box is a skinned kit
// window painted through its buffer: the About picture at its own size, on the product's
// dialog colour where no skin draws a dialog background.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/PngPixel.h"
#include "system/folders/Folders.h"

namespace {

// The Help title of the menu bar, from the main window's top left corner.
constexpr POINT kHelpTitle{208, 14};
// The size of the About picture drawn for this project.
constexpr SIZE kAboutPicture{420, 150};
// The product's dialog colour (product integer 4) as the screen shows it.
constexpr uint32_t kDialogColour = 0xF0F0F0;

class DesktopAboutTest : public CDesktopTest {};

} // namespace

TEST_F(DesktopAboutTest, HelpAboutShowsThePictureAtItsSizeOnTheDialogColour)
{
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptHelp{MainWindow().left + kHelpTitle.x, MainWindow().top + kHelpTitle.y};
    Desktop().MovePointer(ptHelp.x, ptHelp.y);
    const SScreenImage before = SettledScreen();
    Desktop().Click(ptHelp.x, ptHelp.y);
    RECT rcMenu{};
    ASSERT_TRUE(WaitForScreen("help-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, RECT{ptHelp.x - 24, MainWindow().top + kMenuBarHeight, ptHelp.x + 400, 700},
                          kMenuSize, &rcMenu);
    })) << "the Help menu did not show";
    const POINT ptAbout{int(rcMenu.left) + 40, int(rcMenu.bottom) - 12};
    Desktop().MovePointer(ptAbout.x, ptAbout.y);
    SettledScreen();
    Desktop().Click(ptAbout.x, ptAbout.y);

    RECT rcBox{};
    ASSERT_TRUE(WaitForWindow("about", "About Halvora", rcBox)) << "About opened no box";
    const SScreenImage shown = SettledScreen();
    const std::filesystem::path picture = std::filesystem::path(GetInstallFolder().ToUtf8()) / "Data" /
                                          "Default Resources" / "About.png";
    ASSERT_NE(0xFFFFFFFFU, PngPixel(picture, 0, 0)) << picture;

    // The picture fills the top of the box at its own size, pixel for pixel.
    const POINT kProbes[] = {{1, 1},    {60, 120}, {209, 40},  {330, 75}, {418, 148},
                             {30, 140}, {360, 60}, {250, 100}, {5, 75}};
    for (const POINT& pt : kProbes) {
        SCOPED_TRACE(std::to_string(pt.x) + "," + std::to_string(pt.y));
        const uint32_t nWanted = PngPixel(picture, int(pt.x), int(pt.y));
        const uint32_t nShown = shown.At(int(rcBox.left + pt.x), int(rcBox.top + pt.y)) & 0xFFFFFF;
        for (int nShift : {0, 8, 16})
            EXPECT_NEAR(int(nWanted >> nShift & 0xFF), int(nShown >> nShift & 0xFF), 6) << std::hex << nShown;
    }
    // Below it, beside the notices, the box shows the dialog background.
    EXPECT_EQ(kDialogColour, shown.At(int(rcBox.left) + 3, int(rcBox.top) + kAboutPicture.cy + 4) & 0xFFFFFF);
    EXPECT_EQ(kDialogColour, shown.At(int(rcBox.right) - 4, int(rcBox.bottom) - 4) & 0xFFFFFF);
    EXPECT_EQ(kAboutPicture.cx, rcBox.right - rcBox.left);
}
