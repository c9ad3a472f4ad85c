/*
 * Holds a scene's camera matrices, lights, fog and node flights, and hands them to the render
 * device once the engine is initialised. The camera keeps one stack per transform kind: LookAt
 * writes the view, BuildProjection the projection, and Apply sends the three tops to the device.
 * The visibility and size queries read those same tops, so they must follow the setting of the
 * view. Lights are also collected first and reach the device in Apply, which a device reset
 * repeats. The transform node makes its camera and light set on request and counts down the timer
 * its flights start.
 */
#include "ui/render3d/DXTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMirrorStack.h"
#include "ui/render3d/DXTextureObject.h"

namespace {

constexpr float kFarPlane = 500.0F;
constexpr int kBeatThreshold = 75;
// Wander takes new accelerations on a beat only when more than this has passed since the last
// time; beats in between count as ordinary frames.
constexpr float kBeatSpacingMs = 4000.0F;
// Animate's unit of time: rates are per 33 ms, so at a fixed rate a 66 ms frame moves the path
// twice as far.
constexpr float kFrameMs = 33.0F;

// Null both for a missing engine and for one not initialised, so callers have one pointer to test
// before they touch the device.
CRenderDevice* DeviceOf(const CDXCore* pEngine)
{
    return pEngine && pEngine->IsInitialized() ? pEngine->GetDevice() : nullptr;
}

D3DXMATRIX IdentityMatrix()
{
    D3DXMATRIX matrix;
    return *D3DXMatrixIdentity(&matrix);
}

} // namespace

CDXCamera::CDXCamera(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_random.SeedRandom();
    BuildProjection();
}

// Draws a random phase and speed per axis, so two cameras in the same mode follow different paths.
// The rates start at zero, but in modes 0 to 2 Animate sets or clamps them before they move a
// phase.
void CDXCamera::SetMode(int nMode)
{
    m_nMode = nMode;
    m_eye = {};
    m_afRate.fill(0.0F);
    m_afAcceleration.fill(0.0F);
    for (size_t i = 0; i < 3; ++i) {
        m_afPhase[i] = m_random.RandomFloat(0.0F, 10.0F);
        m_afSpeed[i] = m_random.RandomFloat(0.1F, 0.51F);
    }
    // Mode 0 takes new accelerations on the first beat.
    m_fAccumulatedMs = 10000.0F;
}

void CDXCamera::SeedRandom(uint32_t nSeed)
{
    // The seed goes in before SetMode, which draws phases and speeds from the generator; mode 0
    // later draws its accelerations from it too.
    m_random.Seed(nSeed);
    SetMode(m_nMode);
}

void CDXCamera::SetNearPlane(float fNear)
{
    m_fNear = fNear;
    BuildProjection();
}

// Null for a kind outside the three: Load, Pop and PushTransform then do nothing and GetTop gives
// the identity.
CDXMatrixStack* CDXCamera::Stack(int nWhich)
{
    switch (nWhich) {
    case D3DTS_WORLD:
        return &m_world;
    case D3DTS_VIEW:
        return &m_view;
    case D3DTS_PROJECTION:
        return &m_projection;
    default:
        return nullptr;
    }
}

D3DXMATRIX CDXCamera::GetTop(int nWhich) const
{
    const CDXMatrixStack* pStack = const_cast<CDXCamera*>(this)->Stack(nWhich);
    return pStack ? pStack->GetTop() : IdentityMatrix();
}

// Without bPush the matrix replaces the top, and the old one is lost. The other methods that
// change a stack leave the device alone, so after them Apply has to run before drawing.
void CDXCamera::Load(int nWhich, bool bPush, const D3DXMATRIX& matrix)
{
    CDXMatrixStack* pStack = Stack(nWhich);
    if (!pStack)
        return;
    if (bPush)
        pStack->Push();
    pStack->LoadMatrix(matrix);
    if (CRenderDevice* pDevice = DeviceOf(GetEngine()))
        pDevice->SetTransform(D3DTRANSFORMSTATETYPE(nWhich), matrix);
}

