/*
 * Shows and saves the debug log's settings, and opens, resets or mails its files. OnInitDialog
 * fills a check list with one row per named category bit and keeps the bit in the row's item data;
 * OnOK collects the checked rows' bits into one mask and saves it with the two check boxes. The
 * links act at once through OnCommand, whether or not the dialog is later confirmed. Mailing goes
 * through one process-wide function object, which InstallDebugLogging fills if it is still empty.
 */
#include "dialogs/sysinfo/DebugLoggingDlg.h"

#include <sys/stat.h>

#include <utility>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "dialogs/sysinfo/SystemReport.h"
#include "platform/controls/ListView.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/transfer/EmailJob.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

// OnInitDialog addresses the links by their index here: 0 reset, 1 and 3 view, 2 mail, 4 viewer. A
// new order needs the same change there, and the count must stay within m_aspLinks' five.
constexpr int kLinkIds[] = {kLoggingResetLink, kLoggingViewCurrent, kLoggingMailLink, kLoggingViewPrevious,
                            kLoggingViewerLink};
constexpr char16_t kDebugViewerAddress[] = u"https://www.freedesktop.org/software/systemd/man/journalctl.html";
constexpr int kListMargin = 20;

FMailLogFiles& LogFileMailer()
{
    // A function-local static is built on the first call, so a mailer can be set during start-up
    // without depending on the order of static objects.
    static FMailLogFiles s_fnMailer;
    return s_fnMailer;
}

UINT CheckState(bool bChecked)
{
    // A list view keeps the check as a one-based state image, 1 for clear and 2 for checked, in
    // bits 12 to 15: the results are 0x1000 and 0x2000.
    return INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1);
}

} // namespace

void SetLogFileMailer(FMailLogFiles fnMailer)
{
    LogFileMailer() = std::move(fnMailer);
}

bool ViewLogFile(int nWhich)
{
    // A value other than 0 means the previous log. A missing file and an empty one get the same
    // message below.
    const CWString strPath = nWhich == 0 ? GetLogFilePath() : GetPreviousLogFilePath();
    struct stat info {};
    if (stat(strPath.ToUtf8().c_str(), &info) != 0 || info.st_size == 0) {
        ShowMessageBox(Translate(u"The log file is currently empty."), Translate(u"Information"));
        return false;
    }
    // Exactly 10 MiB (10485760 bytes) still opens without the question; one byte more asks.
    if (info.st_size > kLargeLogFileBytes &&
        AskMessageBox(Translate(u"The current log file is large, and could take a while to open.\r\n\r\n") +
                          Translate(u"Are you sure you want to continue?"),
                      Translate(u"Confirm View Large Log"), MB_YESNO, IDYES) != IDYES)
        return false;
    return OpenLinkTarget(strPath);
}

CDebugLoggingDlg::CDebugLoggingDlg() : CDialog(kDebugLoggingDlgId)
{
}

CDebugLoggingDlg::~CDebugLoggingDlg() = default;

BOOL CDebugLoggingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kLoggingFileCheck, kLoggingDebugStringsCheck, IDOK, IDCANCEL});
    CDebugLog& log = CDebugLog::Instance();

    CWnd* pList = GetDlgItem(kLoggingCategoryList);
    (void)pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES,
                             LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    RECT rcList{};
    pList->GetClientRect(&rcList);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = rcList.right - rcList.left - kListMargin;
    (void)pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    const DWORD nMask = log.GetMask();
    int nRow = 0;
    // Row n holds bit 1 << n, so row 3 is 0x8. The first unnamed bit ends the list, and a name
    // after such a gap would not appear; the test for 0 ends it once the bit is shifted out past
    // bit 31.
    for (DWORD nBit = 1; nBit != 0 && GetLogCategoryName(nBit) != CWString(u"Unknown"); nBit <<= 1, ++nRow) {
        CWString strName = GetLogCategoryName(nBit);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = nRow;
        // The item only points at strName's buffer, so the string has to live until the insert
        // message returns.
        item.pszText = const_cast<LPWSTR>(strName.GetString());
        item.lParam = static_cast<LPARAM>(nBit);
        (void)pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetCategoryChecked(nRow, (nMask & nBit) != 0);
    }
    GetDlgItem(kLoggingDebugStringsCheck)
        ->SendMessage(BM_SETCHECK, log.GetDebugStrings() ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kLoggingFileCheck)->SendMessage(BM_SETCHECK, log.GetFile() ? BST_CHECKED : BST_UNCHECKED);

    for (size_t i = 0; i < std::size(kLinkIds); ++i) {
        m_aspLinks[i] = std::make_unique<CHyperLink>();
        (void)m_aspLinks[i]->SubclassDlgItem(static_cast<UINT>(kLinkIds[i]), this);
        m_aspLinks[i]->SetPostCommand(kLinkIds[i] != kLoggingViewerLink);
    }
    m_aspLinks[4]->SetLinkText(Translate(u"Debug viewer utility required (click to download)"));
    m_aspLinks[4]->SetTarget(kDebugViewerAddress);
    m_aspLinks[0]->SetLinkText(Translate(u"Click to reset log file"));
    for (const int nView : {1, 3})
        m_aspLinks[nView]->SetLinkText(Translate(u"View"));
    // The mail link keeps the wording it has in the dialog, translated, while the others are given
    // theirs here.
    m_aspLinks[2]->SetLinkText(Translate(m_aspLinks[2]->GetWindowText()));
    return TRUE;
}

