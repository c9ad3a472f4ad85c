/*
 * Builds the bar's contents, places them and borrows two windows that belong elsewhere. Creation
 * adds the buttons as skin items, then moves the search box and the menu bar under the bar with
 * SetParent, keeping their former parents for OnDestroy. Layout works from the right edge inwards:
 * caption buttons, then the search column, then the menu bar in what is left. Painting brings the
 * go and maximise buttons up to date with the search box and the frame, and a click on a caption
 * button is turned into a posted command.
 */
#include "ui/main/mainparts/TopBarWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Skinning.h"
#include "ui/framework/controls/EditModel.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/playerbar/PlayerBarWnd.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIPartWnd.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

bool IsFrameZoomed()
{
    const HWND hFrame = GetCommandFrameWindow();
    return hFrame && ::IsZoomed(hFrame);
}

// The bar is a child of the main UI window.
CMainUIWnd* MainUIOf(HWND hBar)
{
    // Looked up through the window tree at each call rather than stored, so a bar without a
    // window, or under some other kind of parent, simply gives null.
    const HWND hParent = hBar ? ::GetParent(hBar) : nullptr;
    return hParent ? dynamic_cast<CMainUIWnd*>(VXWndRef::FromHwnd(hParent).GetRegisteredWnd()) : nullptr;
}

// Null when any link is missing: the main UI window, its helper, the box, or the box's own window.
// Callers therefore need just one test before they use the handle.
VXWnd* MainSearchBox(HWND hBar)
{
    const CMainUIWnd* pMainUI = MainUIOf(hBar);
    const CHVMainUIHelper* pHelper = pMainUI ? pMainUI->GetHelper() : nullptr;
    VXWnd* pBox = pHelper ? pHelper->GetSearchBoxWnd() : nullptr;
    return pBox && pBox->GetHwnd() ? pBox : nullptr;
}

bool IsDisplayViewMode()
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore && NormalizeUIMode(pUICore->GetMode()) == 2;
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

// Sets the names alone. DrawToolbarBackground reads the same names, so the menu bar's background
// follows whatever was chosen here last.
void CTopBarWnd::ChooseBackground()
{
    SetSkinNames(kMainFrameSkinWindow, GetTopBorderItemName());
}

CSkinButtonItem* CTopBarWnd::AddCaptionButton(const char16_t* pszItem)
{
    CSkinButtonItem* pButton = nullptr;
    // Without the skin item the pointer stays null, which is why layout, painting and clicks must
    // all cope with null buttons.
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
    (void)TakeSearchBox();
    AddImageItem(m_pSearchGo, CWString(), u"PlayerBar", u"SearchGoButton");
    if (m_pMenuBar && m_pMenuBar->GetHwnd()) {
        // The old parent has to be read before SetParent; afterwards GetParent would name this
        // bar, and OnDestroy could not give the menu bar back.
        m_hMenuBarOwner = ::GetParent(m_pMenuBar->GetHwnd());
        ::SetParent(m_pMenuBar->GetHwnd(), GetHwnd());
    }
}

// Runs at creation and again in each layout, so a box that appears later or has been moved away is
// taken in at the next layout.
VXWnd* CTopBarWnd::TakeSearchBox()
{
    VXWnd* pBox = MainSearchBox(GetHwnd());
    if (!pBox || !GetHwnd())
        return pBox;
    const HWND hParent = ::GetParent(pBox->GetHwnd());
    // Without this test a second call would record the bar itself as the box's former owner.
    if (hParent != GetHwnd()) {
        m_hSearchBoxOwner = hParent;
        ::SetParent(pBox->GetHwnd(), GetHwnd());
    }
    return pBox;
}

void CTopBarWnd::OnDestroy()
{
    // Windows destroys child windows together with their parent, so the menu bar must leave first.
    // IsWindow covers a former parent that has gone in the meantime.
    if (m_pMenuBar && m_pMenuBar->GetHwnd() && m_hMenuBarOwner && ::IsWindow(m_hMenuBarOwner))
        ::SetParent(m_pMenuBar->GetHwnd(), m_hMenuBarOwner);
    m_pMenuBar = nullptr;
    // The search box goes back where it was (its player bar lays it out again), not down with
    // the bar's window.
    if (VXWnd* pBox = MainSearchBox(GetHwnd()); pBox && ::GetParent(pBox->GetHwnd()) == GetHwnd()) {
        const CMainUIWnd* pMainUI = MainUIOf(GetHwnd());
        CPlayerBarWnd* pPlayerBar = pMainUI && pMainUI->GetHelper() ? pMainUI->GetHelper()->GetPlayerBarWnd() : nullptr;
        // The remembered parent is preferred, then the main UI window. The box is hidden before it
        // moves, so it does not appear in the new parent at the place it had in the bar.
        const HWND hOwner = m_hSearchBoxOwner && ::IsWindow(m_hSearchBoxOwner)
                                ? m_hSearchBoxOwner
                                : (pMainUI ? pMainUI->GetHwnd() : nullptr);
        ::ShowWindow(pBox->GetHwnd(), SW_HIDE);
        ::SetParent(pBox->GetHwnd(), hOwner);
        // The player bar is asked to host the box only if the box really went back to the player
        // bar's window.
        if (pPlayerBar && pPlayerBar->GetHwnd() == hOwner)
            pPlayerBar->HostSearchBox(pBox);
    }
    CSkinBarWnd::OnDestroy();
}

