/*
 * Runs CDisplayModeSwitcher against a fake window backend with two monitors, so that no real
 * screen changes. The fake keeps a current mode for each monitor and logs the requests for modes
 * and for holding off the screen saver, while a responder catches the message boxes as text. The
 * tests read those logs after successful, refused and restoring changes, partly after the switcher
 * has been destroyed. The last test calls SnapToMonitors by itself with a table of window
 * positions.
 */
#include "ui/fullscreen/DisplayModeSwitcher.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "system/tools/MessageBox.h"
#include "ui/fullscreen/DisplayHostWnd.h"

namespace {

// Two monitors with their own modes; a change applies only a listed mode.
class CFakeDisplayModes final : public IWindowBackend {
public:
    std::vector<SMonitorDesc> GetMonitors() override
    {
        // Monitor 0 is the primary one and loses 40 pixels of work area at the bottom; monitor 1
        // stands to its right, from x = 1920.
        return {SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true},
                SMonitorDesc{RECT{1920, 0, 3200, 800}, RECT{1920, 0, 3200, 800}, false}};
    }
    std::vector<SDisplayModeDesc> GetDisplayModes(int nMonitor) override { return m_mapModes[nMonitor]; }
    bool GetCurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode) override
    {
        mode = m_mapCurrent[nMonitor];
        return true;
    }
    bool SetDisplayMode(int nMonitor, const SDisplayModeDesc& mode) override
    {
        // Logged before the refusal below, so a test also sees which mode was tried in vain and on
        // which monitor.
        m_aApplied.emplace_back(nMonitor, mode);
        if (m_bFailChanges)
            return false;
        m_mapCurrent[nMonitor] = mode;
        return true;
    }
    bool InhibitScreenSaver(bool bInhibit) override
    {
        m_aInhibits.push_back(bInhibit);
        return true;
    }

    // On monitor 0, 1280 x 720 comes at 60 and at 50 Hz and 1024 x 768 at 75 Hz only, which shows
    // whether the current rate of 60 guides the choice.
    std::map<int, std::vector<SDisplayModeDesc>> m_mapModes{
        {0, {{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 50}, {1024, 768, 32, 75}}},
        {1, {{1280, 800, 32, 60}, {800, 600, 32, 60}}}};
    std::map<int, SDisplayModeDesc> m_mapCurrent{{0, {1920, 1080, 32, 60}}, {1, {1280, 800, 32, 60}}};
    std::vector<std::pair<int, SDisplayModeDesc>> m_aApplied;
    std::vector<bool> m_aInhibits;
    bool m_bFailChanges = false;
};

class CDisplayModeSwitcherTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Answers each box at once and keeps its text. The function refers to the fixture, so
        // TearDown removes it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        CHalvoraTest::TearDown();
    }

    CFakeDisplayModes m_modes;
    std::vector<std::string> m_astrBoxes;
};

TEST_F(CDisplayModeSwitcherTest, ModesAreFoundAtTheCurrentRefreshRateAndPutBack)
{
    {
        // The inner block ends the switcher before the last checks, because its destructor does
        // the restoring.
        CDisplayModeSwitcher switcher(&m_modes);
        EXPECT_EQ(switcher.SetMode(1920, 1080, 32, 0, 1), 1) << "the current mode is applied again";
        EXPECT_TRUE(switcher.IsChanged());
        EXPECT_EQ(switcher.SetMode(1024, 768, 32, 0, 1), 0) << "it exists only at 75 Hz";
        ASSERT_EQ(m_astrBoxes.size(), 1U);
        EXPECT_EQ(m_astrBoxes[0], "Failed to set new screen resolution. (unknown error)");
        EXPECT_EQ(switcher.SetMode(1280, 720, 32, 0, 1), 1);
        EXPECT_EQ(m_modes.m_mapCurrent[0].nWidth, 1280);
        // Of the two rates listed for this size, the one already in use is taken.
        EXPECT_EQ(m_modes.m_mapCurrent[0].nRefreshRate, 60);
    }
    EXPECT_EQ(m_modes.m_mapCurrent[0], (SDisplayModeDesc{1920, 1080, 32, 60})) << "its end restores the first mode";
    EXPECT_TRUE(m_modes.m_aInhibits.empty()) << "screen saver allowed throughout";
}

