#pragma once
// CConverterOptionsDlg: the Options page "Converter": what happens to a file after the
// file-conversion tool converted it. "Move to Location" moves the new file to a folder
// (optionally into album artist and album folders); the library record may follow the new
// file, the original may go to the desktop's trash, and conversions to the same file type may
// be skipped. The settings are the tool's "Convert - " settings (SConvertOptions), written on
// OK; a location that cannot be made is refused with the reason and the dialog stays open.
// Thread: the UI thread.

#include "tools/convert/ConvertFilesDlg.h"
#include "ui/main/options/OptionsPage.h"

inline constexpr int kConverterSettingsHelpTopic = 4;
// The page list knows the page by this number.
inline constexpr int kConverterOptionsCreateId = 373;

class CConverterOptionsDlg : public CPropertiesBaseDlg {
public:
    CConverterOptionsDlg();
    const char* GetTypeName() const override { return "CConverterOptionsDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // The options as the rows hold them; the location as it will be stored.
    SConvertOptions GetShownOptions() const;
    static CWString RowPath(const char16_t* pszGroup, const char16_t* pszLabel);

private:
    void LoadOptions();
    void ChooseLocation();

    SConvertOptions m_options;
    CWString m_strLocation;
};

// Start-up: the Options dialog lists the page.
void InstallConverterOptionsPage();
