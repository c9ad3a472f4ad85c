#pragma once
// CPropertiesGeneralDlg: the "General" page: interface, importing, shell, behaviour, online
// metadata and advanced settings as option rows, most bound to the numbered settings. Made
// without a window it answers the double-click action (GetDoubleClickMode).
// Ruling: the product definition lists no optional features yet, so the "Features" group
// under "Advanced" has no rows.
// Thread: the UI thread.

#include "ui/main/options/OptionsPage.h"

inline constexpr int kGeneralHelpTopic = 13;

class CPropertiesGeneralDlg : public CPropertiesBaseDlg {
public:
    CPropertiesGeneralDlg();
    const char* GetTypeName() const override { return "CPropertiesGeneralDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // 1 when forced; else the "Double-click" row's value (0 without the row).
    static int GetDoubleClickMode(const CPropertiesGeneralDlg& page, bool bForce);
    // A row path of the page: translated group and label.
    CWString Path(const char16_t* pszGroup, const char16_t* pszLabel) const;

private:
    void LoadOptions();
};
