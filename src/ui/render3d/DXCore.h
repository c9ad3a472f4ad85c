#pragma once
// CDXCore: the 3D engine of one drawing window. It starts the drawing device (an OpenGL
// context of Mesa through EGL, drawing into a frame buffer; platform/render3d) in steps that
// each leave their own error text, holds the scene index and the frame statistics, and makes
// one frame per Render: the elapsed time (scaled by the speed factor, at most 500 ms), the
// frame rate over the last ten frames, the standing states and the clear; the finished frame
// goes to the render thread, which reads it back while the next one is drawn, and the window
// copies it to the screen (CopyFrameTo waits for it, CopyPresentedFrameTo does not).
// RenderError paints the error.
// Thread: the owner window's thread (the UI thread), where the device's context is current;
// the busy counter and the tearing-down flag from any thread.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Stopwatch.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/render3d/DXObject.h"
#include "ui/render3d/DXRenderThread.h"

class CDXCamera;
class CDXFog;
class CDXFrameTimerThread;
class CDXMirrorStack;
class CDXOverlay;
class CDXRenderThread;
class CDXTextFont;
class CRenderDevice;
class VXPaintImage;

// What the scenes read of the music. The engine's own source answers no beat, no change, an
// empty text and no data.
class IDXVisSource {
public:
    virtual ~IDXVisSource() = default;
    virtual int IsBeat(int nThreshold) = 0;
    // The playing file (and so its image and tags) changed.
    virtual int HasChanged() = 0;
    virtual CWString GetText(const CWString& strName) = 0;
    // The waveforms at 0 and 1024, the spectra at 2048 and 2560; null without data.
    virtual const uint8_t* GetData() = 0;
};

inline constexpr int kDXSceneCount = 15;
inline constexpr int kDXBackgroundScene = 14;
// The scene of the sky alone.
inline constexpr int kDXSkyScene = 13;
inline constexpr float kDXMaxElapsedMs = 500.0F;
// How long a scene shows its message lines.
inline constexpr uint64_t kDXMessageMs = 10000;
// The width to height the picture cubes' scenes give their frame.
inline constexpr float kDXCubeAspect = 0.5625F;

class CDXCore {
public:
    CDXCore();
    virtual ~CDXCore();
    CDXCore(const CDXCore&) = delete;
    CDXCore& operator=(const CDXCore&) = delete;

