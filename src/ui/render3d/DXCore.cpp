/*
 * Owns the OpenGL device, the scene tree and the frame's way to the window. Initialize starts the
 * device and builds the chosen scene; Terminate takes both down in reverse. Render updates the
 * tree, decides whether a new picture is needed, draws the passes and hands the result to
 * PresentFrame. A render thread, or the drawing thread itself where none can be made, stores the
 * pixels in the shared frame store, from which the copy methods fill a DC. The count of submitted
 * and presented frames ties the two threads together.
 */
#include "ui/render3d/DXCore.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/Time.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/render3d/RenderDevice.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "system/window/WindowRelations.h"
#include "ui/framework/DrawContext.h"
#include "ui/render3d/DXFrameTimerThread.h"
#include "ui/render3d/DXMirrorStack.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXRenderThread.h"
#include "ui/render3d/DXTextFont.h"
#include "ui/render3d/DXTextureObject.h"
#include "ui/render3d/DXTransform.h"
#include "ui/render3d/DXVisScenes.h"

namespace {

constexpr int kErrorMargin = 4;
constexpr auto kBusyPoll = std::chrono::milliseconds(5);

SIZE ClientSize(HWND hWnd)
{
    RECT rc{};
    GetClientRect(hWnd, &rc);
    // At least one pixel each way, because a minimised window has an empty client area and a frame
    // buffer needs a size.
    return SIZE{std::max<LONG>(rc.right - rc.left, 1), std::max<LONG>(rc.bottom - rc.top, 1)};
}

} // namespace

namespace {

// Takes the place of a missing source with silence and no changes, so scenes can ask without
// testing for null; the data pointer it gives is null, though.
class CSilentVisSource final : public IDXVisSource {
public:
    int IsBeat(int /*nThreshold*/) override { return 0; }
    int HasChanged() override { return 0; }
    CWString GetText(const CWString& /*strName*/) override { return {}; }
    const uint8_t* GetData() override { return nullptr; }
};

} // namespace

CDXCore::CDXCore() : m_spOwnVisSource(std::make_unique<CSilentVisSource>()), m_pVisSource(m_spOwnVisSource.get())
{
}

CDXCore::~CDXCore()
{
    Terminate();
}

int CDXCore::Initialize(HWND hWnd)
{
    CLogScope scope(eLogGeneral, u"CDXCore::Initialize");
    scope.Log(u"Stopping previous instances");
    // A second call starts over from nothing instead of leaking the running device and scene.
    Terminate();
    m_bTearingDown = false;
    m_hWnd = hWnd;
    m_bMouseDeltaValid = false;
    if (!StartDevice()) {
        // Logged before the clean-up, which deletes the device that knows the error code.
        scope.Log(u"Failed: %s (EGL error 0x%X)", m_strLastError, m_spDevice ? m_spDevice->GetErrorCode() : 0U);
        Terminate();
        return 0;
    }
    scope.Log(u"Success");
    m_strLastError = u"success";
    // Set before SetScene, which only remembers the index while the engine is not running. That
    // way a scene chosen earlier is built here.
    m_bInitialized = true;
    SetScene(m_nScene);
    return 1;
}

