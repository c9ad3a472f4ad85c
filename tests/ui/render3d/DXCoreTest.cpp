#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMotion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/Clock.h"
#include "core/Stopwatch.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/render3d/RenderDevice.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXRenderWnd.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

class CHostWnd final : public VXWnd {};

class DXCoreTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kWidth, kHeight), VXWndRef()));
    }
    void TearDown() override
    {
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The pixels a draw into a DC of the window's size leaves.
    template <typename TDraw>
    static std::vector<uint32_t> Drawn(TDraw draw)
    {
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kWidth, kHeight));
        draw(dc.GetDC());
        GdiFlush();
        return std::vector<uint32_t>(dc.GetImage()->GetBits(), dc.GetImage()->GetBits() + kWidth * kHeight);
    }

    CHostWnd m_host;
};

// The index is clamped and kept before the engine starts, which then builds it.
TEST_F(DXCoreTest, TheSceneIndexIsClampedAndBuiltByInitialize)
{
    CDXCore core;
    struct SCase {
        int nAsked;
        int nStored;
    };
    for (const SCase& test : {SCase{-5, 0}, SCase{99, 14}, SCase{15, 14}, SCase{7, 7}}) {
        EXPECT_EQ(0, core.SetScene(test.nAsked));
        EXPECT_EQ(test.nStored, core.GetSceneIndex());
    }
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd())) << core.GetLastErrorText().ToUtf8();
    EXPECT_EQ(u"success", core.GetLastErrorText());
    EXPECT_EQ(7, core.GetSceneIndex());
    EXPECT_EQ(1, core.SetScene(99));
    EXPECT_EQ(14, core.GetSceneIndex());
    EXPECT_EQ(1, core.Terminate());
    EXPECT_FALSE(core.IsInitialized());
    EXPECT_EQ(0, core.Render());
}

// Levels of 1 or less are none; others halve until the device has them.
TEST_F(DXCoreTest, AntiAliasingFallsToALevelTheDeviceHas)
{
    CDXCore core;
    EXPECT_EQ(12, core.SetAntiAliasing(12)) << "without a device the level stays";
    EXPECT_EQ(16, core.SetAntiAliasing(40));
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    CRenderDevice& device = *core.GetDevice();
    const auto Expected = [&](int nLevel) {
        while (nLevel >= 2 && !device.SupportsSamples(nLevel))
            nLevel /= 2;
        return nLevel < 2 ? 0 : nLevel;
    };
    EXPECT_EQ(0, core.SetAntiAliasing(1));
    EXPECT_EQ(0, core.SetAntiAliasing(-3));
    for (int nLevel : {2, 4, 12, 16}) {
        EXPECT_EQ(Expected(nLevel), core.SetAntiAliasing(nLevel)) << nLevel;
        if (core.SetAntiAliasing(nLevel) != 0)
            EXPECT_TRUE(device.SupportsSamples(core.SetAntiAliasing(nLevel)));
    }
    EXPECT_EQ(Expected(16), core.GetAntiAliasing()) << "the default 16 as the device has it";
    EXPECT_EQ(core.GetAntiAliasing(), device.GetSamples());
}

// A frame clears to black and reads back into the window's pixels; a zero size is refused and
// a dimension of -1 kept.
TEST_F(DXCoreTest, AFrameIsClearedAndReadBackAtTheWindowsSize)
{
    CDXCore core;
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    EXPECT_EQ(kWidth, core.GetDevice()->GetWidth());
    EXPECT_NEAR(1.5F, core.GetAspectRatio(), 1e-6);
    ASSERT_EQ(1, core.Render());
    const std::vector<uint32_t> anFrame = Drawn([&](HDC hdc) { EXPECT_TRUE(core.CopyFrameTo(hdc, 0, 0)); });
    EXPECT_EQ(std::vector<uint32_t>(anFrame.size(), 0xFF000000), anFrame);

    EXPECT_EQ(0, core.Resize(0, 600));
    EXPECT_EQ(kWidth, core.GetDevice()->GetWidth()) << "left as it was";
    EXPECT_EQ(1, core.Resize(-1, 32));
    EXPECT_EQ(kWidth, core.GetDevice()->GetWidth());
    EXPECT_EQ(32, core.GetDevice()->GetHeight());
    EXPECT_NEAR(3.0F, core.GetAspectRatio(), 1e-6);
}

