// The tree view's items and messages: insertion, deletion, item records, expansion and
// selection with their notices, navigation and sorting.

#include "platform/controls/TreeView.h"

#include <algorithm>

#include "core/CharCase.h"
#include "platform/controls/TreeViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// Characters in the buffer NodeText lends to the parent, terminator included, so a text written
// into it keeps at most 1023.
constexpr int kTreeViewDispTextMax = 1024;

} // namespace

// Read from the window on each call, so a style changed after creation counts from the next use.
DWORD CTreeView::Style() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

// A handle is the node's address. The set lookup compares the pointer without reading through it,
// so the handle of a deleted item gives null. m_root is not in the set either, which is why
// callers that accept TVI_ROOT test for it before coming here.
STreeNode* CTreeView::FromHandle(HTREEITEM hItem) const
{
    auto* pNode = reinterpret_cast<STreeNode*>(hItem);
    return m_setNodes.count(pNode) ? pNode : nullptr;
}

// Linear scan of the parent's list. pNode must have a parent, so m_root may not be passed; -1
// means the parent does not list it.
int CTreeView::IndexInParent(const STreeNode* pNode) const
{
    const auto& aspSiblings = pNode->pParent->aspChildren;
    for (size_t n = 0; n < aspSiblings.size(); ++n) {
        if (aspSiblings[n].get() == pNode)
            return static_cast<int>(n);
    }
    return -1;
}

// Both ends are checked: with three siblings, a step of 1 from index 2 gives 3 and so null. Null
// and the root have no siblings.
STreeNode* CTreeView::Sibling(const STreeNode* pNode, int nStep) const
{
    if (!pNode || IsRoot(pNode))
        return nullptr;
    const int nIndex = IndexInParent(pNode) + nStep;
    const auto& aspSiblings = pNode->pParent->aspChildren;
    return nIndex >= 0 && nIndex < static_cast<int>(aspSiblings.size()) ? aspSiblings[nIndex].get() : nullptr;
}

// An explicit count wins over the real list: an item given cChildren 1 but no children yet still
// counts as a parent, so Expand gets as far as TVN_ITEMEXPANDING, where the parent window can
// insert them. Without an explicit count the list decides.
bool CTreeView::HasChildren(const STreeNode* pNode) const
{
    if (!pNode->bChildrenSet)
        return !pNode->aspChildren.empty();
    if (pNode->cChildren != I_CHILDRENCALLBACK)
        return pNode->cChildren > 0;
    // Zeroed first, so a parent that leaves the request unanswered reports no children.
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_CHILDREN;
    info.item.hItem = ToHandle(pNode);
    info.item.lParam = pNode->lParam;
    NotifyParent(info.hdr, TVN_GETDISPINFOW);
    return info.item.cChildren > 0;
}

// Returns a copy of the stored text, or asks the parent for a callback item. Callback text is not
// kept, so every call for such an item sends another notice and can run the parent's code.
std::u16string CTreeView::NodeText(const STreeNode* pNode) const
{
    if (!pNode->bTextCallback)
        return pNode->strText;
    WCHAR szText[kTreeViewDispTextMax];
    // Leaves an empty string if the parent writes nothing.
    szText[0] = 0;
    NMTVDISPINFOW info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = ToHandle(pNode);
    info.item.pszText = szText;
    info.item.cchTextMax = kTreeViewDispTextMax;
    info.item.lParam = pNode->lParam;
    NotifyParent(info.hdr, TVN_GETDISPINFOW);
    // The parent may have swapped the pointer for its own. Null and the callback mark are not
    // readable strings, so both count as empty text.
    if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACKW)
        return {};
    // Ends a text that filled the whole buffer. A string of the parent's own is left untouched,
    // since it may be shorter or read-only.
    if (info.item.pszText == szText)
        szText[kTreeViewDispTextMax - 1] = 0;
    return info.item.pszText;
}

