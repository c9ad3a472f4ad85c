// The list view's label editing: the item's label under an edit, the parent asked before and
// told after.

#include "platform/controls/ListViewControl.h"
#include "platform/window/Window.h"

// Carries a label edit from its creation to the stored text. EditLabel ends any earlier edit,
// creates the editor over the label and records the item in m_nEditItem before it asks the parent,
// so the editor is shown only after consent. FinishLabelEdit and DropLabelEdit both claim the
// editor through Take, and whichever comes second finds nothing to end. Only FinishLabelEdit
// reports the end to the parent.
HWND CListView::EditLabel(int nItem)
{
    FinishLabelEdit(false, false);
    CancelPendingEdit();
    if (!IsValid(nItem))
        return nullptr;
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    EnsureVisible(nItem, false);
    // The focus change and the scrolling can run other handlers that delete items, so the index is
    // checked again.
    if (!IsValid(nItem))
        return nullptr;
    std::u16string strText = ItemText(nItem, 0);
    HWND hEdit = m_labelEdit.Create(m_hWnd, GetFont(), ItemPart(nItem, LVIR_LABEL), strText);
    if (!hEdit)
        return nullptr;
    m_nEditItem = nItem;
    NMLVDISPINFOW nm{};
    nm.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    nm.item.iItem = nItem;
    nm.item.state = ItemState(nItem, ~0U);
    nm.item.stateMask = ~0U;
    nm.item.lParam = IsOwnerData() ? 0 : m_aRows[static_cast<size_t>(nItem)].lParam;
    nm.item.pszText = strText.data();
    nm.item.cchTextMax = static_cast<int>(strText.size()) + 1;
    const bool bRefused = NotifyParent(nm.hdr, LVN_BEGINLABELEDITW) != 0;
    // A nonzero answer refuses the edit. The handler may also have ended the edit or deleted the
    // item.
    if (bRefused || m_nEditItem != nItem || !IsValid(nItem)) {
        DropLabelEdit();
        return nullptr;
    }
    m_labelEdit.Show();
    return m_labelEdit.Edit();
}

void CListView::FinishLabelEdit(bool bCancel, bool bEditGoing)
{
    SLabelEditEnd end;
    if (!m_labelEdit.Take(end))
        return;
    const int nItem = m_nEditItem;
    // Cleared before the parent is told, so a handler that calls back in finds no item under edit.
    m_nEditItem = -1;
    if (IsValid(nItem)) {
        NMLVDISPINFOW nm{};
        nm.item.mask = LVIF_TEXT | LVIF_PARAM;
        nm.item.iItem = nItem;
        nm.item.lParam = IsOwnerData() ? 0 : m_aRows[static_cast<size_t>(nItem)].lParam;
        // Null text marks a cancelled edit; an emptied label arrives as an empty string instead.
        nm.item.pszText = bCancel ? nullptr : end.strText.data();
        nm.item.cchTextMax = bCancel ? 0 : static_cast<int>(end.strText.size()) + 1;
        const bool bAccepted = NotifyParent(nm.hdr, LVN_ENDLABELEDITW) != 0;
        // Owner data and callback texts belong to the parent, which stores them itself.
        if (!bCancel && bAccepted && IsValid(nItem) && !IsOwnerData()) {
            SListViewRow& row = m_aRows[static_cast<size_t>(nItem)];
            if (row.abTextCallback.empty() || !row.abTextCallback[0]) {
                if (row.astrTexts.empty())
                    row.astrTexts.resize(1);
                row.astrTexts[0] = end.strText;
                InvalidateItem(nItem);
            }
        }
    }
    CLabelEditor::Dispose(m_hWnd, end, bEditGoing);
}

void CListView::DropLabelEdit()
{
    CancelPendingEdit();
    m_nEditItem = -1;
    SLabelEditEnd end;
    if (m_labelEdit.Take(end))
        CLabelEditor::Dispose(m_hWnd, end, false);
}
