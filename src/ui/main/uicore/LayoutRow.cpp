/*
 * Turns a tree of cells into window moves. PlaceLayoutCell walks down through rows and tab sets
 * and gathers rectangles and visibility in one SPanePlacement; LayoutCell then applies that result
 * with SetWindowPos. A row divides its extent among its cells, while a tab set gives every cell
 * the same rectangle and lets the active index decide what is shown. Rows keep their current sizes
 * between passes, so each layout starts from the result of the previous one or from what SetSizes
 * stored.
 */
#include "ui/main/uicore/LayoutRow.h"

#include <algorithm>
#include <numeric>

#include "app/frame/PaneLayout.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/HeaderListCtrl.h"

namespace {

constexpr int kDistributeCopy = 2;

int Sum(const std::vector<int>& an)
{
    return std::accumulate(an.begin(), an.end(), 0);
}

} // namespace

// The first non-null member wins, in the order row, tab set, pane layout, window. Rows and tab
// sets receive the flags and recurse back into this function for their own cells.
void PlaceLayoutCell(const SLayoutCell& cell, const RECT& rc, int nFlags, SPanePlacement& placement)
{
    if (cell.pRow) {
        cell.pRow->Place(rc, nFlags, placement);
        return;
    }
    if (cell.pTabSet) {
        cell.pTabSet->Place(rc, nFlags, placement);
        return;
    }
    // Collected apart from the caller's placement, so the flags below touch this cell's windows
    // and not those that sibling cells have already added.
    SPanePlacement own;
    if (cell.pLayout)
        cell.pLayout->Place(rc, own);
    else if (cell.hWnd)
        own.aPlaced.emplace_back(cell.hWnd, rc);
    // Hidden windows keep their rectangles and are still positioned. The inner show list is
    // dropped here, so nothing inside the cell can ask to be shown.
    if (nFlags & kLayoutCellHide) {
        for (auto& placed : own.aPlaced)
            placement.aHidden.push_back(placed);
        for (auto& hidden : own.aHidden)
            placement.aHidden.push_back(hidden);
        return;
    }
    for (const auto& [hWnd, rcPlaced] : own.aPlaced) {
        placement.aPlaced.emplace_back(hWnd, rcPlaced);
        if (nFlags & kLayoutCellShow)
            placement.ahShow.push_back(hWnd);
    }
    // Choices made inside a nested pane layout are carried over as they are; the show flag does
    // not bring back windows it has hidden.
    placement.ahShow.insert(placement.ahShow.end(), own.ahShow.begin(), own.ahShow.end());
    placement.aHidden.insert(placement.aHidden.end(), own.aHidden.begin(), own.aHidden.end());
}

void LayoutCell(const SLayoutCell& cell, const RECT& rc, HWND /*hParent*/, int nFlags)
{
    SPanePlacement placement;
    PlaceLayoutCell(cell, rc, nFlags, placement);
    // SWP_NOZORDER makes the null insert-after handle below irrelevant, and SWP_NOACTIVATE keeps
    // the focus where it is during a layout.
    constexpr UINT kMove = SWP_NOZORDER | SWP_NOACTIVATE;
    for (const auto& [hWnd, rcPlaced] : placement.aPlaced) {
        const bool bShow = std::find(placement.ahShow.begin(), placement.ahShow.end(), hWnd) != placement.ahShow.end();
        ::SetWindowPos(hWnd, nullptr, rcPlaced.left, rcPlaced.top, rcPlaced.right - rcPlaced.left,
                       rcPlaced.bottom - rcPlaced.top, kMove | (bShow ? SWP_SHOWWINDOW : 0));
    }
    for (const auto& [hWnd, rcHidden] : placement.aHidden)
        ::SetWindowPos(hWnd, nullptr, rcHidden.left, rcHidden.top, rcHidden.right - rcHidden.left,
                       rcHidden.bottom - rcHidden.top, kMove | SWP_HIDEWINDOW);
}

