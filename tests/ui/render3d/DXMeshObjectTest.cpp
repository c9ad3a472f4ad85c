/*
 * Checks a 3D mesh object from building to drawing: the shapes it makes, the geometry it refuses,
 * how it measures, maps and picks, and the colours it puts on screen. The fixture brings up a
 * small host window and an engine with lighting off, and holds one mesh that a test can rebuild as
 * often as it likes. The geometry tests read vertices, indices and bounds back and do their own
 * arithmetic on them. The drawing test hangs the mesh on the engine's root, renders and reads the
 * middle pixel. The window has to exist before the engine starts and is destroyed only after the
 * engine ends.
 */
#include "ui/render3d/DXMeshObject.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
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

// Side in pixels of both the host window and the copied frame, so CentrePixel can also use it as
// the length of a row.
constexpr int kMeshFrame = 64;

class CMeshHostWnd final : public VXWnd {};

class DXMeshObjectTest : public CHalvoraTest {
protected:
    // A fatal assertion here skips the test body, yet TearDown still runs, so TearDown can meet an
    // engine or a window that did not come up.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, kMeshFrame, kMeshFrame), VXWndRef()));
        m_core.SetScene(kDXBackgroundScene);
        ASSERT_EQ(1, m_core.Initialize(m_host.GetHwnd())) << m_core.GetLastErrorText().ToUtf8();
        m_core.GetCamera()->SetMode(4);
        CDXLightSet* pLights = CDXObject::GetLightSet(m_core.GetRoot());
        // Without lighting a texel's colour reaches the frame unshaded, which lets the drawing
        // test compare colours for equality instead of within a tolerance.
        pLights->SetLighting(false);
        pLights->Apply();
    }
    // Undoes SetUp in reverse: the engine lets go of the window before the window is destroyed,
    // and the UI thread is detached once no window is left. The mesh reference is still held at
    // this point, because members are destroyed after TearDown.
    void TearDown() override
    {
        m_core.Terminate();
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    CDXMeshObject* NewMesh()
    {
        // The fixture's reference keeps the mesh, so callers use the plain pointer and must not
        // delete it. A second call would replace the mesh and could leave the earlier pointer
        // dangling.
        m_mesh.Set(new CDXMeshObject(&m_core));
        return static_cast<CDXMeshObject*>(m_mesh.Get());
    }
    // The frame's pixel at the centre, 0x00RRGGBB.
    uint32_t CentrePixel()
    {
        Clock().Advance(33);
        EXPECT_EQ(1, m_core.Render());
        VXDrawContext dc;
        EXPECT_TRUE(dc.Prepare(kMeshFrame, kMeshFrame));
        EXPECT_TRUE(m_core.CopyFrameTo(dc.GetDC(), 0, 0));
        // GDI may batch its drawing, so the copy has to be flushed before the bitmap's memory is
        // read directly.
        GdiFlush();
        // Row 32 times 64 pixels plus column 32 is element 2080; the mask drops the top byte, so
        // that alpha plays no part in the comparison.
        return dc.GetImage()->GetBits()[kMeshFrame / 2 * kMeshFrame + kMeshFrame / 2] & 0xFFFFFF;
    }

    CMeshHostWnd m_host;
    CDXCore m_core;
    // Declared after the engine, so it is destroyed first and the mesh's last reference here goes
    // while the engine object still exists.
    CDXObjectRef m_mesh;
};

} // namespace

