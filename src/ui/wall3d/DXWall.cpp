/*
 * Shows media files as a three-row wall of textured boxes, one per album when the files are purely
 * audio, else one per file, and turns clicks and keys into play requests. In a frame the camera
 * moves first, then the panel drops expired tiles, applies finished pictures and lays out what the
 * camera may see. A changed detail level queues a build that comes back through ApplyBuild in a
 * later frame. The controller holds the selected and the open tile, which the panel reads in
 * Layout, and must clear both before the panel replaces its tiles.
 */
#include "ui/wall3d/DXWall.h"

#include <algorithm>
#include <cmath>

#include "library/media/ThumbnailCache.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/CategoryValues.h"
#include "library/organise/CollectCategoryValues.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Keyboard.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/MarkupText.h"
#include "ui/render3d/DXCaptionList.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr float kTileDepth = 1.0F / 14.0F;
// Used for tiles that fly away and for those that wait hidden; the shrink in SendAway, 3500 ms,
// has to fit inside it.
constexpr float kLeaveMs = 5000.0F;
constexpr float kSelectedScale = 1.85F;
// In radians, about 165.6 degrees: nearly a half turn, which brings round the face with the card.
constexpr float kAlbumCardAngle = 2.8902655F;
// About 14 degrees the other way: a file has no card to show, so its tile just tilts.
constexpr float kFileCardAngle = -0.24F;
constexpr int kCardMargin = 12;
// How far beyond the frame's edges (in projection units) a tile still counts as in view.
constexpr float kVisibleMargin = 0.15F;
constexpr int kCardArtSize = 400;
constexpr int kCardArtOpacity = 30;

// The album's picture faint on the card's white: 30 of 255 of it.
uint32_t CardTint(uint32_t nArt)
{
    // A black channel gives 255 - 255 * 30 / 255 = 225, the darkest result. Integer division drops
    // the darkening for channels of 247 and more, so nearly white art becomes pure white, which
    // DrawCard then makes transparent. Alpha stays 0 for the caller to fill in.
    uint32_t nOut = 0;
    for (int nShift : {0, 8, 16}) {
        const int nValue = int((nArt >> nShift) & 0xFF);
        nOut |= uint32_t(255 - (255 - nValue) * kCardArtOpacity / 255) << nShift;
    }
    return nOut;
}

// A play request of the files from the index (-1: the list's own current entry), posted.
void PostPlayRequest(const CMediaInfoArray& files, int nStart)
{
    // The command carries a bare pointer, so ownership passes on only when posting succeeds;
    // otherwise the unique_ptr frees the request here.
    auto spRequest = std::make_unique<CPlayRequest>(files, kInsertReplace);
    if (nStart >= 0)
        spRequest->SetCurrent(nStart);
    if (PostHVCommandArgs(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(spRequest.get())))
        (void)spRequest.release();
}

} // namespace

// A negative height asks GDI for the character height instead of the cell height. The caller owns
// the font and has to delete it.
HFONT CreateWallFont(int nHeight, bool bBold)
{
    const FontDesc desc = GetDefaultFontDesc();
    return CreateFontW(-nHeight, 0, 0, 0, bBold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                       reinterpret_cast<LPCWSTR>(desc.m_strFace.c_str()));
}

// Resizes the caller's picture in place. The sizes are written as soon as the resize succeeds, so
// an empty result, not the sizes, tells of a failure.
std::vector<uint32_t> FitPicturePixels(CVXImage& picture, int nSize, int* pnWidth, int* pnHeight)
{
    if (!picture.IsValid() || !picture.Resize(nSize, nSize, true, true))
        return {};
    *pnWidth = picture.GetWidth();
    *pnHeight = picture.GetHeight();
    std::vector<uint32_t> anPixels(size_t(*pnWidth) * size_t(*pnHeight));
    if (!picture.ReadPixels(anPixels.data(), *pnWidth, false))
        return {};
    return anPixels;
}

// Tiles fill columns of three from the top: tile 7 is in column 7 / 3 = 2 and row 7 % 3 = 1, so it
// stands two steps along on the middle row, and tile 6 is one step above it.
D3DXVECTOR3 DXWallGridPosition(int nTile)
{
    return {float(nTile / 3) * kDXWallTileStep, kDXWallMiddleRowY - float(nTile % 3 - 1) * kDXWallTileStep, 0.0F};
}

// Level 0 asks for no picture. Level 3 is for the tile whose card is open and comes from
// LayOutTile; DXWallDetailLevel yields the others.
int DXWallTextureSize(int nLevel)
{
    switch (nLevel) {
    case 1:
        return 64;
    case 2:
        return 400;
    case 3:
        return 2048;
    default:
        return 0;
    }
}

// A tile out of view comes in with distance -1 and gets level 0, as does one within 1 unit of the
// camera. Distance 3.1 gives 2 and 12 gives 1, so the nearer tile has the larger texture.
int DXWallDetailLevel(float fDistance)
{
    if (fDistance <= 1.0F)
        return 0;
    return fDistance < 10.0F ? 2 : 1;
}

// ---- CDXCarouselMesh

CDXCarouselMesh::CDXCarouselMesh(CDXCore* pEngine, CDXWallPanel* pPanel, int nTileIndex)
    : CDXMeshObject(pEngine), m_pPanel(pPanel), m_nTileIndex(nTileIndex)
{
    // Hidden until LayOutTile finds the tile in view and gives it a detail level.
    SetVisible(false);
}

CDXCarouselMesh::~CDXCarouselMesh() = default;

// An album is pictured by its first file.
int CDXCarouselMesh::GetPictureKey() const
{
    if (m_spAlbumFiles && m_spAlbumFiles->GetCount() > 0)
        return m_spAlbumFiles->GetKeyAt(0);
    return m_nFileKey;
}

