// The layout side of the panes window: where the window docks, how the panes share its
// length, the header strip above each pane, the mouse, the context menu and the focus.

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/lists/HeaderListCtrl.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/panes/PaneDropdown.h"
#include "ui/main/panes/PaneHeaderMenuSection.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/views/PaneLayout.h"

namespace {

constexpr int kDefaultTopHeight = 104;
constexpr int kDefaultSideWidth = 150;
constexpr int kDropDownIdealWidth = 100;
constexpr int kHeaderTextInset = 6;
// Product colours of pane titles: text, background and the hovered text; a product that
// names none takes the plain style's text and background and the selection colour.
constexpr int kPaneTitleText = 45;
constexpr int kPaneTitleBack = 46;
constexpr int kPaneTitleHighlight = 41;
constexpr int kPlainText = 49;
constexpr int kPlainBack = 52;
constexpr int kSelection = 7;

struct SPaneTitleColours {
    COLORREF crText;
    COLORREF crBack;
    COLORREF crHover;
};

SPaneTitleColours GetPaneTitleColours()
{
    const COLORREF crText = GetProductInfoInt(kPaneTitleText);
    const COLORREF crBack = GetProductInfoInt(kPaneTitleBack);
    // Equal text and background colours could not be read, so they count as the product naming
    // none.
    if (crText != crBack)
        return {crText, crBack, GetProductInfoInt(kPaneTitleHighlight)};
    return {GetProductInfoInt(kPlainText), GetProductInfoInt(kPlainBack), GetProductInfoInt(kSelection)};
}

// The skin's header bar picture of the panes ("List::BrowseHeaderBar", else the lists'
// "List::HeaderBar") and its text colour; without one the strips take the title colours.
const CVXSkinItem* FindHeaderBar(const CVXSkinning* pSkinning, COLORREF& crText)
{
    if (!pSkinning || !pSkinning->IsActive())
        return nullptr;
    for (const char16_t* pszItem : {u"BrowseHeaderBar", u"HeaderBar"}) {
        if (const CVXSkinItem* pItem = pSkinning->GetItem(u"List", pszItem)) {
            // The colour is looked up in the panes' own section first, whichever picture was
            // found. With -1 in both sections crText keeps the caller's colour.
            int nColour = pSkinning->GetInt(u"List::BrowseHeaderBar", u"TextColor", -1);
            if (nColour == -1)
                nColour = pSkinning->GetInt(u"List::HeaderBar", u"TextColor", -1);
            if (nColour != -1)
                crText = static_cast<COLORREF>(nColour);
            return pItem;
        }
    }
    return nullptr;
}

// True where the panes lie side by side and share the width: docked at the top (0) or as the
// drop-down row (3). On the left (1) or right (2) they are stacked and share the height.
bool IsRow(int nAlignment)
{
    return nAlignment == 0 || nAlignment == 3;
}

} // namespace

void CPanesWnd::SetAlignment(CPanesWnd* pPanes, CHVPaneLayout* pLayout, int nAlignment, const CWString& strCaption)
{
    if (!pPanes)
        return;
    // Values out of range go to the nearest end, so 7 becomes the drop-down row and -2 the top.
    pPanes->m_nAlignment = std::clamp(nAlignment, 0, 3);
    // Ideal sizes are widths in a row and heights in a column, so the stored ones are useless
    // after a change of side; the next Layout measures again.
    pPanes->m_bRecomputeSizes = true;
    const HWND hPanes = pPanes->GetHwnd();
    // The drop-down row is hidden and returns before the docking below, so it takes no place in
    // the layout.
    if (pPanes->m_nAlignment == 3) {
        ::ShowWindow(hPanes, SW_HIDE);
        return;
    }
    if (pLayout) {
        CHVPaneLayout::SPaneSetup setup;
        setup.nMode = 1;
        CHVPaneLayout::ESide eSide = CHVPaneLayout::ESide::Top;
        if (pPanes->m_nAlignment == 0) {
            setup.nDefaultPosition = kDefaultTopHeight;
            setup.anMinimum[0] = 70;
            setup.anMinimum[1] = 100;
        } else {
            eSide = pPanes->m_nAlignment == 1 ? CHVPaneLayout::ESide::Left : CHVPaneLayout::ESide::Right;
            setup.nDefaultPosition = kDefaultSideWidth;
            setup.anMinimum[0] = 75;
            setup.anMinimum[1] = 75;
        }
        pLayout->AddPane(eSide, strCaption, hPanes, setup);
    }
    ::ShowWindow(hPanes, SW_SHOW);
}