bool CDXCore::StartDevice()
{
    CLogScope scope(eLogGeneral, u"CDXCore::StartDevice", true, false);
    m_spDevice = std::make_unique<CRenderDevice>();
    scope.Log(u"Opening EGL");
    // The message is set before each attempt, so a plain return on failure leaves the fitting text
    // for RenderError. Initialize replaces it on success.
    m_strLastError = u"error loading EGL -- install Mesa's EGL and OpenGL drivers (libegl-mesa0, libgl1-mesa-dri)";
    if (!m_spDevice->OpenDisplay())
        return false;
    scope.Log(u"Creating OpenGL");
    m_strLastError = u"error creating an OpenGL 4.5 compatibility context -- install Mesa's OpenGL drivers "
                     u"(libgl1-mesa-dri)";
    if (!m_spDevice->CreateContext())
        return false;
    scope.Log(u"Testing capabilities: %s, %s", CWString::FromUtf8(m_spDevice->Describe()),
              m_spDevice->IsSurfaceless() ? u"surfaceless" : u"on a pbuffer");
    m_strLastError = u"hardware not capable of windowed mode";
    m_nMaxTextureSize = m_spDevice->GetMaxTextureSize();
    if (m_nMaxTextureSize <= 0)
        return false;
    const SIZE size = ClientSize(m_hWnd);
    m_nWidth = int(size.cx);
    m_nHeight = int(size.cy);
    scope.Log(u"Getting depth stencil format");
    m_strLastError = u"error finding compatible stencil buffer format";
    if (!m_spDevice->ChooseDepthFormat())
        return false;
    // The wanted level is lowered to one the device has; this needs the open context and must come
    // before the target is made with it.
    m_nAntiAliasing = SetAntiAliasing(m_nAntiAliasing);
    scope.Log(u"Creating device");
    if (!m_spDevice->CreateTarget(m_nWidth, m_nHeight, m_nAntiAliasing)) {
        m_strLastError.Format(u"error creating the OpenGL frame buffer (0x%X)", m_spDevice->GetErrorCode());
        return false;
    }
    return true;
}

int CDXCore::Terminate()
{
    CLogScope scope(eLogGeneral, u"CDXCore::Terminate");
    scope.Log(u"Cleanup");
    // The scene and the font go while the device still exists, since their objects hold device
    // resources.
    ClearScene();
    m_spTextFont.reset();
    scope.Log(u"Release the device");
    m_spDevice.reset();
    scope.Log(u"Clearing variables");
    m_bInitialized = false;
    m_nWidth = m_nHeight = 0;
    return 1;
}

int CDXCore::SetScene(int nIndex)
{
    // An index out of range takes the nearest scene. The choice is kept even when nothing can be
    // built yet.
    m_nScene = std::clamp(nIndex, 0, kDXSceneCount - 1);
    if (!m_bInitialized)
        return 0;
    ClearScene();
    // ClearScene has just raised this flag; the new scene must not start under it.
    m_bTearingDown = false;
    m_root.Set(new CDXSceneRoot(this));
    m_bRedrawDue = true;
    m_nSceneStartTick = GetTickCount64();
    CDXTransformNode* pNode = m_root->GetTransformNode();
    pNode->GetCamera(true)->SetMode(0);
    pNode->GetLightSet(true)->Apply();
    // Overlay and mirrors join the tree before the scene's own objects, which can then find them
    // through the engine while they are built.
    auto* pOverlay = new CDXOverlay(this);
    m_overlay.Set(pOverlay);
    m_root->AddChild(pOverlay);
    pOverlay->SetPlacementProjection();
    auto* pMirrors = new CDXMirrorStack(this);
    m_mirrorStack.Set(pMirrors);
    m_root->AddChild(pMirrors);
    m_spFog = std::make_unique<CDXFog>(this);
    // The scenes of pictures tell how to show one's own; the cubes' scenes have a frame of their
    // own shape.
    m_bImageHint = m_nScene == 0 || m_nScene == 6 || m_nScene == 7;
    // ClearScene put the ratio back to 1, so the other scenes need no branch.
    if (m_nScene == 6 || m_nScene == 7)
        m_fAspect = kDXCubeAspect;
    if (m_nScene == kDXSkyScene)
        AddSky(-1.0F);
    else
        (void)BuildDXVisScene(this, m_root.Get(), m_nScene);
    // Comes last because it reads the fog made above.
    SetRenderStates();
    return 1;
}

void CDXCore::AddSky(float fSize)
{
    auto* pSky = new CDXSkySphere(this, fSize, true, false);
    m_root->AddChild(pSky);
}

int CDXCore::GetMouseDelta(float* pfDx, float* pfDy) const
{
    *pfDx = m_bMouseDeltaValid ? float(m_ptCurrentCursor.x - m_ptCursor.x) : 0.0F;
    *pfDy = m_bMouseDeltaValid ? float(m_ptCurrentCursor.y - m_ptCursor.y) : 0.0F;
    // Tells a drag that has not moved yet from no drag at all; the distances are 0 in both cases.
    return m_bMouseDeltaValid ? 1 : 0;
}

