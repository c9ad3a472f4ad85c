/*
 * Registers the skin manager twice: the tools core learns how to make the dialog, and the handlers
 * get an opener that fetches it from there and has it shown.
 */
#include "ui/main/handlers/SkinManagerInstall.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/afx/Wnd.h"
#include "system/commands/HVCommand.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/skins/manager/SkinManagerDlg.h"

// The skin manager is one modeless window over the main window; asked again, it comes forward.
void InstallSkinManager()
{
    CHVToolsCore::SetToolCreator(EHVTool::SkinManager,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CSkinManagerDlg(); });
    SetHandlerToolOpener(EHandlerTool::SkinManager, [](const std::vector<SHandlerFile>&) {
        // Without a tools core pDialog stays null and the opener answers false. The cast holds
        // because the creator above makes a CSkinManagerDlg. fnCreate dereferences pDialog, so it
        // is passed on only behind the null test.
        CHVToolsCore* pTools = GetToolsCore();
        auto* pDialog = pTools ? static_cast<CSkinManagerDlg*>(pTools->GetSkinManager(true)) : nullptr;
        const auto fnCreate = [pDialog] {
            const HWND hMain = GetCommandFrameWindow();
            return pDialog->CreateModeless(hMain ? CWnd::FromHandle(hMain) : nullptr);
        };
        return pDialog && pTools->ShowModelessTool(EHVTool::SkinManager, pDialog, fnCreate, u"CSkinManagerDlg",
                                                   u"The Skin Manager could not be made");
    });
}
