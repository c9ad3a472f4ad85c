/*
 * Shows a file's picture as a thin textured box that tilts and glides to its place on the screen,
 * above its mirror image, and fades it out when the zone plays that file's video there.
 * ShowCurrent picks the file and the rectangle; a threaded update then loads the picture through
 * Rebuild and leaves a placement due, which Animate carries out. The first load is
 * thumbnail-sized, and Animate starts the full one after a delay. The state these steps share is
 * guarded by m_lock, which the methods ending in "Locked" expect to be held already. Hide starts
 * the fade-out and gives the object a lifetime, after which Animate does nothing more.
 */
#include "ui/fullscreen/DivantaPipObject.h"

#include <algorithm>
#include <cmath>

#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

// How far in front of its camera the slab stands; any depth gives the same picture.
constexpr float kPipDepth = 40.0F;
// The box's depth as a share of its width: a box 14 units wide is 1 unit deep.
constexpr float kPipDepthShare = 1.0F / 14.0F;
constexpr float kPipFadeInMs = 2000.0F;
constexpr float kPipFadeOutMs = 750.0F;
// Longer than the fade-out of 750 ms, so the slab is already invisible when its lifetime ends.
constexpr float kPipExpireMs = 1000.0F;
constexpr float kPipTurnRate = 2.0F;
constexpr float kPipGlideRate = 2.5F;
constexpr float kPipSnap = 0.01F;
constexpr float kPipPictureScale = 0.95F;
constexpr float kPipVideoScale = 1.01F;
constexpr float kPipVideoFadeMs = 2500.0F;
// The slab's alpha at which the video takes its place.
constexpr float kPipVideoAlpha = 0.15F;
constexpr float kPipVideoFadeInMs = 750.0F;
constexpr float kPipVideoFadeOutMs = 500.0F;
constexpr float kPipMirrorDrop = 1.03F;
constexpr COLORREF kPipBlankColor = RGB(0x40, 0x40, 0x40);

// A texture of one colour: dark grey is the slab's look until its picture comes.
CDXTextureObject* NewPipTexture(CDXCore* pEngine, COLORREF cr = kPipBlankColor)
{
    auto* pTexture = new CDXTextureObject(pEngine);
    // When no blank image can be made, the texture is still returned, only without a picture, so
    // callers need no null check.
    if (std::unique_ptr<CVXImage> spBlank = CreateVXImage(); spBlank && spBlank->CreateBlank(4, 4, cr, 255))
        (void)pTexture->CopyImage(spBlank.get());
    return pTexture;
}

} // namespace

// The slab starts transparent and at a random rotation, so its first appearance is a fade-in
// combined with a turn towards the tilt that ShowCurrent sets.
CDivantaPipObject::CDivantaPipObject(CDXCore* pEngine, CDivantaTheme* pTheme, CDivantaDetailsScreen* pDetails)
    : CDXMeshObject(pEngine), m_pTheme(pTheme), m_pDetails(pDetails), m_file(GetHVDB())
{
    CDXMotion& motion = GetMotion();
    motion.m_fAlpha = 0.0F;
    motion.m_bAlphaInUse = true;
    motion.m_angularVelocity = {};
    // Maps a remainder of 0..32767 to -2 up to just under 2: 0 gives -2, 16384 gives 0.
    const auto Turn = [this] { return float(m_random.Draw() % 32768) * 4.0F / 32768.0F - 2.0F; };
    motion.m_rotation = {Turn(), Turn(), Turn()};
    // Drawn in the mirror pass too, reflected in the floor below it.
    SetPassFlags(kDXPassInherited);
    // The slab has its own camera, at the origin and looking along +z. WorldAt casts its rays from
    // this camera, so the plane at kPipDepth must stay in front of it.
    CDXCamera* pCamera = GetTransformNode()->GetCamera(true);
    pCamera->SetMode(kDXCameraModeNone);
    pCamera->LookAt({0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F});
}

CDivantaPipObject::~CDivantaPipObject() = default;

