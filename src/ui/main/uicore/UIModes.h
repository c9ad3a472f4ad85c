#pragma once
// CHVUIModes: the UI core's mode changes. SetMode resolves a request (-1 next base mode, -2
// leave the display view or the full-screen interface, -3 re-apply, -4 the mode stored at the
// last shutdown, -5/-6/-7 display-view toggles, base codes 0..3) to a concrete mode and enters
// it under the main UI window's redraw lock; entering a mini view, the hidden mode or a
// display view from an unrelated mode passes through the standard mode first, in a nested
// call whose lock nests inside the outer one. It also applies a mode to the frame (stored
// placements, fixed sizes, full-screen display options) and keeps the screen-saver rule.
// Thread: the UI thread.

#include "app/core/UICore.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

// The full-screen display options of a zone ("Playback Engine\Display Options").
struct CDisplayOptions {
    int nZone = -1;
    int nWindowedAlwaysOnTop = 1;
    int nFullScreenMonitor = -1;
    CWString strFullScreenResolution;
};
// -1 reads the current zone's options.
CDisplayOptions ReadDisplayOptions(int nZone);

// The base mode's display name (product texts 0..3), "Unknown UI Mode" for other codes.
CWString GetUIModeName(int nMode);
// 1 when the zone's detached display (-1: the current zone's) is shown; pFullScreen (may be
// null) receives 1 when it is shown full screen.
int GetZoneDisplayState(int nZone, int* pFullScreen);

class CHVUIModes final : public IHVUICoreOperations {
public:
    CHVUIModes() = default;
    CHVUIModes(const CHVUIModes&) = delete;
    CHVUIModes& operator=(const CHVUIModes&) = delete;

    int SetMode(CHVUICore& core, int nMode, int* pChanged, int nToggle, int nNoRefresh, int nZone) override;
    void SavePlacement(CHVUICore& core) override;
    // False in the full-screen display view, while the zone's detached display is full screen,
    // and (bRecent) within a minute of the last mode change.
    bool AllowScreenSaver(CHVUICore& core, bool bRecent) override;
    void ActivateViewTabOfWindow(CHVUICore& core, HWND hWnd) override;
    void ActivateViewTabAtPoint(CHVUICore& core, POINT ptScreen) override;

    void ApplyMode(CHVUICore& core, int nNoRefresh);
    void ApplyWindowState(CHVUICore& core, bool bMove);
    void UpdateFixedSizePlacement(CHVUICore& core);
    // Whether leaving the display view keeps a shown picture (no stop).
    bool KeepsPicturesShown(const CHVUICore& core);
    // The mode's request to the zone's detached display; the display's answer.
    LRESULT ToggleZoneDisplay(CHVUICore& core, int nZone, int nFullScreen, bool bChange);
    static bool IsFullScreenMode(int nMode) { return nMode == kUIModeDisplayFullScreen || nMode == kUIModeDivanta; }
    bool IsResolutionSwitched() const { return m_bResolutionSwitched; }

private:
    // Steps 2-4 of a request: the concrete target; false when a detached display took it
    // (nResult then holds the display's answer).
    bool ResolveTarget(CHVUICore& core, int nMode, int nToggle, int nZone, int& nTarget, LRESULT& nResult);
    int ResolveBaseMode(int nTarget, int nCurrent);
    int EnterTarget(CHVUICore& core, int nTarget, int nCurrent, int nNoRefresh);
    void StopPicturesLeftBehind(const CHVUICore& core, int nTarget, int nCurrent);

    bool m_bResolutionSwitched = false;
};

// Puts CHVUIModes (with the view tabs' activation) in place as the UI core's operations.
void InstallUICoreOperations();
