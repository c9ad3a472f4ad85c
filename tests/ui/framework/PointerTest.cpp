/*
 * Drives a window with injected mouse input and a hand-advanced clock, and checks clicks, enter
 * and leave, cursors, automatic menus and the clipboard viewer chain. The test window counts its
 * callbacks, and a hook stands for the menu's own message loop. The fixture's helpers inject an
 * event and pump messages, while waiting moves the clock in small steps, so timer limits can be
 * tested from both sides. Moves through the fixture use client points; direct injection uses
 * screen points.
 */
#include "KitTestSupport.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/Paint.h"
#include "ui/framework/ClipboardChain.h"
#include "ui/framework/SkinItem.h"

namespace {

// A kit window with one windowless item over (20, 20)-(60, 40) whose automatic menu pumps
// messages until the test ends it, as a real menu's loop does.
class CPointerTestWnd : public VXWnd {
public:
    VXSkinItem* ItemFromPoint(VXPoint pt) override { return m_item.HitTest(pt, false) ? &m_item : nullptr; }
    // The hook runs nested in this call and may drop the window's owner, so no member is touched
    // after it.
    bool OnItemAutoMenu(VXSkinItem*) override
    {
        ++m_nMenus;
        if (m_fnWhileMenu)
            m_fnWhileMenu(*this);
        return true;
    }
    void OnClick(VXPoint pt) override { m_aptClicks.push_back(pt); }
    void OnTripleClick(VXPoint) override { ++m_nTripleClicks; }
    void OnMouseEnter() override { ++m_nEnters; }
    void OnMouseLeave() override { ++m_nLeaves; }
    // Returning 0 leaves the cursor to the window class.
    int GetCursorId(VXPoint pt) override { return m_item.HitTest(pt, false) ? 32649 : 0; }
    bool IsClipboardViewer() override { return m_bViewer; }
    void OnDrawClipboard() override
    {
        ++m_nDrawClipboard;
        // The chain works only if each viewer passes the notice on; without this, windows further
        // down would not hear of the change.
        if (HWND hNext = m_refNextClipboardViewer.GetHwnd())
            SendMessageW(hNext, kVXDrawClipboard, 0, 0);
    }
    HWND NextViewer() const { return m_refNextClipboardViewer.GetHwnd(); }

    VXSkinItem m_item;
    std::vector<VXPoint> m_aptClicks;
    int m_nTripleClicks = 0;
    int m_nEnters = 0;
    int m_nLeaves = 0;
    int m_nMenus = 0;
    int m_nDrawClipboard = 0;
    bool m_bViewer = false;
    std::function<void(CPointerTestWnd&)> m_fnWhileMenu;
};

class PointerTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // This position is shared by the whole class, so a menu from an earlier test could
        // otherwise suppress one here.
        VXWnd::ResetLastMenuCursorPos();
        // Set before the window exists, so the item is in place for the first mouse message.
        m_wnd.m_item.SetRect(VXRect(20, 20, 60, 40));
        ASSERT_TRUE(CreateTop(&m_wnd, VXRect(100, 100, 300, 250)));
    }
    void TearDown() override
    {
        // The window has to go before the base fixture shuts down what it runs on.
        m_wnd.Destroy();
        kit_test::CKitTest::TearDown();
    }
    // Screen point of a client point of the window.
    static void MoveTo(int x, int y)
    {
        // The window's top left corner is at screen (100, 100), as created in SetUp. The offset
        // fits that window only.
        CInputInjector::MoveMouse(100 + x, 100 + y);
        Pump();
    }
    static void Button(EKeyAction eAction)
    {
        CInputInjector::MouseButton(EMouseButton::Left, eAction);
        Pump();
    }
    void Wait(uint64_t nMs)
    {
        // Steps of 10 ms with a pump after each let timers fire at nearly their due time; one
        // large jump would merge them. A wait that is not a multiple of 10 rounds up.
        for (uint64_t n = 0; n < nMs; n += 10) {
            Clock().Advance(10);
            Pump();
        }
    }

    CPointerTestWnd m_wnd;
};