TEST_F(DXMeshObjectTest, TheBuildersMakeTheirShapes)
{
    CDXMeshObject* pMesh = NewMesh();
    struct SCase {
        const char* pszWhat;
        std::function<bool()> fnBuild;
        int nVertices, nIndices;
        D3DXVECTOR3 low, high;
    };
    // Two rows of three heights for a grid of 2 by 1 cells. The largest, 2, is the upper y bound
    // expected of that grid.
    const float afHeights[] = {0, 1, 0, 2, 0, 0};
    // Expected counts follow from the divisions. A grid of 4 by 2 cells has 5 * 3 = 15 vertices
    // and 4 * 2 * 6 = 48 indices. A sphere of 8 slices and 4 stacks repeats the seam, giving 9 * 5
    // = 45 vertices and 8 * 4 * 6 = 192 indices. The boxes have no indices: 6 faces of 2 triangles
    // are 36 separate corners.
    const SCase aCases[] = {
        {"a box from its corner",
         [&] { return pMesh->CreateBox(1, 2, 3, 1, 1, 1, false); },
         36,
         0,
         {1, 1, 1},
         {2, 3, 4}},
        {"a centred box", [&] { return pMesh->CreateCenteredBox(2, 4, 6); }, 36, 0, {-1, -2, -3}, {1, 2, 3}},
        {"a band of unit radius",
         [&] { return pMesh->CreateBand(5, 1, 0, 0, 2, 0, 0, 1); },
         50,
         144,
         {-1, -1, 1},
         {3, 1, 6}},
        {"a flat grid at its base",
         [&] { return pMesh->CreateGrid(4, 2, 4, 2, nullptr, -2, 0.5F, 0); },
         15,
         48,
         {-2, 0.5F, 0},
         {2, 0.5F, 2}},
        {"a grid of heights",
         [&] { return pMesh->CreateGrid(2, 1, 2, 1, afHeights, 0, 0, 0); },
         6,
         12,
         {0, 0, 0},
         {2, 2, 1}},
        {"a sphere", [&] { return pMesh->CreateSphere(3, 8, 4, false); }, 45, 192, {-3, -3, -3}, {3, 3, 3}},
        {"a cylinder of 8 slices, 80 stacks and two ends",
         [&] { return pMesh->CreateCylinder(1, 0.5F, 4); },
         81 * 9 + 2 * 10,
         80 * 8 * 6 + 2 * 8 * 3,
         {-1, -1, -2},
         {1, 1, 2}},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszWhat);
        // All cases build into the same mesh, so exact counts also show that nothing of the shape
        // before is left over.
        ASSERT_TRUE(test.fnBuild());
        EXPECT_EQ(kDXMeshOwnBuffers, pMesh->GetKind());
        EXPECT_EQ(test.nVertices, pMesh->GetVertexCount());
        EXPECT_EQ(test.nIndices, pMesh->GetIndexCount());
        D3DXVECTOR3 low, high;
        ASSERT_TRUE(pMesh->GetBoundingBox(&low, &high));
        for (const auto& [fWant, fHave] : {std::pair{test.low.x, low.x},
                                           {test.low.y, low.y},
                                           {test.low.z, low.z},
                                           {test.high.x, high.x},
                                           {test.high.y, high.y},
                                           {test.high.z, high.z}})
            EXPECT_NEAR(fWant, fHave, 1e-4F);
    }
}

// Every triangle of a closed shape about the origin turns its front (clockwise, as Direct3D
// draws it) outward, so that culling leaves the outside; a cone's side normals lean to its
// narrow end.
TEST_F(DXMeshObjectTest, ClosedShapesTurnTheirFacesOutward)
{
    CDXMeshObject* pMesh = NewMesh();
    const std::pair<const char*, std::function<bool()>> aShapes[] = {
        {"box", [&] { return pMesh->CreateCenteredBox(2, 2, 2); }},
        {"sphere", [&] { return pMesh->CreateSphere(2, 12, 8, false); }},
        {"cylinder", [&] { return pMesh->CreateCylinder(1, 0.5F, 3); }},
        {"cone", [&] { return pMesh->CreateCylinder(1, 0, 2); }},
    };
    for (const auto& [pszWhat, fnBuild] : aShapes) {
        SCOPED_TRACE(pszWhat);
        ASSERT_TRUE(fnBuild());
        const std::vector<SDXVertex> aVertices = pMesh->GetVertices();
        std::vector<uint16_t> anIndices = pMesh->GetIndices();
        // A box comes without indices, its vertices already being in triangle order. Numbering
        // them 0, 1, 2 and so on lets one loop check indexed and plain shapes alike.
        if (anIndices.empty())
            for (size_t i = 0; i < aVertices.size(); ++i)
                anIndices.push_back(uint16_t(i));
        int nInward = 0;
        for (size_t t = 0; t + 2 < anIndices.size(); t += 3) {
            const SDXVertex& a = aVertices[anIndices[t]];
            const SDXVertex& b = aVertices[anIndices[t + 1]];
            const SDXVertex& c = aVertices[anIndices[t + 2]];
            const D3DXVECTOR3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
            const D3DXVECTOR3 ac{c.x - a.x, c.y - a.y, c.z - a.z};
            D3DXVECTOR3 cross;
            D3DXVec3Cross(&cross, &ab, &ac);
            const D3DXVECTOR3 centroid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            // The origin lies inside each of these convex shapes, so a triangle's centroid also
            // points outward and a negative dot product means an inward face. For the box's first
            // triangle the cross product is (0, 0, -4) and the centroid (-1/3, 1/3, -1), which
            // gives 4. Triangles collapsed at a pole or at the cone's tip give about 0 and pass.
            if (D3DXVec3Dot(&cross, &centroid) < -1e-6F)
                ++nInward;
        }
        EXPECT_EQ(0, nInward);
    }
    // The mesh still holds the cone, the last shape built, and its first vertex is on the side.
    // Narrowing from radius 1 to 0 over a length of 2 tilts the normal to z = 1 / sqrt(5), about
    // 0.45; a normal that ignored the slope would have 0.
    const SDXVertex side = pMesh->GetVertices()[0];
    EXPECT_GT(side.nz, 0.3F) << "the cone's side leans to its point";
    EXPECT_NEAR(1.0F, std::sqrt(side.nx * side.nx + side.ny * side.ny + side.nz * side.nz), 1e-5F);
}