void CDXCarouselMesh::MoveHoveredRow(int nDelta)
{
    const int nRow = std::clamp(m_nHoveredRow + nDelta, 0, kDXWallLastCardRow);
    if (nRow == m_nHoveredRow)
        return;
    m_nHoveredRow = nRow;
    DrawCard();
}

// A build is made for the level the tile had when it was queued. If the level has changed since, a
// newer build has been asked for or the tile has gone out of view, so the old pixels are dropped.
void CDXCarouselMesh::ApplyBuild(const SDXTileBuild& build)
{
    if (build.anPixels.empty() || build.nLevel != m_nDetailLevel)
        return;
    // The box is made with the first picture and starts with the plain grey on its six subsets;
    // later builds just swap the texture of subset 0.
    if (GetKind() == kDXMeshNone) {
        CreateCenteredBox(1.0F, 1.0F, kTileDepth);
        AssignFaceMaterials();
        SetSubsetCount(6, m_pPanel->GetController()->GetPlainTexture());
    }
    CDXObjectRef texture(new CDXTextureObject(GetEngine()));
    auto* pTexture = static_cast<CDXTextureObject*>(texture.Get());
    if (pTexture->CopyPixels(build.anPixels.data(), build.nWidth, build.nHeight))
        SetSubsetTexture(0, pTexture);
}

// True when leaving the tile out of the frame's work changes nothing: hidden, without a level and
// not moving. Layout stops following such tiles and Populate retires them without an animation, so
// a condition missing here would freeze a tile in the middle of a movement.
bool CDXCarouselMesh::IsAtRest() const
{
    const CDXMotion& motion = GetMotion();
    if (IsVisible() || m_nDetailLevel != 0 || motion.m_fScaleRate != 0.0F)
        return false;
    for (const D3DXVECTOR3& v : {motion.m_velocity, motion.m_angularVelocity})
        if (v.x != 0.0F || v.y != 0.0F || v.z != 0.0F)
            return false;
    // Only the scale ramp back at its start, if any: it holds the scale at 1.
    const int nBehaviours = motion.GetBehaviourCount();
    return nBehaviours == 0 || (nBehaviours == 1 && motion.GetBehaviour(0)->GetKind() == kDXBehaviourScaleRamp &&
                                m_nScaleDirection == 0 && motion.m_fScale == 1.0F);
}

// Puts a plain white material on the device so that the textures are not tinted. The old one is
// kept in the tile until EndDraw puts it back, so the two calls belong in pairs.
int CDXCarouselMesh::BeginDraw()
{
    CRenderDevice* pDevice = GetEngine()->IsInitialized() ? GetEngine()->GetDevice() : nullptr;
    if (!pDevice)
        return 0;
    if (CDXLightSet* pLights = GetLightSet(this)) {
        pLights->SetLighting(true);
        pLights->Apply();
    }
    m_savedMaterial = pDevice->GetMaterial();
    D3DMATERIAL9 plain;
    plain.Diffuse = plain.Ambient = {1.0F, 1.0F, 1.0F, 1.0F};
    pDevice->SetMaterial(plain);
    return 1;
}

int CDXCarouselMesh::EndDraw()
{
    if (CRenderDevice* pDevice = GetEngine()->IsInitialized() ? GetEngine()->GetDevice() : nullptr)
        pDevice->SetMaterial(m_savedMaterial);
    return 1;
}

int CDXCarouselMesh::Draw(int nPass)
{
    // A tile not built yet has nothing to draw.
    return GetKind() == kDXMeshNone ? 1 : CDXMeshObject::Draw(nPass);
}

// The flag is set first because DrawCard does nothing without it. Closing clears the row
// rectangles but keeps the hovered row, since Click closes the card before ActivateRow reads that
// row.
void CDXCarouselMesh::ShowCard(bool bShown)
{
    m_bCardShown = bShown;
    const bool bAlbum = m_pPanel->IsAlbumMode();
    if (bShown)
        LogLine(eLogGeneral, u"CDXCarouselMesh::ShowCard", u"'%s'", m_strCaption);
    if (bShown && bAlbum) {
        m_nHoveredRow = 0;
        DrawCard();
    } else if (!bShown) {
        m_aCardRows.clear();
    }
    const float fAngle = !bShown ? 0.0F : (bAlbum ? kAlbumCardAngle : kFileCardAngle);
    // An unfinished turn is removed first, or two approaches would pull the tile toward different
    // angles.
    GetMotion().RemoveBehaviours(kDXBehaviourApproachRotation);
    GetMotion().AddBehaviour(
        std::make_unique<CDXApproachBehaviour>(nullptr, D3DXVECTOR3{fAngle, 0.0F, 0.0F}, 1.0F, 0.01F, true, true));
}