// One line of text plus 8 pixels, measured on each call, so strips, pane rectangles and ideal
// heights agree on it.
int CPanesWnd::GetHeaderHeight() const
{
    return MeasureWindowText(u"Ag", nullptr, 0, -1).cy + 8;
}

void CPanesWnd::SizePanes(int nLength, bool bForce)
{
    if (m_aspPanes.empty())
        return;
    // Ideal sizes are kept between layouts, because measuring asks each pane. A changed number of
    // panes makes them stale even without bForce.
    if (bForce || m_anIdealSizes.size() != m_aspPanes.size()) {
        m_anIdealSizes.clear();
        for (const CCategoryPanePtr& spPane : m_aspPanes) {
            if (m_nAlignment == 3)
                m_anIdealSizes.push_back(kDropDownIdealWidth);
            else if (m_nAlignment == 0)
                m_anIdealSizes.push_back(spPane->GetIdealWidth());
            else
                m_anIdealSizes.push_back(spPane->GetIdealHeight() + GetHeaderHeight());
        }
    }
    // Equal shares for the drop-down row; else each its ideal size and the last the rest.
    const int nMode = m_nAlignment == 3 ? 0 : 2;
    if (!VXHeaderListCtrl::DistributeWidths(m_anSizes, m_anIdealSizes, nLength, nMode, 0, {}))
        m_anSizes = m_anIdealSizes;
}

void CPanesWnd::Layout()
{
    const VXRect rcClient = GetHwnd() ? GetClientRect() : VXRect();
    // Leaving before the flag is cleared keeps a pending measurement for the first layout with a
    // real area.
    if (!m_bCreated || rcClient.IsRectEmpty())
        return;
    const int nLength = IsRow(m_nAlignment) ? rcClient.Width() : rcClient.Height();
    SizePanes(nLength, m_nAlignment == 3 || m_bRecomputeSizes);
    m_bRecomputeSizes = false;
    ResetAllItems();
    // Panes of the drop-down row are not placed here; their windows get their place when one is
    // opened.
    if (m_nAlignment != 3)
        for (int i = 0; i < GetPaneCount(); ++i)
            m_aspPanes[static_cast<size_t>(i)]->GetWindowRef().SetRect(GetPaneRect(i));
    // Scroll positions are restored after the windows have their new sizes.
    for (const CCategoryPanePtr& spPane : m_aspPanes)
        spPane->RestoreScroll();
    InvalidateRect(nullptr, false);
}

VXRect CPanesWnd::GetPaneRect(int nIndex) const
{
    const VXRect rcClient = GetHwnd() ? GetClientRect() : VXRect();
    // Without panes the whole client area stands in for the one missing pane.
    if (m_aspPanes.empty())
        return rcClient;
    // Between a change in the number of panes and the next SizePanes the sizes do not match the
    // panes, so the result is an empty rectangle.
    if (!m_bCreated || m_anSizes.size() != m_aspPanes.size() || nIndex < 0 || nIndex >= GetPaneCount())
        return VXRect();
    int nStart = 0;
    for (int i = 0; i < nIndex; ++i)
        nStart += m_anSizes[static_cast<size_t>(i)];
    // A negative size means the rest of the length. With sizes 100, 150 and -1 in a width of 400,
    // pane 2 starts at 250 and ends at 400.
    const int nSize = m_anSizes[static_cast<size_t>(nIndex)];
    VXRect rc = rcClient;
    if (IsRow(m_nAlignment)) {
        rc.left = rcClient.left + nStart;
        rc.right = nSize < 0 ? rcClient.right : rc.left + nSize;
    } else {
        rc.top = rcClient.top + nStart;
        rc.bottom = nSize < 0 ? rcClient.bottom : rc.top + nSize;
    }
    // The strip comes off the top of the pane's share; the minimum keeps the rectangle from
    // turning over when the share is lower than the strip.
    if (m_nAlignment != 3)
        rc.top = std::min(rc.top + GetHeaderHeight(), rc.bottom);
    return rc;
}

