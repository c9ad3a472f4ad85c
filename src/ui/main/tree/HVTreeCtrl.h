#pragma once
// CHVTreeCtrl: a tree whose items each own one view info. It turns the user's actions into
// view-info operations: selecting an item shows its view in the active view tab (when
// select-shows-view is on), a double click plays it, a right click opens its menu, a drag
// drags it, a drop hands the data to it, and the edit commands (copy, cut, paste, delete,
// rename) act on the focused item. Other side-panel trees derive from it as well.
//
// Rulings:
// - An item's view info lives in the item's data word and goes with the item.
// - Several items may be selected together only when all of them are playlists.
// - A selection that a view info redirects (GetSelectionTarget) shows the target's view once
//   and then posts 34001 so that the tree moves to the target's item without showing it again.
// - A drop runs inside a library change group; a failed drop shows the payload's message.
// Thread: the UI thread.

#include <memory>

#include "core/WStringArray.h"
#include "ui/framework/DrawContext.h"
#include "ui/main/treelist/KeyedTreeListCtrl.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CHVTreeHandler;

// Commands of the tree.
inline constexpr int kTreeCmdCopy = 21000;
inline constexpr int kTreeCmdPaste = 21001;
inline constexpr int kTreeCmdDelete = 21004;
inline constexpr int kTreeCmdRename = 21005;
inline constexpr int kTreeCmdCut = 21014;
inline constexpr int kTreeCmdRefresh = 22007;
inline constexpr int kTreeCmdRipCD = 23001;
inline constexpr int kTreeCmdAddLibraryView = 25000;
inline constexpr int kTreeCmdEditView = 25001;
inline constexpr int kTreeCmdNewExplorerFolder = 25008;
inline constexpr int kTreeCmdImportFolder = 25009;
inline constexpr int kTreeCmdNewDiscFolder = 25010;
inline constexpr int kTreeCmdSelectAndRip = 25013;
inline constexpr int kTreeCmdExpandAll = 25016;
inline constexpr int kTreeCmdResetSchemes = 25017;
inline constexpr int kTreeCmdRenamePlaylist = 25022;
inline constexpr int kTreeNoticeViewChanged = 34001;
inline constexpr int kTreeNoticeViewAreaUpdating = 34003;
inline constexpr int kTreeNotice34005 = 34005;
inline constexpr int kTreeNoticeUpdateView = 34007;
inline constexpr int kTreeNoticeCollectPanes = 34015;
inline constexpr int kTreeNoticeSettingsApplied = 34078;
// The tree-contents bit of 34007 and 34078.
inline constexpr intptr_t kTreeContentsBit = 0x8;

// The name a new folder gets, made unique among siblings.
inline constexpr char16_t kNewFolderName[] = u"New Folder";

class CHVTreeCtrl : public CKeyedTreeListCtrl {
public:
    CHVTreeCtrl();
    ~CHVTreeCtrl() override;
    const char* GetTypeName() const override { return "CHVTreeCtrl"; }