// The device keeps the matrix it had until the next Apply or Load of that kind.
void CDXCamera::Pop(int nWhich)
{
    if (CDXMatrixStack* pStack = Stack(nWhich))
        pStack->Pop();
}

void CDXCamera::LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    const D3DXVECTOR3 up{0.0F, 1.0F, 0.0F};
    D3DXMATRIX view;
    m_view.LoadMatrix(*D3DXMatrixLookAtLH(&view, &eye, &target, &up));
}

// With row vectors the leftmost factor acts first: a point goes through the old top, then the
// rotation, the scaling and the move. On an identity top without rotation, sx = 2 and x = 5 take a
// point at 1 to 2 and then to 7, so the move itself is not scaled.
void CDXCamera::PushTransform(float x, float y, float z, float fYaw, float fPitch, float fRoll, float sx, float sy,
                              float sz, int nWhich)
{
    CDXMatrixStack* pStack = Stack(nWhich);
    if (!pStack)
        return;
    D3DXMATRIX rotation, scaling, translation, result;
    D3DXMatrixRotationYawPitchRoll(&rotation, fYaw, fPitch, fRoll);
    D3DXMatrixScaling(&scaling, sx, sy, sz);
    D3DXMatrixTranslation(&translation, x, y, z);
    D3DXMatrixMultiply(&result, &pStack->GetTop(), &rotation);
    D3DXMatrixMultiply(&result, &result, &scaling);
    D3DXMatrixMultiply(&result, &result, &translation);
    // The product is finished before the push, and LoadMatrix then overwrites the new top, so one
    // Pop brings the old matrix back.
    pStack->Push();
    pStack->LoadMatrix(result);
}

void CDXCamera::Apply()
{
    CRenderDevice* pDevice = DeviceOf(GetEngine());
    if (!pDevice)
        return;
    pDevice->SetTransform(D3DTS_WORLD, m_world.GetTop());
    pDevice->SetTransform(D3DTS_VIEW, m_view.GetTop());
    pDevice->SetTransform(D3DTS_PROJECTION, m_projection.GetTop());
}

bool CDXCamera::GetEye(const D3DXMATRIX& world, D3DXVECTOR3* pEye) const
{
    // The eye is where the world and the view put the origin.
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &world, &m_view.GetTop());
    D3DXMATRIX inverse;
    // A world matrix with a zero scale, for one, has no inverse; *pEye is then left unwritten.
    if (!D3DXMatrixInverse(&inverse, &worldView))
        return false;
    const D3DXVECTOR3 origin{};
    D3DXVec3TransformCoord(pEye, &origin, &inverse);
    return true;
}

float CDXCamera::DistanceIfVisible(const D3DXVECTOR3& point, float fMargin) const
{
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &m_view.GetTop(), &m_projection.GetTop());
    D3DXVECTOR4 projected;
    D3DXVec3Transform(&projected, &point, &viewProjection);
    // With the projection BuildProjection makes, w is the depth in view space, so a negative one
    // lies behind the eye. Clip z is not looked at: a point beyond the far plane can still pass.
    if (projected.w < 0.0F)
        return -1.0F;
    // A point exactly in the eye's plane has w = 0 and is compared undivided, which avoids a
    // division by zero.
    const float fW = projected.w != 0.0F ? projected.w : 1.0F;
    // For example x = 5 at w = 4 projects to 1.25: kept with a margin of 0.5, rejected with 0.1.
    const float fLimit = 1.0F + fMargin;
    if (std::fabs(projected.x / fW) > fLimit || std::fabs(projected.y / fW) > fLimit)
        return -1.0F;
    D3DXVECTOR3 eye;
    if (!GetEye(IdentityMatrix(), &eye))
        return -1.0F;
    const D3DXVECTOR3 offset{point.x - eye.x, point.y - eye.y, point.z - eye.z};
    return D3DXVec3Length(&offset);
}

