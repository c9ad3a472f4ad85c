// The tree view's mouse and keyboard: buttons expand and collapse, labels select, drags
// start beyond the drag rectangle, arrows walk the rows, type-ahead finds a label.

#include <algorithm>
#include <cstdlib>

#include "core/CharCase.h"
#include "platform/base/Time.h"
#include "platform/controls/TreeViewControl.h"
#include "platform/controls/ViewDrawing.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"

namespace {

constexpr DWORD kTreeViewTypeAheadMs = 1000;
constexpr UINT_PTR kTreeViewEditTimer = 0x4C45;

} // namespace

// Adds the single-branch rule to a plain selection. When Select fails, the branches stay as they
// are. Select and Expand can reach the parent, whose handlers may delete items, so pointers are
// looked up in m_setNodes before each Expand.
void CTreeView::SelectByUser(STreeNode* pNode, UINT nCause)
{
    STreeNode* pOld = m_pCaret;
    if (!pNode || !Select(pNode, TVGN_CARET, nCause) || !(Style() & TVS_SINGLEEXPAND))
        return;
    // One branch open at a time: the old one closes unless it leads to the new item.
    bool bOldIsAncestor = false;
    // With A holding B, moving from A to B finds A on the way up, so A stays open. Moving from A
    // to an unrelated D does not, so A is closed if it was expanded.
    for (STreeNode* p = pNode->pParent; p; p = p->pParent)
        bOldIsAncestor = bOldIsAncestor || p == pOld;
    if (pOld && m_setNodes.count(pOld) && !bOldIsAncestor && IsExpanded(pOld))
        Expand(pOld, TVE_COLLAPSE);
    if (m_setNodes.count(pNode) && !IsExpanded(pNode))
        Expand(pNode, TVE_EXPAND);
}

// The tree selects one item, so the held keys change nothing.
void CTreeView::OnButtonDown(ERowPress ePress, POINT pt, WPARAM /*nKeys*/)
{
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    const TVHITTESTINFO hit = HitTest(pt);
    STreeNode* pNode = FromHandle(hit.hItem);
    UINT nSelecting = TVHT_ONITEMICON | TVHT_ONITEMLABEL;
    if (Style() & TVS_FULLROWSELECT)
        nSelecting |= TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT;
    m_ePress = ePress;
    m_ptDown = pt;
    // Null for presses on the button, the state icon or empty space, so the release still sends a
    // click notice but selects nothing.
    m_pDown = pNode && (hit.flags & nSelecting) ? pNode : nullptr;
    m_bDragStarted = false;
    // Noted before this click can move the caret: a press on an item that is already selected may
    // lead to label editing, while the click that selects it does not.
    m_bDownOnCaretLabel = ePress == ERowPress::Left && pNode && pNode == m_pCaret && (hit.flags & TVHT_ONITEMLABEL);
    CancelPendingEdit();
    SetCapture(m_hWnd);
    if (ePress != ERowPress::Left || !pNode)
        return;
    // Buttons and check boxes act on the press, not the release. State 2 is a ticked box, so
    // 0x2000 >> 12 = 2 clears it, and 0 or 1 ticks it.
    if (hit.flags & TVHT_ONITEMBUTTON)
        Expand(pNode, TVE_TOGGLE);
    else if ((hit.flags & TVHT_ONITEMSTATEICON) && (Style() & TVS_CHECKBOXES))
        SetCheck(pNode, ((pNode->nState & TVIS_STATEIMAGEMASK) >> 12) != 2);
}

