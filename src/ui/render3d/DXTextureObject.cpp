/*
 * Keeps a picture in memory and mirrors it in a device texture when it is drawn. The fillers write
 * the pixels under m_pictureLock and raise m_nVersion; UploadToDevice compares that with the
 * version last uploaded and sends the picture only when they differ. Draw expects to run between
 * BeginDraw and EndDraw, which open and close the overlay's placement around it. The sky at the
 * end owns a mesh and one of these textures as children and draws the mesh itself, with device
 * states it sets back afterwards.
 */
#include "ui/render3d/DXTextureObject.h"

#include <algorithm>
#include <cmath>

#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "ui/render3d/DShowTexturePlayer.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/render3d/DXMirrorStack.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXTransform.h"

namespace {

constexpr int kLargestPow2 = 8192;

// Rounds up to a power of two, with nMax having the last word: 300 gives 512, but 400 when nMax is
// 400. Sizes above kLargestPow2 come back as they are.
int NextPow2(int nSize, int nMax)
{
    if (nSize > kLargestPow2)
        return nSize;
    int nPow2 = 1;
    while (nPow2 < nSize)
        nPow2 *= 2;
    return std::min(nPow2, nMax);
}

// The source stretched over the target size, bilinear, unpremultiplied 0xAARRGGBB.
std::vector<uint32_t> Stretch(const std::vector<uint32_t>& anSource, int nSourceWidth, int nSourceHeight, int nWidth,
                              int nHeight)
{
    std::vector<uint32_t> anTarget(size_t(nWidth) * size_t(nHeight));
    const float fScaleX = float(nSourceWidth) / float(nWidth);
    const float fScaleY = float(nSourceHeight) / float(nHeight);
    auto at = [&](int x, int y) {
        // Clamping repeats the edge texels, so samples half a texel outside the source stay within
        // the array.
        return anSource[size_t(std::clamp(y, 0, nSourceHeight - 1)) * size_t(nSourceWidth) +
                        size_t(std::clamp(x, 0, nSourceWidth - 1))];
    };
    for (int y = 0; y < nHeight; ++y) {
        // Maps pixel centres, not corners, onto the source. Shrinking 4 rows to 2 gives row 0 the
        // position 0.5 * 2 - 0.5 = 0.5, an equal blend of source rows 0 and 1.
        const float fY = (float(y) + 0.5F) * fScaleY - 0.5F;
        const int y0 = int(std::floor(fY));
        const float fWeightY = fY - float(y0);
        for (int x = 0; x < nWidth; ++x) {
            const float fX = (float(x) + 0.5F) * fScaleX - 0.5F;
            // Rounding must go down, not towards zero: enlarging 2 columns to 4 puts column 0 at
            // -0.25, which floor turns into column -1 with weight 0.75. A plain cast would give
            // column 0 and a negative weight.
            const int x0 = int(std::floor(fX));
            const float fWeightX = fX - float(x0);
            const uint32_t anCorners[] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
            const float afWeights[] = {(1 - fWeightX) * (1 - fWeightY), fWeightX * (1 - fWeightY),
                                       (1 - fWeightX) * fWeightY, fWeightX * fWeightY};
            uint32_t nPixel = 0;
            // The four bytes are blended separately, alpha like the colours; the added 0.5 rounds
            // to nearest.
            for (int nShift = 0; nShift < 32; nShift += 8) {
                float fChannel = 0.0F;
                for (size_t i = 0; i < 4; ++i)
                    fChannel += float((anCorners[i] >> nShift) & 0xFF) * afWeights[i];
                nPixel |= uint32_t(std::clamp(int(fChannel + 0.5F), 0, 255)) << nShift;
            }
            anTarget[size_t(y) * size_t(nWidth) + size_t(x)] = nPixel;
        }
    }
    return anTarget;
}

} // namespace

