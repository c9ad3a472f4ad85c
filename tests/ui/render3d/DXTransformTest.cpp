#include "ui/render3d/DXTransform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"

namespace {

constexpr int kSceneSize = 64;

// A flat square in the z = 0 plane facing -z, drawn through its camera.
class CSquare final : public CDXObject {
public:
    CSquare(CDXCore* pEngine, float fLeft, float fBottom, float fSide, uint32_t nColor)
        : CDXObject(pEngine), m_fLeft(fLeft), m_fBottom(fBottom), m_fSide(fSide), m_nColor(nColor)
    {
    }
    int Draw(int /*nPass*/) override
    {
        GetCamera(this)->Apply();
        glColor4ub(GLubyte(m_nColor >> 16), GLubyte(m_nColor >> 8), GLubyte(m_nColor), 255);
        glNormal3f(0, 0, -1);
        // Clockwise as the camera sees it: Direct3D's front face.
        glBegin(GL_QUADS);
        glVertex3f(m_fLeft, m_fBottom, 0);
        glVertex3f(m_fLeft, m_fBottom + m_fSide, 0);
        glVertex3f(m_fLeft + m_fSide, m_fBottom + m_fSide, 0);
        glVertex3f(m_fLeft + m_fSide, m_fBottom, 0);
        glEnd();
        return 1;
    }

private:
    float m_fLeft, m_fBottom, m_fSide;
    uint32_t m_nColor;
};

class CSceneHostWnd final : public VXWnd {};

// An engine on a 64 x 64 window whose root camera sits at (0, 0, -12) looking at the origin.
class DXTransformTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kSceneSize, kSceneSize), VXWndRef()));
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
    CSquare* AddSquare(float fLeft, float fBottom, float fSide, uint32_t nColor = 0xFFFFFF)
    {
        auto* pSquare = new CSquare(&m_core, fLeft, fBottom, fSide, nColor);
        m_core.GetRoot()->AddChild(pSquare);
        return pSquare;
    }
    CDXLightSet* Lights() { return CDXObject::GetLightSet(m_core.GetRoot()); }
    // The frame's pixels, 0x00RRGGBB, top row first.
    std::vector<uint32_t> Frame()
    {
        Clock().Advance(33);
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kSceneSize, kSceneSize));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        GdiFlush();
        std::vector<uint32_t> anPixels(dc.GetImage()->GetBits(), dc.GetImage()->GetBits() + kSceneSize * kSceneSize);
        for (uint32_t& n : anPixels)
            n &= 0xFFFFFF;
        return anPixels;
    }
    static uint32_t At(const std::vector<uint32_t>& anPixels, int x, int y)
    {
        return anPixels[size_t(y * kSceneSize + x)];
    }
    static int Red(uint32_t n) { return int(n >> 16); }

    CSceneHostWnd m_host;
    CDXCore m_core;
};

// The scene's root gets a transform node with a camera in mode 0 and a light set; a square
// above and right of the origin shows in the top right quarter (y up, x right, looking along +z).
TEST_F(DXTransformTest, ASceneIsSeenThroughTheRootCamera)
{
    CDXTransformNode* pNode = m_core.GetRoot()->FindTransformNode();
    ASSERT_NE(nullptr, pNode);
    EXPECT_EQ(m_core.GetCamera(), pNode->GetCamera(false));
    EXPECT_NE(nullptr, pNode->GetLightSet(false));
    EXPECT_NE(nullptr, m_core.GetFog());
    m_core.SetScene(0);
    EXPECT_EQ(0, m_core.GetCamera()->GetMode());
    // A scene of the shared objects alone: the terrain of scene 0 wears the logo.
    m_core.SetScene(kDXBackgroundScene);
    EXPECT_EQ(0, m_core.GetCamera()->GetMode());
    m_core.GetCamera()->SetMode(4);

    Lights()->SetLighting(false);
    Lights()->Apply();
    AddSquare(0, 0, 3);
    const std::vector<uint32_t> anFrame = Frame();
    // At 12 units with a quarter-pi field, half the window spans 12 tan(pi/8) = 4.97 units.
    const int nEdge = kSceneSize / 2 + int(3.0 / (12.0 * std::tan(M_PI / 8)) * kSceneSize / 2);
    EXPECT_EQ(0xFFFFFFU, At(anFrame, 34, 29));
    EXPECT_EQ(0xFFFFFFU, At(anFrame, nEdge - 2, kSceneSize - nEdge + 2));
    EXPECT_EQ(0U, At(anFrame, nEdge + 2, 29)) << "right of the square";
    EXPECT_EQ(0U, At(anFrame, 34, kSceneSize - nEdge - 2)) << "above it";
    EXPECT_EQ(0U, At(anFrame, 29, 29)) << "left of the origin";
    EXPECT_EQ(0U, At(anFrame, 34, 34)) << "below the origin";

    // Mode 5 backs the camera off to 100 units: the square shrinks to a few pixels.
    m_core.GetCamera()->SetMode(5);
    const std::vector<uint32_t> anFar = Frame();
    EXPECT_EQ(0xFFFFFFU, At(anFar, 32, 31));
    EXPECT_EQ(0U, At(anFar, 34 + 3, 31 - 3));
}

