// Timers that sleep while their work is empty: a sleeper is set again with its own interval
// when the thread takes its next message, and another sleeper's tick is no such message, so
// two sleepers never keep each other awake.

#include "system/window/SleepingTimer.h"

#include <map>

#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/window/MessagePump.h"

namespace {

constexpr const char16_t* kSleepClass = u"HvSleepingTimerTest";
constexpr UINT_PTR kSleepTimer = 7;
constexpr UINT kShortMs = 15;
constexpr UINT kLongMs = 500;
constexpr UINT kNews = WM_APP + 1;

std::map<HWND, int>& Ticks()
{
    static std::map<HWND, int> s_ticks;
    return s_ticks;
}

// Each tick finds nothing to do and sleeps.
LRESULT SleeperProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_TIMER && wParam == kSleepTimer) {
        ++Ticks()[hWnd];
        EXPECT_TRUE(SleepTimerUntilNextMessage(hWnd, kSleepTimer, GetWindowLongPtrW(hWnd, GWLP_USERDATA)));
        return 0;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class SleepingTimerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = SleeperProc;
        wc.lpszClassName = kSleepClass;
        RegisterClassW(&wc);
        Ticks().clear();
        m_hShort = MakeSleeper(kShortMs);
        m_hLong = MakeSleeper(kLongMs);
    }
    void TearDown() override
    {
        for (HWND hWnd : {m_hShort, m_hLong}) {
            (void)ForgetSleepingTimer(hWnd, kSleepTimer);
            DestroyWindow(hWnd);
        }
        PumpWindowMessages();
        UnregisterClassW(kSleepClass, nullptr);
        CHalvoraTest::TearDown();
    }
    HWND MakeSleeper(UINT nElapse)
    {
        const HWND hWnd = CreateWindowExW(0, kSleepClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr);
        EXPECT_NE(hWnd, nullptr);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, LONG_PTR(nElapse));
        SetTimer(hWnd, kSleepTimer, nElapse, nullptr);
        return hWnd;
    }
    // Lets the time pass in steps of the short interval, dispatching what comes due.
    void RunFor(UINT nMs)
    {
        for (UINT n = 0; n < nMs; n += kShortMs) {
            Clock().Advance(kShortMs);
            PumpWindowMessages();
        }
    }

    HWND m_hShort = nullptr;
    HWND m_hLong = nullptr;
};

TEST_F(SleepingTimerTest, SleepersWaitForTheNextMessageNotForEachOthersTicks)
{
    RunFor(kLongMs);
    EXPECT_EQ(1, Ticks()[m_hShort]);
    EXPECT_EQ(1, Ticks()[m_hLong]);
    RunFor(10 * kLongMs);
    EXPECT_EQ(1, Ticks()[m_hShort]) << "woken by the other's tick";
    EXPECT_EQ(1, Ticks()[m_hLong]) << "woken by the other's tick";

    // News comes as a message: both tick again, each after its own interval.
    PostMessageW(m_hShort, kNews, 0, 0);
    RunFor(2 * kShortMs);
    EXPECT_EQ(2, Ticks()[m_hShort]);
    EXPECT_EQ(1, Ticks()[m_hLong]);
    RunFor(kLongMs);
    EXPECT_EQ(2, Ticks()[m_hLong]);
    RunFor(10 * kLongMs);
    EXPECT_EQ(2, Ticks()[m_hShort]);
    EXPECT_EQ(2, Ticks()[m_hLong]);
}

TEST_F(SleepingTimerTest, AWokenTimerRunsAtOnceAndAForgottenOneNoMore)
{
    RunFor(kLongMs);
    EXPECT_TRUE(WakeSleepingTimer(m_hShort, kSleepTimer));
    EXPECT_FALSE(WakeSleepingTimer(m_hShort, kSleepTimer)) << "awake already";
    EXPECT_TRUE(ForgetSleepingTimer(m_hLong, kSleepTimer));
    RunFor(kShortMs);
    EXPECT_EQ(2, Ticks()[m_hShort]);
    PostMessageW(m_hShort, kNews, 0, 0);
    RunFor(10 * kLongMs);
    EXPECT_EQ(3, Ticks()[m_hShort]);
    EXPECT_EQ(1, Ticks()[m_hLong]) << "a forgotten timer is not set again";
}

} // namespace