// A null node gives an all-zero item, whose empty mask tells the parent that no field is valid.
// Text is not included; the parent gets the handle, state and lParam.
TVITEMW CTreeView::NoticeItem(const STreeNode* pNode) const
{
    TVITEMW item{};
    if (!pNode)
        return item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = ToHandle(pNode);
    item.state = pNode->nState;
    item.stateMask = ~0U;
    item.lParam = pNode->lParam;
    return item;
}

// Returns the parent's answer. Expand and Select take a nonzero answer to the "ING" notices as a
// refusal; the other callers ignore it.
LRESULT CTreeView::NotifyTree(UINT nCode, UINT nAction, const STreeNode* pOld, const STreeNode* pNew, POINT pt) const
{
    NMTREEVIEWW nm{};
    nm.action = nAction;
    nm.itemOld = NoticeItem(pOld);
    nm.itemNew = NoticeItem(pNew);
    nm.ptDrag = pt;
    return NotifyParent(nm.hdr, nCode);
}

// Builds the node completely, finds its place among the siblings, then registers it and links it
// in. An unknown parent handle gives null and changes nothing.
HTREEITEM CTreeView::InsertItem(const TVINSERTSTRUCTW& insert)
{
    STreeNode* pParent = insert.hParent == TVI_ROOT || !insert.hParent ? &m_root : FromHandle(insert.hParent);
    if (!pParent)
        return nullptr;
    auto spNode = std::make_unique<STreeNode>();
    const TVITEMW& item = insert.item;
    if (item.mask & TVIF_TEXT) {
        spNode->bTextCallback = item.pszText == LPSTR_TEXTCALLBACKW;
        if (item.pszText && !spNode->bTextCallback)
            spNode->strText = item.pszText;
    }
    if (item.mask & TVIF_IMAGE)
        spNode->iImage = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        spNode->iSelectedImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN) {
        spNode->cChildren = item.cChildren;
        spNode->bChildrenSet = true;
    }
    if (item.mask & TVIF_PARAM)
        spNode->lParam = item.lParam;
    // TVIS_SELECTED is dropped because it has to agree with m_pCaret, which Select sets together
    // with the bit.
    if (item.mask & TVIF_STATE)
        spNode->nState = item.state & item.stateMask & ~TVIS_SELECTED;
    // The state image index sits in bits 12 to 15, and index 1 (0x1000) is the unchecked box. An
    // index supplied by the caller is kept.
    if ((Style() & TVS_CHECKBOXES) && !(spNode->nState & TVIS_STATEIMAGEMASK))
        spNode->nState |= 1U << 12;

    auto& aspSiblings = pParent->aspChildren;
    // The end of the list is the fallback: TVI_LAST, a null hInsertAfter, an unknown handle and an
    // item under another parent all leave nPlace here.
    size_t nPlace = aspSiblings.size();
    if (insert.hInsertAfter == TVI_FIRST) {
        nPlace = 0;
    } else if (insert.hInsertAfter == TVI_SORT) {
        // The new text is fetched once, since a callback item would otherwise ask the parent at
        // each step. The scan expects siblings already in order and passes equal ones: "b" into
        // "a", "B", "c" lands at index 2.
        const std::u16string strText = NodeText(spNode.get());
        nPlace = 0;
        while (nPlace < aspSiblings.size() && CompareNoCaseUnits(NodeText(aspSiblings[nPlace].get()), strText) <= 0)
            ++nPlace;
    } else if (insert.hInsertAfter && insert.hInsertAfter != TVI_LAST) {
        STreeNode* pAfter = FromHandle(insert.hInsertAfter);
        if (pAfter && pAfter->pParent == pParent)
            nPlace = static_cast<size_t>(IndexInParent(pAfter)) + 1;
    }
    // The raw pointer is taken before the move empties spNode. The list holds owning pointers, so
    // nodes keep their addresses, and handles stay valid, when the list grows or shifts.
    spNode->pParent = pParent;
    STreeNode* pNode = spNode.get();
    m_setNodes.insert(pNode);
    aspSiblings.insert(aspSiblings.begin() + static_cast<std::ptrdiff_t>(nPlace), std::move(spNode));
    VisibleChanged();
    return ToHandle(pNode);
}

