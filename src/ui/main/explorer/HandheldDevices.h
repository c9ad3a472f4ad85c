#pragma once
// The portable devices the navigation tree shows. IHandheldDevices answers what the device
// places and their header ask beyond the job pages' device seam (IDeviceJobs): the devices
// known, their files and folders, the transfer lists, capacity and last synchronisation.
// CFolderDevice is a device backed by a folder of the computer (the program's test hook
// HALVORA_FOLDER_DEVICE): its files are the folder's media files, its transfer lists are set
// by the caller.
// Device paths are the device's own: components joined by "\", the device's root name first.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/main/jobpages/JobServices.h"

class HVDB;
class IHandheldPluginMenu;

inline constexpr int kHandheldDeviceTypePlugin = 4;

struct SHandheldTransferLists {
    CMediaInfoArray pending;
    CMediaInfoArray heldBack; // for a following upload batch
    CMediaInfoArray duplicates;
};

class IHandheldDevices {
public:
    virtual ~IHandheldDevices() = default;
    virtual std::vector<CWString> GetDeviceKeys() = 0;
    virtual int GetDeviceType(const CWString& strKey) = 0;
    virtual void SetDisplayName(const CWString& strKey, const CWString& strName) = 0;
    // "%s device (%s free)".
    virtual CWString GetCapacityText(const CWString& strKey) = 0;
    // Days since 1899-12-30; 0 when never synchronised.
    virtual double GetLastSyncTimestamp(const CWString& strKey) = 0;
    virtual bool IsTransferActive(const CWString& strKey) = 0;
    // Busy with anything but a transfer (analysing, rechecking).
    virtual bool IsWorking(const CWString& strKey) = 0;
    // Files below the device path; the whole device for its root path.
    virtual void GetFiles(const CWString& strKey, const CWString& strPath, CMediaInfoArray& files) = 0;
    // The device path's subfolders, as device paths with one trailing "\".
    virtual std::vector<CWString> GetFolders(const CWString& strKey, const CWString& strPath) = 0;
    virtual void GetTransferLists(const CWString& strKey, SHandheldTransferLists& lists) = 0;
    // Forgets the device; with bIgnore it is not recognised again.
    virtual void RemoveDevice(const CWString& strKey, bool bIgnore) = 0;
    // The menu items of a device plug-in (kHandheldDeviceTypePlugin); null for other devices.
    virtual IHandheldPluginMenu* GetPluginMenu(const CWString& /*strKey*/) { return nullptr; }
};

// Null until a device engine is installed.
IHandheldDevices* GetHandheldDevices();
void SetHandheldDevices(IHandheldDevices* pDevices);

class CFolderDevice final : public IHandheldDevices, public IDeviceJobs {
public:
    // pLibrary null: the current library.
    CFolderDevice(HVDB* pLibrary, const CWString& strKey, const CWString& strName, const CWString& strFolder);

    SHandheldTransferLists& GetLists() { return m_lists; }
    void SetConnected(bool bConnected) { m_bConnected = bConnected; }
    // A plug-in's menu items for the device (the caller keeps it; null: none).
    void SetPluginMenu(IHandheldPluginMenu* pPlugin) { m_pPlugin = pPlugin; }
    void SetTransferActive(bool bActive) { m_bTransferActive = bActive; }
    void SetWorking(bool bWorking) { m_bWorking = bWorking; }
    void SetSyncSettings(bool bHas) { m_bSyncSettings = bHas; }
    void SetSizeAnalysis(bool bHas) { m_bSizeAnalysis = bHas; }
    void SetCanEject(bool bCan) { m_bCanEject = bCan; }
    void SetLastSync(double dDays) { m_dLastSync = dDays; }
    bool WasRemoved() const { return m_bRemoved; }
    // The commands the device was asked to run, in order ("RecheckSync", "ConfirmCancel", ...).
    const std::vector<CWString>& GetCalls() const { return m_aCalls; }

