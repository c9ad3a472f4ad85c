// The Plug-in Manager's tree as a user works it: a letter selects the first root it begins,
// a second click on the selected root opens it a moment later, a double click does not toggle
// it, and one more click closes it again.

#include <chrono>
#include <thread>

#include "DesktopTest.h"
#include "support/NavigationTreeRows.h"

namespace {

constexpr POINT kPluginManagerButton{180, 48};
constexpr uint32_t kSelectionColour = 0x0078D7;
// The tree takes the left third of the dialog, below the caption and above the buttons.
constexpr int kCaptionHeight = 30;
constexpr int kButtonsHeight = 50;
// The toggle waits 650 ms for a double click.
constexpr auto kBeforeToggle = std::chrono::milliseconds(250);
constexpr auto kPastToggle = std::chrono::milliseconds(1200);

class DesktopPluginTreeTest : public CDesktopTest {
protected:
    bool OpenPluginManager(RECT& rcManager)
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
        if (!WaitForScreen("services", [](const SScreenImage&) { return true; }))
            return false;
        SettledScreen();
        const POINT ptButton = PointIn("Main Frame - HV View 1", kPluginManagerButton);
        Desktop().Click(ptButton.x, ptButton.y);
        return WaitForWindow("plugin-manager", "Plug-in Manager", rcManager);
    }
    // How many pixels of the tree below the row differ from the screen before.
    static int ChangeBelow(const SScreenImage& before, const SScreenImage& now, const RECT& rcTree, const RECT& rcRow)
    {
        const RECT rcBelow{rcTree.left, rcRow.bottom + 1, rcTree.right, rcTree.bottom};
        return FindScreenChange(before, now, rcBelow).nPixels;
    }
};

TEST_F(DesktopPluginTreeTest, ASecondClickTogglesTheSelectedRootAndADoubleClickDoesNot)
{
    ASSERT_TRUE(StartOnDesktop());
    RECT rcManager{};
    ASSERT_TRUE(OpenPluginManager(rcManager));
    const RECT rcTree{rcManager.left, rcManager.top + kCaptionHeight,
                      rcManager.left + (rcManager.right - rcManager.left) / 3, rcManager.bottom - kButtonsHeight};

    // "S": the stores' root, the only one beginning with S.
    Desktop().PressKey("s");
    RECT rcRow{};
    ASSERT_TRUE(WaitForScreen("typed-s", [&](const SScreenImage& screen) {
        rcRow = ColourBox(screen, rcTree, kSelectionColour);
        return rcRow.bottom > rcRow.top;
    })) << "typing S selected no root";
    const SScreenImage closed = SettledScreen();
    rcRow = ColourBox(closed, rcTree, kSelectionColour);
    const POINT ptLabel{(rcRow.left + rcRow.right) / 2, (rcRow.top + rcRow.bottom) / 2};

    Desktop().Click(ptLabel.x, ptLabel.y);
    std::this_thread::sleep_for(kBeforeToggle);
    const SScreenImage soon = Desktop().Capture();
    EXPECT_LT(ChangeBelow(closed, soon, rcTree, rcRow), 20) << "the click toggled at once";
    ASSERT_TRUE(WaitForScreen("opened", [&](const SScreenImage& screen) {
        return ChangeBelow(closed, screen, rcTree, rcRow) > 100;
    })) << "the second click on the selected root did not open it";
    const SScreenImage opened = SettledScreen();

    Desktop().Click(ptLabel.x, ptLabel.y);
    Desktop().Click(ptLabel.x, ptLabel.y);
    std::this_thread::sleep_for(kPastToggle);
    EXPECT_LT(ChangeBelow(opened, SettledScreen(), rcTree, rcRow), 20) << "the double click toggled the root";

    Desktop().Click(ptLabel.x, ptLabel.y);
    EXPECT_TRUE(WaitForScreen("closed", [&](const SScreenImage& screen) {
        return ChangeBelow(closed, screen, rcTree, rcRow) < 20;
    })) << "one more click did not close the root";
    Desktop().PressKey("Escape");
}

} // namespace
