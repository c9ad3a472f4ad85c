// The list view's painting. Only the rows (or cells) inside the update area are drawn, and
// with owner data the parent is asked once per row and column shown, after a cache hint.

#include <algorithm>

#include "platform/base/Rect.h"
#include "platform/controls/ListViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

// Paints the list in one pass per WM_PAINT: fill the background, work out which items to visit,
// draw them, then lay the grid lines on top. OnPaint sets up the font and the transparent text
// mode in the DC, and PaintReportRow or PaintGridItem rely on both. Selected and focused rows are
// drawn from state the control keeps itself, while text, images and other state of owner-data rows
// come from the parent. What is drawn depends on whether the window has the focus, so that is read
// once and passed down.
constexpr int kListViewTextPadding = 6;

// What a row shows in its first column.
struct SListViewShown {
    std::u16string strText;
    // Below 0 means that no image is drawn.
    int iImage = -1;
    // LVIS_* bits: selected and focused, plus the state image index in bits 12 to 15.
    UINT nState = 0;
};

} // namespace

// CLR_NONE gives the window colour too, so OnPaint has an opaque colour to fill with in every
// case.
COLORREF CListView::BackColour() const
{
    return m_crBk == CLR_DEFAULT || m_crBk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_crBk;
}

void CListView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    // With redrawing off, BeginPaint and EndPaint still have to run: they validate the update
    // area, and without them WM_PAINT would come again and again.
    if (!m_bRedraw) {
        EndPaint(m_hWnd, &ps);
        return;
    }
    ViewFillSolid(hdc, ps.rcPaint, BackColour());
    HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    const bool bFocusWindow = GetFocus() == m_hWnd;
    const RECT rcArea = ItemsArea();
    const RECT rcPaint = IntersectRects(ps.rcPaint, rcArea);
    if (Count() > 0 && !IsRectEmptyValue(rcPaint)) {
        int nFirst, nLast;
        if (View() == LV_VIEW_DETAILS) {
            // The bottom of a rectangle is exclusive, hence the -1 for the last row. With rows 20
            // high, an area from y = 24 and an update from 44 to 84, the rows are m_nTop + 1 and
            // m_nTop + 59 / 20 = m_nTop + 2; without the -1 an untouched third row would be
            // visited.
            nFirst = m_nTop + static_cast<int>(rcPaint.top - rcArea.top) / m_nRowHeight;
            nLast = m_nTop + static_cast<int>(rcPaint.bottom - 1 - rcArea.top) / m_nRowHeight;
        } else {
            const int nPerLine = ItemsPerLine();
            const SIZE cell = GridCell();
            // A line is a column of items in the list view and a row of items in the icon views,
            // so the size is taken across the lines. The division rounds up to include a partly
            // visible line: 250 pixels with cells of 80 give 329 / 80 = 4 lines. The range follows
            // from the items area, not from the update area.
            const int nLines = View() == LV_VIEW_LIST ? (RectWidth(rcArea) + cell.cx - 1) / cell.cx
                                                      : (RectHeight(rcArea) + cell.cy - 1) / cell.cy;
            nFirst = m_nTop * nPerLine;
            // The last item of the last line, worked out in 64 bits and capped before the cast to
            // int. With 5 items per line, m_nTop 2 and 4 lines, the items are 10 to 29.
            nLast = static_cast<int>(
                std::min<long long>(static_cast<long long>(m_nTop + nLines) * nPerLine - 1, INT32_MAX));
        }
        // The view can reach past the last item; the loop and the hint below must not.
        nLast = std::min(nLast, Count() - 1);
        if (nFirst <= nLast) {
            // The hint goes out before the first row is asked for, so the parent can load the
            // whole range at once. Both ends are inclusive.
            if (IsOwnerData()) {
                NMLVCACHEHINT hint{};
                hint.iFrom = nFirst;
                hint.iTo = nLast;
                NotifyParent(hint.hdr, LVN_ODCACHEHINT);
            }
            for (int nItem = nFirst; nItem <= nLast; ++nItem) {
                if (View() == LV_VIEW_DETAILS)
                    PaintReportRow(hdc, nItem, bFocusWindow);
                else
                    PaintGridItem(hdc, nItem, bFocusWindow);
            }
        }
    }
    // Grid lines come after the rows, or the background of a selected row would cover them. The
    // horizontal ones go on down to the end of the area, below the last item too.
    if (View() == LV_VIEW_DETAILS && (m_dwExStyle & LVS_EX_GRIDLINES)) {
        const COLORREF crGrid = GetSysColor(COLOR_BTNFACE);
        for (int nColumn = 0; nColumn < ColumnCount(); ++nColumn) {
            const RECT rcColumn = ColumnRect(nColumn);
            ViewFillSolid(hdc, RECT{rcColumn.right - 1, rcArea.top, rcColumn.right, rcArea.bottom}, crGrid);
        }
        const int nRight = TotalColumnWidth() - m_nScrollX;
        for (int y = rcArea.top + m_nRowHeight - 1; y < rcArea.bottom; y += m_nRowHeight)
            ViewFillSolid(hdc, RECT{rcArea.left, y, nRight, y + 1}, crGrid);
    }
    // The list's font must not stay selected in the DC when it is handed back.
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}

