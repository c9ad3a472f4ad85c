// The interface's picture objects: the named effects move, fade and scale the picture as it is
// drawn, and an exit effect runs once before the scene lets the object go.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/fullscreen/DXEffectObject.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr uint32_t kEffectRed = 0xFFFF0000;
constexpr uint32_t kEffectBlue = 0xFF0000FF;
constexpr int kEffectCanvas = 400;

class DXEffectObjectTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_scene.Set(new CDXSceneRoot(&m_engine));
        ASSERT_TRUE(m_canvas.SetSize(kEffectCanvas, kEffectCanvas));
    }
    void TearDown() override
    {
        m_scene.Reset();
        CHalvoraTest::TearDown();
    }
    CDXEffectObject* NewObject(uint32_t nColour, const CWString& strName = CWString())
    {
        auto* pObject = new CDXEffectObject(&m_engine, nullptr, strName, m_scene.Get());
        VXPaintImage picture;
        EXPECT_TRUE(picture.SetSize(40, 20));
        std::fill_n(picture.GetBits(), 40 * 20, nColour);
        EXPECT_EQ(1, pObject->SetImage(&picture));
        return pObject;
    }
    void Age(float fMs)
    {
        (void)m_scene->Update(fMs);
        m_scene->RemoveExpired();
    }
    // The canvas after the scene's objects were drawn on it.
    uint32_t DrawnAt(int x, int y)
    {
        m_canvas.Clear();
        DrawDXEffectChildren(m_canvas.GetDC(), m_scene.Get(), 1.0, 1.0, POINT{0, 0});
        GdiFlush();
        return m_canvas.GetBits()[y * kEffectCanvas + x];
    }
    int DrawnAlpha(int x, int y) { return int(DrawnAt(x, y) >> 24); }

    CDXCore m_engine;
    CDXObjectRef m_scene;
    VXPaintImage m_canvas;
};

TEST_F(DXEffectObjectTest, TheNamedEffectsFadeGlideAndScaleThePictureWhereItIsDrawn)
{
    CDXEffectObject* pObject = NewObject(kEffectRed);
    const VXRect rcFirst(10, 10, 110, 60);
    EXPECT_EQ(1, pObject->Animate(rcFirst, u"fade in", 200.0F));
    EXPECT_EQ(rcFirst, pObject->GetShownRect()) << "placed at once, the picture stretched over it";
    EXPECT_EQ(0, DrawnAlpha(60, 35)) << "it starts transparent";
    Age(100.0F);
    EXPECT_NEAR(128, DrawnAlpha(60, 35), 2);
    Age(150.0F);
    EXPECT_EQ(kEffectRed, DrawnAt(105, 55));
    EXPECT_EQ(0U, DrawnAt(115, 35));

    // "Move" glides both corners evenly; "Rubber Band" closes a share of the way per frame and
    // holds the object there.
    const VXRect rcSecond(210, 110, 290, 170);
    EXPECT_EQ(1, pObject->Animate(rcSecond, u"Move", 400.0F));
    Age(200.0F);
    EXPECT_EQ(VXRect(110, 60, 200, 115), pObject->GetShownRect()) << "half way";
    Age(250.0F);
    EXPECT_EQ(rcSecond, pObject->GetShownRect());
    EXPECT_EQ(1, pObject->Animate(rcFirst, u"Rubber Band", 500.0F));
    Age(100.0F);
    const VXRect rcOnTheWay = pObject->GetShownRect();
    EXPECT_LT(rcOnTheWay.left, rcSecond.left);
    EXPECT_GT(rcOnTheWay.left, rcFirst.left);
    for (int i = 0; i < 40; ++i)
        Age(16.0F);
    EXPECT_EQ(rcFirst, pObject->GetShownRect());
    EXPECT_EQ(kEffectRed, DrawnAt(60, 35));

    // No name: the rectangle at once, the approach stopped.
    EXPECT_EQ(1, pObject->Animate(rcSecond, nullptr, 0.0F));
    Age(100.0F);
    EXPECT_EQ(rcSecond, pObject->GetShownRect());

    // "Zoom In" grows from nothing; "Explode" to four times the size while it fades.
    EXPECT_EQ(1, pObject->Animate(rcSecond, u"Zoom In", 100.0F));
    EXPECT_EQ(0U, DrawnAt(250, 140)) << "nothing drawn at scale 0";
    Age(50.0F);
    EXPECT_EQ(VXRect(230, 125, 270, 155), pObject->GetShownRect());
    Age(60.0F);
    EXPECT_EQ(rcSecond, pObject->GetShownRect());
    EXPECT_EQ(1, pObject->Animate(VXRect(), u"Explode", 300.0F));
    Age(100.0F);
    EXPECT_EQ(VXRect(170, 80, 330, 200), pObject->GetShownRect()) << "twice the size after a third of the time";
    EXPECT_NEAR(170, DrawnAlpha(250, 140), 2);
    EXPECT_EQ(1, pObject->End(nullptr, 0.0F));
}

