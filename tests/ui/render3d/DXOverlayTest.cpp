/*
 * Checks the overlay that places flat quads by pixel rectangle, and the rays and hit tests that
 * lead from a pixel back into the scene. The drawing tests render a real frame into a small
 * window, copy it out and turn it into a mask of white pixels, whose count and bounds are compared
 * with the rectangle asked for. The quad object also records the draw states and the world matrix
 * during its draw, for the test to read after the frame. The other tests draw nothing: they read
 * the overlay's vertices, or compute rays after animating the camera by hand.
 */
#include "ui/render3d/DXOverlay.h"

#include <GL/gl.h>

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"

namespace {

// Side of both the window and the copied frame in pixels. The mask has this row length, so pixel
// (x, y) is at y * 64 + x.
constexpr int kOverlaySize = 64;

// Draws the overlay's quad in white on a pixel rectangle and notes the states it draws under.
class CPlacedQuad final : public CDXObject {
public:
    CPlacedQuad(CDXCore* pEngine, RECT rect, D3DXVECTOR3 rotation)
        : CDXObject(pEngine), m_rect(rect), m_rotation(rotation)
    {
    }
    // Runs one whole placement: begin, projection, quad, drawing, then the world and projection
    // matrices are popped before the placement ends. The pops have to match what the placement
    // calls pushed, or the camera's stacks would be off for whatever draws next.
    int Draw(int /*nPass*/) override
    {
        CDXOverlay& overlay = *GetEngine()->GetOverlay();
        CDXCamera* pCamera = GetCamera(this);
        overlay.BeginPlacement(pCamera);
        overlay.SetPlacementProjection(m_centre);
        overlay.PlaceQuad(pCamera, m_rect, m_rotation, 0.0F);
        // Copied before the pop below takes it away, so the test can transform the corners after
        // the frame.
        m_world = pCamera->GetTop(D3DTS_WORLD);
        // Asked of GL itself, so the test sees the state that really applies to the quad.
        m_bDepthWhilePlaced = glIsEnabled(GL_DEPTH_TEST);
        m_bLightingWhilePlaced = glIsEnabled(GL_LIGHTING);
        glColor4ub(255, 255, 255, 255);
        // The corners turn clockwise on the screen, the front faces' way.
        glBegin(GL_QUADS);
        const auto& aVertices = overlay.GetVertices();
        for (int i : {0, 1, 2, 3})
            glVertex3f(aVertices[size_t(i)].x, aVertices[size_t(i)].y, aVertices[size_t(i)].z);
        glEnd();
        pCamera->Pop(D3DTS_WORLD);
        pCamera->Pop(D3DTS_PROJECTION);
        overlay.EndPlacement(pCamera);
        m_bDepthAfter = glIsEnabled(GL_DEPTH_TEST);
        m_bLightingAfter = glIsEnabled(GL_LIGHTING);
        return 1;
    }

