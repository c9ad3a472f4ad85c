#pragma once
// VXListCtrl: the kit's standard list control, used by dialogs, option pages, the combo
// box's drop list, the list editor and the library's lists. On top of the header level it
// paints rows cell by cell (selection, alternating rows, grid lines, images, text with
// highlighted find matches, progress bars, the drop-down look and the drop insertion line),
// has a report mode with columns and an icon (tile) mode without, behaves towards its parent
// and its callers like a list view (the LVM_* answers, LVN_GETDISPINFOW, and NM_CLICK,
// NM_DBLCLK, LVN_ITEMCHANGED, LVN_BEGINDRAG, LVN_COLUMNCLICK notices), has callback rows
// whose texts come from GetCallbackText or the parent, image lists by kind and measures
// cells for the header level's automatic sizing.
//
// Rulings:
// - Callback rows are pooled row records of the engine (no text, no heap block of their
//   own); their texts are asked only when a cell is painted or measured. With virtual rows
//   (SetVirtualRows(1) before filling) SetItemCount makes no record at all: rows get one
//   only while shown or in use, and those of rows scrolled away go after each paint.
// - Image lists set by callers stay theirs (kind 1: state images, kind 2: the check-box
//   strip); the list destroys only the strips it built itself.
// - Without a skin the check-box strip is drawn with the list's own check boxes.
// Thread: the UI thread.

#include <map>
#include <set>

#include "ui/framework/lists/HeaderListCtrl.h"
#include "ui/framework/lists/ListCell.h"

class VXListCtrl;

// Image list kinds.
inline constexpr int kVXListImagesState = 1;
inline constexpr int kVXListImagesCheckBoxes = 2;

// The rows of a VXListCtrl. It adds no data to the engine's record, so it shares the pool
// slots of the standard item.
class VXListRowItem : public VXTreeItem {
public:
    using VXTreeItem::VXTreeItem;
    void Release() override;
    // The item's own text, else GetCallbackText, else LVN_GETDISPINFOW.
    CWString GetText(int nColumn) const override;
    int GetHeight() const override;
    int GetSpaceAfter() const override;
    int GetTileGap() const override;
    // Rows may ask the parent for their texts: never drawn on a paint worker.
    int CanDrawInParallel() const override { return 0; }
    // Paints in pass 1 only.
    int Draw(VXListCtrl& list, int nPass, VXListPaintContext& paint);
    // True when the item has a text of its own for the column.
    bool HasOwnText(int nColumn) const;
};

// A place in the selection walk (GetFirstSelectedPosition / GetNextSelectedIndex).
using VXListPosition = VXViewItem*;

class VXListCtrl : public VXHeaderListCtrl {
public:
    static constexpr int c_nTextBuffer = 1024;
    static constexpr int c_nProgressMargin = 5;

    VXListCtrl();
    ~VXListCtrl() override;
    const char* GetTypeName() const override { return "VXListCtrl"; }

    // ---- Hooks
    virtual int ReservedListHook() { return 1; }
    // Fills the cell record: once per row with column -1 and once per cell.
    virtual int FillCellInfo(VXListCellInfo& /*info*/) { return 1; }
    virtual void PaintEmptyList(HDC /*hDC*/, const VXRect& /*rc*/) {}
    // 0: not handled.
    virtual int GetCallbackText(int /*nRow*/, int /*nColumn*/, CWString& /*strText*/) { return 0; }
    virtual int GetCallbackImage(int /*nRow*/, int& /*nImage*/) { return 0; }