void CDXCore::TrackMouseDelta()
{
    // Until the button goes down the reference point follows the pointer, so a drag is measured
    // from where it began and does not jump.
    if (GetKeyState(VK_LBUTTON) < 0)
        m_bMouseDeltaValid = true;
    else if (!m_bMouseDeltaValid)
        GetCursorPos(&m_ptCursor);
}

CDXTextFont* CDXCore::GetTextFont()
{
    if (!m_spTextFont && m_bInitialized) {
        auto spFont = std::make_unique<CDXTextFont>(12);
        // A font that fails to set up is thrown away and not remembered, so the next call tries
        // again.
        if (!spFont->InitDeviceObjects(m_spDevice.get()) || !spFont->RestoreDeviceObjects())
            return nullptr;
        m_spTextFont = std::move(spFont);
    }
    return m_spTextFont.get();
}

uint64_t CDXCore::GetMessageLinesLeftMs() const
{
    const uint64_t nShown = GetTickCount64() - m_nSceneStartTick;
    // The difference is taken only while time is left, as the unsigned value would wrap otherwise.
    return m_astrMessageLines.empty() || nShown >= kDXMessageMs ? 0 : kDXMessageMs - nShown;
}

CWString CDXCore::GetOverlayText() const
{
    std::vector<CWString> astrLines;
    CWString strLine;
    switch (m_nStatisticsMode) {
    case 1:
        // The possible rate is 1000 divided by the time of a draw: 8 ms gives 125 fps. The floor
        // of 0.1 ms avoids a division by zero before anything was timed.
        strLine.Format(u"Frames per second: %.1f (goal of %.1f)\r\nMilliseconds per draw: %.1f (capable of %.1f fps "
                       u"at 100%%)\r\n",
                       double(m_fFramesPerSecond), double(m_fTargetFrameRate), double(m_fMsPerDraw),
                       1000.0 / double(std::max(m_fMsPerDraw, 0.1F)));
        astrLines.push_back(strLine);
        break;
    case 2:
        strLine.Format(u"Texture: %dx%d (0x%X)", m_nMaxTextureSize, m_nMaxTextureSize,
                       m_spDevice ? m_spDevice->GetTextureCaps() : 0U);
        astrLines.push_back(strLine);
        break;
    case 3:
        strLine.Format(u"Anti-aliasing: %dX\r\nAnisotropic filtering: %dX", m_spDevice ? m_spDevice->GetSamples() : 0,
                       GetAnisotropy());
        astrLines.push_back(strLine);
        break;
    default:
        break;
    }
    // Messages given to the engine take the place of the picture hint; both share the same time
    // limit from the scene's start.
    if (GetMessageLinesLeftMs() > 0) {
        astrLines.insert(astrLines.end(), m_astrMessageLines.begin(), m_astrMessageLines.end());
    } else if (m_bImageHint && m_astrImages.empty() && GetTickCount64() - m_nSceneStartTick < kDXMessageMs) {
        const CWString strPlaylist = CWString::FormatNew(Translate(u"  1) Create a playlist named %s").GetString(),
                                                         u"'3D Visualization Images'");
        astrLines.insert(astrLines.end(), {Translate(u"To display your own images:"), strPlaylist,
                                           Translate(u"  2) Add your images to the playlist"),
                                           Translate(u"  3) Stop and restart playback")});
    }
    CWString strText;
    // Line breaks go between the parts only. The text of mode 1 ends in one of its own, which
    // leaves an empty line before a message.
    for (const CWString& strPart : astrLines) {
        if (!strText.IsEmpty())
            strText += u"\r\n";
        strText += strPart;
    }
    return strText;
}

void CDXCore::DrawOverlayTextTo(HDC hdc)
{
    const CWString strText = GetOverlayText();
    if (strText.IsEmpty())
        return;
    if (CDXTextFont* pFont = GetTextFont())
        (void)pFont->DrawTextTo(hdc, 8, 8, 0xFFFFFFFF, strText);
}

