/*
 * Writes the files of a list or playlist to one output file, with a modal dialog around the
 * writer. InstallExportList hooks the list command: it gathers a source, hands it to the dialog
 * and runs it. OnInitDialog and OnFormat keep the controls in step with m_nFormat and
 * m_strFileName. OnOK copies the controls into members through ReadControls, and Generate then
 * works from those members alone. Folder and format carry over between runs in the preferences.
 */
#include "tools/export/OutputGeneratorDlg.h"

#include "core/WStringArray.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/FileListXml.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HelpTopics.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/export/ListExport.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListProgramServices.h"

namespace {

constexpr char16_t kLastFolderSetting[] = u"Directory - Last Export Playlist";
constexpr char16_t kLastFormatSetting[] = u"Output - Last Export Format";
constexpr int kExportHelpTopic = 43;
// Indexed by EExportFormat, so the order has to follow that enum; both M3U kinds share one
// extension.
constexpr const char16_t* kExtensions[] = {u".mpl", u".html", u".txt", u".m3u", u".asx", u".m3u"};

// Reduces a run of trailing slashes to one: "/music" and "/music//" both become "/music/".
// Generate joins folder and file name directly and relies on that slash.
CWString WithSlash(CWString strFolder)
{
    strFolder.TrimRightSet(u"/");
    return strFolder + u"/";
}

// The trailing slash has to go first, or the last part would be empty: "/home/music/" is cut to
// "/home/music", its last slash is at 5, and the text from 6 is "music".
CWString LastFolderName(const CWString& strFolder)
{
    CWString strTrimmed = strFolder;
    strTrimmed.TrimRightSet(u"/");
    return strTrimmed.MidFrom(strTrimmed.ReverseFind(u'/') + 1);
}

} // namespace

COutputGeneratorDlg::COutputGeneratorDlg(CWnd* pParentWnd) : CDialog(kOutputGeneratorDlgId, pParentWnd)
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    m_nFormat = key.ReadInt(kLastFormatSetting, eExportMpl);
    // The stored number later picks an entry of kExtensions and a radio button id, so a value
    // outside 0 to 5 falls back to MPL here.
    if (m_nFormat < eExportMpl || m_nFormat > eExportM3UExtended)
        m_nFormat = eExportMpl;
    m_strFolder = key.ReadString(kLastFolderSetting);
    if (m_strFolder.IsEmpty())
        m_strFolder = GetMyDocumentsFolder().IsEmpty() ? GetApplicationDataFolder() : GetMyDocumentsFolder();
    m_strFolder = WithSlash(m_strFolder);
}

CWString COutputGeneratorDlg::WithFormatExtension(const CWString& strFileName, int nFormat)
{
    // A dot at position 0 does not start an extension. "Mix.mpl" with the M3U format has its last
    // dot at 3, keeps "Mix" and becomes "Mix.m3u".
    const int nDot = strFileName.ReverseFind(u'.');
    const CWString strTitle = nDot > 0 ? strFileName.Left(nDot) : strFileName;
    // A name still to be typed stays empty rather than becoming a hidden file.
    return strTitle.IsEmpty() ? CWString() : strTitle + kExtensions[nFormat];
}

void COutputGeneratorDlg::ShowError(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Error"));
}

// Two parallel lists drive the table: astrFields holds the names used to look values up,
// table.astrColumns the headings, which may be translated. Cells are added in astrFields order, so
// both need the same length and order.
bool COutputGeneratorDlg::WriteTable(const CWString& strPath, const CMediaInfoArray& files, const CWString& strBase)
{
    SExportTable table;
    table.strTitle = m_strTitle;
    CWStringArray astrFields;
    if (m_bAllFields) {
        CDynArray<CLibraryField*> apFields;
        m_pSource->pDatabase->GetFieldArray()->GetFields(apFields, true);
        for (CLibraryField* pField : apFields) {
            astrFields.Add(pField->m_strName);
            table.astrColumns.Add(Translate(pField->m_strName));
        }
    } else {
        astrFields = m_pSource->astrVisibleColumns;
        table.astrColumns = m_pSource->astrVisibleColumns;
    }
    for (int i = 0; i < files.GetCount(); ++i) {
        CWStringArray row;
        // A position without a file still adds a row, left without cells, so rows keep matching
        // the positions in files.
        if (CMediaFile* pFile = files.GetFileAt(i)) {
            for (int nColumn = 0; nColumn < astrFields.GetCount(); ++nColumn) {
                const CWString& strField = astrFields[nColumn];
                const bool bFilename = strField.CompareNoCase(kFieldFilename) == 0;
                const CWString strValue = pFile->GetString(strField, 1);
                row.Add(bFilename ? ExportedFileName(strValue, strBase) : strValue);
            }
        }
        table.aRows.push_back(row);
    }
    return m_nFormat == eExportHtml ? WriteHtmlExport(strPath, table) : WriteTextExport(strPath, table);
}