// Redraws the whole card together with the rectangles that HoverCard tests, so it has to run after
// a change of the hovered row. A file tile has no album files and returns at once.
void CDXCarouselMesh::DrawCard()
{
    if (!m_bCardShown || !m_spAlbumFiles)
        return;
    VXPaintImage paint;
    if (!paint.SetSize(kDXWallCardSize, kDXWallCardSize))
        return;
    // GDI batches its drawing, so it is flushed before the bits are touched directly, here and
    // again after the text.
    GdiFlush();
    uint32_t* pBits = paint.GetBits();
    std::fill(pBits, pBits + size_t(kDXWallCardSize) * kDXWallCardSize, 0xFFFFFFFFU);
    // The album's picture, faint, under the rows.
    if (std::unique_ptr<CVXImage> spArt = m_pPanel->GetPicture(GetPictureKey(), m_nTileIndex, kCardArtSize)) {
        int nWidth = 0, nHeight = 0;
        const std::vector<uint32_t> anArt = FitPicturePixels(*spArt, kDXWallCardSize, &nWidth, &nHeight);
        for (int y = 0; y < nHeight && y < kDXWallCardSize; ++y)
            for (int x = 0; x < nWidth && x < kDXWallCardSize; ++x) {
                const uint32_t nArt = anArt[size_t(y) * size_t(nWidth) + size_t(x)];
                pBits[size_t(y) * kDXWallCardSize + size_t(x)] = 0xFF000000U | CardTint(nArt);
            }
    }
    HDC hDC = paint.GetDC();
    HFONT hFont = CreateWallFont(kDXWallCardSize / 14, false);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, RGB(0, 0, 0));
    VXRect rcArea(kCardMargin, kCardMargin, kDXWallCardSize - kCardMargin, kDXWallCardSize - kCardMargin);
    // The title goes through the kit's mark-up: the album's name is escaped into it.
    const VXMarkupBlock title = LayoutMarkupBlock(hDC, u"<b>" + EscapeMarkupText(m_strCaption) + u"</b>",
                                                  rcArea.Width());
    DrawMarkupBlock(hDC, title, rcArea);
    rcArea.top += std::max(title.size.cy, 1);
    // Rows 0 and 1 are commands and the files start at row 2, an offset that ActivateRow takes off
    // again.
    std::vector<CWString> astrRows{Translate(u"Play All"), Translate(u"Cancel")};
    for (int i = 0; i < m_spAlbumFiles->GetCount(); ++i)
        astrRows.push_back(CWString::FormatNew(u"%d. %s", i + 1, m_spAlbumFiles->GetFieldByNameAt(i, u"Name")));
    m_aCardRows.clear();
    for (size_t nRow = 0; nRow < astrRows.size(); ++nRow) {
        const CWString& strRow = astrRows[nRow];
        SIZE size{};
        GetTextExtentPoint32W(hDC, strRow.GetString(), strRow.GetLength(), &size);
        // Rows that no longer fit are left out of m_aCardRows as well as of the drawing, so the
        // mouse cannot reach them.
        if (rcArea.top + size.cy > rcArea.bottom)
            break;
        SetTextColor(hDC, int(nRow) == m_nHoveredRow ? RGB(0, 0, 0) : RGB(128, 128, 128));
        RECT rc{rcArea.left, rcArea.top, rcArea.right, rcArea.top + size.cy};
        DrawTextW(hDC, strRow.GetString(), strRow.GetLength(), &rc, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
        m_aCardRows.push_back(rc);
        rcArea.top += size.cy;
    }
    // A font must not be deleted while it is selected into a DC, so the old object goes back
    // first.
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    GdiFlush();
    // White is the card's transparency colour.
    std::vector<uint32_t> anPixels(pBits, pBits + size_t(kDXWallCardSize) * kDXWallCardSize);
    // The alpha byte is masked out of the test because GDI text drawing does not maintain it.
    for (uint32_t& nPixel : anPixels)
        if ((nPixel & 0xFFFFFF) == 0xFFFFFF)
            nPixel = 0;
    // The card goes on subset 1, so the album's picture on subset 0 is untouched.
    CDXObjectRef texture(new CDXTextureObject(GetEngine()));
    auto* pTexture = static_cast<CDXTextureObject*>(texture.Get());
    if (pTexture->CopyPixels(anPixels.data(), kDXWallCardSize, kDXWallCardSize))
        SetSubsetTexture(1, pTexture);
}

// Sends a ray from the camera through the screen point and turns the hit's texture coordinates
// into card pixels: u = 0.5 and v = 0.25 give a point half way across and a quarter down. A miss
// gives (-1, -1), which lies in no row because the rows start at the margin.
POINT CDXCarouselMesh::CardPointAt(POINT pt) const
{
    const CDXOverlay* pOverlay = GetEngine()->GetOverlay();
    const CDXCamera* pCamera = GetCamera(this);
    if (!pOverlay || !pCamera)
        return {-1, -1};
    D3DXVECTOR3 origin, direction;
    pOverlay->ScreenRay(pCamera, int(pt.x), int(pt.y), &origin, &direction);
    const SDXPick pick = Pick(origin, direction);
    if (!pick.bHit)
        return {-1, -1};
    const POINT card{LONG(std::lround(pick.u * kDXWallCardSize)), LONG(std::lround(pick.v * kDXWallCardSize))};
    // Rounding can push a hit at the far edge to kDXWallCardSize itself, one past the last pixel.
    if (card.x < 0 || card.x >= kDXWallCardSize || card.y < 0 || card.y >= kDXWallCardSize)
        return {-1, -1};
    return card;
}

// Off the rows the last hovered row stays lit, and a click on the tile still acts on it. The
// texture is redrawn when the row changes, not on each mouse move.
void CDXCarouselMesh::HoverCard(POINT pt)
{
    const POINT card = CardPointAt(pt);
    for (size_t nRow = 0; nRow < m_aCardRows.size(); ++nRow) {
        const RECT& rc = m_aCardRows[nRow];
        if (card.x >= rc.left && card.x < rc.right && card.y >= rc.top && card.y < rc.bottom) {
            if (int(nRow) != m_nHoveredRow) {
                m_nHoveredRow = int(nRow);
                DrawCard();
            }
            return;
        }
    }
}

// An album tile plays by row: row 0 passes -1 and keeps the list's own current entry, row 1 is
// Cancel, and row 4 starts at file 4 - 2 = 2. A file tile plays the controller's whole list from
// its own file.
void CDXCarouselMesh::ActivateRow()
{
    CDXWallController* pController = m_pPanel->GetController();
    if (m_spAlbumFiles) {
        if (m_nHoveredRow == 1)
            return;
        // MoveHoveredRow clamps to a fixed last row, so the keys can go past the last file.
        if (m_nHoveredRow >= 2 && m_nHoveredRow - 2 >= m_spAlbumFiles->GetCount())
            return;
        PostPlayRequest(*m_spAlbumFiles, m_nHoveredRow >= 2 ? m_nHoveredRow - 2 : -1);
    } else {
        const CMediaInfoArray& files = pController->GetFiles();
        const int nIndex = files.FindKey(m_nFileKey);
        if (nIndex < 0)
            return;
        PostPlayRequest(files, nIndex);
    }
    pController->ShowCaption(this, 5000.0F, 1, 5);
    // After a play request the wall is seen from afar until the zoom-in timer brings the camera
    // near again in the controller's Animate.
    pController->GetCameraRig()->Target().z = kDXWallFarZ;
    pController->GetCameraRig()->MoveTo();
    pController->SetRestartTimer(3000.0F);
    pController->SetZoomInTimer(5000.0F);
}