int CDebugLoggingDlg::GetCategoryCount() const
{
    return static_cast<int>(GetDlgItem(kLoggingCategoryList)->SendMessage(LVM_GETITEMCOUNT));
}

bool CDebugLoggingDlg::IsCategoryChecked(int nRow) const
{
    const LRESULT nState =
        GetDlgItem(kLoggingCategoryList)->SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nRow), LVIS_STATEIMAGEMASK);
    return (static_cast<UINT>(nState) & LVIS_STATEIMAGEMASK) == CheckState(true);
}

void CDebugLoggingDlg::SetCategoryChecked(int nRow, bool bChecked)
{
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = CheckState(bChecked);
    (void)GetDlgItem(kLoggingCategoryList)
        ->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
}

void CDebugLoggingDlg::OnOK()
{
    // The mask starts at 0, so a bit without a row is saved as clear. With rows 0 and 2 checked it
    // becomes 0x1 | 0x4 = 0x5.
    DWORD nMask = 0;
    CWnd* pList = GetDlgItem(kLoggingCategoryList);
    for (int nRow = 0; nRow < GetCategoryCount(); ++nRow) {
        if (!IsCategoryChecked(nRow))
            continue;
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = nRow;
        (void)pList->SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        nMask |= static_cast<DWORD>(item.lParam);
    }
    const auto IsChecked = [this](int nId) { return GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED; };
    // The check boxes are read before CDialog::OnOK ends the dialog.
    CDebugLog::Instance().SaveSettings(nMask, IsChecked(kLoggingDebugStringsCheck), IsChecked(kLoggingFileCheck));
    CDialog::OnOK();
}

void CDebugLoggingDlg::OnResetLog()
{
    (void)CDebugLog::Instance().RotateFiles();
    // Printed after the rotation, so that the line goes to the log that follows it.
    CDebugLog::Instance().Print(eLogGeneral, u"Log Reset", CWString(u"Logging reset"));
    ShowMessageBox(Translate(u"The log file has been reset."), Translate(u"Information"));
}

BOOL CDebugLoggingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kLoggingResetLink:
        OnResetLog();
        return TRUE;
    case kLoggingViewCurrent:
        (void)ViewLogFile(0);
        return TRUE;
    case kLoggingViewPrevious:
        (void)ViewLogFile(1);
        return TRUE;
    case kLoggingMailLink: {
        // Without a mailer the click is only logged, and the report, which takes about 100 ms to
        // build, is not started.
        if (!LogFileMailer()) {
            LogLine(eLogGeneral, u"CDebugLoggingDlg", u"Not available: e-mail of the log files");
            return TRUE;
        }
        CWString strReport;
        CSystemInfo info;
        (void)info.BuildReport(strReport);
        if (CHVToolsCore* pTools = GetToolsCore())
            pTools->GetSystemInfoReport(strReport);
        (void)LogFileMailer()(GetLogFilePath(), GetPreviousLogFilePath(),
                              Translate(u"Your files are attached and ready to send with this message.\n\n") +
                                  Translate(u"System Information:\n\n") + strReport);
        return TRUE;
    }
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

// A mailer set earlier is kept, and a later call of SetLogFileMailer replaces the default one set
// here.
void InstallDebugLogging()
{
    SetHandlerToolOpener(EHandlerTool::DebugLogging, [](const std::vector<SHandlerFile>&) {
        CDebugLoggingDlg dialog;
        (void)dialog.DoModal();
        return true;
    });
    // The logs go as plain attachments: they never become records of the library.
    if (!LogFileMailer())
        SetLogFileMailer([](const CWString& strCurrentLog, const CWString& strPreviousLog, const CWString& strText) {
            CEmailJob::LaunchWithFiles({strCurrentLog, strPreviousLog}, strText, CWString());
            return true;
        });
}