// Starts from the whole line and narrows the range of t by five bounds, so a long row of points
// can be cut to its visible stretch without projecting them one by one.
bool CDXCamera::VisibleSpan(const D3DXVECTOR3& origin, const D3DXVECTOR3& step, float fMargin, float* pfFirst,
                            float* pfLast) const
{
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &m_view.GetTop(), &m_projection.GetTop());
    // The projection of origin + t x step is a + t x b: each bound is linear in t.
    D3DXVECTOR4 a, end;
    const D3DXVECTOR3 far{origin.x + step.x, origin.y + step.y, origin.z + step.z};
    D3DXVec3Transform(&a, &origin, &viewProjection);
    D3DXVec3Transform(&end, &far, &viewProjection);
    const D3DXVECTOR4 b{end.x - a.x, end.y - a.y, end.z - a.z, end.w - a.w};
    const float fLimit = 1.0F + fMargin;
    float fFirst = -std::numeric_limits<float>::infinity();
    float fLast = std::numeric_limits<float>::infinity();
    // Where p + t x q >= 0.
    const auto keep = [&](float p, float q) {
        // Solved for t by the sign of q: p = -3, q = 1.5 gives t >= 2, and p = 2, q = -0.5 gives t
        // <= 4, which together leave 2 .. 4.
        if (q > 0.0F)
            fFirst = std::max(fFirst, -p / q);
        else if (q < 0.0F)
            fLast = std::min(fLast, -p / q);
        else if (p < 0.0F)
            fLast = -std::numeric_limits<float>::infinity();
    };
    // The test |x / w| <= limit becomes limit x w - x >= 0 and limit x w + x >= 0, which stay
    // linear in t. Multiplying by w keeps the direction of the inequality because w >= 0 is itself
    // one of the bounds.
    keep(a.w, b.w);
    keep(fLimit * a.w - a.x, fLimit * b.w - b.x);
    keep(fLimit * a.w + a.x, fLimit * b.w + b.x);
    keep(fLimit * a.w - a.y, fLimit * b.w - b.y);
    keep(fLimit * a.w + a.y, fLimit * b.w + b.y);
    // Bounds such as t >= 3 and t <= 1 contradict each other, and the outputs are then not
    // written. A span that is found may still be infinite at an end, as for a step straight ahead.
    if (!(fFirst <= fLast))
        return false;
    *pfFirst = fFirst;
    *pfLast = fLast;
    return true;
}

