#include "tools/library/LibraryManagerServices.h"

#include "app/core/HVCore.h"
#include "app/startup/AppCommandLineActions.h"
#include "app/startup/IncompleteShutdown.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "tools/library/ConfirmClearLibraryDlg.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerDlg.h"
#include "ui/main/commands/FileCommandHelper.h"
#include "ui/main/commands/FileCommandServices.h"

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
    // The library before becomes the current one again (a folder no entry names by its place).
    auto restoreCurrent = [&] {
        if (strBeforeName.IsNotEmpty())
            (void)manager.SelectLibrary(strBeforeName, true);
        else
            (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, StoredLibraryLocation(strBefore));
    };
    const int nResult = LoadDefaultLibrary(bReadOnly, -1);
    scope.Log(u"Library %s at %s: result %d", strName, strLocation, nResult);
    if (nResult == kLibraryKept) {
        restoreCurrent();
        return false;
    }
    const bool bLoaded = nResult == eLibraryLoaded;
    if (!bLoaded && strBeforeName != strName) {
        restoreCurrent();
        (void)LoadDefaultLibrary(false, -1);
    }
    // At once: the open views' lists still point at the records of the library before.
    (void)SendHVCommandArgs(HVC_RELOAD_UI);
    NotifyLibraryFilesChanged();
    return bLoaded;
}

// The search for library servers loads the server it finds for this run only: the library kept
// as current stays the one the next start opens, and comes back when none is found.
bool LoadFoundServerLibrary(const CWString& strName, bool bReadOnly)
{
    CHVDBCore* pDBCore = GetDBCore();
    if (!pDBCore || !StopToolsForLibrarySwitch())
        return false;
    const bool bLoaded = pDBCore->LoadLibrary(strName, kLibraryServerSearchLocation, bReadOnly, -1) == eLibraryLoaded;
    LogLine(eLogGeneral, u"LoadNamedLibrary", u"Library server search: loaded %d", bLoaded ? 1 : 0);
    if (!bLoaded)
        (void)LoadDefaultLibrary(false, -1);
    (void)SendHVCommandArgs(HVC_RELOAD_UI);
    NotifyLibraryFilesChanged();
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
        if (list.IsServerSearch(nIndex))
            return LoadFoundServerLibrary(list.GetName(nIndex), bReadOnly);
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
