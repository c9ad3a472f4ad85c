/*
 * Places the items of a list view, finds them by position or index, scrolls them and converts
 * between content and client coordinates. Changes only mark the view dirty; RecalcLayout does the
 * pending work when an entry point such as HitTest or GetItemByIndex calls it before reading
 * geometry. Item rectangles are 64-bit content coordinates: subtracting the scroll position and
 * adding the corner of the items area gives client coordinates. Two kinds of content share this
 * code: a tree whose items are placed one after another, and virtual rows whose place is computed
 * from one common pitch.
 */
#include "ui/framework/ItemViewLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/window/Monitors.h"

namespace {

// A client area under this size across a bar reserves no room for it.
constexpr int kItemViewMinBarSpan = 40;
// Extra scroll range below the last row, granted only when the content is taller than the items
// area: 500 pixels of content in an area of 400 scroll to 120, not 100.
constexpr int kItemViewMaxScrollSlack = 20;
// Space EnsureItemVisible asks for between an item and the edge of the items area.
constexpr int kItemViewEnsureMargin = 12;

// Quarter-stride search over a level's children: the index of the last child for which
// bStartsAtOrBefore holds (the children are ordered so that it holds for a prefix), or -1.
template <typename TPredicate>
int ItemViewQuarterStrideSearch(const VXItemArray& children, TPredicate bStartsAtOrBefore)
{
    // With 100 children and the answer 37 the stride starts at 25 and reaches 25, then 6 and
    // reaches 31 and 37, then 1, where 38 fails and 37 is returned.
    const int nCount = children.GetCount();
    int nBest = -1;
    int nStride = std::max(1, nCount / 4);
    for (;;) {
        // Each round starts again at the best index so far, which is known to hold, so a smaller
        // stride only has to cover the gap up to the first failure.
        for (int i = std::max(nBest, 0); i < nCount && bStartsAtOrBefore(children.GetAt(i)); i += nStride)
            nBest = i;
        // A best index still below 0 means that the first child failed or there are no children;
        // as the predicate holds for a prefix, no smaller stride could find one.
        if (nBest < 0 || nStride == 1)
            return nBest;
        nStride = std::max(1, nStride / 4);
    }
}

int64_t ItemViewParseDecimal(const CWString& strText)
{
    const std::string str = strText.ToUtf8();
    try {
        size_t nUsed = 0;
        const long long n = std::stoll(str, &nUsed);
        // The whole text must be a number: "12x" parses as 12 but leaves a character over and so
        // gives 0.
        return nUsed == str.size() ? n : 0;
    } catch (const std::exception&) {
        return 0; // a damaged view state scrolls to the top
    }
}

CWString ItemViewDecimal(int64_t n)
{
    return CWString::FromUtf8(std::to_string(n));
}

// Content positions are 64-bit while indexes, sizes and window points are int; a value out of
// range saturates here instead of wrapping to the other sign.
int ItemViewClampToInt(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, INT_MIN, INT_MAX));
}

} // namespace

// Only records what is stale; nothing is computed until the next RecalcLayout. A column change
// also makes the scroll bars pending, while a vertical scroll marks the bars alone and leaves
// header and rows as they are.
void VXListItemView::MarkDirty(uint32_t nBits)
{
    if (nBits & kDirtyLayoutMask)
        m_bLayoutPending = 1;
    if (nBits & kDirtyColumns)
        m_bHeaderPending = 1;
    if (nBits & (kDirtyColumns | kDirtyScroll))
        m_bScrollBarsPending = 1;
    m_nDirtyFlags |= nBits;
}

// ---------------------------------------------------------------------------------------
// Layout

