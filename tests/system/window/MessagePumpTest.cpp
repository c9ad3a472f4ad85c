/*
 * Checks the message pump of a thread: what it dispatches, drops or leaves queued, how it waits,
 * and how nested loops are ended from within. The tests post messages to one window that is never
 * shown, run a pump and read the outcome from the log in Dispatched() and from g_nFlag, both
 * filled through PumpProc. These two outlive a test, so SetUp clears them.
 */
#include "system/window/MessagePump.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/Waitable.h"

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

constexpr const char16_t* kClass = u"HvPumpTest";
constexpr UINT kSetFlag = WM_APP + 1;
constexpr UINT kDestroy = WM_APP + 2;
constexpr UINT kRecord = WM_APP + 3;
constexpr UINT kEaten = WM_APP + 4;
constexpr UINT kNestedLoop = WM_APP + 5;
constexpr UINT kEndOutside = WM_APP + 6;

int g_nFlag = 0;
std::vector<UINT>& Dispatched()
{
    static std::vector<UINT> s_a;
    return s_a;
}

// Logs a message before acting on it, so the order of entry shows even when the action runs a loop
// of its own. The filter leaves out other window messages, such as those sent on creation, so
// tests can compare the whole log.
LRESULT PumpProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage >= WM_APP || nMessage == WM_KICKIDLE || nMessage == WM_USER)
        Dispatched().push_back(nMessage);
    if (nMessage == kSetFlag)
        g_nFlag = static_cast<int>(wParam);
    if (nMessage == kDestroy)
        DestroyWindow(hWnd);
    if (nMessage == kNestedLoop) {
        // This flag stays 0 and cannot end the loop; in the test the request made by kEndOutside
        // does. The second push marks the moment the loop has ended.
        const int nNeverSet = 0;
        PumpMessagesUntil(hWnd, &nNeverSet);
        Dispatched().push_back(kNestedLoop);
    }
    if (nMessage == kEndOutside) {
        RunOutsideModalLoops(
            [] {
                Dispatched().push_back(kEndOutside);
                // The depth doubles as a signal: any value but 0 ends the test's outer loop, and 1
                // shows that no nested dispatch is left around the task.
                g_nFlag = GetDispatchDepth();
            },
            60000);
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

bool EatMarked(MSG* pMsg)
{
    return pMsg->message == kEaten;
}

class MessagePumpTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PumpProc;
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_nFlag = 0;
        Dispatched().clear();
    }

    void TearDown() override
    {
        SetMessagePreTranslator(nullptr);
        DestroyWindow(m_hWnd);
        MSG msg;
        // Empties the thread's queue, a left-over WM_QUIT included, so the next test does not
        // receive it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassW(kClass, nullptr);
        CHalvoraTest::TearDown();
    }

    HWND m_hWnd = nullptr;
};

TEST_F(MessagePumpTest, PumpWindowMessagesDispatchesWhatWaitsButTheIdleMessage)
{
    PostMessageW(m_hWnd, kRecord, 0, 0);
    // PumpProc would log WM_KICKIDLE, so its absence from the log shows that it was not
    // dispatched.
    PostMessageW(m_hWnd, WM_KICKIDLE, 0, 0);
    PostMessageW(m_hWnd, kSetFlag, 3, 0);
    PumpWindowMessages();
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord, kSetFlag}));
    EXPECT_EQ(g_nFlag, 3);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "the idle message was taken, not left";
}

TEST_F(MessagePumpTest, PumpWindowMessagesTakesOnlyTheRange)
{
    PostMessageW(m_hWnd, WM_USER, 0, 0);
    PostMessageW(m_hWnd, kRecord, 0, 0);
    // The range spans WM_APP to WM_APP + 10: kRecord is WM_APP + 3 and lies inside, WM_USER lies
    // below.
    PumpWindowMessages(WM_APP + 10, WM_APP);
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord}));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER) << "outside the range it stays queued";
}

