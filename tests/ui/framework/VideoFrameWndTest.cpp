// A playing zone's video in a window: the window takes each new picture its
// source hands over (rows with or without padding), shows it fitted with black bars, and goes
// black when the pictures stop; made disabled, it lets the pointer through to the window below.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/framework/VideoFrameWnd.h"

namespace {

constexpr COLORREF kVideoWndGreen = RGB(32, 208, 64);
constexpr COLORREF kVideoWndMagenta = RGB(208, 32, 192);

// A picture of one colour as the engine hands it over: BGRx rows nStride bytes apart.
struct SVideoWndPicture final : SEngineVideoFrame {
    // Holds the memory that pPixels points into, so the pixels live as long as the shared picture
    // does.
    std::vector<uint8_t> aBytes;
};

std::shared_ptr<const SEngineVideoFrame> VideoWndPicture(COLORREF cr, int nWidth, int nHeight, int nStride,
                                                         uint64_t nSerial)
{
    auto spPicture = std::make_shared<SVideoWndPicture>();
    // Padding keeps the value 0x55, a grey unlike either test colour, so reading it as pixels
    // would show.
    spPicture->aBytes.assign(size_t(nStride) * size_t(nHeight), 0x55);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            uint8_t* p = spPicture->aBytes.data() + size_t(y) * size_t(nStride) + size_t(x) * 4;
            // COLORREF keeps red in its lowest byte while the picture wants blue first, so the
            // channels are written one by one instead of copying the value whole.
            p[0] = GetBValue(cr);
            p[1] = GetGValue(cr);
            p[2] = GetRValue(cr);
            p[3] = 0; // not read
        }
    spPicture->nWidth = nWidth;
    spPicture->nHeight = nHeight;
    spPicture->nStride = nStride;
    spPicture->pPixels = spPicture->aBytes.data();
    spPicture->nSerial = nSerial;
    return spPicture;
}

class CVideoWndHost final : public VXWnd {};

class VideoFrameWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Video Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, 640, 360), VXWndRef()));
        // The source reads m_spPicture at each call, so a test changes what the window is offered
        // just by assigning the member.
        m_spVideo = MakeVXWnd<CVideoFrameWnd>([this] { return m_spPicture; });
        ASSERT_TRUE(m_spVideo->Create(VXWndRef::FromHwnd(m_host.GetHwnd()), WS_DISABLED));
        ASSERT_TRUE(m_image.SetSize(200, 100));
    }
    // The video window goes before the host it is a child of, and the UI thread is detached only
    // once both windows are gone.
    void TearDown() override
    {
        (void)m_spVideo->Destroy();
        m_spVideo.reset();
        m_host.Destroy();
        DetachUiThread();
        CKitTest::TearDown();
    }
    // Draws into a 200 by 100 memory image and reads one pixel back, so the result does not depend
    // on what is on the screen.
    COLORREF DrawnAt(int x, int y)
    {
        m_spVideo->Draw(m_image.GetDC(), RECT{0, 0, 200, 100});
        return GetPixel(m_image.GetDC(), x, y);
    }

    CVideoWndHost m_host;
    VXWndPtr<CVideoFrameWnd> m_spVideo;
    std::shared_ptr<const SEngineVideoFrame> m_spPicture;
    VXPaintImage m_image;
};