void VXListItemView::RecalcLayout(int bForce)
{
    // Code run during a layout calls back into here, for example SetScrollPosition through
    // GetMaxScrollY. Such nested calls return at once and work with the rectangles as they stand.
    if (m_bInLayout)
        return;
    if (m_bLayoutPending || bForce) {
        m_threadChecker.Check();
        // Runs while the pending flags are still set, so whatever it marks dirty is covered by
        // this same pass.
        OnBeforeLayout();
        // Cleared before the work and not after it, so marks made by the SetScrollPosition calls
        // below survive and are handled by the two blocks at the end.
        m_bLayoutPending = m_bHeaderPending = m_bScrollBarsPending = 0;
        // Set before the anchor is picked: PickAnchor must see the old rectangles, and its own
        // calls to RecalcLayout now return without replacing them.
        m_bInLayout = 1;
        VXViewItem* pAnchor = nullptr;
        int64_t nAnchorCentre = 0;
        // Without an area from an earlier layout there is no place to keep, and the anchor stays
        // null.
        if (m_rcItemsArea.Width() > 0 && m_rcItemsArea.Height() > 0) {
            pAnchor = PickAnchor();
            if (pAnchor)
                nAnchorCentre = AnchorClientCentre(pAnchor);
        }

        // Stays all zero without a live window, so the layout then runs for an empty client area.
        RECT rc{};
        if (HWND hWnd = GetHwnd(); hWnd && IsWindow(hWnd))
            ::GetClientRect(hWnd, &rc);
        const VXRect rcClient(rc);
        int nBarWidth = 0;
        int nBarHeight = 0;
        GetScrollBarSizes(nBarWidth, nBarHeight);
        // Bars are added as the content needs them, so a view exactly as large as its content
        // shows none: starting with both, each would seem needed for the room the other takes.
        const bool bCanHorizontal = nBarHeight > 0 && CanScrollHorizontally() &&
                                    rcClient.Height() >= kItemViewMinBarSpan;
        const bool bCanVertical = nBarWidth > 0 && CanScrollVertically() && rcClient.Width() >= kItemViewMinBarSpan;
        bool bHorizontal = false;
        bool bVertical = false;
        // Each pass below starts from the position held before the layout. A pass without bars has
        // a larger area and so a smaller limit: 410 pixels of content allow 30 in an area of 400
        // but 47 in one of 383, and a position of 47 cut to 30 in the first pass must come back in
        // the second.
        const int64_t nScrollX = m_nScrollX;
        const int64_t nScrollY = m_nScrollY;
        VXRect rcVertical;
        VXRect rcHorizontal;
        VXRect rcCorner;
        // A bar is only ever added, and each repeat adds one, so there are at most three passes.
        // The repeat is needed because one bar takes room that can make the other necessary.
        for (;;) {
            VXRect rcArea = rcClient;
            if (m_bBorder)
                rcArea = VXRect(rcArea.left + 1, rcArea.top + 1, rcArea.right - 1, rcArea.bottom - 1);
            rcVertical = rcHorizontal = rcCorner = VXRect();
            if (bVertical) {
                const int nWidth = std::clamp(nBarWidth, 0, std::max(rcArea.Width(), 0));
                rcVertical = VXRect(rcArea.right - nWidth, rcArea.top, rcArea.right, rcArea.bottom);
                rcArea.right -= nWidth;
            }
            if (bHorizontal) {
                const int nHeight = std::clamp(nBarHeight, 0, std::max(rcArea.Height(), 0));
                rcHorizontal = VXRect(rcArea.left, rcArea.bottom - nHeight, rcArea.right, rcArea.bottom);
                rcArea.bottom -= nHeight;
            }
            // The vertical bar was cut from the full height before the horizontal one was known,
            // so it is shortened to end at the corner. The horizontal bar already stops at the
            // vertical one.
            if (rcVertical.Width() > 0 && rcHorizontal.Height() > 0) {
                rcCorner = VXRect(rcVertical.left, rcHorizontal.top, rcVertical.right, rcHorizontal.bottom);
                rcVertical.bottom = rcCorner.top;
            }
            // The area as it was before LayoutHeader is what gets stored as the header area, so
            // that the header-only pass at the end of RecalcLayout starts from the same rectangle.
            const VXRect rcHeader = rcArea;
            LayoutHeader(rcArea);
            LayoutItems(rcClient, rcHeader, rcArea);
            // Has to follow LayoutItems, since the limits come from the new content size and items
            // area.
            SetScrollPosition(nScrollX, nScrollY);
            UpdateScrollBars();
            if (bCanVertical && !bVertical && NeedsVerticalBar(m_rcItemsArea)) {
                bVertical = true;
                continue;
            }
            if (bCanHorizontal && !bHorizontal && NeedsHorizontalBar(m_rcItemsArea)) {
                bHorizontal = true;
                continue;
            }
            break;
        }
        PlaceScrollBars(rcVertical, rcHorizontal, rcCorner);
        // An anchor that has lost its rectangle is given up. Otherwise the scroll position moves
        // by as much as the anchor's centre did: from client y 210 to 260 scrolls 50 further down.
        // The -1 leaves the horizontal position alone.
        if (pAnchor && !pAnchor->m_rect.IsEmpty()) {
            // In client coordinates: a header strip that came or went leaves the row on its pixel.
            SetScrollPosition(-1, m_nScrollY + (AnchorClientCentre(pAnchor) - nAnchorCentre));
            // An anchor that takes a third or more of the area's height is centred instead; mode 4
            // moves the view vertically only.
            if (pAnchor->m_rect.Height() * 3 >= m_rcItemsArea.Height())
                EnsureItemVisible(pAnchor, 0, 4);
        }
        Invalidate();
        m_bInLayout = 0;
    }
    // Reached without a full layout too: a horizontal scroll marks only the columns, so the header
    // is laid out again while the rows keep their rectangles.
    if (m_bHeaderPending) {
        m_bHeaderPending = 0;
        // A copy is passed so that the stored area remains the starting point for the next header
        // pass.
        VXRect rcHeader = m_rcHeaderArea;
        LayoutHeader(rcHeader);
    }
    if (m_bScrollBarsPending) {
        m_bScrollBarsPending = 0;
        UpdateScrollBars();
    }
}

// Stores the areas first, because PlaceItem and the virtual rows measure against them. Tree items
// are then handled in two walks: one resets and numbers them, the other gives them rectangles.
void VXListItemView::LayoutItems(const VXRect& rcClient, const VXRect& rcHeader, const VXRect& rcItems)
{
    m_rcClient = rcClient;
    m_rcHeaderArea = rcHeader;
    m_rcItemsArea = rcItems;
    // -1 stands for a size not known yet; the limits derived from it are negative, which
    // SetScrollPosition turns into 0.
    m_nContentWidth = -1;
    m_nContentHeight = -1;
    m_nMaxColumn = 0;
    OnLayoutStart();
    if (m_spVirtual) {
        LayoutVirtualRows();
        return;
    }
    // Hidden items get no index but still record how many visible ones precede them. For A, hidden
    // B and C the counts before are 0, 1, 1 and the indexes 0, -1, 1. The search by index relies
    // on these counts never decreasing.
    int nVisible = 0;
    for (VXViewItem* p = NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0)) {
        // An item that PlaceChildren does not reach keeps this empty rectangle, which the other
        // methods read as not laid out.
        p->m_rect = VXItemRect();
        p->m_nRow = -1;
        // Doubles as the mark for "not placed yet" that PlaceChildren tests.
        p->m_nColumn = -1;
        p->m_nVisibleBefore = nVisible;
        p->m_nVisibleIndex = p->IsHidden() ? -1 : nVisible++;
    }
    m_nRowCounter = nVisible;
    int64_t y = 0;
    int nRow = 0;
    PlaceChildren(m_spRoot.get(), 0, y, nRow);
}