// Directional light on a white square facing the camera, with the ambient colour added; a
// ninth light is beyond the device and stays dark.
TEST_F(DXTransformTest, LightsAndAmbientLightTheScene)
{
    struct SCase {
        const char* pszWhat;
        D3DXVECTOR3 direction;
        float fAmbient;
        int nRed;
    };
    for (const SCase& test : {
             SCase{"straight onto the face", {0, 0, 1}, 0, 255},
             SCase{"from behind", {0, 0, -1}, 0, 0},
             SCase{"at 60 degrees", {std::sqrt(3.0F), 0, 1}, 0, 128},
             SCase{"from behind with ambient 100", {0, 0, -1}, 100, 100},
         }) {
        m_core.SetScene(kDXBackgroundScene);
        m_core.GetCamera()->SetMode(4);
        AddSquare(-4, -4, 8);
        CDXLightSet* pLights = Lights();
        pLights->SetAmbient(test.fAmbient, test.fAmbient, test.fAmbient);
        CDXLightSet::MakeDirectional(pLights->AddLight(), test.direction);
        pLights->Apply();
        const uint32_t nCentre = At(Frame(), 32, 32);
        EXPECT_NEAR(test.nRed, Red(nCentre), 3) << test.pszWhat;
    }

    m_core.SetScene(kDXBackgroundScene);
    m_core.GetCamera()->SetMode(4);
    AddSquare(-4, -4, 8);
    CDXLightSet* pLights = Lights();
    pLights->SetAmbient(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        D3DLIGHT9* pDark = pLights->AddLight();
        CDXLightSet::MakeDirectional(pDark, {0, 0, 1});
        pDark->Diffuse = {};
    }
    CDXLightSet::MakeDirectional(pLights->AddLight(), {0, 0, 1});
    pLights->Apply();
    EXPECT_EQ(9, pLights->GetLightCount());
    EXPECT_EQ(0, Red(At(Frame(), 32, 32))) << "the ninth light is dropped";
    CRenderDevice& device = *m_core.GetDevice();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(device.IsLightEnabled(i)) << i;
    m_core.GetRoot()->LostDeviceWalk();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(device.IsLightEnabled(i)) << "a lost device leaves every light off";
    for (int i = 0; i < 8; ++i)
        pLights->AddLight();
    EXPECT_EQ(16, pLights->GetLightCount());
    EXPECT_EQ(nullptr, pLights->AddLight()) << "16 at most";
}

// A new frame-buffer size resets the scene: the projection takes the new aspect ratio and the
// lights come back on.
TEST_F(DXTransformTest, AResizeGivesTheCameraTheNewAspectAndTheLightsBack)
{
    CDXLightSet::MakeDirectional(Lights()->AddLight(), {0, 0, 1});
    Lights()->Apply();
    ASSERT_EQ(1, m_core.Resize(128, 64));
    const D3DXMATRIX projection = m_core.GetCamera()->GetTop(D3DTS_PROJECTION);
    EXPECT_NEAR(projection.m[1][1] / 2.0F, projection.m[0][0], 1e-5) << "aspect 2";
    EXPECT_TRUE(m_core.GetDevice()->IsLightEnabled(0));
    EXPECT_FALSE(m_core.GetDevice()->IsLightEnabled(1));
}

