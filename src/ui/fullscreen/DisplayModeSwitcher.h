#pragma once
// CDisplayModeSwitcher: the full-screen modes' change of a monitor's resolution and the
// screen saver held off while they run; both are put back when the mode ends (RestoreMode, or
// the switcher's end). Modes and the screen saver are the window backend's (SDL's display
// modes and its screen-saver inhibit, which ends with the process should the program die).
//
// Rulings:
// - A change on another monitor whose earlier change cannot be undone is refused, so the one
//   monitor's saved mode is never applied to another.
// - The screen saver's one saved value is whether this switcher holds it off.
// Thread: the UI thread.

#include "platform/window/Backend.h"

class CDisplayModeSwitcher {
public:
    // Null: the window system's backend.
    explicit CDisplayModeSwitcher(IWindowBackend* pBackend = nullptr);
    ~CDisplayModeSwitcher();
    CDisplayModeSwitcher(const CDisplayModeSwitcher&) = delete;
    CDisplayModeSwitcher& operator=(const CDisplayModeSwitcher&) = delete;

    // The mode of the monitor with the size and depth at its current refresh rate; any of the
    // three 0 restores instead (and answers 0). Then the screen saver is let run or held off.
    int SetMode(int nWidth, int nHeight, int nBitsPerPixel, int nMonitor, int bAllowScreenSaver);
    int RestoreMode();
    void SuppressScreenSaver();
    void RestoreScreenSaver();

    bool IsChanged() const { return m_bChanged; }
    int GetMonitor() const { return m_nMonitor; }
    bool IsScreenSaverSuppressed() const { return m_nScreenSaverSaved != -1; }

private:
    IWindowBackend& Backend() const;

    IWindowBackend* m_pBackend;
    SDisplayModeDesc m_saved;
    bool m_bChanged = false;
    int m_nScreenSaverSaved = -1;
    int m_nMonitor = -1;
};