CDXCamera* CDivantaPipObject::GetOwnCamera() const
{
    CDXTransformNode* pNode = FindTransformNode();
    return pNode ? pNode->GetCamera(false) : nullptr;
}

// A null rectangle keeps the previous target. The key is -1 when there is no details screen or no
// file; Rebuild then returns at once and the textures stay as they are.
void CDivantaPipObject::ShowCurrent(const VXRect* pRect)
{
    std::lock_guard lock(m_lock);
    if (pRect)
        m_rcTarget = *pRect;
    const CMediaInfoArray* pFiles = m_pDetails ? &m_pDetails->GetFiles() : nullptr;
    const int nKey = pFiles && pFiles->GetCount() > 0 && pFiles->GetFileAt(0) ? pFiles->GetKeyAt(0) : -1;
    // The same file only moves: reloading would restart the fade and the turn at each change of
    // layout.
    if (nKey == m_nFileKey) {
        PlaceLocked();
        return;
    }
    m_nFileKey = nKey;
    if (pFiles)
        m_file.CopyRange(*pFiles, 0, 0);
    else
        m_file.Clear();
    GetMotion().SetApproachTarget(m_random.RandomFloat(0.1F, 0.45F), 0.0F, 0.0F, kPipTurnRate, kPipSnap, true, true);
    // Has to follow the random tilt above, because for a video it replaces that target with zero
    // so that the slab turns to face the viewer.
    ChooseCaseLocked();
    // Drops the full-size load still waiting for the previous file; the first pass for the new one
    // schedules its own.
    m_fRebuildAtMs = -1.0F;
    (void)StartThreadedUpdate(0);
    PlaceLocked();
}

// Sets the scale and the fade for picture or video. The scale takes effect only in PlaceLocked, so
// each caller places the slab afterwards or marks a placement as due.
void CDivantaPipObject::ChooseCaseLocked()
{
    CDXMotion& motion = GetMotion();
    m_bShowingVideo = WantsVideoLocked();
    if (m_bShowingVideo) {
        m_fScale = kPipVideoScale;
        // The ramp down starts at the present alpha, not at 1, so a slab that was still fading in
        // does not flash.
        motion.ReplaceBehaviour(
            std::make_unique<CDXAlphaRampBehaviour>(0.0F, motion.m_fAlpha, kPipVideoFadeMs, 0, true));
        motion.SetApproachTarget(0.0F, 0.0F, 0.0F, kPipTurnRate, kPipSnap, true, true);
    } else {
        m_fScale = kPipPictureScale;
        motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, kPipFadeInMs, 1, true));
    }
}

// False once Hide has cleared m_pDetails, and false when the layout has a "PIP" item of its own,
// since the video then does not take this slab's place.
bool CDivantaPipObject::WantsVideoLocked() const
{
    return m_pDetails && !HasVideoRegion() && CDivantaWnd::ZoneShowsVideoOf(m_nFileKey);
}

bool CDivantaPipObject::HasVideoRegion() const
{
    return !m_pTheme->GetLayout().GetItemRect(u"PIP").IsRectEmpty();
}

// The video window is given an empty rectangle before m_bShowingVideo is cleared, because that
// flag tells whether the video stood here at all.
void CDivantaPipObject::Hide()
{
    std::lock_guard lock(m_lock);
    m_pDetails = nullptr;
    // The video stood in this picture's place: it goes with it.
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && m_bShowingVideo && !HasVideoRegion()) {
        const VXRect rcNone;
        pWindow->PlaceDisplayWindow(std::nullopt, &rcNone);
    }
    m_bShowingVideo = false;
    ReleaseVideoFadeLocked();
    CDXMotion& motion = GetMotion();
    motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, motion.m_fAlpha, kPipFadeOutMs, 0, true));
    SetLifetime(kPipExpireMs);
}

// True while Animate still owes work, a placement or the full-size load, even if the slab itself
// has come to rest.
bool CDivantaPipObject::IsChangingByItself() const
{
    std::lock_guard lock(m_lock);
    return m_bPlacementDue || m_fRebuildAtMs >= 0.0F;
}

