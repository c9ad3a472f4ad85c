/*
 * Draws Direct3D-style scenes with fixed-function OpenGL into off-screen framebuffers over EGL,
 * with no window. A device is brought up in the order OpenDisplay, CreateContext,
 * ChooseDepthFormat, CreateTarget, SetRenderStates; a frame then runs from BeginFrame through the
 * draw calls to EndFrame, which hands out a colour buffer with a fence. CImpl keeps copies of what
 * was set, and PrepareDraw turns texture and blending requests into OpenGL calls just before a
 * draw. A read-back context shares the device's objects and fetches finished frames on another
 * thread, while ReadBack does so in the device's own context.
 */
#include "platform/render3d/RenderDevice.h"

// Both macros must stand before the OpenGL and EGL headers, which declare the newer functions just
// when they are defined.
#define GL_GLEXT_PROTOTYPES 1
#define EGL_EGLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// OpenGL's fixed pipeline promises at least eight lights, so GL_LIGHT0 to GL_LIGHT7 can be used
// without asking the driver.
constexpr int kMaxLights = 8;
// A texture binding the device no longer knows (another call bound or dropped one).
constexpr unsigned kUnknownTexture = ~0U;

void SetColor(GLenum id, GLenum name, const D3DCOLORVALUE& color)
{
    const GLfloat afColor[] = {color.r, color.g, color.b, color.a};
    glLightfv(id, name, afColor);
}

D3DXMATRIX Identity()
{
    D3DXMATRIX matrix;
    return *D3DXMatrixIdentity(&matrix);
}

void Switch(GLenum capability, bool bEnable)
{
    if (bEnable)
        glEnable(capability);
    else
        glDisable(capability);
}

// The material a device starts with and SetRenderStates goes back to. It reflects light fully and
// gives off none itself.
D3DMATERIAL9 WhiteMaterial()
{
    D3DMATERIAL9 material;
    material.Diffuse = material.Ambient = material.Specular = {1.0F, 1.0F, 1.0F, 1.0F};
    material.Emissive = {0.0F, 0.0F, 0.0F, 1.0F};
    material.Power = 20.0F;
    return material;
}

void LoadMaterial(const D3DMATERIAL9& material)
{
    auto load = [](GLenum name, const D3DCOLORVALUE& color) {
        const GLfloat afColor[] = {color.r, color.g, color.b, color.a};
        glMaterialfv(GL_FRONT_AND_BACK, name, afColor);
    };
    load(GL_DIFFUSE, material.Diffuse);
    load(GL_AMBIENT, material.Ambient);
    load(GL_SPECULAR, material.Specular);
    load(GL_EMISSION, material.Emissive);
    // OpenGL refuses a shininess outside 0..128 and would keep the previous one.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.Power, 0.0F, 128.0F));
}

// Turns a picture over in place by swapping rows from both ends. The middle row of an odd height
// stays: with 5 rows, 0 swaps with 4 and 1 with 3. Rows must lie close together without padding.
// anRow is a scratch row that the caller keeps, so that repeated frames need no new allocation.
void FlipRows(uint32_t* pPixels, int nWidth, int nHeight, std::vector<uint32_t>& anRow)
{
    const size_t nRow = size_t(nWidth);
    anRow.resize(nRow);
    for (int y = 0; y < nHeight / 2; ++y) {
        uint32_t* pTop = pPixels + size_t(y) * nRow;
        uint32_t* pBottom = pPixels + size_t(nHeight - 1 - y) * nRow;
        std::copy_n(pTop, nRow, anRow.data());
        std::copy_n(pBottom, nRow, pTop);
        std::copy_n(anRow.data(), nRow, pBottom);
    }
}

// The pointers lead straight into the caller's memory, which OpenGL reads during the draw call;
// the vertices must live until that call returns. The stride is the whole vertex, since position,
// normal and texture coordinates are interleaved in it.
void PointArrays(const SDXVertex* pVertices)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(SDXVertex), &pVertices->x);
    glNormalPointer(GL_FLOAT, sizeof(SDXVertex), &pVertices->nx);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SDXVertex), &pVertices->u);
}

// The display of a graphics device of our own choosing, the hardware one before the software
// one. The surfaceless and default displays are one per process, and the web engine's
// one-time probe ends them (eglTerminate) on its own thread, whenever it runs: a context
// being made on such a display then fails.
EGLDisplay DeviceDisplay(const char* pszClient)
{
    // Both extensions are needed: one lists the devices, the other opens a display on one of them.
    if (!pszClient || !std::strstr(pszClient, "EGL_EXT_platform_device") ||
        !std::strstr(pszClient, "EGL_EXT_device_enumeration"))
        return EGL_NO_DISPLAY;
    // Extension functions are not exported by the EGL library for certain, so they are looked up
    // at run time and checked for null below.
    const auto fnQueryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    const auto fnQueryString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    // At most 16 devices are looked at; EGL is told the size of the array and returns how many
    // entries it filled.
    std::array<EGLDeviceEXT, 16> aDevices{};
    EGLint nDevices = 0;
    if (!fnQueryDevices || !fnQueryString || !fnQueryDevices(EGLint(aDevices.size()), aDevices.data(), &nDevices))
        return EGL_NO_DISPLAY;
    const auto fnIsSoftware = [&](EGLDeviceEXT device) {
        const char* pszExtensions = fnQueryString(device, EGL_EXTENSIONS);
        // A device that reports no extension string counts as hardware.
        return pszExtensions && std::strstr(pszExtensions, "EGL_MESA_device_software");
    };
    const auto itEnd = aDevices.begin() + nDevices;
    // Takes the first hardware device in EGL's order.
    auto itDevice = std::find_if(aDevices.begin(), itEnd, [&](EGLDeviceEXT device) { return !fnIsSoftware(device); });
    // With software devices alone, the first of them is used. With no device, begin() equals itEnd
    // and the result is no display.
    if (itDevice == itEnd)
        itDevice = aDevices.begin();
    return itDevice == itEnd ? EGL_NO_DISPLAY : eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, *itDevice, nullptr);
}

} // namespace

