#pragma once
// CHHDeviceMap: the handheld engine behind the tools core's CHHManagerMap. It knows every
// portable device, remembered or connected, and owns a CHHManager for each, keyed by its
// "DeviceUID": the managers of the devices stored under "Portable Devices\Detected Devices"
// come back at start, enumeration passes bring and refresh the connected ones, folder devices
// connect when their folder is there; the user's ignored devices are kept in
// "Handheld - Ignored Devices".
//
// Rulings:
// - Managers are kept in the order they were made (the "map order" of the lookups).
// - A devices key that cannot be opened, or whose "Version" is damaged or unknown, loads
//   nothing and erases nothing; a key of the older form ("Version" missing or 0) is emptied
//   once and marked current.
// - Without the enumeration thread (it comes with device identification), a pass runs at once
//   with what needs no enumeration: the folder devices.
// Thread: the UI thread.

#include <memory>
#include <utility>
#include <vector>

#include "app/core/Tools.h"
#include "core/WStringArray.h"
#include "devices/engine/HHManager.h"

class CHHDeviceServices;
class CHHNavigationDevices;
class CPDTTable;
class CWMDMThread;

class CHHDeviceMap final : public CHHManagerMap {
public:
    CHHDeviceMap();
    ~CHHDeviceMap() override;

    // ---- CHHManagerMap
    void Init() override;
    bool IsDetecting() const override { return m_bFirstEnumerationPending; }
    bool IsDeviceOperationInProgress() const override { return IsAnyDeviceBusy(); }
    CHVTool* GetManager(const CWString& strDeviceKey, bool bFallback) override;
    CHVTool* GetDeviceTable() override { return nullptr; }
    // The displayable names with drive, as GetDeviceList orders them.
    int GetDeviceList(CWStringArray& astrDevices, int nConnectedOnly, int nSortByName) override;
    int64_t GetDeviceCapacity(const CWString& strName) override;
    CWString GetInfoReport() override;
    void ReenumerateDevices() override;
    int RunDeviceCommand(int nCode, intptr_t nParam) override;
    bool OffersDeviceCommand(int nCode, intptr_t nParam) override;
    void OnDeviceNodesChanged() override;

    // ---- The map
    // Lookup with fallback: the key's manager when connected, else the current device, else the
    // first connected one; the key becomes the one found. Null (key kept) when none is connected.
    CHHManager* GetManager(CWString& strKey);
    // The device a lookup falls back on first when the key it is given is not connected.
    void SetCurrentDeviceKey(const CWString& strKey) { m_strCurrentKey = strKey; }
    const CWString& GetCurrentDeviceKey() const { return m_strCurrentKey; }
    // Exactly the key's manager, connected or not.
    CHHManager* FindManager(const CWString& strKey) const;
    CHHManager* FindManagerByNumber(int nNumber);
    int GetDeviceList(std::vector<CHHManager*>& aDevices, bool bConnectedOnly, bool bSortByName);
    int GetConnectedDeviceKeys(CWStringArray& astrKeys) const;
    // Send To's devices: the connected ones by name; files sent to one join its transfer list.
    void GetConnectedDevices(CWStringArray& astrKeys, CWStringArray& astrNames);
    int AddTransferFiles(const CWString& strDeviceKey, const CMediaInfoArray& files, int nSourcePlaylistId);
    bool IsAnyDeviceBusy() const;
    // A manager for a new folder device under a new GUID.
    CHHManager* CreateManager();
    void RemoveDevice(const CWString& strKey, bool bForget, bool bNotify, CWString strName);
    void ForgetAllDevices();
    // 0 when a pass is being processed.
    int EnumDevices();
    // The enumeration thread, made on request.
    CWMDMThread* GetWMDMThread(bool bCreate);
    // True when the device is to be refused (ignored, or the user said no).
    bool ConfirmNewDevice(const CWString& strWMDMName, CWString& strName, bool bIpod);
    const CWStringArray& GetIgnoredDevices() const { return m_astrIgnored; }
    // The device table, read once when the map is made.
    const CPDTTable& GetPDTTable() const { return *m_spPDTTable; }
    void IgnoreDevice(const CWString& strWMDMName);

    // Makes the engine the program's devices (the tree's and the job pages') while it lives.
    void InstallServices();

    void LoadDevices();
    void LoadIgnoredDevices();
    void SaveIgnoredDevices() const;

private:
    CHHManager* AddManager(const CWString& strKey);
    void NotifyDevicesChanged();
    // Each manager's key and whether its device is connected.
    std::vector<std::pair<CWString, bool>> ConnectedStates() const;

    std::vector<std::pair<CWString, std::unique_ptr<CHHManager>>> m_aManagers;
    int m_nNextNumber = 1;
    CWString m_strCurrentKey;
    bool m_bEnumerating = false;
    bool m_bFirstEnumerationPending = true;
    CWStringArray m_astrIgnored;
    std::unique_ptr<CHHDeviceServices> m_spServices;
    std::unique_ptr<CHHNavigationDevices> m_spNavigation;
    std::unique_ptr<CPDTTable> m_spPDTTable;
    std::unique_ptr<CWMDMThread> m_spWMDMThread;
    // Connects the devices the last pass found, each refreshed from the device table; removes
    // and ignores those that are unsupported, plain cameras or refused.
    void ConnectEnumeratedDevices();
    // Whether an enumerated device is to be handled; a new one is named (asked about when the
    // flavor says so).
    bool AcceptEnumeratedDevice(CHHManager& manager, bool bNew);
};

// Points the machine-wide registrations of our device plug-ins at the module folder.
void RegisterOwnDevicePlugins();

// Lets the tools core make the engine and the factory its managers; installs the engine as
// the navigation tree's and the job pages' devices while it lives.
void InstallHandheldEngine();
