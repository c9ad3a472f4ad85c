#pragma once
// CTreeView: the object behind a "SysTreeView32" window. Items are nodes owned by their
// parent; an HTREEITEM is a node's address, checked against the set of live nodes before use.
// TreeView.cpp holds the items and messages, TreeViewLayout.cpp the rows, scrolling and
// painting, TreeViewInput.cpp the mouse and keyboard.
// Thread: the control's window thread.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/controls/LabelEdit.h"
#include "platform/controls/RowControlInput.h"
#include "platform/controls/StandardControl.h"
#include "platform/controls/TreeView.h"
#include "platform/gdi/WinGdi.h"

struct STreeNode {
    STreeNode* pParent = nullptr;
    std::vector<std::unique_ptr<STreeNode>> aspChildren;
    std::u16string strText;
    bool bTextCallback = false;
    // The text's width in the control's font, once measured (-1: not yet, or it changed).
    mutable int nTextWidth = -1;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    bool bChildrenSet = false; // cChildren given by the caller rather than counted
    UINT nState = 0;
    LPARAM lParam = 0;
};

class CTreeView : public CStandardControl, public CLabelEditHost {
public:
    explicit CTreeView(HWND hWnd) : CStandardControl(hWnd) {}
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    template <class TControl>
    friend bool DispatchRowInput(TControl&, UINT, WPARAM, LPARAM);

    // Items (TreeView.cpp).
    DWORD Style() const;
    STreeNode* FromHandle(HTREEITEM hItem) const;
    static HTREEITEM ToHandle(const STreeNode* pNode)
    {
        return reinterpret_cast<HTREEITEM>(const_cast<STreeNode*>(pNode));
    }
    bool IsRoot(const STreeNode* pNode) const { return pNode == &m_root; }
    int IndexInParent(const STreeNode* pNode) const;
    STreeNode* Sibling(const STreeNode* pNode, int nStep) const;
    bool HasChildren(const STreeNode* pNode) const;
    bool IsExpanded(const STreeNode* pNode) const { return pNode->nState & TVIS_EXPANDED; }
    std::u16string NodeText(const STreeNode* pNode) const;
    TVITEMW NoticeItem(const STreeNode* pNode) const;
    LRESULT NotifyTree(UINT nCode, UINT nAction, const STreeNode* pOld, const STreeNode* pNew,
                       POINT pt = POINT{}) const;
    HTREEITEM InsertItem(const TVINSERTSTRUCTW& insert);
    bool DeleteItem(STreeNode* pNode);
    void ForgetSubtree(STreeNode* pNode);
    bool GetItem(TVITEMW& item) const;
    bool SetItem(const TVITEMW& item);
    // code: TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE, with TVE_COLLAPSERESET.
    bool Expand(STreeNode* pNode, UINT nCode);
    bool Select(STreeNode* pNode, UINT nCode, UINT nCause);
    STreeNode* NextItem(STreeNode* pNode, UINT nCode) const;
    void SortChildren(STreeNode* pParent, bool bRecurse, PFNTVCOMPARE pfnCompare, LPARAM lParamSort);
    int CountNodes(const STreeNode* pNode) const;
    void SetCheck(STreeNode* pNode, bool bChecked);

    // Rows, scrolling and painting (TreeViewLayout.cpp).
    const std::vector<STreeNode*>& Visible() const;
    void VisibleChanged();
    int VisibleIndex(const STreeNode* pNode) const;
    int Level(const STreeNode* pNode) const;
    int ItemHeight() const;
    int RowsPerPage() const;
    // The x where an item's state icon (or image, or label) starts, scrolled.
    int ItemLeft(const STreeNode* pNode) const;
    RECT RowRect(int nRow) const;
    RECT LabelRect(const STreeNode* pNode) const;
    RECT IconRect(const STreeNode* pNode) const;
    TVHITTESTINFO HitTest(POINT pt) const;
    int ContentWidth() const;
    void UpdateScrollBars();
    void ScrollTo(int nTop, int nScrollX);
    bool EnsureVisible(STreeNode* pNode);
    // nThumb: the position a thumb message carries.
    void OnScroll(int nBar, int nCode, int nThumb);
    void OnPaint();
    void PaintRow(HDC hdc, STreeNode* pNode, int nRow, bool bFocusWindow);

    // Input (TreeViewInput.cpp).
    void OnButtonDown(ERowPress ePress, POINT pt, WPARAM nKeys);
    void OnMouseMove(POINT pt);
    void OnButtonUp(ERowPress ePress, POINT pt);
    void OnDoubleClick(POINT pt);
    void OnKeyDown(UINT nKey);
    void OnChar(WCHAR ch);
    void OnWheel(int nDelta);
    void ExpandAll(STreeNode* pNode);
    // Selects what the user chose, collapsing the old branch with TVS_SINGLEEXPAND.
    void SelectByUser(STreeNode* pNode, UINT nCause);
    // Label editing: the parent may refuse to begin, and decides whether the text is kept.
    HWND EditLabel(STreeNode* pNode);
    void CancelPendingEdit();
    // True when nId was the control's own timer.
    bool OnTimer(UINT_PTR nId);
    void FinishLabelEdit(bool bCancel, bool bEditGoing) override;

    STreeNode m_root;
    std::unordered_set<const STreeNode*> m_setNodes;
    STreeNode* m_pCaret = nullptr;
    STreeNode* m_pDropHilite = nullptr;
    mutable std::vector<STreeNode*> m_apVisible;
    mutable std::unordered_map<const STreeNode*, int> m_mapVisibleIndex;
    mutable bool m_bVisibleDirty = true;
    int m_nTop = 0; // the first row shown
    int m_nScrollX = 0;
    int m_nIndent = 19;
    int m_nItemHeight = -1; // -1: from the font and images
    HIMAGELIST m_ahImages[3] = {};
    COLORREF m_crBk = CLR_DEFAULT;
    COLORREF m_crText = CLR_DEFAULT;
    bool m_bRedraw = true;
    bool m_bInScrollUpdate = false;
    mutable int m_nFontHeight = 0; // 0: to be measured
    int m_nContentWidth = 0;

    ERowPress m_ePress = ERowPress::None;
    POINT m_ptDown{};
    STreeNode* m_pDown = nullptr;
    bool m_bDragStarted = false;
    std::u16string m_strTypeAhead;
    DWORD m_nTypeAheadTime = 0;

    CLabelEditor m_labelEdit;
    STreeNode* m_pEditNode = nullptr;
    // A click on the selected item's label edits it unless a double-click follows.
    bool m_bDownOnCaretLabel = false;
    STreeNode* m_pEditPending = nullptr;
};
