#pragma once
// VXHeaderListCtrl: the list level that gives a kit list its columns. The columns live in a
// header control ("SysHeader32") that the list creates as a child on demand, places above
// the items, scrolls horizontally with them and clips to the list. This level keeps the
// cache of column rectangles that every cell rectangle comes from, turns the header's
// notices into column clicks for the parent, width limits (16..2000), relayouts and
// automatic sizing, sizes columns to a sample of their content (the 85th percentile of the
// measured widths), fits the columns into the visible width, reorders them through the
// header's order array, draws grid lines and answers 0x883F with its column-owner interface.
//
// Rulings:
// - Column and cell rectangles are in list client coordinates (ints); the cache holds them
//   without the horizontal scroll.
// - The header draws itself: there is no skinning of standard controls yet, so the column
//   owner's skin sections are only answered, not used here.
// - When every column is fixed and fitting produces no widths, the measured widths are kept.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WStringArray.h"
#include "platform/com/Bstr.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListView.h"
#include "ui/framework/lists/TreeListCtrl.h"
#include "ui/framework/Wnd.h"

// Posted by the list to itself after the columns changed (wParam the header item, lParam
// 1 when OnColumnsChanged is to run).
inline constexpr UINT WM_VX_COLUMNSCHANGED = WM_USER + 3;
// Answers the list's column-owner interface (IVXColumnOwner*).
inline constexpr UINT WM_VX_GETCOLUMNOWNER = 0x883F;

inline constexpr int kVXColumnMinWidth = 16;
inline constexpr int kVXColumnMaxWidth = 2000;

// What the header's drawing asks the list about its columns.
class IVXColumnOwner {
public:
    virtual ~IVXColumnOwner() = default;
    // nSortLevel -1: no sort mark; nDirection 1 ascending.
    virtual int GetSortColumn(int nColumn, int& nSortLevel, int& nDirection) = 0;
    virtual int CanSizeColumn(int nColumn) = 0;
    // Newly allocated; the caller frees them.
    [[nodiscard]] virtual BSTR GetSkinSection() = 0;
    [[nodiscard]] virtual BSTR GetHeaderSkinSection() = 0;
};

// The defaults: no sort marks, every column sizable, "List" and "HeaderBar".
class VXDefaultColumnOwner : public IVXColumnOwner {
public:
    int GetSortColumn(int nColumn, int& nSortLevel, int& nDirection) override;
    int CanSizeColumn(int /*nColumn*/) override { return 1; }
    [[nodiscard]] BSTR GetSkinSection() override;
    [[nodiscard]] BSTR GetHeaderSkinSection() override;
};

// The kit object of the header child.
class VXHeaderWnd : public VXWnd {
public:
    const char* GetTypeName() const override { return "VXHeaderWnd"; }
    static CWString GetStdClassName() { return WC_HEADERW; }
};

class VXHeaderListCtrl : public VXTreeListCtrl {
public:
    // AutoSizeColumns fit modes: -1 none, 0 content only, 1 fill the width, 2 shrink to fit.
    static constexpr int c_nFitNone = -1;
    static constexpr int c_nDefaultSampleRows = 50;
    static constexpr int c_nPercentileFloor = 80;
    static constexpr int c_nFitMeasureCap = 350;

    VXHeaderListCtrl();
    ~VXHeaderListCtrl() override;
    const char* GetTypeName() const override { return "VXHeaderListCtrl"; }

    // ---- Columns
    // Creates the header first when asked; null when it cannot be a window.
    VXHeaderWnd* GetHeader(int bCreate);
    // The new index, -1 without header. pszText may be null.
    int InsertColumn(const char16_t* pszText, int nPosition, int nFormat, int nWidth);
    int DeleteColumn(int nIndex);
    // 1 when any column went.
    int DeleteAllColumns();
    // The count of columns written.
    int GetColumnOrder(std::vector<int>& anOrder);
    int SetColumnOrder(int nCount, const int* anOrder);
    // 0 when the column is not in the order.
    int MoveColumnToPosition(int nColumn, int nPosition);
    int GetColumnText(int nIndex, CWString& strText);
    int GetColumn(int nIndex, LVCOLUMNW& column);
    // A negative width means the view width.
    int SetColumnWidth(int nIndex, int nWidth);
    // Empty for a bad index; with bScrolled shifted by the horizontal scroll position.
    int GetColumnRect(int nIndex, VXRect& rc, int bScrolled);
    int GetColumnWidth(int nIndex);
    int GetCellRect(VXViewItem* pItem, int nColumn, VXRect& rc);
    // One rectangle per column in column (header item) order.
    int GetCellRects(std::vector<VXRect>& arc, VXViewItem* pItem);
    // One row per text; the row at nSelect (-1: none) selected alone.
    int SetItemTexts(const CWStringArray& texts, int nSelect, const int* anImages = nullptr);
    // nLast -1: up to the last column; nAvailable -1: from the view.
    int AutoSizeColumns(int nFirst, int nLast, int nFitMode, int nAvailable);
    // Modes: 0 equal shares when they fit, 1 grow the free columns, 2 copy, 3 copy and stop.
    // anFixed holds column positions. 0 without widths (anOut untouched).
    static int DistributeWidths(std::vector<int>& anOut, const std::vector<int>& anWidths, int nAvailable, int nMode,
                                int bProportional, const std::vector<int>& anFixed);
    void DrawGridLines(VXViewItem* pItem, HDC hDC, int nTop, int nBottom);
    // The column whose scrolled rectangle holds x strictly inside; -1 when none.
    int ColumnFromX(int x);
    // The item under the client point, and the column there (-1 when none).
    VXViewItem* HitTestCell(int x, int y, int* pnColumn);

