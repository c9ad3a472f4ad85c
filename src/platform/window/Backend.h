#pragma once
// The backend seam: what the window system needs from the display it runs on. The
// headless backend (the default, used by tests) is an in-memory desktop whose monitor
// list tests set; the SDL backend (platform/window/sdl) shows each top-level window as an
// SDL window. Pixels are not the backend's: every top-level window has a surface in the
// compositor (Compositor.h), which paints and composites the same way under both; the
// backend is told when a window or its pixels changed and presents them as it can.
// Thread: any; implementations guard their own state. The window manager never calls
// the backend while holding CWaitLock.

#include <memory>
#include <mutex>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/window/Cursor.h"

struct SCursorImage;

struct SMonitorDesc {
    RECT rcMonitor;
    RECT rcWork;
    bool bPrimary;
};

// A display mode of a monitor.
struct SDisplayModeDesc {
    int nWidth = 0;
    int nHeight = 0;
    int nBitsPerPixel = 0;
    int nRefreshRate = 0;

    bool operator==(const SDisplayModeDesc&) const = default;
};

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // The monitors in the desktop's order, the primary one first; never empty.
    virtual std::vector<SMonitorDesc> GetMonitors() = 0;

    // A top-level window was created, moved, resized, shown, hidden, restacked, reshaped
    // (window region, layered attributes) or destroyed.
    virtual void OnTopLevelChanged(HWND hWnd) { (void)hWnd; }
    // Pixels of a top-level window's surface changed; rcDirty in window coordinates
    // (relative to the window rectangle's top left).
    virtual void OnSurfaceChanged(HWND hWnd, const RECT& rcDirty) { (void)hWnd, (void)rcDirty; }

    // The pointer's cursor changed (SetCursor): the backend shows that shape over its windows.
    virtual void SetCursorShape(ECursorShape eShape) { (void)eShape; }
    // Before SetCursorShape(Custom): the pixels and hot spot of the program's own cursor.
    virtual void SetCursorImage(std::shared_ptr<const SCursorImage> spImage) { (void)spImage; }

    // The desktop's clipboard text, which the clipboard's text formats go through. A
    // backend without a desktop clipboard answers false and the clipboard stays within
    // the process.
    virtual bool SetDesktopClipboardText(const CWString& strText)
    {
        (void)strText;
        return false;
    }
    virtual bool GetDesktopClipboardText(CWString& strText)
    {
        (void)strText;
        return false;
    }

    // The modes of a monitor (by its index in GetMonitors), the current one, and a change of
    // mode. A desktop that cannot change modes (Wayland's) answers false to a change.
    virtual std::vector<SDisplayModeDesc> GetDisplayModes(int nMonitor)
    {
        (void)nMonitor;
        return {};
    }
    virtual bool GetCurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode)
    {
        (void)nMonitor, (void)mode;
        return false;
    }
    virtual bool SetDisplayMode(int nMonitor, const SDisplayModeDesc& mode)
    {
        (void)nMonitor, (void)mode;
        return false;
    }
    // Holds the desktop's screen saver off (an inhibit that ends with the process) or lets it
    // run again; false when the desktop has none to hold.
    virtual bool InhibitScreenSaver(bool bInhibit)
    {
        (void)bInhibit;
        return false;
    }
    // The desktop's bell, for a refused input; nothing where the desktop has none.
    virtual void RingBell() {}
    // Marks a shown top-level window as asking for the user's attention (its taskbar entry and
    // frame stand out), or not.
    virtual void SetWindowAttention(HWND hWnd, bool bAttention) { (void)hWnd, (void)bAttention; }
};

class CHeadlessBackend final : public IWindowBackend {
public:
    CHeadlessBackend();

    // Tests set the desktop's monitors (primary first); an empty list is refused.
    bool SetMonitors(std::vector<SMonitorDesc> aMonitors);

    std::vector<SMonitorDesc> GetMonitors() override;

    // The shape last set, for tests to read; the arrow until a cursor is set.
    void SetCursorShape(ECursorShape eShape) override;
    ECursorShape GetCursorShape();

private:
    std::mutex m_lock;
    std::vector<SMonitorDesc> m_aMonitors;
    ECursorShape m_eCursorShape = ECursorShape::Arrow;
};
