/*
 * Follows injected mouse input to the window that should receive it: hit testing, capture, double
 * clicks, activation by click, the wheel, leave tracking and button state. CInputInjector supplies
 * the events, Pump retrieves and dispatches them, and the windows' recording procedure fills the
 * log that the tests read. Answers replaces a window's reply to one message, and Clock supplies a
 * time that tests move forward by hand, so double-click limits are checked without waiting.
 */
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"

using namespace input_test;

namespace {

class InputMouseTest : public CInputTest {};

// The GET_X and GET_Y macros keep the sign, which matters for points left of or above the origin:
// -30 is stored as 65506, and LOWORD would return that.
POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void ExpectPoint(LPARAM lParam, LONG x, LONG y)
{
    const POINT pt = PointOf(lParam);
    EXPECT_EQ(pt.x, x);
    EXPECT_EQ(pt.y, y);
}

// The left button's messages in the client area and on the frame. Moves are left out, so a click
// adds exactly two entries: the press or double click, and the release.
const std::vector<UINT> kButtonMessages = {WM_LBUTTONDOWN,   WM_LBUTTONUP,   WM_LBUTTONDBLCLK,
                                           WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK};

TEST_F(InputMouseTest, AClickReachesTheDeepestChildInItsClientCoordinatesAfterWmSetCursor)
{
    HWND hTop = MakeTop(RECT{100, 100, 400, 300});
    HWND hChild = MakeChild(hTop, RECT{10, 20, 60, 70});
    LogOnly({WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE});

    // Routing happens as input arrives, so pump between events as a live loop would.
    CInputInjector::MoveMouse(115, 125);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();

    // The parent hears each WM_SETCURSOR too (the child's default asks it first).
    std::vector<SLogged> aChild;
    // Keeps the child's entries only, so the parent's share of the cursor messages does not
    // disturb the order checked below.
    for (const auto& entry : Log()) {
        if (entry.hWnd == hChild)
            aChild.push_back(entry);
    }
    ASSERT_EQ(aChild.size(), 6u) << "cursor, move, cursor, down, cursor, up";
    // The cursor question that comes just before the press. The low word of lParam is the hit code
    // and the high word the mouse message that caused it.
    EXPECT_EQ(aChild[2].nMessage, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(LOWORD(aChild[2].lParam), static_cast<WORD>(HTCLIENT));
    EXPECT_EQ(HIWORD(aChild[2].lParam), static_cast<WORD>(WM_LBUTTONDOWN));
    EXPECT_EQ(aChild[3].nMessage, static_cast<UINT>(WM_LBUTTONDOWN));
    const auto aDown = Logged(WM_LBUTTONDOWN);
    ASSERT_EQ(aDown.size(), 1u);
    EXPECT_EQ(aDown[0].hWnd, hChild);
    // A press already counts its own button in the key state, while the release below no longer
    // does.
    EXPECT_EQ(aDown[0].wParam, MK_LBUTTON);
    // The window starts at (100,100) and the child at (10,20) inside it, so the screen point
    // (115,125) becomes 115-100-10 = 5 and 125-100-20 = 5.
    ExpectPoint(aDown[0].lParam, 5, 5);
    const auto aUp = Logged(WM_LBUTTONUP);
    ASSERT_EQ(aUp.size(), 1u);
    EXPECT_EQ(aUp[0].wParam, 0u) << "the released button is no longer in the key state";
    POINT pt;
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x, 115);
    EXPECT_EQ(pt.y, 125);
}

TEST_F(InputMouseTest, CaptureRoutesMouseInputToTheCapturingWindowUntilReleased)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hLeft = MakeChild(hTop, RECT{0, 0, 100, 100});
    HWND hRight = MakeChild(hTop, RECT{200, 0, 300, 100});
    CInputInjector::MoveMouse(50, 50);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    // Null because no window held the capture before. From here on the pointer's place no longer
    // decides who gets the input.
    EXPECT_EQ(SetCapture(hLeft), nullptr);
    EXPECT_EQ(GetCapture(), hLeft);
    Pump();
    LogOnly({WM_MOUSEMOVE, WM_LBUTTONUP, WM_SETCURSOR, WM_CAPTURECHANGED});

