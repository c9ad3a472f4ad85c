// The tree view's rows: the list of items shown (those whose ancestors are all expanded),
// where each part of a row lies, hit tests, scrolling (by rows) and painting.

#include <algorithm>

#include "platform/base/Rect.h"
#include "platform/controls/TreeViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

constexpr int kTreeViewStateWidth = 16;
constexpr int kTreeViewButtonSize = 9;

SIZE TreeViewImageSize(HIMAGELIST hImages)
{
    int cx = 0, cy = 0;
    if (hImages && ImageList_GetIconSize(hImages, &cx, &cy))
        return SIZE{cx, cy};
    return SIZE{0, 0};
}

// Lists each item before its children, depth first. A collapsed item is listed but its branch is
// skipped: with A holding B and C, followed by D, the rows are A, B, C, D, or A, D once A is
// collapsed.
void AddTreeViewRows(STreeNode* pParent, std::vector<STreeNode*>& apRows)
{
    for (auto& spChild : pParent->aspChildren) {
        apRows.push_back(spChild.get());
        if (spChild->nState & TVIS_EXPANDED)
            AddTreeViewRows(spChild.get(), apRows);
    }
}

} // namespace

// Rebuilds the rows only when they are marked dirty, filling the list and the index map together
// so that they agree. The result refers to the cache itself, so a later rebuild changes what the
// caller holds.
const std::vector<STreeNode*>& CTreeView::Visible() const
{
    if (m_bVisibleDirty) {
        m_apVisible.clear();
        AddTreeViewRows(const_cast<STreeNode*>(&m_root), m_apVisible);
        m_mapVisibleIndex.clear();
        for (size_t n = 0; n < m_apVisible.size(); ++n)
            m_mapVisibleIndex[m_apVisible[n]] = static_cast<int>(n);
        m_bVisibleDirty = false;
    }
    return m_apVisible;
}

// Has to follow a change to the items, their order or their expansion. The dirty mark comes first
// because UpdateScrollBars reads the rows.
void CTreeView::VisibleChanged()
{
    m_bVisibleDirty = true;
    UpdateScrollBars();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Calls Visible for its effect, to bring the map up to date. Gives -1 for an item under a
// collapsed ancestor.
int CTreeView::VisibleIndex(const STreeNode* pNode) const
{
    Visible();
    auto it = m_mapVisibleIndex.find(pNode);
    return it == m_mapVisibleIndex.end() ? -1 : it->second;
}

int CTreeView::Level(const STreeNode* pNode) const
{
    int nLevel = 0;
    for (const STreeNode* p = pNode->pParent; p && !IsRoot(p); p = p->pParent)
        ++nLevel;
    return nLevel;
}

// A height that was set wins; otherwise the tallest of text, images and check box decides. Text 16
// high with 16-pixel images gives max(19, 17, 1) = 19, and 32-pixel images give 33. The image
// terms add 1 even without a list, so the result is at least 1, which the divisions by it rely on.
int CTreeView::ItemHeight() const
{
    if (m_nItemHeight > 0)
        return m_nItemHeight;
    if (m_nFontHeight == 0)
        m_nFontHeight = ViewFontHeight(GetFont());
    return std::max({m_nFontHeight + 3, static_cast<int>(TreeViewImageSize(m_ahImages[TVSIL_NORMAL]).cy) + 1,
                     static_cast<int>(TreeViewImageSize(m_ahImages[TVSIL_STATE]).cy) + 1,
                     (Style() & TVS_CHECKBOXES) ? kTreeViewStateWidth : 0});
}

int CTreeView::RowsPerPage() const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    return std::max(0, static_cast<int>(rc.bottom) / ItemHeight());
}

int CTreeView::ItemLeft(const STreeNode* pNode) const
{
    // Top-level items get an extra column only if there are lines or buttons to put in it. With an
    // indent of 19, an item at level 1 then starts at 2 * 19 = 38 before scrolling.
    const bool bRootRoom = (Style() & TVS_LINESATROOT) && (Style() & (TVS_HASLINES | TVS_HASBUTTONS));
    return (Level(pNode) + (bRootRoom ? 1 : 0)) * m_nIndent - m_nScrollX;
}

