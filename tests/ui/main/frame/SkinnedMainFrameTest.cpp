// The skinned frame's placement, sizes and maximised rectangle: the first start, stored
// placements (byte for byte), a vanished monitor, the minimum size, the auto-hiding taskbar's
// strip and its correction by the check timer.

#include <array>
#include <cstring>

#include "app/frame/FramePlacement.h"
#include "FrameTestSupport.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"

using namespace frame_test;

namespace {

constexpr const char16_t* kTaskbarClass = u"Shell_TrayWnd";

// Writes the record ShowStandard reads, so it has to come before the frame is shown. A failed
// assertion here ends this helper only; the test goes on.
void StorePlacement(const WINDOWPLACEMENT& placement)
{
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(key.WriteBinary(kStandardPlacementName, &placement, kFramePlacementSize));
}

WINDOWPLACEMENT NormalPlacement(const RECT& rc, UINT nShowCmd = SW_SHOWNORMAL, UINT nFlags = 0)
{
    WINDOWPLACEMENT placement{};
    placement.length = kFramePlacementSize;
    placement.flags = nFlags;
    placement.showCmd = nShowCmd;
    // The record the frame saves has -1 in both points as well. The byte comparison of a whole
    // placement against this one relies on it.
    placement.ptMinPosition = POINT{-1, -1};
    placement.ptMaxPosition = POINT{-1, -1};
    placement.rcNormalPosition = rc;
    return placement;
}

class SkinnedMainFrameTest : public CSkinnedFrameTest {
protected:
    void TearDown() override
    {
        // A test that destroys the taskbar itself must set m_hTaskbar to null, or the window would
        // be destroyed again here.
        if (m_hTaskbar)
            DestroyWindow(m_hTaskbar);
        // Comes after the window is gone, since a class that still has windows cannot be
        // unregistered. In tests that placed no taskbar the call merely fails, and its result is
        // ignored.
        UnregisterClassW(kTaskbarClass, nullptr);
        CSkinnedFrameTest::TearDown();
    }

    // A taskbar hidden at the monitor's edge: a thin topmost window of the taskbar's class.
    void PlaceTaskbar(const RECT& rc)
    {
        // The first call registers the class and makes the window with no size. Later calls only
        // move it, so a test can carry the same taskbar from one edge to another.
        if (!m_hTaskbar) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = kTaskbarClass;
            RegisterClassW(&wc);
            m_hTaskbar = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTaskbarClass, u"", WS_POPUP | WS_VISIBLE, 0,
                                         0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(m_hTaskbar, nullptr);
        }
        // SWP_NOACTIVATE leaves the active window as it is, so moving the taskbar does not take
        // activation from the frame.
        SetWindowPos(m_hTaskbar, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOACTIVATE);
    }

    void ShowStandard() { GetMainFrame()->ShowFrame(SW_SHOW, kStandardPlacementName, true); }

    HWND m_hTaskbar = nullptr;
};

TEST_F(SkinnedMainFrameTest, TheFirstStartOpensMaximisedAndRestoresToEightyPercentCentred)
{
    MakeFrame();
    EXPECT_FALSE(IsWindowVisible(m_hFrame)) << "the frame is made hidden";
    ShowStandard();
    EXPECT_TRUE(IsWindowVisible(m_hFrame));
    EXPECT_TRUE(IsZoomed(m_hFrame));
    EXPECT_EQ(RectText(FrameRect()), RectText(kFrameTestWork));
    ShowWindow(m_hFrame, SW_RESTORE);
    // 80 % of 1920 x 1040, centred in the work area.
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{192, 104, 1728, 936}));
}

TEST_F(SkinnedMainFrameTest, TheStoredPlacementIsTheFortyFourBytesOfTheRecordAndComesBack)
{
    MakeFrame();
    ShowStandard();
    PlaceFrame(RECT{150, 120, 1050, 820});
    ASSERT_TRUE(SaveFramePlacement(m_hFrame, kStandardPlacementName));
    // Larger than the record, so the 44 returned is the length stored and not the size of the
    // buffer.
    std::array<unsigned char, 64> aBytes{};
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName));
        ASSERT_EQ(key.ReadBinary(kStandardPlacementName, aBytes.data(), static_cast<int>(aBytes.size())), 44);
    }
    // length, flags, showCmd, ptMinPosition, ptMaxPosition, rcNormalPosition: little-endian words.
    const std::array<int32_t, 11> anExpected = {44, 0, SW_SHOWNORMAL, -1, -1, -1, -1, 150, 120, 1050, 820};
    // Word i starts at byte 4 * i, lowest byte first. The right edge 1050 is 0x041A in word 9, so
    // bytes 36 to 39 are 1A 04 00 00. The cast to unsigned turns each -1 into four bytes of FF.
    for (size_t i = 0; i < anExpected.size(); ++i) {
        const auto n = static_cast<uint32_t>(anExpected[i]);
        for (size_t b = 0; b < 4; ++b)
            EXPECT_EQ(aBytes[i * 4 + b], (n >> (8 * b)) & 0xFF) << "word " << i << " byte " << b;
    }

    // A second frame has to read the placement back from the settings, as nothing of the first
    // window is left to take it from.
    DestroyFrame();
    MakeFrame();
    ShowStandard();
    EXPECT_FALSE(IsZoomed(m_hFrame));
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{150, 120, 1050, 820}));
    WINDOWPLACEMENT again{};
    // GetWindowPlacement expects the length to be filled in by its caller.
    again.length = kFramePlacementSize;
    ASSERT_TRUE(GetWindowPlacement(m_hFrame, &again));
    const WINDOWPLACEMENT stored = NormalPlacement(RECT{150, 120, 1050, 820});
    EXPECT_EQ(std::memcmp(&again, &stored, sizeof(stored)), 0) << "the record round-trips byte for byte";
}

