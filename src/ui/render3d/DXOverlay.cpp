/*
 * Places flat quads and boxes on the render target by pixel rectangles, and turns a pixel into a
 * world-space ray for picking. SetPlacementProjection prepares the projection and the origin shift
 * that PlaceQuad and PlaceBox then read, so it has to run before them and again when the target's
 * size changes. BeginPlacement clears view and world and turns depth test and lighting off;
 * EndPlacement pops those matrices and turns both on. Placement space has y upward, while the
 * rectangles count rows downward.
 */
#include "ui/render3d/DXOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/render3d/RenderDevice.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"

namespace {

// The near plane of the perspective placement; the orthographic volumes start at depth 0 instead.
constexpr float kNear = 1.0F;
constexpr float kFar = 1000.0F;

struct STargetSize {
    float fWidth;
    float fHeight;
};

STargetSize TargetSize(const CDXCore* pEngine)
{
    const CRenderDevice* pDevice = pEngine->GetDevice();
    // Without a device the size is 1 by 1, which keeps the divisions in ScreenRay and the
    // projections from having a zero extent.
    return pDevice ? STargetSize{float(pDevice->GetWidth()), float(pDevice->GetHeight())} : STargetSize{1.0F, 1.0F};
}

void SetPlacementStates(CDXCore* pEngine, bool bPlacing)
{
    // With the depth test off, what is placed later covers what came before. Ending a placement
    // turns the test and the lighting on whatever they were earlier.
    if (CRenderDevice* pDevice = pEngine->IsInitialized() ? pEngine->GetDevice() : nullptr)
        pDevice->SetZEnable(!bPlacing);
    if (CDXLightSet* pLights = CDXObject::GetLightSet(pEngine->GetRoot())) {
        pLights->SetLighting(!bPlacing);
        pLights->Apply();
    }
}

} // namespace

CDXOverlay::CDXOverlay(CDXCore* pEngine) : CDXObject(pEngine)
{
    D3DXMatrixIdentity(&m_projection);
    m_nVertexVersion = -1;
    // A rectangle unlike the one set next, so that SetTextureRect does not return early but builds
    // the vertices and raises the version from -1 to 0.
    m_afTextureRect = {-1.0F, -1.0F, -1.0F, -1.0F};
    SetTextureRect(0.0F, 0.0F, 1.0F, 1.0F);
}

const std::array<SDXVertex, 4>& CDXOverlay::SetTextureRect(float fLeftU, float fTopV, float fRightU, float fBottomV)
{
    const std::array<float, 4> afRect{fLeftU, fTopV, fRightU, fBottomV};
    // The version rises only on a real change, so an unchanged version means the vertices are
    // still the same.
    if (afRect == m_afTextureRect)
        return m_aVertices;
    m_afTextureRect = afRect;
    // A unit quad around the origin, facing -z towards the viewer. The top texture row sits at y =
    // -0.5 because PlaceQuad flips y.
    m_aVertices = {SDXVertex{-0.5F, -0.5F, 0.0F, 0.0F, 0.0F, -1.0F, fLeftU, fTopV},
                   SDXVertex{0.5F, -0.5F, 0.0F, 0.0F, 0.0F, -1.0F, fRightU, fTopV},
                   SDXVertex{0.5F, 0.5F, 0.0F, 0.0F, 0.0F, -1.0F, fRightU, fBottomV},
                   SDXVertex{-0.5F, 0.5F, 0.0F, 0.0F, 0.0F, -1.0F, fLeftU, fBottomV}};
    ++m_nVertexVersion;
    return m_aVertices;
}

void CDXOverlay::BeginPlacement(CDXCamera* pCamera)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    pCamera->Load(D3DTS_VIEW, true, identity);
    pCamera->Load(D3DTS_WORLD, true, identity);
    SetPlacementStates(GetEngine(), true);
}

void CDXOverlay::EndPlacement(CDXCamera* pCamera)
{
    // One pop for each matrix that BeginPlacement loaded; the projection is not touched here.
    pCamera->Pop(D3DTS_VIEW);
    pCamera->Pop(D3DTS_WORLD);
    pCamera->Apply();
    SetPlacementStates(GetEngine(), false);
}

