/*
 * Builds and combines 4x4 matrices and small vectors for transforms, cameras, projections and
 * reflections, and keeps a stack of matrices. Results go to pOut, which is also returned so that
 * calls can be nested. Since vectors are rows, a product applies its left matrix first and a
 * translation sits in the last row. The camera and plane functions rest on the vector helpers, and
 * CDXMatrixStack starts from the identity function.
 */
#include "platform/render3d/DXMath.h"

#include <cmath>

namespace {

D3DXVECTOR3 Subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Keeps the axis order x, y, z: (1,0,0) with (0,1,0) gives (0,0,1).
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    *pOut = D3DXMATRIX{};
    for (int i = 0; i < 4; ++i)
        pOut->m[i][i] = 1.0F;
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB)
{
    // Summed in a local matrix, because an element written early would still be needed as input
    // when pOut is pA or pB.
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float fSum = 0.0F;
            for (int k = 0; k < 4; ++k)
                fSum += pA->m[r][k] * pB->m[k][c];
            result.m[r][c] = fSum;
        }
    *pOut = result;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    D3DXMatrixIdentity(pOut);
    // A point has w = 1, so the last row is added to it once; a vector with w = 0 would not move.
    pOut->m[3][0] = x;
    pOut->m[3][1] = y;
    pOut->m[3][2] = z;
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    *pOut = D3DXMATRIX{};
    pOut->m[0][0] = sx;
    pOut->m[1][1] = sy;
    pOut->m[2][2] = sz;
    pOut->m[3][3] = 1.0F;
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float fYaw, float fPitch, float fRoll)
{
    const float sy = std::sin(fYaw), cy = std::cos(fYaw);
    const float sp = std::sin(fPitch), cp = std::cos(fPitch);
    const float sr = std::sin(fRoll), cr = std::cos(fRoll);
    // Supplies the last row and column; the nine elements below replace the rest. With a yaw of 90
    // degrees alone, row 2 becomes (1,0,0), so the z axis turns to x.
    D3DXMatrixIdentity(pOut);
    pOut->m[0][0] = cr * cy + sr * sp * sy;
    pOut->m[0][1] = sr * cp;
    pOut->m[0][2] = cr * -sy + sr * sp * cy;
    pOut->m[1][0] = -sr * cy + cr * sp * sy;
    pOut->m[1][1] = cr * cp;
    pOut->m[1][2] = sr * sy + cr * sp * cy;
    pOut->m[2][0] = cp * sy;
    pOut->m[2][1] = -sp;
    pOut->m[2][2] = cp * cy;
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // The view looks along +z, from the eye to the target.
    D3DXVECTOR3 zAxis = Subtract(*pAt, *pEye);
    D3DXVec3Normalize(&zAxis, &zAxis);
    // An up vector parallel to the view direction gives a zero cross product here, and the
    // normalising leaves it zero.
    D3DXVECTOR3 xAxis = Cross(*pUp, zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // Needs no normalising: both factors have length 1 and are perpendicular.
    const D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    D3DXMatrixIdentity(pOut);
    const D3DXVECTOR3* apAxes[] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c) {
        pOut->m[0][c] = apAxes[c]->x;
        pOut->m[1][c] = apAxes[c]->y;
        pOut->m[2][c] = apAxes[c]->z;
        // Moves the eye to the origin. With the eye at (0,0,-5) looking at the origin, the z axis
        // is (0,0,1) and this gives 5, the target's distance.
        pOut->m[3][c] = -Dot(*apAxes[c], *pEye);
    }
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fFovY, float fAspect, float fNear, float fFar)
{
    // The cotangent of half the angle: a field of 90 degrees gives 1. The horizontal scale is this
    // divided by the aspect.
    const float fYScale = 1.0F / std::tan(fFovY / 2.0F);
    *pOut = D3DXMATRIX{};
    pOut->m[0][0] = fYScale / fAspect;
    pOut->m[1][1] = fYScale;
    // Together with m[3][2] this maps near to 0 and far to 1 after the division by w. For near 1
    // and far 100, z = 1 gives 0, and z = 100 gives 100 / 100 = 1.
    pOut->m[2][2] = fFar / (fFar - fNear);
    // Copies z into w, so the later division makes distant things smaller.
    pOut->m[2][3] = 1.0F;
    pOut->m[3][2] = -fNear * fFar / (fFar - fNear);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float fNear,
                                             float fFar)
{
    *pOut = D3DXMATRIX{};
    pOut->m[0][0] = 2.0F * fNear / (r - l);
    pOut->m[1][1] = 2.0F * fNear / (t - b);
    // Shifts an off-centre window to the middle; with l = -r this is 0.
    pOut->m[2][0] = (l + r) / (l - r);
    pOut->m[2][1] = (t + b) / (b - t);
    pOut->m[2][2] = fFar / (fFar - fNear);
    pOut->m[2][3] = 1.0F;
    pOut->m[3][2] = fNear * fFar / (fNear - fFar);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float fNear, float fFar)
{
    D3DXMatrixIdentity(pOut);
    pOut->m[0][0] = 2.0F / (r - l);
    pOut->m[1][1] = 2.0F / (t - b);
    pOut->m[2][2] = 1.0F / (fFar - fNear);
    // For l = 0 and r = 800 the scale is 2/800 and this is -1, so x = 0 lands on -1 and x = 800 on
    // 1.
    pOut->m[3][0] = (l + r) / (l - r);
    pOut->m[3][1] = (t + b) / (b - t);
    pOut->m[3][2] = fNear / (fNear - fFar);
    return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = pM->m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        // The largest element of the column becomes the pivot, which keeps the rounding error of
        // the division small.
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[nPivot][c]))
                nPivot = r;
        // No usable pivot is left, so the matrix counts as singular; pOut has not been written
        // yet.
        if (std::fabs(a[nPivot][c]) < 1e-12)
            return nullptr;
        for (int k = 0; k < 8; ++k)
            std::swap(a[c][k], a[nPivot][k]);
        const double fScale = 1.0 / a[c][c];
        for (double& f : a[c])
            f *= fScale;
        // Clears the column above and below the pivot, so no back substitution is needed
        // afterwards.
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                // Copied first, because the loop itself changes a[r][c] when k reaches c.
                const double fFactor = a[r][c];
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= fFactor * a[c][k];
            }
    }
    // The right half now holds the inverse. pM was read completely at the start, so pOut may be
    // the same matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            pOut->m[r][c] = float(a[r][c + 4]);
    return pOut;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const float v[4] = {pV->x, pV->y, pV->z, 1.0F};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            out[c] += v[k] * pM->m[k][c];
    *pOut = {out[0], out[1], out[2], out[3]};
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 v;
    D3DXVec3Transform(&v, pV, pM);
    // A w of 0 has no finite point; the coordinates are then left undivided.
    const float fW = v.w != 0.0F ? v.w : 1.0F;
    *pOut = {v.x / fW, v.y / fW, v.z / fW};
    return pOut;
}

