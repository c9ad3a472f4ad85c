#pragma once
// CPropertiesTelevisionDlg: the "Television Options" window: the country, favourite channels,
// the order of the tuners (each can show its own configuration), time-shifting, the recording
// folder, the picture, and two reports put on the clipboard: the tuner devices by category and
// the status of the devices and queued recording actions. The tuners are enumerated again each
// time it opens; OK stores everything and puts the manager's players in the new order, Cancel
// stores nothing.
// Thread: the UI thread.

#include <vector>

#include "core/WStringArray.h"
#include "media/tv/TVSettings.h"
#include "platform/afx/Dialog.h"

class CTVDeviceManager;
class CTVPlayer;

inline constexpr UINT kTelevisionOptionsDlgId = 7602;
inline constexpr int kTVOptionsCountryId = 1001;
inline constexpr int kTVOptionsFavoritesId = 1002;
inline constexpr int kTVOptionsDevicesId = 1003;
inline constexpr int kTVOptionsConfigureId = 1004;
inline constexpr int kTVOptionsMoveUpId = 1005;
inline constexpr int kTVOptionsMoveDownId = 1006;
inline constexpr int kTVOptionsAmountId = 1007;
inline constexpr int kTVOptionsSaveOnStopId = 1008;
inline constexpr int kTVOptionsStartShiftingId = 1009;
inline constexpr int kTVOptionsFolderId = 1010;
inline constexpr int kTVOptionsAspectId = 1011;
inline constexpr int kTVOptionsCaptionsId = 1012;
inline constexpr int kTVOptionsCropId = 1013;
inline constexpr int kTVOptionsFilterInfoId = 1014;
inline constexpr int kTVOptionsStatusId = 1015;

class CPropertiesTelevisionDlg final : public CDialog {
public:
    // pManager null: the tools core's, made when missing.
    explicit CPropertiesTelevisionDlg(CTVDeviceManager* pManager = nullptr, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void MoveDevice(int nIndex, int nStep);
    void ConfigureDevice(int nIndex);
    const std::vector<CTVPlayer*>& GetDevices() const { return m_aDevices; }
    const CTVSettings& GetSettings() const { return m_settings; }

private:
    void FillDevices();
    void SelectByData(int nId, int nValue);
    int GetSelectedData(int nId) const;
    void SetChecked(int nId, int nValue);
    int IsChecked(int nId) const;

    CTVSettings m_settings;
    CTVDeviceManager* m_pManager;
    std::vector<CTVPlayer*> m_aDevices;
};

// The tuner devices under the categories of the filter report, each with its device node.
CWString BuildTelevisionFilterReport(const CTVDeviceManager& manager);
// The status report's lines: the intro, an empty line, then the manager's status.
void BuildTelevisionStatusReport(CTVDeviceManager& manager, CWStringArray& astrLines);

// The window, modal; 1.
int ShowTelevisionOptions();
