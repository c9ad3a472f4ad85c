#pragma once
// CTreeCtrlEx: the standard tree control of dialogs with the program's extras. Drags start
// from the owner's hooks; drops hover with auto-scroll, a drop highlight and a one-time
// auto-expand after a second on the same item. A second click on the selected item toggles
// it after 650 ms (timer 137), one click-expanded branch at a time; a double click or Enter
// activates instead. Letters search labels (type-ahead), items show tooltips kept by their
// path, and label edits run only when the owner armed them. With the default hooks nothing
// drags, activates or renames.
// The control's notices are handled here when its parent is a class-library window (they are
// reflected back); keys are taken in PreTranslateMessage, before the tree sees them.
// Thread: the control's window thread (the UI thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "platform/afx/Controls.h"
#include "platform/com/Unknown.h"
#include "platform/shell/DragDrop.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/ToolTipWnd.h"

class CTreeCtrlEx : public CTreeCtrl {
public:
    static constexpr UINT_PTR c_nClickToggleTimer = 137;
    static constexpr UINT c_nClickToggleMs = 650;
    // Hovering one item this long (strictly more) during a drag expands it.
    static constexpr DWORD c_nAutoExpandMs = 1000;
    // A letter this long (or longer) after the last one starts a new search text.
    static constexpr DWORD c_nTypeAheadMs = 1000;
    // Auto-scroll steps during a drag come at most this often.
    static constexpr DWORD c_nDragScrollMs = 50;
    // The hit-test flags that count as "on the item": icon, label, right of it, state icon.
    static constexpr UINT c_nItemHitMask = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT | TVHT_ONITEMSTATEICON;

    CTreeCtrlEx();
    ~CTreeCtrlEx() override;

    // ---- Hooks for owners
    // Called by the owner once the control exists: Unicode notices, the tooltip, and the drop
    // target with dragging allowed (TVS_DISABLEDRAGDROP otherwise).
    virtual void Initialize(BOOL bAllowDrag);
    virtual BOOL CanExpandItem(HTREEITEM hItem, BOOL bExpanding);
    // Once, with the caret item, when an auto-repeated key is released.
    virtual BOOL OnSelectionSettled(HTREEITEM hItem);
    virtual void FocusControl();
    virtual BOOL ActivateItem(HTREEITEM hItem);
    virtual BOOL CanDragItem(HTREEITEM hItem);
    // Runs the drag (DoDragDrop with the owner's data).
    virtual BOOL BeginDragItem(HTREEITEM hItem);
    virtual CWString GetItemText(HTREEITEM hItem) const;
    // strFinal comes in as the typed text; the owner may change it (shown then) or set bVeto
    // to keep the typed label without accepting.
    virtual BOOL RenameItem(HTREEITEM hItem, const CWString& strNew, CWString& strFinal, BOOL& bVeto);
    virtual BOOL AllowClickToggle(HTREEITEM hItem, BOOL bExpanding);
    // The drop-target side: the effect a drag over hTarget (null: off the items) gets, and the
    // drop itself (its effect). Defaults: nothing is dropped.
    virtual DWORD GetDropEffect(HTREEITEM hTarget, DWORD grfKeyState, DWORD dwAllowed);
    virtual DWORD DropOnItem(IDataObject* pData, HTREEITEM hTarget, DWORD grfKeyState, DWORD dwEffect);

    // ---- Operations
    // Expands or collapses (TVE_*) an item with children when that changes its state and
    // CanExpandItem allows; 0 otherwise.
    BOOL ExpandItem(HTREEITEM hItem, UINT nCode);
    // Collapses and deletes the root items from the last; 1.
    BOOL DeleteAllItems();
    // TVM_ENSUREVISIBLE that scrolls only vertically.
    BOOL EnsureVisibleKeepScroll(HTREEITEM hItem);
    void SelectAndShow(HTREEITEM hItem);
    // The labels from the root down to the item, joined by "\".
    CWString GetItemPath(HTREEITEM hItem) const;
    void StorePath(std::vector<CWString>& astrPath, HTREEITEM hItem) const;
    // The first child of hParent (of the tree for null) with this label, ignoring case.
    HTREEITEM FindChildByText(HTREEITEM hParent, const CWString& strText) const;
    // The deepest item the path's components lead to from the top; null for a first miss.
    HTREEITEM FindItemByPath(const std::vector<CWString>& astrPath) const;
    bool IsSelfOrAncestor(HTREEITEM hItem, HTREEITEM hCandidate) const;
    // The next visible item after hStart (wrapping once) whose label begins with the prefix.
    HTREEITEM FindNextByPrefix(HTREEITEM hStart, const CWString& strPrefix) const;
    void SetItemLabel(HTREEITEM hItem, const CWString& strText);
    // The tooltip shown over the item whose path is strPath.
    void SetItemToolTip(const CWString& strPath, const CWString& strText);
    // Arms a label edit of the item and starts it; the label comes back on a refusal.
    HWND EditItemLabel(HTREEITEM hItem);
    // The item under a client point, counting only c_nItemHitMask hits.
    HTREEITEM HitTestItem(POINT ptClient, UINT* pnFlags = nullptr) const;
    VXToolTipSource& GetToolTipSource() { return m_toolTipSource; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    class CDropTarget;
    class CToolTipSource : public VXToolTipSource {
    public:
        explicit CToolTipSource(CTreeCtrlEx& tree) : m_tree(tree) {}
        uint64_t GetKey(VXPoint ptScreen) override;
        int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override;
        VXRect GetAnchorRect(uint64_t nKey, VXPoint ptScreen) override;

    private:
        CTreeCtrlEx& m_tree;
    };
    friend class CDropTarget;

    // Drag over, reset and leave of the drop target.
    DWORD OnDragOverItem(DWORD grfKeyState, POINT ptClient, DWORD dwAllowed);
    void ResetDragOver();
    void LeaveDragOver();
    void StartDrag(HTREEITEM hItem);
    LRESULT OnGetDragImage(LPARAM lParam);
    void OnClick();
    void OnClickToggleTimer();
    void OnDoubleClick();
    void ClearPendingClick();
    bool OnKeyDownBeforeTree(const MSG& msg);
    LRESULT OnEndLabelEdit(const NMTVDISPINFOW& info);
    void OnDestroy();
    HTREEITEM Next(HTREEITEM hItem, UINT nCode) const { return GetNextItem(hItem, nCode); }
    POINT CursorClientPos() const;

    CToolTipSource m_toolTipSource;
    CComPtr<CDropTarget> m_spDropTarget;
    // Drag-over state.
    HTREEITEM m_hDragOverItem = nullptr;
    DWORD m_nDragOverSince = 0;
    BOOL m_bAutoExpanded = FALSE;
    DWORD m_nLastDragScroll = 0;
    bool m_bDragScrolled = false;
    bool m_bDragScrollPending = false;
    // Non-null only while BeginDragItem runs.
    HTREEITEM m_hDragItem = nullptr;
    VXWndPtr<VXToolTipWnd> m_spToolTip;
    CStringToStringMap m_mapToolTips;
    CWString m_strSavedLabel;
    BOOL m_bEditArmed = FALSE;
    std::vector<CWString> m_astrAutoExpandedPath;
    std::vector<CWString> m_astrClickPath;
    HTREEITEM m_hPendingClick = nullptr;
    UINT m_nPendingClickFlags = 0;
    BOOL m_bPendingNoCollapse = FALSE;
    BOOL m_bOffItemClick = FALSE;
    CWString m_strTypeAhead;
    DWORD m_nLastTypeAhead = 0;
    BOOL m_bKeyRepeating = FALSE;
};
