#pragma once
// The tools that the tools core owns, as the interfaces it needs of them. Most tools live in
// areas above this one (rip and burn, handhelds, downloads, TV, dialogs); each of those
// derives from its interface here and is made by a creator that its area registers with
// CHVToolsCore::SetToolCreator. A tool whose creator is not registered is not made: its
// getter returns null, and every caller copes with that.
// Thread: as each tool says; the tools core calls these on the UI thread.

#include <cstdint>
#include <vector>

#include "app/core/CommandHandler.h"
#include "app/core/Tool.h"
#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

class CMediaFile;
class CMediaInfoArray;

// The tools, in the order of the tools core's members.
enum class EHVTool : int {
    RipList,
    Clipboard,
    DragDropHelper,
    ReportingHelper,
    CDWriters,
    RipHelper,
    DVDRipHelper,
    HandheldEngine,
    ServerHelper,
    MediaModeHelper,
    RemotePlugins,
    InterfacePlugins,
    ServerModeHelper,
    FileCommandHelper,
    ToolsCommandHandler,
    HelpCommandHandler,
    GeneralCommandHandler,
    PlaylistsCommandHandler,
    KeyCommandHelper,
    OtherCommandHandler,
    HotKeyHelper,
    SynchronizeDatabase,
    TasksArray,
    Podcasting,
    AcquireImagesHelper,
    Scheduler,
    WebMediaPlugins,
    MRUCommandHelper,
    MRUSendToInfo,
    GalleryHelper,
    CDManager,
    AutoPlay,
    DownloadQueue,
    ConvertHelper,
    LoaderThread,
    StoreManager,
    TVGuideScanner,
    TVControl,
    WakeTimer,
    Recorder,
    Converter,
    AudioAnalyzer,
    SkinManager,
    PluginManager,
    PrintWizard,
    ImageEditor,
    Count
};
inline constexpr int kHVToolCount = static_cast<int>(EHVTool::Count);
static_assert(kHVToolCount == 46);

// ---- Tools whose operations the tools core calls

// The settings of the burners, for the system report.
struct SBurnerSettings {
    bool m_bTestMode = false;
    bool m_bEject = false;
    bool m_bDirectDecoding = false;
    bool m_bWriteCDText = false;
    bool m_bUsePlaybackSettings = false;
};

// The CD writers.
class CBurnManager : public CHVTool {
public:
    // One description per writer drive.
    virtual CWStringArray GetDriveDescriptions() = 0;
    virtual SBurnerSettings GetBurnerSettings() = 0;
    // Shows the burning-complete dialog modally: the choice it records.
    virtual int ShowBurnCompleteDialog() = 0;
    // Whether a burn uses the drive; an empty name asks about every drive.
    virtual bool IsDriveBusy(const CWString& strDrive) = 0;
    // The writer object of a drive and the drive object of that writer; null when there is none.
    virtual CHVTool* GetWriter(const CWString& strDrive, bool bCreate) = 0;
    virtual CHVTool* GetWriterDrive(const CWString& strDrive, bool bCreate) = 0;
};

class CRipManager : public CHVTool {
public:
    // False while a rip runs.
    virtual bool IsIdle() const = 0;
    virtual void CancelRip() = 0;
    // The program is ending: the rip stops without a window waiting on the user.
    virtual void StopForExit() { CancelRip(); }
};

class CDVDRipHelper : public CHVTool {
public:
    // Whether its engine exists and reports that it is running.
    virtual bool IsEngineRunning() const = 0;
    virtual void StopEngine() = 0;
};

