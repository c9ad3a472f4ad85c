#pragma once
// CHHManager: one portable device for as long as the program knows it, attached or only
// remembered. It owns the device's description, settles its type, names it uniquely for the
// user, keeps the device's settings (its key "Portable Devices\Detected Devices\<DeviceUID>"),
// and drives the device through its plug-in on the plug-in thread; the plug-in calls it back
// through IPortableDriveHost.
//
// Rulings:
// - A plug-in call that times out marks the device unusable (not connected); the UI goes on.
// - The device's file list is handed between the plug-in thread and the UI thread under the
//   manager's lock (SetFilesFromDeviceThreadSafe, GetDeviceFiles).
// - Settings numbers are written and read in the C locale whatever the user's locale.
// - Reads go through one device key the manager keeps open (opening a key per read is what
//   made them slow); each write opens the key afresh so that it reaches the file at once.
// - "|" lists percent-encode "%" and "|" in their entries, so an entry with "|" survives.
// - Progress above 100 % is clamped to 100.
// Thread: the UI thread, except the IPortableDriveHost calls, the settings accessors and the
// file-list hand-over, which any thread may make.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/core/Tool.h"
#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "devices/engine/HHDeviceDescription.h"
#include "devices/engine/HHImageConversion.h"
#include "devices/engine/HHPluginThread.h"
#include "library/filelists/MediaInfoArray.h"

class CExpression;
class CHHDeviceMap;
class CHHUploadHelper;
class IHHUploadWorker;
class CPDTTable;
class CSettingsKey;
class VXPropertyList;

// Match key -> file key, keys compared without regard to case.
using CHHKeyMap = CStringMapNoCase<int>;

inline constexpr char16_t kHHDevicesKey[] = u"Portable Devices\\Detected Devices";
inline constexpr char16_t kHHPortableDrives[] = u"Portable Drives";

// Notifications and commands the devices post.
inline constexpr int kHVCRefresh = 22007;
inline constexpr int kHVCHandheldEject = 23017;
inline constexpr int kHVCReenumPortableDevices = 30015;
inline constexpr int kHVCNotifyDevicesChanged = 34055;
inline constexpr int kHVCNotifyTransferListChanged = 34056;
inline constexpr int kHVCNotifyDeviceFilesRetrieved = 34057;
inline constexpr int kHVCNotifyUploadFinished = 34058;
inline constexpr int kHVCHandheldUpload = 23015;
inline constexpr int kHVCHandheldUploadDone = 23016;
inline constexpr int kHVCHandheldOptions = 23018;
inline constexpr int kHVCHandheldInfoDump = 23019;
inline constexpr int kHVCHandheldEjectDevice = 23022;
// The info dump's parameter: shown in a message box, not only made.
inline constexpr intptr_t kHHInfoDumpShow = 1 << 16;

// The parameter of the upload command: the device number in the low 16 bits, then these.
inline constexpr intptr_t kHHUploadSync = 1 << 16;
inline constexpr intptr_t kHHUploadInteractive = 1 << 17;

// What the device's audio conversion settings ask of an upload: the conversion mode, whether an
// encoder is there, and the encoder's target bitrate in kbit/s (0: not known).
struct SHHAudioConversion {
    int nMode = 0;
    bool bHasEncoder = false;
    int64_t nEstimatedKbps = 0;
};

class CHHManager : public CHVTool, public IPortableDriveHost, public IHHPluginThreadOwner {
public:
    CHHManager(CHHDeviceMap* pMap, const CWString& strDeviceUID, int nNumber);
    ~CHHManager() override;