RECT CTreeView::RowRect(int nRow) const
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const int nHeight = ItemHeight();
    const int nTop = (nRow - m_nTop) * nHeight;
    return RECT{0, nTop, rc.right, nTop + nHeight};
}

// The left edge is also where the state icon ends, and HitTest and PaintRow use it so. A state
// image list decides that width before the check box style does. Without normal images the
// rectangle has no width.
RECT CTreeView::IconRect(const STreeNode* pNode) const
{
    const RECT rcRow = RowRect(VisibleIndex(pNode));
    int x = ItemLeft(pNode);
    if (m_ahImages[TVSIL_STATE])
        x += TreeViewImageSize(m_ahImages[TVSIL_STATE]).cx;
    else if (Style() & TVS_CHECKBOXES)
        x += kTreeViewStateWidth;
    return RECT{x, rcRow.top, x + TreeViewImageSize(m_ahImages[TVSIL_NORMAL]).cx, rcRow.bottom};
}

RECT CTreeView::LabelRect(const STreeNode* pNode) const
{
    const RECT rcIcon = IconRect(pNode);
    // A 2-pixel gap follows an icon. The 4 added to the text width leaves 2 pixels on each side,
    // which PaintRow counts on when it draws from left + 2. Text 50 wide after an icon ending at
    // 16 gives 18 to 72.
    const int x = rcIcon.right + (rcIcon.right > rcIcon.left ? 2 : 0);
    // A text the parent gives on request may change at any time: it is measured each time.
    int nTextWidth = pNode->bTextCallback ? -1 : pNode->nTextWidth;
    if (nTextWidth < 0) {
        HDC hdc = CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = SelectObject(hdc, GetFont());
        nTextWidth = ViewTextWidth(hdc, NodeText(pNode).c_str());
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        if (!pNode->bTextCallback)
            pNode->nTextWidth = nTextWidth;
    }
    return RECT{x, rcIcon.top, x + nTextWidth + 4, rcIcon.bottom};
}

// Points outside the client area get direction flags and no item. Inside, y gives the row and x
// the part: the edges are compared from left to right, so each test relies on the earlier ones
// having failed.
TVHITTESTINFO CTreeView::HitTest(POINT pt) const
{
    TVHITTESTINFO hit{pt, 0, nullptr};
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    if (pt.y < 0)
        hit.flags |= TVHT_ABOVE;
    if (pt.y >= rcClient.bottom)
        hit.flags |= TVHT_BELOW;
    if (pt.x < 0)
        hit.flags |= TVHT_TOLEFT;
    if (pt.x >= rcClient.right)
        hit.flags |= TVHT_TORIGHT;
    if (hit.flags)
        return hit;
    const int nRow = m_nTop + pt.y / ItemHeight();
    const auto& apVisible = Visible();
    if (nRow >= static_cast<int>(apVisible.size())) {
        hit.flags = TVHT_NOWHERE;
        return hit;
    }
    const STreeNode* pNode = apVisible[nRow];
    hit.hItem = ToHandle(pNode);
    const int xItem = ItemLeft(pNode);
    const bool bButton = (Style() & TVS_HASBUTTONS) && HasChildren(pNode) &&
                         (Level(pNode) > 0 || (Style() & TVS_LINESATROOT));
    const RECT rcIcon = IconRect(pNode);
    // The button owns the whole indent column left of the item, not just its drawn box: with an
    // indent of 19 and the item at 38, that is x from 19 to 37.
    if (pt.x < xItem - m_nIndent)
        hit.flags = TVHT_ONITEMINDENT;
    else if (pt.x < xItem)
        hit.flags = bButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (pt.x < rcIcon.left)
        hit.flags = TVHT_ONITEMSTATEICON;
    else if (pt.x < rcIcon.right)
        hit.flags = TVHT_ONITEMICON;
    else if (pt.x < LabelRect(pNode).right)
        hit.flags = TVHT_ONITEMLABEL;
    else
        hit.flags = TVHT_ONITEMRIGHT;
    return hit;
}

