#pragma once
// The item-view engine under every kit list, report, tree and thumbnail control: a tree of
// item records below an invisible root, counts, batched updates with dirty bits, tree walks
// and look-ups, expansion, check states, sorting, and the selection model with its
// navigation primitives. It has no window of its own: a list window embeds it, and
// VXListItemView (ItemViewLayout.h) adds the geometry.
//
// Rulings:
// - The data word holds a pointer or a 64-bit key (VXItemData), never an address in 32 bits.
// - Content coordinates are 64-bit pixels, so a list is never limited to 65,535 pixels.
// - A stale item pointer is recognised without touching it: the view keeps the set of
//   items that are in its tree.
// - Items that compare equal keep no particular order after SortItems (the sort is a
//   quicksort).
// - Virtual rows (SetVirtualRows): a flat list of a row count with no record per row. The
//   selection is a bit per row, the caret a row; a row gets a transient record only while it
//   is looked at (shown, painted, edited, hovered, the caret or the anchor). Records of rows
//   out of view and not in use go at ReleaseIdleRows (the list calls it after each paint), so
//   a record pointer is good for the message that got it; keep a row index across messages.
//   Rows are neither inserted one by one, nested nor sorted there: the owner keeps its data
//   in row order and sets the count.
// Thread: the UI thread (the thread of the view's window).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/BlockAllocator.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/ThreadChecker.h"
#include "platform/window/Window.h"
#include "ui/Forward.h"
#include "ui/framework/Geometry.h"

class VXItemView;
class VXListItemView;
class VXViewItem;

using VXItemData = std::intptr_t;
static_assert(sizeof(VXItemData) >= sizeof(void*) && sizeof(VXItemData) >= 8, "the data word holds a 64-bit key");

// Item flags.
inline constexpr uint32_t kItemExpanded = 0x1;
inline constexpr uint32_t kItemSelected = 0x2;
inline constexpr uint32_t kItemExpandable = 0x4;
inline constexpr uint32_t kItemCheckMask = 0x18; // 0 unchecked, 1 checked, 2 partly checked
inline constexpr int kItemCheckShift = 3;
inline constexpr uint32_t kItemNoImage = 0x20;
inline constexpr uint32_t kItemCentreText = 0x40;
inline constexpr uint32_t kItemReselect = 0x80; // reselecting runs the full selection path
inline constexpr uint32_t kItemHidden = 0x100;
inline constexpr uint32_t kItemDisabled = 0x200;
inline constexpr uint32_t kItemNoRow = 0x400;
inline constexpr uint32_t kItemTextOption = 0x800;

// Dirty bits of MarkDirty.
inline constexpr uint32_t kDirtyColumns = 0x1;
inline constexpr uint32_t kDirtyScroll = 0x2;
inline constexpr uint32_t kDirtyInsert = 0x4;
inline constexpr uint32_t kDirtyDelete = 0x8;
inline constexpr uint32_t kDirtySort = 0x10;
inline constexpr uint32_t kDirtyExpand = 0x20;
inline constexpr uint32_t kDirtySelection = 0x40;
inline constexpr uint32_t kDirtyChecks = 0x80;
inline constexpr uint32_t kDirtyLayout = 0x100; // list level: layout asked for
inline constexpr uint32_t kDirtySize = 0x200;   // list level: the window's size changed
inline constexpr uint32_t kDirtyLayoutMask = 0x32c;

// InsertItem positions; any other value is an existing child to insert after.
inline constexpr intptr_t kItemInsertLast = 0;
inline constexpr intptr_t kItemInsertSorted = -1;
inline constexpr intptr_t kItemInsertFirst = -2;
inline constexpr intptr_t kItemInsertAppend = -3;

// A rectangle in content coordinates (64-bit pixels); empty when it has no area.
struct VXItemRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const VXItemRect& rc) const
    {
        return !IsEmpty() && !rc.IsEmpty() && left < rc.right && rc.left < right && top < rc.bottom && rc.top < bottom;
    }
    bool operator==(const VXItemRect&) const = default;
};