// The handheld engine: the device map.
class CHHManagerMap : public CHVTool {
public:
    virtual void Init() = 0;
    // Whether it is still detecting devices.
    virtual bool IsDetecting() const = 0;
    virtual bool IsDeviceOperationInProgress() const = 0;
    // A device's manager: null when absent, unless bCreate has it made.
    virtual CHVTool* GetManager(const CWString& strDeviceKey, bool bCreate) = 0;
    // The device table built from the device definitions; null before it exists.
    virtual CHVTool* GetDeviceTable() = 0;
    // Fills the list with the devices; the result of the engine's own call.
    virtual int GetDeviceList(CWStringArray& astrDevices, int nOption1, int nOption2) = 0;
    // The capacity in bytes of the device of that shown name (as the device list gives it); 0
    // for none.
    virtual int64_t GetDeviceCapacity(const CWString& strName)
    {
        (void)strName;
        return 0;
    }
    virtual CWString GetInfoReport() = 0;
    // Asks for an enumeration pass (HVC_REENUM_PORTABLE_DEVICES).
    virtual void ReenumerateDevices() = 0;
    // The system's devices changed: a running enumeration looks again.
    virtual void OnDeviceNodesChanged() {}
    // A device command of the tools block (the upload and its end, 23015 and 23016), the device
    // number in the parameter's low 16 bits: 1 when a device took it.
    virtual int RunDeviceCommand(int nCode, intptr_t nParam)
    {
        (void)nCode;
        (void)nParam;
        return 0;
    }
    // Whether a device command may be offered: its device is known (and, for the upload, ready).
    virtual bool OffersDeviceCommand(int nCode, intptr_t nParam)
    {
        (void)nCode;
        (void)nParam;
        return false;
    }
};

class CInterfacePlugins : public CHVTool {
public:
    struct SPlugin {
        CWString m_strName;
        bool m_bActive = false;
        bool m_bEnabled = false;
    };
    virtual bool SupportsLegacyPlugins() const = 0;
    virtual std::vector<SPlugin> GetPlugins() const = 0;
};

// Media keys, application commands and the remote control as commands of the command bus.
class CHotKeyHelper : public CHVTool {
public:
    // Reads the hot-key mode again and registers the hot keys it asks for.
    virtual void ApplySettings() = 0;
    // A WM_HOTKEY id below 1000; false for an id it did not register.
    virtual bool ProcessHotKey(int nId) = 0;
    // WM_APPCOMMAND's lParam; true when the command was taken (the message is consumed).
    virtual bool ProcessAppCommand(LPARAM lParam) = 0;
    virtual bool AreAppCommandsOn() const = 0;
};

// The import control: the one entry to library import (the import tools implement it).
class CSynchronizeDatabase : public CHVTool {
public:
    // Whether its job of that kind (-1 any; 1 or 3: library import) runs.
    virtual bool IsJobRunning(int nKind) const = 0;
    // Imports the files and folders; with bWaitForFinish returns once the job's thread ended.
    virtual int ImportPath(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone,
                           bool bWaitForFinish) = 0;
    // The list's file names, without play.
    int ImportFileList(const CMediaInfoArray& files, bool bBackground, bool bWaitForFinish);
    // Asks the user for a folder and imports it; 1 when a job started.
    virtual int ImportFolder(bool bSilent) = 0;
    // Runs the auto-import folders now; 0 when refused.
    virtual int ImportAutoImport(bool bBackground) = 0;
    // Starts or stops auto-import and the folder watch as the library's setting says.
    virtual int StartBackgroundProcessing() = 0;
    // Pauses the reaction to folder changes (any thread): the program writes files itself.
    virtual int SetIgnoreFolderChanges(bool bIgnore) = 0;

    // ---- The current library's auto-import list, as the Library & Folders options page edits
    // it. An entry is a bag with "Folder" ("Exclude: " in front for a folder left out), "File
    // Types", "Ignore Previously Removed" and "Ignore Special". A control without a list (a
    // stand-in) lists none, keeps none and edits none.
    virtual std::vector<CPropertyObject> LoadWatchFolderEntries() { return {}; }
    // Drops every entry whose folder lies inside another entry's folder.
    virtual void RemoveNestedWatchFolderEntries(std::vector<CPropertyObject>& /*aEntries*/) {}
    // Writes the list (nested entries dropped first); false when it could not be stored.
    virtual bool SaveWatchFolderEntries(std::vector<CPropertyObject>& /*aEntries*/) { return false; }
    // The "Auto-Import Folder" dialog on the entry (null: a new one), modal; true with the
    // accepted entry in result, false when cancelled.
    virtual bool EditWatchFolder(const CPropertyObject* /*pEntry*/, CPropertyObject& /*result*/) { return false; }
    // The current library's six import options, each under its setting name ("Import - Auto
    // Import Enabled", ...), missing ones at their defaults; a stand-in has none.
    virtual CPropertyObject LoadImportOptions() { return {}; }
    // Writes the options the bag holds; false when they could not be stored.
    virtual bool SaveImportOptions(const CPropertyObject& /*options*/) { return false; }
    // Whether an import that its caller waits for runs, with how many of the files found so far
    // it took in.
    virtual bool GetWaitedImportProgress(int& /*nTaken*/, int& /*nFound*/) const { return false; }
    // The summary of the import that ran last, when its caller waited for it to end; else empty.
    const CWString& GetWaitedSummary() const { return m_strWaitedSummary; }

protected:
    CWString m_strWaitedSummary;
};