// A text's solid is an em high on its baseline, 0.4 deep, its faces turned as their normals
// say: the front to -z, the back to +z, and the sides away from the letter, into an O's hole on
// its inner edge. A text without an outline makes none.
TEST_F(DXMeshObjectTest, TextIsASolidOfItsOutlinesFacingOutward)
{
    CDXMeshObject* pMesh = NewMesh();
    ASSERT_TRUE(pMesh->CreateText(u"HI"));
    EXPECT_EQ(0, pMesh->GetIndexCount());
    D3DXVECTOR3 low, high;
    ASSERT_TRUE(pMesh->GetBoundingBox(&low, &high));
    EXPECT_NEAR(0.0F, low.y, 0.01F) << "on the baseline";
    EXPECT_NEAR(0.73F, high.y, 0.08F) << "capitals about three quarters of an em";
    EXPECT_GT(low.x, 0.0F);
    EXPECT_NEAR(0.9F, high.x, 0.25F) << "two letters";
    EXPECT_FLOAT_EQ(0.0F, low.z);
    EXPECT_FLOAT_EQ(0.4F, high.z);

    ASSERT_TRUE(pMesh->CreateText(u"O"));
    const std::vector<SDXVertex> aVertices = pMesh->GetVertices();
    ASSERT_TRUE(pMesh->GetBoundingBox(&low, &high));
    const float fCentreX = (low.x + high.x) / 2;
    const float fCentreY = (low.y + high.y) / 2;
    // A radius meant to fall between the O's outer and inner edges: four fifths of half its
    // height. A letter 0.75 high gives 0.3, so side vertices farther out count as the outer edge
    // and nearer ones as the hole.
    const float fMiddleRadius = (high.y - low.y) / 2 * 0.8F;
    int nWrongTurn = 0;
    int nWrongSide = 0;
    for (size_t t = 0; t + 2 < aVertices.size(); t += 3) {
        const SDXVertex& a = aVertices[t];
        const SDXVertex& b = aVertices[t + 1];
        const SDXVertex& c = aVertices[t + 2];
        const D3DXVECTOR3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
        const D3DXVECTOR3 ac{c.x - a.x, c.y - a.y, c.z - a.z};
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &ab, &ac);
        const D3DXVECTOR3 normal{a.nx, a.ny, a.nz};
        // The winding's normal must agree with the stored one. Slivers of almost no area are
        // passed over, since their cross product has no dependable direction.
        if (D3DXVec3Length(&cross) > 1e-9F && D3DXVec3Dot(&cross, &normal) <= 0.0F)
            ++nWrongTurn;
        // Only the side walls have a normal without a z part; the front and back faces point along
        // z and have no outward direction in the plane to check.
        if (a.nz == 0.0F) {
            const float dx = a.x - fCentreX;
            const float dy = a.y - fCentreY;
            const bool bOuter = std::hypot(dx, dy) > fMiddleRadius;
            // Positive when the normal points away from the letter's centre. That is right on the
            // outer edge and wrong on the hole's edge, where the normal has to face into the hole.
            const float fAway = dx * a.nx + dy * a.ny;
            if ((bOuter && fAway < 0.0F) || (!bOuter && fAway > 0.0F))
                ++nWrongSide;
        }
    }
    EXPECT_EQ(0, nWrongTurn);
    EXPECT_EQ(0, nWrongSide);

    // The mesh holds the O until here, so the kind checked below shows that a failed build drops
    // the old shape instead of keeping it.
    EXPECT_FALSE(pMesh->CreateText(u"   "));
    EXPECT_FALSE(pMesh->CreateText(u""));
    EXPECT_EQ(kDXMeshNone, pMesh->GetKind());
}