void VXListItemView::LayoutVirtualRows()
{
    m_nRowCounter = m_nItemCount;
    // A pitch of 0 means that rows have no position yet; PlaceRowItem, IsRowInView and the
    // searches by position give up on it, which also keeps them from dividing by it.
    m_nRowPitch = 0;
    m_nRowsPerLine = std::max(m_nColumns, 1);
    if (m_nItemCount == 0) {
        m_nContentHeight = 0;
        return;
    }
    // The first row sets the pitch for all of them, so virtual rows are taken to be equally high.
    VXViewItem* pFirst = GetRowItem(0);
    if (!pFirst)
        return;
    if (pFirst->IsFullRow())
        m_nRowsPerLine = 1;
    // At least 1, as positions are divided by the pitch.
    m_nRowPitch = std::max<int64_t>(std::max(pFirst->GetHeight(), 0) + pFirst->GetSpaceAfter(), 1);
    // Only rows that exist as items are placed; the content height below comes from the count
    // alone.
    for (const auto& [nRow, pItem] : m_spVirtual->items)
        PlaceRowItem(pItem);
    // Rounds up, so a partly filled last line counts: 10 items at 4 to a line make 3 lines, 60
    // pixels high at a pitch of 20.
    const int64_t nLines = (static_cast<int64_t>(m_nItemCount) + m_nRowsPerLine - 1) / m_nRowsPerLine;
    m_nContentHeight = nLines * m_nRowPitch;
}

void VXListItemView::PlaceRowItem(VXViewItem* pItem)
{
    if (m_nRowPitch <= 0)
        return; // placed by the coming layout
    const int nRow = pItem->m_nVisibleIndex;
    const int nLine = nRow / m_nRowsPerLine;
    const int nColumns = m_nRowsPerLine > 1 ? m_nRowsPerLine : 1;
    PlaceItem(pItem, 0, nLine * m_nRowPitch, nLine, nRow % m_nRowsPerLine, nColumns);
}

int VXListItemView::IsRowInView(int nRow)
{
    if (m_nRowPitch <= 0 || nRow < 0 || nRow >= m_nItemCount)
        return 0;
    // The division must come first and drop its remainder, so that all rows of a line share one
    // top: at 4 to a line and a pitch of 20, row 7 has its top at 20.
    const int64_t nTop = nRow / m_nRowsPerLine * m_nRowPitch;
    return nTop + m_nRowPitch > m_nScrollY && nTop < m_nScrollY + m_rcItemsArea.Height() ? 1 : 0;
}

// Walks the tree depth first. The y position and row number are references carried through the
// recursion, so each subtree continues where the previous one ended, while x grows by the indent
// at each level.
void VXListItemView::PlaceChildren(VXViewItem* pParent, int64_t x, int64_t& y, int& nRow)
{
    VXItemArray* pChildren = pParent->m_spChildren.get();
    if (!pChildren)
        return;
    const int nCount = pChildren->GetCount();
    for (int i = 0; i < nCount; ++i) {
        VXViewItem* pItem = pChildren->GetAt(i);
        // A column already set means that an earlier sibling placed this item as part of its run;
        // only its children and spacing remain to be done.
        if (pItem->m_nColumn < 0) {
            int nRun = 1;
            int nColumns = 1;
            if (!pItem->IsFullRow() && (m_nColumns > 1 || pItem->IsTile())) {
                // Tiles that follow directly join the run even beyond the column count: with one
                // column, five tiles in succession form a single row of five.
                nRun = std::min(m_nColumns, nCount - i);
                while (i + nRun < nCount && pChildren->GetAt(i + nRun)->IsTile())
                    ++nRun;
                // A short last run keeps the normal column width: two items left over in a
                // three-column view are still sized for three.
                nColumns = std::max(m_nColumns, nRun);
            }
            for (int c = 0; c < nRun; ++c)
                PlaceItem(pChildren->GetAt(i + c), x, y, nRow, c, nColumns);
            // The first item of the run alone decides how far the next row moves down.
            y += pItem->m_rect.bottom - pItem->m_rect.top;
            ++nRow;
        }
        const bool bOwnRow = !pItem->HasFlag(kItemNoRow);
        if (pItem->IsExpanded() && pItem->m_spChildren) {
            if (bOwnRow)
                y += pItem->GetSpaceBeforeChildren();
            PlaceChildren(pItem, x + pItem->GetIndent(this), y, nRow);
            if (bOwnRow)
                y += pItem->GetSpaceAfterChildren();
        }
        // The rectangle grows over the children just placed but not over the space after the item.
        // HitTestFrom therefore has to ask the children before it accepts such an item.
        if (pItem->EnclosesChildren())
            pItem->m_rect.bottom = y;
        if (bOwnRow)
            y += pItem->GetSpaceAfter();
        m_nContentHeight = std::max(m_nContentHeight, y);
    }
}

