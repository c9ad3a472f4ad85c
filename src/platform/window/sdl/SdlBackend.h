#pragma once
// CSdlBackend: the window system on a real display through SDL2.
//
// One display thread owns SDL: it starts it, makes an SDL window for each visible
// top-level window, copies the compositor's pixels to it, and turns SDL events into our
// input. Windows with a caption are framed by the desktop (the SDL window is the client
// area at its place on screen); others are borderless and show their whole window
// rectangle, drawing their own frame. Layered windows get their constant alpha as the
// window's opacity; window regions, colour keys and per-pixel alpha are not applied on
// the real display (such windows show rectangular and opaque there).
// Anything that changes our windows (input, the user moving a frame, focus) is posted
// to the UI thread (PostToUiThread) and done there, so the display thread never waits
// for the UI thread. Characters: keys make them through
// TranslateMessage for printable ASCII; SDL text input brings the others (accents, input
// methods), so nothing is typed twice.
// Thread: made and destroyed on the UI thread (making it attaches the calling thread as
// the UI thread); the IWindowBackend calls from any thread.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "platform/window/Backend.h"

class CSdlDisplay;

class CSdlBackend final : public IWindowBackend {
public:
    ~CSdlBackend() override;

    std::vector<SMonitorDesc> GetMonitors() override;
    void OnTopLevelChanged(HWND hWnd) override;
    void OnSurfaceChanged(HWND hWnd, const RECT& rcDirty) override;
    // Marshalled to the display thread, which shows the desktop's cursor of that shape.
    void SetCursorShape(ECursorShape eShape) override;
    void SetCursorImage(std::shared_ptr<const SCursorImage> spImage) override;
    // Marshalled to the display thread; false when it does not answer within 500 ms.
    bool SetDesktopClipboardText(const CWString& strText) override;
    bool GetDesktopClipboardText(CWString& strText) override;
    std::vector<SDisplayModeDesc> GetDisplayModes(int nMonitor) override;
    bool GetCurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode) override;
    bool SetDisplayMode(int nMonitor, const SDisplayModeDesc& mode) override;
    bool InhibitScreenSaver(bool bInhibit) override;
    void RingBell() override;
    void SetWindowAttention(HWND hWnd, bool bAttention) override;

    // The SDL window id showing a top-level window, 0 for none (for tests that push SDL
    // events).
    uint32_t SdlWindowId(HWND hWnd) const;
    // The shape the display thread shows now (for tests).
    ECursorShape ShownCursorShape() const;
    // Has the display thread look at SDL's queue now (for tests that push SDL events): on X11
    // it sleeps on the X server's socket, which a pushed event does not reach.
    void WakeDisplay();

private:
    friend std::unique_ptr<IWindowBackend> CreateSdlBackend(CWString& strError);

    // With no session bus, says so in the environment, so that SDL's D-Bus calls never autolaunch
    // one. The program calls it before any thread exists; CreateSdlBackend calls it too.
    void KeepDBusFromAutolaunching();
    explicit CSdlBackend(std::unique_ptr<CSdlDisplay> spDisplay);

    std::unique_ptr<CSdlDisplay> m_spDisplay;
};

// Loads SDL (SdlHandles.h) and starts it on a new display thread; null with the reason when
// the library is missing or no display can be opened. The caller installs it (CWindowManager::InstallBackend) on its UI
// thread.
std::unique_ptr<IWindowBackend> CreateSdlBackend(CWString& strError);

// With no session bus, says so in the environment, so that SDL's D-Bus calls never autolaunch
// one. The program calls it before any thread exists; CreateSdlBackend calls it too.
void KeepDBusFromAutolaunching();