    // 1, or 0 with the failing step's error text.
    int Initialize(HWND hWnd);
    int Terminate();
    // Clamps to 0..14 and stores the index; 0 before Initialize, which builds the stored scene.
    int SetScene(int nIndex);
    int ClearScene();
    // One frame; 0 when not initialised or the device cannot draw ("device lost").
    int Render();
    // A window that draws more over each frame tells the frame timer itself when its paint is
    // done (FramePainted), so that the next frame waits for the whole paint: otherwise a slow
    // paint is followed at once by the next, and the UI thread's timers never run. Its frames'
    // drawing time runs to the end of its paint.
    void SetFramePaintedByWindow(bool bByWindow) { m_bFramePaintedByWindow = bByWindow; }
    void FramePainted();
    // A window that covers the whole frame with an opaque picture of its own: Render then moves
    // the scene on as usual but neither draws nor reads back a frame no one would see.
    void SetFrameCovered(bool bCovered) { m_bFrameCovered = bCovered; }
    // "Error starting the OpenGL engine" or "Error drawing using OpenGL", with the last error,
    // in white on the client area less 4 pixels a side.
    int RenderError(HDC hdc);
    // A new frame-buffer size; -1 keeps a dimension; 0 for a zero size or before Initialize.
    int Resize(int nWidth, int nHeight);
    // The highest multisample count the device has that is not above the level (0 for none).
    int SetAntiAliasing(int nLevel);
    void ApplyDeviceSettings();
    int CheckDevice();
    // (Re)starts the frame timer at the target frame rate (none at 0), waiting for each frame.
    int UpdateFrameTiming();
    // Waits until no threaded update runs, then ends the frame timer.
    int StopFrameTimer();
    // A window that draws only what changed: the frame timer runs a frame only when asked
    // (RequestFrame), and the scene's walks tell whether anything in it still moves.
    void SetFramesOnDemand(bool bOnDemand);
    // From any thread.
    void RequestFrame();
    // Something in a scene of this engine moved, or will change by time alone (a lifetime, a
    // picture being made), in the walk just done.
    void NoteSceneMoving() { m_bSceneMoving = true; }
    // Whether anything was noted since the last call, which clears the note.
    bool TakeSceneMoving() { return std::exchange(m_bSceneMoving, false); }
    // The scene looks different without moving (an object came or went, a texture took a new
    // picture); from any thread. On demand, Render draws a frame only after a move or a change,
    // and the last frame drawn stands otherwise.
    // A change also asks the frame timer for that frame.
    void NoteSceneChanged()
    {
        if (!m_bRedrawDue.exchange(true) && m_bFramesOnDemand)
            RequestFrame();
    }
    // Whether the last Render drew a frame (false when it let the last one stand, or drew none).
    bool DrewLastFrame() const { return m_bDrewFrame; }
    // Consecutive objects of one draw-state kind (2 and above) and key share one BeginDraw;
    // kind 1 begins anew for each object, kind 0 has none.
    int SelectDrawState(CDXObject* pObject, int nKey);
    void SetBlending(bool bAdditive);
    // The scene's root; null before a scene is built.
    CDXObject* GetRoot() const { return m_root.Get(); }
    // The camera of the root's transform node; null without a root.
    CDXCamera* GetCamera() const;
    // Null without a scene.
    CDXFog* GetFog() const { return m_spFog.get(); }
    CDXOverlay* GetOverlay() const;
    // The transform nodes the drawing walk is inside; null without a scene.
    CDXMirrorStack* GetMirrorStack() const;
    // Null gives back the engine's own source.
    void SetVisSource(IDXVisSource* pSource);
    IDXVisSource* GetVisSource() const { return m_pVisSource; }
    // How far the cursor moved since the last frame while the left button drags; 0 and no move
    // otherwise.
    int GetMouseDelta(float* pfDx, float* pfDy) const;
    // The window's mouse move: a pressed left button makes the delta count; until it does, the
    // delta's start follows the cursor.
    void TrackMouseDelta();
    // Made on first use at size 12; null before Initialize or when its atlas cannot be made.
    CDXTextFont* GetTextFont();
    // Lines drawn at the top left during a scene's first ten seconds.
    void SetMessageLines(std::vector<CWString> astrLines) { m_astrMessageLines = std::move(astrLines); }
    // The statistics of the mode and the message lines, as a frame draws them ("" for none).
    CWString GetOverlayText() const;
    // How long the message lines still show; 0 once they have gone (or for none).
    uint64_t GetMessageLinesLeftMs() const;
    // A window that draws layers of its own over the frame draws that text itself, over them
    // (DrawOverlayTextTo); the frame then leaves it out.
    void SetOverlayTextByWindow(bool bByWindow) { m_bOverlayTextByWindow = bByWindow; }
    void DrawOverlayTextTo(HDC hdc);
    // The visualisation source's answer for the name; empty without a source.
    CWString ResolveImage(const CWString& strName) const;
    // The size textures made from images are scaled from (512 x 512 unless set).
    SIZE GetDefaultTextureSize() const { return m_sizeDefaultTexture; }
    void SetDefaultTextureSize(int nWidth, int nHeight) { m_sizeDefaultTexture = SIZE{nWidth, nHeight}; }
    // The device's largest texture side; 0 before Initialize.
    int GetMaxTextureSize() const { return m_nMaxTextureSize; }
    // The pictures the texture objects show in turn, and the index of the last one shown.
    std::vector<CWString>& GetImageList() { return m_astrImages; }
    int& NextImageIndex() { return m_nNextImage; }
    // The last frame drawn at (x, y) of the DC, once the render thread has read it back.
    bool CopyFrameTo(HDC hdc, int x, int y);
    // The last frame the render thread has read back, without waiting for a newer one; false
    // while none has been.
    bool CopyPresentedFrameTo(HDC hdc, int x, int y);
    // Waits until the render thread has read back every frame handed to it.
    void WaitForPresent();
    // How many frames were read back since the engine started.
    uint64_t GetPresentedFrameCount();

    float GetAspectRatio() const;
    int CycleStatistics();
    void ResetStatistics();