void VXListItemView::PlaceItem(VXViewItem* pItem, int64_t x, int64_t y, int nRow, int nColumn, int nColumns)
{
    const int64_t nAreaWidth = m_rcItemsArea.Width();
    int64_t nLeft = x;
    int64_t nWidth = nAreaWidth - x;
    if (nColumns >= 2) {
        const int64_t nGap = pItem->GetTileGap();
        // Three columns with a gap of 10 in an area of 325 are 101 wide and start at 0, 111 and
        // 222; the last one takes the rest, 103, so rounding leaves no strip at the right edge.
        const int64_t nColumnWidth = (nAreaWidth - (nColumns - 1) * nGap - x) / nColumns;
        nLeft = x + nColumn * (nGap + nColumnWidth);
        nWidth = nColumn == nColumns - 1 ? nAreaWidth - nLeft : nColumnWidth;
    }
    const int nMinWidth = GetMinItemWidth();
    if (nMinWidth > 0)
        nWidth = std::max<int64_t>(nWidth, nMinWidth);
    int64_t nHeight = pItem->GetHeight();
    // In page mode each visible item fills the whole items area, whatever its indent, column or
    // own height.
    if (m_bPageMode && !pItem->IsHidden()) {
        nLeft = 0;
        nWidth = nAreaWidth;
        nHeight = m_rcItemsArea.Height();
    }
    pItem->m_rect = VXItemRect{nLeft, y, nLeft + std::max<int64_t>(nWidth, 0), y + std::max<int64_t>(nHeight, 0)};
    pItem->m_nRow = nRow;
    pItem->m_nColumn = nColumn;
    m_nMaxColumn = std::max(m_nMaxColumn, nColumn);
    // Measures the width an item wants, not the one it was given; otherwise items stretched to the
    // area would hide how wide the content really is.
    m_nContentWidth = std::max<int64_t>({m_nContentWidth, nLeft + pItem->GetDesiredWidth(false, false), nMinWidth});
}

// ---------------------------------------------------------------------------------------
// Finding items by position and by index

VXViewItem* VXListItemView::FindLastStartingAt(int64_t nTarget, bool bByIndex)
{
    if (m_spVirtual) {
        if (bByIndex)
            return GetRowItem(ItemViewClampToInt(std::min<int64_t>(nTarget, m_nItemCount - 1)));
        if (m_nRowPitch <= 0 || nTarget < 0)
            return nullptr;
        const int64_t nLast = (nTarget / m_nRowPitch + 1) * m_nRowsPerLine - 1;
        return GetRowItem(ItemViewClampToInt(std::min<int64_t>(nLast, m_nItemCount - 1)));
    }
    VXViewItem* pRoot = m_spRoot.get();
    VXViewItem* pItem = pRoot;
    // Goes down one level at a time, taking the last child that starts at or before the target and
    // then looking among its children. By position it stops at a collapsed item.
    for (;;) {
        const VXItemArray* pChildren = pItem->m_spChildren.get();
        if (!pChildren || (!bByIndex && pItem != pRoot && !pItem->IsExpanded()))
            break;
        // The item right after the wanted one has one more visible item before it, so the last
        // child whose count does not exceed the target is the wanted item or an ancestor of it.
        const int nIndex = bByIndex
                               ? ItemViewQuarterStrideSearch(
                                     *pChildren, [&](const VXViewItem* p) { return p->m_nVisibleBefore <= nTarget; })
                               : ItemViewQuarterStrideSearch(
                                     *pChildren, [&](const VXViewItem* p) { return p->m_rect.top <= nTarget; });
        // No child starts early enough, so the parent found one level up is the answer.
        if (nIndex < 0)
            break;
        pItem = pChildren->GetAt(nIndex);
        if (bByIndex && pItem->m_nVisibleIndex == nTarget)
            break;
    }
    return pItem == pRoot ? nullptr : pItem;
}

VXViewItem* VXListItemView::FindFirstItemReaching(int64_t y)
{
    if (m_spVirtual) {
        if (m_nRowPitch <= 0)
            return nullptr;
        // A position above the content counts as 0, and one beyond the last row gives null.
        const int64_t nLine = std::max<int64_t>(y, 0) / m_nRowPitch;
        const int64_t nRow = nLine * m_nRowsPerLine;
        return nRow < m_nItemCount ? GetRowItem(static_cast<int>(nRow)) : nullptr;
    }
    const auto laidOut = [](const VXViewItem* p) {
        return !p->HasFlag(kItemHidden | kItemNoRow) && !p->m_rect.IsEmpty();
    };
    // The search gives the last item that starts at or before y, which need not be the first that
    // reaches below it: an earlier tile or an enclosing ancestor may come first, or the item may
    // end above y.
    VXViewItem* pItem = FindLastStartingAt(y, false);
    if (!pItem)
        return NextItem(nullptr, 0, 1);
    // Back to the first item of its row: tiles share the top.
    const int64_t nTop = pItem->m_rect.top;
    for (VXViewItem* p = PrevItem(pItem, 0, 1); p && p->m_rect.top == nTop; p = PrevItem(p, 0, 1))
        pItem = p;
    // An ancestor whose rectangle encloses its children comes first.
    VXViewItem* pEnclosing = nullptr;
    // Keeps overwriting on the way up, so the outermost enclosing ancestor wins.
    for (VXViewItem* p = pItem->m_pParent; p && p != m_spRoot.get(); p = p->m_pParent)
        if (laidOut(p) && p->m_rect.bottom > y)
            pEnclosing = p;
    if (pEnclosing)
        return pEnclosing;
    if (!laidOut(pItem))
        pItem = NextItem(pItem, 0, 1);
    // Needed when y lies in the space between two rows: the item found ends above it and the next
    // one is the answer.
    for (; pItem; pItem = NextItem(pItem, 0, 1))
        if (pItem->m_rect.bottom > y)
            return pItem;
    return nullptr;
}