namespace {

void CellWindows(const SLayoutCell& cell, std::vector<HWND>& ahOut, bool bAll)
{
    if (cell.pRow)
        cell.pRow->GetCellWindows(ahOut, bAll);
    else if (cell.pTabSet)
        cell.pTabSet->GetCellWindows(ahOut, bAll);
    else if (cell.pLayout) {
        const std::vector<HWND> ahLayout = cell.pLayout->GetWindows(bAll);
        ahOut.insert(ahOut.end(), ahLayout.begin(), ahLayout.end());
    } else if (cell.hWnd) {
        ahOut.push_back(cell.hWnd);
    }
}

// Flattens the nesting into one list in cell order. Cells that hold a bare window add nothing.
std::vector<const CPaneLayout*> CellLayouts(const std::vector<SLayoutCell>& aCells)
{
    std::vector<const CPaneLayout*> apLayouts;
    for (const SLayoutCell& cell : aCells) {
        std::vector<const CPaneLayout*> apInner;
        if (cell.pRow)
            apInner = cell.pRow->GetCellLayouts();
        else if (cell.pTabSet)
            apInner = cell.pTabSet->GetCellLayouts();
        else if (cell.pLayout)
            apInner.push_back(cell.pLayout);
        apLayouts.insert(apLayouts.end(), apInner.begin(), apInner.end());
    }
    return apLayouts;
}

} // namespace

