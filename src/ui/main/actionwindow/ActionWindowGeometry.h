#pragma once
// The arithmetic of the action window: the skin metrics of its pane template and background,
// the height the pane stack needs, where each pane goes, a pane's own height, and where its
// header buttons and title go. Kept apart from the windows so the rules can be checked alone.
// Thread: any.

#include <vector>

#include "platform/base/WinTypes.h"

struct SActionWindowMetrics {
    int verticalSpacing = 2;
    int headerHeight = 20;
    // Full height of a collapsed pane; -1: the header plus the template's top and bottom margins.
    int headerHeightMinimized = -1;
    RECT templateMargins{2, 2, 2, 2};
    RECT backgroundMargins{0, 0, 0, 0};

    int CollapsedPaneHeight() const;
};

// The metrics of the current skin ("ActionWindow::Template", "ActionWindow::Background" and the
// "InternalMargins" of both), the defaults without a skin.
SActionWindowMetrics ReadActionWindowMetrics();

// One pane of the stack as the layout sees it: its full height when it is the expanded one.
struct SActionPaneExtent {
    bool expanded = false;
    int expandedHeight = 0;
};

int ActionWindowContentHeight(const SActionWindowMetrics& metrics, const std::vector<SActionPaneExtent>& panes);
// The pane rectangles for the client area, top to bottom in pane order.
std::vector<RECT> ActionWindowPaneRects(const SActionWindowMetrics& metrics, const RECT& rcClient,
                                        const std::vector<SActionPaneExtent>& panes);

// A pane's full height: header and margins, and for the expanded pane with a page the page
// area of at least 32 pixels and 4 more.
int ActionPaneHeight(const SActionWindowMetrics& metrics, bool bExpandedWithPage, int nPreferredPageHeight);

// Header items by number.
enum EActionPaneItem {
    PaneItemClose = 0,
    PaneItemRestore,
    PaneItemMinimize,
    PaneItemBack,
    PaneItemTools,
    PaneItemTitle,
    PaneItemCount
};

struct SActionPaneHeaderState {
    bool expanded = false;
    bool canClose = false;
    bool canGoBack = false;
    bool hasTools = false;
    SIZE buttonSize{16, 16};
};

// The six item rectangles inside the header rectangle; items not shown are empty. The title
// is symmetric: both sides reserve the wider button group and 2 pixels more.
std::vector<RECT> ActionPaneHeaderRects(const SActionPaneHeaderState& state, const RECT& rcHeader);
