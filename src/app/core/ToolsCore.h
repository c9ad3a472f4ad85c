#pragma once
// CHVToolsCore: the tools core. It owns every long-lived tool that is not the library's, the
// player's or the UI's (rip and burn, handhelds, downloads, podcasts, the scheduler, TV, the
// command handlers, the modeless tool dialogs and small helpers). A tool is made on first use
// by its getter, under one re-entrant lock, and kept until Destroy deletes all of them in a
// fixed order. Two registries list the open modeless windows and the running worker threads,
// so that a library switch or the exit can name, stop and delete them.
// Tools of later areas are made by creators those areas register (SetToolCreator); without
// one the getter returns null. CHVPlayerAppToolsCore is the application's own.
// Thread: the getters and GetCDManager from any thread; everything else on the UI thread
// (Destroy, the registries, GetRunningTools and StopTools read the members without the lock).

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "core/OwnedPtr.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

class CDManager;
class CEventReporterThread;
class CServerHelper;
class CLogScope;
class CMediaFile;
class CMediaInfoArray;
class CMRUCommandHelper;
class CThread;
class CWakeTimer;

// A modeless tool window that registers with the tools core; the registry deletes it.
class IModelessWindow {
public:
    virtual ~IModelessWindow() = default;
};

// What the delete confirmation dialog is asked and what it answers.
struct SDeleteFilesRequest {
    HWND m_hParent = nullptr;
    CWString m_strQuestion;
    int m_nFileCount = 0;
    bool m_bHasStackedFiles = false;
    bool m_bFirstStackedIsTop = false;
};
struct SDeleteFilesAnswer {
    int m_nMode = 0; // 0 library only, 1 delete from the disk, 2 the trash
    bool m_bIncludeStackedFiles = false;
};
// Shows the dialog modally; false when cancelled.
using DeleteFilesDialog = std::function<bool(const SDeleteFilesRequest& request, SDeleteFilesAnswer& answer)>;
// The question about deleting the files: their count and whether stacked files are among them.
SDeleteFilesRequest MakeDeleteFilesRequest(const CMediaInfoArray& files, HWND hParent, const CWString& strQuestion);

// Modes of GetRunningTools and StopTools.
inline constexpr int kStopToolsLibrarySwitch = 0;
inline constexpr int kStopToolsExit = 1;

// Removal modes of DeleteFiles.
inline constexpr int kDeleteFilesAsk = -1;
inline constexpr int kDeleteFilesLibraryOnly = 0;
inline constexpr int kDeleteFilesFromDisk = 1;
inline constexpr int kDeleteFilesToTrash = 2;

class CHVToolsCore : public IVXImageEditorCallback {
public:
    // Makes a tool; nArgument is the getter's (the audio analyzer's argument), else 0. Null
    // when the tool cannot be made.
    using ToolCreator = std::function<CHVTool*(CHVToolsCore& tools, intptr_t nArgument)>;
    // Registers the creator of a tool for the process (an empty one restores the default:
    // the tools core's own tools, or none). Start-up and tests only.
    static void SetToolCreator(EHVTool eTool, ToolCreator fnCreator);
    // The delete confirmation dialog; without one DeleteFiles cannot ask and does nothing.
    static void SetDeleteFilesDialog(DeleteFilesDialog fnDialog);

    CHVToolsCore();
    ~CHVToolsCore() override;
    CHVToolsCore(const CHVToolsCore&) = delete;
    CHVToolsCore& operator=(const CHVToolsCore&) = delete;