void CDXCore::DrawOverlayText()
{
    // A window that paints the text itself calls DrawOverlayTextTo; drawing it here too would show
    // it twice.
    if (m_bOverlayTextByWindow)
        return;
    const CWString strText = GetOverlayText();
    if (strText.IsEmpty())
        return;
    if (CDXTextFont* pFont = GetTextFont())
        pFont->DrawText(8.0F, 8.0F, 0xFFFFFFFF, strText);
}

CWString CDXCore::ResolveImage(const CWString& strName) const
{
    return m_pVisSource ? m_pVisSource->GetText(strName) : CWString();
}

void CDXCore::WaitWhileBusy()
{
    // Threaded updates finish before what they work on goes.
    while (m_nBusy.load() > 0)
        std::this_thread::sleep_for(kBusyPoll);
}

int CDXCore::UpdateFrameTiming()
{
    // The old timer is stopped before the new one starts, so two never drive the window at once. A
    // rate of 0 or less leaves the engine without a timer.
    ReplaceFrameTimer(nullptr);
    if (m_fTargetFrameRate <= 0.0F)
        return 1;
    auto spTimer = std::make_unique<CDXFrameTimerThread>();
    spTimer->SetFrameRate(m_fTargetFrameRate);
    spTimer->SetWindow(m_hWnd);
    // The timer then depends on FramePainted to report that a frame is done. All settings are made
    // before the thread starts.
    spTimer->SetWaitForFrameDone(true);
    spTimer->SetOnDemand(m_bFramesOnDemand);
    spTimer->Start(THREAD_PRIORITY_NORMAL);
    ReplaceFrameTimer(std::move(spTimer));
    return 1;
}

void CDXCore::ReplaceFrameTimer(std::unique_ptr<CDXFrameTimerThread> spTimer)
{
    {
        // Only the swap happens under the lock; afterwards the parameter holds the old timer.
        std::lock_guard lock(m_frameTimerLock);
        std::swap(m_spFrameTimer, spTimer);
    }
    // The old one stops outside the lock: a request meanwhile finds the new one (or none).
    spTimer.reset();
}

void CDXCore::SetFramesOnDemand(bool bOnDemand)
{
    m_bFramesOnDemand = bOnDemand;
    if (m_spFrameTimer)
        m_spFrameTimer->SetOnDemand(bOnDemand);
}

void CDXCore::RequestFrame()
{
    // The lock keeps the timer from being replaced and deleted during the call. Without a timer
    // the request is simply dropped.
    std::lock_guard lock(m_frameTimerLock);
    if (m_spFrameTimer)
        m_spFrameTimer->RequestFrame();
}

int CDXCore::StopFrameTimer()
{
    WaitWhileBusy();
    ReplaceFrameTimer(nullptr);
    return 1;
}

// Order matters here: first the threads that could still use the scene stop, then the draw state
// lets go of its object, and only then do the objects leave. Calling it without a scene does no
// harm.
int CDXCore::ClearScene()
{
    m_bTearingDown = true;
    // A frame not yet read back is dropped with the thread.
    m_spRenderThread.reset();
    WaitWhileBusy();
    ReplaceFrameTimer(nullptr);
    // No EndDraw here, as the object is about to go and nothing more is drawn with its state.
    DropDrawState(false);
    if (CDXObject* pRoot = m_root.Get()) {
        // The objects release their device resources while the device and the tree are still
        // whole.
        pRoot->LostDeviceWalk();
        pRoot->RemoveAllChildren();
        m_root.Reset();
    }
    m_spFog.reset();
    m_overlay.Reset();
    m_mirrorStack.Reset();
    m_fAspect = 1.0F;
    return 1;
}

void CDXCore::SetAnisotropyLevel(int nLevel)
{
    // Anything up to 1 means off, and 16 is the most that is kept.
    m_nAnisotropy = nLevel <= 1 ? 0 : std::min(nLevel, 16);
}

int CDXCore::GetAnisotropy() const
{
    // The device filters bilinearly without mipmaps: no anisotropic filtering is in force.
    return m_spDevice && m_bInitialized ? 0 : m_nAnisotropy;
}