    // ---- Operations the kinds and the handler use
    // Creates the item, inserts it under the parent (null: the root) and, when expandable,
    // marks it so. The new item, or null (the view info is then gone).
    VXViewItem* AddViewInfoItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo> spViewInfo, bool bExpandable);
    // The item's view info (the focused item's for null); null without one.
    CHVViewInfo* ViewInfoOfItem(VXViewItem* pItem) const;
    // The caret item, else the first selected one.
    VXViewItem* GetFocusedItem() const;
    // The view infos of the selected items (the focused item stands in for none).
    void SelectedViewInfos(std::vector<CHVViewInfo*>& apViewInfos) const;
    // The item of the place, walking the tree by its path and expanding on the way.
    VXViewItem* FindItem(const CHVViewInfo& viewInfo);
    // Finds and selects the place's item; 1 when found.
    int SelectViewInfo(const CHVViewInfo& viewInfo);
    // The captions from the top of the tree down to the item, joined with "\" (a favorite's
    // location); empty for no item.
    CWString GetItemLocation(const VXViewItem* pItem) const;
    // Selects the item that a location names, expanding on the way; 1 when found.
    int SelectLocation(const CWString& strLocation);
    // The files of the location's item (the selected item when none has the location), after
    // the smartlists' cached lists are dropped; the count given.
    int GetLocationFiles(const CWString& strLocation, CMediaInfoArray& files);
    // Removes an item's children and marks it expandable again.
    void ResetItem(VXViewItem* pItem);
    // Rebuilds the items keeping expansions and the current view's item (shows nothing).
    void Repopulate();

    // ---- Overridables
    // The tree's commands (WM_HVCOMMAND); a negative code asks for availability.
    virtual int HandleTreeCommand(int nCode, intptr_t nParam);
    virtual void SelectCurrentViewItem();
    virtual int GetItemTooltip(VXViewItem* pItem, CWString& strText);
    virtual int GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames);
    virtual VXViewItem* CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo);
    virtual int Populate() { return 1; }
    // Turns a selection into the item's view (see the rulings); 0 when nothing was shown.
    virtual int OnItemSelected(VXViewItem* pItem, intptr_t nFlags);
    // Holds the main UI window's layout counter around a selection.
    virtual void BeginSelecting() {}
    virtual void EndSelecting() {}

    // ---- Kit hooks
    int FillItems() override { return Populate(); }
    int OnRefillItemsRestored() override;
    int OnItemActivate(VXViewItem* pItem, VXPoint pt) override;
    int CanEdit(const VXItemList& items, int nColumn) override;
    CWString GetEditText(VXViewItem* pItem, int nColumn) override;
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override;
    int BeginDrag(const VXItemList& items) override;
    int ShowItemMenu(const VXItemList& items, POINT ptScreen) override;
    int CanSelectItems(const VXItemList& items) override;
    int AllowSelect(VXViewItem* pItem, int bSelect, intptr_t nExtra) override;
    int OnSelectionChanged() override;
    int CanAutoExpand(VXViewItem* pItem) override;
    int GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int nFlags) override;
    bool Create(const VXWndRef& refParent, const VXRect& rc, UINT nId) override;
    void OnItemRemoved(VXViewItem* pItem) override;
    // Items' icons come from the program's small-icon strip.
    void DrawImage(int nImage, HDC hDC, int x, int y, int nWidth, int nHeight) override;

    // ---- Drop target
    // A drag or drop goes to the item under the pointer, a paste to the focused item.
    int FillTransferChoices(CTransferData& transfer) override;
    int ExecuteTransfer(CTransferData& transfer) override;
    // The target view info says which dropped files are read.
    int GetDropFileMode(CTransferData& transfer) override;
    // The target view info's veto, before anything another program dropped is read.
    int ConfirmTransfer(CTransferData& transfer) override;

    // Starts the in-place rename of the focused item (from its menu: once the menu closed); 1
    // when it began.
    int RenameFocusedItem();

    int m_bSelectShowsView = 0;
    int m_bSuppressSelect = 0;
    int m_bSelecting = 0;
    int m_nSelectionCode = 0;

protected:
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    // The router gives copy, paste, delete and rename to the program's focused pane only: the
    // tree with the keyboard focus is that pane, or its items' Delete and Rename would reach the
    // list focused before.
    void OnSetFocus(const VXWndRef& refLosing) override;
    // The item the captions name from the top down, expanding on the way; null when none.
    VXViewItem* FindItemByNames(const CWStringArray& aNames);
    // The view info a drag, drop or paste goes to (see FillTransferChoices); null for none.
    CHVViewInfo* ViewInfoOfTransferTarget() const;
    int RunEditCommand(int nCode);
    int QueryEditCommand(int nCode);
    bool CanRenameItem(VXViewItem* pItem) const;
    bool CanDeleteItem(VXViewItem* pItem) const;
    int DeleteFocusedItem();
    int RenameItemAfterMenu();
    int CopyItems(bool bCut);
    int NewDiscFolder();
    int NewExplorerFolder();
    int ImportExplorerFolder();
    // The focused item's folder when it is an explorer folder; empty otherwise.
    CWString FocusedExplorerFolder() const;
    int ResetViewSchemes();
    int AddLibraryViewHere();
    int ExpandAllItems(intptr_t nParam);

    void CopyIconStrip();

    std::unique_ptr<CHVViewInfo> m_spRedirect;
    std::unique_ptr<VXPaintImage> m_spIconStrip;
    VXViewItem* m_pLastShown = nullptr;
    intptr_t m_nSelectFlags = 0;
    // The path of the item whose menu asked for its rename.
    CWString m_strRenameAfterMenu;
};

// Whether the library may be changed (not opened read-only).
bool IsLibraryWritable();
