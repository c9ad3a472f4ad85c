#pragma once
// The backend seam: what the window system needs from the display it runs on. The
// headless backend (the default, used by tests) is an in-memory desktop whose monitor
// list tests set; the SDL backend comes with the drawing layer and implements the same
// interface. Paint surfaces are the backend's too: until the drawing layer exists the
// headless backend hands out opaque placeholder HDCs, so the paint cycle runs with an
// empty surface.
// Thread: any; implementations guard their own state. The window manager never calls
// the backend while holding CWaitLock.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/WinTypes.h"

struct SMonitorDesc {
    RECT rcMonitor;
    RECT rcWork;
    bool bPrimary;
};

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // The monitors in the desktop's order, the primary one first; never empty.
    virtual std::vector<SMonitorDesc> GetMonitors() = 0;

    // A device context for painting rcPaint (client coordinates) of the window.
    virtual HDC BeginPaintSurface(HWND hWnd, const RECT& rcPaint) = 0;
    virtual void EndPaintSurface(HWND hWnd, HDC hdc) = 0;

    // A top-level window was created, moved, resized, shown, hidden or destroyed.
    virtual void OnTopLevelChanged(HWND hWnd) { (void)hWnd; }
};

class CHeadlessBackend final : public IWindowBackend {
public:
    CHeadlessBackend();

    // Tests set the desktop's monitors (primary first); an empty list is refused.
    bool SetMonitors(std::vector<SMonitorDesc> aMonitors);

    std::vector<SMonitorDesc> GetMonitors() override;
    HDC BeginPaintSurface(HWND hWnd, const RECT& rcPaint) override;
    void EndPaintSurface(HWND hWnd, HDC hdc) override;

private:
    std::mutex m_lock;
    std::vector<SMonitorDesc> m_aMonitors;
};