float D3DXVec3Length(const D3DXVECTOR3* pV)
{
    return std::sqrt(Dot(*pV, *pV));
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    // Taken before pOut is written, so a vector can be normalised in place, as D3DXMatrixLookAtLH
    // does.
    const float fLength = D3DXVec3Length(pV);
    *pOut = fLength > 0.0F ? D3DXVECTOR3{pV->x / fLength, pV->y / fLength, pV->z / fLength} : D3DXVECTOR3{};
    return pOut;
}

CDXMatrixStack::CDXMatrixStack()
{
    // One entry exists from the start and Pop never removes the last, so back() is valid in the
    // other methods.
    m_aStack.emplace_back();
    LoadIdentity();
}

void CDXMatrixStack::Push()
{
    m_aStack.push_back(m_aStack.back());
}

void CDXMatrixStack::Pop()
{
    if (m_aStack.size() > 1)
        m_aStack.pop_back();
}

void CDXMatrixStack::LoadMatrix(const D3DXMATRIX& matrix)
{
    m_aStack.back() = matrix;
}

void CDXMatrixStack::LoadIdentity()
{
    D3DXMatrixIdentity(&m_aStack.back());
}

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    // Built apart from pOut, which may be one of the two inputs.
    const D3DXVECTOR3 cross{pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                            pV1->x * pV2->y - pV1->y * pV2->x};
    *pOut = cross;
    return pOut;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    // The normal alone sets the length, but d is scaled with it, so the plane keeps its points:
    // (0,2,0,-4) becomes (0,1,0,-2), still y = 2.
    const float fLength = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
    const float fScale = fLength > 0.0F ? 1.0F / fLength : 1.0F;
    *pOut = D3DXPLANE{pP->a * fScale, pP->b * fScale, pP->c * fScale, pP->d * fScale};
    return pOut;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, pPlane);
    const float afN[4] = {p.a, p.b, p.c, p.d};
    D3DXMATRIX reflect;
    D3DXMatrixIdentity(&reflect);
    // The fourth column stays that of the identity, so w is kept. For the plane y = 2, m[1][1]
    // becomes -1 and m[3][1] becomes 4, which takes y = 5 to -1.
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int nColumn = 0; nColumn < 3; ++nColumn)
            reflect.m[nRow][nColumn] -= 2.0F * afN[nRow] * afN[nColumn];
    *pOut = reflect;
    return pOut;
}