int CDXOverlay::OnResetDevice()
{
    // The target may have another size after the reset, so the projection is built again around
    // the same centre.
    SetPlacementProjection(m_centre);
    return 1;
}

void CDXOverlay::SetPlacementProjection(std::optional<POINT> centre)
{
    m_centre = centre;
    const auto [fWidth, fHeight] = TargetSize(GetEngine());
    if (m_nMode != kDXOverlayPerspective) {
        // Pixel edges on whole units: OpenGL has no half-pixel shift to undo.
        D3DXMatrixOrthoOffCenterLH(&m_projection, 0.0F, fWidth, 0.0F, fHeight, 0.0F, kFar);
        m_fOriginX = m_fOriginY = 0.0F;
        return;
    }
    // The centre is where the perspective vanishes, given in pixels from the top. On an 800 by 600
    // target the point (200, 100) gives 200 and 500, hence the origin (-200, -500).
    const float fCentreX = centre ? float(centre->x) : fWidth / 2.0F;
    const float fCentreY = centre ? fHeight - float(centre->y) : fHeight / 2.0F;
    // Shrinks the window from the overlay's depth to the near plane, so that one unit at
    // kDXOverlayDepth covers exactly one pixel: 800 pixels span -400 to 400 there when centred.
    const float fScale = kNear / kDXOverlayDepth;
    D3DXMatrixPerspectiveOffCenterLH(&m_projection, -fCentreX * fScale, (fWidth - fCentreX) * fScale,
                                     -fCentreY * fScale, (fHeight - fCentreY) * fScale, kNear, kFar);
    m_fOriginX = -fCentreX;
    m_fOriginY = -fCentreY;
}

void CDXOverlay::PlaceQuad(CDXCamera* pCamera, const RECT& rect, const D3DXVECTOR3& rotation, float fDepthOffset)
{
    const float fWidth = float(rect.right - rect.left);
    const float fHeight = float(rect.bottom - rect.top);
    const float fTargetHeight = TargetSize(GetEngine()).fHeight;
    // Placement space runs up, pixels and texture rows down: the quad's first corner (the
    // texture's top left) goes to the rectangle's top, and its corners turn clockwise.
    D3DXMATRIX world = pCamera->GetTop(D3DTS_WORLD), step;
    D3DXMatrixScaling(&step, 1.0F, -1.0F, 1.0F);
    D3DXMatrixMultiply(&world, &world, &step);
    if (rotation.x != 0.0F || rotation.y != 0.0F || rotation.z != 0.0F) {
        // The rotation's x, y and z are yaw, pitch and roll, in that order.
        D3DXMatrixRotationYawPitchRoll(&step, rotation.x, rotation.y, rotation.z);
        // Back by the nearest turned corner, so none comes before the flat quad's depth.
        float fNearest = 0.0F;
        // The corners take the same flip as the world matrix before they are turned. A yaw of 90
        // degrees puts the nearest at z = -0.5, so the quad moves back by 0.5, which is 100 units
        // at a width of 200.
        for (const SDXVertex& vertex : m_aVertices) {
            const D3DXVECTOR3 corner{vertex.x, -vertex.y, 0.0F};
            D3DXVECTOR3 turned;
            fNearest = std::min(fNearest, D3DXVec3TransformCoord(&turned, &corner, &step)->z);
        }
        D3DXMatrixMultiply(&world, &world, &step);
        D3DXMatrixTranslation(&step, 0.0F, 0.0F, -fNearest);
        D3DXMatrixMultiply(&world, &world, &step);
    }
    // The depth offset in pixels, as the scaling below takes z by the width.
    D3DXMatrixTranslation(&step, 0.0F, 0.0F, fDepthOffset / std::max(fWidth, 1.0F));
    D3DXMatrixMultiply(&world, &world, &step);
    // Depth grows with the width, so a turned quad keeps its proportions. It also undoes the
    // division above: an offset of 30 at width 200 becomes 0.15 and then 30 again.
    D3DXMatrixScaling(&step, fWidth, fHeight, fWidth);
    D3DXMatrixMultiply(&world, &world, &step);
    const float fCentreX = float(rect.left) + fWidth / 2.0F + m_fOriginX;
    // Turns the downward row into upward placement space: with height 600, centred, a rectangle
    // from 50 to 150 gives 600 - 100 - 300 = 200 above the centre.
    const float fCentreY = fTargetHeight - (float(rect.top) + fHeight / 2.0F) + m_fOriginY;
    D3DXMatrixTranslation(&step, fCentreX, fCentreY, kDXOverlayDepth);
    D3DXMatrixMultiply(&world, &world, &step);
    pCamera->Load(D3DTS_WORLD, true, world);
    pCamera->Load(D3DTS_PROJECTION, true, m_projection);
}