// The device's whole state: EGL handles, names of OpenGL objects, and copies of what was last set.
// A name of 0 means that the object does not exist. The copies let calls skip work that would
// change nothing, so code that alters the same OpenGL state elsewhere must update them or mark
// them unknown.
struct CRenderDevice::CImpl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    // True when the context is current without a surface; pbuffer then stays EGL_NO_SURFACE, which
    // is what Use passes on.
    bool bSurfaceless = false;
    // Stays 0 until ChooseDepthFormat has found a format; CreateTarget refuses to work before
    // that.
    GLenum depthFormat = 0;
    int nDepthBits = 0;
    // Where a multisampled frame is drawn, and the single-sample copy it is resolved into.
    GLuint drawFramebuffer = 0;
    GLuint drawColor = 0;
    // The depth buffer of the multisampled frame or, without multisampling, the one that both
    // finished framebuffers share.
    GLuint drawDepth = 0;
    GLuint resolveFramebuffer = 0;
    GLuint resolveColor = 0;
    // Finished frames, resolved in turn into two buffers, so that one is read back on another
    // thread while the next is drawn. A frame of one sample is drawn in them straight away,
    // over the one depth buffer: a copy would move every pixel once more.
    std::array<GLuint, 2> aFinishedFramebuffer{};
    std::array<GLuint, 2> aFinishedColor{};
    // Index, 0 or 1, of the finished buffer that the current frame ends up in; EndFrame switches
    // it.
    int nNextFinished = 0;
    int nWidth = 0;
    int nHeight = 0;
    // 0 means no multisampling, and frames are then drawn straight into the finished buffers.
    int nSamples = 0;
    // The latest failure: an EGL error, an OpenGL error or a framebuffer status, depending on the
    // call that failed. A later success does not clear it.
    unsigned nError = 0;
    std::vector<uint32_t> anRow;
    D3DXMATRIX world = Identity();
    D3DXMATRIX view = Identity();
    D3DXMATRIX projection = Identity();
    // The lights as set, placed again under each new view.
    std::array<D3DLIGHT9, kMaxLights> aLights{};
    D3DMATERIAL9 material = WhiteMaterial();
    // What the next draw reads: the texture asked for and the one bound; blending as asked
    // and as switched (-1 unknown); what decides whether a fragment's alpha can fall below 1.
    unsigned nTexture = 0;
    unsigned nBoundTexture = kUnknownTexture;
    // Names of textures whose latest upload had an alpha of 255 in each pixel.
    std::unordered_set<unsigned> opaqueTextures;
    bool bAdditive = false;
    int nBlendOn = -1;
    int nAdditiveOn = -1;
    bool bLighting = false;
    // Negative means that no factor is set, which differs from 0, fully transparent.
    float fAlphaFactor = -1.0F;
    bool bProjected = false;

    // Every fragment of the next draw has alpha 1: the vertex colour (the material's diffuse
    // when lit, else white), the texture's alpha, Direct3D's texture factor, no mask stage.
    bool DrawIsOpaque() const
    {
        // The mask's alpha is multiplied in on the second texture unit and may be below 1.
        if (bProjected)
            return false;
        const bool bVertexOpaque = !bLighting || material.Diffuse.a >= 1.0F;
        // Without a texture the first unit is switched off, so the alpha factor set on it has no
        // effect.
        if (nTexture == 0)
            return bVertexOpaque;
        if (!opaqueTextures.contains(nTexture))
            return false;
        // SetAlphaFactor's combiner multiplies the texture's alpha by the factor and leaves the
        // vertex alpha out. So a factor of 1 over an opaque texture is opaque even when the
        // material's diffuse alpha is 0.5.
        return fAlphaFactor < 0.0F ? bVertexOpaque : fAlphaFactor >= 1.0F;
    }
    // Blending by source alpha over an opaque fragment gives the fragment itself, so the
    // rasteriser is spared reading the frame back; additive blending always adds.
    void PrepareDraw()
    {
        // Binds just when the wish differs from what is bound. kUnknownTexture equals no texture
        // name in use, so it forces a new binding.
        if (nBoundTexture != nTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, nTexture);
            Switch(GL_TEXTURE_2D, nTexture != 0);
            nBoundTexture = nTexture;
        }
        // Additive drawing needs blending even for opaque fragments, because the frame's own
        // colour takes part in the sum.
        const int nBlend = bAdditive || !DrawIsOpaque() ? 1 : 0;
        if (nBlend != nBlendOn) {
            Switch(GL_BLEND, nBlend != 0);
            nBlendOn = nBlend;
        }
        // The blend function matters just while blending is on. When it is off, nAdditiveOn goes
        // on describing the function last set, so the check holds once blending returns.
        if (nBlend != 0 && nAdditiveOn != int(bAdditive)) {
            // The source is added to the frame's colour times the frame's alpha; where that alpha
            // is 1 this is a plain sum.
            if (bAdditive)
                glBlendFunc(GL_ONE, GL_DST_ALPHA);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            nAdditiveOn = int(bAdditive);
        }
    }

    void LoadModelView() const
    {
        // OpenGL has one model-view matrix where Direct3D has two. World stands on the left, so a
        // vertex goes through it first.
        D3DXMATRIX modelView;
        D3DXMatrixMultiply(&modelView, &world, &view);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&modelView.m[0][0]);
    }
    // OpenGL transforms a light's place by the model-view matrix current when it is given.
    void PlaceLight(int nIndex) const
    {
        const D3DLIGHT9& light = aLights[size_t(nIndex)];
        const GLenum id = GL_LIGHT0 + GLenum(nIndex);
        glMatrixMode(GL_MODELVIEW);
        // Just the view is loaded, without the world matrix, because lights are given in world
        // space.
        glLoadMatrixf(&view.m[0][0]);
        const bool bDirectional = light.Type == D3DLIGHT_DIRECTIONAL;
        // A fourth coordinate of 0 makes this a direction towards the light, the opposite of the
        // way it shines: a light shining down along (0,-1,0) is given as (0,1,0,0).
        const GLfloat afPosition[] = {bDirectional ? -light.Direction.x : light.Position.x,
                                      bDirectional ? -light.Direction.y : light.Position.y,
                                      bDirectional ? -light.Direction.z : light.Position.z, bDirectional ? 0.0F : 1.0F};
        glLightfv(id, GL_POSITION, afPosition);
        const GLfloat afDirection[] = {light.Direction.x, light.Direction.y, light.Direction.z};
        glLightfv(id, GL_SPOT_DIRECTION, afDirection);
        // Puts world and view back, or the next object would be drawn without its world matrix.
        LoadModelView();
    }

    void ReleaseTarget()
    {
        // Without a context no objects exist and no OpenGL call may be made. Otherwise the caller
        // must have made this context current.
        if (context == EGL_NO_CONTEXT)
            return;
        // OpenGL ignores the name 0 when deleting, so a half-built target can be released the same
        // way.
        glDeleteFramebuffers(1, &drawFramebuffer);
        glDeleteFramebuffers(1, &resolveFramebuffer);
        glDeleteRenderbuffers(1, &drawColor);
        glDeleteRenderbuffers(1, &drawDepth);
        glDeleteRenderbuffers(1, &resolveColor);
        glDeleteFramebuffers(2, aFinishedFramebuffer.data());
        glDeleteRenderbuffers(2, aFinishedColor.data());
        // The zeros matter later: CurrentFramebuffer then returns 0, which ReadBack and EndFrame
        // take as no target, and a zero drawDepth makes MakeFramebuffer create a new one.
        drawFramebuffer = resolveFramebuffer = drawColor = drawDepth = resolveColor = 0;
        aFinishedFramebuffer = {};
        aFinishedColor = {};
        nNextFinished = 0;
        nWidth = nHeight = nSamples = 0;
    }
    GLuint CurrentFramebuffer() const
    {
        return nSamples > 0 ? drawFramebuffer : aFinishedFramebuffer[size_t(nNextFinished)];
    }
    // A frame buffer with a colour and a depth render buffer (made when *pDepth is 0, else
    // shared); false when incomplete.
    bool MakeFramebuffer(GLuint& framebuffer, GLuint& color, GLuint* pDepth, GLenum depth, int w, int h, int samples)
    {
        // The new framebuffer stays bound afterwards. On failure the names made so far stay in the
        // caller's variables, and the caller has to delete them.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // A sample count of 0 gives ordinary single-sample storage, so one path serves both kinds.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (pDepth) {
            // A depth buffer passed in with a name is attached as it is; it must have the same
            // size and sample count as the colour buffer.
            if (*pDepth == 0) {
                glGenRenderbuffers(1, pDepth);
                glBindRenderbuffer(GL_RENDERBUFFER, *pDepth);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth, w, h);
            }
            // The packed format carries a stencil part too and is attached to both points at once.
            const GLenum attachment = depth == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, *pDepth);
        }
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            nError = status;
        return status == GL_FRAMEBUFFER_COMPLETE;
    }
};

