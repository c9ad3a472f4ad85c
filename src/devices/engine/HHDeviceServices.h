#pragma once
// CHHDeviceServices: the handheld engine as the navigation tree's devices (IHandheldDevices)
// and the job pages' device seam (IDeviceJobs). Devices are named by their "DeviceUID"; a
// device path is the device's name and then its folders, "\" between them, and maps to the
// device's drive path on the computer. The tree lists the connected devices and every folder
// device. Transfers go through each device's upload helper; the worker that copies the files is
// the transfer worker's seam.
// Thread: the UI thread.

#include "ui/main/actionwindow/NavigationHistory.h"
#include "ui/main/explorer/HandheldDevices.h"
#include "ui/main/jobpages/JobServices.h"

class CHHDeviceMap;
class CHHManager;

class CHHDeviceServices final : public IHandheldDevices, public IDeviceJobs {
public:
    explicit CHHDeviceServices(CHHDeviceMap& map) : m_map(map) {}

    // IHandheldDevices
    std::vector<CWString> GetDeviceKeys() override;
    int GetDeviceType(const CWString& strKey) override;
    void SetDisplayName(const CWString& strKey, const CWString& strName) override;
    CWString GetCapacityText(const CWString& strKey) override;
    double GetLastSyncTimestamp(const CWString& strKey) override;
    bool IsTransferActive(const CWString& strKey) override;
    bool IsWorking(const CWString& strKey) override { return IsBusy(strKey); }
    void GetFiles(const CWString& strKey, const CWString& strPath, CMediaInfoArray& files) override;
    std::vector<CWString> GetFolders(const CWString& strKey, const CWString& strPath) override;
    void GetTransferLists(const CWString& strKey, SHandheldTransferLists& lists) override;
    void RemoveDevice(const CWString& strKey, bool bIgnore) override;

    // IDeviceJobs
    bool DeviceExists(const CWString& strKey) override { return Find(strKey) != nullptr; }
    CWString GetDisplayName(const CWString& strKey) override;
    CWString GetDeviceImageFilename(const CWString& strKey) override;
    HICON GetDeviceIcon(const CWString& strKey) override;
    bool GetTransfer(const CWString& strKey, SDeviceTransfer& transfer) override;
    bool CanEject(const CWString& strKey) override;
    void Eject(const CWString& strKey) override;
    void ConfirmCancel(const CWString& strKey) override;
    bool IsConnected(const CWString& strKey) override;
    bool IsBusy(const CWString& strKey) override;
    void MakeCurrentDevice(const CWString& strKey) override;
    bool CanTransfer(const CWString& strKey) override;
    bool HasSyncSettings(const CWString& strKey) override;
    bool HasSizeAnalysis(const CWString& strKey) override;
    CWString GetSyncStatusText(const CWString& strKey) override;
    CWString GetDeviceUID(const CWString& strKey) override { return strKey; }
    void PrepareTransfer(const CWString& strKey) override;
    bool Upload(const CWString& strKey) override;
    int HandleDrop(const CWString& strKey, const CMediaInfoArray& files) override;
    void ResetQueues(const CWString& strKey) override;
    int GetDeviceNumber(const CWString& strKey) override;
    CWString FindDeviceKey(int nDeviceNumber) override;
    void RecheckSync(const CWString& strKey) override;
    void ShowOptions(const CWString& strKey) override;
    bool IsDrive(const CWString& strKey) override;
    bool MayShowMenu(const CWString& strKey) override { return !IsBusy(strKey); }
    CWString GetFileStateText(const CWString& strKey, int nFileKey) override;
    bool RemoveFromQueue(const CWString& strKey, int nFileKey, bool& bSyncQueued) override;
    void DeleteFilesFromDevice(const CWString& strKey, const std::vector<int>& anFileKeys) override;
    void RestartQueue(const CWString&) override {}
    void CopyToComputer(const CWString& strKey, const CMediaInfoArray& files) override;
    bool EditDVDRipInfo(const CWString& strKey, CMediaInfoArray& files) override;

private:
    CHHManager* Find(const CWString& strKey) const;
    // The folder on the computer of a device path ("" for a path outside the device's folder).
    CWString DiskFolder(CHHManager& manager, const CWString& strPath) const;

    CHHDeviceMap& m_map;
};

// The device path's folder on the computer: the drive path, then the path's components after
// the device's name; ".." and "." components are refused (empty result).
CWString DevicePathToDiskFolder(const CWString& strDrivePath, const CWString& strDevicePath);

// The devices the tree lists, as the action window's "Handheld" entry offers them.
class CHHNavigationDevices final : public INavigationDevices {
public:
    explicit CHHNavigationDevices(CHHDeviceServices& services) : m_services(services) {}
    std::vector<SNavigationDevice> GetHandhelds() override;
    void HandleDrop(const CWString& strUID, const CMediaInfoArray& files) override;

private:
    CHHDeviceServices& m_services;
};
