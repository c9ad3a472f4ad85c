/*
 * Shows a store's cart as a list with a total and a buy button, and passes clicks back to the
 * cart. A store's notice selects that store and runs an update, which refills the list, asks the
 * pane for a new layout and places the children. Clicks on the list or the button only call the
 * cart; the rows change when the next notice arrives. Store and cart are kept as plain pointers
 * between notices, so they are checked against the listed stores before use.
 */
#include "ui/main/actionwindow/ActionWindowPageCart.h"

#include <algorithm>

#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"

namespace {

constexpr DWORD kCartListStyle = WS_CHILD | WS_VISIBLE | 0x500D;
constexpr int kBuyHeight = 24;
constexpr int kTotalHeight = 20;
constexpr int kStripGap = 4;
// What the layout takes from the bottom besides the list: the button, the total and a gap above
// each, 24 + 20 + 2 * 4 = 52. Change it together with those heights.
constexpr int kExtraHeight = 52;
constexpr int kFallbackRowHeight = 18;
// Centred horizontally and vertically.
constexpr unsigned kTotalDrawFlags = 5;

void ShowItem(VXSkinItem* pItem, bool bShow)
{
    pItem->SetInt(u"Visible", bShow ? 1 : 0);
    pItem->SetInt(u"Enabled", bShow ? 1 : 0);
}

} // namespace

std::vector<int> CartColumnWidths(int nFieldColumns, int nRemoveWidth, int nWidth)
{
    std::vector<int> anWidths;
    const bool bRemove = nRemoveWidth > 0;
    if (bRemove)
        nWidth -= nRemoveWidth;
    // Three fields in 200 pixels with a remove column of 20 get 180 / 3 = 60 each. The division
    // rounds down, so up to nFieldColumns - 1 pixels stay unused, and a width smaller than the
    // remove column gives fields of 0.
    const int nShare = nFieldColumns > 0 ? std::max(0, nWidth / nFieldColumns) : 0;
    anWidths.assign(static_cast<size_t>(std::max(0, nFieldColumns)), nShare);
    if (bRemove)
        anWidths.push_back(nRemoveWidth);
    return anWidths;
}

// ---- The list

bool CCartListCtrl::CreateList(const VXWndRef& refParent)
{
    if (!CreateWithStyle(refParent, kCartListStyle, VXRect(0, 0, 0, 0), 0))
        return false;
    editable = 0;
    ApplyActionListColours(colours);
    return true;
}

// Rebuilds columns and rows from nothing, with redrawing off so the half-built list is not
// painted. A null cart leaves no rows. The column widths are set later by SizeColumns, when the
// page is laid out.
void CCartListCtrl::Fill(CShoppingCart* pCart)
{
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, FALSE, 0);
    m_pCart = pCart;
    DeleteAllItems();
    DeleteAllColumns();
    const int nColumns = pCart ? std::max(0, pCart->GetColumnCount()) : 0;
    const int nAll = nColumns + (m_nRemoveWidth > 0 ? 1 : 0);
    for (int nColumn = 0; nColumn < nAll; ++nColumn)
        InsertColumn(u"", nColumn, 0, 0);
    const int nRows = pCart ? pCart->GetRowCount() : 0;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        VXViewItem* pItem = InsertTextItem(nRow, nColumns > 0 ? pCart->GetCell(nRow, 0) : CWString());
        // Column 0 came in with the row itself, so the loop starts at 1. A row that could not be
        // inserted is skipped.
        for (int nColumn = 1; pItem && nColumn < nColumns; ++nColumn)
            SetItemText(pItem, nColumn, pCart->GetCell(nRow, nColumn));
        // The remove column shows its mark.
        if (pItem && nAll > nColumns)
            SetItemText(pItem, nColumns, kCartRemoveMark);
    }
    if (nRows > 0)
        EnsureIndexVisible(0);
    ::SendMessageW(GetHwnd(), WM_SETREDRAW, TRUE, 0);
    Invalidate();
}

void CCartListCtrl::SizeColumns(int nWidth)
{
    const int nColumns = GetColumnCount();
    // Without a listed cart the last column is sized like a field, and all columns share the width
    // equally.
    const bool bRemove = GetCart() && m_nRemoveWidth > 0 && nColumns > 0;
    const std::vector<int> anWidths = CartColumnWidths(bRemove ? nColumns - 1 : nColumns, bRemove ? m_nRemoveWidth : 0,
                                                       nWidth);
    for (int nColumn = 0; nColumn < nColumns && nColumn < static_cast<int>(anWidths.size()); ++nColumn)
        SetColumnWidth(nColumn, anWidths[static_cast<size_t>(nColumn)]);
    InvalidateRect(nullptr, true);
}

bool CCartListCtrl::IsRemoveColumn(int nColumn)
{
    // Fill decides by the same width whether the remove column exists. If the width changes
    // between zero and above zero, Fill has to run again before this answer fits the columns.
    return m_nRemoveWidth > 0 && nColumn >= 0 && nColumn == GetColumnCount() - 1;
}

