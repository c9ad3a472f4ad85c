/*
 * Carries out what the flavor asks of the main window by passing each request to the main UI
 * window, the active view tab, the action window, the navigation tree or the skin engine. The
 * object keeps no state: it looks its target up again on each call, so a part made or destroyed
 * between calls needs no notice here. Where the target is missing, a request does nothing or
 * answers 0, false or null. InstallFlavorUI registers the one instance, and the flavor reaches the
 * rest through it.
 */
#include "ui/main/handlers/FlavorUI.h"

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/skins/engine/StandardSkin.h"

namespace {

class CMainWindowFlavorUI final : public IHVFlavorUI {
public:
    // The main UI window's redraw lock stands for the layout lock: at 1 it stops drawing, and
    // its last release lays out what was asked meanwhile and draws again.
    int GetLayoutLockCount() override
    {
        const CMainUIWnd* pMainUI = GetMainUIWnd();
        return pMainUI ? pMainUI->GetRedrawLock() : 0;
    }
    void SetLayoutLockCount(int nCount) override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        if (!pMainUI)
            return;
        // Moves the lock to the wanted count one step at a time, because the window offers only
        // single locks and releases. From 0 to 2 it locks twice; from 2 back to 0 it releases
        // twice, and the second release does the pending layout.
        while (pMainUI->GetRedrawLock() < nCount)
            pMainUI->LockRedraw();
        // The test against 0 ends the loop for a negative count: asked for -1 with the lock at 1,
        // it releases once and stops, so no release goes out without a lock.
        while (pMainUI->GetRedrawLock() > nCount && pMainUI->GetRedrawLock() > 0)
            pMainUI->UnlockRedraw();
    }
    bool IsLayoutPending() override
    {
        const CMainUIWnd* pMainUI = GetMainUIWnd();
        return pMainUI && pMainUI->IsLayoutPending();
    }
    void UpdateLayout() override
    {
        if (CMainUIWnd* pMainUI = GetMainUIWnd())
            (void)pMainUI->UpdateLayout();
    }
    // The window is not hidden under the lock, which already holds its drawing: hiding would
    // take the focus from the child that has it. Shown, it is visible.
    void ShowMainWindow(bool bShow) override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        // A request to hide falls through here without effect. The handle is tested first because
        // the object can be there before its window is.
        if (bShow && pMainUI && pMainUI->GetHwnd() && !::IsWindowVisible(pMainUI->GetHwnd()))
            ::ShowWindow(pMainUI->GetHwnd(), SW_SHOW);
    }
    void ShowPlayingNowView() override
    {
        CHVUICore* pUICore = GetUICore();
        CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
        if (!pTab)
            return;
        CHVPlayingNowViewInfo viewInfo;
        (void)CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
    }
    bool ShowStoreView(const CWString& strStoreName) override
    {
        CHVUICore* pUICore = GetUICore();
        CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
        if (!pTab)
            return false;
        CHVStoreViewInfo viewInfo(strStoreName);
        return CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false) != 0;
    }
    int GetViewTabCount() override
    {
        const CHVUICore* pUICore = GetUICore();
        return pUICore ? static_cast<int>(pUICore->GetViewTabs().size()) : 0;
    }
    bool ShowStartView(int nTab, bool bActivate) override
    {
        CHVUICore* pUICore = GetUICore();
        CMainUIWnd* pMainUI = GetMainUIWnd();
        // The index is checked before it is used on the tab list: with three tabs, 0 to 2 pass,
        // while -1 and 3 give false.
        if (!pUICore || !pMainUI || nTab < 0 || nTab >= GetViewTabCount())
            return false;
        CHVViewTab* pTab = pUICore->GetViewTabs()[static_cast<size_t>(nTab)].get();
        // The view is shown before the tab is activated, so when it cannot be shown the function
        // leaves before changing the active tab. The tab's ID goes to the main UI window, not its
        // index.
        if (!pMainUI->ShowStartupView(pTab->GetId()))
            return false;
        if (bActivate)
            pUICore->SetActiveViewTab(pTab);
        return true;
    }
    // The pages give no progress object of their own: the import reports to its page directly.
    CHVTool* ShowActionPage(const CWString& strPage) override
    {
        CActionWindows* pActions = GetActionWindows();
        LogLine(eLogGeneral, u"CMainWindowFlavorUI::ShowActionPage", u"%s%s", strPage,
                CWString(pActions ? u"" : u": no action window"));
        // The result of ShowPage is dropped and the caller gets null either way, so null must not
        // be read as failure. The log line above is the trace of a missing action window.
        if (pActions)
            (void)pActions->ShowPage(strPage, CWString(), false, true, nullptr, true);
        return nullptr;
    }
    bool IsShowingActionPage(const CWString& strPage) override
    {
        const CActionWindows* pActions = GetActionWindows();
        const CActionWindowPane* pPane = pActions ? pActions->GetExpandedPane() : nullptr;
        return pPane && pPane->GetName() == strPage;
    }
    bool SelectTreePath(const CWString& strPath) override
    {
        CNavigationTreeWnd* pTree = GetMainNavigationTree();
        return pTree && pTree->SelectLocation(strPath) != 0;
    }
    void FillFromTreePath(CMediaInfoArray& files, const CWString& strPath) override
    {
        // Without a tree the caller's array stays as it was; it is not cleared here.
        if (CNavigationTreeWnd* pTree = GetMainNavigationTree())
            (void)pTree->GetLocationFiles(strPath, files);
    }
    bool ChooseSkinByName(const CWString& strName) override { return ChooseStandardSkin(strName); }
};

} // namespace

void InstallFlavorUI()
{
    // Made on the first call and kept until the program ends, so the pointer handed to SetFlavorUI
    // stays valid. A second call registers the same object again.
    static CMainWindowFlavorUI s_ui;
    SetFlavorUI(&s_ui);
}