// ---- CDXWallCamera

CDXWallCamera::CDXWallCamera(CDXCore* pEngine, CDXWallController* pController)
    : CDXObject(pEngine), m_pController(pController)
{
    // The eye starts at its target, so the first frame does not begin with a flight.
    m_eye.m_position = m_target;
}

// Scales the distance: from -10 a step in goes to -8.5 and a step out to -11.5. FocusTile can go
// nearer than the range allows; from -3.1 even a step in sets the target back to -5.
void CDXWallCamera::Zoom(int nDelta)
{
    m_target.z = std::clamp(m_target.z * (nDelta > 0 ? 0.85F : 1.15F), -32.0F, -5.0F);
    m_target.y = kDXWallMiddleRowY;
    MoveTo();
}

// The x target is not limited here; the bounce set up in MoveTo holds the eye within the wall. The
// view returns to the middle row after a tile in another row had the focus.
void CDXWallCamera::Slide(float dx, float /*dy*/)
{
    m_target.x += dx * 0.5F;
    m_target.y = kDXWallMiddleRowY;
    MoveTo();
}

// Tiles stand at z = 0 and the camera looks from negative z, hence the sign. A tile that is not
// built yet has no mesh to take a centre from, so its grid place is used.
void CDXWallCamera::FocusTile(const CDXCarouselMesh* pTile, float fDistance)
{
    const D3DXVECTOR3 centre = pTile->GetKind() != kDXMeshNone ? pTile->GetCentre(true)
                                                               : DXWallGridPosition(pTile->GetTileIndex());
    m_target = {centre.x, centre.y, -fDistance};
    MoveTo();
}

// Starts the glide from the eye's present place to m_target, so changes to the target take effect
// through this call. The bounce limits are renewed each time because the wall's width changes with
// its tiles; along y and z they are too wide to matter. The panel is tested because the controller
// makes the camera first.
void CDXWallCamera::MoveTo()
{
    const float fLargestX = m_pController->GetPanel() ? m_pController->GetPanel()->GetLargestX() : 0.0F;
    m_eye.RemoveBehaviours(kDXBehaviourBounce);
    m_eye.AddBehaviour(std::make_unique<CDXBounceBehaviour>(D3DXVECTOR3{0.0F, -1000.0F, -1000.0F},
                                                            D3DXVECTOR3{fLargestX, 1000.0F, 1000.0F}, 20.0F));
    m_eye.m_position.x = std::max(m_eye.m_position.x, 0.0F);
    m_eye.SetApproachTarget(m_target.x, m_target.y, m_target.z, 2.0F, 0.001F, true, false);
}

// Turns the eye's sideways speed into a lean. At 0.03 units per ms the look-at point heads for 400
// * 0.03 = 12 units ahead and the eye for 3 units farther back. A frame closes 1/32 of the gap, so
// the first one adds 12 / 32 = 0.375.
int CDXWallCamera::Animate(float fElapsedMs)
{
    const float fOldX = m_eye.m_position.x;
    const SDXPose before = m_eye.GetPose();
    m_eye.Update(fElapsedMs);
    // The elapsed time counts as 1 ms or more, which keeps a frame of zero length from dividing by
    // zero.
    const float v = (m_eye.m_position.x - fOldX) / std::max(fElapsedMs, 1.0F);
    m_fLeanX += (std::clamp(400.0F * v, -20.0F, 20.0F) - m_fLeanX) / 32.0F;
    m_fLeanY += (std::clamp(-100.0F * std::fabs(v), -20.0F, 20.0F) - m_fLeanY) / 32.0F;
    // The eye's glide and the lean settling after it are the camera's own motion: a window that
    // draws only on change draws them.
    if (!before.IsNear(m_eye.GetPose()) || std::fabs(m_fLeanX) > kDXWallLeanRest ||
        std::fabs(m_fLeanY) > kDXWallLeanRest)
        GetEngine()->NoteSceneMoving();
    if (CDXCamera* pCamera = GetCamera(this)) {
        const D3DXVECTOR3& eye = m_eye.m_position;
        pCamera->LookAt({eye.x, eye.y, eye.z + m_fLeanY}, {eye.x + m_fLeanX, eye.y, 0.0F});
    }
    // While the wall slides quickly the selected tile's name is shown; ShowCaption ignores the
    // repeats.
    if (std::fabs(v) > 0.03F && m_pController->GetSelectedTile())
        m_pController->ShowCaption(m_pController->GetSelectedTile(), 2000.0F, 0, 8);
    return 1;
}

// ---- CDXWallPanel

CDXWallPanel::CDXWallPanel(CDXCore* pEngine, CDXWallController* pController)
    : CDXObject(pEngine), m_pController(pController)
{
    m_bDrawsChildren = true;
    // The thumbnail cache's notices come to the panel on the UI thread.
    m_spNotify = VXNoticeWnd::Make(kThumbnailReadyMessage, [this](WPARAM wParam) { OnThumbnailReady(int(wParam)); });
}

