#pragma once
// CTextEditorDlg: a long text in a multi-line edit box. In view mode the text is read-only,
// goes to the clipboard as the dialog opens and a note says so; in edit mode "Save" keeps the
// edited text. A text the clipboard refuses (over 2 MB) is shown all the same, and the note
// says it was not copied.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kTextEditorDlgId = 7023;
inline constexpr int kTextEditorEdit = 1340;
inline constexpr int kTextEditorCopy = 1676;
inline constexpr int kTextEditorNote = 1798;
inline constexpr int kTextEditorView = 1;
inline constexpr int kTextEditorEditMode = 0;

class CTextEditorDlg : public CDialog {
public:
    CTextEditorDlg();

    void SetContent(const CWString& strText, const CWString& strTitle, int nMode);
    const CWString& GetText() const { return m_strText; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Puts the edit box's text on the clipboard; false when it was refused.
    bool OnCopyToClipboard();

private:
    CWString m_strText;
    CWString m_strTitle;
    int m_nMode = kTextEditorEditMode;
};

// The main menu's system information command knows the viewer by this name.
using CTextViewerDlg = CTextEditorDlg;

// Help > "System Information...": the system report with the tools core's ripping and burning
// settings below it, in the text viewer under "System Info".
void ShowSystemInformation();
void InstallSystemInformation();