TEST_F(MessagePumpTest, QuitEndsThePumpAndStaysForTheOuterLoop)
{
    PostQuitMessage(4);
    PumpWindowMessages();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(MessagePumpTest, PumpMessagesUntilWaitsForAMessageFromAnotherThread)
{
    const size_t nBefore = GetBlockedWaiterCount();
    std::thread poster([&] {
        // Posts only once one more waiter is blocked than before. If that does not happen within
        // 20 seconds it posts -1, so the pump still returns and the test fails instead of hanging.
        if (WaitForBlockedWaiters(nBefore + 1, std::chrono::seconds(20)))
            PostMessageW(m_hWnd, kSetFlag, 9, 0);
        else
            PostMessageW(m_hWnd, kSetFlag, -1, 0);
    });
    EXPECT_EQ(PumpMessagesUntil(m_hWnd, &g_nFlag), 9) << "the pump slept until the message came";
    poster.join();
}

TEST_F(MessagePumpTest, PumpMessagesUntilReturnsTheFlagOrZeroWhenTheWindowGoes)
{
    PostMessageW(m_hWnd, kRecord, 0, 0);
    PostMessageW(m_hWnd, kSetFlag, 5, 0);
    EXPECT_EQ(PumpMessagesUntil(m_hWnd, &g_nFlag), 5);
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord, kSetFlag}));

    // The 5 from the first half would otherwise still count as a set flag and end the pump.
    g_nFlag = 0;
    PostMessageW(m_hWnd, kDestroy, 0, 0);
    EXPECT_EQ(PumpMessagesUntil(m_hWnd, &g_nFlag), 0);
    EXPECT_FALSE(IsWindow(m_hWnd));
}

TEST_F(MessagePumpTest, ThePreTranslatorTakesMessagesBeforeDispatch)
{
    EXPECT_EQ(SetMessagePreTranslator(EatMarked), nullptr);
    PostMessageW(m_hWnd, kEaten, 0, 0);
    PostMessageW(m_hWnd, kRecord, 0, 0);
    PumpWindowMessages();
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord}));

    // The same message that was eaten above now reaches the window, as the pre-translator is taken
    // out before the dispatch.
    MSG msg{m_hWnd, kEaten, 0, 0, 0, {0, 0}};
    EXPECT_EQ(SetMessagePreTranslator(nullptr), &EatMarked);
    DispatchOneMessage(msg);
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord, kEaten}));
    PumpOleMainThreadMessages();
}

TEST_F(MessagePumpTest, WhatMustRunOutsideModalLoopsEndsThemAndWaitsForTheOutermostLoop)
{
    // The outer loop dispatches kNestedLoop, whose inner pump takes kEndOutside. That handler
    // hands in the task and returns, the inner pump ends and logs kNestedLoop again, and only then
    // does the task log kEndOutside at depth 1. The limit of 1000 turns makes a task that never
    // runs fail the test.
    PostMessageW(m_hWnd, kNestedLoop, 0, 0);
    PostMessageW(m_hWnd, kEndOutside, 0, 0);
    // The outermost loop, as the program's: it ends on no request.
    for (int nTurn = 0; nTurn < 1000 && !g_nFlag; ++nTurn) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            Clock().Advance(20);
    }
    EXPECT_EQ(g_nFlag, 1) << "the task ran from the outermost loop's dispatch";
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kNestedLoop, kEndOutside, kNestedLoop, kEndOutside}))
        << "the nested loop ended before the task ran";
    // The request has to be gone once the task has run, or it would also end nested loops started
    // later.
    EXPECT_FALSE(IsModalLoopsEndRequested());

    Dispatched().clear();
    RunOutsideModalLoops([] { Dispatched().push_back(kRecord); }, 60000);
    EXPECT_EQ(Dispatched(), (std::vector<UINT>{kRecord})) << "outside any loop it runs at once";
}

} // namespace