// Reads members only, so a caller can fill them through the setters without opening the dialog; a
// folder given that way needs its own trailing slash. No export starts until all the checks have
// passed.
bool COutputGeneratorDlg::Generate()
{
    CLogScope scope(eLogGeneral, u"COutputGeneratorDlg::Generate");
    if (!m_pSource || !m_pSource->pDatabase) {
        ShowError(u"Cannot access the content view.");
        return false;
    }
    if (m_strFileName.IsEmpty()) {
        ShowError(u"The output file name cannot be empty.");
        return false;
    }
    if (m_strFolder.IsEmpty()) {
        ShowError(u"The output file name does not contain a path.");
        return false;
    }
    scope.Log(u"Checking if '%s' is a valid path", m_strFolder);
    if (!IsFolderWritable(m_strFolder, true)) {
        ShowError(u"The output folder could not be created.");
        return false;
    }
    // The MPL writer is not handed this base, so the relative option has no bearing on that
    // format.
    const CWString strBase = m_bRelative ? m_strFolder : CWString();
    CMediaInfoArray files(m_pSource->pDatabase);
    // A playlist wins over the list: with an ID above 0, neither the list's files nor the
    // selection option is looked at.
    if (m_nPlaylistID > 0)
        (void)m_pSource->pDatabase->GetPLDB()->GetPlaylistFiles(m_nPlaylistID, files);
    else
        files = m_bSelectionOnly ? m_pSource->selected : m_pSource->files;
    // The name is one file in the folder, never a path elsewhere.
    const CWString strPath = m_strFolder + MakeSafePath(m_strFileName, eSafeName);
    bool bWritten = true;
    switch (m_nFormat) {
    case eExportMpl:
        bWritten = ExportFileListXml(files, m_strTitle, strPath);
        break;
    case eExportM3U:
    case eExportM3UExtended:
        bWritten = WriteM3UExport(strPath, files, m_nFormat == eExportM3UExtended, strBase);
        break;
    case eExportAsx:
        bWritten = WriteAsxExport(strPath, files, m_strTitle, strBase);
        break;
    default:
        bWritten = WriteTable(strPath, files, strBase);
        break;
    }
    if (!FileExists(strPath)) {
        ShowError(u"Cannot create the playlist file.");
        return false;
    }
    // A file that exists despite errors still counts as exported: the user is warned, but true is
    // returned, so OnOK stores the settings and closes the dialog.
    if (!bWritten)
        ShowError(u"There were errors exporting the playlist file. This can be caused by missing files within the "
                  u"playlist.");
    if (m_nFormat == eExportHtml)
        (void)OpenUrl(strPath);
    scope.Log(u"Exported %d files to %s", files.GetCount(), strPath);
    return true;
}

BOOL COutputGeneratorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    SetDlgItemText(
        kExportFirstFormatId,
        (Translate(u"MPL Playlist") + CWString::FormatNew(u" (%s only)", GetProductDisplayName())).GetString());
    SetDlgItemText(kExportTitleId, m_strTitle.GetString());
    SetDlgItemText(kExportFolderId, LastFolderName(m_strFolder).GetString());
    // The format radio ids run in enum order from 1350, so ASX (4) is 1354. The range starts at
    // All on each opening, since it is not stored.
    for (int nId : {kExportFirstFormatId + m_nFormat, kExportRangeAllId})
        if (CWnd* pButton = GetDlgItem(nId))
            pButton->SendMessage(BM_SETCHECK, BST_CHECKED);
    // Runs last to enable the title and field controls for the format and, if the name box is
    // empty, to fill it from m_strFileName.
    OnFormat(m_nFormat);
    return TRUE;
}

