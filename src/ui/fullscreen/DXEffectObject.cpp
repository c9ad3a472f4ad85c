/*
 * Shows a picture, video or spinning cube in a rectangle and animates it by named effects. The
 * rectangle lives in two motions, one for the top left and one for the far corner, and effects
 * work by replacing behaviours on them. Drawing takes one of two paths: Draw uses the texture in
 * the engine's scene, while DrawFlat blends a kept copy of the picture into a device context. Most
 * entry points that change or draw the object take m_lock. End must come last, as it gives up the
 * reference the constructor took.
 */
#include "ui/fullscreen/DXEffectObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/Bitmap.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXTransform.h"

namespace {

// The cube stands back by this many half widths, so that no turned corner nears the eye.
constexpr float kBoxDepthFactor = 1.8F;
constexpr D3DCULL kBoxCull = D3DCULL_CCW;
constexpr float kPi = 3.14159265F;

// The approach of "Rubber Band" closes this share of the way per second for a one-second move.
constexpr float kRubberBandRate = 4000.0F;
constexpr float kRubberBandSnap = 1.0F;

bool IsEffect(const char16_t* pszEffect, const char16_t* pszName)
{
    // Case is ignored, and a null effect name matches nothing, so Animate then places the object
    // at once and End uses no lifetime.
    return pszEffect && CWString(pszEffect).CompareNoCase(pszName) == 0;
}

D3DXVECTOR3 Corner(int x, int y)
{
    return D3DXVECTOR3{float(x), float(y), 0.0F};
}

} // namespace

CDXEffectObject::CDXEffectObject(CDXCore* pEngine, CDivantaTheme* pTheme, const CWString& strName, CDXObject* pParent)
    : CDXTextureObject(pEngine), m_pTheme(pTheme), m_strName(strName)
{
    // Without a given parent the object goes under the engine's root, if there is one.
    if (CDXObject* pHome = pParent ? pParent : pEngine->GetRoot())
        (void)pHome->AddChild(this);
    // This reference belongs to the creator and is separate from the parent's hold on the child.
    // End releases it.
    AddRef();
}

CDXEffectObject::~CDXEffectObject() = default;

int CDXEffectObject::SetImage(const VXPaintImage* pImage)
{
    std::lock_guard lock(m_lock);
    if (IsEnding() || (m_pTheme && m_pTheme->IsClosing()))
        return 0;
    // A missing or empty image clears both the kept picture and the texture, so neither drawing
    // path goes on showing the old one.
    if (!pImage || !pImage->GetBits() || pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0) {
        m_spPicture.reset();
        (void)ReleaseTexture();
        return 0;
    }
    if (!m_spPicture)
        m_spPicture = std::make_unique<VXPaintImage>();
    if (!m_spPicture->SetSize(pImage->GetWidth(), pImage->GetHeight())) {
        m_spPicture.reset();
        return 0;
    }
    // GDI may still hold batched drawing into the source bitmap. It must be finished before the
    // bits are read directly.
    GdiFlush();
    const size_t nPixels = size_t(pImage->GetWidth()) * size_t(pImage->GetHeight());
    // Both images have the same size and 32-bit pixels, so one block copy is enough.
    std::memcpy(m_spPicture->GetBits(), pImage->GetBits(), nPixels * sizeof(uint32_t));
    GetEngine()->RequestFrame();
    // Only the engine's own scene draws the texture.
    if (InEngineScene() && !CopyPixels(pImage->GetBits(), pImage->GetWidth(), pImage->GetHeight())) {
        (void)ReleaseTexture();
        return 0;
    }
    return 1;
}

int CDXEffectObject::SetVideo(const char16_t* pszFile)
{
    std::lock_guard lock(m_lock);
    if (IsEnding() || (m_pTheme && m_pTheme->IsClosing()))
        return 0;
    const int nResult = CDXTextureObject::SetVideo(CWString(pszFile ? pszFile : u""));
    GetEngine()->RequestFrame();
    if (!nResult)
        (void)ReleaseTexture();
    return nResult;
}

int CDXEffectObject::SetDrawSource(IDivantaEffectSource* pSource, int nParam)
{
    // The source is set before the update starts, because ThreadedUpdate reads it.
    m_pSource = pSource;
    return StartThreadedUpdate(nParam);
}

int CDXEffectObject::StopDrawSource()
{
    m_pSource = nullptr;
    return 1;
}

int CDXEffectObject::ThreadedUpdate(int nParameter, const std::atomic<BOOL>* pStop)
{
    // The member is read once into a local, so the test and the call use the same pointer.
    if (IDivantaEffectSource* pSource = m_pSource)
        (void)pSource->DrawEffect(this, nParameter, pStop);
    return 1;
}