// Returns the level that can be had and stores nothing; callers assign the result. Without a
// device the wish comes back limited but untested.
int CDXCore::SetAntiAliasing(int nLevel)
{
    nLevel = nLevel <= 1 ? 0 : std::min(nLevel, 16);
    if (!m_spDevice || nLevel == 0)
        return nLevel;
    // Halved until the device agrees: 16 may go to 8 and then 4. A level of 6 goes to 3 and then
    // 1, which counts as off.
    while (nLevel >= 2 && !m_spDevice->SupportsSamples(nLevel))
        nLevel /= 2;
    return nLevel < 2 ? 0 : nLevel;
}

void CDXCore::ApplyDeviceSettings()
{
    m_nAntiAliasing = SetAntiAliasing(m_nAntiAliasing);
    // Resizing to the same size remakes the frame buffer, which is how a new level takes effect.
    if (m_bInitialized)
        Resize(m_nWidth, m_nHeight);
}

int CDXCore::Resize(int nWidth, int nHeight)
{
    // A size of 0 comes from a minimised window and leaves the old buffers alone; -1 keeps that
    // measure as it is.
    if (!m_bInitialized || nWidth == 0 || nHeight == 0)
        return 0;
    m_bRedrawDue = true;
    const int nNewWidth = nWidth == -1 ? m_nWidth : nWidth;
    const int nNewHeight = nHeight == -1 ? m_nHeight : nHeight;
    CDXObject* pRoot = m_root.Get();
    if (pRoot)
        pRoot->LostDeviceWalk();
    // The frames' buffers are made anew.
    WaitForPresent();
    if (!m_spDevice->CreateTarget(nNewWidth, nNewHeight, m_nAntiAliasing))
        return 0;
    m_nWidth = nNewWidth;
    m_nHeight = nNewHeight;
    // The camera takes the new aspect ratio, the light set its lights back.
    if (pRoot)
        pRoot->ResetDeviceWalk();
    SetRenderStates();
    return 1;
}

int CDXCore::CheckDevice()
{
    // An OpenGL frame buffer is not lost as a Direct3D device is.
    return m_bInitialized && m_spDevice && m_spDevice->GetWidth() > 0 ? 1 : 0;
}

void CDXCore::SetRenderStates()
{
    SRenderStates states;
    states.bMultisample = m_nAntiAliasing >= 1;
    states.bFog = m_spFog && m_spFog->IsEnabled();
    // The fog object is missing until a scene exists, so an end of 1 stands in while fog is off.
    states.fFogEnd = m_spFog ? m_spFog->GetEnd() : 1.0F;
    m_spDevice->SetRenderStates(states);
}

void CDXCore::CountFrame()
{
    // The oldest tick drops out at the front and the newest joins at the back.
    std::move(m_adwFrameTicks.begin() + 1, m_adwFrameTicks.end(), m_adwFrameTicks.begin());
    m_adwFrameTicks.back() = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps.
    const DWORD dwSpan = m_adwFrameTicks.back() - m_adwFrameTicks.front();
    // Reckoned for ten frames: a span of 200 ms gives 10000 / 200 = 50 fps. A span of 0 gives 0
    // instead of a division by zero.
    m_fFramesPerSecond = dwSpan != 0 ? 10000.0F / float(dwSpan) : 0.0F;
}