CDXWallPanel::~CDXWallPanel()
{
    // These batches hold a reference of their own, taken in Populate.
    for (SLeftTiles& left : m_aLeft)
        for (CDXObject* pTile : left.apTiles)
            pTile->Release();
    // No build may outlive the panel; their tiles are released here, on the drawing thread.
    m_builds.Stop();
    for (SDXTileBuild& build : m_builds.TakeFinished())
        build.pTile->Release();
}

// Made at the first request that finds both the notice window and a database; until then the
// result is null and GetPicture has nothing to give.
CThumbnailCache* CDXWallPanel::GetThumbnails()
{
    if (!m_spThumbnails && m_spNotify && m_pController->GetFiles().GetDatabase())
        m_spThumbnails = std::make_unique<CThumbnailCache>(m_pController->GetFiles().GetDatabase(),
                                                           m_spNotify->GetHwnd());
    return m_spThumbnails.get();
}

// The tile index travels with the request and comes back in the cache's notice, where
// OnThumbnailReady uses it to find the tile. Null means that no picture can be had at this moment.
std::unique_ptr<CVXImage> CDXWallPanel::GetPicture(int nFileKey, int nTileIndex, int nSize)
{
    CThumbnailCache* pCache = nFileKey >= 0 ? GetThumbnails() : nullptr;
    std::unique_ptr<CVXImage> spCopy;
    if (pCache && pCache->GetThumbnailImage(nFileKey, true, nTileIndex, &spCopy, true, nullptr, nSize, nSize))
        return spCopy;
    return nullptr;
}

CDXCarouselMesh* CDXWallPanel::GetTile(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_apTiles.size() ? m_apTiles[size_t(nIndex)] : nullptr;
}

// The lists hold plain pointers, so a removed child must leave them. A lifetime below 0 marks a
// tile still on the wall; Populate has already taken the others out of m_apTiles, so that search
// is skipped for them.
void CDXWallPanel::OnChildRemoved(CDXObject* pChild)
{
    std::erase(m_apAwake, pChild);
    std::erase(m_apLeaving, pChild);
    if (pChild->GetLifetime() < 0.0F)
        std::erase_if(m_apTiles, [pChild](const CDXObject* pTile) { return pTile == pChild; });
}

// Sends the tile 50 to 100 units off along x, y and z, to a side drawn at random. With r = 20,
// nSide = 30 gives -100 + 20 = -80 and nSide = 70 gives 50 + 20 = 70.
void CDXWallPanel::SendAway(CDXCarouselMesh* pTile)
{
    pTile->SetLifetime(kLeaveMs);
    const auto away = [this] {
        const int nSide = m_random.RandomInRange(0, 100);
        const int r = m_random.RandomInRange(0, 50);
        return float(nSide < 51 ? -100 + r : 50 + r);
    };
    const D3DXVECTOR3& position = pTile->GetMotion().m_position;
    const D3DXVECTOR3 offset{position.x + away(), position.y + away(), away()};
    CDXMotion& motion = pTile->GetMotion();
    if (auto* pApproach = static_cast<CDXApproachBehaviour*>(motion.FindBehaviour(kDXBehaviourApproach)))
        pApproach->Retarget(offset, 0.3F);
    else
        motion.AddBehaviour(std::make_unique<CDXApproachBehaviour>(nullptr, offset, 0.3F, 0.3F, true, false));
    motion.RemoveBehaviours(kDXBehaviourScaleRamp);
    // The tile shrinks to a hundredth in 3.5 s, before its lifetime of 5 s runs out, so it does
    // not vanish at full size.
    motion.AddBehaviour(std::make_unique<CDXScaleRampBehaviour>(1.0F, 0.01F, 3500.0F, 1, true));
}

void CDXWallPanel::Populate()
{
    // A tile at rest is off screen and never shows again: it only waits out its time, with the
    // others of its kind, outside the frames' walks.
    SLeftTiles left{GetAge() + kLeaveMs, {}};
    // The exchange empties m_apTiles before the new tiles come, so AddTile places them from 0
    // again.
    for (CDXCarouselMesh* pTile : std::exchange(m_apTiles, {})) {
        if (pTile->IsAtRest()) {
            pTile->SetLifetime(kLeaveMs);
            // RemoveLeftTiles gives this reference back, or the destructor if the panel goes
            // first.
            pTile->AddRef();
            left.apTiles.push_back(pTile);
        } else {
            SendAway(pTile);
            m_apLeaving.push_back(pTile);
        }
    }
    if (!left.apTiles.empty())
        m_aLeft.push_back(std::move(left));
    // Layout counts on the leaving tiles being the first entries of m_apAwake.
    m_apAwake = m_apLeaving;
    const CMediaInfoArray& files = m_pController->GetFiles();
    // The mask has to equal audio exactly: a single file of another type switches the wall to one
    // tile per file.
    m_bAlbumMode = files.GetCount() > 0 && files.GetMediaTypeMask() == kMediaTypeAudio;
    CLogScope scope(eLogGeneral, u"CDXWallPanel::Populate");
    if (m_bAlbumMode) {
        CBrowserCategory category(files.GetDatabase(), BROWSER_CATEGORY_FORMULA, u"AlbumKey()", CWString(), false, 0);
        CBrowserCategoryValueArray aAlbums;
        CollectValues(category, aAlbums, files, true, kNoAllRow, CWString(), false);
        m_nTileCount = aAlbums.GetCount();
        for (int i = 0; i < m_nTileCount; ++i) {
            auto* pTile = new CDXCarouselMesh(GetEngine(), this, i);
            pTile->SetCaption(aAlbums.GetAt(i)->GetName());
            // The album values end with this block, so the tile gets its own copy of the file
            // list.
            if (const CMediaInfoArray* pFiles = aAlbums.GetAt(i)->m_pFiles)
                pTile->SetAlbumFiles(std::make_unique<CMediaInfoArray>(*pFiles));
            AddTile(pTile);
        }
    } else {
        m_nTileCount = files.GetCount();
        for (int i = 0; i < m_nTileCount; ++i) {
            auto* pTile = new CDXCarouselMesh(GetEngine(), this, i);
            pTile->SetCaption(files.GetFieldByNameAt(i, u"Name"));
            pTile->SetFileKey(files.GetKeyAt(i));
            AddTile(pTile);
        }
    }
    scope.Log(u"%d tiles (albums: %d)", m_nTileCount, m_bAlbumMode ? 1 : 0);
}