void ShowCell(const SLayoutCell& cell, bool bShow)
{
    if (cell.pRow) {
        cell.pRow->Show(bShow);
    } else if (cell.pTabSet) {
        cell.pTabSet->Show(bShow);
    } else if (cell.pLayout) {
        for (HWND hWnd : cell.pLayout->GetWindows())
            ::ShowWindow(hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    } else if (cell.hWnd) {
        ::ShowWindow(cell.hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    }
}

// The four vectors run in parallel, one entry per cell. SetSizes replaces the current sizes alone,
// so it must be given one size per cell: Place and FitSizes index by position.
void CLayoutRow::AddCell(const SLayoutCell& cell, int nDefault, int nMinimum)
{
    m_aCells.push_back(cell);
    m_anDefaults.push_back(nDefault);
    m_anMinimums.push_back(nMinimum);
    m_anSizes.push_back(nDefault);
}

int CLayoutRow::Layout(int nLeft, int nTop, int nRight, int nBottom, HWND hParent, int nFlags)
{
    if (m_aCells.empty() || !hParent)
        return 0;
    // Wrapping the row in a cell sends it through the same path as a nested one: LayoutCell,
    // PlaceLayoutCell, then Place.
    LayoutCell(SLayoutCell{nullptr, nullptr, this, nullptr}, RECT{nLeft, nTop, nRight, nBottom}, hParent, nFlags);
    return 1;
}

void CLayoutRow::PlaceCell(const RECT& rc, SPanePlacement& placement)
{
    Place(rc, 0, placement);
}

void CLayoutRow::Place(const RECT& rc, int nFlags, SPanePlacement& placement)
{
    if (m_aCells.empty())
        return;
    m_rc = rc;
    const int nExtent = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // A proportional row recomputes its sizes from the defaults, but not while the extent still
    // equals their sum, so sizes set through SetSizes survive a repeated layout. The sum is tested
    // again afterwards because FitSizes must settle any difference left over.
    if (m_bProportional && nExtent != Sum(m_anSizes))
        (void)VXHeaderListCtrl::DistributeWidths(m_anSizes, m_anDefaults, nExtent, kDistributeCopy, 0, {});
    if (nExtent != Sum(m_anSizes))
        FitSizes(nExtent);
    int nStart = m_bHorizontal ? rc.left : rc.top;
    for (size_t i = 0; i < m_aCells.size(); ++i) {
        // Cells touch without a gap: from a left edge of 10, sizes 100 and 50 give 10 to 110 and
        // 110 to 160.
        const int nEnd = nStart + m_anSizes[i];
        const RECT rcCell = m_bHorizontal ? RECT{nStart, rc.top, nEnd, rc.bottom}
                                          : RECT{rc.left, nStart, rc.right, nEnd};
        PlaceLayoutCell(m_aCells[i], rcCell, nFlags, placement);
        nStart = nEnd;
    }
}

void CLayoutRow::GetCellWindows(std::vector<HWND>& ahOut, bool bAll) const
{
    for (const SLayoutCell& cell : m_aCells)
        CellWindows(cell, ahOut, bAll);
}

std::vector<const CPaneLayout*> CLayoutRow::GetCellLayouts() const
{
    return CellLayouts(m_aCells);
}

// Makes the sizes add up to nExtent. Place returns early for an empty row, so n is at least 1 for
// the division and for back().
void CLayoutRow::FitSizes(int nExtent)
{
    const int n = static_cast<int>(m_anSizes.size());
    const int nMinimums = Sum(m_anMinimums);
    const int nCurrent = Sum(m_anSizes);
    // Also taken when the cells sit at their minimums: sizes {50, 50} growing to 120 become {60,
    // 60}. Division truncates, so the last cell takes the rest: sizes {100, 100} with minimums
    // {60, 60} and extent 101 get a share of -49, then 51 and 50.
    if (nMinimums >= nCurrent || nMinimums >= nExtent) {
        // The minimums cannot all be kept: every cell takes an equal share of the change.
        const int nShare = (nExtent - nCurrent) / n;
        for (int& nSize : m_anSizes)
            nSize += nShare;
        m_anSizes.back() += nExtent - Sum(m_anSizes);
        return;
    }
    // The sizes add up to more than the minimums here, so at least one cell is flexible. Cells
    // below their minimum are raised to it and then skipped by the second loop.
    int nFlexible = 0;
    for (int i = 0; i < n; ++i) {
        if (m_anSizes[i] > m_anMinimums[i])
            ++nFlexible;
        else
            m_anSizes[i] = m_anMinimums[i];
    }
    int nChange = nExtent - nCurrent;
    if (nFlexible > 0)
        nChange /= nFlexible;
    int nLastChanged = n - 1;
    for (int i = 0; i < n; ++i) {
        if (m_anSizes[i] == m_anMinimums[i])
            continue;
        // Shrinking stops at the minimum.
        m_anSizes[i] += nChange < 0 ? std::max(nChange, m_anMinimums[i] - m_anSizes[i]) : nChange;
        nLastChanged = i;
    }
    // Absorbs the rounding, the raised cells and whatever clamped cells could not give. Sizes {60,
    // 100, 40} with minimums {50, 50, 40} and extent 160 change by -20 each: the first stops at
    // 50, the second reaches 80, and this line takes it to 70.
    m_anSizes[static_cast<size_t>(nLastChanged)] += nExtent - Sum(m_anSizes);
}

void CLayoutRow::Show(bool bOn)
{
    for (const auto& cell : m_aCells)
        ShowCell(cell, bOn);
}

int CLayoutTabSet::Layout(int nLeft, int nTop, int nRight, int nBottom, HWND hParent, int nFlags)
{
    LayoutCell(SLayoutCell{nullptr, nullptr, nullptr, this}, RECT{nLeft, nTop, nRight, nBottom}, hParent, nFlags);
    return 1;
}

void CLayoutTabSet::PlaceCell(const RECT& rc, SPanePlacement& placement)
{
    Place(rc, 0, placement);
}

void CLayoutTabSet::Place(const RECT& rc, int nFlags, SPanePlacement& placement)
{
    m_rc = rc;
    // Without a callback the first cell is active. An index that matches no cell, such as -1,
    // leaves every cell hidden.
    const int nActive = m_fnActiveIndex ? m_fnActiveIndex() : 0;
    for (size_t i = 0; i < m_aCells.size(); ++i) {
        const int nShowFlag = static_cast<int>(i) == nActive ? kLayoutCellShow : kLayoutCellHide;
        // Both visibility bits are cleared before the chosen one is set, so a cell never receives
        // show and hide together.
        PlaceLayoutCell(m_aCells[i], m_rc, (nFlags & ~(kLayoutCellShow | kLayoutCellHide)) | nShowFlag, placement);
    }
}

void CLayoutTabSet::GetCellWindows(std::vector<HWND>& ahOut, bool bAll) const
{
    // With bAll the callback is not asked, since the index does not matter then.
    const int nActive = bAll ? -1 : (m_fnActiveIndex ? m_fnActiveIndex() : 0);
    for (size_t i = 0; i < m_aCells.size(); ++i) {
        if (bAll || static_cast<int>(i) == nActive)
            CellWindows(m_aCells[i], ahOut, bAll);
    }
}

// Unlike GetCellWindows, this includes the layouts of inactive cells.
std::vector<const CPaneLayout*> CLayoutTabSet::GetCellLayouts() const
{
    return CellLayouts(m_aCells);
}

void CLayoutTabSet::Show(bool bOn)
{
    for (const auto& cell : m_aCells)
        ShowCell(cell, bOn);
}