    RECT m_rect;
    D3DXVECTOR3 m_rotation;
    // Vanishing point in pixels; without a value it lies at the centre.
    std::optional<POINT> m_centre;
    D3DXMATRIX m_world;
    // Each flag starts at the opposite of what the test expects, so a Draw that was not called
    // cannot pass.
    bool m_bDepthWhilePlaced = true, m_bLightingWhilePlaced = true, m_bDepthAfter = false, m_bLightingAfter = false;
};

class COverlayHostWnd final : public VXWnd {};

// Gives each test a window with an initialised core on it, black ambient light, and helpers that
// read back a frame.
class DXOverlayTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        // The window has to exist before the core is initialised, because the core is given its
        // handle.
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kOverlaySize, kOverlaySize), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
        m_core.GetCamera()->SetMode(4);
        CDXLightSet* pLights = CDXObject::GetLightSet(m_core.GetRoot());
        pLights->SetAmbient(0, 0, 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the core lets go of the window before the window is destroyed,
        // and the thread is detached after both.
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The frame's white pixels as a mask, top row first.
    std::vector<bool> WhitePixels()
    {
        Clock().Advance(33);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kOverlaySize, kOverlaySize));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        // GDI may hold drawing calls back in a batch, so they are flushed before the bits are read
        // directly.
        GdiFlush();
        std::vector<bool> abWhite;
        for (int i = 0; i < kOverlaySize * kOverlaySize; ++i)
            abWhite.push_back((dc.GetImage()->GetBits()[i] & 0xFFFFFF) == 0xFFFFFF);
        return abWhite;
    }
    // Starts inside out, so the first white pixel sets all four sides; a mask without white keeps
    // that rectangle and a count of 0. Right and bottom lie one past the last pixel, as in the
    // RECT given to the quad: a last white column of 29 gives 30.
    static RECT Bounds(const std::vector<bool>& abWhite, int* pnCount)
    {
        RECT rc{kOverlaySize, kOverlaySize, -1, -1};
        *pnCount = 0;
        for (int y = 0; y < kOverlaySize; ++y)
            for (int x = 0; x < kOverlaySize; ++x)
                if (abWhite[size_t(y * kOverlaySize + x)]) {
                    ++*pnCount;
                    rc = {std::min<LONG>(rc.left, x), std::min<LONG>(rc.top, y), std::max<LONG>(rc.right, x + 1),
                          std::max<LONG>(rc.bottom, y + 1)};
                }
        return rc;
    }

    COverlayHostWnd m_host;
    CDXCore m_core;
};

// An unturned quad covers exactly its pixel rectangle, wherever the vanishing point lies and in
// the orthographic mode; placement turns depth and lighting off and gives them back.
TEST_F(DXOverlayTest, AFlatQuadCoversExactlyItsPixelRectangle)
{
    struct SCase {
        const char* pszWhat;
        int nMode;
        std::optional<POINT> centre;
    };
    for (const SCase& test : {SCase{"perspective, centred", kDXOverlayPerspective, std::nullopt},
                              SCase{"perspective, vanishing at (5, 50)", kDXOverlayPerspective, POINT{5, 50}},
                              SCase{"orthographic", 0, std::nullopt}}) {
        // Each case starts from a newly set scene, so the camera mode and the ambient light are
        // set again after it.
        m_core.SetScene(kDXBackgroundScene);
        m_core.GetCamera()->SetMode(4);
        CDXObject::GetLightSet(m_core.GetRoot())->SetAmbient(0, 0, 0);
        m_core.GetOverlay()->SetMode(test.nMode);
        const RECT rect{10, 6, 30, 20};
        auto* pQuad = new CPlacedQuad(&m_core, rect, {});
        pQuad->m_centre = test.centre;
        m_core.GetRoot()->AddChild(pQuad);
        int nCount = 0;
        const RECT drawn = Bounds(WhitePixels(), &nCount);
        // The area and the bounds are needed together: 280 white pixels inside bounds of 20 by 14
        // leave no room for a hole.
        EXPECT_EQ(20 * 14, nCount) << test.pszWhat;
        EXPECT_EQ(rect.left, drawn.left) << test.pszWhat;
        EXPECT_EQ(rect.top, drawn.top) << test.pszWhat;
        EXPECT_EQ(rect.right, drawn.right) << test.pszWhat;
        EXPECT_EQ(rect.bottom, drawn.bottom) << test.pszWhat;
        EXPECT_FALSE(pQuad->m_bDepthWhilePlaced);
        EXPECT_FALSE(pQuad->m_bLightingWhilePlaced);
        EXPECT_TRUE(pQuad->m_bDepthAfter);
        EXPECT_TRUE(pQuad->m_bLightingAfter);
    }
}

