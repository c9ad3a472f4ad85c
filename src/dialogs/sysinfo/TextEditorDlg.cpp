/*
 * Runs a modal dialog around one edit box, either to show a text or to edit it. SetContent stores
 * the text, title and mode, OnInitDialog moves them into the controls, and OnOK or a copy reads
 * the box back into m_strText, which GetText gives. ShowSystemInformation uses the view mode for
 * the system report.
 */
#include "dialogs/sysinfo/TextEditorDlg.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "dialogs/sysinfo/SystemReport.h"
#include "platform/controls/Edit.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/handlers/HandlerServices.h"

CTextEditorDlg::CTextEditorDlg() : CDialog(kTextEditorDlgId)
{
}

// Call before DoModal: the members are moved into the controls only in OnInitDialog, so a later
// call does not change an open dialog.
void CTextEditorDlg::SetContent(const CWString& strText, const CWString& strTitle, int nMode)
{
    m_strText = strText;
    m_strTitle = strTitle;
    m_nMode = nMode;
}

BOOL CTextEditorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL, kTextEditorCopy, kTextEditorNote});
    SetWindowText(m_strTitle.GetString());
    const bool bView = m_nMode == kTextEditorView;
    CWnd* pEdit = GetDlgItem(kTextEditorEdit);
    (void)pEdit->SendMessage(EM_SETREADONLY, bView ? TRUE : FALSE);
    pEdit->SetWindowText(m_strText.GetString());
    CWnd* pSave = GetDlgItem(IDOK);
    pSave->EnableWindow(!bView);
    pSave->ShowWindow(bView ? SW_HIDE : SW_SHOW);
    if (!bView)
        return TRUE;
    GetDlgItem(kTextEditorCopy)->ShowWindow(SW_HIDE);
    GetDlgItem(kTextEditorNote)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDCANCEL, Translate(u"Exit").GetString());
    // The copy reads the text back from the edit box, so the box has to be filled first.
    if (!OnCopyToClipboard())
        SetDlgItemText(kTextEditorNote, Translate(u"This text is too long to be copied to the clipboard.").GetString());
    (void)pEdit->PostMessage(EM_SETSEL, 0, 0);
    (void)pEdit->PostMessage(EM_SCROLLCARET);
    // The two messages above are posted so that they run after the dialog's own focus handling,
    // which can select the whole text.
    return TRUE;
}

bool CTextEditorDlg::OnCopyToClipboard()
{
    // m_strText takes the box's text even when the clipboard then refuses it.
    m_strText = GetDlgItemText(kTextEditorEdit);
    if (PutEditTextOnClipboard(GetSafeHwnd(), m_strText))
        return true;
    LogLine(eLogGeneral, u"CTextEditorDlg", u"The clipboard refused %d characters", m_strText.GetLength());
    return false;
}

BOOL CTextEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kTextEditorCopy && HIWORD(wParam) == BN_CLICKED) {
        if (!OnCopyToClipboard()) {
            SetDlgItemText(kTextEditorNote,
                           Translate(u"This text is too long to be copied to the clipboard.").GetString());
            GetDlgItem(kTextEditorNote)->ShowWindow(SW_SHOW);
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CTextEditorDlg::OnOK()
{
    // Read before the dialog ends, so GetText gives the edited text after DoModal.
    m_strText = GetDlgItemText(kTextEditorEdit);
    CDialog::OnOK();
}

void ShowSystemInformation()
{
    CWString strReport;
    CSystemInfo info;
    (void)info.BuildReport(strReport);
    if (CHVToolsCore* pTools = GetToolsCore())
        pTools->GetSystemInfoReport(strReport);
    CTextViewerDlg dialog;
    dialog.SetContent(strReport, Translate(u"System Info"), kTextEditorView);
    (void)dialog.DoModal();
}

void InstallSystemInformation()
{
    SetHandlerToolOpener(EHandlerTool::SystemInfo, [](const std::vector<SHandlerFile>&) {
        ShowSystemInformation();
        return true;
    });
}