CRenderDevice::CRenderDevice() : m_spImpl(std::make_unique<CImpl>())
{
}

CRenderDevice::~CRenderDevice()
{
    // Harmless after an explicit Release, which leaves the handles empty so that nothing is
    // destroyed twice.
    Release();
}

void CRenderDevice::Use() const
{
    // Engines of several windows share the UI thread: each call works in its own device's context.
    const CImpl& impl = *m_spImpl;
    if (impl.context != EGL_NO_CONTEXT && eglGetCurrentContext() != impl.context)
        (void)eglMakeCurrent(impl.display, impl.pbuffer, impl.pbuffer, impl.context);
}

// Tries three kinds of display in turn: a graphics device, Mesa's surfaceless platform, the
// default display. A display that fails to initialise is set back to EGL_NO_DISPLAY, which lets
// the next attempt run.
bool CRenderDevice::OpenDisplay()
{
    CImpl& impl = *m_spImpl;
    if (impl.display != EGL_NO_DISPLAY)
        return true;
    // Asked without a display, this lists the client extensions; it is null when EGL does not know
    // such a query.
    const char* pszClient = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLint nMajor = 0;
    EGLint nMinor = 0;
    impl.display = DeviceDisplay(pszClient);
    if (impl.display != EGL_NO_DISPLAY && !eglInitialize(impl.display, &nMajor, &nMinor))
        impl.display = EGL_NO_DISPLAY;
    if (impl.display == EGL_NO_DISPLAY && pszClient && std::strstr(pszClient, "EGL_MESA_platform_surfaceless"))
        impl.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A device display that was initialised above passes here a second time, which EGL allows and
    // which changes nothing.
    if (impl.display != EGL_NO_DISPLAY && !eglInitialize(impl.display, &nMajor, &nMinor))
        impl.display = EGL_NO_DISPLAY;
    if (impl.display == EGL_NO_DISPLAY) {
        impl.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (impl.display != EGL_NO_DISPLAY && !eglInitialize(impl.display, &nMajor, &nMinor))
            impl.display = EGL_NO_DISPLAY;
    }
    if (impl.display == EGL_NO_DISPLAY)
        impl.nError = unsigned(eglGetError());
    return impl.display != EGL_NO_DISPLAY;
}

