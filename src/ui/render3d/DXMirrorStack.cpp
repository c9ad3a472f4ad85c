/*
 * Keeps the drawing walk's nesting of transform nodes and turns it into device state. Push saves
 * on the entry whatever device state it changes, and Pop gives exactly that back, so the two must
 * be called in pairs, innermost first. Between them the quads being drawn ask the same entries for
 * their alpha, draw-state key and projected mask. MakeShadowMask stands apart: it computes the
 * pixels of a soft-edged mask and touches neither the stack nor the device.
 */
#include "ui/render3d/DXMirrorStack.h"

#include <algorithm>
#include <cstdint>

#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr float kMirrorAlpha = 0.15F;

// Null until the engine is initialised, so the callers check the result and can run before there
// is a device.
CRenderDevice* DrawingDevice(const CDXCore* pEngine)
{
    return pEngine->IsInitialized() ? pEngine->GetDevice() : nullptr;
}

// The reflection stays behind the mirror: what it would show in front of the plane (the
// mirrored image of what lies behind it) is cut away.
void ClipBehind(CRenderDevice* pDevice, const D3DXPLANE& plane)
{
    // Turning all four signs describes the same plane facing the other way, which swaps the half
    // that is kept.
    const D3DXPLANE behind{-plane.a, -plane.b, -plane.c, -plane.d};
    pDevice->SetClipPlane(&behind);
}

} // namespace

bool CDXMirrorStack::IsInsideMirror() const
{
    return std::any_of(m_aEntries.begin(), m_aEntries.end(),
                       [](const SEntry& entry) { return entry.nKind == kDXMirrorKind; });
}

void CDXMirrorStack::Push(CDXTransformNode* pNode, int nKind)
{
    SEntry entry{pNode, nKind};
    CRenderDevice* pDevice = DrawingDevice(GetEngine());
    // Outside the mirror pass the frame's own states stand.
    if (pDevice && nKind == kDXMirrorKind) {
        // The view is reflected only when the node has a plane, a parent and a camera for that
        // parent. Pop looks the camera up through the parent again, so the node must keep its
        // parent and plane while it is on the stack.
        if (const D3DXPLANE* pPlane = pNode->GetPlane(); pPlane && pNode->GetParent()) {
            if (CDXCamera* pCamera = GetCamera(pNode->GetParent())) {
                D3DXPLANE plane;
                D3DXPlaneNormalize(&plane, pPlane);
                ClipBehind(pDevice, plane);
                D3DXMATRIX reflect;
                D3DXMatrixReflect(&reflect, &plane);
                const D3DXMATRIX view = pCamera->GetTop(D3DTS_VIEW);
                D3DXMATRIX reflected;
                // With row vectors the left matrix acts first: a point is mirrored in the plane,
                // then seen through the ordinary view.
                D3DXMatrixMultiply(&reflected, &reflect, &view);
                pCamera->Load(D3DTS_VIEW, true, reflected);
                entry.bApplied = true;
            }
        }
        // Cull mode and depth test change for a mirror entry even when nothing was reflected
        // above. An inner mirror saves what the outer one set, so popping in reverse order ends at
        // the frame's own states.
        entry.nSavedCull = int(pDevice->GetCullMode());
        pDevice->SetCullMode(D3DCULL_CW);
        entry.nSavedZ = pDevice->IsZEnabled() ? 1 : 0;
        pDevice->SetZEnable(false);
        if (CDXFog* pFog = GetEngine()->GetFog(); pFog && pDevice->IsFogEnabled()) {
            entry.nSavedFog = 1;
            pDevice->SetFog(false, pFog->GetEnd());
        }
    }
    // Pushed even when there is no device, so that each Pop still finds its own entry.
    m_aEntries.push_back(entry);
}

void CDXMirrorStack::Pop()
{
    if (m_aEntries.empty())
        return;
    // Copied and removed first, so the search for an outer mirror below cannot find this entry
    // itself.
    const SEntry entry = m_aEntries.back();
    m_aEntries.pop_back();
    CRenderDevice* pDevice = DrawingDevice(GetEngine());
    if (!pDevice)
        return;
    if (entry.bApplied) {
        if (CDXCamera* pCamera = GetCamera(entry.pNode->GetParent())) {
            pCamera->Pop(D3DTS_VIEW);
            pCamera->Apply();
        }
        // An outer mirror's plane clips again.
        const auto outer = std::find_if(m_aEntries.rbegin(), m_aEntries.rend(),
                                        [](const SEntry& other) { return other.bApplied; });
        if (outer != m_aEntries.rend()) {
            D3DXPLANE plane;
            D3DXPlaneNormalize(&plane, outer->pNode->GetPlane());
            ClipBehind(pDevice, plane);
        } else {
            pDevice->SetClipPlane(nullptr);
        }
    }
    if (entry.nSavedCull >= 0)
        pDevice->SetCullMode(D3DCULL(entry.nSavedCull));
    if (entry.nSavedZ >= 0)
        pDevice->SetZEnable(entry.nSavedZ != 0);
    if (entry.nSavedFog >= 0)
        if (CDXFog* pFog = GetEngine()->GetFog())
            pDevice->SetFog(entry.nSavedFog != 0, pFog->GetEnd());
}