// Announces and unregisters a branch, children before their parent, and clears the members that
// point into it. It frees nothing: the caller must then remove the node from its owner's list.
void CTreeView::ForgetSubtree(STreeNode* pNode)
{
    for (auto& spChild : pNode->aspChildren)
        ForgetSubtree(spChild.get());
    // Sent while the node is still registered, so the handler can still query the item by its
    // handle. After the erase FromHandle rejects it.
    NotifyTree(TVN_DELETEITEMW, 0, pNode, nullptr);
    m_setNodes.erase(pNode);
    if (m_pCaret == pNode)
        m_pCaret = nullptr;
    if (m_pDropHilite == pNode)
        m_pDropHilite = nullptr;
    if (m_pDown == pNode)
        m_pDown = nullptr;
    if (m_pEditPending == pNode)
        CancelPendingEdit();
    if (m_pEditNode == pNode) {
        // The edit of a deleted item just goes.
        m_pEditNode = nullptr;
        SLabelEditEnd end;
        if (m_labelEdit.Take(end))
            CLabelEditor::Dispose(m_hWnd, end, false);
    }
}

// Order matters: the selection leaves the branch, the branch is announced and unregistered, and
// then it is unlinked, which frees it. For the root every top-level item goes, last first: with A,
// B, C and B selected, C goes, B hands the selection to A, and A's removal clears it.
bool CTreeView::DeleteItem(STreeNode* pNode)
{
    if (IsRoot(pNode)) {
        while (!m_root.aspChildren.empty())
            DeleteItem(m_root.aspChildren.back().get());
        m_nTop = 0;
        return true;
    }
    // A selected item that goes hands the selection to a neighbour, as a user would expect.
    STreeNode* pCaret = m_pCaret;
    // Climbs from the selected item. It stops at pNode if the selection is that item or lies below
    // it, and otherwise runs out to null.
    while (pCaret && pCaret != pNode)
        pCaret = pCaret->pParent;
    if (pCaret) {
        // Next sibling, then previous, then the parent item. The root is not a real item, so a
        // lone top-level item passes null and the selection is cleared.
        STreeNode* pNext = Sibling(pNode, 1);
        if (!pNext)
            pNext = Sibling(pNode, -1);
        if (!pNext && !IsRoot(pNode->pParent))
            pNext = pNode->pParent;
        Select(pNext, TVGN_CARET, TVC_UNKNOWN);
        // Select runs the parent's handlers, so pNode may be freed by now and must be looked up
        // before it is used again.
        if (!m_setNodes.count(pNode))
            return true; // a handler deleted it meanwhile
        if (m_pCaret != pNext)
            m_pCaret = nullptr; // refused: nothing stays selected inside the deleted branch
    }
    ForgetSubtree(pNode);
    STreeNode* pParent = pNode->pParent;
    // The index is taken after the notices, because a handler may have inserted or removed
    // siblings.
    const int nIndex = IndexInParent(pNode);
    if (nIndex >= 0)
        pParent->aspChildren.erase(pParent->aspChildren.begin() + nIndex);
    // Otherwise an item that lost its last child would show later children already expanded. An
    // item with an explicit child count keeps its state.
    if (pParent->aspChildren.empty() && !pParent->bChildrenSet)
        pParent->nState &= ~TVIS_EXPANDED;
    VisibleChanged();
    return true;
}