TEST_F(PointerTest, ClickOnlyUnderSixPixelsOfTravel)
{
    struct SPointerClickCase {
        int nUpX, nUpY;
        size_t nClicks;
        const char* szWhy;
    };
    const SPointerClickCase kCases[] = {
        {14, 13, 1, "5 pixels is a click at the press point"},
        {16, 10, 0, "6 pixels is none"},
        {10, 10, 1, "no travel"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_wnd.m_aptClicks.clear();
        MoveTo(10, 80);
        Wait(200);
        Button(EKeyAction::Press);
        // The press is at (10, 80). Releasing at (14, 83) is 4 across and 3 down, a distance of 5,
        // and still counts; (16, 80) is 6 away and does not.
        MoveTo(c.nUpX, c.nUpY + 70);
        Button(EKeyAction::Release);
        EXPECT_TRUE(m_wnd.m_aptClicks.empty()) << "the notice comes after the button-up";
        Wait(10);
        ASSERT_EQ(c.nClicks, m_wnd.m_aptClicks.size());
        if (c.nClicks) {
            // The click reports the point of the press, not that of the release.
            EXPECT_EQ(VXPoint(10, 80), m_wnd.m_aptClicks[0]);
        }
    }
}

TEST_F(PointerTest, SecondClickOfADoubleClickIsNoClickAndAThirdPressIsATripleClick)
{
    MoveTo(100, 100);
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    Wait(10);
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    Wait(10);
    // Still 1 from the first press: the second press completes a double-click and adds no click.
    EXPECT_EQ(1u, m_wnd.m_aptClicks.size());
    // Moves 4 pixels on each axis, about 5.7 in a straight line, and still counts, while 5 on one
    // axis fails below. The limit thus applies to each axis separately.
    MoveTo(104, 96);
    Button(EKeyAction::Press);
    Button(EKeyAction::Release);
    EXPECT_EQ(1, m_wnd.m_nTripleClicks);

    struct SPointerTripleCase {
        int nDx;
        uint64_t nAfter;
        int nExpected;
        const char* szWhy;
    };
    const SPointerTripleCase kCases[] = {{5, 0, 0, "5 pixels away"}, {0, 500, 0, "500 ms later"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Lets the previous click series expire, so the next press starts a new one.
        Wait(1000);
        m_wnd.m_nTripleClicks = 0;
        MoveTo(100, 100);
        Button(EKeyAction::Press);
        Button(EKeyAction::Release);
        Button(EKeyAction::Press);
        Button(EKeyAction::Release);
        Clock().Advance(c.nAfter);
        MoveTo(100 + c.nDx, 100);
        Button(EKeyAction::Press);
        Button(EKeyAction::Release);
        EXPECT_EQ(c.nExpected, m_wnd.m_nTripleClicks);
    }
}

TEST_F(PointerTest, EnterAndLeaveFollowThePointerWithAFiftyMillisecondPoll)
{
    MoveTo(5, 5);
    EXPECT_EQ(1, m_wnd.m_nEnters);
    EXPECT_TRUE(m_wnd.IsMouseInside());
    // Screen (10, 10) is outside the window, which begins at (100, 100). The leave is noticed when
    // the poll timer fires, not when the pointer moves.
    CInputInjector::MoveMouse(10, 10);
    Pump();
    EXPECT_EQ(0, m_wnd.m_nLeaves);
    Wait(50);
    EXPECT_EQ(1, m_wnd.m_nLeaves);
    EXPECT_FALSE(m_wnd.IsMouseInside());
}

TEST_F(PointerTest, APointerRestingOverTheWindowIsNotPolledAndItsLeaveIsStillSeen)
{
    MoveTo(150, 100);
    Wait(200);
    // KillTimer is used as a probe: it returns false when the window has no timer with that id.
    EXPECT_FALSE(KillTimer(m_wnd.GetHwnd(), kVXTimerLeavePoll)) << "a resting pointer wakes nobody";
    EXPECT_TRUE(m_wnd.IsMouseInside());

    // A move starts the poll again; resting stops it again.
    MoveTo(160, 110);
    Wait(200);
    EXPECT_FALSE(KillTimer(m_wnd.GetHwnd(), kVXTimerLeavePoll));
    EXPECT_EQ(1, m_wnd.m_nEnters);
    EXPECT_EQ(0, m_wnd.m_nLeaves);

    // Out onto the empty desktop in one move: the window system tells.
    CInputInjector::MoveMouse(10, 10);
    Pump();
    // Seen without advancing the clock, unlike a leave during the poll, so a stopped timer delays
    // nothing.
    EXPECT_EQ(1, m_wnd.m_nLeaves);
    EXPECT_FALSE(m_wnd.IsMouseInside());
    MoveTo(150, 100);
    EXPECT_EQ(2, m_wnd.m_nEnters) << "and the next entry is seen as one";
}

TEST_F(PointerTest, CursorIdIsAskedPerPointAndShown)
{
    MoveTo(30, 30);
    EXPECT_EQ(32649, VXWnd::GetLastCursorId());
    EXPECT_EQ(ECursorShape::Hand, GetCursorShape(GetCursor())) << "the id's system cursor";
    MoveTo(100, 100);
    EXPECT_EQ(0, VXWnd::GetLastCursorId());
    EXPECT_EQ(ECursorShape::Arrow, GetCursorShape(GetCursor())) << "the kit class's own cursor";
    VXWnd::SetCursorId(0x8170);
    // The pointer rests off the item, so the arrow was showing before the call.
    EXPECT_EQ(ECursorShape::Arrow, GetCursorShape(GetCursor())) << "an id of no system cursor changes nothing";
}

TEST_F(PointerTest, AutoMenuOpensAfterHoverAndSurvivesTheGrace)
{
    // A stand-in for the kit menu window, away from the item.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Vantrel Menu Class";
    RegisterClassW(&wc);
    std::vector<std::pair<uint64_t, bool>> aSeen;
    // Runs inside the menu callback, so the waits in here are a nested message loop that keeps the
    // timers of the window going.
    m_wnd.m_fnWhileMenu = [&](CPointerTestWnd& wnd) {
        HWND hMenu = CreateWindowExW(WS_EX_NOACTIVATE, u"Vantrel Menu Class", u"", WS_POPUP | WS_VISIBLE, 500, 100, 100,
                                     100, nullptr, nullptr, nullptr, nullptr);
        // Onto the menu, then elsewhere; the menu ends when the window takes the focus back.
        CInputInjector::MoveMouse(550, 150);
        Wait(300);
        aSeen.emplace_back(300, wnd.GetMenuItem() != nullptr);
        // Client (50, 130) of the owner: off the menu and off the item, which starts the grace
        // period.
        CInputInjector::MoveMouse(150, 230);
        uint64_t nAway = 0;
        // The focus coming back to the window signals the end of the menu. The limit of 2000 ms
        // keeps a missing signal from looping forever.
        while (nAway < 2000 && GetFocus() != wnd.GetHwnd()) {
            Wait(10);
            nAway += 10;
        }
        aSeen.emplace_back(nAway, wnd.GetMenuItem() != nullptr);
        DestroyWindow(hMenu);
    };
    // Without a cleared focus the loop above could end at once.
    SetFocus(nullptr);
    MoveTo(30, 30);
    Wait(190);
    EXPECT_EQ(0, m_wnd.m_nMenus);
    // Brings the hover time from 190 to 210 ms, past the opening delay. The whole menu runs inside
    // this call, so both entries of aSeen exist when it returns.
    Wait(20);
    ASSERT_EQ(1, m_wnd.m_nMenus);
    ASSERT_EQ(2u, aSeen.size());
    EXPECT_TRUE(aSeen[0].second) << "on the menu it stays open";
    EXPECT_GT(aSeen[1].first, 750u) << "away, it survives 750 ms";
    EXPECT_LE(aSeen[1].first, 900u);
    // The menu item is cleared once the callback has returned.
    EXPECT_EQ(nullptr, m_wnd.GetMenuItem());

    // The pointer has not moved since the menu ended: no new menu.
    const VXPoint ptEnd = VXWnd::GetLastMenuCursorPos();
    CInputInjector::MoveMouse(ptEnd.x, ptEnd.y);
    Pump();
    Wait(300);
    EXPECT_EQ(1, m_wnd.m_nMenus);
    // Possible now that the menu window is destroyed; Win32 refuses to unregister a class that
    // still has windows.
    UnregisterClassW(u"Vantrel Menu Class", nullptr);
}

TEST_F(PointerTest, PressingOnAnItemOpensItsMenuAtOnce)
{
    MoveTo(30, 30);
    Button(EKeyAction::Press);
    // Far below the hover delay, so the press must be what opened the menu.
    Wait(10);
    EXPECT_EQ(1, m_wnd.m_nMenus);
    Button(EKeyAction::Release);
}

TEST_F(PointerTest, OwnerDestroyedWhileItsMenuIsUpIsLeftAlone)
{
    auto spWnd = MakeVXWnd<CPointerTestWnd>();
    spWnd->m_item.SetRect(VXRect(0, 0, 50, 50));
    ASSERT_TRUE(CreateTop(spWnd.get(), VXRect(400, 400, 500, 500)));
    // Drops the window while its own menu callback is on the stack. The null check at the end also
    // proves that the hook ran.
    spWnd->m_fnWhileMenu = [&](CPointerTestWnd&) { spWnd.reset(); };
    // Injected directly in screen points, since the fixture's move helper is tied to the other
    // window.
    CInputInjector::MoveMouse(410, 410);
    Pump();
    Wait(250);
    EXPECT_EQ(nullptr, spWnd);
}

TEST_F(PointerTest, ClipboardViewersFormAChainThatHearsOfChanges)
{
    CPointerTestWnd first, second;
    // Set before creation, as the windows are expected to be in the chain as soon as they exist.
    first.m_bViewer = true;
    second.m_bViewer = true;
    CPointerTestWnd bystander;
    ASSERT_TRUE(CreateTop(&bystander, VXRect(0, 0, 10, 10)));
    ASSERT_TRUE(CreateTop(&first, VXRect(0, 0, 10, 10)));
    ASSERT_TRUE(CreateTop(&second, VXRect(0, 0, 10, 10)));
    // The newest viewer becomes the head of the chain and points to the one before it.
    EXPECT_EQ(first.GetHwnd(), second.NextViewer());
    EXPECT_EQ(second.GetHwnd(), VXGetClipboardViewer());
    EXPECT_EQ(0, bystander.m_nDrawClipboard);
    // Joining the chain may already have brought a notice, so counting starts afresh here.
    first.m_nDrawClipboard = second.m_nDrawClipboard = 0;

    ASSERT_TRUE(OpenClipboard(first.GetHwnd()));
    EmptyClipboard();
    CloseClipboard();
    Wait(250);
    EXPECT_EQ(1, second.m_nDrawClipboard);
    EXPECT_EQ(1, first.m_nDrawClipboard) << "passed down the chain";

    // Destroying the tail makes the head drop its link; a stale handle would otherwise receive the
    // forwarded notices.
    first.Destroy();
    EXPECT_EQ(nullptr, second.NextViewer()) << "the leaving window named its next one";
    second.Destroy();
    EXPECT_EQ(nullptr, VXGetClipboardViewer()) << "a sole viewer leaves too";
    bystander.Destroy();
}

} // namespace
