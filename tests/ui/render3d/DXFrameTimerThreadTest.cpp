#include "ui/render3d/DXFrameTimerThread.h"

#include <chrono>
#include <thread>

#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "ui/framework/Wnd.h"

namespace {

class CTimedWnd final : public VXWnd {};

// A rate of 1 or less paces one frame a second; a fast rate still sleeps 10 ms a frame.
TEST(DXFrameTimerThreadTest, PeriodsAndSleeps)
{
    struct SCase {
        float fRate;
        DWORD dwElapsed;
        DWORD dwInterval;
        DWORD dwSleep;
    };
    for (const SCase& test : {SCase{0.5F, 0, 1000, 1000}, SCase{0.0F, 200, 1000, 800}, SCase{500.0F, 0, 2, 10},
                              SCase{30.0F, 5, 33, 28}, SCase{60.0F, 40, 16, 10}}) {
        EXPECT_EQ(test.dwInterval, CDXFrameTimerThread::GetInterval(test.fRate)) << test.fRate;
        EXPECT_EQ(test.dwSleep, CDXFrameTimerThread::GetSleep(test.fRate, test.dwElapsed)) << test.fRate;
    }
}

using DXFrameTimerThreadWindowTest = CHalvoraTest;

// Whether the window was asked to repaint once the UI thread has run what was posted to it.
bool HasPendingRepaint(HWND hWnd)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE))
        DispatchMessageW(&msg);
    RECT rc{};
    return GetUpdateRect(hWnd, &rc, FALSE) != FALSE;
}

// The thread has the window repainted from the UI thread and stops at once while it waits for
// the frame.
TEST_F(DXFrameTimerThreadWindowTest, RepaintsTheWindowAndStopsWhileWaiting)
{
    ASSERT_TRUE(AttachUiThread());
    CTimedWnd wnd;
    ASSERT_TRUE(VXWnd::Create(&wnd, 0, u"Halvora Frame Timer Test", u"timed", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                              true, VXRect(0, 0, 40, 30), VXWndRef()));
    UpdateWindow(wnd.GetHwnd());
    {
        CDXFrameTimerThread timer;
        timer.SetFrameRate(60.0F);
        timer.SetWindow(wnd.GetHwnd());
        timer.SetWaitForFrameDone(true);
        ASSERT_TRUE(timer.Start());
        EXPECT_TRUE(WaitUntil([&] { return HasPendingRepaint(wnd.GetHwnd()); }));
        timer.FrameDone();
        EXPECT_TRUE(timer.Stop(1000));
    }
    wnd.Destroy();
    DetachUiThread();
}

// On demand the first frame comes at once, and the next only once it is asked for.
TEST_F(DXFrameTimerThreadWindowTest, OnDemandRepaintsOnlyWhatIsAskedFor)
{
    ASSERT_TRUE(AttachUiThread());
    CTimedWnd wnd;
    ASSERT_TRUE(VXWnd::Create(&wnd, 0, u"Halvora Frame Timer Test", u"timed", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                              true, VXRect(0, 0, 40, 30), VXWndRef()));
    UpdateWindow(wnd.GetHwnd());
    {
        CDXFrameTimerThread timer;
        timer.SetFrameRate(60.0F);
        timer.SetWindow(wnd.GetHwnd());
        timer.SetWaitForFrameDone(true);
        timer.SetOnDemand(true);
        ASSERT_TRUE(timer.Start());
        EXPECT_TRUE(WaitUntil([&] { return HasPendingRepaint(wnd.GetHwnd()); })) << "the first frame";
        ValidateRect(wnd.GetHwnd(), nullptr);
        timer.FrameDone();
        // Ten periods at 60 frames a second.
        bool bRepainted = false;
        for (int i = 0; i < 10 && !bRepainted; ++i) {
            Clock().Advance(17);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bRepainted = HasPendingRepaint(wnd.GetHwnd());
        }
        EXPECT_FALSE(bRepainted) << "a frame no one asked for";
        timer.RequestFrame();
        EXPECT_TRUE(WaitUntil([&] {
            Clock().Advance(17);
            return HasPendingRepaint(wnd.GetHwnd());
        })) << "the frame asked for";
        timer.FrameDone();
        EXPECT_TRUE(timer.Stop(1000)) << "a stop ends the wait for a request";
    }
    wnd.Destroy();
    DetachUiThread();
}

} // namespace
