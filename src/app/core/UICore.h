#pragma once
// CHVUICore: the UI core's record: the UI mode with the modes it came from, the view tabs of
// the main window with the split groups that arrange them, the status the current view last
// reported and the few things of the main window that other parts ask about (the focused
// pane, the skin mini player). The operations that move windows (changing the mode, activating
// a tab) belong to the user interface, which installs them (IHVUICoreOperations); without
// them a mode request is only recorded, as in a program without a main window.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"

// The user interface's part of a view tab (its view, the view's information and the tab's
// history), which ranks above the UI core; the tab owns it.
class IHVViewTabPart {
public:
    virtual ~IHVViewTabPart() = default;
    // The tab's view goes (its window and the view information it shows); the history stays.
    virtual void ReleaseView() = 0;
    // The text form of the view information the tab shows; empty while it shows none.
    virtual CWString GetViewKey() const { return CWString(); }
};

// One tab of the main window's view area.
class CHVViewTab {
public:
    explicit CHVViewTab(int nId = -1) : m_nId(nId) {}

    // Unique among the existing tabs.
    int GetId() const { return m_nId; }
    // The window of the view the tab shows now; null while it has none.
    HWND GetCurrentViewWindow() const { return m_hCurrentView; }
    void SetCurrentViewWindow(HWND hView) { m_hCurrentView = hView; }
    // Whether the tab is on screen now.
    bool IsShown() const { return m_bShown; }
    void SetShown(bool bShown) { m_bShown = bShown; }
    // A stale tab updates its view when it is next activated.
    void MarkForUpdate() { m_bUpdatePending = true; }
    bool IsUpdatePending() const { return m_bUpdatePending; }
    void ClearUpdatePending() { m_bUpdatePending = false; }
    // Null until the user interface gives the tab its part.
    IHVViewTabPart* GetPart() const { return m_spPart.get(); }
    void SetPart(std::unique_ptr<IHVViewTabPart> spPart) { m_spPart = std::move(spPart); }

private:
    int m_nId;
    HWND m_hCurrentView = nullptr;
    bool m_bShown = false;
    bool m_bUpdatePending = false;
    std::unique_ptr<IHVViewTabPart> m_spPart;
};

// One pane of the view area: its tabs' ids in tab order and the index of the tab it shows.
struct CHVSplitGroup {
    std::vector<int> aTabIds;
    int nCurrent = 0;
};

// The skinned mini player, told about every player notice.
class IHVSkinMiniPlayer {
public:
    virtual ~IHVSkinMiniPlayer() = default;
    virtual void OnPlayerNotify(intptr_t nParam) = 0;
    // Restoring the program's window in the skin-player mode shows the hidden skin again.
    virtual void LeaveSkinMode() {}
    // A named skin command ("Minimize", "Restore", "Megaview") as the skin's buttons run it.
    virtual void ExecuteSkinCommand(const CWString& /*strCommand*/) {}
    // Takes up its window settings ("Always on Top", "Inactive Transparent") anew.
    virtual void ApplyWindowSettings() {}
};

// UI modes: concrete codes (below -993 and the two special ones), base codes 0..3 and the
// request codes -1..-7 that SetMode resolves.
inline constexpr int kUIModeUnset = -2000;
inline constexpr int kUIModeHidden = -1000;
inline constexpr int kUIModeStandard = -999;
inline constexpr int kUIModeSkinPlayer = -998;
inline constexpr int kUIModeSlimView = -997;
inline constexpr int kUIModeDisplayWindowed = -996;
inline constexpr int kUIModeDisplayFullScreen = -995;
inline constexpr int kUIModeDivanta = -994;
// -999 → 0, -998 and -997 → 1, -996 and -995 → 2, -994 → 3, others unchanged.
int NormalizeUIMode(int nMode);
// Whether the frame's maximise button (and a caption double click) maximises rather than
// restores: always in the slim view and the windowed display view, never in the full-screen
// display view, otherwise while the frame is not maximised.
bool CanMaximizeInMode(int nUIMode, bool bZoomed);

class CHVUICore;

// What the user interface does for the UI core (see the file comment).
class IHVUICoreOperations {
public:
    virtual ~IHVUICoreOperations() = default;
    // Moves the program to the mode (a concrete, base or request code); see CHVUICore::SetMode.
    virtual int SetMode(CHVUICore& core, int nMode, int* pChanged, int nToggle, int nNoRefresh, int nZone) = 0;
    // Stores the frame's placement under the current mode's placement name.
    virtual void SavePlacement(CHVUICore& core) = 0;
    // Whether the screen saver and the monitor's power-off may start now.
    virtual bool AllowScreenSaver(CHVUICore& core, bool bRecent) = 0;
    // Activates the tab that holds the window (the program's focus moved there).
    virtual void ActivateViewTabOfWindow(CHVUICore& core, HWND hWnd) = 0;
    // Activates the tab of the window under the point (a click in the frame).
    virtual void ActivateViewTabAtPoint(CHVUICore& core, POINT ptScreen) = 0;
};
// Null puts the default back (record the mode, nothing else); the caller keeps ownership.
void SetUICoreOperations(IHVUICoreOperations* pOperations);

class CHVUICore {
public:
    CHVUICore() = default;
    virtual ~CHVUICore() = default;
    CHVUICore(const CHVUICore&) = delete;
    CHVUICore& operator=(const CHVUICore&) = delete;