bool AdjustTextureSize(int* pnWidth, int* pnHeight, const SDXTextureCaps& caps)
{
    int nWidth = *pnWidth;
    int nHeight = *pnHeight;
    bool bChanged = false;
    // The limits come first and keep the proportions: 20000 x 10000 under a limit of 16384 becomes
    // 16384 x 8192. The height is then checked with the width already reduced.
    if (nWidth > caps.nMaxWidth) {
        nHeight = int(float(caps.nMaxWidth) / (float(nWidth) / float(nHeight)) + 0.5F);
        nWidth = caps.nMaxWidth;
        bChanged = true;
    }
    if (nHeight > caps.nMaxHeight) {
        nWidth = int(float(caps.nMaxHeight) * (float(nWidth) / float(nHeight)) + 0.5F);
        nHeight = caps.nMaxHeight;
        bChanged = true;
    }
    // Rounding to powers of two gives up the proportions, and the square step must follow it to
    // work on the final sides: 300 x 200 becomes 512 x 256, then 512 x 512. EngineCaps leaves both
    // flags off, so textures filled here meet only the size limits.
    if (caps.bPow2 && !caps.bNonPow2Conditional) {
        const int nPow2Width = NextPow2(nWidth, caps.nMaxWidth);
        const int nPow2Height = NextPow2(nHeight, caps.nMaxHeight);
        bChanged = bChanged || nPow2Width != nWidth || nPow2Height != nHeight;
        nWidth = nPow2Width;
        nHeight = nPow2Height;
    }
    if (caps.bSquareOnly && nWidth != nHeight) {
        nWidth = nHeight = std::max(nWidth, nHeight);
        bChanged = true;
    }
    *pnWidth = nWidth;
    *pnHeight = nHeight;
    return bChanged;
}

CDXTextureObject::CDXTextureObject(CDXCore* pEngine) : CDXObject(pEngine)
{
}

CDXTextureObject::~CDXTextureObject()
{
    // Ends the video first, so no player is left to fill the picture while the device's copy goes.
    // Both calls go through the engine, which must still exist here.
    ReleaseTexture();
    DropDeviceTexture();
}

SDXTextureCaps CDXTextureObject::EngineCaps() const
{
    SDXTextureCaps caps;
    if (const int nMax = GetEngine()->GetMaxTextureSize(); nMax > 0)
        caps.nMaxWidth = caps.nMaxHeight = nMax;
    return caps;
}

void CDXTextureObject::DropDeviceTexture()
{
    // Without a device the handle is just forgotten. Version -1 matches no picture, as m_nVersion
    // starts at 0 and counts up, so the next draw has to upload.
    if (m_nDeviceTexture != 0)
        if (CRenderDevice* pDevice = GetEngine()->GetDevice())
            pDevice->DeleteTexture(m_nDeviceTexture);
    m_nDeviceTexture = 0;
    m_nDeviceVersion = -1;
}

int CDXTextureObject::ReleaseTexture()
{
    // Outside the picture's lock: the player's last frame may be waiting for it.
    m_spVideo.reset();
    std::lock_guard lock(m_pictureLock);
    m_anPixels.clear();
    m_nWidth = m_nHeight = 0;
    // The device's copy stays allocated for a later picture of the same size; UploadToDevice
    // answers 0 while the pixels are empty, so the old copy is not drawn meanwhile.
    ++m_nVersion;
    GetEngine()->NoteSceneChanged();
    m_spMaterial.reset();
    return 1;
}

bool CDXTextureObject::HasTexture() const
{
    std::lock_guard lock(m_pictureLock);
    return !m_anPixels.empty();
}

int CDXTextureObject::CreateTexture(int nWidth, int nHeight, int /*nUsage*/, int /*nPool*/)
{
    // Releasing comes before the size check, so a refused size also leaves the object without
    // picture, video or material. A material therefore has to be set after the texture is made.
    ReleaseTexture();
    if (nWidth <= 0 || nHeight <= 0) {
        LogLine(eLogGeneral, u"CDXTextureObject::CreateTexture", u"refused a texture of %d x %d", nWidth, nHeight);
        return 0;
    }
    AdjustTextureSize(&nWidth, &nHeight, EngineCaps());
    std::lock_guard lock(m_pictureLock);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_anPixels.assign(size_t(nWidth) * size_t(nHeight), 0);
    ++m_nVersion;
    GetEngine()->NoteSceneChanged();
    return 1;
}