std::array<D3DXPLANE, 6> CDXCamera::GetViewSides(const D3DXMATRIX& world) const
{
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &world, &m_view.GetTop());
    D3DXMatrixMultiply(&m, &m, &m_projection.GetTop());
    // Clip coordinates are p x the matrix: each side is a sum of its columns (clip z 0 .. w).
    const auto column = [&m](int c) { return D3DXPLANE{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
    const auto add = [](const D3DXPLANE& p, const D3DXPLANE& q, float f) {
        return D3DXPLANE{p.a + f * q.a, p.b + f * q.b, p.c + f * q.c, p.d + f * q.d};
    };
    const D3DXPLANE w = column(3);
    // A point is inside the left edge when x >= -w, so column 0 is added to column 3; the right
    // edge, x <= w, subtracts it. The near side is z >= 0, so column 2 stands alone. The order is
    // the one the header promises.
    std::array<D3DXPLANE, 6> aSides{
        add(w, column(0), 1.0F), add(w, column(0), -1.0F), add(w, column(1), 1.0F), add(w, column(1), -1.0F), column(2),
        add(w, column(2), -1.0F)};
    // Unit normals turn the plane equation into a distance, which DXSphereMayShow compares with a
    // radius.
    for (D3DXPLANE& side : aSides)
        D3DXPlaneNormalize(&side, &side);
    return aSides;
}

float CDXCamera::GetScreenRadius(const D3DXMATRIX& world, float fRadius) const
{
    const CRenderDevice* pDevice = DeviceOf(GetEngine());
    if (!pDevice)
        return std::numeric_limits<float>::infinity();
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &world, &m_view.GetTop());
    float fStretch = 0.0F;
    // The first three rows are the images of the unit axes. The longest gives the stretch: scales
    // of 1, 2 and 3 make a radius of 5 count as 15.
    for (int r = 0; r < 3; ++r)
        fStretch = std::max(fStretch, std::hypot(m.m[r][0], m.m[r][1], m.m[r][2]));
    const float fViewRadius = fRadius * fStretch;
    const D3DXVECTOR3 centre{m.m[3][0], m.m[3][1], m.m[3][2]};
    const float fNearest = centre.z - fViewRadius;
    // From here on the sphere touches or passes the eye's plane, where the division by the squared
    // depth gives no bound.
    if (fNearest <= 0.0F)
        return std::numeric_limits<float>::infinity();
    // The image of a point at view depth z moves by (its distance / z^2) x the pixels a unit
    // spans at depth 1 for a step across its line of sight: the more, the nearer the view's edge.
    const D3DXMATRIX& projection = m_projection.GetTop();
    // Clip space is 2 wide across the target, hence the half. The larger of the two axes keeps the
    // result an upper bound.
    const float fPixelsPerUnit = std::max(projection.m[0][0] * float(pDevice->GetWidth()),
                                          projection.m[1][1] * float(pDevice->GetHeight())) /
                                 2.0F;
    // With 1000 pixels per unit, a view radius of 1 and the centre straight ahead at depth 11,
    // this is 1000 x 1 x 12 / 100 = 120 pixels.
    return fPixelsPerUnit * fViewRadius * (D3DXVec3Length(&centre) + fViewRadius) / (fNearest * fNearest);
}

// Needs sides of unit normal, as GetViewSides returns, and a centre in the same space. With a
// radius of 2, a signed distance of -1.5 may show and -2.5 does not. A sphere outside near a
// corner can still give true, which costs a needless draw but loses nothing.
bool DXSphereMayShow(const std::array<D3DXPLANE, 6>& aSides, const D3DXVECTOR3& centre, float fRadius)
{
    for (const D3DXPLANE& side : aSides)
        if (side.a * centre.x + side.b * centre.y + side.c * centre.z + side.d < -fRadius)
            return false;
    return true;
}

void CDXCamera::Wander(float f, bool bBeat, float fElapsedMs)
{
    if (bBeat && m_fAccumulatedMs > kBeatSpacingMs) {
        m_fAccumulatedMs = 0.0F;
        // One of eight steps, 0.001 to 0.008, drawn separately for each axis.
        for (float& fAcceleration : m_afAcceleration)
            fAcceleration = float(m_random.Draw() % 8 + 1) / 1000.0F;
    } else {
        // Between such beats the push fades and turns into braking: an acceleration of 0.005
        // reaches zero after 50 units of 33 ms, about 1.65 s, and falls no lower than -0.01.
        m_fAccumulatedMs += fElapsedMs;
        for (float& fAcceleration : m_afAcceleration)
            fAcceleration = std::max(fAcceleration - 0.0001F * f, -0.01F);
    }
    // The lower limit keeps the camera moving however long no beat comes; the upper one caps its
    // pace.
    for (size_t i = 0; i < 3; ++i)
        m_afRate[i] = std::clamp(m_afRate[i] + m_afAcceleration[i] * f, 0.01F, 0.06F);
}