CShoppingCart* CCartListCtrl::GetCart() const
{
    // m_pCart stays set after its store has gone from the list, so the other methods ask here
    // before they follow it.
    return IsListedCart(m_pCart) ? m_pCart : nullptr;
}

CWString CCartListCtrl::GetCellTooltip(int nRow, int nColumn) const
{
    if (!GetCart())
        return CWString();
    const bool bRemove = const_cast<CCartListCtrl*>(this)->IsRemoveColumn(nColumn);
    return m_pCart->GetTooltip(bRemove ? kCartTooltipRemove : kCartTooltipCell, nRow);
}

void CCartListCtrl::ClickCell(int nRow, int nColumn)
{
    // The row is checked against the cart's present count, as the list can still show rows from
    // before a change. Column -1 means that the click hit no column.
    if (!GetCart() || nRow < 0 || nRow >= m_pCart->GetRowCount() || nColumn < 0)
        return;
    if (IsRemoveColumn(nColumn)) {
        m_pCart->RemoveItem(nRow);
        return;
    }
    if (!m_pCart->GetLink(nRow, nColumn).IsEmpty())
        m_pCart->OpenLink(nRow, nColumn);
}

int CCartListCtrl::GetIdealHeight()
{
    const int nRows = GetCart() ? m_pCart->GetRowCount() : 0;
    VXRect rc;
    // Row 0 is measured for the real row height; 18 stands in when it has no usable rectangle yet.
    const int nRowHeight = nRows > 0 && GetItemRectAt(0, rc, LVIR_BOUNDS) && rc.Height() > 0 ? rc.Height()
                                                                                             : kFallbackRowHeight;
    return nRows * nRowHeight;
}

int CCartListCtrl::GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int /*nFlags*/)
{
    const int nRow = pItem ? GetRowIndex(pItem) : -1;
    if (!GetCart() || nRow < 0)
        return 0;
    strText = GetCellTooltip(nRow, nColumn);
    return strText.IsEmpty() ? 0 : 1;
}

LRESULT CCartListCtrl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const LRESULT nResult = VXListCtrl::WindowProc(nMessage, wParam, lParam);
    if (nMessage == WM_LBUTTONDOWN && GetCart()) {
        // The coordinates are signed; without the casts to short a point left of or above the
        // client area would turn into a large positive one.
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        UINT nFlags = 0;
        int nColumn = -1;
        const int nRow = HitTestPoint(pt, &nFlags, &nColumn);
        if (nRow >= 0)
            ClickCell(nRow, nColumn);
    }
    return nResult;
}

// ---- The page

CActionWindowPageCart::CActionWindowPageCart(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageCart::~CActionWindowPageCart() = default;

HWND CActionWindowPageCart::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return hWnd;
    m_bCreated = true;
    auto spList = MakeVXWnd<CCartListCtrl>();
    // The list is kept only if its window was created, so users of m_spList test it for null. Fill
    // uses both items without a test once the list exists, so they have to be made in this same
    // call.
    if (spList->CreateList(VXWndRef::FromWnd(this)))
        m_spList = std::move(spList);
    AddImageItem(m_pBuy, CWString(), u"ShoppingCart", u"BuyButton");
    m_pBuy->SetInt(u"Visible", 1);
    AddTextItem(m_pTotal, false, CWString(), false, kTotalDrawFlags, ActionWindowColour(kActionColourDropText),
                ActionWindowColour(kActionColourTitleHilight), 100, 100, false);
    m_pTotal->SetInt(u"Visible", 1);
    m_pBuy->SetInt(u"Enabled", 1);
    EnsureToolTip(0);
    return hWnd;
}

bool CActionWindowPageCart::Destroy()
{
    // With the list gone, a late Fill returns early and the preferred height falls back to that of
    // an empty cart.
    m_spList.reset();
    return CActionWindowPageBase::Destroy();
}

CShoppingCart* CActionWindowPageCart::Cart() const
{
    return IsListedCartStore(m_pStore) ? m_pStore->GetCart() : nullptr;
}

int CActionWindowPageCart::Update(int /*nReason*/)
{
    // A store that is no longer listed is dropped before the first listed one is taken. A store
    // that is still listed stays selected.
    if (!IsListedCartStore(m_pStore))
        m_pStore = nullptr;
    if (!m_pStore && !GetCartStores().empty())
        m_pStore = GetCartStores().front();
    Fill();
    GetPane().RelayoutIfExpanded();
    // Fill marks the layout as dirty and LayoutChildren clears the mark. If it is still set here,
    // the relayout of the pane did not reach the children, and the page lays them out itself.
    if (m_bLayoutDirty && GetHwnd())
        RecalcLayout(true);
    return 1;
}

void CActionWindowPageCart::Fill()
{
    CShoppingCart* pCart = Cart();
    if (!pCart || !m_spList)
        return;
    m_spList->Fill(pCart);
    GetPane().RelayoutIfExpanded();
    m_pBuy->SetString(u"Text", pCart->GetPurchaseText());
    m_pTotal->SetString(u"Text", pCart->GetTotalText());
    // This also brings back the button that PressBuy has hidden, provided the cart still has rows.
    ShowItem(m_pBuy, pCart->GetRowCount() > 0);
    m_bLayoutDirty = true;
    InvalidateRect(nullptr, false);
    LogLine(eLogGeneral, u"CActionWindowPageCart::Fill", u"The cart shows %d items", pCart->GetRowCount());
}