// Elapsed time follows the speed factor and stops at 500 ms after a stall; the frame rate runs
// over ten frames and stays 0 while they share a tick.
TEST_F(DXCoreTest, FrameTimingCapsStallsAndGuardsAZeroSpan)
{
    CDXCore core;
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(1, core.Render());
    EXPECT_EQ(0.0F, core.GetFramesPerSecond()) << "ten frames in one tick";
    Clock().Advance(3000);
    ASSERT_EQ(1, core.Render());
    EXPECT_EQ(500.0F, core.GetLastElapsedMs());
    core.SetSpeedFactor(2.0F);
    Clock().Advance(100);
    ASSERT_EQ(1, core.Render());
    EXPECT_NEAR(200.0F, core.GetLastElapsedMs(), 0.01);
    core.ResetStatistics();
    for (int i = 0; i < 10; ++i) {
        Clock().Advance(10);
        ASSERT_EQ(1, core.Render());
    }
    EXPECT_NEAR(10000.0F / 90.0F, core.GetFramesPerSecond(), 0.01);
    EXPECT_EQ(1, core.CycleStatistics());
    EXPECT_EQ(2, core.CycleStatistics());
    EXPECT_EQ(3, core.CycleStatistics());
    EXPECT_EQ(0, core.CycleStatistics());
}

// A hidden window, or one that covers the frame with its own picture, moves the scene on but
// draws nothing; uncovered, the next frame is drawn again.
TEST_F(DXCoreTest, AHiddenOrCoveredWindowDrawsNothing)
{
    CDXCore core;
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    core.SetFrameCovered(true);
    Clock().Advance(40);
    EXPECT_EQ(1, core.Render());
    EXPECT_EQ(40.0F, core.GetLastElapsedMs()) << "the scene moved on";
    Drawn([&](HDC hdc) { EXPECT_FALSE(core.CopyFrameTo(hdc, 0, 0)) << "a covered frame was made"; });
    core.SetFrameCovered(false);
    ShowWindow(m_host.GetHwnd(), SW_HIDE);
    EXPECT_EQ(1, core.Render());
    Drawn([&](HDC hdc) { EXPECT_FALSE(core.CopyFrameTo(hdc, 0, 0)) << "no frame was made"; });
    ShowWindow(m_host.GetHwnd(), SW_SHOW);
    EXPECT_EQ(1, core.Render());
    Drawn([&](HDC hdc) { EXPECT_TRUE(core.CopyFrameTo(hdc, 0, 0)) << "the uncovered frame was not drawn"; });
}

// Many blended squares over the whole frame: work for the device long after the calls for it
// have been made.
class CHeavyLayers final : public CDXObject {
public:
    explicit CHeavyLayers(CDXCore* pEngine) : CDXObject(pEngine) {}
    int Draw(int nPass) override
    {
        if (nPass != 0)
            return 1;
        CRenderDevice& device = *GetEngine()->GetDevice();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device.SetTransform(D3DTS_VIEW, identity);
        device.SetTransform(D3DTS_PROJECTION, identity);
        device.SetTransform(D3DTS_WORLD, identity);
        device.SetZEnable(false);
        const SDXVertex aSquare[] = {{-1, -1, 0.5F, 0, 0, -1, 0, 1},
                                     {-1, 1, 0.5F, 0, 0, -1, 0, 0},
                                     {1, 1, 0.5F, 0, 0, -1, 1, 0},
                                     {1, -1, 0.5F, 0, 0, -1, 1, 1}};
        device.SetAlphaFactor(0.02F);
        for (int i = 0; i < 150; ++i)
            device.DrawPrimitive(D3DPT_TRIANGLEFAN, aSquare, 2);
        device.SetAlphaFactor(-1.0F);
        return 1;
    }
};

