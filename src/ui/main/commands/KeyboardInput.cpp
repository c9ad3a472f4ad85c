#include "ui/main/commands/KeyboardInput.h"

#include "app/application/PlayerApp.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/startup/Shutdown.h"
#include "platform/window/Window.h"
#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/main/commands/HotKeyHelper.h"
#include "ui/main/commands/ResourceHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

CHVResourceHelper* g_pResourceHelper = nullptr;

// The main window's menu bar: the live toolbar of kind "Top".
VXToolbarWnd* FindMenuBar()
{
    for (VXToolbarWnd* pToolbar : g_Toolbars) {
        if (pToolbar->GetKind() == BarKindTop && pToolbar->GetHwnd() && IsWindow(pToolbar->GetHwnd()))
            return pToolbar;
    }
    return nullptr;
}

class CKeyboardPumpServices final : public IAppPumpServices {
public:
    bool IsShuttingDown() override { return CHVShutdownHelper::IsShuttingDown(); }
    bool FilterDisplayMessage(MSG* pMsg) override
    {
        return g_pResourceHelper && g_pResourceHelper->GetInputHook().Translate(*pMsg);
    }
    bool TranslateShortcut(MSG* pMsg) override
    {
        return g_pResourceHelper && g_pResourceHelper->TranslateKey(*pMsg, false);
    }
    // Alt alone works the menu bar once the main window shows it.
    bool HasMainUiWindow() override { return FindMenuBar() != nullptr; }
    void ShowMenuBarKeyboardCues() override
    {
        if (VXToolbarWnd* pMenuBar = FindMenuBar())
            pMenuBar->ShowMnemonics(true);
    }
    void ToggleMenuBarKeyboardActivation() override
    {
        if (VXToolbarWnd* pMenuBar = FindMenuBar())
            pMenuBar->ToggleKeyboardMode();
    }
    bool HandleAppCommand(LPARAM lParam) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CHotKeyHelper* pHelper = pTools ? pTools->GetHotKeyHelper() : nullptr;
        return pHelper && pHelper->AreAppCommandsOn() && pHelper->ProcessAppCommand(lParam);
    }
    // The full-screen modes show the player bar and the cursor again at once.
    void ReportMouseActivity(bool bUserAction) override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        if (CHVMainUIHelper* pHelper = pMainUI ? pMainUI->GetHelper() : nullptr)
            pHelper->OnFullScreenTimer(bUserAction);
    }
};

} // namespace

void InstallKeyboardInput(CHVPlayerApp& app)
{
    // Lives to the process's end: the loader unregisters its hot keys at shutdown.
    static auto* s_pHelper = new CHVResourceHelper;
    static CKeyboardPumpServices s_pumpServices;
    g_pResourceHelper = s_pHelper;
    SetKeyboardShortcuts(s_pHelper);
    InstallHotKeyHelper();
    app.SetServices(&s_pumpServices);
}

CHVResourceHelper* GetResourceHelper()
{
    return g_pResourceHelper;
}