void CDXOverlay::PlaceBox(CDXCamera* pCamera, const RECT& rect, const D3DXVECTOR3& rotation, float fDepthFactor)
{
    const float fWidth = float(rect.right - rect.left);
    const float fHeight = float(rect.bottom - rect.top);
    const auto [fTargetWidth, fTargetHeight] = TargetSize(GetEngine());
    D3DXMATRIX world = pCamera->GetTop(D3DTS_WORLD), step;
    D3DXMatrixScaling(&step, 1.0F, -1.0F, 1.0F);
    D3DXMatrixMultiply(&world, &world, &step);
    D3DXMatrixRotationYawPitchRoll(&step, rotation.x, rotation.y, rotation.z);
    D3DXMatrixMultiply(&world, &world, &step);
    D3DXMatrixScaling(&step, fWidth, fHeight, fWidth);
    D3DXMatrixMultiply(&world, &world, &step);
    const float fCentreX = float(rect.left) + fWidth / 2.0F + m_fOriginX;
    const float fCentreY = fTargetHeight - (float(rect.top) + fHeight / 2.0F) + m_fOriginY;
    // The factor moves the centre by half widths: for a box of unit depth, 1 puts its front face
    // at the overlay's depth when unturned, and 0 puts its middle there.
    D3DXMatrixTranslation(&step, fCentreX, fCentreY, kDXOverlayDepth + fDepthFactor * fWidth / 2.0F);
    D3DXMatrixMultiply(&world, &world, &step);
    D3DXMATRIX projection;
    // Orthographic in either mode, so the box shows no perspective. The bounds carry the same
    // origin shift as its centre, and the two cancel: the box still lands on the rectangle's
    // pixels.
    D3DXMatrixOrthoOffCenterLH(&projection, m_fOriginX, fTargetWidth + m_fOriginX, m_fOriginY,
                               fTargetHeight + m_fOriginY, 0.0F, kFar);
    pCamera->Load(D3DTS_WORLD, true, world);
    pCamera->Load(D3DTS_PROJECTION, true, projection);
}

void CDXOverlay::ScreenRay(const CDXCamera* pCamera, int x, int y, D3DXVECTOR3* pOrigin, D3DXVECTOR3* pDirection) const
{
    const auto [fWidth, fHeight] = TargetSize(GetEngine());
    const D3DXMATRIX view = pCamera->GetTop(D3DTS_VIEW);
    const D3DXMATRIX projection = pCamera->GetTop(D3DTS_PROJECTION);
    D3DXMATRIX viewProjection, inverse;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    // A matrix without an inverse gives no ray, so a fixed one along +z from the origin is
    // returned.
    if (!D3DXMatrixInverse(&inverse, &viewProjection)) {
        *pOrigin = {};
        *pDirection = {0.0F, 0.0F, 1.0F};
        return;
    }
    // Through the pixel's centre.
    const float fX = (float(x) + 0.5F) / fWidth * 2.0F - 1.0F;
    const float fY = 1.0F - (float(y) + 0.5F) / fHeight * 2.0F;
    // Depth 0 and 1 are the near and far planes in Direct3D's clip space; the ray starts on the
    // near one.
    const D3DXVECTOR3 nearPoint{fX, fY, 0.0F}, farPoint{fX, fY, 1.0F};
    D3DXVECTOR3 from, to;
    // TransformCoord also divides by w, without which points taken back through a perspective
    // projection would be wrong.
    D3DXVec3TransformCoord(&from, &nearPoint, &inverse);
    D3DXVec3TransformCoord(&to, &farPoint, &inverse);
    *pOrigin = from;
    const D3DXVECTOR3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
    D3DXVec3Normalize(pDirection, &direction);
}
