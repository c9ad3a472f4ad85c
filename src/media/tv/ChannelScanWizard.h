#pragma once
// CTVScanWizardWnd: "Scan Channels", where the user chooses digital and/or analog scanning, the
// tuner type, device, country and thoroughness of each, and the chosen tuners' controls scan
// for channels; each channel found enters the library at once. The analog scan follows the
// digital one when both are chosen. Finish tells the program the channel list changed. The TV
// manager keeps the wizard while it is open.
// Rulings:
// - A progress file the control names is read only from the temporary folder.
// - Input type names go into the channel records untranslated.
// - A country outside the table leaves the stored country as it was.
// Thread: the UI thread.

#include <vector>

#include "media/tv/TVWizardPage.h"

class CTVDeviceManager;
class CTVPlayer;

class CTVScanWizardWnd : public CTVWizard {
public:
    explicit CTVScanWizardWnd(CTVDeviceManager& manager);
    ~CTVScanWizardWnd() override;
    const char* GetTypeName() const override { return "CTVScanWizardWnd"; }

    CWString GetTitle() override;
    void OnFinish() override;
    void OnCancel() override;
    // The player at the index of the snapshot; null outside it.
    CTVPlayer* GetPlayer(int nIndex) const;

    CTVDeviceManager& manager;
    std::vector<CTVPlayer*> players;
    bool scanDigital = true;
    int digitalDevice = -1;
    int digitalType = 0;
    bool digitalThorough = false;
    int digitalCountry = -1;
    bool scanAnalog = false;
    int analogType = 1;
    int analogDevice = -1;
    bool analogThorough = false;
    int analogCountry = -1;
    // 1 Finish, 2 Cancel, 0 while open.
    int result = 0;

private:
    void Close(int nResult);
};

// Opens the TV manager's scan wizard (or the one already open) in the foreground.
void OpenTVChannelScan();
