#include "ui/main/playerbar/DisplayVisualizationThread.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/ipc/SharedMemoryName.h"
#include "ui/framework/Wnd.h"

namespace {

constexpr int kBarWidth = 200;
constexpr int kBarHeight = 40;
constexpr uint32_t kBackground = 0xFF0A141E;
const VXRect kLeft(0, 4, 80, 36);
const VXRect kRight(120, 4, 200, 36);

class CBarWnd final : public VXWnd {};

// The engine's side: a block of zone 0 with a tone in the left channel and silence in the right.
class CTestVisualizationBlock {
public:
    bool Create()
    {
        return m_mapping.Map(GetUserSharedMemoryName(GetVisualizationBlockName(int(GetCurrentProcessId()), 0)),
                             kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate);
    }
    ~CTestVisualizationBlock() { m_mapping.Unmap(true); }
    void Write(double dAmplitude = 60)
    {
        std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes, 0);
        for (int i = 0; i < kVisualizationSamples; ++i)
            anWaveforms[i] = int8_t(dAmplitude * std::sin(2 * std::numbers::pi * 40 * i / kVisualizationSamples));
        WriteVisualizationBlock(m_mapping.GetView(), anWaveforms.data(), 0, GetTickCount());
    }

private:
    CSharedMemoryMapping m_mapping;
};

class DisplayVisualizationThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_bar, 0, u"Halvora Visualization Test", u"bar", WS_POPUP | WS_VISIBLE, 0, nullptr,
                                  true, true, VXRect(0, 0, kBarWidth, kBarHeight), VXWndRef()));
        ASSERT_TRUE(m_paintBuffer.CreateForSize(kBarWidth, kBarHeight));
        GdiFlush();
        std::fill_n(m_paintBuffer.GetImage()->GetBits(), kBarWidth * kBarHeight, kBackground);
        ASSERT_TRUE(m_block.Create());
        Pump();
        ValidateRect(m_bar.GetHwnd(), nullptr);
    }
    void TearDown() override
    {
        m_bar.Destroy();
        Pump();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // Runs the posted tasks; a paint would take the repaint the test looks for.
    static void Pump()
    {
        MSG msg;
        for (int nGuard = 0; nGuard < 1000 && (PeekMessageW(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
                                               PeekMessageW(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE));
             ++nGuard)
            DispatchMessageW(&msg);
    }
    // The repaint asked for so far, then none.
    VXRect TakeUpdateRect()
    {
        Pump();
        RECT rc{};
        GetUpdateRect(m_bar.GetHwnd(), &rc, FALSE);
        ValidateRect(m_bar.GetHwnd(), nullptr);
        return VXRect(rc);
    }
    bool WaitForUpdate()
    {
        return WaitUntil([&] {
            Pump();
            RECT rc{};
            return GetUpdateRect(m_bar.GetHwnd(), &rc, FALSE) != FALSE;
        });
    }
    static bool RectHasPixel(VXDrawContext& dc, const VXRect& rc, uint32_t nPixel)
    {
        GdiFlush();
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (dc.GetImage()->GetBits()[y * kBarWidth + x] == nPixel)
                    return true;
        return false;
    }

    // New samples, and the thread's next frame drawn from them (put on the window, when it
    // put one, before it counts).
    void DrawNextFrame(const CDisplayVisualizationThread& thread, double dAmplitude)
    {
        const int nDrawn = thread.GetFramesDrawn();
        Clock().Advance(kVisualizationActiveWaitMs);
        m_block.Write(dAmplitude);
        Clock().Advance(kVisualizationIdleWaitMs);
        // A thread held up past those steps waits from the later time: the clock goes on, a few
        // steps at most, so that the samples stay fresh.
        int nSteps = 0;
        ASSERT_TRUE(WaitUntil([&] {
            if (nSteps++ < 40)
                Clock().Advance(5);
            return thread.GetFramesDrawn() > nDrawn;
        }));
    }

    // The analysers' pixels on the window unlike those a repaint of the bar copies in now; -1
    // when no repaint could be made.
    static int AnalyserPixelsUnlikeARepaint(HDC hdc, CDisplayVisualizationThread& thread)
    {
        VXDrawContext dc;
        if (!dc.Prepare(kBarWidth, kBarHeight))
            return -1;
        thread.Paint(dc);
        GdiFlush();
        int nDiffering = 0;
        for (const VXRect& rc : {kLeft, kRight})
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    nDiffering += GetPixel(hdc, x, y) != ColorRefFromArgb(dc.GetImage()->GetBits()[y * kBarWidth + x]);
        return nDiffering;
    }

    CBarWnd m_bar;
    COffscreenImage m_paintBuffer;
    CTestVisualizationBlock m_block;
};

// Fresh data draws the tone's channel and leaves the silent one's background; once the data is
// older than 5000 ms the drawing stops, the bar is repainted once, and the thread idles in
// 250 ms steps. Its stop needs no time to pass.
TEST_F(DisplayVisualizationThreadTest, DrawsFreshDataAndRepaintsTheBarOnceWhenItGoesStale)
{
    m_block.Write();
    CDisplayVisualizationThread thread(m_bar.GetHwnd(), 0, m_paintBuffer, kLeft, kRight);
    ASSERT_TRUE(WaitUntil([&] { return thread.IsActive(); }));
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_EQ(VXRect(0, 0, kBarWidth, kBarHeight), TakeUpdateRect()) << "the whole bar, once it starts";

    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(kBarWidth, kBarHeight));
    thread.Paint(dc);
    EXPECT_TRUE(RectHasPixel(dc, kLeft, 0xFFFFFFFF)) << "the tone's bars, in the default colour";
    EXPECT_TRUE(RectHasPixel(dc, kLeft, kBackground));
    EXPECT_FALSE(RectHasPixel(dc, kRight, 0xFFFFFFFF)) << "silence draws no bars";
    EXPECT_TRUE(RectHasPixel(dc, kRight, kBackground));
    EXPECT_TRUE(thread.HitTest(VXPoint(0, 4)));
    EXPECT_FALSE(thread.HitTest(VXPoint(80, 10))) << "right edge outside";

    Clock().Advance(kVisualizationStaleMs + 1);
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsActive() && thread.GetIdleTime() == 250; }));
    ASSERT_TRUE(WaitForUpdate());
    EXPECT_EQ(VXRect(0, 0, kBarWidth, kBarHeight), TakeUpdateRect()) << "repainted without the analysers";
    Clock().Advance(kVisualizationIdleWaitMs);
    ASSERT_TRUE(WaitUntil([&] { return thread.GetIdleTime() == 500; }));
    EXPECT_TRUE(TakeUpdateRect().IsRectEmpty()) << "only once";

    VXDrawContext after;
    ASSERT_TRUE(after.Prepare(kBarWidth, kBarHeight));
    thread.Paint(after);
    EXPECT_FALSE(RectHasPixel(after, kLeft, 0xFFFFFFFF)) << "an idle thread paints nothing";
    EXPECT_TRUE(thread.Stop(kVisualizationStopTimeoutMs));
}