int CDXTextureObject::CreateScaledTexture(float fFactor)
{
    const SIZE size = GetEngine()->GetDefaultTextureSize();
    return CreateTexture(int(float(size.cx) * fFactor), int(float(size.cy) * fFactor));
}

int CDXTextureObject::LoadImageFile(const CWString& strFile, float fFactor)
{
    // The scaled texture settles the size asked of the image loader, already fitted to the device.
    // CopyImage then replaces its pixels and takes the loaded image's own size. On failure the
    // blank texture is released, so HasTexture answers false.
    if (!CreateScaledTexture(fFactor))
        return 0;
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    const int nWidth = GetWidth();
    const int nHeight = GetHeight();
    if (!spImage || strFile.IsEmpty() || !spImage->LoadFile(strFile.GetString(), nWidth, nHeight) ||
        !CopyImage(spImage.get())) {
        ReleaseTexture();
        return 0;
    }
    return 1;
}

int CDXTextureObject::ShowNextImage(float fFactor)
{
    CWString strName;
    const std::vector<CWString>& astrImages = GetEngine()->GetImageList();
    if (!astrImages.empty()) {
        // A reference into the engine, so the position is shared by the objects that step through
        // the list. It moves on before use: with three images, index 2 wraps to 0 and that image
        // is shown.
        int& nNext = GetEngine()->NextImageIndex();
        nNext = (nNext + 1) % int(astrImages.size());
        strName = astrImages[size_t(nNext)];
    }
    return strName.IsEmpty() ? ShowLogo(fFactor) : LoadImageFile(strName, fFactor);
}

int CDXTextureObject::ShowLogo(float fFactor)
{
    CWString strName = GetEngine()->ResolveImage(u"Image");
    if (strName.IsEmpty())
        strName = FindDataFile(u"image:Logo");
    return LoadImageFile(strName, fFactor);
}

int CDXTextureObject::ShowOpaqueLogo(float fFactor)
{
    // The result is 1 even if the logo did not load; MakeOpaque then finds no pixels to change.
    // HasTexture tells the two cases apart.
    LoadImageFile(FindDataFile(u"image:Logo"), fFactor);
    MakeOpaque();
    return 1;
}

int CDXTextureObject::MakeOpaque()
{
    std::lock_guard lock(m_pictureLock);
    for (uint32_t& nPixel : m_anPixels)
        nPixel |= 0xFF000000U;
    ++m_nVersion;
    GetEngine()->NoteSceneChanged();
    return 1;
}

int CDXTextureObject::CopyImage(const CVXImage* pImage, SIZE size, float fAspect)
{
    if (!pImage || !pImage->IsValid() || pImage->GetWidth() <= 0 || pImage->GetHeight() <= 0) {
        LogLine(eLogGeneral, u"CDXTextureObject::CopyImage", u"no picture to copy");
        return 0;
    }
    if (size.cx <= 0 || size.cy <= 0)
        size = SIZE{pImage->GetWidth(), pImage->GetHeight()};
    // The aspect overrides the width and leaves the height: 1.5 with a height of 200 makes 300 x
    // 200, whatever width was passed.
    if (fAspect > 0.0F)
        size.cx = LONG(std::lround(fAspect * float(size.cy)));
    int nWidth = int(size.cx);
    int nHeight = int(size.cy);
    AdjustTextureSize(&nWidth, &nHeight, EngineCaps());
    const int nSourceWidth = pImage->GetWidth();
    const int nSourceHeight = pImage->GetHeight();
    std::vector<uint32_t> anSource(size_t(nSourceWidth) * size_t(nSourceHeight));
    if (!pImage->ReadPixels(anSource.data(), nSourceWidth, false))
        return 0;
    if (nWidth != nSourceWidth || nHeight != nSourceHeight)
        anSource = Stretch(anSource, nSourceWidth, nSourceHeight, nWidth, nHeight);
    // Reading and stretching are done before the lock is taken, so the drawing thread waits only
    // for the swap. A failed read returns earlier and leaves the previous picture in place.
    std::lock_guard lock(m_pictureLock);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_anPixels = std::move(anSource);
    ++m_nVersion;
    GetEngine()->NoteSceneChanged();
    return 1;
}

