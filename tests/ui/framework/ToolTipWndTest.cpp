#include "ui/framework/ToolTipWnd.h"

#include "KitTestSupport.h"
#include "platform/window/Backend.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr RECT kToolTipPrimary{0, 0, 1920, 1080};
constexpr RECT kToolTipSecond{1920, 0, 3200, 1024};

class ToolTipWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        auto spBackend = std::make_unique<CHeadlessBackend>();
        ASSERT_TRUE(spBackend->SetMonitors({SMonitorDesc{kToolTipPrimary, kToolTipPrimary, true},
                                            SMonitorDesc{kToolTipSecond, kToolTipSecond, false}}));
        CWindowManager::Get().InstallBackend(std::move(spBackend));
    }
    void TearDown() override
    {
        kit_test::CKitTest::TearDown();
        CWindowManager::Get().InstallBackend(nullptr);
    }
    void Wait(uint64_t nMs)
    {
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }
    // Hovers the owner at the screen point and waits the show delay.
    void Hover(VXToolTipWnd& tip, int x, int y, const char16_t* szText)
    {
        CInputInjector::MoveMouse(x, y);
        Pump();
        tip.Relay(WM_MOUSEMOVE, CWString(szText));
        Wait(760);
    }
};

TEST_F(ToolTipWndTest, PlacementFlipsAndClampsAtTheMonitorEdges)
{
    struct SToolTipPlaceCase {
        VXPoint ptCursor;
        VXSize size;
        VXRect rcExpected;
        const char* szWhy;
    };
    const SToolTipPlaceCase kCases[] = {
        {{2500, 500}, {200, 40}, {2495, 520, 2695, 560}, "room enough: below and right of the anchor"},
        {{2500, 1010}, {200, 40}, {2495, 960, 2695, 1000}, "near the bottom with more room above: above"},
        {{2500, 900}, {200, 1000}, {2495, 378, 2695, 890}, "taller than half: cut to half, above"},
        {{2500, 100}, {200, 1000}, {2495, 120, 2695, 632}, "taller than half with room below: cut, below"},
        {{3150, 500}, {200, 40}, {2955, 520, 3155, 560}, "near the right edge: ends at x + 5"},
        {{3190, 1015}, {300, 60}, {2895, 945, 3195, 1005}, "the corner: above and to the left"},
        {{1910, 500}, {200, 40}, {1715, 520, 1915, 560}, "the primary's right edge is an edge too"},
    };
    VXTextToolTipSource source;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        VXMonitorList monitors;
        ASSERT_EQ(2, monitors.GetCount());
        const VXRect rcAnchor = source.GetAnchorRect(0, c.ptCursor);
        monitors.SelectByRect(rcAnchor);
        const VXRect rc = monitors.Place(c.size, rcAnchor);
        EXPECT_EQ(c.rcExpected, rc);
    }
}