int CDXCamera::Animate(float fElapsedMs)
{
    const float f = fElapsedMs / kFrameMs;
    switch (m_nMode) {
    case 0:
        Wander(f, GetEngine()->GetVisSource()->IsBeat(kBeatThreshold) != 0, fElapsedMs);
        break;
    case 1:
        m_afRate.fill(0.002F);
        break;
    case 2:
        m_afRate.fill(0.04F);
        break;
    case 3:
        m_eye = {};
        m_target = {0.0F, 0.0F, 100.0F};
        break;
    case 4:
        m_eye = {0.0F, 0.0F, -12.0F};
        m_target = {};
        break;
    case 5:
        m_eye = {0.0F, 0.0F, -100.0F};
        m_target = {};
        break;
    // Mode -1 also ends here, so the view stays as LookAt or Load left it.
    default:
        return 1;
    }
    // The switch has already returned for negative modes, so this covers just 0, 1 and 2; the
    // fixed modes go straight to LookAt.
    if (m_nMode <= 2) {
        for (size_t i = 0; i < 3; ++i)
            m_afPhase[i] += m_afRate[i] * f;
        const auto wave = [&](size_t i, float fShift) { return std::sin(m_afPhase[i] * m_afSpeed[i] + fShift); };
        // The absolute sine plus an offset holds the eye above y = 0: between 1 and 4 in mode 2,
        // between 1.5 and 13.5 in the others. That also keeps it from meeting the target at the
        // origin.
        if (m_nMode == 2)
            m_eye = {5.0F * wave(0, 0.0F), 3.0F * std::fabs(wave(1, 0.5F)) + 1.0F, 15.0F};
        else
            m_eye = {8.0F * wave(0, 0.0F), 12.0F * std::fabs(wave(1, 0.5F)) + 1.5F, 10.0F * wave(2, -0.7F) + 5.0F};
        m_target = {};
    }
    LookAt(m_eye, m_target);
    return 1;
}

void CDXCamera::SetFrameRegion(const RECT& rcRegion)
{
    m_rcRegion = rcRegion;
    BuildProjection();
}

// Replaces the top of the projection stack, so a matrix loaded there by hand is lost on a region
// change or a device reset.
void CDXCamera::BuildProjection()
{
    float fAspect = GetEngine() ? GetEngine()->GetAspectRatio() : 1.0F;
    // A part of the frame: the part's own shape, its picture squeezed into the part's place.
    D3DXMATRIX region;
    D3DXMatrixIdentity(&region);
    const CRenderDevice* pDevice = GetEngine() && GetEngine()->IsInitialized() ? GetEngine()->GetDevice() : nullptr;
    const float fRegionWidth = float(m_rcRegion.right - m_rcRegion.left);
    const float fRegionHeight = float(m_rcRegion.bottom - m_rcRegion.top);
    if (pDevice && pDevice->GetWidth() > 0 && pDevice->GetHeight() > 0 && fRegionWidth > 0.0F && fRegionHeight > 0.0F) {
        const float fWidth = float(pDevice->GetWidth());
        const float fHeight = float(pDevice->GetHeight());
        // For the left half of an 800 x 600 target the aspect is halved, the x scale is 0.5 and
        // the x shift is 400 / 800 - 1 = -0.5, while y stays as it was. The y shift has the
        // opposite sign because pixel rows count downwards.
        fAspect *= (fRegionWidth / fRegionHeight) / (fWidth / fHeight);
        region.m[0][0] = fRegionWidth / fWidth;
        region.m[1][1] = fRegionHeight / fHeight;
        region.m[3][0] = float(m_rcRegion.left + m_rcRegion.right) / fWidth - 1.0F;
        region.m[3][1] = 1.0F - float(m_rcRegion.top + m_rcRegion.bottom) / fHeight;
    }
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 4.0F, fAspect > 0.0F ? fAspect : 1.0F, m_fNear,
                               kFarPlane);
    // The region comes after the projection: its shift is multiplied by w and so remains a
    // constant offset after the perspective divide.
    D3DXMatrixMultiply(&projection, &projection, &region);
    m_projection.LoadMatrix(projection);
}

int CDXCamera::OnResetDevice()
{
    BuildProjection();
    return 1;
}

D3DLIGHT9* CDXLightSet::AddLight()
{
    if (m_aLights.size() >= size_t(kDXMaxLights))
        return nullptr;
    // The caller keeps this pointer to fill in the light. A deque leaves its elements in place
    // when more are appended; a vector could move them.
    return &m_aLights.emplace_back();
}

