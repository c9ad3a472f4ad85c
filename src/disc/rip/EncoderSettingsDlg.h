#pragma once
// The encoders' settings dialog: each encoder module describes its settings and the program
// shows them here, a list or a check box per setting, with OK and Cancel. Installed at start-up
// as the host every encoder module is handed when it loads.
// Thread: the UI thread.

#include <vector>

#include "platform/afx/Dialog.h"
#include "system/modules/IEncoder.h"

inline constexpr int kEncoderSettingFirstId = 1000;

class CEncoderSettingsDlg final : public CDialog {
public:
    CEncoderSettingsDlg(std::u16string_view svCaption, std::vector<SEncoderSettingField>& aFields,
                        CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<SEncoderSettingField>& m_aFields;
    CDialogTemplate m_template;
};

// Start-up: the modules show their settings through CEncoderSettingsDlg.
void InstallEncoderSettingsHost();