    bool IsInitialized() const { return m_bInitialized; }
    bool IsTearingDown() const { return m_bTearingDown.load(); }
    HWND GetWindow() const { return m_hWnd; }
    CRenderDevice* GetDevice() const { return m_spDevice.get(); }
    const CWString& GetLastErrorText() const { return m_strLastError; }
    int GetSceneIndex() const { return m_nScene; }
    int GetAntiAliasing() const { return m_nAntiAliasing; }
    void SetAntiAliasingLevel(int nLevel) { m_nAntiAliasing = nLevel; }
    // The anisotropic filtering level asked for (1 or less is 0, above 16 is 16).
    void SetAnisotropyLevel(int nLevel);
    // The level in force once the device runs (none: it filters bilinearly), else the one
    // asked for.
    int GetAnisotropy() const;
    float GetFramesPerSecond() const { return m_fFramesPerSecond; }
    float GetMsPerDraw() const { return m_fMsPerDraw; }
    // The time the last frame moved the scene by.
    float GetLastElapsedMs() const { return m_fLastElapsedMs; }
    void SetSpeedFactor(float fSpeed) { m_fSpeed = fSpeed; }
    float GetSpeedFactor() const { return m_fSpeed; }
    float GetTargetFrameRate() const { return m_fTargetFrameRate; }
    void SetTargetFrameRate(float fRate) { m_fTargetFrameRate = fRate; }
    CDXFrameTimerThread* GetFrameTimer() const { return m_spFrameTimer.get(); }
    int GetStatisticsMode() const { return m_nStatisticsMode; }
    // Threaded updates count themselves here; ClearScene waits for none.
    std::atomic<int>& BusyCounter() { return m_nBusy; }

private:
    bool StartDevice();
    // The frame timer swapped under its lock; the one it replaces stops.
    void ReplaceFrameTimer(std::unique_ptr<CDXFrameTimerThread> spTimer);
    // A sky box of the size (negative: the default) with the source's image, on the root.
    void AddSky(float fSize);
    void SetRenderStates();
    // Frames per second over the tick history; 0 while it spans no time.
    void CountFrame();
    void WaitWhileBusy();
    void DropDrawState(bool bEnd);
    void DrawOverlayText();
    // Hands the finished frame to the render thread (made on the first), or reads it back here
    // when no thread can be had.
    void PresentFrame();
    bool CopyStoredFrameTo(HDC hdc, int x, int y);
    // Folds the frame's drawing time into the milliseconds per draw, once per frame drawn.
    void NoteDrawTime();

    std::unique_ptr<CRenderDevice> m_spDevice;
    HWND m_hWnd = nullptr;
    bool m_bInitialized = false;
    std::atomic<bool> m_bTearingDown{false};
    CWString m_strLastError = u"unknown DirectX or hardware failure";
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nScene = 0;
    int m_nAntiAliasing = 16;
    int m_nAnisotropy = 16;
    std::unique_ptr<CDXFog> m_spFog;
    CDXObjectRef m_overlay;
    CDXObjectRef m_mirrorStack;
    std::unique_ptr<IDXVisSource> m_spOwnVisSource;
    IDXVisSource* m_pVisSource = nullptr;
    float m_fSpeed = 1.0F;
    float m_fTargetFrameRate = 60.0F;
    std::unique_ptr<CDXFrameTimerThread> m_spFrameTimer;
    // Guards the pointer for RequestFrame from other threads; set and used on the owner's thread.
    std::mutex m_frameTimerLock;
    bool m_bFramePaintedByWindow = false;
    std::atomic<bool> m_bFramesOnDemand{false};
    bool m_bSceneMoving = false;
    std::atomic<bool> m_bRedrawDue{true};
    bool m_bDrewFrame = false;
    bool m_bFrameCovered = false;
    bool m_bOverlayTextByWindow = false;
    int m_nStatisticsMode = 0;
    float m_fFramesPerSecond = 0.0F;
    std::array<DWORD, 10> m_adwFrameTicks{};
    float m_fMsPerDraw = 0.0F;
    // Runs from the start of the frame being drawn.
    CStopwatch m_drawTime;
    bool m_bDrawTimePending = false;
    uint64_t m_nTimedFramesSeen = 0;
    float m_fLastElapsedMs = 0.0F;
    CStopwatch m_frameStopwatch;
    float m_fAspect = 1.0F;
    // Scenes of pictures show how to give them one's own, while the image list is empty.
    bool m_bImageHint = false;
    // The cursor at the previous frame and at this one; the delta counts while a drag runs.
    POINT m_ptCursor{-1, -1};
    POINT m_ptCurrentCursor{-1, -1};
    bool m_bMouseDeltaValid = false;
    std::atomic<int> m_nBusy{0};
    SIZE m_sizeDefaultTexture{512, 512};
    int m_nMaxTextureSize = 0;
    std::vector<CWString> m_astrImages;
    std::unique_ptr<CDXTextFont> m_spTextFont;
    std::vector<CWString> m_astrMessageLines;
    uint64_t m_nSceneStartTick = 0;
    int m_nNextImage = -1;
    CDXObjectRef m_root;
    CDXObjectRef m_drawState;
    int m_nDrawStateKind = -1;
    int m_nDrawStateKey = 0;
    // The frames read back; its lock is the present lock, which orders reading and showing.
    SDXFrameStore m_frameStore;
    // The stored frame as a picture to copy from, kept while its size holds (UI thread).
    std::unique_ptr<VXPaintImage> m_spShownFrame;
    std::unique_ptr<CDXRenderThread> m_spRenderThread;
    // False once a read-back context could not be made: frames are then read back here.
    bool m_bRenderThreadPossible = true;
};
