#include "tools/library/LibraryManagerServices.h"

#include "app/startup/AppCommandLineActions.h"
#include "app/startup/IncompleteShutdown.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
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

// Makes the named library the current one and loads it in place of the one in use; when it
// fails to load, the library before comes back. False when the library in use stays.
bool LoadNamedLibrary(const CWString& strName, bool bReadOnly)
{
    CLogScope scope(eLogGeneral, u"LoadNamedLibrary");
    CLibraryManagerDlg manager;
    const CWString strBefore = manager.GetCurrentFolder();
    const CWString strBeforeName = manager.GetLibraryName(strBefore, false);
    const CWString strLocation = manager.GetLibraryLocation(strName);
    // An unusable location is reported by the manager, and the library in use stays.
    if (strLocation.IsEmpty() || manager.SelectLibrary(strName, true) != strLocation)
        return false;
    const int nResult = LoadDefaultLibrary(bReadOnly, -1);
    scope.Log(u"Library %s at %s: result %d", strName, strLocation, nResult);
    if (nResult == kLibraryKept) {
        (void)manager.SelectLibrary(strBeforeName, true);
        return false;
    }
    const bool bLoaded = nResult == eLibraryLoaded;
    if (!bLoaded && strBeforeName.IsNotEmpty() && strBeforeName != strName) {
        (void)manager.SelectLibrary(strBeforeName, true);
        (void)LoadDefaultLibrary(false, -1);
    }
    // At once: the open views' lists still point at the records of the library before.
    (void)SendHVCommandArgs(HVC_RELOAD_UI);
    return bLoaded;
}

SLibraryLoadCommands MakeLibraryLoadCommands()
{
    SLibraryLoadCommands commands;
    commands.fnGetListedName = [](int nIndex) { return CLibraryList().GetName(nIndex); };
    commands.fnLoadListed = [](int nIndex, bool bReadOnly) {
        const CLibraryList list;
        if (nIndex < 0 || nIndex >= list.GetCount())
            return false;
        if (list.IsServerSearch(nIndex)) {
            LogLine(eLogGeneral, u"LoadNamedLibrary", u"The server search is no library to load");
            return false;
        }
        return LoadNamedLibrary(list.GetName(nIndex), bReadOnly);
    };
    commands.fnLoadChosenFolder = [](HWND hOwner) {
        CLibraryManagerDlg manager;
        const CWString strFolder = BrowseForFolder(hOwner, Translate(u"Library Directory"), manager.GetCurrentFolder());
        if (strFolder.IsEmpty())
            return false;
        return LoadNamedLibrary(manager.GetLibraryName(strFolder, true), false);
    };
    return commands;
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
    SetLibraryLoadCommands(MakeLibraryLoadCommands());
    InstallResetDefaultLibraryAction([] { (void)SelectLibraryByName(kDefaultLibraryName); });
    SetClearLibraryDialog([](HWND hOwner, bool& bRevertFields) {
        CConfirmClearLibraryDlg dialog(CWnd::FromHandle(hOwner));
        if (dialog.DoModal() != IDOK)
            return false;
        bRevertFields = dialog.m_nRevertFields != 0;
        return true;
    });
}
