#pragma once
// CDownloadFailedDlg: "Download Failed", told when a store download did not complete: the
// item's name, its artist and the error code, with one centred OK button. The factory makes it
// for the store clients (InstallDownloadFailedDialog, start-up); the error code passes through
// the product flavour's mapping first.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kDownloadFailedDlgId = 7087;

class CDownloadFailedDlg : public CDialog {
public:
    CDownloadFailedDlg(int nErrorCode, const CWString& strName, const CWString& strArtist, CWnd* pParent = nullptr);
    ~CDownloadFailedDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int GetErrorCode() const { return m_nErrorCode; }
    // The texts the dialog shows: the error line and the message.
    CWString GetErrorText() const;
    static CWString GetMessageText();

private:
    int m_nErrorCode;
    CWString m_strName;
    CWString m_strArtist;
    int m_nResult = IDOK;
    HFONT m_hTitleFont = nullptr;
};

void InstallDownloadFailedDialog();
// Any thread: the dialog for a download that failed, shown once on the UI thread when it is
// free; nothing once the program has begun to end.
void ReportDownloadFailure(int nErrorCode, const CWString& strName, const CWString& strArtist);