int CDXTextureObject::CopyPixels(const uint32_t* pPixels, int nWidth, int nHeight)
{
    const SDXTextureCaps caps = EngineCaps();
    // Unlike CopyImage this neither fits nor stretches: a side over the limit is refused and the
    // old picture stays. The source must hold width times height pixels with no gap between rows.
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || nWidth > caps.nMaxWidth || nHeight > caps.nMaxHeight) {
        LogLine(eLogGeneral, u"CDXTextureObject::CopyPixels", u"refused a picture of %d x %d", nWidth, nHeight);
        return 0;
    }
    std::lock_guard lock(m_pictureLock);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_anPixels.assign(pPixels, pPixels + size_t(nWidth) * size_t(nHeight));
    ++m_nVersion;
    GetEngine()->NoteSceneChanged();
    return 1;
}

int CDXTextureObject::SetVideo(const CWString& strFile)
{
    // The old player must be gone before the new one is built; assigning alone would construct the
    // new one first, with both tied to this texture.
    m_spVideo.reset();
    m_spVideo = std::make_unique<CVideoTextureHolder>(GetEngine(), this, strFile);
    return 1;
}

std::vector<uint32_t> CDXTextureObject::GetPixels() const
{
    std::lock_guard lock(m_pictureLock);
    return m_anPixels;
}

CDXMotion& CDXTextureObject::GetFarCorner()
{
    // Made on first request, and the request itself changes the quad: from then on GetQuadRect
    // ends at this corner instead of at the texture's size.
    if (!m_spFarCorner)
        m_spFarCorner = std::make_unique<CDXMotion>();
    return *m_spFarCorner;
}

SDXQuadRect CDXTextureObject::GetQuadRect() const
{
    const CDXMotion& motion = GetMotion();
    const float x0 = motion.m_position.x;
    const float y0 = motion.m_position.y;
    const float fWidth = float(GetWidth());
    const float fHeight = float(GetHeight());
    const float x1 = m_spFarCorner ? m_spFarCorner->m_position.x : x0 + fWidth;
    const float y1 = m_spFarCorner ? m_spFarCorner->m_position.y : y0 + fHeight;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    float w = dx;
    float h = dy;
    if (m_bKeepAspect) {
        // The smaller ratio wins, so the whole picture fits the box. The floor of 1 avoids
        // dividing by 0 when there is no texture.
        const float fScale = std::min(dy / std::max(fHeight, 1.0F), dx / std::max(fWidth, 1.0F));
        w = fWidth * fScale;
        h = fHeight * fScale;
    }
    if (motion.m_fScale != 1.0F) {
        w *= motion.m_fScale;
        h *= motion.m_fScale;
    }
    SDXQuadRect rect;
    // Centres the result in the box. From (10, 20) to (210, 120), a 100 x 100 picture keeping its
    // aspect gets scale 1 and spans 60..160 by 20..120; a motion scale of 0.5 makes it 85..135 by
    // 45..95.
    rect.fLeft = x0 + dx / 2.0F - w / 2.0F;
    rect.fTop = y0 + dy / 2.0F - h / 2.0F;
    rect.fRight = rect.fLeft + w;
    rect.fBottom = rect.fTop + h;
    return rect;
}

void CDXTextureObject::SetTextureCoords(float fLeftU, float fTopV, float fRightU, float fBottomV)
{
    m_afCoords[0] = fLeftU;
    m_afCoords[1] = fTopV;
    m_afCoords[2] = fRightU;
    m_afCoords[3] = fBottomV;
}

void CDXTextureObject::SetMaterial(const D3DMATERIAL9& material)
{
    m_spMaterial = std::make_unique<D3DMATERIAL9>(material);
}

