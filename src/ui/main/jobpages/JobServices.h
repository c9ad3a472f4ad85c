#pragma once
// The jobs the action window's job pages follow, as the pages need them: the download queue,
// the burners, the rippers and the portable devices' transfers. The managers that run them
// live in later areas and install themselves here; a service that is not installed is absent
// and every page copes (it shows its idle state, its buttons close it). Jobs report progress
// by posting the command bus notifications below; the pages read the rest through these calls.
// Thread: the UI thread (installing and every call).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

class CHVViewInfo;
class CMediaInfoArray;
class CMediaFile;

// Notifications the jobs post (parameter as each says).
inline constexpr int kNotifyBurnQueueChanged = 34016;       // -
inline constexpr int kNotifyBurnProgress = 34017;           // percent
inline constexpr int kNotifyBurnStatus = 34018;             // -
inline constexpr int kNotifyBurnComplete = 34020;           // -
inline constexpr int kNotifyBurnError = 34021;              // id of the error text (IBurnJobs::TakeText)
inline constexpr int kNotifyBurnClose = 34022;              // -
inline constexpr int kNotifyBurnNextDisc = 34023;           // id of the text (IBurnJobs::TakeText)
inline constexpr int kNotifyRipStarted = 34024;             // -
inline constexpr int kNotifyRipComplete = 34025;            // -
inline constexpr int kNotifyRipEnded = 34026;               // -
inline constexpr int kNotifyRipProgress = 34027;            // -
inline constexpr int kNotifyDVDRipStarted = 34029;          // -
inline constexpr int kNotifyDVDRipComplete = 34030;         // -
inline constexpr int kNotifyDVDRipEnded = 34031;            // 1 cancelled, 0 failed
inline constexpr int kNotifyDVDRipProgress = 34032;         // percent
inline constexpr int kNotifyDownloadFinished = 34033;       // -1 finishes the page even with tasks left
inline constexpr int kNotifyDownloadProgress = 34035;       // ignored
inline constexpr int kNotifyDeviceTransferStarting = 34054; // -
inline constexpr int kNotifyDeviceListChanged = 34056;      // - (a device's files or transfer queue)
inline constexpr int kNotifyDeviceAnalysed = 34057;         // -

// The mask of "update views" (34007) that the rip and disc views follow.
inline constexpr intptr_t kUpdateRipViewsMask = 16;

class IDownloadJobs {
public:
    virtual ~IDownloadJobs() = default;
    virtual int GetTaskCount() = 0;
    // The first and second progress lines.
    virtual void GetProgressText(CWString& strFirst, CWString& strSecond) = 0;
    // Done, as a fraction.
    virtual double GetProgress() = 0;
    // Cancels every download, asking the user first when bAsk is set; true when cancelled.
    virtual bool CancelAll(bool bAsk) = 0;
};

inline constexpr int kBurnNoWriter = -2;

class IBurnJobs {
public:
    virtual ~IBurnJobs() = default;
    // The writer's progress line and status line of the drive's burn.
    virtual CWString GetProgressText(const CWString& strDrive) = 0;
    virtual CWString GetStatusText(const CWString& strDrive) = 0;
    virtual void CancelBurn(const CWString& strDrive) = 0;
    // A text that a notification names by id (error texts, "Waiting for media..."); the id is
    // used once. Empty for an unknown id: texts travel by id, never as pointers.
    virtual CWString TakeText(int nId) = 0;

    // ---- The queue of a drive before its burn
    // The status text of the drive's queue; true when it holds files.
    virtual bool GetQueueStatus(const CWString& strDrive, CWString& strStatus) = 0;
    // Whether the writers are set to test burns ("Test" instead of "Burn").
    virtual bool IsTestMode() = 0;
    // Checks the queue (showing its own messages); false when the burn cannot start, with
    // bShowDrive set when the drive's view should show why.
    virtual bool CheckQueueBeforeBurn(const CWString& strDrive, bool& bShowDrive) = 0;
    // Whether a queued file is still being downloaded (or the download queue is missing).
    virtual bool IsWaitingForDownloads(const CWString& strDrive) = 0;
    // The dropped files join the drive's queue; false when refused.
    virtual bool AddToQueue(const CWString& strDrive, const CMediaInfoArray& files) = 0;
    // Asks whether to clear the drive's queue, and clears it when the user agrees.
    virtual void ConfirmClearQueue(const CWString& strDrive) = 0;
    // The first burner that can burn; empty when there is none.
    virtual CWString GetFirstUsableDrive() = 0;