    // ---- Identity and type
    const CHHDeviceDescription& GetDescription() const { return m_description; }
    CHHDeviceDescription& GetDescription() { return m_description; }
    CWString GetDeviceUID() const { return m_description.GetDeviceUID(); }
    int GetDeviceNumber() const { return m_nNumber; }
    int GetDeviceType() const { return m_description.GetDeviceType(); }
    const CWString& GetPluginName() const { return m_strPluginName; }
    bool IsConnected() const { return m_bConnected.load(); }
    void SetConnected(bool bConnected) { m_bConnected.store(bConnected); }
    bool IsInitialized() const { return m_bInitialized; }
    bool HasPluginThread() const { return m_spPluginThread != nullptr; }
    // Separates the fields of the plug-in's file records (";" unless its registration says).
    const CWString& GetFieldDelimiter() const { return m_strFieldDelimiter; }
    int64_t GetTotalBytes() const { return m_nTotalBytes.load(); }
    int64_t GetFreeBytes() const { return m_nFreeBytes.load(); }

    int Initialize(bool bConnectedAfterStartup);
    void SetDeviceInfo(const CHHDeviceDescription& description);
    int SetDeviceType(int nType, const CWString& strPluginName);
    CWString GetDrivePath() const { return m_description.GetDrivePath(); }
    bool HasDrivePath() const;
    bool IsWMDMOrIpodDevice() const;
    bool IsPlainCamera();
    CWString GetDisplayableName(bool bWithDrive);
    void SetDisplayableName(const CWString& strName, bool bMakeUnique);
    void MakeDisplayableNameUnique();
    // Names the device, finds its device-table entry and loads its stored settings over it; the
    // device becomes usable unless it is marked unsupported.
    void UpdateWMDMDevice(const CPDTTable& table);
    // The drive's name from udev's vendor and model of the block device that holds the folder
    // (the device analysis's texts when udev has none); the vendor becomes "VendorName" when
    // that is empty. Empty without a product text.
    CWString GetDisplayNameFromDevice(const CWString& strDrivePath);
    // The name of the first USB device of the description's "VendorID" and "ProductID": its own
    // manufacturer and product texts, else the USB id database's; empty when none is connected.
    CWString GetDisplayNameFromUSB();
    CWString GetPDTName();
    void SetPDTName(const CWString& strName);
    bool LoadProxyDevicePath();
    void SaveProxyDevicePath(bool bUpdateRemote);
    // The stored choices of the device layered on its description; 0 without a settings key.
    int LoadStoredSettings();
    // Forgets the device's settings key.
    void RemoveStoredSettings();
    // The device's identifying values for the report, one after another in a fixed order.
    CWString GetDeviceInfoDump();
    // Busy with a plug-in call; a transfer, a retrieval or a status check counts only when asked.
    bool IsBusy(bool bTransferCounts = false, bool bRetrievalCounts = true, bool bCheckCounts = false) const;

    // ---- Transfers
    // 1 when a transfer started or the command was posted.
    int Upload(bool bSync, bool bInteractive, bool bPost, bool bForce);
    bool IsTransferActive() const;
    bool IsPluginCallPending() const { return m_spPluginThread && m_spPluginThread->GetPendingFunction() >= 0; }
    bool IsFileSupported(CMediaFile* pFile, CWString& strReason) const;
    bool IsReadyToSync(bool bCheckDownloads);
    CWString GetCapacityText();
    CWString GetSyncStatusText();
    int ResetUploadQueues();
    int ConfirmCancel();
    // Lists the device's files again (a busy display meanwhile) and shows its action page.
    int RecheckSync();
    int AskToConfigureDevice();
    // Files, or the source playlist when above 0, dropped on the device or sent to it: they
    // join its transfer list and its action page shows. 0 before the plug-in is initialised.
    int HandleDrop(const CMediaInfoArray* pFiles, int nSourcePlaylistId);
    void ShowDevicePage();
    // The device's upload helper, made on first use (null when the device has no library).
    CHHUploadHelper* GetUploadHelper(bool bCreate, bool bRecalculate);
    void OnUploadComplete();
    SHHAudioConversion GetAudioConversion() const;
    // "Convert Mode (1)" of the device's encoder settings: 0 never, 1 always, 2 unsupported
    // formats, 3 also high bitrates.
    void SetAudioConversionMode(int nMode);
    bool HasRetrievedFiles() const { return m_bRetrieved; }

