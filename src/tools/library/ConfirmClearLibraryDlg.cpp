/*
 * Shows the clear-library question in the user's language and moves its check box to and from
 * m_nRevertFields.
 */
#include "tools/library/ConfirmClearLibraryDlg.h"

#include "platform/afx/DataExchange.h"
#include "platform/dialogs/Dialog.h"
#include "system/tools/Translation.h"

CConfirmClearLibraryDlg::CConfirmClearLibraryDlg(CWnd* pParentWnd) : CDialog(kConfirmClearLibraryDlgId, pParentWnd)
{
}

BOOL CConfirmClearLibraryDlg::OnInitDialog()
{
    // The texts the dialog already holds serve as the keys for their translation.
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kConfirmClearLibraryRevertId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    return CDialog::OnInitDialog();
}

void CConfirmClearLibraryDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, kConfirmClearLibraryRevertId, m_nRevertFields);
}