// The place comes from the list's size before the tile is added, so a tile's index in m_apTiles
// matches its place and the number it was made with.
void CDXWallPanel::AddTile(CDXCarouselMesh* pTile)
{
    pTile->GetMotion().m_position = DXWallGridPosition(int(m_apTiles.size()));
    AddChild(pTile);
    m_apTiles.push_back(pTile);
}

// Expects the tile's new level to be set already. Above level 0 it queues work and returns, and
// the tile keeps its present look until ApplyFinishedBuilds brings the new texture.
void CDXWallPanel::Rebuild(CDXCarouselMesh* pTile)
{
    const int nLevel = pTile->GetDetailLevel();
    if (nLevel == 0) {
        pTile->ReleaseBuffers();
        return;
    }
    SDXTileBuild build;
    build.pTile = pTile;
    build.nLevel = nLevel;
    build.strCaption = pTile->GetCaption();
    build.spPicture = GetPicture(pTile->GetPictureKey(), pTile->GetTileIndex(), DXWallTextureSize(nLevel));
    m_builds.Queue(std::move(build));
}

// A tile that began to leave after its build was queued gets no new texture, but the reference
// held by the build is released all the same. The pixel buffer is handed back for reuse.
void CDXWallPanel::ApplyFinishedBuilds()
{
    for (SDXTileBuild& build : m_builds.TakeFinished()) {
        if (build.pTile->GetLifetime() < 0.0F)
            build.pTile->ApplyBuild(build);
        build.pTile->Release();
        m_builds.Recycle(std::move(build.anPixels));
    }
}

// The index may by now belong to a tile of a newer population, which is then rebuilt from its own
// key. A tile at level 0 is passed over, as it asks for its picture when it comes into view.
void CDXWallPanel::OnThumbnailReady(int nTileIndex)
{
    if (CDXCarouselMesh* pTile = GetTile(nTileIndex); pTile && pTile->GetDetailLevel() > 0)
        Rebuild(pTile);
}

bool CDXWallPanel::ViewedTiles(int* pnFirst, int* pnLast) const
{
    const CDXCamera* pCamera = GetCamera(this);
    // Rounded up: 7 tiles make (7 + 2) / 3 = 3 columns, the last one partly filled.
    const int nColumns = (int(m_apTiles.size()) + 2) / 3;
    if (!pCamera || nColumns == 0)
        return false;
    // Each row is a line of tile places, one column apart: the columns its seen stretch spans,
    // one more on either side for rounding (each tile is then tested on its own).
    float fFirst = float(nColumns), fLast = -1.0F;
    for (int nRow = 0; nRow < 3; ++nRow) {
        float t0 = 0.0F, t1 = 0.0F;
        if (pCamera->VisibleSpan(DXWallGridPosition(nRow), {kDXWallTileStep, 0.0F, 0.0F}, kVisibleMargin, &t0, &t1)) {
            fFirst = std::min(fFirst, t0);
            fLast = std::max(fLast, t1);
        }
    }
    // A span from 4.3 to 7.6 gives columns 3 to 9 and so tiles 9 to 29, if the wall has that many.
    // With three columns and nothing seen, the start values lead to first = 2 and last = 0, which
    // reports no tiles. The limits are applied before the conversion to int, which a very long
    // span could overflow.
    const float fFirstColumn = std::max(std::floor(fFirst) - 1.0F, 0.0F);
    const float fLastColumn = std::min(std::ceil(fLast) + 1.0F, float(nColumns - 1));
    if (fFirstColumn > fLastColumn)
        return false;
    *pnFirst = int(fFirstColumn) * 3;
    *pnLast = std::min(int(fLastColumn) * 3 + 2, int(m_apTiles.size()) - 1);
    return true;
}

void CDXWallPanel::Layout()
{
    // The camera's MoveTo takes the largest x as the right limit for the eye.
    m_fLargestX = m_fLargestY = 0.0F;
    if (!m_apTiles.empty()) {
        // Filled column by column from the top: the last tile has the largest x, the first the y.
        m_fLargestX = DXWallGridPosition(int(m_apTiles.size()) - 1).x;
        m_fLargestY = DXWallGridPosition(0).y;
    }
    const CDXCamera* pCamera = GetCamera(this);
    CDXCarouselMesh* pOpen = m_pController->GetOpenCardTile();
    // An open card takes the focus from the selected tile, so no more than one tile is enlarged at
    // a time.
    CDXCarouselMesh* pFocus = pOpen ? pOpen : m_pController->GetSelectedTile();
    // Laid out: the tiles that may be on screen, those drawn or moving since the last frame,
    // and the focused ones. The others stand at their places, hidden and still, as this would
    // leave them.
    std::vector<int> anLaidOut;
    int nFirst = 0, nLast = -1;
    if (ViewedTiles(&nFirst, &nLast))
        for (int n = nFirst; n <= nLast; ++n)
            anLaidOut.push_back(n);
    // Skips the leaving tiles at the front of m_apAwake, which no longer have a place on the wall;
    // the entries behind them were added by the previous Layout.
    for (size_t i = m_apLeaving.size(); i < m_apAwake.size(); ++i)
        anLaidOut.push_back(static_cast<CDXCarouselMesh*>(m_apAwake[i])->GetTileIndex());
    // A tile with a lifetime set is on its way out, and its index may now belong to another tile.
    for (const CDXCarouselMesh* pTile : {pOpen, pFocus})
        if (pTile && pTile->GetLifetime() < 0.0F)
            anLaidOut.push_back(pTile->GetTileIndex());
    // The three sources overlap, and a tile laid out twice would also stand twice in m_apAwake.
    std::sort(anLaidOut.begin(), anLaidOut.end());
    anLaidOut.erase(std::unique(anLaidOut.begin(), anLaidOut.end()), anLaidOut.end());
    m_apAwake = m_apLeaving;
    for (int n : anLaidOut) {
        CDXCarouselMesh* pTile = GetTile(n);
        if (!pTile)
            continue;
        LayOutTile(pTile, n, pCamera, pOpen, pFocus);
        if (!pTile->IsAtRest())
            m_apAwake.push_back(pTile);
    }
}