void CDXLightSet::MakeDirectional(D3DLIGHT9* pLight, const D3DXVECTOR3& direction)
{
    pLight->Type = D3DLIGHT_DIRECTIONAL;
    pLight->Diffuse = {1.0F, 1.0F, 1.0F, 1.0F};
    D3DXVec3Normalize(&pLight->Direction, &direction);
    pLight->Range = 10000.0F;
    pLight->Falloff = 0.0F;
}

void CDXLightSet::MakeSpecularDirectional(D3DLIGHT9* pLight, const D3DXVECTOR3& direction, float fGrey)
{
    MakeDirectional(pLight, direction);
    // Must follow MakeDirectional, which sets the diffuse colour to white.
    pLight->Diffuse = {};
    pLight->Specular = {fGrey, fGrey, fGrey, 1.0F};
}

// Stored here and sent by the next Apply.
void CDXLightSet::SetAmbient(float fBlue, float fGreen, float fRed)
{
    m_afAmbient = {fBlue, fGreen, fRed};
}

void CDXLightSet::Apply()
{
    CRenderDevice* pDevice = DeviceOf(GetEngine());
    if (!pDevice)
        return;
    pDevice->SetLighting(m_bLighting);
    const auto byte = [](float fValue) { return uint32_t(std::clamp(int(fValue), 0, 255)); };
    // Packed with red in the high byte: blue 64, green 128 and red 255 give 0xFF8040. Fractions
    // are cut off, and values outside 0 .. 255 are clamped so they cannot spill into a
    // neighbouring byte.
    pDevice->SetAmbient(byte(m_afAmbient[2]) << 16 | byte(m_afAmbient[1]) << 8 | byte(m_afAmbient[0]));
    const int nDeviceLights = pDevice->GetMaxLights();
    // Runs over the device's lights rather than the set's, so slots this set does not fill are
    // switched off and light left on by another set does not remain.
    for (int i = 0; i < nDeviceLights; ++i) {
        const bool bPresent = size_t(i) < m_aLights.size();
        if (bPresent)
            pDevice->SetLight(i, m_aLights[size_t(i)]);
        pDevice->LightEnable(i, bPresent);
    }
    if (GetLightCount() > nDeviceLights && !m_bLoggedDropped) {
        m_bLoggedDropped = true;
        LogLine(eLogGeneral, u"CDXLightSet::Apply", u"%d lights, the device has %d: the others stay dark",
                GetLightCount(), nDeviceLights);
    }
}

// Switches off the device's lights but keeps the set's own list, from which OnResetDevice restores
// them.
int CDXLightSet::OnLostDevice()
{
    if (CRenderDevice* pDevice = DeviceOf(GetEngine()))
        for (int i = 0; i < pDevice->GetMaxLights(); ++i)
            pDevice->LightEnable(i, false);
    return 1;
}

int CDXLightSet::OnResetDevice()
{
    Apply();
    return 1;
}

// The member reference is kept beside the child entry, so later calls return the same camera. Null
// when none exists and bCreate is false.
CDXCamera* CDXTransformNode::GetCamera(bool bCreate)
{
    if (!m_camera.Get() && bCreate) {
        m_camera.Set(new CDXCamera(GetEngine()));
        AddChild(m_camera.Get());
    }
    return static_cast<CDXCamera*>(m_camera.Get());
}

CDXLightSet* CDXTransformNode::GetLightSet(bool bCreate)
{
    if (!m_lightSet.Get() && bCreate) {
        m_lightSet.Set(new CDXLightSet(GetEngine()));
        AddChild(m_lightSet.Get());
    }
    return static_cast<CDXLightSet*>(m_lightSet.Get());
}

CDXTransformNode::~CDXTransformNode() = default;

