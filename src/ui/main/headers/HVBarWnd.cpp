#include "ui/main/headers/HVBarWnd.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kBarLinePadding = 4;

void DrawMenuMark(HDC hDC, const VXRect& rc, COLORREF cr)
{
    // A small downward triangle centred in the mark's box.
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    const POINT aPoints[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    const HBRUSH hBrush = CreateSolidBrush(cr);
    const HPEN hPen = CreatePen(PS_SOLID, 1, cr);
    const HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);
    const HGDIOBJ hOldPen = SelectObject(hDC, hPen);
    Polygon(hDC, aPoints, 3);
    SelectObject(hDC, hOldPen);
    SelectObject(hDC, hOldBrush);
    DeleteObject(hPen);
    DeleteObject(hBrush);
}

} // namespace

VXSize CHVBarItem::GetIdealSize()
{
    const VXSize text = GetSize();
    const int nMark = GetInt(u"Menu", 0) ? c_nMarkWidth : 0;
    return VXSize(text.cx + 2 * c_nPaddingX + nMark, text.cy + 2 * kBarLinePadding);
}

void CHVBarItem::Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags)
{
    const VXRect rcItem = GetRect();
    if (rcItem.IsRectEmpty() || !dc.GetDC())
        return;
    const bool bHot = VXRect::PtInRect(&rcItem, ptCursor.x, ptCursor.y);
    const COLORREF cr = bHot ? m_pBar->GetHighlightColor() : m_pBar->GetTextColor();
    SetInt(u"Text Color", static_cast<int>(cr));
    SetInt(u"Text Hilight Color", static_cast<int>(cr));
    const bool bMark = GetInt(u"Menu", 0) != 0;
    VXRect rcText = rcItem;
    rcText.left += c_nPaddingX;
    rcText.right -= c_nPaddingX + (bMark ? c_nMarkWidth : 0);
    CSkinTextItem::SetRect(rcText);
    CSkinTextItem::Paint(dc, ptCursor, nFlags);
    CSkinTextItem::SetRect(rcItem);
    if (bMark)
        DrawMenuMark(dc.GetDC(), VXRect(rcText.right, rcItem.top, rcText.right + c_nMarkWidth, rcItem.bottom), cr);
}

int CHVBarItem::GetCursor(VXPoint)
{
    return kVXCursorHandId;
}

bool CHVBarWnd::CreateBar(const VXWndRef& refParent, IHVBarOwner* pOwner)
{
    m_pOwner = pOwner;
    return CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

void CHVBarWnd::AddItem(const CWString& strName, const CWString& strText, int nFlags, bool bMenuMark)
{
    auto* pItem = new CHVBarItem(this);
    pItem->SetString(u"Name", strName);
    pItem->SetString(u"Text", strText);
    pItem->SetInt(u"Flags", nFlags);
    pItem->SetInt(u"Menu", bMenuMark ? 1 : 0);
    pItem->SetInt(u"Text Size Scale", c_nTextSizeScale);
    pItem->SetInt(u"Text Weight Scale", c_nTextWeightScale);
    m_apItems.push_back(pItem);
    AddChild(VXWndRef::FromItem(pItem));
}

void CHVBarWnd::ClearItems()
{
    std::vector<CHVBarItem*> apItems;
    apItems.swap(m_apItems);
    for (CHVBarItem* pItem : apItems)
        RemoveItemChild(pItem);
}

void CHVBarWnd::SetFirstItemText(const CWString& strText)
{
    if (m_apItems.empty())
        return;
    m_apItems.front()->SetString(u"Text", strText);
    MarkForLayout();
}

void CHVBarWnd::SetColors(COLORREF crText, COLORREF crHighlight)
{
    m_crText = crText;
    m_crHighlight = crHighlight;
    if (GetHwnd())
        InvalidateRect(nullptr, false);
}

VXSize CHVBarWnd::GetIdealSize()
{
    VXSize size(0, 0);
    for (CHVBarItem* pItem : m_apItems) {
        const VXSize item = pItem->GetIdealSize();
        size.cx += item.cx + (size.cx ? c_nItemGap : 0);
        size.cy = std::max(size.cy, item.cy);
    }
    if (m_apItems.empty()) {
        // An empty bar keeps the height of one line so the header does not jump.
        CHVBarItem probe(this);
        probe.SetString(u"Text", CWString(u"Ag"));
        probe.SetInt(u"Text Size Scale", c_nTextSizeScale);
        probe.SetInt(u"Text Weight Scale", c_nTextWeightScale);
        size.cy = probe.GetIdealSize().cy;
    }
    return size;
}

void CHVBarWnd::MarkForLayout()
{
    if (!GetHwnd())
        return;
    RecalcLayout(true);
    InvalidateRect(nullptr, false);
}

void CHVBarWnd::LayoutChildren(VXLayoutRect& area)
{
    for (CHVBarItem* pItem : m_apItems) {
        const int nWidth = std::min(pItem->GetIdealSize().cx, area.GetArea(1).Width());
        pItem->SetRect(area.CutLeftBox(std::max(nWidth, 0), -1, c_nItemGap, false, true, false));
    }
}

bool CHVBarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    if (m_pOwner)
        m_pOwner->PaintBarBackground(this, dc, ClientToScreenRect(rcClient));
    PaintItems(dc, ptCursor);
    return true;
}

void CHVBarWnd::OnItemClicked(int, VXSkinItem* pItem)
{
    const auto it = std::find(m_apItems.begin(), m_apItems.end(), pItem);
    if (!m_pOwner || it == m_apItems.end())
        return;
    const CWString strName = (*it)->GetString(u"Name");
    if ((*it)->GetInt(u"Menu", 0))
        m_pOwner->OnBarItemMenu(this, strName, ClientToScreenRect((*it)->GetRect()), 0);
    else
        m_pOwner->OnBarItemChosen(this, strName, 0);
}