// Puts one tile at its place and starts what its new state calls for. A tile that has just left
// the view comes through here with level 0, which hides it and frees its buffers; once its scale
// is back at 1 it can count as at rest.
void CDXWallPanel::LayOutTile(CDXCarouselMesh* pTile, int n, const CDXCamera* pCamera, CDXCarouselMesh* pOpen,
                              CDXCarouselMesh* pFocus)
{
    CDXMotion& motion = pTile->GetMotion();
    motion.RemoveBehaviours(kDXBehaviourApproach);
    const D3DXVECTOR3 position = DXWallGridPosition(n);
    motion.m_position = position;
    const float fDistance = pCamera ? pCamera->DistanceIfVisible(position, kVisibleMargin) : -1.0F;
    const int nLevel = pTile == pOpen ? 3 : DXWallDetailLevel(fDistance);
    // The level is stored before Rebuild, which reads it to choose the texture size. Without the
    // comparison a build would be queued in each frame.
    if (nLevel != pTile->GetDetailLevel()) {
        pTile->SetDetailLevel(nLevel);
        pTile->SetVisible(nLevel != 0);
        Rebuild(pTile);
    }
    // Toward A, but the focused tile grows toward B.
    const int nDirection = pTile == pFocus ? 1 : 0;
    auto* pRamp = motion.FindBehaviour(kDXBehaviourScaleRamp);
    // The ramp is replaced when the direction changes; renewing it in each frame would restart its
    // 250 ms and the tile would not grow.
    if (!pRamp || pTile->GetScaleDirection() != nDirection) {
        motion.RemoveBehaviours(kDXBehaviourScaleRamp);
        motion.AddBehaviour(std::make_unique<CDXScaleRampBehaviour>(1.0F, kSelectedScale, 250.0F, nDirection, false));
        pTile->SetScaleDirection(nDirection);
    }
}

// Batches are appended with the same delay, so the oldest stands first and the loop can stop at
// one that is not due. The extra reference keeps the pointers valid during RemoveChildren and is
// dropped last.
void CDXWallPanel::RemoveLeftTiles()
{
    while (!m_aLeft.empty() && m_aLeft.front().fExpiry < GetAge()) {
        std::vector<CDXObject*> apTiles = std::move(m_aLeft.front().apTiles);
        m_aLeft.erase(m_aLeft.begin());
        RemoveChildren(apTiles);
        for (CDXObject* pTile : apTiles)
            pTile->Release();
    }
}

int CDXWallPanel::Animate(float /*fElapsedMs*/)
{
    RemoveLeftTiles();
    ApplyFinishedBuilds();
    Layout();
    return 1;
}

// ---- CDXWallController

CDXWallController::CDXWallController(CDXCore* pEngine) : CDXObject(pEngine)
{
    m_bDrawsChildren = true;
    CDXTransformNode* pNode = GetTransformNode();
    pNode->GetCamera(true)->SetMode(6);
    CDXLightSet* pLights = pNode->GetLightSet(true);
    pLights->SetAmbient(50.0F, 50.0F, 50.0F);
    CDXLightSet::MakeDirectional(pLights->AddLight(), {0.0F, 0.0F, 1.0F});
    CDXLightSet::MakeSpecularDirectional(pLights->AddLight(), {50.0F, 0.0F, -1.0F}, 0.5F);
    CDXLightSet::MakeSpecularDirectional(pLights->AddLight(), {-50.0F, 0.0F, -1.0F}, 0.5F);

    // The local reference ends with the constructor, so the member takes its own, which the
    // destructor releases. One grey pixel is enough for faces of a single colour.
    CDXObjectRef plain(new CDXTextureObject(pEngine));
    m_pPlainTexture = static_cast<CDXTextureObject*>(plain.Get());
    m_pPlainTexture->AddRef();
    const uint32_t nGrey = 0xFF808080U;
    m_pPlainTexture->CopyPixels(&nGrey, 1, 1);

    // The camera moves first in each frame, so that the panel lays the tiles out by its view.
    m_pCamera = new CDXWallCamera(pEngine, this);
    AddChild(m_pCamera);
    m_pPanel = new CDXWallPanel(pEngine, this);
    m_pPanel->SetPassFlags(kDXPassInherited);
    AddChild(m_pPanel);
    m_pCaptions = new CDXCaptionList(pEngine);
    AddChild(m_pCaptions);
}

CDXWallController::~CDXWallController()
{
    m_pPlainTexture->Release();
}

void CDXWallController::Populate()
{
    m_pSelected = m_pOpenCard = nullptr;
    m_fCardOpenTime = -1.0F;
    m_pPanel->Populate();
    // Tile 1 is the middle of the first column, level with the camera's target; with fewer than
    // two tiles nothing is selected.
    m_pSelected = m_pPanel->GetTile(1);
    m_pCamera->Target() = {0.0F, kDXWallMiddleRowY, kDXWallFarZ};
    m_pCamera->MoveTo();
    // On a fill after the first frames the wall is seen from afar, and the camera comes near 2.5 s
    // later.
    if (GetAge() > 0.0F)
        m_fZoomInTime = GetAge() + 2500.0F;
}