int CTreeView::ContentWidth() const
{
    return m_nContentWidth;
}

// Brings the scroll position into range, then sets the bars from it. Showing or hiding a bar
// changes the client area and can send WM_SIZE in the middle of this, so m_bInScrollUpdate makes a
// nested call return.
void CTreeView::UpdateScrollBars()
{
    if (m_bInScrollUpdate || !m_bRedraw)
        return;
    m_bInScrollUpdate = true;
    const int nRows = static_cast<int>(Visible().size());
    const int nPage = std::max(1, RowsPerPage());
    m_nTop = std::clamp(m_nTop, 0, std::max(0, nRows - nPage));
    // The widest row seen so far sets the horizontal extent; measuring every row would cost
    // a text layout per item.
    const int nLast = std::min(nRows, m_nTop + nPage + 1);
    // Adding m_nScrollX turns a window position back into a content position. The range runs one
    // row past the page to take in a row cut off at the bottom.
    for (int nRow = m_nTop; nRow < nLast; ++nRow)
        m_nContentWidth = std::max<int>(m_nContentWidth, LabelRect(Visible()[nRow]).right + m_nScrollX);
    if (nRows == 0)
        m_nContentWidth = 0;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, m_nContentWidth - static_cast<int>(rc.right)));
    if (!(Style() & TVS_NOSCROLL)) {
        ShowScrollBar(m_hWnd, SB_VERT, nRows > nPage);
        // The maximum is the last row, inclusive. For 30 rows and a page of 10 it is 29, and the
        // bar stops at 29 - 10 + 1 = 20, the same limit as the clamp above.
        SCROLLINFO rows{sizeof(SCROLLINFO), SIF_ALL, 0, std::max(nRows - 1, 0), static_cast<UINT>(nPage), m_nTop, 0};
        SetScrollInfo(m_hWnd, SB_VERT, &rows, TRUE);
        if (!(Style() & TVS_NOHSCROLL)) {
            GetClientRect(m_hWnd, &rc);
            ShowScrollBar(m_hWnd, SB_HORZ, m_nContentWidth > rc.right);
            SCROLLINFO width{sizeof(SCROLLINFO),
                             SIF_ALL,
                             0,
                             std::max(m_nContentWidth - 1, 0),
                             static_cast<UINT>(std::max<LONG>(rc.right, 0)),
                             m_nScrollX,
                             0};
            SetScrollInfo(m_hWnd, SB_HORZ, &width, TRUE);
        }
    }
    m_bInScrollUpdate = false;
}