    // ---- Setting a burn up
    // The writer drives, as their ids (device or mount point) and labels ("Drive E:").
    virtual std::vector<std::pair<CWString, CWString>> GetBurners() = 0;
    // Whether any writer has its disc type chosen (the start page then follows, not setup).
    virtual bool HasChosenDiscType() = 0;
    // The disc type the files ask for (0 audio, 1 data), or -1 when they do not decide.
    virtual int SelectBurnMode(const CMediaInfoArray& files) = 0;
    // Whether the encoder ("MP3 Encoder", "Windows Media") is installed.
    virtual bool HasEncoder(const CWString& strEncoder) = 0;
    // The burn transcoding options: the format (0-4 as the conversion choices), and saving an
    // encoder with its format.
    virtual int GetTranscodeFormat() = 0;
    virtual void SaveTranscoding(const CWString& strEncoder, int nFormat) = 0;
    // Shows the transcoding options dialog; true on OK.
    virtual bool ShowTranscodingOptions(HWND hParent) = 0;
    virtual bool GetCloseDisc() = 0;
    virtual void SetCloseDisc(bool bClose) = 0;
    // Hands the disc type and name to the drive's writer; false when the drive has none.
    virtual bool PrepareWriter(const CWString& strDrive, int nDiscType, const CWString& strDiscName) = 0;
    // Whether the drive's writer burns or holds a queue, and its queue-state flag.
    virtual bool IsWriterBusy(const CWString& strDrive, bool& bQueueState) = 0;

    // ---- The queue as the drive's track list edits it: entries by their key, which a
    // queued file carries in "Burn Queue Data (!$#@)"
    virtual bool IsBurning(const CWString& strDrive) = 0;
    // Whether the entry is in the drive's queue, with a name.
    virtual bool HasQueueEntry(const CWString& strDrive, int nEntry) = 0;
    virtual void RemoveQueueEntry(const CWString& strDrive, int nEntry) = 0;
    // The queue takes the order of the entries.
    virtual void SetQueueOrder(const CWString& strDrive, const std::vector<int>& anEntries) = 0;
    virtual void SaveQueue(const CWString& strDrive) = 0;

    // ---- The Status column of the drives' views, over every writer in order (a later
    // writer's text wins): "On Disc" for a file on a writer's disc, else a writer queue's
    // status of it ("In Queue", or why it cannot be burned); and while a writer burns, the
    // burn's state of the track (the row's position in the burn list when it holds that file,
    // else the file's key). Empty when no writer says anything.
    virtual CWString GetQueueStatusOf(CMediaFile* pFile) = 0;
    virtual CWString GetBurnStatusOf(CMediaFile* pFile, int nIndex) = 0;

