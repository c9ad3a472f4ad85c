#include "ui/render3d/DXRenderThread.h"

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr int kPresentWidth = 80;
constexpr int kPresentHeight = 48;

class CPresentHostWnd final : public VXWnd {};

class DXRenderThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kPresentWidth, kPresentHeight), VXWndRef()));
    }
    void TearDown() override
    {
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // A solid quad over the top half of the frame.
    static CDXTextureObject* AddTopHalf(CDXCore& core)
    {
        core.GetCamera()->SetMode(4);
        auto* pQuad = new CDXTextureObject(&core);
        pQuad->GetFarCorner().m_position = {float(kPresentWidth), float(kPresentHeight / 2), 0.0F};
        core.GetRoot()->AddChild(pQuad);
        return pQuad;
    }
    static void Fill(CDXTextureObject* pQuad, uint32_t nColour)
    {
        const std::vector<uint32_t> anPixels(16 * 16, nColour);
        ASSERT_EQ(1, pQuad->CopyPixels(anPixels.data(), 16, 16));
    }
    // What the copy leaves in a DC of the window's size, as 0x00RRGGBB; 0x123456 where it left
    // nothing.
    template <typename TCopy>
    static std::vector<uint32_t> Copied(TCopy copy)
    {
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kPresentWidth, kPresentHeight));
        GdiFlush();
        std::fill_n(dc.GetImage()->GetBits(), kPresentWidth * kPresentHeight, 0x123456U);
        EXPECT_TRUE(copy(dc.GetDC()));
        GdiFlush();
        std::vector<uint32_t> anPixels;
        for (int i = 0; i < kPresentWidth * kPresentHeight; ++i)
            anPixels.push_back(dc.GetImage()->GetBits()[i] & 0xFFFFFF);
        return anPixels;
    }
    static uint32_t PixelAt(const std::vector<uint32_t>& anPixels, int x, int y)
    {
        return anPixels[size_t(y * kPresentWidth + x)];
    }

    CPresentHostWnd m_host;
};

// Frames are read back on the render thread the right way up, with and without multisampling
// (only a single-sampled frame is turned over as it is resolved); the copy that does not wait
// shows the last frame read back.
TEST_F(DXRenderThreadTest, FramesAreReadBackOnTheRenderThreadTheRightWayUp)
{
    for (int nSamples : {0, 4}) {
        SCOPED_TRACE(nSamples);
        CDXCore core;
        core.SetAntiAliasingLevel(nSamples);
        core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, core.Initialize(m_host.GetHwnd())) << core.GetLastErrorText().ToUtf8();
        CDXTextureObject* pQuad = AddTopHalf(core);
        Fill(pQuad, 0xFFFF0000);
        Copied([&](HDC hdc) { return !core.CopyPresentedFrameTo(hdc, 0, 0); });
        ASSERT_EQ(1, core.Render());
        std::vector<uint32_t> anFrame = Copied([&](HDC hdc) { return core.CopyFrameTo(hdc, 0, 0); });
        EXPECT_EQ(1U, core.GetPresentedFrameCount());
        EXPECT_EQ(0xFF0000U, PixelAt(anFrame, 40, 4)) << "the quad at the top";
        EXPECT_EQ(0xFF0000U, PixelAt(anFrame, 2, kPresentHeight / 2 - 2));
        EXPECT_EQ(0U, PixelAt(anFrame, 40, kPresentHeight - 4)) << "black below";

        Fill(pQuad, 0xFF00FF00);
        ASSERT_EQ(1, core.Render());
        core.WaitForPresent();
        EXPECT_EQ(2U, core.GetPresentedFrameCount());
        anFrame = Copied([&](HDC hdc) { return core.CopyPresentedFrameTo(hdc, 0, 0); });
        EXPECT_EQ(0x00FF00U, PixelAt(anFrame, 40, 4)) << "the newer frame";
    }
}

// A resize makes the frames' buffers anew and a new scene ends the thread, also with a frame
// handed over; the next frames have the new size.
TEST_F(DXRenderThreadTest, ResizesAndSceneChangesBetweenFramesKeepFramesWhole)
{
    CDXCore core;
    core.SetAntiAliasingLevel(0);
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    Fill(AddTopHalf(core), 0xFF0000FF);
    ASSERT_EQ(1, core.Render());
    ASSERT_EQ(1, core.Resize(-1, kPresentHeight / 2));
    ASSERT_EQ(1, core.Render());
    std::vector<uint32_t> anFrame = Copied([&](HDC hdc) { return core.CopyFrameTo(hdc, 0, 0); });
    EXPECT_EQ(0x0000FFU, PixelAt(anFrame, 40, 2));
    EXPECT_EQ(0x123456U, PixelAt(anFrame, 40, kPresentHeight - 2)) << "the frame is half as high";

    ASSERT_EQ(1, core.Render());
    ASSERT_EQ(1, core.SetScene(kDXBackgroundScene));
    ASSERT_EQ(1, core.Resize(-1, kPresentHeight));
    ASSERT_EQ(1, core.Render());
    anFrame = Copied([&](HDC hdc) { return core.CopyFrameTo(hdc, 0, 0); });
    EXPECT_EQ(0U, PixelAt(anFrame, 40, 2)) << "the new scene is empty";
    EXPECT_EQ(0U, PixelAt(anFrame, 40, kPresentHeight - 2));
    core.Terminate();
}

} // namespace
