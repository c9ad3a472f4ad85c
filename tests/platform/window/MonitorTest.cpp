/*
 * Checks the monitor layout as programs see it: metrics, enumeration, lookup by point, rectangle
 * or window, and the mapping of points between client areas and the screen. Tests either use the
 * default desktop or call UseTwoMonitors first, which installs a headless backend with a second
 * monitor at negative coordinates; TearDown takes it out again. Rectangles are half open, so a
 * right or bottom edge already lies outside.
 */
#include <memory>

#include "platform/window/Backend.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Monitors.h"

using namespace input_test;

namespace {

// RECT is a plain C struct without an equality operator, so the four edges are compared here.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class MonitorTest : public CInputTest {
protected:
    // The window manager outlives a single test, so the two-monitor backend is removed before the
    // base class tears down.
    void TearDown() override
    {
        CWindowManager::Get().InstallBackend(nullptr);
        CInputTest::TearDown();
    }

    // The primary 1920x1080 monitor at the origin with a 40 px bottom panel, and a
    // 1280x1024 monitor to its left, listed first by the backend.
    void UseTwoMonitors()
    {
        // Configured before it is installed, while this function still owns it; the move below
        // hands it to the window manager.
        auto spBackend = std::make_unique<CHeadlessBackend>();
        ASSERT_TRUE(spBackend->SetMonitors({
            SMonitorDesc{kLeft, kLeftWork, false},
            SMonitorDesc{kPrimary, kPrimaryWork, true},
        }));
        CWindowManager::Get().InstallBackend(std::move(spBackend));
    }

    // The tests' fixed layout: the monitors touch at x = 0 and end at the same bottom edge. The
    // work area is the monitor less its 40 px panel, 1080 - 40 = 1040.
    static constexpr RECT kPrimary{0, 0, 1920, 1080};
    static constexpr RECT kPrimaryWork{0, 0, 1920, 1040};
    // 1024 px high and aligned at the bottom, so it starts at 1080 - 1024 = 56. Points above that,
    // at negative x, are on no monitor.
    static constexpr RECT kLeft{-1280, 56, 0, 1080};
    static constexpr RECT kLeftWork{-1280, 56, 0, 1080};
};

// Turns a handle into a rectangle that can be compared, since handle values mean nothing to a
// test. It uses EXPECT because a function that returns a value cannot contain a fatal ASSERT.
RECT MonitorRect(HMONITOR hMonitor)
{
    MONITORINFO info{};
    // GetMonitorInfoW reads the size to learn which structure it was given, so it must be set
    // before the call.
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetMonitorInfoW(hMonitor, &info));
    return info.rcMonitor;
}

TEST_F(MonitorTest, TheDefaultDesktopIsOneFullHdMonitorWithABottomPanel)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    RECT rcWork;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0));
    EXPECT_TRUE(SameRect(rcWork, RECT{0, 0, 1920, 1040}));
    UINT nLines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0));
    EXPECT_EQ(nLines, 3u);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
}

TEST_F(MonitorTest, EnumerationListsThePrimaryMonitorFirst)
{
    UseTwoMonitors();
    std::vector<RECT> aSeen;
    // The callback cannot capture, so the vector travels through the LPARAM. Returning TRUE asks
    // for the next monitor; FALSE would end the enumeration.
    ASSERT_TRUE(EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT prc, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(l)->push_back(*prc);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&aSeen)));
    ASSERT_EQ(aSeen.size(), 2u);
    // The backend listed the left monitor first, so the primary has been moved to the front.
    EXPECT_TRUE(SameRect(aSeen[0], kPrimary));
    EXPECT_TRUE(SameRect(aSeen[1], kLeft));

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_TRUE(SameRect(info.rcWork, kPrimaryWork));
    MONITORINFOEXW infoEx{};
    // The larger size is what tells the call to fill in the device name as well.
    infoEx.cbSize = sizeof(infoEx);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{-10, 100}, MONITOR_DEFAULTTONULL), &infoEx));
    EXPECT_EQ(infoEx.dwFlags, 0u);
    // The number follows the enumeration order: the left monitor is second there although the
    // backend named it first.
    EXPECT_EQ(std::u16string(infoEx.szDevice), u"\\\\.\\DISPLAY2");
    // Matches neither of the two structures, so the call must refuse it even for a valid monitor.
    info.cbSize = 12;
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL), &info));

    std::vector<RECT> aClipped;
    // Straddles the border at x = 0. The callback receives the part of each monitor inside the
    // clip, so the 200 px width is split into two halves of 100.
    const RECT rcClip{-100, 500, 100, 600};
    EnumDisplayMonitors(
        nullptr, &rcClip,
        [](HMONITOR, HDC, LPRECT prc, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(l)->push_back(*prc);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&aClipped));
    ASSERT_EQ(aClipped.size(), 2u);
    EXPECT_TRUE(SameRect(aClipped[0], RECT{0, 500, 100, 600}));
    EXPECT_TRUE(SameRect(aClipped[1], RECT{-100, 500, 0, 600}));
}