    CInputInjector::MoveMouse(250, 50);  // over the right child
    CInputInjector::MoveMouse(-30, 500); // off every window
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();

    ASSERT_EQ(Logged(WM_MOUSEMOVE).size(), 2u);
    // Covers the move over hRight and the move and release outside the windows: hLeft gets them
    // all.
    for (const auto& entry : Log())
        EXPECT_EQ(entry.hWnd, hLeft);
    EXPECT_TRUE(Logged(WM_SETCURSOR).empty()) << "no cursor question while captured";
    // Captured input is still given in the client coordinates of the capturing window. Both hTop
    // and hLeft start at the screen's origin, so the numbers equal the screen points, and the
    // second may lie outside the window.
    ExpectPoint(Logged(WM_MOUSEMOVE)[0].lParam, 250, 50);
    ExpectPoint(Logged(WM_MOUSEMOVE)[1].lParam, -30, 500);
    EXPECT_EQ(Logged(WM_MOUSEMOVE)[0].wParam, MK_LBUTTON);
    ASSERT_EQ(Logged(WM_LBUTTONUP).size(), 1u);

    LogOnly({WM_CAPTURECHANGED, WM_MOUSEMOVE});
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // The same point as in the first captured move. It now goes to hRight, which covers x from 200
    // to 299.
    CInputInjector::MoveMouse(250, 50);
    Pump();

    ASSERT_EQ(Logged(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(Logged(WM_CAPTURECHANGED)[0].hWnd, hLeft);
    // lParam names the window that takes the capture; 0 says that it was released and not handed
    // on.
    EXPECT_EQ(Logged(WM_CAPTURECHANGED)[0].lParam, 0);
    ASSERT_EQ(Logged(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(Logged(WM_MOUSEMOVE)[0].hWnd, hRight);
}

TEST_F(InputMouseTest, TakingCaptureTellsThePreviousHolderWhoTookIt)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hA = MakeChild(hTop, RECT{0, 0, 100, 100});
    HWND hB = MakeChild(hTop, RECT{200, 0, 300, 100});
    SetCapture(hA);
    LogOnly({WM_CAPTURECHANGED});

    EXPECT_EQ(SetCapture(hB), hA);
    // Destroyed while it holds the capture, which has to end the capture and still tell the window
    // before it is gone.
    DestroyWindow(hB);

    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hWnd, hA);
    EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].lParam), hB);
    EXPECT_EQ(Log()[1].hWnd, hB) << "a destroyed capture window is told it lost the mouse";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputMouseTest, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance)
{
    struct SCase {
        const char16_t* pszClass;
        // Milliseconds between the two clicks, added to the test clock. dx and dy are the offset
        // of the second click in pixels.
        uint64_t nDelay;
        LONG dx;
        LONG dy;
        UINT nSecond;
        const char* szWhy;
    };
    // The limits are inclusive: 500 ms and 2 pixels in either direction still pair, 501 ms or 3
    // pixels do not. The rows past a limit keep the other values well inside, so that just one
    // rule can break the pair.
    const SCase kCases[] = {
        {kDoubleClickClass, 200, 0, 0, WM_LBUTTONDBLCLK, "quick and still"},
        {kDoubleClickClass, 500, 2, -2, WM_LBUTTONDBLCLK, "at the time and distance limits"},
        {kDoubleClickClass, 501, 0, 0, WM_LBUTTONDOWN, "one millisecond too late"},
        {kDoubleClickClass, 100, 3, 0, WM_LBUTTONDOWN, "moved three pixels across"},
        {kDoubleClickClass, 100, 0, 3, WM_LBUTTONDOWN, "moved three pixels down"},
        {kPlainClass, 100, 0, 0, WM_LBUTTONDOWN, "a class without CS_DBLCLKS"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hWnd = MakeTop(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE, 0, c.pszClass);
        CInputInjector::Click(50, 50);
        Pump();
        // Moves the test clock instead of sleeping, so the 500 and 501 ms rows are exact however
        // slow the machine is.
        Clock().Advance(c.nDelay);
        // Called after the first click was pumped, which leaves only the second click's press and
        // release in the log.
        LogOnly(kButtonMessages);
        CInputInjector::Click(50 + c.dx, 50 + c.dy);
        Pump();
        ASSERT_EQ(Log().size(), 2u);
        EXPECT_EQ(Log()[0].nMessage, c.nSecond);
        EXPECT_EQ(Log()[0].hWnd, hWnd);
        DestroyWindow(hWnd);
    }
}

TEST_F(InputMouseTest, PressesTimedByTheirArrivalPairEvenWhenRoutedLate)
{
    HWND hWnd = MakeTop(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE, 0, kDoubleClickClass);
    LogOnly(kButtonMessages);
    // Stands for the time at which the input arrived. The events below carry stamps counted from
    // here and not the clock's time at the moment they are routed.
    const uint64_t nFirst = Clock().GetTickCount64();
    CInputInjector::MoveMouse(50, 50);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press, nFirst);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release, nFirst + 50);
    // The UI thread was busy for two seconds before it routed the second press.
    Clock().Advance(2000);
    // Stamped 150 ms after the first press, although the clock already stands 2000 ms later.
    // Measured by the clock the presses would be too far apart; by their stamps they pair.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press, nFirst + 150);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release, nFirst + 200);
    Pump();
    ASSERT_EQ(Log().size(), 4u);
    // The entries are press, release, double click, release, so the second press is at index 2.
    EXPECT_EQ(Log()[2].nMessage, static_cast<UINT>(WM_LBUTTONDBLCLK));
    DestroyWindow(hWnd);
}