// Callers may pass positions out of range and leave the clamping to UpdateScrollBars. Comparing
// afterwards means that a wheel turn at the top end repaints nothing.
void CTreeView::ScrollTo(int nTop, int nScrollX)
{
    const int nOldTop = m_nTop;
    const int nOldX = m_nScrollX;
    m_nTop = nTop;
    m_nScrollX = nScrollX;
    UpdateScrollBars();
    if (m_nTop != nOldTop || m_nScrollX != nOldX)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Opens the ancestors, then scrolls no further than needed. True means that the final scroll moved
// the top row; false covers an item already in view as well as one deleted or still hidden.
bool CTreeView::EnsureVisible(STreeNode* pNode)
{
    std::vector<STreeNode*> apAncestors;
    for (STreeNode* p = pNode->pParent; p && !IsRoot(p); p = p->pParent)
        apAncestors.push_back(p);
    // Outermost first. Expand can run parent code that deletes items, but nodes are owned by their
    // parents, so while pNode lives its ancestors do too.
    for (auto it = apAncestors.rbegin(); it != apAncestors.rend(); ++it) {
        if (!IsExpanded(*it))
            Expand(*it, TVE_EXPAND);
        if (!m_setNodes.count(pNode))
            return false;
    }
    const int nRow = VisibleIndex(pNode);
    if (nRow < 0)
        return false;
    const int nPage = std::max(1, RowsPerPage());
    int nTop = m_nTop;
    if (nRow < nTop)
        nTop = nRow;
    else if (nRow >= nTop + nPage)
        nTop = nRow - nPage + 1;
    const int nOldTop = m_nTop;
    ScrollTo(nTop, m_nScrollX);
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    const RECT rcLabel = LabelRect(pNode);
    // Puts the label one indent from the left edge: a left of -30 with a scroll of 50 and an
    // indent of 19 asks for 1, which moves the label to 19.
    if (rcLabel.left < 0 || rcLabel.right > rcClient.right)
        ScrollTo(m_nTop, std::max(0, m_nScrollX + static_cast<int>(rcLabel.left) - m_nIndent));
    return m_nTop != nOldTop;
}

void CTreeView::OnScroll(int nBar, int nCode, int nThumb)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, nBar, &info);
    const bool bRows = nBar == SB_VERT;
    const int nPos = bRows ? m_nTop : m_nScrollX;
    const int nLine = bRows ? 1 : m_nIndent;
    const int nPage = std::max<int>(static_cast<int>(info.nPage), 1);
    // The message carries 16 bits; a longer range takes the bar's own 32-bit position.
    const std::optional<int> nNew = ScrollRequestTarget(nCode, nPos, nLine, nPage, info.nMax,
                                                        info.nMax > 0xFFFF ? info.nTrackPos : nThumb);
    if (!nNew)
        return;
    if (bRows)
        ScrollTo(*nNew, m_nScrollX);
    else
        ScrollTo(m_nTop, *nNew);
}

void CTreeView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    // BeginPaint and EndPaint run even with redraw off; without them the area would stay invalid
    // and WM_PAINT would keep coming.
    if (!m_bRedraw) {
        EndPaint(m_hWnd, &ps);
        return;
    }
    ViewFillSolid(hdc, ps.rcPaint, m_crBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_crBk);
    HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    const bool bFocusWindow = GetFocus() == m_hWnd;
    // A copy, because painting can ask the parent for text, and a handler that changes the tree
    // can make Visible refill its list during the loop.
    const auto apVisible = Visible();
    const int nHeight = ItemHeight();
    const int nFirst = m_nTop + std::max<int>(0, ps.rcPaint.top / nHeight);
    const int nLast = std::min(static_cast<int>(apVisible.size()) - 1,
                               m_nTop + static_cast<int>(ps.rcPaint.bottom) / nHeight);
    for (int nRow = nFirst; nRow <= nLast; ++nRow) {
        if (m_setNodes.count(apVisible[nRow])) // a text callback may have deleted items
            PaintRow(hdc, apVisible[nRow], nRow, bFocusWindow);
    }
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}