void CDXEffectObject::SetRect(const VXRect& rc)
{
    // The object's own motion carries the top left corner and the far corner's motion the bottom
    // right. Moving only one of them would stretch the rectangle.
    GetMotion().m_position = Corner(rc.left, rc.top);
    GetFarCorner().m_position = Corner(rc.right, rc.bottom);
}

void CDXEffectObject::RemoveMoves()
{
    // Glides and approaches are taken off both corners, or an earlier move would go on pulling
    // them away from the new place.
    for (CDXMotion* pMotion : {&GetMotion(), &GetFarCorner()}) {
        (void)pMotion->RemoveBehaviours(kDXBehaviourGlide);
        (void)pMotion->RemoveBehaviours(kDXBehaviourApproach);
    }
}

void CDXEffectObject::FadeOutFromHere(float fMs)
{
    // From the current alpha down at the rate 1 / time.
    CDXMotion& motion = GetMotion();
    // An alpha not in use is shown as opaque, so the fade has to start from 1 and not from
    // whatever value the field holds.
    if (!motion.m_bAlphaInUse) {
        motion.m_bAlphaInUse = true;
        motion.m_fAlpha = 1.0F;
    }
    motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, fMs, 0, true));
}

int CDXEffectObject::Animate(int nLeft, int nTop, int nRight, int nBottom, const char16_t* pszEffect, float fMs)
{
    return Animate(VXRect(nLeft, nTop, nRight, nBottom), pszEffect, fMs);
}

int CDXEffectObject::Animate(const VXRect& rc, const char16_t* pszEffect, float fMs)
{
    // The lock is taken here and not in AnimateLocked, because End calls that method with the lock
    // already held.
    std::lock_guard lock(m_lock);
    AnimateLocked(rc, pszEffect, fMs);
    GetEngine()->RequestFrame();
    return 1;
}

void CDXEffectObject::AnimateLocked(const VXRect& rc, const char16_t* pszEffect, float fMs)
{
    // Every effect first ends a running pulse, including "Pulse" itself, which then starts a new
    // one.
    CDXMotion& motion = GetMotion();
    (void)motion.RemoveBehaviours(kDXBehaviourPulse);
    // Both effects scale and fade out together over the same time. The rectangle is not used here,
    // which lets End pass an empty one.
    if (IsEffect(pszEffect, u"Explode") || IsEffect(pszEffect, u"Shrink")) {
        const bool bExplode = IsEffect(pszEffect, u"Explode");
        motion.ReplaceBehaviour(bExplode ? std::make_unique<CDXScaleRampBehaviour>(1.0F, kDXExplodeScale, fMs, 1, true)
                                         : std::make_unique<CDXScaleRampBehaviour>(0.0F, 1.0F, fMs, 0, true));
        FadeOutFromHere(fMs);
    } else if (IsEffect(pszEffect, u"Zoom In")) {
        // The place is set at once, then alpha and scale both start at 0 and grow together. Unlike
        // the fades, this effect applies an empty rectangle too.
        SetRect(rc);
        motion.m_bAlphaInUse = true;
        motion.m_fAlpha = 0.0F;
        motion.m_fScale = 0.0F;
        motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, fMs, 1, true));
        motion.ReplaceBehaviour(std::make_unique<CDXScaleRampBehaviour>(0.0F, 1.0F, fMs, 1, true));
    } else if (IsEffect(pszEffect, u"Fade In")) {
        // An empty rectangle means fade where the object stands.
        if (!rc.IsRectEmpty())
            SetRect(rc);
        motion.m_bAlphaInUse = true;
        motion.m_fAlpha = 0.0F;
        motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, fMs, 1, true));
    } else if (IsEffect(pszEffect, u"Fade Out")) {
        if (!rc.IsRectEmpty())
            SetRect(rc);
        FadeOutFromHere(fMs);
    } else if (IsEffect(pszEffect, u"Pulse")) {
        motion.ReplaceBehaviour(std::make_unique<CDXPulseBehaviour>(kDXPulsePeriodMs));
    } else if (IsEffect(pszEffect, u"Stop Pulse")) {
        // The pulse itself was removed at the top. What remains is to undo the alpha it may have
        // left part way.
        motion.m_bAlphaInUse = true;
        motion.m_fAlpha = 1.0F;
    } else if (IsEffect(pszEffect, u"Rubber Band")) {
        RemoveMoves();
        // The rate is inverse to the time: 1000 ms gives 4 and 500 ms gives 8. The lower bound of
        // 1 ms avoids a division by zero.
        const float fRate = kRubberBandRate / std::max(fMs, 1.0F);
        motion.SetApproachTarget(float(rc.left), float(rc.top), 0.0F, fRate, kRubberBandSnap, false, false);
        // Both corners approach their own targets at the same rate, so position and size change
        // together.
        GetFarCorner().SetApproachTarget(float(rc.right), float(rc.bottom), 0.0F, fRate, kRubberBandSnap, false, false);
    } else if (IsEffect(pszEffect, u"Move")) {
        RemoveMoves();
        // A glide replaces the approach: each corner is given its target and the whole time.
        motion.ReplaceBehaviour(std::make_unique<CDXGlideBehaviour>(Corner(rc.left, rc.top), fMs));
        GetFarCorner().ReplaceBehaviour(std::make_unique<CDXGlideBehaviour>(Corner(rc.right, rc.bottom), fMs));
    } else {
        // Any other name, and null, places the object immediately. Old moves have to go first, or
        // they would carry the corners off again.
        RemoveMoves();
        SetRect(rc);
    }
}

