#pragma once
// CActionWindowPageCart: the action-window page "Shopping Cart": the cart of an online store
// as a list (one column per cart field and, when the remove column has a width, a last column
// whose click removes the row's item), the cart's total and a buy button. Removing, following
// a cell's link and buying go to the store through the cart; the page shows the new contents
// when the store sends 34062 with its number. After "Buy" the button stays hidden until then.
// Thread: the UI thread.

#include "ui/framework/lists/ListCtrl.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/actionwindow/CartStores.h"

inline constexpr char16_t kCartPageName[] = u"Shopping Cart";
inline constexpr int kCartRemoveColumnWidth = 20;
inline constexpr int kCartEmptyHeight = 50;
inline constexpr int kCartMinimumHeight = 120;
// What the remove column's cells show (the skin has no remove button image).
inline constexpr char16_t kCartRemoveMark[] = u"\u00D7";

// The widths of the columns for a width: the remove column (when its width is above 0) last,
// the field columns sharing the rest equally, never below 0.
std::vector<int> CartColumnWidths(int nFieldColumns, int nRemoveWidth, int nWidth);

class CCartListCtrl : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "CCartListCtrl"; }
    bool CreateList(const VXWndRef& refParent);
    // Fills the list from the cart (its columns and rows).
    void Fill(CShoppingCart* pCart);
    void SizeColumns(int nWidth);
    // The cart shown, while its store is listed.
    CShoppingCart* GetCart() const;
    int GetRemoveColumnWidth() const { return m_nRemoveWidth; }
    void SetRemoveColumnWidth(int nWidth) { m_nRemoveWidth = nWidth; }
    // The cell's tooltip (empty without a cart).
    CWString GetCellTooltip(int nRow, int nColumn) const;
    // A click on a cell: the remove column removes the row's item, another cell opens its link.
    void ClickCell(int nRow, int nColumn);
    int GetIdealHeight();
    // The hover tooltip of a cell: the cart's.
    int GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int nFlags) override;

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsRemoveColumn(int nColumn);

    CShoppingCart* m_pCart = nullptr;
    int m_nRemoveWidth = kCartRemoveColumnWidth;
};

class CActionWindowPageCart : public CActionWindowPageBase {
public:
    explicit CActionWindowPageCart(CActionWindowPane& pane);
    ~CActionWindowPageCart() override;

    const char* GetTypeName() const override { return "CActionWindowPageCart"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;

    CCartStore* GetStore() const { return m_pStore; }
    CCartListCtrl* GetList() const { return m_spList.get(); }
    CSkinButtonItem* GetBuyButton() const { return m_pBuy; }
    CSkinTextItem* GetTotalItem() const { return m_pTotal; }
    // The buy button: its tooltip and its click.
    CWString GetBuyTooltip() const;
    void PressBuy();

    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

private:
    CShoppingCart* Cart() const;
    void Fill();

    bool m_bCreated = false;
    bool m_bLayoutDirty = true;
    VXWndPtr<CCartListCtrl> m_spList;
    CSkinButtonItem* m_pBuy = nullptr;
    CSkinTextItem* m_pTotal = nullptr;
    CCartStore* m_pStore = nullptr;
    CWString m_strTitle;
};
