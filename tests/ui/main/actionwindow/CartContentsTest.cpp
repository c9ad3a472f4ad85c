// The shopping cart read from its provider's XML: versions, missing fields, links and the
// provider's commands.

#include "ui/main/actionwindow/CartContents.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/HalvoraTest.h"

namespace {

// Checks how a cart is filled from the XML its provider returns and how the cart's actions go back
// to that provider. The recording provider plays the store: Refresh and DeleteItem ask it for text
// that replaces the cart's contents, while OpenLinkAt hands it a link to open. Calls are kept in
// order, so the first test can compare the whole exchange at its end. The second test uses no
// provider and passes foreign or damaged XML straight to Load.
class CRecordingProvider final : public ICartProvider {
public:
    int CartCommand(int nCode, CWString& strText, intptr_t nArgument, int /*nReserved*/) override
    {
        aCalls.emplace_back(nCode, nArgument);
        // The text argument runs both ways: it brings the address in for an open-link command and
        // takes the answer out for the other commands.
        if (nCode == kCartCommandOpenLink)
            strOpened = strText;
        else
            strText = strAnswer;
        // A distinctive result, so the tests can tell that Refresh and DeleteItem pass the
        // provider's own value back.
        return 7;
    }
    CWString strAnswer;
    CWString strOpened;
    std::vector<std::pair<int, intptr_t>> aCalls;
};

const char16_t kCart[] = uR"(<?xml version="1.0"?>
<CartContents version="1.0">
  <CartTitle>My Cart</CartTitle>
  <Item Type="Album">
    <Field Name="Name">Harbour</Field><Field Name="Artist">Tessel</Field><Field Name="Price">9.99</Field>
    <Field Name="AlbumInfoURL">https://store.test/album</Field><Field Name="Other">x</Field>
  </Item>
  <Item Type="Track"><Field Name="Name">One</Field><Field Name="Name">Two</Field></Item>
  <TotalPrice>9.99</TotalPrice>
  <CartPurchaseText>Buy now</CartPurchaseText>
</CartContents>)";

using CartContentsTest = CHalvoraTest;

TEST_F(CartContentsTest, ItemsFieldsAndTooltipsOfTheCart)
{
    CRecordingProvider provider;
    provider.strAnswer = kCart;
    CCartContents cart(&provider);
    EXPECT_EQ(7, cart.Refresh());
    ASSERT_EQ(2, cart.GetRowCount());
    EXPECT_EQ(3, cart.GetColumnCount());
    EXPECT_EQ(u"My Cart", cart.GetTitle());
    EXPECT_EQ(u"Buy now", cart.GetPurchaseText());
    EXPECT_EQ(u"9.99", cart.GetTotalText());
    EXPECT_EQ(u"Harbour", cart.GetCellText(0, 0));
    EXPECT_EQ(u"9.99", cart.GetCellText(0, 2));
    EXPECT_EQ(u"https://store.test/album", cart.GetLink(0, 0));
    // GetTooltipAt takes the column first and then the row, the reverse of GetCellText; row -1
    // means the header buttons.
    EXPECT_EQ(u"Type: Album\r\nTitle: Harbour\r\nArtist: Tessel\r\nPrice: 9.99", cart.GetTooltipAt(0, 0));
    // A name given twice keeps the last; a missing price is empty.
    EXPECT_EQ(u"Two", cart.GetCellText(1, 0));
    EXPECT_EQ(u"Type: Track\r\nTitle: Two\r\nArtist: \r\nPrice: ", cart.GetTooltipAt(0, 1));
    EXPECT_EQ(u"Purchase these items", cart.GetTooltipAt(2, -1));
    EXPECT_EQ(u"Delete this item", cart.GetTooltipAt(1, -1));

    // A link is sent; a cell without one sends nothing.
    EXPECT_EQ(0, cart.OpenLinkAt(0, 0));
    EXPECT_EQ(0, cart.OpenLinkAt(1, 1));
    EXPECT_EQ(u"https://store.test/album", provider.strOpened);
    provider.strAnswer = CWString();
    // The cart is reloaded from the provider's answer instead of dropping one row itself: the
    // answer is now blank, so both rows go although only row 1 was deleted.
    EXPECT_EQ(7, cart.DeleteItem(1));
    EXPECT_EQ(0, cart.GetRowCount());
    // Code 2 is the refresh, 4 the opened link and 3 the deletion with its row, 1; the cell
    // without a link left no entry.
    EXPECT_EQ((std::vector<std::pair<int, intptr_t>>{{2, 0}, {4, 0}, {3, 1}}), provider.aCalls);
}

TEST_F(CartContentsTest, OtherVersionsAndDamagedTextGiveAnEmptyCart)
{
    struct SCase {
        const char16_t* szXml;
        int nResult;
        bool bHeaderTips;
        const char* szWhy;
    };
    // The result is 0 only for text that cannot be parsed. A well-formed document of the wrong
    // kind gives 1 and still turns the header tooltips on, though it adds no rows.
    const SCase kCases[] = {
        {u"<CartContents version=\"2.0\"><Item Type=\"A\"><Field Name=\"Name\">x</Field></Item></CartContents>", 1,
         true, "another version"},
        {u"<CartContents version=\"1.0 \"><Item Type=\"A\"/></CartContents>", 1, true, "not exactly 1.0"},
        {u"<Cart version=\"1.0\"><Item Type=\"A\"/></Cart>", 1, true, "another root"},
        {u"<CartContents version=\"1.0\"><Item>", 0, false, "not well formed"},
        {u"", 1, false, "empty"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CCartContents cart(nullptr);
        EXPECT_EQ(c.nResult, cart.Load(c.szXml));
        EXPECT_EQ(0, cart.GetRowCount());
        EXPECT_EQ(c.bHeaderTips, cart.GetTooltipAt(2, -1).IsNotEmpty());
    }
}

} // namespace
