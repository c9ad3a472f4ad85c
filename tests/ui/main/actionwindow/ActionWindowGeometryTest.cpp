// The action window's arithmetic: the height the pane stack needs, where the panes go (the
// expanded one takes the rest; a fully collapsed stack sits at the bottom), a pane's height
// and its header's buttons.

#include <gtest/gtest.h>

#include "ui/main/actionwindow/ActionWindowGeometry.h"

namespace {

SActionWindowMetrics Metrics()
{
    SActionWindowMetrics metrics;
    metrics.backgroundMargins = RECT{1, 3, 1, 5};
    return metrics;
}

SActionPaneExtent Collapsed()
{
    return SActionPaneExtent{false, 0};
}

TEST(ActionWindowGeometryTest, ContentHeightAddsMarginsSpacingAndPaneHeights)
{
    const SActionWindowMetrics metrics = Metrics();
    // Collapsed panes are the header (20) plus the template's top and bottom margins (2 + 2).
    EXPECT_EQ(24, metrics.CollapsedPaneHeight());
    struct SCase {
        std::vector<SActionPaneExtent> panes;
        int expected;
    } const aCases[] = {
        {{}, 8},
        {{Collapsed()}, 8 + 24},
        {{SActionPaneExtent{true, 100}}, 8 + 100},
        {{SActionPaneExtent{true, 100}, Collapsed(), Collapsed()}, 8 + 100 + 24 + 24 + 2 * 2},
    };
    for (const SCase& test : aCases)
        EXPECT_EQ(test.expected, ActionWindowContentHeight(metrics, test.panes)) << test.panes.size();
    SActionWindowMetrics fixed = metrics;
    fixed.headerHeightMinimized = 30;
    EXPECT_EQ(30, fixed.CollapsedPaneHeight());
}

TEST(ActionWindowGeometryTest, TheExpandedPaneTakesTheRestAndACollapsedStackSitsAtTheBottom)
{
    const SActionWindowMetrics metrics = Metrics();
    const RECT rcClient{0, 0, 200, 400};
    // Expanded first: from the top margin, the others below it after the spacing.
    std::vector<RECT> arc = ActionWindowPaneRects(metrics, rcClient, {SActionPaneExtent{true, 50}, Collapsed()});
    ASSERT_EQ(2u, arc.size());
    EXPECT_EQ(1, arc[0].left);
    EXPECT_EQ(199, arc[0].right);
    EXPECT_EQ(3, arc[0].top);
    EXPECT_EQ(3 + (392 - 2 - 24), arc[0].bottom);
    EXPECT_EQ(arc[0].bottom + 2, arc[1].top);
    EXPECT_EQ(arc[1].top + 24, arc[1].bottom);
    // Nothing expanded in a tall host: the headers end at the bottom margin.
    arc = ActionWindowPaneRects(metrics, rcClient, {Collapsed(), Collapsed()});
    EXPECT_EQ(400 - 5, arc[1].bottom + 3);
    // In a host lower than the headers they start at the top margin.
    arc = ActionWindowPaneRects(metrics, RECT{0, 0, 200, 30}, {Collapsed(), Collapsed()});
    EXPECT_EQ(3, arc[0].top);
    EXPECT_TRUE(ActionWindowPaneRects(metrics, rcClient, {}).empty());
}

TEST(ActionWindowGeometryTest, APageBelow32PixelsStillGets32PlusFour)
{
    const SActionWindowMetrics metrics = Metrics();
    EXPECT_EQ(24, ActionPaneHeight(metrics, false, 500));
    EXPECT_EQ(24 + 32 + 4, ActionPaneHeight(metrics, true, 10));
    EXPECT_EQ(24 + 100 + 4, ActionPaneHeight(metrics, true, 100));
}

TEST(ActionWindowGeometryTest, HeaderShowsMinimizeOrCloseOrRestoreWithASymmetricTitle)
{
    const RECT rcHeader{0, 0, 200, 20};
    SActionPaneHeaderState state;
    state.expanded = true;
    state.buttonSize = SIZE{16, 16};
    std::vector<RECT> arc = ActionPaneHeaderRects(state, rcHeader);
    EXPECT_EQ(184, arc[PaneItemMinimize].left);
    EXPECT_EQ(arc[PaneItemClose].right, arc[PaneItemClose].left);
    EXPECT_EQ(arc[PaneItemRestore].right, arc[PaneItemRestore].left);
    EXPECT_EQ(18, arc[PaneItemTitle].left);
    EXPECT_EQ(200 - 18, arc[PaneItemTitle].right);
    // A page that can close shows Close; Back and Tools stand left only on the expanded pane.
    state.canClose = state.canGoBack = state.hasTools = true;
    arc = ActionPaneHeaderRects(state, rcHeader);
    EXPECT_EQ(184, arc[PaneItemClose].left);
    EXPECT_EQ(0, arc[PaneItemBack].left);
    EXPECT_EQ(16, arc[PaneItemTools].left);
    EXPECT_EQ(34, arc[PaneItemTitle].left);
    EXPECT_EQ(200 - 34, arc[PaneItemTitle].right);
    state.expanded = false;
    state.canClose = false;
    arc = ActionPaneHeaderRects(state, rcHeader);
    EXPECT_EQ(184, arc[PaneItemRestore].left);
    EXPECT_EQ(arc[PaneItemBack].right, arc[PaneItemBack].left);
}

} // namespace
