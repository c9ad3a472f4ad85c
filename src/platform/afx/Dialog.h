#pragma once
// CDialog: a class-library dialog over the dialog manager. DoModal makes the dialog from its
// template with the owner disabled and runs the thread's pump (so pre-translation and the
// application's PumpMessage see its messages) until EndDialog; Create makes it modeless.
// OnInitDialog loads the data (UpdateData(FALSE)); OK saves and checks it (UpdateData(TRUE))
// and closes only when that succeeded; Cancel closes without saving. Enter, Escape, Tab and
// the arrows work through IsDialogMessage in PreTranslateMessage.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "platform/afx/Wnd.h"
#include "platform/dialogs/DialogTemplate.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    CDialog() = default;
    // A template by name or number; pParentWnd null: the application's main window.
    explicit CDialog(LPCWSTR pszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // DoModal makes the dialog from this template (kept alive by the caller) instead.
    void InitModalIndirect(const CDialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
    // IDOK, IDCANCEL or EndDialog's value; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modeless.
    BOOL Create(LPCWSTR pszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const CDialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog with nResult (hides a modeless one).
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // bSaveAndValidate: controls to members (false when a value was refused), else members to controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // IDOK and IDCANCEL clicks call OnOK and OnCancel.
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // The template this dialog uses (after the control-site manager's changes); null before.
    const CDialogTemplate* GetTemplate() const { return m_pTemplate; }

protected:
    const CDialogTemplate* FindTemplate() const;
    BOOL CreateFrom(const CDialogTemplate& dialogTemplate, HWND hWndParent);

    LPCWSTR m_pszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    const CDialogTemplate* m_pModalTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

private:
    friend INT_PTR AfxDlgProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam);
    const CDialogTemplate* m_pTemplate = nullptr;
    std::unique_ptr<CDialogTemplate> m_spChangedTemplate;
};

// The control-site manager: sees every template before a CDialog is made from it and may
// answer a changed copy (the program gives every dialog its UI font this way).
class COccManager {
public:
    virtual ~COccManager() = default;
    // A changed template, or null to keep the original.
    virtual std::unique_ptr<CDialogTemplate> PreCreateDialog(const CDialogTemplate& dialogTemplate);
};

// Installs the control-site manager (null: none); the caller keeps it alive.
void AfxEnableControlContainer(COccManager* pOccManager = nullptr);
