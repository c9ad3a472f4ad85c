#pragma once
// CScrollContainerWnd: the window that holds an action-window page inside its pane. It shows
// a part of the hosted window, moves that window to scroll it, and shows skinned scroll bars
// only on the axes where the content is larger than the visible area. The pane sets the
// content size (-1 on an axis: fit to the visible size) and the container's rectangle.
// ScrollContainerLayout: the placement rules, computed without windows.
// Thread: the UI thread.

#include "ui/framework/kit/ScrollBar.h"
#include "ui/framework/LayoutWnd.h"

inline constexpr const char16_t* kScrollContainerClassName = u"Vantrel Scroll Container Class";

struct SScrollAxis {
    int range = 0; // 0: the content fits and the bar has nothing to scroll
    int page = 0;
    int position = 0;
};

struct SScrollContainerPlacement {
    SScrollAxis vertical;
    SScrollAxis horizontal;
    RECT vBar{};
    RECT hBar{};
    RECT grip{};
    RECT inner{};
    SIZE hosted{};
    POINT hostedAt{};
};

// The bars' thickness and whether each bar shows (its range exceeds its page) are inputs; the
// scroll positions are clamped in place.
SScrollContainerPlacement ScrollContainerLayout(const RECT& rcClient, int nContentWidth, int nContentHeight,
                                                int& nScrollX, int& nScrollY, int nVBarWidth, int nHBarHeight);

class CScrollContainerWnd : public VXLayoutWnd {
public:
    CScrollContainerWnd();
    ~CScrollContainerWnd() override;

    const char* GetTypeName() const override { return "CScrollContainerWnd"; }
    // The container under the parent, its inner clip window, and the hosted window moved
    // inside. 1.
    int Create(const VXWndRef& refParent, const VXWndRef& refHosted);
    void SetRect(const VXRect& rc);
    void SetContentSize(int nWidth, int nHeight);
    // -1 leaves an axis as it is.
    void SetScrollPosition(int x, int y, bool bRelayout);
    int GetScrollX() const { return scrollX; }
    int GetScrollY() const { return scrollY; }
    VXScrollBar* GetVerticalBar() const { return vBar.get(); }
    VXScrollBar* GetHorizontalBar() const { return hBar.get(); }
    void Layout();

    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnDestroy() override;

private:
    void CreateBars();

    VXWndPtr<VXWnd> inner;
    VXWndRef hosted;
    int contentWidth = -1;
    int contentHeight = -1;
    int scrollX = 0;
    int scrollY = 0;
    bool barsCreated = false;
    VXWndPtr<VXScrollBar> hBar;
    VXWndPtr<VXScrollBar> vBar;
    VXWndPtr<VXSizeGrip> grip;
    bool m_bInLayout = false;
};
