/*
 * Runs a dialog around one rules text and moves that text between the edit control, the clipboard
 * and a text file. The member m_strRulesText is the hub: an action first takes the edited text
 * into it or replaces it, and then shows it again. The free functions hold the path and file work
 * without touching the window, and report failure by their result so that the dialog can show the
 * message. The folder last used is kept in the member for the next file dialog and in the
 * preferences for later ones.
 */
#include "ui/main/editors/RulesImportExportDlg.h"

#include <fstream>
#include <string>

#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/MessageBox.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"

namespace {

constexpr char16_t kRulesFilter[] = u"Text Files (*.txt)|*.txt||";
// A UTF-8 character takes at most four bytes.
constexpr size_t kMaxRulesFileBytes = size_t(kMaxRulesTextLength) * 4;

} // namespace

CWString ProposeRulesFile(const CWString& strFolder, const CWString& strName)
{
    CWString strSafeName = strName;
    // A slash would be read as a folder separator when the path is joined: "Rock/Pop" has to
    // become "Rock_Pop Rules.txt", not a file in a folder "Rock".
    strSafeName.ReplaceChar(u'/', u'_');
    return CombinePath(strFolder, strSafeName + u" Rules.txt");
}

CWString WithDefaultRulesExtension(const CWString& strPath, bool bSave)
{
    // A dot in a folder's name is no extension of the file.
    return bSave && GetPathExtension(strPath).empty() ? strPath + u".txt" : strPath;
}

bool LoadRulesFile(const CWString& strPath, CWString& strText)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    if (!file)
        return false;
    std::string strLine;
    char ch = 0;
    // The size is checked while reading, so a huge file without a line end is given up after
    // 262144 bytes instead of being read whole. An empty file ends the loop at once and counts as
    // read, not as a failure.
    while (file.get(ch) && ch != '\n') {
        strLine += ch;
        if (strLine.size() > kMaxRulesFileBytes)
            return false;
    }
    if (!strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    const CWString strDecoded = DecodeTextFileBytes(reinterpret_cast<const unsigned char*>(strLine.data()),
                                                    strLine.size());
    // The byte limit alone is not enough: 100000 ASCII bytes stay below it but decode to 100000
    // characters, more than the 65536 allowed. The caller's text is assigned only after this last
    // check.
    if (strDecoded.GetLength() > kMaxRulesTextLength)
        return false;
    strText = strDecoded;
    return true;
}

bool SaveRulesFile(const CWString& strPath, const CWString& strText, CWString& strError)
{
    const CWString strFolder = GetPathFolder(strPath);
    if (strFolder.IsEmpty()) {
        strError = Translate(u"The output file name does not contain a path.");
        return false;
    }
    if (!IsFolderWritable(strFolder, false)) {
        strError = Translate(u"The output folder could not be created.");
        return false;
    }
    // Opening with trunc empties an existing file, so the folder checks above have to come first.
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    const std::string strBytes = strText.ToUtf8();
    // A short text may sit in the stream's buffer after write succeeds; flush makes a full disk
    // show up here, while the error can still be reported.
    if (!file || !file.write(strBytes.data(), std::streamsize(strBytes.size())) || !file.flush()) {
        strError = Translate(u"The file could not be written.");
        return false;
    }
    return true;
}

CRulesImportExportDlg::CRulesImportExportDlg(CWnd* pParentWnd, int nMode, const CWString& strName,
                                             const CWString& strRulesText)
    : CDialog(kRulesImportExportDlgId, pParentWnd), m_nMode(nMode), m_strName(strName), m_strRulesText(strRulesText)
{
    // The start folder comes from the smartlist setting, which this dialog writes only after a
    // successful save; with none stored, the documents folder is used.
    m_strLastFolder = g_PreferencesKey.ReadString(kLastExportSmartlistSetting);
    if (m_strLastFolder.IsEmpty())
        m_strLastFolder = GetMyDocumentsFolder();
}