int CDXCore::Render()
{
    if (!m_bInitialized)
        return 0;
    if (!CheckDevice()) {
        m_strLastError = u"device lost";
        return 0;
    }
    m_drawTime.Restart();
    m_bDrawTimePending = false;
    DropDrawState(false);
    // The time is scaled by the speed and then capped, so that a long pause does not make the
    // scene leap.
    m_fLastElapsedMs = std::min(float(m_frameStopwatch.ElapsedMs(true)) * m_fSpeed, kDXMaxElapsedMs);
    CountFrame();
    POINT ptCursor{};
    // Read once, so that everything in this frame sees the same pointer position.
    GetCursorPos(&ptCursor);
    m_ptCurrentCursor = ptCursor;
    // What the engine's own scene did in this update, apart from the window's other scenes.
    const bool bMovedBefore = std::exchange(m_bSceneMoving, false);
    if (CDXObject* pRoot = m_root.Get()) {
        // Expired objects go before the update, which then walks only those that stay.
        pRoot->RemoveExpired();
        pRoot->Update(m_fLastElapsedMs);
    }
    const bool bSceneMoved = m_bSceneMoving;
    m_bSceneMoving = bSceneMoved || bMovedBefore;
    m_bDrewFrame = false;
    if (m_bFrameCovered || !IsWindowContentVisible(m_hWnd)) {
        // A window that covers the frame draws it all itself; the next frame seen is drawn anew.
        m_bDrawTimePending = m_bFrameCovered && m_bFramePaintedByWindow;
        m_bRedrawDue = true;
        return 1;
    }
    // A still scene keeps the frame it showed; the frame timer may go on at once.
    if (!m_bRedrawDue.exchange(false) && !bSceneMoved && m_bFramesOnDemand) {
        // When the window paints the frame, the report is left to the window, since the timer
        // should wait for that paint.
        if (!m_bFramePaintedByWindow)
            FramePainted();
        return 1;
    }
    m_bDrewFrame = true;
    SetRenderStates();
    m_spDevice->BeginFrame(0xFF000000, 1.0F);
    // The pair of -1 marks a pointer not seen yet; starting at the present position avoids a huge
    // first movement.
    if (m_ptCursor.x == -1 && m_ptCursor.y == -1)
        m_ptCursor = ptCursor;
    m_bMouseDeltaValid = false;
    // Each pass walks the whole tree, so everything in one pass is drawn before the next begins.
    if (CDXObject* pRoot = m_root.Get())
        for (int nPass = 0; nPass < kDXPassCount; ++nPass)
            pRoot->Render(nPass);
    DrawOverlayText();
    // The last object's state is ended while its frame is still open, before the buffer is handed
    // on.
    DropDrawState(true);
    PresentFrame();
    // This frame's position becomes the point the next movement is measured from.
    m_ptCursor = ptCursor;
    m_bMouseDeltaValid = false;
    m_bDrawTimePending = true;
    if (!m_bFramePaintedByWindow)
        FramePainted();
    return 1;
}

void CDXCore::NoteDrawTime()
{
    // Taking the flag makes sure a frame is counted once, even if its paint is reported again.
    if (!std::exchange(m_bDrawTimePending, false))
        return;
    // The device draws after the calls that ask it to: the render thread times each frame to
    // its last pixel, and the newest it timed may have taken longer than the calls of this one.
    // A window that paints over the frame has drawn it when its paint is done.
    double dMs = m_drawTime.ElapsedMs();
    {
        std::lock_guard lock(m_frameStore.lock);
        // A changed count means a newly timed frame; without the test an old slow one would be
        // counted over and over.
        if (m_frameStore.nTimed != m_nTimedFramesSeen) {
            m_nTimedFramesSeen = m_frameStore.nTimed;
            dMs = std::max(dMs, m_frameStore.dDrawMs);
        }
    }
    // A running average that moves a tenth of the way: at 10 ms, a frame of 20 ms brings it to 11.
    m_fMsPerDraw += (float(dMs) - m_fMsPerDraw) / 10.0F;
}

void CDXCore::FramePainted()
{
    NoteDrawTime();
    if (m_spFrameTimer)
        m_spFrameTimer->FrameDone();
}