TEST_F(SkinnedMainFrameTest, APlacementOnAMonitorThatIsGoneOpensMaximisedAtTheDefaultSize)
{
    // The second monitor spans x 1920 to 3840, so the stored rectangle from 2500 to 3300 lies
    // wholly on it. Once that monitor is taken away, no part of the rectangle is on the desktop,
    // which ends at 1920.
    SetMonitors({SMonitorDesc{kFrameTestMonitor, kFrameTestWork, true},
                 SMonitorDesc{RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1080}, false}});
    StorePlacement(NormalPlacement(RECT{2500, 100, 3300, 700}));
    SetMonitors({SMonitorDesc{kFrameTestMonitor, kFrameTestWork, true}});
    MakeFrame();
    ShowStandard();
    EXPECT_TRUE(IsZoomed(m_hFrame));
    EXPECT_EQ(RectText(FrameRect()), RectText(kFrameTestWork));
    ShowWindow(m_hFrame, SW_RESTORE);
    // The stored 800 x 600 is dropped for the default: 80 % of 1920 x 1040 is 1536 x 832, with
    // margins of (1920 - 1536) / 2 = 192 and (1040 - 832) / 2 = 104.
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{192, 104, 1728, 936}));
}

TEST_F(SkinnedMainFrameTest, AMinimisedPlacementOpensAsItWasBeforeTheMinimise)
{
    struct SCase {
        UINT nFlags;
        bool bMaximized;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {0, false, "minimised from the normal state opens normal"},
        {WPF_RESTORETOMAXIMIZED, true, "minimised from the maximised state opens maximised"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        // Both cases store the minimised show command and the same rectangle, so only the flag can
        // decide between normal and maximised.
        StorePlacement(NormalPlacement(RECT{100, 100, 900, 700}, SW_SHOWMINIMIZED, c.nFlags));
        MakeFrame();
        GetMainFrame()->ShowFrame(SW_SHOWNORMAL, kStandardPlacementName, false);
        EXPECT_FALSE(IsIconic(m_hFrame));
        EXPECT_EQ(IsZoomed(m_hFrame) != FALSE, c.bMaximized);
        EXPECT_TRUE(IsWindowVisible(m_hFrame));
        DestroyFrame();
    }
}

TEST_F(SkinnedMainFrameTest, ASizeBelowTheSkinsMinimumSnapsBackToIt)
{
    struct SCase {
        int nMinWidth; // 0: the skin says nothing
        int nMinHeight;
        RECT rcExpected;
    };
    // With nothing from the skin the frame stops at 420 x 300, so from (100, 100) it ends at (520,
    // 400). The skin's 500 x 350 ends at (600, 450). The silent case has to run first, because
    // integers once set stay in m_skinning.
    const SCase kCases[] = {
        {0, 0, RECT{100, 100, 520, 400}},
        {500, 350, RECT{100, 100, 600, 450}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nMinWidth);
        if (c.nMinWidth) {
            m_skinning.SetInt(u"MainFrame", u"MinimumWidth", c.nMinWidth);
            m_skinning.SetInt(u"MainFrame", u"MinimumHeight", c.nMinHeight);
        }
        MakeFrame();
        PlaceFrame(RECT{100, 100, 900, 700});
        // SWP_NOMOVE ignores the zeros and keeps the corner at (100, 100). The 200 x 100 asked for
        // is below both minimums.
        SetWindowPos(m_hFrame, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(RectText(FrameRect()), RectText(c.rcExpected));
        DestroyFrame();
    }
}

TEST_F(SkinnedMainFrameTest, ARestoreToTheSamePlaceKeepsTheRegionsAndASkinChangeRecomputesThem)
{
    m_skinning.SetItem(u"TopBorder", SIZE{-1, 30});
    MakeFrame();
    PlaceFrame(RECT{100, 100, 900, 700});
    RedrawWindow(m_hFrame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(m_pSkin->GetHitRegion(eFrameCaption).bottom, 30);
    // Changes only what the skin would answer from now on; the frame is not told, which is why its
    // regions can stay at the old height.
    m_skinning.SetItem(u"TopBorder", SIZE{-1, 50});
    ShowWindow(m_hFrame, SW_MINIMIZE);
    ShowWindow(m_hFrame, SW_RESTORE);
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{100, 100, 900, 700}));
    EXPECT_EQ(m_pSkin->GetHitRegion(eFrameCaption).bottom, 30) << "the same place: nothing to recompute";
    // The size notice makes the frame measure its borders again although its rectangle has not
    // changed, and the caption takes the new height of 50.
    m_pSkin->SendSizeNotice();
    EXPECT_EQ(m_pSkin->GetHitRegion(eFrameCaption).bottom, 50);
}

TEST_F(SkinnedMainFrameTest, AHiddenTaskbarKeepsATwoPixelStripAndTheTimerFollowsItWithinASecond)
{
    // The work area is the whole monitor, as with a taskbar that hides itself. The strip left free
    // can therefore come only from the taskbar window, not from the work area.
    SetMonitors({SMonitorDesc{kFrameTestMonitor, kFrameTestMonitor, true}});
    // Placed before the frame is shown, so the first maximise already finds it and stops at 1080 -
    // 2 = 1078.
    PlaceTaskbar(RECT{0, 1078, 1920, 1080});
    MakeFrame();
    ShowStandard();
    ASSERT_TRUE(IsZoomed(m_hFrame));
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{0, 0, 1920, 1078}));

    // The taskbar moves to the right edge: the next check corrects the frame.
    PlaceTaskbar(RECT{1918, 0, 1920, 1080});
    // The test's clock moves only when told to, and Pump then runs what has fallen due. 999 ms and
    // 1 ms more pin the check to exactly 1000 ms.
    Clock().Advance(999);
    Pump();
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{0, 0, 1920, 1078})) << "not before the second is over";
    Clock().Advance(1);
    Pump();
    // The strip is now at the right, 1920 - 2 = 1918, and the bottom edge is back at the full
    // 1080.
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{0, 0, 1918, 1080}));

    // Gone from every edge: the last strip found on this monitor stays.
    DestroyWindow(m_hTaskbar);
    m_hTaskbar = nullptr;
    Clock().Advance(1000);
    Pump();
    EXPECT_EQ(RectText(FrameRect()), RectText(RECT{0, 0, 1918, 1080}));
}

