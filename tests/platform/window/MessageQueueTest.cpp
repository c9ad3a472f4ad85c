/*
 * Exercises the message queue through its Win32-style calls: the order in which posted, quit,
 * paint and timer messages come out, peek filters, timer periods, sends and posts between threads,
 * nested loops and waits. Timers run on the fixture's clock, which a test moves by hand with
 * Clock().Advance, so a five-second timer needs no five real seconds. Tests that start threads
 * first wait for them to reach a known point, such as a created window or a blocked GetMessageW,
 * and only then move the clock or send. Window procedures and timer callbacks take no context
 * argument, so they report through globals or a static.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Wait.h"
#include "platform/base/Waitable.h"
#include "platform/window/WindowManager.h"
#include "WindowTestSupport.h"

namespace {

using CMessageQueueTest = CWindowTest;
using namespace std::chrono_literals;

// Generous real time for cross-thread steps: a bug fails instead of hanging.
constexpr auto kRealTimeout = 20s;

// Removes messages until a peek finds none and returns their numbers in the order they came out.
// With the default arguments nothing is filtered; a window and a range narrow both what is
// returned and what is taken from the queue.
std::vector<UINT> PeekAll(HWND hFilter = nullptr, UINT nMin = 0, UINT nMax = 0)
{
    // Hungarian prefix aside, this holds message numbers alone, so two windows' messages of the
    // same kind look alike in the result; tests that mix windows use different numbers.
    std::vector<UINT> an;
    MSG msg;
    while (PeekMessageW(&msg, hFilter, nMin, nMax, PM_REMOVE)) {
        an.push_back(msg.message);
        // WM_PAINT stands for a window's update region rather than a stored message, so PM_REMOVE
        // does not take it away. Without validating the window here, the next peek would return
        // WM_PAINT again and the loop would not end.
        if (msg.message == WM_PAINT)
            ValidateRect(msg.hwnd, nullptr);
    }
    return an;
}

// Paint and timer are both pending before the two posts, yet must come out after them: neither is
// queued in order of arrival.
TEST_F(CMessageQueueTest, PaintAndTimerComeAfterPostedMessages)
{
    HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_NE(SetTimer(hWnd, 1, 10, nullptr), 0u);
    // Reaches the end of the 10 ms period exactly, so the timer is due before anything is posted.
    Clock().Advance(10);
    PostMessageW(hWnd, WM_USER + 1, 0, 0);
    PostMessageW(hWnd, WM_USER + 2, 0, 0);
    const std::vector<UINT> anExpected = {WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER};
    EXPECT_EQ(PeekAll(), anExpected);
    KillTimer(hWnd, 1);
}

// A peek with both a window and a range must take a message only if it passes both tests, and must
// leave the rest in their order.
TEST_F(CMessageQueueTest, RangeFilterLeavesTheWindowsOtherMessages)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    HWND hOther = MakeWindow(WS_POPUP);
    PostMessageW(hWnd, WM_USER + 1, 0, 0);
    PostMessageW(hWnd, WM_KEYDOWN, 'A', 0);
    // In the key range but for the other window, so it shows that the window filter counts as well
    // as the range.
    PostMessageW(hOther, WM_KEYUP, 'B', 0);
    PostMessageW(hWnd, WM_CHAR, 'a', 0);
    PostMessageW(hWnd, WM_USER + 2, 0, 0);

    // Drop the window's key messages only, as a "remove pending keys" loop does.
    EXPECT_EQ(PeekAll(hWnd, WM_KEYFIRST, WM_KEYLAST), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
    // What the filtered peek passed over is still there, in posting order across both windows.
    EXPECT_EQ(PeekAll(), (std::vector<UINT>{WM_USER + 1, WM_KEYUP, WM_USER + 2}));
}

TEST_F(CMessageQueueTest, PeekWithoutRemovalLeavesTheMessage)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    PostMessageW(hWnd, WM_USER, 5, 6);
    MSG msg;
    // PM_NOREMOVE fills msg but leaves the queue as it was, so the next peek finds the same
    // message, and the one after its removal finds none.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 6);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(CMessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    // Quit is asked for before WM_USER is posted and must still come second: it is held back until
    // the posted messages are gone.
    PostQuitMessage(3);
    // With a null window this is a message to the calling thread itself, which an unfiltered
    // GetMessageW also retrieves.
    PostMessageW(nullptr, WM_USER, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // GetMessageW returns zero for WM_QUIT, which is what ends an ordinary message loop; msg is
    // filled all the same and carries the exit code 3 in wParam.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// Checks both sides of the due time, 4999 ms and 5000 ms, then that setting a timer again starts
// its period afresh and that killing it silences it.
TEST_F(CMessageQueueTest, FiveSecondTimerFiresAfterFiveSecondsNotBefore)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    SetTimer(hWnd, 7, 5000, nullptr);
    MSG msg;
    Clock().Advance(4999);
    // The WM_TIMER range keeps other messages of the window from satisfying the peek.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    Clock().Advance(1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hWnd);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "one WM_TIMER per period";

    // Setting the same id again restarts it.
    Clock().Advance(3000);
    // Counting from the first set, the timer fired at 5000 and it is now 8000, so the old schedule
    // would fire at 10000. The new one is due at 13000, and the peek at 11000 must find nothing.
    SetTimer(hWnd, 7, 5000, nullptr);
    Clock().Advance(3000);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(hWnd, 7);
    // Moves to 16000, past the 13000 at which the restarted timer would have been due.
    Clock().Advance(5000);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// Two quarter-second timers set at other times and a second timer come to fire together
// after their first period, each still once per period.
TEST_F(CMessageQueueTest, SlowTimersFallInStepAfterTheirFirstPeriod)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    // Puts the clock 30 ms past a whole second wherever it stood, so the remainders checked below
    // are fixed. From 12345, for example, it advances 1000 - 345 + 30 = 685 to 13030.
    Clock().Advance(1000 - Clock().GetTickCount64() % 1000 + 30);
    SetTimer(hWnd, 1, 250, nullptr);
    // Timers 2 and 3 are set at 140 ms past the second, out of step with timer 1, which was set at
    // 30.
    Clock().Advance(110);
    SetTimer(hWnd, 2, 250, nullptr);
    SetTimer(hWnd, 3, 1000, nullptr);
    std::map<UINT_PTR, std::vector<uint64_t>> mapFired;
    // One millisecond at a time, so that the tick recorded for a firing is the tick at which it
    // fell due. The run covers 140 to 3140 ms after the whole second.
    for (int nStep = 0; nStep < 3000; ++nStep) {
        Clock().Advance(1);
        MSG msg;
        // Several timers can fall due on the same tick once they are in step, so the queue is
        // emptied before the clock moves on.
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            mapFired[msg.wParam].push_back(Clock().GetTickCount64());
    }
    // One firing at 280, then one on each quarter second from 500 to 3000, which is eleven: twelve
    // together.
    ASSERT_EQ(mapFired[1].size(), 12u);
    // One firing at 390 and ten on quarter seconds. From 500 to 3000 there are eleven of these, so
    // one is passed over; 500 lies only 110 ms after the first firing.
    ASSERT_EQ(mapFired[2].size(), 11u);
    // The firings are at 1140, 2000 and 3000; keeping a strict period from 1140 would give 2140
    // and 3140 instead.
    ASSERT_EQ(mapFired[3].size(), 3u);
    // The first of each a whole period after it was set.
    EXPECT_EQ(mapFired[1][0] % 1000, 280u);
    // Set at 140 plus its period of 250.
    EXPECT_EQ(mapFired[2][0] % 1000, 390u);
    // The first firing is not aligned, so the check starts at the second one.
    for (const UINT_PTR nId : {1, 2})
        for (size_t i = 1; i < mapFired[nId].size(); ++i)
            EXPECT_EQ(mapFired[nId][i] % 250, 0u) << "timer " << nId << ", firing " << i;
    EXPECT_EQ(mapFired[3][0] % 1000, 140u);
    EXPECT_EQ(mapFired[3][1] % 1000, 0u);
    EXPECT_EQ(mapFired[3][2] % 1000, 0u);
}

// The timer's callback is a lambda turned into a plain function pointer, which cannot capture, so
// the count lives outside the test.
std::atomic<int> g_nThreadTimerCalls{0};

TEST_F(CMessageQueueTest, ThreadTimerCallsItsProcedureOnDispatch)
{
    g_nThreadTimerCalls = 0;
    // Without a window the id argument does not name the timer: the call chooses an id and returns
    // it, and KillTimer below needs that returned value.
    const UINT_PTR nId = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++g_nThreadTimerCalls; });
    ASSERT_NE(nId, 0u);
    Clock().Advance(100);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, nullptr);
    // There is no window whose procedure could receive the message, so dispatching it calls the
    // timer's own procedure. Peeking alone does not run it.
    DispatchMessageW(&msg);
    EXPECT_EQ(g_nThreadTimerCalls, 1);
    KillTimer(nullptr, nId);
    // Dispatches the same MSG a second time. The timer it names is gone, so the count must stay at
    // 1.
    DispatchMessageW(&msg);
    EXPECT_EQ(g_nThreadTimerCalls, 1) << "a killed timer's procedure is not called from a stale message";
}

TEST_F(CMessageQueueTest, ThreadBlockedInGetMessageWakesWhenTheClockPassesATimer)
{
    // Carries the message number out of the thread, and its future lets the test see whether
    // GetMessageW has returned yet.
    std::promise<UINT> result;
    std::thread ui([&] {
        // Made on this thread because a window's timer messages go to the queue of the thread that
        // owns it.
        HWND hWnd = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetTimer(hWnd, 1, 5000, nullptr);
        MSG msg;
        GetMessageW(&msg, nullptr, 0, 0);
        result.set_value(msg.message);
        DestroyWindow(hWnd);
    });
    // The clock may move only once the thread is blocked. If it moved before SetTimer ran, the
    // 5000 ms would count from the later time and the advances below would not reach it.
    ASSERT_TRUE(WaitForBlockedWaiters(1, kRealTimeout));
    Clock().Advance(4999);
    auto future = result.get_future();
    // Real time, not the test's clock: it gives a thread that was woken too early a chance to show
    // itself.
    EXPECT_EQ(future.wait_for(50ms), std::future_status::timeout) << "not due before 5 s";
    Clock().Advance(1);
    ASSERT_EQ(future.wait_for(kRealTimeout), std::future_status::ready);
    EXPECT_EQ(future.get(), static_cast<UINT>(WM_TIMER));
    ui.join();
}

// A window on another thread that answers WM_USER + 1 by sending back to the caller.
struct SPingPong {
    // Set by the test once the remote thread has created its window; hLocal is set by the helper
    // thread before it sends.
    HWND hRemote = nullptr;
    HWND hLocal = nullptr;
};
// Shared with the window procedures, which have no other way to learn the partner's window.
SPingPong g_pingPong;

// Runs on the remote thread while the sender is still blocked in its own SendMessageW. The answer
// to WM_USER + 1 depends on a second send to that blocked thread, so it can only finish if a
// thread waiting for a reply still handles sends that come in.
LRESULT RemoteProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_USER + 1)
        return SendMessageW(g_pingPong.hLocal, WM_USER + 2, wParam, 0) + 1;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Runs on the helper thread, inside its pending send. For wParam 4 it returns 40, to which
// RemoteProc adds 1.
LRESULT LocalProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_USER + 2)
        return static_cast<LRESULT>(wParam) * 10;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

TEST_F(CMessageQueueTest, CrossThreadSendIsAnsweredAndASendBackDoesNotDeadlock)
{
    WNDCLASSW wc{};
    wc.lpszClassName = u"Halvora Ping";
    wc.lpfnWndProc = RemoteProc;
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpszClassName = u"Halvora Pong";
    wc.lpfnWndProc = LocalProc;
    ASSERT_NE(RegisterClassW(&wc), 0);

    // Hands the window over once it exists. The thread id is stored before the promise is set, so
    // it too is valid after the wait on this future.
    std::promise<HWND> created;
    std::atomic<DWORD> dwUiThread{0};
    std::thread ui([&] {
        dwUiThread = GetCurrentThreadId();
        // A message-only window: it is never shown and serves just to receive messages.
        HWND hWnd = CreateWindowExW(0, u"Halvora Ping", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        created.set_value(hWnd);
        MSG msg;
        // The loop is also what lets the other thread's send through: sent messages are handled
        // inside GetMessageW and are not returned from it. The comparison with zero ends the loop
        // on WM_QUIT and on an error.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(hWnd);
    });
    g_pingPong.hRemote = created.get_future().get();

    // The send runs on a helper thread only so a deadlock fails the test instead of hanging it.
    auto future = std::async(std::launch::async, [] {
        // Must be created on the helper thread: the send back has to arrive at the very thread
        // that is waiting for the first answer.
        HWND hPong = CreateWindowExW(0, u"Halvora Pong", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Stored before the send, because RemoteProc reads it while handling that send.
        g_pingPong.hLocal = hPong;
        const LRESULT lResult = SendMessageW(g_pingPong.hRemote, WM_USER + 1, 4, 0);
        DestroyWindow(hPong);
        return lResult;
    });
    ASSERT_EQ(future.wait_for(kRealTimeout), std::future_status::ready) << "cross-thread sends deadlocked";
    // 4 travels to RemoteProc and on to LocalProc, which returns 4 * 10 = 40; RemoteProc adds 1.
    EXPECT_EQ(future.get(), 41);

    // PostQuitMessage would reach only the calling thread's queue, so the quit is posted to the
    // remote thread by its id.
    PostThreadMessageW(dwUiThread, WM_QUIT, 0, 0);
    ui.join();
    EXPECT_FALSE(IsWindow(g_pingPong.hRemote)) << "the thread's windows end with it";
    // A class can be unregistered only when no window of it is left, so this follows the join and
    // the helper's DestroyWindow. Left registered, the name would make a later RegisterClassW
    // fail.
    UnregisterClassW(u"Halvora Ping", nullptr);
    UnregisterClassW(u"Halvora Pong", nullptr);
}

std::atomic<int> g_nNotifications{0};

// Four threads post to one queue at the same time, and no post may be lost or counted twice.
TEST_F(CMessageQueueTest, WorkerThreadsPostToANotificationWindow)
{
    WNDCLASSW wc{};
    wc.lpszClassName = u"Halvora Notify";
    wc.lpfnWndProc = [](HWND h, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (nMessage == WM_APP + 2000)
            g_nNotifications += static_cast<int>(wParam);
        return DefWindowProcW(h, nMessage, wParam, lParam);
    };
    ASSERT_NE(RegisterClassW(&wc), 0);
    g_nNotifications = 0;
    HWND hNotify = CreateWindowExW(0, u"Halvora Notify", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    // 4 threads with 250 posts of wParam 1 make a sum of 1000, so the total is also the number of
    // messages delivered.
    constexpr int kThreads = 4;
    constexpr int kPosts = 250;
    std::vector<std::thread> aWorkers;
    for (int i = 0; i < kThreads; ++i) {
        aWorkers.emplace_back([hNotify] {
            for (int n = 0; n < kPosts; ++n)
                EXPECT_TRUE(PostMessageW(hNotify, WM_APP + 2000, 1, 0));
        });
    }
    // Joined before the queue is read: PeekMessageW returns FALSE on an empty queue, so a loop
    // running beside the workers could stop between two posts.
    for (auto& worker : aWorkers)
        worker.join();
    MSG msg;
    while (PeekMessageW(&msg, hNotify, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(g_nNotifications, kThreads * kPosts);
    DestroyWindow(hNotify);
    EXPECT_FALSE(PostMessageW(hNotify, WM_APP + 2000, 1, 0)) << "posting to a destroyed window fails";
    UnregisterClassW(u"Halvora Notify", nullptr);
}

// A handler runs a message loop of its own while the outer loop is still inside DispatchMessageW.
// Both loops read the same thread's queue.
TEST_F(CMessageQueueTest, NestedModalLoopsEachGetTheirMessages)
{
    // Static so that the captureless procedure below can reach it; it outlives the test, hence the
    // clear before use.
    static std::vector<int> s_anOrder;
    s_anOrder.clear();
    WNDCLASSW wc{};
    wc.lpszClassName = u"Halvora Modal";
    wc.lpfnWndProc = [](HWND h, UINT nMessage, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (nMessage == WM_USER + 1) {
            // A modal loop inside a handler: runs until its own end message.
            PostMessageW(h, WM_USER + 2, 0, 0);
            // Queued behind WM_USER + 2, so the inner loop dispatches that one first and then
            // leaves. It is consumed here and never reaches the window procedure.
            PostMessageW(h, WM_USER + 3, 0, 0);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (msg.message == WM_USER + 3)
                    break;
                // Enters this same procedure a second time for WM_USER + 2 and records 2 while the
                // outer call has yet to record its 1.
                DispatchMessageW(&msg);
            }
            s_anOrder.push_back(1);
            return 0;
        }
        if (nMessage == WM_USER + 2)
            s_anOrder.push_back(2);
        return DefWindowProcW(h, nMessage, wParam, lParam);
    };
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowExW(0, u"Halvora Modal", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    PostMessageW(hWnd, WM_USER + 1, 0, 0);
    // Pending before the outer loop starts, yet the handler's own posts must still overtake it. If
    // the inner loop met the quit first, it would end early and the order would become 1, 2.
    PostQuitMessage(0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    EXPECT_EQ(s_anOrder, (std::vector<int>{2, 1}));
    DestroyWindow(hWnd);
    UnregisterClassW(u"Halvora Modal", nullptr);
}

// The numbers handed out lie in 0xC000 to 0xFFFF, the range kept for registered messages, and a
// name maps to the same number however its letters are cased.
TEST_F(CMessageQueueTest, RegisteredMessagesShareANumberPerNameIgnoringCase)
{
    const UINT nFirst = RegisterWindowMessageW(u"Halvora: Close Action Window");
    EXPECT_GE(nFirst, 0xC000u);
    EXPECT_LE(nFirst, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"HALVORA: close action window"), nFirst);
    EXPECT_NE(RegisterWindowMessageW(u"ShellGetDragImage"), nFirst);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(CMessageQueueTest, TranslateMessagePostsTheCharacterBeforeLaterInput)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    // Built by hand and never queued, so the only message the peek below can find for it is the
    // one TranslateMessage posts.
    MSG msg{hWnd, WM_KEYDOWN, 'Q', 1, 0, {}};
    EXPECT_TRUE(TranslateMessage(&msg));
    MSG got;
    ASSERT_TRUE(PeekMessageW(&got, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(got.message, static_cast<UINT>(WM_CHAR));
    // The key code is that of the capital letter, but with no Shift held the character is the
    // small one.
    EXPECT_EQ(got.wParam, static_cast<WPARAM>(u'q'));
    MSG shift{hWnd, WM_KEYDOWN, 0x10, 1, 0, {}};
    EXPECT_FALSE(TranslateMessage(&shift)) << "a key without a character";
}

TEST_F(CMessageQueueTest, PaintRunsOnceAfterInvalidationAndUpdateWindowPaintsAtOnce)
{
    HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    // PeekAll validates as it goes, so the window has no update region left when the next step
    // starts.
    EXPECT_EQ(PeekAll(), (std::vector<UINT>{WM_PAINT})) << "showing invalidates";

    RECT rc{10, 10, 20, 20};
    // TRUE asks for the background to be erased, which is why WM_ERASEBKGND is expected along with
    // WM_PAINT.
    InvalidateRect(hWnd, &rc, TRUE);
    RECT rcUpdate;
    ASSERT_TRUE(GetUpdateRect(hWnd, &rcUpdate, FALSE));
    EXPECT_EQ(rcUpdate.left, 10);
    EXPECT_EQ(rcUpdate.bottom, 20);
    // Forgets the messages of creation and first paint, so the count of two belongs to
    // UpdateWindow alone.
    ClearRecorded();
    // Sends WM_PAINT straight to the window procedure, without any message loop running;
    // afterwards neither an update region nor a queued paint may remain.
    UpdateWindow(hWnd);
    EXPECT_EQ(Recorded({WM_PAINT, WM_ERASEBKGND}).size(), 2u) << "the default WM_PAINT erases and validates";
    EXPECT_FALSE(GetUpdateRect(hWnd, &rcUpdate, FALSE));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));

    ShowWindow(hWnd, SW_HIDE);
    InvalidateRect(hWnd, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) << "hidden windows do not paint";
}

TEST_F(CMessageQueueTest, ADesktopNobodySeesPaintsNothingUntilSeenAgain)
{
    HWND hWnd = MakeWindow(WS_POPUP | WS_VISIBLE);
    // Takes the paint caused by showing the window, so any later one comes from the InvalidateRect
    // below.
    DrainQueue();
    CWindowManager::Get().SetDesktopSeen(false);
    // Restores the shared desktop state on every way out, including the early return of a failed
    // ASSERT, so later tests can paint.
    struct SSeenAgain {
        ~SSeenAgain() { CWindowManager::Get().SetDesktopSeen(true); }
    } seenAgain;
    EXPECT_FALSE(CWindowManager::Get().IsDesktopSeen());

    RECT rc{10, 10, 20, 20};
    InvalidateRect(hWnd, &rc, FALSE);
    PostMessageW(hWnd, WM_USER, 0, 0);
    // The posted message shows that the queue itself still works and only the paint is held back.
    EXPECT_EQ(PeekAll(), (std::vector<UINT>{WM_USER})) << "no paint while nobody looks";
    EXPECT_EQ(GetQueueStatus(QS_PAINT), 0u) << "a pump that waits for QS_PAINT would spin";
    // Has a zero timeout and reports that nothing is pending, in agreement with GetQueueStatus. If
    // the two saw a paint that PeekMessageW withholds, a pump would wake again and again with
    // nothing to take.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    RECT rcUpdate;
    ASSERT_TRUE(GetUpdateRect(hWnd, &rcUpdate, FALSE)) << "the window keeps what became invalid";

    // A waiting thread is woken when the desktop is seen again (or finds it seen already).
    std::thread seer([] { CWindowManager::Get().SetDesktopSeen(true); });
    // Holds in either order: if the other thread has already run, the paint is pending when the
    // wait begins; otherwise the wait is ended by it.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_PAINT), static_cast<DWORD>(WAIT_OBJECT_0));
    seer.join();
    EXPECT_EQ(PeekAll(), (std::vector<UINT>{WM_PAINT}));
    EXPECT_FALSE(GetUpdateRect(hWnd, &rcUpdate, FALSE));
}

TEST_F(CMessageQueueTest, MsgWaitReturnsForTheQueueOrTimesOutOnTheClock)
{
    HWND hWnd = MakeWindow(WS_POPUP);
    PostMessageW(hWnd, WM_USER, 0, 0);
    // With no handles to wait for, the result for queue input is WAIT_OBJECT_0 + 0, that is 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), 0u);
    DrainQueue();
    // With the queue drained and a zero timeout, the call returns at once with WAIT_TIMEOUT, which
    // is 258.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(258));
}

} // namespace