void CDXCore::PresentFrame()
{
    // The thread is made on the first frame after ClearScene dropped it. A failure is remembered,
    // so it is not tried and logged again at each frame.
    if (!m_spRenderThread && m_bRenderThreadPossible) {
        if (std::unique_ptr<CRenderReadBackContext> spContext = m_spDevice->CreateReadBackContext()) {
            m_spRenderThread = std::make_unique<CDXRenderThread>(std::move(spContext), &m_frameStore);
        } else {
            m_bRenderThreadPossible = false;
            LogLine(eLogGeneral, u"CDXCore::Render", u"no render thread: frames are read back on the drawing thread");
        }
    }
    if (m_spRenderThread) {
        // Two buffers take finished frames in turn: this one's was freed when the frame
        // before was handed over, and that one must be read back before this one is.
        SRenderFrame frame = m_spDevice->EndFrame();
        frame.nStartCount = m_drawTime.m_nStartCount;
        // Also keeps at most one frame on its way, so the drawing thread cannot run ahead of the
        // read-back.
        WaitForPresent();
        if (frame.pFence)
            m_spRenderThread->Present(frame);
        return;
    }
    std::lock_guard lock(m_frameStore.lock);
    m_frameStore.nWidth = m_spDevice->GetWidth();
    m_frameStore.nHeight = m_spDevice->GetHeight();
    m_frameStore.anPixels.resize(size_t(m_frameStore.nWidth) * size_t(m_frameStore.nHeight));
    m_spDevice->ReadBack(m_frameStore.anPixels.data());
    ++m_frameStore.nSubmitted;
    // Submitted and presented stay equal on this path, so WaitForPresent returns at once.
    m_frameStore.nPresented = m_frameStore.nSubmitted;
}

void CDXCore::WaitForPresent()
{
    std::unique_lock lock(m_frameStore.lock);
    // The condition is tested under the lock and again after each wake-up, so an early or stray
    // signal does no harm. With nothing submitted it does not wait.
    m_frameStore.presented.wait(lock, [this] { return m_frameStore.nPresented >= m_frameStore.nSubmitted; });
}

uint64_t CDXCore::GetPresentedFrameCount()
{
    std::lock_guard lock(m_frameStore.lock);
    return m_frameStore.nPresented;
}

bool CDXCore::CopyFrameTo(HDC hdc, int x, int y)
{
    // Waits for the newest frame. CopyPresentedFrameTo skips this and may show the frame before,
    // without holding up the caller for the read-back.
    WaitForPresent();
    return CopyStoredFrameTo(hdc, x, y);
}

bool CDXCore::CopyPresentedFrameTo(HDC hdc, int x, int y)
{
    return CopyStoredFrameTo(hdc, x, y);
}

bool CDXCore::CopyStoredFrameTo(HDC hdc, int x, int y)
{
    // Held until the copy is done, so that the render thread cannot change the size or the pixels
    // halfway.
    std::lock_guard lock(m_frameStore.lock);
    // Before the first frame there is nothing to show, and the caller learns so.
    if (m_frameStore.anPixels.empty())
        return false;
    // A new window-sized picture each frame would cost more than the copies.
    if (!m_spShownFrame || m_spShownFrame->GetWidth() != m_frameStore.nWidth ||
        m_spShownFrame->GetHeight() != m_frameStore.nHeight) {
        m_spShownFrame = std::make_unique<VXPaintImage>();
        if (!m_spShownFrame->SetSize(m_frameStore.nWidth, m_frameStore.nHeight)) {
            m_spShownFrame.reset();
            return false;
        }
    }
    // GDI calls still pending may read the picture, so they finish before it is overwritten.
    GdiFlush();
    std::copy(m_frameStore.anPixels.begin(), m_frameStore.anPixels.end(), m_spShownFrame->GetBits());
    return m_spShownFrame->CopyRectTo(hdc, VXRect(0, 0, m_frameStore.nWidth, m_frameStore.nHeight), x, y);
}