    // ---- UI mode
    // The concrete mode; kUIModeUnset until the first SetMode.
    int GetMode() const { return m_nMode; }
    // The mode before the last change, and the latest mode that was neither a display view nor
    // hidden (where leaving the display view returns to).
    int GetPreviousMode() const { return m_nPreviousMode; }
    int GetLastLayoutMode() const { return m_nLastLayoutMode; }
    // Applies a mode through the installed operations. pChanged (may be null) receives 1 when
    // the mode changed, 0 when it was current; a toggle turns a request for the current mode
    // into a return to the previous one; start-up passes nNoRefresh 1; nZone is the player
    // zone of display requests (-1 the current one). 1 when applied, 0 when it failed.
    int SetMode(int nMode, int* pChanged = nullptr, int nToggle = 0, int nNoRefresh = 0, int nZone = -1);
    void SavePlacement();
    bool AllowScreenSaver(bool bRecent);
    void ActivateViewTabAtPoint(POINT ptScreen);

    // The record's fields, written by the mode operations.
    void StoreMode(int nMode) { m_nMode = nMode; }
    void StorePreviousMode(int nMode) { m_nPreviousMode = nMode; }
    void StoreLastLayoutMode(int nMode) { m_nLastLayoutMode = nMode; }
    // The tick of the last mode change (the screen-saver rule reads it).
    ULONGLONG GetModeChangeTick() const { return m_nModeChangeTick; }
    void StoreModeChangeTick(ULONGLONG nTick) { m_nModeChangeTick = nTick; }
    bool IsPlacementRestored() const { return m_bPlacementRestored; }
    void StorePlacementRestored() { m_bPlacementRestored = true; }
    bool HasFixedSizePlacement() const { return m_bFixedSizePlacement; }
    void StoreFixedSizePlacement(bool bFixed) { m_bFixedSizePlacement = bFixed; }

    // ---- View tabs and split groups
    const std::vector<std::unique_ptr<CHVViewTab>>& GetViewTabs() const { return m_aViewTabs; }
    std::vector<CHVSplitGroup>& GetSplitGroups() { return m_aSplitGroups; }
    const std::vector<CHVSplitGroup>& GetSplitGroups() const { return m_aSplitGroups; }
    // The first id, counting up from the next-id counter, that no tab uses; the counter moves
    // over used ids but not past the one returned.
    int NextViewTabId();
    // Appends a tab with that id (NextViewTabId when none is given); the UI core owns it.
    CHVViewTab* AddViewTab(int nId = -1);
    // Deletes the tab; when it was the active one no tab is active until one is chosen.
    void DeleteViewTab(int nId);
    void RemoveViewTab(CHVViewTab* pTab);
    // The tab with the id (a negative id: the active tab), or null.
    CHVViewTab* FindViewTab(int nId) const;
    int GetViewTabIndex(int nId) const;
    // -1 or the id of an existing tab.
    int GetActiveViewTabId() const { return m_nActiveViewTabId; }
    void StoreActiveViewTabId(int nId) { m_nActiveViewTabId = nId; }
    // Null, or one of the tabs.
    CHVViewTab* GetActiveViewTab() const { return FindViewTab(-1); }
    void SetActiveViewTab(CHVViewTab* pTab);
    // The first tab whose current view is hWnd or holds it; null for none (and a null window).
    CHVViewTab* FindViewTabOfWindow(HWND hWnd) const;
    // 1 places the panes side by side, other values stack them.
    int GetSplitOrientation() const { return m_nSplitOrientation; }
    void SetSplitOrientation(int nOrientation) { m_nSplitOrientation = nOrientation; }

    // ---- The status the current view last reported
    struct SViewStatus {
        HWND hWnd = nullptr;
        uint64_t nHash = 0;
        CWString strText;
        int nNoneSelected = 0;
        bool bSet = false;
    };
    SViewStatus& GetViewStatus() { return m_viewStatus; }

    // ---- Other parts of the main window
    // The router reports the pane that has the program's focus; the tab holding it is activated.
    void ReportFocusedWindow(HWND hWnd);
    HWND GetReportedFocusedWindow() const { return m_hFocusedWindow; }
    // Null while the skin shows no mini player; not owned.
    IHVSkinMiniPlayer* GetSkinMiniPlayer() const { return m_pSkinMiniPlayer; }
    void SetSkinMiniPlayer(IHVSkinMiniPlayer* pMiniPlayer) { m_pSkinMiniPlayer = pMiniPlayer; }

private:
    CThreadChecker m_threadChecker;
    int m_nMode = kUIModeUnset;
    int m_nPreviousMode = kUIModeUnset;
    int m_nLastLayoutMode = 0;
    ULONGLONG m_nModeChangeTick = 0;
    bool m_bPlacementRestored = false;
    bool m_bFixedSizePlacement = false;
    int m_nActiveViewTabId = -1;
    std::vector<std::unique_ptr<CHVViewTab>> m_aViewTabs;
    int m_nNextViewTabId = 1000;
    std::vector<CHVSplitGroup> m_aSplitGroups;
    int m_nSplitOrientation = 1;
    SViewStatus m_viewStatus;
    HWND m_hFocusedWindow = nullptr;
    IHVSkinMiniPlayer* m_pSkinMiniPlayer = nullptr;
};
