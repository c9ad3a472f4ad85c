/*
 * Turns skin metrics and pane states into heights and rectangles for the action window, without
 * touching a window itself. The metrics are read into a plain struct, and the other functions work
 * from that struct and their arguments alone. The height the stack needs is summed from the panes'
 * own heights, whereas the placement ignores those and fits the stack into the client area it is
 * given. Both count a collapsed pane by the same rule, so with one expanded pane the two agree
 * when the window gets the height it needs.
 */
#include "ui/main/actionwindow/ActionWindowGeometry.h"

#include <algorithm>

#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

namespace {

constexpr int kMinimumPageHeight = 32;
constexpr int kPageHeightExtra = 4;
constexpr int kTitleGap = 2;

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

} // namespace

int SActionWindowMetrics::CollapsedPaneHeight() const
{
    // Only -1 asks for the sum, which is 20 + 2 + 2 = 24 with the default metrics; a 0 from the
    // skin counts as a real height.
    if (headerHeightMinimized != -1)
        return headerHeightMinimized;
    return headerHeight + templateMargins.top + templateMargins.bottom;
}

SActionWindowMetrics ReadActionWindowMetrics()
{
    SActionWindowMetrics metrics;
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning)
        return metrics;
    metrics.verticalSpacing = pSkinning->GetInt(u"ActionWindow::Template", u"VerticalSpacing", 2);
    metrics.headerHeight = pSkinning->GetInt(u"ActionWindow::Template", u"HeaderHeight", 20);
    metrics.headerHeightMinimized = pSkinning->GetInt(u"ActionWindow::Template", u"HeaderHeightMinimized", -1);
    metrics.templateMargins = pSkinning->GetRect(u"ActionWindow::Template", u"InternalMargins",
                                                 metrics.templateMargins);
    // The four single margins become the fallback for the combined rectangle read next, so this
    // order lets InternalMargins win over them.
    metrics.backgroundMargins = RECT{pSkinning->GetInt(u"ActionWindow::Background", u"InternalMarginLeft", 0),
                                     pSkinning->GetInt(u"ActionWindow::Background", u"InternalMarginTop", 0),
                                     pSkinning->GetInt(u"ActionWindow::Background", u"InternalMarginRight", 0),
                                     pSkinning->GetInt(u"ActionWindow::Background", u"InternalMarginBottom", 0)};
    metrics.backgroundMargins = pSkinning->GetRect(u"ActionWindow::Background", u"InternalMargins",
                                                   metrics.backgroundMargins);
    return metrics;
}

int ActionWindowContentHeight(const SActionWindowMetrics& metrics, const std::vector<SActionPaneExtent>& panes)
{
    const int nCount = static_cast<int>(panes.size());
    int nHeight = metrics.backgroundMargins.top + metrics.backgroundMargins.bottom;
    // An empty stack must not lose a spacing through nCount - 1. An expanded pane of 120 and a
    // collapsed one of 24, with spacing 2 and no margins, need 2 + 120 + 24 = 146.
    if (nCount >= 2)
        nHeight += metrics.verticalSpacing * (nCount - 1);
    for (const SActionPaneExtent& pane : panes)
        nHeight += pane.expanded ? pane.expandedHeight : metrics.CollapsedPaneHeight();
    return nHeight;
}