VXViewItem* VXListItemView::GetItemByIndex(int nVisibleIndex)
{
    RecalcLayout(0);
    if (nVisibleIndex < 0 || nVisibleIndex >= m_nItemCount)
        return nullptr;
    if (m_spVirtual)
        return GetRowItem(nVisibleIndex);
    VXViewItem* pItem = FindLastStartingAt(nVisibleIndex, true);
    // The search settles for the nearest earlier item, so the index is compared before the item is
    // returned.
    return pItem && pItem->m_nVisibleIndex == nVisibleIndex ? pItem : nullptr;
}

int VXListItemView::GetItemIndex(const VXViewItem* pItem)
{
    if (!pItem)
        return -1;
    RecalcLayout(0);
    return pItem->m_nVisibleIndex;
}

VXViewItem* VXListItemView::HitTestFrom(VXViewItem* pStart, int x, int y, int bAllowOutside)
{
    for (VXViewItem* p = pStart; p; p = NextItem(p, 0, 1)) {
        // Tops never decrease in this order, so the first item starting below the point ends the
        // search. The top is converted because the point is in client coordinates.
        if (p->m_rect.top - m_nScrollY + m_rcItemsArea.top > y)
            break;
        if (!p->HitTest(x, y))
            continue;
        // An enclosing item contains the points of its children as well and would hide them if it
        // were accepted first.
        if (p->m_spChildren && p->EnclosesChildren()) {
            for (VXViewItem* pChild : *p->m_spChildren)
                if ((bAllowOutside || IsItemInView(pChild, 0)) && pChild->HitTest(x, y))
                    return pChild;
        }
        return p;
    }
    return nullptr;
}

VXViewItem* VXListItemView::HitTest(int x, int y, int* pnPart, int bAllowOutside)
{
    m_threadChecker.Check();
    RecalcLayout(0);
    if (pnPart)
        *pnPart = 0;
    if (!VXRect::PtInRect(&m_rcItemsArea, x, y) && !bAllowOutside)
        return nullptr;
    // With the items area starting at 24 and the view scrolled by 100, client y 34 is content y
    // 110.
    const int64_t nContentY = static_cast<int64_t>(y) - m_rcItemsArea.top + m_nScrollY;
    return HitTestFrom(FindFirstItemReaching(nContentY), x, y, bAllowOutside);
}

// ---------------------------------------------------------------------------------------
// Scrolling

int64_t VXListItemView::GetMaxScrollX()
{
    RecalcLayout(0);
    // Negative when the content is narrower than the area; SetScrollPosition limits that to 0.
    return m_nContentWidth - m_rcItemsArea.Width();
}

int64_t VXListItemView::GetMaxScrollY()
{
    RecalcLayout(0);
    const int64_t d = m_nContentHeight - m_rcItemsArea.Height();
    return d <= 0 ? d : d + kItemViewMaxScrollSlack;
}

// Passing -1 leaves that axis unchanged. Other values are limited to the scroll range, and the
// result is 1 only when a position really changed.
int VXListItemView::SetScrollPosition(int64_t x, int64_t y)
{
    // The lower bound is applied last, so a negative maximum, meaning content that fits, gives 0.
    const auto limit = [](int64_t n, int64_t nMax) { return n == 0 ? 0 : std::max<int64_t>(std::min(n, nMax), 0); };
    VXItemViewUpdate update(*this);
    int nChanged = 0;
    // Going to the start needs no limit, and so no layout now (the Options dialog's search
    // sends every hidden page's rows to the top).
    if (x != -1 && CanScrollHorizontally()) {
        x = limit(x, x == 0 ? 0 : GetMaxScrollX());
        if (x != m_nScrollX) {
            m_nScrollX = x;
            MarkDirty(kDirtyColumns);
            nChanged = 1;
        }
    }
    if (y != -1 && CanScrollVertically()) {
        // Page mode needs the true maximum even when going to 0, because the snap below is limited
        // by it too.
        const int64_t nMax = y == 0 && !m_bPageMode ? 0 : GetMaxScrollY();
        y = limit(y, nMax);
        if (y != m_nScrollY) {
            // Stored before the snap, since HitTest finds the item at the top through the current
            // scroll position.
            m_nScrollY = y;
            if (m_bPageMode) {
                // Snap to the item at the top and make it the selection.
                if (VXViewItem* pTop = HitTest(m_rcItemsArea.left, m_rcItemsArea.top, nullptr, 0)) {
                    m_nScrollY = limit(pTop->m_rect.top, nMax);
                    SelectItem(pTop, 0, 1, 0, 0);
                }
            }
            MarkDirty(kDirtyScroll);
            nChanged = 1;
        }
    }
    return nChanged;
}

