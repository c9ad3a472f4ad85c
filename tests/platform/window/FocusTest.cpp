/*
 * Checks how focus, activation and the foreground move between windows, and which messages tell
 * the windows about it. The tests build a small window tree, perform an action and compare the
 * recorded messages with what GetFocus, GetActiveWindow and GetForegroundWindow answer. LogOnly
 * both chooses the messages to record and empties the log, so where it is called decides whether
 * the set-up shows in the results. The last test runs a second thread with a message loop of its
 * own, since focus, activation and capture are answered per thread while the foreground is shared.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/Event.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Wait.h"
#include "platform/window/Hook.h"
#include "platform/window/InputTestSupport.h"

using namespace input_test;

namespace {

class FocusTest : public CInputTest {};

// Two overloads, because a window handle arrives in wParam for the focus messages and in lParam
// for WM_ACTIVATE, and the two types differ in signedness.
HWND ToHwnd(WPARAM w)
{
    return reinterpret_cast<HWND>(w);
}

HWND ToHwnd(LPARAM l)
{
    return reinterpret_cast<HWND>(l);
}

// GetFocus as seen from inside WM_KILLFOCUS.
HWND g_hFocusDuringKill = nullptr;

// Samples GetFocus while the change is still under way, then hands the message to RecordingProc so
// that the log stays complete for a window that uses this procedure.
LRESULT FocusSpyProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_KILLFOCUS)
        g_hFocusDuringKill = GetFocus();
    return RecordingProc(hWnd, nMessage, wParam, lParam);
}

TEST_F(FocusTest, KillFocusGoesToTheOldWindowWithTheNewBeforeSetFocusToTheNewWithTheOld)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hA = MakeChild(hTop, RECT{0, 0, 100, 100});
    HWND hB = MakeChild(hTop, RECT{100, 0, 200, 100});
    // Only the window about to lose the focus needs the spy: WM_KILLFOCUS is the one message it
    // looks at.
    SetWindowLongPtrW(hA, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FocusSpyProc));
    // SetFocus returns the previous focus window. That is hTop, which got the focus when it was
    // shown and activated.
    ASSERT_EQ(SetFocus(hA), hTop);
    LogOnly({WM_KILLFOCUS, WM_SETFOCUS});

    EXPECT_EQ(SetFocus(hB), hA);

    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hWnd, hA);
    EXPECT_EQ(Log()[0].nMessage, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(ToHwnd(Log()[0].wParam), hB);
    EXPECT_EQ(Log()[1].hWnd, hB);
    EXPECT_EQ(Log()[1].nMessage, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(ToHwnd(Log()[1].wParam), hA);
    EXPECT_EQ(g_hFocusDuringKill, hB) << "the focus has moved by the time the old window hears of it";
    EXPECT_EQ(GetFocus(), hB);

    // Empties the log again; otherwise the two entries checked above would still be there and the
    // check for silence would fail.
    LogOnly({WM_KILLFOCUS, WM_SETFOCUS});
    EXPECT_EQ(SetFocus(hB), hB);
    EXPECT_TRUE(Log().empty()) << "focusing the focus window again sends nothing";
}

TEST_F(FocusTest, HiddenDisabledAndForeignWindowsDoNotTakeFocus)
{
    HWND hTop = MakeTop(RECT{0, 0, 400, 300});
    HWND hFocus = MakeChild(hTop, RECT{0, 0, 10, 10});
    // A style of 0 leaves out WS_VISIBLE, so the window exists but is hidden.
    HWND hHidden = MakeChild(hTop, RECT{0, 0, 10, 10}, 0);
    HWND hDisabled = MakeChild(hTop, RECT{0, 0, 10, 10}, WS_VISIBLE | WS_DISABLED);
    HWND hDisabledParent = MakeChild(hTop, RECT{0, 0, 50, 50}, WS_VISIBLE | WS_DISABLED);
    // Visible and enabled itself, so a refusal can only come from looking at its ancestors.
    // hUnderHidden does the same for visibility.
    HWND hUnderDisabled = MakeChild(hDisabledParent, RECT{0, 0, 10, 10});
    HWND hHiddenParent = MakeChild(hTop, RECT{0, 0, 50, 50}, 0);
    HWND hUnderHidden = MakeChild(hHiddenParent, RECT{0, 0, 10, 10});
    ASSERT_EQ(SetFocus(hFocus), hTop);

    struct SCase {
        HWND hWnd;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {hHidden, "a hidden window"},
        {hDisabled, "a disabled window"},
        {hUnderDisabled, "a child of a disabled window"},
        {hUnderHidden, "a child of a hidden window"},
        {reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7FFF1234)), "not a window"},
    };
    // A refused call changes nothing, so hFocus still holds the focus when the next row starts.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        LogOnly({WM_KILLFOCUS, WM_SETFOCUS});
        // Null means refused here. It cannot mean that no window had the focus before, because
        // hFocus has it throughout.
        EXPECT_EQ(SetFocus(c.hWnd), nullptr);
        EXPECT_EQ(GetFocus(), hFocus);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(FocusTest, ShowingATopLevelWindowActivatesItAndFocusFollows)
{
    // Set before the first window exists, because the messages sent while that window is made and
    // shown are the ones under test.
    LogOnly({WM_ACTIVATEAPP});
    HWND hFirst = MakeTop(RECT{0, 0, 200, 200});
    EXPECT_EQ(GetActiveWindow(), hFirst);
    EXPECT_EQ(GetForegroundWindow(), hFirst);
    EXPECT_EQ(GetFocus(), hFirst);
    ASSERT_FALSE(Logged(WM_ACTIVATEAPP).empty()) << "the program became active";
    EXPECT_EQ(Logged(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(TRUE));

    // Made without WS_VISIBLE, so that activation waits for the ShowWindow call below and the log
    // starts empty.
    HWND hSecond = MakeTop(RECT{50, 50, 250, 250}, WS_POPUP);
    LogOnly({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS});
    ShowWindow(hSecond, SW_SHOW);

    // The old window is told first, then the new one, and in both cases the frame (WM_NCACTIVATE)
    // comes before WM_ACTIVATE. The focus pair follows last. WM_ACTIVATEAPP is recorded too but
    // not expected: activation stays within the program, so a stray one would make the count
    // wrong.
    const std::vector<std::pair<HWND, UINT>> aExpected = {
        {hFirst, WM_NCACTIVATE}, {hFirst, WM_ACTIVATE},  {hSecond, WM_NCACTIVATE},
        {hSecond, WM_ACTIVATE},  {hFirst, WM_KILLFOCUS}, {hSecond, WM_SETFOCUS},
    };
    ASSERT_EQ(Log().size(), aExpected.size());
    for (size_t i = 0; i < aExpected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Log()[i].hWnd, aExpected[i].first);
        EXPECT_EQ(Log()[i].nMessage, aExpected[i].second);
    }
    // WM_NCACTIVATE carries the new state in wParam. WM_ACTIVATE carries it in the low word of
    // wParam and names the other window of the pair in lParam: hSecond for the window that loses,
    // hFirst for the one that gains.
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(LOWORD(Log()[1].wParam), WA_INACTIVE);
    EXPECT_EQ(ToHwnd(Log()[1].lParam), hSecond);
    EXPECT_EQ(Log()[2].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(Log()[3].wParam), WA_ACTIVE);
    EXPECT_EQ(ToHwnd(Log()[3].lParam), hFirst);
    EXPECT_EQ(GetActiveWindow(), hSecond);
    EXPECT_EQ(GetFocus(), hSecond);
    // The first child of the desktop is the top-level window highest in the z-order.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), hSecond) << "the activated window comes to the top";
}

TEST_F(FocusTest, ShowingWithoutActivationLeavesTheActiveWindowAlone)
{
    HWND hActive = MakeTop(RECT{0, 0, 100, 100});
    struct SCase {
        DWORD dwExStyle;
        int nShow;
        UINT nPosFlags; // SetWindowPos used instead of ShowWindow when set
        const char* szWhy;
    };
    // The rows cover the three ways to show a window quietly: a show command, a SetWindowPos flag
    // and an extended style that overrides a plain SW_SHOW. A minimized window still counts as
    // visible, so the SW_SHOWMINNOACTIVE row passes the same checks.
    const SCase kCases[] = {
        {0, SW_SHOWNA, 0, "SW_SHOWNA"},
        {0, SW_SHOWNOACTIVATE, 0, "SW_SHOWNOACTIVATE"},
        {0, SW_SHOWMINNOACTIVE, 0, "SW_SHOWMINNOACTIVE"},
        {0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE, "SWP_NOACTIVATE"},
        {WS_EX_NOACTIVATE, SW_SHOW, 0, "a WS_EX_NOACTIVATE window"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hWnd = MakeTop(RECT{10, 10, 60, 60}, WS_POPUP, c.dwExStyle);
        // The SetWindowPos row has 0 as its show command, which is SW_HIDE, so it must not reach
        // ShowWindow.
        if (c.nPosFlags)
            SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, c.nPosFlags);
        else
            ShowWindow(hWnd, c.nShow);
        EXPECT_TRUE(IsWindowVisible(hWnd));
        EXPECT_EQ(GetActiveWindow(), hActive);
        EXPECT_EQ(GetFocus(), hActive);
    }
}

TEST_F(FocusTest, FocusOnAChildOfAnInactiveWindowActivatesThatWindowFirst)
{
    HWND hOther = MakeTop(RECT{0, 0, 100, 100});
    HWND hTop = MakeTop(RECT{200, 0, 400, 200}, WS_POPUP | WS_VISIBLE);
    HWND hChild = MakeChild(hTop, RECT{0, 0, 10, 10});
    // Showing hTop made it active, so activation is moved back to get the inactive parent this
    // test needs.
    SetActiveWindow(hOther);
    ASSERT_EQ(GetActiveWindow(), hOther);

    // The result is the window that had the focus before the call, even though activating hTop
    // happens in between.
    EXPECT_EQ(SetFocus(hChild), hOther);
    EXPECT_EQ(GetActiveWindow(), hTop);
    EXPECT_EQ(GetFocus(), hChild);
}

TEST_F(FocusTest, AWindowThatKeepsActivationFromTheDefaultEndsWithoutFocus)
{
    HWND hFirst = MakeTop(RECT{0, 0, 100, 100});
    HWND hSecond = MakeTop(RECT{0, 0, 100, 100}, WS_POPUP);
    // Makes the window answer WM_ACTIVATE with 0 itself. The default handling, which would give
    // the window the focus, then does not run.
    Answers()[{hSecond, WM_ACTIVATE}] = 0;
    ASSERT_EQ(GetFocus(), hFirst);

    ShowWindow(hSecond, SW_SHOW);

    EXPECT_EQ(GetActiveWindow(), hSecond);
    EXPECT_EQ(GetFocus(), nullptr) << "focus never stays in a window that is no longer active";
}

TEST_F(FocusTest, LosingTheFocusWindowMovesFocusToItsParent)
{
    struct SCase {
        const char* szWhy;
        void (*pfnLose)(HWND);
        bool bFocusToParent;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in the row.
    // Disabling is the odd case: the focus is dropped instead of passed to the parent.
    const SCase kCases[] = {
        {"destroyed", [](HWND h) { DestroyWindow(h); }, true},
        {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }, true},
        {"disabled", [](HWND h) { EnableWindow(h, FALSE); }, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hTop = MakeTop(RECT{0, 0, 200, 200});
        HWND hParent = MakeChild(hTop, RECT{0, 0, 100, 100});
        HWND hChild = MakeChild(hParent, RECT{0, 0, 10, 10});
        ASSERT_EQ(SetFocus(hChild), hTop);
        LogOnly({WM_KILLFOCUS, WM_SETFOCUS});

        c.pfnLose(hChild);

        const HWND hExpected = c.bFocusToParent ? hParent : nullptr;
        EXPECT_EQ(GetFocus(), hExpected);
        ASSERT_FALSE(Logged(WM_KILLFOCUS).empty());
        EXPECT_EQ(Logged(WM_KILLFOCUS)[0].hWnd, hChild);
        // WM_KILLFOCUS names the window that gets the focus next: hParent, or null when the child
        // was disabled.
        EXPECT_EQ(ToHwnd(Logged(WM_KILLFOCUS)[0].wParam), hExpected);
        EXPECT_EQ(Logged(WM_SETFOCUS).size(), c.bFocusToParent ? 1u : 0u);
        DestroyWindow(hTop);
    }
}

TEST_F(FocusTest, DestroyingTheActivePopupActivatesItsOwnerAndTheLastWindowDeactivatesTheProgram)
{
    HWND hOwner = MakeTop(RECT{0, 0, 300, 300});
    // Made after hOwner and so above it. Without this window, picking the next one in the z-order
    // would also give hOwner and the test could not tell the two rules apart.
    HWND hUnrelated = MakeTop(RECT{0, 0, 50, 50});
    HWND hPopup = MakeTop(RECT{10, 10, 100, 100}, WS_POPUP | WS_VISIBLE, 0, kPlainClass, hOwner);
    ASSERT_EQ(GetActiveWindow(), hPopup);

    DestroyWindow(hPopup);
    EXPECT_EQ(GetActiveWindow(), hOwner) << "the owner comes back, not the window above it";
    EXPECT_EQ(GetFocus(), hOwner);

    // Removed first, so that hOwner is the last window and destroying it leaves nothing to
    // activate.
    DestroyWindow(hUnrelated);
    LogOnly({WM_ACTIVATE, WM_ACTIVATEAPP});
    DestroyWindow(hOwner);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    ASSERT_EQ(Logged(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(Logged(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(FocusTest, LosingTheForegroundDeactivatesAndTheNextClickActivatesAgain)
{
    HWND hTop = MakeTop(RECT{0, 0, 100, 100});
    LogOnly({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS});

    CInputInjector::LoseForeground();

    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    ASSERT_EQ(Logged(WM_ACTIVATE).size(), 1u);
    EXPECT_EQ(LOWORD(Logged(WM_ACTIVATE)[0].wParam), WA_INACTIVE);
    EXPECT_EQ(Logged(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(Logged(WM_KILLFOCUS).size(), 1u);

    LogOnly({WM_ACTIVATE});
    // No Pump follows, so the click has to activate the window as it is injected, before any
    // message is retrieved.
    CInputInjector::Click(50, 50);
    EXPECT_EQ(GetForegroundWindow(), hTop);
    ASSERT_EQ(Logged(WM_ACTIVATE).size(), 1u);
    // WA_CLICKACTIVE sets activation by mouse apart from the WA_ACTIVE seen when a window is
    // shown.
    EXPECT_EQ(LOWORD(Logged(WM_ACTIVATE)[0].wParam), WA_CLICKACTIVE);
}

// A nonzero answer to a WH_CBT hook forbids the action. Other codes get 0, so unrelated window
// operations go on as usual.
LRESULT RefuseActivationHook(int nCode, WPARAM, LPARAM)
{
    return nCode == HCBT_ACTIVATE || nCode == HCBT_SETFOCUS ? 1 : 0;
}

TEST_F(FocusTest, TheCreationThreadsHookCanRefuseActivationAndFocus)
{
    HWND hTop = MakeTop(RECT{0, 0, 100, 100});
    HWND hChild = MakeChild(hTop, RECT{0, 0, 10, 10});
    HWND hOther = MakeTop(RECT{0, 0, 100, 100}, WS_POPUP);
    // Installed after the windows are made, so that hTop could still take the activation and focus
    // it is expected to keep.
    HHOOK hHook = SetWindowsHookExW(WH_CBT, RefuseActivationHook, nullptr, 0);

    ShowWindow(hOther, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), hTop);
    EXPECT_EQ(SetFocus(hChild), nullptr);
    EXPECT_EQ(GetFocus(), hTop);

    UnhookWindowsHookEx(hHook);
}

// Another thread's window is activated without waiting for that thread: its messages
// arrive through its own queue and its default WM_ACTIVATE runs there.
std::atomic<HWND> g_hWorkerFocusOnSetFocus{nullptr};
// Signalled by WorkerProc. The test creates it before the worker starts and closes it only after
// the join, because the worker may use it at any time in between.
HANDLE g_hWorkerFocused = nullptr;

// GetFocus answers for the calling thread, so it has to be asked here, on the worker. The value is
// stored before the event is set, so it is ready when the test's wait returns.
LRESULT WorkerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_SETFOCUS) {
        g_hWorkerFocusOnSetFocus = GetFocus();
        SetEvent(g_hWorkerFocused);
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

TEST_F(FocusTest, ThreadForegroundMovesToAnotherThreadsWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = WorkerProc;
    wc.lpszClassName = u"HvInputTestWorker";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hMine = MakeTop(RECT{0, 0, 100, 100});
    HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_hWorkerFocused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> hTheirs{nullptr};

    std::thread worker([&] {
        HWND hWnd = CreateWindowExW(0, u"HvInputTestWorker", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                    nullptr);
        ShowWindow(hWnd, SW_SHOWNA);
        // Gives the worker the capture so that the test can show that its own GetCapture still
        // answers null.
        SetCapture(hWnd);
        // Stored before the event is signalled; the test reads the handle as soon as its wait
        // ends.
        hTheirs = hWnd;
        SetEvent(hReady);
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT, which is how the test ends this loop. The window is
        // then destroyed on the thread that made it, as Win32 requires.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(hWnd);
    });
    ASSERT_EQ(WaitForSingleObject(hReady, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(GetCapture(), nullptr) << "GetCapture answers only on the capturing thread";
    EXPECT_EQ(GetForegroundWindow(), hMine) << "a window shown without activation leaves the foreground";

    EXPECT_TRUE(SetForegroundWindow(hTheirs));

    EXPECT_EQ(GetForegroundWindow(), hTheirs.load());
    EXPECT_EQ(GetActiveWindow(), nullptr) << "this thread lost the foreground and its activation";
    EXPECT_EQ(GetFocus(), nullptr);
    // The call above does not wait for the other thread, so its WM_SETFOCUS may come later; the
    // recorded focus is read only after this event.
    EXPECT_EQ(WaitForSingleObject(g_hWorkerFocused, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(g_hWorkerFocusOnSetFocus.load(), hTheirs.load());

    // Posted to the thread, not the window, so that the worker's loop ends. The join comes before
    // the clean-up: the class can be unregistered only when its window is gone, and the worker
    // must no longer need the events.
    PostThreadMessageW(GetWindowThreadProcessId(hTheirs, nullptr), WM_QUIT, 0, 0);
    worker.join();
    UnregisterClassW(u"HvInputTestWorker", nullptr);
    CloseHandle(hReady);
    CloseHandle(g_hWorkerFocused);
}

} // namespace