// A frame drawn from new samples that leaves the analysers' pixels as they were puts nothing on
// the window; one that changes them is put there.
TEST_F(DisplayVisualizationThreadTest, PresentsOnlyFramesWhosePixelsChanged)
{
    m_block.Write();
    CDisplayVisualizationThread thread(m_bar.GetHwnd(), 0, m_paintBuffer, kLeft, kRight);
    ASSERT_TRUE(WaitForUpdate());
    TakeUpdateRect();
    const COLORREF crMark = RGB(1, 2, 3);
    HDC hdc = GetDC(m_bar.GetHwnd());
    ASSERT_NE(nullptr, hdc);
    HBRUSH hMark = CreateSolidBrush(crMark);
    const RECT rcBar{0, 0, kBarWidth, kBarHeight};
    const auto NextFrame = [&](double dAmplitude) {
        FillRect(hdc, &rcBar, hMark);
        DrawNextFrame(thread, dAmplitude);
    };

    NextFrame(60);
    Pump();
    EXPECT_EQ(crMark, GetPixel(hdc, kLeft.left + 1, kLeft.top)) << "the same bars again: nothing presented";
    EXPECT_EQ(crMark, GetPixel(hdc, kRight.left, kRight.top));

    NextFrame(120);
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        return GetPixel(hdc, kRight.left, kRight.top) != crMark;
    })) << "louder bars are presented, both analysers with them";
    const COLORREF crBackground = RGB(0x0A, 0x14, 0x1E);
    EXPECT_EQ(crBackground, GetPixel(hdc, kRight.left, kRight.top));
    EXPECT_EQ(crBackground, GetPixel(hdc, kLeft.left + 1, kLeft.top));
    EXPECT_EQ(crMark, GetPixel(hdc, kLeft.right, kLeft.top)) << "nothing between them";
    EXPECT_TRUE(TakeUpdateRect().IsRectEmpty()) << "no repaint of the bar";
    DeleteObject(hMark);
    ReleaseDC(m_bar.GetHwnd(), hdc);
    EXPECT_TRUE(thread.Stop(kVisualizationStopTimeoutMs));
}