// Fills the fields named in the mask and leaves the others as the caller set them. Callback text
// and callback child counts ask the parent during the call.
bool CTreeView::GetItem(TVITEMW& item) const
{
    const STreeNode* pNode = FromHandle(item.hItem);
    if (!pNode)
        return false;
    if (item.mask & TVIF_TEXT)
        ViewCopyText(NodeText(pNode), item.pszText, item.cchTextMax);
    if (item.mask & TVIF_IMAGE)
        item.iImage = pNode->iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        item.iSelectedImage = pNode->iSelectedImage;
    if (item.mask & TVIF_CHILDREN) {
        // A fixed count comes back as given, so 5 stays 5. A callback answer or the real list is
        // reduced to 0 or 1: three inserted children with no explicit count give 1.
        if (pNode->bChildrenSet && pNode->cChildren != I_CHILDRENCALLBACK)
            item.cChildren = pNode->cChildren;
        else if (pNode->bChildrenSet)
            item.cChildren = HasChildren(pNode) ? 1 : 0;
        else
            item.cChildren = pNode->aspChildren.empty() ? 0 : 1;
    }
    if (item.mask & TVIF_PARAM)
        item.lParam = pNode->lParam;
    if (item.mask & TVIF_STATE)
        item.state = pNode->nState & item.stateMask;
    return true;
}

