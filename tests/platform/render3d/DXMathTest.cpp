/*
 * Checks the matrix functions and the matrix stack against results worked out separately, either
 * matrices written out by hand or points whose images are known. The expected values share one
 * convention: a point is a row vector multiplied from the left, so translation sits in the last
 * row and the left factor of a product applies first. Space is left-handed. The helpers build
 * matrices, transform points and compare with a tolerance, because the results are rounded floats.
 */
#include "platform/render3d/DXMath.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Fills the matrix row by row. The list must hold 16 values, since the loop takes one per element
// and does not look for the end.
D3DXMATRIX Rows(std::initializer_list<float> values)
{
    D3DXMATRIX matrix;
    auto it = values.begin();
    for (auto& row : matrix.m)
        for (float& f : row)
            f = *it++;
    return matrix;
}

void ExpectNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, const char* pszWhat)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], 1e-5) << pszWhat << " [" << r << "][" << c << "]";
}

// D3DXVec3TransformCoord takes the point with w = 1 and divides the result by its w, so the same
// helper serves affine and perspective matrices.
D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

// The tolerance is absolute. The largest coordinate expected here is 124, where neighbouring
// floats lie about 0.000008 apart, so 1e-4 leaves room for several rounding steps.
void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const char* pszWhat)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4) << pszWhat;
    EXPECT_NEAR(expected.y, actual.y, 1e-4) << pszWhat;
    EXPECT_NEAR(expected.z, actual.z, 1e-4) << pszWhat;
}