VXRect CPanesWnd::GetHeaderRect(int nIndex) const
{
    if (m_nAlignment == 3)
        return VXRect();
    // GetPaneRect has already left out the strip, so the strip is the band directly above it: a
    // pane starting at 24 with a strip of 24 gives 0 to 24.
    VXRect rc = GetPaneRect(nIndex);
    rc.bottom = rc.top;
    rc.top -= GetHeaderHeight();
    return rc;
}

// Hits count in the header strips, not in the panes below them. The -1 for a miss is passed on to
// the context menu, which then leaves out the entry for a single pane.
int CPanesWnd::HitTestPane(VXPoint pt) const
{
    if (m_nAlignment == 3)
        return -1;
    for (int i = 0; i < GetPaneCount(); ++i) {
        const VXRect rc = GetHeaderRect(i);
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return i;
    }
    return -1;
}

bool CPanesWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // The strips are painted after the base class so that they lie on top of its content.
    VXItemHostWnd::PaintContent(dc, rcClient, ptCursor);
    PaintHeaders(dc);
    return true;
}

void CPanesWnd::PaintHeaders(VXDrawContext& dc)
{
    if (m_nAlignment == 3)
        return;
    POINT ptCursor{};
    ::GetCursorPos(&ptCursor);
    ::ScreenToClient(GetHwnd(), &ptCursor);
    SPaneTitleColours colours = GetPaneTitleColours();
    const CVXSkinItem* pHeaderBar = FindHeaderBar(GetSkinning(false), colours.crText);
    // With no panes one strip is still drawn, across the full width and with the caption of an
    // empty pane.
    const int nStrips = std::max(1, GetPaneCount());
    for (int i = 0; i < nStrips; ++i) {
        VXRect rcHeader = m_aspPanes.empty() ? VXRect(0, 0, GetClientRect().Width(), GetHeaderHeight())
                                             : GetHeaderRect(i);
        // The plain fill also steps in when the skin has a picture but drawing it fails.
        if (!pHeaderBar || !pHeaderBar->Draw(dc.GetDC(), rcHeader.ToRECT(), 0, 255))
            FillSolidRect(dc.GetDC(), rcHeader, colours.crBack);
        CCategoryPaneBase* pPane = GetPane(i);
        const CWString strCaption = pPane && pPane->GetCategory().GetKind() != BROWSER_CATEGORY_EMPTY
                                        ? pPane->GetPaneCaption(false, false)
                                        : Translate(kEmptyPaneCaption);
        rcHeader.left += kHeaderTextInset;
        rcHeader.right -= kHeaderTextInset;
        rcHeader.bottom -= 1;
        // The rectangle has been inset by now, so the outer 6 pixels on each side and the bottom
        // row do not light up the title.
        const bool bHover = VXRect::PtInRect(&rcHeader, ptCursor.x, ptCursor.y);
        DrawSkinText(dc.GetDC(), strCaption.View(), rcHeader, kSkinTextCentreV | kSkinTextEllipsis, nullptr,
                     bHover ? colours.crHover : colours.crText);
    }
}

void CPanesWnd::LayoutChildren(VXLayoutRect& area)
{
    VXItemHostWnd::LayoutChildren(area);
    // The base class lays out first; the panes are then sized to the client area.
    Layout();
}

