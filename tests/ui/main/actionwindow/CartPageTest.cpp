// The shopping cart page: the column widths (remove column last, never negative), the store it
// shows (the first listed until another listed store sends 34062; stray numbers ignored), the
// remove column and its absence, links, the buy button hidden after a purchase until the next
// notice, and the empty cart.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowPageCart.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

// Tests the cart page from its column arithmetic up to real mouse clicks in its window. MakeCart
// builds stores whose cell texts name their own row and column, SetCartStores lists them by
// address, and ShowCart opens the page in an action window and fills it. From then on the page
// follows the store through change notices, which the tests send themselves with Notify, so they
// can look at the page both before and after one. Stores are locals of each test, and the fixture
// empties the list when the test ends.
struct SWidthCase {
    int nFields;
    int nRemove;
    int nWidth;
    std::vector<int> anWidths;
};

TEST(CartColumnWidthsTest, TheRemoveColumnComesLastAndSharesAreNeverNegative)
{
    // The remove width is taken off first and the rest is shared in whole pixels: (200 - 20) / 2
    // gives 90 each. At width 10 nothing is left, so the shares are 0 while the remove column
    // keeps its 20. A remove width of -5 counts as no remove column, and 101 / 2 drops the odd
    // pixel to give 50.
    const SWidthCase aCases[] = {
        {2, 20, 200, {90, 90, 20}}, {0, 20, 200, {20}},     {2, 0, 200, {100, 100}},
        {3, 20, 10, {0, 0, 0, 20}}, {2, -5, 101, {50, 50}}, {3, 20, 0, {0, 0, 0, 20}},
    };
    for (const SWidthCase& c : aCases)
        EXPECT_EQ(c.anWidths, CartColumnWidths(c.nFields, c.nRemove, c.nWidth))
            << c.nFields << " fields, remove " << c.nRemove << ", width " << c.nWidth;
}

CListedCart MakeCart(const char16_t* pszTitle, int nRows, int nColumns)
{
    CListedCart cart;
    cart.strTitle = pszTitle;
    cart.nColumns = nColumns;
    // Keeps the store quiet after a removal or purchase, so the page changes only when a test
    // calls Notify or Update.
    cart.bNotify = false;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        CListedCart::SRow row;
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            CWString strCell;
            strCell.Format(u"r%dc%d", nRow, nColumn);
            row.astrCells.push_back(strCell);
            // Only the first column carries a link, which gives the click test one cell that opens
            // something and one that does not.
            row.astrLinks.push_back(nColumn == 0 ? u"store:" + strCell : CWString());
        }
        cart.aRows.push_back(row);
    }
    return cart;
}

class CartPageTest : public action_test::CActionWindowTest {
protected:
    void TearDown() override
    {
        // The list holds addresses of carts that lived in the test body and are gone by now, so it
        // is emptied before the windows are torn down.
        SetCartStores({});
        for (const char16_t* pszName :
             {kCartPageName, u"Stats", u"Format", u"Playback Display", u"Synchronize Library", u"Progress"})
            SetActionWindowPageMaker(pszName, nullptr);
        action_test::CActionWindowTest::TearDown();
    }

    CActionWindowPageCart* ShowCart()
    {
        // The makers must be in place before ShowPage, which otherwise has no cart page to create
        // for the name.
        InstallActionWindowInfoPages();
        CActionWindows& actions = MakeActions();
        CActionWindowPane* pPane = actions.ShowPage(kCartPageName, CWString(), false, true, nullptr, true);
        if (!pPane)
            return nullptr;
        // The cast gives null when the pane holds some other page, so callers assert the result
        // before using it.
        auto* pPage = dynamic_cast<CActionWindowPageCart*>(pPane->GetPageWindow());
        if (pPage)
            pPage->Update(0);
        Pump();
        return pPage;
    }

    static LRESULT Notify(CActionWindowPageCart& page, intptr_t nStore)
    {
        // The message is sent, not posted, so the page has already handled the notice when this
        // returns and no Pump is needed.
        return ::SendMessageW(page.GetHwnd(), WM_HVCOMMAND, kNotifyCartChanged, nStore);
    }
};

