#pragma once
// CDebugLoggingDlg: Help > "Debug Logging...": the debug log's categories, its file and debug
// output, a fresh log file, and a look at the current and the previous log. OK saves the three
// settings; resetting acts at once. Mailing hands both logs, as plain attachments that never
// become library records, and the system report to the e-mail job (InstallDebugLogging).
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kDebugLoggingDlgId = 696;
inline constexpr int kLoggingFileCheck = 1745;
inline constexpr int kLoggingResetLink = 1936;
inline constexpr int kLoggingViewCurrent = 1935;
inline constexpr int kLoggingMailLink = 1939;
inline constexpr int kLoggingViewPrevious = 1940;
inline constexpr int kLoggingDebugStringsCheck = 1933;
inline constexpr int kLoggingViewerLink = 1934;
inline constexpr int kLoggingCategoryList = 1937;
// Bigger log files are opened only after a question.
inline constexpr int64_t kLargeLogFileBytes = 10 * 1024 * 1024;

class CHyperLink;

class CDebugLoggingDlg : public CDialog {
public:
    CDebugLoggingDlg();
    ~CDebugLoggingDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The rows' order is the bits' order; each row's check.
    int GetCategoryCount() const;
    bool IsCategoryChecked(int nRow) const;
    void SetCategoryChecked(int nRow, bool bChecked);
    void OnResetLog();

private:
    std::unique_ptr<CHyperLink> m_aspLinks[5];
};

// Opens the current (0) or previous (1) log with the desktop's viewer: an empty or missing file
// is reported, a large one asked about first. False when nothing was opened.
bool ViewLogFile(int nWhich);

// The e-mail job that mails the two log files with the text; empty: none in this program.
using FMailLogFiles =
    std::function<bool(const CWString& strCurrentLog, const CWString& strPreviousLog, const CWString& strText)>;
void SetLogFileMailer(FMailLogFiles fnMailer);

void InstallDebugLogging();