// The statistics say what the device does: its samples and the filtering level in force, the
// texture capabilities of the layer, and the time a frame takes up to its last pixel (not only
// the time its calls took), or to the end of the paint of a window that draws over it.
TEST_F(DXCoreTest, TheStatisticsTellWhatTheDeviceDoes)
{
    CSystemClock realClock;
    IClock* pManual = CClock::Install(&realClock);
    {
        CDXCore core;
        core.SetAnisotropyLevel(1);
        EXPECT_EQ(0, core.GetAnisotropy()) << "a level of 1 counts as none";
        core.SetAnisotropyLevel(40);
        EXPECT_EQ(16, core.GetAnisotropy());
        core.SetScene(kDXBackgroundScene);
        MoveWindow(m_host.GetHwnd(), 0, 0, 1024, 768, TRUE);
        ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
        EXPECT_EQ(0, core.GetAnisotropy()) << "the device filters bilinearly, without mipmaps";
        CWString strExpected;
        strExpected.Format(u"Anti-aliasing: %dX\r\nAnisotropic filtering: 0X", core.GetDevice()->GetSamples());
        core.CycleStatistics();
        core.CycleStatistics();
        CWString strTexture;
        strTexture.Format(u"Texture: %dx%d (0x405)", core.GetMaxTextureSize(), core.GetMaxTextureSize());
        EXPECT_EQ(strTexture, core.GetOverlayText());
        core.CycleStatistics();
        EXPECT_EQ(strExpected, core.GetOverlayText());

        core.GetRoot()->AddChild(new CHeavyLayers(&core));
        double dLongest = 0.0;
        double dShortest = 1e9;
        for (int i = 0; i < 30; ++i) {
            CStopwatch frame;
            ASSERT_EQ(1, core.Render());
            core.WaitForPresent();
            const double dMs = frame.ElapsedMs();
            dLongest = std::max(dLongest, dMs);
            dShortest = std::min(dShortest, dMs);
        }
        EXPECT_GT(dShortest, 2.0) << "the frames are too light to tell the times apart";
        EXPECT_GT(double(core.GetMsPerDraw()), dShortest * 0.5)
            << "a frame took " << dShortest << " to " << dLongest << " ms to its last pixel";
        EXPECT_LT(double(core.GetMsPerDraw()), dLongest * 1.5);

        // A window that covers the frame with its own picture draws the frame in its paint.
        core.ResetStatistics();
        core.SetFramePaintedByWindow(true);
        core.SetFrameCovered(true);
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(1, core.Render());
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
            core.FramePainted();
        }
        EXPECT_GT(core.GetMsPerDraw(), 5.0F) << "the paints took 6 ms each";
        EXPECT_LT(core.GetMsPerDraw(), 30.0F);
    }
    CClock::Install(pManual);
}

// The scenes of pictures tell for their first ten seconds how to show one's own pictures, while
// the image list is empty and no message lines stand; the cubes' scenes have the frame of a
// picture of 9 by 16 as wide.
TEST_F(DXCoreTest, ThePictureScenesTellHowToShowOnesOwnPictures)
{
    const CWString strHint = u"To display your own images:\r\n  1) Create a playlist named '3D Visualization "
                             u"Images'\r\n  2) Add your images to the playlist\r\n  3) Stop and restart playback";
    CDXCore core;
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    for (int nScene : {0, 6, 7}) {
        ASSERT_EQ(1, core.SetScene(nScene));
        EXPECT_EQ(strHint, core.GetOverlayText()) << nScene;
    }
    EXPECT_NEAR(0.5625F * 1.5F, core.GetAspectRatio(), 1e-5);
    Clock().Advance(kDXMessageMs);
    EXPECT_EQ(u"", core.GetOverlayText()) << "the lines stand ten seconds";
    ASSERT_EQ(1, core.SetScene(6));
    core.GetImageList().push_back(u"/pictures/one.jpg");
    EXPECT_EQ(u"", core.GetOverlayText()) << "with pictures of one's own";
    core.GetImageList().clear();
    core.SetMessageLines({u"Mine"});
    EXPECT_EQ(u"Mine", core.GetOverlayText()) << "message lines stand in their place";
    core.SetMessageLines({});
    for (int nScene : {1, 13, kDXBackgroundScene}) {
        ASSERT_EQ(1, core.SetScene(nScene));
        EXPECT_EQ(u"", core.GetOverlayText()) << nScene;
        EXPECT_NEAR(1.5F, core.GetAspectRatio(), 1e-5) << nScene;
    }
}

