// The list view's geometry: rows under the header in report mode, a grid of cells in the
// other views. Every position is computed from the index, so a million rows cost nothing.
// The vertical scroll position counts rows (report) or lines of cells, never pixels.

#include <algorithm>
#include <climits>

#include "platform/base/Rect.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// Cell widths in pixels. The icon width is a minimum that grows with the image. The small width is
// fixed, and the list view falls back on it while column 0 has no width.
constexpr int kListViewIconCellWidth = 76;
constexpr int kListViewSmallCellWidth = 150;
// Room in pixels for a check box, which also sets a lower bound for the row height.
constexpr int kListViewStateWidth = 16;

// Stops at half the int range, so that adding a row height or a cell size to the result can't
// overflow. Row 100,000,000 at 20 pixels would lie at 2,000,000,000 and is held at 1,073,741,823.
int ClampListViewCoordinate(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

// A missing image list counts as 0 by 0, so callers can add the size without a test of their own.
SIZE CListView::ImageSize(int nList) const
{
    int cx = 0, cy = 0;
    if (m_ahImages[nList] && ImageList_GetIconSize(m_ahImages[nList], &cx, &cy))
        return SIZE{cx, cy};
    return SIZE{0, 0};
}

int CListView::ColumnCount() const
{
    return static_cast<int>(m_aColumns.size());
}

// The header holds the display order, as the user can drag columns there. Entry 0 is the index of
// the leftmost column, not its position.
std::vector<int> CListView::ColumnOrder() const
{
    std::vector<int> anOrder(m_aColumns.size());
    if (!anOrder.empty() && m_hHeader)
        SendMessageW(m_hHeader, HDM_GETORDERARRAY, anOrder.size(), reinterpret_cast<LPARAM>(anOrder.data()));
    return anOrder;
}

// Turns the header's coordinates into the list's. The header window itself is shifted by the
// scroll position, so its own rectangles don't include it: a column at 100 to 180 scrolled by 30
// comes out at 70 to 150. The height is that of the items area, and a column that can't be found
// gives an empty rectangle.
RECT CListView::ColumnRect(int nColumn) const
{
    RECT rc{};
    if (nColumn < 0 || nColumn >= ColumnCount() || !m_hHeader ||
        !SendMessageW(m_hHeader, HDM_GETITEMRECT, nColumn, reinterpret_cast<LPARAM>(&rc)))
        return RECT{};
    const RECT rcArea = ItemsArea();
    return RECT{rc.left - m_nScrollX, rcArea.top, rc.right - m_nScrollX, rcArea.bottom};
}

int CListView::TotalColumnWidth() const
{
    int nRight = 0;
    // The largest right edge is taken because the column with the last index need not be the
    // rightmost after a reorder. Adding m_nScrollX undoes the shift made by ColumnRect.
    for (int nColumn = 0; nColumn < ColumnCount(); ++nColumn)
        nRight = std::max<int>(nRight, ColumnRect(nColumn).right + m_nScrollX);
    return nRight;
}

RECT CListView::ItemsArea() const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // A window shorter than the header gets an empty area, not one with a negative height.
    rc.top = std::min<LONG>(rc.top + m_nHeaderHeight, rc.bottom);
    return rc;
}

SIZE CListView::GridCell() const
{
    switch (View()) {
    case LV_VIEW_ICON: {
        const SIZE icon = ImageSize(LVSIL_NORMAL);
        // The height leaves room for two lines of text. With 32-pixel images and a font height of
        // 16 the cell is 76 wide and 32 + 32 + 10 = 74 high.
        return SIZE{std::max<LONG>(kListViewIconCellWidth, icon.cx + 16),
                    std::max<LONG>(icon.cy, 32) + 2 * m_nFontHeight + 10};
    }
    case LV_VIEW_LIST: {
        const int nWidth = ColumnCount() > 0 ? RectWidth(ColumnRect(0)) : 0;
        return SIZE{nWidth > 0 ? nWidth : kListViewSmallCellWidth, m_nRowHeight};
    }
    case LV_VIEW_SMALLICON:
        return SIZE{kListViewSmallCellWidth, m_nRowHeight};
    default:
        // In report mode a cell is a whole row. Its width is kept at 1 or more even when there are
        // no columns.
        return SIZE{std::max(TotalColumnWidth(), 1), m_nRowHeight};
    }
}