int CDivantaPipObject::Animate(float /*fElapsedMs*/)
{
    // A lifetime is set only by Hide here; from then on the slab must not place the video window
    // again.
    if (GetLifetime() >= 0.0F)
        return 1;
    bool bRebuild = false;
    VXRect rcVideo;
    {
        std::lock_guard lock(m_lock);
        // Playback can start or stop while the same file stays shown, so the choice is checked on
        // each call. A change alters the scale and the black backdrop, hence the new placement.
        if (WantsVideoLocked() != m_bShowingVideo) {
            ChooseCaseLocked();
            m_bPlacementDue = true;
        }
        // Until the slab has faded to 0.15 the rectangle stays empty, so the video does not appear
        // over a slab that is still clearly visible.
        if (m_bShowingVideo && GetMotion().m_fAlpha <= kPipVideoAlpha)
            rcVideo = m_rcInner;
        if (m_bPlacementDue) {
            m_bPlacementDue = false;
            PlaceLocked();
        }
        if (m_fRebuildAtMs >= 0.0F && GetAge() >= m_fRebuildAtMs) {
            m_fRebuildAtMs = -1.0F;
            bRebuild = true;
        }
    }
    if (bRebuild)
        (void)StartThreadedUpdate(1);
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow(); pWindow && !HasVideoRegion())
        pWindow->PlaceDisplayWindow(std::nullopt, &rcVideo);
    return 1;
}

// The stop flag is looked at only before the work begins; a load that has started runs to its end.
int CDivantaPipObject::ThreadedUpdate(int nFull, const std::atomic<BOOL>* pStop)
{
    if (pStop && pStop->load())
        return 0;
    Rebuild(nFull);
    return 1;
}

// Copies the file under the lock, loads the picture without it, then takes the lock again to store
// the result. A slow load therefore does not hold up Animate or the getters.
void CDivantaPipObject::Rebuild(int nFull)
{
    CMediaInfoArray file(GetHVDB());
    {
        std::lock_guard lock(m_lock);
        if (m_nFileKey < 0)
            return;
        file.CopyRange(m_file, 0, 0);
    }
    SFileImage picture = LoadFileImage(file);
    if (picture.spImage && nFull == 0)
        (void)picture.spImage->Resize(kDivantaPipThumbnailSize, kDivantaPipThumbnailSize, true, false);
    std::lock_guard lock(m_lock);
    if (!m_front.Get()) {
        m_front.Set(NewPipTexture(GetEngine()));
        m_back.Set(NewPipTexture(GetEngine()));
        m_edge.Set(NewPipTexture(GetEngine()));
    }
    // Without a valid picture the textures and the aspect ratio stay as they were: dark grey if
    // nothing was loaded before, otherwise the last picture.
    if (picture.spImage && picture.spImage->IsValid()) {
        for (CDXObject* pTexture : {m_front.Get(), m_back.Get()})
            (void)static_cast<CDXTextureObject*>(pTexture)->CopyImage(picture.spImage.get());
        m_fAspect = float(picture.spImage->GetWidth()) / float(std::max(picture.spImage->GetHeight(), 1));
        m_sizePicture = SIZE{picture.spImage->GetWidth(), picture.spImage->GetHeight()};
        ++m_nPictures;
    } else {
        LogLine(eLogGeneral, u"CDivantaPipObject::Rebuild", u"no picture for file %d: %s", m_nFileKey,
                picture.strDescription);
    }
    // The width is fixed and the height follows the picture: 600 x 300 pixels give an aspect of 2
    // and a box half as high as it is wide.
    const float fWidth = 2.0F * m_fHalfWidth;
    const float fHeight = fWidth / m_fAspect;
    (void)CreateCenteredBox(fWidth, fHeight, fWidth * kPipDepthShare);
    AssignFaceMaterials();
    // All six faces get the edge texture first; the loop below then replaces it on the front and
    // the back.
    SetSubsetCount(6, static_cast<CDXTextureObject*>(m_edge.Get()));
    // The box's faces: front, back, then the four edges.
    for (int nFace : {0, 1}) {
        CDXObject* pTexture = nFace == 0 ? m_front.Get() : m_back.Get();
        (void)SetSubsetTexture(nFace, static_cast<CDXTextureObject*>(pTexture));
    }
    // The new aspect ratio changes the fit, so the next Animate has to place the slab again.
    m_bPlacementDue = true;
    // Only the thumbnail pass schedules another one, so loading ends after the full-size pass.
    if (nFull == 0)
        m_fRebuildAtMs = GetAge() + kDivantaPipFullPictureDelayMs;
}

