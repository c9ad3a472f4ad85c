#pragma once
// IMainMenuServices: what the main window's menu sections ask of the rest of the program: the
// product's options and terms, the player zones and their engines, the library's lists,
// playlists and view-scheme tree, the send-to destinations and the file lists that show the
// menus. The program's services reach the core's parts; the parts that later subsystems own
// (portable devices, drives and discs, sharing, the engine's own items and settings dialogs)
// answer that nothing is there, so their items show greyed or empty. Tests install their own.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

class CBusyDisplay;
class CMediaInfoArray;
class CSendToInfo;
class CZNFileListCtrl;
class VXMenuLevel;
class VXMenuResult;

// A child of a browsed level: its name and whether it opens a level of its own.
struct SMenuNode {
    CWString strName;
    bool bHasChildren = false;
};

class IMainMenuServices {
public:
    virtual ~IMainMenuServices() = default;

    // ---- Product and user interface
    virtual bool IsOption(int nOption) = 0;
    virtual CWString GetProductTerm(int nTerm) = 0;
    virtual int GetUIMode() = 0;
    // Whether the zone's detached display is shown, and full screen.
    virtual bool GetZoneDisplayState(int nZone, bool& bFullScreen) = 0;
    virtual bool IsShiftDown() = 0;
    // The window of the active view tab; null without one.
    virtual HWND GetActiveViewWindow() = 0;
    // A message box with the caption "Information".
    virtual void ShowInformation(const CWString& strText) = 0;
    // A busy display with a Cancel button over the main window; null when none can be shown.
    virtual std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString& /*strText*/) { return nullptr; }

    // ---- Zones (-1: the current zone)
    virtual int GetZoneCount() = 0;
    virtual int GetCurrentZone() = 0;
    virtual CWString GetZoneName(int nZone) = 0;
    // Copies the playing state of the source zone into the target (-1: every other zone).
    virtual void SynchronizeZones(int nTarget, int nSource) = 0;
    virtual void RunZoneManager() = 0;
    // Plays the files in the current zone; bAdd appends them to its playing-now list.
    virtual void PlayFiles(const CMediaInfoArray& files, bool bAdd) = 0;
    // The current zone's playing-now list.
    virtual void GetPlayingNowList(CMediaInfoArray& out) = 0;

    // ---- The engine of a zone
    // Its kind; -1 without a zone or an engine.
    virtual int GetEngineKind(int nZone) = 0;
    virtual bool HasEngineCapability(int nZone, int nCapability) = 0;
    // Its filter list ("|"-separated entries).
    virtual CWString GetEngineFilterList(int nZone) = 0;
    // The engine's menu operation: phases 0 and 1 add its items to the popup (nonzero when
    // they added any), phase 2 runs the chosen item.
    virtual int RunEngineMenu(int nZone, int nKind, int nPhase, VXMenuLevel* pPopup, const VXMenuResult* pChosen) = 0;
    // Whether the engine's settings dialogs, the filter selection and the television options
    // exist; their items are offered greyed otherwise.
    virtual bool HasEngineSettings() { return true; }
    // Whether "Display Settings..." (item 0 of the engine's settings) has a choice to offer.
    virtual bool HasDisplaySettings() { return HasEngineSettings(); }
    // Whether "Select Filters..." has a filter choice to run.
    virtual bool HasFilterSelection() { return true; }
    virtual void RunEngineSettings(int nZone, int nItem) = 0;
    virtual void RunFilterSelection(int nZone, const CWStringArray& aFileTypes) = 0;
    virtual bool HasTVOptions() { return false; }
    virtual void ShowTVOptions(int nZone) = 0;
    // The current zone's volume mode: 0 application, 1 internal, 2 system volume.
    virtual int GetVolumeMode() = 0;
    virtual void SetVolumeMode(int nMode) = 0;
    // The file type of the zone's now-playing file; empty when there is none.
    virtual CWString GetNowPlayingFileType(int nZone) = 0;

    // ---- Library
    // The current library's file list, refreshed first: the current view's selected files,
    // all of its files when none is selected; null without a library.
    virtual CMediaInfoArray* GetLibraryFileList() = 0;
    // Empties that list and tells the program it changed (the current view fills it again).
    virtual void RefreshLibraryFileList() = 0;
    virtual void GetLibraryNames(CWStringArray& aNames) = 0;
    // The globally focused window belongs to the playing-now view.
    virtual bool IsPlayingNowFocused() = 0;
    // Every playlist's path ("\"-separated), sorted.
    virtual void GetPlaylistPaths(CWStringArray& aPaths) = 0;
    // The children of the playlist group at the path (empty: the root).
    virtual void GetPlaylistChildren(const CWString& strGroupPath, std::vector<SMenuNode>& aChildren) = 0;
    // The files of the playlist at the path; false when there is no such playlist.
    virtual bool GetPlaylistFiles(const CWString& strPath, CMediaInfoArray& out) = 0;
    // The view-scheme tree below the names (from the library's root).
    virtual void GetLibraryTreeChildren(const CWStringArray& aNames, std::vector<SMenuNode>& aChildren) = 0;
    virtual void GetLibraryTreeFiles(const CWStringArray& aNames, CMediaInfoArray& out) = 0;
    // Every library file, in the media-type preset order.
    virtual void GetAllLibraryFiles(CMediaInfoArray& out) = 0;
    // The drives of the removable-media list: paths and display names.
    virtual void GetDrives(CWStringArray& aPaths, CWStringArray& aNames) = 0;
    virtual void GetDriveFiles(const CWString& strDrive, CMediaInfoArray& out) = 0;
    // Library records (temporary ones for new files) of the file names.
    virtual void AddFilesByName(const std::vector<CWString>& astrNames, CMediaInfoArray& out) = 0;

    // ---- Send-to destinations
    // The tools core's last destination, validated, and the text menus show for it; false
    // when there is none.
    virtual bool GetLastDestination(CSendToInfo& target, CWString& strText) = 0;
    // Carries out the destination; 1 when it was done.
    virtual int SendFiles(CMediaInfoArray& files, CSendToInfo& target, bool bRemember, bool bInPlayingNow) = 0;
    // Enters the destination in the recent right-click commands.
    virtual void AddRecentDestination(const CSendToInfo& target) = 0;
    virtual bool HasBurner() = 0;
    // The connected portable devices (waiting for detection): identifiers and display names.
    virtual void GetDevices(CWStringArray& aKeys, CWStringArray& aNames) = 0;
    virtual void GetExternalToolNames(CWStringArray& aNames) = 0;
    // Whether a destination known by its (untranslated) name can be carried out here.
    virtual bool IsDestinationAvailable(const CWString& strName) = 0;
    // The playlist ID of the path; 0 when there is none.
    virtual int FindPlaylist(const CWString& strPath) = 0;

    // ---- The file list that shows the menu
    virtual bool ShowsPlayingNow(CZNFileListCtrl& list) = 0;
    // The list's view offers the stack commands, and the first file heads a stack.
    virtual bool OffersStacks(CZNFileListCtrl& list) = 0;
    virtual bool IsStackHead(const CMediaInfoArray& files) = 0;
    // Plays the stack that the first file heads in the current zone.
    virtual bool CanPlayStacks() { return true; }
    virtual void PlayStack(const CMediaInfoArray& files) = 0;
};

// The program's (the core's parts).
IMainMenuServices& GetProgramMainMenuServices();
// The installed services, else the program's; null puts the program's back (tests).
IMainMenuServices& GetMainMenuServices();
void SetMainMenuServices(IMainMenuServices* pServices);
// The program's "Select Filters..." (the Options dialog installs its filter choice); empty: none.
using FRunFilterSelection = std::function<void(const CWStringArray& aFileTypes)>;
void SetFilterSelectionRunner(FRunFilterSelection fnRun);
// The program's TV options for a zone (the television area installs them); empty: none.
using FRunTVOptions = std::function<void(int nZone)>;
void SetTVOptionsRunner(FRunTVOptions fnRun);