// Direct3D's single-axis rotations for row vectors in a left-handed space.
D3DXMATRIX RotationX(float a)
{
    // Each of the first three rows is the image of one axis. At a quarter turn the second row
    // becomes 0, 0, 1, so +y goes to +z.
    return Rows({1, 0, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1});
}
D3DXMATRIX RotationY(float a)
{
    return Rows({std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1});
}
D3DXMATRIX RotationZ(float a)
{
    return Rows({std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// Yaw-pitch-roll turns about z, then x, then y; a quarter yaw takes +z to +x (left-handed).
TEST(DXMathTest, YawPitchRollIsRollThenPitchThenYaw)
{
    struct SCase {
        float fYaw, fPitch, fRoll;
    };
    // The first three cases turn about a single axis and check the signs; only the last one, with
    // all three angles, depends on the order.
    for (const SCase& test :
         {SCase{0.3F, 0.0F, 0.0F}, SCase{0.0F, -1.1F, 0.0F}, SCase{0.0F, 0.0F, 2.0F}, SCase{0.7F, -0.4F, 1.3F}}) {
        D3DXMATRIX expected, actual;
        const D3DXMATRIX z = RotationZ(test.fRoll), x = RotationX(test.fPitch), y = RotationY(test.fYaw);
        D3DXMatrixMultiply(&expected, &z, &x);
        // The output is also the left input, so the multiplication must not overwrite elements it
        // still has to read.
        D3DXMatrixMultiply(&expected, &expected, &y);
        D3DXMatrixRotationYawPitchRoll(&actual, test.fYaw, test.fPitch, test.fRoll);
        ExpectNear(expected, actual, "yaw-pitch-roll");
    }
    D3DXMATRIX yaw;
    D3DXMatrixRotationYawPitchRoll(&yaw, std::numbers::pi_v<float> / 2, 0, 0);
    ExpectNear(D3DXVECTOR3{1, 0, 0}, Transformed({0, 0, 1}, yaw), "+z yawed");
}

// Translation, scaling and a product apply left to right to row vectors.
TEST(DXMathTest, RowVectorsTakeTransformsLeftToRight)
{
    D3DXMATRIX scaling, translation, both;
    D3DXMatrixScaling(&scaling, 2, 3, 4);
    D3DXMatrixTranslation(&translation, 10, 20, 30);
    ExpectNear(Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}), translation, "translation in the last row");
    D3DXMatrixMultiply(&both, &scaling, &translation);
    // Scaling comes first: 1 x 2 + 10 = 12, 1 x 3 + 20 = 23 and 1 x 4 + 30 = 34. With the factors
    // swapped below, the move is scaled too: (1 + 10) x 2 = 22.
    ExpectNear(D3DXVECTOR3{12, 23, 34}, Transformed({1, 1, 1}, both), "scaled, then moved");
    D3DXMatrixMultiply(&both, &translation, &scaling);
    ExpectNear(D3DXVECTOR3{22, 63, 124}, Transformed({1, 1, 1}, both), "moved, then scaled");
}

// The view puts the eye at the origin looking along +z with y up.
TEST(DXMathTest, LookAtPutsTheTargetStraightAhead)
{
    struct SCase {
        D3DXVECTOR3 eye, target, point, expected;
    };
    // A target always lands on the z axis at its distance from the eye. In the last case that
    // distance is the root of 25 + 25.
    for (const SCase& test : {
             SCase{{0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
             SCase{{0, 0, -10}, {0, 0, 0}, {1, 2, 0}, {1, 2, 10}},
             SCase{{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
             // Looking along -x, +z lies to the right.
             SCase{{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 10}},
             SCase{{0, 5, -5}, {0, 0, 0}, {0, 0, 0}, {0, 0, std::sqrt(50.0F)}},
         }) {
        const D3DXVECTOR3 up{0, 1, 0};
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &test.eye, &test.target, &up);
        ExpectNear(test.expected, Transformed(test.point, view), "in view space");
    }
}

// Perspective and orthographic projections map their volumes onto x, y -1..1 and depth 0..1.
TEST(DXMathTest, ProjectionsMapTheirVolumesToDirect3DsClipSpace)
{
    D3DXMATRIX fov;
    D3DXMatrixPerspectiveFovLH(&fov, std::numbers::pi_v<float> / 4, 2.0F, 1.0F, 500.0F);
    // The angle passed in is the full vertical one, so the scale uses its half, pi / 8. The
    // horizontal scale is this divided by the aspect ratio of 2.
    const float fYScale = 1.0F / std::tan(std::numbers::pi_v<float> / 8);
    ExpectNear(Rows({fYScale / 2, 0, 0, 0, 0, fYScale, 0, 0, 0, 0, 500.0F / 499.0F, 1, 0, 0, -500.0F / 499.0F, 0}), fov,
               "field of view");
    // Before the division z is (depth - 1) x 500 / 499 and w is the depth. Depth 1 gives 0, and
    // depth 500 gives 500 / 500 = 1.
    ExpectNear(D3DXVECTOR3{0, 0, 0}, Transformed({0, 0, 1}, fov), "near plane");
    ExpectNear(D3DXVECTOR3{0, 0, 1}, Transformed({0, 0, 500}, fov), "far plane");
    // Half the visible height at depth 10; the half width is twice that. The expected z is taken
    // from the matrix itself, so this check is about x and y alone.
    const float fTop = 10.0F * std::tan(std::numbers::pi_v<float> / 8);
    ExpectNear(D3DXVECTOR3{-1, 1, Transformed({0, 0, 10}, fov).z}, Transformed({-2 * fTop, fTop, 10}, fov),
               "top left corner at depth 10");

    D3DXMATRIX offCenter;
    D3DXMatrixPerspectiveOffCenterLH(&offCenter, 0, 8, -2, 4, 1, 1000);
    ExpectNear(D3DXVECTOR3{-1, -1, 0}, Transformed({0, -2, 1}, offCenter), "near window, bottom left");
    ExpectNear(D3DXVECTOR3{1, 1, 0}, Transformed({8, 4, 1}, offCenter), "near window, top right");
    // The window is given at the near plane, distance 1. At distance 1000 the ray through its
    // corner (8, 4) has reached (8000, 4000).
    ExpectNear(D3DXVECTOR3{1, 1, 1}, Transformed({8000, 4000, 1000}, offCenter), "far window, top right");

    D3DXMATRIX ortho;
    // The volume is 64 wide and 32 high, shifted by half a unit. Its edges, not whole coordinates,
    // must land on -1 and 1.
    D3DXMatrixOrthoOffCenterLH(&ortho, 0.5F, 64.5F, 0.5F, 32.5F, 0, 1000);
    ExpectNear(D3DXVECTOR3{-1, -1, 0}, Transformed({0.5F, 0.5F, 0}, ortho), "bottom left");
    ExpectNear(D3DXVECTOR3{1, 1, 1}, Transformed({64.5F, 32.5F, 1000}, ortho), "top right, far");
}

TEST(DXMathTest, InverseUndoesAMatrixAndRefusesASingularOne)
{
    D3DXMATRIX rotation, translation, m, inverse, product, identity;
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.4F, 1.2F, -0.3F);
    D3DXMatrixTranslation(&translation, 3, -7, 11);
    D3DXMatrixMultiply(&m, &rotation, &translation);
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &m));
    D3DXMatrixMultiply(&product, &m, &inverse);
    ExpectNear(*D3DXMatrixIdentity(&identity), product, "M x inverse");
    D3DXMATRIX flat;
    // A y scale of 0 makes the determinant 0, so no inverse exists and the function must return
    // null.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&inverse, &flat));
}

TEST(DXMathTest, TheStackKeepsItsLastMatrix)
{
    CDXMatrixStack stack;
    D3DXMATRIX identity, moved;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&moved, 1, 2, 3);
    ExpectNear(identity, stack.GetTop(), "starts as identity");
    stack.Push();
    // This replaces only the top, so the identity below it must reappear unchanged after the Pop.
    stack.LoadMatrix(moved);
    EXPECT_EQ(2, stack.GetDepth());
    stack.Pop();
    ExpectNear(identity, stack.GetTop(), "popped");
    stack.Pop();
    EXPECT_EQ(1, stack.GetDepth()) << "the last one stays";
}

} // namespace
