/*
 * Lets the user maintain the external tools in two dialogs. The list dialog shows the stored tools
 * as rows and opens the edit dialog on a copy of one tool; only after OK does it write the result
 * to the store and bring the row into line. The name in a row's first column is the key into the
 * store, so rows and stored values must change together.
 */
#include "ui/main/commands/ExternalToolsDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kFileDialogOpen = 1;

} // namespace

// ---- External Tool

CEditExternalToolDlg::CEditExternalToolDlg(const SExternalTool& tool, CWnd* pParentWnd)
    : CDialog(kEditExternalToolDlgId, pParentWnd), m_tool(tool)
{
}

BOOL CEditExternalToolDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kExternalToolBrowseId, IDOK, IDCANCEL});
    return TRUE;
}

// The one exchange serves both directions: pDX decides whether m_tool fills the fields or the
// fields are read into m_tool. GetTool therefore gives the typed values once the dialog has ended
// with OK.
void CEditExternalToolDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, kExternalToolNameId, m_tool.strName);
    DDX_Text(pDX, kExternalToolProgramId, m_tool.strProgram);
    DDX_Text(pDX, kExternalToolParametersId, m_tool.strParameters);
}

BOOL CEditExternalToolDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == UINT(kExternalToolBrowseId)) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CEditExternalToolDlg::OnBrowse()
{
    const CWString strFolder = g_PreferencesKey.ReadString(kLastExternalToolFolderSetting);
    CWString strPath;
    if (!ShowFileDialog(kFileDialogOpen, strPath, Translate(u"Select Executable File"), strFolder,
                        u"Programs (*)|*|All Files (*.*)|*.*|", m_hWnd))
        return;
    // The slash stays in the stored folder: for "/opt/tools/tag" nSlash is 10 and Left(11) gives
    // "/opt/tools/". Without a slash nSlash is -1 and the folder becomes empty.
    const int nSlash = strPath.ReverseFind(u'/');
    (void)g_PreferencesKey.WriteString(kLastExternalToolFolderSetting, strPath.Left(nSlash + 1));
    SetDlgItemText(kExternalToolProgramId, strPath.GetString());
}

// ---- Manage External Tools

CManageExternalToolsDlg::CManageExternalToolsDlg(CWnd* pParentWnd) : CDialog(kManageExternalToolsDlgId, pParentWnd)
{
}

BOOL CManageExternalToolsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kExternalToolsAddId, kExternalToolsEditId, kExternalToolsRemoveId, IDOK});
    CWnd* pList = GetDlgItem(kExternalToolsListId);
    RECT rcClient{};
    ::GetClientRect(pList->m_hWnd, &rcClient);
    const int nWidth = rcClient.right - rcClient.left;
    const CWString astrTitles[] = {Translate(u"Name"), Translate(u"Path")};
    // Multiplied before the division, as 40 / 100 alone is 0 in whole numbers: a list 500 wide
    // gets columns of 200 and 300.
    const int anWidths[] = {nWidth * 40 / 100, nWidth * 60 / 100};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = anWidths[i];
        column.pszText = const_cast<LPWSTR>(astrTitles[i].GetString());
        pList->SendMessage(LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    FillList();
    return TRUE;
}

BOOL CManageExternalToolsDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kExternalToolsAddId:
            OnAdd();
            return TRUE;
        case kExternalToolsEditId:
            OnEdit();
            return TRUE;
        case kExternalToolsRemoveId:
            OnRemove();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CManageExternalToolsDlg::FillList()
{
    GetDlgItem(kExternalToolsListId)->SendMessage(LVM_DELETEALLITEMS);
    const CWStringArray astrNames = m_store.GetNames();
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        // The program is the first part of the stored text; a tool whose text gives no part gets
        // no row.
        const CWStringArray aParts = CExternalToolStore::SplitText(m_store.GetText(astrNames[i]));
        if (aParts.GetCount() >= 1)
            AddRow(astrNames[i], aParts[0]);
    }
}

void CManageExternalToolsDlg::AddRow(const CWString& strName, const CWString& strProgram)
{
    CWnd* pList = GetDlgItem(kExternalToolsListId);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The count is the index after the last row: with three rows the new one goes in at 3. SetRow
    // then uses the index the list answers with.
    item.iItem = int(pList->SendMessage(LVM_GETITEMCOUNT));
    item.pszText = const_cast<LPWSTR>(strName.GetString());
    const int nRow = int(pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    SetRow(nRow, strName, strProgram);
}

void CManageExternalToolsDlg::SetRow(int nRow, const CWString& strName, const CWString& strProgram)
{
    CWnd* pList = GetDlgItem(kExternalToolsListId);
    const CWString* apTexts[] = {&strName, &strProgram};
    for (int nColumn = 0; nColumn < 2; ++nColumn) {
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = const_cast<LPWSTR>(apTexts[nColumn]->GetString());
        pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    }
}

CWString CManageExternalToolsDlg::GetRowName(int nRow) const
{
    char16_t szText[1024] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = szText;
    item.cchTextMax = 1024;
    GetDlgItem(kExternalToolsListId)->SendMessage(LVM_GETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

int CManageExternalToolsDlg::GetSelectedRow() const
{
    // The search starts before the first row at -1 and gives the first selected one, or -1 when
    // nothing is selected.
    return int(GetDlgItem(kExternalToolsListId)->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CManageExternalToolsDlg::OnAdd()
{
    CEditExternalToolDlg dialog({CWString(), CWString(), kDefaultExternalToolParameters}, this);
    if (dialog.DoModal() != IDOK)
        return;
    (void)m_store.Write(dialog.GetTool());
    AddRow(dialog.GetTool().strName, dialog.GetTool().strProgram);
}

void CManageExternalToolsDlg::OnEdit()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    const CWString strOldName = GetRowName(nRow);
    // The list holds no parameters, so the tool is rebuilt from its stored text: a text of
    // program, "|", template, "|" splits into two parts. Parts that are missing become empty
    // fields.
    const CWStringArray aParts = CExternalToolStore::SplitText(m_store.GetText(strOldName));
    SExternalTool tool{strOldName, aParts.GetCount() > 0 ? aParts[0] : CWString(),
                       aParts.GetCount() > 1 ? aParts[1] : CWString()};
    CEditExternalToolDlg dialog(tool, this);
    // After OK the old value goes before the new one is written. A rename thus leaves no tool
    // under the old name, and with an unchanged name the other order would delete what was just
    // written.
    if (dialog.DoModal() != IDOK)
        return;
    (void)m_store.Remove(strOldName);
    (void)m_store.Write(dialog.GetTool());
    SetRow(nRow, dialog.GetTool().strName, dialog.GetTool().strProgram);
}

void CManageExternalToolsDlg::OnRemove()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    // Read before the row goes, as afterwards nRow would stand for the next row or for none.
    const CWString strName = GetRowName(nRow);
    GetDlgItem(kExternalToolsListId)->SendMessage(LVM_DELETEITEM, WPARAM(nRow));
    (void)m_store.Remove(strName);
}