TEST_F(SkinnedMainFrameTest, WithoutATaskbarToFollowTheMaximisedFrameIsNotChecked)
{
    MakeFrame();
    ShowStandard();
    ASSERT_TRUE(IsZoomed(m_hFrame));
    // KillTimer returns zero when the window has no such timer, which makes it a test for one. It
    // would also remove a timer it found, so nothing after it may rely on the earlier check.
    EXPECT_FALSE(KillTimer(m_hFrame, kCheckMaximizeTimer)) << "nothing can move its ideal rectangle";

    // A taskbar that goes stops the check that followed it.
    SetMonitors({SMonitorDesc{kFrameTestMonitor, kFrameTestMonitor, true}});
    PlaceTaskbar(RECT{0, 1078, 1920, 1080});
    // The frame was maximised before this taskbar existed. Restoring and maximising again has it
    // work out its rectangle with the taskbar in place.
    ShowWindow(m_hFrame, SW_RESTORE);
    ShowWindow(m_hFrame, SW_MAXIMIZE);
    Pump();
    DestroyWindow(m_hTaskbar);
    m_hTaskbar = nullptr;
    // Lets the next check fall due with the taskbar gone; the timer must have been dropped by the
    // end of that pump.
    Clock().Advance(1000);
    Pump();
    EXPECT_FALSE(KillTimer(m_hFrame, kCheckMaximizeTimer));
}

TEST_F(SkinnedMainFrameTest, TheFullScreenRectangleCoversTheMonitorTopmost)
{
    MakeFrame();
    ShowStandard();
    SetMode(-994);
    EXPECT_EQ(m_pSkin->SetFullScreenRect(0, 0, 1920, 1080), 1);
    // The monitor's full 1080 rows, not the work area's 1040 that the maximised frame had before.
    EXPECT_EQ(RectText(FrameRect()), RectText(kFrameTestMonitor));
    EXPECT_NE(GetWindowLongPtrW(m_hFrame, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindowLongPtrW(m_hFrame, GWL_STYLE) & WS_MAXIMIZEBOX, 0) << "Divanta offers no maximise";
    EXPECT_TRUE(IsWindowVisible(GetMainFrame()->GetMainUIWindow())) << "the redraw lock was undone";
}

TEST_F(SkinnedMainFrameTest, InactiveMiniViewsAreTranslucent)
{
    MakeFrame();
    ShowStandard();
    // With the focus nowhere, the frame counts as inactive for the two updates that follow.
    SetFocus(nullptr);
    EXPECT_EQ(m_pSkin->UpdateFrameAlpha(), 1);
    EXPECT_EQ(m_pSkin->GetAlpha(), 255) << "the standard view stays opaque";
    SetMode(-997);
    m_pSkin->UpdateFrameAlpha();
    EXPECT_EQ(m_pSkin->GetAlpha(), 100);
    // The focus goes to the main UI window inside the frame, not to the frame itself, and that is
    // enough to make the same mode opaque again.
    SetFocus(GetMainFrame()->GetMainUIWindow());
    m_pSkin->UpdateFrameAlpha();
    EXPECT_EQ(m_pSkin->GetAlpha(), 255);
}

} // namespace