    // Deletes the print wizard when it is the one held here.
    virtual void OnPrintWizardDone(IVXImagePrintWizard* pWizard);
    // Deletes the registered windows and threads and every tool but the wake timer, in order.
    virtual bool Destroy();
    // The names of the busy tools and whether they may be stopped (1) or not (0). Creates nothing.
    virtual bool GetRunningTools(int nMode, CWStringArray& astrNames, int& nMayStop);
    // Stops the tools of the mode, after asking when bAsk is set; false when the user declined
    // or the tools cannot be stopped.
    virtual bool StopTools(int nMode, bool bAsk);
    virtual CHVCommandHandler* GetToolsCommandHandler();
    virtual CHVCommandHandler* GetHelpCommandHandler();
    virtual CHVCommandHandler* GetGeneralCommandHandler();
    virtual CHVCommandHandler* GetPlaylistsCommandHandler();
    virtual CHVTool* GetFileCommandHelper();
    virtual CHVCommandHandler* GetOtherCommandHandler();
    virtual CHVTool* GetKeyCommandHelper();
    // The product name, a blank and the program's version.
    virtual CWString GetProductNameAndVersion();
    // Appends the ripping, burning, handheld and plug-in sections to the system text.
    virtual void GetSystemInfoReport(CWString& strReport);
    // An empty drive name asks about every CD drive.
    virtual bool IsDriveBusy(const CWString& strDrive, bool bCheckBurning, bool bCheckRipping);
    virtual bool EjectDrive(const CWString& strDrive, bool bTestOnly);
    // "3 Files", "1 file".
    virtual CWString FormatFileCount(int nCount, bool bLowerCase);
    // "Name (MP3 - 3:05 - 4.2 MB)" for one file, else "2 albums (20 Files - size - duration)"
    // or "20 Files (size - duration)" with nAlbumCount -1.
    virtual CWString DescribeFiles(const CMediaInfoArray& files, bool bSingle, int nAlbumCount);
    // Follows an artist or album link; opens nothing here. 0.
    virtual int ProcessFileLink(int nValue, CMediaFile* pFile, const CWString& strFieldName);
    virtual void ImportDialogHook(void* pDialog, int nValue);
    // The file list's commands 33008-33010: 2 for a query, else 1.
    virtual int FileListCommandHook(void* pList, intptr_t nParam, intptr_t nExtra, bool bQuery);
    virtual bool GetCDBurnerNames(CWStringArray& astrNames);
    // Keeps a running thread (deleting one that has no work at once); true.
    virtual bool AddWorkerThread(CThread* pThread, const CWString& strName);
    // Removes and deletes a registered thread; false when it is not registered.
    virtual bool RemoveWorkerThread(CThread* pThread);
    // The first thread registered under the name, any case; null when none.
    virtual CThread* FindWorkerThread(const CWString& strName);
    // Removes the files from the library and, by mode, from the disk (see the modes above);
    // -1 lets the user choose when bAsk is set and means library only when it is not.
    virtual bool DeleteFiles(CMediaInfoArray& files, HWND hParent, bool bRefreshViews, bool bSkipPlayingFile, bool bAsk,
                             const CWString& strQuestion, int nMode);
    // Asks for a value of the library field ("Enter %s value for %s:", the files' common value
    // first) and sets it on every file; false when cancelled or for no such field or files.
    virtual bool TagFilesWithField(const CMediaInfoArray& files, const CWString& strField);

    void OnImageEditorDone(IVXImageEditor* pEditor, const CWString& strFileName, bool bSaved) override;
    void OnImageInfoEdited(IVXImageEditor* pEditor, const CWString& strFileName, const CWString& strInfo) override;

    // ---- Registries (UI thread, no lock)
    bool AddModelessWindow(IModelessWindow* pWindow, const CWString& strName);
    bool RemoveModelessWindow(IModelessWindow* pWindow);
    int GetModelessWindowCount() const { return static_cast<int>(m_apModelessWindows.size()); }
    int GetWorkerThreadCount() const { return static_cast<int>(m_apWorkerThreads.size()); }

    // ---- Getters: with a create flag they only return what exists unless it is true
    CHVTool* GetRipList(bool bCreate);
    CHVTool* GetClipboard();
    CHVTool* GetDragDropHelper(bool bCreate);
    CHVTool* EnsureDragDropHelper();
    CEventReporterThread* GetReportingHelper();
    CBurnManager* GetCDWriters();
    // Without bCreate, null until something made them.
    CRipManager* GetRipHelper(bool bCreate = true);
    CDVDRipHelper* GetDVDRipHelper(bool bCreate = true);
    // Made engines are initialised at once.
    CHHManagerMap* GetHandheldEngine(bool bCreate);
    CServerHelper* GetServerHelper();
    CMediaModeHelper* GetMediaModeHelper();
    // Null while the product does not allow remote plug-ins (option 17).
    CHVTool* GetRemotePlugins();
    CInterfacePlugins* GetInterfacePlugins();
    CServerModeHelper* GetServerModeHelper(bool bCreate);
    // Null before the main frame window exists.
    CHotKeyHelper* GetHotKeyHelper();
    CSynchronizeDatabase* GetSynchronizeDatabase(bool bCreate);
    CTasksArray* GetTasksArray();
    CPodcastingTool* GetPodcasting(bool bCreate);
    CHVTool* GetAcquireImagesHelper();
    CHVTool* GetScheduler();
    CHVTool* GetWebMediaPlugins();
    CMRUCommandHelper* GetMRUCommandHelper();
    CMRUSendToInfo* GetMRUSendToInfo();
    CHVTool* GetGalleryHelper(bool bCreate);
    // Deletes the gallery helper (stopping its thread) when there is one.
    void DeleteGalleryHelper();
    // Shows strErrorText (when not empty) with the caption "Error" when it cannot be made.
    CDManager* GetCDManager(const CWString& strErrorText);
    CHVTool* GetAutoPlay();
    CDownloadQueue* GetDownloadQueue(bool bCreate);
    CHVTool* GetConvertHelper();
    CLoaderThread* GetLoaderThread();
    // Makes the download queue first.
    CStoreManagerTool* GetStoreManager(bool bCreate);
    CHVTool* GetTVGuideScanner(bool bCreate);
    CTVManager* GetTVControl(bool bCreate);
    CWakeTimer* GetWakeTimer();
    CHVModelessTool* GetRecorder();
    CHVModelessTool* GetConverter();
    CHVModelessTool* GetAudioAnalyzer(intptr_t nArgument);
    CHVModelessTool* GetSkinManager(bool bCreate);
    CHVModelessTool* GetPluginManager();
    IVXImagePrintWizard* GetPrintWizard(bool bCreate);
    IVXImageEditor* GetImageEditor(bool bCreate);