TEST_F(CartPageTest, TheFirstStoreIsShownUntilAnotherListedStoreNotifies)
{
    // The two carts differ in shape, so the counts alone tell which is shown: the first gives 2
    // rows and 3 columns with the remove column, the second 3 rows and 2 columns.
    CListedCart first = MakeCart(u"First Cart", 2, 2);
    CListedCart second = MakeCart(u"Second Cart", 3, 1);
    SetCartStores({&first, &second});
    CActionWindowPageCart* pPage = ShowCart();
    ASSERT_NE(nullptr, pPage);
    ASSERT_EQ(&first, pPage->GetStore());
    EXPECT_EQ(3, pPage->GetList()->GetColumnCount()) << "two fields and the remove column";
    EXPECT_EQ(2, pPage->GetList()->GetItemCount());
    EXPECT_EQ(u"r1c1", pPage->GetList()->GetRowText(pPage->GetList()->GetItemByIndex(1), 1));
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"First Cart", strTitle);
    EXPECT_LE(kCartMinimumHeight, pPage->GetPreferredHeight());

    CListedCart stranger = MakeCart(u"Stranger", 1, 1);
    EXPECT_EQ(1, Notify(*pPage, 0));
    EXPECT_EQ(1, Notify(*pPage, CartStoreNumber(&stranger))) << "acknowledged";
    EXPECT_EQ(&first, pPage->GetStore()) << "neither 0 nor an unlisted number changes the store";

    EXPECT_EQ(1, Notify(*pPage, CartStoreNumber(&second)));
    EXPECT_EQ(&second, pPage->GetStore());
    EXPECT_EQ(3, pPage->GetList()->GetItemCount());
    EXPECT_EQ(2, pPage->GetList()->GetColumnCount());
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Second Cart", strTitle);
    // The title is read from the store on each GetTitle call, so these changes show without a
    // notice in between.
    second.bHasCart = false;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Second Cart", strTitle) << "a title once taken stays while there is no cart";
    second.bHasCart = true;
    second.strTitle.Empty();
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Shopping Cart", strTitle) << "a cart without a title gives the page's own";
}

TEST_F(CartPageTest, ItemsWithoutFieldsGetOnlyTheRemoveColumnWhichRemoves)
{
    CListedCart cart = MakeCart(u"Cart", 2, 0);
    SetCartStores({&cart});
    CActionWindowPageCart* pPage = ShowCart();
    ASSERT_NE(nullptr, pPage);
    CCartListCtrl& list = *pPage->GetList();
    ASSERT_EQ(1, list.GetColumnCount());
    ASSERT_EQ(2, list.GetItemCount());
    // Rows are counted from 0 in the calls but from 1 in the text, so row 1 reads as item 2.
    EXPECT_EQ(u"Remove item 2", list.GetCellTooltip(1, 0));
    CWString strTip;
    ASSERT_EQ(1, list.GetItemToolTipText(list.GetItemByIndex(1), 0, strTip, 0));
    EXPECT_EQ(u"Remove item 2", strTip) << "the list's hover tooltip";
    EXPECT_EQ(kCartRemoveMark, list.GetRowText(list.GetItemByIndex(1), 0));
    // A real click on the second row's remove cell.
    VXRect rc;
    ASSERT_TRUE(list.GetItemRectAt(1, rc, LVIR_BOUNDS));
    ::SendMessageW(list.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
    ::SendMessageW(list.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 2, rc.top + 2));
    // The store is told the row's index from 0, not the number shown in the tooltip.
    EXPECT_EQ(std::vector<int>{1}, cart.anRemoved);
    EXPECT_EQ(2, list.GetItemCount()) << "the page changes only on the store's notice";
    Notify(*pPage, CartStoreNumber(&cart));
    EXPECT_EQ(1, list.GetItemCount());
}

TEST_F(CartPageTest, WithoutRemoveWidthClicksOnlyFollowLinks)
{
    CListedCart cart = MakeCart(u"Cart", 2, 2);
    SetCartStores({&cart});
    CActionWindowPageCart* pPage = ShowCart();
    ASSERT_NE(nullptr, pPage);
    CCartListCtrl& list = *pPage->GetList();
    list.SetRemoveColumnWidth(0);
    // The new width takes effect when the list is filled again, which this notice brings about.
    Notify(*pPage, CartStoreNumber(&cart));
    ASSERT_EQ(2, list.GetColumnCount()) << "no remove column";
    // With a remove column, the last column would delete the row; here column 1 is an ordinary
    // field, and its link is blank.
    list.ClickCell(1, 1);
    EXPECT_TRUE(cart.anRemoved.empty()) << "the last column is a field column";
    EXPECT_TRUE(cart.astrOpened.empty()) << "a cell without a link does nothing";
    list.ClickCell(1, 0);
    EXPECT_EQ(std::vector<CWString>{u"store:r1c0"}, cart.astrOpened);
    EXPECT_EQ(u"Item 2", list.GetCellTooltip(1, 1));
    // A narrow page: the shares are 0 (CartColumnWidths), which the list shows at its narrowest.
    list.SizeColumns(1);
    EXPECT_EQ(kVXColumnMinWidth, list.GetColumnWidth(0));
    EXPECT_EQ(kVXColumnMinWidth, list.GetColumnWidth(1));
}