bool CTreeView::SetItem(const TVITEMW& item)
{
    STreeNode* pNode = FromHandle(item.hItem);
    if (!pNode)
        return false;
    if (item.mask & TVIF_TEXT) {
        pNode->bTextCallback = item.pszText == LPSTR_TEXTCALLBACKW;
        // A null pointer and the callback mark both leave the stored text empty.
        pNode->strText = item.pszText && !pNode->bTextCallback ? item.pszText : u"";
        // -1 marks the cached width as unknown, since it was measured for the old text.
        pNode->nTextWidth = -1;
    }
    if (item.mask & TVIF_IMAGE)
        pNode->iImage = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        pNode->iSelectedImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN) {
        pNode->cChildren = item.cChildren;
        pNode->bChildrenSet = true;
    }
    if (item.mask & TVIF_PARAM)
        pNode->lParam = item.lParam;
    if (item.mask & TVIF_STATE) {
        // Selection goes through TVM_SELECTITEM; expansion set here changes no notices.
        const UINT nMask = item.stateMask & ~TVIS_SELECTED;
        // Bits outside the mask keep their value: state 0x1020 with mask 0xF000 and new state
        // 0x2000 becomes 0x2020, so the item is checked and still expanded.
        pNode->nState = (pNode->nState & ~nMask) | (item.state & nMask);
        // Expansion changes which items have rows; other state bits need just the repaint below.
        if (nMask & TVIS_EXPANDED)
            VisibleChanged();
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

// Returns true when the state changed. A request that would change nothing, such as expanding an
// expanded item, returns false without notices.
bool CTreeView::Expand(STreeNode* pNode, UINT nCode)
{
    if (IsRoot(pNode))
        return false;
    // TVE_TOGGLE (3) is TVE_COLLAPSE (1) and TVE_EXPAND (2) together, so it serves as the mask
    // that strips flags: a collapse with TVE_COLLAPSERESET, 0x8001, gives 1.
    const UINT nAction = nCode & TVE_TOGGLE;
    const bool bExpand = nAction == TVE_TOGGLE ? !IsExpanded(pNode) : nAction == TVE_EXPAND;
    if (nAction == 0 || bExpand == IsExpanded(pNode))
        return false;
    if (bExpand && !HasChildren(pNode))
        return false;
    // Sent before any state changes, so a refusal leaves nothing to undo.
    if (NotifyTree(TVN_ITEMEXPANDINGW, bExpand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, pNode))
        return false;
    // The handler may have deleted the item.
    if (!m_setNodes.count(pNode))
        return false;
    if (bExpand) {
        // TVIS_EXPANDEDONCE outlasts a plain collapse; a collapse with reset clears it below.
        pNode->nState |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        pNode->nState &= ~TVIS_EXPANDED;
        // A selection hidden by the collapse moves up to the collapsed item.
        STreeNode* pAncestor = m_pCaret ? m_pCaret->pParent : nullptr;
        // The climb starts at the selected item's parent, so collapsing the selected item itself
        // moves nothing.
        while (pAncestor && pAncestor != pNode)
            pAncestor = pAncestor->pParent;
        if (pAncestor)
            Select(pNode, TVGN_CARET, TVC_UNKNOWN);
        // A reset deletes the children as well, each with its own TVN_DELETEITEM, so the next
        // expansion starts from an empty list.
        if (nCode & TVE_COLLAPSERESET) {
            while (!pNode->aspChildren.empty())
                DeleteItem(pNode->aspChildren.back().get());
            pNode->nState &= ~TVIS_EXPANDEDONCE;
        }
    }
    VisibleChanged();
    // Select and DeleteItem above can run the parent's code, so the item is looked up again before
    // it is announced.
    if (m_setNodes.count(pNode))
        NotifyTree(TVN_ITEMEXPANDEDW, bExpand ? TVE_EXPAND : TVE_COLLAPSE, nullptr, pNode);
    return true;
}

// One entry for three targets: the drop highlight, the top row and the selection. The selection
// alone sends notices, and nCause goes into them unchanged. A null node clears the highlight or
// the selection.
bool CTreeView::Select(STreeNode* pNode, UINT nCode, UINT nCause)
{
    switch (nCode) {
    case TVGN_DROPHILITE:
        if (m_pDropHilite)
            m_pDropHilite->nState &= ~TVIS_DROPHILITED;
        m_pDropHilite = pNode;
        if (pNode)
            pNode->nState |= TVIS_DROPHILITED;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return true;
    case TVGN_FIRSTVISIBLE: {
        if (!pNode)
            return false;
        EnsureVisible(pNode);
        // Looked up after EnsureVisible, so it reflects any rows that call changed. An item
        // without a row is not scrolled to, yet the call still succeeds.
        const int nRow = VisibleIndex(pNode);
        if (nRow >= 0)
            ScrollTo(nRow, m_nScrollX);
        return true;
    }
    case TVGN_CARET: {
        // Selecting the current item again scrolls it into view but sends no notices.
        if (pNode == m_pCaret) {
            if (pNode)
                EnsureVisible(pNode);
            return true;
        }
        STreeNode* pOld = m_pCaret;
        if (NotifyTree(TVN_SELCHANGINGW, nCause, pOld, pNode))
            return false;
        // The handler of TVN_SELCHANGING may have deleted either item. A lost new item ends the
        // change; a lost old one is reported as an empty item.
        if (pNode && !m_setNodes.count(pNode))
            return false;
        if (pOld && m_setNodes.count(pOld))
            pOld->nState &= ~TVIS_SELECTED;
        else
            pOld = nullptr;
        m_pCaret = pNode;
        if (pNode) {
            pNode->nState |= TVIS_SELECTED;
            EnsureVisible(pNode);
        }
        InvalidateRect(m_hWnd, nullptr, TRUE);
        // Sent last, when m_pCaret and both items' state bits already agree, so a handler that
        // queries the tree sees the new selection.
        NotifyTree(TVN_SELCHANGEDW, nCause, pOld, pNode);
        return true;
    }
    default:
        return false;
    }
}

// The first switch answers codes that need no starting item; the second is relative to pNode. The
// hidden m_root is not returned.
STreeNode* CTreeView::NextItem(STreeNode* pNode, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT:
        return m_root.aspChildren.empty() ? nullptr : m_root.aspChildren.front().get();
    case TVGN_CARET:
        return m_pCaret;
    case TVGN_DROPHILITE:
        return m_pDropHilite;
    case TVGN_FIRSTVISIBLE: {
        const auto& apVisible = Visible();
        return m_nTop < static_cast<int>(apVisible.size()) ? apVisible[m_nTop] : nullptr;
    }
    case TVGN_LASTVISIBLE:
        // The last row of the whole expanded tree, which may lie below the window's bottom edge.
        return Visible().empty() ? nullptr : Visible().back();
    default:
        break;
    }
    // Null stands for the root here, so asking for its child gives the first top-level item.
    if (!pNode)
        return nCode == TVGN_CHILD ? NextItem(nullptr, TVGN_ROOT) : nullptr;
    switch (nCode) {
    case TVGN_NEXT:
        return Sibling(pNode, 1);
    case TVGN_PREVIOUS:
        return Sibling(pNode, -1);
    case TVGN_PARENT:
        return IsRoot(pNode->pParent) ? nullptr : pNode->pParent;
    case TVGN_CHILD:
        return pNode->aspChildren.empty() ? nullptr : pNode->aspChildren.front().get();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const int nRow = VisibleIndex(pNode);
        if (nRow < 0)
            return nullptr;
        // Steps through rows, not siblings, so the next one may be a child or an item of a higher
        // level.
        const int nNext = nRow + (nCode == TVGN_NEXTVISIBLE ? 1 : -1);
        const auto& apVisible = Visible();
        return nNext >= 0 && nNext < static_cast<int>(apVisible.size()) ? apVisible[nNext] : nullptr;
    }
    default:
        return nullptr;
    }
}