// The owning array of item records: destroying it (or RemoveAll) releases every item.
class VXItemArray {
public:
    VXItemArray() = default;
    VXItemArray(const VXItemArray&) = delete;
    VXItemArray& operator=(const VXItemArray&) = delete;
    ~VXItemArray() { RemoveAll(); }

    int GetCount() const { return static_cast<int>(m_a.size()); }
    bool IsEmpty() const { return m_a.empty(); }
    VXViewItem* GetAt(int nIndex) const { return m_a[static_cast<size_t>(nIndex)]; }
    void Add(VXViewItem* pItem) { m_a.push_back(pItem); }
    void InsertAt(int nIndex, VXViewItem* pItem) { m_a.insert(m_a.begin() + nIndex, pItem); }
    // Takes the item out without releasing it.
    VXViewItem* Detach(int nIndex);
    void Reserve(int nCount) { m_a.reserve(static_cast<size_t>(nCount)); }
    int IndexOf(const VXViewItem* pItem) const;
    void RemoveAll();

    VXViewItem** GetData() { return m_a.data(); }
    auto begin() const { return m_a.begin(); }
    auto end() const { return m_a.end(); }

private:
    std::vector<VXViewItem*> m_a;
};

// A list of items that does not own them (selections, ranges, drags).
using VXItemList = std::vector<VXViewItem*>;

// A set of row indexes as one bit per row: the selection of a virtual-row view. A million
// rows take 125 KB; walks skip empty words.
class VXRowSet {
public:
    // New rows start clear; rows past the new size are dropped.
    void Resize(int nSize);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nCount; }
    bool Test(int nRow) const
    {
        return nRow >= 0 && nRow < m_nSize && (m_a[static_cast<size_t>(nRow) >> 6] >> (nRow & 63) & 1) != 0;
    }
    // True when the bit changed.
    bool Set(int nRow, bool bOn);
    // Rows nFirst..nLast (inclusive, clamped); the number of bits that changed.
    int SetRange(int nFirst, int nLast, bool bOn);
    void Clear();
    // The first row at or after nFrom in the set, or -1.
    int Next(int nFrom) const;
    // The last row at or before nFrom in the set, or -1.
    int Prev(int nFrom) const;
    // Takes row nRow out; the rows after it move up by one.
    void Erase(int nRow);
    bool operator==(const VXRowSet&) const = default;

private:
    std::vector<uint64_t> m_a;
    int m_nSize = 0;
    int m_nCount = 0;
};

// The item record: the base of every item class. Its fields are the engine's record and
// are read and written by the engine and the list levels directly.
class VXViewItem {
public:
    explicit VXViewItem(VXItemView* pView);
    VXViewItem(const VXViewItem&) = delete;
    VXViewItem& operator=(const VXViewItem&) = delete;
    // Removes the children, then tells the owner view.
    virtual ~VXViewItem();

    // Destroys the item; items carved from a view's pool end only their lifetime here.
    virtual void Release();
    virtual CWString GetText(int nColumn) const;
    // An empty text removes the column's entry.
    virtual void SetText(const CWString& strText, int nColumn);
    virtual int GetDesiredWidth(bool bExact, bool bBare);
    // Created on request, with room for nReserve children when above 0.
    virtual VXItemArray* GetChildren(bool bCreate, int nReserve = 0);
    virtual VXViewItem* GetChild(int nIndex) const;
    virtual int GetChildCount() const;
    virtual int RemoveChild(int nIndex);
    virtual void RemoveAllChildren();
    // Tiles share rows with their tile siblings; a full-row item never shares a row.
    virtual int IsTile() const { return 0; }
    virtual int IsFullRow() const { return 0; }
    virtual int GetHeight() const;
    virtual int GetSpaceBeforeChildren() const { return 0; }
    virtual int GetSpaceAfterChildren() const { return 0; }
    virtual int GetSpaceAfter() const { return 0; }
    virtual int GetTileGap() const { return 0; }
    virtual int GetIndent(const VXListItemView* pView) const;
    virtual int GetImageGap() const { return 4; }
    virtual int GetButtonGap() const { return 1; }
    // When 1 the item's rectangle grows down over its children.
    virtual int EnclosesChildren() const { return 0; }
    // The point (client coordinates) lies inside the item's rectangle in the client.
    virtual int HitTest(int x, int y);
    virtual int CanDrawInParallel() const { return 1; }
    virtual void ExtendInvalidRect(VXItemRect& rc, const VXItemRect& rcParent) const;

