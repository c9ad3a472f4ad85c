#pragma once
// The 3D engine's matrix maths in Direct3D's conventions: row vectors (v' = v x M), left-handed
// spaces, clip depth 0..1, matrices stored row by row. OpenGL takes the same sixteen floats as
// its column-major matrix of column vectors, so they pass to it unchanged.

#include <vector>

struct D3DXVECTOR3 {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
};

struct D3DXVECTOR4 {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    float w = 0.0F;
};

struct D3DXMATRIX {
    float m[4][4] = {};
};

// The points with a x + b y + c z + d = 0; (a, b, c) is the normal.
struct D3DXPLANE {
    float a = 0.0F;
    float b = 0.0F;
    float c = 0.0F;
    float d = 0.0F;
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);
// pOut = a x b; pOut may be either.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float fYaw, float fPitch, float fRoll);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fFovY, float fAspect, float fNear, float fFar);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float fNear,
                                             float fFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float fNear, float fFar);
// Null when the matrix has no inverse.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
// (x, y, z, 1) x M.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// (x, y, z, 1) x M divided by its w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// A zero vector stays zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
float D3DXVec3Length(const D3DXVECTOR3* pV);
// Scaled so that the normal has length 1; a zero normal stays.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP);
// The mirror image in the plane (normalised first).
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane);
float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);

// A stack of matrices whose top starts as identity; popping the last one keeps it.
class CDXMatrixStack {
public:
    CDXMatrixStack();
    // Pushes a copy of the top.
    void Push();
    void Pop();
    void LoadMatrix(const D3DXMATRIX& matrix);
    void LoadIdentity();
    const D3DXMATRIX& GetTop() const { return m_aStack.back(); }
    int GetDepth() const { return int(m_aStack.size()); }

private:
    std::vector<D3DXMATRIX> m_aStack;
};
