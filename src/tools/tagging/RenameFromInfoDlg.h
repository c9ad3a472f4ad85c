#pragma once
// CRenameFromInfoDlg ("Rename, Move, & Copy Files"): the base path, the directory and file-name
// rules and a find-and-replace over the built path, with a preview of every file's new path
// computed only for the rows a paint shows. Edits refresh the preview 500 ms after the last
// key; the action and the check boxes at once. OK keeps the rules' histories and the seven
// "Rename From Info - " settings; Cancel keeps nothing. The library tool "Rename, Move, & Copy
// Files..." runs it and asks it for each file's new path after OK.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/lists/ListCtrl.h"

class CExpressionEdit;
class CRenameFromInfoDlg;

inline constexpr char16_t kRenameDirectoryHistory[] = u"RFI Template Directory";
inline constexpr char16_t kRenameFilenameHistory[] = u"RFI Template Filename";
inline constexpr int kRenameMaxPathLength = 259;

// The dialog's choices as its controls hold them.
struct SRenameRules {
    int nAction = 0; // ERenameAction
    bool bUseDirectoryRule = false;
    CWString strBasePath;
    CWString strDirectoryRule;
    bool bSmartMultiArtist = true;
    bool bUseFilenameRule = false;
    CWString strFilenameRule;
    bool bUseFindReplace = false;
    CWString strFind;
    CWString strReplace;
};

// The stored choices (the action always starts at 0), and storing them.
SRenameRules ReadRenameSettings();
void WriteRenameSettings(const SRenameRules& rules);
// The file's new path under the rules: the path builder with the file type as extension, not
// made unique, at most 259 units; then the find text replaced ignoring case, in one pass.
CWString BuildRenamedPath(const SRenameRules& rules, const CWString& strPath, CMediaFile* pFile,
                          const CWString& strFileType);

// The preview: one callback row per file, texts computed when painted.
class CRenamePreviewList final : public VXListCtrl {
public:
    explicit CRenamePreviewList(CRenameFromInfoDlg& dialog) : m_dialog(dialog) {}
    const char* GetTypeName() const override { return "CRenamePreviewList"; }

    // Column 0 the action word, 1 the present path, 2 the new path ("<no change>" when equal);
    // 0 for a row outside the list or whose file left the library.
    int GetItemText(int nRow, int nColumn, CWString& strText);
    int GetItemTooltip(int nRow, CWString& strText);

    int GetCallbackText(int nRow, int nColumn, CWString& strText) override;
    // A path too long for its column keeps its file name and loses its middle.
    int FillCellInfo(VXListCellInfo& info) override;
    int GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int nFlags) override;

private:
    CRenameFromInfoDlg& m_dialog;
};

// The dialog's controls that tests and the layout reach.
enum ERenameControl : int {
    eRenameControlAction,
    eRenameControlDirectories,
    eRenameControlBasePath,
    eRenameControlDirectoryRule,
    eRenameControlSmart,
    eRenameControlFilename,
    eRenameControlFilenameRule,
    eRenameControlFindReplace,
    eRenameControlFind,
    eRenameControlReplace,
};

class CRenameFromInfoDlg final : public VXFrameDlg {
public:
    static constexpr UINT_PTR c_nRefreshTimer = 1;
    static constexpr UINT c_nRefreshDelayMs = 500;

    explicit CRenameFromInfoDlg(const CMediaInfoArray& files);
    ~CRenameFromInfoDlg() override;
    const char* GetTypeName() const override { return "CRenameFromInfoDlg"; }

    // Modal; 1 for OK.
    int DoModal(const VXWndRef& refOwner);

    // The rules as the controls hold them now (after the window: as they were at OK).
    const SRenameRules& GetRules() const { return m_rules; }
    int GetAction() const { return m_rules.nAction; }
    void BuildNewPath(CWString& strPath, CMediaFile* pFile, const CWString& strFileType);
    const CMediaInfoArray& GetFiles() const { return m_files; }
    CRenamePreviewList* GetPreviewList() const { return m_pPreview; }
    VXWndRef GetControl(ERenameControl eControl) const;

    // Control states from the values, then a repaint of the preview's visible rows.
    void RefreshPreview();
    bool IsRefreshPending() const { return m_bRefreshPending; }

    bool IsResizable() override { return true; }
    VXSize GetMinTrackSize() override { return VXSize(680, 460); }
    CWString GetTitle() override;
    CWString GetPlacementName() override { return u"Window Placement - Rename From Info"; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnTimer(UINT_PTR nId) override;

private:
    void ReadControls();
    void OnTextChanged();
    CExpressionEdit* DirectoryRuleEdit() const;
    CExpressionEdit* FilenameRuleEdit() const;

    CMediaInfoArray m_files;
    SRenameRules m_rules;
    bool m_bInitialized = false;
    bool m_bRefreshPending = false;
    VXWndRef m_refIntro;
    VXWndRef m_refAction;
    VXWndRef m_refDirectories;
    VXWndRef m_refBasePathLabel;
    VXWndRef m_refBasePath;
    VXWndRef m_refDirectoryRuleLabel;
    VXWndRef m_refDirectoryRule;
    VXWndRef m_refSmart;
    VXWndRef m_refFilename;
    VXWndRef m_refFilenameRuleLabel;
    VXWndRef m_refFilenameRule;
    VXWndRef m_refFindReplace;
    VXWndRef m_refExplanation;
    VXWndRef m_refFindLabel;
    VXWndRef m_refFind;
    VXWndRef m_refReplaceLabel;
    VXWndRef m_refReplace;
    VXWndRef m_refPreviewHeading;
    VXWndRef m_refPreview;
    CRenamePreviewList* m_pPreview = nullptr; // owned by the dialog's children
};

// Start-up: Library Tools > "Rename, Move, & Copy Files..." opens this dialog.
void InstallRenameFromInfoDialog();