    // ---- Hooks
    virtual LRESULT OnHeaderItemClick(NMHEADERW* pNotify);
    virtual LRESULT OnHeaderRightClick(NMHDR* pNotify);
    virtual LRESULT OnHeaderEndDrag(NMHEADERW* pNotify);
    virtual LRESULT OnHeaderDividerDoubleClick(NMHEADERW* pNotify);
    virtual LRESULT OnHeaderBeginTrack(NMHEADERW* pNotify, LRESULT nResult);
    virtual LRESULT OnHeaderItemChanging(NMHEADERW* pNotify);
    virtual LRESULT OnHeaderEndTrack(NMHEADERW* pNotify);
    virtual int HasColumns() { return 1; }
    virtual int OnColumnsChanged() { return 1; }
    virtual int CanSizeColumnAt(int /*nColumn*/) { return 1; }
    // 0 keeps the column where it is: the header refuses to start dragging it.
    virtual int CanMoveColumnAt(int /*nColumn*/) { return 1; }
    virtual int AutoSizeColumn(int nColumn);
    // The width a cell needs; 0 here.
    virtual int MeasureCell(int /*nColumn*/, VXViewItem* /*pItem*/, HFONT /*hFont*/) { return 0; }
    virtual int GetPresetWidth(int /*nColumn*/) { return 0; }
    virtual int GetExtraWidth(int /*nColumn*/) { return 0; }
    // Whether the column keeps its measured width when the columns are fitted to the width.
    virtual bool IsFixedWidthColumn(int /*nColumn*/) { return false; }
    virtual int UsePercentile() { return 1; }
    virtual int GetSampleRowCount() { return c_nDefaultSampleRows; }
    virtual int GetMeasureFontWeight() { return 400; }
    virtual int GetFitMode() { return c_nFitNone; }

    // ---- Lower levels
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnDestroying() override;
    // The header item at a display position, and back; -1 when out of range.
    int OrderToIndex(int nPosition);
    int IndexToOrder(int nIndex);
    int GetColumnCount();
    int IsCellEditable(VXViewItem* pItem, int nColumn);
    // The click-to-edit level walks cells by display position.
    int EditColumnToIndex(int nColumn) override { return IndexToOrder(nColumn); }
    int IndexToEditColumn(int nIndex) override { return OrderToIndex(nIndex); }
    int GetEditColumnCount() override { return GetColumnCount(); }
    int CanEdit(const VXItemList& items, int nColumn) override;
    VXItemRect GetEditRect(const VXItemList& items, int nColumn) override;
    int PaintFinished(HDC hDC, const VXRect& rcPaint) override;
    VXViewItem* HitTest(int x, int y, int* pnPart, int bAllowOutside) override;
    // A list without columns (icon mode) lets tiles keep their own width.
    int GetMinItemWidth() override { return HasColumns() ? m_nColumnsRight : -1; }
    int LayoutHeader(VXRect& rcArea) override;

    IVXColumnOwner* GetColumnOwner() const { return m_pColumnOwner; }
    // The list keeps using the given owner (not owned); null restores the default.
    void SetColumnOwner(IVXColumnOwner* pOwner) { m_pColumnOwner = pOwner ? pOwner : &m_defaultColumnOwner; }
    const std::vector<VXRect>& GetColumnRects() const { return m_aColumnRects; }
    int GetColumnsRight() const { return m_nColumnsRight; }
    int GetTrackingStartWidth() const { return m_nTrackingStartWidth; }
    bool IsSettingWidth() const { return m_bSettingWidth != 0; }

    int showHeader = 1;

protected:
    void CacheColumnRects(int nLeft, int nRight);
    void DestroyHeader();
    void MarkColumnsDirty();
    LRESULT OnHeaderNotify(NMHDR* pNotify);
    // The header item at nIndex with its text read into pszText (1024 units); false without it.
    bool ReadHeaderItem(int nIndex, HDITEMW& item, char16_t* pszText);

    VXDefaultColumnOwner m_defaultColumnOwner;
    IVXColumnOwner* m_pColumnOwner = &m_defaultColumnOwner;
    VXWndPtr<VXHeaderWnd> m_spHeader;
    std::vector<VXRect> m_aColumnRects;
    int m_nColumnsRight = -1;
    int m_nTrackingStartWidth = -1;
    int m_bSettingWidth = 0;
    SIZE m_sizeLastClient{};
    int m_nHeaderHeight = 0;
    int m_bInHeaderClick = 0;
};