int CDXTextureObject::Animate(float fElapsedMs)
{
    if (m_spFarCorner) {
        // The poses are compared so that a far corner at rest does not report the scene as moving.
        const SDXPose before = m_spFarCorner->GetPose();
        m_spFarCorner->Update(fElapsedMs);
        if (!before.IsNear(m_spFarCorner->GetPose()))
            GetEngine()->NoteSceneMoving();
    }
    return 1;
}

bool CDXTextureObject::IsChangingByItself() const
{
    return m_spVideo != nullptr;
}

int CDXTextureObject::BeginDraw()
{
    if (CDXOverlay* pOverlay = GetEngine()->GetOverlay())
        pOverlay->BeginPlacement(GetCamera(this));
    return 1;
}

int CDXTextureObject::EndDraw()
{
    // A run of quads keeps texturing on between them; what draws next starts without it.
    if (CRenderDevice* pDevice = GetEngine()->IsInitialized() ? GetEngine()->GetDevice() : nullptr)
        pDevice->SetTexture(0);
    if (CDXOverlay* pOverlay = GetEngine()->GetOverlay())
        pOverlay->EndPlacement(GetCamera(this));
    return 1;
}

int CDXTextureObject::OnLostDevice()
{
    std::lock_guard lock(m_pictureLock);
    DropDeviceTexture();
    return 1;
}

unsigned CDXTextureObject::UploadToDevice()
{
    CRenderDevice* pDevice = GetEngine()->IsInitialized() ? GetEngine()->GetDevice() : nullptr;
    if (!pDevice)
        return 0;
    // Held through the upload, so a fill on another thread cannot replace the pixels while the
    // device reads them.
    std::lock_guard lock(m_pictureLock);
    if (m_anPixels.empty())
        return 0;
    if (m_nDeviceVersion != m_nVersion) {
        // The device texture is reused while the size stays the same, as with video frames, and
        // made anew when it changes.
        if (m_nDeviceTexture == 0 || m_nDeviceWidth != m_nWidth || m_nDeviceHeight != m_nHeight) {
            pDevice->DeleteTexture(m_nDeviceTexture);
            m_nDeviceTexture = pDevice->CreateTexture(m_nWidth, m_nHeight);
            m_nDeviceWidth = m_nWidth;
            m_nDeviceHeight = m_nHeight;
        }
        if (m_nDeviceTexture == 0 || !pDevice->UploadTexture(m_nDeviceTexture, m_nWidth, m_nHeight, m_anPixels.data()))
            return 0;
        // Recorded only after a successful upload, so a failed one is tried again at the next
        // draw.
        m_nDeviceVersion = m_nVersion;
    }
    return m_nDeviceTexture;
}

bool CDXTextureObject::ApplyTexture()
{
    const unsigned nTexture = UploadToDevice();
    if (nTexture == 0)
        return false;
    GetEngine()->GetDevice()->SetTexture(nTexture);
    return true;
}

int CDXTextureObject::Draw(int /*nPass*/)
{
    CRenderDevice* pDevice = GetEngine()->GetDevice();
    CDXOverlay* pOverlay = GetEngine()->GetOverlay();
    CDXCamera* pCamera = GetCamera(this);
    // Returns before any state is changed. ApplyTexture comes last, so nothing is uploaded without
    // an overlay and a camera, and its success also proves that pDevice is not null.
    if (!pOverlay || !pCamera || !ApplyTexture())
        return 0;
    const SDXQuadRect quad = GetQuadRect();
    const RECT rect{LONG(std::lround(quad.fLeft)), LONG(std::lround(quad.fTop)), LONG(std::lround(quad.fRight)),
                    LONG(std::lround(quad.fBottom))};
    const bool bAlpha = ApplyAlpha();
    pOverlay->PlaceQuad(pCamera, rect, GetMotion().m_rotation, 0.0F);
    // The device keeps a material until the next one is set, so the engine's is saved here and put
    // back after the draw.
    const D3DMATERIAL9 engineMaterial = pDevice->GetMaterial();
    if (m_spMaterial)
        pDevice->SetMaterial(*m_spMaterial);
    const auto& aVertices = pOverlay->SetTextureRect(m_afCoords[0], m_afCoords[1], m_afCoords[2], m_afCoords[3]);
    CDXMirrorStack* pMirrors = GetEngine()->GetMirrorStack();
    const bool bMasked = pMirrors && pMirrors->ApplyProjectedTexture();
    pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, aVertices.data(), 2);
    if (bMasked)
        pMirrors->ClearProjectedTexture();
    if (m_spMaterial)
        pDevice->SetMaterial(engineMaterial);
    if (bAlpha)
        pDevice->SetAlphaFactor(-1.0F);
    // The next quad places itself anew; the end of the placement gives the camera back.
    pCamera->Pop(D3DTS_WORLD);
    pCamera->Pop(D3DTS_PROJECTION);
    return 1;
}