int CDXCore::RenderError(HDC hdc)
{
    const CWString strMessage = m_bInitialized ? u"Error drawing using OpenGL" : u"Error starting the OpenGL engine";
    CWString strText;
    strText.Format(u"%s\r\n(%s)", strMessage, m_strLastError);
    const SIZE size = ClientSize(m_hWnd);
    VXDrawContext dc;
    if (!dc.Prepare(int(size.cx), int(size.cy)))
        return 1;
    HFONT hFont = nullptr;
    // Without a scaled font the text is drawn in whatever font the DC has.
    if (std::unique_ptr<CVXFont> spFont = CreateScaledFont(100, 200)) {
        const FontDesc desc = spFont->GetDesc();
        LOGFONTW logFont{};
        logFont.lfHeight = desc.m_nHeight;
        logFont.lfWeight = desc.m_nWeight;
        // One place is left free, so the zeroed structure ends even a cut name properly.
        std::copy_n(desc.m_strFace.begin(), std::min<size_t>(desc.m_strFace.size(), LF_FACESIZE - 1),
                    logFont.lfFaceName);
        hFont = CreateFontIndirectW(&logFont);
    }
    HGDIOBJ hOld = hFont ? SelectObject(dc.GetDC(), hFont) : nullptr;
    SetTextColor(dc.GetDC(), RGB(255, 255, 255));
    SetBkMode(dc.GetDC(), TRANSPARENT);
    RECT rcText{kErrorMargin, kErrorMargin, size.cx - kErrorMargin, size.cy - kErrorMargin};
    DrawTextW(dc.GetDC(), strText.GetString(), int(strText.GetLength()), &rcText, DT_WORDBREAK);
    if (hFont) {
        // The font can be deleted only once it is out of the DC.
        SelectObject(dc.GetDC(), hOld);
        DeleteObject(hFont);
    }
    dc.CopyToDC(hdc, VXRect(0, 0, int(size.cx), int(size.cy)));
    return 1;
}

// Lets neighbouring objects with the same needs share one setup: BeginDraw runs only when kind or
// key changes. Kind 0 takes no part and leaves the current state alone, while kind 1 begins anew
// each time, even with an equal key.
int CDXCore::SelectDrawState(CDXObject* pObject, int nKey)
{
    const int nKind = pObject->GetDrawStateKind();
    if (nKind == 0)
        return 1;
    if (nKind == m_nDrawStateKind && nKey == m_nDrawStateKey && nKind != 1)
        return 1;
    m_nDrawStateKind = nKind;
    m_nDrawStateKey = nKey;
    // The former object ends its state before the new one begins, so that it cannot undo the new
    // setup.
    if (m_drawState.Get())
        m_drawState->EndDraw();
    m_drawState.Set(pObject);
    pObject->BeginDraw();
    return 1;
}

void CDXCore::DropDrawState(bool bEnd)
{
    if (bEnd && m_drawState.Get())
        m_drawState->EndDraw();
    m_drawState.Reset();
    // With -1 as the kind, the next object does not pass for the current one and sets its state up
    // afresh.
    m_nDrawStateKind = -1;
    m_nDrawStateKey = 0;
}

void CDXCore::SetBlending(bool bAdditive)
{
    m_spDevice->SetBlending(bAdditive);
}

CDXCamera* CDXCore::GetCamera() const
{
    return m_root.Get() ? m_root->GetTransformNode()->GetCamera(true) : nullptr;
}

CDXOverlay* CDXCore::GetOverlay() const
{
    // The cast holds because SetScene is what fills this reference, with an overlay; without a
    // scene the result is null.
    return static_cast<CDXOverlay*>(m_overlay.Get());
}

CDXMirrorStack* CDXCore::GetMirrorStack() const
{
    return static_cast<CDXMirrorStack*>(m_mirrorStack.Get());
}

void CDXCore::SetVisSource(IDXVisSource* pSource)
{
    // Null brings back the silent source. The engine does not own a source given here, so it must
    // stay alive while it is set.
    m_pVisSource = pSource ? pSource : m_spOwnVisSource.get();
}

float CDXCore::GetAspectRatio() const
{
    // A frame of 1600 by 900 gives 1.78 times the scene's own factor. The floor of 1 covers the
    // height of 0 before a device exists.
    return m_fAspect * float(m_nWidth) / float(std::max(m_nHeight, 1));
}

int CDXCore::CycleStatistics()
{
    // Goes from 0 (nothing shown) through 1, 2 and 3 and back to 0, matching the cases in
    // GetOverlayText.
    m_nStatisticsMode = (m_nStatisticsMode + 1) % 4;
    return m_nStatisticsMode;
}

void CDXCore::ResetStatistics()
{
    m_fFramesPerSecond = 0.0F;
    m_adwFrameTicks = {};
    m_fMsPerDraw = 0.0F;
}