// Turns a held press into a drag once the pointer has moved further than the system's drag
// distance on either axis. With a distance of 4, a move of 4 pixels is still a click and 5 starts
// the drag.
void CTreeView::OnMouseMove(POINT pt)
{
    if (m_ePress == ERowPress::None || m_bDragStarted || !m_pDown || !m_setNodes.count(m_pDown))
        return;
    if (std::abs(pt.x - m_ptDown.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - m_ptDown.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    if (Style() & TVS_DISABLEDRAGDROP)
        return;
    const ERowPress ePress = m_ePress;
    m_bDragStarted = true;
    // Cleared before capture is released and the parent told, so that OnButtonUp does not take the
    // button's release for a click. ePress keeps the value for choosing the notice.
    m_ePress = ERowPress::None;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    NotifyTree(ePress == ERowPress::Left ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, nullptr, m_pDown, m_ptDown);
}

void CTreeView::OnButtonUp(ERowPress ePress, POINT pt)
{
    if (m_ePress != ePress)
        return;
    m_ePress = ERowPress::None;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    NMHDR nm{};
    if (ePress == ERowPress::Right) {
        // A right click leaves the selection alone; a nonzero answer from the parent also stops
        // the context menu.
        if (NotifyParent(nm, NM_RCLICK) == 0)
            ViewSendContextMenu(m_hWnd, pt);
        return;
    }
    // The parent hears the click before the selection moves; a nonzero answer keeps it.
    const bool bEdit = m_bDownOnCaretLabel && (Style() & TVS_EDITLABELS);
    m_bDownOnCaretLabel = false;
    if (NotifyParent(nm, NM_CLICK) != 0 || !m_pDown || !m_setNodes.count(m_pDown))
        return;
    SelectByUser(m_pDown, TVC_BYMOUSE);
    if (bEdit && m_pDown == m_pCaret) {
        m_pEditPending = m_pDown;
        SetTimer(m_hWnd, kTreeViewEditTimer, GetDoubleClickTime(), nullptr);
    }
}

void CTreeView::CancelPendingEdit()
{
    if (m_pEditPending)
        KillTimer(m_hWnd, kTreeViewEditTimer);
    m_pEditPending = nullptr;
}

bool CTreeView::OnTimer(UINT_PTR nId)
{
    if (nId != kTreeViewEditTimer)
        return false;
    STreeNode* pNode = m_pEditPending;
    // Kills the timer, which would otherwise repeat, and clears m_pEditPending; hence the copy
    // taken first.
    CancelPendingEdit();
    if (pNode && pNode == m_pCaret && m_setNodes.count(pNode) && GetFocus() == m_hWnd)
        EditLabel(pNode);
    return true;
}

// Opens an edit over the label and returns its window, or null if the item is gone, the edit
// cannot be made or the parent refuses. An edit already open is finished first, keeping its text
// if the parent agrees. Focus changes, scrolling and notices can run parent code, hence the
// repeated m_setNodes checks.
HWND CTreeView::EditLabel(STreeNode* pNode)
{
    FinishLabelEdit(false, false);
    CancelPendingEdit();
    if (!pNode || !m_setNodes.count(pNode))
        return nullptr;
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    EnsureVisible(pNode);
    if (!m_setNodes.count(pNode))
        return nullptr;
    std::u16string strText = NodeText(pNode);
    HWND hEdit = m_labelEdit.Create(m_hWnd, GetFont(), LabelRect(pNode), strText);
    if (!hEdit)
        return nullptr;
    // Set before the notice: if the parent's handler ends the edit, FinishLabelEdit clears this
    // field and the comparison below sees it.
    m_pEditNode = pNode;
    NMTVDISPINFOW nm{};
    nm.item = NoticeItem(pNode);
    nm.item.mask |= TVIF_TEXT;
    nm.item.pszText = strText.data();
    nm.item.cchTextMax = static_cast<int>(strText.size()) + 1;
    // Nonzero means no here, whereas for TVN_ENDLABELEDITW nonzero means that the text is
    // accepted.
    const bool bRefused = NotifyParent(nm.hdr, TVN_BEGINLABELEDITW) != 0;
    if (bRefused || m_pEditNode != pNode || !m_setNodes.count(pNode)) {
        SLabelEditEnd end;
        if (m_labelEdit.Take(end))
            CLabelEditor::Dispose(m_hWnd, end, false);
        m_pEditNode = nullptr;
        return nullptr;
    }
    m_labelEdit.Show();
    return m_labelEdit.Edit();
}

// Returns at once when no edit is open. The new text is stored only if the edit was not cancelled,
// the parent accepts it, the item is still live and its text is not supplied by the parent on
// request. The edit is disposed of even when the item is gone.
void CTreeView::FinishLabelEdit(bool bCancel, bool bEditGoing)
{
    SLabelEditEnd end;
    if (!m_labelEdit.Take(end))
        return;
    STreeNode* pNode = m_pEditNode;
    m_pEditNode = nullptr;
    if (pNode && m_setNodes.count(pNode)) {
        NMTVDISPINFOW nm{};
        nm.item = NoticeItem(pNode);
        nm.item.mask |= TVIF_TEXT;
        nm.item.pszText = bCancel ? nullptr : end.strText.data();
        nm.item.cchTextMax = bCancel ? 0 : static_cast<int>(end.strText.size()) + 1;
        const bool bAccepted = NotifyParent(nm.hdr, TVN_ENDLABELEDITW) != 0;
        if (!bCancel && bAccepted && m_setNodes.count(pNode) && !pNode->bTextCallback) {
            pNode->strText = end.strText;
            // Makes LabelRect measure the new text. It has to precede VisibleChanged, which reads
            // label widths for the scroll bars.
            pNode->nTextWidth = -1;
            VisibleChanged();
        }
    }
    CLabelEditor::Dispose(m_hWnd, end, bEditGoing);
}

void CTreeView::OnDoubleClick(POINT pt)
{
    CancelPendingEdit();
    const TVHITTESTINFO hit = HitTest(pt);
    STreeNode* pNode = FromHandle(hit.hItem);
    if (pNode && (hit.flags & TVHT_ONITEMBUTTON)) {
        Expand(pNode, TVE_TOGGLE);
        return;
    }
    NMHDR nm{};
    if (NotifyParent(nm, NM_DBLCLK) == 0 && pNode && m_setNodes.count(pNode) && (hit.flags & TVHT_ONITEM)) {
        SelectByUser(pNode, TVC_BYMOUSE);
        if (m_setNodes.count(pNode))
            Expand(pNode, TVE_TOGGLE);
    }
}

// Opens the branch from the top down. Children are collected after Expand, so items the parent
// adds while it opens are included, and into a separate list, because later notices may change
// aspChildren during the walk.
void CTreeView::ExpandAll(STreeNode* pNode)
{
    if (!m_setNodes.count(pNode))
        return;
    Expand(pNode, TVE_EXPAND);
    if (!m_setNodes.count(pNode))
        return;
    std::vector<STreeNode*> apChildren;
    for (auto& spChild : pNode->aspChildren)
        apChildren.push_back(spChild.get());
    for (STreeNode* pChild : apChildren)
        ExpandAll(pChild);
}

void CTreeView::OnKeyDown(UINT nKey)
{
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(nKey);
    NotifyParent(nm.hdr, TVN_KEYDOWN);

    const auto& apVisible = Visible();
    if (apVisible.empty())
        return;
    STreeNode* pCaret = m_pCaret;
    const int nRow = pCaret ? VisibleIndex(pCaret) : -1;
    const int nLast = static_cast<int>(apVisible.size()) - 1;
    // One row less than a page, so that a row of the old page stays in view. With 10 rows per page
    // and the caret on row 4, page up asks for 4 - 9 = -5, which rowAt clamps to 0.
    const int nPage = std::max(1, RowsPerPage() - 1);
    auto rowAt = [&](int n) { return apVisible[std::clamp(n, 0, nLast)]; };
    switch (nKey) {
    case VK_DOWN:
        SelectByUser(rowAt(nRow + 1), TVC_BYKEYBOARD);
        return;
    case VK_UP:
        SelectByUser(rowAt(nRow < 0 ? 0 : nRow - 1), TVC_BYKEYBOARD);
        return;
    case VK_HOME:
        SelectByUser(rowAt(0), TVC_BYKEYBOARD);
        return;
    case VK_END:
        SelectByUser(rowAt(nLast), TVC_BYKEYBOARD);
        return;
    case VK_PRIOR:
        SelectByUser(rowAt(nRow - nPage), TVC_BYKEYBOARD);
        return;
    case VK_NEXT:
        SelectByUser(rowAt(std::max(nRow, 0) + nPage), TVC_BYKEYBOARD);
        return;
    default:
        break;
    }
    if (!pCaret)
        return;
    switch (nKey) {
    case VK_LEFT:
        // An open branch is closed first, and only the next press moves to the parent. A top-level
        // item has the hidden root as its parent and stays put.
        if (IsExpanded(pCaret) && HasChildren(pCaret))
            Expand(pCaret, TVE_COLLAPSE);
        else if (!IsRoot(pCaret->pParent))
            SelectByUser(pCaret->pParent, TVC_BYKEYBOARD);
        return;
    case VK_BACK:
        if (!IsRoot(pCaret->pParent))
            SelectByUser(pCaret->pParent, TVC_BYKEYBOARD);
        return;
    case VK_RIGHT:
        if (!HasChildren(pCaret))
            return;
        if (!IsExpanded(pCaret))
            Expand(pCaret, TVE_EXPAND);
        else if (!pCaret->aspChildren.empty())
            SelectByUser(pCaret->aspChildren.front().get(), TVC_BYKEYBOARD);
        return;
    case VK_ADD:
        Expand(pCaret, TVE_EXPAND);
        return;
    case VK_SUBTRACT:
        Expand(pCaret, TVE_COLLAPSE);
        return;
    case VK_MULTIPLY:
        ExpandAll(pCaret);
        return;
    case VK_SPACE:
        if (Style() & TVS_CHECKBOXES)
            SetCheck(pCaret, ((pCaret->nState & TVIS_STATEIMAGEMASK) >> 12) != 2);
        return;
    case VK_RETURN: {
        NMHDR nmReturn{};
        NotifyParent(nmReturn, NM_RETURN);
        return;
    }
    default:
        return;
    }
}

void CTreeView::OnWheel(int nDelta)
{
    ScrollTo(m_nTop - 3 * nDelta / WHEEL_DELTA, m_nScrollX);
}

void CTreeView::OnChar(WCHAR ch)
{
    // Control characters, and the signs that the keypad's expand keys also type.
    if (ch <= u' ' || ch == u'+' || ch == u'-' || ch == u'*')
        return;
    const DWORD nNow = GetTickCount();
    if (nNow - m_nTypeAheadTime > kTreeViewTypeAheadMs)
        m_strTypeAhead.clear();
    m_nTypeAheadTime = nNow;
    // Typing the same letter twice keeps a one-letter search, so each press walks to the next
    // match instead of looking for "aa".
    const bool bRepeat = m_strTypeAhead.size() == 1 && m_strTypeAhead[0] == ch;
    if (!bRepeat)
        m_strTypeAhead.push_back(ch);
    const auto apVisible = Visible();
    const int nCount = static_cast<int>(apVisible.size());
    if (nCount == 0)
        return;
    const int nCaret = m_pCaret ? VisibleIndex(m_pCaret) : -1;
    // A longer text may still match the current item; one letter moves on to the next.
    const int nStart = m_strTypeAhead.size() > 1 ? std::max(nCaret, 0) : nCaret + 1;
    for (int n = 0; n < nCount; ++n) {
        // The modulus wraps the search round the end. With 10 rows, the caret on row 3 and one
        // letter typed, it starts at 4 and tries row 3 last: (4 + 9) % 10 = 3.
        STreeNode* pNode = apVisible[(nStart + n) % nCount];
        const std::u16string strText = NodeText(pNode);
        if (strText.size() >= m_strTypeAhead.size() &&
            EqualsNoCaseUnits(std::u16string_view(strText).substr(0, m_strTypeAhead.size()), m_strTypeAhead)) {
            SelectByUser(pNode, TVC_BYKEYBOARD);
            return;
        }
    }
}