BOOL CRulesImportExportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(m_nMode == 1 ? u"Smartlist Rules Importer / Exporter" : u"Search Rules Importer / Exporter")
                      .GetString());
    // Each control's present text serves as the key for its translation, so this has to run while
    // the controls still hold their untranslated text.
    for (const int nId : {kRulesLoadId, kRulesSaveId, kRulesCopyId, kRulesPasteId, int(IDOK), int(IDCANCEL)})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return TRUE;
}

void CRulesImportExportDlg::DoDataExchange(CDataExchange* pDX)
{
    // One binding serves both directions: the exchange object decides whether the member fills the
    // edit control or is filled from it.
    DDX_Text(pDX, kRulesTextId, m_strRulesText);
}

BOOL CRulesImportExportDlg::OnCmdMsg(UINT nID, int nCode)
{
    // Only clicks on the four text buttons are consumed here; OK, Cancel and other commands or
    // notifications go on to the base class.
    if (nCode == BN_CLICKED) {
        switch (int(nID)) {
        case kRulesCopyId:
            OnCopy();
            return TRUE;
        case kRulesPasteId:
            OnPaste();
            return TRUE;
        case kRulesSaveId:
        case kRulesLoadId:
            SaveOrLoad(nID == UINT(kRulesSaveId));
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CRulesImportExportDlg::TakeEditText()
{
    // The user's typing does not reach the member by itself, so anything that uses m_strRulesText
    // for output has to call this first.
    m_strRulesText = GetDlgItemText(kRulesTextId);
}

void CRulesImportExportDlg::ShowText()
{
    SetDlgItemText(kRulesTextId, m_strRulesText.GetString());
}

void CRulesImportExportDlg::OnCopy()
{
    TakeEditText();
    if (!PutEditTextOnClipboard(m_hWnd, m_strRulesText))
        ::MessageBoxW(m_hWnd, Translate(u"The text could not be copied to the clipboard.").GetString(),
                      Translate(u"Error").GetString(), MB_OK);
}

void CRulesImportExportDlg::OnPaste()
{
    const CWString strText = GetEditTextFromClipboard(m_hWnd);
    // The check comes before the member is touched, so a refused paste changes nothing. An empty
    // string passes it and clears the text.
    if (strText.GetLength() > kMaxRulesTextLength) {
        ::MessageBoxW(m_hWnd, Translate(u"The text is too long for a search.").GetString(),
                      Translate(u"Error").GetString(), MB_OK);
        return;
    }
    m_strRulesText = strText;
    ShowText();
}

void CRulesImportExportDlg::SaveOrLoad(bool bSave)
{
    // Needed before a load too: ShowText at the end writes the member back even when loading
    // failed, and without this step the user's unsaved typing would be lost.
    TakeEditText();
    CWString strPath = bSave ? ProposeRulesFile(m_strLastFolder, m_strName) : CWString();
    const int nMode = int(bSave ? EFileDialogMode::Save : EFileDialogMode::Open);
    if (!ShowFileDialog(nMode, strPath, CWString(), m_strLastFolder, kRulesFilter, m_hWnd))
        return;
    // This has to follow the dialog, since the user may have typed a name without an extension; a
    // path chosen for loading stays as it is.
    strPath = WithDefaultRulesExtension(strPath, bSave);
    const CWString strFolder = GetPathFolder(strPath);
    if (strFolder.IsNotEmpty()) {
        m_strLastFolder = strFolder;
        (void)g_PreferencesKey.WriteString(kLastExportPlaylistSetting, strFolder);
    }
    CWString strError;
    if (!bSave) {
        if (!LoadRulesFile(strPath, m_strRulesText))
            ::MessageBoxW(m_hWnd, Translate(u"The file could not be read.").GetString(),
                          Translate(u"Error").GetString(), MB_OK);
    } else if (!SaveRulesFile(strPath, m_strRulesText, strError)) {
        ::MessageBoxW(m_hWnd, strError.GetString(), Translate(u"Error").GetString(), MB_OK);
    } else {
        (void)g_PreferencesKey.WriteString(kLastExportSmartlistSetting, strFolder);
    }
    ShowText();
}