// The light follows the view: a light set before the camera turned keeps its place in the world.
TEST_F(DXTransformTest, LightsStayInTheWorldWhenTheCameraMoves)
{
    CDXLightSet* pLights = Lights();
    pLights->SetAmbient(0, 0, 0);
    CDXLightSet::MakeDirectional(pLights->AddLight(), {0, 0, 1});
    pLights->Apply();
    AddSquare(-4, -4, 8);
    EXPECT_NEAR(255, Red(At(Frame(), 32, 32)), 3);
    // From 45 degrees off the light still falls straight onto the face.
    CDXCamera* pCamera = m_core.GetCamera();
    pCamera->SetMode(kDXCameraModeNone);
    pCamera->LookAt({-12, 0, -12}, {0, 0, 0});
    EXPECT_NEAR(255, Red(At(Frame(), 32, 32)), 3) << "still straight onto the face";
}

// Linear white fog from the eye: the square 12 units away is half fogged at end 24 and all
// white at end 6; fog set with the values it has changes no state.
TEST_F(DXTransformTest, FogWhitensWithDistanceAndIsSetOnlyOnChange)
{
    Lights()->SetLighting(false);
    Lights()->Apply();
    AddSquare(-4, -4, 8, 0xFF0000);
    CDXFog& fog = *m_core.GetFog();
    EXPECT_FALSE(fog.IsEnabled());
    EXPECT_EQ(0xFF0000U, At(Frame(), 32, 32));
    fog.Set(true, 24);
    const uint32_t nHalf = At(Frame(), 32, 32);
    EXPECT_EQ(255, Red(nHalf));
    EXPECT_NEAR(128, int(nHalf & 0xFF), 3);
    EXPECT_NEAR(128, int((nHalf >> 8) & 0xFF), 3);
    fog.Set(true, 6);
    EXPECT_EQ(0xFFFFFFU, At(Frame(), 32, 32));

    glDisable(GL_FOG);
    fog.Set(true, 6);
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "unchanged: nothing was set";
    fog.Set(true, 7);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    fog.Set(false, 7);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// Modes 3 to 5 look along fixed lines; 1 and 2 wander within their bounds, always at the origin.
TEST_F(DXTransformTest, CameraModesPlaceTheEye)
{
    CDXCamera& camera = *m_core.GetCamera();
    const auto Eye = [&] {
        D3DXMATRIX inverse;
        const D3DXMATRIX view = camera.GetTop(D3DTS_VIEW);
        D3DXMatrixInverse(&inverse, &view);
        const D3DXVECTOR3 origin{};
        D3DXVECTOR3 eye;
        return *D3DXVec3TransformCoord(&eye, &origin, &inverse);
    };
    struct SCase {
        int nMode;
        D3DXVECTOR3 eye;
        D3DXVECTOR3 ahead;
    };
    for (const SCase& test :
         {SCase{3, {0, 0, 0}, {0, 0, 50}}, SCase{4, {0, 0, -12}, {0, 0, 0}}, SCase{5, {0, 0, -100}, {0, 0, 0}}}) {
        camera.SetMode(test.nMode);
        camera.Animate(33);
        const D3DXVECTOR3 eye = Eye();
        EXPECT_NEAR(test.eye.z, eye.z, 1e-3) << test.nMode;
        D3DXVECTOR3 ahead;
        const D3DXMATRIX view = camera.GetTop(D3DTS_VIEW);
        D3DXVec3TransformCoord(&ahead, &test.ahead, &view);
        EXPECT_NEAR(0, ahead.x, 1e-4) << test.nMode;
        EXPECT_NEAR(0, ahead.y, 1e-4) << test.nMode;
        EXPECT_GT(ahead.z, 0) << test.nMode;
    }
    for (int nMode : {1, 2}) {
        camera.SetMode(nMode);
        for (int nFrame = 0; nFrame < 200; ++nFrame) {
            camera.Animate(33);
            const D3DXVECTOR3 eye = Eye();
            if (nMode == 2) {
                EXPECT_NEAR(15, eye.z, 1e-3);
                EXPECT_LE(std::fabs(eye.x), 5.001F);
                EXPECT_TRUE(eye.y >= 0.999F && eye.y <= 4.001F) << eye.y;
            } else {
                EXPECT_LE(std::fabs(eye.x), 8.001F);
                EXPECT_TRUE(eye.y >= 1.499F && eye.y <= 13.501F) << eye.y;
            }
            EXPECT_NEAR(D3DXVec3Length(&eye), camera.DistanceIfVisible({0, 0, 0}, 0), 1e-3) << "looks at the origin";
        }
    }
    const D3DXMATRIX before = camera.GetTop(D3DTS_VIEW);
    camera.SetMode(kDXCameraModeNone);
    camera.Animate(33);
    const D3DXMATRIX after = camera.GetTop(D3DTS_VIEW);
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before)) << "no mode, no move";
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX other = camera.GetTop(7);
    EXPECT_EQ(0, std::memcmp(&identity, &other, sizeof identity));
}