// The sort moves the owning pointers, not the nodes, so handles and the selection stay valid.
// Being stable, it keeps equal items in their earlier order. Without pfnCompare it orders by text,
// ignoring case, and callback items ask the parent during comparisons.
void CTreeView::SortChildren(STreeNode* pParent, bool bRecurse, PFNTVCOMPARE pfnCompare, LPARAM lParamSort)
{
    auto& aspChildren = pParent->aspChildren;
    if (pfnCompare) {
        std::stable_sort(aspChildren.begin(), aspChildren.end(), [&](const auto& a, const auto& b) {
            return pfnCompare(a->lParam, b->lParam, lParamSort) < 0;
        });
    } else {
        std::stable_sort(aspChildren.begin(), aspChildren.end(), [&](const auto& a, const auto& b) {
            return CompareNoCaseUnits(NodeText(a.get()), NodeText(b.get())) < 0;
        });
    }
    if (bRecurse) {
        for (auto& spChild : aspChildren)
            SortChildren(spChild.get(), true, pfnCompare, lParamSort);
    }
    VisibleChanged();
}

// Counts everything below pNode, collapsed branches included, but not pNode itself. Two top-level
// items, one with three children, give (1 + 3) + (1 + 0) = 5 for m_root.
int CTreeView::CountNodes(const STreeNode* pNode) const
{
    int nCount = 0;
    for (const auto& spChild : pNode->aspChildren)
        nCount += 1 + CountNodes(spChild.get());
    return nCount;
}