    // ---- Settings (each opens the device key afresh)
    std::unique_ptr<CSettingsKey> OpenDeviceSettingsKey() const;
    CWString GetDeviceSetting(const CWString& strName, const CWString& strDefault) const;
    int GetDeviceSettingInt(const CWString& strName, int nDefault) const;
    void SetDeviceSetting(const CWString& strName, const CWString& strValue);
    void SetDeviceSettingInt(const CWString& strName, int nValue);

    CWString GetConversionStackLocation() const;
    void SetConversionStackLocation(const CWString& strLocation);
    CWString GetConversionStackRule() const;
    void SetConversionStackRule(const CWString& strRule);
    int GetUseStackFile() const;
    // Once: the older global conversion cache, where it was in use, becomes the device's.
    void UpgradeCacheSettings();
    void SetUseStackFile(int nUse);
    int GetSyncPlaylists(std::vector<int>& anPlaylists) const;
    void SetSyncPlaylists(const std::vector<int>& anPlaylists);
    int GetSyncMediaTypes(CWStringArray& astrTypes) const;
    void SetSyncMediaTypes(const CWStringArray& astrTypes);
    int GetSyncPodcastFeedURLs(CWStringArray& astrURLs) const;
    void SetSyncPodcastFeedURLs(const CWStringArray& astrURLs);
    bool HasSyncSettings() const;
    double GetLastSyncTimestamp() const;
    void SetLastSyncTimestamp(double dDate);
    int64_t GetLastPlaylistsHash() const;
    void SetLastPlaylistsHash(int64_t nHash);
    CWString GetConversionEncoderName() const;
    void SetConversionEncoderName(const CWString& strName);
    // Width and height; 640 x 480 when the stored text does not parse.
    std::pair<int, int> GetImageConversionCustomSize() const;
    void SetImageConversionCustomSize(int nWidth, int nHeight);
    int GetVideoConversionMode() const;
    // How the device's pictures go, from "Conversion - Image Conversion Mode".
    CHHImageConversionSettings CreateImageConversion() const;

    // ---- The device's rows on the Handheld options page
    // Whether the device may go through the MTP path (a drive or WMDM device with a drive path).
    bool CanUseWMDM() const;
    // The folder and file-option rows under the prefix group; 0 (none) for an iPod.
    int FillPropertyRows(VXPropertyList& rows, const CWString& strPrefix);
    // The path of the device's picture, from the local store or, once a week, fetched from the
    // pictures' web folder; empty when there is none.
    CWString GetDeviceImageFilename();
    // Stores the changed rows into the description and its settings; 0 without a settings key.
    int SavePropertyRows(const VXPropertyList& rows, const CWString& strPrefix);
    // A row's path: the prefix group and the translated label.
    static CWString GetPathRowLabel(const CWString& strPrefix, const CWString& strLabel);

    // ---- The plug-in connection
    CWString InitializePlugin(CWString& strError);
    int InitializeProxyDevice();
    void UpdatePluginDeviceInfo();
    intptr_t GetDeviceIcon();
    int ShowPluginError();
    // 1 when the delete command went to the plug-in; the files it deleted leave the device's list.
    int DeleteFilesFromDevice(const CMediaInfoArray& files, bool bInteractive);
    int UpdateDeviceMemoryInfo();
    // A plug-in command from any thread; kHHPluginFail without a plug-in. spKeep stays alive as
    // long as the call (what the values point into).
    int32_t ProcessPluginCommand(const CWString& strText, int nCommand, intptr_t nValue1, intptr_t nValue2,
                                 intptr_t nValue3, std::shared_ptr<void> spKeep = nullptr);
    // The running transfer, which the plug-in's progress reports reach (null: none).
    void SetActiveWorker(IHHUploadWorker* pWorker);
    void CloseDevice(bool bClearUsable);
    int Eject();
    // The percent an upload progress report gives (0..100), and the last one the plug-in gave.
    static int ProgressPercent(int64_t nCurrent, int64_t nTotal);
    int GetUploadPercent() const { return m_nLastPercent.load(); }

