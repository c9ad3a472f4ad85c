#include "ui/main/actionwindow/ActionWindowsInstall.h"

#include "system/log/LogScope.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/FileListPage.h"
#include "ui/main/actionwindow/NavigationPage.h"
#include "ui/main/uicore/HVMainUIHelper.h"

void InstallActionWindows()
{
    RegisterNavigationPages();
    RegisterFileListPages();
    SetActionWindowsMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spActions = MakeVXWnd<CActionWindows>(refParent);
        if (!spActions->Create())
            return nullptr;
        LogLine(eLogGeneral, u"InstallActionWindows", u"Action window shows '%s'",
                spActions->GetExpandedPane() ? spActions->GetExpandedPane()->GetName() : CWString(u"nothing"));
        return spActions;
    });
}
