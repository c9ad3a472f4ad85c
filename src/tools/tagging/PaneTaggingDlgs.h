#pragma once
// The category panes' tagging dialogs: CTaggingModeInstructionsDlg ("Pane Tagging
// Instructions") explains pane tagging and offers to switch it on; CZNSearchNewValueDlg ("New
// Value") asks for a new value of a pane's field, offering the field's values (at most
// 100,000) and accepting any typed text, an empty one too.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kTaggingModeInstructionsDlgId = 658;
inline constexpr UINT kSearchNewValueDlgId = 651;
inline constexpr int kSearchNewValueComboId = 1657;
inline constexpr int kSearchNewValueLimit = 100000;

class CTaggingModeInstructionsDlg : public CDialog {
public:
    explicit CTaggingModeInstructionsDlg(CWnd* pParentWnd = nullptr);
    BOOL OnInitDialog() override;
};

class CZNSearchNewValueDlg : public CDialog {
public:
    // pField may be null: no values are offered.
    CZNSearchNewValueDlg(HVDB* pDatabase, const CWString& strField, CWnd* pParentWnd = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    const CWString& GetResult() const { return m_strResult; }
    int GetOfferedCount() const { return m_nOffered; }

private:
    HVDB* m_pDatabase;
    CWString m_strField;
    CWString m_strResult;
    int m_nOffered = 0;
};

// Start-up: the category panes show these dialogs.
void InstallPaneTaggingDialogs();