TEST_F(DXMeshObjectTest, ABoxMapsEachFaceToTheWholeTextureAndItsFacesToSixSubsets)
{
    CDXMeshObject* pMesh = NewMesh();
    ASSERT_TRUE(pMesh->CreateCenteredBox(2, 2, 2));
    // Attributes go by triangle, not by vertex: 36 corners make 12 entries. AssignFaceMaterials
    // then numbers them in pairs, one subset for the two triangles of a face.
    EXPECT_EQ(std::vector<int>(12, -1), pMesh->GetAttributes()) << "no subsets: one run without a texture";
    pMesh->AssignFaceMaterials();
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}), pMesh->GetAttributes());
    std::vector<SDXVertex> aVertices = pMesh->GetVertices();
    // Texture corners of a face's two triangles in vertex order: (0,0), (1,0), (0,1), then (0,1),
    // (1,0), (1,1). Mirroring turns u into 1 - u, so the first two vertices swap from 0 and 1 to 1
    // and 0.
    const float afU[] = {0, 1, 0, 0, 1, 1};
    const float afV[] = {0, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(afU[i], aVertices[i].u) << i;
        EXPECT_EQ(afV[i], aVertices[i].v) << i;
        EXPECT_EQ(-1.0F, aVertices[i].nz) << "the front face looks out";
    }
    ASSERT_TRUE(pMesh->CreateCenteredBox(2, 2, 2, true));
    aVertices = pMesh->GetVertices();
    EXPECT_EQ(1.0F, aVertices[0].u) << "mirrored";
    EXPECT_EQ(0.0F, aVertices[1].u);
}

TEST_F(DXMeshObjectTest, GeometryThatIsNotWholeTrianglesOfItsVerticesIsRefused)
{
    CDXMeshObject* pMesh = NewMesh();
    // Starts from a valid box so that the first refusal can be seen to empty the mesh, not merely
    // to leave it as it was.
    ASSERT_TRUE(pMesh->CreateCenteredBox(1, 1, 1));
    const std::vector<SDXVertex> aThree(3);
    EXPECT_FALSE(pMesh->SetGeometry(aThree, {0, 1, 3}, 0)) << "an index past the vertices";
    EXPECT_EQ(kDXMeshNone, pMesh->GetKind());
    EXPECT_EQ(0, pMesh->GetVertexCount());
    EXPECT_FALSE(pMesh->SetGeometry(std::vector<SDXVertex>(4), {}, 0)) << "a triangle and a corner";
    EXPECT_FALSE(pMesh->SetGeometry(aThree, {0, 1}, 0));
    EXPECT_FALSE(pMesh->CreateGrid(1, 1, 0, 4, nullptr, 0, 0, 0));
    // 300 by 300 cells need 301 * 301 = 90601 vertices, while a 16-bit index reaches only 65536.
    EXPECT_FALSE(pMesh->CreateGrid(1, 1, 300, 300, nullptr, 0, 0, 0)) << "beyond 16-bit indices";
    EXPECT_EQ(0, pMesh->CreateBuffers(0, 1, 0));
    EXPECT_EQ(1, pMesh->Draw(2)) << "an empty mesh draws nothing";
    EXPECT_TRUE(pMesh->SetGeometry(aThree, {0, 1, 2}, 2));
    EXPECT_EQ(2, pMesh->GetSubsetCount());
}

