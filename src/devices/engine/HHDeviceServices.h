#pragma once
// CHHDeviceServices: the handheld engine as the navigation tree's devices (IHandheldDevices)
// and the job pages' device seam (IDeviceJobs). Devices are named by their "DeviceUID"; a
// device path is the device's name and then its folders, "\" between them, and maps to the
// device's drive path on the computer. The tree lists the connected devices and every folder
// device. What belongs to transfers (queues, uploads, the status of files in a transfer) has no
// engine yet: no transfer is offered and a drop is refused.
// Thread: the UI thread.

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
    bool IsTransferActive(const CWString&) override { return false; }
    bool IsWorking(const CWString& strKey) override { return IsBusy(strKey); }
    void GetFiles(const CWString& strKey, const CWString& strPath, CMediaInfoArray& files) override;
    std::vector<CWString> GetFolders(const CWString& strKey, const CWString& strPath) override;
    void GetTransferLists(const CWString&, SHandheldTransferLists& lists) override { lists = SHandheldTransferLists(); }
    void RemoveDevice(const CWString& strKey, bool bIgnore) override;

    // IDeviceJobs
    bool DeviceExists(const CWString& strKey) override { return Find(strKey) != nullptr; }
    CWString GetDisplayName(const CWString& strKey) override;
    bool GetTransfer(const CWString&, SDeviceTransfer&) override { return false; }
    bool CanEject(const CWString& strKey) override;
    void Eject(const CWString& strKey) override;
    void ConfirmCancel(const CWString&) override {}
    bool IsConnected(const CWString& strKey) override;
    bool IsBusy(const CWString& strKey) override;
    bool CanTransfer(const CWString&) override { return false; }
    bool HasSyncSettings(const CWString& strKey) override;
    bool HasSizeAnalysis(const CWString&) override { return false; }
    CWString GetSyncStatusText(const CWString&) override { return CWString(); }
    CWString GetDeviceUID(const CWString& strKey) override { return strKey; }
    void PrepareTransfer(const CWString&) override {}
    bool Upload(const CWString&) override { return false; }
    int HandleDrop(const CWString&, const CMediaInfoArray&) override { return 0; }
    void ResetQueues(const CWString&) override {}
    void RecheckSync(const CWString&) override {}
    void ShowOptions(const CWString&) override {}
    bool IsDrive(const CWString& strKey) override;
    bool MayShowMenu(const CWString& strKey) override { return !IsBusy(strKey); }
    CWString GetFileStateText(const CWString&, int) override { return CWString(); }
    bool RemoveFromQueue(const CWString&, int, bool&) override { return false; }
    void DeleteFilesFromDevice(const CWString& strKey, const std::vector<int>& anFileKeys) override;
    void RestartQueue(const CWString&) override {}
    void CopyToComputer(const CWString&, const CMediaInfoArray&) override {}
    bool EditDVDRipInfo(const CWString&, CMediaInfoArray&) override { return false; }

private:
    CHHManager* Find(const CWString& strKey) const;
    // The folder on the computer of a device path ("" for a path outside the device's folder).
    CWString DiskFolder(CHHManager& manager, const CWString& strPath) const;

    CHHDeviceMap& m_map;
};

// The device path's folder on the computer: the drive path, then the path's components after
// the device's name; ".." and "." components are refused (empty result).
CWString DevicePathToDiskFolder(const CWString& strDrivePath, const CWString& strDevicePath);