    // ---- The device's files
    // Starts a retrieval when forced, stale or never done; copies the list into pOut. The number
    // of the device's files, 0 when the device cannot be asked.
    int GetFilesFromDevice(CMediaInfoArray* pOut, bool bForce, bool bWait);
    // Asks the plug-in for the device's files; with bWait the list is there on return.
    void RefreshFilesFromDevice(bool bWait);
    // Walks the list from its end: the last file of a match key stays, earlier ones move to
    // pDuplicates when given; files without a record leave the list.
    void BuildKeyMap(CMediaInfoArray& list, CHHKeyMap& map, std::vector<int>* pDuplicates);
    CWString GetMatchKey(CMediaFile* pFile);
    CWString GetChangeKey(CMediaFile* pFile);
    // The key of every file of the list, in list order (empty for a missing record): the same
    // texts as one file at a time, at a fraction of the cost for long lists.
    std::vector<CWString> GetMatchKeys(const CMediaInfoArray& list);
    std::vector<CWString> GetChangeKeys(const CMediaInfoArray& list);
    // The device's record of a library file, or null.
    CMediaFile* FindDeviceFile(CMediaFile* pFile);
    CMediaFile* FindDeviceFileByKey(const CWString& strMatchKey);
    // -1, 0 or 1 in local time; the first file newer by an hour counts as equal (a
    // daylight-saving shift), older by an hour does not.
    int CompareDateModified(CMediaFile* pFirst, CMediaFile* pSecond) const;
    // 1 when a library file changed.
    int MergePlayStatsFromDevice();
    void AddDeviceFiles(const CMediaInfoArray& files);
    // The device's files under a device path ("<device>\Music\"), from its file list.
    void GetFilesFromDevicePath(const CWString& strPath, CMediaInfoArray& files);
    // The folders under a device path that hold files, sorted, as device paths ending in "\",
    // each with 1 when folders lie below it; 0 for a path that leaves the device or a device
    // that cannot be initialised.
    int GetTreeItems(const CWString& strParentPath, std::vector<CWString>& astrItems, std::vector<int>& anHasChildren);
    CMediaInfoArray GetDeviceFiles() const;
    void SetFilesFromDeviceThreadSafe(const CMediaInfoArray& files);
    void NotifyStoreFileInfoFinished();

    // ---- IPortableDriveHost (the plug-in's thread)
    void RequestRefresh() override;
    void MarkContentChanged() override;
    void ReportProgress(int64_t nCurrent, int64_t nTotal, int* pStop) override;
    void RequestEject() override;
    void RequestReenumeration() override;
    // The Options dialog with the Handheld page alone, this device chosen.
    void ShowOptions(int nFlag) override;
    // A newly found device: its options, then the stores hear of it.
    void GetOptionsForNewDevice();

    // ---- IHHPluginThreadOwner
    IPortableDriveHost* GetPluginHost() override { return this; }
    bool AlwaysPumpMessages() override;
    void DeliverRetrievedFiles(const CMediaInfoArray& files) override;
    bool MergesPlayStats() override;
    void OnPluginCallFinished(EHHPluginFunction eFunction) override;
    void OnPluginTimeout() override;

    // The time-outs of the plug-in thread the next connection makes (tests).
    void SetPluginTimeouts(const SHHPluginTimeouts& timeouts) { m_timeouts = timeouts; }

private:
    // The device-information text, with the flags the other threads read taken from it.
    CWString BuildDeviceInfoText();
    // The kept key for reads, opened on first use; null when the store cannot be used.
    CSettingsKey* ReadKeyLocked() const;
    CWStringArray ReadList(const CWString& strName, const CWString& strDefault = CWString()) const;
    void WriteList(const CWString& strName, const CWStringArray& astrValues);
    // The last seen play counts, read from the device's settings once, written after a merge
    // that changed them.
    void LoadSeenPlays();
    void SaveSeenPlays();
    // The expressions, built on first use; the caller holds m_keyLock.
    CExpression& MatchKeyExpressionLocked();
    CExpression& ChangeKeyExpressionLocked();

