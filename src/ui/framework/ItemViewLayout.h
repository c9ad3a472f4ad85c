#pragma once
// VXListItemView: the item view that every list window embeds. It adds the geometry to the
// engine: lazy pixel layout of rows, tiles and indents, the content size, scroll positions,
// the room for scroll bars and a header, the mapping between content, client and screen
// coordinates, hit testing, scrolling a rectangle into view, keeping the user's place when
// the layout changes, and the view-state text.
//
// Rulings:
// - Content coordinates, the content size and the scroll positions are 64-bit pixels.
// - Look-ups by position and by visible index search each level's children by quarter
//   strides, so they cost the same at ten rows as at a million.
// - GetItemByIndex finds items below collapsed items too: visible indexes count them.
// - Virtual rows all have the height (and space after) of the first row's record and sit
//   GetColumns() to a line; their places are computed, never stored per row.
// Thread: the UI thread.

#include "ui/framework/ItemView.h"

class VXListItemView : public VXItemView {
public:
    VXListItemView() = default;

    void MarkDirty(uint32_t nBits) override;
    void GetRowRange(int& nCount, int& nFirstRow, int& nLastRow) override;
    VXSize GetIdealSize() override;
    int EnsureItemVisible(VXViewItem* pItem, int bWithChildren, int nMode) override;
    VXViewItem* GetItemByIndex(int nVisibleIndex) override;
    int GetItemIndex(const VXViewItem* pItem) override;
    int IsRowInView(int nRow) override;
    void PlaceRowItem(VXViewItem* pItem) override;

    virtual void RecalcLayout(int bForce);
    virtual int64_t GetMaxScrollX();
    virtual int64_t GetMaxScrollY();
    virtual void SaveViewState(CWStringArray& list, int bExpanded);
    virtual void RestoreViewState(const CWStringArray& list, int bExpanded, int bRestoreExpansion, int bRestoreScroll);
    // Client coordinates; part is 0 at this level.
    virtual VXViewItem* HitTest(int x, int y, int* pnPart, int bAllowOutside);
    virtual int GetGridInfo(int& nColumns, int& nRows, int& nFirstIndex, int& nLastIndex);
    virtual int GetContentWidthPercentile(int nSamples, double dFraction);
    // Content coordinates; modes 0 nearest, 1 centred, 2 left/top, 3 nearest with the
    // leading edge of an oversized rectangle, 4 vertically centred.
    virtual void ScrollRectIntoView(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom, int nMode,
                                    int nMargin);
    // Hooks of the header and scroll-bar levels.
    virtual int LayoutHeader(VXRect& /*rcArea*/) { return 1; }
    virtual int OnBeforeLayout() { return 1; }
    virtual int Invalidate() { return 1; }
    virtual int OnLayoutStart() { return 1; }
    virtual void GetScrollBarSizes(int& nVerticalWidth, int& nHorizontalHeight)
    {
        nVerticalWidth = 0;
        nHorizontalHeight = 0;
    }
    virtual int NeedsVerticalBar(const VXRect& /*rcItems*/) { return 0; }
    virtual int NeedsHorizontalBar(const VXRect& /*rcItems*/) { return 0; }
    virtual int UpdateScrollBars() { return 1; }
    virtual int PlaceScrollBars(const VXRect& /*rcVertical*/, const VXRect& /*rcHorizontal*/,
                                const VXRect& /*rcCorner*/)
    {
        return 1;
    }
    virtual int CanScrollHorizontally() { return 1; }
    virtual int CanScrollVertically() { return 1; }
    virtual int GetMinItemWidth() { return -1; }