    // ---- The writer's disc layout: folders as disc paths ("/dev/sr0\Music\Live\")
    // The writer's disc mode: -1 none chosen, 0 audio, 1 data; kBurnNoWriter without a writer.
    virtual int GetWriterMode(const CWString& /*strDrive*/) { return kBurnNoWriter; }
    // The data disc's name, and a new one (the writer keeps at most 15 characters).
    virtual CWString GetWriterDiscName(const CWString& /*strDrive*/) { return CWString(); }
    virtual void SetWriterDiscName(const CWString& /*strDrive*/, const CWString& /*strName*/) {}
    virtual bool HasLayoutFolder(const CWString& /*strDrive*/, const CWString& /*strFolder*/) { return false; }
    // Every folder of the layout below the folder (itself left out), parents first.
    virtual CWStringArray GetLayoutFolders(const CWString& /*strDrive*/, const CWString& /*strFolder*/)
    {
        return CWStringArray();
    }
    virtual void AddLayoutFolder(const CWString& /*strDrive*/, const CWString& /*strFolder*/) {}
    // Takes the folder out with its subfolders and files.
    virtual void RemoveLayoutFolder(const CWString& /*strDrive*/, const CWString& /*strFolder*/) {}
    virtual void RenameLayoutFolder(const CWString& /*strDrive*/, const CWString& /*strOld*/,
                                    const CWString& /*strNew*/)
    {
    }
    // The dropped folder names become folders below the folder (data mode), then the files join
    // it: each at the folder plus its "Drop Path (!$#@)" on a data disc, a file the layout holds
    // already moves there. False without a writer or with its mode not chosen.
    virtual bool DropOnLayout(const CWString& /*strDrive*/, const CWString& /*strFolder*/,
                              const CMediaInfoArray& /*files*/, const CWStringArray& /*astrNames*/)
    {
        return false;
    }
};

// A device transfer as its worker reports it.
struct SDeviceTransfer {
    double dFraction = 0.0;        // done over total
    long long nRemainingMs = -1;   // negative: no estimate yet
    double dBytesPerSecond = -1.0; // negative: unknown
};

class IDeviceJobs {
public:
    virtual ~IDeviceJobs() = default;
    virtual bool DeviceExists(const CWString& strKey) = 0;
    // The displayable name with its drive suffix.
    virtual CWString GetDisplayName(const CWString& strKey) = 0;
    // False while the device has no transfer worker.
    virtual bool GetTransfer(const CWString& strKey, SDeviceTransfer& transfer) = 0;
    // The path of the device's picture; empty when it has none.
    virtual CWString GetDeviceImageFilename(const CWString& /*strKey*/) { return CWString(); }
    // The icon the device's plug-in gives for it, which the caller then owns; null without one.
    virtual HICON GetDeviceIcon(const CWString& /*strKey*/) { return nullptr; }
    // Whether the device is served by a plug-in that can eject it.
    virtual bool CanEject(const CWString& strKey) = 0;
    virtual void Eject(const CWString& strKey) = 0;
    // Asks the user and cancels the transfer when confirmed.
    virtual void ConfirmCancel(const CWString& strKey) = 0;

    // ---- Before a transfer
    virtual bool IsConnected(const CWString& strKey) = 0;
    // A transfer runs or is being prepared.
    virtual bool IsBusy(const CWString& strKey) = 0;
    virtual bool CanTransfer(const CWString& strKey) = 0;
    virtual bool HasSyncSettings(const CWString& strKey) = 0;
    // The transfer list's size analysis exists (the list is ready to show).
    virtual bool HasSizeAnalysis(const CWString& strKey) = 0;
    virtual CWString GetSyncStatusText(const CWString& strKey) = 0;
    virtual CWString GetDeviceUID(const CWString& strKey) = 0;
    // The device's identifier word in command parameters (the engine's device number); 0 when
    // the device is gone.
    virtual int GetDeviceNumber(const CWString& strKey) = 0;
    // The key of the device with that number; empty when the engine knows none.
    virtual CWString FindDeviceKey(int /*nDeviceNumber*/) { return CWString(); }
    // Makes sure the device has its transfer queue and is the engine's current device.
    virtual void PrepareTransfer(const CWString& strKey) = 0;
    // The device becomes the one the device commands act on when they name none; nothing
    // where there is no device engine.
    virtual void MakeCurrentDevice(const CWString& /*strKey*/) {}
    // Starts the transfer; false when it could not start. The device posts 34058 once it
    // took the request.
    virtual bool Upload(const CWString& strKey) = 0;
    // The dropped files join the transfer queue; the handler's answer.
    virtual int HandleDrop(const CWString& strKey, const CMediaInfoArray& files) = 0;
    virtual void ResetQueues(const CWString& strKey) = 0;
    // Compares the device with its sync settings again.
    virtual void RecheckSync(const CWString& strKey) = 0;
    virtual void ShowOptions(const CWString& strKey) = 0;