// The address is folded to 31 bits and its lowest bit set, so a node never yields 0, the key of an
// empty stack. Address 0x120000040 gives 0x20000040 ^ 1 = 0x20000041.
int CDXMirrorStack::GetDrawStateKey() const
{
    if (m_aEntries.empty())
        return 0;
    const auto nAddress = reinterpret_cast<uintptr_t>(m_aEntries.front().pNode);
    return int((nAddress ^ (nAddress >> 32)) & 0x7FFFFFFF) | 1;
}

float CDXMirrorStack::GetAlpha() const
{
    // The outermost entry's kind alone decides the mirror factor, so nested mirrors count it once.
    // With a mirror outermost and one node at alpha 0.5 the result is 0.15 * 0.5 = 0.075.
    float fAlpha = !m_aEntries.empty() && m_aEntries.front().nKind == kDXMirrorKind ? kMirrorAlpha : 1.0F;
    for (const SEntry& entry : m_aEntries)
        if (entry.pNode->GetMotion().m_bAlphaInUse)
            fAlpha *= entry.pNode->GetMotion().m_fAlpha;
    return fAlpha;
}

CDXTransformNode* CDXMirrorStack::FindReflector(bool bSkipSelf, const CDXTransformNode* pSelf) const
{
    for (const SEntry& entry : m_aEntries)
        if (!bSkipSelf || entry.pNode != pSelf)
            return entry.pNode;
    return nullptr;
}

bool CDXMirrorStack::ApplyProjectedTexture()
{
    CRenderDevice* pDevice = DrawingDevice(GetEngine());
    if (!pDevice)
        return false;
    for (auto it = m_aEntries.rbegin(); it != m_aEntries.rend(); ++it)
        if (CDXTextureObject* pMask = it->pNode->GetShadowTexture()) {
            const unsigned nTexture = pMask->UploadToDevice();
            // A failed upload of the innermost mask ends the search; an outer node's mask is not
            // used in its place.
            if (nTexture == 0)
                return false;
            pDevice->SetProjectedTexture(nTexture);
            return true;
        }
    return false;
}

void CDXMirrorStack::ClearProjectedTexture()
{
    if (CRenderDevice* pDevice = DrawingDevice(GetEngine()))
        pDevice->SetProjectedTexture(0);
}

std::vector<uint32_t> MakeShadowMask(float fLeft, float fTop, float fRight, float fBottom, float fBorder, bool bGrow,
                                     bool bFadeTopAndBottom)
{
    constexpr float kSide = float(kDXShadowMaskSize);
    float l = fLeft * kSide;
    float t = fTop * kSide;
    float r = fRight * kSide;
    float b = fBottom * kSide;
    // Measured from the rectangle before it grows. Fractions 0.25 to 0.75 with border 0.1 give 128
    // to 384 and a border of 25.6 pixels; with bGrow the edges move to 102.4 and 409.6. Without
    // bGrow the fade eats into the rectangle instead.
    const float fBorderX = std::max(fBorder, 0.0F) * (r - l);
    const float fBorderY = std::max(fBorder, 0.0F) * (b - t);
    if (bGrow) {
        l -= fBorderX;
        r += fBorderX;
        t -= fBorderY;
        b += fBorderY;
    }
    // Opaque inside, falling to nothing over the border towards each fading edge.
    const auto ramp = [](float fFromEdge, float fWidth) {
        // A zero width means a hard edge and must not reach the division.
        return fWidth > 0.0F ? std::clamp(fFromEdge / fWidth, 0.0F, 1.0F) : 1.0F;
    };
    std::vector<uint32_t> anPixels(size_t(kDXShadowMaskSize) * size_t(kDXShadowMaskSize), 0);
    for (int y = 0; y < kDXShadowMaskSize; ++y) {
        const float fY = float(y) + 0.5F;
        if (fY < t || fY > b)
            continue;
        const float fAlongY = bFadeTopAndBottom ? ramp(std::min(fY - t, b - fY), fBorderY) : 1.0F;
        for (int x = 0; x < kDXShadowMaskSize; ++x) {
            const float fX = float(x) + 0.5F;
            if (fX < l || fX > r)
                continue;
            // The nearer edge sets the fade, and in the corners both directions multiply. In the
            // example above, pixel 110 has its centre 8.1 inside the left edge: 8.1 / 25.6 =
            // 0.316, stored as alpha 81 when the row is fully opaque.
            const float fAlpha = ramp(std::min(fX - l, r - fX), fBorderX) * fAlongY;
            anPixels[size_t(y) * kDXShadowMaskSize + size_t(x)] = uint32_t(std::lround(fAlpha * 255.0F)) << 24;
        }
    }
    return anPixels;
}