// A turned quad stays behind the flat quad's depth (so never near the eye) and still shows
// about its rectangle's centre.
TEST_F(DXOverlayTest, ATurnedQuadStaysBehindItsDepth)
{
    const RECT rect{8, 8, 56, 40};
    for (const D3DXVECTOR3& rotation :
         {D3DXVECTOR3{0.9F, 0, 0}, D3DXVECTOR3{0, -1.2F, 0}, D3DXVECTOR3{0.5F, 0.4F, 0.3F}}) {
        m_core.SetScene(kDXBackgroundScene);
        m_core.GetCamera()->SetMode(4);
        auto* pQuad = new CPlacedQuad(&m_core, rect, rotation);
        m_core.GetRoot()->AddChild(pQuad);
        // The frame has to be drawn first, since the quad's world matrix is filled in by its Draw.
        const std::vector<bool> abWhite = WhitePixels();
        for (const SDXVertex& vertex : m_core.GetOverlay()->GetVertices()) {
            D3DXVECTOR3 corner{vertex.x, vertex.y, vertex.z};
            D3DXVec3TransformCoord(&corner, &corner, &pQuad->m_world);
            // z grows away from the eye, so no corner may come out nearer than the flat depth; the
            // small margin is for float rounding.
            EXPECT_GE(corner.z, kDXOverlayDepth - 1e-3) << rotation.x << "," << rotation.y;
        }
        int nCount = 0;
        Bounds(abWhite, &nCount);
        EXPECT_GT(nCount, 0);
        // 48 by 32 is what the flat quad would cover.
        EXPECT_LT(nCount, 48 * 32) << "turned away, it looks smaller";
    }
}

TEST_F(DXOverlayTest, TheTextureRectangleRewritesTheQuadOnlyWhenItChanges)
{
    CDXOverlay& overlay = *m_core.GetOverlay();
    // Compared as a difference, so the test does not depend on where the count starts.
    const int nVersion = overlay.GetVertexVersion();
    overlay.SetTextureRect(0, 0, 1, 1);
    EXPECT_EQ(nVersion, overlay.GetVertexVersion()) << "the rectangle it has";
    const auto& aVertices = overlay.SetTextureRect(0.25F, 0.1F, 0.75F, 0.9F);
    EXPECT_EQ(nVersion + 1, overlay.GetVertexVersion());
    struct SCorner {
        float x, y, u, v;
    };
    // The corners go round from the left top of the texture rectangle: u is 0.25 or 0.75 with the
    // sign of x, and v is 0.1 or 0.9 with the sign of y.
    const SCorner aExpected[] = {
        {-0.5F, -0.5F, 0.25F, 0.1F}, {0.5F, -0.5F, 0.75F, 0.1F}, {0.5F, 0.5F, 0.75F, 0.9F}, {-0.5F, 0.5F, 0.25F, 0.9F}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(aExpected[i].x, aVertices[i].x) << i;
        EXPECT_EQ(aExpected[i].y, aVertices[i].y) << i;
        EXPECT_EQ(aExpected[i].u, aVertices[i].u) << i;
        EXPECT_EQ(aExpected[i].v, aVertices[i].v) << i;
        EXPECT_EQ(-1.0F, aVertices[i].nz) << "facing the eye";
    }
}

// The picking ray starts on the near plane under the pixel and runs into the scene.
TEST_F(DXOverlayTest, TheScreenRayRunsFromTheEyeThroughThePixel)
{
    CDXCamera& camera = *m_core.GetCamera();
    // No frame is rendered in this test, so the camera is brought up to date by hand before a ray
    // is taken from it.
    camera.Animate(33);
    const CDXOverlay& overlay = *m_core.GetOverlay();
    D3DXVECTOR3 origin, direction;
    overlay.ScreenRay(&camera, kOverlaySize / 2, kOverlaySize / 2, &origin, &direction);
    EXPECT_NEAR(-11.0F, origin.z, 1e-3) << "the near plane 1 before the eye at -12";
    EXPECT_NEAR(1.0F, direction.z, 1e-3);
    overlay.ScreenRay(&camera, kOverlaySize - 1, 0, &origin, &direction);
    // At the edge pixel x / z is about 0.98 * 0.41 = 0.41, or 0.35 once the direction has length
    // 1, so both pass 0.3. Row 0 is the top of the screen, hence up.
    EXPECT_GT(direction.x, 0.3F) << "right";
    EXPECT_GT(direction.y, 0.3F) << "up";
    // A point on the ray at depth 0 projects back onto the pixel.
    const float fT = -origin.z / direction.z;
    const D3DXVECTOR3 hit{origin.x + fT * direction.x, origin.y + fT * direction.y, 0.0F};
    // The eye is 12 from the plane and half the view angle is pi / 8, so half the view is 12 *
    // 0.414 = 4.97 wide. The middle of pixel 63 lies at 63.5 / 32 - 1 = 0.984 of that, about 4.89.
    EXPECT_NEAR(12.0F * std::tan(3.14159265F / 8) * (63.5F / 32 - 1), hit.x, 1e-3);
}

