// The main window's split views on a desktop with a window manager: three groups of view tabs
// share the view area evenly, one after the other, at the window's first size and after the user
// resizes it with the window manager (Alt and the right button), also below the groups' least
// widths; what the program laid out is what the screen shows there.

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include "DesktopTest.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGroups = 3;
constexpr int kLeastViewWidth = 150; // "HV: Minimum Right View Width" as the program stores it

class DesktopLayoutTest : public CDesktopTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }

    // Three groups side by side; the first holds two tabs and shows the second.
    static void StoreSplitViews()
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"Split View - Number Views", kGroups));
        ASSERT_TRUE(key.WriteInt(u"Split View - Split Mode", 1));
        ASSERT_TRUE(key.WriteString(u"Split View - Split Tabs 0", u"0;3"));
        ASSERT_TRUE(key.WriteInt(u"Split View - Active Tab 0", 1));
        ASSERT_TRUE(key.WriteInt(u"Split View - Active View", 3));
    }

    // The parts as the program placed them when it took the snapshot.
    std::map<std::string, RECT> SnapshotParts()
    {
        const fs::path shot = HomePath() / ("layout" + std::to_string(m_nShots++) + ".png");
        if (!WriteProgramInput(Input(), "snapshot " + shot.string() + '\n') || !WaitForScreenshot(shot))
            return {};
        m_lastShot = shot;
        return ReadScreenshotLayout(shot);
    }

    // The views' rectangles once the program has laid them out for a main window of the width
    // the window manager gave it.
    bool LaidOutFor(int nWindowWidth, std::map<std::string, RECT>& mapParts)
    {
        return WaitUntil([&] {
            mapParts = SnapshotParts();
            const RECT rcRight = mapParts["Main Frame - Right Border"];
            const RECT rcLeft = mapParts["Main Frame - Left Border"];
            return rcRight.right - rcLeft.left == nWindowWidth && mapParts.count("Main Frame - HV View 3") != 0;
        });
    }

    // The groups stand side by side from the tree's splitter to the right border, each as wide as
    // the others (the last takes the pixels left over); the width of one.
    static int ExpectEvenShares(std::map<std::string, RECT>& mapParts)
    {
        RECT rcViews[kGroups];
        for (int i = 0; i < kGroups; ++i)
            rcViews[i] = mapParts["Main Frame - HV View " + std::to_string(i + 1)];
        const RECT rcTree = mapParts["Main Frame - Tree"];
        const RECT rcRightBorder = mapParts["Main Frame - Right Border"];
        EXPECT_GT(rcViews[0].left, rcTree.right);
        EXPECT_EQ(rcRightBorder.left, rcViews[kGroups - 1].right);
        const int nWidth = rcViews[0].right - rcViews[0].left;
        for (int i = 1; i < kGroups; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rcViews[i - 1].right, rcViews[i].left) << "one after the other";
            EXPECT_EQ(rcViews[0].top, rcViews[i].top);
            EXPECT_EQ(rcViews[0].bottom, rcViews[i].bottom);
            EXPECT_LE(std::abs(rcViews[i].right - rcViews[i].left - nWidth), kGroups - 1);
        }
        return nWidth;
    }

    // Each view shows on the screen as the program composed it in the last snapshot.
    void ExpectViewsOnScreen(std::map<std::string, RECT>& mapParts)
    {
        for (int i = 0; i < kGroups; ++i) {
            const RECT rc = mapParts["Main Frame - HV View " + std::to_string(i + 1)];
            const POINT pt{(rc.left + rc.right) / 2, rc.top + 12};
            EXPECT_TRUE(WaitUntil([&] {
                uint32_t nOnScreen = 0;
                return ReadScreenPixel(pt.x, pt.y, nOnScreen) && nOnScreen == PngPixel(m_lastShot, pt.x, pt.y);
            })) << "view "
                << i + 1 << " is not on the screen where the program placed it";
        }
    }

    // Alt and the right button dragged from near the main window's lower right corner: the
    // window manager resizes the window by the distance.
    bool ResizeMainWindow(int nDx, RECT& rcNow)
    {
        RECT rc{};
        if (!Desktop().FindWindow("Halvora", rc))
            return false;
        const POINT ptFrom{rc.right - 30, rc.bottom - 30};
        Desktop().Drag(ptFrom, POINT{ptFrom.x + nDx, ptFrom.y}, 3, {"Alt_L"});
        const bool bResized = WaitUntil(
            [&] {
                return Desktop().FindWindow("Halvora", rcNow) && rcNow.right - rcNow.left == rc.right - rc.left + nDx;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(bResized) << "the main window went from " << rc.left << ',' << rc.top << '-' << rc.right << ','
                              << rc.bottom << " to " << rcNow.left << ',' << rcNow.top << '-' << rcNow.right << ','
                              << rcNow.bottom;
        return bResized;
    }

    fs::path m_lastShot;
    int m_nShots = 0;
};

TEST_F(DesktopLayoutTest, SplitViewsShareTheViewAreaEvenlyAsTheUserResizesTheWindow)
{
    StoreMainWindowPlace(RECT{60, 40, 1160, 700});
    StoreSplitViews();
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SetProgramEnvironment("HALVORA_DESKTOP_INPUT", Input().string());
    ASSERT_TRUE(StartOnDesktop());

    std::map<std::string, RECT> mapParts = Parts();
    const int nFirst = ExpectEvenShares(mapParts);
    EXPECT_GE(nFirst, kLeastViewWidth) << "room for every group's least width";

    // Wider by 120 pixels: every group takes a third of them.
    RECT rcWindow{};
    ASSERT_TRUE(ResizeMainWindow(120, rcWindow));
    ASSERT_TRUE(LaidOutFor(rcWindow.right - rcWindow.left, mapParts));
    const int nWider = ExpectEvenShares(mapParts);
    EXPECT_NEAR(nFirst + 40, nWider, 1);
    ExpectViewsOnScreen(mapParts);
    (void)WaitForScreen("wider", [](const SScreenImage&) { return true; });

    // Narrower than three least widths: the groups shrink alike instead of one losing its view.
    const int nNarrow = 3 * kLeastViewWidth - 60 - 3 * nWider;
    ASSERT_TRUE(ResizeMainWindow(nNarrow, rcWindow));
    ASSERT_TRUE(LaidOutFor(rcWindow.right - rcWindow.left, mapParts));
    const int nSmall = ExpectEvenShares(mapParts);
    EXPECT_LT(nSmall, kLeastViewWidth);
    EXPECT_GT(nSmall, kLeastViewWidth - 40);
    ExpectViewsOnScreen(mapParts);
    (void)WaitForScreen("narrower", [](const SScreenImage&) { return true; });
}

} // namespace
