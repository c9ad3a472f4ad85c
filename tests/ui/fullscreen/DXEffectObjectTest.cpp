// The interface's picture objects: the named effects move, fade and scale the picture as it is
// drawn, and an exit effect runs once before the scene lets the object go.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DXEffectObject.h"
#include "ui/render3d/DXCore.h"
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

} // namespace
