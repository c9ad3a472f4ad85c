/*
 * Builds a binary tree of splitters whose leaves are windows, sub-layouts or cells, then walks it
 * to turn one rectangle into a rectangle per window. Adding a pane wraps the whole current tree,
 * so the pane added last sits outermost and takes its space first. Placing, listing borders and
 * listing windows are all recursive walks that visit the first pane before the second, which keeps
 * their orders in step. Nodes hold plain pointers to sub-layouts and cells owned by the layout, so
 * found nodes and returned pointers last only until the next reset.
 */
#include "app/frame/PaneLayout.h"

#include <algorithm>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

constexpr int kPaneDefaultBar = 8;

// Tests a node before anything below it, so the outermost match wins. Add gives the new leaf and
// its splitter the same name, and a search by that name therefore returns the splitter rather than
// the leaf.
const SPaneNode* PaneFindIn(const SPaneNode* pNode, const std::function<bool(const SPaneNode&)>& fnMatch)
{
    if (!pNode)
        return nullptr;
    if (fnMatch(*pNode))
        return pNode;
    if (!pNode->bSplitter && pNode->target.pLayout) {
        if (const SPaneNode* pFound = PaneFindIn(pNode->target.pLayout->GetRoot(), fnMatch))
            return pFound;
    }
    if (!pNode->bSplitter && pNode->target.pCell) {
        for (const CPaneLayout* pLayout : pNode->target.pCell->GetCellLayouts()) {
            if (const SPaneNode* pFound = PaneFindIn(pLayout->GetRoot(), fnMatch))
                return pFound;
        }
    }
    if (const SPaneNode* pFound = PaneFindIn(pNode->spFirst.get(), fnMatch))
        return pFound;
    return PaneFindIn(pNode->spSecond.get(), fnMatch);
}

// Finds the splitter that has the window as a direct child leaf. The search follows this layout's
// own splitters only, so a window inside a sub-layout or a cell is not found.
SPaneNode* PaneParentOf(SPaneNode* pNode, HWND hWnd)
{
    if (!pNode || !pNode->bSplitter)
        return nullptr;
    for (const auto* pChild : {pNode->spFirst.get(), pNode->spSecond.get()}) {
        if (pChild && !pChild->bSplitter && pChild->target.hWnd == hWnd)
            return pNode;
    }
    if (SPaneNode* pFound = PaneParentOf(pNode->spFirst.get(), hWnd))
        return pFound;
    return PaneParentOf(pNode->spSecond.get(), hWnd);
}

// Shrinks a rectangle without letting it turn inside out. A pane from 0 to 10 with insets of 8 and
// 8 gets left 8 and right 2; right is then raised to 8, which leaves zero width.
RECT PaneInset(RECT rc, const RECT& rcInsets)
{
    rc.left += rcInsets.left;
    rc.top += rcInsets.top;
    rc.right -= rcInsets.right;
    rc.bottom -= rcInsets.bottom;
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    return rc;
}

} // namespace

void CPaneLayout::Reset()
{
    // The nodes go first because they point to the sub-layouts and cells released after them. The
    // skin metrics stay, so the layout can be filled again without setting them anew.
    m_spRoot.reset();
    m_aspSubLayouts.clear();
    m_aspCells.clear();
    m_ahResizeNotify.clear();
}

int CPaneLayout::SetContent(const CWString& strName, SPaneTarget target)
{
    if (m_spRoot)
        return -1;
    m_spRoot = std::make_unique<SPaneNode>();
    m_spRoot->strName = strName;
    m_spRoot->target = target;
    return 1;
}