// On demand a still scene keeps the frame it showed; a frame is drawn again once an object comes,
// while one moves and once the window was covered, and the frame that stands is the last drawn.
TEST_F(DXCoreTest, OnDemandAStillSceneKeepsItsFrame)
{
    CDXCore core;
    core.SetScene(kDXBackgroundScene);
    core.SetFramesOnDemand(true);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    const auto render = [&] {
        Clock().Advance(16);
        EXPECT_EQ(1, core.Render());
        return core.DrewLastFrame();
    };
    EXPECT_TRUE(render()) << "the first frame";
    EXPECT_FALSE(render()) << "a still scene";

    auto* pFading = new CDXObject(&core);
    pFading->GetMotion().m_fAlpha = 0.0F;
    pFading->GetMotion().AddBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, 32.0F, 1, true));
    core.GetRoot()->AddChild(pFading);
    EXPECT_TRUE(render()) << "an object came";
    EXPECT_TRUE(render()) << "it fades in";
    for (int i = 0; i < 3; ++i)
        (void)render();
    EXPECT_FALSE(render()) << "the fade has ended";
    Drawn([&](HDC hdc) { EXPECT_TRUE(core.CopyFrameTo(hdc, 0, 0)) << "the frame that stands"; });

    core.SetFrameCovered(true);
    EXPECT_FALSE(render());
    core.SetFrameCovered(false);
    EXPECT_TRUE(render()) << "the frame after a cover";
    core.GetRoot()->RemoveChild(pFading);
}

// The error text of a core that is not running, in white over its window.
TEST_F(DXCoreTest, RenderErrorPaintsTheMessageAndTheLastError)
{
    CDXCore core;
    EXPECT_EQ(u"unknown DirectX or hardware failure", core.GetLastErrorText());
    core.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, core.Initialize(m_host.GetHwnd()));
    core.Terminate();
    const std::vector<uint32_t> anPixels = Drawn([&](HDC hdc) { EXPECT_EQ(1, core.RenderError(hdc)); });
    const auto nWhite = std::count_if(anPixels.begin(), anPixels.end(),
                                      [](uint32_t n) { return (n & 0xFFFFFF) == 0xFFFFFF; });
    EXPECT_GT(nWhite, 20) << "the text shows";
    EXPECT_EQ(0U, anPixels[0] & 0xFFFFFF) << "inside the 4-pixel margin";
}

// The render window starts its engine on the first paint and shows the frame.
TEST_F(DXCoreTest, TheRenderWindowStartsOnItsFirstPaint)
{
    CDXRenderWnd wnd;
    ASSERT_TRUE(wnd.Create(VXWndRef::FromWnd(&m_host), u"3D", VXRect(0, 0, 48, 32)));
    EXPECT_EQ(kDXRenderWndStyle, DWORD(GetWindowLongW(wnd.GetHwnd(), GWL_STYLE)) & kDXRenderWndStyle);
    EXPECT_EQ(kDXBackgroundScene, wnd.GetEngine().GetSceneIndex());
    EXPECT_FALSE(wnd.GetEngine().IsInitialized());
    UpdateWindow(wnd.GetHwnd());
    EXPECT_TRUE(wnd.GetEngine().IsInitialized()) << wnd.GetEngine().GetLastErrorText().ToUtf8();
    EXPECT_EQ(48, wnd.GetEngine().GetDevice()->GetWidth());
    // Keys reach the scene's objects through the root.
    class CKeyObject final : public CDXObject {
    public:
        explicit CKeyObject(CDXCore* pEngine) : CDXObject(pEngine) {}
        int OnInput(int nKind, int nValue, int /*nExtra*/) override
        {
            anInput.push_back(nKind * 1000 + nValue);
            return 1;
        }
        std::vector<int> anInput;
    };
    auto* pKeys = new CKeyObject(&wnd.GetEngine());
    wnd.GetEngine().GetRoot()->AddChild(pKeys);
    SendMessageW(wnd.GetHwnd(), WM_KEYDOWN, 'A', 0);
    SendMessageW(wnd.GetHwnd(), WM_KEYUP, 'A', 0);
    EXPECT_EQ((std::vector<int>{5000 + 'A', 6000 + 'A'}), pKeys->anInput);
    EXPECT_EQ(LRESULT(0x87), SendMessageW(wnd.GetHwnd(), WM_GETDLGCODE, 0, 0));
    MoveWindow(wnd.GetHwnd(), 0, 0, 40, 20, TRUE);
    EXPECT_EQ(40, wnd.GetEngine().GetDevice()->GetWidth()) << "the layout resized the frame";
    EXPECT_EQ(20, wnd.GetEngine().GetDevice()->GetHeight());
    wnd.Destroy();
}