TEST_F(DXEffectObjectTest, AnExitEffectRunsOnceAndTheSceneLetsTheObjectGoWhenItsTimeIsUp)
{
    // "Wait" keeps the picture unchanged for its time, and a second End changes nothing.
    CDXEffectObject* pWaiting = NewObject(kEffectRed);
    pWaiting->SetRect(VXRect(0, 0, 40, 20));
    EXPECT_EQ(1, pWaiting->End(u"Wait", 2500.0F));
    EXPECT_EQ(0, pWaiting->End(u"Explode", 100.0F));
    VXPaintImage blue;
    ASSERT_TRUE(blue.SetSize(40, 20));
    std::fill_n(blue.GetBits(), 40 * 20, kEffectBlue);
    EXPECT_EQ(0, pWaiting->SetImage(&blue)) << "an ending object keeps its picture";
    Age(2400.0F);
    ASSERT_EQ(1, m_scene->GetChildCount());
    EXPECT_EQ(kEffectRed, DrawnAt(20, 10));
    Age(200.0F);
    EXPECT_EQ(0, m_scene->GetChildCount()) << "gone after 2500 ms";

    // "Shrink" stops drawing once the scale is down to a hundredth.
    CDXEffectObject* pShrinking = NewObject(kEffectRed);
    pShrinking->SetRect(VXRect(0, 0, 200, 200));
    EXPECT_EQ(1, pShrinking->End(u"Shrink", 400.0F));
    Age(397.0F);
    ASSERT_EQ(1, m_scene->GetChildCount());
    EXPECT_LE(pShrinking->GetMotion().m_fScale, kDXSmallestEffectScale * 2);
    EXPECT_EQ(0U, DrawnAt(100, 100));
    Age(10.0F);
    EXPECT_EQ(0, m_scene->GetChildCount());

    // A name that is no exit effect goes at the next sweep; "Fade Out" from the current alpha.
    CDXEffectObject* pUnknown = NewObject(kEffectRed);
    EXPECT_EQ(1, pUnknown->End(u"Spin", 1000.0F));
    Age(1.0F);
    EXPECT_EQ(0, m_scene->GetChildCount());
    CDXEffectObject* pFading = NewObject(kEffectRed);
    pFading->SetRect(VXRect(0, 0, 40, 20));
    EXPECT_EQ(1, pFading->SetAlpha(0.5F));
    EXPECT_EQ(1, pFading->End(u"fade out", 1000.0F));
    Age(250.0F);
    EXPECT_NEAR(64, DrawnAlpha(20, 10), 2) << "at the rate 1 / time";
    Age(800.0F);
    EXPECT_EQ(0, m_scene->GetChildCount());
}

TEST_F(DXEffectObjectTest, AFlightCarriesTheSubtreeFromBehindAndBackFadingOverASecond)
{
    auto* pNode = new CDXTransformNode(&m_engine);
    const CDXObjectRef hold(pNode);
    (void)m_scene->AddChild(pNode);
    pNode->FlyIn();
    const CDXMotion& flight = pNode->GetMotion();
    EXPECT_FLOAT_EQ(200.0F, flight.m_position.z);
    EXPECT_FLOAT_EQ(0.0F, flight.m_fAlpha);
    EXPECT_FALSE(pNode->IsExpired()) << "held for the flight";
    for (int i = 0; i < 30; ++i)
        Age(16.0F);
    EXPECT_LT(flight.m_position.z, 1.0F);
    EXPECT_NEAR(0.48F, flight.m_fAlpha, 0.01F);
    for (int i = 0; i < 40; ++i)
        Age(16.0F);
    EXPECT_FLOAT_EQ(1.0F, flight.m_fAlpha);
    EXPECT_FLOAT_EQ(0.0F, flight.m_position.z);

    pNode->FlyOut();
    Age(500.0F);
    EXPECT_NEAR(0.5F, flight.m_fAlpha, 0.01F);
    EXPECT_GT(flight.m_position.z, 1.0F) << "drifting back";
    Age(600.0F);
    EXPECT_FLOAT_EQ(0.0F, flight.m_fAlpha);
}

constexpr int kBoxFrame = 96;

class CBoxHostWnd final : public VXWnd {};

