#pragma once
// CPropertiesStartupDlg: the "Startup" page of the Options dialog: the interface mode to start
// in, the splash screen, the start-up actions and volume, and whether the program runs when the
// desktop session starts. Running at session start is an XDG autostart desktop file named after
// the product, starting the program with "/Boot"; OK removes the product's entries (also the
// one of the product with Quillon) before writing the one chosen.
// Thread: the UI thread.

#include <vector>

#include "ui/main/options/OptionsPage.h"

inline constexpr int kStartupHelpTopic = 35;
// The mode value of "Last Exit View".
inline constexpr int kStartupLastExitMode = -4;

class CPropertiesStartupDlg : public CPropertiesBaseDlg {
public:
    CPropertiesStartupDlg();
    const char* GetTypeName() const override { return "CPropertiesStartupDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;

    const std::vector<int>& GetModeValues() const { return m_anModeValues; }
    // A row path: group and label, translated.
    static CWString Path(const char16_t* pszGroup, const CWString& strLabel);
    // The autostart file of a desktop entry name ("<config>/autostart/<name>.desktop").
    static CWString GetAutostartPath(const CWString& strName);

private:
    void LoadOptions();
    void LoadModeList();
    void WriteAutostart(int nRunMode) const;

    std::vector<int> m_anModeValues;
    CWStringArray m_astrModeNames;
};