    bool HasFlag(uint32_t nFlag) const { return (m_nFlags & nFlag) != 0; }
    bool IsExpanded() const { return HasFlag(kItemExpanded); }
    bool IsSelected() const { return HasFlag(kItemSelected); }
    bool IsHidden() const { return HasFlag(kItemHidden); }
    int GetCheckBits() const { return static_cast<int>((m_nFlags & kItemCheckMask) >> kItemCheckShift); }
    void SetCheckBits(int nState);

    VXViewItem* m_pParent = nullptr;
    VXViewItem* m_pNext = nullptr;
    VXViewItem* m_pPrev = nullptr;
    VXItemView* m_pView = nullptr;
    std::unique_ptr<VXItemArray> m_spChildren;
    // The column-0 text inline (every item has one); the other columns' texts, sorted by
    // column, in a list made on the first of them and dropped when it empties.
    CWString m_strText;
    std::unique_ptr<std::vector<std::pair<int, CWString>>> m_spTexts;
    VXItemData m_nData = 0;
    int m_nImage = -1;
    uint32_t m_nFlags = 0;
    int m_nRow = -1;
    int m_nColumn = -1;
    int m_nVisibleIndex = -1;
    // Non-hidden items before this one in full display order (set with the visible index),
    // so a subtree's first visible index is known without walking it.
    int m_nVisibleBefore = 0;
    VXItemRect m_rect;
};

// The standard item that NewItem makes.
class VXTreeItem : public VXViewItem {
public:
    using VXViewItem::VXViewItem;
    // Text width, plus 44 unless bare, within 0..640.
    int GetDesiredWidth(bool bExact, bool bBare) override;
    // The width of the column-0 text; without a font measurer, its length in average
    // characters (the drawing level measures with the list font).
    virtual int MeasureText(bool bExact);
};

// The record BeginUpdate returns and EndUpdate takes.
struct VXItemViewLock {
    HWND hWnd = nullptr;     // the view's window when the batch began
    bool bHadWindow = false; // the batch began with a live window
    bool bArmed = false;
};

class VXItemView {
public:
    // The list windows' column auto-sizing measures one row in every row count / 50 (every
    // row when that is below 2), in a font of weight 400.
    static constexpr int c_nAutoSizeSampleDivisor = 50;
    static constexpr int c_nAutoSizeFontWeight = 400;