// A square in the z = 0 plane that the picking ray can hit.
class CHitSquare final : public CDXObject {
public:
    CHitSquare(CDXCore* pEngine, float fLeft, float fBottom, float fSide)
        : CDXObject(pEngine), m_fLeft(fLeft), m_fBottom(fBottom), m_fSide(fSide)
    {
    }
    // Follows the ray to z = 0 and compares x and y there, edges included. The ray must not run
    // parallel to the plane, since direction.z is the divisor.
    int HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override
    {
        const float fT = -origin.z / direction.z;
        const float x = origin.x + fT * direction.x, y = origin.y + fT * direction.y;
        return x >= m_fLeft && x <= m_fLeft + m_fSide && y >= m_fBottom && y <= m_fBottom + m_fSide ? 1 : 0;
    }

private:
    float m_fLeft, m_fBottom, m_fSide;
};

// Hit testing goes depth first through the children with the ray under the pixel; a subtree
// with a camera of its own is tested with that camera's ray.
TEST_F(DXOverlayTest, HitTestingFindsTheFirstObjectUnderThePixel)
{
    CDXObject* pRoot = m_core.GetRoot();
    CDXCamera& camera = *m_core.GetCamera();
    camera.Animate(33);
    auto* pRight = new CHitSquare(&m_core, 0, 0, 3);
    auto* pLeft = new CHitSquare(&m_core, -3, 0, 3);
    auto* pCentre = new CHitSquare(&m_core, -1, -1, 2);
    pRoot->AddChild(pRight);
    // A child of the right square, though it lies outside it: a miss on the parent must not end
    // the search below it.
    pRight->AddChild(pLeft);
    auto* pFar = new CHitSquare(&m_core, 100, 100, 1);
    // Added before the centre square, so its subtree is asked first. At (35, 35) both would be
    // hit, and the order decides.
    pRoot->AddChild(pFar);
    pRoot->AddChild(pCentre);
    // Under the root's camera (35, 35) falls on the centre square, not on this one.
    auto* pSeenFromAfar = new CHitSquare(&m_core, 2, -6, 4);
    pFar->AddChild(pSeenFromAfar);
    CDXCamera* pFarCamera = pFar->GetTransformNode()->GetCamera(true);
    pFarCamera->SetMode(5);
    pFarCamera->Animate(33);
    struct SCase {
        int x, y;
        CDXObject* pExpected;
    };
    // Under the root's camera a pixel is about 0.155 wide, so (40, 24) falls on (1.32, 1.16):
    // inside the right square and just outside the centre one, which ends at 1. (2, 62) falls near
    // (-4.6, -4.7), where no square lies.
    for (const SCase& test : {SCase{40, 24, pRight}, SCase{24, 24, pLeft}, SCase{32, 32, pCentre},
                              SCase{35, 35, pSeenFromAfar}, SCase{2, 62, nullptr}}) {
        EXPECT_EQ(test.pExpected, pRoot->HitTestPoint(test.x, test.y)) << test.x << "," << test.y;
    }
    // The same pixel found this square from the root; asked directly, it has no children to
    // search.
    EXPECT_EQ(nullptr, pLeft->HitTestPoint(24, 24)) << "an object does not test itself";
}

} // namespace