bool CRenderDevice::CreateContext()
{
    CImpl& impl = *m_spImpl;
    // The API is chosen per thread and must be set before the context is made, since EGL starts
    // with OpenGL ES.
    if (impl.display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) {
        impl.nError = unsigned(eglGetError());
        return false;
    }
    const char* pszExtensions = eglQueryString(impl.display, EGL_EXTENSIONS);
    const bool bSurfaceless = pszExtensions && std::strstr(pszExtensions, "EGL_KHR_surfaceless_context");
    // The surface type has to be given, because EGL would otherwise ask for window support; 0 puts
    // no condition on it. No depth is requested, as drawing goes to framebuffer objects with their
    // own buffers.
    const EGLint aConfig[] = {EGL_SURFACE_TYPE,
                              bSurfaceless ? 0 : EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_NONE};
    EGLint nConfigs = 0;
    if (!eglChooseConfig(impl.display, aConfig, &impl.config, 1, &nConfigs) || nConfigs < 1) {
        impl.nError = unsigned(eglGetError());
        return false;
    }
    // The compatibility profile keeps the fixed-function lights, matrices and texture stages used
    // here, and version 4.5 brings glClipControl.
    const EGLint aContext[] = {EGL_CONTEXT_MAJOR_VERSION,
                               4,
                               EGL_CONTEXT_MINOR_VERSION,
                               5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
    impl.context = eglCreateContext(impl.display, impl.config, EGL_NO_CONTEXT, aContext);
    if (impl.context == EGL_NO_CONTEXT) {
        impl.nError = unsigned(eglGetError());
        return false;
    }
    // The extension alone does not settle it: if making the context current without a surface
    // fails, the pbuffer way is tried.
    impl.bSurfaceless = bSurfaceless && eglMakeCurrent(impl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl.context);
    if (!impl.bSurfaceless) {
        // One pixel is enough, because the pbuffer just gives the context something to be current
        // on; nothing is drawn in it.
        const EGLint aPbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        impl.pbuffer = eglCreatePbufferSurface(impl.display, impl.config, aPbuffer);
        if (impl.pbuffer == EGL_NO_SURFACE || !eglMakeCurrent(impl.display, impl.pbuffer, impl.pbuffer, impl.context)) {
            impl.nError = unsigned(eglGetError());
            return false;
        }
    }
    // A new context starts with identity matrices; the ones kept must say so.
    impl.world = impl.view = impl.projection = Identity();
    return true;
}

bool CRenderDevice::ChooseDepthFormat()
{
    // Each format is tried on a real 4x4 framebuffer, as completeness is the driver's decision.
    // The first that works is kept for CreateTarget.
    Use();
    CImpl& impl = *m_spImpl;
    struct SDepth {
        GLenum format;
        int nBits;
    };
    // Goes from the most depth bits to the fewest, so the finest precision the driver accepts
    // wins.
    for (const SDepth& depth : {SDepth{GL_DEPTH_COMPONENT32, 32}, SDepth{GL_DEPTH24_STENCIL8, 24},
                                SDepth{GL_DEPTH_COMPONENT24, 24}, SDepth{GL_DEPTH_COMPONENT16, 16}}) {
        GLuint framebuffer = 0;
        GLuint color = 0;
        GLuint depthBuffer = 0;
        const bool bComplete = impl.MakeFramebuffer(framebuffer, color, &depthBuffer, depth.format, 4, 4, 0);
        // The trial objects go in both cases, also when the format is accepted.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depthBuffer);
        if (bComplete) {
            impl.depthFormat = depth.format;
            impl.nDepthBits = depth.nBits;
            return true;
        }
    }
    return false;
}

bool CRenderDevice::CreateTarget(int nWidth, int nHeight, int nSamples)
{
    Use();
    CImpl& impl = *m_spImpl;
    // Refused before anything is released, so a call with a zero size leaves the present target as
    // it is.
    if (impl.context == EGL_NO_CONTEXT || impl.depthFormat == 0 || nWidth <= 0 || nHeight <= 0)
        return false;
    impl.ReleaseTarget();
    // A request for 16 samples on a driver with at most 8 gets 8; GetSamples tells the count
    // really used.
    nSamples = std::clamp(nSamples, 0, GetMaxSamples());
    bool bOk = false;
    if (nSamples > 0) {
        // Depth belongs to the multisampled buffer alone; the other three just receive finished
        // colours. The chain stops at the first failure.
        bOk = impl.MakeFramebuffer(impl.drawFramebuffer, impl.drawColor, &impl.drawDepth, impl.depthFormat, nWidth,
                                   nHeight, nSamples) &&
              impl.MakeFramebuffer(impl.resolveFramebuffer, impl.resolveColor, nullptr, 0, nWidth, nHeight, 0) &&
              impl.MakeFramebuffer(impl.aFinishedFramebuffer[0], impl.aFinishedColor[0], nullptr, 0, nWidth, nHeight,
                                   0) &&
              impl.MakeFramebuffer(impl.aFinishedFramebuffer[1], impl.aFinishedColor[1], nullptr, 0, nWidth, nHeight,
                                   0);
    } else {
        // The first call finds drawDepth at 0 and creates it; the second finds it set and attaches
        // the same buffer.
        bOk = impl.MakeFramebuffer(impl.aFinishedFramebuffer[0], impl.aFinishedColor[0], &impl.drawDepth,
                                   impl.depthFormat, nWidth, nHeight, 0) &&
              impl.MakeFramebuffer(impl.aFinishedFramebuffer[1], impl.aFinishedColor[1], &impl.drawDepth,
                                   impl.depthFormat, nWidth, nHeight, 0);
    }
    // Deletes what was made before the failure; the device is left without a target.
    if (!bOk) {
        impl.ReleaseTarget();
        return false;
    }
    // Size and samples are recorded after success, and before CurrentFramebuffer below, which
    // chooses by nSamples.
    impl.nWidth = nWidth;
    impl.nHeight = nHeight;
    impl.nSamples = nSamples;
    glBindFramebuffer(GL_FRAMEBUFFER, impl.CurrentFramebuffer());
    return true;
}

void CRenderDevice::Release()
{
    Use();
    CImpl& impl = *m_spImpl;
    // Must come before the context is let go, because deleting OpenGL objects needs it current.
    impl.ReleaseTarget();
    if (impl.display != EGL_NO_DISPLAY) {
        // EGL puts off destroying a context or surface that is still current, so both are released
        // from the thread first.
        eglMakeCurrent(impl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (impl.context != EGL_NO_CONTEXT)
            eglDestroyContext(impl.display, impl.context);
        if (impl.pbuffer != EGL_NO_SURFACE)
            eglDestroySurface(impl.display, impl.pbuffer);
    }
    // The display stays initialised: EGL counts no references, and another device may use it.
    impl.context = EGL_NO_CONTEXT;
    impl.pbuffer = EGL_NO_SURFACE;
    impl.display = EGL_NO_DISPLAY;
    impl.bSurfaceless = false;
    // ChooseDepthFormat has to run again after the next CreateContext, as another device may
    // accept other formats.
    impl.depthFormat = 0;
    impl.nDepthBits = 0;
}

bool CRenderDevice::IsSurfaceless() const
{
    return m_spImpl->bSurfaceless;
}

int CRenderDevice::GetDepthBits() const
{
    return m_spImpl->nDepthBits;
}

// 0 while there is no target, like the height and the sample count.
int CRenderDevice::GetWidth() const
{
    return m_spImpl->nWidth;
}

int CRenderDevice::GetHeight() const
{
    return m_spImpl->nHeight;
}

int CRenderDevice::GetSamples() const
{
    return m_spImpl->nSamples;
}

int CRenderDevice::GetMaxSamples() const
{
    Use();
    // Without a context the answer is 0 and OpenGL is not called.
    if (m_spImpl->context == EGL_NO_CONTEXT)
        return 0;
    GLint nSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &nSamples);
    return nSamples;
}

bool CRenderDevice::SupportsSamples(int nSamples) const
{
    Use();
    if (m_spImpl->context == EGL_NO_CONTEXT)
        return false;
    GLint nCounts = 0;
    // Asks in two steps: first how many sample counts the colour format has, then the list itself.
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &nCounts);
    std::vector<GLint> anCounts(size_t(std::max(nCounts, 0)));
    if (!anCounts.empty())
        glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, nCounts, anCounts.data());
    // The count must be in the list exactly; lying below the maximum is not enough.
    return std::find(anCounts.begin(), anCounts.end(), nSamples) != anCounts.end();
}

int CRenderDevice::GetMaxTextureSize() const
{
    Use();
    if (m_spImpl->context == EGL_NO_CONTEXT)
        return 0;
    GLint nSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nSize);
    return nSize;
}

unsigned CRenderDevice::GetTextureCaps() const
{
    Use();
    constexpr unsigned kPerspective = 0x1;
    constexpr unsigned kAlpha = 0x4;
    constexpr unsigned kProjected = 0x400;
    // A fixed answer of 0x405, put together from the three bits; the driver is not asked.
    return kPerspective | kAlpha | kProjected;
}

unsigned CRenderDevice::GetErrorCode() const
{
    return m_spImpl->nError;
}