    VXItemView();
    VXItemView(const VXItemView&) = delete;
    VXItemView& operator=(const VXItemView&) = delete;
    virtual int CompareItems(VXViewItem* pA, VXViewItem* pB);
    virtual ~VXItemView();
    virtual void MarkDirty(uint32_t nBits) { m_nDirtyFlags |= nBits; }
    virtual int DeleteItem(VXViewItem* pItem);
    virtual int DeleteItemArray(VXItemArray* pArray);
    virtual int DeleteAllItems();
    // Mode 1 select, 0 deselect, -1 toggle; 1 when any item changed.
    virtual int SetSelection(const VXItemList& items, int bKeepOthers, int nMode, int bEnsureVisible, intptr_t nExtra);
    virtual int PrepareWalk() { return 0; }
    virtual void GetRowRange(int& nCount, int& nFirstRow, int& nLastRow);
    virtual VXSize GetIdealSize() { return VXSize(0, 0); }
    virtual int EnsureItemVisible(VXViewItem* pItem, int bWithChildren, int nMode);
    virtual VXViewItem* GetItemByIndex(int nVisibleIndex);
    virtual int GetItemIndex(const VXViewItem* pItem);
    virtual int GetSingleSelect() const { return m_bSingleSelect; }
    virtual void SetSingleSelect(int v) { m_bSingleSelect = v; }
    virtual int GetAutoCollapse() const { return m_bAutoCollapse; }
    virtual void SetAutoCollapse(int v) { m_bAutoCollapse = v; }
    virtual int GetAutoExpandSelection() const { return m_bAutoExpandSelection; }
    virtual void SetAutoExpandSelection(int v) { m_bAutoExpandSelection = v; }
    virtual int GetExtendedKeys() const { return m_bExtendedKeys; }
    virtual void SetExtendedKeys(int v) { m_bExtendedKeys = v; }
    virtual int GetShowChecks() const { return m_bShowChecks; }
    virtual void SetShowChecks(int v) { m_bShowChecks = v; }
    virtual int GetSelectNeighbourOnDelete() const { return m_bSelectNeighbourOnDelete; }
    virtual void SetSelectNeighbourOnDelete(int v) { m_bSelectNeighbourOnDelete = v; }
    virtual int GetSeparateCaret() const { return m_bSeparateCaret; }
    virtual void SetSeparateCaret(int v) { m_bSeparateCaret = v; }
    virtual int GetFindInCollapsed() const { return m_bFindInCollapsed; }
    virtual void SetFindInCollapsed(int v) { m_bFindInCollapsed = v; }
    virtual HFONT GetFont() { return nullptr; }
    virtual int GetLineHeight() { return 16; }
    virtual int GetAverageCharWidth() { return 10; }
    virtual HWND GetHwnd() { return nullptr; }
    virtual VXBasicWnd* GetListWnd() { return nullptr; }
    virtual VXViewItem* NewItem(VXViewItem* pParentHint);
    // Called before an item's children are needed; a derived view may create them here.
    virtual int PrepareChildren(VXViewItem*, int /*bExpanding*/) { return 1; }
    virtual int AllowExpand(VXViewItem*, int /*bExpand*/) { return 1; }
    virtual int OnItemExpanded(VXViewItem*, int /*bExpand*/) { return 1; }
    virtual void OnItemRemoved(VXViewItem* pItem);
    virtual int AllowSelect(VXViewItem*, int /*bSelect*/, intptr_t /*nExtra*/) { return 1; }
    virtual void SetItemCheck(VXViewItem* pItem, int nState);
    // The item's own state; bAggregate tells that it follows its children.
    virtual int GetItemCheck(VXViewItem* pItem, int& bAggregate);
    virtual int ShowItemMenu(const VXItemList&, POINT) { return 1; }
    virtual int OnCaretRemoved() { return 1; }
    virtual int OnClearing() { return 1; }
    virtual int CanAutoExpand(VXViewItem*) { return 1; }
    virtual int OnIdealSizeChanged() { return 1; }
    virtual int CanSelectItems(const VXItemList& items);
    virtual int UpdateNow() { return 1; }
    virtual int OnSelectionChanged() { return 1; }
    virtual int MatchesPrefix(const CWString& strText, VXViewItem* pItem);
    virtual int CanFlush() { return m_nUpdateDepth <= 0 ? 1 : 0; }
    virtual int FlushChanges() { return 1; }
    // Virtual rows: a record the list levels still hold (pressed, clicked, edited, dragged),
    // kept by ReleaseIdleRows.
    virtual int IsItemInUse(const VXViewItem*) { return 0; }
    // Virtual rows: the row is inside the visible band (the layout level answers).
    virtual int IsRowInView(int /*nRow*/) { return 0; }
    // Virtual rows: gives a new record its geometry (the layout level places it).
    virtual void PlaceRowItem(VXViewItem* /*pItem*/) {}

