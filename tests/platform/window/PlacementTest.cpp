/*
 * Exercises reading and writing window placements through a fixture whose helper fetches one with
 * the length already filled in. The cases start from the raw bytes of the structure and go on to
 * the restore rectangle as a window is maximised, minimised and restored. One then carries saved
 * bytes from a destroyed window to a fresh one. The last swaps in a backend whose work area
 * differs from the screen, which the fixture takes out again during teardown.
 */
#include <cstring>
#include <memory>

#include "platform/window/Backend.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Placement.h"

using namespace input_test;

namespace {

class PlacementTest : public CInputTest {
protected:
    void TearDown() override
    {
        // The workspace test puts in a backend with its own monitor. Replacing it here, and not at
        // the end of that test, also covers the case where an ASSERT leaves the test early.
        CWindowManager::Get().InstallBackend(nullptr);
        CInputTest::TearDown();
    }

    static WINDOWPLACEMENT Placement(HWND hWnd)
    {
        WINDOWPLACEMENT wp{};
        // The length has to be set before the call: a wrong one is refused, as the restore
        // rectangle test shows with 40.
        wp.length = sizeof(wp);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // After a failure the caller goes on with what the structure holds.
        EXPECT_TRUE(GetWindowPlacement(hWnd, &wp));
        return wp;
    }
};

bool SamePlacementRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PlacementTest, TheStoredBytesHaveTheFixedLayout)
{
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    wp.flags = WPF_RESTORETOMAXIMIZED;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.ptMinPosition = POINT{-1, -2};
    wp.ptMaxPosition = POINT{3, 4};
    wp.rcNormalPosition = RECT{10, 20, 30, 40};
    // Eleven fields of 4 bytes each: length, flags, show command, two points and one rectangle.
    unsigned char ab[44];
    std::memcpy(ab, &wp, sizeof(ab));
    const int32_t anExpected[11] = {44, 2, 3, -1, -2, 3, 4, 10, 20, 30, 40};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        int32_t n;
        // Copying avoids reading the byte array through a pointer of another type. For i = 7 this
        // takes bytes 28 to 31, the left edge of the rectangle, and expects 10.
        std::memcpy(&n, ab + 4 * i, 4);
        EXPECT_EQ(n, anExpected[i]);
    }
}