int CDXEffectObject::End(const char16_t* pszEffect, float fMs)
{
    {
        std::lock_guard lock(m_lock);
        // A second call stops here with 0, so the creator's reference is released only once.
        if (IsEnding())
            return 0;
        // These four names keep the object alive for the given time. "Wait" does so without any
        // animation, and "Fade In" or an unknown name ends with lifetime 0.
        const bool bTimed = IsEffect(pszEffect, u"Explode") || IsEffect(pszEffect, u"Shrink") ||
                            IsEffect(pszEffect, u"Fade Out") || IsEffect(pszEffect, u"Wait");
        if (IsEffect(pszEffect, u"Explode") || IsEffect(pszEffect, u"Shrink"))
            AnimateLocked(VXRect(), pszEffect, fMs);
        else if (IsEffect(pszEffect, u"Fade Out"))
            FadeOutFromHere(fMs);
        SetLifetime(bTimed ? fMs : 0.0F);
    }
    // The lock's block has ended here on purpose: the release below may destroy the object, and a
    // held lock must not go with it.
    GetEngine()->RequestFrame();
    // Without a parent this was the last reference.
    Release();
    return 1;
}

int CDXEffectObject::SetKeepAspect(int bKeep)
{
    CDXTextureObject::SetKeepAspect(bKeep != 0);
    return 1;
}

int CDXEffectObject::SetAlpha(float fAlpha)
{
    CDXMotion& motion = GetMotion();
    motion.m_bAlphaInUse = true;
    motion.m_fAlpha = fAlpha;
    GetEngine()->RequestFrame();
    return 1;
}

VXRect CDXEffectObject::GetShownRect() const
{
    // Without a far corner there is no quad to measure, so the result is an empty rectangle.
    if (!HasFarCorner())
        return VXRect();
    const SDXQuadRect quad = GetQuadRect();
    return VXRect(int(std::lround(quad.fLeft)), int(std::lround(quad.fTop)), int(std::lround(quad.fRight)),
                  int(std::lround(quad.fBottom)));
}

float CDXEffectObject::GetShownAlpha() const
{
    const CDXMotion& motion = GetMotion();
    // Clamping keeps a value beyond the range from spoiling the blend in DrawFlat.
    return motion.m_bAlphaInUse ? std::clamp(motion.m_fAlpha, 0.0F, 1.0F) : 1.0F;
}

bool CDXEffectObject::InEngineScene() const
{
    const CDXObject* pTop = this;
    // Climbs to the topmost ancestor. An object under any other top is not in the engine's scene,
    // and SetImage then keeps only the picture and skips the texture.
    while (pTop->GetParent())
        pTop = pTop->GetParent();
    return pTop == GetEngine()->GetRoot();
}

void CDXEffectObject::DrawFlat(HDC hdc, double dAlpha, double dScale, POINT ptCentre) const
{
    std::lock_guard lock(m_lock);
    // Nothing is drawn without a picture or when either scale is practically zero.
    if (!m_spPicture || GetMotion().m_fScale <= kDXSmallestEffectScale || dScale <= kDXSmallestEffectScale)
        return;
    const SDXQuadRect quad = GetQuadRect();
    // Scales each edge about the centre: with centre 100 and scale 0.5, edge 200 lands on 150 and
    // edge 60 on 80.
    const auto X = [&](float x) { return int(std::lround(ptCentre.x + (x - ptCentre.x) * dScale)); };
    const auto Y = [&](float y) { return int(std::lround(ptCentre.y + (y - ptCentre.y) * dScale)); };
    const int nLeft = X(quad.fLeft);
    const int nTop = Y(quad.fTop);
    // The width comes from the two rounded edges and is not rounded by itself, so quads that share
    // an edge still meet without a gap.
    const int nWidth = X(quad.fRight) - nLeft;
    const int nHeight = Y(quad.fBottom) - nTop;
    // The caller's alpha and the object's own multiply: 0.5 and 0.5 give 63.75, rounded to 64 of
    // 255.
    const int nBlend = std::clamp(int(std::lround(255.0 * dAlpha * GetShownAlpha())), 0, 255);
    if (nWidth <= 0 || nHeight <= 0 || nBlend <= 0)
        return;
    // The constant alpha applies on top of the alpha in each pixel, for which AlphaBlend expects
    // colours already multiplied by it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(nBlend), AC_SRC_ALPHA};
    (void)AlphaBlend(hdc, nLeft, nTop, nWidth, nHeight, m_spPicture->GetDC(), 0, 0, m_spPicture->GetWidth(),
                     m_spPicture->GetHeight(), blend);
}