TEST_F(DXMeshObjectTest, TheGeometryIsBoundedCentredScaledAndMappedOnASphere)
{
    CDXMeshObject* pMesh = NewMesh();
    // The box spans x 3 to 5 and y and z 0 to 2, so its centre is (4, 1, 1) before Recentre moves
    // it to the target.
    ASSERT_TRUE(pMesh->CreateBox(2, 2, 2, 3, 0, 0, false));
    D3DXVECTOR3 target{0, 0, 10};
    pMesh->Recentre(&target);
    D3DXVECTOR3 centre = pMesh->GetCentre(false);
    EXPECT_NEAR(10.0F, centre.z, 1e-5F);
    EXPECT_NEAR(0.0F, centre.x, 1e-5F);
    // The motion leaves the vertices alone: its offset counts only when GetCentre is asked with
    // true.
    pMesh->GetMotion().m_position = {1, 0, 0};
    EXPECT_NEAR(1.0F, pMesh->GetCentre(true).x, 1e-5F);
    // Scales to a bounding radius of 5 and also brings the centre back to the origin, which is why
    // z falls from 10 to 0.
    pMesh->NormaliseSize(5.0F);
    float fRadius = 0.0F;
    ASSERT_TRUE(pMesh->GetBoundingSphere(&centre, &fRadius));
    EXPECT_NEAR(5.0F, fRadius, 1e-4F);
    EXPECT_NEAR(0.0F, centre.z, 1e-4F);

    ASSERT_TRUE(pMesh->CreateSphere(2, 4, 2, false));
    // Stack 1 is the equator; slice 0 lies on +x, slice 3 on -z.
    std::vector<SDXVertex> aVertices = pMesh->GetVertices();
    // Each ring has 4 slices and a repeated seam, 5 vertices, so index 5 starts the equator. The
    // repeat pulls the vertices' mean to x = 2 / 15, so the top pole is seen slightly aslant and
    // its v is about 0.02 rather than exactly 0.
    EXPECT_NEAR(1.0F, aVertices[5].u, 1e-5F) << "asin(1) / pi + 0.5";
    EXPECT_NEAR(0.5F, aVertices[5].v, 1e-5F);
    EXPECT_LT(aVertices[0].v, 0.05F) << "the top, seen from the vertices' mean";
    pMesh->MapSpherical(true);
    EXPECT_NEAR(0.0F, pMesh->GetVertices()[5].u, 1e-5F) << "flipped";
}

