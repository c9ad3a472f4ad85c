#pragma once
// CRenderDevice: the 3D engine's drawing device over OpenGL 4.5 (compatibility profile, for the
// fixed-function pipeline) in an EGL context of Mesa, without a window: a surfaceless context
// where the display allows it, else one on a 1x1 pbuffer. Frames are drawn into a frame buffer
// of their own when multisampled, else into two buffers in turn, and read back, top row first,
// for the window to show.
// The set-up runs in steps so the caller can tell which one failed.
// Thread: the context belongs to the thread that created it; every call on that thread, which
// may hold other devices: each call makes its own context current first.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render3d/DXMath.h"

// The engine's standing states, set at the start of every frame: Direct3D's conventions on
// OpenGL (clockwise front faces with back faces culled, flat shading, depth test, blending by
// source alpha, textures modulated with the vertex colour, the white material of power 20).
struct SRenderStates {
    bool bMultisample = false;
    bool bFog = false;
    float fFogEnd = 1.0F;
};

// The device transforms, by Direct3D's numbers.
enum D3DTRANSFORMSTATETYPE { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

enum D3DLIGHTTYPE { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct D3DCOLORVALUE {
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 0.0F;
};

// A light in world space, as Direct3D 9 records it. The direction is the way the light travels.
struct D3DLIGHT9 {
    int Type = 0;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Direction;
    float Range = 0.0F;
    float Falloff = 0.0F;
    float Attenuation0 = 0.0F;
    float Attenuation1 = 0.0F;
    float Attenuation2 = 0.0F;
    float Theta = 0.0F;
    float Phi = 0.0F;
};

// A vertex of position, normal and texture coordinates (Direct3D's format 0x112, 32 bytes).
struct SDXVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(SDXVertex) == 32);

// A vertex already in render-target pixels (Direct3D's XYZRHW | DIFFUSE | TEX1, 28 bytes):
// top-left origin, colour 0xAARRGGBB.
struct SDXScreenVertex {
    float x, y, z, rhw;
    uint32_t nColor;
    float u, v;
};
static_assert(sizeof(SDXScreenVertex) == 28);

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power = 0.0F;
};

enum D3DPRIMITIVETYPE { D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLEFAN = 6 };

// Which turn of face is culled: none, clockwise (the back of Direct3D's convention turned to the
// eye: insides) or counter-clockwise (the standing state).
enum D3DCULL { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

class CRenderReadBackContext;

// A frame the device finished: resolved into a buffer of its own and fenced, for another
// context of the device to read back. Empty (no fence) when it could not be made.
struct SRenderFrame {
    void* pFence = nullptr;
    unsigned nColor = 0;
    int nWidth = 0;
    int nHeight = 0;
    // The performance counter when the engine began the frame (its own to set).
    int64_t nStartCount = 0;
};

class CRenderDevice {
public:
    CRenderDevice();
    ~CRenderDevice();
    CRenderDevice(const CRenderDevice&) = delete;
    CRenderDevice& operator=(const CRenderDevice&) = delete;

    // The EGL display: Mesa's surfaceless platform first, the default display next.
    bool OpenDisplay();
    // An OpenGL 4.5 compatibility context made current on this thread.
    bool CreateContext();
    // The first depth format of 32, 24 with stencil, 24 and 16 bits that completes a frame buffer.
    bool ChooseDepthFormat();
    // (Re)makes the frame buffer: nSamples 0 for none.
    bool CreateTarget(int nWidth, int nHeight, int nSamples);
    // Lets go of the frame buffer, the context and the display.
    void Release();

    bool IsSurfaceless() const;
    int GetDepthBits() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetSamples() const;
    int GetMaxSamples() const;
    // Whether a frame buffer can have exactly that many samples.
    bool SupportsSamples(int nSamples) const;
    int GetMaxTextureSize() const;
    // Direct3D's texture capability bits of what this device does with textures: perspective
    // correction, alpha and projected textures. Textures are filtered bilinearly, without
    // mipmaps and so without anisotropic filtering.
    unsigned GetTextureCaps() const;
    // The last EGL or OpenGL error code of a failed step.
    unsigned GetErrorCode() const;
    // "OpenGL <version> (<renderer>)".
    std::string Describe() const;