TEST_F(VideoFrameWndTest, EachNewPictureIsTakenOnceAndShownFittedBetweenBlackBars)
{
    m_spVideo->Place(VXRect(20, 30, 220, 130));
    EXPECT_TRUE(::IsWindowVisible(m_spVideo->GetHwnd()));
    RECT rcWindow{};
    ::GetWindowRect(m_spVideo->GetHwnd(), &rcWindow);
    EXPECT_EQ(200, rcWindow.right - rcWindow.left);
    EXPECT_EQ(100, rcWindow.bottom - rcWindow.top);
    // WindowFromPoint passes over disabled windows, so the WS_DISABLED given at creation is what
    // makes the host the answer here.
    EXPECT_EQ(m_host.GetHwnd(), ::WindowFromPoint(POINT{rcWindow.left + 50, rcWindow.top + 50}))
        << "the pointer goes through to the window below";
    EXPECT_EQ(RGB(0, 0, 0), DrawnAt(100, 50)) << "black before the first picture";

    // A 4:3 picture in a 2:1 window: 133 pixels wide in the middle, bars of 33 beside it.
    m_spPicture = VideoWndPicture(kVideoWndGreen, 64, 48, 64 * 4, 1);
    EXPECT_TRUE(m_spVideo->TakePicture());
    EXPECT_FALSE(m_spVideo->TakePicture()) << "the same picture again";
    EXPECT_EQ(1U, m_spVideo->GetShownSerial());
    EXPECT_EQ(kVideoWndGreen, DrawnAt(100, 50));
    // The picture spans x from about 33 to 166 (100 * 64 / 48 = 133 wide), so x 40 is just inside
    // its left edge, while 20 and 180 below fall in the bars. Being coloured at y 5 shows that it
    // fills the height.
    EXPECT_EQ(kVideoWndGreen, DrawnAt(40, 5));
    EXPECT_EQ(RGB(0, 0, 0), DrawnAt(20, 50));
    EXPECT_EQ(RGB(0, 0, 0), DrawnAt(180, 50));

    // Rows with padding after them, as a decoder may give them.
    m_spPicture = VideoWndPicture(kVideoWndMagenta, 30, 20, 30 * 4 + 8, 2);
    EXPECT_TRUE(m_spVideo->TakePicture());
    EXPECT_EQ(kVideoWndMagenta, DrawnAt(100, 50));
    // y 95 falls in the last of the 20 source rows (95 * 20 / 100 = 19). Ignoring the 8 bytes of
    // padding would put the read 152 bytes off by then.
    EXPECT_EQ(kVideoWndMagenta, DrawnAt(100, 95));

    m_spPicture.reset();
    // Losing the picture counts as a change, so the call returns true and the serial falls back to
    // 0.
    EXPECT_TRUE(m_spVideo->TakePicture());
    EXPECT_EQ(0U, m_spVideo->GetShownSerial());
    EXPECT_EQ(RGB(0, 0, 0), DrawnAt(100, 50)) << "black once the pictures stop";

    // An empty rectangle hides the window.
    m_spVideo->Place(VXRect());
    EXPECT_FALSE(::IsWindowVisible(m_spVideo->GetHwnd()));
}

TEST_F(VideoFrameWndTest, ItsTimerSleepsWhileHiddenOrWithoutAPictureAndFollowsThePicturesWhenShown)
{
    MSG msg;
    // Moves the test clock one tick on and looks for a timer message without removing it, so a due
    // tick is still in place for the next Pump to deliver.
    const auto fnTickDue = [&] {
        Clock().Advance(kVideoFrameTickMs);
        return PeekMessageW(&msg, m_spVideo->GetHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    };
    m_spPicture = VideoWndPicture(kVideoWndGreen, 64, 48, 64 * 4, 1);
    // The timer is already running after creation. The tick that Pump delivers finds the window
    // hidden, and no further one comes.
    ASSERT_TRUE(fnTickDue());
    Pump();
    EXPECT_FALSE(fnTickDue()) << "hidden, it has nothing to show";
    EXPECT_EQ(0U, m_spVideo->GetShownSerial());

    m_spVideo->Place(VXRect(0, 0, 200, 100));
    // Placing the window takes the waiting picture at once, before any tick is pumped.
    EXPECT_EQ(1U, m_spVideo->GetShownSerial());
    Pump();
    m_spPicture = VideoWndPicture(kVideoWndMagenta, 64, 48, 64 * 4, 2);
    ASSERT_TRUE(fnTickDue()) << "shown with a picture, it looks for the next";
    Pump();
    EXPECT_EQ(2U, m_spVideo->GetShownSerial());
    // This tick finds the same picture, and the timer keeps running; Pump clears the message so
    // that it cannot be mistaken for a later one.
    EXPECT_TRUE(fnTickDue());
    Pump();

    m_spPicture.reset();
    ASSERT_TRUE(fnTickDue());
    Pump();
    EXPECT_FALSE(m_spVideo->HasPicture());
    EXPECT_FALSE(fnTickDue()) << "the pictures stopped: it waits for the next message";
    ::PostMessageW(m_host.GetHwnd(), WM_NULL, 0, 0);
    // WM_NULL asks for nothing and goes to the host, not to the video window, so it is the pumping
    // of a message that restarts the timer.
    Pump();
    EXPECT_TRUE(fnTickDue()) << "a message wakes it";
}

} // namespace
