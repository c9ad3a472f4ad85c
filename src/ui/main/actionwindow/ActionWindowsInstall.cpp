/*
 * Connects the action window to the main UI window through registered callbacks.
 * InstallActionWindows registers the page makers first, then the maker that builds the window when
 * it is called, then the hooks for the display page and for a refresh. The hooks keep no pointer
 * to the window: each asks GetActionWindows() when it runs, and does nothing or answers null while
 * there is none.
 */
#include "ui/main/actionwindow/ActionWindowsInstall.h"

#include <utility>

#include "system/log/LogScope.h"
#include "ui/main/actionwindow/ActionWindowPageDisplay.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/FileListPage.h"
#include "ui/main/actionwindow/NavigationPage.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

void InstallActionWindowHooks()
{
    SMainUIActionWindowHooks hooks;
    hooks.fnFindDisplayPage = []() -> HWND {
        const CActionWindows* pActions = GetActionWindows();
        const CActionWindowPane* pPane = pActions ? pActions->FindPane(kDisplayPageName) : nullptr;
        const CActionWindowPageBase* pPage = pPane ? pPane->GetPageWindow() : nullptr;
        return pPage ? pPage->GetHwnd() : nullptr;
    };
    hooks.fnShowDisplayPage = [] {
        CActionWindows* pActions = GetActionWindows();
        if (!pActions)
            return;
        // The user's own page stays in front; only the navigation page gives way.
        const CActionWindowPane* pExpanded = pActions->GetExpandedPane();
        // True with nothing expanded or with "Navigation" in front; the page is then expanded and
        // brought into view. With "Playlist" expanded, say, it is false and the page is requested
        // without either.
        const bool bSwitch = !pExpanded || pExpanded->GetName() == u"Navigation";
        (void)pActions->ShowPage(kDisplayPageName, CWString(), false, bSwitch, nullptr, bSwitch);
    };
    hooks.fnRemoveDisplayPage = [] {
        if (CActionWindows* pActions = GetActionWindows())
            pActions->ClosePage(kDisplayPageName);
    };
    hooks.fnRefresh = [] {
        if (CActionWindows* pActions = GetActionWindows()) {
            pActions->SetLayoutDirty();
            pActions->UpdateExpandedPage(kActionPageUpdateViews);
        }
    };
    SetMainUIActionWindowHooks(std::move(hooks));
}

} // namespace

void InstallActionWindows()
{
    RegisterNavigationPages();
    RegisterFileListPages();
    SetActionWindowsMaker([](const VXWndRef& refParent) -> VXWndPtr<VXWnd> {
        auto spActions = MakeVXWnd<CActionWindows>(refParent);
        // A null result tells the caller that no window could be made; spActions releases the
        // unfinished object on the way out.
        if (!spActions->Create())
            return nullptr;
        LogLine(eLogGeneral, u"InstallActionWindows", u"Action window shows '%s'",
                spActions->GetExpandedPane() ? spActions->GetExpandedPane()->GetName() : CWString(u"nothing"));
        return spActions;
    });
    InstallActionWindowHooks();
}