// Follows the ray through a screen pixel to the plane z = 40. From the origin, a direction of
// (0.1, 0.05, 1) gives t = 40 and the point (4, 2, 40). Without an overlay or a camera the result
// is the middle of that plane.
D3DXVECTOR3 CDivantaPipObject::WorldAt(int x, int y) const
{
    const CDXOverlay* pOverlay = GetEngine()->GetOverlay();
    const CDXCamera* pCamera = GetOwnCamera();
    if (!pOverlay || !pCamera)
        return {0.0F, 0.0F, kPipDepth};
    D3DXVECTOR3 origin, direction;
    pOverlay->ScreenRay(pCamera, x, y, &origin, &direction);
    const float t = direction.z != 0.0F ? (kPipDepth - origin.z) / direction.z : 0.0F;
    return {origin.x + direction.x * t, origin.y + direction.y * t, kPipDepth};
}

// Fits the picture into the target, at its top and centred sideways. In a target of 400 x 300, an
// aspect of 2 gives 400 x 200; an aspect of 1 is held by the height and gives 300 x 300, moved 50
// to the right.
void CDivantaPipObject::PlaceLocked()
{
    const VXRect& rc = m_rcTarget;
    int nHeight = rc.Height();
    int nWidth = rc.Width();
    if (m_fAspect > 0.0F) {
        const int nFit = int(float(rc.Width()) / m_fAspect);
        nHeight = nFit < 0 ? rc.Height() : std::min(nFit, rc.Height());
        // A picture held by the height keeps its shape: it stands in the middle, narrower.
        nWidth = std::min(rc.Width(), int(float(nHeight) * m_fAspect + 0.5F));
    }
    const int nLeft = rc.left + (rc.Width() - nWidth) / 2;
    m_rcPicture = VXRect(nLeft, rc.top, nLeft + nWidth, rc.top + nHeight);
    const RECT& rcMargins = m_pTheme->GetSkin().GetList().rcMargins;
    m_rcInner = VXRect(m_rcPicture.left + int(rcMargins.left), m_rcPicture.top + int(rcMargins.top),
                       m_rcPicture.right - int(rcMargins.right), m_rcPicture.bottom - int(rcMargins.bottom));
    // Needs the m_rcInner just computed, and comes before the return below so that the backdrop is
    // also released or moved when the inner rectangle is empty.
    PlaceVideoFadeLocked();
    if (m_rcInner.IsRectEmpty())
        return;
    const D3DXVECTOR3 topLeft = WorldAt(m_rcInner.left, m_rcInner.top);
    const D3DXVECTOR3 bottomRight = WorldAt(m_rcInner.right, m_rcInner.bottom);
    const D3DXVECTOR3 centre = WorldAt((m_rcInner.left + m_rcInner.right) / 2, (m_rcInner.top + m_rcInner.bottom) / 2);
    const float fSlabWidth = 2.0F * m_fHalfWidth;
    const float fSlabHeight = fSlabWidth / m_fAspect;
    // The whole picture within its place: a cover is never cut to a strip.
    const float fRatio = std::min(std::fabs(bottomRight.x - topLeft.x) / fSlabWidth,
                                  std::fabs(topLeft.y - bottomRight.y) / fSlabHeight);
    CDXMotion& motion = GetMotion();
    motion.m_fScale = fRatio * m_fScale;
    // The first placement jumps straight to the spot, as there is no earlier place to glide from;
    // later ones glide.
    if (m_bFirstPlacement) {
        m_bFirstPlacement = false;
        motion.m_position = centre;
    } else {
        motion.SetApproachTarget(centre.x, centre.y, centre.z, kPipGlideRate, kPipSnap, false, false);
    }
    // The floor the slab is mirrored in, a little below its lower edge.
    const float fFloor = centre.y - kPipMirrorDrop * fSlabHeight * motion.m_fScale / 2.0F;
    // The plane is y = fFloor. With the centre at y = 2 and a scaled height of 10, the floor lies
    // at 2 - 1.03 * 10 / 2 = -3.15.
    FindTransformNode()->SetPlane(D3DXPLANE{0.0F, 1.0F, 0.0F, -fFloor});
}