// Every face of a sphere lies at most its facet depth within the sphere, and some face that deep:
// the bound two spheres' outlines are held to is neither loose nor short.
TEST_F(DXMeshObjectTest, ASpheresFacesLieWithinItsFacetDepth)
{
    CDXMeshObject* pMesh = NewMesh();
    constexpr float kRadius = 3.0F;
    for (auto [nSlices, nStacks] : {std::pair{16, 16}, {16, 8}, {12, 6}, {8, 8}, {48, 48}, {5, 3}}) {
        ASSERT_TRUE(pMesh->CreateSphere(kRadius, nSlices, nStacks, false));
        const std::vector<SDXVertex> aVertices = pMesh->GetVertices();
        const std::vector<uint16_t> anIndices = pMesh->GetIndices();
        float fNearest = kRadius;
        for (size_t t = 0; t + 2 < anIndices.size(); t += 3) {
            const auto Corner = [&](size_t k) {
                const SDXVertex& v = aVertices[anIndices[t + k]];
                return D3DXVECTOR3{v.x, v.y, v.z};
            };
            const D3DXVECTOR3 a = Corner(0), b = Corner(1), c = Corner(2);
            const D3DXVECTOR3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
            D3DXVECTOR3 normal{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
            const float fArea = D3DXVec3Length(&normal);
            if (fArea < 1e-6F)
                continue; // the two corners at a pole
            // The cross product's length is twice the triangle's area; dividing by it turns the
            // dot product with a corner into the distance of the face's plane from the centre. The
            // smallest distance belongs to the deepest face.
            fNearest = std::min(fNearest, std::fabs(normal.x * a.x + normal.y * a.y + normal.z * a.z) / fArea);
        }
        // Depth as a share of the radius: a nearest plane at 2.94 in a sphere of radius 3 gives
        // 0.02. The checks below allow no more than the promised bound and at least nine tenths of
        // it.
        const float fDepth = 1.0F - fNearest / kRadius;
        EXPECT_LE(fDepth, DXSphereFacetDepth(nSlices, nStacks) + 1e-5F) << nSlices << " x " << nStacks;
        EXPECT_GE(fDepth, 0.9F * DXSphereFacetDepth(nSlices, nStacks)) << nSlices << " x " << nStacks;
    }
}

// Picking goes through the object's motion and gives the texture place of the hit; a swept
// object hits once its step reaches a face.
TEST_F(DXMeshObjectTest, PickingAndSweepsFindTheNearestTriangle)
{
    CDXMeshObject* pMesh = NewMesh();
    ASSERT_TRUE(pMesh->CreateCenteredBox(2, 2, 2));
    pMesh->GetMotion().m_position = {0, 0, 5};
    SDXPick pick = pMesh->Pick({0.5F, 0.5F, -10}, {0, 0, 1});
    ASSERT_TRUE(pick.bHit);
    EXPECT_LE(pick.nTriangle, 1) << "the front face";
    // The box's front is at z = 5 - 1 = 4, which is 14 from the ray's start at -10. The hit at
    // (0.5, 0.5) is three quarters across and one quarter down. Doubling the scale brings the
    // front to 3, hence 13.
    EXPECT_NEAR(14.0F, pick.fDistance, 1e-4F);
    EXPECT_NEAR(0.75F, pick.u, 1e-4F);
    EXPECT_NEAR(0.25F, pick.v, 1e-4F);
    pMesh->GetMotion().m_fScale = 2.0F;
    EXPECT_NEAR(13.0F, pMesh->Pick({0.5F, 0.5F, -10}, {0, 0, 1}).fDistance, 1e-4F);
    EXPECT_FALSE(pMesh->Pick({5, 0, -10}, {0, 0, 1}).bHit);
    EXPECT_EQ(0, pMesh->HitTest({0, 0, -10}, {0, 0, -1})) << "behind the ray";

    CDXMotion ball;
    ball.m_position = {0, 0, -5};
    ball.m_velocity = {0, 0, 10};
    // Reset puts the box back at the origin in its own size, its front at z = -1. The ball starts
    // at -5 and covers 10 units a second, so it needs 400 ms: a step of 300 ends at -2, one of 410
    // at -0.9.
    pMesh->GetMotion().Reset();
    EXPECT_FALSE(pMesh->SweptHit(ball, 300.0F));
    EXPECT_TRUE(pMesh->SweptHit(ball, 410.0F));
}

// Each face draws with its subset's texture, through the object's turn.
TEST_F(DXMeshObjectTest, ABoxDrawsEachFaceWithItsSubsetsTexture)
{
    CDXMeshObject* pMesh = NewMesh();
    ASSERT_TRUE(pMesh->CreateCenteredBox(4, 4, 4));
    pMesh->AssignFaceMaterials();
    pMesh->SetSubsetCount(6, nullptr);
    const uint32_t anColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    for (int i = 0; i < 6; ++i) {
        // This reference ends with each pass of the loop, before a frame is drawn, so the later
        // frames depend on the mesh keeping its textures alive.
        CDXObjectRef texture(new CDXTextureObject(&m_core));
        const std::vector<uint32_t> anPixels(4, 0xFF000000 | anColours[i]);
        ASSERT_EQ(1, static_cast<CDXTextureObject*>(texture.Get())->CopyPixels(anPixels.data(), 2, 2));
        ASSERT_EQ(1, pMesh->SetSubsetTexture(i, static_cast<CDXTextureObject*>(texture.Get())));
    }
    // Valid subsets run from 0 to 5, so 6 is refused with 0.
    EXPECT_EQ(0, pMesh->SetSubsetTexture(6, nullptr));
    m_core.GetRoot()->AddChild(pMesh);
    EXPECT_EQ(anColours[0], CentrePixel()) << "the front face";
    pMesh->GetMotion().m_rotation = {std::numbers::pi_v<float> / 2, 0, 0};
    EXPECT_EQ(anColours[3], CentrePixel()) << "turned a quarter: the right face";
    // Assigns the whole rotation, so the quarter turn before is gone and the pitch is seen alone.
    pMesh->GetMotion().m_rotation = {0, std::numbers::pi_v<float> / 2, 0};
    EXPECT_EQ(anColours[5], CentrePixel()) << "pitched a quarter: the bottom face";
}