TEST_F(CDisplayModeSwitcherTest, AFailedRestoreNeverPutsOneMonitorsModeOnAnother)
{
    CDisplayModeSwitcher switcher(&m_modes);
    ASSERT_EQ(switcher.SetMode(1280, 720, 32, 0, 1), 1);
    // From here on the fake refuses each change, the restoring ones included.
    m_modes.m_bFailChanges = true;
    // Going to monitor 1 means restoring monitor 0 first. That fails, so the call returns 0 and
    // the switcher stays with monitor 0 and its saved mode.
    EXPECT_EQ(switcher.SetMode(800, 600, 32, 1, 1), 0);
    EXPECT_EQ(m_astrBoxes.back(), "Failed to restore original screen resolution. (unknown error)");
    EXPECT_TRUE(switcher.IsChanged()) << "monitor 0 still waits for its mode";
    EXPECT_EQ(switcher.GetMonitor(), 0);
    for (const auto& [nMonitor, mode] : m_modes.m_aApplied)
        EXPECT_FALSE(nMonitor == 1 && mode.nWidth == 1920) << "monitor 0's saved mode went to monitor 1";
    m_modes.m_bFailChanges = false;
    // The result is 0 although the restore succeeds, so the checks below look at the state
    // instead.
    EXPECT_EQ(switcher.SetMode(0, 0, 0, 0, 1), 0) << "zeros restore";
    EXPECT_FALSE(switcher.IsChanged());
    EXPECT_EQ(m_modes.m_mapCurrent[0].nWidth, 1920);
}

TEST_F(CDisplayModeSwitcherTest, TheScreenSaverIsHeldOffOnceAndLetGoOnce)
{
    {
        CDisplayModeSwitcher switcher(&m_modes);
        switcher.SuppressScreenSaver();
        switcher.SuppressScreenSaver();
        // The second call in a row reaches the backend no more; the same holds for letting go
        // below.
        EXPECT_EQ(m_modes.m_aInhibits, std::vector<bool>{true});
        switcher.RestoreScreenSaver();
        switcher.RestoreScreenSaver();
        EXPECT_EQ(m_modes.m_aInhibits, (std::vector<bool>{true, false}));
        // Monitor 1 already has this mode; the last argument, 0 here and 1 in the tests above,
        // brings the hold on the screen saver.
        EXPECT_EQ(switcher.SetMode(1280, 800, 32, 1, 0), 1) << "the full-screen display view holds it off";
        EXPECT_TRUE(switcher.IsScreenSaverSuppressed());
    }
    EXPECT_EQ(m_modes.m_aInhibits, (std::vector<bool>{true, false, true, false})) << "its end lets it run again";
}

TEST(SnapToMonitorsTest, PositionsWithinTheDistanceMeetTheWorkAreasEdges)
{
    // Two work areas side by side, meeting at x = 1280.
    const std::vector<RECT> aWork = {RECT{0, 0, 1280, 760}, RECT{1280, 0, 2560, 800}};
    struct SCase {
        int x, y;
        int nSnappedX, nSnappedY;
        int bSnappedX, bSnappedY;
    };
    // Gives the window's size, 200 x 100; the position comes from each case.
    const RECT rcWindow{0, 0, 200, 100};
    // The right and bottom edges count with the window's size: 1075 + 200 = 1275 is 5 short of
    // 1280, so x becomes 1080, and 655 + 100 = 755 is 5 short of 760, so y becomes 660.
    const SCase aCases[] = {
        {9, 300, 0, 300, 1, 0},       // 9 px from the left edge
        {10, 300, 10, 300, 0, 0},     // 10 px is not within
        {1075, 300, 1080, 300, 1, 0}, // the right edge 5 px short of the work area's
        {500, 655, 500, 660, 0, 1},   // the bottom edge 5 px short
        {1285, -4, 1280, 0, 1, 1},    // the second monitor's left and top
    };
    for (const SCase& c : aCases) {
        int x = c.x;
        int y = c.y;
        // Starting at -1 shows that the function writes 0 when nothing snaps and does not just
        // leave the flag alone.
        int bX = -1;
        int bY = -1;
        // The result is 1 also for the case in which neither direction snaps.
        EXPECT_EQ(SnapToMonitors(x, y, 10, &bX, &bY, rcWindow, aWork), 1);
        EXPECT_EQ(x, c.nSnappedX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.nSnappedY) << c.x << "," << c.y;
        EXPECT_EQ(bX, c.bSnappedX) << c.x << "," << c.y;
        EXPECT_EQ(bY, c.bSnappedY) << c.x << "," << c.y;
    }
}

} // namespace