CDXSkySphere::CDXSkySphere(CDXCore* pEngine, float fSize, bool bReload, bool bSphere)
    : CDXObject(pEngine), m_bReload(bReload)
{
    SetPassFlags(kDXPassFirst);
    // Draw renders the mesh itself with the sky's states; drawing the children as usual would show
    // them a second time without those.
    m_bDrawsChildren = false;
    if (fSize < 0.0F)
        fSize = kDXDefaultSkySize;
    m_pMesh = new CDXMeshObject(pEngine);
    AddChild(m_pMesh);
    if (bSphere)
        m_pMesh->CreateSphere(fSize / 2.0F, 48, 48, true);
    else
        m_pMesh->CreateCenteredBox(fSize, fSize, fSize, true);
    m_pTexture = new CDXTextureObject(pEngine);
    AddChild(m_pTexture);
}

int CDXSkySphere::Draw(int /*nPass*/)
{
    CDXCore* pEngine = GetEngine();
    if (m_bReload) {
        IDXVisSource* pSource = pEngine->GetVisSource();
        // Reloads the logo when there is no texture yet or the source reports a change, at twice
        // the engine's default texture size.
        if (!m_pTexture->HasTexture() || (pSource && pSource->HasChanged() != 0))
            m_pTexture->ShowLogo(2.0F);
    }
    CRenderDevice* pDevice = pEngine->GetDevice();
    CDXCamera* pCamera = GetCamera(this);
    CDXLightSet* pLights = GetLightSet(this);
    if (!m_pTexture->HasTexture() || !pDevice || !pCamera || !pLights)
        return 0;
    m_pMesh->SetSubsetCount(-1, m_pTexture);
    pLights->SetLighting(false);
    pLights->Apply();
    // The eye is inside the mesh, so the winding to drop is the opposite of the usual one, which
    // is set back below.
    pDevice->SetCullMode(D3DCULL_CW);
    // The sky stays centred on the eye.
    D3DXMATRIX view = pCamera->GetTop(D3DTS_VIEW);
    // The fourth row holds the translation. Clearing it keeps only the rotation, so the sky turns
    // with the camera but never comes nearer.
    view.m[3][0] = view.m[3][1] = view.m[3][2] = 0.0F;
    pCamera->Load(D3DTS_VIEW, true, view);
    pCamera->Apply();
    const D3DMATERIAL9 saved = pDevice->GetMaterial();
    D3DMATERIAL9 plain;
    plain.Diffuse = plain.Ambient = {1.0F, 1.0F, 1.0F, 1.0F};
    pDevice->SetMaterial(plain);
    m_pMesh->Render(2);
    // Balances the Load above; the second Apply hands the restored view to the device, or later
    // objects would be drawn without the camera's position.
    pCamera->Pop(D3DTS_VIEW);
    pCamera->Apply();
    // Culling and lighting return to fixed values, not to saved ones: whatever draws next finds
    // counter-clockwise culling and lighting on.
    pDevice->SetCullMode(D3DCULL_CCW);
    pLights->SetLighting(true);
    pLights->Apply();
    pDevice->SetMaterial(saved);
    return 1;
}