int CPaneLayout::Add(bool bStacked, bool bNewFirst, int nLock, const CWString& strName, int nBar, int nPosition,
                     SPaneTarget target, const CPaneSplitter& rest)
{
    // With no content there is nothing to split, so the lock, bar, position and the rest of the
    // parameters are dropped and the target fills the whole area.
    if (!m_spRoot)
        return SetContent(strName, target);
    auto spLeaf = std::make_unique<SPaneNode>();
    spLeaf->strName = strName;
    spLeaf->target = target;
    auto spSplit = std::make_unique<SPaneNode>();
    spSplit->strName = strName;
    spSplit->bSplitter = true;
    spSplit->bStacked = bStacked;
    // Copied before the three assignments below, so the explicit arguments win over the lock, bar
    // and position in rest; its default position, minimums, flags and preferred sizes are kept.
    spSplit->split = rest;
    spSplit->split.nLock = nLock;
    spSplit->split.nBar = nBar;
    spSplit->split.nPosition = nPosition;
    if (bNewFirst) {
        spSplit->spFirst = std::move(spLeaf);
        spSplit->spSecond = std::move(m_spRoot);
    } else {
        spSplit->spFirst = std::move(m_spRoot);
        spSplit->spSecond = std::move(spLeaf);
    }
    m_spRoot = std::move(spSplit);
    return 1;
}

int CPaneLayout::AddTop(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                        const CPaneSplitter& rest)
{
    return Add(true, true, nLock, strName, nBar, nPosition, target, rest);
}

int CPaneLayout::AddBottom(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                           const CPaneSplitter& rest)
{
    return Add(true, false, nLock, strName, nBar, nPosition, target, rest);
}

int CPaneLayout::AddLeft(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                         const CPaneSplitter& rest)
{
    return Add(false, true, nLock, strName, nBar, nPosition, target, rest);
}

int CPaneLayout::AddRight(int nLock, const CWString& strName, int nBar, int nPosition, SPaneTarget target,
                          const CPaneSplitter& rest)
{
    return Add(false, false, nLock, strName, nBar, nPosition, target, rest);
}

CPaneLayout* CPaneLayout::AddSubLayout()
{
    m_aspSubLayouts.push_back(std::make_unique<CPaneLayout>());
    // The metrics are copied at this moment: setting them on this layout later does not reach
    // sub-layouts that already exist.
    m_aspSubLayouts.back()->SetSkinMetrics(m_metrics);
    return m_aspSubLayouts.back().get();
}

IPaneCell* CPaneLayout::AdoptCell(std::unique_ptr<IPaneCell> spCell)
{
    m_aspCells.push_back(std::move(spCell));
    return m_aspCells.back().get();
}

void CPaneLayout::AttachBorderPainter(const CWString& strSection, const CWString& strItem)
{
    if (!m_spRoot)
        return;
    // The border belongs to whatever is the root now. Panes added earlier lie inside it and panes
    // added later lie outside, so the place of this call among the Add calls matters. The insets
    // are read once, here.
    m_spRoot->border = CSkinBorderPainter{
        strSection, strItem, m_metrics.fnBorderInsets ? m_metrics.fnBorderInsets(strSection, strItem) : RECT{}};
}

void CPaneLayout::SetResizeNotify(HWND hWnd)
{
    if (hWnd && !IsResizeNotified(hWnd))
        m_ahResizeNotify.push_back(hWnd);
}

bool CPaneLayout::IsResizeNotified(HWND hWnd) const
{
    return std::find(m_ahResizeNotify.begin(), m_ahResizeNotify.end(), hWnd) != m_ahResizeNotify.end();
}

bool CPaneLayout::SetPaneMargins(SPaneTarget target, const RECT& rcFirst, const RECT& rcSecond)
{
    SPaneNode* pSplit = PaneParentOf(m_spRoot.get(), target.hWnd);
    if (!pSplit)
        return false;
    pSplit->rcMargin1 = rcFirst;
    pSplit->rcMargin2 = rcSecond;
    return true;
}

const SPaneNode* CPaneLayout::FindPane(const CWString& strName) const
{
    return PaneFindIn(m_spRoot.get(), [&](const SPaneNode& node) { return node.strName == strName; });
}