// A lookup that hits a monitor ignores the flag; the flag decides only what a miss returns: null,
// the primary or the nearest monitor.
TEST_F(MonitorTest, LookupsByPointAndRectangleFollowTheDefaultFlags)
{
    UseTwoMonitors();
    struct SCase {
        POINT pt;
        DWORD dwFlags;
        const RECT* prcExpected; // null: no monitor
        const char* szWhy;
    };
    // For (-500, 10) the left monitor is 46 px below while the primary is 500 px to the right, so
    // the left one is nearest.
    const SCase kCases[] = {
        {{100, 100}, MONITOR_DEFAULTTONULL, &kPrimary, "on the primary"},
        {{-1, 100}, MONITOR_DEFAULTTONULL, &kLeft, "just left of the primary"},
        {{1920, 100}, MONITOR_DEFAULTTONULL, nullptr, "the right edge is outside"},
        {{-500, 10}, MONITOR_DEFAULTTONULL, nullptr, "above the left monitor: off every monitor"},
        {{-500, 10}, MONITOR_DEFAULTTOPRIMARY, &kPrimary, "off every monitor, primary asked"},
        {{-500, 10}, MONITOR_DEFAULTTONEAREST, &kLeft, "off every monitor, nearest is the left one"},
        {{2500, 2000}, MONITOR_DEFAULTTONEAREST, &kPrimary, "far below right: the primary is nearest"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HMONITOR hMonitor = MonitorFromPoint(c.pt, c.dwFlags);
        // MonitorRect needs a real handle, so the cases that expect no monitor are settled here.
        if (!c.prcExpected) {
            EXPECT_EQ(hMonitor, nullptr);
            continue;
        }
        ASSERT_NE(hMonitor, nullptr);
        EXPECT_TRUE(SameRect(MonitorRect(hMonitor), *c.prcExpected));
    }

    // 300 of its 400 px of width are left of x = 0, so 30000 of its 40000 square pixels belong to
    // the left monitor.
    const RECT rcMostlyLeft{-300, 100, 100, 200};
    EXPECT_TRUE(SameRect(MonitorRect(MonitorFromRect(&rcMostlyLeft, MONITOR_DEFAULTTONULL)), kLeft))
        << "the monitor with most of the rectangle";
    const RECT rcNowhere{-3000, -3000, -2900, -2900};
    EXPECT_EQ(MonitorFromRect(&rcNowhere, MONITOR_DEFAULTTONULL), nullptr);
    // Both monitors are about equally far below, but the left one starts 1620 px to the right and
    // the primary 2900 px.
    EXPECT_TRUE(SameRect(MonitorRect(MonitorFromRect(&rcNowhere, MONITOR_DEFAULTTONEAREST)), kLeft));

    HWND hWnd = MakeTop(RECT{-900, 200, -700, 400});
    EXPECT_TRUE(SameRect(MonitorRect(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONULL)), kLeft));
    ShowWindow(hWnd, SW_MINIMIZE);
    EXPECT_TRUE(SameRect(MonitorRect(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONULL)), kLeft))
        << "a minimised window belongs where it will be restored";
    // The flag helps a window that is off every monitor, not a handle that names no window.
    EXPECT_EQ(MonitorFromWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7FFF1234)), MONITOR_DEFAULTTONEAREST),
              nullptr);
    // Flag 0 is MONITOR_DEFAULTTONULL. Two points on one monitor must give the same handle, so
    // programs may compare handles.
    EXPECT_EQ(MonitorFromPoint(POINT{0, 0}, 0), MonitorFromPoint(POINT{5, 5}, 0));
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(3)), nullptr));
}

TEST_F(MonitorTest, VirtualScreenMetricsSpanEveryMonitor)
{
    // The virtual screen is the box around both monitors: from -1280 to 1920 is 3200 wide, and its
    // top is 0, the smaller of 0 and 56.
    UseTwoMonitors();
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "the primary monitor";
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}

TEST_F(MonitorTest, PointsMapBetweenClientAreasAndTheScreen)
{
    // A framed window: its client area starts inside the frame and below the caption.
    HWND hTop = MakeTop(RECT{100, 50, 500, 450}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND hChild = MakeChild(hTop, RECT{10, 20, 110, 120});
    // Just left and top are filled in, as the origin from which the expected screen positions
    // below are worked out.
    RECT rcClientOnScreen;
    {
        POINT pt{0, 0};
        ASSERT_TRUE(ClientToScreen(hTop, &pt));
        RECT rcWindow;
        GetWindowRect(hTop, &rcWindow);
        // Strictly greater, as the frame and the caption must take some room; their exact sizes
        // are left open.
        EXPECT_GT(pt.x, rcWindow.left);
        EXPECT_GT(pt.y, rcWindow.top);
        rcClientOnScreen = RECT{pt.x, pt.y, 0, 0};
    }
    POINT pt{5, 6};
    ASSERT_TRUE(ClientToScreen(hChild, &pt));
    // The child lies at (10, 20) in the parent's client area, so its point (5, 6) is at (15, 26)
    // there.
    EXPECT_EQ(pt.x, rcClientOnScreen.left + 15);
    EXPECT_EQ(pt.y, rcClientOnScreen.top + 26);
    ASSERT_TRUE(ScreenToClient(hChild, &pt));
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 6);

    POINT apt[2] = {{0, 0}, {1, 1}};
    // Moves the points by the child's offset, (1, 1) becoming (11, 21), and returns that offset
    // packed with x in the low word and y in the high word.
    const int nOffset = MapWindowPoints(hChild, hTop, apt, 2);
    EXPECT_EQ(apt[0].x, 10);
    EXPECT_EQ(apt[1].y, 21);
    // The halves are signed, so they are read through SHORT; an offset to the left or upwards
    // would otherwise look like a large positive number.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(nOffset)), 10);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(nOffset)), 20);
    POINT ptScreen{0, 0};
    // A null target window means screen coordinates.
    MapWindowPoints(hChild, nullptr, &ptScreen, 1);
    EXPECT_EQ(ptScreen.x, rcClientOnScreen.left + 10);
    EXPECT_FALSE(ClientToScreen(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7FFF1234)), &pt));
}

} // namespace
