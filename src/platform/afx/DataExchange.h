#pragma once
// Dialog data exchange: CDataExchange carries the direction of one UpdateData; the DDX_
// functions move one value between a control and a member, the DDV_ functions check a saved
// value. A value that cannot be read or is out of range is refused with a message that says
// what is expected; the control gets the focus (an edit's text selected) and the remaining
// exchanges of that UpdateData are skipped, so nothing after the bad value is saved.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control nIDC, remembered as the one a refusal will point at; null when missing.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Refuses the last prepared control: shows pszMessage, focuses the control and stops
    // the exchange.
    void Fail(LPCWSTR pszMessage);
    bool HasFailed() const { return m_bFailed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    HWND m_hWndLastControl = nullptr;
    bool m_bEditLastControl = false;
    bool m_bFailed = false;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CWString& strValue);
void DDX_Text(CDataExchange* pDX, int nIDC, int& nValue);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& nValue);
void DDX_Text(CDataExchange* pDX, int nIDC, double& dValue);
// Check boxes: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& nValue);
// A radio group that starts at nIDC (a WS_GROUP button) and runs to the next WS_GROUP
// control: the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& nValue);
// Binds the control to rControl (subclassing it) on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

void DDV_MaxChars(CDataExchange* pDX, const CWString& strValue, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int nValue, int nMin, int nMax);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT nValue, UINT nMin, UINT nMax);
void DDV_MinMaxDouble(CDataExchange* pDX, double dValue, double dMin, double dMax);
