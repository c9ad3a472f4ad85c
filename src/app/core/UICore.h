#pragma once
// CHVUICore: the UI core: the UI mode, the view tabs of the main window and the few things
// of the main window that other parts ask about (the focused pane, the skin mini player).
// The windows themselves belong to the user interface, which fills these records.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"

// One tab of the main window's view area.
class CHVViewTab {
public:
    // The window of the view the tab shows now; null while it has none.
    HWND GetCurrentViewWindow() const { return m_hCurrentView; }
    void SetCurrentViewWindow(HWND hView) { m_hCurrentView = hView; }
    // Whether the tab is on screen now.
    bool IsShown() const { return m_bShown; }
    void SetShown(bool bShown) { m_bShown = bShown; }
    // A hidden tab's view is updated when the tab is shown again.
    void MarkForUpdate() { m_bUpdatePending = true; }
    bool IsUpdatePending() const { return m_bUpdatePending; }
    void ClearUpdatePending() { m_bUpdatePending = false; }

private:
    HWND m_hCurrentView = nullptr;
    bool m_bShown = false;
    bool m_bUpdatePending = false;
};

// The skinned mini player, told about every player notice.
class IHVSkinMiniPlayer {
public:
    virtual ~IHVSkinMiniPlayer() = default;
    virtual void OnPlayerNotify(intptr_t nParam) = 0;
};

// UI modes; the raw codes below -993 are variants of a base mode.
inline constexpr int kUIModeUnset = -2000;
inline constexpr int kUIModeHidden = -1000;
// -999 → 0, -998 and -997 → 1, -996 and -995 → 2, -994 → 3, others unchanged.
int NormalizeUIMode(int nMode);

class CHVUICore {
public:
    CHVUICore() = default;
    virtual ~CHVUICore() = default;
    CHVUICore(const CHVUICore&) = delete;
    CHVUICore& operator=(const CHVUICore&) = delete;

    // The raw UI mode; kUIModeUnset until one is chosen.
    int GetMode() const { return m_nMode; }
    void SetMode(int nMode);

    // The view tabs in order; the UI core owns them.
    CHVViewTab* AddViewTab();
    void RemoveViewTab(CHVViewTab* pTab);
    const std::vector<std::unique_ptr<CHVViewTab>>& GetViewTabs() const { return m_aViewTabs; }
    // Null, or one of the tabs.
    CHVViewTab* GetActiveViewTab() const { return m_pActiveViewTab; }
    void SetActiveViewTab(CHVViewTab* pTab);
    // The tab whose current view is hWnd or holds it; null for none (and for a null window).
    CHVViewTab* FindViewTabOfWindow(HWND hWnd) const;

    // The router reports the pane that has the program's focus.
    void ReportFocusedWindow(HWND hWnd);
    HWND GetReportedFocusedWindow() const { return m_hFocusedWindow; }

    // Null while the skin shows no mini player; not owned.
    IHVSkinMiniPlayer* GetSkinMiniPlayer() const { return m_pSkinMiniPlayer; }
    void SetSkinMiniPlayer(IHVSkinMiniPlayer* pMiniPlayer) { m_pSkinMiniPlayer = pMiniPlayer; }

private:
    CThreadChecker m_threadChecker;
    int m_nMode = kUIModeUnset;
    std::vector<std::unique_ptr<CHVViewTab>> m_aViewTabs;
    CHVViewTab* m_pActiveViewTab = nullptr;
    HWND m_hFocusedWindow = nullptr;
    IHVSkinMiniPlayer* m_pSkinMiniPlayer = nullptr;
};