// A line is a row of cells in the icon views, a column of cells in the list view and a single row
// in report mode. The result is at least 1, which lets callers divide by it: 400 pixels with
// 76-pixel cells hold 5.
int CListView::ItemsPerLine() const
{
    const RECT rcArea = ItemsArea();
    const SIZE cell = GridCell();
    switch (View()) {
    case LV_VIEW_ICON:
    case LV_VIEW_SMALLICON:
        return std::max(1, static_cast<int>(RectWidth(rcArea) / cell.cx));
    case LV_VIEW_LIST:
        return std::max(1, static_cast<int>(RectHeight(rcArea) / cell.cy));
    default:
        return 1;
    }
}

int CListView::LineCount() const
{
    const int nPerLine = ItemsPerLine();
    // Rounds up, so a last line that is not full still counts: 23 items at 5 per line give 27 / 5
    // = 5 lines. The sum is made in 64 bits because a virtual list can be very long.
    return static_cast<int>((static_cast<long long>(Count()) + nPerLine - 1) / nPerLine);
}

int CListView::CountPerPage() const
{
    const RECT rcArea = ItemsArea();
    const SIZE cell = GridCell();
    switch (View()) {
    case LV_VIEW_DETAILS:
        // Only whole rows count, so a very low window gives 0 here, while the other views report
        // at least one line.
        return std::max(0, static_cast<int>(RectHeight(rcArea) / m_nRowHeight));
    case LV_VIEW_LIST:
        return ItemsPerLine() * std::max(1, static_cast<int>(RectWidth(rcArea) / cell.cx));
    default:
        return ItemsPerLine() * std::max(1, static_cast<int>(RectHeight(rcArea) / cell.cy));
    }
}

// Computes one part of an item in client coordinates from the index and the scroll position alone.
// Items out of view get rectangles outside the window, which EnsureVisible relies on to see how
// far to scroll.
RECT CListView::ItemPart(int nItem, int nPart) const
{
    const RECT rcArea = ItemsArea();
    const SIZE small = ImageSize(LVSIL_SMALL);
    const int nStateWidth = HasCheckBoxes() ? kListViewStateWidth
                                            : (m_ahImages[LVSIL_STATE] ? ImageSize(LVSIL_STATE).cx : 0);
    RECT rcCell{};
    int xLabelRight = 0;
    if (View() == LV_VIEW_DETAILS) {
        const int nTop = ClampListViewCoordinate(rcArea.top + static_cast<long long>(nItem - m_nTop) * m_nRowHeight);
        const RECT rcColumn = ColumnCount() > 0 ? ColumnRect(0) : RECT{-m_nScrollX, 0, -m_nScrollX, 0};
        const RECT rcBounds{-m_nScrollX, nTop, TotalColumnWidth() - m_nScrollX, nTop + m_nRowHeight};
        if (nPart == LVIR_BOUNDS)
            return rcBounds;
        int x = rcColumn.left;
        // The indent is counted in small image widths, so 2 with 16-pixel images moves the item by
        // 32. Owner data lists have no stored rows to read it from.
        if (!IsOwnerData() && IsValid(nItem))
            x += m_aRows[nItem].iIndent * small.cx;
        x += nStateWidth;
        const RECT rcIcon{x, nTop, x + small.cx, nTop + m_nRowHeight};
        // If the column is narrower than the indent, state image and icon together, the label
        // becomes empty instead of turning inside out.
        const RECT rcLabel{rcIcon.right, nTop, std::max<LONG>(rcIcon.right, rcColumn.right), nTop + m_nRowHeight};
        switch (nPart) {
        case LVIR_ICON:
            return rcIcon;
        case LVIR_LABEL:
            return rcLabel;
        default: // LVIR_SELECTBOUNDS
            if (m_dwExStyle & LVS_EX_FULLROWSELECT)
                return rcBounds;
            return RECT{rcIcon.left, nTop, rcLabel.right, nTop + m_nRowHeight};
        }
    }
    const SIZE cell = GridCell();
    const int nPerLine = ItemsPerLine();
    const int nLine = nItem / nPerLine - m_nTop;
    const int nPosition = nItem % nPerLine;
    if (View() == LV_VIEW_LIST) {
        // Lines are columns here, so m_nTop moves the view sideways. Only the product with the
        // line can grow large, so only that axis is clamped.
        rcCell.left = ClampListViewCoordinate(static_cast<long long>(nLine) * cell.cx);
        rcCell.top = rcArea.top + nPosition * cell.cy;
    } else {
        rcCell.left = nPosition * cell.cx - m_nScrollX;
        rcCell.top = ClampListViewCoordinate(rcArea.top + static_cast<long long>(nLine) * cell.cy);
    }
    rcCell.right = rcCell.left + cell.cx;
    rcCell.bottom = rcCell.top + cell.cy;
    if (nPart == LVIR_BOUNDS)
        return rcCell;
    if (View() == LV_VIEW_ICON) {
        const SIZE icon = ImageSize(LVSIL_NORMAL);
        // Without images a 32-pixel square is still kept free, which agrees with the minimum used
        // by GridCell.
        const int cxIcon = icon.cx ? icon.cx : 32;
        const int cyIcon = icon.cy ? icon.cy : 32;
        const int xIcon = rcCell.left + (cell.cx - cxIcon) / 2;
        const RECT rcIcon{xIcon, rcCell.top + 2, xIcon + cxIcon, rcCell.top + 2 + cyIcon};
        const RECT rcLabel{rcCell.left, rcIcon.bottom + 2, rcCell.right, rcCell.bottom};
        if (nPart == LVIR_ICON)
            return rcIcon;
        if (nPart == LVIR_LABEL)
            return rcLabel;
        return RECT{rcCell.left, rcIcon.top, rcCell.right, rcCell.bottom};
    }
    xLabelRight = rcCell.right;
    const int x = rcCell.left + nStateWidth;
    const RECT rcIcon{x, rcCell.top, x + small.cx, rcCell.bottom};
    const RECT rcLabel{rcIcon.right, rcCell.top, xLabelRight, rcCell.bottom};
    if (nPart == LVIR_ICON)
        return rcIcon;
    if (nPart == LVIR_LABEL)
        return rcLabel;
    return RECT{rcIcon.left, rcCell.top, rcLabel.right, rcCell.bottom};
}