// Modes 0 and 3 move as little as possible when the rectangle fits, 1 centres it on both axes, 2
// brings its top left corner to the start, and 4 centres it vertically. Other modes do nothing.
void VXListItemView::ScrollRectIntoView(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom, int nMode,
                                        int nMargin)
{
    if (nLeft == 0 && nTop == 0 && nRight == 0 && nBottom == 0)
        return;
    RecalcLayout(0);
    const int64_t w = m_rcItemsArea.Width();
    const int64_t h = m_rcItemsArea.Height();
    // A view not laid out yet shows nothing: scrolling it would leave its first rows cut off
    // once it gets its size.
    if (w <= 0 || h <= 0)
        return;
    // The low value puts the start of the rectangle at the margin, the high one its end. If it
    // fits, any position between them shows it whole: for 500 to 520 in a height of 200 with
    // margin 12 they are 488 and 332, and the centre is 410.
    const int64_t nLowX = nLeft - nMargin;
    const int64_t nHighX = nRight + nMargin - w;
    const int64_t nLowY = nTop - nMargin;
    const int64_t nHighY = nBottom + nMargin - h;
    const int64_t nCentreX = nHighX + (nLowX - nHighX) / 2;
    const int64_t nCentreY = nHighY + (nLowY - nHighY) / 2;
    const bool bOverlaps = nBottom > m_nScrollY && nTop < m_nScrollY + h;
    int64_t x = m_nScrollX;
    int64_t y = m_nScrollY;
    switch (nMode) {
    case 0:
    case 3:
        // Fits with its margins, so a position already between the two bounds stays. If it is too
        // wide, mode 3 moves only leftwards, to show the left edge, and mode 0 does not move.
        if (nHighX < nLowX)
            x = std::clamp(m_nScrollX, nHighX, nLowX);
        else if (nMode == 3)
            x = std::min(m_nScrollX, nLowX);
        // If it is too tall, mode 3 shows its top, while mode 0 centres it only when no part is in
        // view, so a user reading a tall item is not moved.
        if (nHighY < nLowY)
            y = std::clamp(m_nScrollY, nHighY, nLowY);
        else if (nMode == 3)
            y = nLowY;
        else if (!bOverlaps)
            y = nCentreY;
        break;
    case 1:
        x = nCentreX;
        y = nCentreY;
        break;
    case 2:
        x = nLowX;
        y = nLowY;
        break;
    case 4:
        y = nCentreY;
        break;
    default:
        return;
    }
    // The values may lie outside the range and are limited there: mode 2 asks for -12 for an item
    // at the top, which becomes 0.
    SetScrollPosition(x, y);
}

