#pragma once
// What the dialog manager's files share: the state every dialog window keeps, and focus
// changes that keep the default push button in step.
// Thread: the dialog's window thread.

#include "platform/dialogs/Dialog.h"

// A dialog's own state, behind the extra bytes after DWLP_USER.
struct SDialogState {
    HFONT m_hFont = nullptr;
    bool m_bOwnFont = false;
    int m_cxBase = 0; // average character width of the dialog font
    int m_cyBase = 0; // its height
    int m_nDefId = 0; // the default push button's id; 0: none
    HWND m_hFocusSave = nullptr;
    bool m_bModal = false;
    bool m_bEnded = false;
    INT_PTR m_nResult = 0;
};

inline constexpr int kDialogStateOffset = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));

// The state of a dialog window; null for other windows.
SDialogState* GetDialogState(HWND hDlg);

// Moves the focus to hCtl as keyboard navigation does: an edit's text is selected and the
// default push button follows the focus.
void DialogSetFocus(HWND hDlg, HWND hCtl);
// The control's WM_GETDLGCODE answer (pMsg may be null).
LRESULT GetControlDlgCode(HWND hCtl, MSG* pMsg = nullptr);
// Presses the button of nId as Enter or Escape would: WM_COMMAND (nId, BN_CLICKED) to the
// dialog, unless that button is disabled.
void PressDialogButton(HWND hDlg, int nId);