TEST_F(PlacementTest, TheRestoreRectangleSurvivesMaximiseAndMinimise)
{
    HWND hWnd = MakeTop(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const RECT rcNormal{100, 100, 500, 400};
    WINDOWPLACEMENT wp = Placement(hWnd);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_TRUE(SamePlacementRect(wp.rcNormalPosition, rcNormal));
    // A position of -1 means that no minimised or maximised position has been set.
    EXPECT_EQ(wp.ptMinPosition.x, -1);
    EXPECT_EQ(wp.ptMaxPosition.y, -1);

    ShowWindow(hWnd, SW_MAXIMIZE);
    wp = Placement(hWnd);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(SamePlacementRect(wp.rcNormalPosition, rcNormal));

    ShowWindow(hWnd, SW_MINIMIZE);
    wp = Placement(hWnd);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The flag remembers that the window was maximised when it was minimised; it was 0 while the
    // window was normal.
    EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_TRUE(SamePlacementRect(wp.rcNormalPosition, rcNormal));

    ShowWindow(hWnd, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(hWnd)) << "restoring goes back to maximised";
    // The first restore undid the minimising only. This second one leaves the maximised state and
    // brings the normal rectangle back.
    ShowWindow(hWnd, SW_RESTORE);
    RECT rc;
    GetWindowRect(hWnd, &rc);
    EXPECT_TRUE(SamePlacementRect(rc, rcNormal));

    // The structure is still filled from the last read, so the length, 40 in place of 44, is the
    // one thing that can make both calls fail.
    wp.length = 40;
    EXPECT_FALSE(GetWindowPlacement(hWnd, &wp));
    EXPECT_FALSE(SetWindowPlacement(hWnd, &wp));
}

TEST_F(PlacementTest, AStoredPlacementRestoresStateAndRectangleOnANewWindow)
{
    struct SCase {
        int nPrepare; // show commands applied before saving
        // Naming the same command twice keeps the state the first one made.
        int nPrepare2;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {SW_SHOWNORMAL, SW_SHOWNORMAL, "normal"},
        {SW_MAXIMIZE, SW_MAXIMIZE, "maximised"},
        {SW_MAXIMIZE, SW_MINIMIZE, "minimised from maximised"},
        {SW_SHOWNORMAL, SW_MINIMIZE, "minimised from normal"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hFirst = MakeTop(RECT{200, 150, 700, 550}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ShowWindow(hFirst, c.nPrepare);
        ShowWindow(hFirst, c.nPrepare2);
        unsigned char abStored[44];
        const WINDOWPLACEMENT wpSaved = Placement(hFirst);
        std::memcpy(abStored, &wpSaved, sizeof(abStored));
        // Both states are read while the first window still exists; its handle means nothing after
        // DestroyWindow.
        const bool bWasZoomed = IsZoomed(hFirst);
        const bool bWasIconic = IsIconic(hFirst);
        DestroyWindow(hFirst);

        // Starts hidden, elsewhere and in another size, so a match further down can come from the
        // stored bytes alone.
        HWND hSecond = MakeTop(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW);
        WINDOWPLACEMENT wpLoaded;
        std::memcpy(&wpLoaded, abStored, sizeof(wpLoaded));
        ASSERT_TRUE(SetWindowPlacement(hSecond, &wpLoaded));

        EXPECT_EQ(IsZoomed(hSecond) != 0, bWasZoomed);
        EXPECT_EQ(IsIconic(hSecond) != 0, bWasIconic);
        const WINDOWPLACEMENT wpNow = Placement(hSecond);
        // Comparing raw memory works because the eleven 4-byte fields leave no padding between
        // them.
        EXPECT_EQ(std::memcmp(&wpNow, &wpSaved, sizeof(wpNow)), 0) << "the round trip keeps every byte";
        ShowWindow(hSecond, SW_RESTORE);
        // Needed for "minimised from maximised", where the first restore ends in the maximised
        // state and the normal rectangle takes one more.
        if (IsZoomed(hSecond))
            ShowWindow(hSecond, SW_RESTORE);
        RECT rc;
        GetWindowRect(hSecond, &rc);
        EXPECT_TRUE(SamePlacementRect(rc, RECT{200, 150, 700, 550}));
        DestroyWindow(hSecond);
    }
}

TEST_F(PlacementTest, TopLevelRestoreRectanglesAreInWorkspaceCoordinates)
{
    // A panel along the top: the work area starts 40 px down.
    auto spBackend = std::make_unique<CHeadlessBackend>();
    ASSERT_TRUE(spBackend->SetMonitors({SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080}, true}}));
    // Goes in before the windows are made, so that they are placed on this monitor.
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    HWND hWnd = MakeTop(RECT{100, 100, 300, 300});
    HWND hTool = MakeTop(RECT{100, 100, 300, 300}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    HWND hChild = MakeChild(hWnd, RECT{10, 10, 20, 20});

    // The window's screen top of 100 lies 60 px below the work area's top at 40, and its bottom of
    // 300 becomes 260. Left and right stay, as the work area starts at x = 0.
    EXPECT_TRUE(SamePlacementRect(Placement(hWnd).rcNormalPosition, RECT{100, 60, 300, 260}));
    EXPECT_TRUE(SamePlacementRect(Placement(hTool).rcNormalPosition, RECT{100, 100, 300, 300}))
        << "tool windows use the screen";
    EXPECT_TRUE(SamePlacementRect(Placement(hChild).rcNormalPosition, RECT{10, 10, 20, 20}))
        << "children use the parent";

    WINDOWPLACEMENT wp = Placement(hWnd);
    wp.rcNormalPosition = RECT{0, 0, 100, 100};
    ASSERT_TRUE(SetWindowPlacement(hWnd, &wp));
    RECT rc;
    GetWindowRect(hWnd, &rc);
    // The way back adds the offset: 0 to 100 in workspace coordinates is 40 to 140 on the screen.
    EXPECT_TRUE(SamePlacementRect(rc, RECT{0, 40, 100, 140}));
}

} // namespace