const SPaneNode* CPaneLayout::FindTarget(HWND hWnd) const
{
    // A cell's window belongs to the pane that holds the cell, unless a pane of a layout inside
    // the cell holds it (that one is searched first).
    const auto fnHolds = [hWnd](const SPaneNode& node) {
        if (node.bSplitter || !hWnd)
            return false;
        if (node.target.hWnd == hWnd)
            return true;
        if (!node.target.pCell)
            return false;
        for (const CPaneLayout* pLayout : node.target.pCell->GetCellLayouts()) {
            if (pLayout->FindTarget(hWnd))
                return false;
        }
        std::vector<HWND> ahWindows;
        // Asks for hidden windows too, so that a window its cell does not show at the moment is
        // still traced to its pane.
        node.target.pCell->GetCellWindows(ahWindows, true);
        return std::find(ahWindows.begin(), ahWindows.end(), hWnd) != ahWindows.end();
    };
    return PaneFindIn(m_spRoot.get(), fnHolds);
}

int CPaneLayout::BarSize(int nBar) const
{
    // Zero is a real size and gives no bar. Only a negative value asks the skin, and an answer of
    // zero or less falls back to the default.
    if (nBar >= 0)
        return nBar;
    const int nSkin = m_metrics.fnDefaultBarSize ? m_metrics.fnDefaultBarSize() : 0;
    return nSkin > 0 ? nSkin : kPaneDefaultBar;
}

std::vector<std::pair<HWND, RECT>> CPaneLayout::Place(const RECT& rcArea) const
{
    SPanePlacement placement;
    Place(rcArea, placement);
    return std::move(placement.aPlaced);
}

void CPaneLayout::Place(const RECT& rcArea, SPanePlacement& placement) const
{
    PlaceNode(m_spRoot.get(), rcArea, placement);
}

std::vector<std::pair<const CSkinBorderPainter*, RECT>> CPaneLayout::PlaceBorders(const RECT& rcArea) const
{
    // Needed only to run the walk, and discarded. Cells are still asked to place themselves into
    // it, but they get no border list, so borders inside a cell are not returned.
    SPanePlacement placement;
    std::vector<std::pair<const CSkinBorderPainter*, RECT>> aBorders;
    PlaceNode(m_spRoot.get(), rcArea, placement, &aBorders);
    return aBorders;
}

std::vector<HWND> CPaneLayout::GetWindows(bool bAll) const
{
    std::vector<HWND> ahWindows;
    CollectWindows(m_spRoot.get(), ahWindows, bAll);
    return ahWindows;
}

void CPaneLayout::CollectWindows(const SPaneNode* pNode, std::vector<HWND>& ahOut, bool bAll) const
{
    if (!pNode)
        return;
    // The kinds of target are tested in the same order as in PlaceNode; the two must stay alike
    // for the listed order to match the placed one.
    if (pNode->bSplitter) {
        CollectWindows(pNode->spFirst.get(), ahOut, bAll);
        CollectWindows(pNode->spSecond.get(), ahOut, bAll);
    } else if (pNode->target.pLayout) {
        pNode->target.pLayout->CollectWindows(pNode->target.pLayout->m_spRoot.get(), ahOut, bAll);
    } else if (pNode->target.pCell) {
        pNode->target.pCell->GetCellWindows(ahOut, bAll);
    } else if (pNode->target.hWnd) {
        ahOut.push_back(pNode->target.hWnd);
    }
}