int CDivantaPipObject::GetFileKey() const
{
    std::lock_guard lock(m_lock);
    return m_nFileKey;
}

float CDivantaPipObject::GetAspectRatio() const
{
    std::lock_guard lock(m_lock);
    return m_fAspect;
}

VXRect CDivantaPipObject::GetPictureRect() const
{
    std::lock_guard lock(m_lock);
    return m_rcPicture;
}

// Keeps a black texture over the inner rectangle while the video is shown. It is made once, as a
// child of the engine's root; if there is no root yet, the next placement tries again.
void CDivantaPipObject::PlaceVideoFadeLocked()
{
    if (!m_bShowingVideo) {
        ReleaseVideoFadeLocked();
        return;
    }
    auto* pFade = static_cast<CDXTextureObject*>(m_videoFade.Get());
    if (!pFade && GetEngine()->GetRoot()) {
        pFade = NewPipTexture(GetEngine(), RGB(0, 0, 0));
        m_videoFade.Set(pFade);
        CDXMotion& motion = pFade->GetMotion();
        motion.m_fAlpha = 0.0F;
        motion.m_bAlphaInUse = true;
        motion.ReplaceBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, kPipVideoFadeInMs, 1, true));
        (void)GetEngine()->GetRoot()->AddChild(pFade);
    }
    if (!pFade)
        return;
    pFade->GetMotion().m_position = {float(m_rcInner.left), float(m_rcInner.top), 0.0F};
    pFade->GetFarCorner().m_position = {float(m_rcInner.right), float(m_rcInner.bottom), 0.0F};
}

// The lifetime equals the fade, so the backdrop ends as it turns invisible. The reference is
// dropped at once, and a video that starts meanwhile gets a new backdrop.
void CDivantaPipObject::ReleaseVideoFadeLocked()
{
    CDXObject* pFade = m_videoFade.Get();
    if (!pFade)
        return;
    CDXMotion& motion = pFade->GetMotion();
    motion.ReplaceBehaviour(
        std::make_unique<CDXAlphaRampBehaviour>(0.0F, motion.m_fAlpha, kPipVideoFadeOutMs, 0, true));
    pFade->SetLifetime(kPipVideoFadeOutMs);
    m_videoFade.Reset();
}

CDXObject* CDivantaPipObject::GetVideoFade() const
{
    std::lock_guard lock(m_lock);
    return m_videoFade.Get();
}

VXRect CDivantaPipObject::GetInnerRect() const
{
    std::lock_guard lock(m_lock);
    return m_rcInner;
}

bool CDivantaPipObject::IsShowingVideo() const
{
    std::lock_guard lock(m_lock);
    return m_bShowingVideo;
}

// Counts loads that delivered a picture, not files: the thumbnail and the full-size pass of one
// file add 2.
int CDivantaPipObject::GetPictureCount() const
{
    std::lock_guard lock(m_lock);
    return m_nPictures;
}

SIZE CDivantaPipObject::GetPictureSize() const
{
    std::lock_guard lock(m_lock);
    return m_sizePicture;
}
