#pragma once
// CSynchronizeDatabaseFolderDlg ("Import Folder"): one folder, or a special place ("Entire
// Computer", "'Music' Folder" ...), with the file types and the two ignore options to
// import from it. Import mode (the menus' Import Folder) imports it after "Import" and can add
// it to the auto-import list; watch-list mode ("Auto-Import Folder") edits one entry of that
// list and can mark it "Exclude: ". Closing, accepted or not, keeps the settings as "Default
// Folder" and the dialog's choices. The file types are a tree of the known types by media type.
// CImportSummaryDlg ("Summary"): the end of an import that was not automatic, with its
// in-depth details on request.
// Thread: the UI thread.

#include <memory>

#include "platform/afx/Dialog.h"
#include "tools/import/FileTypePickerCtrl.h"
#include "tools/import/ImportSettings.h"
#include "ui/framework/controls/TooltipButton.h"

inline constexpr UINT kImportFolderDlgId = 7093;
inline constexpr int kImportFolderComboId = 1999;
inline constexpr int kImportFolderBrowseId = 2003;
inline constexpr int kImportFolderCheckId = 2000;
inline constexpr int kImportIgnoreRemovedId = 2002;
inline constexpr int kImportIgnoreSpecialId = 2001;
inline constexpr int kImportAdvancedId = 1122;
inline constexpr int kImportTypesTextId = 1496;
inline constexpr int kImportTypesListId = 1028;
inline constexpr int kImportAllTypesId = 1882;
inline constexpr int kImportNoTypesId = 1883;
inline constexpr int kImportDefaultTypesId = 134;
inline constexpr int kImportExplanationId = 1792;
inline constexpr int kImportHelpTopic = 16;

inline constexpr UINT kImportSummaryDlgId = 7082;
inline constexpr int kImportSummaryTextId = 1657;
inline constexpr int kImportSummaryDetailsId = 1963;

enum EImportFolderMode : int { eImportFolderImport = 0, eImportFolderWatchList = 1 };

// The stored folder text: a special name stays, a path gets one trailing separator, and with
// bExclude the "Exclude: " prefix goes in front (once).
CWString MakeImportFolderText(const CWString& strTyped, bool bExclude);
// The default import types joined with ",".
CWString GetDefaultImportFileTypes();

class CSynchronizeDatabaseFolderDlg : public CDialog {
public:
    // pSettings null: a new bag with the last "Default Folder".
    CSynchronizeDatabaseFolderDlg(EImportFolderMode eMode, const CImportFolderSettings* pSettings,
                                  CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void OnOK() override;
    void OnCancel() override;

    const CImportFolderSettings& GetSettings() const { return m_settings; }
    bool IsAccepted() const { return m_bAccepted; }
    // The types as stored (","-joined) and as the read-only box shows them.
    CWString GetTypesText() const;
    CWString GetTypesDisplayText() const;
    bool IsAdvancedVisible() const { return m_bAdvanced; }

private:
    bool IsChecked(int nId) const;
    void SetChecked(int nId, bool bChecked);
    bool IsExcludeChecked() const;
    void FillPicker();
    bool HasPicker() const;
    // Branch boxes changed since the last timer tick pass to their types.
    void SyncPicker();
    void CheckAllTypes(bool bChecked);
    void Layout();
    void ApplyFolderRule();
    void Browse();
    bool StoreFolder();
    void Close();

    EImportFolderMode m_eMode;
    bool m_bGivenBag;
    CImportFolderSettings m_settings;
    CWString m_strFolder;
    CWString m_strTypes;
    bool m_bAdvanced = false;
    bool m_bAccepted = false;
    bool m_bClosed = false;
    CFileTypePickerCtrl m_picker;
    // The all, none and default type buttons.
    CTooltipButton m_aTypeButtons[3];
};

class CImportSummaryDlg : public CDialog {
public:
    CImportSummaryDlg(const CWString& strSummary, const CWString& strDetails, CWnd* pParentWnd = nullptr);
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    // The edit's text for the check box's state.
    CWString GetShownText(bool bDetails) const;

private:
    CWString m_strSummary;
    CWString m_strDetails;
};