// Distance from the eye to a point the camera sees within the margin; -1 behind it or outside.
TEST_F(DXTransformTest, DistanceIfVisibleSkipsPointsBehindAndOutside)
{
    CDXCamera& camera = *m_core.GetCamera();
    camera.Animate(33);
    struct SCase {
        D3DXVECTOR3 point;
        float fMargin;
        float fDistance;
    };
    for (const SCase& test :
         {SCase{{0, 0, 0}, 0, 12}, SCase{{0, 0, -20}, 0, -1}, SCase{{0, 0, -20}, 100, -1}, SCase{{20, 0, 0}, 0, -1},
          SCase{{20, 0, 0}, 4, std::sqrt(544.0F)}, SCase{{0, 4, 0}, 0, std::sqrt(160.0F)}}) {
        EXPECT_NEAR(test.fDistance, camera.DistanceIfVisible(test.point, test.fMargin), 1e-3)
            << test.point.x << "," << test.point.y << "," << test.point.z << " margin " << test.fMargin;
    }
}

// The stretch of a line VisibleSpan gives is where DistanceIfVisible sees the line's points, for
// lines across the view, along it, through the eye and beside it, from cameras turned and moved.
TEST_F(DXTransformTest, TheVisibleSpanOfALineIsWherePointsOnItAreSeen)
{
    CDXCamera& camera = *m_core.GetCamera();
    camera.SetMode(kDXCameraModeNone);
    struct SLine {
        D3DXVECTOR3 origin, step;
    };
    const SLine aLines[] = {
        {{-30, 0, 0}, {1, 0, 0}},    {{0, -30, 2}, {0, 1, 0}}, {{0, 0, -40}, {0, 0, 1}},
        {{-30, 2, 5}, {1.6F, 0, 0}}, {{0, 40, 0}, {1, 0, 0}},  {{3, 1, -30}, {0.1F, 0, 1}},
    };
    int nSpans = 0;
    const D3DXVECTOR3 aEyes[][2] = {{{0, 0, -12}, {0, 0, 0}}, {{5, 2, -20}, {4, 2.6F, 0}}, {{-8, 3, -6}, {2, 0, 4}}};
    for (const auto& eye : aEyes) {
        camera.LookAt(eye[0], eye[1]);
        for (const SLine& line : aLines) {
            SCOPED_TRACE(std::to_string(line.origin.x) + "," + std::to_string(line.origin.y) + "," +
                         std::to_string(line.origin.z) + " from " + std::to_string(eye[0].x));
            float fFirst = 0, fLast = 0;
            const bool bSpan = camera.VisibleSpan(line.origin, line.step, 0.15F, &fFirst, &fLast);
            bool bAnySeen = false;
            for (float t = -60.0F; t <= 60.0F; t += 0.05F) {
                const D3DXVECTOR3 point{line.origin.x + t * line.step.x, line.origin.y + t * line.step.y,
                                        line.origin.z + t * line.step.z};
                const bool bSeen = camera.DistanceIfVisible(point, 0.15F) >= 0.0F;
                bAnySeen = bAnySeen || bSeen;
                // Off the ends by a hair the two may round differently.
                if (bSpan && (std::fabs(t - fFirst) < 1e-3F || std::fabs(t - fLast) < 1e-3F))
                    continue;
                EXPECT_EQ(bSeen, bSpan && t >= fFirst && t <= fLast) << t;
            }
            EXPECT_EQ(bAnySeen, bSpan);
            nSpans += bSpan ? 1 : 0;
        }
    }
    EXPECT_GT(nSpans, 10) << "most lines cross the view";
    EXPECT_LT(nSpans, 18) << "the one high above the eyes does not";
}