RECT CListView::SubItemRect(int nItem, int nSubItem, int nPart) const
{
    // Column 0 goes through ItemPart because it alone carries the indent, the state image and the
    // item's icon.
    if (View() != LV_VIEW_DETAILS || nSubItem == 0)
        return ItemPart(nItem, nPart);
    const RECT rcRow = ItemPart(nItem, LVIR_BOUNDS);
    const RECT rcColumn = ColumnRect(nSubItem);
    RECT rc{rcColumn.left, rcRow.top, rcColumn.right, rcRow.bottom};
    // Without the extended style the icon part has no width and the label fills the whole cell.
    const int cxIcon = (m_dwExStyle & LVS_EX_SUBITEMIMAGES) ? ImageSize(LVSIL_SMALL).cx : 0;
    if (nPart == LVIR_ICON)
        rc.right = rc.left + cxIcon;
    else if (nPart == LVIR_LABEL)
        rc.left += cxIcon;
    return rc;
}

// Finds the one candidate item by division, then tests its parts. The item index stays -1 unless a
// part was hit, so a point inside a cell but beside its icon and label counts as nowhere in the
// icon views.
LVHITTESTINFO CListView::HitTest(POINT pt, bool bSubItems) const
{
    LVHITTESTINFO hit{pt, 0, -1, 0};
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    // A point can lie outside on two sides at once, so these flags add up.
    if (pt.y < 0)
        hit.flags |= LVHT_ABOVE;
    if (pt.y >= rcClient.bottom)
        hit.flags |= LVHT_BELOW;
    if (pt.x < 0)
        hit.flags |= LVHT_TOLEFT;
    if (pt.x >= rcClient.right)
        hit.flags |= LVHT_TORIGHT;
    const RECT rcArea = ItemsArea();
    // A point over the header is inside the window but on no item.
    if (hit.flags || pt.y < rcArea.top) {
        hit.flags |= hit.flags ? 0 : LVHT_NOWHERE;
        return hit;
    }
    int nItem = -1;
    if (View() == LV_VIEW_DETAILS) {
        // Relative to the first row shown: with m_nTop at 20 and rows of 20 pixels, a point 45
        // pixels down is on row 20 + 2 = 22.
        const long long nRow = m_nTop + static_cast<long long>(pt.y - rcArea.top) / m_nRowHeight;
        nItem = nRow < Count() ? static_cast<int>(nRow) : -1;
    } else {
        const SIZE cell = GridCell();
        const int nPerLine = ItemsPerLine();
        const int nAcross = View() == LV_VIEW_LIST ? (pt.y - rcArea.top) / cell.cy : (pt.x + m_nScrollX) / cell.cx;
        const int nLine = m_nTop + (View() == LV_VIEW_LIST ? pt.x / cell.cx : (pt.y - rcArea.top) / cell.cy);
        const long long nIndex = static_cast<long long>(nLine) * nPerLine + nAcross;
        // The strip beyond the last whole cell of a line belongs to no item. Without the first
        // test a point there would hit the first item of the next line.
        if (nAcross < nPerLine && nIndex < Count())
            nItem = static_cast<int>(nIndex);
    }
    hit.flags = LVHT_NOWHERE;
    if (nItem < 0)
        return hit;
    const RECT rcIcon = ItemPart(nItem, LVIR_ICON);
    const RECT rcLabel = ItemPart(nItem, LVIR_LABEL);
    const bool bHasState = HasCheckBoxes() || m_ahImages[LVSIL_STATE];
    // The state image sits directly to the left of the icon, so its area is measured back from
    // there.
    const RECT rcState{rcIcon.left - (bHasState ? kListViewStateWidth : 0), rcIcon.top, rcIcon.left, rcIcon.bottom};
    if (ViewPointInRect(rcState, pt))
        hit.flags = LVHT_ONITEMSTATEICON;
    else if (ViewPointInRect(rcIcon, pt))
        hit.flags = LVHT_ONITEMICON;
    else if (ViewPointInRect(rcLabel, pt))
        hit.flags = LVHT_ONITEMLABEL;
    if (View() == LV_VIEW_DETAILS) {
        hit.iSubItem = -1;
        for (int nColumn = 0; nColumn < ColumnCount(); ++nColumn) {
            const RECT rcColumn = ColumnRect(nColumn);
            if (pt.x >= rcColumn.left && pt.x < rcColumn.right)
                hit.iSubItem = nColumn;
        }
        // Any cell of the row counts as the item; right of the last column is nowhere.
        if (hit.flags == LVHT_NOWHERE && hit.iSubItem >= 0)
            hit.flags = LVHT_ONITEMLABEL;
        // The columns are searched even when the caller doesn't want one, because the search also
        // decides whether the point is right of the last column.
        if (!bSubItems)
            hit.iSubItem = 0;
    }
    if (hit.flags != LVHT_NOWHERE)
        hit.iItem = nItem;
    return hit;
}