    // ---- Operations
    bool CreateWithStyle(const VXWndRef& refParent, DWORD dwStyle, const VXRect& rc, UINT nId);
    // 0 inserts first; past the end appends; else after the row at nPosition - 1.
    VXViewItem* InsertTextItem(int nPosition, const CWString& strText, int nImage = -1);
    void SetItemText(VXViewItem* pItem, int nColumn, const CWString& strText);
    // Only the selected bit; nIndex -1 means every row.
    int SetItemState(int nIndex, UINT nState, UINT nMask);
    int SetCheck(VXViewItem* pItem, int nState);
    int DeleteItemAt(int nIndex);
    int EnsureIndexVisible(int nIndex);
    int GetRowsPerPage();
    // nPart LVIR_ICON: the square at the row's left. 1 when not empty.
    int GetItemRectAt(int nIndex, VXRect& rc, int nPart);
    int GetCellRectAt(int nIndex, VXRect& rc, int nColumn);
    // The row under the client point (-1 when none); flags gain LVHT_ONITEM there.
    int HitTestPoint(POINT pt, UINT* pnFlags, int* pnColumn = nullptr);
    VXListPosition GetFirstSelectedPosition();
    // The row index at the position; the position moves to the next selected row.
    int GetNextSelectedIndex(VXListPosition& position);
    int GetItemStateImage(int nRow);
    // The list uses the caller's image list, which must outlive it (null removes the kind).
    void SetImageList(HIMAGELIST hSource, int nKind);
    HIMAGELIST GetImageList(int nKind) const;
    void UseSkinCheckImages();
    // Callback rows; a negative count means 0.
    void SetItemCount(int nCount);
    SIZE GetTileSize();
    void SetTileSize(SIZE size, SIZE spacing);
    int IsIconMode() const { return m_bIconMode; }
    DWORD GetListStyle() const { return m_dwListStyle; }
    void SetListStyle(DWORD dwStyle);
    int ImageListsChanged() const { return m_bImageListsChanged; }
    int GetRowIndex(VXViewItem* pItem) { return GetItemIndex(pItem); }
    // The text of a row's cell: the row's own, a callback's or the parent's.
    CWString GetRowText(VXViewItem* pItem, int nColumn);
    // What a paint asked: LVN_GETDISPINFOW and GetCallbackText calls since the last reset.
    int GetTextRequestCount() const { return m_nTextRequests; }
    void ResetTextRequestCount() { m_nTextRequests = 0; }
    // Sends WM_NOTIFY to the parent with this list as sender.
    LRESULT NotifyParent(NMHDR& header, UINT nCode);

    // ---- Lower levels
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void ApplyStyles() override;
    int HasColumns() override { return m_bIconMode ? 0 : 1; }
    int CanSizeColumnAt(int nColumn) override;
    int MeasureCell(int nColumn, VXViewItem* pItem, HFONT hFont) override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    int BeginDrag(const VXItemList& items) override;
    int CanStartDrag(POINT pt) override;
    int IsCellTextTruncated(VXViewItem* pItem, int nColumn, VXRect& rcScreen) override;
    int GetInPlaceTipRect(VXViewItem* pItem, int nColumn, VXRect& rcScreen);
    int OnSelectionChanged() override;
    void GetScrollBarSizes(int& nVerticalWidth, int& nHorizontalHeight) override;
    int LayoutHeader(VXRect& rcArea) override;
    void SetShowChecks(int v) override;
    VXViewItem* NewItem(VXViewItem* pParentHint) override;
    int IsItemInUse(const VXViewItem* pItem) override;
    int DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint) override;
    void DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint) override;
    void PaintListBackground(HDC hDC, const VXRect& rcItems);

    int plainSelection = 0;

protected:
    void DrawProgress(HDC hDC, const VXListCellInfo& info, const VXRect& rcText);
    void DrawComboLook(HDC hDC, const VXListCellInfo& info);
    void FillActivate(NMITEMACTIVATE& notify, VXViewItem* pItem, VXPoint pt);
    // Three glyphs (clear, ticked, grey) of 16 x 16; null when it cannot be made.
    HIMAGELIST BuildCheckBoxStrip();
    void StoreImageList(int nKind, HIMAGELIST hList, bool bOwned);
    friend class VXListRowItem;

    int m_bIconMode = 0;
    SIZE m_sizeTile{};
    SIZE m_sizeTileSpacing{};
    std::map<int, HIMAGELIST> m_mapImageLists;
    std::set<int> m_mapOwnedImageLists; // kinds whose list the list made itself
    int m_bImageListsChanged = 0;
    DWORD m_dwListStyle = LVS_REPORT;
    int m_nTextRequests = 0;
};
