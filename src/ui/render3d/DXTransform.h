#pragma once
// The scene's transform node and what hangs from it: the camera (world, view and projection
// stacks and seven movement modes), the light set, and the engine's fog setting. Matrices are
// Direct3D's (row vectors, left-handed; platform/render3d/DXMath.h).
// Thread: the engine's drawing thread, as every scene object.

#include <array>
#include <deque>

#include "core/Random.h"
#include "platform/render3d/DXMath.h"
#include "platform/render3d/RenderDevice.h"
#include "ui/render3d/DXObject.h"

inline constexpr int kDXMaxLights = 16;
inline constexpr int kDXCameraModeNone = -1;

class CDXTextureObject;

// Whether a sphere may show in a view of those sides: false only when it lies wholly outside one
// of them, so what is drawn of it would be clipped away.
bool DXSphereMayShow(const std::array<D3DXPLANE, 6>& aSides, const D3DXVECTOR3& centre, float fRadius);

class CDXCamera final : public CDXObject {
public:
    explicit CDXCamera(CDXCore* pEngine);

    // Stores the mode (0..6, -1 none) and starts its path afresh.
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    // A path of its own seed, for frames a test or a benchmark can draw again: the mode
    // starts afresh from it.
    void SeedRandom(uint32_t nSeed);
    void SetNearPlane(float fNear);
    // Shows the scene in that part of the frame (pixels of the render target), as a frame of
    // the part's shape centred on it; an empty rectangle gives the whole frame back.
    void SetFrameRegion(const RECT& rcRegion);
    // The top of the world (D3DTS_WORLD), view or projection stack; identity for another value.
    D3DXMATRIX GetTop(int nWhich) const;
    // Optionally pushes, loads the matrix and sets the device transform of that kind.
    void Load(int nWhich, bool bPush, const D3DXMATRIX& matrix);
    void Pop(int nWhich);
    // The view from the eye to the target, y up (no push).
    void LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
    // Pushes old top x rotation x scaling x translation.
    void PushTransform(float x, float y, float z, float fYaw, float fPitch, float fRoll, float sx, float sy, float sz,
                       int nWhich);
    // The device's world, view and projection from the three tops.
    void Apply();
    // The eye in the space the world matrix places, as the view top now stands; false when the
    // two have no inverse.
    bool GetEye(const D3DXMATRIX& world, D3DXVECTOR3* pEye) const;
    // The point's distance from the eye when it projects within -1 - margin .. 1 + margin in x
    // and y and lies in front of the camera; else -1.
    float DistanceIfVisible(const D3DXVECTOR3& point, float fMargin) const;
    // The stretch of the line origin + t x step, from *pfFirst to *pfLast, whose points
    // DistanceIfVisible finds on screen with that margin; false when none is.
    bool VisibleSpan(const D3DXVECTOR3& origin, const D3DXVECTOR3& step, float fMargin, float* pfFirst,
                     float* pfLast) const;
    // The view's six sides (left, right, bottom, top, near, far) in the space the world matrix
    // places, as the view and projection tops now stand: a point p is inside a side when
    // a p.x + b p.y + c p.z + d >= 0, each normal of length 1.
    std::array<D3DXPLANE, 6> GetViewSides(const D3DXMATRIX& world) const;
    // The pixels of the render target a step of the sphere's radius at any point of it moves that
    // point's image by at most, for a sphere about the origin the world matrix places (its stretch
    // taken alike in every direction, as the scenes place things); infinite for a sphere that
    // reaches the eye's plane or for no device.
    float GetScreenRadius(const D3DXMATRIX& world, float fRadius) const;

    int Animate(float fElapsedMs) override;
    int OnResetDevice() override;

private:
    CDXMatrixStack* Stack(int nWhich);
    void BuildProjection();
    void Wander(float f, bool bBeat, float fElapsedMs);

    CDXMatrixStack m_world;
    CDXMatrixStack m_view;
    CDXMatrixStack m_projection;
    float m_fNear = 1.0F;
    RECT m_rcRegion{};
    int m_nMode = kDXCameraModeNone;
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_target;
    std::array<float, 3> m_afPhase{};
    std::array<float, 3> m_afRate{};
    std::array<float, 3> m_afSpeed{};
    std::array<float, 3> m_afAcceleration{};
    float m_fAccumulatedMs = 0.0F;
    CRandom m_random;
};