// A sphere may show unless it lies wholly outside one side of the view, in the space a world
// matrix places; the fixture's camera sees about 4.97 to each side at the origin.
TEST_F(DXTransformTest, ASphereMayShowUnlessWhollyOutsideASideOfTheView)
{
    CDXCamera& camera = *m_core.GetCamera();
    camera.Animate(33);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 10, 0, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    struct SCase {
        D3DXVECTOR3 centre;
        float fRadius;
        bool bMoved;
        bool bMayShow;
    };
    for (const SCase& test :
         {SCase{{0, 0, 0}, 0, false, true}, SCase{{4.5F, 0, 0}, 0, false, true}, SCase{{5.5F, 0, 0}, 0, false, false},
          SCase{{5.5F, 0, 0}, 1, false, true}, SCase{{0, 7, 0}, 1, false, false}, SCase{{0, 7, 0}, 2, false, true},
          SCase{{0, 0, -20}, 1, false, false}, SCase{{-10, 0, 0}, 0, true, true}, SCase{{0, 0, 0}, 0, true, false}}) {
        const std::array<D3DXPLANE, 6> aSides = camera.GetViewSides(test.bMoved ? moved : identity);
        EXPECT_EQ(test.bMayShow, DXSphereMayShow(aSides, test.centre, test.fRadius))
            << test.centre.x << "," << test.centre.y << "," << test.centre.z << " radius " << test.fRadius
            << (test.bMoved ? " moved" : "");
        if (test.fRadius == 0 && !test.bMoved)
            EXPECT_EQ(test.bMayShow, camera.DistanceIfVisible(test.centre, 0) >= 0) << "as a point is seen";
    }
}

// Drawing a sphere's point a share of the radius nearer its centre moves the point's image by no
// more than that share of the screen radius, in the middle of the view, towards its corner, near
// the eye and with the sphere scaled; most of that for some point (less near the eye, where the
// bound leaves room for the sphere's depth).
TEST_F(DXTransformTest, TheScreenRadiusBoundsHowFarAPointsImageMovesWithTheRadius)
{
    CDXCamera& camera = *m_core.GetCamera();
    camera.Animate(33);
    const D3DXMATRIX view = camera.GetTop(D3DTS_VIEW), projection = camera.GetTop(D3DTS_PROJECTION);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    const auto Image = [&](const D3DXVECTOR3& point) {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &point, &viewProjection);
        return std::pair{(clip.x / clip.w + 1.0F) * kSceneSize / 2.0F, (1.0F - clip.y / clip.w) * kSceneSize / 2.0F};
    };
    struct SCase {
        D3DXVECTOR3 centre;
        float fRadius;
        float fScale;
        float fLeast;
    };
    constexpr float kStep = 0.01F;
    for (const SCase& test : {SCase{{0, 0, 0}, 1, 1, 0.75F}, SCase{{3.8F, 3.8F, 0}, 1, 1, 0.75F},
                              SCase{{1, -1, -8}, 2, 1, 0.35F}, SCase{{-2, 1, 5}, 0.2F, 4, 0.75F}}) {
        D3DXMATRIX scale, place;
        D3DXMatrixScaling(&scale, test.fScale, test.fScale, test.fScale);
        D3DXMatrixTranslation(&place, test.centre.x, test.centre.y, test.centre.z);
        D3DXMatrixMultiply(&place, &scale, &place);
        const float fScreenRadius = camera.GetScreenRadius(place, test.fRadius);
        float fMost = 0.0F;
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j < 48; ++j) {
                const float fTheta = float(M_PI) * float(i) / 24.0F, fPhi = 2.0F * float(M_PI) * float(j) / 48.0F;
                const D3DXVECTOR3 direction{std::sin(fTheta) * std::cos(fPhi), std::cos(fTheta),
                                            std::sin(fTheta) * std::sin(fPhi)};
                const auto At = [&](float fShare) {
                    const float r = test.fRadius * test.fScale * fShare;
                    return Image({test.centre.x + r * direction.x, test.centre.y + r * direction.y,
                                  test.centre.z + r * direction.z});
                };
                const auto [x, y] = At(1.0F);
                const auto [xIn, yIn] = At(1.0F - kStep);
                fMost = std::max(fMost, std::hypot(x - xIn, y - yIn));
            }
        EXPECT_LE(fMost, 1.01F * kStep * fScreenRadius)
            << "at " << test.centre.x << "," << test.centre.y << "," << test.centre.z;
        EXPECT_GE(fMost, test.fLeast * kStep * fScreenRadius)
            << "at " << test.centre.x << "," << test.centre.y << "," << test.centre.z;
    }
    D3DXMATRIX atTheEye;
    D3DXMatrixTranslation(&atTheEye, 0, 0, -11.5F);
    EXPECT_TRUE(std::isinf(camera.GetScreenRadius(atTheEye, 1.0F))) << "a sphere reaching the eye's plane";
}