    CHHDeviceMap* m_pMap;
    CHHDeviceDescription m_description;
    int m_nNumber;
    CWString m_strPluginName;
    CHHPluginThreadPtr m_spPluginThread;
    SHHPluginTimeouts m_timeouts;
    std::atomic<bool> m_bConnected{false};
    bool m_bInitialized = false;
    bool m_bInitializing = false;
    bool m_bRetrieved = false;
    bool m_bRetrieving = false;
    bool m_bTransfer = false;
    std::atomic<bool> m_bStaleList{false}; // cleared by the plug-in thread's hand-over
    std::atomic<bool> m_bContentChanged{false};
    CWString m_strFieldDelimiter;
    bool m_bConnectedAfterStartup = false;
    bool m_bProxyIsRemote = false;
    std::atomic<int64_t> m_nTotalBytes{0};
    std::atomic<int64_t> m_nFreeBytes{0};
    std::atomic<int> m_nLastPercent{0};
    // The description's flags that the plug-in thread and waiting callers read, taken whenever
    // the description goes to the plug-in: the description itself is the UI thread's.
    std::atomic<bool> m_bAlwaysPump{false};
    std::atomic<bool> m_bMergePlayStats{false};

    mutable std::mutex m_settingsLock;
    mutable std::unique_ptr<CSettingsKey> m_spReadKey; // guarded by m_settingsLock

    mutable std::mutex m_lock;
    CMediaInfoArray m_deviceFiles;         // guarded by m_lock
    std::unique_ptr<CHHKeyMap> m_spKeyMap; // guarded by m_lock

    // One evaluation at a time per expression.
    std::mutex m_keyLock;
    std::unique_ptr<CExpression> m_spMatchKey;  // guarded by m_keyLock
    std::unique_ptr<CExpression> m_spChangeKey; // guarded by m_keyLock
    // The plays and skips the device showed at the last merge, by match key: only what was
    // added since is merged, whether the device keeps counting or starts again.
    CStringMapNoCase<std::pair<int64_t, int64_t>> m_mapSeenPlays; // guarded by m_keyLock
    bool m_bSeenPlaysLoaded = false;                              // guarded by m_keyLock

    std::unique_ptr<CHHUploadHelper> m_spUploadHelper;

    std::mutex m_workerLock;
    IHHUploadWorker* m_pActiveWorker = nullptr; // guarded by m_workerLock
};

// The name of a drive from its vendor and product texts (udev's ID_VENDOR and ID_MODEL, or
// sysfs "vendor" and "model"): the product alone when it names the vendor, blanks folded.
CWString FormDriveName(const CWString& strVendor, const CWString& strProduct);

// The name without its first drive label such as "(E:)", blanks trimmed at both ends; a name
// without one as it is.
CWString StripDriveSuffix(const CWString& strName);

// The device pictures' web folder (tests point it at a loopback server); empty: none.
void SetHandheldArtAddress(const CWString& strAddress);
// Downloads the address into the file; 1 when it was downloaded, 0 without a network or when
// the download failed.
int DownloadFileTo(const CWString& strUrl, const CWString& strLocalPath);

// A field of a record read as a whole number (0 for no record or no number).
int64_t GetFileNumber(CMediaFile* pFile, const CWString& strField);

// "640x480": the first number, the separator and the second.
CWString FormatSizePair(const std::pair<int, int>& size, const CWString& strSeparator);
// Exactly two whole numbers around the separator, each clamped to the range: true. Otherwise
// the defaults and false.
bool ParseSizePair(std::pair<int, int>& size, const CWString& strText, const CWString& strSeparator, int nMinimum,
                   int nMaximum, int nFirstDefault, int nSecondDefault);

// "|"-joined lists with "%" and "|" percent-encoded in the entries.
CWString JoinSettingList(const CWStringArray& astrValues);
CWStringArray SplitSettingList(const CWString& strText);