TEST_F(InputMouseTest, AThirdQuickClickStartsAgainAndOtherButtonsOrWindowsBreakThePair)
{
    HWND hWnd = MakeTop(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE, 0, kDoubleClickClass);
    HWND hChild = MakeChild(hWnd, RECT{100, 0, 200, 100}, WS_VISIBLE, kDoubleClickClass);
    // Releases are not recorded, so the six clicks below give six entries.
    LogOnly({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK});

    CInputInjector::Click(10, 10);
    CInputInjector::Click(10, 10);
    // The double click used up the first two presses, so this one counts as a first press again
    // and not as another double click.
    CInputInjector::Click(10, 10);
    CInputInjector::Click(10, 10, EMouseButton::Right);
    // Lies 89 pixels from the earlier left clicks and so starts a new pair. The next click is only
    // one pixel further and within the limits, but it falls on another window.
    CInputInjector::Click(99, 10);
    CInputInjector::Click(100, 10); // a pixel away, but in the child
    Pump();

    const std::vector<std::pair<HWND, UINT>> aExpected = {
        {hWnd, WM_LBUTTONDOWN}, {hWnd, WM_LBUTTONDBLCLK}, {hWnd, WM_LBUTTONDOWN},
        {hWnd, WM_RBUTTONDOWN}, {hWnd, WM_LBUTTONDOWN},   {hChild, WM_LBUTTONDOWN},
    };
    ASSERT_EQ(Log().size(), aExpected.size());
    for (size_t i = 0; i < aExpected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Log()[i].hWnd, aExpected[i].first);
        EXPECT_EQ(Log()[i].nMessage, aExpected[i].second);
    }
}

