/*
 * Runs the life of a view window from creation to deletion. Create makes the window, registers it
 * with the router and lets the subclass build its children; from then on commands come through
 * OnHVCommand to OnViewNotify, which rebuilds the layout or refreshes the view. OnDestroying
 * undoes this while the handle still exists, and OnNcDestroy lets go of the object itself. The
 * layout pointer is empty until the first BuildLayout and again after teardown, so its users test
 * it.
 */
#include "ui/main/views/ViewContainerWnd.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr DWORD kViewContainerStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kViewContainerExStyle = WS_EX_NOACTIVATE | WS_EX_NOPARENTNOTIFY;

} // namespace

CHVViewContainerWnd::CHVViewContainerWnd()
{
    idealSize = VXSize(-1, -1);
}

CHVViewContainerWnd::~CHVViewContainerWnd()
{
    m_pViewInfo = nullptr;
    m_spLayout.reset();
}

bool CHVViewContainerWnd::CreateViewWindow(const VXWndRef& refParent, CHVViewInfo* pViewInfo, intptr_t nParam)
{
    return Create(refParent, pViewInfo, nParam) != 0;
}

int CHVViewContainerWnd::Create(const VXWndRef& refParent, CHVViewInfo* pViewInfo, intptr_t nParam)
{
    CLogScope scope(eLogGeneral, u"CHVViewContainerWnd::Create");
    scope.Log(u"Creating window");
    if (!VXWnd::Create(this, kViewContainerExStyle, kViewContainerClassName, CWString(), kViewContainerStyle, 0,
                       nullptr, true, true, VXRect(), refParent))
        return 0;
    // Set before registering and before Initialize, because the router's command target id and the
    // subclasses' Initialize both read it.
    m_pViewInfo = pViewInfo;
    if (CHVRouter* pRouter = GetRouter()) {
        pRouter->RegisterWindow(GetHwnd(), this);
        m_bRegistered = true;
    }
    scope.Log(u"Initializing");
    return Initialize(nParam);
}

int CHVViewContainerWnd::RebuildLayout()
{
    const HWND hWnd = GetHwnd();
    // IsWindowVisible is also false when a parent is hidden, and such a view is neither hidden nor
    // shown here.
    const bool bHiddenHere = hWnd && ::IsWindowVisible(hWnd);
    if (bHiddenHere)
        ::ShowWindow(hWnd, SW_HIDE);
    BuildLayout();
    if (m_spLayout)
        m_spLayout->Arrange(nullptr);
    if (bHiddenHere)
        ::ShowWindow(hWnd, SW_SHOW);
    return 1;
}

int CHVViewContainerWnd::BuildLayout()
{
    // The previous layout is destroyed here, so a pointer from GetPaneLayout does not outlive a
    // rebuild.
    m_spLayout = std::make_unique<CHVPaneLayout>();
    m_spLayout->Clear();
    m_spLayout->SetOwner(GetHwnd());
    return 1;
}

int CHVViewContainerWnd::OnViewNotify(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case kHVCViewAreaUpdating:
    case kHVCHeaderRolled:
        RebuildLayout();
        return 1;
    case HVC_UPDATE_VIEW: {
        // The parameter is a bit mask: 0x14 passes because it contains 0x10, while 0x04 alone is
        // left unhandled.
        if ((nParam & kViewUpdateContent) == 0)
            return 0;
        const CHVUICore* pUICore = GetUICore();
        CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr;
        // The first content update only settles the search and returns without OnViewRefresh.
        if (m_bFirstUpdate) {
            m_bFirstUpdate = false;
            const auto* pView = pTab ? dynamic_cast<CHVViewTabView*>(pTab->GetPart()) : nullptr;
            // A view re-shown around back and forward (1 on the tab's stack) keeps its search.
            if (m_pViewInfo && (!pTab || !pView || pView->TopState() == 0))
                m_pViewInfo->SetSearch(CWString(), CWString());
            SyncSearchWithTab(pTab);
            return 1;
        }
        SyncSearchWithTab(pTab);
        OnViewRefresh(0);
        return 1;
    }
    // Unlike RebuildLayout this does not hide the window, and it answers 0 although it acted.
    case kHVCViewNotify1:
        BuildLayout();
        if (m_spLayout)
            m_spLayout->Arrange(nullptr);
        return 0;
    case kHVCSearchChanged: {
        const CHVUICore* pUICore = GetUICore();
        const CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr;
        // A tab is found only through the UI core, so a non-null pTab also means that pUICore is
        // valid. Views in other tabs do not refresh.
        if (pTab && pTab == pUICore->GetActiveViewTab())
            OnViewRefresh(0);
        return 0;
    }
    default:
        return 0;
    }
}

void CHVViewContainerWnd::SyncSearchWithTab(const CHVViewTab* pTab)
{
    if (CMainUIWnd* pMain = GetMainUIWnd())
        pMain->SyncSearchWithTab(pTab ? pTab->GetId() : -1);
}

LRESULT CHVViewContainerWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    // A command handled during teardown could build a new layout over children that are being
    // destroyed.
    if (m_bDestroying)
        return 0;
    return OnViewNotify(static_cast<int>(wParam), static_cast<intptr_t>(lParam));
}

void CHVViewContainerWnd::OnDestroying()
{
    // The flag comes first so that commands sent by the following steps are refused.
    // OnViewRefresh(1) runs while the children and the layout still exist.
    m_bDestroying = true;
    OnViewRefresh(1);
    m_spLayout.reset();
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(GetHwnd());
        m_bRegistered = false;
    }
    DestroyChildren();
    VXLayoutWnd::OnDestroying();
}

void CHVViewContainerWnd::OnNcDestroy()
{
    VXLayoutWnd::OnNcDestroy();
    // The window owned this object since the view content took it.
    if (m_bOwnedByWindow) {
        // The flag is set only by ReleaseToWindow; a window that goes before that leaves the
        // object to its holder.
        m_bOwnedByWindow = false;
        DeleteWhenIdle(this);
    }
}

void CHVViewContainerWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    RECT rc{};
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        ::GetClientRect(GetHwnd(), &rc);
    // Without a layout a temporary empty one paints the area, since OnEraseBackground leaves it
    // untouched.
    if (m_spLayout)
        m_spLayout->Paint(pPaint->hdc, rc);
    else
        CHVPaneLayout().Paint(pPaint->hdc, rc);
}

void CHVViewContainerWnd::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (m_spLayout)
        m_spLayout->Arrange(nullptr);
}

void DestroyLiveWindow(VXWnd* pWnd)
{
    // The child's window may already be gone although its object is still held.
    if (pWnd && pWnd->GetHwnd() && ::IsWindow(pWnd->GetHwnd()))
        pWnd->Destroy();
}