// Also calls off a card that is still waiting to turn, since its time is cleared. It leaves the
// camera's target at kDXWallNearZ, so a caller that wants another distance must set it afterwards.
void CDXWallController::CloseCard()
{
    if (!m_pOpenCard)
        return;
    m_fCardOpenTime = -1.0F;
    m_pOpenCard->ShowCard(false);
    m_pCamera->Target().z = kDXWallNearZ;
    m_pCamera->MoveTo();
    m_pOpenCard = nullptr;
}

// The first click on a tile opens its card, a second runs the hovered row, and a click beside the
// tiles closes the card. ActivateRow comes after CloseCard because its far view has to replace the
// near one.
void CDXWallController::Click(CDXObject* pObject)
{
    auto* pTile = dynamic_cast<CDXCarouselMesh*>(pObject);
    if (!pTile) {
        CloseCard();
        return;
    }
    if (pTile == m_pOpenCard) {
        CloseCard();
        pTile->ActivateRow();
        return;
    }
    CloseCard();
    // A pending zoom-in would pull the camera away from the tile.
    m_fZoomInTime = -1.0F;
    // Set at once, so that Layout asks for the largest texture while the camera is still
    // travelling; Animate turns the card a second later.
    m_pOpenCard = pTile;
    // What was clicked is what the keys then act on.
    m_pSelected = pTile;
    m_pCamera->FocusTile(pTile, 3.1F);
    m_fCardOpenTime = GetAge() + 1000.0F;
}

void CDXWallController::Hover(POINT pt)
{
    // A resting mouse can report the same point again; ignoring it keeps it from taking the
    // selection back after the keys have moved it.
    if (pt.x == m_ptLastHover.x && pt.y == m_ptLastHover.y)
        return;
    m_ptLastHover = pt;
    if (m_pOpenCard) {
        m_pOpenCard->HoverCard(pt);
        return;
    }
    if (auto* pTile = dynamic_cast<CDXCarouselMesh*>(HitTestPoint(int(pt.x), int(pt.y))))
        m_pSelected = pTile;
}

// Works on columns of three and starts from column 0, row 1 without a selection. With 7 tiles the
// column is clamped to 2, and column 2, row 2 would be tile 8, which does not exist, so 0 is
// returned and nothing moves.
int CDXWallController::MoveSelection(int dx, int dy)
{
    int nColumn = 0, nRow = 1;
    if (m_pSelected) {
        nColumn = m_pSelected->GetTileIndex() / 3;
        nRow = m_pSelected->GetTileIndex() % 3;
    }
    const int nTiles = m_pPanel->GetTileCount();
    nColumn = std::clamp(nColumn + dx, 0, std::max((nTiles + 2) / 3 - 1, 0));
    nRow = std::clamp(nRow + dy, 0, 2);
    CDXCarouselMesh* pTile = m_pPanel->GetTile(nColumn * 3 + nRow);
    if (!pTile || pTile == m_pSelected)
        return 0;
    m_pSelected = pTile;
    // The order matters: CloseCard sets its own distance, which FocusTile then replaces.
    CloseCard();
    m_pCamera->FocusTile(pTile, 8.0F);
    return 1;
}

// Returns 1 when the key was used. With a card open, up and down walk its rows, while left and
// right go to another tile and so close it. Space and Enter act as a click on the selected tile:
// once to open the card, again to run the row.
int CDXWallController::OnKey(UINT nKey)
{
    switch (nKey) {
    case VK_LEFT:
    case VK_RIGHT:
        return MoveSelection(nKey == VK_LEFT ? -1 : 1, 0);
    case VK_UP:
    case VK_DOWN:
        if (m_pOpenCard) {
            m_pOpenCard->MoveHoveredRow(nKey == VK_UP ? -1 : 1);
            return 1;
        }
        return MoveSelection(0, nKey == VK_UP ? -1 : 1);
    case VK_SPACE:
    case VK_RETURN:
        if (!m_pSelected)
            return 0;
        Click(m_pSelected);
        return 1;
    default:
        return 0;
    }
}

void CDXWallController::ShowCaption(const CDXCarouselMesh* pTile, float fDurationMs, int nFadeIn, int nLayout)
{
    if (!m_pCaptions || !pTile)
        return;
    // While the wall slides the same caption is asked for every frame: it stays as it is.
    const int nCount = m_pCaptions->GetCaptionCount();
    if (nCount > 0 && m_pCaptions->GetCaption(nCount - 1).m_strText == pTile->GetCaption() &&
        m_pCaptions->GetCaption(nCount - 1).m_nLayout == nLayout)
        return;
    m_pCaptions->Add(true, false, DXTextSpec(pTile->GetCaption(), fDurationMs, 0xFFFFFF, nFadeIn, nLayout));
}

// The times are ages at which something is due, with -1 for none. One of them is served per frame,
// in this order, and another that is also due waits for the next frame.
int CDXWallController::Animate(float /*fElapsedMs*/)
{
    const float fAge = GetAge();
    if (m_fZoomInTime >= 0.0F && m_fZoomInTime < fAge) {
        m_fZoomInTime = -1.0F;
        m_pCamera->Target().z = kDXWallNearZ;
        m_pCamera->MoveTo();
    } else if (m_fRestartTime >= 0.0F && m_fRestartTime < fAge) {
        m_fRestartTime = -1.0F;
    } else if (m_fCardOpenTime >= 0.0F && m_fCardOpenTime < fAge) {
        m_fCardOpenTime = -1.0F;
        if (m_pOpenCard)
            m_pOpenCard->ShowCard(true);
    } else {
        // Nothing was due, so the engine is not told of movement and a window that draws on change
        // can stay idle.
        return 1;
    }
    // The tiles and the camera, walked before this, move from the next frame on.
    GetEngine()->NoteSceneMoving();
    return 1;
}
