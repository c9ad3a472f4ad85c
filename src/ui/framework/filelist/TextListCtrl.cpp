/*
 * Builds plain text rows on top of the list control and changes them in place. Text given to
 * AddRow is cut into columns and handed to InsertRow, which makes the item and fills it column by
 * column. Layout is recalculated only on request, so several rows can be added before one
 * relayout.
 */
#include "ui/framework/filelist/TextListCtrl.h"

namespace {

// Splits "(n:text)" tokens from the front until one reads empty.
void TextListReadTokens(CWString strText, CWStringArray& aColumns)
{
    // strText is a by-value copy, so removing tokens shortens this copy and leaves AddRow's text
    // whole.
    for (;;) {
        const CWString strToken = strText.ReadCountedToken(ETokenRead::Remove);
        if (strToken.IsEmpty())
            return;
        aColumns.Add(strToken);
    }
}

} // namespace

VXViewItem* VXTextListCtrl::AddRow(const CWString& strText, VXItemData nData, const CWString& strSeparator,
                                   ETextListRelayout eRelayout, int nPosition)
{
    CWStringArray aColumns;
    // Counted tokens win over the separator: "(3:abc)(2:de)" gives "abc" and "de" even when a
    // separator is passed.
    if (strText.StartsWithCountedToken())
        TextListReadTokens(strText, aColumns);
    else if (strSeparator.IsEmpty())
        aColumns.Add(strText);
    else
        aColumns.Split(strText.View(), strSeparator.View(), false, ESplitEmpty::NoItemForEmptyText);
    return InsertRow(nData, aColumns, eRelayout, nPosition);
}

VXViewItem* VXTextListCtrl::InsertRow(VXItemData nData, const CWStringArray& aColumns, ETextListRelayout eRelayout,
                                      int nPosition)
{
    // The item starts with empty text, so a row with no columns is still inserted, as a blank one.
    VXViewItem* pItem = InsertTextItem(nPosition == -1 ? GetItemCount() : nPosition, CWString());
    if (!pItem)
        return nullptr;
    pItem->m_nData = nData;
    for (int i = 0; i < aColumns.GetCount(); ++i)
        SetItemText(pItem, i, aColumns.GetAt(i));
    if (eRelayout == ETextListRelayout::Yes)
        Relayout();
    return pItem;
}

void VXTextListCtrl::Relayout()
{
    VXItemViewUpdate update(*this);
    MarkDirty(kDirtyLayout);
}

void VXTextListCtrl::Refresh(bool bScrollToTop)
{
    if (bScrollToTop)
        SetScrollPosition(0, 0);
    Relayout();
}

int VXTextListCtrl::SetRowText(int nIndex, const CWString& strText)
{
    VXViewItem* pItem = nIndex >= 0 ? GetItemByIndex(nIndex) : nullptr;
    if (!pItem)
        return 0;
    // Column indexes count from 0, so 1 is the second column.
    SetItemText(pItem, 1, strText);
    InvalidateItem(pItem);
    return 1;
}

int VXTextListCtrl::OnItemActivate(VXViewItem* pItem, VXPoint pt)
{
    if (pItem && GetShowChecks()) {
        VXItemViewUpdate update(*this);
        // Check bits of 1 become 0 and any other value becomes 1. The activation still goes on to
        // the base class afterwards.
        SetCheck(pItem, pItem->GetCheckBits() == 1 ? 0 : 1);
        Invalidate();
    }
    return VXViewListCtrl::OnItemActivate(pItem, pt);
}
