#include "ui/main/mainparts/TopBarWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Skinning.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/playerbar/PlayerBarWnd.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace {

bool IsFrameZoomed()
{
    const HWND hFrame = GetCommandFrameWindow();
    return hFrame && ::IsZoomed(hFrame);
}

} // namespace

CTopBarWnd::CTopBarWnd(CHVToolbarWnd* pMenuBar) : m_pMenuBar(pMenuBar)
{
    ChooseBackground();
}

CTopBarWnd::~CTopBarWnd() = default;

bool CTopBarWnd::CreateBar(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), CMainUIPartWnd::c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             VXRect(), refParent);
}

void CTopBarWnd::ChooseBackground()
{
    SetSkinNames(kMainFrameSkinWindow, GetTopBorderItemName());
}

CSkinButtonItem* CTopBarWnd::AddCaptionButton(const char16_t* pszItem)
{
    CSkinButtonItem* pButton = nullptr;
    if (GetFrameSkinItem(kMainFrameSkinWindow, pszItem))
        AddImageItem(pButton, CWString(), kMainFrameSkinWindow, pszItem);
    return pButton;
}

void CTopBarWnd::OnCreateChildren()
{
    CSkinBarWnd::OnCreateChildren();
    m_pMinimize = AddCaptionButton(u"MinimizeButton");
    m_pMaximize = AddCaptionButton(IsFrameZoomed() ? u"RestoreButton" : u"MaximizeButton");
    m_pClose = AddCaptionButton(u"CloseButton");
    if (m_pMenuBar && m_pMenuBar->GetHwnd()) {
        m_hMenuBarOwner = ::GetParent(m_pMenuBar->GetHwnd());
        ::SetParent(m_pMenuBar->GetHwnd(), GetHwnd());
    }
}

void CTopBarWnd::OnDestroy()
{
    if (m_pMenuBar && m_pMenuBar->GetHwnd() && m_hMenuBarOwner && ::IsWindow(m_hMenuBarOwner))
        ::SetParent(m_pMenuBar->GetHwnd(), m_hMenuBarOwner);
    m_pMenuBar = nullptr;
    CSkinBarWnd::OnDestroy();
}

void CTopBarWnd::LayoutChildren(VXLayoutRect& area)
{
    ChooseBackground();
    VXRect rc = area.GetArea(1);
    // The caption buttons from the right edge: close, maximise, minimise.
    int nRight = rc.right;
    int x0 = rc.Width();
    for (CSkinButtonItem* pButton : {m_pClose, m_pMaximize, m_pMinimize}) {
        if (!pButton)
            continue;
        const VXSize size = pButton->GetSize();
        pButton->SetRect(VXRect(nRight - size.cx, rc.top, nRight, rc.top + std::min(size.cy, rc.Height())));
        x0 = std::min(x0, nRight);
        nRight -= size.cx;
    }
    if (m_pClose || m_pMaximize || m_pMinimize)
        rc.right -= rc.Width() - x0 + kTopBarButtonGap;

    if (!m_pMenuBar || !m_pMenuBar->GetHwnd())
        return;
    const VXSize ideal = m_pMenuBar->GetIdealSize();
    const int nWidth = std::max(0, std::min(ideal.cx, rc.Width()));
    const CVXSkinning* pSkinning = GetSkinning(false);
    const RECT rcSkin = pSkinning ? pSkinning->GetRect(u"Toolbars", u"TopBar", RECT{}) : RECT{};
    int x = rcSkin.left;
    int y = rcSkin.top;
    if (x == 0 && y == 0)
        x = GetLeftBorderWidth();
    ::SetWindowPos(m_pMenuBar->GetHwnd(), nullptr, rc.left + x, rc.top + y, nWidth, ideal.cy, SWP_NOZORDER);
}

bool CTopBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    if (m_pMaximize) {
        const CWString strItem = IsFrameZoomed() ? u"RestoreButton" : u"MaximizeButton";
        if (m_pMaximize->GetString(u"Tessark Item Name") != strItem) {
            m_pMaximize->SetString(u"Tessark Item Name", strItem);
            m_pMaximize->LoadSkinItem();
        }
    }
    return CSkinBarWnd::PaintContent(dc, rcClient, ptCursor);
}

int CTopBarWnd::DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    if (!GetHwnd() || !dc.GetDC())
        return 0;
    // The bar's whole background drawn so that the toolbar's spot lands at its own origin.
    const VXRect rcShifted = GetClientRectFrom(rcScreen);
    const CVXSkinning* pSkinning = GetSkinning(false);
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(skinWindowName.View(), skinItemName.View()) : nullptr;
    if (pItem)
        pItem->Draw(dc.GetDC(), rcShifted.ToRECT(), 0, 255);
    else
        DrawBackground(dc, rcShifted);
    return 1;
}

void CTopBarWnd::OnItemClicked(int, VXSkinItem* pItem)
{
    if (!pItem)
        return;
    int nCode = 0;
    if (pItem == m_pMinimize) {
        nCode = HVC_MINIMIZE;
    } else if (pItem == m_pMaximize) {
        const CHVUICore* pUICore = GetUICore();
        nCode = CanMaximizeInMode(pUICore ? pUICore->GetMode() : kUIModeStandard, IsFrameZoomed()) ? HVC_MAXIMIZE
                                                                                                   : HVC_RESTORE;
    } else if (pItem == m_pClose) {
        nCode = HVC_EXIT;
    }
    if (nCode != 0)
        (void)PostHVCommandArgs(nCode);
}