// The tasks that automation clients register.
class CTasksArray : public CHVTool {
public:
    virtual CWStringArray GetTaskNames() const = 0;
};

// The podcasting engine, as the command line and the tools core reach it.
class CPodcastingTool : public CHVTool {
public:
    // Adds the feed behind the address (a feed:, itpc:, pcast: or podcast: link, an address or
    // a file; an OPML list adds its feeds); false when nothing was subscribed.
    virtual bool Subscribe(const CWString& strUrl, bool bShowErrors, bool bAskProperties, bool bQuietIfSubscribed) = 0;
    // Merges the maker's default feeds into the subscriptions.
    virtual bool AddDefaultFeeds() = 0;
    // Automatic downloads on (1) or off (0), then a scheduler pass unless the library may not
    // be written.
    virtual void RequestUpdate(int nDownloadMode) = 0;
};

class CDownloadQueue : public CHVTool {
public:
    virtual int GetTaskCount() const = 0;
    virtual bool HasActiveDownloads() const = 0;
    // Cancels a download, or every one with -1, asking first when bAsk is set.
    virtual void Cancel(int nId, bool bAsk) = 0;
};

// One of a store's favorite pages; an entry without name is a separator. The marker word is
// the store's own (0 marks the entry in the menu).
struct SStoreFavorite {
    CWString strName;
    int nMarker = 0;
};

// One of a store's links in its header: its name, and the link text that OpenStoreLink takes.
struct SStoreHeaderLink {
    CWString strName;
    CWString strLink;
};

// One item of a store's account menu: its command (0: a separator), text and whether it can be
// chosen.
struct SStoreAccountItem {
    int nCommand = 0;
    CWString strText;
    bool bEnabled = true;
};

// An online store as the application and the views below the stores reach it (the stores are
// VXStore, store/framework).
class CStore {
public:
    virtual ~CStore() = default;
    virtual void GetMeteringCertificates(CWStringArray& astrCertificates) = 0;
    // A store link from the identifiers and names; false when the store cannot resolve it.
    virtual bool ResolveLink(int nKind, const CWString& strId, const CWString& strName, const CWString& strId2,
                             const CWString& strName2, CWString& strLink) = 0;
    virtual void OpenStoreLink(const CWString& strLink) = 0;

    // ---- What the store's header asks
    // The favorite pages, replacing the list, and the text of the button that lists them.
    virtual void GetFavorites(std::vector<SStoreFavorite>& aFavorites, CWString& strButtonText) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void OpenFavorite(const SStoreFavorite& favorite) = 0;
    // Shows the store's favorites object at the rectangle (screen coordinates).
    virtual void ShowFavorites(const RECT& rcScreen) = 0;
    // Adds the files (paths) to the store's favorites.
    virtual void AddFavorites(const CWStringArray& astrFiles) = 0;
    // The store's links, replacing the list.
    virtual void GetLinks(std::vector<SStoreHeaderLink>& aLinks) = 0;
    // The account menu's title and items, replacing the list; false when the store has none.
    virtual bool GetAccountMenu(CWString& /*strTitle*/, std::vector<SStoreAccountItem>& aItems)
    {
        aItems.clear();
        return false;
    }
    // Runs an account menu's command; the store's result (0 done).
    virtual int RunAccountCommand(int /*nCommand*/) { return 1; }
};

inline constexpr int kStoreLinkAlbum = 1;
inline constexpr int kStoreLinkArtist = 2;
inline constexpr int kStoreLinkGenre = 3;
inline constexpr int kStoreLinkPlaylist = 9;
inline constexpr int kStoreEventLibrarySwitch = 7;

