/*
 * Keeps a tray icon in step with server mode and answers clicks on it with a popup menu. Switching
 * the mode on creates the icon window and gives it a plain callback plus the helper's own pointer;
 * a click returns through that callback to the helper, which builds a fresh menu of one section
 * and tracks it at the cursor. The section's handler then runs the chosen command. The helper
 * itself is created through the factory registered with the tools core at start-up.
 */
#include "ui/main/commands/ServerMode.h"

#include <new>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/MainFrame.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/TrayIconWnd.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/views/ViewTab.h"

namespace {

// The server tray section: its close item also ends a program that shows no window.
class CServerTrayMenuSection final : public VXCommandHandler {
public:
    // Each item carries a command code that Execute later looks up to tell the two apart. Without
    // a popup level the separator is skipped.
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override
    {
        HVCommand show;
        show.code = HVC_SET_UI_MODE;
        show.param = kUIModeStandard;
        (void)menu.AddCommand(pPopup, nullptr, Translate(u"Show ") + GetProductDisplayName(), show);
        if (pPopup)
            pPopup->AddSeparator();
        HVCommand close;
        close.code = HVC_SERVER_MODE;
        close.param = 0;
        (void)menu.AddCommand(pPopup, nullptr, Translate(u"Close Quillon"), close);
        return 1;
    }
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override
    {
        // The last value on the chosen path is the key for the command; an empty path gives a null
        // command, and neither special case applies.
        const int nLevels = chosen.m_anValues.GetCount();
        const HVCommand* pCommand = nLevels > 0 ? menu.FindCommand(chosen.m_anValues[nLevels - 1]) : nullptr;
        const bool bClose = pCommand && pCommand->code == HVC_SERVER_MODE;
        // A program that started in the tray shows no view yet: the start view comes first.
        if (pCommand && pCommand->code == HVC_SET_UI_MODE) {
            const CHVViewTab* pTab = GetActiveViewTab();
            if (!pTab || !pTab->GetCurrentViewWindow())
                GetUIModeWindows().ShowStartView();
        }
        // The mode is read after the command has run, so the close below depends on the mode the
        // command left behind.
        const int nResult = ExecuteItem(chosen, menu);
        CHVUICore* pUICore = GetUICore();
        if (bClose && pUICore && pUICore->GetMode() == kUIModeHidden) {
            // Posted rather than sent, so this handler returns without waiting for the frame to
            // close.
            if (CMainFrame* pFrame = GetMainFrame())
                (void)PostMessageW(pFrame->GetSafeHwnd(), WM_CLOSE, 0, 0);
        }
        return nResult;
    }
};

void ServerTrayCallback(int nKind, int /*nReserved*/, void* pUserData)
{
    static_cast<CServerModeTrayHelper*>(pUserData)->OnServerTrayClick(nKind);
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CTrayIconWnd, and unique_ptr needs the complete type to delete it.
CServerModeTrayHelper::CServerModeTrayHelper() = default;

CServerModeTrayHelper::~CServerModeTrayHelper() = default;

void CServerModeTrayHelper::SetServerMode(bool bOn)
{
    // Asking for the current state again does nothing, so a second "on" keeps the existing icon
    // window.
    if (bOn == IsEnabled())
        return;
    CServerModeHelper::SetServerMode(bOn);
    if (!bOn) {
        m_spTrayIcon.reset();
        LogLine(eLogGeneral, u"CServerModeHelper", u"Server mode off");
        return;
    }
    m_spTrayIcon = std::make_unique<CTrayIconWnd>();
    const CWString strIcon = FindDataFile(u"Server.ico");
    HICON hIcon = strIcon.IsEmpty() ? nullptr
                                    : static_cast<HICON>(LoadImageW(nullptr, strIcon.GetString(), IMAGE_ICON, 16, 16,
                                                                    LR_LOADFROMFILE));
    if (m_spTrayIcon->AddIcon(CWString(), hIcon)) {
        m_spTrayIcon->SetTip(kServerModeTip);
        m_spTrayIcon->SetClickCallback(ServerTrayCallback, this);
    }
    // Loaded without LR_SHARED, the icon belongs to this function and is destroyed whether or not
    // it was added.
    if (hIcon)
        DestroyIcon(hIcon);
    LogLine(eLogGeneral, u"CServerModeHelper", u"Server mode on (tray icon %s)",
            CWString(m_spTrayIcon->IsAdded() ? u"shown" : u"unavailable"));
}

void CServerModeTrayHelper::FillServerMenu(CHVMenu& menu)
{
    (void)menu.AddSection(CWString(), std::make_unique<CServerTrayMenuSection>());
}

void CServerModeTrayHelper::OnServerTrayClick(int nKind)
{
    if (nKind != eTrayClickLeft && nKind != eTrayClickRight)
        return;
    CHVMenu menu(1, 0, VXWndRef::FromHwnd(m_spTrayIcon ? m_spTrayIcon->GetHwnd() : nullptr));
    FillServerMenu(menu);
    POINT pt{};
    (void)GetCursorPos(&pt);
    (void)menu.TrackAtPoint(1, pt.x, pt.y);
}

void InstallServerModeHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::ServerModeHelper, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        // On lack of memory the creator returns null instead of throwing into the tools core.
        return new (std::nothrow) CServerModeTrayHelper;
    });
}
