#pragma once
// CDXTextureObject: a flat textured quad, the part most scene objects are built from. Its
// texture is filled from an image (a file, the logo, the engine's image list) into a picture
// in memory; the drawing thread uploads that picture at the next draw, so threaded updates may
// fill it. The quad spans the motion's position to the far corner (or the texture's size) and
// is placed on the render target by the engine's overlay.
// CDXSkySphere: a textured box or sphere drawn from the inside around the eye, the background
// of a scene.
// Thread: filling from any thread (the picture has its own lock); drawing and the device's
// texture on the drawing thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/WString.h"
#include "platform/render3d/RenderDevice.h"
#include "ui/render3d/DXObject.h"

class CDShowTexturePlayer;
class CDXMeshObject;
class CVXImage;

// What the device allows of a texture's size.
struct SDXTextureCaps {
    int nMaxWidth = 16384;
    int nMaxHeight = 16384;
    bool bPow2 = false;
    bool bNonPow2Conditional = false;
    bool bSquareOnly = false;
};

struct SDXQuadRect {
    float fLeft = 0.0F;
    float fTop = 0.0F;
    float fRight = 0.0F;
    float fBottom = 0.0F;
};

// Fits the size to the capabilities; true when it changed.
bool AdjustTextureSize(int* pnWidth, int* pnHeight, const SDXTextureCaps& caps);

// Direct3D's resource pools; textures here are all kept in memory as the managed pool is.
inline constexpr int kDXPoolManaged = 1;

class CDXTextureObject : public CDXObject {
public:
    explicit CDXTextureObject(CDXCore* pEngine);

    const char16_t* GetTypeName() const override { return u"CDXTextureObject"; }

    // Also ends a video.
    int ReleaseTexture();
    // A clear texture of the size fitted to the engine's capabilities (the stored size is the
    // fitted one); 0 for a size of 0 or below, or one over the device's limit.
    int CreateTexture(int nWidth, int nHeight, int nUsage = 0, int nPool = kDXPoolManaged);
    // The engine's default texture size times the factor.
    int CreateScaledTexture(float fFactor);
    int LoadImageFile(const CWString& strFile, float fFactor);
    // The next name of the engine's image list, or the logo when it has none (or an empty one).
    int ShowNextImage(float fFactor);
    int ShowLogo(float fFactor);
    int ShowOpaqueLogo(float fFactor);
    int MakeOpaque();
    // The image stretched over the texture, which takes the image's size when the size is empty;
    // an aspect above 0 makes the width that times the height. 0 for no image or an empty one.
    int CopyImage(const CVXImage* pImage, SIZE size = {0, 0}, float fAspect = 0.0F);
    // 0xAARRGGBB pixels, top row first, as the texture; 0 for a size the texture refuses.
    int CopyPixels(const uint32_t* pPixels, int nWidth, int nHeight);
    // The texture shows the file's video, frame by frame, until the texture is released.
    int SetVideo(const CWString& strFile);
    // Null without a video.
    CDShowTexturePlayer* GetVideo() const { return m_spVideo.get(); }
    // The texture's pixels as filled (top row first); empty without a texture.
    std::vector<uint32_t> GetPixels() const;
    bool HasTexture() const;

    CDXMotion& GetFarCorner();
    bool HasFarCorner() const { return m_spFarCorner != nullptr; }
    SDXQuadRect GetQuadRect() const;
    void SetKeepAspect(bool bKeep) { m_bKeepAspect = bKeep; }
    void SetTextureCoords(float fLeftU, float fTopV, float fRightU, float fBottomV);
    // The object's own material for its draws (none: the engine's).
    void SetMaterial(const D3DMATERIAL9& material);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The material's diffuse alpha, 1 without a material: below 1 the texture is translucent.
    float GetMaterialAlpha() const { return m_spMaterial ? m_spMaterial->Diffuse.a : 1.0F; }

    int Animate(float fElapsedMs) override;
    // A playing video.
    bool IsChangingByItself() const override;
    int GetDrawStateKind() const override { return 2; }
    int BeginDraw() override;
    int EndDraw() override;
    int Draw(int nPass) override;
    // The device's copy goes; the picture stays and is uploaded again at the next draw.
    int OnLostDevice() override;
    // Puts the texture on stage 0 (uploading a newer picture first); false without one.
    bool ApplyTexture();
    // The device's copy, a newer picture uploaded first; 0 without one.
    unsigned UploadToDevice();

protected:
    ~CDXTextureObject() override;

private:
    SDXTextureCaps EngineCaps() const;
    void DropDeviceTexture();

    // The picture and its size; the version counts fills so the device copy follows.
    mutable std::mutex m_pictureLock;
    std::vector<uint32_t> m_anPixels;
    // Also read without the lock, by the quad's placement.
    std::atomic<int> m_nWidth{0};
    std::atomic<int> m_nHeight{0};
    int m_nVersion = 0;
    // The device's copy, made and filled on the drawing thread.
    unsigned m_nDeviceTexture = 0;
    int m_nDeviceVersion = -1;
    int m_nDeviceWidth = 0;
    int m_nDeviceHeight = 0;
    std::unique_ptr<D3DMATERIAL9> m_spMaterial;
    std::unique_ptr<CDXMotion> m_spFarCorner;
    std::unique_ptr<CDShowTexturePlayer> m_spVideo;
    bool m_bKeepAspect = false;
    float m_afCoords[4] = {0.0F, 0.0F, 1.0F, 1.0F};
};

// The size of a sky made with a negative one: 498 / sqrt(2).
inline constexpr float kDXDefaultSkySize = 352.139320F;

class CDXSkySphere final : public CDXObject {
public:
    // bSphere builds a sphere of half the size as radius, else a box of the size.
    CDXSkySphere(CDXCore* pEngine, float fSize, bool bReload, bool bSphere);

    const char16_t* GetTypeName() const override { return u"CDXSkySphere"; }
    CDXMeshObject* GetMesh() const { return m_pMesh; }
    CDXTextureObject* GetTexture() const { return m_pTexture; }
    int Draw(int nPass) override;

private:
    CDXMeshObject* m_pMesh = nullptr;
    CDXTextureObject* m_pTexture = nullptr;
    bool m_bReload;
};