// The render window draws on demand: once started its still scene draws no more frames while
// time passes; an object that fades in draws frames until it stands.
TEST_F(DXCoreTest, TheRenderWindowDrawsFramesOnlyWhileSomethingChanges)
{
    CDXRenderWnd wnd;
    ASSERT_TRUE(wnd.Create(VXWndRef::FromWnd(&m_host), u"3D", VXRect(0, 0, 48, 32)));
    UpdateWindow(wnd.GetHwnd());
    ASSERT_TRUE(wnd.GetEngine().IsInitialized());
    CDXCore& core = wnd.GetEngine();
    // The frames drawn while the test's clock moves on that long, the UI thread running between
    // steps of 6 ms (of some 5 ms each, which the frame timer waits for).
    const auto framesOver = [&](int nMs) {
        const uint64_t nBefore = core.GetPresentedFrameCount();
        for (int nStep = 0; nStep < nMs; nStep += 18) {
            for (int i = 0; i < 3; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                Clock().Advance(6);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
            }
        }
        core.WaitForPresent();
        return core.GetPresentedFrameCount() - nBefore;
    };
    (void)framesOver(200);
    EXPECT_EQ(0U, framesOver(400)) << "a still scene";

    auto* pFading = new CDXObject(&core);
    pFading->GetMotion().m_fAlpha = 0.0F;
    pFading->GetMotion().AddBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, 1500.0F, 1, true));
    core.GetRoot()->AddChild(pFading);
    EXPECT_GE(framesOver(1500), 5U) << "an object fading in";
    EXPECT_EQ(0U, framesOver(400)) << "once it stands";
    wnd.Destroy();
}

// Notes the input it gets through the object it hangs from.
class CMouseRecorder final : public CDXObject {
public:
    explicit CMouseRecorder(CDXCore* pEngine) : CDXObject(pEngine) {}
    int OnInput(int nKind, int /*nValue*/, int /*nExtra*/) override
    {
        anKinds.push_back(nKind);
        return 1;
    }
    std::vector<int> anKinds;
};

// Buttons and moves over a box reach it (and what hangs from it); over nothing they reach no
// object.
TEST_F(DXCoreTest, TheRenderWindowSendsTheMouseToTheObjectUnderTheCursor)
{
    CDXRenderWnd wnd;
    ASSERT_TRUE(wnd.Create(VXWndRef::FromWnd(&m_host), u"3D", VXRect(0, 0, 48, 32)));
    UpdateWindow(wnd.GetHwnd());
    CDXCore& engine = wnd.GetEngine();
    ASSERT_TRUE(engine.IsInitialized());
    engine.GetCamera()->SetMode(4);
    auto* pBox = new CDXMeshObject(&engine);
    ASSERT_TRUE(pBox->CreateCenteredBox(4, 4, 4));
    engine.GetRoot()->AddChild(pBox);
    auto* pRecorder = new CMouseRecorder(&engine);
    pBox->AddChild(pRecorder);
    ASSERT_EQ(1, engine.Render());
    auto at = [&](int x, int y) {
        POINT pt{x, y};
        ClientToScreen(wnd.GetHwnd(), &pt);
        SetCursorPos(int(pt.x), int(pt.y));
        return LPARAM(MAKELPARAM(x, y));
    };
    const HWND hWnd = wnd.GetHwnd();
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(24, 16));
    SendMessageW(hWnd, WM_LBUTTONUP, 0, at(24, 16));
    SendMessageW(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at(24, 16));
    SendMessageW(hWnd, WM_RBUTTONUP, 0, at(24, 16));
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, at(25, 17));
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, at(25, 17));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), pRecorder->anKinds) << "a move to the same point is none";
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
    SendMessageW(hWnd, WM_LBUTTONUP, 0, at(1, 1));
    EXPECT_EQ(5U, pRecorder->anKinds.size()) << "beside the box";
    float fDx = 1.0F, fDy = 1.0F;
    EXPECT_EQ(0, engine.GetMouseDelta(&fDx, &fDy)) << "no drag";
    EXPECT_EQ(0.0F, fDx);
    wnd.Destroy();
}

} // namespace
