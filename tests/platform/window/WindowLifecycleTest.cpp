/*
 * Exercises window handling through Win32 calls: message order on creation and destruction, CBT
 * hooks, subclassing, handle reuse, z-order, client areas, show states and window longs. Tests
 * create windows mostly with the fixture's MakeWindow, whose class procedure appends what it
 * receives to a shared log, then filter that log with Recorded() and compare it. A test interested
 * only in later messages calls ClearRecorded() first, because creation has already filled the log.
 * The fixture destroys what MakeWindow made; a window created directly has to go with its parent
 * or by the test's own DestroyWindow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/SlotTable.h"
#include "platform/window/Hook.h"
#include "WindowTestSupport.h"

namespace {

using CWindowLifecycleTest = CWindowTest;

// Keeps the order and any repeats of one window's messages, so a comparison with an expected list
// also catches a message sent twice.
std::vector<UINT> MessagesOf(const std::vector<SRecorded>& aRec, HWND hWnd)
{
    std::vector<UINT> an;
    for (const auto& rec : aRec) {
        if (rec.hWnd == hWnd)
            an.push_back(rec.nMessage);
    }
    return an;
}

TEST_F(CWindowLifecycleTest, CreationSendsMessagesInTheOrderCallersRelyOn)
{
    // WS_VISIBLE is what puts WM_SHOWWINDOW at the end of the expected list; a window created
    // hidden is not shown during creation.
    HWND hWnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const std::vector<UINT> anExpected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                          WM_SIZE,          WM_MOVE,     WM_SHOWWINDOW};
    // The filter lets through just these seven messages, so activation or painting messages in
    // between do not matter, while a repeated WM_SIZE or a swapped pair still fails.
    EXPECT_EQ(
        MessagesOf(Recorded({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
                   hWnd),
        anExpected);
    EXPECT_TRUE(IsWindowVisible(hWnd));
}

TEST_F(CWindowLifecycleTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst)
{
    HWND hParent = MakeWindow(WS_OVERLAPPEDWINDOW);
    HWND hChild = MakeWindow(WS_CHILD, hParent);
    HWND hGrandchild = MakeWindow(WS_CHILD, hChild);
    ClearRecorded();

    ASSERT_TRUE(DestroyWindow(hParent));
    const auto aRec = Recorded({WM_DESTROY, WM_NCDESTROY});
    // Has to stop the test on a mismatch, since the loop below indexes aRec by the six expected
    // entries.
    ASSERT_EQ(aRec.size(), 6u);
    // Destruction goes down the tree with WM_DESTROY and back up with WM_NCDESTROY. A parent
    // handling WM_DESTROY therefore still has its children, while at its WM_NCDESTROY they are
    // gone.
    const std::vector<std::pair<HWND, UINT>> aExpected = {{hParent, WM_DESTROY},     {hChild, WM_DESTROY},
                                                          {hGrandchild, WM_DESTROY}, {hGrandchild, WM_NCDESTROY},
                                                          {hChild, WM_NCDESTROY},    {hParent, WM_NCDESTROY}};
    for (size_t i = 0; i < aExpected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aRec[i].hWnd, aExpected[i].first);
        EXPECT_EQ(aRec[i].nMessage, aExpected[i].second);
    }
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_FALSE(IsWindow(hGrandchild));
}

TEST_F(CWindowLifecycleTest, OwnedWindowsAreDestroyedWithTheirOwner)
{
    HWND hOwner = MakeWindow(WS_OVERLAPPEDWINDOW);
    // For a WS_POPUP window the parent argument names an owner; the same argument with WS_CHILD
    // would make a real child.
    HWND hOwned = MakeWindow(WS_POPUP, hOwner);
    EXPECT_EQ(GetWindow(hOwned, GW_OWNER), hOwner);
    EXPECT_EQ(GetParent(hOwned), hOwner) << "GetParent gives a popup's owner";
    // The fixture still lists both handles and passes them to DestroyWindow again in TearDown,
    // where the result is ignored.
    DestroyWindow(hOwner);
    EXPECT_FALSE(IsWindow(hOwned));
}

TEST_F(CWindowLifecycleTest, CbtHookSeesTheWindowBeforeItsFirstMessage)
{
    // Static because a hook procedure is a plain function pointer, so the lambda cannot capture a
    // local. It outlives the test, hence the clear before use when tests are repeated in one
    // process.
    static std::vector<HWND> s_ahSeen;
    s_ahSeen.clear();
    HHOOK hHook = SetWindowsHookExW(
        WH_CBT,
        [](int nCode, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // A CBT hook is called for other events too, such as activation, where wParam and
            // lParam mean something else.
            if (nCode == HCBT_CREATEWND) {
                s_ahSeen.push_back(reinterpret_cast<HWND>(wParam));
                // The window exists already, and the creation data is there.
                EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(wParam)));
                EXPECT_NE(reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs, nullptr);
            }
            // The result decides whether the creation goes on: a non-zero value for HCBT_CREATEWND
            // refuses it, as the next test does on purpose.
            return CallNextHookEx(nullptr, nCode, wParam, lParam);
        },
        nullptr, 0);
    ASSERT_NE(hHook, nullptr);
    HWND hWnd = MakeWindow();
    // Unhooked before the checks, so that a failing ASSERT, which returns at once, cannot leave
    // the hook active for later tests.
    UnhookWindowsHookEx(hHook);

    ASSERT_EQ(s_ahSeen.size(), 1u);
    EXPECT_EQ(s_ahSeen[0], hWnd);
    // Recorded() starts after SetUp; the hook ran before any message reached the procedure.
    auto aRec = Recorded({WM_GETMINMAXINFO, WM_NCCREATE});
    // Guards front(), which is undefined on an empty vector.
    ASSERT_FALSE(aRec.empty());
    EXPECT_EQ(aRec.front().nMessage, static_cast<UINT>(WM_GETMINMAXINFO));
}

TEST_F(CWindowLifecycleTest, CbtHookCanRefuseACreation)
{
    HHOOK hHook = SetWindowsHookExW(
        WH_CBT, [](int nCode, WPARAM, LPARAM) -> LRESULT { return nCode == HCBT_CREATEWND ? 1 : 0; }, nullptr, 0);
    // Created directly because MakeWindow expects a non-null handle and would add the null one to
    // the fixture's list.
    HWND hWnd = CreateWindowExW(0, kClassName, u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    UnhookWindowsHookEx(hHook);
    EXPECT_EQ(hWnd, nullptr);
    EXPECT_TRUE(Recorded({WM_NCCREATE, WM_CREATE}).empty());
}

// Kept outside the test because the subclass procedure is a captureless lambda. It must be set
// before that procedure is installed, as from then on messages are forwarded through it.
WNDPROC g_pfnOldProc = nullptr;

TEST_F(CWindowLifecycleTest, SubclassingChainsToTheOldProcedure)
{
    HWND hWnd = MakeWindow();
    g_pfnOldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    auto pfnNew = [](HWND h, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (nMessage == WM_USER + 7)
            return 77;
        return CallWindowProcW(g_pfnOldProc, h, nMessage, wParam, lParam);
    };
    // The unary plus turns the lambda into a function pointer, which reinterpret_cast accepts; the
    // closure object itself could not be cast.
    const LONG_PTR nPrevious = SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+pfnNew));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(nPrevious), g_pfnOldProc);
    ClearRecorded();

    EXPECT_EQ(SendMessageW(hWnd, WM_USER + 7, 0, 0), 77);
    // The log is written by the old procedure, so an empty result proves that the message was not
    // passed on.
    EXPECT_TRUE(Recorded({WM_USER + 7}).empty()) << "the new procedure handled it";
    SendMessageW(hWnd, WM_USER + 8, 0, 0);
    EXPECT_EQ(Recorded({WM_USER + 8}).size(), 1u) << "the old procedure got the rest";
    // Text travels as WM_SETTEXT and WM_GETTEXT, so this round trip works only if the chain still
    // ends in the default handling.
    SetWindowTextW(hWnd, u"through the chain");
    WCHAR sz[64];
    GetWindowTextW(hWnd, sz, 64);
    EXPECT_EQ(std::u16string(sz), u"through the chain");
}

TEST_F(CWindowLifecycleTest, StaleHandleIsNotAWindowAfterItsSlotIsReused)
{
    HWND hOld = MakeWindow();
    ASSERT_TRUE(DestroyWindow(hOld));
    // Freed slots are reused oldest first: make windows until the old slot comes round.
    const auto nOld = reinterpret_cast<uintptr_t>(hOld);
    HWND hNew = nullptr;
    // The windows made here stay alive until TearDown, so each pass takes up another slot. The
    // bound of 1000 ends the loop if the old slot never returns.
    for (int i = 0; i < 1000 && !hNew; ++i) {
        HWND h = MakeWindow(WS_POPUP);
        // Compares just the slot part of the handles. The full values must still differ, which is
        // how a stale handle is told from the new one.
        if (CSlotTable<int>::SlotOf(reinterpret_cast<uintptr_t>(h)) == CSlotTable<int>::SlotOf(nOld))
            hNew = h;
    }
    ASSERT_NE(hNew, nullptr) << "the slot was reused";
    EXPECT_NE(hOld, hNew);

    EXPECT_FALSE(IsWindow(hOld));
    EXPECT_TRUE(IsWindow(hNew));
    EXPECT_FALSE(PostMessageW(hOld, WM_USER, 0, 0));
    // The new window's title is "test", so a message that reached it would answer 4 instead of 0.
    EXPECT_EQ(SendMessageW(hOld, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(SetWindowTextW(hOld, u"x"));
    // The window now in the slot has WS_POPUP set, so a style of 0 shows that its data was not
    // read through the old handle.
    EXPECT_EQ(GetWindowLongPtrW(hOld, GWL_STYLE), 0);
    EXPECT_FALSE(ShowWindow(hOld, SW_SHOW));
    // Relies on the loop creating its windows without WS_VISIBLE; ShowWindow above would have made
    // hNew visible had it gone through.
    EXPECT_FALSE(IsWindowVisible(hNew)) << "nothing done to the stale handle reached the new window";
    RECT rc;
    EXPECT_FALSE(GetWindowRect(hOld, &rc));
}

TEST_F(CWindowLifecycleTest, SlotTableValuesStayClearOfSpecialHandles)
{
    CSlotTable<int> table;
    for (int i = 0; i < 3; ++i) {
        const uintptr_t nValue = table.Insert(std::make_shared<int>(i));
        SCOPED_TRACE(nValue);
        EXPECT_GT(nValue, 0xFFFFu) << "never HWND_BOTTOM (1) or HWND_BROADCAST (0xFFFF)";
        // The upper bound also keeps clear of HWND_TOPMOST, HWND_NOTOPMOST and HWND_MESSAGE, which
        // are -1, -2 and -3 cast to handles and so very large as unsigned values.
        EXPECT_LT(nValue, 0x80000000u) << "fits a 32-bit signed word";
    }
}

TEST_F(CWindowLifecycleTest, MessageOnlyWindowsAreHiddenFromEnumerationAndSearch)
{
    // HWND_MESSAGE as the parent makes the window message-only. It is not in the fixture's list,
    // so the test destroys it at the end; left alive, it would make UnregisterClassW fail in
    // TearDown.
    HWND hNotify = CreateWindowExW(0, kClassName, u"notify", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hNotify, nullptr);
    // Static because the enumeration callback cannot capture; the handle to look for travels in
    // the LPARAM instead. It is reset on a line of its own, as an initialiser would run only once
    // per process.
    static bool s_bSeen;
    s_bSeen = false;
    EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
            if (h == reinterpret_cast<HWND>(l))
                s_bSeen = true;
            // Returning TRUE keeps the enumeration going; stopping early could miss the window and
            // let the check below pass for nothing.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(hNotify));
    EXPECT_FALSE(s_bSeen);
    EXPECT_EQ(FindWindowW(kClassName, u"notify"), nullptr);
    // Naming HWND_MESSAGE as the parent searches the message-only windows, and the capitals show
    // that titles match without regard to case.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClassName, u"NOTIFY"), hNotify);
    EXPECT_EQ(GetParent(hNotify), nullptr);
    DestroyWindow(hNotify);
}

TEST_F(CWindowLifecycleTest, ZOrderKeepsTheTopmostBandFirst)
{
    // Creation order matters: hA, hTop, hB gives the z-order hTop, hB, hA.
    HWND hA = MakeWindow(WS_POPUP);
    HWND hTop = MakeWindow(WS_POPUP, nullptr, WS_EX_TOPMOST);
    HWND hB = MakeWindow(WS_POPUP);
    // Newest normal window first after the topmost band.
    EXPECT_EQ(GetTopWindow(nullptr), hTop);
    EXPECT_EQ(GetWindow(hTop, GW_HWNDNEXT), hB);
    EXPECT_EQ(GetWindow(hB, GW_HWNDNEXT), hA);

    struct SCase {
        HWND hInsertAfter;
        const char* szWhy;
        HWND hExpectedFirst;
        bool bTopmost;
    };
    // The rows run in sequence on hA, each starting from the state the previous one left: the
    // second raises it into the topmost band, so that the third has something to undo. Reordering
    // them changes what is tested.
    const SCase aCases[] = {
        {HWND_TOP, "HWND_TOP stays under the topmost band", hTop, false},
        {HWND_TOPMOST, "HWND_TOPMOST goes to the very top", hA, true},
        {HWND_NOTOPMOST, "HWND_NOTOPMOST leaves the band", hTop, false},
        {hTop, "after a topmost window: clamped to the normal band", hTop, false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        SetWindowPos(hA, c.hInsertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(GetTopWindow(nullptr), c.hExpectedFirst);
        // The WS_EX_TOPMOST bit has to follow the band the window really ended in, including the
        // clamped last case.
        EXPECT_EQ((GetWindowLongPtrW(hA, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.bTopmost);
    }
    SetWindowPos(hA, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(hA, GW_HWNDNEXT), nullptr);

    // Children are the other way round: each new one goes below, so z-order (and the Tab
    // order that follows it) is creation order.
    HWND hFirst = MakeWindow(WS_CHILD, hA);
    HWND hSecond = MakeWindow(WS_CHILD, hA);
    EXPECT_EQ(GetWindow(hA, GW_CHILD), hFirst);
    EXPECT_EQ(GetWindow(hFirst, GW_HWNDNEXT), hSecond);
}

TEST_F(CWindowLifecycleTest, ClientAreaIsTheWindowLessTheStyleFrame)
{
    struct SCase {
        DWORD dwStyle;
        DWORD dwExStyle;
        RECT rcClient; // in the 300x200 window
        const char* szWhy;
    };
    // The differences from 300x200 are the frame parts. A thin border takes 1 a side, giving
    // 298x198. The sizing frame takes 4 a side and the caption 19: 300-8=292 and 200-8-19=173. The
    // tool window takes 3 a side and 15 for its caption: 294 and 179. The client edge takes 2 a
    // side and the scroll bar 17: 300-4-17=279 and 200-4=196.
    const SCase aCases[] = {
        {WS_POPUP, 0, {0, 0, 300, 200}, "no frame"},
        {WS_POPUP | WS_BORDER, 0, {0, 0, 298, 198}, "thin border"},
        {WS_OVERLAPPEDWINDOW, 0, {0, 0, 292, 173}, "sizing frame and caption"},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {0, 0, 294, 179}, "fixed frame and small caption"},
        {WS_POPUP | WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 279, 196}, "client edge and vertical scroll bar"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        HWND hWnd = MakeWindow(c.dwStyle, nullptr, c.dwExStyle);
        RECT rc;
        ASSERT_TRUE(GetClientRect(hWnd, &rc));
        EXPECT_EQ(rc.right, c.rcClient.right);
        EXPECT_EQ(rc.bottom, c.rcClient.bottom);
        // AdjustWindowRectEx is the inverse, scroll bars aside.
        if (!(c.dwStyle & WS_VSCROLL)) {
            // Grows the client size back to the window size. For the sizing frame, 292x173 becomes
            // left -4, top -23, right 296, bottom 177, which is 300x200 again. AdjustWindowRectEx
            // makes no room for scroll bars, so that row is left out.
            RECT rcAdjusted{0, 0, rc.right, rc.bottom};
            AdjustWindowRectEx(&rcAdjusted, static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE)), FALSE, c.dwExStyle);
            EXPECT_EQ(rcAdjusted.right - rcAdjusted.left, 300);
            EXPECT_EQ(rcAdjusted.bottom - rcAdjusted.top, 200);
        }
    }
}

TEST_F(CWindowLifecycleTest, ChildRectanglesFollowTheParent)
{
    HWND hParent = MakeWindow(WS_POPUP);
    // The position is in the parent's client coordinates. The parent has no frame, so moving it to
    // 100,200 puts the child at 105,206, with its right edge at 105+50=155.
    HWND hChild = CreateWindowExW(0, kClassName, u"", WS_CHILD, 5, 6, 50, 40, hParent, nullptr, nullptr, nullptr);
    SetWindowPos(hParent, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rc;
    GetWindowRect(hChild, &rc);
    EXPECT_EQ(rc.left, 105);
    EXPECT_EQ(rc.top, 206);
    EXPECT_EQ(rc.right, 155);
    EXPECT_TRUE(IsChild(hParent, hChild));
    EXPECT_EQ(GetParent(hChild), hParent);
}

TEST_F(CWindowLifecycleTest, MaximiseAndMinimiseRememberTheNormalRectangle)
{
    HWND hWnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT rcNormal;
    GetWindowRect(hWnd, &rcNormal);
    ClearRecorded();

    ShowWindow(hWnd, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(hWnd));
    RECT rc;
    GetWindowRect(hWnd, &rc);
    // The sizing frame (4) hangs outside the default 1920x1040 work area.
    EXPECT_EQ(rc.left, -4);
    // The frame overhang on the far sides: 1920+4 across and 1040+4 down.
    EXPECT_EQ(rc.right, 1924);
    EXPECT_EQ(rc.bottom, 1044);
    ASSERT_FALSE(Recorded({WM_SIZE}).empty());

    ShowWindow(hWnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hWnd));
    ShowWindow(hWnd, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(hWnd)) << "a maximised window restores to maximised from minimised";
    // The first restore only undid the minimising; this second one goes back to the normal
    // rectangle, which has to survive both state changes.
    ShowWindow(hWnd, SW_RESTORE);
    GetWindowRect(hWnd, &rc);
    EXPECT_FALSE(IsZoomed(hWnd));
    EXPECT_EQ(rc.left, rcNormal.left);
    EXPECT_EQ(rc.right, rcNormal.right);
}

TEST_F(CWindowLifecycleTest, WindowLongsAndExtraBytes)
{
    HWND hWnd = MakeWindow();
    EXPECT_EQ(SetWindowLongPtrW(hWnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(hWnd, GWLP_USERDATA), 1234);
    // Indexes from 0 up address the extra bytes that the test class asks for with cbWndExtra = 16.
    // An 8-byte value at index 8 fills bytes 8 to 15, the last place that fits; at index 9 it
    // would need byte 16.
    EXPECT_EQ(SetWindowLongPtrW(hWnd, 8, 0x55AA), 0);
    EXPECT_EQ(GetWindowLongPtrW(hWnd, 8), 0x55AA);
    EXPECT_EQ(GetWindowLongPtrW(hWnd, 9), 0) << "past the 16 extra bytes";
    ClearRecorded();
    const DWORD dwOld = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
    SetWindowLongPtrW(hWnd, GWL_STYLE, dwOld & ~WS_MAXIMIZEBOX);
    EXPECT_EQ(Recorded({WM_STYLECHANGING, WM_STYLECHANGED}).size(), 2u);
    EXPECT_EQ(GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MAXIMIZEBOX, 0);

    WCHAR szClass[64];
    EXPECT_EQ(GetClassNameW(hWnd, szClass, 64), static_cast<int>(std::u16string(kClassName).size()));
    EXPECT_EQ(FindWindowW(u"HALVORA TEST WINDOW", nullptr) != nullptr, true) << "class names ignore case";
}

TEST_F(CWindowLifecycleTest, EnableWindowSendsWmEnableOnlyOnChange)
{
    HWND hWnd = MakeWindow();
    ClearRecorded();
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // succeeded.
    EXPECT_FALSE(EnableWindow(hWnd, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(hWnd));
    EXPECT_TRUE(EnableWindow(hWnd, FALSE)) << "it was disabled";
    EXPECT_TRUE(EnableWindow(hWnd, TRUE));
    // Three calls but two changes: the second call disables a window that is already disabled and
    // sends nothing.
    EXPECT_EQ(Recorded({WM_ENABLE}).size(), 2u);
}

} // namespace