    // -1 leaves a coordinate; 1 when a position changed.
    int SetScrollPosition(int64_t x, int64_t y);
    int64_t GetScrollX() const { return m_nScrollX; }
    int64_t GetScrollY() const { return m_nScrollY; }
    VXItemRect GetItemRect(VXViewItem* pItem, int bScrolled, int bClient, int bExtendToNext);
    VXRect GetItemsArea();
    VXRect GetHeaderArea() const { return m_rcHeaderArea; }
    VXRect GetClientRectUsed() const { return m_rcClient; }
    VXViewItem* NextItemInView(VXViewItem* pItem);
    int GetTopIndex();
    // 0 empty, 1 above the visible band, 2 below it, 3 overlapping it.
    int ClassifyRect(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom);
    int IsItemInView(VXViewItem* pItem, int bExcludeAbove);
    VXItemRect ToClientRect(const VXItemRect& rc, int bScrolled, int bClient);
    VXItemRect ToContentRect(const VXItemRect& rcClient);
    VXRect ContentRectToScreen(const VXItemRect& rc);
    int GetPageRows();
    // Content coordinates, in any corner order.
    void SelectItemsInRect(const VXItemRect& rc, int bKeepOthers, int nMode);

    int64_t GetContentWidth() const { return m_nContentWidth; }
    int64_t GetContentHeight() const { return m_nContentHeight; }
    int GetMaxColumn() const { return m_nMaxColumn; }
    int GetBorder() const { return m_bBorder; }
    void SetBorder(int v) { m_bBorder = v; }
    int GetFlatTopLevel() const { return m_bFlatTopLevel; }
    void SetFlatTopLevel(int v) { m_bFlatTopLevel = v; }
    int GetFlatNested() const { return m_bFlatNested; }
    void SetFlatNested(int v) { m_bFlatNested = v; }
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int v) { m_nColumns = v < 1 ? 1 : v; }
    int GetFullWidthRows() const { return m_bFullWidthRows; }
    void SetFullWidthRows(int v) { m_bFullWidthRows = v; }
    int GetPageMode() const { return m_bPageMode; }
    void SetPageMode(int v) { m_bPageMode = v; }
    bool IsLayoutPending() const { return m_bLayoutPending != 0; }
    bool IsInLayout() const { return m_bInLayout != 0; }

protected:
    void LayoutItems(const VXRect& rcClient, const VXRect& rcHeader, const VXRect& rcItems);
    void PlaceChildren(VXViewItem* pParent, int64_t x, int64_t& y, int& nRow);
    void PlaceItem(VXViewItem* pItem, int64_t x, int64_t y, int nRow, int nColumn, int nColumns);
    // The first laid-out item in display order whose rectangle reaches below content y.
    VXViewItem* FindFirstItemReaching(int64_t y);
    // The deepest item whose subtree starts at or before the target, by top or by index.
    VXViewItem* FindLastStartingAt(int64_t nTarget, bool bByIndex);
    VXViewItem* PickAnchor();
    // The vertical centre of the anchor's rectangle in client coordinates.
    int64_t AnchorClientCentre(const VXViewItem* pAnchor) const;
    VXViewItem* HitTestFrom(VXViewItem* pStart, int x, int y, int bAllowOutside);

    int m_bBorder = 0;
    int m_bFlatTopLevel = 0;
    int m_bFlatNested = 0;
    VXRect m_rcClient;
    VXRect m_rcHeaderArea;
    VXRect m_rcItemsArea;
    int64_t m_nContentWidth = -1;
    int64_t m_nContentHeight = -1;
    int m_nMaxColumn = 0;
    int64_t m_nScrollX = 0;
    int64_t m_nScrollY = 0;
    int m_nColumns = 1;
    int m_nRowCounter = 0;
    int m_bLayoutPending = 0;
    int m_bInLayout = 0;
    int m_bHeaderPending = 0;
    int m_bScrollBarsPending = 0;
    int m_bFullWidthRows = 0;
    int m_bPageMode = 0;
    // Virtual rows: the distance between lines (0 before a layout) and rows per line.
    int64_t m_nRowPitch = 0;
    int m_nRowsPerLine = 1;

private:
    void LayoutVirtualRows();
};