// The store manager as the tools core and the areas below the stores reach it (VXStoreManager,
// store/framework).
class CStoreManagerTool : public CHVTool {
public:
    virtual CStore* GetFirstStore() = 0;
    // The store of that name (compared without regard to case); null when none has it.
    virtual CStore* FindStore(const CWString& strName) = 0;
    // The configured store names, the hidden ones left out when asked.
    virtual void GetStoreNames(CWStringArray& astrOut, bool /*bVisibleOnly*/) const { astrOut.RemoveAll(); }
    // A store with no state of its own is shown and may be hidden.
    virtual bool IsStoreShown(const CWString& /*strName*/) const { return true; }
    virtual bool CanHideStore(const CWString& /*strName*/) const { return true; }
    // Shows or hides a store that may be hidden, and saves the states.
    virtual void SetStoreShown(const CWString& /*strName*/, bool /*bShown*/) {}
    virtual void OnEvent(int nEvent) = 0;
    // A text the desktop handed over by MIME type; true when a store took it.
    virtual bool HandleMimeText(const CWString& /*strText*/) { return false; }
    // A program link the command line handed over that names no verb of its own; true when a
    // store took it.
    virtual bool HandleProtocolText(const CWString& /*strText*/) { return false; }
    // The named store's data package into the zip; false when no store has the name or the zip
    // was not made.
    virtual bool CacheStoreData(const CWString& /*strStoreName*/, const CWString& /*strZipPath*/) { return false; }
    // One step of the named store's delta updates towards the version, from the base address.
    virtual void UpdateStoreData(const CWString& /*strStoreName*/, int /*nLatest*/, const CWString& /*strBase*/) {}
};
// The navigation tree's store items and the store view's header know the map of stores by
// this name.
using CStoreManager = CStoreManagerTool;

class CTVManager : public CHVTool {
public:
    virtual bool IsRecording() const = 0;
    virtual void StopRecordingManager() = 0;
};

// The last send-to destination, as its text.
class CMRUSendToInfo : public CHVTool {
public:
    virtual CWString GetText() const = 0;
    virtual void SetText(const CWString& strText) = 0;
    // Reads the stored destination again.
    virtual void Load() {}
};

class CLoaderThread : public CHVTool {
public:
    // Waits for the thread to finish, showing a busy window "Please wait...".
    virtual void WaitUntilFinished() = 0;
};

// A modeless tool dialog (recorder, converter, audio analyzer, skin and plug-in managers).
class CHVModelessTool : public CHVTool {
public:
    // Its window; null when it has none (any more).
    virtual HWND GetSafeHwnd() const = 0;
};

// The companion image module's editor and print wizard. The editor reports back through
// IVXImageEditorCallback.
class IVXImageEditor : public CHVTool {};
class IVXImagePrintWizard : public CHVTool {};

class IVXImageEditorCallback {
public:
    virtual ~IVXImageEditorCallback() = default;
    virtual void OnImageEditorDone(IVXImageEditor* pEditor, const CWString& strFileName, bool bSaved) = 0;
    virtual void OnImageInfoEdited(IVXImageEditor* pEditor, const CWString& strFileName, const CWString& strInfo) = 0;
};

// ---- Tools of the tools core's own

// The media modes of the library (0 audio, 1 images, 2 video, 3 documents) and their view
// schemes; the user interface registers the helper that answers (this one answers nothing).
class CMediaModeHelper : public CHVTool {
public:
    // 0..3 by the file's "Media Type".
    virtual int GetFileMediaMode(CMediaFile* /*pFile*/) { return 0; }
    virtual int IsMediaModeScheme(int /*nSchemeID*/) { return 0; }
    // Shows the media mode's view in the active view tab; 1 when shown.
    virtual int ShowMediaMode(int /*nMode*/) { return 0; }
    // Makes and removes the media modes' schemes as the library's files ask. 1.
    virtual int UpdateMediaModeSchemes(bool /*bForce*/) { return 1; }
};

// Whether the program runs as a server ("Quillon" mode): closing the frame then hides the
// program. The user interface's helper shows a tray icon while it is on.
class CServerModeHelper : public CHVTool {
public:
    virtual void SetServerMode(bool bOn) { m_bOn = bOn; }
    bool IsEnabled() const { return m_bOn; }

private:
    bool m_bOn = false;
};

// The scheduler of timed tasks (recordings, alarms); its place's header pauses and resumes it.
class CScheduler : public CHVTool {
public:
    virtual bool IsPaused() const = 0;
    virtual void SetPaused(bool bPaused) = 0;
};