// Replaces the state image index: 1 is unchecked, 2 checked. Checking an item in state 0x1022
// gives 0x2022, so its selected and expanded bits survive.
void CTreeView::SetCheck(STreeNode* pNode, bool bChecked)
{
    pNode->nState = (pNode->nState & ~TVIS_STATEIMAGEMASK) | ((bChecked ? 2U : 1U) << 12);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CTreeView::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Row input is offered first; what it consumes does not reach the switch.
    if (DispatchRowInput(*this, nMessage, wParam, lParam))
        return 0;
    switch (nMessage) {
    case WM_DESTROY:
        // The parent frees what it keeps per item on TVN_DELETEITEMW; no selection moves now.
        m_labelEdit.Forget();
        // Cleared before the walk, so ForgetSubtree finds no edit to dispose of. The nodes are
        // freed after the walk, which still reads them.
        m_pEditNode = nullptr;
        CancelPendingEdit();
        m_pCaret = nullptr;
        m_bRedraw = false;
        for (auto& spChild : m_root.aspChildren)
            ForgetSubtree(spChild.get());
        m_root.aspChildren.clear();
        // A cached row list would still point at the freed nodes.
        m_bVisibleDirty = true;
        return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
        UpdateScrollBars();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        CStandardControl::WindowProc(nMessage, wParam, lParam);
        // The base class has taken the new font by now. The cached font height and label widths
        // belong to the old one, so they are reset before the rows are worked out again.
        m_nFontHeight = 0;
        for (const STreeNode* pNode : m_setNodes)
            pNode->nTextWidth = -1;
        VisibleChanged();
        return 0;
    case WM_SETREDRAW:
        m_bRedraw = wParam != 0;
        if (m_bRedraw) {
            UpdateScrollBars();
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, which stops the default fill before painting; OnPaint
        // has to cover the area itself.
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(m_hWnd, nullptr, TRUE);
        NMHDR nm{};
        NotifyParent(nm, nMessage == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS; // the tree takes the arrows and typed characters

    case TVM_INSERTITEMW:
        return lParam ? reinterpret_cast<LRESULT>(InsertItem(*reinterpret_cast<const TVINSERTSTRUCTW*>(lParam))) : 0;
    case TVM_DELETEITEM: {
        auto hItem = reinterpret_cast<HTREEITEM>(lParam);
        // TVI_ROOT or null means all items. It is tested first because FromHandle would reject
        // both.
        STreeNode* pNode = hItem == TVI_ROOT || !hItem ? &m_root : FromHandle(hItem);
        return pNode && DeleteItem(pNode);
    }
    case TVM_GETITEMW:
        return lParam && GetItem(*reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
        return lParam && SetItem(*reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETITEMSTATE: {
        const STreeNode* pNode = FromHandle(reinterpret_cast<HTREEITEM>(wParam));
        return pNode ? pNode->nState & static_cast<UINT>(lParam) : 0;
    }
    case TVM_EXPAND: {
        STreeNode* pNode = FromHandle(reinterpret_cast<HTREEITEM>(lParam));
        return pNode && Expand(pNode, static_cast<UINT>(wParam));
    }
    case TVM_SELECTITEM: {
        STreeNode* pNode = FromHandle(reinterpret_cast<HTREEITEM>(lParam));
        // A null handle is a valid request to clear the selection. An unknown handle must fail
        // instead, or it would deselect the current item.
        if (lParam && !pNode)
            return FALSE;
        return Select(pNode, static_cast<UINT>(wParam), TVC_UNKNOWN);
    }
    case TVM_GETNEXTITEM: {
        STreeNode* pNode = FromHandle(reinterpret_cast<HTREEITEM>(lParam));
        // TVI_ROOT passes as a null node, which NextItem treats as the root for TVGN_CHILD.
        if (lParam && !pNode && reinterpret_cast<HTREEITEM>(lParam) != TVI_ROOT)
            return 0;
        return reinterpret_cast<LRESULT>(ToHandle(NextItem(pNode, static_cast<UINT>(wParam))));
    }
    case TVM_GETCOUNT:
        return CountNodes(&m_root);
    case TVM_GETVISIBLECOUNT:
        return RowsPerPage();
    case TVM_GETITEMRECT: {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (!pRect)
            return FALSE;
        // The caller puts the item's handle in the same RECT that receives the answer, so it is
        // read before the rectangle is overwritten. An item without a row, such as one in a
        // collapsed branch, gives FALSE.
        STreeNode* pNode = FromHandle(TreeItemOfRectRequest(*pRect));
        const int nRow = pNode ? VisibleIndex(pNode) : -1;
        if (nRow < 0)
            return FALSE;
        *pRect = wParam ? LabelRect(pNode) : RowRect(nRow);
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* pInfo = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!pInfo)
            return 0;
        const TVHITTESTINFO hit = HitTest(pInfo->pt);
        pInfo->flags = hit.flags;
        pInfo->hItem = hit.hItem;
        return reinterpret_cast<LRESULT>(hit.hItem);
    }
    case TVM_ENSUREVISIBLE: {
        STreeNode* pNode = FromHandle(reinterpret_cast<HTREEITEM>(lParam));
        return pNode && EnsureVisible(pNode);
    }
    case TVM_SORTCHILDREN: {
        STreeNode* pNode = reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT || !lParam
                               ? &m_root
                               : FromHandle(reinterpret_cast<HTREEITEM>(lParam));
        if (!pNode)
            return FALSE;
        SortChildren(pNode, wParam != 0, nullptr, 0);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        const auto* pSort = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!pSort || !pSort->lpfnCompare)
            return FALSE;
        STreeNode* pNode = pSort->hParent == TVI_ROOT || !pSort->hParent ? &m_root : FromHandle(pSort->hParent);
        if (!pNode)
            return FALSE;
        SortChildren(pNode, wParam != 0, pSort->lpfnCompare, pSort->lParam);
        return TRUE;
    }
    case TVM_GETINDENT:
        return m_nIndent;
    case TVM_SETINDENT:
        m_nIndent = std::max(static_cast<int>(wParam), 4);
        UpdateScrollBars();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case TVM_GETITEMHEIGHT:
        return ItemHeight();
    case TVM_SETITEMHEIGHT: {
        const int nOld = ItemHeight();
        // Read as a signed 16-bit number, so 0xFFFF is -1. Zero and negative values are all stored
        // as -1, which stands for no height set by the caller.
        const int nHeight = static_cast<short>(LOWORD(wParam));
        m_nItemHeight = nHeight <= 0 ? -1 : nHeight;
        UpdateScrollBars();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return nOld;
    }
    case TVM_SETIMAGELIST: {
        // wParam indexes the array directly, so other values must be turned away first. The
        // replaced list is returned to the caller, not destroyed here.
        if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE)
            return 0;
        HIMAGELIST hOld = m_ahImages[wParam];
        m_ahImages[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        UpdateScrollBars();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(hOld);
    }
    case TVM_GETIMAGELIST:
        return wParam == TVSIL_NORMAL || wParam == TVSIL_STATE ? reinterpret_cast<LRESULT>(m_ahImages[wParam]) : 0;
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
        COLORREF& cr = nMessage == TVM_SETBKCOLOR ? m_crBk : m_crText;
        const COLORREF crOld = cr;
        // CLR_NONE, which has the same bits as -1, restores the default colour. The default is
        // also reported as -1, so a returned colour can be passed back to restore it.
        cr = static_cast<COLORREF>(lParam) == CLR_NONE ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return crOld == CLR_DEFAULT ? static_cast<LRESULT>(-1) : crOld;
    }
    case TVM_GETBKCOLOR:
        return m_crBk == CLR_DEFAULT ? static_cast<LRESULT>(-1) : m_crBk;
    case TVM_GETTEXTCOLOR:
        return m_crText == CLR_DEFAULT ? static_cast<LRESULT>(-1) : m_crText;
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(m_labelEdit.Edit());
    case TVM_EDITLABELW:
        return reinterpret_cast<LRESULT>(EditLabel(FromHandle(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_ENDEDITLABELNOW: {
        // Read before the edit is finished, because the answer is whether one was open when the
        // message came.
        const bool bEditing = m_labelEdit.Edit() != nullptr;
        FinishLabelEdit(wParam != 0, false);
        return bEditing;
    }
    case WM_COMMAND:
        return m_labelEdit.OnCommand(*this, wParam, lParam) ? 0
                                                            : CStandardControl::WindowProc(nMessage, wParam, lParam);
    case WM_TIMER:
        return OnTimer(wParam) ? 0 : CStandardControl::WindowProc(nMessage, wParam, lParam);
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

void RegisterTreeViewControl()
{
    // CS_DBLCLKS makes Windows send double-click messages; without it a second quick press arrives
    // as an ordinary one.
    RegisterStandardControlClass<CTreeView>(WC_TREEVIEWW, CS_DBLCLKS);
}
