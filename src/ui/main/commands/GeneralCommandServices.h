#pragma once
// IHVGeneralCommandServices: what the general command handler asks of the rest of the program:
// the UI core's mode and view tabs, the full-screen interface's navigation state, the current
// zone, the library, dialogs and the command bus. The program's services reach the core's
// parts; where a part does not exist yet (the full-screen interface, view tabs with a history,
// the password dialogs, the view informations) they answer as if it had nothing to offer, so
// the commands that need it do nothing. Tests put their own in place.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "system/commands/HVCommand.h"

class CHVViewInfo;
class ISecondInstanceHost;

// What the party-mode password dialog shows.
struct SPartyModePrompt {
    CWString strCaption;
    CWString strDescription;
    CWString strPrompt;
    CWString strPasswordSetting;
};

// The file whose fields the web-information link carries.
struct SWebInfoFile {
    CWString strArtist;
    CWString strAlbum;
    CWString strName;
};

class IHVGeneralCommandServices {
public:
    virtual ~IHVGeneralCommandServices() = default;

    // ---- Command bus
    virtual LRESULT SendCommand(const HVCommand& command) = 0;
    virtual BOOL PostCommand(const HVCommand& command) = 0;

    // ---- UI core
    // The raw UI mode.
    virtual int GetUIMode() = 0;
    // Sets (or with bToggle toggles) the mode; *pChanged (when given) tells whether it changed.
    virtual void SetUIMode(int nMode, bool bToggle, bool* pChanged) = 0;
    virtual bool HasActiveViewTab() = 0;
    // The active tab's history position and length.
    virtual int GetHistoryIndex() = 0;
    virtual int GetHistoryCount() = 0;
    // Moves the active tab's history by nSteps (negative: back).
    virtual void StepHistory(int nSteps) = 0;
    // The active tab shows the factory's default view.
    virtual void ShowDefaultView() = 0;
    // The active tab searches for the text (the library view first when it cannot).
    virtual void SearchActiveTab(const CWString& strText) = 0;
    virtual void FocusSearch() = 0;
    // nDirection 1 the next tab, -1 the previous one, both without forcing.
    virtual void CycleViewTab(int nDirection) = 0;
    virtual void AddViewTabToActiveGroup() = 0;
    // Whether the window has split groups of view tabs to add to and pick by ID.
    virtual bool HasSplitGroups() { return true; }
    virtual void ActivateViewTab(int nTabId) = 0;
    // How many tabs the split group of the tab holds (-1: the active tab); 0 for no such tab.
    virtual int GetSplitGroupTabCount(int nTabId) = 0;
    virtual void CloseViewTab(int nTabId) = 0;
    // Every view refreshes.
    virtual void RefreshAllViews() = 0;

    // ---- Full-screen interface
    virtual bool HasDivantaContainer() = 0;
    // The container shows the location and takes the focus.
    virtual void ShowDivantaLocation(int nLocation) = 0;
    // The current navigation state has opened levels.
    virtual bool DivantaCurrentHasOpenedLevels() = 0;
    // A state with opened levels exists for the binding window; with bKeep the holder switches.
    virtual bool DivantaTryOther(bool bKeep) = 0;
    // The holder switches for good to the other state bound to the binding window.
    virtual void DivantaSwitchToOther() = 0;
    // The interface keeps the list and button positions of the current root menu item.
    virtual void DivantaStorePositions() = 0;

    // ---- Playback
    // The current zone is opening a file or its engine's state is not stopped.
    virtual bool IsCurrentZoneActive() = 0;