TEST_F(ToolTipWndTest, ShowsAfterTheDelayNextToThePointerOnItsMonitor)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(2800, 800, 3200, 1024)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    CInputInjector::MoveMouse(3180, 1010);
    Pump();
    tip.Relay(WM_MOUSEMOVE, CWString(u"A tip near the corner"));
    Wait(740);
    EXPECT_FALSE(tip.IsShown());
    Wait(20);
    ASSERT_TRUE(tip.IsShown());
    const VXRect rc = tip.GetWindowRect();
    EXPECT_EQ(rc, tip.GetWindowRectOnScreen());
    EXPECT_EQ(1000, rc.bottom) << "above the anchor, ending at y - 10";
    EXPECT_EQ(3185, rc.right) << "left of the anchor, ending at x + 5";
    EXPECT_GE(rc.left, 1920);
    EXPECT_NE(tip.GetHwnd(), GetForegroundWindow()) << "never activated";

    // Moving 70 pixels away leaves the active square.
    CInputInjector::MoveMouse(3110, 1010);
    Pump();
    tip.Track();
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipWndTest, HidesOnLeavingTheOwnerAndAfterTheAutoHideTime)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    CInputInjector::MoveMouse(500, 500);
    Pump();
    Wait(100);
    EXPECT_FALSE(tip.IsShown()) << "the poll sees the pointer off the owner";

    Hover(tip, 210, 210, u"y");
    ASSERT_TRUE(tip.IsShown());
    Wait(29900);
    EXPECT_TRUE(tip.IsShown());
    Wait(200);
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ToolTipWndTest, OwnerDestroyedWhileShownClosesTheTipWithoutTouchingIt)
{
    auto spOwner = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spOwner.get(), VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(spOwner->GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    spOwner.reset();
    Pump();
    SendMessageW(tip.GetHwnd(), WM_MOUSEACTIVATE, 0, 0);
    Wait(100);
    EXPECT_FALSE(tip.IsShown());
    tip.Update(true);
    Wait(800);
    EXPECT_FALSE(tip.IsShown()) << "a tip of a gone owner never shows";
}

TEST_F(ToolTipWndTest, ClickingTheTipLeavesTheFocusWithTheOwner)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    Hover(tip, 200, 200, u"x");
    ASSERT_TRUE(tip.IsShown());
    const VXRect rc = tip.GetWindowRect();
    CInputInjector::Click(rc.left + 2, rc.top + 2);
    Pump();
    EXPECT_EQ(owner.GetHwnd(), GetFocus());
}

} // namespace

namespace {

// Content that a worker waits for until the test lets it go.
class CToolTipSlowSource : public VXTextToolTipSource {
public:
    int PrepareInBackground() override { return 1; }
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override
    {
        m_gate.wait();
        return VXTextToolTipSource::GetContent(nKey, strText, pImage);
    }
    std::promise<void> m_open;
    std::shared_future<void> m_gate = m_open.get_future().share();
};

class ToolTipWorkerTest : public ToolTipWndTest {
protected:
    void SetUp() override
    {
        ToolTipWndTest::SetUp();
        AttachUiThread();
    }
    void TearDown() override
    {
        DetachUiThread();
        ToolTipWndTest::TearDown();
    }
    // Pumps until the condition holds or two seconds of real time have passed.
    template <typename F>
    bool PumpUntil(F fnDone)
    {
        for (int i = 0; i < 200 && !fnDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Pump();
        }
        return fnDone();
    }
};

TEST_F(ToolTipWorkerTest, ThreadPreparedContentIsShownOnTheUiThread)
{
    kit_test::CRecordingWnd owner;
    ASSERT_TRUE(CreateTop(&owner, VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(owner.GetHwnd()));
    CToolTipSlowSource source;
    source.m_strText = u"Slow";
    tip.SetSource(&source);
    CInputInjector::MoveMouse(200, 200);
    Pump();
    tip.Track();
    Wait(760);
    EXPECT_TRUE(tip.IsPreparing());
    EXPECT_FALSE(tip.IsShown());
    source.m_open.set_value();
    EXPECT_TRUE(PumpUntil([&] { return tip.IsShown(); }));
    EXPECT_FALSE(tip.IsPreparing());
}

TEST_F(ToolTipWorkerTest, ThreadOwnerDestroyedWhilePreparingClosesTheTip)
{
    auto spOwner = MakeVXWnd<kit_test::CRecordingWnd>();
    ASSERT_TRUE(CreateTop(spOwner.get(), VXRect(100, 100, 400, 300)));
    VXToolTipWnd tip;
    ASSERT_TRUE(tip.Create(spOwner->GetHwnd()));
    CToolTipSlowSource source;
    source.m_strText = u"Slow";
    tip.SetSource(&source);
    CInputInjector::MoveMouse(200, 200);
    Pump();
    tip.Track();
    Wait(760);
    ASSERT_TRUE(tip.IsPreparing());
    spOwner.reset();
    Pump();
    source.m_open.set_value();
    EXPECT_TRUE(PumpUntil([&] { return !tip.IsPreparing(); }));
    Wait(100);
    EXPECT_FALSE(tip.IsShown());
}

} // namespace