class CDXLightSet final : public CDXObject {
public:
    explicit CDXLightSet(CDXCore* pEngine) : CDXObject(pEngine) {}

    // A zeroed light appended to the set; null once it holds 16.
    D3DLIGHT9* AddLight();
    int GetLightCount() const { return int(m_aLights.size()); }
    // White diffuse light along the direction (normalised), range 10000.
    static void MakeDirectional(D3DLIGHT9* pLight, const D3DXVECTOR3& direction);
    // The same with grey specular light and no diffuse.
    static void MakeSpecularDirectional(D3DLIGHT9* pLight, const D3DXVECTOR3& direction, float fGrey);
    // Blue, green and red of the ambient light, 0..255.
    void SetAmbient(float fBlue, float fGreen, float fRed);
    void SetLighting(bool bOn) { m_bLighting = bOn; }
    bool IsLighting() const { return m_bLighting; }
    // The lighting switch, the ambient colour and the lights on the device; lights beyond the
    // device's (8 on OpenGL) are left dark and logged once.
    void Apply();

    int OnLostDevice() override;
    int OnResetDevice() override;

private:
    std::deque<D3DLIGHT9> m_aLights;
    std::array<float, 3> m_afAmbient{255.0F, 255.0F, 255.0F};
    bool m_bLighting = true;
    bool m_bLoggedDropped = false;
};

class CDXTransformNode final : public CDXObject {
public:
    explicit CDXTransformNode(CDXCore* pEngine) : CDXObject(pEngine) {}
    ~CDXTransformNode() override;

    // The member; when missing and bCreate, made and added as a child.
    CDXCamera* GetCamera(bool bCreate);
    CDXLightSet* GetLightSet(bool bCreate);
    // The plane its subtree is mirrored in during the mirror pass (world space); null for none.
    void SetPlane(const D3DXPLANE& plane) { m_plane = plane, m_bHasPlane = true; }
    void ClearPlane() { m_bHasPlane = false; }
    const D3DXPLANE* GetPlane() const { return m_bHasPlane ? &m_plane : nullptr; }
    // A soft-edged mask (MakeShadowMask) over the textured quads drawn below the node, made on
    // first use and refilled by each call.
    void CreateShadowTexture(float fLeft, float fTop, float fRight, float fBottom, float fBorder, bool bGrow,
                             bool bFadeTopAndBottom);
    // Null until made.
    CDXTextureObject* GetShadowTexture() const;
    // The subtree flies in from 200 units back, turned a little, fading in over a second; or
    // drifts back there and fades out. Either holds the subtree for that second.
    void FlyIn();
    void FlyOut();
    float GetLifeTimer() const { return m_fLifeTimerMs; }
    void SetLifeTimer(float fMs) { m_fLifeTimerMs = fMs; }

    // Once the timer has run out and no one but its parent holds it.
    bool IsExpired() const override;
    int Animate(float fElapsedMs) override;
    bool IsChangingByItself() const override { return m_fLifeTimerMs > 0.0F; }
    int OnLostDevice() override;

private:
    CDXObjectRef m_camera;
    CDXObjectRef m_lightSet;
    // Not a child: the walk must not draw it as a quad.
    CDXObjectRef m_shadow;
    D3DXPLANE m_plane;
    bool m_bHasPlane = false;
    float m_fLifeTimerMs = 0.0F;
};

// The engine's fog: linear and white from 0 to the end distance.
class CDXFog {
public:
    explicit CDXFog(CDXCore* pEngine) : m_pEngine(pEngine) {}

    // Applies when either value changes.
    void Set(bool bEnabled, float fEnd);
    bool IsEnabled() const { return m_bEnabled; }
    float GetEnd() const { return m_fEnd; }

private:
    CDXCore* m_pEngine;
    bool m_bEnabled = false;
    float m_fEnd = 1.0F;
};