// A frame reaches the bar's window from the analysers' thread itself: the UI thread runs
// nothing for it (no task, no paint), and the window shows what a repaint of the bar would.
TEST_F(DisplayVisualizationThreadTest, FramesReachTheWindowWithoutTheUiThread)
{
    m_block.Write();
    CDisplayVisualizationThread thread(m_bar.GetHwnd(), 0, m_paintBuffer, kLeft, kRight);
    ASSERT_TRUE(WaitForUpdate());
    TakeUpdateRect();
    HDC hdc = GetDC(m_bar.GetHwnd());
    ASSERT_NE(nullptr, hdc);
    const RECT rcBar{0, 0, kBarWidth, kBarHeight};
    FillRect(hdc, &rcBar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    DrawNextFrame(thread, 120);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "nothing for the UI thread to run";
    EXPECT_EQ(0, AnalyserPixelsUnlikeARepaint(hdc, thread))
        << "the window's analysers are the frame a repaint copies in";
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(hdc, kLeft.right, kLeft.top)) << "nothing between them";
    ReleaseDC(m_bar.GetHwnd(), hdc);
    EXPECT_TRUE(thread.Stop(kVisualizationStopTimeoutMs));
}

// A repaint of the bar copies the frames of silence, the thread puts a tone's bars on the window,
// then the repaint's pixels reach it: once the repaint is done, the window shows the bars, though
// the steady tone draws no new ones.
TEST_F(DisplayVisualizationThreadTest, AFramePutWhileTheBarRepaintsIsNotLeftUnderTheRepaint)
{
    m_block.Write(0);
    CDisplayVisualizationThread thread(m_bar.GetHwnd(), 0, m_paintBuffer, kLeft, kRight);
    ASSERT_TRUE(WaitForUpdate());
    TakeUpdateRect();
    VXDrawContext repaint;
    ASSERT_TRUE(repaint.Prepare(kBarWidth, kBarHeight));
    thread.Paint(repaint);
    DrawNextFrame(thread, 120);
    HDC hdc = GetDC(m_bar.GetHwnd());
    ASSERT_NE(nullptr, hdc);
    repaint.CopyToDC(hdc, VXRect(0, 0, kBarWidth, kBarHeight));
    Pump();

    EXPECT_EQ(0, AnalyserPixelsUnlikeARepaint(hdc, thread)) << "the tone's bars, not the repaint's silence";
    ReleaseDC(m_bar.GetHwnd(), hdc);
    EXPECT_TRUE(thread.Stop(kVisualizationStopTimeoutMs));
}

// A hidden bar, or no data at all, keeps the thread idle whatever the data.
TEST_F(DisplayVisualizationThreadTest, StaysIdleWhileHiddenOrWithoutData)
{
    CDisplayVisualizationThread thread(m_bar.GetHwnd(), 1, m_paintBuffer, kLeft, kRight);
    ASSERT_TRUE(WaitUntil([&] { return thread.GetIdleTime() == 250; })) << "zone 1 publishes nothing";
    thread.SetVisible(false);
    thread.SetZone(0);
    m_block.Write();
    Clock().Advance(kVisualizationIdleWaitMs);
    ASSERT_TRUE(WaitUntil([&] { return thread.GetIdleTime() == 500; }));
    EXPECT_FALSE(thread.IsActive());
    EXPECT_TRUE(TakeUpdateRect().IsRectEmpty());

    thread.SetVisible(true);
    m_block.Write();
    Clock().Advance(kVisualizationIdleWaitMs);
    ASSERT_TRUE(WaitUntil([&] { return thread.IsActive(); })) << "shown again, it draws";
    EXPECT_TRUE(thread.Stop(kVisualizationStopTimeoutMs));
}

} // namespace