    // ---- Virtual rows
    // Switches the mode; every item (or row) goes. Off by default.
    void SetVirtualRows(int bVirtual);
    int IsVirtualRows() const { return m_spVirtual ? 1 : 0; }
    // The row count (negative means 0). The selection bits and records of rows below the new
    // count stay; the others go (the caret with them).
    void SetVirtualRowCount(int nCount);
    // The record of a row, made on request; null outside the rows or in the object mode (use
    // GetItemByIndex there).
    VXViewItem* GetRowItem(int nRow) const;
    // The record of a row only when it exists now.
    VXViewItem* FindRowItem(int nRow) const;
    // The row of a record (its visible index), -1 for null.
    static int GetItemRow(const VXViewItem* pItem) { return pItem ? pItem->m_nVisibleIndex : -1; }
    int IsRowSelected(int nRow) const;
    // Selects (bSelect 1) or clears rows nFirst..nLast without a record per row; the others
    // are cleared unless bKeepOthers. One OnSelectionChanged when anything changed; 1 then.
    int SelectRows(int nFirst, int nLast, int bSelect, int bKeepOthers);
    // The selection bits (empty in the object mode).
    const VXRowSet& GetRowSelection() const;
    // The caret's row, else -1.
    int GetCaretRow() const { return GetItemRow(m_pCaretItem); }
    // Removes one row: later rows move up, their records and selection bits with them.
    void RemoveVirtualRow(int nRow);
    // Releases the records of rows that are out of view and not in use.
    void ReleaseIdleRows();
    // Releases one record when it is idle so (a walk over many rows drops each record it
    // passed); nothing in the object mode. The caller holds no other pointer to it.
    void ReleaseIdleRow(VXViewItem* pItem);
    // Records alive now (0 in the object mode), and made since the mode began.
    int GetLiveRowCount() const;
    int64_t GetRowItemsMade() const { return m_spVirtual ? m_spVirtual->nMade : 0; }

    // Batches: every change runs between these; the outermost EndUpdate flushes once.
    VXItemViewLock BeginUpdate();
    void EndUpdate(VXItemViewLock& lock);

    // Tree.
    VXViewItem* InsertItem(VXViewItem* pParent, VXViewItem* pItem, intptr_t nPosition = kItemInsertLast);
    VXViewItem* InsertItemWithText(VXViewItem* pParent, const CWString& strText, int nImage = -1, VXItemData nData = 0,
                                   intptr_t nPosition = kItemInsertLast);
    int InsertItems(const VXItemList& items, VXViewItem* pParent);
    VXViewItem* GetRoot() const { return m_spRoot.get(); }
    VXViewItem* GetFirstItem() const;
    VXViewItem* GetParentItem(const VXViewItem* pItem) const { return pItem ? pItem->m_pParent : nullptr; }
    VXViewItem* NextItem(VXViewItem* pItem, int bAll, int bLaidOutOnly) const;
    VXViewItem* PrevItem(VXViewItem* pItem, int bAll, int bLaidOutOnly) const;
    VXViewItem* NextLaidOutItem(VXViewItem* pItem, int bIncludeStart);
    VXViewItem* GetLastItem(int bAll) const;
    VXViewItem* StepItems(VXViewItem* pItem, int nCount) const;
    VXViewItem* StepRows(int nCount, VXViewItem* pItem) const;
    VXViewItem* FindNextByPrefix(VXViewItem* pItem, const CWString& strText);
    VXViewItem* FindChildByText(VXViewItem* pParent, const CWString& strText) const;
    VXViewItem* FindItemByPath(const CWString& strPath, char16_t chSeparator = u'\\');
    VXViewItem* FindItemByPathList(const CWStringArray& list, int bPrepare);
    VXViewItem* FindTopLevelItemByData(VXItemData nData) const;
    int IsTopLevel(const VXViewItem* pItem) const;
    int GetItemDepth(const VXViewItem* pItem) const;
    CWString GetItemPath(const VXViewItem* pItem, const CWString& strSeparator = u"\\") const;
    void GetItemPathList(CWStringArray& list, const VXViewItem* pItem, int bAppend) const;
    int ValidateItem(VXViewItem*& pItem) const;
    int IsItemInTree(const VXViewItem* pItem) const { return m_setLive.Contains(pItem) ? 1 : 0; }
    int PruneItemArray(VXItemList& items) const;
    CWString MakeUniqueChildText(const CWString& strText, VXViewItem* pParent) const;
    int IsDescendant(const VXViewItem* pItem, const VXViewItem* pAncestor) const;