std::string CRenderDevice::Describe() const
{
    Use();
    if (m_spImpl->context == EGL_NO_CONTEXT)
        return {};
    const auto* pszVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* pszRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which must not reach std::string, so a question mark takes its
    // place.
    return std::string("OpenGL ") + (pszVersion ? pszVersion : "?") + " (" + (pszRenderer ? pszRenderer : "?") + ")";
}

void CRenderDevice::SetRenderStates(const SRenderStates& states)
{
    // Brings OpenGL and the copies in CImpl to one known starting point. Matrices, lights, the
    // lighting switch and the ambient colour are not touched.
    Use();
    // A scale in the world matrix would change the length of the normals and with it the
    // brightness, so they are normalised after the transform.
    glEnable(GL_NORMALIZE);
    // Direct3D's projections give depths of 0..1.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Direct3D culls counter-clockwise faces: its front faces turn clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    // Each triangle has a single colour, taken from its first vertex by the line below; OpenGL
    // would take the last one by default.
    glShadeModel(GL_FLAT);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes too, so a face drawn again at the same depth replaces the earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DITHER);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // These copies must match the blend calls just above, or PrepareDraw would skip a switch that
    // is needed.
    m_spImpl->bAdditive = false;
    m_spImpl->nBlendOn = 1;
    m_spImpl->nAdditiveOn = 0;
    m_spImpl->nBoundTexture = kUnknownTexture;
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Takes the second unit out of use, as SetProjectedTexture(0) does, then returns to the first,
    // where the other texture calls expect to work.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glActiveTexture(GL_TEXTURE0);
    m_spImpl->bProjected = false;
    glDisable(GL_CLIP_PLANE0);
    if (states.bMultisample)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    SetMaterial(WhiteMaterial());
    // Unlit vertices are white, as Direct3D's without a colour of their own.
    glColor4f(1.0F, 1.0F, 1.0F, 1.0F);
    SetTexture(0);
    SetAlphaFactor(-1.0F);
    SetFog(states.bFog, states.fFogEnd);
}

void CRenderDevice::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DXMATRIX& matrix)
{
    Use();
    CImpl& impl = *m_spImpl;
    // The scene walk sets the camera's matrices again around every object: an unchanged one
    // would only place the lights again and make Mesa validate its state anew.
    const D3DXMATRIX& current = kind == D3DTS_PROJECTION ? impl.projection
                                : kind == D3DTS_VIEW     ? impl.view
                                                         : impl.world;
    // Compared bit by bit: 0 and -0 count as different, which costs a repeated load and nothing
    // more.
    if (std::memcmp(&current, &matrix, sizeof(D3DXMATRIX)) == 0)
        return;
    switch (kind) {
    case D3DTS_PROJECTION:
        impl.projection = matrix;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&matrix.m[0][0]);
        // The projection is separate from the model-view matrix, so neither the lights nor the
        // model-view need loading again.
        glMatrixMode(GL_MODELVIEW);
        return;
    case D3DTS_VIEW:
        impl.view = matrix;
        // OpenGL stored the lights in the old eye space. Those switched off are left out here and
        // placed by LightEnable when they come on.
        for (int i = 0; i < kMaxLights; ++i)
            if (glIsEnabled(GL_LIGHT0 + GLenum(i)))
                impl.PlaceLight(i);
        break;
    case D3DTS_WORLD:
        impl.world = matrix;
        break;
    }
    // View and world both end in the one model-view matrix, so a change of either reloads the
    // product.
    impl.LoadModelView();
}

const D3DXMATRIX& CRenderDevice::GetTransform(D3DTRANSFORMSTATETYPE kind) const
{
    const CImpl& impl = *m_spImpl;
    return kind == D3DTS_PROJECTION ? impl.projection : kind == D3DTS_VIEW ? impl.view : impl.world;
}

int CRenderDevice::GetMaxLights() const
{
    return kMaxLights;
}

bool CRenderDevice::SetLight(int nIndex, const D3DLIGHT9& light)
{
    Use();
    if (nIndex < 0 || nIndex >= kMaxLights)
        return false;
    CImpl& impl = *m_spImpl;
    // Stored before PlaceLight, which reads it from here now and again after each change of view.
    impl.aLights[size_t(nIndex)] = light;
    const GLenum id = GL_LIGHT0 + GLenum(nIndex);
    SetColor(id, GL_DIFFUSE, light.Diffuse);
    SetColor(id, GL_SPECULAR, light.Specular);
    SetColor(id, GL_AMBIENT, light.Ambient);
    const bool bDirectional = light.Type == D3DLIGHT_DIRECTIONAL;
    // A directional light has no distance, so its attenuation is fixed at the constant 1.
    glLightf(id, GL_CONSTANT_ATTENUATION, bDirectional ? 1.0F : light.Attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, bDirectional ? 0.0F : light.Attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, bDirectional ? 0.0F : light.Attenuation2);
    // Direct3D's cone angle is the whole outer cone; OpenGL's cut-off is half of it.
    const bool bSpot = light.Type == D3DLIGHT_SPOT;
    // Phi is in radians, and times 90/pi gives half the cone in degrees: pi/2 becomes 45. The 180
    // is OpenGL's value for a light without a cone.
    glLightf(id, GL_SPOT_CUTOFF, bSpot ? std::clamp(light.Phi * 90.0F / 3.14159265F, 0.0F, 90.0F) : 180.0F);
    glLightf(id, GL_SPOT_EXPONENT, bSpot ? std::clamp(light.Falloff, 0.0F, 128.0F) : 0.0F);
    impl.PlaceLight(nIndex);
    return true;
}

bool CRenderDevice::LightEnable(int nIndex, bool bEnable)
{
    Use();
    if (nIndex < 0 || nIndex >= kMaxLights)
        return false;
    Switch(GL_LIGHT0 + GLenum(nIndex), bEnable);
    // The view may have changed while the light was off, and SetTransform skipped it then.
    if (bEnable)
        m_spImpl->PlaceLight(nIndex);
    return true;
}

bool CRenderDevice::IsLightEnabled(int nIndex) const
{
    return nIndex >= 0 && nIndex < kMaxLights && glIsEnabled(GL_LIGHT0 + GLenum(nIndex));
}

void CRenderDevice::SetLighting(bool bEnable)
{
    Use();
    // Kept for DrawIsOpaque: the material's diffuse alpha counts just while lighting is on.
    m_spImpl->bLighting = bEnable;
    Switch(GL_LIGHTING, bEnable);
}