int VXListItemView::EnsureItemVisible(VXViewItem* pItem, int bWithChildren, int nMode)
{
    if (!pItem)
        return 1;
    VXItemViewUpdate update(*this);
    // Under a collapsed ancestor the item has no rectangle to scroll to, so the ancestors are
    // opened before the layout runs.
    for (VXViewItem* p = pItem->m_pParent; p && p != m_spRoot.get(); p = p->m_pParent)
        ExpandItem(p, 1, 0);
    RecalcLayout(0);
    if (pItem->m_rect.IsEmpty())
        return 1;
    // The end of the subtree, taken as the next sibling or else the last child, is brought in
    // first and the item itself afterwards. When both do not fit, the item wins.
    if (bWithChildren && pItem->GetChildCount() > 0) {
        VXViewItem* pEnd = pItem->m_pNext;
        if (!pEnd && pItem->IsExpanded())
            pEnd = pItem->GetChild(pItem->GetChildCount() - 1);
        if (pEnd && !pEnd->m_rect.IsEmpty())
            ScrollRectIntoView(pEnd->m_rect.left, pEnd->m_rect.top, pEnd->m_rect.right, pEnd->m_rect.bottom, 0,
                               kItemViewEnsureMargin);
    }
    const VXItemRect rc = pItem->m_rect;
    ScrollRectIntoView(rc.left, rc.top, rc.right, rc.bottom, nMode, kItemViewEnsureMargin);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Keeping the user's place

int64_t VXListItemView::AnchorClientCentre(const VXViewItem* pAnchor) const
{
    // Includes the top of the items area, so a change in what lies above the rows counts as
    // movement of the anchor.
    return (pAnchor->m_rect.top + pAnchor->m_rect.bottom) / 2 - m_nScrollY + m_rcItemsArea.top;
}

// Prefers a selected item in view, then the item at the centre of the area, then the first one in
// view.
VXViewItem* VXListItemView::PickAnchor()
{
    for (VXViewItem* p = NextItemInView(nullptr); p; p = NextItemInView(p))
        if (p->IsSelected())
            return p;
    VXViewItem* pCentre = HitTest((m_rcItemsArea.left + m_rcItemsArea.right) / 2,
                                  (m_rcItemsArea.top + m_rcItemsArea.bottom) / 2, nullptr, 0);
    if (pCentre && !pCentre->IsHidden())
        return pCentre;
    return NextItemInView(nullptr);
}

// ---------------------------------------------------------------------------------------
// Geometry queries

VXSize VXListItemView::GetIdealSize()
{
    RecalcLayout(0);
    const VXViewItem* pLast = PrevItem(nullptr, 0, 1);
    const int64_t nBottom = pLast ? pLast->m_rect.bottom : 0;
    // At this height every row shows, so no vertical bar takes width; a horizontal bar counts
    // only when the content is wider than that, not because one shows in the current layout.
    const int nBorder = m_bBorder ? 1 : 0;
    // The width the items would have without a vertical bar: from their left edge to the inner
    // side of the right border.
    const int64_t nFullWidth = m_rcClient.right - nBorder - m_rcItemsArea.left;
    int nBarWidth = 0;
    int nBarHeight = 0;
    GetScrollBarSizes(nBarWidth, nBarHeight);
    const bool bHorizontal = nBarHeight > 0 && CanScrollHorizontally() && m_nContentWidth > nFullWidth;
    // The top of the items area already accounts for everything above the rows, so only the lower
    // border and a horizontal bar are added.
    const int64_t nHeight = nBottom + m_rcItemsArea.top + nBorder + (bHorizontal ? nBarHeight : 0);
    return VXSize(ItemViewClampToInt(m_nContentWidth), ItemViewClampToInt(nHeight));
}

void VXListItemView::GetRowRange(int& nCount, int& nFirstRow, int& nLastRow)
{
    // With nothing in view the count stays 0 and the first row INT_MAX, above the last; callers
    // have to expect that.
    nCount = 0;
    nFirstRow = INT_MAX;
    nLastRow = 0;
    for (VXViewItem* p = NextItemInView(nullptr); p; p = NextItemInView(p)) {
        ++nCount;
        nFirstRow = std::min(nFirstRow, p->m_nRow);
        nLastRow = std::max(nLastRow, p->m_nRow);
    }
}

int VXListItemView::GetGridInfo(int& nColumns, int& nRows, int& nFirstIndex, int& nLastIndex)
{
    nColumns = nRows = nFirstIndex = nLastIndex = 0;
    int nLowColumn = INT_MAX;
    int nHighColumn = INT_MIN;
    int nLowRow = INT_MAX;
    int nHighRow = INT_MIN;
    int nFirst = -1;
    int nLast = -1;
    for (VXViewItem* p = NextItemInView(nullptr); p; p = NextItemInView(p)) {
        nLowColumn = std::min(nLowColumn, p->m_nColumn);
        nHighColumn = std::max(nHighColumn, p->m_nColumn);
        nLowRow = std::min(nLowRow, p->m_nRow);
        nHighRow = std::max(nHighRow, p->m_nRow);
        if (nFirst < 0)
            nFirst = p->m_nVisibleIndex;
        nLast = p->m_nVisibleIndex;
    }
    // Nothing is in view: all four outputs keep the 0 set at the start.
    if (nFirst < 0)
        return 0;
    nColumns = std::max(1, nHighColumn - std::max(nLowColumn, 0));
    nRows = std::max(1, nHighRow - std::max(nLowRow, 0));
    nFirstIndex = nFirst;
    nLastIndex = nLast;
    return 1;
}

int VXListItemView::GetContentWidthPercentile(int nSamples, double dFraction)
{
    RecalcLayout(0);
    // The division rounds down, so more widths than asked for may be measured: 250 items and 100
    // samples give a step of 2 and 125 widths.
    const int nStep = std::max(1, m_nItemCount / std::max(nSamples, 1));
    std::vector<int64_t> aWidths;
    if (m_spVirtual) {
        for (int nRow = 0; nRow < m_nItemCount; nRow += nStep)
            if (VXViewItem* p = GetRowItem(nRow))
                aWidths.push_back(p->m_rect.left + p->GetDesiredWidth(true, false));
    }
    int i = 0;
    for (VXViewItem* p = m_spVirtual ? nullptr : NextItem(nullptr, 1, 0); p; p = NextItem(p, 1, 0), ++i)
        if (i % nStep == 0)
            aWidths.push_back(p->m_rect.left + p->GetDesiredWidth(true, false));
    if (aWidths.empty())
        return 0;
    std::sort(aWidths.begin(), aWidths.end());
    const int nLast = static_cast<int>(aWidths.size()) - 1;
    // For 125 widths and a fraction of 0.9, 124 * 0.9 rounds to index 112. Fractions outside 0 to
    // 1 end at the smallest or largest width.
    const int nIndex = std::clamp(static_cast<int>(std::lround(nLast * dFraction)), 0, nLast);
    return ItemViewClampToInt(aWidths[static_cast<size_t>(nIndex)]);
}

VXItemRect VXListItemView::GetItemRect(VXViewItem* pItem, int bScrolled, int bClient, int bExtendToNext)
{
    RecalcLayout(0);
    if (!pItem)
        return VXItemRect();
    VXItemRect rc = pItem->m_rect;
    // Stretches the rectangle down to the next item, covering the space between them, or to the
    // lower edge of the view when no next item is in view. It never shrinks.
    if (bExtendToNext) {
        const VXViewItem* pNext = NextItem(pItem, 0, 1);
        if (pNext && IsItemInView(const_cast<VXViewItem*>(pNext), 0))
            rc.bottom = std::max(rc.bottom, pNext->m_rect.top);
        else
            rc.bottom = std::max(rc.bottom, m_nScrollY + m_rcItemsArea.Height());
    }
    if (m_bFullWidthRows && m_nContentWidth > 0 && rc.Width() < m_nContentWidth)
        rc.right = rc.left + m_nContentWidth;
    return ToClientRect(rc, bScrolled, bClient);
}

VXRect VXListItemView::GetItemsArea()
{
    RecalcLayout(0);
    return m_rcItemsArea;
}

VXViewItem* VXListItemView::NextItemInView(VXViewItem* pItem)
{
    RecalcLayout(0);
    const int64_t nBandTop = m_nScrollY;
    const int64_t nBandBottom = m_nScrollY + m_rcItemsArea.Height();
    // An area without height shows nothing, not even an item lying across the scroll position.
    if (nBandBottom <= nBandTop)
        return nullptr;
    VXViewItem* p = pItem ? NextItem(pItem, 0, 1) : FindFirstItemReaching(nBandTop);
    for (; p; p = NextItem(p, 0, 1)) {
        // Tops never decrease in this order, so no later item can be in view either.
        if (p->m_rect.top >= nBandBottom)
            return nullptr;
        if (p->m_rect.bottom > nBandTop)
            return p;
    }
    return nullptr;
}

int VXListItemView::GetTopIndex()
{
    const VXViewItem* pItem = NextItemInView(nullptr);
    return pItem ? pItem->m_nVisibleIndex : -1;
}

// Compares vertically only: 0 for an empty rectangle, 1 above the view, 2 below it, 3 when at
// least partly inside. One that merely touches an edge is outside.
int VXListItemView::ClassifyRect(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom)
{
    if (VXItemRect{nLeft, nTop, nRight, nBottom}.IsEmpty())
        return 0;
    RecalcLayout(0);
    if (nBottom <= m_nScrollY)
        return 1;
    if (nTop >= m_nScrollY + m_rcItemsArea.Height())
        return 2;
    return 3;
}

// With bExcludeAbove 0 an item above the view counts as in view too, so only items below it or
// without a rectangle are refused.
int VXListItemView::IsItemInView(VXViewItem* pItem, int bExcludeAbove)
{
    if (!pItem)
        return 0;
    RecalcLayout(0);
    const VXItemRect& rc = pItem->m_rect;
    const int nClass = ClassifyRect(rc.left, rc.top, rc.right, rc.bottom);
    return nClass == 3 || (nClass == 1 && !bExcludeAbove) ? 1 : 0;
}

VXItemRect VXListItemView::ToClientRect(const VXItemRect& rc, int bScrolled, int bClient)
{
    VXItemRect rcOut = rc;
    if (bScrolled) {
        rcOut.left -= m_nScrollX;
        rcOut.right -= m_nScrollX;
        rcOut.top -= m_nScrollY;
        rcOut.bottom -= m_nScrollY;
    }
    if (bClient) {
        rcOut.left += m_rcItemsArea.left;
        rcOut.right += m_rcItemsArea.left;
        rcOut.top += m_rcItemsArea.top;
        rcOut.bottom += m_rcItemsArea.top;
    }
    return rcOut;
}

// Undoes ToClientRect with both flags set. A null rectangle is passed through, since shifting it
// would turn "none" into a real position.
VXItemRect VXListItemView::ToContentRect(const VXItemRect& rcClient)
{
    if (rcClient.IsNull())
        return rcClient;
    const int64_t dx = m_nScrollX - m_rcItemsArea.left;
    const int64_t dy = m_nScrollY - m_rcItemsArea.top;
    return VXItemRect{rcClient.left + dx, rcClient.top + dy, rcClient.right + dx, rcClient.bottom + dy};
}

VXRect VXListItemView::ContentRectToScreen(const VXItemRect& rc)
{
    HWND hWnd = GetHwnd();
    if (!hWnd || !IsWindow(hWnd))
        return VXRect();
    const VXItemRect rcClient = ToClientRect(rc, 1, 1);
    // Positions far down a long list can exceed int, so they are limited before they go into a
    // POINT.
    POINT ptTopLeft{ItemViewClampToInt(rcClient.left), ItemViewClampToInt(rcClient.top)};
    POINT ptBottomRight{ItemViewClampToInt(rcClient.right), ItemViewClampToInt(rcClient.bottom)};
    ClientToScreen(hWnd, &ptTopLeft);
    ClientToScreen(hWnd, &ptBottomRight);
    return VXRect(ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y);
}

int VXListItemView::GetPageRows()
{
    int nCount = 0;
    int nFirst = 0;
    int nLast = 0;
    GetRowRange(nCount, nFirst, nLast);
    // Rows 5 to 14 in view give 9, one less than are shown. With nothing in view the difference is
    // far below 0 and the result is 1.
    return std::max(1, nLast - nFirst);
}

void VXListItemView::SelectItemsInRect(const VXItemRect& rc, int bKeepOthers, int nMode)
{
    RecalcLayout(0);
    // The edges are put in order first, as a rectangle dragged upwards or to the left has its
    // start beyond its end.
    const VXItemRect rcNormal{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                              std::max(rc.top, rc.bottom)};
    VXItemList items;
    if (!rcNormal.IsEmpty()) {
        for (VXViewItem* p = FindFirstItemReaching(rcNormal.top); p && p->m_rect.top < rcNormal.bottom;
             p = NextItem(p, 0, 1))
            if (p->m_rect.Intersects(rcNormal))
                items.push_back(p);
    }
    // Also called with an empty list, so a rectangle that touches no item still goes through
    // SetSelection.
    SetSelection(items, bKeepOthers, nMode, 1, 0);
}

// ---------------------------------------------------------------------------------------
// View state

void VXListItemView::SaveViewState(CWStringArray& list, int bExpanded)
{
    list.RemoveAll();
    // Entry 0 is the horizontal and entry 1 the vertical position, the places RestoreViewState
    // reads them from; the expanded paths follow.
    list.Add(ItemViewDecimal(m_nScrollX));
    list.Add(ItemViewDecimal(m_nScrollY));
    GetExpandedPaths(list, bExpanded);
}

void VXListItemView::RestoreViewState(const CWStringArray& list, int bExpanded, int bRestoreExpansion,
                                      int bRestoreScroll)
{
    VXItemViewUpdate update(*this);
    // Expansion comes before scrolling because it decides the content height; the other way round,
    // the saved position would be limited to the shorter content.
    if (bRestoreExpansion)
        SetExpandedPaths(list, bExpanded, 2);
    if (bRestoreScroll)
        SetScrollPosition(ItemViewParseDecimal(list.GetAtOrEmpty(0)), ItemViewParseDecimal(list.GetAtOrEmpty(1)));
}
