#pragma once
// CPropertiesHandheldDlg: the Options page "Handheld". A combo box of the known portable
// devices; beside the device's option rows, the sync tree of what the device synchronises. The
// rows: synchronisation, play statistics, album art, eject and volume (iPods), the "Conversion"
// group (simultaneous conversions, audio mode, encoder and cover art, image and video modes,
// the conversion cache), the device's "Files & Paths" and "Device management" (add a folder
// device, rename, remove and ignore, redetect). The shown device's rows and tree are stored
// whenever another device is chosen and on OK, and its transfer list is worked out again.
//
// Rulings:
// - The audio encoders are the conversion encoders (GStreamer's) whose elements are installed;
//   none has settings of its own, so "Encoder Settings..." says so.
// - The convert mode is the device's "Convert Mode (1)" under "Handheld\<DeviceUID>", where the
//   transfer reads it.
// - Top-level rows are added in the order of their labels; group rows keep the table's order.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "devices/options/HandheldSyncTree.h"
#include "ui/main/options/OptionsPage.h"

class CHHDeviceMap;
class CHHManager;

inline constexpr int kHandheldOptionsCreateId = 8192;
inline constexpr int kHandheldHelpTopic = 15;
inline constexpr int kHandheldImageSizeMin = 16;
inline constexpr int kHandheldImageSizeMax = 8192;

class CPropertiesHandheldDlg : public CPropertiesBaseDlg, public IHandheldSyncTreeOwner {
public:
    explicit CPropertiesHandheldDlg(const CWString& strDeviceKey);
    ~CPropertiesHandheldDlg() override;
    const char* GetTypeName() const override { return "CPropertiesHandheldDlg"; }

    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnComboNotify(VXMessageWnd* pSender, UINT nCode) override;

    // ---- Devices
    // Null picks the engine's default device.
    void SelectDevice(CHHManager* pDevice);
    void SaveDevice();
    void RefreshDeviceRows();
    void BuildDeviceRows();
    void SaveDeviceRows();
    CHHManager* GetCurrentDevice() const { return m_pDevice; }
    // The device of the combo box's chosen entry; null for none.
    CHHManager* GetSelectedDevice();
    CHandheldSyncTree& GetSyncTree() { return *m_spTree; }
    bool HasManagementRows() const { return m_bManagement; }
    const CWStringArray& GetDeviceNames() const { return m_astrNames; }

    // ---- IHandheldSyncTreeOwner
    bool HasSyncItems() const override { return m_nHasSyncItems == 1; }
    void RebuildRowsForSyncSelection() override;

    // ---- Video conversion names
    int FindVideoConversionMode(const CWString& strName) const;
    CWString GetVideoConversionName(int nMode, bool bSeparator) const;
    int FindVideoConversionChoice(const CHHManager* pDevice, const CWString& strChoices) const;

    // ---- The conversion cache build, a task of the tools core named after the device
    CWString GetCacheBuildTaskName() const;
    bool IsCacheBuildRunning() const;
    void StopCacheBuild();

    // A row's path from its translated group labels and label.
    static CWString RowPath(std::initializer_list<const char16_t*> labels);

protected:
    void OnDestroy() override;

private:
    void FillDeviceList();
    void FillVideoConversionNames();
    void AddDeviceRows();
    void AddConversionRows();
    void AddManagementRows();
    void SaveConversionRows(bool bCacheRows);
    // bRefresh false: the rows are loaded (and so refreshed) next.
    void UpdateImageModeLabel(bool bRefresh = true);
    void RunManagementCommand(const CWString& strPath);
    void AddDevice();
    void RenameDevice();
    void RemoveAndIgnoreDevice();
    void RedetectDevices();
    void OnRowChanged(const CWString& strPath);
    void AskImageSize();
    void ChooseCacheLocation(bool bCustom);
    void ConfigureEncoder();
    void StartCacheBuild();
    CHHDeviceMap* GetEngine(bool bCreate) const;
    int GetDescriptionInt(const char16_t* pszName) const;

    CWString m_strDeviceKey;
    CHHManager* m_pDevice = nullptr;
    std::vector<int> m_anDeviceIds;
    CWStringArray m_astrNames;
    VXWndRef m_refCombo;
    VXWndPtr<CHandheldSyncTree> m_spTree;
    VXWndRef m_refTreeLabel;
    std::vector<CWString> m_astrEncoders;
    std::map<CWString, int> m_mapVideoNames;
    CWString m_strStackLocation;
    bool m_bInitialized = false;
    int m_nHasSyncItems = -1;
    bool m_bManagement = true;
    // What the rows were built with: a row that was not built is not stored.
    int m_nBuiltType = -1;
    bool m_bBuiltWMDM = false;
};

// Start-up: the Options dialog lists the page.
void InstallHandheldOptionsPage();