void CPanesWnd::OnLButtonDown(VXPoint pt)
{
    VXItemHostWnd::OnLButtonDown(pt);
    m_bPressed = true;
}

void CPanesWnd::OnLButtonUp(VXPoint pt)
{
    VXItemHostWnd::OnLButtonUp(pt);
    // A release opens the menu if the press was also made in this window, not when the button was
    // pressed elsewhere and dragged in.
    if (!m_bPressed)
        return;
    // Cleared before the menu is shown, so the press is over for anything handled while the menu
    // is open.
    m_bPressed = false;
    POINT ptScreen{pt.x, pt.y};
    ::ClientToScreen(GetHwnd(), &ptScreen);
    ShowContextMenu(VXPoint(ptScreen.x, ptScreen.y));
}

bool CPanesWnd::OnContextMenu(const VXWndRef& /*refWnd*/, VXPoint /*ptScreen*/)
{
    POINT pt{};
    ::GetCursorPos(&pt);
    ShowContextMenu(VXPoint(pt.x, pt.y));
    return true;
}

void CPanesWnd::ShowContextMenu(VXPoint ptScreen)
{
    if (!m_bCreated)
        return;
    // The hit test needs client coordinates, while the menu itself is placed in screen
    // coordinates, so ptScreen stays unchanged.
    POINT ptClient{ptScreen.x, ptScreen.y};
    ::ScreenToClient(GetHwnd(), &ptClient);
    CHVMenu menu(1, 1, VXWndRef::FromWnd(this));
    menu.AddSection(CWString(), std::make_unique<CPaneHeaderMenuSection>(
                                    *this, HitTestPane(VXPoint(ptClient.x, ptClient.y)), !m_bConfigurable));
    menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
}

void CPanesWnd::OnSetFocus(const VXWndRef& refLosing)
{
    VXItemHostWnd::OnSetFocus(refLosing);
    // The panes window passes the keyboard straight on to its first pane; in the drop-down row
    // FocusPane does nothing and the focus stays here.
    FocusPane(0);
}

void CPanesWnd::FocusPane(int nIndex)
{
    if (m_bCreated && m_nAlignment != 3)
        if (CCategoryPaneBase* pPane = GetPane(nIndex))
            pPane->FocusPane();
}

void CPanesWnd::SetCheckBoxMode(int nMode)
{
    // -1 switches over: 0 becomes 1, and any other mode becomes 0.
    m_nCheckBoxMode = nMode == -1 ? !m_nCheckBoxMode : nMode;
    for (const CCategoryPanePtr& spPane : m_aspPanes) {
        // The check states are brought up to date before the repaint that shows them; a pane
        // without a window just skips the repaint.
        spPane->RefreshCheckStates();
        if (const HWND hPane = spPane->GetWindowRef().GetHwnd())
            ::InvalidateRect(hPane, nullptr, FALSE);
    }
}

void CPanesWnd::CollectPaneWindows(std::vector<HWND>& aWindows) const
{
    // The drop-down row adds no windows. Otherwise handles are appended, and what the caller
    // already had in the list stays.
    if (m_nAlignment == 3)
        return;
    for (const CCategoryPanePtr& spPane : m_aspPanes)
        if (const HWND hPane = spPane->GetWindowRef().GetHwnd())
            aWindows.push_back(hPane);
}

void CPanesWnd::OnItemClicked(int /*nIndex*/, VXSkinItem* pItem)
{
    if (!pItem)
        return;
    // Both corners are converted to screen coordinates, because the drop-down is placed by the
    // item's rectangle on the screen. The item's "Name" tells which pane to open.
    const VXRect rcItem = pItem->GetRect();
    POINT ptTopLeft{rcItem.left, rcItem.top};
    POINT ptBottomRight{rcItem.right, rcItem.bottom};
    ::ClientToScreen(GetHwnd(), &ptTopLeft);
    ::ClientToScreen(GetHwnd(), &ptBottomRight);
    ShowOwnPaneDropdown(*this, pItem->GetString(u"Name"),
                        VXRect(ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y));
}