    // ---- The device's file list
    // Whether the device shows as a drive (its files can be played and copied back).
    virtual bool IsDrive(const CWString& strKey) = 0;
    // Whether no transfer is pending or running, so the list's menu may open.
    virtual bool MayShowMenu(const CWString& strKey) = 0;
    // The transfer queue's state text for the file ("Delete On Sync", "Duplicate", "On
    // Device"); empty without a queue.
    virtual CWString GetFileStateText(const CWString& strKey, int nFileKey) = 0;
    // Takes the file out of the transfer queue: false when it was not queued; bSyncQueued
    // tells whether the sync settings had queued it.
    virtual bool RemoveFromQueue(const CWString& strKey, int nFileKey, bool& bSyncQueued) = 0;
    virtual void DeleteFilesFromDevice(const CWString& strKey, const std::vector<int>& anFileKeys) = 0;
    // The queue processes again after its files changed.
    virtual void RestartQueue(const CWString& strKey) = 0;
    // Copies the files from the device to the computer, showing the progress.
    virtual void CopyToComputer(const CWString& strKey, const CMediaInfoArray& files) = 0;
    // The DVD title and language dialog for the files; true when they changed.
    virtual bool EditDVDRipInfo(const CWString& strKey, CMediaInfoArray& files) = 0;
};

inline constexpr int kNotifyDeviceUploadTaken = 34058; // -

class ICDRipJobs {
public:
    virtual ~ICDRipJobs() = default;
    virtual bool IsIdle() = 0;
    virtual void SetIdle() = 0;
    virtual bool IsCancelled() = 0;
    // Nonzero after a start found no tracks and the user asked to try again.
    virtual int GetRetryRequest() = 0;
    virtual bool IsAutoRip() = 0;
    virtual CWString GetLastError() = 0;
    // 0 to 100.
    virtual int GetProgress() = 0;
    // The rip queue: whether one exists, whether it has nothing left, its speed factor and
    // its two status lines.
    virtual bool HasQueue() = 0;
    virtual bool IsQueueIdle() = 0;
    virtual double GetSpeed() = 0;
    virtual void GetStatusText(CWString& strFirst, CWString& strSecond) = 0;
    // Cancels the queue and releases it.
    virtual void ReleaseQueue() = 0;
    virtual void StartRip(bool bRestart) = 0;
    virtual void CancelRip() = 0;
    // The rip list: emptied, or filled from the disc in the drive.
    virtual void ClearRipList() = 0;
    virtual void FillRipList() = 0;
    // The rip list's files without those excluded from the rip.
    virtual void GetRipList(CMediaInfoArray& files) = 0;
    // The audio CD tracks of the discs in the drives.
    virtual void GetDiscTracks(CMediaInfoArray& files) = 0;
    // The disc track list's part: whether the drive is being ripped, and the news that the rip
    // selection changed.
    virtual bool IsRipping(const CWString& strDrive) = 0;
    virtual void OnRipSelectionChanged() = 0;
    // The rip list's status text of a track ("Ripping 40%", "Complete"); empty when unlisted.
    virtual CWString GetTrackStatus(int nFileKey) = 0;
};

class IDVDRipJobs {
public:
    virtual ~IDVDRipJobs() = default;
    virtual bool IsRunning() = 0;
    // False with the reason when the rip cannot start.
    virtual bool Start(CWString& strReason) = 0;
    virtual void Cancel() = 0;
    virtual void GetProgressText(CWString& strFirst, CWString& strSecond) = 0;
    // Looks for a DVD in the drives: its number of titles (0 without one) and its drive.
    virtual int FindTitles() = 0;
    virtual CWString GetDrive() = 0;
};

inline constexpr int kNotifyConvertChanged = 34072;  // -
inline constexpr int kNotifyConvertFinished = 34073; // -