void CRenderDevice::SetAmbient(uint32_t nColor)
{
    Use();
    // The colour is 0xAARRGGBB and its alpha byte is ignored: 0xFF804020 gives 128/255, 64/255 and
    // 32/255.
    const GLfloat afColor[] = {float((nColor >> 16) & 0xFF) / 255.0F, float((nColor >> 8) & 0xFF) / 255.0F,
                               float(nColor & 0xFF) / 255.0F, 1.0F};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, afColor);
}

void CRenderDevice::SetZEnable(bool bEnable)
{
    Use();
    Switch(GL_DEPTH_TEST, bEnable);
}

void CRenderDevice::SetFog(bool bEnable, float fEnd)
{
    Use();
    const GLfloat afWhite[] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, afWhite);
    // Linear fog grows from none at distance 0 to full white at fEnd; halfway it is one half. The
    // density set below plays no part in this mode.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // The distance comes from the fragment itself, so the vertices need no fog coordinate.
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
    glFogf(GL_FOG_START, 0.0F);
    glFogf(GL_FOG_END, fEnd);
    glFogf(GL_FOG_DENSITY, 1.0F);
    Switch(GL_FOG, bEnable);
}

void CRenderDevice::SetBlending(bool bAdditive)
{
    Use();
    // Just noted here; PrepareDraw switches OpenGL at the next draw, where it also knows whether
    // the draw is opaque.
    m_spImpl->bAdditive = bAdditive;
}

void CRenderDevice::SetCullMode(D3DCULL cull)
{
    Use();
    Switch(GL_CULL_FACE, cull != D3DCULL_NONE);
    // Front faces turn clockwise, so Direct3D's counter-clockwise culling is OpenGL's back.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
}

D3DCULL CRenderDevice::GetCullMode() const
{
    if (!glIsEnabled(GL_CULL_FACE))
        return D3DCULL_NONE;
    GLint nFace = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &nFace);
    // The reverse of SetCullMode: OpenGL's front faces are the clockwise ones.
    return nFace == GL_FRONT ? D3DCULL_CW : D3DCULL_CCW;
}

bool CRenderDevice::IsZEnabled() const
{
    return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
}

bool CRenderDevice::IsFogEnabled() const
{
    return glIsEnabled(GL_FOG) == GL_TRUE;
}

void CRenderDevice::SetClipPlane(const D3DXPLANE* pPlane)
{
    Use();
    if (!pPlane) {
        glDisable(GL_CLIP_PLANE0);
        return;
    }
    // OpenGL places the plane through the model-view matrix current when it is given.
    glMatrixMode(GL_MODELVIEW);
    // The view alone is loaded, so the plane is given in world space whichever object is being
    // drawn. Points where a x + b y + c z + d is at least 0 stay visible.
    glLoadMatrixf(&m_spImpl->view.m[0][0]);
    const GLdouble adPlane[] = {pPlane->a, pPlane->b, pPlane->c, pPlane->d};
    glClipPlane(GL_CLIP_PLANE0, adPlane);
    glEnable(GL_CLIP_PLANE0);
    // Brings back the world and view product for the draws that follow.
    m_spImpl->LoadModelView();
}

void CRenderDevice::SetProjectedTexture(unsigned nTexture)
{
    Use();
    // With a mask in place DrawIsOpaque answers false, so blending stays on.
    m_spImpl->bProjected = nTexture != 0;
    glActiveTexture(GL_TEXTURE1);
    if (nTexture == 0) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glActiveTexture(GL_TEXTURE0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, nTexture);
    glEnable(GL_TEXTURE_2D);
    // The quads are unit squares about their centre, top at y = -0.5.
    const GLfloat afS[] = {1.0F, 0.0F, 0.0F, 0.5F};
    // The planes give s = x + 0.5 and t = y + 0.5, so corners from -0.5 to 0.5 map to 0..1, and
    // the top edge reads texture row 0.
    const GLfloat afT[] = {0.0F, 1.0F, 0.0F, 0.5F};
    // Coordinates are made from the vertex before its transform, so the mask stays fixed to the
    // quad wherever the world matrix puts it.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, afS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, afT);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // The colour comes through unchanged from the first unit, while the alphas are multiplied: 0.5
    // there and 0.5 in the mask give 0.25.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
}

void CRenderDevice::SetMaterial(const D3DMATERIAL9& material)
{
    Use();
    // Besides serving GetMaterial, the copy gives DrawIsOpaque the diffuse alpha.
    m_spImpl->material = material;
    LoadMaterial(material);
}

const D3DMATERIAL9& CRenderDevice::GetMaterial() const
{
    return m_spImpl->material;
}