// Works from back to front: lines, the button over them, state icon or check box, image,
// highlight, label and finally the focus frame. A fill has to come before whatever lies on top of
// it.
void CTreeView::PaintRow(HDC hdc, STreeNode* pNode, int nRow, bool bFocusWindow)
{
    const RECT rcRow = RowRect(nRow);
    const int yMiddle = (rcRow.top + rcRow.bottom) / 2;
    const int xItem = ItemLeft(pNode);
    const int nLevel = Level(pNode);
    // Undoes the scroll to learn whether ItemLeft added the extra column: at level 1 with an
    // indent of 19, 38 > 19 means that it did.
    const bool bRootRoom = xItem + m_nScrollX > nLevel * m_nIndent;
    const COLORREF crLine = GetSysColor(COLOR_GRAYTEXT);
    if ((Style() & TVS_HASLINES) && (nLevel > 0 || bRootRoom)) {
        const int xLine = xItem - m_nIndent / 2;
        ViewFillSolid(hdc, RECT{xLine, yMiddle, xItem, yMiddle + 1}, crLine);
        const bool bFirstRoot = nLevel == 0 && IndexInParent(pNode) == 0;
        const int yFrom = bFirstRoot ? yMiddle : rcRow.top;
        const int yTo = Sibling(pNode, 1) ? rcRow.bottom : yMiddle + 1;
        ViewFillSolid(hdc, RECT{xLine, yFrom, xLine + 1, yTo}, crLine);
        // Ancestors with later siblings carry their line through this row.
        int xAncestor = xLine - m_nIndent;
        // xAncestor moves one column left for each ancestor, even one that draws nothing, to keep
        // columns and levels in step.
        for (const STreeNode* p = pNode->pParent; p && !IsRoot(p); p = p->pParent, xAncestor -= m_nIndent) {
            if ((Level(p) > 0 || bRootRoom) && Sibling(p, 1))
                ViewFillSolid(hdc, RECT{xAncestor, rcRow.top, xAncestor + 1, rcRow.bottom}, crLine);
        }
    }
    if ((Style() & TVS_HASBUTTONS) && (nLevel > 0 || bRootRoom) && HasChildren(pNode)) {
        const int xCentre = xItem - m_nIndent / 2;
        const RECT rcBox{xCentre - kTreeViewButtonSize / 2, yMiddle - kTreeViewButtonSize / 2,
                         xCentre + kTreeViewButtonSize / 2 + 1, yMiddle + kTreeViewButtonSize / 2 + 1};
        ViewFillSolid(hdc, rcBox, crLine);
        ViewFillSolid(hdc, RECT{rcBox.left + 1, rcBox.top + 1, rcBox.right - 1, rcBox.bottom - 1},
                      m_crBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_crBk);
        const COLORREF crSign = GetSysColor(COLOR_WINDOWTEXT);
        ViewFillSolid(hdc, RECT{rcBox.left + 2, yMiddle, rcBox.right - 2, yMiddle + 1}, crSign);
        if (!IsExpanded(pNode))
            ViewFillSolid(hdc, RECT{xCentre, rcBox.top + 2, xCentre + 1, rcBox.bottom - 2}, crSign);
    }
    const RECT rcIcon = IconRect(pNode);
    const UINT nStateImage = (pNode->nState & TVIS_STATEIMAGEMASK) >> 12;
    // State images count from 1, with 0 for none, so state 2 draws image 1. With state 0 the check
    // box style, if set, still draws its box.
    if (m_ahImages[TVSIL_STATE] && nStateImage > 0)
        ImageList_Draw(m_ahImages[TVSIL_STATE], static_cast<int>(nStateImage) - 1, hdc, xItem, rcRow.top,
                       ILD_TRANSPARENT);
    else if (Style() & TVS_CHECKBOXES)
        ViewDrawCheckBox(hdc, RECT{xItem, rcRow.top, rcIcon.left, rcRow.bottom}, nStateImage == 2);
    const bool bSelected = pNode == m_pCaret && (bFocusWindow || (Style() & TVS_SHOWSELALWAYS));
    const bool bHighlight = bSelected || (pNode->nState & TVIS_DROPHILITED);
    if (m_ahImages[TVSIL_NORMAL]) {
        const int iImage = pNode == m_pCaret ? pNode->iSelectedImage : pNode->iImage;
        if (iImage >= 0)
            ImageList_Draw(m_ahImages[TVSIL_NORMAL], iImage, hdc, rcIcon.left, rcIcon.top, ILD_TRANSPARENT);
    }
    RECT rcLabel = LabelRect(pNode);
    if (Style() & TVS_FULLROWSELECT)
        rcLabel.right = rcRow.right;
    // A drop target keeps the full highlight colours without focus, whereas a selection shown by
    // TVS_SHOWSELALWAYS turns to the button colour with normal text.
    if (bHighlight)
        ViewFillSolid(
            hdc, rcLabel,
            GetSysColor(bFocusWindow || (pNode->nState & TVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    const COLORREF crText = m_crText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_crText;
    SetTextColor(hdc, bHighlight && (bFocusWindow || (pNode->nState & TVIS_DROPHILITED))
                          ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                          : crText);
    ViewDrawLabel(hdc, NodeText(pNode).c_str(), RECT{rcLabel.left + 2, rcLabel.top, rcLabel.right, rcLabel.bottom},
                  DT_LEFT);
    if (bFocusWindow && pNode == m_pCaret)
        DrawFocusRect(hdc, &rcLabel);
}