void COutputGeneratorDlg::OnFormat(int nFormat)
{
    m_nFormat = nFormat;
    const bool bTitle = nFormat == eExportMpl || nFormat == eExportHtml || nFormat == eExportAsx;
    const bool bFields = nFormat == eExportHtml || nFormat == eExportText;
    if (CWnd* pTitle = GetDlgItem(kExportTitleId))
        ::EnableWindow(pTitle->m_hWnd, bTitle ? TRUE : FALSE);
    for (int nId : {kExportAllFieldsId, kExportVisibleFieldsId}) {
        CWnd* pButton = GetDlgItem(nId);
        if (!pButton)
            continue;
        ::EnableWindow(pButton->m_hWnd, bFields ? TRUE : FALSE);
        // MPL shows "all fields" ticked but locked, HTML and text start from the visible fields,
        // and the M3U and ASX kinds clear both. Each format click resets the choice: all fields
        // picked for HTML is back to visible after switching to text.
        const bool bChecked = (nFormat == eExportMpl && nId == kExportAllFieldsId) ||
                              (bFields && nId == kExportVisibleFieldsId);
        pButton->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : 0);
    }
    // A name in the box wins over the member. An empty box falls back to the last known name, so
    // clearing it and changing the format brings that name back.
    m_strFileName = WithFormatExtension(
        GetDlgItemText(kExportFileNameId).IsEmpty() ? m_strFileName : GetDlgItemText(kExportFileNameId), nFormat);
    SetDlgItemText(kExportFileNameId, m_strFileName.GetString());
}

BOOL COutputGeneratorDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode != BN_CLICKED)
        return CDialog::OnCmdMsg(nID, nCode);
    if (nID >= UINT(kExportFirstFormatId) && nID <= UINT(kExportFirstFormatId + eExportM3UExtended)) {
        OnFormat(int(nID) - kExportFirstFormatId);
        return TRUE;
    }
    if (nID == UINT(kExportBrowseId)) {
        const CWString strChosen = BrowseForFolder(m_hWnd, Translate(u"Select folder"), m_strFolder);
        if (strChosen.IsNotEmpty()) {
            m_strFolder = WithSlash(strChosen);
            SetDlgItemText(kExportFolderId, LastFolderName(m_strFolder).GetString());
            // The folder is remembered as soon as it is picked, even if the dialog is then
            // cancelled; the format is stored only after an export.
            CSettingsKey key;
            if (key.Open(kPreferencesKeyName, kSettingsCreate))
                (void)key.WriteString(kLastFolderSetting, m_strFolder);
        }
        return TRUE;
    }
    if (nID == UINT(kExportHelpId)) {
        (void)OpenHelpTopic(kExportHelpTopic);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void COutputGeneratorDlg::ReadControls()
{
    const auto checked = [this](int nId) {
        CWnd* pButton = GetDlgItem(nId);
        return pButton && pButton->SendMessage(BM_GETCHECK) == BST_CHECKED;
    };
    m_strFileName = GetDlgItemText(kExportFileNameId);
    m_strTitle = GetDlgItemText(kExportTitleId);
    m_bRelative = checked(kExportRelativeId);
    m_bAllFields = m_nFormat == eExportMpl || checked(kExportAllFieldsId);
    // The All button is not read: anything but a ticked Selection means all files.
    m_bSelectionOnly = checked(kExportRangeSelectionId);
}

void COutputGeneratorDlg::OnOK()
{
    ReadControls();
    if (!Generate())
        return;
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteString(kLastFolderSetting, m_strFolder);
        (void)key.WriteInt(kLastFormatSetting, m_nFormat);
    }
    CDialog::OnOK();
}

// The source lives on the callback's stack and the dialog keeps only a pointer to it, which holds
// because DoModal returns before the source goes away.
void InstallExportList()
{
    SetFileListExportDialog([](CZNFileListCtrl& list, const CWString& strName, intptr_t nPlaylistID) {
        SExportSource source;
        source.pDatabase = list.GetLibrary();
        source.files = CMediaInfoArray(source.pDatabase);
        source.selected = CMediaInfoArray(source.pDatabase);
        (void)list.CollectFiles(source.files, 3, nullptr, false);
        (void)list.CollectFiles(source.selected, 0, nullptr, false);
        // The names collected here serve WriteTable both as headings and as field names for its
        // lookups.
        for (int i = 0; i < list.GetFileColumnCount(); ++i)
            if (CFileColumn* pColumn = list.GetColumnAt(i))
                source.astrVisibleColumns.Add(pColumn->GetNameText());
        COutputGeneratorDlg dialog(CWnd::FromHandle(list.GetHwnd()));
        // The setters have to precede DoModal, because OnInitDialog reads the title and the file
        // name.
        dialog.SetSource(&source);
        dialog.SetPlaylistID(int(nPlaylistID));
        dialog.SetTitle(strName);
        dialog.SetFileName(strName);
        (void)dialog.DoModal();
    });
}