// A running life timer on an object's transform node keeps the object and its subtree from the
// sweep; cameras and light sets are found from the nearest node up, else the root's.
TEST_F(DXTransformTest, TheTransformNodeHoldsItsObjectAndLendsItsCamera)
{
    CDXObject* pRoot = m_core.GetRoot();
    CSquare* pHeld = AddSquare(0, 0, 1);
    CSquare* pInner = new CSquare(&m_core, 0, 0, 1, 0);
    pHeld->AddChild(pInner);
    pInner->SetLifetime(0);
    pHeld->SetLifetime(0);
    CDXTransformNode* pNode = pHeld->GetTransformNode();
    EXPECT_EQ(pNode, pHeld->GetTransformNode()) << "made once";
    pNode->SetLifeTimer(100);
    const int nChildren = pRoot->GetChildCount();
    pRoot->Update(60);
    pRoot->RemoveExpired();
    EXPECT_EQ(nChildren, pRoot->GetChildCount()) << "the timer holds it";
    EXPECT_EQ(pInner, pHeld->GetChild(0)) << "and what is below it";
    EXPECT_NEAR(40, pNode->GetLifeTimer(), 1e-4);
    EXPECT_FALSE(pNode->IsExpired()) << "its object holds it";
    pRoot->Update(60);
    EXPECT_EQ(0, pNode->GetLifeTimer()) << "not below 0";
    pRoot->RemoveExpired();
    EXPECT_EQ(nChildren - 1, pRoot->GetChildCount()) << "swept once the timer ran out";

    CSquare* pOwner = AddSquare(0, 0, 1);
    CSquare* pChild = new CSquare(&m_core, 0, 0, 1, 0);
    pOwner->AddChild(pChild);
    EXPECT_EQ(m_core.GetCamera(), CDXObject::GetCamera(pChild)) << "no node of its own: the root's";
    CDXTransformNode* pOwnNode = pOwner->GetTransformNode();
    EXPECT_EQ(m_core.GetCamera(), CDXObject::GetCamera(pChild)) << "a node without a camera lends none";
    CDXCamera* pOwnCamera = pOwnNode->GetCamera(true);
    EXPECT_EQ(pOwnCamera, CDXObject::GetCamera(pChild));
    EXPECT_EQ(pOwnCamera, CDXObject::GetCamera(pOwner));
    EXPECT_EQ(Lights(), CDXObject::GetLightSet(pChild));
    EXPECT_EQ(pOwnNode, pOwnCamera->GetParent());
}

} // namespace