    // ---- Derived getters
    CHVTool* GetHandheldDevice(const CWString& strDeviceKey, bool bCreate);
    CHVTool* GetHandheldDeviceTable();
    // Fills the list with the handheld devices, waiting for detection when bWait is set.
    int GetHandhelds(bool bWait, CWStringArray& astrDevices, int nOption1, int nOption2, bool bComplain);
    CHVTool* GetCDWriter(const CWString& strDrive, bool bCreate);
    CHVTool* GetCDWriterDrive(const CWString& strDrive, bool bCreate);

    // Whether a tool exists now; creates nothing.
    bool HasTool(EHVTool eTool) const { return static_cast<bool>(m_aspTools[Index(eTool)]); }
    // A modeless tool whose window is gone: deleted when it is the one held for eTool (false
    // and nothing done otherwise, e.g. an instance a caller made for itself).
    bool ReleaseModelessTool(EHVTool eTool, const CHVModelessTool* pTool);
    // A modeless tool asked for again comes forward; otherwise fnCreate makes its window, and a
    // tool whose window could not be made is let go (logged under strScope with strFailure).
    bool ShowModelessTool(EHVTool eTool, CHVModelessTool* pTool, const std::function<bool()>& fnCreate,
                          const CWString& strScope, const CWString& strFailure);

protected:
    static DeleteFilesDialog GetDeleteFilesDialog();
    static constexpr int Index(EHVTool eTool) { return static_cast<int>(eTool); }
    template <typename T>
    T* Peek(EHVTool eTool) const
    {
        return static_cast<T*>(m_aspTools[Index(eTool)].Get());
    }
    // The getter's steps: under the lock, makes the tool when the member is empty and bCreate is set.
    CHVTool* LockGetTool(EHVTool eTool, bool bCreate, intptr_t nArgument = 0);
    template <typename T>
    T* LockGet(EHVTool eTool, bool bCreate, intptr_t nArgument = 0)
    {
        return static_cast<T*>(LockGetTool(eTool, bCreate, nArgument));
    }
    // Logs the line and deletes the tool.
    void ResetTool(EHVTool eTool);
    // Whether Destroy has anything to do: a registered window or thread, or a tool other than the
    // wake timer. The destructors destroy only then, so a shutdown's Destroy runs once.
    bool HoldsDestroyableTools() const;

private:
    CHVTool* MakeToolLocked(EHVTool eTool, intptr_t nArgument);
    void StopToolsOfMode(CLogScope& scope, int nMode);
    bool ConfirmStopTools(CLogScope& scope, int nMode, const CWStringArray& astrNames, int nMayStop);

    COwnedPtr<CHVTool> m_aspTools[kHVToolCount];
    CWStringArray m_astrModelessNames;
    std::vector<IModelessWindow*> m_apModelessWindows;
    CWStringArray m_astrWorkerNames;
    std::vector<CThread*> m_apWorkerThreads;
    std::recursive_mutex m_lock;
};

// The application's tools core: ProcessFileLink without the log scope.
class CHVPlayerAppToolsCore : public CHVToolsCore {
public:
    ~CHVPlayerAppToolsCore() override;
    int ProcessFileLink(int nValue, CMediaFile* pFile, const CWString& strFieldName) override;
};