    void SetRenderStates(const SRenderStates& states);
    // World and view make OpenGL's model-view matrix; the lights follow a new view.
    void SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DXMATRIX& matrix);
    const D3DXMATRIX& GetTransform(D3DTRANSFORMSTATETYPE kind) const;
    // Lights the device has (OpenGL's fixed function gives 8); false for an index beyond them.
    int GetMaxLights() const;
    bool SetLight(int nIndex, const D3DLIGHT9& light);
    bool LightEnable(int nIndex, bool bEnable);
    bool IsLightEnabled(int nIndex) const;
    void SetLighting(bool bEnable);
    // 0x00RRGGBB, lighting every lit vertex.
    void SetAmbient(uint32_t nColor);
    void SetZEnable(bool bEnable);
    // Linear white fog from 0 to the end distance.
    void SetFog(bool bEnable, float fEnd);
    // Blending by source alpha, or additive (one, destination alpha).
    void SetBlending(bool bAdditive);
    void SetCullMode(D3DCULL cull);
    D3DCULL GetCullMode() const;
    bool IsZEnabled() const;
    bool IsFogEnabled() const;
    // Clip plane 0, a plane of world space placed under the view now set: what lies on the side
    // its normal turns from is clipped away. Null switches clipping off.
    void SetClipPlane(const D3DXPLANE* pPlane);
    // Stage 1: the texture's alpha, spread over the unit square of the quad being drawn,
    // multiplies the alpha stage 0 gives; 0 switches the stage off.
    void SetProjectedTexture(unsigned nTexture);
    // The engine's material (the white one of power 20 until set).
    void SetMaterial(const D3DMATERIAL9& material);
    const D3DMATERIAL9& GetMaterial() const;

    // A texture of the size with no pixels yet; 0 when the device refuses it.
    unsigned CreateTexture(int nWidth, int nHeight);
    // 0xAARRGGBB pixels, top row first, over the whole texture of that size.
    bool UploadTexture(unsigned nTexture, int nWidth, int nHeight, const uint32_t* pPixels);
    void DeleteTexture(unsigned nTexture);
    // The texture of stage 0, modulated with the vertex colour; 0 for none.
    void SetTexture(unsigned nTexture);
    // Direct3D's texture factor as the second alpha argument of stage 0: the texture's alpha
    // times this one. Negative takes the vertex colour's alpha again.
    void SetAlphaFactor(float fAlpha);
    // Triangles from client memory: nPrimitives of a list or a fan.
    void DrawPrimitive(D3DPRIMITIVETYPE type, const SDXVertex* pVertices, int nPrimitives);
    // An indexed triangle list; the caller has checked the indices against the vertex count.
    void DrawIndexedPrimitive(const SDXVertex* pVertices, const uint16_t* pIndices, int nTriangles);

    // Triangles in pixels with the texture, unlit, blended by source alpha, without depth test
    // (unless asked), fog or culling, and texels whose alpha is below 8 left out; the states
    // and transforms are given back afterwards. Point sampling, as for a font's atlas.
    void DrawScreenTriangles(const SDXScreenVertex* pVertices, int nTriangles, unsigned nTexture, bool bDepthTest);

    // Binds the frame buffer, sets the viewport and clears colour (0xAARRGGBB) and depth.
    void BeginFrame(uint32_t nClearColor, float fDepth);
    // Resolves the frame and copies it as 0xAARRGGBB pixels, top row first, into a buffer of
    // width x height.
    bool ReadBack(uint32_t* pPixels);
    // Resolves a multisampled frame into the next of two buffers (a frame of one sample was drawn
    // in it) and fences it; the next frame goes to the other one. The frame before it stays
    // readable until the frame after this one ends.
    SRenderFrame EndFrame();
    // A context sharing the device's objects, for a thread of its own to read finished frames
    // back on; null when EGL refuses it.
    std::unique_ptr<CRenderReadBackContext> CreateReadBackContext();

private:
    // Makes the device's context current on this thread when another one is.
    void Use() const;

    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};

// Reads finished frames back on its own thread while the drawing thread goes on.
// Thread: made on the device's thread; Bind, ReadFrame and Unbind on the reading thread; the
// destructor anywhere once unbound.
class CRenderReadBackContext {
public:
    ~CRenderReadBackContext();
    CRenderReadBackContext(const CRenderReadBackContext&) = delete;
    CRenderReadBackContext& operator=(const CRenderReadBackContext&) = delete;

    // Makes the context current on the calling thread.
    bool Bind();
    void Unbind();
    // Waits until the device has drawn the frame; the fence is used up (and dropped from it).
    bool WaitFrame(SRenderFrame& frame);
    // Waits for the frame as WaitFrame when it still has its fence, then copies it as 0xAARRGGBB
    // pixels, top row first, into a buffer of its size.
    bool ReadFrame(SRenderFrame frame, uint32_t* pPixels);
    // A frame that will not be read: its fence goes.
    void DiscardFrame(const SRenderFrame& frame);

private:
    friend class CRenderDevice;
    CRenderReadBackContext();
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
