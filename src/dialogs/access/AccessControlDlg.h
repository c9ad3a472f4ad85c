#pragma once
// CAccessControlDlg: "Access Control", the library-wide filter that hides content: on or off,
// one of the presets or (Advanced) any search. The search box lies over the preset combo; while
// the dialog is open a 250 ms timer keeps the combo in line with what is typed. OK stores the
// filter in the library root and refreshes the views; Cancel leaves it as it was.
// Thread: the UI thread.

#include <utility>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kAccessControlDlgId = 671;
inline constexpr int kAccessControlEnable = 1640;
inline constexpr int kAccessControlPresets = 1855;
inline constexpr int kAccessControlPlaceholder = 1667;
inline constexpr int kAccessControlAdvanced = 1122;
inline constexpr int kAccessControlChangePassword = 1864;
// The search box, made in the placeholder's place.
inline constexpr int kAccessControlSearch = 1668;
inline constexpr UINT kAccessControlTimerMs = 250;

class HVDB;

class CAccessControlDlg : public CDialog {
public:
    explicit CAccessControlDlg(HVDB* pDatabase, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    bool IsAdvanced() const { return m_bAdvanced; }
    // Display text (translated) and search of each preset.
    static std::vector<std::pair<CWString, CWString>> GetPresets();

private:
    void OnPresetChanged();
    void UpdateControls();
    void AlignCombo();
    void OnTimer();
    CWString GetSearchText() const;
    CWString GetSelectedPresetText() const;

    HVDB* m_pDatabase;
    std::vector<std::pair<CWString, CWString>> m_aPresets;
    CWnd m_searchBox;
    bool m_bAdvanced = false;
    CWString m_strLastSearch;
};

// Tools > "Access Control...": the password first, then the dialog over the current library.
void ShowAccessControl();
// The general commands open access control through ShowAccessControl.
void InstallAccessControl();
