/*
 * Checks that thread hooks see input and messages as the thread takes them, and that keyboard and
 * mouse hooks can discard input. The hook procedures note what they are shown in static lists, and
 * the tests compare these with the messages that reached the window. A shared flag switches the
 * input hooks from passing on to discarding; SetUp resets it and the input list before a test,
 * while the WH_GETMESSAGE test clears its own list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InputTestSupport.h"
#include "platform/base/ThreadId.h"
#include "platform/window/Hook.h"
#include "platform/window/Keyboard.h"

namespace {

// Pairs of a hook call's wParam and its code. For the keyboard hook wParam is the virtual key, for
// the mouse hook the message.
std::vector<std::pair<WPARAM, UINT>>& InputHookSeen()
{
    static std::vector<std::pair<WPARAM, UINT>> s_a;
    return s_a;
}
bool g_bInputHookSwallows = false;

// Notes the key before deciding, so discarded keys are listed too. Returning 1 drops the key;
// otherwise the next hook in the chain decides.
LRESULT InputHookKeyboard(int nCode, WPARAM wParam, LPARAM lParam)
{
    InputHookSeen().push_back({wParam, static_cast<UINT>(nCode)});
    return g_bInputHookSwallows ? 1 : CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Discards wheel turns only. Moves still go through, which lets one test check both outcomes with
// the flag set.
LRESULT InputHookMouse(int nCode, WPARAM wParam, LPARAM lParam)
{
    InputHookSeen().push_back({wParam, static_cast<UINT>(nCode)});
    return g_bInputHookSwallows && wParam == WM_MOUSEWHEEL ? 1 : CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Lies in the WM_APP range, which the system leaves to applications, so no message of its own can
// be mistaken for it.
constexpr UINT kHookedMessage = WM_APP + 7;

// The remove flags of the test's message as a WH_GETMESSAGE hook saw it taken.
std::vector<WPARAM>& MessageHookSeen()
{
    static std::vector<WPARAM> s_a;
    return s_a;
}

// For this hook lParam points to the MSG being taken and wParam says whether it is removed. Other
// messages of the thread pass through here as well, hence the filter.
LRESULT MessageHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<const MSG*>(lParam)->message == kHookedMessage)
        MessageHookSeen().push_back(wParam);
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class InputHookTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        InputHookSeen().clear();
        g_bInputHookSwallows = false;
    }
};

TEST_F(InputHookTest, KeyboardHookSeesKeysAsTheyAreTakenAndCanDiscardThem)
{
    HWND hTop = MakeTop(RECT{0, 0, 100, 100});
    SetFocus(hTop);
    LogOnly({WM_KEYDOWN, WM_CHAR});
    HHOOK hHook = SetWindowsHookExW(WH_KEYBOARD, InputHookKeyboard, nullptr, GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    CInputInjector::TypeKey('A');
    Pump();
    // Typing a key also produces WM_CHAR, but that comes from translating the press and is not
    // keyboard input of its own, so the hook is called twice and not three times.
    ASSERT_EQ(InputHookSeen().size(), 2u) << "the press and the release, not the character";
    EXPECT_EQ(InputHookSeen()[0], (std::pair<WPARAM, UINT>{'A', HC_ACTION}));
    EXPECT_EQ(Logged(WM_KEYDOWN).size(), 1u);

    g_bInputHookSwallows = true;
    CInputInjector::TypeKey('B');
    Pump();
    // The log was not emptied, so the one entry is still the press of A; a delivered B would make
    // two.
    EXPECT_EQ(Logged(WM_KEYDOWN).size(), 1u) << "discarded by the hook";
    UnhookWindowsHookEx(hHook);
}

TEST_F(InputHookTest, MouseHookCanDiscardAWheelTurn)
{
    HWND hTop = MakeTop(RECT{0, 0, 100, 100});
    LogOnly({WM_MOUSEWHEEL, WM_MOUSEMOVE});
    HHOOK hHook = SetWindowsHookExW(WH_MOUSE, InputHookMouse, nullptr, GetCurrentThreadId());
    g_bInputHookSwallows = true;
    // Puts the pointer over the window first, so that the wheel turn would have reached it without
    // the hook.
    CInputInjector::MoveMouse(50, 50);
    CInputInjector::Wheel(-120);
    Pump();
    EXPECT_EQ(Logged(WM_MOUSEMOVE).size(), 1u);
    EXPECT_TRUE(Logged(WM_MOUSEWHEEL).empty());
    // The hook was shown the wheel turn as well as the move, although only the move reached the
    // window.
    EXPECT_GE(InputHookSeen().size(), 2u);
    UnhookWindowsHookEx(hHook);
    (void)hTop;
}

TEST_F(InputHookTest, GetMessageHookSeesEveryMessageTheThreadTakes)
{
    MessageHookSeen().clear();
    HHOOK hHook = SetWindowsHookExW(WH_GETMESSAGE, MessageHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    MSG msg;
    PostThreadMessageW(GetCurrentThreadId(), kHookedMessage, 0, 0);
    // The same number as both ends of the range keeps other queued messages out. The first peek
    // leaves the message queued and the second takes it, so one message calls the hook twice.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kHookedMessage, kHookedMessage, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kHookedMessage, kHookedMessage, PM_REMOVE));
    PostThreadMessageW(GetCurrentThreadId(), kHookedMessage, 0, 0);
    ASSERT_EQ(GetMessageW(&msg, nullptr, kHookedMessage, kHookedMessage), TRUE);
    // GetMessageW always removes what it returns, so the third entry is PM_REMOVE like that of the
    // removing peek.
    EXPECT_EQ(MessageHookSeen(), (std::vector<WPARAM>{PM_NOREMOVE, PM_REMOVE, PM_REMOVE}));

    UnhookWindowsHookEx(hHook);
    PostThreadMessageW(GetCurrentThreadId(), kHookedMessage, 0, 0);
    ASSERT_EQ(GetMessageW(&msg, nullptr, kHookedMessage, kHookedMessage), TRUE);
    EXPECT_EQ(MessageHookSeen().size(), 3u) << "an unhooked hook sees nothing";
}

} // namespace
