/*
 * Keeps the list of cart stores and implements the cart held in memory. A store's number is its
 * address, but an incoming number is only compared with those of the listed stores, not turned
 * back into a pointer. The list does not own its entries, so a store must leave it before it is
 * destroyed. CListedCart changes its own state first and then posts the change under its number.
 */
#include "ui/main/actionwindow/CartStores.h"

#include <algorithm>

#include "system/commands/HVCommand.h"

namespace {

std::vector<CCartStore*>& Stores()
{
    static std::vector<CCartStore*> s_apStores;
    return s_apStores;
}

} // namespace

void SetCartStores(std::vector<CCartStore*> apStores)
{
    Stores() = std::move(apStores);
}

const std::vector<CCartStore*>& GetCartStores()
{
    return Stores();
}

CCartStore* FindCartStore(intptr_t nStore)
{
    if (nStore == 0)
        return nullptr;
    for (CCartStore* pStore : Stores())
        if (CartStoreNumber(pStore) == nStore)
            return pStore;
    return nullptr;
}

bool IsListedCartStore(const CCartStore* pStore)
{
    return pStore && std::find(Stores().begin(), Stores().end(), pStore) != Stores().end();
}

bool IsListedCart(const CShoppingCart* pCart)
{
    // Asks the listed stores for their carts and only compares addresses, so pCart may point to a
    // cart that is already gone. Entries must not be null.
    return pCart && std::any_of(Stores().begin(), Stores().end(),
                                [pCart](CCartStore* pStore) { return pStore->GetCart() == pCart; });
}

intptr_t CartStoreNumber(const CCartStore* pStore)
{
    // A CListedCart is converted to its CCartStore base on the way in, so this number equals that
    // of the listed pointer.
    return reinterpret_cast<intptr_t>(pStore);
}

void NotifyCartChanged(const CCartStore* pStore)
{
    PostHVCommandArgs(kNotifyCartChanged, CartStoreNumber(pStore));
}

CWString CListedCart::GetTotalText() const
{
    CWString strTotal;
    strTotal.Format(u"%d items", GetRowCount());
    return strTotal;
}

CWString CListedCart::GetCell(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nColumn < 0)
        return CWString();
    const SRow& row = aRows[static_cast<size_t>(nRow)];
    // A row may hold fewer cells than nColumns; the missing ones read as empty.
    return static_cast<size_t>(nColumn) < row.astrCells.size() ? row.astrCells[static_cast<size_t>(nColumn)]
                                                               : CWString();
}

CWString CListedCart::GetTooltip(int nKind, int nIndex) const
{
    // Items are shown counting from 1: nIndex 0 gives "Item 1".
    CWString strTip;
    if (nKind == kCartTooltipBuy)
        strTip = u"Buy everything in the cart";
    else
        strTip.Format(nKind == kCartTooltipRemove ? u"Remove item %d" : u"Item %d", nIndex + 1);
    return strTip;
}

CWString CListedCart::GetLink(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= GetRowCount() || nColumn < 0)
        return CWString();
    const SRow& row = aRows[static_cast<size_t>(nRow)];
    return static_cast<size_t>(nColumn) < row.astrLinks.size() ? row.astrLinks[static_cast<size_t>(nColumn)]
                                                               : CWString();
}

void CListedCart::Purchase()
{
    ++nPurchases;
    if (bNotify)
        NotifyCartChanged(this);
}

void CListedCart::RemoveItem(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return;
    // Records the row as numbered at this moment: removing row 0 twice leaves 0, 0 in anRemoved.
    anRemoved.push_back(nRow);
    aRows.erase(aRows.begin() + nRow);
    if (bNotify)
        NotifyCartChanged(this);
}

void CListedCart::OpenLink(int nRow, int nColumn)
{
    astrOpened.push_back(GetLink(nRow, nColumn));
}