TEST_F(CartPageTest, BuyHidesTheButtonUntilTheStoreNotifies)
{
    CListedCart cart = MakeCart(u"Cart", 1, 1);
    cart.strPurchase = u"Buy 1 song";
    SetCartStores({&cart});
    CActionWindowPageCart* pPage = ShowCart();
    ASSERT_NE(nullptr, pPage);
    CSkinButtonItem* pBuy = pPage->GetBuyButton();
    ASSERT_NE(nullptr, pBuy);
    const auto IsShown = [pBuy] { return pBuy->GetInt(u"Visible", 1) != 0; };
    const auto IsEnabled = [pBuy] { return pBuy->GetInt(u"Enabled", 1) != 0; };
    ASSERT_TRUE(IsShown());
    EXPECT_EQ(u"Buy 1 song", pBuy->GetString(u"Text"));
    EXPECT_EQ(u"1 items", pPage->GetTotalItem()->GetString(u"Text"));
    CCartListCtrl& list = *pPage->GetList();
    EXPECT_EQ(u"r0c0", list.GetRowText(list.GetItemByIndex(0), 0));
    EXPECT_EQ(kCartRemoveMark, list.GetRowText(list.GetItemByIndex(0), 1)) << "beside the fields: the remove mark";
    // The rectangle is taken while the button is visible, so the later clicks land on the same
    // point even after it is hidden.
    const VXRect rcBuy = pBuy->GetRect();
    ASSERT_FALSE(rcBuy.IsRectEmpty()) << "the button has its strip at the bottom";
    const VXPoint ptBuy((rcBuy.left + rcBuy.right) / 2, (rcBuy.top + rcBuy.bottom) / 2);
    EXPECT_EQ(u"Buy everything in the cart", pPage->GetToolTipText(ptBuy)) << "the hover tooltip is the cart's";
    const auto ClickBuy = [&] {
        ::SendMessageW(pPage->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptBuy.x, ptBuy.y));
        ::SendMessageW(pPage->GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(ptBuy.x, ptBuy.y));
    };
    ClickBuy();
    EXPECT_EQ(1, cart.nPurchases);
    EXPECT_FALSE(IsShown());
    EXPECT_FALSE(IsEnabled());
    ClickBuy();
    EXPECT_EQ(1, cart.nPurchases) << "a hidden button buys nothing";
    // A plain fill is enough to bring the button back; it does not have to come from a store's
    // notice.
    pPage->Update(0);
    EXPECT_TRUE(IsShown()) << "the next fill shows it again";
    ClickBuy();
    EXPECT_EQ(2, cart.nPurchases);
    Notify(*pPage, CartStoreNumber(&cart));
    EXPECT_TRUE(IsShown());
    EXPECT_TRUE(IsEnabled());

    // A store that goes away is never used again.
    SetCartStores({});
    // The list lets go of the cart as soon as the store is unlisted, before any Update, so a click
    // on the remove cell in between reaches no store.
    EXPECT_EQ(nullptr, pPage->GetList()->GetCart());
    pPage->GetList()->ClickCell(0, 1);
    EXPECT_TRUE(cart.anRemoved.empty());
    EXPECT_EQ(kCartEmptyHeight, pPage->GetPreferredHeight());
    pPage->Update(0);
    EXPECT_EQ(nullptr, pPage->GetStore());
}

TEST_F(CartPageTest, AnEmptyOrMissingCartSaysSoAtFiftyPixels)
{
    CActionWindowPageCart* pPage = ShowCart();
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(nullptr, pPage->GetStore());
    EXPECT_EQ(kCartEmptyHeight, pPage->GetPreferredHeight());
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Shopping Cart", strTitle);
    EXPECT_EQ(u"Purchase these items", pPage->GetBuyTooltip());

    CListedCart cart = MakeCart(u"Cart", 0, 2);
    SetCartStores({&cart});
    // The page was opened with no store listed, and this fill makes it pick up the one listed
    // since.
    pPage->Update(0);
    // The list's size is changed by the layout, so it has to run before the window rectangle is
    // read below.
    pPage->RecalcLayout(true);
    Pump();
    EXPECT_EQ(&cart, pPage->GetStore());
    // A listed store with no rows gets the same height as no store at all, even though it has two
    // field columns.
    EXPECT_EQ(kCartEmptyHeight, pPage->GetPreferredHeight());
    // The default passed here is 1, so a 0 means the page has really hidden the button.
    EXPECT_EQ(0, pPage->GetBuyButton()->GetInt(u"Visible", 1));
    EXPECT_EQ(u"Cart is empty.", pPage->GetTotalItem()->GetString(u"Text"));
    RECT rcList{};
    ::GetWindowRect(pPage->GetList()->GetHwnd(), &rcList);
    // The list window still exists but is laid out with no width, leaving the text as the page's
    // content.
    EXPECT_EQ(0, rcList.right - rcList.left);
}

} // namespace