std::vector<RECT> ActionWindowPaneRects(const SActionWindowMetrics& metrics, const RECT& rcClient,
                                        const std::vector<SActionPaneExtent>& panes)
{
    std::vector<RECT> arcPanes;
    const int nCount = static_cast<int>(panes.size());
    if (nCount == 0)
        return arcPanes;
    const RECT& margins = metrics.backgroundMargins;
    const int nWidth = rcClient.right - rcClient.left - margins.left - margins.right;
    const int nHeight = Height(rcClient) - margins.top - margins.bottom;
    const int nSpacing = nCount >= 2 ? metrics.verticalSpacing : 0;
    const int nAllSpacing = nSpacing * (nCount - 1);
    const int nCollapsed = metrics.CollapsedPaneHeight();
    const bool bAnyExpanded = std::any_of(panes.begin(), panes.end(), [](const auto& pane) { return pane.expanded; });
    // With nothing expanded the headers sink to the lower end: 200 pixels without margins, two
    // panes of 24 and spacing 2 start at 200 - 2 - 48 = 150.
    int y = bAnyExpanded ? margins.top : std::max<int>(margins.top, nHeight - nAllSpacing - nCount * nCollapsed);
    y += rcClient.top;
    const int x = rcClient.left + margins.left;
    for (const SActionPaneExtent& pane : panes) {
        // The expanded pane takes what the collapsed ones leave, in the same example 200 - 2 - 24
        // = 174. The stack fits only if at most one pane is expanded, since each expanded one
        // would get this full height.
        const int nPane = pane.expanded ? nHeight - nAllSpacing - (nCount - 1) * nCollapsed : nCollapsed;
        arcPanes.push_back(RECT{x, y, x + nWidth, y + nPane});
        y += nPane + nSpacing;
    }
    return arcPanes;
}

int ActionPaneHeight(const SActionWindowMetrics& metrics, bool bExpandedWithPage, int nPreferredPageHeight)
{
    int nHeight = metrics.templateMargins.top + metrics.templateMargins.bottom + metrics.headerHeight;
    // With default metrics a page that prefers 10 pixels gives 24 + 32 + 4 = 60, one that prefers
    // 185 gives 24 + 185 + 4 = 213.
    if (bExpandedWithPage)
        nHeight += std::max(nPreferredPageHeight, kMinimumPageHeight) + kPageHeightExtra;
    return nHeight;
}

std::vector<RECT> ActionPaneHeaderRects(const SActionPaneHeaderState& state, const RECT& rcHeader)
{
    std::vector<RECT> arcItems(PaneItemCount, RECT{0, 0, 0, 0});
    std::vector<int> anLeft;
    if (state.expanded && state.canGoBack)
        anLeft.push_back(PaneItemBack);
    if (state.expanded && state.hasTools)
        anLeft.push_back(PaneItemTools);
    // The right end holds a single button: a pane that can close shows Close in place of Minimize
    // or Restore.
    const int nRight = state.canClose ? PaneItemClose : (state.expanded ? PaneItemMinimize : PaneItemRestore);
    const int nTop = rcHeader.top + (Height(rcHeader) - state.buttonSize.cy) / 2;
    int nLeftEdge = rcHeader.left;
    for (int nItem : anLeft) {
        arcItems[nItem] = RECT{nLeftEdge, nTop, nLeftEdge + state.buttonSize.cx, nTop + state.buttonSize.cy};
        nLeftEdge += state.buttonSize.cx;
    }
    arcItems[nRight] = RECT{rcHeader.right - state.buttonSize.cx, nTop, rcHeader.right, nTop + state.buttonSize.cy};
    const int nLeftWidth = nLeftEdge - rcHeader.left;
    // Back and Tools of 16 each reserve 32 + 2 = 34 on both sides, so a 200 wide header has its
    // title from 34 to 166. With no left button the right one still sets the reserve, 16 + 2 = 18.
    const int nReserve = std::max<int>(nLeftWidth, state.buttonSize.cx) + kTitleGap;
    arcItems[PaneItemTitle] = RECT{rcHeader.left + nReserve, rcHeader.top, rcHeader.right - nReserve, rcHeader.bottom};
    // In a header 60 wide the same reserves give 34 to 26; the title then becomes zero wide
    // instead of inverted.
    if (arcItems[PaneItemTitle].right < arcItems[PaneItemTitle].left)
        arcItems[PaneItemTitle].right = arcItems[PaneItemTitle].left;
    return arcItems;
}
