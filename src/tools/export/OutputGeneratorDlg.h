#pragma once
// COutputGeneratorDlg ("Export Playlist", template 360): writes the files of a file list (all
// or the selected), or of one playlist, to an MPL, HTML, delimited text, ASX or simple or
// extended M3U file in a chosen folder. Every refusal is an "Error" box and the dialog stays
// open; a written file closes it (an HTML page is then opened).
// Rulings:
// - The source is what the list gave when the dialog opened: its files, its selection and its
//   visible columns; a visible column's cell is the display text of its field.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kOutputGeneratorDlgId = 360;
inline constexpr int kExportFileNameId = 2098;
inline constexpr int kExportFolderId = 1947;
inline constexpr int kExportBrowseId = 1122;
inline constexpr int kExportRelativeId = 2067;
inline constexpr int kExportTitleId = 1360;
inline constexpr int kExportFirstFormatId = 1350;
inline constexpr int kExportAllFieldsId = 1361;
inline constexpr int kExportVisibleFieldsId = 1362;
inline constexpr int kExportRangeAllId = 1637;
inline constexpr int kExportRangeSelectionId = 1638;
inline constexpr int kExportHelpId = 9;

enum EExportFormat : int { eExportMpl, eExportHtml, eExportText, eExportM3U, eExportAsx, eExportM3UExtended };

// What the list hands the dialog.
struct SExportSource {
    HVDB* pDatabase = nullptr;
    CMediaInfoArray files;
    CMediaInfoArray selected;
    CWStringArray astrVisibleColumns;
};

class COutputGeneratorDlg final : public CDialog {
public:
    explicit COutputGeneratorDlg(CWnd* pParentWnd = nullptr);

    // The caller's part: the source (null: none), the playlist (0: the list itself), the names.
    void SetSource(const SExportSource* pSource) { m_pSource = pSource; }
    void SetPlaylistID(int nID) { m_nPlaylistID = nID; }
    void SetTitle(const CWString& strTitle) { m_strTitle = strTitle; }
    void SetFileName(const CWString& strFileName) { m_strFileName = strFileName; }
    void SetOutputFolder(const CWString& strFolder) { m_strFolder = strFolder; }
    void SetFormat(int nFormat) { m_nFormat = nFormat; }
    void SetAllFields(bool bAll) { m_bAllFields = bAll; }
    void SetSelectionOnly(bool bSelection) { m_bSelectionOnly = bSelection; }
    void SetRelativePaths(bool bRelative) { m_bRelative = bRelative; }
    const CWString& GetFileName() const { return m_strFileName; }

    // The format's extension in place of the name's ("Mix" becomes "Mix.m3u").
    static CWString WithFormatExtension(const CWString& strFileName, int nFormat);
    // Writes the file; true when it exists afterwards.
    bool Generate();

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;

private:
    void OnFormat(int nFormat);
    void ReadControls();
    void ShowError(const char16_t* pszText);
    bool WriteTable(const CWString& strPath, const CMediaInfoArray& files, const CWString& strBase);

    const SExportSource* m_pSource = nullptr;
    int m_nPlaylistID = 0;
    int m_nFormat = eExportMpl;
    CWString m_strTitle;
    CWString m_strFileName;
    CWString m_strFolder;
    bool m_bRelative = false;
    bool m_bAllFields = false;
    bool m_bSelectionOnly = false;
};

// Start-up: the file lists' export command opens the dialog.
void InstallExportList();
