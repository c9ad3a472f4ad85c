#include "tools/library/LibraryManagerServices.h"

#include "app/startup/AppCommandLineActions.h"
#include "app/startup/IncompleteShutdown.h"
#include "system/log/LogScope.h"
#include "tools/library/ConfirmClearLibraryDlg.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerDlg.h"
#include "ui/main/commands/FileCommandHelper.h"

namespace {

// A folder, or a library server's address ("d01o://host:port"), which the library's load
// connects to and copies from.
bool IsLoadableLocation(const CWString& strLocation)
{
    return strLocation.IsNotEmpty();
}

} // namespace

void InstallLibraryManager()
{
    SLibraryManagerServices services;
    services.fnGetCurrentLibrary = [](CWString& strName, CWString& strFolder) {
        CLibraryManagerDlg manager;
        const CWString strCurrent = manager.GetCurrentFolder();
        if (!IsLoadableLocation(strCurrent))
            return;
        strFolder = strCurrent;
        strName = manager.GetLibraryName(strCurrent, true);
    };
    services.fnFindLibrary = [](const CWString& strName) {
        const CWString strLocation = CLibraryManagerDlg().GetLibraryLocation(strName);
        return IsLoadableLocation(strLocation) ? strLocation : CWString();
    };
    InstallLibraryManagerServices(std::move(services));
    InstallResetDefaultLibraryAction([] { (void)SelectLibraryByName(kDefaultLibraryName); });
    SetClearLibraryDialog([](HWND hOwner, bool& bRevertFields) {
        CConfirmClearLibraryDlg dialog(CWnd::FromHandle(hOwner));
        if (dialog.DoModal() != IDOK)
            return false;
        bRevertFields = dialog.m_nRevertFields != 0;
        return true;
    });
}
