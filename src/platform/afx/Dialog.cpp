// The class library's dialogs over the dialog manager.

#include "platform/afx/Dialog.h"

#include <cassert>

#include "platform/afx/DataExchange.h"
#include "platform/afx/WinThread.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"

namespace {

// Runs modal and modeless dialogs on top of the dialog manager. Both kinds go through CreateFrom,
// which lets an installed control-site manager replace the template and then makes the window;
// WM_INITDIALOG reaches OnInitDialog through AfxDlgProc. DoModal wraps this in disabling the
// owner, running the loop and tearing the window down. UpdateData hands a new CDataExchange to the
// virtual DoDataExchange, and OnOK ends the dialog only if that pass had no refusal.
COccManager*& AfxOccManagerSlot()
{
    static COccManager* s_pOccManager = nullptr;
    return s_pOccManager;
}

// The top-level window that a modal dialog with this parent disables.
HWND AfxModalOwner(CWnd* pParentWnd)
{
    HWND hWnd = AfxGetSafeHwnd(pParentWnd);
    if (hWnd == nullptr)
        hWnd = AfxGetSafeHwnd(AfxGetMainWnd());
    // A parent may be a child window; the top-level window above it is the one to disable.
    return hWnd != nullptr ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
}

} // namespace

std::unique_ptr<CDialogTemplate> COccManager::PreCreateDialog(const CDialogTemplate&)
{
    return nullptr;
}

void AfxEnableControlContainer(COccManager* pOccManager)
{
    AfxOccManagerSlot() = pOccManager;
}

// The dialog procedure of every CDialog: the object itself gets the messages first through
// its subclassed window; this only starts it.
INT_PTR AfxDlgProc(HWND hDlg, UINT nMessage, WPARAM, LPARAM)
{
    if (nMessage != WM_INITDIALOG)
        return FALSE;
    // Finds the object only if the window is already bound to it when WM_INITDIALOG arrives, which
    // is why creation runs inside CAfxCreateScope.
    auto* pDialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg));
    // TRUE lets the dialog manager set the initial focus; an OnInitDialog that has set the focus
    // itself returns FALSE.
    return pDialog != nullptr ? pDialog->OnInitDialog() : TRUE;
}

CDialog::CDialog(LPCWSTR pszTemplateName, CWnd* pParentWnd)
    : m_pszTemplateName(pszTemplateName), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

void CDialog::InitModalIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd)
{
    m_pModalTemplate = pTemplate;
    m_pParentWnd = pParentWnd;
}

const CDialogTemplate* CDialog::FindTemplate() const
{
    // A template given directly comes before a name, and a name before a number; number 0 means
    // none.
    if (m_pModalTemplate != nullptr)
        return m_pModalTemplate;
    if (m_pszTemplateName != nullptr)
        return FindDialogTemplate(std::u16string_view(m_pszTemplateName));
    return m_nIDTemplate != 0 ? FindDialogTemplate(static_cast<int>(m_nIDTemplate)) : nullptr;
}