    // Expansion; bExpand -1 toggles.
    int ExpandItem(VXViewItem* pItem, int bExpand, int bEnsureVisible);
    int ExpandAll(int bExpand);
    int ExpandChildren(VXViewItem* pParent, int bExpand, int bRecursive);
    void SetExpandable(VXViewItem* pItem, int bExpandable);
    void GetExpandedPaths(CWStringArray& list, int bExpanded) const;
    void SetExpandedPaths(const CWStringArray& list, int bExpanded, int nFirstIndex);

    // Check states.
    int SetCheckState(VXViewItem* pItem, int nState);
    void ToggleCheck(VXViewItem* pItem);
    void SetAllChecks(int nState);
    void SetChildChecks(VXViewItem* pParent, int nState, int bRecursive);
    void UpdateCheckStates();

    int SortItems(VXViewItem* pParent, int bRecursive, int nColumn, int nCompareFlags, int bAscending);
    CWString GetItemTextOf(const VXViewItem* pItem, int nColumn) const;
    CWString GetItemText(int nVisibleIndex, int nColumn);

    // Selection and caret.
    int SelectItem(VXViewItem* pItem, int bKeepOthers, int nSelect, int bEnsureVisible, intptr_t nExtra = 0);
    int SelectRange(VXViewItem* pItem, int bKeepOthers);
    int SelectAll(int bSelect);
    int SelectItemByPath(const CWString& strPath);
    int MoveSelection(int nDelta);
    int SetCaretItem(VXViewItem* pItem, int bKeepOthers, int bEnsureVisible);
    VXViewItem* GetCaretItem() const { return m_pCaretItem; }
    VXViewItem* GetAnchorItem() const { return m_pAnchorItem; }
    VXViewItem* GetRangeEndItem() const { return m_pRangeEndItem; }
    VXViewItem* GetFirstSelectedItem(int bSingle) const;
    VXViewItem* GetNextSelectedItem(VXViewItem* pItem, int bAll) const;
    int GetSelectedItems(VXItemList& items) const;
    int GetSelectedCount(int bFallbackToAll) const;
    int IsOnlySelected(const VXViewItem* pItem) const;
    int HasSelectionInSubtree(const VXViewItem* pItem, int bDeep) const;
    CWString GetFirstSelectedText() const;

    int GetItemCount() const { return m_nItemCount; }
    int GetHiddenCount() const { return m_nHiddenCount; }
    int GetUpdateDepth() const { return m_nUpdateDepth; }
    uint32_t GetDirtyFlags() const { return m_nDirtyFlags; }
    // Storage for the item records of derived views; freed at once by DeleteAllItems.
    CBlockAllocator& GetPool() { return *m_spPool; }
    const std::vector<CWStringArray>& GetAutoExpanded() const { return m_aAutoExpanded; }
    // Memory for one pooled item record of the size of a VXTreeItem (a slot that ended, else a
    // new one); null when the pool is out of memory. Derived records add no members.
    void* TakeItemSlot();
    // The memory of a pooled item that ended, for the next NewItem; while clearing, the
    // whole pool goes at once instead.
    void RecycleItemMemory(void* pMemory)
    {
        if (!m_bClearing)
            m_apFreeItems.push_back(pMemory);
    }

protected:
    // Sets an item's selected state inside SetSelection; 1 when it changed.
    int ChangeItemSelection(VXViewItem* pItem, int nSelect, int bSingle, int bEnsureVisible, intptr_t nExtra);
    void CollapseRowSiblings(VXViewItem* pItem, bool* pbHadSelection);
    // Items and hidden items of the subtree, the item included.
    void CountSubtree(const VXViewItem* pItem, int& nItems, int& nHidden) const;
    void ForgetSubtree(const VXViewItem* pItem);
    int ExpandItemsBelow(VXViewItem* pParent, int bExpand, int bRecursive);
    int CombineChecks(VXViewItem* pItem);
    void SortChildren(VXViewItem* pParent, int bRecursive);