    // IHandheldDevices
    std::vector<CWString> GetDeviceKeys() override;
    int GetDeviceType(const CWString&) override { return 1; }
    void SetDisplayName(const CWString&, const CWString& strName) override { m_strName = strName; }
    CWString GetCapacityText(const CWString& strKey) override;
    double GetLastSyncTimestamp(const CWString&) override { return m_dLastSync; }
    bool IsTransferActive(const CWString&) override { return m_bTransferActive; }
    bool IsWorking(const CWString&) override { return m_bWorking; }
    void GetFiles(const CWString& strKey, const CWString& strPath, CMediaInfoArray& files) override;
    std::vector<CWString> GetFolders(const CWString& strKey, const CWString& strPath) override;
    void GetTransferLists(const CWString&, SHandheldTransferLists& lists) override;
    void RemoveDevice(const CWString&, bool) override { m_bRemoved = true; }
    IHandheldPluginMenu* GetPluginMenu(const CWString&) override { return m_pPlugin; }

    // IDeviceJobs
    bool DeviceExists(const CWString& strKey) override { return !m_bRemoved && strKey == m_strKey; }
    CWString GetDisplayName(const CWString&) override { return m_strName; }
    bool GetTransfer(const CWString&, SDeviceTransfer&) override { return m_bTransferActive; }
    bool CanEject(const CWString&) override { return m_bCanEject; }
    void Eject(const CWString&) override { m_aCalls.push_back(u"Eject"); }
    void ConfirmCancel(const CWString&) override { m_aCalls.push_back(u"ConfirmCancel"); }
    bool IsConnected(const CWString&) override { return m_bConnected; }
    bool IsBusy(const CWString&) override { return m_bTransferActive || m_bWorking; }
    bool CanTransfer(const CWString&) override { return m_bConnected; }
    bool HasSyncSettings(const CWString&) override { return m_bSyncSettings; }
    bool HasSizeAnalysis(const CWString&) override { return m_bSizeAnalysis; }
    CWString GetSyncStatusText(const CWString&) override { return CWString(); }
    CWString GetDeviceUID(const CWString& strKey) override { return strKey; }
    int GetDeviceNumber(const CWString& strKey) override { return DeviceExists(strKey) ? 1 : 0; }
    CWString FindDeviceKey(int nDeviceNumber) override
    {
        return nDeviceNumber == 1 && DeviceExists(m_strKey) ? m_strKey : CWString();
    }
    void PrepareTransfer(const CWString&) override {}
    bool Upload(const CWString&) override { return false; }
    int HandleDrop(const CWString&, const CMediaInfoArray& files) override;
    void ResetQueues(const CWString&) override { m_lists = SHandheldTransferLists(); }
    void RecheckSync(const CWString&) override { m_aCalls.push_back(u"RecheckSync"); }
    void ShowOptions(const CWString&) override {}
    bool IsDrive(const CWString&) override { return true; }
    bool MayShowMenu(const CWString&) override { return !m_bTransferActive; }
    CWString GetFileStateText(const CWString&, int) override { return CWString(); }
    bool RemoveFromQueue(const CWString&, int, bool&) override { return false; }
    void DeleteFilesFromDevice(const CWString&, const std::vector<int>&) override {}
    void RestartQueue(const CWString&) override {}
    void CopyToComputer(const CWString&, const CMediaInfoArray&) override {}
    bool EditDVDRipInfo(const CWString&, CMediaInfoArray&) override { return false; }

private:
    // The folder on disk of a device path (the root name maps to the folder itself).
    CWString DiskFolder(const CWString& strPath) const;

    HVDB* m_pLibrary;
    CWString m_strKey;
    CWString m_strName;
    CWString m_strFolder;
    SHandheldTransferLists m_lists;
    std::vector<CWString> m_aCalls;
    double m_dLastSync = 0.0;
    bool m_bConnected = true;
    IHandheldPluginMenu* m_pPlugin = nullptr;
    bool m_bTransferActive = false;
    bool m_bWorking = false;
    bool m_bSyncSettings = false;
    bool m_bSizeAnalysis = false;
    bool m_bCanEject = false;
    bool m_bRemoved = false;
};

// HALVORA_FOLDER_DEVICE=<folder>: the folder stands as a connected device named after it.
void InstallFolderDevice(HVDB* pLibrary, const CWString& strFolder);
