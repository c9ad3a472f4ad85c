#include "ui/main/uicore/LayoutRow.h"

#include <algorithm>
#include <numeric>

#include "app/frame/PaneLayoutModel.h"
#include "platform/window/Window.h"
#include "ui/framework/lists/HeaderListCtrl.h"

namespace {

constexpr int kDistributeCopy = 2;

int Sum(const std::vector<int>& an)
{
    return std::accumulate(an.begin(), an.end(), 0);
}

} // namespace

void LayoutCell(const SLayoutCell& cell, const RECT& rc, HWND hParent, int nFlags)
{
    if (cell.pRow) {
        (void)cell.pRow->Layout(rc.left, rc.top, rc.right, rc.bottom, hParent, nFlags);
        return;
    }
    if (cell.pTabSet) {
        (void)cell.pTabSet->Layout(rc.left, rc.top, rc.right, rc.bottom, hParent, nFlags);
        return;
    }
    if (cell.pLayout) {
        cell.pLayout->Apply(rc);
        if (nFlags & (kLayoutCellShow | kLayoutCellHide))
            ShowCell(cell, (nFlags & kLayoutCellShow) != 0);
        return;
    }
    if (!cell.hWnd)
        return;
    UINT nPosFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (nFlags & kLayoutCellShow)
        nPosFlags |= SWP_SHOWWINDOW;
    else if (nFlags & kLayoutCellHide)
        nPosFlags |= SWP_HIDEWINDOW;
    ::SetWindowPos(cell.hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nPosFlags);
}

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
    m_rc = RECT{nLeft, nTop, nRight, nBottom};
    const int nExtent = m_bHorizontal ? nRight - nLeft : nBottom - nTop;
    if (m_bProportional && nExtent != Sum(m_anSizes))
        (void)VXHeaderListCtrl::DistributeWidths(m_anSizes, m_anDefaults, nExtent, kDistributeCopy, 0, {});
    if (nExtent != Sum(m_anSizes))
        FitSizes(nExtent);
    int nStart = m_bHorizontal ? nLeft : nTop;
    for (size_t i = 0; i < m_aCells.size(); ++i) {
        const int nEnd = nStart + m_anSizes[i];
        const RECT rc = m_bHorizontal ? RECT{nStart, nTop, nEnd, nBottom} : RECT{nLeft, nStart, nRight, nEnd};
        LayoutCell(m_aCells[i], rc, hParent, nFlags);
        nStart = nEnd;
    }
    return 1;
}

void CLayoutRow::FitSizes(int nExtent)
{
    const int n = static_cast<int>(m_anSizes.size());
    const int nMinimums = Sum(m_anMinimums);
    const int nCurrent = Sum(m_anSizes);
    if (nMinimums >= nCurrent || nMinimums >= nExtent) {
        // The minimums cannot all be kept: every cell takes an equal share of the change.
        const int nShare = (nExtent - nCurrent) / n;
        for (int& nSize : m_anSizes)
            nSize += nShare;
        m_anSizes.back() += nExtent - Sum(m_anSizes);
        return;
    }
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
    m_anSizes[static_cast<size_t>(nLastChanged)] += nExtent - Sum(m_anSizes);
}

void CLayoutRow::Show(bool bOn)
{
    for (const auto& cell : m_aCells)
        ShowCell(cell, bOn);
}

int CLayoutTabSet::Layout(int nLeft, int nTop, int nRight, int nBottom, HWND hParent, int nFlags)
{
    m_rc = RECT{nLeft, nTop, nRight, nBottom};
    const int nActive = m_fnActiveIndex ? m_fnActiveIndex() : 0;
    for (size_t i = 0; i < m_aCells.size(); ++i) {
        const int nShowFlag = static_cast<int>(i) == nActive ? kLayoutCellShow : kLayoutCellHide;
        LayoutCell(m_aCells[i], m_rc, hParent, (nFlags & ~(kLayoutCellShow | kLayoutCellHide)) | nShowFlag);
    }
    return 1;
}

void CLayoutTabSet::Show(bool bOn)
{
    for (const auto& cell : m_aCells)
        ShowCell(cell, bOn);
}