void CDXTransformNode::CreateShadowTexture(float fLeft, float fTop, float fRight, float fBottom, float fBorder,
                                           bool bGrow, bool bFadeTopAndBottom)
{
    // The texture object is made once and then refilled, so a pointer from GetShadowTexture stays
    // good across calls.
    if (!m_shadow.Get())
        m_shadow.Set(new CDXTextureObject(GetEngine()));
    const std::vector<uint32_t> anMask = MakeShadowMask(fLeft, fTop, fRight, fBottom, fBorder, bGrow,
                                                        bFadeTopAndBottom);
    static_cast<CDXTextureObject*>(m_shadow.Get())->CopyPixels(anMask.data(), kDXShadowMaskSize, kDXShadowMaskSize);
}

CDXTextureObject* CDXTransformNode::GetShadowTexture() const
{
    return static_cast<CDXTextureObject*>(m_shadow.Get());
}

int CDXTransformNode::OnLostDevice()
{
    // The shadow is not among the children, so the node has to pass the loss on itself.
    if (CDXObject* pShadow = m_shadow.Get())
        pShadow->OnLostDevice();
    return 1;
}

namespace {

constexpr float kFlightDepth = 200.0F;
constexpr float kFlightYaw = -0.075F;
constexpr float kNodeFlyInRate = 16.0F;
constexpr float kNodeFlyOutRate = 0.16F;
constexpr float kFlightSnap = 0.5F;
constexpr float kFlightMs = 1000.0F;

} // namespace

// Places the subtree at the far end with alpha 0 before setting the targets, so it does not show
// at its final place first. The last argument of SetApproachTarget chooses between position
// (false) and rotation (true).
void CDXTransformNode::FlyIn()
{
    CDXMotion& motion = GetMotion();
    motion.m_position = D3DXVECTOR3{0.0F, 0.0F, kFlightDepth};
    motion.m_rotation = D3DXVECTOR3{kFlightYaw, 0.0F, 0.0F};
    motion.m_angularVelocity = D3DXVECTOR3{};
    motion.m_bAlphaInUse = true;
    motion.m_fAlpha = 0.0F;
    motion.SetApproachTarget(0.0F, 0.0F, 0.0F, kNodeFlyInRate, kFlightSnap, true, false);
    motion.SetApproachTarget(0.0F, 0.0F, 0.0F, kNodeFlyInRate, kFlightSnap, true, true);
    motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(1.0F, 0.0F, kFlightMs, 0, true));
    m_fLifeTimerMs = kFlightMs;
}

void CDXTransformNode::FlyOut()
{
    CDXMotion& motion = GetMotion();
    motion.SetApproachTarget(0.0F, 0.0F, kFlightDepth, kNodeFlyOutRate, kFlightSnap, false, false);
    motion.SetApproachTarget(kFlightYaw, 0.0F, 0.0F, kNodeFlyOutRate, kFlightSnap, false, true);
    // A subtree that is already blending keeps its present alpha; another starts from fully
    // opaque.
    if (!motion.m_bAlphaInUse) {
        motion.m_bAlphaInUse = true;
        motion.m_fAlpha = 1.0F;
    }
    motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(1.0F, 0.0F, kFlightMs, 1, true));
    m_fLifeTimerMs = kFlightMs;
}

// The timer starts at zero, so a node that was given no flight or time counts as expired as soon
// as a single reference is left.
bool CDXTransformNode::IsExpired() const
{
    return m_fLifeTimerMs <= 0.0F && GetRefCount() <= 1;
}

int CDXTransformNode::Animate(float fElapsedMs)
{
    // Stops at zero, the value that IsExpired and IsChangingByItself test; at 33 ms a frame a
    // flight's 1000 ms run out on the 31st frame.
    m_fLifeTimerMs = std::max(m_fLifeTimerMs - fElapsedMs, 0.0F);
    return 1;
}

void CDXFog::Set(bool bEnabled, float fEnd)
{
    // Repeating the same setting makes no device call, so this can be called for every frame.
    if (bEnabled == m_bEnabled && fEnd == m_fEnd)
        return;
    m_bEnabled = bEnabled;
    m_fEnd = fEnd;
    if (CRenderDevice* pDevice = DeviceOf(m_pEngine))
        pDevice->SetFog(m_bEnabled, m_fEnd);
}