// Objects standing in the engine's own scene, drawn by the engine.
class DXEffectObjectSceneTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora Box Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kBoxFrame, kBoxFrame), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
        m_core.GetCamera()->SetMode(4);
    }
    void TearDown() override
    {
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The frame as 0x00RRGGBB, top row first.
    std::vector<uint32_t> Frame()
    {
        Clock().Advance(33);
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kBoxFrame, kBoxFrame));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        GdiFlush();
        std::vector<uint32_t> anFrame;
        for (int i = 0; i < kBoxFrame * kBoxFrame; ++i)
            anFrame.push_back(dc.GetImage()->GetBits()[i] & 0xFFFFFF);
        return anFrame;
    }
    // Lit pixels left and right of the columns x0..x1.
    static int LitOutside(const std::vector<uint32_t>& anFrame, int x0, int x1)
    {
        int nLit = 0;
        for (int y = 0; y < kBoxFrame; ++y)
            for (int x = 0; x < kBoxFrame; ++x)
                nLit += (x < x0 || x >= x1) && anFrame[size_t(y * kBoxFrame + x)] != 0 ? 1 : 0;
        return nLit;
    }
    static int Lit(const std::vector<uint32_t>& anFrame)
    {
        return int(std::count_if(anFrame.begin(), anFrame.end(), [](uint32_t n) { return n != 0; }));
    }
    // A picture of four quarters (red, green over blue, white) over the middle third.
    CDXEffectObject* NewQuarteredObject(const CWString& strName)
    {
        auto* pObject = new CDXEffectObject(&m_core, nullptr, strName, nullptr);
        VXPaintImage picture;
        EXPECT_TRUE(picture.SetSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                picture.GetBits()[y * 16 + x] = y < 8 ? (x < 8 ? kEffectRed : 0xFF00FF00)
                                                      : (x < 8 ? kEffectBlue : 0xFFFFFFFF);
        EXPECT_EQ(1, pObject->SetImage(&picture));
        pObject->SetRect(VXRect(32, 32, 64, 64));
        return pObject;
    }
    static void Turn(CDXEffectObject* pObject, float fYaw, float fPitch)
    {
        CDXMotion& motion = pObject->GetMotion();
        (void)motion.RemoveBehaviours(kDXBehaviourSpin);
        motion.m_angularVelocity = D3DXVECTOR3{};
        motion.m_rotation = D3DXVECTOR3{fYaw, fPitch, 0.0F};
    }
    static std::string Quarters(const std::vector<uint32_t>& anFrame)
    {
        std::string str;
        for (const POINT pt : {POINT{40, 40}, POINT{56, 40}, POINT{40, 56}, POINT{56, 56}}) {
            const uint32_t n = anFrame[size_t(pt.y * kBoxFrame + pt.x)];
            str += n == 0xFF0000 ? 'r' : n == 0x00FF00 ? 'g' : n == 0x0000FF ? 'b' : n == 0xFFFFFF ? 'w' : '?';
        }
        return str;
    }

    CBoxHostWnd m_host;
    CDXCore m_core;
};

TEST_F(DXEffectObjectSceneTest, AThreeDBoxShowsItsPictureOnTheSixFacesOfASpinningCubeWhereAQuadLiesFlat)
{
    // A flat quad turned about its upright axis is narrower than its rectangle.
    CDXEffectObject* pQuad = NewQuarteredObject(CWString());
    EXPECT_EQ(Quarters(Frame()), "rgbw");
    Turn(pQuad, 0.6F, 0.5F);
    std::vector<uint32_t> anFrame = Frame();
    EXPECT_GT(Lit(anFrame), 0);
    EXPECT_EQ(LitOutside(anFrame, 32, 64), 0) << "the quad stays within its rectangle";
    EXPECT_EQ(1, pQuad->End(nullptr, 0.0F));
    (void)Frame();

    // The box: a cube made on its first draw, each face the object's own texture; it spins.
    CDXEffectObject* pBox = NewQuarteredObject(kDXBoxEffectName);
    (void)Frame();
    anFrame = Frame();
    EXPECT_GT(Lit(anFrame), 0);
    CDXMeshObject* pCube = nullptr;
    for (int i = 0; CDXObject* pChild = pBox->GetChild(i); ++i)
        pCube = pCube ? pCube : dynamic_cast<CDXMeshObject*>(pChild);
    ASSERT_NE(pCube, nullptr);
    ASSERT_EQ(pCube->GetSubsetCount(), 6);
    for (int nFace = 0; nFace < 6; ++nFace)
        EXPECT_EQ(pCube->GetSubsetTexture(nFace), pBox) << nFace;
    const std::vector<int> anFaces = pCube->GetAttributes();
    ASSERT_EQ(anFaces.size(), 12U);
    for (size_t i = 0; i < anFaces.size(); ++i)
        EXPECT_EQ(anFaces[i], int(i / 2));
    const D3DXVECTOR3 spin = pBox->GetMotion().m_angularVelocity;
    EXPECT_TRUE(spin.x > 0.0F && spin.y > 0.0F && spin.z > 0.0F) << "it spins";

    // Unturned, its front face shows the picture as the flat quad does; turned as the quad was,
    // its side shows beside its face: it reaches past the rectangle.
    Turn(pBox, 0.0F, 0.0F);
    EXPECT_EQ(Quarters(Frame()), "rgbw");
    Turn(pBox, 0.6F, 0.5F);
    anFrame = Frame();
    EXPECT_GT(LitOutside(anFrame, 32, 64), 0) << "a box, not a plain quad";
    EXPECT_EQ(1, pBox->End(nullptr, 0.0F));
}

} // namespace