    int m_nItemCount = 0;
    int m_nHiddenCount = 0;
    int m_nUpdateDepth = 0;
    uint32_t m_nDirtyFlags = 0;
    std::unique_ptr<VXViewItem, void (*)(VXViewItem*)> m_spRoot;
    CRefPtr<CBlockAllocator> m_spPool;
    VXViewItem* m_pCaretItem = nullptr;
    VXViewItem* m_pCurrentItem = nullptr;
    VXViewItem* m_pAnchorItem = nullptr;
    VXViewItem* m_pRangeEndItem = nullptr;
    std::vector<CWStringArray> m_aAutoExpanded;
    int m_nInSetSelection = 0;
    int m_bClearing = 0;
    int m_bAutoExpandSelection = 1;
    int m_bAutoCollapse = 1;
    int m_bShowChecks = 0;
    int m_bExtendedKeys = 0;
    int m_bSeparateCaret = 1;
    int m_bSelectNeighbourOnDelete = 1;
    int m_bFindInCollapsed = 0;
    int m_bSingleSelect = 0;
    int m_nSortColumn = 0;
    int m_nSortCompareFlags = 1;
    int m_nSortDirection = 1;
    CWString m_strCompareA;
    CWString m_strCompareB;
    // The items in the tree (the root not counted), for stale-pointer checks: open
    // addressing, so a million inserts allocate nothing per item.
    class CLiveSet {
    public:
        void Insert(const VXViewItem* pItem);
        // Room for that many more items without growing on the way.
        void Reserve(size_t nMore);
        void Erase(const VXViewItem* pItem);
        bool Contains(const VXViewItem* pItem) const;
        void Clear();

    private:
        static size_t Slot(const VXViewItem* pItem, size_t nMask);
        void Grow(size_t nEntries);
        std::vector<const VXViewItem*> m_a; // null free, kItemViewTombstone removed
        size_t m_nUsed = 0;                 // live entries and tombstones
        size_t m_nLive = 0;
    };
    CLiveSet m_setLive;
    std::vector<void*> m_apFreeItems; // pooled VXTreeItem slots to reuse
    // The virtual-row state: the count is m_nItemCount; records by row.
    struct CVirtualRows {
        VXRowSet selection;
        std::unordered_map<int, VXViewItem*> items;
        int64_t nMade = 0;
    };
    std::unique_ptr<CVirtualRows> m_spVirtual;
    // Virtual rows: one record released (its row's entry removed first).
    void ReleaseRowItem(VXViewItem* pItem);
    // Virtual rows: the next or previous row's record from a record (null from none gives the
    // first or last row).
    VXViewItem* StepRowItem(const VXViewItem* pItem, int nDelta) const;
    VXItemList m_aSelectAllScratch;
    CThreadChecker m_threadChecker;
};

// Runs a batch for the scope.
class VXItemViewUpdate {
public:
    explicit VXItemViewUpdate(VXItemView& view) : m_view(view), m_lock(view.BeginUpdate()) {}
    VXItemViewUpdate(const VXItemViewUpdate&) = delete;
    VXItemViewUpdate& operator=(const VXItemViewUpdate&) = delete;
    ~VXItemViewUpdate() { m_view.EndUpdate(m_lock); }

private:
    VXItemView& m_view;
    VXItemViewLock m_lock;
};