void CPaneLayout::PlaceNode(const SPaneNode* pNode, RECT rc, SPanePlacement& out,
                            std::vector<std::pair<const CSkinBorderPainter*, RECT>>* paBorders) const
{
    if (!pNode)
        return;
    if (pNode->border) {
        // The painter gets the rectangle from before the insets are taken off, as the border lies
        // in that strip. A painter with an empty item is not listed, yet its insets still apply.
        if (paBorders && pNode->border->strItem.IsNotEmpty())
            paBorders->emplace_back(&*pNode->border, rc);
        rc = PaneInset(rc, pNode->border->rcInsets);
    }
    if (!pNode->bSplitter) {
        if (pNode->target.pLayout)
            pNode->target.pLayout->PlaceNode(pNode->target.pLayout->m_spRoot.get(), rc, out, paBorders);
        else if (pNode->target.pCell)
            pNode->target.pCell->PlaceCell(rc, out);
        else if (pNode->target.hWnd)
            out.aPlaced.emplace_back(pNode->target.hWnd, rc);
        return;
    }
    const CPaneSplitter& split = pNode->split;
    const int nExtent = pNode->bStacked ? rc.bottom - rc.top : rc.right - rc.left;
    // The bar never exceeds the extent: 5 pixels with a bar of 8 give a bar of 5 and nothing to
    // share.
    const int nBar = std::min(BarSize(split.nBar), std::max(nExtent, 0));
    const int nFree = std::max(nExtent - nBar, 0);
    int nPosition = split.nPosition;
    // The stored position is looked up by the splitter's name. With no reader and no default, an
    // nFree of 992 gives 496.
    if (nPosition == -1) {
        const int nDefault = split.nDefaultPosition == -1 ? nFree / 2 : split.nDefaultPosition;
        nPosition = m_metrics.fnReadPosition ? m_metrics.fnReadPosition(pNode->strName, nDefault) : nDefault;
    }
    int nFirst = 0;
    // Lock 2 measures from the far edge. With width 1000, bar 8 and position 200, nFree is 992 and
    // nFirst 792, so the panes span 0 to 792 and 800 to 1000. At width 1200 nFirst becomes 992 and
    // the second pane keeps its 200.
    if (split.nLock == 2)
        nFirst = nFree - nPosition;
    else if (split.nLock == 3)
        nFirst = split.nPreferred1;
    else
        nFirst = nPosition;
    // The second pane's minimum gives way to the first's.
    nFirst = std::min(nFirst, nFree - split.nMinimum2);
    // With nFree 300, position 250 and minimums 150 and 200, the line above cuts nFirst to 100 and
    // this one lifts it to 150, leaving the second pane 150.
    nFirst = std::max(nFirst, split.nMinimum1);
    // Catches what the minimums let through, such as a lock 2 position of 200 in an nFree of 100,
    // which gives -100, or a first minimum larger than nFree.
    nFirst = std::clamp(nFirst, 0, nFree);
    RECT rcFirst = rc;
    RECT rcSecond = rc;
    if (pNode->bStacked) {
        rcFirst.bottom = rc.top + nFirst;
        rcSecond.top = rcFirst.bottom + nBar;
    } else {
        rcFirst.right = rc.left + nFirst;
        rcSecond.left = rcFirst.right + nBar;
    }
    PlaceNode(pNode->spFirst.get(), PaneInset(rcFirst, pNode->rcMargin1), out, paBorders);
    PlaceNode(pNode->spSecond.get(), PaneInset(rcSecond, pNode->rcMargin2), out, paBorders);
}

void CPaneLayout::Apply(const RECT& rcArea) const
{
    SPanePlacement placement;
    Place(rcArea, placement);
    for (const auto& [hWnd, rc] : placement.aPlaced) {
        // Moving a window runs window procedures that may destroy others, so each handle is tested
        // just before its use.
        if (!IsWindow(hWnd))
            continue;
        RECT rcOld{};
        GetWindowRect(hWnd, &rcOld);
        // Measured before the move. MoveWindow brings no WM_SIZE when the size stays the same, so
        // windows registered for it are sent one by hand below. Only this layout's own list is
        // consulted, not those of sub-layouts.
        const bool bSameSize = rcOld.right - rcOld.left == rc.right - rc.left &&
                               rcOld.bottom - rcOld.top == rc.bottom - rc.top;
        MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        if (bSameSize && IsResizeNotified(hWnd))
            SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    }
    // Runs after the moves, so a window that was also placed appears at its new position; showing
    // it does not activate it.
    for (const HWND hWnd : placement.ahShow) {
        if (IsWindow(hWnd))
            ShowWindow(hWnd, SW_SHOWNA);
    }
    for (const auto& [hWnd, rc] : placement.aHidden) {
        if (IsWindow(hWnd))
            SetWindowPos(hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
}
