#pragma once
// CListView: the object behind a "SysListView32" window. Callers use the window's messages;
// the class is visible so that tests can check what the control stores.
// Its work is split: ListView.cpp (messages and items), ListViewColumns.cpp (columns and the
// header), ListViewLayout.cpp (geometry, hit tests, scrolling), ListViewInput.cpp (mouse and
// keyboard), ListViewPaint.cpp.
// Thread: the control's window thread.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/controls/LabelEdit.h"
#include "platform/controls/ListViewModel.h"
#include "platform/controls/RowControlInput.h"
#include "platform/controls/StandardControl.h"
#include "platform/gdi/WinGdi.h"

class CListView : public CStandardControl, public CLabelEditHost {
public:
    explicit CListView(HWND hWnd) : CStandardControl(hWnd) {}
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // Records kept one per row: always 0 with owner data.
    size_t GetStoredRowCount() const { return m_aRows.size(); }

private:
    template <class TControl>
    friend bool DispatchRowInput(TControl&, UINT, WPARAM, LPARAM);

    // Items (ListView.cpp).
    DWORD Style() const;
    DWORD View() const { return Style() & LVS_TYPEMASK; }
    bool IsOwnerData() const { return Style() & LVS_OWNERDATA; }
    int Count() const;
    bool IsValid(int nItem) const { return nItem >= 0 && nItem < Count(); }
    bool HasCheckBoxes() const { return m_dwExStyle & LVS_EX_CHECKBOXES; }
    // The parent's answer to LVN_GETDISPINFOW for the mask bits asked.
    LVITEMW AskDisplayInfo(int nItem, int nSubItem, UINT nMask, std::u16string* pstrText) const;
    std::u16string ItemText(int nItem, int nSubItem) const;
    int ItemImage(int nItem) const;
    UINT ItemState(int nItem, UINT nMask) const;
    LRESULT NotifyItem(UINT nCode, int nItem, int nSubItem = 0, UINT uNew = 0, UINT uOld = 0, UINT uChanged = 0,
                       POINT pt = POINT{}) const;
    LRESULT NotifyActivate(UINT nCode, int nItem, int nSubItem, POINT pt) const;
    // Changes the masked state bits of one item, asking and telling the parent; false when
    // the parent refused.
    bool SetItemState(int nItem, UINT nState, UINT nMask);
    void SetAllItemsState(UINT nState, UINT nMask);
    void SetFocusItem(int nItem);
    // Deselects every item but nKeep (-1: all). With owner data nKeep goes too unless it is
    // the only one selected: callers select it again, and the owner hears of that.
    void DeselectAllExcept(int nKeep);
    // The selection becomes exactly [nFrom, nTo] (either order), plus the old one with bKeep.
    void SelectRange(int nFrom, int nTo, bool bKeep);
    void ToggleCheck(int nItem);
    int InsertItem(const LVITEMW& item);
    bool DeleteItem(int nItem);
    bool DeleteAllItems();
    bool SetItem(const LVITEMW& item);
    bool GetItem(LVITEMW& item) const;
    int GetItemText(int nItem, LVITEMW& item) const;
    int GetNextItem(int nStart, UINT nFlags) const;
    int FindItem(int nStart, const LVFINDINFOW& find) const;
    bool SortItems(PFNLVCOMPARE pfnCompare, LPARAM lParamSort, bool bByIndex);
    void SetItemCount(int nCount, LPARAM nFlags);
    void InvalidateItem(int nItem) const;

    // Columns and the header (ListViewColumns.cpp).
    int InsertColumn(int nColumn, const LVCOLUMNW& column);
    bool DeleteColumn(int nColumn);
    bool SetColumn(int nColumn, const LVCOLUMNW& column);
    bool GetColumn(int nColumn, LVCOLUMNW& column) const;
    bool SetColumnWidth(int nColumn, int nWidth);
    void SetExtendedStyle(DWORD dwMask, DWORD dwStyle);
    void OnCreate();
    LRESULT OnHeaderNotify(NMHDR& header);