unsigned CRenderDevice::CreateTexture(int nWidth, int nHeight)
{
    Use();
    // Returns 0 for a size that cannot be made; 0 is no texture name and also means "no texture"
    // in SetTexture.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > GetMaxTextureSize() || nHeight > GetMaxTextureSize())
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Just level 0 exists. OpenGL's default minifying filter expects mipmaps, and without them the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps linear filtering at the border from mixing in pixels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The format pair reads each 32-bit pixel as 0xAARRGGBB. The null pointer reserves storage
    // without filling it; the texture counts as not opaque until UploadTexture has looked at its
    // pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, nWidth, nHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    const GLenum error = glGetError();
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binding was changed behind PrepareDraw's back, so it must bind again at the next draw.
    m_spImpl->nBoundTexture = kUnknownTexture;
    if (error != GL_NO_ERROR) {
        m_spImpl->nError = error;
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

bool CRenderDevice::UploadTexture(unsigned nTexture, int nWidth, int nHeight, const uint32_t* pPixels)
{
    Use();
    if (nTexture == 0 || !pPixels)
        return false;
    glBindTexture(GL_TEXTURE_2D, nTexture);
    // Rows are taken as nWidth pixels each, with no gap between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The first row is texture row 0, which Direct3D's v = 0 names too.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    CImpl& impl = *m_spImpl;
    impl.nBoundTexture = kUnknownTexture;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        impl.nError = error;
    const size_t nPixels = size_t(nWidth) * size_t(nHeight);
    // A pixel is opaque when its top byte is 255: 0xFF000000 passes and 0xFEFFFFFF does not. The
    // result of an earlier upload is dropped when this one is not opaque or fails.
    if (error == GL_NO_ERROR && std::all_of(pPixels, pPixels + nPixels, [](uint32_t n) { return n >= 0xFF000000U; }))
        impl.opaqueTextures.insert(nTexture);
    else
        impl.opaqueTextures.erase(nTexture);
    return error == GL_NO_ERROR;
}

void CRenderDevice::DeleteTexture(unsigned nTexture)
{
    Use();
    const GLuint texture = nTexture;
    if (texture == 0)
        return;
    glDeleteTextures(1, &texture);
    CImpl& impl = *m_spImpl;
    // The name may come back for another texture, which must not inherit the opaque mark.
    impl.opaqueTextures.erase(nTexture);
    // OpenGL unbinds a texture that goes, and may give its name to the next one.
    impl.nBoundTexture = kUnknownTexture;
    // Otherwise the next draw would bind a name that no longer exists.
    if (impl.nTexture == nTexture)
        impl.nTexture = 0;
}

void CRenderDevice::SetTexture(unsigned nTexture)
{
    Use();
    // Bound at the next draw: a draw's texture is often unset and set again before it.
    m_spImpl->nTexture = nTexture;
}

void CRenderDevice::SetAlphaFactor(float fAlpha)
{
    Use();
    // Negative inputs become one value, -1, for no factor.
    m_spImpl->fAlphaFactor = fAlpha < 0.0F ? -1.0F : fAlpha;
    glActiveTexture(GL_TEXTURE0);
    if (fAlpha < 0.0F) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    // Just the alpha of this constant is used below; its white part never enters the colour.
    const GLfloat afFactor[] = {1.0F, 1.0F, 1.0F, std::min(fAlpha, 1.0F)};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, afFactor);
    // The colour is texture times vertex colour, and the alpha is texture times factor: 0.5 in the
    // texture with a factor of 0.5 gives 0.25. The vertex alpha is left out, which DrawIsOpaque
    // relies on.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
}

void CRenderDevice::DrawPrimitive(D3DPRIMITIVETYPE type, const SDXVertex* pVertices, int nPrimitives)
{
    Use();
    if (!pVertices || nPrimitives <= 0)
        return;
    // Must precede the draw: until now texture and blending were just requests.
    m_spImpl->PrepareDraw();
    PointArrays(pVertices);
    // A fan shares its vertices, so 2 triangles take 4 of them; as a list they take 6. A type
    // other than the fan is drawn as a list.
    if (type == D3DPT_TRIANGLEFAN)
        glDrawArrays(GL_TRIANGLE_FAN, 0, nPrimitives + 2);
    else
        glDrawArrays(GL_TRIANGLES, 0, nPrimitives * 3);
}

void CRenderDevice::DrawIndexedPrimitive(const SDXVertex* pVertices, const uint16_t* pIndices, int nTriangles)
{
    Use();
    if (!pVertices || !pIndices || nTriangles <= 0)
        return;
    m_spImpl->PrepareDraw();
    PointArrays(pVertices);
    // Indices have 16 bits and count from pVertices, so one call reaches the first 65536 vertices.
    glDrawElements(GL_TRIANGLES, nTriangles * 3, GL_UNSIGNED_SHORT, pIndices);
}

void CRenderDevice::DrawScreenTriangles(const SDXScreenVertex* pVertices, int nTriangles, unsigned nTexture,
                                        bool bDepthTest)
{
    Use();
    if (!pVertices || nTriangles <= 0)
        return;
    const CImpl& impl = *m_spImpl;
    // Saves the state changed below, so it does not go through PrepareDraw. The pop at the end
    // brings back blending and its function, which keeps nBlendOn and nAdditiveOn true.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT |
                 GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Puts the origin in the top left corner with y downwards, in pixels of the target.
    glOrtho(0.0, impl.nWidth, impl.nHeight, 0.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    // Triangles of either winding are shown.
    glDisable(GL_CULL_FACE);
    Switch(GL_DEPTH_TEST, bDepthTest);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // Drops fragments with an alpha below 8/255, so nearly invisible pixels leave no trace in the
    // depth buffer either.
    glAlphaFunc(GL_GEQUAL, 8.0F / 255.0F);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, nTexture);
    Switch(GL_TEXTURE_2D, nTexture != 0);
    // One texture pixel is taken for each screen pixel, without blending neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The depth is Direct3D's z of 0..1, which the orthographic depth takes as it is.
    glVertexPointer(3, GL_FLOAT, sizeof(SDXScreenVertex), &pVertices->x);
    // GL_BGRA takes the bytes in the order blue, green, red, alpha, which is 0xAARRGGBB in a
    // little-endian 32-bit number.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(SDXScreenVertex), &pVertices->nColor);
    glTexCoordPointer(2, GL_FLOAT, sizeof(SDXScreenVertex), &pVertices->u);
    glDrawArrays(GL_TRIANGLES, 0, nTriangles * 3);
    // The matrices are not part of the saved attributes and have their own stacks. Popping them
    // makes the copies in CImpl true again without a new load.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    m_spImpl->nBoundTexture = kUnknownTexture;
}

void CRenderDevice::BeginFrame(uint32_t nClearColor, float fDepth)
{
    Use();
    CImpl& impl = *m_spImpl;
    // The target differs from frame to frame when there is no multisampling.
    glBindFramebuffer(GL_FRAMEBUFFER, impl.CurrentFramebuffer());
    glViewport(0, 0, impl.nWidth, impl.nHeight);
    // Unlike the ambient colour, the top byte counts here: 0x00FFFFFF clears to fully transparent
    // white.
    glClearColor(float((nClearColor >> 16) & 0xFF) / 255.0F, float((nClearColor >> 8) & 0xFF) / 255.0F,
                 float(nClearColor & 0xFF) / 255.0F, float(nClearColor >> 24) / 255.0F);
    glClearDepth(fDepth);
    // glClear obeys the depth mask, so the depth would not be cleared with writing switched off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool CRenderDevice::ReadBack(uint32_t* pPixels)
{
    // Fetches the current frame at once and waits for the device to finish it. At zero samples
    // EndFrame moves on to the other buffer, so the picture must be fetched before that. pPixels
    // needs room for width times height pixels.
    Use();
    CImpl& impl = *m_spImpl;
    const GLuint framebuffer = impl.CurrentFramebuffer();
    if (framebuffer == 0)
        return false;
    // glReadPixels cannot read a multisampled framebuffer, so the samples are first merged into
    // the resolve buffer.
    if (impl.nSamples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.resolveFramebuffer);
        glBlitFramebuffer(0, 0, impl.nWidth, impl.nHeight, 0, 0, impl.nWidth, impl.nHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.nSamples > 0 ? impl.resolveFramebuffer : framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, impl.nWidth, impl.nHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
    // Binds the frame for reading and drawing again, so that drawing can go on after the read.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // OpenGL's rows run bottom up.
    FlipRows(pPixels, impl.nWidth, impl.nHeight, impl.anRow);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        impl.nError = error;
    return error == GL_NO_ERROR;
}

SRenderFrame CRenderDevice::EndFrame()
{
    Use();
    CImpl& impl = *m_spImpl;
    SRenderFrame frame;
    if (impl.CurrentFramebuffer() == 0)
        return frame;
    // Remembered before the switch below, since the frame handed out lives in this buffer.
    const int nIndex = impl.nNextFinished;
    if (impl.nSamples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.aFinishedFramebuffer[size_t(nIndex)]);
        // An equal rectangle copies straight through (turned over it would be drawn).
        glBlitFramebuffer(0, 0, impl.nWidth, impl.nHeight, 0, 0, impl.nWidth, impl.nHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // Alternates 0, 1, 0. A buffer handed out is drawn into again two frames later, and nothing
    // here waits for its reader.
    impl.nNextFinished = 1 - nIndex;
    glBindFramebuffer(GL_FRAMEBUFFER, impl.CurrentFramebuffer());
    // The fence passes to the receiver of the frame, to be deleted by WaitFrame or DiscardFrame.
    frame.pFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Another context waits for the fence: it must have reached the device.
    glFlush();
    frame.nColor = impl.aFinishedColor[size_t(nIndex)];
    frame.nWidth = impl.nWidth;
    frame.nHeight = impl.nHeight;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR || !frame.pFence) {
        impl.nError = error;
        // The caller gets an empty frame and so could not delete the fence itself.
        if (frame.pFence)
            glDeleteSync(static_cast<GLsync>(frame.pFence));
        return SRenderFrame{};
    }
    return frame;
}

// The reading side's own state. Its context shares renderbuffers with the device, so a frame's
// colour buffer can be named here, but framebuffer objects are not shared between contexts and
// this side needs one of its own.
struct CRenderReadBackContext::CImpl {
    bool bPackInvert = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    GLuint framebuffer = 0;
    std::vector<uint32_t> anRow;
};

std::unique_ptr<CRenderReadBackContext> CRenderDevice::CreateReadBackContext()
{
    CImpl& impl = *m_spImpl;
    if (impl.context == EGL_NO_CONTEXT)
        return nullptr;
    const EGLint aContext[] = {EGL_CONTEXT_MAJOR_VERSION,
                               4,
                               EGL_CONTEXT_MINOR_VERSION,
                               5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
    auto spContext = std::unique_ptr<CRenderReadBackContext>(new CRenderReadBackContext());
    CRenderReadBackContext::CImpl& other = *spContext->m_spImpl;
    other.display = impl.display;
    // Passing the device's context as the share partner makes its colour buffers and fences known
    // in the new one.
    other.context = eglCreateContext(impl.display, impl.config, impl.context, aContext);
    if (other.context == EGL_NO_CONTEXT) {
        impl.nError = unsigned(eglGetError());
        // The half-built object is destroyed on return, and its destructor frees what was already
        // made.
        return nullptr;
    }
    if (!impl.bSurfaceless) {
        // A pbuffer of its own is needed, because a surface cannot be current on two threads at
        // once.
        const EGLint aPbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        other.pbuffer = eglCreatePbufferSurface(impl.display, impl.config, aPbuffer);
        if (other.pbuffer == EGL_NO_SURFACE) {
            impl.nError = unsigned(eglGetError());
            return nullptr;
        }
    }
    return spContext;
}

CRenderReadBackContext::CRenderReadBackContext() : m_spImpl(std::make_unique<CImpl>())
{
}

CRenderReadBackContext::~CRenderReadBackContext()
{
    CImpl& impl = *m_spImpl;
    // Unbind belongs before this, on the thread that reads: EGL keeps a context alive for as long
    // as it is current somewhere.
    if (impl.context != EGL_NO_CONTEXT)
        eglDestroyContext(impl.display, impl.context);
    if (impl.pbuffer != EGL_NO_SURFACE)
        eglDestroySurface(impl.display, impl.pbuffer);
}

bool CRenderReadBackContext::Bind()
{
    CImpl& impl = *m_spImpl;
    // Makes the context current on the calling thread, so ReadFrame has to run on that same
    // thread.
    if (!eglMakeCurrent(impl.display, impl.pbuffer, impl.pbuffer, impl.context))
        return false;
    glGenFramebuffers(1, &impl.framebuffer);
    // Mesa can hand the rows over top first itself.
    const auto* pszExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    impl.bPackInvert = pszExtensions && std::strstr(pszExtensions, "GL_MESA_pack_invert");
    // The setting belongs to this context and holds for its later reads; ReadFrame then leaves out
    // FlipRows.
    if (impl.bPackInvert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    return true;
}

void CRenderReadBackContext::Unbind()
{
    CImpl& impl = *m_spImpl;
    // Needs the context current, so it comes before the thread lets go of it.
    glDeleteFramebuffers(1, &impl.framebuffer);
    impl.framebuffer = 0;
    eglMakeCurrent(impl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void CRenderReadBackContext::DiscardFrame(const SRenderFrame& frame)
{
    // For a frame that nobody will read: its fence would otherwise stay allocated.
    if (frame.pFence)
        glDeleteSync(static_cast<GLsync>(frame.pFence));
}

bool CRenderReadBackContext::WaitFrame(SRenderFrame& frame)
{
    if (!frame.pFence)
        return false;
    // Taking the fence out of the frame keeps it from being waited for or deleted a second time.
    auto fence = static_cast<GLsync>(std::exchange(frame.pFence, nullptr));
    constexpr GLuint64 kWaitNs = 1000000000;
    GLenum wait = GL_TIMEOUT_EXPIRED;
    // Waits in steps of one second until the fence is signalled or the wait fails; there is no
    // limit on the total. No flush flag is needed, as EndFrame has already flushed.
    while (wait == GL_TIMEOUT_EXPIRED)
        wait = glClientWaitSync(fence, 0, kWaitNs);
    glDeleteSync(fence);
    return wait != GL_WAIT_FAILED;
}

bool CRenderReadBackContext::ReadFrame(SRenderFrame frame, uint32_t* pPixels)
{
    CImpl& impl = *m_spImpl;
    // A frame whose fence was already taken by WaitFrame is read straight away. The frame is
    // passed by value, so the caller's copy still holds a fence deleted here and must not go to
    // DiscardFrame afterwards.
    if (frame.nColor == 0 || (frame.pFence && !WaitFrame(frame)))
        return false;
    // The frame's buffer is attached anew each time: the drawing context remakes its buffers
    // when the target is resized.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.framebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame.nColor);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, frame.nWidth, frame.nHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
    // Detached again, so that this framebuffer does not hold on to a buffer the drawing context
    // may delete.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    // Turns the rows over here when Mesa has not done so, so the top row comes first either way.
    if (!impl.bPackInvert)
        FlipRows(pPixels, frame.nWidth, frame.nHeight, impl.anRow);
    return glGetError() == GL_NO_ERROR;
}