TEST_F(InputMouseTest, TheNonClientAreaGetsNcMessagesWithTheHitCodeAndScreenPoints)
{
    // An overlapped window: caption and thick frame; no CS_DBLCLKS needed for the caption.
    HWND hWnd = MakeTop(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    LogOnly({WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCMOUSEMOVE, WM_LBUTTONDOWN});

    // Ten pixels below the window's top edge: past the 4 pixels of frame and inside the 19-pixel
    // caption.
    CInputInjector::Click(300, 110);
    // Completes a double click although the window's class does not have CS_DBLCLKS, which matters
    // for the client area only.
    CInputInjector::Click(300, 110);
    Pump();

    ASSERT_FALSE(Logged(WM_NCMOUSEMOVE).empty());
    const auto aDown = Logged(WM_NCLBUTTONDOWN);
    const auto aDouble = Logged(WM_NCLBUTTONDBLCLK);
    ASSERT_EQ(aDown.size(), 1u);
    ASSERT_EQ(aDouble.size(), 1u);
    EXPECT_EQ(aDown[0].hWnd, hWnd);
    EXPECT_EQ(aDown[0].wParam, static_cast<WPARAM>(HTCAPTION));
    // Non-client messages carry screen coordinates, so the injected point comes back unchanged.
    ExpectPoint(aDown[0].lParam, 300, 110);
    EXPECT_TRUE(Logged(WM_LBUTTONDOWN).empty());
}

TEST_F(InputMouseTest, DefaultHitTestNamesThePartsOfAFrame)
{
    // Window (100,100)-(500,400); thick frame 4 px, caption 19 px below it.
    HWND hFramed = MakeTop(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
    HWND hBordered = MakeTop(RECT{600, 100, 700, 200}, WS_POPUP | WS_BORDER | WS_VISIBLE);
    struct SCase {
        HWND hWnd;
        POINT pt;
        LRESULT nHit;
        const char* szWhy;
    };
    // Right and bottom edges are exclusive: the right frame covers x from 496 to 499, which makes
    // 498 a hit. A corner reaches further along the edge than the frame is thick: (101,390) is
    // above the bottom frame, which starts at y 396, yet it counts as bottom left. The scroll bar
    // lies just inside the right frame, so x 490 falls on it.
    const SCase kCases[] = {
        {hFramed, {300, 110}, HTCAPTION, "caption"},
        {hFramed, {300, 200}, HTCLIENT, "client"},
        {hFramed, {101, 250}, HTLEFT, "left edge"},
        {hFramed, {498, 250}, HTRIGHT, "right edge"},
        {hFramed, {300, 101}, HTTOP, "top edge"},
        {hFramed, {300, 398}, HTBOTTOM, "bottom edge"},
        {hFramed, {101, 101}, HTTOPLEFT, "top-left corner"},
        {hFramed, {498, 398}, HTBOTTOMRIGHT, "bottom-right corner"},
        {hFramed, {101, 390}, HTBOTTOMLEFT, "left edge near the bottom"},
        {hFramed, {490, 200}, HTVSCROLL, "vertical scroll bar"},
        {hFramed, {50, 50}, HTNOWHERE, "outside"},
        {hBordered, {600, 150}, HTBORDER, "a thin border"},
        {hBordered, {650, 150}, HTCLIENT, "inside the thin border"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Asks the window directly, without moving the pointer. The point is in screen
        // coordinates, as WM_NCHITTEST expects.
        EXPECT_EQ(SendMessageW(c.hWnd, WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.nHit);
    }
}

TEST_F(InputMouseTest, WindowFromPointFindsTheVisibleWindowOnTopAndLetsDisabledChildrenThrough)
{
    HWND hBack = MakeTop(RECT{0, 0, 300, 300});
    HWND hLower = MakeChild(hBack, RECT{0, 0, 100, 100});
    HWND hUpper = MakeChild(hBack, RECT{50, 0, 150, 100}, WS_VISIBLE | WS_DISABLED); // above hLower
    HWND hHidden = MakeChild(hBack, RECT{200, 0, 300, 100}, 0);
    HWND hTransparent = MakeChild(hBack, RECT{0, 200, 100, 300});
    HWND hFront = MakeTop(RECT{250, 250, 400, 400});
    // Overlaps hFront between 380 and 399 in both directions, so the row for (390,390) has two
    // candidates.
    HWND hTopmost = MakeTop(RECT{380, 380, 450, 450}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    // Raises hFront as far as an ordinary window can go. It passes hBack, but not the topmost
    // window.
    SetWindowPos(hFront, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND hDisabledTop = MakeTop(RECT{500, 0, 600, 100}, WS_POPUP | WS_VISIBLE | WS_DISABLED);
    // The point (725,25) lies inside the rectangle given here and still finds nothing, because a
    // child of HWND_MESSAGE is not on the screen.
    HWND hMessageOnly = CreateWindowExW(0, kPlainClass, u"", 0, 700, 0, 50, 50, HWND_MESSAGE, nullptr, nullptr,
                                        nullptr);
    // Makes the child answer HTTRANSPARENT to the hit test, so the search goes on behind it and
    // ends at hBack.
    Answers()[{hTransparent, WM_NCHITTEST}] = HTTRANSPARENT;
    struct SCase {
        POINT pt;
        HWND hExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{25, 50}, hLower, "a plain child"},
        {{75, 50}, hLower, "a disabled child lets the point through to the sibling below"},
        {{125, 50}, hBack, "a disabled child over nothing else gives its parent"},
        {{250, 50}, hBack, "a hidden child is not found"},
        {{50, 250}, hBack, "a child answering HTTRANSPARENT is passed through"},
        {{275, 275}, hFront, "the window in front"},
        {{390, 390}, hTopmost, "the topmost band stays in front"},
        {{550, 50}, hDisabledTop, "a disabled top-level window is found"},
        {{725, 25}, nullptr, "message-only windows are never found"},
        {{1000, 1000}, nullptr, "bare desktop"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(WindowFromPoint(c.pt), c.hExpected);
    }
    // Neither window is the expected answer of a row, so this confirms that they were really
    // created; otherwise the rows that look past them would prove nothing.
    EXPECT_NE(hUpper, nullptr);
    EXPECT_NE(hHidden, nullptr);
    DestroyWindow(hMessageOnly);
}

TEST_F(InputMouseTest, ChildWindowFromPointExSkipsWhatTheFlagsSay)
{
    HWND hParent = MakeTop(RECT{100, 100, 400, 400});
    HWND hHidden = MakeChild(hParent, RECT{0, 0, 100, 100}, 0); // made first: above the disabled one
    HWND hDisabled = MakeChild(hParent, RECT{0, 0, 100, 100}, WS_VISIBLE | WS_DISABLED);
    struct SCase {
        POINT pt;
        UINT nFlags;
        HWND hExpected;
        const char* szWhy;
    };
    // Points are in the parent's client coordinates: (10,10) lies over both children, (200,200)
    // over the bare parent. The parent itself is the answer when no child qualifies, and null only
    // when the point is outside its client area.
    const SCase kCases[] = {
        {{10, 10}, CWP_ALL, hHidden, "all children count, hidden ones too"},
        {{10, 10}, CWP_SKIPINVISIBLE, hDisabled, "hidden skipped"},
        {{10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, hParent, "both skipped: the parent"},
        {{200, 200}, CWP_ALL, hParent, "over no child"},
        {{-5, 10}, CWP_ALL, nullptr, "outside the parent's client area"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(ChildWindowFromPointEx(hParent, c.pt, c.nFlags), c.hExpected);
    }
}

TEST_F(InputMouseTest, AClickOnAnInactiveWindowAsksWmMouseActivate)
{
    struct SCase {
        DWORD dwExStyle;
        LRESULT nAnswer; // 0: the default
        bool bActivated;
        bool bClickDelivered;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0, 0, true, true, "the default activates"},
        {WS_EX_NOACTIVATE, 0, false, true, "WS_EX_NOACTIVATE is not activated but gets the click"},
        {0, MA_ACTIVATEANDEAT, true, false, "activate and eat"},
        {0, MA_NOACTIVATEANDEAT, false, false, "neither"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hActive = MakeTop(RECT{0, 0, 100, 100});
        HWND hTarget = MakeTop(RECT{200, 0, 300, 100}, WS_POPUP, c.dwExStyle);
        HWND hChild = MakeChild(hTarget, RECT{0, 0, 50, 50});
        // Shows the window without activating it, so hActive is still the active window when the
        // click comes.
        ShowWindow(hTarget, SW_SHOWNA);
        // The child gives the answer, since the question goes to the window that was clicked. Rows
        // with 0 leave it to the default handling.
        if (c.nAnswer)
            Answers()[{hChild, WM_MOUSEACTIVATE}] = c.nAnswer;
        LogOnly({WM_MOUSEACTIVATE, WM_LBUTTONDOWN});

        CInputInjector::Click(210, 10);
        Pump();

        // Not a fixed count: under the default handling the child passes the question to its
        // parent, which is recorded as well.
        ASSERT_FALSE(Logged(WM_MOUSEACTIVATE).empty());
        EXPECT_EQ(Logged(WM_MOUSEACTIVATE)[0].hWnd, hChild);
        // wParam is the top-level window that would be activated, not the child that was clicked.
        // The high word of lParam is the mouse message behind the question.
        EXPECT_EQ(reinterpret_cast<HWND>(Logged(WM_MOUSEACTIVATE)[0].wParam), hTarget);
        EXPECT_EQ(HIWORD(Logged(WM_MOUSEACTIVATE)[0].lParam), static_cast<WORD>(WM_LBUTTONDOWN));
        EXPECT_EQ(GetActiveWindow(), c.bActivated ? hTarget : hActive);
        // The two EANDEAT answers swallow the press, whether or not the window is activated.
        EXPECT_EQ(Logged(WM_LBUTTONDOWN).size(), c.bClickDelivered ? 1u : 0u);
        // Both windows go, so the next row starts with a newly activated hActive and without an
        // old target under the click.
        DestroyWindow(hTarget);
        DestroyWindow(hActive);
    }
}

TEST_F(InputMouseTest, ADisabledWindowGetsOnlyWmSetCursorWithHtError)
{
    HWND hOwner = MakeTop(RECT{0, 0, 300, 300});
    MakeTop(RECT{400, 0, 500, 100}, WS_POPUP | WS_VISIBLE, 0, kPlainClass, hOwner);
    // The state a modal dialog creates: a disabled owner with an enabled popup it owns.
    EnableWindow(hOwner, FALSE);
    LogOnly({WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE});

    CInputInjector::MoveMouse(50, 50);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();

    // One cursor question for the move and one for the press. The press itself, its release and
    // WM_MOUSEACTIVATE do not reach the window.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[1].hWnd, hOwner);
    EXPECT_EQ(Log()[1].nMessage, static_cast<UINT>(WM_SETCURSOR));
    // HTERROR is -2, but LOWORD is unsigned and gives 65534, so the cast to SHORT is needed before
    // comparing.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(Log()[1].lParam)), HTERROR);
    EXPECT_EQ(HIWORD(Log()[1].lParam), static_cast<WORD>(WM_LBUTTONDOWN));
}

TEST_F(InputMouseTest, TheWheelGoesToTheWindowUnderThePointerNotTheFocusWindow)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hFocus = MakeChild(hTop, RECT{0, 0, 100, 100});
    HWND hUnder = MakeChild(hTop, RECT{200, 0, 300, 100});
    SetFocus(hFocus);
    CInputInjector::MoveMouse(250, 50);
    // Held down during the wheel turns so that their key state has something to show.
    CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
    LogOnly({WM_MOUSEWHEEL, WM_MOUSEHWHEEL});

    CInputInjector::Wheel(-WHEEL_DELTA);
    CInputInjector::Wheel(WHEEL_DELTA, EWheelAxis::Horizontal);
    Pump();

    // The child leaves them to the default, which hands them to the parent.
    ASSERT_EQ(Log().size(), 4u);
    EXPECT_EQ(Log()[0].hWnd, hUnder);
    EXPECT_EQ(Log()[0].nMessage, static_cast<UINT>(WM_MOUSEWHEEL));
    // The high word of wParam is the signed distance, the low word the keys held.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Log()[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(Log()[0].wParam), MK_CONTROL);
    // Wheel messages carry screen coordinates. In hUnder's client area, which starts at x 200, the
    // same point would be (50,50).
    ExpectPoint(Log()[0].lParam, 250, 50);
    EXPECT_EQ(Log()[1].hWnd, hTop);
    EXPECT_EQ(Log()[2].hWnd, hUnder);
    EXPECT_EQ(Log()[2].nMessage, static_cast<UINT>(WM_MOUSEHWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Log()[2].wParam), WHEEL_DELTA);

    LogOnly({WM_MOUSEWHEEL});
    // Away from the test's windows, so that no window is under the pointer.
    CInputInjector::MoveMouse(1000, 1000);
    CInputInjector::Wheel(WHEEL_DELTA);
    Pump();
    // Only the first entry is checked, since the default handling passes this turn to the parent
    // as well.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].hWnd, hFocus) << "over no window, the focus window takes it";
    // Releases the key again, so that it does not stay held in the input state.
    CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
}

TEST_F(InputMouseTest, XButtonsCarryTheirNumberInTheHighWord)
{
    HWND hWnd = MakeTop(RECT{0, 0, 100, 100});
    LogOnly({WM_XBUTTONDOWN, WM_XBUTTONUP});

    CInputInjector::Click(10, 10, EMouseButton::X2);
    Pump();

    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hWnd, hWnd);
    // The high word says which X button it was, while the low word holds the key state with a flag
    // of its own for that button.
    EXPECT_EQ(GET_XBUTTON_WPARAM(Log()[0].wParam), XBUTTON2);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(Log()[0].wParam), MK_XBUTTON2);
}

TEST_F(InputMouseTest, TrackMouseEventPostsWmMouseLeaveWhenThePointerLeaves)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hTracked = MakeChild(hTop, RECT{0, 0, 100, 100});
    // The pointer has to be inside before tracking starts; otherwise the leave would be reported
    // at once, as the end of the test shows.
    CInputInjector::MoveMouse(50, 50);
    LogOnly({WM_MOUSELEAVE});
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hTracked, 0};
    ASSERT_TRUE(TrackMouseEvent(&tme));

    CInputInjector::MoveMouse(60, 60);
    Pump();
    EXPECT_TRUE(Log().empty()) << "still inside";
    // TME_QUERY starts nothing: it fills the structure with the current tracking request, which is
    // still there because the pointer has not left.
    TRACKMOUSEEVENT query{sizeof(query), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, hTracked);

    // Out and back in before the messages are pumped. The leave must still be reported, and the
    // return must not start tracking again.
    CInputInjector::MoveMouse(200, 60);
    CInputInjector::MoveMouse(60, 60);
    Pump();
    ASSERT_EQ(Log().size(), 1u) << "one leave, and none after tracking ended";
    EXPECT_EQ(Log()[0].hWnd, hTracked);

    LogOnly({WM_MOUSELEAVE});
    CInputInjector::MoveMouse(200, 60);
    // Uses the same request again, now that the pointer is at (200,60), outside hTracked.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Pump();
    EXPECT_EQ(Log().size(), 1u) << "tracking a window the pointer is not over reports the leave at once";
}

TEST_F(InputMouseTest, GetKeyStateFollowsButtonsAsRetrievedEvenWhenTheReleaseFindsNoWindow)
{
    MakeTop(RECT{0, 0, 100, 100});
    CInputInjector::MoveMouse(50, 50);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    // The sign bit means held. GetKeyState changes only as the thread retrieves input, while
    // GetAsyncKeyState shows the press at once, so they differ until Pump.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "not yet retrieved";
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);

    CInputInjector::MoveMouse(1000, 1000);
    // No window gets this release, yet the thread's key state has to take it in; otherwise later
    // key states would go on reporting the button as held.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "a release over no window must not leave the button held";
}

TEST_F(InputMouseTest, SetCursorPosMovesThePointerLikeTheMouse)
{
    HWND hWnd = MakeTop(RECT{0, 0, 100, 100});
    LogOnly({WM_MOUSEMOVE});

    ASSERT_TRUE(SetCursorPos(40, 30));
    Pump();

    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 40);
    EXPECT_EQ(pt.y, 30);
    // Moving the pointer by program yields a single WM_MOUSEMOVE, just as a move of the mouse
    // does.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hWnd, hWnd);
}

} // namespace