// Returns the item next to the given one, or -1 at an edge. From no item at all, down and right
// lead to item 0.
int CListView::Neighbour(int nItem, UINT nDirection) const
{
    const int nPerLine = ItemsPerLine();
    if (nItem < 0)
        return (nDirection & (LVNI_BELOW | LVNI_TORIGHT)) && Count() > 0 ? 0 : -1;
    long long nNext = -1;
    const bool bList = View() == LV_VIEW_LIST;
    const bool bReport = View() == LV_VIEW_DETAILS;
    // In the list view lines run down the screen; in the icon views across it.
    const UINT nAlongLine = bList ? (LVNI_BELOW | LVNI_ABOVE) : (LVNI_TORIGHT | LVNI_TOLEFT);
    const bool bForward = nDirection & (LVNI_BELOW | LVNI_TORIGHT);
    if (bReport) {
        if (nDirection & (LVNI_BELOW | LVNI_ABOVE))
            nNext = bForward ? nItem + 1LL : nItem - 1LL;
    } else if (nDirection & nAlongLine) {
        const int nPosition = nItem % nPerLine;
        // Movement along a line doesn't wrap: with 5 per line, right from item 4 gives -1, while
        // down from it in an icon view gives 9.
        if (bForward ? nPosition < nPerLine - 1 : nPosition > 0)
            nNext = bForward ? nItem + 1LL : nItem - 1LL;
    } else {
        nNext = bForward ? static_cast<long long>(nItem) + nPerLine : static_cast<long long>(nItem) - nPerLine;
    }
    // Also stops a step into the missing part of a short last line: of 23 items at 5 per line,
    // down from 21 would be 26 and gives -1.
    return nNext >= 0 && nNext < Count() ? static_cast<int>(nNext) : -1;
}

