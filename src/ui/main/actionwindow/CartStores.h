#pragma once
// The online stores' shopping carts as the cart page sees them. CShoppingCart is one store's
// cart: texts of its contents, its cells and links, and the three cart actions, each of which
// asks the store to act; the store then sends 34062 (the cart of a store changed) with its
// number. The stores themselves come later: they register here (SetCartStores), and the page
// takes the first listed store and accepts a 34062 only for a store that is listed, so a stray
// number never becomes a store.
// CListedCart is a cart held in memory, the stand-in for a real store's cart (tests and the
// program's test hook HALVORA_SCRIPTED_CART).
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"

inline constexpr int kNotifyCartChanged = 34062;
inline constexpr int kCartTooltipCell = 0;
inline constexpr int kCartTooltipRemove = 1;
inline constexpr int kCartTooltipBuy = 2;

class CShoppingCart {
public:
    virtual ~CShoppingCart() = default;
    virtual CWString GetTitle() const = 0;
    virtual CWString GetPurchaseText() const = 0;
    virtual CWString GetTotalText() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual CWString GetCell(int nRow, int nColumn) const = 0;
    virtual CWString GetTooltip(int nKind, int nIndex) const = 0;
    // Empty: the cell has no link.
    virtual CWString GetLink(int nRow, int nColumn) const = 0;
    virtual void Purchase() = 0;
    virtual void RemoveItem(int nRow) = 0;
    virtual void OpenLink(int nRow, int nColumn) = 0;
};

class CCartStore {
public:
    virtual ~CCartStore() = default;
    // Null when the store keeps no cart.
    virtual CShoppingCart* GetCart() = 0;
};

// The stores, in order (the stores' manager lists them; empty until one does).
void SetCartStores(std::vector<CCartStore*> apStores);
const std::vector<CCartStore*>& GetCartStores();
// The listed store with that number, else null.
CCartStore* FindCartStore(intptr_t nStore);
// The store is still listed.
bool IsListedCartStore(const CCartStore* pStore);
// The cart is a listed store's (a cart whose store went away is never used).
bool IsListedCart(const CShoppingCart* pCart);
// The number a store sends with 34062.
intptr_t CartStoreNumber(const CCartStore* pStore);
// Tells the program that the store's cart changed (posts 34062 with the store's number).
void NotifyCartChanged(const CCartStore* pStore);

// A store with a cart kept in memory. Its actions change the rows at once, record what was
// asked and notify the change.
class CListedCart : public CCartStore, public CShoppingCart {
public:
    struct SRow {
        std::vector<CWString> astrCells;
        std::vector<CWString> astrLinks;
    };
    CWString strTitle = u"Cart";
    CWString strPurchase = u"Buy";
    int nColumns = 0;
    std::vector<SRow> aRows;
    bool bHasCart = true;
    bool bNotify = true;
    int nPurchases = 0;
    std::vector<int> anRemoved;
    std::vector<CWString> astrOpened;

    CShoppingCart* GetCart() override { return bHasCart ? this : nullptr; }
    CWString GetTitle() const override { return strTitle; }
    CWString GetPurchaseText() const override { return strPurchase; }
    CWString GetTotalText() const override;
    int GetRowCount() const override { return static_cast<int>(aRows.size()); }
    int GetColumnCount() const override { return nColumns; }
    CWString GetCell(int nRow, int nColumn) const override;
    CWString GetTooltip(int nKind, int nIndex) const override;
    CWString GetLink(int nRow, int nColumn) const override;
    void Purchase() override;
    void RemoveItem(int nRow) override;
    void OpenLink(int nRow, int nColumn) override;
};
