#pragma once
// CDXOverlay: places flat objects on the render target by pixel rectangles. Between
// BeginPlacement and EndPlacement the camera's view and world are identity and the z-buffer and
// lighting are off; PlaceQuad then maps the overlay's unit quad onto a pixel rectangle through a
// perspective projection whose depth 10 is one unit a pixel (or an orthographic one).
// Thread: the engine's drawing thread.

#include <array>
#include <optional>

#include "platform/render3d/DXMath.h"
#include "platform/render3d/RenderDevice.h"
#include "ui/render3d/DXObject.h"

class CDXCamera;

inline constexpr int kDXOverlayPerspective = 1;
inline constexpr float kDXOverlayDepth = 10.0F;

class CDXOverlay final : public CDXObject {
public:
    explicit CDXOverlay(CDXCore* pEngine);

    int GetDrawStateKind() const override { return 0; }

    // 1 perspective (the default), any other value orthographic.
    void SetMode(int nMode)
    {
        m_nMode = nMode;
        SetPlacementProjection(m_centre);
    }
    int GetMode() const { return m_nMode; }
    // The quad's texture corners; the vertices are rewritten only when they change.
    const std::array<SDXVertex, 4>& SetTextureRect(float fLeftU, float fTopV, float fRightU, float fBottomV);
    const std::array<SDXVertex, 4>& GetVertices() const { return m_aVertices; }
    // Counts the rewrites of the vertices, so a drawer knows when to upload them again.
    int GetVertexVersion() const { return m_nVertexVersion; }

    void BeginPlacement(CDXCamera* pCamera);
    void EndPlacement(CDXCamera* pCamera);
    // The placement projection again for the new target size.
    int OnResetDevice() override;
    // The vanishing point in render-target pixels (top-left origin); none for the centre. The
    // engine sets the centred one with each scene.
    void SetPlacementProjection(std::optional<POINT> centre = std::nullopt);
    // Pushes the world that takes the unit quad onto the pixel rectangle (turned by yaw, pitch
    // and roll about its centre, kept behind the near plane, moved back by the depth offset),
    // and the placement projection. The caller pops both after drawing.
    void PlaceQuad(CDXCamera* pCamera, const RECT& rect, const D3DXVECTOR3& rotation, float fDepthOffset);
    // A unit cube about the origin onto the rectangle, as deep as it is wide, turned, and set
    // back by depth factor x half its width so that no turned corner reaches the near plane;
    // seen straight on (no perspective), so its front face covers the rectangle unturned. Pushes
    // the world and projection as PlaceQuad does.
    void PlaceBox(CDXCamera* pCamera, const RECT& rect, const D3DXVECTOR3& rotation, float fDepthFactor);
    // The world-space ray under a render-target pixel, through the camera's projection and view.
    void ScreenRay(const CDXCamera* pCamera, int x, int y, D3DXVECTOR3* pOrigin, D3DXVECTOR3* pDirection) const;

private:
    int m_nMode = kDXOverlayPerspective;
    std::array<float, 4> m_afTextureRect{0.0F, 0.0F, 1.0F, 1.0F};
    std::array<SDXVertex, 4> m_aVertices{};
    int m_nVertexVersion = 0;
    D3DXMATRIX m_projection;
    std::optional<POINT> m_centre;
    // Where pixel (0, bottom) lies in placement space.
    float m_fOriginX = 0.0F;
    float m_fOriginY = 0.0F;
};