int CActionWindowPageCart::GetPreferredHeight()
{
    CShoppingCart* pCart = Cart();
    if (!pCart || pCart->GetRowCount() <= 0 || !m_spList)
        return kCartEmptyHeight;
    // Three rows of 18 need 54 + 52 = 106 and get the minimum of 120; five rows need 90 + 52 =
    // 142.
    return std::max(kCartMinimumHeight, m_spList->GetIdealHeight() + kExtraHeight);
}

void CActionWindowPageCart::GetTitle(CWString& strTitle)
{
    // The last title is remembered, so the page keeps its name when the store is no longer listed.
    // The translated default is used only while no title has been seen.
    if (CShoppingCart* pCart = Cart())
        m_strTitle = pCart->GetTitle();
    if (m_strTitle.IsEmpty())
        m_strTitle = Translate(u"Shopping Cart");
    strTitle = m_strTitle;
}

CWString CActionWindowPageCart::GetBuyTooltip() const
{
    CShoppingCart* pCart = Cart();
    return pCart ? pCart->GetTooltip(kCartTooltipBuy, -1) : Translate(u"Purchase these items");
}

void CActionWindowPageCart::PressBuy()
{
    LogLine(eLogGeneral, u"CActionWindowPageCart::PressBuy", u"Buy pressed");
    if (CShoppingCart* pCart = Cart())
        pCart->Purchase();
    // Hidden until the store's next notice fills the page again.
    if (m_pBuy) {
        ShowItem(m_pBuy, false);
        InvalidateRect(nullptr, false);
    }
}

void CActionWindowPageCart::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pBuy) {
        PressBuy();
        return;
    }
    CActionWindowPageBase::OnItemClicked(nIndex, pItem);
}

CWString CActionWindowPageCart::GetToolTipText(VXPoint pt)
{
    // A hidden button keeps its rectangle, so its visibility is tested too; otherwise the buy
    // tooltip would appear over an empty strip.
    if (m_pBuy && m_pBuy->GetInt(u"Visible", 1) != 0 && m_pBuy->HitTest(pt, false))
        return GetBuyTooltip();
    return CActionWindowPageBase::GetToolTipText(pt);
}

void CActionWindowPageCart::LayoutChildren(VXLayoutRect& area)
{
    m_bLayoutDirty = false;
    if (!m_pBuy)
        return;
    VXRect rc = area.GetArea(0);
    CShoppingCart* pCart = Cart();
    if (pCart && pCart->GetRowCount() > 0) {
        // The strips are cut off from the bottom upwards. In an area from 0 to 200 the button gets
        // 176 to 200, the total 152 to 172 and the list 0 to 148.
        const VXRect rcBuy(rc.left, rc.bottom - kBuyHeight, rc.right, rc.bottom);
        rc.bottom = rcBuy.top - kStripGap;
        const VXRect rcTotal(rc.left, rc.bottom - kTotalHeight, rc.right, rc.bottom);
        rc.bottom = std::max(rc.top, rcTotal.top - kStripGap);
        // Moved only: their visibility is the fill's and the buy button's.
        m_pBuy->SetRect(rcBuy);
        m_pTotal->SetRect(rcTotal);
        POINT ptBuy{(rcBuy.left + rcBuy.right) / 2, (rcBuy.top + rcBuy.bottom) / 2};
        ::ClientToScreen(GetHwnd(), &ptBuy);
        LogLine(eLogGeneral, u"CActionWindowPageCart::LayoutChildren", u"The buy button is at %d %d",
                static_cast<int>(ptBuy.x), static_cast<int>(ptBuy.y));
        if (m_spList) {
            // Room for the vertical scroll bar is left out of the column widths, so the bar does
            // not cover the remove column at the right end.
            m_spList->SizeColumns(rc.Width() - GetSystemMetrics(SM_CXVSCROLL));
            ::MoveWindow(m_spList->GetHwnd(), rc.left, rc.top, rc.Width(), std::max(0, rc.Height()), TRUE);
        }
        return;
    }
    // This overwrites the total's text; the next Fill with a listed cart writes the total again.
    // The list is shrunk to nothing, not hidden.
    m_pTotal->SetString(u"Text", Translate(u"Cart is empty."));
    m_pTotal->SetRect(VXRect(rc.left, std::max(rc.top, rc.bottom - kCartEmptyHeight), rc.right, rc.bottom));
    m_pBuy->SetRect(VXRect());
    if (m_spList)
        ::MoveWindow(m_spList->GetHwnd(), 0, 0, 0, 0, TRUE);
}

LRESULT CActionWindowPageCart::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kNotifyCartChanged) {
        // Only a store that is listed: a stray number never becomes a store.
        if (CCartStore* pStore = FindCartStore(static_cast<intptr_t>(lParam))) {
            // The store is set before the update, which keeps a listed store, so the page switches
            // to whichever store sent the notice.
            m_pStore = pStore;
            Update(1);
        }
        return 1;
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}