// The video conversion queue: a worker that converts its files one after the other.
class IConvertJobs {
public:
    virtual ~IConvertJobs() = default;
    virtual bool IsRunning() = 0;
    virtual int GetFileCount() = 0;
    // "%d file%s to convert", "Processing %d of %d files".
    virtual CWString GetStatusText() = 0;
    // The files join the queue, marked "In Queue".
    virtual void AddFiles(const CMediaInfoArray& files) = 0;
    virtual void Start() = 0;
    // Asks the worker to stop after its current step and waits for it: never a thread kill.
    virtual void Stop() = 0;
    virtual void ClearFiles() = 0;
    // The converter's format choice and the options page of the output location.
    virtual void ChooseFormat(HWND hParent) = 0;
    virtual void ShowOutputOptions(HWND hParent) = 0;
};

// The image acquisition helper: cameras, scanners, the clipboard. An acquisition runs on the
// helper's own thread, which reports to the given window with the registered messages "Update
// acquire images status text" and "Update acquire images progess", and at its end posts
// kAcquireFinishedMessage (wParam 1 when it succeeded).
inline constexpr UINT kAcquireFinishedMessage = WM_APP + 1201;
inline constexpr int kAcquireKindScanner = 2;
inline constexpr int kAcquireKindClipboard = 3;

class IAcquireJobs {
public:
    virtual ~IAcquireJobs() = default;
    // The devices, enumerated again.
    virtual std::vector<CWString> ListDevices() = 0;
    virtual void SetCurrentDevice(const CWString& strName, bool bSave) = 0;
    // The name of the device the helper acquires from.
    virtual CWString GetCurrentDeviceName() = 0;
    // Makes the device current and loads its settings.
    virtual void SelectDevice(const CWString& strName) = 0;
    // The current device's kind (0 WIA, 1 camera, 2 scanner, 3 clipboard, 4 web, 5 search).
    virtual int GetCurrentDeviceKind() = 0;
    // False when no acquisition could start (the finish is then not posted).
    virtual bool StartAcquire(HWND hReport) = 0;
    // Asks the running acquisition to stop at its next step.
    virtual void RequestCancel() = 0;
    virtual CWString GetLastError() = 0;
    virtual void ShowAcquiredFiles() = 0;
    virtual void ShowOptions(HWND hParent) = 0;
};

struct SJobServices {
    IDownloadJobs* pDownloads = nullptr;
    IBurnJobs* pBurns = nullptr;
    IDeviceJobs* pDevices = nullptr;
    ICDRipJobs* pCDRips = nullptr;
    IDVDRipJobs* pDVDRips = nullptr;
    IConvertJobs* pConversions = nullptr;
    IAcquireJobs* pAcquisitions = nullptr;
    // Shows the library view of a playlist (by id) in the active view tab; empty until the
    // playlist views are installed.
    std::function<void(int nPlaylistId)> fnShowPlaylistView;
    // The DVD title rip dialog on the DVD entry of the files; true when it changed. Empty until
    // the DVD tools are installed.
    std::function<bool(CMediaInfoArray& files)> fnEditDVDRipInfo;
    // A new view of one target: the disc view of a drive, the handheld view of a device (its
    // key); null for another kind. Empty until those places are installed.
    std::function<std::unique_ptr<CHVViewInfo>(int nViewKind, const CWString& strTarget)> fnMakeTargetView;
};

// The installed services; the installer keeps them alive and removes them (null) before they go.
SJobServices& JobServices();

// "Details": the active view tab shows a new view of the kind (the drive or device view);
// nothing when no such view kind is known yet.
void ShowJobDetailsView(int nViewKind);
// The same for the view of the one drive or device; the kind's own view when none can be made.
void ShowJobDetailsView(int nViewKind, const CWString& strTarget);
// "Details": the active view tab shows the place.
void ShowJobDetailsView(CHVViewInfo& viewInfo);
// The view of one portable device (its root), as the tree lists it; null when no such view
// kind is known yet.
std::unique_ptr<CHVViewInfo> MakeDeviceViewInfo(const CWString& strDeviceKey);