    // ---- Library and views
    virtual bool IsPartyModeOn() = 0;
    // True when the user confirmed a password.
    virtual bool AskPartyModePassword(const SPartyModePrompt& prompt) = 0;
    // Whether party mode can be switched (its password dialog and library reload exist).
    virtual bool CanSwitchPartyMode() { return true; }
    // The current library loads again in the party-mode state.
    virtual void ReloadLibrary(bool bPartyMode) = 0;
    virtual void SetStatusText(const CWString& strText) = 0;
    virtual void RelayoutMainUI() = 0;
    virtual void RefreshFrameTitle() = 0;
    // Shows the view of a fixed location (0-11); false when there is none.
    virtual bool ShowLocationView(int nLocation) = 0;
    // Shows a new start page; false when there is none.
    virtual bool ShowStartPageView() = 0;
    virtual bool HasStartPage() { return true; }
    // Whether the active view tab can search (HVC_SEARCH).
    virtual bool HasTabSearch() { return true; }
    // Shows the playlist of the ID; false when it does not exist.
    virtual bool ShowPlaylistView(int nPlaylistId) = 0;
    virtual void SetMediaMode(int nMediaType) = 0;
    virtual void ShowAccessControl() = 0;
    virtual bool HasAccessControl() { return true; }
    virtual void SetServerMode(bool bOn) = 0;
    virtual bool IsServerModeOn() = 0;
    // The removable-media database rechecks its volumes; the smartlists drop their lists.
    virtual void RecheckLibrary() = 0;
    // The first file of the current library file list; false when the list is empty.
    virtual bool GetFirstLibraryFile(SWebInfoFile& file) = 0;
    // Product text 2: the web-information address.
    virtual CWString GetWebInfoAddress() = 0;
    virtual CWString GetProductName() = 0;
    // Opens the address in the user's browser (one argument, no shell).
    virtual void OpenLink(const CWString& strAddress) = 0;

    // ---- Dialogs and hand-over
    // A Yes/No question whose default is Yes; true for Yes.
    virtual bool AskYesNo(const CWString& strText, const CWString& strCaption) = 0;
    // A message with the caption "Information".
    virtual void ShowInformation(const CWString& strText) = 0;
    // The running program's answers to a second start; null when there is none.
    virtual ISecondInstanceHost* GetSecondInstanceHost() = 0;
};

// The program's services; the host answers second starts (null: the handler makes its own
// answers over the core's parts).
IHVGeneralCommandServices& GetProgramGeneralCommandServices();
// The place of a fixed location (HVC_SHOW_LOCATION, 0-11); null for another code or a place
// this program cannot make.
inline constexpr int kLocationAudio = 2;
std::unique_ptr<CHVViewInfo> MakeLocationViewInfo(int nLocation);
void SetProgramSecondInstanceHost(ISecondInstanceHost* pHost);
// Tools > "Access Control..." (its password and dialog); empty: the command is offered greyed.
void SetProgramAccessControl(std::function<void()> fnShow);
// Party mode: the password check and the library's load again in the new mode; without both the
// command is offered greyed.
struct SPartyModeHooks {
    std::function<bool(const SPartyModePrompt&)> fnAskPassword;
    std::function<void(bool bPartyMode)> fnReloadLibrary;
    std::function<void()> fnRefreshFrameTitle;
};
void SetProgramPartyMode(SPartyModeHooks hooks);

// The program's full-screen interface as the commands reach it; without one there is no
// container and no navigation state.
class IDivantaCommandHost {
public:
    virtual ~IDivantaCommandHost() = default;
    virtual bool HasContainer() = 0;
    virtual void ShowLocation(int nLocation) = 0;
    virtual bool CurrentHasOpenedLevels() = 0;
    virtual bool TryOther(bool bKeep) = 0;
    virtual void SwitchToOther() = 0;
    virtual void StorePositions() = 0;
    // On a television level the interface takes the record action; false elsewhere.
    virtual bool RecordOnTelevisionLevel() { return false; }
};
// Null: none; the caller keeps it alive.
void SetProgramDivantaHost(IDivantaCommandHost* pHost);
// "Watch TV" inside the interface while it shows a television level; false when it did not.
bool RunDivantaTelevisionRecord();
