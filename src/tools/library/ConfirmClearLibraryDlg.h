#pragma once
// CConfirmClearLibraryDlg ("Confirm Clear Library"): the question before the library is
// cleared, with the choice to put the library's fields back to their defaults. Cancel is the
// default button.
// Thread: the UI thread.

#include "platform/afx/Dialog.h"

inline constexpr UINT kConfirmClearLibraryDlgId = 722;
inline constexpr int kConfirmClearLibraryRevertId = 2064;

class CConfirmClearLibraryDlg : public CDialog {
public:
    explicit CConfirmClearLibraryDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The check box: 1 to revert the fields to their defaults.
    int m_nRevertFields = 0;
};