BOOL CDialog::CreateFrom(const CDialogTemplate& dialogTemplate, HWND hWndParent)
{
    m_pTemplate = &dialogTemplate;
    m_spChangedTemplate.reset();
    if (COccManager* pOccManager = AfxOccManagerSlot()) {
        m_spChangedTemplate = pOccManager->PreCreateDialog(dialogTemplate);
        // m_pTemplate then points into the copy, which the dialog owns and keeps until the next
        // CreateFrom.
        if (m_spChangedTemplate)
            m_pTemplate = m_spChangedTemplate.get();
    }
    HWND hDlg = nullptr;
    {
        CAfxCreateScope scope(this);
        hDlg = ::CreateDialogIndirectParamW(nullptr, m_pTemplate, hWndParent, &AfxDlgProc, 0);
    }
    if (hDlg == nullptr) {
        // Creation can fail after the window was bound, so the object lets go of the handle and
        // can be used again.
        if (m_hWnd != nullptr)
            Detach();
        return FALSE;
    }
    assert(m_hWnd == hDlg && "CDialog: the dialog was not bound to its object");
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    const CDialogTemplate* pTemplate = FindTemplate();
    assert(pTemplate != nullptr && "CDialog::DoModal: no such dialog template");
    if (pTemplate == nullptr)
        return -1;
    const HWND hOwner = AfxModalOwner(m_pParentWnd);
    // Only an owner that was enabled is disabled and later enabled again. One already disabled,
    // say by an outer modal dialog, stays so.
    const bool bDisabledOwner = hOwner != nullptr && ::IsWindowEnabled(hOwner);
    if (bDisabledOwner)
        ::EnableWindow(hOwner, FALSE);
    INT_PTR nResult = -1;
    if (CreateFrom(*pTemplate, hOwner)) {
        // EndDialog may already have been called from OnInitDialog.
        if (m_nModalResult == -1 || m_bContinueModal) {
            ::ShowWindow(m_hWnd, SW_SHOW);
            nResult = RunModalLoop();
        } else {
            // For example, EndDialog(IDCANCEL) in OnInitDialog leaves 2 here, and the dialog is
            // neither shown nor looped.
            nResult = m_nModalResult;
        }
        // The window may have been destroyed while the loop ran.
        if (m_hWnd != nullptr) {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
    }
    // The owner is enabled before the dialog goes, so that activation returns to it.
    if (bDisabledOwner)
        ::EnableWindow(hOwner, TRUE);
    // Also true when both are null: the dialog is gone and the thread has no active window.
    if (hOwner != nullptr && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    if (m_hWnd != nullptr)
        DestroyWindow();
    // Back to "no result yet"; a stale value would make the next DoModal on this object skip its
    // loop.
    m_nModalResult = -1;
    return nResult;
}

BOOL CDialog::Create(LPCWSTR pszTemplateName, CWnd* pParentWnd)
{
    // Only the pointer is kept, so the string must stay valid while the dialog may still look up
    // its template.
    m_pszTemplateName = pszTemplateName;
    m_nIDTemplate = 0;
    m_pModalTemplate = nullptr;
    m_pParentWnd = pParentWnd;
    const CDialogTemplate* pTemplate = FindTemplate();
    return pTemplate != nullptr && CreateIndirect(*pTemplate, pParentWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    // FindTemplate prefers a direct template or a name, so both are cleared for the number to
    // count.
    m_pszTemplateName = nullptr;
    m_nIDTemplate = nIDTemplate;
    m_pModalTemplate = nullptr;
    m_pParentWnd = pParentWnd;
    const CDialogTemplate* pTemplate = FindTemplate();
    return pTemplate != nullptr && CreateIndirect(*pTemplate, pParentWnd);
}

BOOL CDialog::CreateIndirect(const CDialogTemplate& dialogTemplate, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    // Unlike DoModal, this neither disables the parent nor falls back to the main window.
    return CreateFrom(dialogTemplate, AfxGetSafeHwnd(pParentWnd));
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd == nullptr)
        return;
    // While the loop runs, only the loop is ended; DoModal then hides and destroys the window.
    if (m_bContinueModal) {
        EndModalLoop(nResult);
        return;
    }
    // Before the loop starts (from OnInitDialog): DoModal sees the result and does not loop.
    m_nModalResult = nResult;
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    // An override that does not call this base version has to load the controls itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // Made anew for each call, so an earlier refusal does not block the next attempt.
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.HasFailed();
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const
{
    // With FALSE as the last argument, the number is a direction: 0 for the next control, 1 for
    // the previous one. With TRUE it is a window handle, as in GotoDlgCtrl.
    SendMessage(WM_NEXTDLGCTL, 0, FALSE);
}

void CDialog::PrevDlgCtrl() const
{
    SendMessage(WM_NEXTDLGCTL, 1, FALSE);
}

void CDialog::SetDefID(UINT nID)
{
    SendMessage(DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    // The id is in the low word and DC_HASDEFID in the high word, so id 1 comes back as
    // 0x534B0001; 0 means no default button.
    return static_cast<DWORD>(SendMessage(DM_GETDEFID));
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard input only: the dialog manager dispatches what it takes.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || m_hWnd == nullptr)
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode)
{
    // Enter and Escape also arrive here as clicks on IDOK and IDCANCEL, sent by IsDialogMessage.
    if (nCode != static_cast<int>(BN_CLICKED))
        return FALSE;
    if (nID == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (nID == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}