    // Geometry (ListViewLayout.cpp). Coordinates are the control's client coordinates.
    int ColumnCount() const;
    std::vector<int> ColumnOrder() const;
    // The column's span across the rows, scrolled.
    RECT ColumnRect(int nColumn) const;
    int TotalColumnWidth() const;
    int RowHeight() const { return m_nRowHeight; }
    int HeaderHeight() const { return m_nHeaderHeight; }
    SIZE ImageSize(int nList) const;
    RECT ItemsArea() const;
    SIZE GridCell() const;
    // Items on one line of the grid views (a row of icons, a column of the list view).
    int ItemsPerLine() const;
    int CountPerPage() const;
    int LineCount() const;
    RECT ItemPart(int nItem, int nPart) const;
    RECT SubItemRect(int nItem, int nSubItem, int nPart) const;
    // bSubItems: iSubItem names the column under the point (else 0, as LVM_HITTEST leaves it).
    LVHITTESTINFO HitTest(POINT pt, bool bSubItems) const;
    // The item nearest below, above, left or right of nItem on screen; -1 when none.
    int Neighbour(int nItem, UINT nDirection) const;
    void Layout();
    void UpdateScrollBars();
    void ScrollTo(int nTop, int nScrollX);
    bool EnsureVisible(int nItem, bool bPartialOk);
    bool Scroll(int dx, int dy);
    // nThumb: the position a thumb message carries.
    void OnScroll(int nBar, int nCode, int nThumb);
    RECT ViewRect() const;

    // Input (ListViewInput.cpp).
    UINT KeyFlags() const;
    void OnButtonDown(ERowPress ePress, POINT pt, WPARAM nKeys);
    void OnMouseMove(POINT pt);
    void OnButtonUp(ERowPress ePress, POINT pt);
    void OnDoubleClick(POINT pt);
    void OnKeyDown(UINT nKey);
    void OnChar(WCHAR ch);
    void MoveFocusTo(int nItem);
    void OnWheel(int nDelta);
    // Label editing (ListViewEdit.cpp): the parent may refuse to begin, and decides whether
    // the text is kept.
    HWND EditLabel(int nItem);
    void FinishLabelEdit(bool bCancel, bool bEditGoing) override;
    // The items move or go: an edit in progress goes without a word.
    void DropLabelEdit();
    void CancelPendingEdit();
    // True when nId was the control's own timer.
    bool OnTimer(UINT_PTR nId);

    // Painting (ListViewPaint.cpp).
    void OnPaint();
    void PaintReportRow(HDC hdc, int nItem, bool bFocusWindow);
    void PaintGridItem(HDC hdc, int nItem, bool bFocusWindow);
    COLORREF BackColour() const;

    HWND m_hHeader = nullptr;
    std::vector<SListViewRow> m_aRows;
    std::vector<SListViewColumn> m_aColumns;
    int m_nOwnerCount = 0;
    CListViewRanges m_selection;
    int m_nFocus = -1;
    int m_nMark = -1;
    int m_nTop = 0; // the first row (report) or line (grid views) shown
    int m_nScrollX = 0;
    DWORD m_dwExStyle = 0;
    HIMAGELIST m_ahImages[3] = {};
    COLORREF m_crBk = CLR_DEFAULT;
    COLORREF m_crText = CLR_DEFAULT;
    COLORREF m_crTextBk = CLR_DEFAULT;
    UINT m_nCallbackMask = 0;
    bool m_bRedraw = true;
    bool m_bInLayout = false;
    int m_nHeaderHeight = 0;
    int m_nFontHeight = 13;
    int m_nRowHeight = 17;

    ERowPress m_ePress = ERowPress::None;
    POINT m_ptDown{};
    int m_nDownItem = -1;
    int m_nDownSubItem = 0;
    bool m_bDragStarted = false;
    bool m_bDeferSelect = false;
    std::u16string m_strTypeAhead;
    DWORD m_nTypeAheadTime = 0;

    CLabelEditor m_labelEdit;
    int m_nEditItem = -1;
    // A click on the selected item's label edits it unless a double-click follows.
    bool m_bDownOnSelectedLabel = false;
    int m_nEditPending = -1;
};