void CListView::Layout()
{
    // Showing a scroll bar or moving the header can send size messages that lead back here before
    // the first pass is done.
    if (m_bInLayout)
        return;
    m_bInLayout = true;
    m_nFontHeight = ViewFontHeight(GetFont());
    // The tallest content decides. With a font height of 16 and no images the row is 20 pixels;
    // 32-pixel small images make it 33.
    m_nRowHeight = std::max({m_nFontHeight + 4, static_cast<int>(ImageSize(LVSIL_SMALL).cy) + 1,
                             HasCheckBoxes() ? kListViewStateWidth : 0,
                             static_cast<int>(ImageSize(LVSIL_STATE).cy) + 1});
    // Run before the header is placed because showing or hiding the vertical bar changes the
    // client width read next.
    UpdateScrollBars();
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    const bool bShowHeader = View() == LV_VIEW_DETAILS && !(Style() & LVS_NOCOLUMNHEADER) && m_hHeader;
    if (bShowHeader) {
        // The header covers the client width or all the columns, whichever is wider, and is moved
        // left by the scroll position to stay over them.
        RECT rc{-m_nScrollX, 0, std::max<LONG>(rcClient.right, TotalColumnWidth()) - m_nScrollX, rcClient.bottom};
        WINDOWPOS pos{};
        HDLAYOUT layout{&rc, &pos};
        SendMessageW(m_hHeader, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        m_nHeaderHeight = pos.cy;
        SetWindowPos(m_hHeader, nullptr, pos.x, pos.y, pos.cx, pos.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | (IsWindowVisible(m_hWnd) ? SWP_SHOWWINDOW : 0));
        ShowWindow(m_hHeader, SW_SHOWNA);
    } else {
        m_nHeaderHeight = 0;
        if (m_hHeader)
            ShowWindow(m_hHeader, SW_HIDE);
    }
    // Run again because the header height has just been set, and with it the number of rows that
    // fit.
    UpdateScrollBars();
    m_bInLayout = false;
}

// Brings the scroll position into range and then shows it on the bars. ScrollTo depends on this
// clamping and passes its values in unchecked.
void CListView::UpdateScrollBars()
{
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    const bool bList = View() == LV_VIEW_LIST;
    const bool bReport = View() == LV_VIEW_DETAILS;
    const int nLines = LineCount();
    const SIZE cell = GridCell();
    const RECT rcArea = ItemsArea();
    const int nLinesPerPage = std::max(
        1, static_cast<int>(bList ? RectWidth(rcArea) / cell.cx : RectHeight(rcArea) / cell.cy));
    const int nContentWidth = bReport ? TotalColumnWidth() : (bList ? 0 : ItemsPerLine() * cell.cx);
    // The last page stays full: 100 lines at 10 per page allow a top line of 90 at most. A list
    // that fits goes back to 0.
    m_nTop = std::clamp(m_nTop, 0, std::max(0, nLines - nLinesPerPage));
    m_nScrollX = bList ? 0 : std::clamp(m_nScrollX, 0, std::max(0, nContentWidth - static_cast<int>(rcClient.right)));
    // The style hides the bars only; the position has already been clamped for scrolling by key or
    // by code.
    if (Style() & LVS_NOSCROLL)
        return;
    const int nLineBar = bList ? SB_HORZ : SB_VERT;
    // The maximum is inclusive, hence the minus 1. For 100 lines and a page of 10 the thumb stops
    // at 99 - 10 + 1 = 90, the same limit as the clamp above.
    SCROLLINFO lines{
        sizeof(SCROLLINFO), SIF_ALL, 0, std::max(nLines - 1, 0), static_cast<UINT>(nLinesPerPage), m_nTop, 0};
    const bool bNeedLines = nLines > nLinesPerPage;
    ShowScrollBar(m_hWnd, nLineBar, bNeedLines);
    SetScrollInfo(m_hWnd, nLineBar, &lines, m_bRedraw);
    if (!bList) {
        const bool bNeedWidth = nContentWidth > rcClient.right;
        ShowScrollBar(m_hWnd, SB_HORZ, bNeedWidth);
        SCROLLINFO width{sizeof(SCROLLINFO),
                         SIF_ALL,
                         0,
                         std::max(nContentWidth - 1, 0),
                         static_cast<UINT>(std::max<LONG>(rcClient.right, 0)),
                         m_nScrollX,
                         0};
        SetScrollInfo(m_hWnd, SB_HORZ, &width, m_bRedraw);
    }
}

// Takes any position, in lines and pixels, and compares after the clamp, so a scroll past the end
// repaints nothing.
void CListView::ScrollTo(int nTop, int nScrollX)
{
    const int nOldTop = m_nTop;
    const int nOldX = m_nScrollX;
    m_nTop = nTop;
    m_nScrollX = nScrollX;
    UpdateScrollBars();
    if (m_nTop == nOldTop && m_nScrollX == nOldX)
        return;
    if (m_nScrollX != nOldX)
        Layout(); // the header moves with the columns
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CListView::EnsureVisible(int nItem, bool bPartialOk)
{
    if (!IsValid(nItem))
        return false;
    const int nPerLine = ItemsPerLine();
    const int nLine = nItem / nPerLine;
    const RECT rcArea = ItemsArea();
    const SIZE cell = GridCell();
    const bool bList = View() == LV_VIEW_LIST;
    const int nExtent = bList ? RectWidth(rcArea) : RectHeight(rcArea);
    const int nStep = bList ? cell.cx : cell.cy;
    const int nFull = std::max(1, nExtent / nStep);
    const bool bPartlyShown = nExtent % nStep != 0 && nLine == m_nTop + nFull;
    int nTop = m_nTop;
    if (nLine < m_nTop)
        nTop = nLine;
    else if (nLine >= m_nTop + nFull && !(bPartialOk && bPartlyShown))
        nTop = nLine - nFull + 1;
    int nScrollX = m_nScrollX;
    if (View() == LV_VIEW_ICON || View() == LV_VIEW_SMALLICON) {
        // The move to the right is limited to rc.left, so an item wider than the window keeps its
        // left edge in view. A cell from 50 to 126 in a 100-pixel area scrolls by 26.
        const RECT rc = ItemPart(nItem, LVIR_BOUNDS);
        if (rc.left < 0)
            nScrollX += rc.left;
        else if (rc.right > rcArea.right)
            nScrollX += std::min<int>(rc.right - rcArea.right, rc.left);
    }
    ScrollTo(nTop, nScrollX);
    return true;
}

bool CListView::Scroll(int dx, int dy)
{
    const SIZE cell = GridCell();
    // Rounds pixels to the nearest line. Negative distances are rounded by size and negated, so
    // both directions behave alike: with 20-pixel rows 10 gives 1, -10 gives -1, and 9 or -9 gives
    // 0.
    auto rows = [](int nPixels, int nStep) {
        return nPixels >= 0 ? (nPixels + nStep / 2) / nStep : -((-nPixels + nStep / 2) / nStep);
    };
    if (View() == LV_VIEW_LIST)
        ScrollTo(m_nTop + rows(dx, cell.cx), 0);
    else
        ScrollTo(m_nTop + rows(dy, cell.cy), m_nScrollX + dx);
    return true;
}

void CListView::OnScroll(int nBar, int nCode, int nThumb)
{
    // Lines are on the vertical bar, except in the list view, where they are on the horizontal
    // one; the comparison swaps the two.
    const bool bLines = (nBar == SB_VERT) != (View() == LV_VIEW_LIST);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, nBar, &info);
    const int nPos = bLines ? m_nTop : m_nScrollX;
    const int nLine = bLines ? 1 : std::max(m_nFontHeight, 8);
    const int nPage = std::max<int>(static_cast<int>(info.nPage), 1);
    // The message carries 16 bits; a longer range takes the bar's own 32-bit position.
    const std::optional<int> nNew = ScrollRequestTarget(nCode, nPos, nLine, nPage, info.nMax,
                                                        info.nMax > 0xFFFF ? info.nTrackPos : nThumb);
    if (!nNew)
        return;
    if (bLines)
        ScrollTo(*nNew, m_nScrollX);
    else
        ScrollTo(m_nTop, *nNew);
}

// Built from the cells of the first and last items, so it moves with the scroll position.
RECT CListView::ViewRect() const
{
    if (Count() == 0)
        return RECT{};
    const RECT rcFirst = ItemPart(0, LVIR_BOUNDS);
    const RECT rcLast = ItemPart(Count() - 1, LVIR_BOUNDS);
    if (View() == LV_VIEW_DETAILS)
        return RECT{rcFirst.left, rcFirst.top, rcFirst.right, rcLast.bottom};
    const SIZE cell = GridCell();
    // A full line sets the extent, as the last one may be shorter. With fewer items than fit on a
    // line, only those count: 3 items where 5 fit give three cells.
    const int nPerLine = std::min(ItemsPerLine(), Count());
    if (View() == LV_VIEW_LIST)
        return RECT{rcFirst.left, rcFirst.top, rcLast.right, rcFirst.top + nPerLine * cell.cy};
    return RECT{rcFirst.left, rcFirst.top, rcFirst.left + nPerLine * cell.cx, rcLast.bottom};
}