void CTopBarWnd::LayoutChildren(VXLayoutRect& area)
{
    // Chosen again at each layout, because the item name can change after construction.
    ChooseBackground();
    VXRect rc = area.GetArea(1);
    // The caption buttons from the right edge: close, maximise, minimise.
    int nRight = rc.right;
    int x0 = rc.Width();
    // A missing button takes no room. With a right edge of 1000 and buttons 30 wide, close gets
    // 970 to 1000 and maximise 940 to 970; without maximise, minimise would get that place.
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
    // Shortens rc by reference, so it must come before the menu bar's width is worked out.
    LayoutSearchColumn(rc, area.spacing);

    if (!m_pMenuBar || !m_pMenuBar->GetHwnd())
        return;
    const VXSize ideal = m_pMenuBar->GetIdealSize();
    // An ideal width of 500 with 420 left gives 420; a bar too narrow to leave anything gives 0
    // instead of a negative width.
    const int nWidth = std::max(0, std::min(ideal.cx, rc.Width()));
    const POINT ptOrigin = GetMenuBarSkinOrigin();
    ::SetWindowPos(m_pMenuBar->GetHwnd(), nullptr, rc.left + ptOrigin.x, rc.top + ptOrigin.y, nWidth, ideal.cy,
                   SWP_NOZORDER);
}

void CTopBarWnd::LayoutSearchColumn(VXRect& rc, int nGap)
{
    VXWnd* pBox = TakeSearchBox();
    if (!pBox) {
        // Without a box the go button gets an empty rectangle and rc is left uncut, so the menu
        // bar may use the whole width.
        if (m_pSearchGo)
            m_pSearchGo->SetRect(VXRect());
        return;
    }
    VXRect rcColumn(rc.right - kTopBarSearchWidth, rc.top, rc.right, rc.bottom);
    // With rc.right at 900 and a gap of 4, the column runs from 710 to 900 and the menu bar's side
    // ends at 706.
    rc.right = rcColumn.left - nGap;
    // The box stands on the bar's bottom edge: an ideal height of 24 in a rectangle 40 high starts
    // 16 down. A taller box is held to the top of the rectangle.
    rcColumn.top = std::max(rcColumn.top, rcColumn.bottom - pBox->GetIdealSize().cy);
    // The column is already cut from rc here, so the menu bar keeps the same room whether the box
    // is shown or hidden.
    if (IsDisplayViewMode()) {
        if (m_pSearchGo)
            m_pSearchGo->SetRect(VXRect());
        pBox->SetWindowPosRect(VXWndRef(), rcColumn, SWP_HIDEWINDOW | SWP_NOZORDER);
        return;
    }
    if (m_pSearchGo) {
        // A negative size counts as 0, otherwise the box would grow past the column. A go button
        // 20 wide leaves the box 170 of the 190.
        const int nGoWidth = std::max(0, m_pSearchGo->GetSize().cx);
        m_pSearchGo->SetRect(VXRect(rcColumn.right - nGoWidth, rcColumn.top, rcColumn.right, rcColumn.bottom));
        rcColumn.right -= nGoWidth;
    }
    pBox->SetWindowPosRect(VXWndRef(), rcColumn, SWP_SHOWWINDOW | SWP_NOZORDER);
}

bool CTopBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    if (m_pSearchGo) {
        // A search box that is not an edit model, or no box at all, gives null here and disables
        // the go button.
        auto* pEdit = dynamic_cast<VXEditModel*>(MainSearchBox(GetHwnd()));
        m_pSearchGo->SetInt(u"Enabled", pEdit && pEdit->ShowsGoButton() ? 1 : 0);
    }
    if (m_pMaximize) {
        const CWString strItem = IsFrameZoomed() ? u"RestoreButton" : u"MaximizeButton";
        // Compared first, so the skin item is loaded again only when the frame has changed between
        // zoomed and normal, not at each paint.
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
    // Must come before the comparisons: a button the skin lacks is a null pointer too, and a null
    // item would match it and post its command.
    if (!pItem)
        return;
    int nCode = 0;
    if (pItem == m_pMinimize) {
        nCode = HVC_MINIMIZE;
    } else if (pItem == m_pMaximize) {
        const CHVUICore* pUICore = GetUICore();
        // The UI mode has a say as well as the frame's zoomed state. Without a UI core the
        // standard mode is assumed.
        nCode = CanMaximizeInMode(pUICore ? pUICore->GetMode() : kUIModeStandard, IsFrameZoomed()) ? HVC_MAXIMIZE
                                                                                                   : HVC_RESTORE;
    } else if (pItem == m_pClose) {
        nCode = HVC_EXIT;
    } else if (pItem == m_pSearchGo) {
        // The go button acts on the search box directly and posts no command.
        if (auto* pEdit = dynamic_cast<VXEditModel*>(MainSearchBox(GetHwnd())))
            (void)pEdit->OnGoButton();
        return;
    }
    // Posted rather than sent, so the click handler returns before the command, which may close
    // the window, is carried out.
    if (nCode != 0)
        (void)PostHVCommandArgs(nCode);
}
