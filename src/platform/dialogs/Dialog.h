#pragma once
// The dialog manager: dialog windows (class "#32770") made from templates, their procedures,
// keyboard navigation (IsDialogMessageW), dialog units and modal loops.
//
// A dialog is made from a CDialogTemplate (DialogTemplate.h): by name from the templates
// embedded at build time (resources/dialogs/<name>.dlg), by number (the template whose "id"
// line gives it), or directly (the Indirect forms). Every control of the template is created
// in order (that order is the Tab order); a control whose class is not registered fails the
// whole dialog (null, or -1 for DialogBox), and nothing of it is left behind.
//
// The procedure (DLGPROC) answers TRUE for a message it handled; the value a message returns
// is then DWLP_MSGRESULT (for WM_INITDIALOG and the WM_CTLCOLOR* family the procedure's own
// return value). WM_INITDIALOG gets the focus window-to-be in wParam and the caller's param
// in lParam; when it answers TRUE the focus goes to that control (the first WS_TABSTOP
// control) once the dialog shows. A procedure that wants another control first answers FALSE
// and posts WM_NEXTDLGCTL: a dialog is still hidden during WM_INITDIALOG, and a hidden
// window cannot take the focus.
//
// Modal dialogs (DialogBoxParamW) disable their owner's top-level window, run a message loop
// that gives each message to IsDialogMessageW, and end when EndDialog is called (answering
// its value) or on WM_QUIT (posted again for the outer loop; the answer is then 0). The owner
// is enabled and activated again before the call returns. Loops nest.
//
// Thread: the UI thread (a dialog belongs to the thread that makes it).

#include "platform/window/WinUser.h"

struct CDialogTemplate;

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The dialog class, "#32770".
inline constexpr LPCWSTR WC_DIALOG = u"#32770";

// Dialog styles (in the template's style).
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's extra window bytes.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
inline constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
inline constexpr int DLGWINDOWEXTRA = DWLP_USER + static_cast<int>(sizeof(LONG_PTR)) + 8;

// Messages to dialogs.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
// DM_GETDEFID's high word when the dialog has a default button.
inline constexpr WORD DC_HASDEFID = 0x534B;

// ---- Making and ending dialogs

// Modeless: the dialog window (shown when the template has WS_VISIBLE), or null. pszName is a
// template name ("Sample") or MAKEINTRESOURCEW(id).
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam);
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, const CDialogTemplate* pTemplate, HWND hWndParent,
                                DLGPROC pfnDialog, LPARAM lParam);
inline HWND CreateDialogW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog)
{
    return CreateDialogParamW(hInstance, pszName, hWndParent, pfnDialog, 0);
}
// Modal: EndDialog's value; -1 when the dialog could not be made.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, const CDialogTemplate* pTemplate, HWND hWndParent,
                                DLGPROC pfnDialog, LPARAM lParam);
inline INT_PTR DialogBoxW(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog)
{
    return DialogBoxParamW(hInstance, pszName, hWndParent, pfnDialog, 0);
}
// Ends a modal dialog with nResult (its loop returns it; the window is destroyed then) or
// hides and ends a modeless one's modal state. FALSE when hDlg is not a dialog.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The default procedure of dialog windows; dialog procedures do not call it themselves.
LRESULT DefDlgProcW(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam);

// Registers the dialog class and the standard controls; later calls do nothing. The
// functions above call it.
void RegisterDialogClass();

// ---- Keyboard navigation

// Handles pMsg when it is keyboard input for hDlg or one of its descendants: Tab and
// Shift+Tab move through WS_TABSTOP controls, arrows move within a WS_GROUP group, Enter
// presses the default button (IDOK when there is none), Escape sends IDCANCEL, Alt+letter
// goes to the control of that mnemonic. A control's WM_GETDLGCODE answer keeps the keys it
// wants. TRUE when the message was taken (dispatched or used).
BOOL IsDialogMessageW(HWND hDlg, MSG* pMsg);
inline BOOL IsDialogMessage(HWND hDlg, MSG* pMsg)
{
    return IsDialogMessageW(hDlg, pMsg);
}
// The next (bPrevious: previous) WS_TABSTOP control after hCtl, going into
// WS_EX_CONTROLPARENT children and wrapping around; hCtl null starts at the first.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (previous) control of hCtl's WS_GROUP group, wrapping within the group.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// ---- Dialog units

// Base units of the system font: average character width in the low word, height in the high.
LONG GetDialogBaseUnits();
// Dialog units to pixels with the dialog's font: x * cxAverage / 4, y * cyChar / 8.
BOOL MapDialogRect(HWND hDlg, RECT* pRect);

// ---- Controls of a dialog

HWND GetDlgItem(HWND hDlg, int nIdDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetDlgItemTextW(HWND hDlg, int nIdDlgItem, LPCWSTR pszText);
UINT GetDlgItemTextW(HWND hDlg, int nIdDlgItem, LPWSTR pszText, int nMaxCount);
BOOL SetDlgItemInt(HWND hDlg, int nIdDlgItem, UINT nValue, BOOL bSigned);
// The control's text as a number (leading and trailing blanks allowed); *pbTranslated (when
// given) is FALSE for a text that is not a number or does not fit.
UINT GetDlgItemInt(HWND hDlg, int nIdDlgItem, BOOL* pbTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIdButton, UINT nCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIdButton);
// Checks nIdCheck and clears the other buttons nIdFirst..nIdLast.
BOOL CheckRadioButton(HWND hDlg, int nIdFirst, int nIdLast, int nIdCheck);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIdDlgItem, UINT nMessage, WPARAM wParam, LPARAM lParam);

// ---- Names without the W suffix

inline HWND CreateDialogParam(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam)
{
    return CreateDialogParamW(hInstance, pszName, hWndParent, pfnDialog, lParam);
}
inline INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCWSTR pszName, HWND hWndParent, DLGPROC pfnDialog, LPARAM lParam)
{
    return DialogBoxParamW(hInstance, pszName, hWndParent, pfnDialog, lParam);
}
inline LRESULT DefDlgProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(hDlg, nMessage, wParam, lParam);
}
inline BOOL SetDlgItemText(HWND hDlg, int nIdDlgItem, LPCWSTR pszText)
{
    return SetDlgItemTextW(hDlg, nIdDlgItem, pszText);
}
inline UINT GetDlgItemText(HWND hDlg, int nIdDlgItem, LPWSTR pszText, int nMaxCount)
{
    return GetDlgItemTextW(hDlg, nIdDlgItem, pszText, nMaxCount);
}
inline LRESULT SendDlgItemMessage(HWND hDlg, int nIdDlgItem, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendDlgItemMessageW(hDlg, nIdDlgItem, nMessage, wParam, lParam);
}
