/*
 * Puts the import dialogs behind three hooks of the import services. InstallImportFolderChoice
 * fills the hooks. Each then runs a modal dialog over the main window, and the two that ask for
 * settings copy them out only after OK.
 */
#include "tools/import/ImportFolderChoice.h"

#include <utility>

#include "app/frame/MainFrame.h"
#include "platform/afx/Wnd.h"
#include "system/log/LogScope.h"
#include "tools/import/ImportFolderDlg.h"
#include "tools/import/ImportServices.h"
#include "tools/import/ImportSettings.h"

namespace {

CWnd* MainFrameWnd()
{
    const CMainFrame* pFrame = GetMainFrame();
    return pFrame ? CWnd::FromHandle(pFrame->GetSafeHwnd()) : nullptr;
}

bool AskForImportFolder(CImportFolderSettings& entry)
{
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderImport, nullptr, MainFrameWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    LogLine(eLogImport, u"CSynchronizeDatabase::ImportFolder", u"Importing %s",
            dialog.GetSettings().GetString(kImportFolder));
    entry = dialog.GetSettings();
    return true;
}

bool EditWatchFolder(const CImportFolderSettings* pEntry, CImportFolderSettings& result)
{
    // A null pEntry makes the dialog start from the last saved Default Folder; result is written
    // only after OK.
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderWatchList, pEntry, MainFrameWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    result = dialog.GetSettings();
    return true;
}

void ShowImportSummary(const CWString& strSummary, const CWString& strDetails)
{
    CImportSummaryDlg dialog(strSummary, strDetails, MainFrameWnd());
    (void)dialog.DoModal();
}

} // namespace

void InstallImportFolderChoice()
{
    // Starts from the current services, so hooks set elsewhere are kept.
    SImportServices services = GetImportServices();
    services.fnAskForFolder = AskForImportFolder;
    services.fnEditWatchFolder = EditWatchFolder;
    services.fnShowSummary = ShowImportSummary;
    SetImportServices(std::move(services));
}