int CDXEffectObject::GetDrawStateKind() const
{
    return m_strName == kDXBoxEffectName ? 1 : 2;
}

int CDXEffectObject::Draw(int nPass)
{
    std::lock_guard lock(m_lock);
    // Too small to see counts as done, so 1 is returned without drawing.
    if (GetMotion().m_fScale <= kDXSmallestEffectScale)
        return 1;
    if (m_strName == kDXBoxEffectName)
        return DrawCube(nPass);
    return CDXTextureObject::Draw(nPass);
}

CDXMeshObject* CDXEffectObject::GetCube()
{
    // The cube is made on the first draw that needs it and reused afterwards.
    if (m_pCube)
        return m_pCube;
    (void)GetMotion().AddBehaviour(std::make_unique<CDXSpinBehaviour>());
    auto* pCube = new CDXMeshObject(GetEngine());
    // Side 1 starting at -0.5 spans -0.5 to 0.5 on each axis, so the cube is centred on the origin
    // and spins about its middle.
    if (!pCube->CreateBox(1.0F, 1.0F, 1.0F, -0.5F, -0.5F, -0.5F, false)) {
        // The failed cube has not joined the child list yet, so its only reference is given up
        // here.
        pCube->Release();
        return nullptr;
    }
    pCube->AssignFaceMaterials();
    pCube->SetSubsetCountOfParent(6, this);
    // An angle of pi about the z axis is half a turn.
    pCube->GetMotion().m_rotation = D3DXVECTOR3{0.0F, 0.0F, kPi};
    // The child list holds the cube from here on.
    (void)AddChild(pCube);
    // A plain pointer for finding the cube again; it holds no reference of its own.
    m_pCube = pCube;
    return m_pCube;
}

int CDXEffectObject::DrawCube(int nPass)
{
    CDXOverlay* pOverlay = GetEngine()->GetOverlay();
    CDXCamera* pCamera = GetCamera(this);
    CDXMeshObject* pCube = GetCube();
    // Any missing piece returns 0 before the camera or the device has been touched.
    if (!pOverlay || !pCamera || !pCube || !HasTexture())
        return 0;
    const SDXQuadRect quad = GetQuadRect();
    const RECT rect{LONG(std::lround(quad.fLeft)), LONG(std::lround(quad.fTop)), LONG(std::lround(quad.fRight)),
                    LONG(std::lround(quad.fBottom))};
    CRenderDevice* pDevice = GetEngine()->GetDevice();
    if (!pDevice)
        return 0;
    // All early returns lie above this call, so the cull mode and the camera's matrices are always
    // put back below.
    pOverlay->PlaceBox(pCamera, rect, GetMotion().m_rotation, kBoxDepthFactor);
    // Only the faces turned toward the eye.
    const D3DCULL oldCull = pDevice->GetCullMode();
    pDevice->SetCullMode(kBoxCull);
    const int nDrawn = pCube->Draw(nPass);
    // The cull mode belongs to the shared device, so the old one is restored for whatever is drawn
    // next.
    pDevice->SetCullMode(oldCull);
    pCamera->Pop(D3DTS_WORLD);
    pCamera->Pop(D3DTS_PROJECTION);
    // Apply follows both pops, so that the camera works with the restored matrices.
    pCamera->Apply();
    return nDrawn;
}

void DrawDXEffectChildren(HDC hdc, CDXObject* pParent, double dAlpha, double dScale, POINT ptCentre)
{
    // Only direct children are visited, in index order, so later ones are painted over earlier
    // ones. Hidden children and those of other types are skipped, and the first null ends the
    // loop.
    for (int i = 0; CDXObject* pChild = pParent->GetChild(i); ++i)
        if (const auto* pEffect = dynamic_cast<const CDXEffectObject*>(pChild); pEffect && pChild->IsVisible())
            pEffect->DrawFlat(hdc, dAlpha, dScale, ptCentre);
}
