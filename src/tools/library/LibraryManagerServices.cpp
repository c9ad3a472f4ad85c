#include "tools/library/LibraryManagerServices.h"

#include "app/startup/AppCommandLineActions.h"
#include "app/startup/IncompleteShutdown.h"
#include "system/log/LogScope.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerDlg.h"

namespace {

// A library server is listed and kept, but its address is no folder that a load can open.
bool IsLoadableFolder(const CWString& strLocation)
{
    if (!IsLibraryServerLocation(strLocation))
        return strLocation.IsNotEmpty();
    LogLine(eLogDatabase, u"CLibraryManagerDlg", u"Library server %s: not reachable in this build", strLocation);
    return false;
}

} // namespace

void InstallLibraryManager()
{
    SLibraryManagerServices services;
    services.fnGetCurrentLibrary = [](CWString& strName, CWString& strFolder) {
        CLibraryManagerDlg manager;
        const CWString strCurrent = manager.GetCurrentFolder();
        if (!IsLoadableFolder(strCurrent))
            return;
        strFolder = strCurrent;
        strName = manager.GetLibraryName(strCurrent, true);
    };
    services.fnFindLibrary = [](const CWString& strName) {
        const CWString strLocation = CLibraryManagerDlg().GetLibraryLocation(strName);
        return IsLoadableFolder(strLocation) ? strLocation : CWString();
    };
    InstallLibraryManagerServices(std::move(services));
    InstallResetDefaultLibraryAction([] { (void)SelectLibraryByName(kDefaultLibraryName); });
}
