#include "ui/main/handlers/SkinManagerInstall.h"

#include "platform/afx/Wnd.h"
#include "system/commands/HVCommand.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/skins/manager/SkinManagerDlg.h"

// The skin manager opens over the main window.
void InstallSkinManager()
{
    SetHandlerToolOpener(EHandlerTool::SkinManager, [](const std::vector<SHandlerFile>&) {
        CSkinManagerDlg dialog(CWnd::FromHandle(GetCommandFrameWindow()));
        (void)dialog.DoModal();
        return true;
    });
}