namespace {

// Keeps just the state bits the parent was asked for. If it sets LVIS_SELECTED unasked, that bit
// is dropped and the control's own selection decides.
SListViewShown ListViewShownFrom(const LVITEMW& answer, std::u16string&& strText, UINT nAskedState, UINT nOwnState)
{
    SListViewShown shown;
    shown.strText = std::move(strText);
    shown.iImage = answer.iImage;
    shown.nState = nOwnState | (answer.state & nAskedState);
    return shown;
}

} // namespace

// Draws one row of the details view in layers: text background, selection, then the first column
// with its check box or state image and icon, then the other columns, and the focus rectangle
// last.
void CListView::PaintReportRow(HDC hdc, int nItem, bool bFocusWindow)
{
    // The first column's text, image and state come in one request when the parent has them.
    const UINT nOwnState = (m_selection.Contains(nItem) ? LVIS_SELECTED : 0) | (m_nFocus == nItem ? LVIS_FOCUSED : 0);
    SListViewShown shown;
    if (IsOwnerData()) {
        // The parent supplies the state bits in the callback mask, and the check box state where
        // the list has check boxes. When neither applies, state is left out of the request.
        const UINT nAskedState = m_nCallbackMask | (HasCheckBoxes() ? LVIS_STATEIMAGEMASK : 0);
        UINT nMask = LVIF_TEXT;
        if (m_ahImages[LVSIL_SMALL])
            nMask |= LVIF_IMAGE;
        if (nAskedState)
            nMask |= LVIF_STATE;
        std::u16string strText;
        const LVITEMW answer = AskDisplayInfo(nItem, 0, nMask, &strText);
        shown = ListViewShownFrom(answer, std::move(strText), nAskedState, nOwnState);
        // The image was not asked for, so whatever the answer holds there is not used.
        if (!(nMask & LVIF_IMAGE))
            shown.iImage = -1;
    } else {
        shown.strText = ItemText(nItem, 0);
        shown.iImage = m_ahImages[LVSIL_SMALL] ? ItemImage(nItem) : -1;
        shown.nState = ItemState(nItem, ~0U);
    }
    // Without the focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button
    // face colours instead of the highlight.
    const bool bSelected = (shown.nState & LVIS_SELECTED) && (bFocusWindow || (Style() & LVS_SHOWSELALWAYS));
    const COLORREF crText = m_crText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_crText;
    const COLORREF crSelected = GetSysColor(bFocusWindow ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    const RECT rcBounds = ItemPart(nItem, LVIR_BOUNDS);
    const RECT rcIcon = ItemPart(nItem, LVIR_ICON);
    const RECT rcLabel = ItemPart(nItem, LVIR_LABEL);
    const RECT rcSelect = ItemPart(nItem, LVIR_SELECTBOUNDS);
    if (m_crTextBk != CLR_DEFAULT && m_crTextBk != CLR_NONE)
        ViewFillSolid(hdc, rcBounds, m_crTextBk);
    if (bSelected)
        ViewFillSolid(hdc, m_dwExStyle & LVS_EX_FULLROWSELECT ? rcSelect : rcLabel,
                      GetSysColor(bFocusWindow ? COLOR_HIGHLIGHT : COLOR_BTNFACE));

    const RECT rcColumn0 = ColumnCount() > 0 ? ColumnRect(0) : RECT{};
    // The clip keeps a wide icon or label of column 0 out of its neighbours. RestoreDC brings back
    // the former clip, and the former text colour with it. Without columns the rectangle is empty
    // and nothing of this part shows.
    SaveDC(hdc);
    IntersectClipRect(hdc, rcColumn0.left, rcBounds.top, rcColumn0.right, rcBounds.bottom);
    // The state image index is 1-based and 0 means none: state 0x2000 gives 2, which is a ticked
    // check box or image 1 of the state list.
    const UINT nStateImage = (shown.nState & LVIS_STATEIMAGEMASK) >> 12;
    // The state image takes the 16 pixels left of the icon; if the icon starts at the column's
    // edge, the rectangle has no width.
    const RECT rcState{rcIcon.left - (rcIcon.left > rcColumn0.left ? 16 : 0), rcBounds.top, rcIcon.left,
                       rcBounds.bottom};
    if (HasCheckBoxes() && !m_ahImages[LVSIL_STATE])
        ViewDrawCheckBox(hdc, rcState, nStateImage == 2);
    else if (m_ahImages[LVSIL_STATE] && nStateImage > 0)
        ImageList_Draw(m_ahImages[LVSIL_STATE], static_cast<int>(nStateImage) - 1, hdc, rcState.left, rcState.top,
                       ILD_TRANSPARENT);
    if (shown.iImage >= 0 && m_ahImages[LVSIL_SMALL])
        ImageList_Draw(m_ahImages[LVSIL_SMALL], shown.iImage, hdc, rcIcon.left, rcIcon.top,
                       bSelected && bFocusWindow ? ILD_SELECTED : ILD_TRANSPARENT);
    SetTextColor(hdc, bSelected ? crSelected : crText);
    const int nJustify0 = ColumnCount() > 0 ? m_aColumns[0].fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
    ViewDrawLabel(hdc, shown.strText.c_str(), RECT{rcLabel.left + 2, rcLabel.top, rcLabel.right - 2, rcLabel.bottom},
                  nJustify0 == LVCFMT_RIGHT ? DT_RIGHT : (nJustify0 == LVCFMT_CENTER ? DT_CENTER : DT_LEFT));
    RestoreDC(hdc, -1);

    // Read after RestoreDC, since the clip of column 0 would make the other cells look hidden.
    // Cells outside the box are skipped before their text is fetched, which saves asking the
    // parent for it.
    RECT rcClip;
    GetClipBox(hdc, &rcClip);
    // Without full row select the highlight covers just the label, so the other cells keep the
    // normal text colour.
    const bool bFullRowText = bSelected && (m_dwExStyle & LVS_EX_FULLROWSELECT);
    for (int nColumn = 1; nColumn < ColumnCount(); ++nColumn) {
        const RECT rcCell = SubItemRect(nItem, nColumn, LVIR_LABEL);
        if (rcCell.right <= rcCell.left || rcCell.right <= rcClip.left || rcCell.left >= rcClip.right)
            continue;
        // The text goes by the column's sub-item, which can differ from its index.
        const std::u16string strText = ItemText(nItem, m_aColumns[nColumn].iSubItem);
        const int nJustify = m_aColumns[nColumn].fmt & LVCFMT_JUSTIFYMASK;
        SetTextColor(hdc, bFullRowText ? crSelected : crText);
        SaveDC(hdc);
        IntersectClipRect(hdc, rcCell.left, rcCell.top, rcCell.right, rcCell.bottom);
        ViewDrawLabel(
            hdc, strText.c_str(),
            RECT{rcCell.left + kListViewTextPadding, rcCell.top, rcCell.right - kListViewTextPadding, rcCell.bottom},
            nJustify == LVCFMT_RIGHT ? DT_RIGHT : (nJustify == LVCFMT_CENTER ? DT_CENTER : DT_LEFT));
        RestoreDC(hdc, -1);
    }
    // DrawFocusRect inverts pixels, so it has to follow everything else; a second call on the same
    // rectangle would remove it.
    if (bFocusWindow && m_nFocus == nItem) {
        const RECT rcFocus = m_dwExStyle & LVS_EX_FULLROWSELECT ? rcSelect : rcLabel;
        DrawFocusRect(hdc, &rcFocus);
    }
}

// Draws one item of the views other than details. The selection fills the label alone, and the
// icon shows it through ILD_SELECTED while the window has the focus.
void CListView::PaintGridItem(HDC hdc, int nItem, bool bFocusWindow)
{
    const std::u16string strText = ItemText(nItem, 0);
    const UINT nState = ItemState(nItem, ~0U);
    const bool bSelected = (nState & LVIS_SELECTED) && (bFocusWindow || (Style() & LVS_SHOWSELALWAYS));
    const RECT rcIcon = ItemPart(nItem, LVIR_ICON);
    const RECT rcLabel = ItemPart(nItem, LVIR_LABEL);
    const bool bIconView = View() == LV_VIEW_ICON;
    // The icon view uses the large images, the other grid views the small ones. Without an image
    // list the item's image is not looked up.
    HIMAGELIST hImages = m_ahImages[bIconView ? LVSIL_NORMAL : LVSIL_SMALL];
    if (hImages) {
        const int iImage = ItemImage(nItem);
        if (iImage >= 0)
            ImageList_Draw(hImages, iImage, hdc, rcIcon.left, rcIcon.top,
                           bSelected && bFocusWindow ? ILD_SELECTED : ILD_TRANSPARENT);
    }
    // The box takes the 16 pixels left of the icon; the icon view draws none.
    if (!bIconView && HasCheckBoxes())
        ViewDrawCheckBox(hdc, RECT{rcIcon.left - 16, rcIcon.top, rcIcon.left, rcIcon.bottom},
                         ((nState & LVIS_STATEIMAGEMASK) >> 12) == 2);
    if (bSelected)
        ViewFillSolid(hdc, rcLabel, GetSysColor(bFocusWindow ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    const COLORREF crText = m_crText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_crText;
    SetTextColor(hdc, bSelected ? GetSysColor(bFocusWindow ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT) : crText);
    ViewDrawLabel(hdc, strText.c_str(), RECT{rcLabel.left + 2, rcLabel.top, rcLabel.right - 2, rcLabel.bottom},
                  bIconView ? DT_CENTER : DT_LEFT);
    if (bFocusWindow && m_nFocus == nItem)
        DrawFocusRect(hdc, &rcLabel);
}
